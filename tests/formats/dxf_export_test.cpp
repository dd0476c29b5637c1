// DXF export: the records exactly as formatted, handles, colour numbers, text
// lines, the origin offset, line ends, the template and file failures, the
// colour table, and a round trip through the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dxf_test_support.h"
#include "formats/safe_file.h"

namespace {

// Makes a fresh folder under /tmp when built and removes it with all its files when destroyed, so
// each test writes into a place of its own.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array
        // rather than a string literal pointer.
        char pattern[] = "/tmp/kv-dxfx-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        // Uses the error_code overload so that a failed removal cannot throw from the destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const char* name) const { return (path / name).string(); }
};

// Holds the four arrays and the offset that DxfFile::Export takes, so a test fills only the parts
// it needs and leaves the others empty.
struct Document {
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    CadGroupArray groups;
    Point3 offset;
    // Builds a new DxfFile on each call; the result carries the written flag and any messages.
    DxfExportResult Export(const std::string& path) {
        return DxfFile().Export(path, triangles, lines, texts, groups, offset);
    }
};

// Gives both ends the same colour, so the line exports with a single colour number.
CadLine Line(Point3 a, Point3 b, Point3 color) {
    CadLine l;
    l.SetP0(a), l.SetP1(b), l.SetColor0(color), l.SetColor1(color);
    return l;
}

// The normal is computed only after all three vertices are set, so it matches them.
CadTriangle Triangle(Point3 a, Point3 b, Point3 c, Point3 color) {
    CadTriangle t;
    t.SetVertex0(a), t.SetVertex1(b), t.SetVertex2(c);
    t.SetColor0(color), t.SetColor1(color), t.SetColor2(color);
    t.ComputeFaceNormal();
    return t;
}

// The plane is always 2; Layout runs last, once position, justification, angle, height and font
// are set.
CadText Text(const char16_t* content, Point3 at, int justification, double angle, double height,
             Point3 color = {1, 1, 1}, int mirrored = 0) {
    CadText t;
    t.SetAttributes(at, justification, mirrored, 2, angle, height, color);
    t.SetFontName("stdtext");
    t.Layout(content);
    return t;
}

// The return of ReadWholeFile is not checked; callers compare the bytes.
std::string Bytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// A template's lines, each ended by CR LF as the export ends them.
std::string Template(const char* name) {
    // getline drops each line feed and CR LF is added instead, so a template stored with bare line
    // feeds compares equal to what the export writes; an unopened file reads as nothing.
    std::string out;
    std::ifstream in(std::string(KV_PROGRAM_DATA) + "/" + name);
    for (std::string line; std::getline(in, line);) out += line + "\r\n";
    return out;
}

// A record formatted with the record's printf format, its line feeds turned
// into CR LF and the record ended by CR LF.
template <class... A>
std::string Record(const char* format, A... args) {
    // Output longer than the buffer is cut off by snprintf, which is enough for these records.
    char buf[2048];
    std::snprintf(buf, sizeof buf, format, args...);
    std::string out;
    // Turns each line feed into CR LF, for example "0\nLINE" into "0\r\nLINE", and the final CR LF
    // ends the record's last line.
    for (const char* p = buf; *p; ++p) out += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    return out + "\r\n";
}

// The handle fills %s, the colour number %d, and each coordinate %lf, which printf writes with six
// decimals.
const char* kLine =
    "0\nLINE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n62\n%d\n100\nAcDbLine\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf";
// Same as kLine except that the colour code is written " 62", with a leading space, as group
// records write it.
const char* kGroupLine =
    "0\nLINE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n 62\n%d\n100\nAcDbLine\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf";
const char* kFace =
    "0\n3DFACE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n62\n%d\n100\nAcDbFace\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf\n12\n%lf\n22\n%lf\n32\n%lf\n13\n%lf\n23\n%lf\n33\n%lf";
// Group faces pad both the layer code ("  8") and the colour code (" 62").
const char* kGroupFace =
    "0\n3DFACE\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbFace\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf\n12\n%lf\n22\n%lf\n32\n%lf\n13\n%lf\n23\n%lf\n33\n%lf";
