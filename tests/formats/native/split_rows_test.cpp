// Text models of every version cut inside the last value of their last row,
// or with a row split by a line break inside its first or last number: every
// record read is one that was written, none lands in a group the file never
// had, and the damage is said.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "native_test_support.h"

namespace {

// Numbers as the writer gives them; each row starts and ends with a number
// that differs from its neighbours' ends, as in any real file.
std::string Fixed(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%f", v);
    return b;
}

std::string Reals(int n, double first, double step) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + Fixed(first + step * i);
    return out;
}

// Row i of each kind in a file of the version (3.0 and 4.0 rows end in a
// group id, older ones in a real).
std::string LineRow(int version, int i) {
    const std::string r = Reals(12, 0.25 + i, 0.5);
    return version >= 3 ? r + ",0," + std::to_string(300 + 10 * i) : r;
}
std::string TriangleRow(int version, int i) {
    const std::string r = Reals(27, 1.5 + i, 0.25) + "," + std::to_string(i % 2) + "," + Reals(6, 0.125, 0.125);
    return version >= 3 ? r + "," + std::to_string(400 + 10 * i) : r;
}
// A text whose content is numbers with commas, more of them than a row has values.
std::string TextRow(int version, int i) {
    std::string row = "1,2,3,4,5,6,7,8,9,10,11,12,13,14," + Reals(3, i, 1) + ",1,0,2," + Reals(5, 0, 1);
    return version >= 3 ? row + "," + std::to_string(500 + 10 * i) + ",stdtext" : row + ",stdtext";
}

constexpr int kRows = 3;

// The file's lines: header, then the rows (counted in 1.0, in sections later).
std::vector<std::string> FileLines(int version) {
    std::vector<std::string> f = {"ver3data=" + std::to_string(version) + ".0", "numlines=" + std::to_string(kRows),
                                  "numtriangles=" + std::to_string(kRows), "numtextures=0"};
    const auto rows = [&](const char* tag, std::string (*row)(int, int)) {
        if (version > 1) f.push_back(tag);
        for (int i = 0; i < kRows; ++i) f.push_back(row(version, i));
        if (version > 1) f.push_back("[END]");
    };
    rows("[LINES]", LineRow);
    rows("[TRIANGLES]", TriangleRow);
    if (version > 1) rows("[TEXT]", TextRow);
    if (version == 4) f.insert(f.end(), {"[SETTINGS]", "[ORIGIN_OFFSET]", "0,0,0", "[END]"});
    return f;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

size_t LineOf(const std::vector<std::string>& lines, const std::string& row) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == row) return i;
    ADD_FAILURE() << row;
    return 0;
}

bool Same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SameLine(const CadLine& a, const CadLine& b) {
    return Same(a.p0, b.p0) && Same(a.p1, b.p1) && Same(a.color0, b.color0) && Same(a.color1, b.color1) &&
           a.isSnapLine == b.isSnapLine;
}
bool SameTriangle(const CadTriangle& a, const CadTriangle& b) {
    for (int c = 0; c < 3; ++c)
        if (!(Same(a.Vertex(c), b.Vertex(c)) && Same(a.Color(c), b.Color(c)) && Same(a.Normal(c), b.Normal(c)) &&
              a.UvAt(c).u == b.UvAt(c).u && a.UvAt(c).v == b.UvAt(c).v))
            return false;
    return a.textureIndex == b.textureIndex;
}
bool SameText(const CadText& a, const CadText& b) {
    return a.text == b.text && a.fontName == b.fontName && Same(a.baseLine.p0, b.baseLine.p0) &&
           a.height == b.height && a.angle == b.angle && a.justification == b.justification && a.plane == b.plane;
}

