// DXF import of damaged drawings: a valid drawing of every kind the reader
// knows has single lines deleted, doubled, garbled or split by a stray
// carriage return, at seeded random places. Every entity the damage did not
// touch must still be read exactly as from the whole drawing, and a damage the
// file's syntax shows must be noted by its line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dxf_test_support.h"

namespace {

// One line of the drawing and what it is.
struct SourceLine {
    std::string text;
    bool code = false;       // a group code line
    bool checked = false;    // a value the reader checks (a number it reads, a record or section name)
    int entity = -1;         // the entity record the line belongs to, -1 outside any
};

// The lines that open the entity section: its records show which section it
// is, so damage there costs no entity either.
constexpr int kWholeSection = -2;

// A drawing written line by line.
class Drawing {
public:
    void Pair(int code, const std::string& value, bool checked) {
        lines.push_back({std::to_string(code), true, false, entity_});
        lines.push_back({value, false, checked, entity_});
    }
    void Name(const std::string& value) { Pair(0, value, true); }
    void Number(int code, double value) {
        char buf[64];
        // Whole numbers written bare, others with decimals, as writers differ.
        std::snprintf(buf, sizeof buf, value == static_cast<int>(value) ? "%.0f" : "%.6f", value);
        Pair(code, buf, true);
    }
    void Text(int code, const std::string& value) { Pair(code, value, false); }
    void StartEntity(const char* kind) {
        entity_ = entities++;
        Name(kind);
        Text(5, "E" + std::to_string(entity_));
        Text(100, "AcDbEntity");
        Text(8, "0");
    }
    void StartEntities() {
        entity_ = kWholeSection;
        Name("SECTION");
        Pair(2, "ENTITIES", true);
        entity_ = -1;
    }
    void EndEntities() { entity_ = -1; }

    std::vector<SourceLine> lines;
    int entities = 0;

private:
    int entity_ = -1;
};

// Entity i of each kind carries i in its coordinates or text, so what it gives
// cannot be mistaken for another's.
Drawing MakeDrawing() {
    Drawing d;
    d.Name("SECTION");
    d.Pair(2, "HEADER", true);
    d.Text(9, "$ACADVER");
    d.Text(1, "AC1015");
    d.Name("ENDSEC");
    d.StartEntities();
    for (int i = 0; i < 40; ++i) {
        switch (i % 5) {
            case 0:
                d.StartEntity("LINE");
                d.Number(62, i % 7 + 1);
                d.Number(10, i), d.Number(20, 0.5), d.Number(30, 0);
                d.Number(11, i + 1.25), d.Number(21, 2), d.Number(31, -1);
                break;
            case 1:
                d.StartEntity("3DFACE");
                d.Number(10, i), d.Number(20, 0), d.Number(30, 1);
                d.Number(11, i + 1), d.Number(21, 0), d.Number(31, 1);
                d.Number(12, i + 1), d.Number(22, 1), d.Number(32, 1);
                d.Number(13, i), d.Number(23, 1.5), d.Number(33, 1);
                break;
            case 2:
                d.StartEntity("TEXT");
                d.Number(10, i), d.Number(20, 3), d.Number(30, 0);
                d.Number(40, 0.5);
                d.Text(1, "T" + std::to_string(i));
                d.Number(50, 15);
                d.Number(72, 1);
                d.Number(11, i + 0.5), d.Number(21, 3), d.Number(31, 0);
                break;
            case 3:
                d.StartEntity("MTEXT");
                d.Number(10, i), d.Number(20, 4), d.Number(30, 0);
                d.Number(40, 0.25);
                d.Number(71, 5);
                d.Text(3, "M" + std::to_string(i) + " ");
                d.Text(1, "end");
                break;
            default:
                d.StartEntity("LWPOLYLINE");
                d.Number(90, 3);
                d.Number(70, 1);
                d.Number(10, i), d.Number(20, 5);
                d.Number(10, i + 1), d.Number(20, 5);
                d.Number(10, i + 1), d.Number(20, 6);
                break;
        }
    }
    d.EndEntities();
    d.Name("ENDSEC");
    d.Name("SECTION");
    d.Pair(2, "OBJECTS", true);
    d.Name("DICTIONARY");
    d.Text(5, "C");
    d.Name("ENDSEC");
    d.Name("EOF");
    return d;
}

// Every entity the reading gives, each as one string with all it holds.
std::vector<std::string> Pieces(const DxfDoc& doc) {
    std::vector<std::string> out;
    char buf[512];
    const auto point = [&buf](const Point3& p) {
        std::snprintf(buf, sizeof buf, "(%.17g %.17g %.17g)", p.x, p.y, p.z);
        return std::string(buf);
    };
    for (size_t i = 0; i < doc.lines.GetCount(); ++i) {
        const CadLine& l = doc.lines[i];
        out.push_back("L" + point(l.p0) + point(l.p1) + point(l.color0) + point(l.color1));
    }
    for (size_t i = 0; i < doc.triangles.GetCount(); ++i) {
        const CadTriangle& t = doc.triangles[i];
        out.push_back("F" + point(t.vertex0) + point(t.vertex1) + point(t.vertex2) + point(t.color0) +
                      point(t.normal0));
    }
    for (size_t i = 0; i < doc.texts.GetCount(); ++i) {
        const CadText& t = doc.texts[i];
        std::snprintf(buf, sizeof buf, "%d %d %d %.17g %.17g %zu", t.justification, t.mirrored, t.plane, t.angle,
                      t.height, t.strokes.GetCount());
        out.push_back("T" + Ascii(t.text) + " " + buf + point(t.baseLine.p0) + point(t.baseLine.color0));
    }
    return out;
}

std::string Lines(const std::vector<SourceLine>& lines) {
    std::string out;
    for (const SourceLine& l : lines) out += l.text + "\r\n";
    return out;
}

}  // namespace

