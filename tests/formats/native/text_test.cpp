// Text encoding: the exact form written, the first-line dispatch, sections and
// rows of version 4.0, and the edge cases that catch real faults.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "native_test_support.h"

namespace {

CadLine MakeLine(double x0, double y0, double x1, double y1) {
    CadLine l;
    l.SetP0(x0, y0, 0);
    l.SetP1(x1, y1, 0);
    l.SetColor0(1, 0, 0);
    l.SetColor1(0, 1, 0);
    return l;
}

CadText MakeText(const char* content, const char* font) {
    CadText t;
    t.SetAttributes({1, 2, 3}, 5, 0, 2, 30, 2.5, {0, 0, 1});
    t.SetFontName(font);
    t.text = U16(content);
    return t;
}

TEST(NativeText, EmptyDocumentIsTheTwentyTwoLines) {
    TestDoc doc;
    EXPECT_EQ(EncodeNativeText(doc.View()),
              CrLf({"ver3data=4.0", "numlines=0", "numtriangles=0", "numtextures=0", "[TEXTURES]", "[END]",
                    "[GROUP]", "[SIZE]", "0,0,0,0,0,0", "[NAMES]", "[ID]", "[END]", "[LINES]", "[END]",
                    "[TRIANGLES]", "[END]", "[TEXT]", "[END]", "[SETTINGS]", "[ORIGIN_OFFSET]",
                    "0.000000,0.000000,0.000000", "[END]"}));
}

TEST(NativeText, OriginOffsetShiftsPointsOnWriteAndBackOnRead) {
    TestDoc doc;
    doc.lines.Add(new CadLine(MakeLine(1, 2, 3, 4)));
    doc.originOffset = {5, 0, 0};
    const std::string text = EncodeNativeText(doc.View());
    EXPECT_NE(text.find("6.000000,2.000000,0.000000,8.000000,4.000000,0.000000,"), std::string::npos);
    EXPECT_NE(text.find("[ORIGIN_OFFSET]\r\n5.000000,0.000000,0.000000\r\n"), std::string::npos);
    TestDoc back;
    ASSERT_EQ(back.Read(text).status, NativeReadStatus::kRead);
    EXPECT_EQ(back.lines[0].p0.x, 1);
    EXPECT_EQ(back.lines[0].p1.x, 3);
    EXPECT_EQ(back.originOffset.x, 5);
}

TEST(NativeText, RealsKeepSixDecimals) {
    TestDoc doc;
    doc.lines.Add(new CadLine(MakeLine(0.1234567, 0, 0, 0)));
    TestDoc back;
    back.Read(EncodeNativeText(doc.View()));
    EXPECT_DOUBLE_EQ(back.lines[0].p0.x, 0.123457);
}

TEST(NativeText, CommasInTextsAndNames) {
    TestDoc doc;
    doc.texts.Add(new CadText(MakeText("a,b", "std")));
    doc.texts.Add(new CadText(MakeText("c", "my,font")));
    doc.names.AddNew() = GroupName{"x,y", "d"};
    const std::string text = EncodeNativeText(doc.View());
    EXPECT_NE(text.find("\r\na,b,1.000000,2.000000,3.000000,5,0,2,"), std::string::npos);
    TestDoc back;
    back.Read(text);
    ASSERT_EQ(back.texts.GetCount(), 2u);
    EXPECT_TRUE(back.texts[0].text == U16("a,b"));
    EXPECT_EQ(back.texts[0].fontName, "std");
    EXPECT_EQ(back.texts[0].justification, 5);
    // A font name with a comma: the values do not scan when the row is cut at
    // its last comma, so the font takes the piece before it.
    EXPECT_TRUE(back.texts[1].text == U16("c"));
    EXPECT_EQ(back.texts[1].fontName, "my,font");
    EXPECT_EQ(back.texts[1].justification, 5);
    EXPECT_EQ(back.texts[1].angle, 30);
    EXPECT_EQ(back.texts[0].height, 2.5);
    ASSERT_EQ(back.names.GetCount(), 2u);
    EXPECT_EQ(back.names[1].name, "x,y");
    EXPECT_EQ(back.names[1].description, "d");
}

// Every group name reads back whole, commas and quote marks included; names
// that need no quotes are written as every earlier version wrote them.
TEST(NativeText, GroupNamesComeBackWhole) {
    const GroupName names[] = {{"Wall, north", "outer, painted"}, {"\"quoted\"", ""}, {",", ","},
                               {"plain", "x,y"},   {"a\"b,c", "\""},    {"", "only a description"}};
    TestDoc doc;
    for (const GroupName& n : names) doc.names.AddNew() = n;
    const std::string text = EncodeNativeText(doc.View());
    EXPECT_NE(text.find("[SIZE]\r\n0,0,0,0,0,0\r\n[QUOTED_NAMES]\r\n[NAMES]\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\"Wall, north\",outer, painted\r\n\"\"\"quoted\"\"\",\r\n\",\",,\r\nplain,x,y\r\n"),
              std::string::npos);
    TestDoc back;
    back.Read(text);
    ASSERT_EQ(back.names.GetCount(), std::size(names) + 1);
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(back.names[i + 1].name, names[i].name) << i;
        EXPECT_EQ(back.names[i + 1].description, names[i].description) << i;
    }
    // Without such a name the group section is what it always was.
    TestDoc plain;
    plain.names.AddNew() = GroupName{"plain", "x,y"};
    EXPECT_NE(EncodeNativeText(plain.View()).find("[SIZE]\r\n0,0,0,0,0,0\r\n[NAMES]\r\nplain,x,y\r\n[ID]"),
              std::string::npos);
}

