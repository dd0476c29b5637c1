// Text layout: strokes, box edges, grip point, pen end and line count for every
// justification, mirrored, at angles and on the three working planes.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "font_fixture.h"
#include "model/document_shift.h"
#include "model/group.h"
#include "model/text.h"

namespace {

// A: one diagonal, advance 1; B: nothing, advance 1; backslash and n draw a
// segment each so that a misread line break would show; W is two units wide.
const char kFixtureFont[] =
    "ver3data=4.0\n"
    "[LINES]\n"
    "0,0,0,1,1,0,0,0,0,0,0,0,0,65\n"
    "0,1,0,1,0,0,0,0,0,0,0,0,0,92\n"
    "0,0,0,0,1,0,0,0,0,0,0,0,0,110\n"
    "0,0,0.5,0,0,-0.25,0,0,0,0,0,0,0,90\n"
    "[END]\n"
    "[SPACE]\n2,87\n[END]\n";

void ExpectPoint(const Point3& got, const Point3& want, double tol = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}
// A line record or a side of a text's box.
template <class Line>
void ExpectLine(const Line& got, const Point3& p0, const Point3& p1, double tol = 1e-12) {
    ExpectPoint(got.p0, p0, tol);
    ExpectPoint(got.p1, p1, tol);
}

class TextLayout : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        WriteFont("fix", kFixtureFont);
    }
    CadText Make(const std::u16string& content, int just, int mirrored = 0, int plane = 2, double angle = 0,
                 double h = 1, Point3 p = {}) {
        CadText t;
        t.SetAttributes(p, just, mirrored, plane, angle, h, {1, 0, 0});
        t.SetFontName("fix");
        t.Layout(content);
        return t;
    }
};

TEST_F(TextLayout, WorkedExample) {
    CadText t = Make(u"AB", 1, 0, 2, 0, 2, {10, 0, 0});
    ASSERT_EQ(t.strokes.GetCount(), 1u);
    ExpectLine(t.strokes[0], {10, -2, 0}, {12, 0, 0});
    ExpectPoint(t.baseLine.p1, {14, 0, 0});
    ExpectLine(t.topEdge, {10, 0, 0}, {14, 0, 0});
    ExpectLine(t.bottomEdge, {10, -2, 0}, {14, -2, 0});
    ExpectPoint(t.gripPoint, {10, 0, 0});
    EXPECT_EQ(t.lineCount, 1);
    EXPECT_EQ(t.strokes[0].state, 1);
    EXPECT_EQ(t.strokes[0].isSnapLine, 0);

    t.justification = 7;
    t.Regenerate();
    ExpectPoint(t.gripPoint, {10, 0, 0});
    ExpectLine(t.topEdge, {10, 2, 0}, {14, 2, 0});
    ExpectLine(t.strokes[0], {10, 0, 0}, {12, 2, 0});
    ExpectPoint(t.baseLine.p1, {14, 0, 0});  // the base line does not move with the rows
}

