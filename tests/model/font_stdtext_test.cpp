// The shipped stroke font: every printable ASCII character has a glyph, and the
// accented letters that imported MTEXT produces are drawn too.
#include <algorithm>

#include "font_fixture.h"
#include "model/text.h"

namespace {

using StdTextFont = StdTextFontTest;

TEST_F(StdTextFont, CoversPrintableAscii) {
    for (int code = 32; code <= 126; ++code) {
        SCOPED_TRACE(code);
        const FontGlyph& g = Glyph(code);
        EXPECT_GT(g.advance, 0.2);
        EXPECT_LT(g.advance, 1.5);
        EXPECT_EQ(g.strokes.GetCount() == 0, code == ' ');
        for (size_t i = 0; i < g.strokes.GetCount(); ++i) {
            for (const Point3& p : {g.strokes[i].p0, g.strokes[i].p1}) {
                EXPECT_GE(p.x, 0);
                EXPECT_LE(p.x, g.advance);
                EXPECT_GT(p.y, -0.6);  // descenders
                EXPECT_LT(p.y, 1.3);   // brackets reach a little above the capitals
                EXPECT_EQ(p.z, 0);
            }
        }
    }
    // Capitals stand exactly one unit tall on the baseline.
    double top = 0, bottom = 1;
    for (size_t i = 0; i < Glyph('H').strokes.GetCount(); ++i) {
        top = std::max({top, Glyph('H').strokes[i].p0.y, Glyph('H').strokes[i].p1.y});
        bottom = std::min({bottom, Glyph('H').strokes[i].p0.y, Glyph('H').strokes[i].p1.y});
    }
    EXPECT_DOUBLE_EQ(top, 1);
    EXPECT_DOUBLE_EQ(bottom, 0);
}

TEST_F(StdTextFont, DrawsTheLettersOfConvertedMText) {
    for (int code : {0xB2, 0xB3, 0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xD1, 0xF1}) {
        SCOPED_TRACE(code);
        EXPECT_GT(Glyph(code).strokes.GetCount(), 0u);
    }
    EXPECT_GT(Glyph(0xC1).strokes.GetCount(), Glyph('A').strokes.GetCount());
}

// Every stroke end of the text laid out in the shipped font.
std::vector<double> Drawn(const std::u16string& content, int32_t* missing = nullptr) {
    CadText t;
    t.SetAttributes({0, 0, 0}, 1, 0, 2, 0, 1, {1, 1, 1});
    t.SetFontName("stdtext");
    t.Layout(content);
    if (missing) *missing = t.missingGlyphs;
    std::vector<double> ends;
    for (size_t i = 0; i < t.strokes.GetCount(); ++i)
        for (const Point3& p : {t.strokes[i].p0, t.strokes[i].p1}) ends.insert(ends.end(), {p.x, p.y, p.z});
    return ends;
}

// Cyrillic has no glyphs here: a title is drawn as question marks, not as the
// ASCII characters of its codes' low bytes; an emoji is one question mark.
TEST_F(StdTextFont, CharactersBeyondTheFontAreQuestionMarksNotTheirLowBytes) {
    const struct {
        std::u16string text, lowBytes, shown;
        int32_t missing;
    } cases[] = {
        {u"\u041D\u0430\u0438\u043C\u0435\u043D\u043E\u0432\u0430\u043D\u0438\u0435", u"08<5=>20=85",
         u"????????????", 12},  // "Наименование"
        {u"\u043E\u043C", u"><", u"??", 2},
        {u"a\U0001F600b", std::u16string{u'a', u'=', 0, u'b'}, u"a?b", 1},
        {u"\u00E4", u"?", u"?", 1},  // a Latin-1 letter the font has no glyph for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextToUtf8(c.text));
        int32_t missing = 0;
        const std::vector<double> drawn = Drawn(c.text, &missing);
        if (c.lowBytes != c.shown) {
            EXPECT_NE(drawn, Drawn(c.lowBytes));
        }
        EXPECT_EQ(drawn, Drawn(c.shown));
        EXPECT_EQ(missing, c.missing);
    }
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
