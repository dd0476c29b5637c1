// Texts inside transformed groups are laid out again (strokes, box and grip
// follow the new placement); the preview move shifts strokes without a layout.
#include <cmath>

#include "font_fixture.h"
#include "model/group.h"
#include "model/text.h"
#include "test_support.h"

namespace {

// The letter A is one diagonal from (0, 0) to (1, 1), advance 1.
const char kFont[] =
    "ver3data=4.0\n"
    "[LINES]\n"
    "0,0,0,1,1,0,0,0,0,0,0,0,0,65\n"
    "[END]\n";

class GroupText : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        WriteFont("fix", kFont);
        CadText t;
        t.SetAttributes({10, 0, 0}, 1, 0, 2, 0, 2, {1, 0, 0});
        t.SetFontName("fix");
        t.Layout(u"A");
        group_.AddText(t);
        ASSERT_EQ(Text().strokes.GetCount(), 1u);
        ExpectNear(Text().strokes[0].p0, {10, -2, 0});
        ExpectNear(Text().strokes[0].p1, {12, 0, 0});
    }
    CadText& Text() { return group_.texts[0]; }
    CadGroup group_;
};

TEST_F(GroupText, TranslateLaysOutAgain) {
    group_.Translate({1, 2, 3});
    ExpectNear(Text().strokes[0].p0, {11, 0, 3});
    ExpectNear(Text().topEdge.p1, {13, 2, 3});
    ExpectNear(Text().gripPoint, {11, 2, 3});
}

TEST_F(GroupText, TranslateBackMovesStrokesOnly) {
    const TextEdge top = Text().topEdge;
    group_.TranslateBack({10, 0, 0});
    ExpectNear(Text().strokes[0].p0, {0, -2, 0});
    ExpectNear(Text().baseLine.p0, {0, 0, 0});
    ExpectNear(Text().topEdge.p0, top.p0);  // no layout: the box stays
}

TEST_F(GroupText, RotateTurnsInsertionAndAngle) {
    group_.Rotate({0, 1, 1}, 90, {0, 0, 0}, 2);
    EXPECT_EQ(Text().angle, 90);
    ExpectNear(Text().baseLine.p0, {0, 10, 0});
    ExpectNear(Text().strokes[0].p0, {2, 10, 0});  // the glyph now runs up +Y
    ExpectNear(Text().strokes[0].p1, {0, 12, 0});
}

TEST_F(GroupText, ScaleUniformDoublesTheGlyphs) {
    group_.Scale({10, 0, 0}, 2, kScaleAll);
    EXPECT_EQ(Text().height, 4);
    ExpectNear(Text().strokes[0].p1, {14, 0, 0});
    group_.Scale({10, 0, 0}, 2, kScaleX);
    EXPECT_EQ(Text().height, 4);
}

TEST_F(GroupText, MirrorRunsTheTextTheOtherWay) {
    // Mirror across the X axis of the XY plane: angle 0 becomes 180, mirrored.
    group_.Mirror({1, 0, 0, 1}, 0, {0, 0, 0}, 2);
    EXPECT_EQ(Text().angle, 180);
    EXPECT_EQ(Text().mirrored, 1);
    ExpectNear(Text().baseLine.p0, {10, 0, 0});
    ExpectNear(Text().baseLine.p1, {12, 0, 0});  // mirrored at 180 runs towards +X again
    EXPECT_TRUE(Messages().empty());
}

TEST_F(GroupText, SetColorNeedsNoLayout) {
    group_.SetColor(0, 1, 0);
    EXPECT_EQ(Text().baseLine.color0.y, 1);
    EXPECT_EQ(Text().strokes.GetCount(), 1u);
}

}  // namespace