// A file written before names were quoted reads as it always did: the name
// ends at the first comma, and quote marks are part of it.
TEST(NativeText, OldFilesReadNamesAsBefore) {
    TestDoc doc;
    doc.Read(CrLf({"ver3data=4.0", "", "", "", "[GROUP]", "[SIZE]", "0,0,0,0,0,0", "[NAMES]", "x,y,d",
                   "\"a\",b", "\"c,d\",e", "[ID]", "[END]"}));
    ASSERT_EQ(doc.names.GetCount(), 4u);
    EXPECT_EQ(doc.names[1].name, "x");
    EXPECT_EQ(doc.names[1].description, "y,d");
    EXPECT_EQ(doc.names[2].name, "\"a\"");
    EXPECT_EQ(doc.names[2].description, "b");
    EXPECT_EQ(doc.names[3].name, "\"c");
    EXPECT_EQ(doc.names[3].description, "d\",e");
    // A marked file whose row is not a whole quoted name reads it the old way.
    TestDoc marked;
    marked.Read(CrLf({"ver3data=4.0", "", "", "", "[GROUP]", "[SIZE]", "[QUOTED_NAMES]", "[NAMES]", "\"open,x",
                      "\"a\"b,c", "[ID]", "[END]"}));
    ASSERT_EQ(marked.names.GetCount(), 3u);
    EXPECT_EQ(marked.names[1].name, "\"open");
    EXPECT_EQ(marked.names[2].name, "\"a\"b");
    EXPECT_EQ(marked.names[2].description, "c");
}

TEST(NativeText, RawLineBreaksCannotSplitARow) {
    TestDoc doc;
    doc.texts.Add(new CadText(MakeText("one\r\ntwo\nthree", "std")));
    doc.names.AddNew() = GroupName{"a\nb", "c\rd"};
    TestDoc back;
    back.Read(EncodeNativeText(doc.View()));
    ASSERT_EQ(back.texts.GetCount(), 1u);
    EXPECT_TRUE(back.texts[0].text == U16("one\\ntwo\\nthree"));
    ASSERT_EQ(back.names.GetCount(), 2u);
    EXPECT_EQ(back.names[1].name, "a b");
    EXPECT_EQ(back.names[1].description, "c d");
}

// Zero characters are written as blanks: two of them in a row would end the
// decoding there and lose every row after them.
TEST(NativeText, ZeroCharactersCannotEndTheFile) {
    TestDoc doc;
    CadText text = MakeText("x", "std");
    text.text = std::u16string(u"a\0\0b", 4);
    doc.texts.Add(new CadText(text));
    doc.names.AddNew() = GroupName{std::string("n\0\0m", 4), std::string("\0", 1)};
    CadLine& line = doc.lines.AddNew();
    line.SetP1(1, 2, 3);
    const std::string bytes = EncodeNativeText(doc.View());
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    TestDoc back;
    EXPECT_FALSE(back.Read(bytes).damaged);
    ASSERT_EQ(back.texts.GetCount(), 1u);
    EXPECT_TRUE(back.texts[0].text == U16("a  b"));
    ASSERT_EQ(back.names.GetCount(), 2u);
    EXPECT_EQ(back.names[1].name, "n  m");
    EXPECT_EQ(back.names[1].description, " ");
    ASSERT_EQ(back.lines.GetCount(), 1u);
    EXPECT_EQ(back.lines[0].p1.z, 3);
}