// The short form has no 72 and no 11/21/31 alignment point; its value code is "  1", padded.
const char* kShortText =
    "0\nTEXT\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbText\n10\n%lf\n20\n%lf\n30\n%lf\n40\n%lf\n  1\n%s\n50\n%lf\n71\n%d\n100\nAcDbText";
// The long form adds the 72 justification and the 11/21/31 alignment point before the closing
// subclass mark.
const char* kLongText =
    "0\nTEXT\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbText\n10\n%lf\n20\n%lf\n30\n%lf\n40\n%lf\n  1\n%s\n50\n%lf\n71\n%d\n72\n%d\n11\n%lf\n21\n%lf\n31\n%lf\n100\nAcDbText";

// The values of every TEXT record in the output: (10, 20, 30, 1, 71) in order.
struct TextFields {
    Point3 at;
    std::string value;
    // Stays -1 when the record has no 71 pair.
    int mirror = -1;
};

// Cuts the bytes at each CR LF, so trailing bytes that have no CR LF after them are dropped, and
// then walks the lines as code/value pairs starting from the first line.
std::vector<TextFields> TextRecords(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(bytes.substr(from, at - from));
    std::vector<TextFields> out;
    bool inText = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& code = lines[i];
        const std::string& value = lines[i + 1];
        if (code == "0") {
            // Any other record closes the current TEXT, so its later 10 or 20 pairs cannot
            // overwrite the text's values.
            inText = value == "TEXT";
            if (inText) out.emplace_back();
        } else if (inText && code == "10") out.back().at.x = std::stod(value);
        else if (inText && code == "20") out.back().at.y = std::stod(value);
        else if (inText && code == "30") out.back().at.z = std::stod(value);
        else if (inText && code == "  1") out.back().value = value;
        else if (inText && code == "71") out.back().mirror = std::stoi(value);
    }
    return out;
}

}  // namespace

using DxfExport = DxfTest;

// With nothing to write, the file is exactly the header template followed by the footer template,
// and no message is given.
TEST_F(DxfExport, EmptyDocumentIsTheTwoTemplates) {
    TempFolder dir;
    Document doc;
    const DxfExportResult result = doc.Export(dir.File("empty.dxf"));
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(Bytes(dir.File("empty.dxf")), Template("testmin.txt") + Template("testfin.txt"));
}

// One record of each form, top level first and then the group's; the handles
// run E5, E6, E7, 100, 101 ... across both.
TEST_F(DxfExport, RecordsAreWrittenInTheirFormats) {
    TempFolder dir;
    Document doc;
    doc.lines.Add(new CadLine(Line({0, 0, 0}, {1, 2, 3}, {1, 0, 0})));
    doc.triangles.Add(new CadTriangle(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
    doc.texts.Add(new CadText(Text(u"ab", {1, 1, 0}, 7, 0, 2, {0, 1, 0})));
    // FindOrCreate returns an index, which is cast to index the group array.
    CadGroup& g = doc.groups[static_cast<size_t>(doc.groups.FindOrCreate(300))];
    g.AddLine(Line({0, 0, 0}, {-1, 0, 0}, {1, 1, 1}));
    // A snap line is added to the group, but no record for it appears in want and it takes no
    // handle.
    CadLine snap = Line({5, 5, 5}, {6, 6, 6}, {1, 1, 0});
    snap.isSnapLine = 1;
    g.AddLine(snap);
    g.AddTriangle(Triangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0.5, 0.5, 0.5}));
    g.AddText(Text(u"c", {2, 0, 0}, 5, 0, 1, {1, 0, 1}, 1));
    ASSERT_TRUE(doc.Export(dir.File("records.dxf")).written);

    const CadText& t = doc.texts[0];
    const CadText& gt = g.texts[0];
    // Colour numbers come from the nearest palette rows: red is 1, blue 5, green 3, white 7, grey
    // 8, magenta 6; the mirrored group text writes 71 as 2, and its alignment point is (2, -1, 0).
    const std::string want =
        Template("testmin.txt") + Record(kLine, "E5", 1, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0) +
        Record(kFace, "E6", 5, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0) +
        Record(kShortText, "E7", 3, t.topEdge.p0.x, t.topEdge.p0.y - 2, 0.0, 2.0, "ab", 0.0, 0) +
        Record(kGroupLine, "100", 7, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0) +
        Record(kGroupFace, "101", 8, 0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0) +
        Record(kLongText, "102", 6, gt.bottomEdge.p0.x + 0.0, gt.bottomEdge.p0.y - 1, 0.0, 1.0, "c", 0.0, 2, 1, 2.0,
               -1.0, 0.0) +
        Template("testfin.txt");
    const std::string got = Bytes(dir.File("records.dxf"));
    EXPECT_EQ(got, want);
    // Every line ends with CR LF, the templates' lines and the records' alike.
    for (size_t i = 0; i < got.size(); ++i) {
        // Requires a carriage return before every line feed; a bare line feed stops the test at
        // its byte.
        if (got[i] == '\n') {
            ASSERT_TRUE(i > 0 && got[i - 1] == '\r') << "bare line feed at byte " << i;
        }
    }
    // The first short-form record of a bottom-left text lands on its insertion point.
    EXPECT_DOUBLE_EQ(t.topEdge.p0.y - 2, 1);
}

