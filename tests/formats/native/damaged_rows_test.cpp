// Damaged rows of the text encoding: a row that does not give exactly the
// values of its version's row is left out and counted, the rows around it are
// read, a cut file says where it ends and a section with more rows than the
// header counts says so; every file this program writes reads as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "native_test_support.h"

namespace {

// Sound rows of version 4.0 (14, 35 and 12 values) and of version 2.0 (12, 34
// and 11), each with its group id or texture index where given.
std::string Line4(const std::string& snap = "0", const std::string& group = "0") {
    return "0,0,0,1,2,3,1,0,0,0,1,0," + snap + "," + group;
}
std::string Triangle2(const std::string& texture = "1") {
    return "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1," + texture + ",0,0,1,0,0,1";
}
std::string Triangle4(const std::string& texture = "1", const std::string& group = "0") {
    return Triangle2(texture) + "," + group;
}
const char* const kText4 = "Hi,1,2,3,5,0,2,30,2.5,1,0,0,0,stdtext";
const char* const kText2 = "Hi,1,2,3,5,0,2,30,2.5,1,0,0,stdtext";

// A version 4.0 file with the sections given (each a run of rows, CR LF
// after each), a texture, and the closing settings section.
std::string File4(const char* numlines, const char* numtriangles, const std::string& lines,
                  const std::string& triangles, const std::string& texts = "") {
    return "ver3data=4.0\r\n" + std::string(numlines) + "\r\n" + numtriangles +
           "\r\nnumtextures=1\r\n[TEXTURES]\r\nt.png\r\n[END]\r\n[LINES]\r\n" + lines + "[END]\r\n[TRIANGLES]\r\n" +
           triangles + "[END]\r\n[TEXT]\r\n" + texts + "[END]\r\n[SETTINGS]\r\n[ORIGIN_OFFSET]\r\n0,0,0\r\n[END]\r\n";
}

std::string Rows(std::initializer_list<std::string> rows) {
    std::string out;
    for (const std::string& r : rows) out += r + "\r\n";
    return out;
}

// A sound row with one byte turned into a line break.
std::string Broken(std::string row, size_t at) {
    row[at] = '\n';
    return row;
}

struct Counts {
    size_t lines, triangles, texts, groups;
};

Counts CountOf(const TestDoc& doc) {
    Counts c{doc.lines.GetCount(), doc.triangles.GetCount(), doc.texts.GetCount(), doc.groups.GetCount()};
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) {
        c.lines += doc.groups[g].lines.GetCount();
        c.triangles += doc.groups[g].triangles.GetCount();
        c.texts += doc.groups[g].texts.GetCount();
    }
    return c;
}

struct DamageCase {
    const char* name;
    std::string file;
    Counts kept;         // records read (group members included, snap lines not)
    long skipped;        // damaged records left out
    bool endedEarly;     // the cut is said
    bool moreRows;       // more rows than the header counts is said
};

