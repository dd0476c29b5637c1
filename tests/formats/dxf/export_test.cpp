// DXF export: the records exactly as formatted, handles, colour numbers, text
// lines, the origin offset, line ends, the template and file failures, the
// colour table, a round trip through the reader, and the piecewise check of
// the code page an existing drawing names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "dxf_test_support.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"

namespace {

struct Document {
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    CadGroupArray groups;
    Point3 offset;
    DxfExportResult Export(const std::string& path) {
        return DxfFile().Export(path, triangles, lines, texts, groups, offset);
    }
};

CadLine Line(Point3 a, Point3 b, Point3 color) {
    CadLine l;
    l.SetP0(a), l.SetP1(b), l.SetColor0(color), l.SetColor1(color);
    return l;
}

CadTriangle Triangle(Point3 a, Point3 b, Point3 c, Point3 color) {
    CadTriangle t;
    t.SetVertex0(a), t.SetVertex1(b), t.SetVertex2(c);
    t.SetColor0(color), t.SetColor1(color), t.SetColor2(color);
    t.ComputeFaceNormal();
    return t;
}

CadText Text(const char16_t* content, Point3 at, int justification, double angle, double height,
             Point3 color = {1, 1, 1}, int mirrored = 0) {
    CadText t;
    t.SetAttributes(at, justification, mirrored, 2, angle, height, color);
    t.SetFontName("stdtext");
    t.Layout(content);
    return t;
}

std::string Bytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// A template's lines, each ended by CR LF as the export ends them.
std::string Template(const char* name) {
    std::string out;
    std::ifstream in(std::string(KV_PROGRAM_DATA) + "/" + name);
    for (std::string line; std::getline(in, line);) out += line + "\r\n";
    return out;
}

// A record formatted with the record's printf format, its line feeds turned
// into CR LF and the record ended by CR LF.
template <class... A>
std::string Record(const char* format, A... args) {
    char buf[2048];
    std::snprintf(buf, sizeof buf, format, args...);
    std::string out;
    for (const char* p = buf; *p; ++p) out += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    return out + "\r\n";
}

const char* kLine =
    "0\nLINE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n62\n%d\n100\nAcDbLine\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf";
const char* kGroupLine =
    "0\nLINE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n 62\n%d\n100\nAcDbLine\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf";
const char* kFace =
    "0\n3DFACE\n5\n%s\n330\n1F\n100\nAcDbEntity\n8\n0\n62\n%d\n100\nAcDbFace\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf\n12\n%lf\n22\n%lf\n32\n%lf\n13\n%lf\n23\n%lf\n33\n%lf";
const char* kGroupFace =
    "0\n3DFACE\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbFace\n10\n%lf\n20\n%lf\n30\n%lf\n11\n%lf\n21\n%lf\n31\n%lf\n12\n%lf\n22\n%lf\n32\n%lf\n13\n%lf\n23\n%lf\n33\n%lf";
const char* kShortText =
    "0\nTEXT\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbText\n10\n%lf\n20\n%lf\n30\n%lf\n40\n%lf\n  1\n%s\n50\n%lf\n71\n%d\n100\nAcDbText";
const char* kLongText =
    "0\nTEXT\n5\n%s\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n%d\n100\nAcDbText\n10\n%lf\n20\n%lf\n30\n%lf\n40\n%lf\n  1\n%s\n50\n%lf\n71\n%d\n72\n%d\n11\n%lf\n21\n%lf\n31\n%lf\n100\nAcDbText";

// The values of every TEXT record in the output: (10, 20, 30, 1, 71) in order.
struct TextFields {
    Point3 at;
    std::string value;
    int mirror = -1;
};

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
    CadGroup& g = doc.groups[static_cast<size_t>(doc.groups.FindOrCreate(300))];
    g.AddLine(Line({0, 0, 0}, {-1, 0, 0}, {1, 1, 1}));
    CadLine snap = Line({5, 5, 5}, {6, 6, 6}, {1, 1, 0});
    snap.isSnapLine = 1;
    g.AddLine(snap);
    g.AddTriangle(Triangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0.5, 0.5, 0.5}));
    g.AddText(Text(u"c", {2, 0, 0}, 5, 0, 1, {1, 0, 1}, 1));
    ASSERT_TRUE(doc.Export(dir.File("records.dxf")).written);

    const CadText& t = doc.texts[0];
    const CadText& gt = g.texts[0];
    const std::string want =
        Template("testmin.txt") + Record(kLine, "E5", 1, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0) +
        Record(kFace, "E6", 5, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0) +
        Record(kShortText, "E7", 3, t.topEdge.p0.x, t.topEdge.p0.y - 2, 0.0, 2.0, "ab", 0.0, 0) +
        Record(kGroupLine, "100", 7, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0) +
        Record(kGroupFace, "101", 8, 0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0) +
        Record(kLongText, "102", 6, 2 + std::fabs(gt.topEdge.p1.x - gt.topEdge.p0.x) / 2, -0.5, 0.0, 1.0, "c", 0.0,
               2, 1, 2.0, -0.5, 0.0) +
        Template("testfin.txt");
    const std::string got = Bytes(dir.File("records.dxf"));
    EXPECT_EQ(got, want);
    // Every line ends with CR LF, the templates' lines and the records' alike.
    for (size_t i = 0; i < got.size(); ++i) {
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
    doc.texts.Add(new CadText(Text(u"a\\nb", {0, 0, 0}, 7, 0, 1)));        // two records, the second 1.3 lower
    doc.texts.Add(new CadText(Text(u"x\\n", {0, 0, 0}, 7, 0, 1)));         // an empty last line is a record
    doc.texts.Add(new CadText(Text(u"r", {5, 5, 0}, 7, 90, 2)));           // turned: the shift runs along +x
    doc.texts.Add(new CadText(Text(u"m", {0, 0, 0}, 7, 0, 1, {1, 1, 1}, 1)));  // mirrored: 71 = 2
    doc.texts.Add(new CadText(Text(u"", {0, 0, 0}, 7, 0, 1)));             // no line, no record
    ASSERT_TRUE(doc.Export(dir.File("texts.dxf")).written);
    const std::vector<TextFields> r = TextRecords(Bytes(dir.File("texts.dxf")));
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].value, "a");
    EXPECT_EQ(r[1].value, "b");
    EXPECT_NEAR(r[1].at.y, r[0].at.y - 1.3, 1e-6);
    EXPECT_EQ(r[1].at.x, r[0].at.x);
    EXPECT_EQ(r[2].value, "x");
    EXPECT_EQ(r[3].value, "");
    const CadText& turned = doc.texts[2];
    EXPECT_NEAR(r[4].at.x, turned.topEdge.p0.x + 2, 1e-6);
    EXPECT_NEAR(r[4].at.y, turned.topEdge.p0.y, 1e-6);
    EXPECT_NEAR(r[4].at.x, 5, 1e-6);  // which is the insertion point again
    EXPECT_EQ(r[5].mirror, 2);
    EXPECT_EQ(r[0].mirror, 0);
}