// A text file that two zero bytes cut short reads up to them and says on
// which line reading stopped.
TEST(NativeText, ZeroBytesStopReadingAtTheirLine) {
    TestDoc doc;
    const NativeReadResult r = doc.Read(CrLf({"ver3data=2.0", "", "", "", "[LINES]", "0,0,0,1,0,0,1,1,1,1,1,1"}) +
                                        std::string("ab\0\0", 4) + CrLf({"", "0,0,0,2,0,0,1,1,1,1,1,1", "[END]"}));
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.damagedAt, 7u);
    EXPECT_EQ(doc.lines.GetCount(), 1u);
    TestDoc whole;
    EXPECT_FALSE(whole.Read(CrLf({"ver3data=2.0", "", "", "", "[LINES]", "[END]"})).damaged);
}

TEST(NativeText, GroupsComeBackInFirstAppearanceOrder) {
    TestDoc doc;
    CadGroup& onlyTriangles = doc.groups.AGroup.AddNew();
    onlyTriangles.SetId(400);
    onlyTriangles.AddTriangle(CadTriangle());
    CadGroup& withLines = doc.groups.AGroup.AddNew();
    withLines.SetId(500);
    withLines.AddLine(MakeLine(0, 0, 1, 1));
    doc.groups.AGroup.AddNew().SetId(600);  // no members: not recreated
    TestDoc back;
    back.Read(EncodeNativeText(doc.View()));
    ASSERT_EQ(back.groups.GetCount(), 2u);
    EXPECT_EQ(back.groups[0].id, 500);
    EXPECT_EQ(back.groups[1].id, 400);
}

TEST(NativeText, SnapLinesAreWrittenButNotCounted) {
    TestDoc doc;
    CadGroup& g = doc.groups.AGroup.AddNew();
    g.SetId(300);
    g.AddLine(MakeLine(0, 0, 1, 0));
    g.AddLine(MakeLine(1, 0, 1, 1));
    g.SetBasePoint({0, 0, 0});
    const std::string text = EncodeNativeText(doc.View());
    EXPECT_NE(text.find("\r\nnumlines=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n300,2,0,0,0,1\r\n"), std::string::npos);
    TestDoc back;
    back.Read(text);
    EXPECT_EQ(back.target.lineTotal, 2);
    ASSERT_EQ(back.groups.GetCount(), 1u);
    EXPECT_EQ(back.groups[0].lines.GetCount(), 2u);
    EXPECT_EQ(back.groups[0].snapLines.GetCount(), 1u);
}

TEST(NativeText, LinksOfGroupZeroAreNotWritten) {
    TestDoc doc;
    doc.links.AddNew() = GroupNameLink{0, 1};
    doc.links.AddNew() = GroupNameLink{301, 1};
    doc.names.AddNew() = GroupName{"n", ""};
    const std::string text = EncodeNativeText(doc.View());
    EXPECT_NE(text.find("[ID]\r\n301,1\r\n[END]"), std::string::npos);
}

struct FirstLineCase {
    const char* content;
    NativeReadStatus status;
    const char* message;  // the box the caller shows, null for none
    bool binary;
    float version;
};