// Every record of read, with its group id, is one of written's.
template <class Array, class Same>
void ExpectWritten(const TestDoc& read, const TestDoc& written, Array CadGroup::*member, const Array& top,
                   const Array& writtenTop, Same same) {
    const auto find = [&](const auto& record, int32_t id) {
        const Array& pool = id == 0 ? writtenTop : [&]() -> const Array& {
            for (size_t g = 0; g < written.groups.GetCount(); ++g)
                if (written.groups[g].id == id) return written.groups[g].*member;
            static const Array none;
            return none;
        }();
        for (size_t i = 0; i < pool.GetCount(); ++i)
            if (same(record, pool[i])) return true;
        return false;
    };
    for (size_t i = 0; i < top.GetCount(); ++i) EXPECT_TRUE(find(top[i], 0)) << "a loose record not written";
    for (size_t g = 0; g < read.groups.GetCount(); ++g) {
        const Array& some = read.groups[g].*member;
        for (size_t i = 0; i < some.GetCount(); ++i)
            EXPECT_TRUE(find(some[i], read.groups[g].id)) << "in group " << read.groups[g].id;
    }
}

enum class Outcome { kCut, kJoined, kLeftOut };

struct SplitCase {
    const char* what;
    std::string row;     // the row damaged (found by its text)
    size_t cutOrBreak;   // where in the row
    Outcome outcome;     // kCut: the file ends there, else a line break is put there
};

TEST(NativeSplitRows, EveryRecordReadIsOneThatWasWritten) {
    for (int version = 1; version <= 4; ++version) {
        const std::vector<std::string> lines = FileLines(version);
        TestDoc written;
        const NativeReadResult whole = written.Read(Join(lines));
        ASSERT_FALSE(whole.damaged) << version;
        ASSERT_EQ(whole.skippedRecords, 0) << version;
        const std::string lastRow = TriangleRow(version, kRows - 1), middle = TriangleRow(version, 1);
        const std::string line = LineRow(version, 1), text = TextRow(version, 1);
        std::vector<SplitCase> cases = {
            {"cut inside the last value of the last row", lastRow, lastRow.size() - 1, Outcome::kCut},
            {"split inside the first number of a triangle row", middle, 3, Outcome::kJoined},
            {"split inside the last number of a triangle row", middle, middle.size() - 1, Outcome::kJoined},
            {"split inside the first number of a line row", line, 4, Outcome::kJoined},
            {"split inside the last number of a line row", line, line.size() - 1, Outcome::kJoined},
        };
        if (version > 1) {
            cases.push_back(
                {"a text of numbers split inside its values", text, text.find(",1,0,2,") + 3, Outcome::kJoined});
            const std::string lastText = TextRow(version, kRows - 1);
            if (version < 4) cases.push_back({"cut inside the last text's font", lastText, lastText.size() - 3, Outcome::kCut});
        }
        if (version > 2) {
            // "…,4|10" then "3.5…": "10" ends this row's group id as well as it
            // begins the next row's first number; neither row is read.
            cases.push_back({"a piece that could end one row or begin the next", middle, middle.size() - 2,
                             Outcome::kLeftOut});
        }
        for (const SplitCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", version " + std::to_string(version));
            std::vector<std::string> damaged = lines;
            const size_t at = LineOf(damaged, c.row);
            std::string file;
            if (c.outcome == Outcome::kCut) {
                // The file ends inside the row: what follows it is gone.
                damaged.resize(at);
                file = Join(damaged) + c.row.substr(0, c.cutOrBreak);
            } else {
                damaged[at] = c.row.substr(0, c.cutOrBreak) + "\r\n" + c.row.substr(c.cutOrBreak);
                file = Join(damaged);
            }
            for (const bool insert : {false, true}) {
                SCOPED_TRACE(insert ? "insert" : "open");
                InsertDoc inserted;
                TestDoc opened;
                TestDoc& doc = insert ? inserted : opened;
                const NativeReadResult r = doc.Read(file);
                ASSERT_EQ(r.status, NativeReadStatus::kRead);
                if (!insert) {
                    ExpectWritten(doc, written, &CadGroup::lines, doc.lines, written.lines, SameLine);
                    ExpectWritten(doc, written, &CadGroup::triangles, doc.triangles, written.triangles, SameTriangle);
                    ExpectWritten(doc, written, &CadGroup::texts, doc.texts, written.texts, SameText);
                }
                switch (c.outcome) {
                    case Outcome::kCut:
                        // The cut row is left out, and the early end said where it is.
                        EXPECT_TRUE(r.damaged);
                        EXPECT_TRUE(r.endedEarly);
                        EXPECT_EQ(r.damagedAt, at + 1);
                        EXPECT_EQ(r.skippedRecords, 1);
                        break;
                    case Outcome::kJoined:
                        // The row is read whole, its parts joined, and that is said.
                        EXPECT_FALSE(r.damaged);
                        EXPECT_EQ(r.skippedRecords, 0);
                        EXPECT_EQ(r.joinedRows, 1);
                        EXPECT_EQ(r.linesRead, kRows);
                        EXPECT_EQ(r.trianglesRead, kRows);
                        break;
                    case Outcome::kLeftOut:
                        // Both rows the piece may belong to are left out with
                        // it, and counted as the two records its three lines hold.
                        EXPECT_FALSE(r.damaged);
                        EXPECT_EQ(r.skippedRecords, 2);
                        EXPECT_EQ(r.joinedRows, 0);
                        EXPECT_EQ(r.trianglesRead, kRows - 2);
                        break;
                }
            }
        }
    }
}