TEST_F(DxfExport, TextLinesAnglesAndMirroring) {
    TempFolder dir;
    Document doc;
    // The two characters backslash and n break the text into lines, and each line becomes its own
    // TEXT record.
    doc.texts.Add(new CadText(Text(u"a\\nb", {0, 0, 0}, 7, 0, 1)));        // two records, the second 1.3 lower
    doc.texts.Add(new CadText(Text(u"x\\n", {0, 0, 0}, 7, 0, 1)));         // an empty last line is a record
    doc.texts.Add(new CadText(Text(u"r", {5, 5, 0}, 7, 90, 2)));           // turned: the shift runs along +x
    doc.texts.Add(new CadText(Text(u"m", {0, 0, 0}, 7, 0, 1, {1, 1, 1}, 1)));  // mirrored: 71 = 2
    doc.texts.Add(new CadText(Text(u"", {0, 0, 0}, 7, 0, 1)));             // no line, no record
    ASSERT_TRUE(doc.Export(dir.File("texts.dxf")).written);
    const std::vector<TextFields> r = TextRecords(Bytes(dir.File("texts.dxf")));
    // 2 + 2 + 1 + 1 + 0 records: the empty text gives none.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].value, "a");
    EXPECT_EQ(r[1].value, "b");
    // For a height of 1, the second line stands 1.3 below the first.
    EXPECT_NEAR(r[1].at.y, r[0].at.y - 1.3, 1e-6);
    EXPECT_EQ(r[1].at.x, r[0].at.x);
    EXPECT_EQ(r[2].value, "x");
    EXPECT_EQ(r[3].value, "");
    const CadText& turned = doc.texts[2];
    // At 90 degrees the 2-unit height shift runs along +x, which brings x to 5.
    EXPECT_NEAR(r[4].at.x, turned.topEdge.p0.x + 2, 1e-6);
    EXPECT_NEAR(r[4].at.y, turned.topEdge.p0.y, 1e-6);
    EXPECT_NEAR(r[4].at.x, 5, 1e-6);  // which is the insertion point again
    EXPECT_EQ(r[5].mirror, 2);
    EXPECT_EQ(r[0].mirror, 0);
}