// Every first line that is no model this program reads stops the caller at a
// box: an empty line or an unknown version too, so a save cannot empty the file.
TEST(NativeText, FirstLineDispatch) {
    const char* const notAModel = "This file is not a model that this program reads";
    const FirstLineCase cases[] = {
        {"ver3data=4.0b \r\n", NativeReadStatus::kRead, nullptr, false, 4},
        {"ver3data=4.0bx\r\n", NativeReadStatus::kRead, nullptr, false, 4},
        {"ver3data=2\r\n", NativeReadStatus::kRead, nullptr, false, 2},
        {"ver3data=4.00\r\n", NativeReadStatus::kRead, nullptr, false, 4},
        {"ver3data=5.0\r\n", NativeReadStatus::kUnknownVersion, notAModel, false, 5},
        {"version 4\r\n", NativeReadStatus::kNoVersion, "Open failed", false, 0},
        {"ver3data=\r\n", NativeReadStatus::kNoVersion, "Open failed", false, 0},
        {"", NativeReadStatus::kEmptyFirstLine, notAModel, false, 0},
        {"\r\nver3data=4.0\r\n", NativeReadStatus::kEmptyFirstLine, notAModel, false, 0},
        {"\xFF\xFF", NativeReadStatus::kNotDecoded, "Open failed", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        TestDoc doc;
        const NativeReadResult r = doc.Read(c.content);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message ? c.message : "");
        EXPECT_EQ(r.binary, c.binary);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.EndStepsRun(), c.message == nullptr);  // a box stops the caller
    }
}

TEST(NativeText, PageLineBeforeTheOriginOffset) {
    TestDoc doc;
    doc.Read(CrLf({"ver3data=4.0", "numlines=0", "numtriangles=0", "numtextures=0", "[SETTINGS]", "[PAGE]",
                   "A4", "[ORIGIN_OFFSET]", "1.5,-2,3e1", "[END]"}));
    EXPECT_EQ(doc.originOffset.x, 1.5);
    EXPECT_EQ(doc.originOffset.y, -2);
    EXPECT_EQ(doc.originOffset.z, 30);
}

// An origin offset that is not a finite number is damage: it becomes 0, the
// read says so, and every row is still read with its coordinates as stored.
TEST(NativeText, OriginOffsetThatIsNoNumberIsSetToZero) {
    for (const char* row : {"nan,0,0", "0,inf,0", "1,2,-inf", "-nan,1e999,0"}) {
        TestDoc doc;
        const NativeReadResult r =
            doc.Read(CrLf({"ver3data=4.0", "numlines=1", "", "", "[LINES]", "1,2,3,4,5,6,1,1,1,1,1,1,0,0", "[END]",
                           "[SETTINGS]", "[ORIGIN_OFFSET]", row, "[END]"}));
        EXPECT_EQ(r.offsetDropped, OffsetDropped::kNotANumber) << row;
        EXPECT_FALSE(r.damaged) << row;
        EXPECT_EQ(doc.originOffset.x, 0) << row;
        EXPECT_EQ(doc.originOffset.y, 0) << row;
        EXPECT_EQ(doc.originOffset.z, 0) << row;
        ASSERT_EQ(doc.lines.GetCount(), 1u) << row;
        EXPECT_EQ(doc.lines[0].p0.x, 1) << row;
        EXPECT_EQ(doc.lines[0].p1.z, 6) << row;
    }
    TestDoc fine;
    EXPECT_EQ(fine.Read(CrLf({"ver3data=4.0", "", "", "", "[SETTINGS]", "[ORIGIN_OFFSET]", "1e308,0,0", "[END]"}))
                  .offsetDropped,
              OffsetDropped::kNo);
    EXPECT_EQ(fine.originOffset.x, 1e308);
}

// A file holding the line (0.1, 0.2, 0) - (4.1, 0.2, 0), or the one given, as
// the user saw it under the offset, in either encoding.
std::string SeenUnderOffset(const Point3& offset, bool binary, const CadLine& line = MakeLine(0.1, 0.2, 4.1, 0.2)) {
    TestDoc seen;
    seen.lines.Add(new CadLine(line));
    if (!binary) {
        // The offset as the writer gives it, in place of no offset.
        std::string bytes = EncodeNativeText(seen.View());
        const std::string none = "[ORIGIN_OFFSET]\r\n0.000000,0.000000,0.000000\r\n";
        const size_t at = bytes.find(none);
        EXPECT_NE(at, std::string::npos);
        char row[128];
        std::snprintf(row, sizeof row, "[ORIGIN_OFFSET]\r\n%.17g,%.17g,%.17g\r\n", offset.x, offset.y, offset.z);
        return bytes.replace(at, none.size(), row);
    }
    // The three doubles after the block's tag and its length.
    std::string bytes = EncodeNativeBinary(seen.View());
    const size_t tag = bytes.find("[ORIGIN_OFFSET]");
    EXPECT_NE(tag, std::string::npos);
    const double values[3] = {offset.x, offset.y, offset.z};
    std::memcpy(&bytes[tag + 15 + 4], values, sizeof values);
    return bytes;
}

