// Text models with one row split by a line break inside what it holds: a
// text row whose content has commas and digits, split at each of its bytes
// (content, values and font), and rows of numbers not in the writer's form,
// split at each byte. No record is
// made that the file never held, every record the damage did not touch comes
// back (a neighbour that the piece may belong to is left out and counted), and
// the damage is said.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "native_test_support.h"

namespace {

struct Record {
    std::string what;  // the record as a string of its fields, with its group
    bool operator==(const Record& o) const { return what == o.what; }
};

std::string Key(const Point3& p) {
    char b[128];
    std::snprintf(b, sizeof b, "%.17g,%.17g,%.17g", p.x, p.y, p.z);
    return b;
}

std::string LineKey(const CadLine& l, int32_t group) {
    return "L" + Key(l.p0) + "," + Key(l.p1) + "," + Key(l.color0) + "," + Key(l.color1) + "," +
           std::to_string(l.isSnapLine) + "@" + std::to_string(group);
}
std::string TriangleKey(const CadTriangle& t, int32_t group) {
    std::string k = "T";
    for (int c = 0; c < 3; ++c) k += Key(t.Vertex(c)) + "," + Key(t.Color(c)) + "," + Key(t.Normal(c)) + ",";
    for (int c = 0; c < 3; ++c) k += Key({t.UvAt(c).u, t.UvAt(c).v, 0}) + ",";
    return k + std::to_string(t.textureIndex) + "@" + std::to_string(group);
}
std::string TextKey(const CadText& t, int32_t group) {
    return "X" + std::string(t.text.begin(), t.text.end()) + "|" + t.fontName + "|" + Key(t.baseLine.p0) + "," +
           std::to_string(t.justification) + "," + std::to_string(t.mirrored) + "," + std::to_string(t.plane) + "," +
           std::to_string(t.angle) + "," + std::to_string(t.height) + "," + Key(t.baseLine.color0) + "@" +
           std::to_string(group);
}

// Every line, triangle and text of a document, each with its group's id.
std::vector<std::string> Records(const TestDoc& doc) {
    std::vector<std::string> out;
    const auto add = [&out](const CadLineArray& l, const CadTriangleArray& t, const CadTextArray& x, int32_t g) {
        for (size_t i = 0; i < l.GetCount(); ++i) out.push_back(LineKey(l[i], g));
        for (size_t i = 0; i < t.GetCount(); ++i) out.push_back(TriangleKey(t[i], g));
        for (size_t i = 0; i < x.GetCount(); ++i) out.push_back(TextKey(x[i], g));
    };
    add(doc.lines, doc.triangles, doc.texts, 0);
    for (size_t g = 0; g < doc.groups.GetCount(); ++g)
        add(doc.groups[g].lines, doc.groups[g].triangles, doc.groups[g].texts, doc.groups[g].id);
    return out;
}

std::vector<std::string> SplitLines(const std::string& file) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = file.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(file.substr(start, at - start));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// Reads a file with one row split at `at` (a line break put there) and checks
// what came back against the whole file's records: each record read was
// written, and each one missing is the damaged row's own or a neighbour's
// (rows 1 apart), counted among the records left out.
void ExpectSplitReadSafely(const std::vector<std::string>& lines, size_t row, size_t at, const char* lineEnd) {
    TestDoc whole;
    ASSERT_EQ(whole.Read(JoinLines(lines)).skippedRecords, 0);
    const std::vector<std::string> written = Records(whole);
    // The records of the damaged row and its neighbours, read alone.
    std::vector<std::string> near;
    for (size_t r = row - 1; r <= row + 1; ++r) {
        std::vector<std::string> one = lines;
        for (size_t i = 0; i < one.size(); ++i)
            if (i != r && (i > 3 && one[i].find('[') != 0)) one[i].clear();  // other rows become blank lines
        TestDoc alone;
        alone.Read(JoinLines(one));
        for (const std::string& k : Records(alone)) near.push_back(k);
    }
    std::vector<std::string> damaged = lines;
    damaged[row].insert(at, lineEnd);
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "open");
        InsertDoc inserted;
        TestDoc opened;
        TestDoc& doc = insert ? inserted : opened;
        const NativeReadResult r = doc.Read(JoinLines(damaged));
        ASSERT_EQ(r.status, NativeReadStatus::kRead);
        EXPECT_FALSE(r.damaged);
        // The damage is said: the row joined again, or rows left out.
        EXPECT_GT(r.joinedRows + r.skippedRecords, 0);
        if (insert) continue;  // Insert routes the records into groups of its own
        std::vector<std::string> read = Records(doc), left = written;
        for (const std::string& k : read) {
            const auto found = std::find(left.begin(), left.end(), k);
            if (found == left.end()) {
                ADD_FAILURE() << "a record the file never held: " << k;
                continue;
            }
            left.erase(found);
        }
        for (const std::string& k : left)
            EXPECT_NE(std::find(near.begin(), near.end(), k), near.end()) << "an untouched record lost: " << k;
        // The count is the records left out: a split row's pieces are one.
        EXPECT_EQ(static_cast<long>(left.size()), r.skippedRecords);
        if (r.joinedRows > 0) {
            EXPECT_EQ(r.skippedRecords, 0);
            EXPECT_TRUE(left.empty());
        }
    }
}