// A piece that may end one row or begin the next takes out those two rows,
// counted as two; a split row before them, whose piece can only be its own,
// is read joined.
TEST(NativeSplitRows, AnAmbiguousPieceTakesOutOnlyTheRowsItMayBelongTo) {
    std::vector<std::string> lines = FileLines(4);
    std::vector<std::string> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(TriangleRow(4, i));
    const size_t at = LineOf(lines, rows[0]);
    lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + kRows));
    rows[1].insert(rows[1].size() - 1, "\r\n");  // "…,41|0": only this row's
    rows[2].insert(rows[2].size() - 2, "\r\n");  // "…,4|20" then "4.5…": either row's
    lines.insert(lines.begin() + static_cast<long>(at), rows.begin(), rows.end());
    TestDoc doc;
    const NativeReadResult r = doc.Read(Join(lines));
    EXPECT_EQ(r.joinedRows, 1);
    EXPECT_EQ(r.skippedRecords, 2);
    EXPECT_EQ(r.trianglesRead, 2);
    std::vector<int32_t> groups;
    for (size_t g = 0; g < doc.groups.GetCount(); ++g)
        if (doc.groups[g].triangles.GetCount() > 0) groups.push_back(doc.groups[g].id);
    EXPECT_EQ(groups, (std::vector<int32_t>{400, 410}));
}

// A version 1.0 file whose last line, with no line end, is a whole row with
// a value too many is a damaged record, not a cut: the counted rows are all
// there. One whose last row may have lost digits is a cut.
TEST(NativeSplitRows, AVersion1LastRowIsCutOnlyWhenItCouldBeTheStartOfOne) {
    std::vector<std::string> lines = FileLines(1);
    const std::string last = lines.back();
    const struct {
        const char* what;
        std::string lastLine;
        bool endedEarly;
        long triangles;
    } cases[] = {
        {"a value too many", last + ",1.000000", false, kRows - 1},
        {"something no number starts with", last.substr(0, last.size() - 2) + "x", false, kRows - 1},
        {"a whole row", last, true, kRows - 1},
        {"a row cut after a comma", last.substr(0, last.rfind(',') + 1), true, kRows - 1},
        {"a whole row with its line end", last + "\r\n", false, kRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.back() = c.lastLine;
        std::string file = Join(lines);
        file.resize(file.size() - 2);  // no line end after the last line
        TestDoc doc;
        const NativeReadResult r = doc.Read(file);
        EXPECT_EQ(r.endedEarly, c.endedEarly);
        EXPECT_EQ(r.damaged, c.endedEarly);
        EXPECT_EQ(r.skippedRecords, kRows - c.triangles);
        EXPECT_EQ(r.trianglesRead, c.triangles);
    }
}

}  // namespace