// A stored origin offset that would round the model's coordinates (0.1 seen
// under an offset of 1e12 would be stored as 0.1 - 1e12 and come back as
// 0.0999755859375) is set to 0, the coordinates stay as the file holds them
// and the read says so, in either encoding; a moderate offset is subtracted.
TEST(NativeText, AnOriginOffsetThatWouldRoundTheModelIsSetToZero) {
    const struct {
        Point3 offset;
        bool roundsAway;
    } cases[] = {{{1e12, 0, 0}, true}, {{0, 0, -1e17}, true}, {{1000, 0, 0}, false}, {{-1e5, 2e5, 0}, false}};
    for (const auto& c : cases) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.z << (binary ? " binary" : " text"));
            TestDoc doc;
            const NativeReadResult r = doc.Read(SeenUnderOffset(c.offset, binary));
            EXPECT_EQ(r.offsetDropped, c.roundsAway ? OffsetDropped::kRoundsAway : OffsetDropped::kNo);
            ASSERT_EQ(doc.lines.GetCount(), 1u);
            const Point3 kept = c.roundsAway ? Point3{} : c.offset;
            EXPECT_EQ(doc.originOffset.x, kept.x);
            EXPECT_EQ(doc.originOffset.z, kept.z);
            EXPECT_EQ(doc.lines[0].p0.x, 0.1 - kept.x);
            EXPECT_EQ(doc.lines[0].p1.y, 0.2 - kept.y);
        }
    }
}

// A stored origin offset whose subtraction would take a coordinate beyond
// the doubles (a line reaching 1.5e308 seen under -1e308) is set to 0 and
// said, like the two other ways an offset is dropped, in either encoding; the
// coordinates stay as the file holds them.
TEST(NativeText, AnOriginOffsetThatWouldLeaveTheDoublesIsSetToZero) {
    const struct {
        Point3 offset;
        CadLine line;
    } cases[] = {{{-1e308, 0, 0}, MakeLine(0.5, 2, 1.5e308, 2)},
                 {{0, 1e308, 0}, MakeLine(1, -1.5e308, 2, 3)},
                 {{0, 0, -1.7e308}, [] {
                      CadLine l = MakeLine(1, 2, 3, 4);
                      l.SetP1(3, 4, 1e308);
                      return l;
                  }()}};
    for (const auto& c : cases) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << "," << c.offset.z
                                            << (binary ? " binary" : " text"));
            TestDoc doc;
            const NativeReadResult r = doc.Read(SeenUnderOffset(c.offset, binary, c.line));
            EXPECT_EQ(r.offsetDropped, OffsetDropped::kOutOfRange);
            EXPECT_FALSE(r.damaged);
            EXPECT_EQ(doc.originOffset.x, 0);
            EXPECT_EQ(doc.originOffset.y, 0);
            EXPECT_EQ(doc.originOffset.z, 0);
            ASSERT_EQ(doc.lines.GetCount(), 1u);
            EXPECT_EQ(doc.lines[0].p0.x, c.line.p0.x);
            EXPECT_EQ(doc.lines[0].p1.x, c.line.p1.x);
            EXPECT_EQ(doc.lines[0].p0.y, c.line.p0.y);
            EXPECT_EQ(doc.lines[0].p1.z, c.line.p1.z);
        }
    }
}