// A file of the text writer (version 4.0) as an older version holds it: the
// same rows in 3.0; in 2.0 text rows without their group id (the sections of
// later versions are passed over by that version's reading).
std::vector<std::string> AsVersion(std::vector<std::string> lines, int version) {
    lines[0] = "ver3data=" + std::to_string(version) + ".0";
    if (version > 2) return lines;
    bool texts = false;
    for (std::string& line : lines) {
        if (line == "[TEXT]" || line == "[END]") texts = line == "[TEXT]";
        else if (texts) {
            const size_t font = line.rfind(','), group = line.rfind(',', font - 1);
            line.erase(group, font - group);  // ",<group id>"
        }
    }
    return lines;
}

CadText TextOf(const char16_t* content, double x) {
    CadText t;
    t.SetAttributes({x, 2, 3}, 1, 0, 2, 15, 2.5, {1, 0, 0});
    t.SetFontName("stdtext");
    t.text = content;
    return t;
}

// Texts whose contents hold commas and digits, between plain ones, written by
// the program (and as versions 3.0 and 2.0 hold them): each split inside one
// of their rows, content, values or font, is read safely. A version and a
// content make a test of their own, as the splits of all take a while.
const char16_t* const kSplitContents[] = {u"a,b", u"3,5", u"A1,B22", u"1,2,3,4,5,6,7,8,9,10,11,12,13", u"x,,y,",
                                          u"7,8"};  // the last in a group

class TextSplitInsideItsContent : public ::testing::TestWithParam<std::tuple<int, size_t>> {};