// "AB" at height 1 from the origin: the box is two wide; the right column's box
// is 1.3 tall against 1 in the others, and its grip sits at the box's far end.
TEST_F(TextLayout, NineJustifications) {
    const struct {
        int just;
        Point3 stroke0, stroke1, top0, top1, bottom0, bottom1, grip;
    } cases[] = {
        {1, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, -1, 0}, {2, -1, 0}, {0, 0, 0}},
        {2, {-1, -1, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 0, 0}},
        {3, {-2, -1, 0}, {-1, 0, 0}, {0, 0, 0}, {-2, 0, 0}, {0, -1.3, 0}, {-2, -1.3, 0}, {-2, 0, 0}},
        {4, {0, -0.5, 0}, {1, 0.5, 0}, {0, 0.5, 0}, {2, 0.5, 0}, {0, -0.5, 0}, {2, -0.5, 0}, {0, 0, 0}},
        {5, {-1, -0.5, 0}, {0, 0.5, 0}, {-1, 0.5, 0}, {1, 0.5, 0}, {-1, -0.5, 0}, {1, -0.5, 0}, {0, 0, 0}},
        {6, {-2, -0.35, 0}, {-1, 0.65, 0}, {0, 0.65, 0}, {-2, 0.65, 0}, {0, -0.65, 0}, {-2, -0.65, 0}, {0, 0, 0}},
        {7, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}},
        {8, {-1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {1, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {9, {-2, 0.3, 0}, {-1, 1.3, 0}, {0, 1.3, 0}, {-2, 1.3, 0}, {0, 0, 0}, {-2, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.just);
        CadText t = Make(u"AB", c.just);
        ASSERT_EQ(t.strokes.GetCount(), 1u);
        ExpectLine(t.strokes[0], c.stroke0, c.stroke1);
        ExpectLine(t.topEdge, c.top0, c.top1);
        ExpectLine(t.bottomEdge, c.bottom0, c.bottom1);
        ExpectPoint(t.gripPoint, c.grip);
        ExpectPoint(t.baseLine.p1, {c.just % 3 == 0 ? -2.0 : 2.0, 0, 0});
        EXPECT_EQ(t.lineCount, 1);
    }
}

TEST_F(TextLayout, CentredLinesAreCentredOneByOne) {
    CadText t = Make(u"AB\\nA", 2);
    EXPECT_EQ(t.lineCount, 2);
    ASSERT_EQ(t.strokes.GetCount(), 2u);
    ExpectLine(t.strokes[0], {-1, -1, 0}, {0, 0, 0});
    ExpectLine(t.strokes[1], {-0.5, -2.3, 0}, {0.5, -1.3, 0});
    ExpectLine(t.topEdge, {-1, 0, 0}, {1, 0, 0});
    ExpectLine(t.bottomEdge, {-1, -2.3, 0}, {1, -2.3, 0});
    ExpectPoint(t.baseLine.p1, {2, 0, 0});
}

TEST_F(TextLayout, RightColumnLaysOutLinesBackwards) {
    CadText t = Make(u"A\\nAB", 3);
    EXPECT_EQ(t.lineCount, 2);
    ASSERT_EQ(t.strokes.GetCount(), 2u);
    ExpectLine(t.strokes[0], {-2, -2.3, 0}, {-1, -1.3, 0});  // the last line comes first
    ExpectLine(t.strokes[1], {-1, -1, 0}, {0, 0, 0});
    ExpectLine(t.topEdge, {0, 0, 0}, {-2, 0, 0});
    ExpectLine(t.bottomEdge, {0, -2.6, 0}, {-2, -2.6, 0});  // 1.3 h per line
    ExpectPoint(t.gripPoint, {-2, 0, 0});
}

TEST_F(TextLayout, EmptyTextAndLoneLineBreak) {
    CadText t = Make(u"", 1, 0, 2, 0, 2, {1, 1, 0});
    EXPECT_EQ(t.strokes.GetCount(), 0u);
    EXPECT_EQ(t.lineCount, 1);
    ExpectLine(t.topEdge, {1, 1, 0}, {1, 1, 0});
    ExpectLine(t.bottomEdge, {1, -1, 0}, {1, -1, 0});
    ExpectPoint(t.gripPoint, {1, 1, 0});

    t.Layout(u"\\n");
    EXPECT_EQ(t.lineCount, 2);
    EXPECT_EQ(t.strokes.GetCount(), 0u);
    ExpectPoint(t.bottomEdge.p0, {1, 1 - 2.3 * 2, 0});
}

TEST_F(TextLayout, BackslashesAndHighCharacters) {
    const struct { std::u16string text; size_t strokes; int lines; double width; } cases[] = {
        {u"A\\", 2, 1, 2},         // a trailing backslash is glyph 92
        {u"\\\\nA", 2, 2, 1},      // backslash, then a break
        {u"\\x", 1, 1, 2},         // a backslash before another letter is drawn
        {u"n", 1, 1, 1},           // a lone n is a letter
        {u"\u0141W", 0, 1, 3},       // U+0141 is no A: the font has no glyph for it
        {u"\u015C\u016E", 0, 1, 2},  // nor a break for its low bytes' backslash and n
    };
    for (const auto& c : cases) {
        for (int just : {1, 3}) {
            SCOPED_TRACE(testing::Message() << just << " " << c.strokes);
            CadText t = Make(c.text, just);
            EXPECT_EQ(t.strokes.GetCount(), c.strokes);
            EXPECT_EQ(t.lineCount, c.lines);
            EXPECT_NEAR(std::fabs(t.baseLine.p1.x), c.width, 1e-12);
        }
    }
}

// A font with a "?" (one upright stroke, 0.8 wide) beside A's diagonal, and
// the same without the "?" but with a space half a unit wide.
const char kQuestionFont[] =
    "ver3data=4.0\n"
    "[LINES]\n"
    "0,0,0,1,1,0,0,0,0,0,0,0,0,65\n"
    "0.4,0,0,0.4,1,0,0,0,0,0,0,0,0,63\n"
    "[END]\n"
    "[SPACE]\n0.8,63\n0.5,32\n[END]\n";
const char kNoQuestionFont[] =
    "ver3data=4.0\n"
    "[LINES]\n0,0,0,1,1,0,0,0,0,0,0,0,0,65\n[END]\n"
    "[SPACE]\n0.5,32\n[END]\n";

// Every stroke end of a text, in order, for comparing two drawings.
std::vector<double> StrokeEnds(const CadText& t) {
    std::vector<double> ends;
    for (size_t i = 0; i < t.strokes.GetCount(); ++i)
        for (const Point3& p : {t.strokes[i].p0, t.strokes[i].p1}) ends.insert(ends.end(), {p.x, p.y, p.z});
    return ends;
}

// A content longer than a text lays out draws its first kMaxLaidOutCharacters
// characters (a line break and a surrogate pair count as one each) in every
// column, keeps the whole content, and says so; a shorter one draws whole.
TEST_F(TextLayout, ALongContentDrawsOnlyItsFirstCharactersAndKeepsTheRest) {
    const size_t cap = kMaxLaidOutCharacters;
    const std::u16string pair = u"\U0001F600";  // one character, two units
    const struct {
        const char* what;
        std::u16string text;
        size_t strokes;
        int lines;
        bool inPart;
    } cases[] = {
        {"exactly the cap", std::u16string(cap, u'A'), cap, 1, false},
        {"one more than the cap", std::u16string(cap + 1, u'A'), cap, 1, true},
        {"far beyond it", std::u16string(40 * cap, u'A'), cap, 1, true},
        {"line breaks count as one", u"A\\n" + std::u16string(cap, u'A'), cap - 1, 2, true},
        {"a pair counts as one", pair + std::u16string(cap, u'A'), cap - 1, 1, true},
    };
    for (const auto& c : cases) {
        for (int just : {1, 5, 9}) {
            SCOPED_TRACE(testing::Message() << c.what << ", justification " << just);
            CadText t = Make(c.text, just);
            EXPECT_TRUE(t.text == c.text);
            EXPECT_EQ(t.laidOutInPart, c.inPart);
            EXPECT_EQ(t.strokes.GetCount(), c.strokes);
            EXPECT_EQ(t.lineCount, c.lines);
        }
    }
    // The drawn part is the text's beginning, placed as the same short text.
    CadText whole = Make(std::u16string(cap, u'A') + u"W", 3);
    CadText part = Make(std::u16string(cap, u'A'), 3);
    EXPECT_EQ(StrokeEnds(whole), StrokeEnds(part));
    part.Layout(u"AB");
    EXPECT_FALSE(part.laidOutInPart);
}

// A read lays texts out within a stroke allowance: a text draws its first
// characters up to the one whose glyph would go beyond it (glyphs without
// strokes and line breaks cost nothing), says whether the allowance held it
// back, and keeps its content whole.
TEST_F(TextLayout, AStrokeAllowanceDrawsTheFirstCharactersThatFitIt) {
    const struct {
        const char* what;
        std::u16string text;
        size_t allowance;
        size_t strokes;
        bool held;
    } cases[] = {
        {"room for all", u"AAAA", 4, 4, false},
        {"room for two", u"AAAA", 2, 2, true},
        {"strokeless glyphs pass", u"ABBA", 1, 1, true},
        {"none", u"A", 0, 0, true},
        {"the character cap first", std::u16string(kMaxLaidOutCharacters + 1, u'A'), kMaxLaidOutCharacters,
         kMaxLaidOutCharacters, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CadText t = Make(u"", 1);
        EXPECT_EQ(t.LayoutWithin(c.text, c.allowance), c.held);
        EXPECT_TRUE(t.text == c.text);
        EXPECT_EQ(t.strokes.GetCount(), c.strokes);
        EXPECT_EQ(t.laidOutInPart, c.held || c.text.size() > kMaxLaidOutCharacters);
    }
    CadText part = Make(u"", 3);
    part.LayoutWithin(u"AAAA", 2);
    EXPECT_EQ(StrokeEnds(part), StrokeEnds(Make(u"AA", 3)));
}

// An allowance that held characters back stays with the text: laid out again
// after a move, a turn, a scale, a mirror, a new origin or as a copy, it draws
// the same characters again and never more, whatever allowance a later layout
// offers; one that held nothing back is not kept.
TEST_F(TextLayout, AnAllowanceThatHeldATextBackHoldsEveryLaterLayout) {
    CadText whole = Make(u"", 1);
    EXPECT_FALSE(whole.LayoutWithin(u"AAAA", 4));
    EXPECT_EQ(whole.strokeAllowance, SIZE_MAX);
    CadText part = Make(u"", 1);
    EXPECT_TRUE(part.LayoutWithin(u"AAAA", 2));
    EXPECT_EQ(part.strokeAllowance, 2u);
    const std::vector<double> drawn = StrokeEnds(part);
    part.Regenerate();
    EXPECT_EQ(StrokeEnds(part), drawn);
    EXPECT_TRUE(part.laidOutInPart);
    EXPECT_TRUE(part.LayoutWithin(u"AAAA", 3));
    EXPECT_EQ(StrokeEnds(part), drawn);
    EXPECT_EQ(part.strokeAllowance, 2u);

    const std::vector<double> moved = StrokeEnds(Make(u"AA", 1, 0, 2, 0, 1, {5, 0, 0}));
    CadText copy = part;
    copy.SetPosition({5, 0, 0});
    copy.Layout(copy.text);
    EXPECT_EQ(StrokeEnds(copy), moved);
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    texts.Append(part);
    TranslateDocument(lines, triangles, texts, groups, {5, 0, 0});
    EXPECT_EQ(StrokeEnds(texts[0]), moved);

    CadGroup g;
    g.AddText(part);
    const auto strokesAfter = [&g](const std::function<void(CadGroup&)>& change) {
        change(g);
        return g.texts[0].strokes.GetCount();
    };
    EXPECT_EQ(strokesAfter([](CadGroup& x) { x.Translate({1, 2, 3}); }), 2u);
    EXPECT_EQ(strokesAfter([](CadGroup& x) { x.Rotate({0, 1, 1}, 90, {10, 0, 0}, 12); }), 2u);
    EXPECT_EQ(strokesAfter([](CadGroup& x) { x.Scale({0, 0, 0}, 3, kScaleAll); }), 2u);
    EXPECT_EQ(strokesAfter([](CadGroup& x) { x.Mirror({1, 0, 0, 1}, 0, {0, 0, 0}, 2); }), 2u);
    EXPECT_TRUE(g.texts[0].text == u"AAAA");
}

// A character the font has no glyph for (above 0xFF, or a code the file gave
// nothing) is drawn as the font's "?", never as the glyph of its code's low
// byte; a surrogate pair is one character, an unpaired surrogate one too.
TEST_F(TextLayout, ACharacterWithoutAGlyphIsDrawnAsTheQuestionMark) {
    WriteFont("q", kQuestionFont);
    const struct {
        std::u16string text, drawnAs;
        int missing;
    } cases[] = {
        {u"\u0141", u"?", 1},                 // low byte 0x41, A
        {u"A\u0141A", u"A?A", 1},
        {u"\u00E9", u"?", 1},                 // a Latin-1 code the font gives nothing
        {u"\U0001F600", u"?", 1},             // one placeholder for the pair
        {u"A\U0001F600\\nA\U0001F600", u"A?\\nA?", 2},
        {std::u16string(1, char16_t(0xD83D)), u"?", 1},
        {std::u16string{char16_t(0xDE00), char16_t(0xD83D), u'A'}, u"??A", 2},
        {u"A A", u"A A", 0},                   // a space is in the font by its advance
    };
    for (const auto& c : cases) {
        for (int just : {1, 3, 5, 9}) {
            for (int mirrored : {0, 1}) {
                SCOPED_TRACE(testing::Message() << TextToUtf8(c.text) << " " << just << " " << mirrored);
                CadText t = Make(c.text, just, mirrored, 2, 0, 2, {1, 2, 3});
                t.SetFontName("q");
                t.Layout(c.text);
                CadText placeholder = t;
                placeholder.Layout(c.drawnAs);
                EXPECT_EQ(StrokeEnds(t), StrokeEnds(placeholder));
                ExpectPoint(t.baseLine.p1, placeholder.baseLine.p1);
                ExpectLine(t.bottomEdge, placeholder.bottomEdge.p0, placeholder.bottomEdge.p1);
                EXPECT_EQ(t.lineCount, placeholder.lineCount);
                EXPECT_EQ(t.missingGlyphs, c.missing);
                EXPECT_EQ(placeholder.missingGlyphs, 0);
            }
        }
    }
    // The drawing of U+0141 is not the drawing of A.
    CadText high = Make(u"", 1);
    high.SetFontName("q");
    high.Layout(u"\u0141");
    CadText a = high;
    a.Layout(u"A");
    EXPECT_NE(StrokeEnds(high), StrokeEnds(a));
    EXPECT_TRUE(Messages().empty());
}

// A font without "?" draws nothing for a character it has no glyph for, and
// moves on by the advance of its space; a glyph of the font loaded before does
// not stand in for one the new font lacks.
TEST_F(TextLayout, WithoutAQuestionMarkTheCharacterTakesTheRoomOfASpace) {
    WriteFont("q", kQuestionFont);
    WriteFont("noq", kNoQuestionFont);
    CadText t = Make(u"", 1);
    t.SetFontName("q");
    t.Layout(u"?");
    ASSERT_EQ(t.strokes.GetCount(), 1u);
    t.SetFontName("noq");
    t.Layout(u"A\u0141?A");
    EXPECT_EQ(t.missingGlyphs, 2);
    ASSERT_EQ(t.strokes.GetCount(), 2u);
    ExpectLine(t.strokes[1], {2, -1, 0}, {3, 0, 0});  // after A (1) and two spaces' room (0.5 each)
    ExpectPoint(t.baseLine.p1, {3, 0, 0});
}

TEST_F(TextLayout, MirroredRunsBackwards) {
    CadText t = Make(u"AB", 1, 1);
    ASSERT_EQ(t.strokes.GetCount(), 1u);
    ExpectLine(t.strokes[0], {0, -1, 0}, {-1, 0, 0});
    ExpectPoint(t.baseLine.p1, {-2, 0, 0});
    ExpectLine(t.topEdge, {0, 0, 0}, {-2, 0, 0});
    ExpectLine(t.bottomEdge, {0, -1, 0}, {-2, -1, 0});

    CadText depth = Make(u"Z", 1, 1, 2, 0, 2, {0, 0, 1});  // depth scales and flips with the mirror
    ASSERT_EQ(depth.strokes.GetCount(), 1u);
    ExpectLine(depth.strokes[0], {0, -2, 0}, {0, -2, 1.5});

    CadText r = Make(u"AB", 9, 1);  // right-justified mirrored text grows to +x
    ExpectPoint(r.baseLine.p1, {2, 0, 0});
    ExpectPoint(r.gripPoint, {0, 0, 0});
}

TEST_F(TextLayout, QuarterTurnsAreExact) {
    CadText t = Make(u"AB", 1, 0, 2, 90);
    ASSERT_EQ(t.strokes.GetCount(), 1u);
    EXPECT_EQ(t.strokes[0].p0.x, 1);
    EXPECT_EQ(t.strokes[0].p0.y, 0);
    EXPECT_EQ(t.baseLine.p1.x, 0);
    EXPECT_EQ(t.baseLine.p1.y, 2);
    ExpectLine(t.bottomEdge, {1, 0, 0}, {1, 2, 0});

    CadText wide = Make(u"AB", 1, 0, 2, 450);  // not a listed angle: sin and cos
    EXPECT_NE(wide.baseLine.p1.x, 0);
    EXPECT_NEAR(wide.baseLine.p1.x, 0, 1e-12);
    EXPECT_NEAR(wide.baseLine.p1.y, 2, 1e-12);

    CadText slant = Make(u"AB", 5, 0, 2, 30, 2, {3, 4, 5});
    ExpectPoint(slant.gripPoint, {3, 4, 5});
    ExpectPoint(slant.baseLine.p1, {3 + 4 * std::cos(M_PI / 6), 4 + 4 * std::sin(M_PI / 6), 5});
}

TEST_F(TextLayout, WorkingPlanesTurnEveryGeneratedPoint) {
    // Plane 1 at 90 degrees runs along +X with up in +Z.
    CadText xz = Make(u"AB", 1, 0, 1, 90, 1, {1, 2, 3});
    ASSERT_EQ(xz.strokes.GetCount(), 1u);
    ExpectLine(xz.strokes[0], {1, 2, 2}, {2, 2, 3});
    ExpectPoint(xz.baseLine.p1, {3, 2, 3});
    ExpectLine(xz.bottomEdge, {1, 2, 2}, {3, 2, 2});
    ExpectPoint(xz.gripPoint, {1, 2, 3});

    // Plane 0 at 0 degrees runs along +Y with up in +Z.
    CadText yz = Make(u"AB", 1, 0, 0, 0, 1, {1, 2, 3});
    ExpectLine(yz.strokes[0], {1, 2, 2}, {1, 3, 3});
    ExpectPoint(yz.baseLine.p1, {1, 4, 3});
    ExpectLine(yz.topEdge, {1, 2, 3}, {1, 4, 3});
    ExpectLine(yz.bottomEdge, {1, 2, 2}, {1, 4, 2});

    // The grip follows the block for the other justifications too.
    for (int plane : {0, 1}) {
        for (int just = 1; just <= 9; ++just) {
            if (just == 3) continue;
            SCOPED_TRACE(testing::Message() << plane << "/" << just);
            ExpectPoint(Make(u"AB\\nWA", just, 1, plane, 37, 1.5, {1, 2, 3}).gripPoint, {1, 2, 3}, 1e-9);
        }
    }
}

TEST_F(TextLayout, JustificationOutsideTheGridDrawsNothing) {
    CadText t = Make(u"AB", 1);
    const TextEdge oldTop = t.topEdge;
    for (int just : {0, 10, -5}) {
        t.justification = just;
        t.Layout(u"AB\\nA");
        EXPECT_EQ(t.strokes.GetCount(), 0u);
        EXPECT_EQ(t.lineCount, 1);
        ExpectPoint(t.baseLine.p1, t.baseLine.p0);
        ExpectLine(t.topEdge, oldTop.p0, oldTop.p1);  // stale, as left
    }
}

// Without the default font either, nothing can be drawn: the old drawing stays.
TEST_F(TextLayout, FontFailureKeepsTheOldDrawing) {
    CadText t = Make(u"AB\\nA", 1);
    ASSERT_EQ(t.strokes.GetCount(), 2u);
    t.SetFontName("missing");
    t.Layout(u"AAA");
    EXPECT_EQ(t.text, u"AAA");
    EXPECT_EQ(t.lineCount, 1);
    EXPECT_EQ(t.strokes.GetCount(), 2u);
    ExpectPoint(t.bottomEdge.p0, {0, -2.3, 0});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Fatal error: Font missing is missing; its texts cannot be drawn"}));
    t.Regenerate();  // tried, and reported, again
    EXPECT_EQ(Messages().size(), 2u);
}

// A text whose font is missing is drawn with the default font; the text keeps
// its own font name, and one message names the missing font.
TEST_F(TextLayout, MissingFontDrawsWithTheDefaultFont) {
    WriteFont("stdtext", kFixtureFont);
    CadText t = Make(u"AA", 1);
    const size_t drawn = t.strokes.GetCount();
    ASSERT_EQ(drawn, 2u);
    CadText lost = t;
    lost.SetFontName("gone");
    lost.Layout(u"AA");
    EXPECT_EQ(lost.fontName, "gone");
    EXPECT_EQ(lost.strokes.GetCount(), drawn);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Warning: Font gone is missing; its texts are drawn with the default font"}));
    EXPECT_EQ(host_.styles.back(), kMsgOk | kMsgIconWarning);
    // The default font itself missing says so in the same words.
    RemoveFont("stdtext");
    UseCurrentStrokeFont() = StrokeFont();
    Messages().clear();
    CadText plain = Make(u"A", 1);
    plain.SetFontName("stdtext");
    plain.Layout(u"A");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Fatal error: Font stdtext is missing; its texts cannot be drawn"}));
}

TEST_F(TextLayout, AttributesAndCopies) {
    CadText t;
    t.SetAttributes({1, 2, 3}, 5, 1, 0, 45, 2.5, {0.5, 0.25, 1});
    EXPECT_EQ(t.baseLine.p0.y, 2);
    EXPECT_EQ(t.justification, 5);
    EXPECT_EQ(t.mirrored, 1);
    EXPECT_EQ(t.plane, 0);
    EXPECT_EQ(t.angle, 45);
    EXPECT_EQ(t.height, 2.5);
    EXPECT_EQ(t.baseLine.color0.y, 0.25);
    t.SetPosition({7, 8, 9});
    EXPECT_EQ(t.baseLine.p0.x, 7);
    t.SetFontName("fix");
    t.Layout(u"A");
    CadText copy = t;
    copy.strokes[0].p0.x = 100;
    EXPECT_NE(t.strokes[0].p0.x, 100);
    EXPECT_EQ(copy.text, u"A");
}

// A sentence in the shipped font: every stroke lies in the text's box (with room
// for descenders) and the pen ends after the sum of the advances.
TEST_F(TextLayout, SentenceInTheStandardFont) {
    const std::string source = __FILE__;
    std::filesystem::copy_file(source.substr(0, source.rfind("/tests/")) + "/data/stdtext.fnt",
                               host_.path + "/stdtext.fnt");
    const std::u16string sentence = u"Pack my box with five dozen liquor jugs!";
    CadText t;
    t.SetAttributes({5, 5, 0}, 1, 0, 2, 0, 2, {1, 1, 1});
    t.SetFontName("stdtext");
    t.Layout(sentence);
    ASSERT_TRUE(Messages().empty());
    double width = 0;
    size_t segments = 0;
    for (char16_t c : sentence) {
        width += Glyph(c).advance;
        segments += Glyph(c).strokes.GetCount();
    }
    EXPECT_EQ(t.strokes.GetCount(), segments);
    EXPECT_GT(segments, 100u);
    ExpectPoint(t.baseLine.p1, {5 + 2 * width, 5, 0}, 1e-9);
    for (size_t i = 0; i < t.strokes.GetCount(); ++i) {
        for (const Point3& p : {t.strokes[i].p0, t.strokes[i].p1}) {
            EXPECT_GE(p.x, 5 - 1e-9);
            EXPECT_LE(p.x, t.baseLine.p1.x + 1e-9);
            EXPECT_LE(p.y, 5 + 0.5);       // a little above the cap line at most
            EXPECT_GE(p.y, 5 - 2 - 1.0);   // descenders hang below the box
        }
    }
}

}  // namespace