// A text file cut after any of its lines (a section without its "[END]",
// fewer rows than the header counts, no settings section, a header cut short)
// reads what it holds and says that reading stopped at its last line; the
// whole file (32 lines) says nothing of the kind.
TEST(NativeText, FileCutAtALineSaysWhereItEnds) {
    TestDoc doc;
    doc.textures.push_back("/t/a.png");
    doc.lines.Add(new CadLine(MakeLine(0, 0, 1, 1)));
    doc.triangles.AddNew().vertex1 = {1, 0, 0};
    doc.texts.Add(new CadText(MakeText("t", "std")));
    CadGroup& g = doc.groups.AGroup.AddNew();
    g.SetId(300);
    g.AddLine(MakeLine(0, 0, 2, 2));
    g.AddTriangle(CadTriangle());
    g.UpdateBasePoint();
    doc.names.AddNew() = GroupName{"n", "d"};
    doc.links.AddNew() = GroupNameLink{300, 1};
    const std::string text = EncodeNativeText(doc.View());
    TestDoc whole;
    EXPECT_FALSE(whole.Read(text).damaged);
    size_t line = 0;
    for (size_t end = text.find("\r\n"); end + 2 < text.size(); end = text.find("\r\n", end + 2)) {
        ++line;
        TestDoc back;
        const NativeReadResult r = back.Read(text.substr(0, end + 2));
        EXPECT_TRUE(r.damaged) << line;
        EXPECT_TRUE(r.endedEarly) << line;
        EXPECT_EQ(r.damagedAt, line);
    }
    EXPECT_EQ(line, 31u);  // every line but the last
    // Rows short of the header's totals, each section closed.
    const std::pair<const char*, const char*> totals[] = {{"numlines=2", ""}, {"numlines=1", "numtriangles=1"}};
    for (const auto& [lines, triangles] : totals) {
        TestDoc back;
        const NativeReadResult r = back.Read(CrLf({"ver3data=2.0", lines, triangles, "", "[LINES]",
                                                   "1,2,3,4,5,6,0,0,0,1,1,1", "[END]"}));
        EXPECT_TRUE(r.endedEarly) << lines << triangles;
        EXPECT_EQ(r.damagedAt, 7u) << lines << triangles;
        EXPECT_EQ(back.lines.GetCount(), 1u);
    }
    TestDoc exact;
    EXPECT_FALSE(exact.Read(CrLf({"ver3data=2.0", "numlines=1", "numtriangles=0", "", "[LINES]",
                                  "1,2,3,4,5,6,0,0,0,1,1,1", "[END]"}))
                     .damaged);
}

TEST(NativeText, MissingClosingLinesKeepWhatWasRead) {
    TestDoc doc;
    const NativeReadResult r = doc.Read(CrLf({"ver3data=4.0", "numlines=7", "numtriangles=1", "numtextures=1",
                                              "[TEXTURES]", "wood.png", "[LINES]",
                                              "0,0,0,1,1,1,1,0,0,0,1,0,0,0", "0,0,0,2,2,2,1,0,0,0,1,0,0,9"}));
    EXPECT_EQ(r.status, NativeReadStatus::kRead);
    EXPECT_TRUE(r.titleChanged);
    // No texture row takes the form of a section's tag: "[LINES]" closes the
    // texture section, whose closing line is lost, and opens its own.
    ASSERT_EQ(doc.textures.size(), 1u);
    EXPECT_EQ(doc.textures[0], "/models/wood.png");
    EXPECT_EQ(doc.target.lineTotal, 7);
    EXPECT_EQ(doc.lines.GetCount(), 1u);
    ASSERT_EQ(doc.groups.GetCount(), 1u);
    EXPECT_EQ(doc.groups[0].lines.GetCount(), 1u);
    EXPECT_TRUE(r.endedEarly);
}

TEST(NativeText, TextureRowsKeepOnlyAFileName) {
    TestDoc doc;
    doc.Read(CrLf({"ver3data=4.0", "", "", "numtextures=3", "[TEXTURES]", "a.png", "../../etc/b.png",
                   "C:\\tex\\c.png", "[END]"}));
    EXPECT_EQ(doc.textures, (TexturePaths{"/models/a.png", "/models/b.png", "/models/c.png"}));
    EXPECT_EQ(doc.target.lineTotal, 0);  // a header line that does not match leaves 0
}

TEST(NativeText, IndicesFromTheFileAreBounded) {
    TestDoc doc;
    doc.Read(CrLf({"ver3data=4.0", "numlines=0", "numtriangles=3", "numtextures=1", "[TEXTURES]", "t.png",
                   "[END]", "[GROUP]", "[SIZE]", "[NAMES]", "n1,d1", "[ID]", "300,1", "301,2", "302,-1", "[END]",
                   "[TRIANGLES]",
                   "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,1,0,0,0,0,0,0,0",
                   "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,2,0,0,0,0,0,0,0",
                   "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,-3,0,0,0,0,0,0,0", "[END]",
                   "[TEXT]", "t,0,0,0,12,7,-4,0,1,0,0,0,0,f", "[END]"}));
    ASSERT_EQ(doc.triangles.GetCount(), 3u);
    EXPECT_EQ(doc.triangles[0].textureIndex, 1);
    EXPECT_EQ(doc.triangles[1].textureIndex, 0);
    EXPECT_EQ(doc.triangles[2].textureIndex, 0);
    // Links naming no entry of the table are dropped.
    ASSERT_EQ(doc.links.GetCount(), 1u);
    EXPECT_EQ(doc.links[0].groupId, 300);
    EXPECT_EQ(doc.links[0].nameIndex, 1);
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(doc.texts[0].justification, 9);
    EXPECT_EQ(doc.texts[0].mirrored, 1);
    EXPECT_EQ(doc.texts[0].plane, 0);
}