// A character the font has no glyph for takes the room of the placeholder the
// layout draws for it, a surrogate pair the room of one; units whose low bytes
// read backslash and n break no line.
TEST_F(DxfExport, CharactersBeyondTheFontTakeTheRoomTheyAreDrawnIn) {
    TempFolder dir;
    Document doc;
    doc.texts.Add(new CadText(Text(u"A\U0001F600B", {0, 0, 0}, 8, 0, 2)));
    doc.texts.Add(new CadText(Text(u"A?B", {0, 0, 0}, 8, 0, 2)));
    doc.texts.Add(new CadText(Text(u"x\u015C\u016Ey", {0, 0, 0}, 1, 0, 1)));
    ASSERT_TRUE(doc.Export(dir.File("beyond.dxf")).written);
    const std::vector<TextFields> r = TextRecords(Bytes(dir.File("beyond.dxf")));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0].at.x, doc.texts[0].topEdge.p0.x, 1e-6);  // where the drawing starts
    EXPECT_NEAR(r[0].at.x, r[1].at.x, 1e-6);
    EXPECT_EQ(doc.texts[2].lineCount, 1);
}

// The offset the user sees is added to every coordinate, in groups too.
TEST_F(DxfExport, OriginOffsetIsAdded) {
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
    EXPECT_EQ(doc.lines[0].p0.x, 0);  // the document is only read
}