using DxfDamage = DxfTest;

TEST_F(DxfDamage, SeededSingleLineDamage) {
    const Drawing drawing = MakeDrawing();
    // What each entity gives when read alone in a whole drawing.
    std::vector<std::vector<std::string>> expected(static_cast<size_t>(drawing.entities));
    for (int e = 0; e < drawing.entities; ++e) {
        std::vector<SourceLine> alone;
        for (const SourceLine& l : drawing.lines)
            if (l.entity < 0 || l.entity == e) alone.push_back(l);
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(Lines(alone), doc.triangles, doc.lines, doc.texts);
        ASSERT_EQ(report.damagedPlaces, 0u);
        expected[static_cast<size_t>(e)] = Pieces(doc);
        ASSERT_FALSE(expected[static_cast<size_t>(e)].empty()) << e;
    }
    {
        DxfDoc whole;
        const DxfReadReport report = ImportDxfText(Lines(drawing.lines), whole.triangles, whole.lines, whole.texts);
        EXPECT_EQ(report.damagedPlaces, 0u);
        EXPECT_FALSE(report.endedEarly);
    }

    enum Op { kDelete, kDouble, kGarble, kSplit };
    const char* opNames[] = {"delete", "double", "garble", "split"};
    // The seeded places, then every damage of each line that opens the entity section.
    std::vector<std::pair<Op, size_t>> trials;
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 600; ++trial)
        trials.emplace_back(static_cast<Op>(trial % 4),
                            std::uniform_int_distribution<size_t>(0, drawing.lines.size() - 1)(random));
    for (size_t at = 0; at < drawing.lines.size(); ++at)
        for (int op = 0; op < 4 && drawing.lines[at].entity == kWholeSection; ++op)
            trials.emplace_back(static_cast<Op>(op), at);
    for (const auto& [op, at] : trials) {
        const SourceLine& hit = drawing.lines[at];
        std::vector<SourceLine> damaged = drawing.lines;
        switch (op) {
            case kDelete: damaged.erase(damaged.begin() + static_cast<long>(at)); break;
            case kDouble: damaged.insert(damaged.begin() + static_cast<long>(at), hit); break;
            case kGarble: damaged[at].text = "#?garbled?#"; break;
            case kSplit: damaged[at].text.insert(damaged[at].text.size() / 2, "\r"); break;
        }
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(Lines(damaged), doc.triangles, doc.lines, doc.texts);
        const std::string where = std::string(opNames[op]) + " line " + std::to_string(at + 1) + " '" + hit.text + "'";

        std::map<std::string, int> got;
        for (const std::string& piece : Pieces(doc)) ++got[piece];
        for (int e = 0; e < drawing.entities; ++e) {
            if (e == hit.entity) continue;
            for (const std::string& piece : expected[static_cast<size_t>(e)])
                EXPECT_GT(got[piece]--, 0) << where << ": entity " << e << " lost: " << piece;
        }
        // A stray carriage return is always seen; a lost, doubled or garbled
        // line whenever the file's syntax shows it (the last line, EOF, lost
        // leaves the file without its end; a line after it is not read).
        const bool pastTheEnd = op == kDouble && at + 1 == drawing.lines.size();  // a second EOF line
        const bool shows = (op != kGarble || hit.code || hit.checked) && !pastTheEnd;
        if (shows) {
            EXPECT_TRUE(report.damagedPlaces > 0 || report.endedEarly) << where;
        }
        if (report.damagedPlaces > 0) {
            // The place named is at or after the damage (it shows there or later).
            EXPECT_GE(report.damagedLine + 2, at + 1) << where;
        }
    }
}