// A link whose name index lies past the name table names nothing: it is not
// kept, so it neither gives its group a name nor hides the group's next link.
TEST(NativeText, ALinkPastTheNameTableIsDropped) {
    TestDoc source;
    source.names.AddNew() = GroupName{"first", ""};
    source.names.AddNew() = GroupName{"second", ""};
    const int32_t rows[][2] = {{300, 9}, {300, 2}, {301, 3}, {302, 0}};
    for (const auto& r : rows) {
        GroupNameLink& link = source.links.AddNew();
        link.groupId = r[0];
        link.nameIndex = r[1];
    }
    for (int g : {300, 301, 302}) {
        CadLine line;
        line.SetP1(1, 0, 0);
        source.groups.AddLine(line, g);
    }
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TestDoc doc;
        doc.Read(binary ? EncodeNativeBinary(source.View()) : EncodeNativeText(source.View()));
        ASSERT_EQ(doc.groups.GetCount(), 3u);
        EXPECT_EQ(doc.groups[0].GetNameIndex(doc.links), 2);
        EXPECT_EQ(doc.groups[1].GetNameIndex(doc.links), 0);
        ASSERT_EQ(doc.links.GetCount(), 2u);
        EXPECT_EQ(doc.links[1].groupId, 302);
        EXPECT_EQ(doc.links[1].nameIndex, 0);
    }
}

// A blank row is no record; any other row without its values is a damaged one.
TEST(NativeText, RowsWithoutValuesMakeNothing) {
    TestDoc doc;
    const NativeReadResult r =
        doc.Read(CrLf({"ver3data=4.0", "", "", "", "[LINES]", "", "garbage", "1,2,3", " ", "[END]", "[TRIANGLES]", "x",
                       "", "[END]", "[TEXT]", "only text", "a,b", "\t", "[END]"}));
    EXPECT_EQ(doc.lines.GetCount(), 0u);
    EXPECT_EQ(doc.triangles.GetCount(), 0u);
    EXPECT_EQ(doc.texts.GetCount(), 0u);
    EXPECT_EQ(r.skippedRecords, 5);
}

TEST(NativeText, ManyCommasInATextCostLinearTime) {
    std::string row(200000, ',');
    row = "x" + row + "0,0,0,1,0,2,0,1,0,0,0,0,font";
    TestDoc doc;
    doc.Read(CrLf({"ver3data=4.0", "", "", "", "[TEXT]", row.c_str(), "[END]"}));
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(doc.texts[0].text.size(), 200000u);  // x and the surplus commas
    EXPECT_EQ(doc.texts[0].fontName, "font");
}

TEST(NativeText, ManyGroupsCostLinearTime) {
    std::string file = CrLf({"ver3data=4.0", "", "", "", "[LINES]"});
    const int groups = 60000;
    for (int id = 1; id <= groups; ++id) file += "0,0,0,1,1,1,1,1,1,1,1,1,0," + std::to_string(id) + "\r\n";
    for (int id = groups; id >= 1; --id) file += "0,0,0,2,2,2,1,1,1,1,1,1,1," + std::to_string(id) + "\r\n";
    TestDoc doc;
    doc.Read(file);
    ASSERT_EQ(doc.groups.GetCount(), static_cast<size_t>(groups));
    EXPECT_EQ(doc.groups[0].id, 1);
    EXPECT_EQ(doc.groups[0].lines.GetCount(), 1u);
    EXPECT_EQ(doc.groups[0].snapLines.GetCount(), 1u);
    EXPECT_EQ(doc.groups[groups - 1].id, groups);
}

}  // namespace