TEST(NativeDamagedRows, LeftOutCountedAndSaid) {
    const std::string t4 = Triangle4(), l4 = Line4();
    const std::string cutRow = t4.substr(0, t4.size() / 2);
    const DamageCase cases[] = {
        {"a file cut inside its last row",
         "ver3data=4.0\r\nnumlines=1\r\nnumtriangles=2\r\nnumtextures=0\r\n[LINES]\r\n" + l4 +
             "\r\n[END]\r\n[TRIANGLES]\r\n" + Triangle4("0", "300") + "\r\n" + Triangle4("0", "301").substr(0, 60),
         {1, 1, 0, 1}, 1, true, false},
        {"a 1.0 file cut inside its last row",
         "ver3data=1.0\r\nnumlines=1\r\nnumtriangles=1\r\nnumtextures=0\r\n0,0,0,1,2,3,1,1,1,1,1,1\r\n" + cutRow,
         {1, 0, 0, 0}, 1, true, false},
        {"a 1.0 file whose last row is short but ends its line",
         "ver3data=1.0\r\nnumlines=1\r\nnumtriangles=1\r\nnumtextures=0\r\n0,0,0,1,2,3,1,1,1,1,1,1\r\n" + cutRow +
             "\r\n",
         {1, 0, 0, 0}, 1, false, false},
        {"a triangle row split by a line break",
         File4("numlines=1", "numtriangles=2", Rows({l4}), Rows({t4, Broken(Triangle4("0", "300"), 60)})),
         {1, 1, 0, 0}, 2, false, false},
        {"a line row split by a line break", File4("numlines=2", "numtriangles=0", Rows({Broken(l4, 7), l4}), ""),
         {1, 0, 0, 0}, 2, false, false},
        // Its pieces do not join again (a byte became the line break), and in
        // a file whose numbers have no writer's form the second piece may as
        // well be the start of the next row's text ("…,stdtextHi"): that row
        // is left out with them rather than read with a text that may not be
        // its own. (In the writer's form it is read: NativeSplitContents.)
        {"a text row split by a line break",
         File4("numlines=0", "numtriangles=0", "", "", Rows({Broken(kText4, 9), kText4})), {0, 0, 0, 0}, 3, false,
         false},
        {"a group id beyond int",
         File4("numlines=2", "numtriangles=2", Rows({Line4("0", "2147483648"), l4}),
               Rows({Triangle4("0", "-2147483649"), t4}), Rows({"Hi,1,2,3,5,0,2,30,2.5,1,0,0,99999999999,f", kText4})),
         {1, 1, 1, 0}, 3, false, false},
        {"a texture index beyond int",
         File4("numlines=0", "numtriangles=2", "", Rows({Triangle4("4294967297", "300"), t4})), {0, 1, 0, 0}, 1, false,
         false},
        {"rows with fewer values than a 4.0 row",
         File4("numlines=2", "numtriangles=2", Rows({"0,0,0,1,2,3,1,0,0,0,1,0", l4}), Rows({Triangle2(), t4}),
               Rows({kText2, kText4})),
         {1, 1, 1, 0}, 3, false, false},
        {"rows with values after their last",
         File4("numlines=2", "numtriangles=2", Rows({l4 + ",7", l4 + "x"}), Rows({t4 + ",0", t4 + " ", t4})),
         {0, 2, 0, 0}, 3, false, false},
        {"values out of range", File4("numlines=3", "numtriangles=0", Rows({"0,0,0,1e999,0,0,1,1,1,1,1,1,0,0",
                                                                            Line4("2.5"), l4}), ""),
         {1, 0, 0, 0}, 2, false, false},
        {"more line rows than the header counts", File4("numlines=1", "numtriangles=1", Rows({l4, l4}), Rows({t4})),
         {2, 1, 0, 0}, 0, false, true},
        {"more triangle rows than the header counts",
         File4("numlines=1", "numtriangles=0", Rows({l4}), Rows({t4, t4, t4})), {1, 3, 0, 0}, 0, false, true},
        {"group snap lines are not counted by the header",
         File4("numlines=1", "numtriangles=0", Rows({Line4("0", "300"), Line4("1", "300")}), ""), {1, 0, 0, 1}, 0,
         false, false},
        {"a header without totals counts nothing",
         "ver3data=4.0\r\n\r\n\r\n\r\n[LINES]\r\n" + Rows({l4, l4}) + "[END]\r\n[SETTINGS]\r\n[ORIGIN_OFFSET]\r\n"
             "0,0,0\r\n[END]\r\n",
         {2, 0, 0, 0}, 0, false, false},
        {"blank rows are no records", File4("numlines=1", "numtriangles=0", Rows({"", l4, "  "}), "", Rows({""})),
         {1, 0, 0, 0}, 0, false, false},
        // The next section's line closes one whose closing line is lost.
        {"a section without its closing line",
         "ver3data=4.0\r\nnumlines=1\r\nnumtriangles=1\r\nnumtextures=0\r\n[TRIANGLES]\r\n" + t4 +
             "\r\n[LINES]\r\n" + l4 + "\r\n[TEXT]\r\n" + kText4 +
             "\r\n[SETTINGS]\r\n[ORIGIN_OFFSET]\r\n0,0,0\r\n[END]\r\n",
         {1, 1, 1, 0}, 0, false, false},
        // A text ending in a font that is no number is whole: the start of
        // another row after it is no part of it.
        {"a sound text, then the start of another",
         File4("numlines=0", "numtriangles=0", "", "", Rows({kText4, "Hi,1,2,3,5"})), {0, 0, 1, 0}, 1, false, false},
    };
    for (const DamageCase& c : cases) {
        for (const bool insert : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (insert ? " (insert)" : " (open)"));
            InsertDoc inserted;
            TestDoc opened;
            TestDoc& doc = insert ? inserted : opened;
            const NativeReadResult r = doc.Read(c.file);
            ASSERT_EQ(r.status, NativeReadStatus::kRead);
            const Counts kept = CountOf(doc);
            EXPECT_EQ(kept.lines, c.kept.lines);
            EXPECT_EQ(kept.triangles, c.kept.triangles);
            EXPECT_EQ(kept.texts, c.kept.texts);
            if (!insert) {
                EXPECT_EQ(kept.groups, c.kept.groups);  // Insert puts everything in groups
            }
            EXPECT_EQ(r.skippedRecords, c.skipped);
            EXPECT_EQ(r.endedEarly, c.endedEarly);
            EXPECT_EQ(r.moreRowsThanCounted, c.moreRows);
        }
    }
}