// The offset the user sees is added to every coordinate, in groups too.
TEST_F(DxfExport, OriginOffsetIsAdded) {
    // The offset is added on export to top-level and group coordinates alike; reading back gives x
    // 10 and 11 in place of 0 and 1.
    TempFolder dir;
    Document doc;
    doc.offset = {10, 0, 0};
    doc.lines.Add(new CadLine(Line({0, 0, 0}, {1, 0, 0}, {1, 0, 0})));
    doc.groups[static_cast<size_t>(doc.groups.FindOrCreate(300))].AddLine(Line({0, 0, 0}, {1, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(doc.Export(dir.File("offset.dxf")).written);
    DxfDoc back;
    back.Import(Bytes(dir.File("offset.dxf")));
    ASSERT_EQ(back.lines.GetCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.lines[i].p0.x, 10);
        EXPECT_EQ(back.lines[i].p1.x, 11);
    }
    // Export leaves the document's own coordinates as they were.
    EXPECT_EQ(doc.lines[0].p0.x, 0);  // the document is only read
}

TEST_F(DxfExport, TemplateAndFileFailures) {
    TempFolder dir;
    Document doc;
    doc.lines.Add(new CadLine(Line({0, 0, 0}, {1, 0, 0}, {1, 0, 0})));

    // No header: the file is written empty.
    host.path = dir.File("nowhere");
    // host.path is where the templates are looked up; it stays set across the steps below until it
    // is changed again.
    DxfExportResult r = doc.Export(dir.File("a.dxf"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "testmin.txt not found");
    EXPECT_TRUE(r.written);
    EXPECT_EQ(Bytes(dir.File("a.dxf")), "");

    // No footer: header and records.
    std::filesystem::create_directory(dir.File("half"));
    // Only the header is copied here, so the footer is the one template missing.
    std::filesystem::copy_file(std::string(KV_PROGRAM_DATA) + "/testmin.txt", dir.File("half") + "/testmin.txt");
    host.path = dir.File("half");
    r = doc.Export(dir.File("a.dxf"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "testfin.txt not found");
    const std::string half = Bytes(dir.File("a.dxf"));
    EXPECT_EQ(half.rfind(Template("testmin.txt"), 0), 0u);
    EXPECT_NE(half.find("AcDbLine"), std::string::npos);
    EXPECT_EQ(half.find("EOF"), std::string::npos);

    // An existing file that is not text stays as it was.
    host.path = KV_PROGRAM_DATA;
    // Eleven bytes, given by count, with control and high bytes that do not read as text.
    const std::string binary("\x89PNG\r\n\x1a\n\xff\xfe\xfd", 11);
    std::ofstream(dir.File("picture.dxf"), std::ios::binary) << binary;
    // Templates are found again, so any failure now comes from the target file, and the file keeps
    // its bytes.
    r = doc.Export(dir.File("picture.dxf"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Open file failed %s");
    EXPECT_EQ(r.messages[0].argument, dir.File("picture.dxf"));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(Bytes(dir.File("picture.dxf")), binary);

    // A folder that does not exist: the failed write is said.
    r = doc.Export(dir.File("missing/b.dxf"));
    // The missing folder makes the create fail, and nothing is written.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Create file failed %s");
    EXPECT_FALSE(r.written);

    // An existing text file is replaced whole.
    std::ofstream(dir.File("old.dxf")) << "old content that is much longer than nothing\n";
    // An empty document writes over the longer old content; what remains is only the two
    // templates.
    Document empty;
    EXPECT_TRUE(empty.Export(dir.File("old.dxf")).messages.empty());
    EXPECT_EQ(Bytes(dir.File("old.dxf")), Template("testmin.txt") + Template("testfin.txt"));
}

// Only an exact, lowercase ".dxf" is kept; any other ending, "DXF" and a bare dot included, gets
// ".dxf" appended.
TEST(DxfNames, ExtensionIsAppendedUnlessExactlyDxf) {
    const struct {
        const char* chosen;
        const char* used;
    } cases[] = {{"/a/model.dxf", "/a/model.dxf"},
                 {"/a/model.DXF", "/a/model.DXF.dxf"},
                 {"/a/model", "/a/model.dxf"},
                 {"/a/model.kvr", "/a/model.kvr.dxf"},
                 {"/a/model.", "/a/model..dxf"}};
    for (const auto& c : cases) EXPECT_EQ(WithDxfExtension(c.chosen), c.used) << c.chosen;
}

TEST(DxfPalette, RowsFollowTheColourRule) {
    const struct {
        int row;
        double r, g, b;
    } cases[] = {
        {0, 1, 1, 1},       {256, 1, 1, 1},          {1, 1, 0, 0},           {7, 1, 1, 1},
        {8, 0.5, 0.5, 0.5}, {9, 0.752941, 0.752941, 0.752941},            {10, 1, 0, 0},
        {11, 1, 0.5, 0.5},  {16, 0.5, 0, 0},         {21, 1, 0.623529, 0.5}, {46, 0.5, 0.372549, 0},
        {85, 0.372549, 0.6, 0.298039},               {249, 0.298039, 0.149019, 0.184313},
        {250, 0.2, 0.2, 0.2}, {255, 1, 1, 1},
    };
    // The values are compared with exact equality, so the palette must hold exactly these
    // literals.
    for (const auto& c : cases) {
        const Point3& p = AciPalette[static_cast<size_t>(c.row)];
        EXPECT_EQ(p.x, c.r) << c.row;
        EXPECT_EQ(p.y, c.g) << c.row;
        EXPECT_EQ(p.z, c.b) << c.row;
        // AciColor returns a reference into AciPalette itself, not a copy.
        EXPECT_EQ(&AciColor(c.row), &p);
    }
    // Numbers outside 0..256, such as -1 and 257, fall to row 256.
    EXPECT_EQ(&AciColor(-1), &AciPalette[256]);
    EXPECT_EQ(&AciColor(257), &AciPalette[256]);
}

// The nearest row in 1..255, lowest on a tie: white is 7, never 0 ("by block").
TEST(DxfPalette, ColourNumbersOfEntityColours) {
    // NaN and out-of-range values such as 9 fall back to 7.
    const struct {
        Point3 color;
        int number;
    } cases[] = {{{1, 1, 1}, 7},         {{1, 0, 0}, 1}, {{0.5, 0.5, 0.5}, 8}, {{0.5, 0.5, 1.0}, 171},
                 {{0, 0, 1}, 5},         {{NAN, 0, 0}, 7}, {{9, 9, 9}, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(AciNumberOf(c.color), c.number) << c.color.x << "," << c.color.y << "," << c.color.z;
    // No palette row maps back to 0, the row that stands for colour by block.
    for (int row = 1; row <= 255; ++row) EXPECT_NE(AciNumberOf(AciPalette[static_cast<size_t>(row)]), 0);
}

// Lines and triangles come back with their six-decimal coordinates; texts by
// count and string.
TEST_F(DxfExport, ReadBackKeepsLinesTrianglesAndTexts) {
    TempFolder dir;
    Document doc;
    // Coordinates are written with six decimals, so 0.1234564 comes back as 0.123456.
    doc.lines.Add(new CadLine(Line({0.1234564, -2, 3}, {1e6, 0.5, -0.25}, {1, 0, 0})));
    doc.triangles.Add(new CadTriangle(Triangle({0, 0, 0}, {1, 0, 0}, {0.333333, 1, 0}, {0, 1, 0})));
    doc.texts.Add(new CadText(Text(u"top", {1, 1, 0}, 3, 30, 1)));
    CadGroup& g = doc.groups[static_cast<size_t>(doc.groups.FindOrCreate(301))];
    g.AddLine(Line({7, 8, 9}, {-7, -8, -9}, {0, 0, 1}));
    g.AddTriangle(Triangle({1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {1, 1, 0}));
    g.AddText(Text(u"one\\ntwo", {0, 0, 0}, 7, 0, 1));
    ASSERT_TRUE(doc.Export(dir.File("round.dxf")).written);

    DxfDoc back;
    back.Import(Bytes(dir.File("round.dxf")));
    ASSERT_EQ(back.lines.GetCount(), 2u);
    ASSERT_EQ(back.triangles.GetCount(), 2u);
    ASSERT_EQ(back.texts.GetCount(), 3u);
    // Rounds to six decimals the way the written text does, for example 0.1234564 becomes 123456 /
    // 1e6.
    const auto six = [](double v) { return std::round(v * 1e6) / 1e6; };
    // The top-level line reads back first, then the group's; the triangles follow the same order.
    const CadLine* lines[2] = {&doc.lines[0], &g.lines[0]};
    for (size_t i = 0; i < 2; ++i) {
        for (int e = 0; e < 2; ++e) {
            const Point3& want = e == 0 ? lines[i]->p0 : lines[i]->p1;
            const Point3& got = e == 0 ? back.lines[i].p0 : back.lines[i].p1;
            EXPECT_EQ(got.x, six(want.x));
            EXPECT_EQ(got.y, six(want.y));
            EXPECT_EQ(got.z, six(want.z));
        }
        // Only the red and blue parts of the colour are compared.
        EXPECT_TRUE(back.lines[i].color0.x == lines[i]->color0.x && back.lines[i].color0.z == lines[i]->color0.z);
    }
    const CadTriangle* tris[2] = {&doc.triangles[0], &g.triangles[0]};
    for (size_t i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(back.triangles[i].Vertex(c).x, six(tris[i]->Vertex(c).x));
            EXPECT_EQ(back.triangles[i].Vertex(c).y, six(tris[i]->Vertex(c).y));
            EXPECT_EQ(back.triangles[i].Vertex(c).z, six(tris[i]->Vertex(c).z));
        }
    // The group text "one\ntwo" comes back as two texts after "top".
    EXPECT_EQ(Ascii(back.texts[0].text), "top");
    EXPECT_EQ(Ascii(back.texts[1].text), "one");
    EXPECT_EQ(Ascii(back.texts[2].text), "two");
    EXPECT_NEAR(back.texts[0].angle, 30, 1e-6);
}

// Debian's ezdxf reads and audits an export: no errors, and it counts the
// LINE, 3DFACE and TEXT records written.
TEST_F(DxfExport, EzdxfAuditsTheExportClean) {
    const char* python = "/usr/bin/python3";
    // The test is skipped when python3 cannot import ezdxf.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ezdxf";
    TempFolder dir;
    Document doc;
    for (int i = 0; i < 3; ++i) doc.lines.Add(new CadLine(Line({0, 0, 0}, {1.0 * i, 1, 0}, {0.2 * i, 0.5, 1})));
    doc.triangles.Add(new CadTriangle(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1})));
    doc.texts.Add(new CadText(Text(u"Caf\u00e9 \\n second", {1, 1, 0}, 7, 0, 1)));
    doc.texts.Add(new CadText(Text(u"centred", {1, 1, 0}, 5, 45, 1, {0, 1, 1}, 1)));
    CadGroup& g = doc.groups[static_cast<size_t>(doc.groups.FindOrCreate(300))];
    g.AddLine(Line({0, 0, 0}, {0, 0, 1}, {1, 1, 1}));
    g.AddTriangle(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 0.5}));
    g.AddText(Text(u"in group", {0, 0, 0}, 9, 0, 1));
    const std::string path = dir.File("audit.dxf");
    ASSERT_TRUE(doc.Export(path).written);
    const std::string script =
        "import ezdxf, sys\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "auditor = doc.audit()\n"
        "kinds = [e.dxftype() for e in doc.modelspace()]\n"
        "print(len(auditor.errors), kinds.count('LINE'), kinds.count('3DFACE'), kinds.count('TEXT'), len(kinds))\n";
    std::ofstream(dir.File("audit.py")) << script;
    // Merges stderr into the pipe, so a failing script's message appears in out.
    const std::string command = std::string(python) + " " + dir.File("audit.py") + " " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    // pclose gives the script's exit status, which is 0 only if it ran through.
    EXPECT_EQ(pclose(pipe), 0) << out;
    // 3 top-level lines plus 1 group line make 4 LINE; 2 faces; the TEXT records are 2 + 1 + 1 =
    // 4; 10 entities in all.
    EXPECT_EQ(out, "0 4 2 4 10\n");  // texts: two lines, then one each
}