TEST_P(TextSplitInsideItsContent, IsNeverReadAsAnotherText) {
    const auto [version, which] = GetParam();
    TestDoc doc;
    doc.texts.Append(TextOf(u"first", 0));
    for (size_t i = 0; i + 1 < std::size(kSplitContents); ++i)
        doc.texts.Append(TextOf(kSplitContents[i], 1 + static_cast<double>(i)));
    CadGroup& g = doc.groups.AGroup.AddNew();
    g.SetId(300);
    g.AddText(TextOf(kSplitContents[std::size(kSplitContents) - 1], 9));
    g.AddText(TextOf(u"last", 10));
    const std::vector<std::string> lines = AsVersion(SplitLines(EncodeNativeText(doc.View())), version);
    const std::u16string content = kSplitContents[which];
    const std::string start = std::string(content.begin(), content.end()) + ",";
    size_t row = 0;
    while (row < lines.size() && lines[row].compare(0, start.size(), start) != 0) ++row;
    ASSERT_LT(row, lines.size()) << start;
    for (size_t at = 1; at < lines[row].size(); ++at) {
        for (const char* lineEnd : {"\r\n", "\n"}) {
            SCOPED_TRACE(testing::Message() << "\"" << start << "\" split at " << at << ", version " << version);
            ExpectSplitReadSafely(lines, row, at, lineEnd);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VersionAndText, TextSplitInsideItsContent,
                         ::testing::Combine(::testing::Values(2, 3, 4),
                                            ::testing::Range(size_t{0}, std::size(kSplitContents))));

// A text row that lost one of the commas between its text, values and font
// has as few fields as a piece of a row, and one whose comma between two
// values became a line break is two pieces that make no row again, the
// second ending as a row ends (values with a real of the writer's form, then
// a font); either is a row of its own, no start of the next row's text: only
// the damaged row is left out.
TEST(NativeSplitContents, ADamagedTextRowTakesNoOtherRowWithIt) {
    TestDoc doc;
    for (int i = 0; i < 3; ++i) doc.texts.Append(TextOf(i == 1 ? u"Hi" : u"a,b", i));
    const std::vector<std::string> lines = SplitLines(EncodeNativeText(doc.View()));
    const auto row = static_cast<size_t>(std::find(lines.begin(), lines.end(), "[TEXT]") - lines.begin()) + 2;
    ASSERT_EQ(lines[row].compare(0, 3, "Hi,"), 0);
    TestDoc whole;
    whole.Read(JoinLines(lines));
    std::vector<std::string> expected = Records(whole);
    expected.erase(expected.begin() + 1);  // the damaged text's record
    int comma = -1;  // 0 after the text, 1 to 11 between values, 12 before the font
    for (size_t at = 2; at < lines[row].size(); ++at) {
        if (lines[row][at] != ',') continue;
        ++comma;
        for (const char with : {'.', ' ', '0', '\n'}) {
            if (with == '\n' && (comma < 1 || comma > 10)) continue;  // both pieces keep a real
            SCOPED_TRACE(testing::Message() << "byte " << at << " became " << static_cast<int>(with));
            std::vector<std::string> damaged = lines;
            damaged[row][at] = with;
            TestDoc back;
            const NativeReadResult r = back.Read(JoinLines(damaged));
            EXPECT_EQ(r.skippedRecords, with == '\n' ? 2 : 1);
            EXPECT_FALSE(r.skippedAtLeast);
            EXPECT_EQ(Records(back), expected);
        }
    }
}

// Two rows whose line end was lost make one line: it is left out, and the
// count says "at least", as that line may have held more than one record. A
// row with one value too many is one record.
TEST(NativeSplitContents, ALineThatMayHoldTwoRowsIsCountedAsAtLeastOne) {
    TestDoc doc;
    for (int i = 0; i < 3; ++i) {
        doc.lines.AddNew().SetP1(i, 1, 2);
        doc.triangles.AddNew().SetVertex1(i, 0.5, 0);
        doc.texts.Append(TextOf(i == 1 ? u"1,2" : u"Hi", i));
    }
    const std::vector<std::string> lines = SplitLines(EncodeNativeText(doc.View()));
    const auto first = [&lines](const char* tag) {
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), tag) - lines.begin()) + 1;
    };
    const struct {
        const char* what;
        size_t row;
        bool twoRows;  // else a value is put after the row's last
    } cases[] = {
        {"two line rows", first("[LINES]"), true},
        {"two triangle rows", first("[TRIANGLES]"), true},
        {"two text rows", first("[TEXT]"), true},
        {"the next text row has commas", first("[TEXT]") + 1, true},
        {"a line row and a value", first("[LINES]"), false},
        {"a triangle row and a value", first("[TRIANGLES]"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> damaged = lines;
        if (c.twoRows) {
            damaged[c.row] += damaged[c.row + 1];
            damaged.erase(damaged.begin() + static_cast<long>(c.row) + 1);
        } else {
            damaged[c.row] += ",1.000000";
        }
        TestDoc back;
        const NativeReadResult r = back.Read(JoinLines(damaged));
        EXPECT_EQ(r.skippedRecords, 1);
        EXPECT_EQ(r.skippedAtLeast, c.twoRows);
        EXPECT_EQ(Records(back).size(), 9u - (c.twoRows ? 2 : 1));
        const std::vector<std::string> written = Records(doc);
        for (const std::string& k : Records(back)) EXPECT_EQ(std::count(written.begin(), written.end(), k), 1) << k;
    }
}

// Text rows of a file not in the writer's form (hand-made, or another
// program's), their contents with digits and commas, split at each byte of
// their content, values and font in versions 2.0 to 4.0: a piece is never
// the end of the font before it ("romans1") nor the start of the next text
// ("omansx,,y,"), and the count is the records left out.
TEST(NativeSplitContents, TextRowsNotInTheWritersFormSplitAtEachByte) {
    const std::vector<std::string> texts = {"Hi,1,2,3,1,0,2,15,2.5,1,0,0,0,romans",
                                            "1,2,3,4,5,6,7,8,9,10,11,12,13,2,2,3,1,0,2,15,2.5,1,0,0,0,romans",
                                            "x,,y,,3,2,3,1,0,2,15,2.5,1,0,0,0,romans",
                                            "a,b,4,2,3,1,0,2,15,2.5,1,0,0,12,romans",
                                            "7,8,5,2,3,1,0,-2,15,2.5,1,0,0,0,stdtext", "last,6,2,3,1,0,2,15,2.5,1,0,0,0,romans"};
    std::vector<std::string> file = {"ver3data=4.0", "numlines=0", "numtriangles=0", "numtextures=0", "[TEXT]"};
    file.insert(file.end(), texts.begin(), texts.end());
    file.insert(file.end(), {"[END]", "[SETTINGS]", "[ORIGIN_OFFSET]", "0,0,0", "[END]"});
    for (const int version : {2, 3, 4}) {
        const std::vector<std::string> lines = AsVersion(file, version);
        for (size_t row = 5; row < 5 + texts.size(); ++row) {
            for (size_t at = 1; at < lines[row].size(); ++at) {
                SCOPED_TRACE(testing::Message() << lines[row] << " split at " << at << ", version " << version);
                ExpectSplitReadSafely(lines, row, at, "\r\n");
            }
        }
    }
}

// Rows whose numbers are not in the writer's six-decimal form (another
// program's, or typed): the numbers joined across a split have no form to
// tell them by, so a piece that may end one row or begin the next takes
// both out; nothing is read as a number that was not written.
TEST(NativeSplitContents, RowsOfNumbersNotInTheWritersFormSplitAtEachByte) {
    std::string tri1 = "1.5", tri2 = "2.5";
    for (int k = 1; k < 27; ++k) {
        tri1 += "," + std::to_string(k) + ".5";
        tri2 += "," + std::to_string(k) + ".25";
    }
    tri1 += ",0,0,0,1,0,0,1,300";
    tri2 += ",0,0,0,1,0,0.5,1,300";
    const std::vector<std::string> lines = {"ver3data=4.0", "numlines=3", "numtriangles=3", "numtextures=0", "[LINES]",
                                            "0,0,0,1,2,3,1,0,0,0,1,0,0,12",
                                            "1.5,2,3,4,5,6,0.5,0.5,0.5,1,1,1,0,300",
                                            "-7,8e1,9,1.25,2,3,1,1,1,1,1,1,0,0", "[END]", "[TRIANGLES]", tri1,
                                            tri2, tri1.substr(0, tri1.size() - 3) + "301", "[END]", "[TEXT]",
                                            "Hi,1,2,3,5,0,2,30,2.5,1,0,0,12,stdtext", "[END]", "[SETTINGS]",
                                            "[ORIGIN_OFFSET]", "0,0,0", "[END]"};
    for (const size_t row : {size_t{5}, size_t{6}, size_t{7}, size_t{10}, size_t{11}, size_t{12}}) {
        for (size_t at = 1; at < lines[row].size(); ++at) {
            SCOPED_TRACE(testing::Message() << lines[row] << " split at " << at);
            ExpectSplitReadSafely(lines, row, at, "\r\n");
        }
    }
}

// The same for rows of the writer's form: each split joins again, or takes
// out only the rows the piece may belong to. Each row is a test of its own.
class WritersRowSplit : public ::testing::TestWithParam<size_t> {
protected:
    static constexpr size_t kRows = 8;  // of lines and triangles, a group's among them
};

TEST_P(WritersRowSplit, AtEachByteJoinsAgainOrTakesOutOnlyItsNeighbours) {
    TestDoc doc;
    for (int i = 0; i < 3; ++i) {
        doc.lines.AddNew().SetP1(1.5 + i, -2.25, 300);
        CadTriangle& t = doc.triangles.AddNew();
        t.SetVertex1(i, 0.5, 30);
        t.textureIndex = i;
    }
    CadGroup& g = doc.groups.AGroup.AddNew();
    g.SetId(30);
    g.AddLine(doc.lines[0]);
    g.AddTriangle(doc.triangles[1]);
    const std::vector<std::string> lines = SplitLines(EncodeNativeText(doc.View()));
    std::string section;
    std::vector<size_t> rows;
    for (size_t row = 0; row < lines.size(); ++row) {
        const bool tag = lines[row].compare(0, 1, "[") == 0;
        if (tag) section = lines[row];
        if (!tag && (section == "[LINES]" || section == "[TRIANGLES]")) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), kRows);
    const size_t row = rows[GetParam()];
    for (size_t at = 1; at < lines[row].size(); ++at) {
        SCOPED_TRACE(testing::Message() << lines[row] << " split at " << at);
        ExpectSplitReadSafely(lines, row, at, "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Row, WritersRowSplit, ::testing::Range(size_t{0}, size_t{8}));

}  // namespace