// The rows kept are the sound ones, whole: nothing of a damaged row reaches
// them, and the records after it keep their group and texture.
TEST(NativeDamagedRows, TheRowsAroundADamagedOneAreWhole) {
    TestDoc doc;
    const NativeReadResult r = doc.Read(File4("numlines=0", "numtriangles=3", "",
                                              Rows({Triangle4("1", "300"), Broken(Triangle4("1", "301"), 40),
                                                    Triangle4("1", "302")})));
    EXPECT_EQ(r.skippedRecords, 2);
    ASSERT_EQ(doc.groups.GetCount(), 2u);
    EXPECT_EQ(doc.groups[0].id, 300);
    EXPECT_EQ(doc.groups[1].id, 302);
    const CadTriangle& last = doc.groups[1].triangles[0];
    EXPECT_EQ(last.textureIndex, 1);
    EXPECT_EQ(last.uv2.v, 1);
    EXPECT_EQ(last.vertex2.y, 1);
    EXPECT_EQ(last.color1.x, 1);
}

// Older versions keep their own row lengths: a 2.0 row of 4.0's length has a
// value too many.
TEST(NativeDamagedRows, OlderVersionsKeepTheirRowLengths) {
    const std::string v2 = "ver3data=2.0\r\nnumlines=2\r\nnumtriangles=2\r\nnumtextures=1\r\n[TEXTURES]\r\nt.png\r\n"
                           "[END]\r\n[LINES]\r\n" +
                           Rows({"0,0,0,1,2,3,1,1,1,1,1,1", Line4()}) + "[END]\r\n[TRIANGLES]\r\n" +
                           Rows({Triangle2(), Triangle4()}) + "[END]\r\n[TEXT]\r\n" + Rows({kText2}) + "[END]\r\n";
    TestDoc doc;
    const NativeReadResult r = doc.Read(v2);
    EXPECT_EQ(r.skippedRecords, 2);
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(doc.lines.GetCount(), 1u);
    ASSERT_EQ(doc.triangles.GetCount(), 1u);
    EXPECT_EQ(doc.triangles[0].textureIndex, 1);
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(doc.texts[0].fontName, "stdtext");
    EXPECT_EQ(doc.texts[0].height, 2.5);
}

// A document with every kind of record the writer knows, and the texture
// names that look like section tags: written as text, it reads back whole,
// with nothing said.
TEST(NativeDamagedRows, EveryFileThisProgramWritesReadsWhole) {
    TestDoc doc;
    for (const char* name : {"[END]", "[LINES]", "wood.png", "[TRIANGLES"})
        doc.textures.push_back(std::string("/models/") + name);
    CadLine line;
    line.SetP1(1, 2, 3);
    doc.lines.Append(line);
    line.isSnapLine = 1;
    doc.lines.Append(line);
    for (int k = 0; k <= 4; ++k) {
        CadTriangle t;
        t.SetVertex1(1, 0, 0);
        t.textureIndex = k;
        t.uv2 = {0.5, 1};
        doc.triangles.Append(t);
    }
    CadText text;
    text.SetAttributes({1, 2, 3}, 5, 1, 2, 30, 2.5, {0, 0, 1});
    text.SetFontName("my,font");
    text.text = U16("a,b,1,2");
    doc.texts.Append(text);
    CadGroup& g = doc.groups.AGroup.AddNew();
    g.SetId(300);
    line.isSnapLine = 0;
    g.AddLine(line);
    g.AddTriangle(doc.triangles[4]);
    g.AddText(text);
    g.UpdateBasePoint();  // a snap line of the group, fixed once it is read back
    g.snapLinesFixed = 1;
    CadGroup& h = doc.groups.AGroup.AddNew();
    h.SetId(2147483647);
    h.AddLine(line);
    h.UpdateBasePoint();
    h.snapLinesFixed = 1;
    doc.names.AddNew() = GroupName{"n,1", "d"};
    doc.links.AddNew() = GroupNameLink{300, 1};
    doc.originOffset = {0.5, 0, -2};
    const std::string bytes = EncodeNativeText(doc.View());
    EXPECT_NE(bytes.find("[TEXTURES]\r\n./[END]\r\n./[LINES]\r\nwood.png\r\n[TRIANGLES\r\n[END]"),
              std::string::npos);
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "open");
        InsertDoc inserted;
        TestDoc opened;
        TestDoc& back = insert ? inserted : opened;
        const NativeReadResult r = back.Read(bytes);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.skippedRecords, 0);
        EXPECT_FALSE(r.moreRowsThanCounted);
        EXPECT_EQ(back.textures, doc.textures);
        if (!insert) ExpectSameDocument(doc, back, 0);
    }
}

// A texture row that starts with "./" in a file of any program reads as the
// bare name after it, as it always did.
TEST(NativeDamagedRows, TextureRowsWithAFolderReadAsTheBareName) {
    TestDoc doc;
    doc.Read(CrLf({"ver3data=4.0", "", "", "numtextures=3", "[TEXTURES]", "./a.png", "./[END]", ".\\[LINES]", "[END]",
                   "[TRIANGLES]", Triangle4("3").c_str(), "[END]"}));
    EXPECT_EQ(doc.textures, (TexturePaths{"/models/a.png", "/models/[END]", "/models/[LINES]"}));
    ASSERT_EQ(doc.triangles.GetCount(), 1u);
    EXPECT_EQ(doc.triangles[0].textureIndex, 3);
}

}  // namespace
