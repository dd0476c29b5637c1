// MTEXT clean-up and word wrap, and the UTF-8 / UTF-16 conversions of contents.
#include "font_fixture.h"
#include "model/text.h"
#include "model/utf8.h"

namespace {

class MTextTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        WriteFont("ones", "ver3data=4.0\n");  // every advance stays 1.0
        text_.SetFontName("ones");
    }
    std::u16string Convert(std::u16string s, double height, double width) {
        text_.ConvertMText(s, height, width);
        return s;
    }
    CadText text_;
};

TEST_F(MTextTest, CleansCodesWithoutWrapping) {
    const struct { std::u16string in, out; } cases[] = {
        {u"\\C2;{ABC}", u"ABC"},
        {u"{\\C4;A}{B}", u"AB"},
        {u"x\\U+00B2", u"x\u00B2"},
        {u"\\U+00C1\\U+00C9\\U+00CD\\U+00D3\\U+00DA\\U+00D1", u"\u00C1\u00C9\u00CD\u00D3\u00DA\u00D1"},
        {u"\\U+00E1\\U+00E9\\U+00ED\\U+00F3\\U+00FA\\U+00F1\\U+00B3", u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00F1\u00B3"},
        {u"\\U+00e1\\U+00C0\\u+00C1", u"\\U+00e1\\U+00C0\\u+00C1"},  // exact, listed escapes only
        {u"A\\PB", u"A\\nB"},
        {u"\\fArial|b0;x", u"\\fArial|b0;x"},  // font codes stay unless wrapping
        {u"\\C1;red", u"\\C1;red"},
        {u"\\C\\C2;2;", u"\\C2;"},  // one pass: what a removal leaves is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextToUtf8(c.in));
        EXPECT_EQ(Convert(c.in, 1, 0), c.out);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MTextTest, WrapsAtTheReferenceWidth) {
    const struct { std::u16string in, out; double height, width; } cases[] = {
        {u"abc de", u"abc\\nde", 1, 3},
        {u"abcd", u"abc\\nd", 1, 3},
        {u"ab cd", u"ab \\ncd", 1, 3},
        {u"A\\PB", u"A\\n\\nB", 1, 3},  // a paragraph becomes an empty line between
        {u"a\\fArial|b0;b", u"ab", 1, 3},
        {u"abcdef", u"abcdef", 1, 1},   // width / height must exceed 1
        {u"abcdef", u"abcdef", 2, 2},
        {u"abcd", u"ab\\ncd", 1.5, 3},
        {u"abcd", u"abcd", 0, 3},       // no height: everything fits
        {u"ab\U0001F600c", u"ab\U0001F600\\nc", 1, 3},  // a surrogate pair is one character, never cut
        {u"a\u015Cfb;c", u"a\u015Cfb;c", 1, 9},  // only a backslash starts a font code, not its low byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextToUtf8(c.in));
        EXPECT_EQ(Convert(c.in, c.height, c.width), c.out);
    }
}

TEST_F(MTextTest, WrapUsesTheFontsAdvances) {
    WriteFont("narrow", "ver3data=4.0\n[SPACE]\n0.5,97\n[END]\n");
    text_.SetFontName("narrow");
    EXPECT_EQ(Convert(u"aaaaaaab", 1, 3), u"aaaaaa\\nab");
}

TEST_F(MTextTest, MissingFontLeavesTheContentUnwrapped) {
    text_.SetFontName("gone");
    EXPECT_EQ(Convert(u"{abc de}\\Pf", 1, 3), u"abc de\\nf");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Fatal error: Font gone is missing; its texts cannot be drawn"}));
}

TEST(TextUtf8, RoundTripsAndReplacesBadInput) {
    const std::string mixed = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, e-acute, euro, emoji
    const std::u16string units = Utf8ToText(mixed);
    EXPECT_EQ(units, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(TextToUtf8(units), mixed);
    EXPECT_EQ(Utf8ToText("\xC3"), u"\uFFFD");                  // truncated sequence
    EXPECT_EQ(Utf8ToText("\xC0\xAF" "b"), u"\uFFFD\uFFFD" "b");  // overlong form
    EXPECT_EQ(Utf8ToText("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(TextToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextUtf8, EncoderLengthBoundaries) {
    const struct {
        char32_t cp;
        const char* bytes;
    } cases[] = {
        {0x01, "\x01"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        AppendUtf8(out, c.cp);
        EXPECT_EQ(out, "x" + std::string(c.bytes)) << std::hex << static_cast<uint32_t>(c.cp);
    }
}

}  // namespace
