// Loading ".fnt" stroke fonts: sections, rows, the current-font rules, and
// hostile or truncated files.
#include <clocale>
#include <cstdio>

#include "font_fixture.h"

namespace {

// Marks a file as a font; FirstLineDecidesWhetherItIsAFont shows which other first lines pass or
// fail.
const char kHeader[] = "ver3data=4.0\n";
// A LINES row of fourteen comma-separated fields. The first three are the start point and the next
// three the end point. The thirteenth field must be 0 for the row to count, and the last field is
// the character code, here 65.
const char kRowA[] = "0,0,0,1,1,0,0,0,0,0,0,0,0,65\n";
// A second stroke for code 65 that starts at x 0.5, so a test can tell which row survived by
// reading p0.x.
const char kRowA2[] = "0.5,0,0,0.5,1,0,0,0,0,0,0,0,0,65\n";

TEST_F(FontTest, LoadsSegmentsAndAdvances) {
    // The second LINES row has a nonzero thirteenth field. In SPACE each row is advance then code,
    // so 66 is written twice and 0.25 replaces 0.5.
    WriteFont("f", std::string(kHeader) + "[LINES]\n" + kRowA + "0,0,0,9,9,9,0,0,0,0,0,0,1,65\n[END]\n" +
                       "[SPACE]\n0.75,65\n0.5,66\n0.25,66\n[END]\n");
    // Load returns 1 on success and 0 on failure in every test here.
    ASSERT_EQ(UseCurrentStrokeFont().Load("f"), 1);
    EXPECT_EQ(Font().name, "f");
    ASSERT_EQ(Glyph(65).strokes.GetCount(), 1u);  // the flagged row adds nothing
    EXPECT_EQ(Glyph(65).strokes[0].p1.x, 1);
    EXPECT_EQ(Glyph(65).strokes[0].p1.y, 1);
    EXPECT_EQ(Glyph(65).advance, 0.75);
    EXPECT_EQ(Glyph(66).advance, 0.25);  // a later row wins
    // Code 67 appears in no row, so it keeps the default advance of 1.0.
    EXPECT_EQ(Glyph(67).advance, 1.0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FontTest, LoadedNameIsNotReadAgain) {
    WriteFont("f", std::string(kHeader) + "[LINES]\n" + kRowA + "[END]\n");
    ASSERT_EQ(UseCurrentStrokeFont().Load("f"), 1);
    RemoveFont("f");
    // The file is gone, yet loading the name the current font already has reports success and
    // keeps the stroke, so the file is not opened again.
    EXPECT_EQ(Font().Load("f"), 1);
    EXPECT_EQ(Glyph(65).strokes.GetCount(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FontTest, MissingFileFailsEachTimeAndKeepsFont) {
    WriteFont("f", std::string(kHeader) + "[LINES]\n" + kRowA + "[END]\n");
    ASSERT_EQ(UseCurrentStrokeFont().Load("f"), 1);
    // A missing file fails on every call, each time with its own message, and the earlier font's
    // name and strokes stay in place.
    EXPECT_EQ(Font().Load("gone"), 0);
    EXPECT_EQ(Font().Load("gone"), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Fatal error: Open failed", "Fatal error: Open failed"}));
    // The message is shown with an OK button and an error icon.
    EXPECT_EQ(host_.styles[0], kMsgOk | kMsgIconError);
    EXPECT_EQ(Font().name, "f");
    EXPECT_EQ(Glyph(65).strokes.GetCount(), 1u);
}

TEST_F(FontTest, NamesThatLeaveTheProgramPathAreNotOpened) {
    // A real font one folder up and one in a subfolder: neither may be reached.
    WriteFont("sub", std::string(kHeader));
    // The root holds sub.fnt and a folder sub with inner.fnt. Once the program path moves into
    // sub, "../sub" names the root's sub.fnt again.
    std::filesystem::create_directory(host_.path + "/sub");
    WriteFont("sub/inner", std::string(kHeader));
    host_.path += "/sub";
    WriteFont("../sub", std::string(kHeader));
    // These names climb out with "..", use a backslash or are absolute. Each is refused with one
    // "Open failed", even "inner/../inner", which would land back on an existing file.
    for (const char* bad : {"../sub", "inner/../inner", "..\\sub", "/etc/x"}) {
        Messages().clear();
        EXPECT_EQ(UseCurrentStrokeFont().Load(bad), 0) << bad;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Fatal error: Open failed"}) << bad;
    }
    // The seven-byte name holds a NUL after "inner". It is refused rather than cut short, while
    // plain "inner" on the next line loads.
    EXPECT_EQ(UseCurrentStrokeFont().Load(std::string("inner\0x", 7)), 0);
    EXPECT_EQ(UseCurrentStrokeFont().Load("inner"), 1);
}

TEST_F(FontTest, FolderIsNotOpened) {
    // A directory with the font extension is refused with the same message as a missing file.
    std::filesystem::create_directory(host_.path + "/dir.fnt");
    EXPECT_EQ(UseCurrentStrokeFont().Load("dir"), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Fatal error: Open failed"});
}

TEST_F(FontTest, FirstLineDecidesWhetherItIsAFont) {
    // Only the first line varies; a valid LINES section follows each one. An empty line counts as
    // a font, the key is case-sensitive and must start the line, and white space after "=" is
    // allowed. A number prefix such as "+1e3junk" suffices and "nan" is read as a number, while no
    // number or "--1" is refused.
    const struct { const char* first; bool font; } cases[] = {
        {"ver3data=4.0", true}, {"ver3data= 4", true}, {"ver3data=+1e3junk", true}, {"ver3data=.5", true},
        {"", true},             {"ver3data=", false},  {"ver3data=x", false},       {"Ver3data=4", false},
        {" ver3data=4", false}, {"hello world", false}, {"ver3data=nan", true},    {"ver3data=--1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Every case reuses the name "f", and a load of the current name is not read again, so the
        // font must be reset first.
        UseCurrentStrokeFont() = StrokeFont();
        Messages().clear();
        WriteFont("f", std::string(c.first) + "\n[LINES]\n" + kRowA + "[END]\n");
        EXPECT_EQ(Font().Load("f"), c.font ? 1 : 0);
        // On refusal the reset font keeps an empty name and no strokes.
        EXPECT_EQ(Font().name, c.font ? "f" : "");
        EXPECT_EQ(Glyph(65).strokes.GetCount(), c.font ? 1u : 0u);
        if (!c.font) {
            EXPECT_EQ(Messages(), std::vector<std::string>{"Fatal error: File is not a Font"});
        }
    }
}

TEST_F(FontTest, EmptyFileIsAFontWithoutStrokes) {
    WriteFont("a", std::string(kHeader) + "[LINES]\n" + kRowA + "[END]\n[SPACE]\n0.5,66\n[END]\n");
    ASSERT_EQ(UseCurrentStrokeFont().Load("a"), 1);
    WriteFont("empty", "");
    // A zero-byte file is accepted and removes the strokes of code 65.
    EXPECT_EQ(Font().Load("empty"), 1);
    EXPECT_EQ(Glyph(65).strokes.GetCount(), 0u);
    EXPECT_EQ(Glyph(66).advance, 0.5);  // advances are never reset
}

TEST_F(FontTest, AdvancesCarryOverFromThePreviousFont) {
    // Font b sets only 67. After b loads, 66 keeps a's 0.5, 67 takes b's 0.75, and 68, set by
    // neither, stays 1.0.
    WriteFont("a", std::string(kHeader) + "[SPACE]\n0.5,66\n0.25,67\n[END]\n");
    WriteFont("b", std::string(kHeader) + "[SPACE]\n0.75,67\n[END]\n");
    ASSERT_EQ(UseCurrentStrokeFont().Load("a"), 1);
    ASSERT_EQ(Font().Load("b"), 1);
    EXPECT_EQ(Glyph(66).advance, 0.5);
    EXPECT_EQ(Glyph(67).advance, 0.75);
    EXPECT_EQ(Glyph(68).advance, 1.0);
}

TEST_F(FontTest, SectionsAccumulateAndMayLackTheirEnd) {
    // Both LINES sections add to code 65 in file order, the text between END and SPACE is ignored,
    // and the final section ends without an END.
    WriteFont("f", std::string(kHeader) + "[LINES]\n" + kRowA + "[END]\nstray words\n[SPACE]\n0.5,65\n[END]\n" +
                       "[LINES]\n" + kRowA2);  // the last section runs to the end of the file
    ASSERT_EQ(UseCurrentStrokeFont().Load("f"), 1);
    ASSERT_EQ(Glyph(65).strokes.GetCount(), 2u);
    EXPECT_EQ(Glyph(65).strokes[0].p0.x, 0);
    EXPECT_EQ(Glyph(65).strokes[1].p0.x, 0.5);
    EXPECT_EQ(Glyph(65).advance, 0.5);
}

TEST_F(FontTest, LowerCaseHeadersAreStrayLines) {
    // Only upper-case [LINES], [SPACE] and [END] are headers, so the rows under the lower- and
    // mixed-case ones are not read. Only kRowA2 counts, and 65 keeps advance 1.0.
    WriteFont("f", std::string(kHeader) + "[lines]\n" + kRowA + "[end]\n" + kRowA + "[space]\n0.5,65\n" +
                       "[Lines]\n" + kRowA + "[END]\n" + "[LINES]\n" + kRowA2 + "[END]\n");
    ASSERT_EQ(UseCurrentStrokeFont().Load("f"), 1);
    ASSERT_EQ(Glyph(65).strokes.GetCount(), 1u);
    EXPECT_EQ(Glyph(65).strokes[0].p0.x, 0.5);
    EXPECT_EQ(Glyph(65).advance, 1.0);
}

// Rows that do not yield every field are skipped instead of reusing what an
// earlier row left behind.
TEST_F(FontTest, ShortAndOutOfRangeRowsChangeNothing) {
    // After kRowA, each LINES row is short, ends in a bare comma, writes the thirteenth field as
    // 0.0, puts a space before a comma, has code 256, -1 or 99999999999, or has a NaN, infinite or
    // overflowing coordinate. The SPACE rows lack a field, use ';', or name 256 or -1.
    WriteFont("f", std::string(kHeader) + "[LINES]\n" + kRowA +
                       "2,2,2\n"
                       "0,0,0,1,1,0,0,0,0,0,0,0,0\n"
                       "0,0,0,1,1,0,0,0,0,0,0,0,0,\n"
                       "0,0,0,1,1,0,0,0,0,0,0,0,0.0,66\n"
                       "0 ,0,0,1,1,0,0,0,0,0,0,0,0,66\n"
                       "0,0,0,1,1,0,0,0,0,0,0,0,0,256\n"
                       "0,0,0,1,1,0,0,0,0,0,0,0,0,-1\n"
                       "0,0,0,1,1,0,0,0,0,0,0,0,0,99999999999\n"
                       "nan,0,0,1,1,0,0,0,0,0,0,0,0,66\n"
                       "0,inf,0,1,1,0,0,0,0,0,0,0,0,66\n"
                       "0,1e999,0,1,1,0,0,0,0,0,0,0,0,66\n"
                       "[END]\n[SPACE]\n0.5,65\n0.25\n0.25,\n,66\n0.25;66\n0.25,256\n0.25,-1\n[END]\n");
    ASSERT_EQ(UseCurrentStrokeFont().Load("f"), 1);
    size_t total = 0;
    // Strokes are summed over every glyph, so a bad row cannot hide under another code.
    for (const FontGlyph& g : Font().glyphs) total += g.strokes.GetCount();
    EXPECT_EQ(total, 1u);
    // Every code but 65 must still hold the default 1.0.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(Glyph(code).advance, code == 65 ? 0.5 : 1.0) << code;
}

TEST_F(FontTest, ScannerFollowsCStyleFields) {
    // White space before a number is skipped, text after the last field ignored,
    // signs are read and every line-end convention splits lines.
    WriteFont("f", "ver3data=4\r\n[LINES]\r\n 1, -2,+3,\t4,5,6,0,0,0,0,0,0, 0, 65 trailing\r"
                   "[END]\r[SPACE]\n  0.5e0, +65xyz\n[END]");
    // The final [END] has no line end at all, and "+65xyz" still yields code 65.
    ASSERT_EQ(UseCurrentStrokeFont().Load("f"), 1);
    ASSERT_EQ(Glyph(65).strokes.GetCount(), 1u);
    const CadLine& s = Glyph(65).strokes[0];
    EXPECT_EQ(s.p0.x, 1);
    EXPECT_EQ(s.p0.y, -2);
    EXPECT_EQ(s.p0.z, 3);
    EXPECT_EQ(s.p1.z, 6);
    EXPECT_EQ(Glyph(65).advance, 0.5);
}

TEST_F(FontTest, ByteOrderMarksAreRecognised) {
    // The three bytes are the UTF-8 byte order mark; the header after it must still be recognised.
    WriteFont("u8", std::string("\xEF\xBB\xBF") + kHeader + "[SPACE]\n0.5,65\n[END]\n");
    ASSERT_EQ(UseCurrentStrokeFont().Load("u8"), 1);
    EXPECT_EQ(Glyph(65).advance, 0.5);

    const std::string plain = std::string(kHeader) + "[SPACE]\n0.25,65\n[END]\n";
    // Each ASCII byte is widened to two bytes with a zero high byte, giving UTF-16 little-endian
    // after FF FE and big-endian after FE FF.
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char c : plain) {
        le += c;
        le += '\0';
        be += '\0';
        be += c;
    }
    WriteFont("le", le);
    WriteFont("be", be);
    ASSERT_EQ(Font().Load("le"), 1);
    EXPECT_EQ(Glyph(65).advance, 0.25);
    // Clearing the 0.25 left by "le" ensures the check below comes from reading "be".
    UseCurrentStrokeFont() = StrokeFont();
    ASSERT_EQ(Font().Load("be"), 1);
    EXPECT_EQ(Glyph(65).advance, 0.25);
}

// Numbers stay in the C locale whatever the program's language.
TEST_F(FontTest, NumbersIgnoreTheLocale) {
    const char* chosen = nullptr;
    // setlocale returns null for a locale that is not installed, so the first available one is
    // kept.
    for (const char* name : {"de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8"})
        if ((chosen = std::setlocale(LC_ALL, name))) break;
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
    WriteFont("f", std::string(kHeader) + "[SPACE]\n1.5,65\n[END]\n");
    const int loaded = UseCurrentStrokeFont().Load("f");
    // The locale is restored before any ASSERT can return, so later tests run in the C locale.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(Glyph(65).advance, 1.5);
}

// Every prefix of a font file and a few garbage files load or fail cleanly.
TEST_F(FontTest, TruncatedAndGarbageFilesStopCleanly) {
    // The file holds two strokes and one advance; below, every prefix from 0 bytes up to the whole
    // file is loaded in turn.
    const std::string good = std::string(kHeader) + "[LINES]\n" + kRowA + kRowA2 + "[END]\n[SPACE]\n0.5,65\n[END]\n";
    // "ver3data=" is nine bytes. Prefixes of 1 to 9 bytes lack the number, 0 bytes is an empty
    // file, and 10 bytes, "ver3data=4", already has one.
    for (size_t n = 0; n <= good.size(); ++n) {
        UseCurrentStrokeFont() = StrokeFont();
        WriteFont("t", good.substr(0, n));
        // Only a first line cut inside "ver3data=" is refused.
        EXPECT_EQ(Font().Load("t"), n == 0 || n >= 10 ? 1 : 0) << n;
        // A cut row never adds a stroke beyond the two full ones.
        EXPECT_LE(Glyph(65).strokes.GetCount(), 2u);
    }
    // A fixed seed keeps the 50 garbage files the same on every run. Odd rounds start with a
    // header and [LINES], so the junk is parsed as rows.
    unsigned seed = 12345;
    for (int round = 0; round < 50; ++round) {
        std::string junk = round % 2 ? std::string(kHeader) + "[LINES]\n" : std::string();
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The alphabet has 32 characters, including CR, a 0xFF byte and, last, a NUL, so % 32
            // can pick any of them.
            junk += static_cast<char>("0123456789,.-+e\n[]LINESPACEND\r\xff\x00"[(seed >> 16) % 32]);
        }
        UseCurrentStrokeFont() = StrokeFont();
        WriteFont("g", junk);
        const int r = Font().Load("g");
        EXPECT_TRUE(r == 0 || r == 1);
    }
}

TEST_F(FontTest, OversizedFileIsRefused) {
    const std::string path = host_.path + "/huge.fnt";
    WriteFont("huge", kHeader);
    // The file is one byte over 64 MiB. It is refused as not a font rather than with an open
    // error, and the name stays empty.
    std::filesystem::resize_file(path, (64u << 20) + 1);  // sparse: cheap to make
    EXPECT_EQ(UseCurrentStrokeFont().Load("huge"), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Fatal error: File is not a Font"});
    EXPECT_EQ(Font().name, "");
}

}  // namespace