TEST_F(DxfExport, TemplateAndFileFailures) {
    TempFolder dir;
    Document doc;
    doc.lines.Add(new CadLine(Line({0, 0, 0}, {1, 0, 0}, {1, 0, 0})));

    // No header: the file is written empty.
    host.path = dir.File("nowhere");
    DxfExportResult r = doc.Export(dir.File("a.dxf"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "testmin.txt not found");
    EXPECT_TRUE(r.written);
    EXPECT_EQ(Bytes(dir.File("a.dxf")), "");

    // No footer: header and records.
    std::filesystem::create_directory(dir.File("half"));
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
    const std::string binary("\x89PNG\r\n\x1a\n\xff\xfe\xfd", 11);
    std::ofstream(dir.File("picture.dxf"), std::ios::binary) << binary;
    r = doc.Export(dir.File("picture.dxf"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Open file failed %s");
    EXPECT_EQ(r.messages[0].argument, dir.File("picture.dxf"));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(Bytes(dir.File("picture.dxf")), binary);

    // The whole file is looked at, in pieces: a drawing whose code page is
    // named past its first megabytes is replaced; one whose bytes past them
    // are no text, and that names none, is kept.
    std::string lines;
    while (lines.size() < (size_t{3} << 20)) lines += "999\nA comment line of the drawing\n";
    const std::string named = lines + "9\n$DWGCODEPAGE\n3\nANSI_1252\n999\nCaf\xE9\n";
    std::ofstream(dir.File("named.dxf"), std::ios::binary) << named;
    EXPECT_TRUE(doc.Export(dir.File("named.dxf")).written);
    EXPECT_NE(Bytes(dir.File("named.dxf")), named);
    std::ofstream(dir.File("unnamed.dxf"), std::ios::binary) << lines + "999\nCaf\xE9\n";
    r = doc.Export(dir.File("unnamed.dxf"));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(Bytes(dir.File("unnamed.dxf")), lines + "999\nCaf\xE9\n");

    // A folder that does not exist: the failed write is said, with its reason.
    r = doc.Export(dir.File("missing/b.dxf"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, kSaveFailedMessage);
    EXPECT_EQ(r.messages[0].argument, dir.File("missing/b.dxf"));
    EXPECT_EQ(r.messages[0].error, ENOENT);
    EXPECT_FALSE(r.written);

    // An existing text file is replaced whole.
    std::ofstream(dir.File("old.dxf")) << "old content that is much longer than nothing\n";
    Document empty;
    EXPECT_TRUE(empty.Export(dir.File("old.dxf")).messages.empty());
    EXPECT_EQ(Bytes(dir.File("old.dxf")), Template("testmin.txt") + Template("testfin.txt"));
}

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
    for (const auto& c : cases) {
        const Point3& p = AciPalette[static_cast<size_t>(c.row)];
        EXPECT_EQ(p.x, c.r) << c.row;
        EXPECT_EQ(p.y, c.g) << c.row;
        EXPECT_EQ(p.z, c.b) << c.row;
        EXPECT_EQ(&AciColor(c.row), &p);
    }
    EXPECT_EQ(&AciColor(-1), &AciPalette[256]);
    EXPECT_EQ(&AciColor(257), &AciPalette[256]);
}

// The nearest row in 1..255, lowest on a tie: white is 7, never 0 ("by block");
// a grey the nearest grey row.
TEST(DxfPalette, ColourNumbersOfEntityColours) {
    const struct {
        Point3 color;
        int number;
    } cases[] = {{{1, 1, 1}, 7},         {{1, 0, 0}, 1}, {{0.5, 0.5, 0.5}, 8}, {{0.5, 0.5, 1.0}, 171},
                 {{0, 0, 1}, 5},         {{NAN, 0, 0}, 7}, {{9, 9, 9}, 7},
                 // Greys, black among them, take the nearest grey row, never a dark hue.
                 {{0, 0, 0}, 250},       {{0.1, 0.1, 0.1}, 250}, {{0.3, 0.3, 0.3}, 251}, {{0.36, 0.36, 0.361}, 251},
                 {{0.7, 0.7, 0.7}, 253}, {{0.75, 0.75, 0.75}, 9}, {{0.3, 0, 0}, 18}};
    for (const auto& c : cases)
        EXPECT_EQ(AciNumberOf(c.color), c.number) << c.color.x << "," << c.color.y << "," << c.color.z;
    for (int row = 1; row <= 255; ++row) EXPECT_NE(AciNumberOf(AciPalette[static_cast<size_t>(row)]), 0);
}

// Lines and triangles come back with their six-decimal coordinates; texts by
// count and string, a text of two lines as one text.
TEST_F(DxfExport, ReadBackKeepsLinesTrianglesAndTexts) {
    TempFolder dir;
    Document doc;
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
    ASSERT_EQ(back.texts.GetCount(), 2u);
    const auto six = [](double v) { return std::round(v * 1e6) / 1e6; };
    const CadLine* lines[2] = {&doc.lines[0], &g.lines[0]};
    for (size_t i = 0; i < 2; ++i) {
        for (int e = 0; e < 2; ++e) {
            const Point3& want = e == 0 ? lines[i]->p0 : lines[i]->p1;
            const Point3& got = e == 0 ? back.lines[i].p0 : back.lines[i].p1;
            EXPECT_EQ(got.x, six(want.x));
            EXPECT_EQ(got.y, six(want.y));
            EXPECT_EQ(got.z, six(want.z));
        }
        EXPECT_TRUE(back.lines[i].color0.x == lines[i]->color0.x && back.lines[i].color0.z == lines[i]->color0.z);
    }
    const CadTriangle* tris[2] = {&doc.triangles[0], &g.triangles[0]};
    for (size_t i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(back.triangles[i].Vertex(c).x, six(tris[i]->Vertex(c).x));
            EXPECT_EQ(back.triangles[i].Vertex(c).y, six(tris[i]->Vertex(c).y));
            EXPECT_EQ(back.triangles[i].Vertex(c).z, six(tris[i]->Vertex(c).z));
        }
    EXPECT_EQ(Ascii(back.texts[0].text), "top");
    EXPECT_EQ(Ascii(back.texts[1].text), "one\\ntwo");
    EXPECT_NEAR(back.texts[0].angle, 30, 1e-6);
}

// Debian's ezdxf reads and audits an export: no errors, and it counts the
// LINE, 3DFACE and TEXT records written.
TEST_F(DxfExport, EzdxfAuditsTheExportClean) {
    const char* python = "/usr/bin/python3";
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
    const std::string command = std::string(python) + " " + dir.File("audit.py") + " " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    EXPECT_EQ(pclose(pipe), 0) << out;
    EXPECT_EQ(out, "0 4 2 4 10\n");  // texts: two lines, then one each
}

// The file is in the code page its header names: accented letters are its
// bytes, a character it lacks is an escape, and both read back.
TEST_F(DxfExport, TextsAreWrittenInTheNamedCodePage) {
    TempFolder dir;
    Document doc;
    doc.texts.Add(new CadText(Text(u"l\u00ednea \u20ac \u0416\U0001F600", {0, 0, 0}, 7, 0, 1)));
    ASSERT_TRUE(doc.Export(dir.File("cp.dxf")).written);
    const std::string bytes = Bytes(dir.File("cp.dxf"));
    EXPECT_NE(bytes.find("9\r\n$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("  1\r\nl\xEDnea \x80 \\U+0416\\U+D83D\\U+DE00\r\n"), std::string::npos);

    DxfFile dxf;
    dxf.SetFileName(dir.File("cp.dxf"));
    DxfDoc back;
    dxf.Import(back.triangles, back.lines, back.texts);
    ASSERT_EQ(back.texts.GetCount(), 1u);
    EXPECT_EQ(back.texts[0].text, u"l\u00ednea \u20ac \u0416\U0001F600");
    EXPECT_TRUE(host.boxes.empty());  // the code page is named, not guessed
    EXPECT_EQ(dxf.Report().damagedPlaces, 0u);
    EXPECT_FALSE(dxf.Report().endedEarly);

    // ezdxf reads the code page the header names.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0) {
        const std::string command = "/usr/bin/python3 -c \"import ezdxf, sys; d = ezdxf.readfile(sys.argv[1]); "
                                    "print(ascii([t.dxf.text for t in d.modelspace().query('TEXT')]))\" " +
                                    dir.File("cp.dxf");
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[256] = "";
        EXPECT_NE(std::fgets(buf, sizeof buf, pipe), nullptr);
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(std::string(buf), "['l\\xednea \\u20ac \\\\U+0416\\\\U+D83D\\\\U+DE00']\n");
    }

    // The export replaces its own earlier file, which is not UTF-8.
    const DxfExportResult again = doc.Export(dir.File("cp.dxf"));
    EXPECT_TRUE(again.written);
    EXPECT_TRUE(again.messages.empty());
}

// A header template that names another code page, or none, is made to name
// the one the file is written in.
TEST_F(DxfExport, TheHeaderNamesTheCodePage) {
    TempFolder dir;
    std::filesystem::copy_file(std::string(KV_PROGRAM_DATA) + "/testfin.txt", dir.File("testfin.txt"));
    host.path = dir.path.string();
    const struct {
        const char* header;
        const char* written;
    } cases[] = {
        {"0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n",
         "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n9\r\n$ACADVER\r\n1\r\nAC1015\r\n"
         "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"},
        {"0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\nANSI_932\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n",
         "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n0\r\nENDSEC\r\n"
         "0\r\nSECTION\r\n2\r\nENTITIES\r\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir.File("testmin.txt"), std::ios::trunc) << c.header;
        Document doc;
        ASSERT_TRUE(doc.Export(dir.File("h.dxf")).written);
        EXPECT_EQ(Bytes(dir.File("h.dxf")), c.written + Template("testfin.txt"));
    }
}

// A coordinate that rounds to zero is written as zero, never "-0.000000";
// other negative values keep their sign.
TEST_F(DxfExport, ZeroIsWrittenWithoutASign) {
    TempFolder dir;
    Document doc;
    doc.lines.Add(new CadLine(Line({-1e-9, -0.0, -4e-7}, {-0.25, -1e-12, 0}, {1, 0, 0})));
    doc.triangles.Add(new CadTriangle(Triangle({-0.0, 0, 0}, {1, -3e-7, 0}, {0, 1, -0.0}, {0, 1, 0})));
    doc.texts.Add(new CadText(Text(u"z", {-1e-8, -0.0, 0}, 9, 180, 1)));
    CadText upright;
    upright.SetAttributes({-0.0, 0, -2e-7}, 5, 1, 1, 270, 1, {1, 1, 1});
    upright.SetFontName("stdtext");
    upright.Layout(u"xz\\n");
    doc.texts.Add(new CadText(upright));
    ASSERT_TRUE(doc.Export(dir.File("zero.dxf")).written);
    const std::string bytes = Bytes(dir.File("zero.dxf"));
    EXPECT_EQ(bytes.find("-0.000000"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n-0.250000\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n0.000000\r\n"), std::string::npos);
}

// Without the header template and without a place to write, the user is told
// once: the file could not be made.
TEST_F(DxfExport, OneBoxWhenNothingCanBeWritten) {
    TempFolder dir;
    Document doc;
    host.path = dir.File("nowhere");
    const DxfExportResult r = doc.Export(dir.File("missing/out.dxf"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, kSaveFailedMessage);
    EXPECT_EQ(r.messages[0].error, ENOENT);
    EXPECT_FALSE(r.written);
}

namespace {

// What ezdxf reads of every TEXT record: its string, horizontal alignment,
// the point that places it (the insertion point when left-aligned, else the
// alignment point) and its writing direction, both in world coordinates, and
// the backward flag.
struct ReadText {
    std::string text;
    int halign = -1;
    Point3 at, direction;
    int backward = -1;
};

std::vector<ReadText> ReadWithEzdxf(const TempFolder& dir, const std::string& path) {
    const std::string script =
        "import ezdxf, sys\n"
        "from ezdxf.math import Vec3\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for t in doc.modelspace().query('TEXT'):\n"
        "    ocs = t.ocs()\n"
        "    left = t.dxf.halign == 0 and t.dxf.valign == 0\n"
        "    p = ocs.to_wcs(t.dxf.insert if left else t.dxf.align_point)\n"
        "    d = ocs.to_wcs(Vec3.from_deg_angle(t.dxf.rotation))\n"
        "    back = 1 if t.dxf.text_generation_flag & 2 else 0\n"
        "    print(t.dxf.text.encode('unicode_escape').decode('ascii'), t.dxf.halign, '%.6f %.6f %.6f' % p.xyz,\n"
        "          '%.6f %.6f %.6f' % d.xyz, back)\n";
    bool ok = false;
    std::istringstream lines(RunPython(dir, script, path, &ok));
    EXPECT_TRUE(ok);
    std::vector<ReadText> out;
    for (std::string line; std::getline(lines, line);) {
        ReadText r;
        char text[512];
        if (std::sscanf(line.c_str(), "%511s %d %lf %lf %lf %lf %lf %lf %d", text, &r.halign, &r.at.x, &r.at.y,
                        &r.at.z, &r.direction.x, &r.direction.y, &r.direction.z, &r.backward) != 9) {
            ADD_FAILURE() << line;
            continue;
        }
        r.text = text;
        out.push_back(r);
    }
    return out;
}

}  // namespace

// ezdxf puts every line of an exported text where the program draws it: the
// start, middle or end of the line's base line (as the justification's column
// says) lies where the layout put it, for every row, angle, mirroring and
// plane, with the origin offset added.
TEST_F(DxfExport, EzdxfPlacesEachLineWhereTheProgramDrawsIt) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ezdxf";
    struct Case {
        const char16_t* text;
        Point3 at;
        int justification;
        double angle, height;
        int mirrored, plane;
        // Per line: the base line's held point, before the offset.
        std::vector<Point3> lines;
        int halign;
        Point3 direction;
    };
    const Case cases[] = {
        {u"AB\\nCD", {0, -12, 0}, 1, 0, 3, 0, 2, {{0, -15, 0}, {0, -18.9, 0}}, 0, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 2, 0, 3, 0, 2, {{0, -15, 0}, {0, -18.9, 0}}, 1, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 3, 0, 3, 0, 2, {{0, -15, 0}, {0, -18.9, 0}}, 2, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 4, 0, 3, 0, 2, {{0, -11.55, 0}, {0, -15.45, 0}}, 0, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 5, 0, 3, 0, 2, {{0, -11.55, 0}, {0, -15.45, 0}}, 1, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 6, 0, 3, 0, 2, {{0, -11.1, 0}, {0, -15, 0}}, 2, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 7, 0, 3, 0, 2, {{0, -8.1, 0}, {0, -12, 0}}, 0, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 8, 0, 3, 0, 2, {{0, -8.1, 0}, {0, -12, 0}}, 1, {1, 0, 0}},
        {u"AB\\nCD", {0, -12, 0}, 9, 0, 3, 0, 2, {{0, -7.2, 0}, {0, -11.1, 0}}, 2, {1, 0, 0}},
        {u"AB", {5, 5, 0}, 1, 90, 2, 0, 2, {{7, 5, 0}}, 0, {0, 1, 0}},
        {u"AB", {0, 0, 0}, 3, 0, 1, 1, 2, {{0, -1, 0}}, 2, {1, 0, 0}},
        {u"AB", {1, 2, 3}, 1, 0, 1, 0, 0, {{1, 2, 2}}, 0, {0, 1, 0}},
        {u"AB\\nCD", {1, 2, 3}, 8, 0, 1, 0, 0, {{1, 2, 4.3}, {1, 2, 3}}, 1, {0, 1, 0}},
        {u"AB", {1, 2, 3}, 1, 90, 1, 0, 1, {{1, 2, 2}}, 0, {1, 0, 0}},
        {u"AB", {1, 2, 3}, 1, 30, 1, 0, 1, {{1 + 0.866025, 2, 3 - 0.5}}, 0, {0.5, 0, 0.866025}},
    };
    TempFolder dir;
    Document doc;
    doc.offset = {10, 20, 30};
    for (const Case& c : cases) {
        CadText t;
        t.SetAttributes(c.at, c.justification, c.mirrored, c.plane, c.angle, c.height, {1, 1, 1});
        t.SetFontName("stdtext");
        t.Layout(c.text);
        doc.texts.Add(new CadText(t));
    }
    ASSERT_TRUE(doc.Export(dir.File("placed.dxf")).written);
    const std::vector<ReadText> read = ReadWithEzdxf(dir, dir.File("placed.dxf"));
    size_t r = 0;
    for (const Case& c : cases) {
        for (size_t line = 0; line < c.lines.size(); ++line, ++r) {
            ASSERT_LT(r, read.size());
            const ReadText& got = read[r];
            const Point3& want = c.lines[line];
            const std::string what = "justification " + std::to_string(c.justification) + " plane " +
                                     std::to_string(c.plane) + " line " + std::to_string(line);
            EXPECT_EQ(got.text, line == 0 ? (c.text[0] == u'A' ? "AB" : "") : "CD") << what;
            EXPECT_EQ(got.halign, c.halign) << what;
            EXPECT_NEAR(got.at.x, want.x + 10, 1e-5) << what;
            EXPECT_NEAR(got.at.y, want.y + 20, 1e-5) << what;
            EXPECT_NEAR(got.at.z, want.z + 30, 1e-5) << what;
            EXPECT_NEAR(got.direction.x, c.direction.x, 1e-5) << what;
            EXPECT_NEAR(got.direction.y, c.direction.y, 1e-5) << what;
            EXPECT_NEAR(got.direction.z, c.direction.z, 1e-5) << what;
            EXPECT_EQ(got.backward, c.mirrored) << what;
        }
    }
    EXPECT_EQ(r, read.size());

    // The numbers above are where the layout draws: the capitals of the first
    // case stand on their base lines, and its strokes start at x = 0.
    const CadText& first = doc.texts[0];
    double low[2] = {1e9, 1e9}, left = 1e9;
    for (size_t i = 0; i < first.strokes.GetCount(); ++i) {
        for (const Point3& p : {first.strokes[i].p0, first.strokes[i].p1}) {
            double& lowest = low[p.y < -15.45 ? 1 : 0];  // line 1's capitals reach 0.3 heights below line 0
            lowest = std::min(lowest, p.y);
            left = std::min(left, p.x);
        }
    }
    EXPECT_NEAR(low[0], -15, 1e-9);
    EXPECT_NEAR(low[1], -18.9, 1e-9);
    EXPECT_GE(left, 0);
    EXPECT_LT(left, 0.5);
}

namespace {

// What the piecewise check answers for bytes fed in pieces of the given
// lengths (the last piece takes the rest).
bool DeclaresInPieces(const std::string& bytes, const std::vector<size_t>& lengths) {
    Ansi1252Declaration check;
    size_t at = 0;
    for (size_t n : lengths) {
        if (at >= bytes.size()) break;
        const size_t take = std::min(n, bytes.size() - at);
        if (!check.Feed(std::string_view(bytes).substr(at, take))) return check.Declares();
        at += take;
    }
    if (at < bytes.size()) check.Feed(std::string_view(bytes).substr(at));
    return check.Declares();
}

}  // namespace

// An existing drawing is checked piece by piece before an export replaces
// it; the check names the code page exactly when the whole-file reading
// does, however the file is cut into pieces: the first name of the variable
// at the start of a line (blanks before it, a line feed or carriage return
// before them) with the code "3" on the next line decides, whatever its
// value.
TEST(DxfCodePage, ThePiecewiseCheckAgreesWithTheWholeFile) {
    const std::string cases[] = {
        "9\n$DWGCODEPAGE\n3\nANSI_1252\n",
        "9\r\n$DWGCODEPAGE\r\n3\r\nansi_1252\r\n",
        "  \t$DWGCODEPAGE \t\r\n  3 \r\n \t ANSI_1252 \t\r",
        "$DWGCODEPAGE\n3\nANSI_1252",
        "$DWGCODEPAGE\n3\nANSI_932\n9\n$DWGCODEPAGE\n3\nANSI_1252\n",
        "x$DWGCODEPAGE\n3\nANSI_1252\n",
        "9\n$DWGCODEPAGEX\n3\nANSI_1252\n9\n$DWGCODEPAGE\n3\nANSI_1252\n",
        "$DWGCODEPAGE\n33\nANSI_1252\n",
        "$DWGCODEPAGE\n\n3\nANSI_1252\n",
        "$DWGCODEPAGE\n3\n$DWGCODEPAGE\n3\nANSI_1252\n",
        "$DWGCODEPAGE\r$DWGCODEPAGE\n3\nANSI_1252\n",
        "$DWGCODEPAGE\n3\r$DWGCODEPAGE\n3\nANSI_1252\n",
        "$DWGCODE\n$DWGCODEPAGE\n3\nANSI_1252\n",
        "$DWGCODEPAGE\n3\nANSI 1252\n",
        "$DWGCODEPAGE\n3\nANSI_12522\n",
        "$DWGCODEPAGE\n3\nANSI_1252    x\n",
        "$DWGCODEPAGE\n3\n",
        "$DWGCODEPAGE\n3",
        "$DWGCODEPAGE",
        "",
        "$$DWGCODEPAGE\n3\nANSI_1252\n",
    };
    for (const std::string& bytes : cases) {
        const bool whole = DeclaresAnsi1252(bytes);
        EXPECT_EQ(DeclaresInPieces(bytes, {bytes.size()}), whole) << bytes;
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
            EXPECT_EQ(DeclaresInPieces(bytes, {cut}), whole) << bytes << " cut at " << cut;
        EXPECT_EQ(DeclaresInPieces(bytes, std::vector<size_t>(bytes.size(), 1)), whole) << bytes << " byte by byte";
    }
    // Lines made of the words that matter, with blanks about them and every
    // kind of line end, cut anywhere.
    const char* const words[] = {"$DWGCODEPAGE", "3", "ANSI_1252", "ansi_1252", "$DWG", "9", "x$DWGCODEPAGE", ""};
    const char* const blanks[] = {"", "", " ", "\t", " \t"};
    const char* const ends[] = {"\n", "\r\n", "\r", "\n\n"};
    unsigned seed = 1;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int declared = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string bytes;
        const auto line = [&](const char* word) {
            bytes += std::string(blanks[next(5)]) + word + blanks[next(5)] + ends[next(4)];
        };
        for (unsigned n = next(5); n > 0; --n) {
            if (next(3) == 0) line(words[0]), line(words[1 + next(2) * 4]), line(words[next(8)]);
            else line(words[next(8)]);
        }
        std::vector<size_t> lengths;
        for (size_t total = 0; total < bytes.size(); total += lengths.back()) lengths.push_back(1 + next(5));
        EXPECT_EQ(DeclaresInPieces(bytes, lengths), DeclaresAnsi1252(bytes)) << bytes;
        declared += DeclaresAnsi1252(bytes) ? 1 : 0;
    }
    EXPECT_GT(declared, 40) << declared;  // both answers were put to the test
}
