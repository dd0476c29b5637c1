// DXF import of damaged drawings: a valid drawing of every kind the reader
// knows has single lines deleted, doubled, garbled or split by a stray
// carriage return, at seeded random places. Every entity the damage did not
// touch must still be read exactly as from the whole drawing, and a damage the
// file's syntax shows must be noted by its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dxf_test_support.h"
#include "formats/safe_file.h"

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

namespace {

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A file's lines, without their ends.
std::vector<std::string> SplitLines(const std::string& text) { return DxfLines(text, true); }

// The lines the damage table hits: the lines that open and end each section,
// and every code line of the tables section.
std::vector<size_t> SectionAndTableLines(const std::vector<std::string>& lines) {
    std::vector<size_t> hit;
    bool tables = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = Trimmed(lines[i]), value = Trimmed(lines[i + 1]);
        if (code == "0" && value == "SECTION" && i + 3 < lines.size()) {
            for (size_t k = i; k < i + 4; ++k) hit.push_back(k);
            tables = Trimmed(lines[i + 3]) == "TABLES";
            i += 2;
        } else if (code == "0" && value == "ENDSEC") {
            hit.push_back(i);
            hit.push_back(i + 1);
            tables = false;
        } else if (tables) {
            hit.push_back(i);
        }
    }
    return hit;
}

// Each line that opens or ends a section, and each code line of the tables,
// damaged into "0", a section's record or an entity's name: the drawing's
// entities come back exactly, nothing is read that the file never held (no
// entity, no kind passed over), and the damage is said at its line (or the
// one beside it, where the record whose name stands there shows it).
// The words a section's line or a table's code line is damaged into, in
// groups that each make a test of their own, so that the runner spreads them.
const char* const kRecordWords[] = {"0",    "SECTION", "ENDSEC", "EOF",        "LINE",
                                    "TEXT", "3DFACE",  "MTEXT",  "LWPOLYLINE", "CIRCLE"};
constexpr size_t kWordGroups = 5;

void ExpectEveryDamageSaidAndReadPast(const std::vector<std::string>& lines, const std::string& name, size_t group) {
    const Reading whole = Read(lines);
    ASSERT_EQ(whole.report.damagedPlaces, 0u) << name << " line " << whole.report.damagedLine;
    ASSERT_FALSE(whole.report.endedEarly) << name;
    ASSERT_FALSE(whole.pieces.empty()) << name;
    const size_t each = std::size(kRecordWords) / kWordGroups;
    const std::vector<const char*> words(kRecordWords + group * each, kRecordWords + (group + 1) * each);
    size_t rows = 0;
    for (const size_t at : SectionAndTableLines(lines)) {
        for (const char* word : words) {
            if (Trimmed(lines[at]) == word) continue;
            std::vector<std::string> damaged = lines;
            damaged[at] = word;
            const Reading got = Read(damaged);
            const std::string where = name + " line " + std::to_string(at + 1) + " '" + lines[at] + "' as '" + word + "'";
            ++rows;
            EXPECT_EQ(got.pieces, whole.pieces) << where;
            EXPECT_EQ(got.kinds.skippedKinds, whole.kinds.skippedKinds) << where;
            EXPECT_EQ(got.kinds.skippedEntities, whole.kinds.skippedEntities) << where;
            EXPECT_GE(got.report.damagedPlaces, 1u) << where;
            EXPECT_GE(got.report.damagedLine + 1, at + 1) << where << ": said at " << got.report.damagedLine;
            EXPECT_LE(got.report.damagedLine, at + 2) << where << ": said at " << got.report.damagedLine;
            EXPECT_FALSE(got.report.endedEarly) << where;
        }
    }
    EXPECT_GT(rows, 1000u / kWordGroups) << name;
}

}  // namespace

class DxfSectionLineDamage : public DxfTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(DxfSectionLineDamage, SectionLinesAndTableCodeLinesDamagedIntoRecordNames) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(KV_TEST_DATA) + "/dxf/every-section.dxf", bytes));
    ExpectEveryDamageSaidAndReadPast(SplitLines(bytes), "every-section.dxf", GetParam());
}

// The same of a drawing as ezdxf writes it, with its full header, classes,
// tables and objects.
TEST_P(DxfSectionLineDamage, SectionLinesAndTableCodeLinesOfAnEzdxfDrawing) {
    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    TempFolder dir;
    bool ok = false;
    const std::string out = RunPython(dir,
                                      "import ezdxf, sys\n"
                                      "doc = ezdxf.new('R2010')\n"
                                      "doc.layers.add('Walls', color=1)\n"
                                      "doc.blocks.new('Door').add_line((0, 0), (1, 0))\n"
                                      "msp = doc.modelspace()\n"
                                      "msp.add_line((1, 0.5, 0), (2.25, 2, -1), dxfattribs={'color': 3, 'layer': 'Walls'})\n"
                                      "msp.add_3dface([(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1.5, 1)])\n"
                                      "msp.add_text('Label', dxfattribs={'height': 0.5, 'insert': (2, 3)})\n"
                                      "msp.add_mtext('Two\\\\Plines', dxfattribs={'char_height': 0.25, 'insert': (3, 4)})\n"
                                      "msp.add_lwpolyline([(4, 5), (5, 5), (5, 6)], close=True)\n"
                                      "msp.add_circle((6, 6), 1)\n"
                                      "msp.add_blockref('Door', (7, 7))\n"
                                      "doc.saveas(sys.argv[1])\n",
                                      dir.File("drawing.dxf"), &ok);
    ASSERT_TRUE(ok) << out;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("drawing.dxf"), bytes));
    ExpectEveryDamageSaidAndReadPast(SplitLines(bytes), "ezdxf drawing", GetParam());
}

// Each test takes two of the words, named by the first.
INSTANTIATE_TEST_SUITE_P(Words, DxfSectionLineDamage, ::testing::Range<size_t>(0, kWordGroups),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = kRecordWords[info.param * (std::size(kRecordWords) / kWordGroups)];
                             return name == "0" ? std::string("Zero") : name == "3DFACE" ? std::string("Face3D") : name;
                         });

namespace {

// A drawing with two classes, every table with its entries, two blocks (the
// second holding a line) and two objects around its entities.
std::string EveryTableDrawing() {
    const auto table = [](const std::string& name, const std::string& entries) {
        return "0\nTABLE\n2\n" + name + "\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n1\n" + entries + "0\nENDTAB\n";
    };
    const auto entry = [](const std::string& kind, const std::string& name, const std::string& more) {
        return "0\n" + kind + "\n5\n2\n330\n1\n100\nAcDbSymbolTableRecord\n2\n" + name + "\n70\n0\n" + more;
    };
    const auto cls = [](const std::string& record, const std::string& type) {
        return "0\nCLASS\n1\n" + record + "\n2\n" + type + "\n3\nObjectDBX Classes\n90\n0\n91\n1\n280\n0\n281\n0\n";
    };
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n"
           "0\nSECTION\n2\nCLASSES\n" +
           cls("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault") + cls("MATERIAL", "AcDbMaterial") +
           "0\nENDSEC\n0\nSECTION\n2\nTABLES\n" +
           table("VPORT", entry("VPORT", "*Active", "10\n0\n20\n0\n11\n1\n21\n1\n12\n5\n22\n5\n40\n10\n")) +
           table("LTYPE", entry("LTYPE", "Continuous", "3\nSolid line\n72\n65\n73\n0\n40\n0\n")) +
           table("LAYER", entry("LAYER", "0", "62\n7\n6\nContinuous\n") + entry("LAYER", "Walls", "62\n1\n6\nContinuous\n")) +
           table("STYLE", entry("STYLE", "Standard", "40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\ntxt\n")) +
           table("VIEW", entry("VIEW", "Front", "40\n5\n10\n1\n20\n2\n41\n8\n11\n0\n21\n0\n31\n1\n")) +
           table("UCS", entry("UCS", "Tilted", "10\n1\n20\n2\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n")) +
           table("APPID", entry("APPID", "ACAD", "")) +
           table("DIMSTYLE", entry("DIMSTYLE", "Standard", "40\n1\n41\n2.5\n")) +
           table("BLOCK_RECORD", entry("BLOCK_RECORD", "*Model_Space", "") + entry("BLOCK_RECORD", "Door", "")) +
           "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
           "0\nBLOCK\n5\n20\n8\n0\n2\n*Model_Space\n70\n0\n10\n0\n20\n0\n30\n0\n3\n*Model_Space\n0\nENDBLK\n5\n21\n8\n0\n"
           "0\nBLOCK\n5\n22\n8\n0\n2\nDoor\n70\n0\n10\n0\n20\n0\n30\n0\n3\nDoor\n"
           "0\nLINE\n8\n0\n10\n9\n20\n0\n11\n9\n21\n1\n0\nENDBLK\n5\n23\n8\n0\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\n0\n62\n1\n10\n1\n20\n2\n11\n3\n21\n4\n"
           "0\n3DFACE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n13\n0\n23\n1\n"
           "0\nTEXT\n8\n0\n10\n2\n20\n3\n40\n0.5\n1\nLabel\n"
           "0\nMTEXT\n8\n0\n10\n3\n20\n4\n40\n0.25\n1\nNote\n"
           "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n4\n20\n5\n10\n5\n20\n5\n10\n5\n20\n6\n"
           "0\nCIRCLE\n8\n0\n10\n6\n20\n6\n40\n1\n"
           "0\nINSERT\n8\n0\n2\nDoor\n10\n7\n20\n7\n0\nENDSEC\n"
           "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_GROUP\n350\nD\n"
           "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n0\nENDSEC\n0\nEOF\n";
}

// The line of each record name of the classes, tables and objects and of
// each block's opening: the records that hold no entity of the drawing.
std::vector<size_t> RecordNameLines(const std::vector<std::string>& lines) {
    std::vector<size_t> at;
    std::string section;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = Trimmed(lines[i]), value = Trimmed(lines[i + 1]);
        if (code == "2" && i >= 2 && Trimmed(lines[i - 1]) == "SECTION") section = value;
        if (code != "0" || value == "SECTION" || value == "ENDSEC" || value == "EOF") continue;
        if (section == "CLASSES" || section == "TABLES" || section == "OBJECTS" ||
            (section == "BLOCKS" && value == "BLOCK"))
            at.push_back(i + 1);
    }
    return at;
}

// Each such record's name damaged into the name of each entity the reader
// reads, or of one it passes over: the record is passed over and said at
// its own line, and the drawing gives its own entities, no more.
void ExpectRecordsNamedAsEntitiesPassedOver(const std::vector<std::string>& lines, const std::string& name,
                                            const std::vector<std::string>& kinds) {
    const Reading whole = Read(lines);
    ASSERT_EQ(whole.report.damagedPlaces, 0u) << name << " line " << whole.report.damagedLine;
    ASSERT_FALSE(whole.pieces.empty()) << name;
    std::vector<std::string> seen;
    for (const size_t at : RecordNameLines(lines)) {
        const std::string record = Trimmed(lines[at]);
        if (std::find(seen.begin(), seen.end(), record) == seen.end()) seen.push_back(record);
        for (const char* entity : {"LINE", "3DFACE", "TEXT", "MTEXT", "LWPOLYLINE", "CIRCLE", "POLYLINE", "VERTEX"}) {
            std::vector<std::string> damaged = lines;
            damaged[at] = entity;
            const Reading got = Read(damaged);
            const std::string where = name + " line " + std::to_string(at + 1) + " '" + record + "' as '" + entity + "'";
            EXPECT_EQ(got.pieces, whole.pieces) << where;
            EXPECT_EQ(got.kinds.skippedKinds, whole.kinds.skippedKinds) << where;
            EXPECT_EQ(got.kinds.skippedEntities, whole.kinds.skippedEntities) << where;
            EXPECT_EQ(got.report.damagedPlaces, 1u) << where;
            EXPECT_EQ(got.report.damagedLine, at + 1) << where;
            EXPECT_FALSE(got.report.endedEarly) << where;
        }
    }
    for (const std::string& kind : kinds)
        EXPECT_NE(std::find(seen.begin(), seen.end(), kind), seen.end()) << name << " holds no " << kind;
}

const std::vector<std::string> kEveryTableRecord = {
    "CLASS", "TABLE", "ENDTAB", "VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS",
    "APPID", "DIMSTYLE", "BLOCK_RECORD", "BLOCK", "DICTIONARY"};

}  // namespace

TEST_F(DxfDamage, RecordsOfOtherSectionsNamedAsEntitiesArePassedOverAtTheirLine) {
    ExpectRecordsNamedAsEntitiesPassedOver(SplitLines(EveryTableDrawing()), "every table", kEveryTableRecord);
}

// The same of a drawing as ezdxf writes it: its many classes, and every
// table with entries (a view and a coordinate system added).
TEST_F(DxfDamage, RecordsOfOtherSectionsNamedAsEntitiesInAnEzdxfDrawing) {
    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    TempFolder dir;
    bool ok = false;
    const std::string out = RunPython(dir,
                                      "import ezdxf, sys\n"
                                      "doc = ezdxf.new('R2010')\n"
                                      "doc.layers.add('Walls', color=1)\n"
                                      "doc.views.new('Front')\n"
                                      "doc.ucs.new('Tilted')\n"
                                      "doc.blocks.new('Door').add_line((0, 0), (1, 0))\n"
                                      "msp = doc.modelspace()\n"
                                      "msp.add_line((1, 0.5, 0), (2.25, 2, -1), dxfattribs={'color': 3})\n"
                                      "msp.add_text('Label', dxfattribs={'height': 0.5, 'insert': (2, 3)})\n"
                                      "msp.add_lwpolyline([(4, 5), (5, 5), (5, 6)], close=True)\n"
                                      "msp.add_blockref('Door', (7, 7))\n"
                                      "doc.saveas(sys.argv[1])\n",
                                      dir.File("drawing.dxf"), &ok);
    ASSERT_TRUE(ok) << out;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("drawing.dxf"), bytes));
    ExpectRecordsNamedAsEntitiesPassedOver(SplitLines(bytes), "ezdxf drawing", kEveryTableRecord);
}

namespace {

// A record of a section other than the header, the kind the damage table
// knows it by, and its lines.
struct RecordLine {
    std::string kind;  // TABLE, ENDTAB, entry, BLOCK, ENDBLK, in a block, CLASS, object, entity
    std::string name;
    size_t at = 0;        // the index of its "0" line
    size_t end = 0;       // and of the next record's
    bool handle = false;  // its first pair is its handle
};

std::vector<RecordLine> RecordLines(const std::vector<std::string>& lines) {
    std::vector<RecordLine> records;
    std::string section;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = Trimmed(lines[i]), value = Trimmed(lines[i + 1]);
        if (code == "2" && i >= 2 && Trimmed(lines[i - 1]) == "SECTION") section = value;
        if (code != "0") continue;
        if (!records.empty() && records.back().end == 0) records.back().end = i;
        if (value == "SECTION" || value == "ENDSEC" || value == "EOF") continue;
        std::string kind;
        if (section == "CLASSES") kind = "CLASS";
        else if (section == "TABLES") kind = value == "TABLE" || value == "ENDTAB" ? value : "entry";
        else if (section == "BLOCKS") kind = value == "BLOCK" || value == "ENDBLK" ? value : "in a block";
        else if (section == "OBJECTS") kind = "object";
        else if (section == "ENTITIES") kind = "entity";
        else continue;
        records.push_back({kind, value, i, 0, i + 2 < lines.size() && Trimmed(lines[i + 2]) == "5"});
    }
    return records;
}

bool ReadKind(const std::string& name) {
    return name == "LINE" || name == "3DFACE" || name == "TEXT" || name == "MTEXT" || name == "LWPOLYLINE";
}

// How each kind of record is damaged: its name made into a word ("+X": the
// name with an X after it), or its "0" line into another code ("=2").
using DamageWays = std::map<std::string, std::vector<std::string>>;
const DamageWays kRecordDamage = {
    {"TABLE", {"x", "+X", "12a", "=2", "=999", "LAYER", "ENDTAB", "BLOCK", "ENDBLK", "CLASS", "DICTIONARY"}},
    {"ENDTAB", {"x", "+X", "12a", "=2", "=999", "TABLE", "LAYER", "BLOCK", "ENDBLK", "CLASS", "DICTIONARY"}},
    {"entry", {"x", "+X", "12a", "=2", "=999", "TABLE", "ENDTAB", "LAYER", "BLOCK", "ENDBLK", "CLASS", "DICTIONARY"}},
    {"BLOCK", {"x", "+X", "12a", "=2", "=999", "TABLE", "ENDTAB", "LAYER", "ENDBLK", "CLASS", "DICTIONARY"}},
    {"ENDBLK",
     {"LINE", "3DFACE", "TEXT", "x", "+X", "12a", "=2", "=999", "TABLE", "ENDTAB", "LAYER", "BLOCK", "CLASS",
      "DICTIONARY"}},
    {"in a block", {"TABLE", "ENDTAB", "LAYER", "CLASS", "DICTIONARY", "BLOCK"}},
    {"CLASS", {"x", "+X", "12a", "=2", "=999", "TABLE", "ENDTAB", "LAYER", "BLOCK", "ENDBLK", "DICTIONARY"}},
    // A name no record has may be an application's own object.
    {"object", {"=2", "=999", "TABLE", "ENDTAB", "LAYER", "BLOCK", "ENDBLK", "CLASS"}},
    {"entity", {"=2", "=999"}},
};

// Each record damaged in each way its kind has: the damage is said once, at
// the record's own line (a "0" made into another code at that line, a name
// at its line or at the "0" before it, as a word no record has may stand
// where a code line was damaged into "0"), and the drawing gives exactly the
// entities of the sound drawing and passes over its kinds. An entity damaged
// so is the one left out: the others come back as the drawing without it
// gives them (its "0" made into another code joins it to the entity before,
// which keeps its own values). An entity is damaged so only where the
// record before it shows where it starts: an entity the reader reads holds
// no code 2, and a record's handle comes first.
void ExpectEachRecordDamageSaidAtItsLine(const std::vector<std::string>& lines, const std::string& name,
                                         const DamageWays& ways) {
    const Reading whole = Read(lines);
    ASSERT_EQ(whole.report.damagedPlaces, 0u) << name << " line " << whole.report.damagedLine;
    ASSERT_FALSE(whole.pieces.empty()) << name;
    const std::vector<RecordLine> records = RecordLines(lines);
    std::map<std::string, size_t> tried;
    for (size_t r = 0; r < records.size(); ++r) {
        const RecordLine& record = records[r];
        const auto kindWays = ways.find(record.kind);
        if (kindWays == ways.end()) continue;
        Reading expected = whole;
        if (record.kind == "entity") {
            const RecordLine& before = records[r - 1];
            if (before.kind == "entity" && !ReadKind(before.name) && !(before.handle && record.handle)) continue;
            std::vector<std::string> without = lines;
            without.erase(without.begin() + static_cast<long>(record.at), without.begin() + static_cast<long>(record.end));
            expected = Read(without);
        }
        for (const std::string& way : kindWays->second) {
            std::vector<std::string> damaged = lines;
            const bool zeroLine = way[0] == '=';
            if (zeroLine) damaged[record.at] = way.substr(1);
            else damaged[record.at + 1] = way == "+X" ? record.name + "X" : way;
            if (!zeroLine && damaged[record.at + 1] == record.name) continue;
            const Reading got = Read(damaged);
            const std::string where = name + " line " + std::to_string(record.at + 1) + ", " + record.kind + " '" +
                                      record.name + "', " + (zeroLine ? "its 0 as '" : "its name as '") +
                                      (zeroLine ? way.substr(1) : damaged[record.at + 1]) + "'";
            ++tried[record.kind];
            EXPECT_EQ(got.pieces, expected.pieces) << where;
            EXPECT_EQ(got.kinds.skippedKinds, expected.kinds.skippedKinds) << where;
            EXPECT_EQ(got.kinds.skippedEntities, expected.kinds.skippedEntities) << where;
            EXPECT_EQ(got.report.damagedPlaces, 1u) << where << ", first at " << got.report.damagedLine;
            if (zeroLine)
                EXPECT_EQ(got.report.damagedLine, record.at + 1) << where;
            else
                EXPECT_TRUE(got.report.damagedLine == record.at + 1 || got.report.damagedLine == record.at + 2)
                    << where << ": said at " << got.report.damagedLine;
            EXPECT_FALSE(got.report.endedEarly) << where;
        }
    }
    for (const auto& kind : ways) EXPECT_GT(tried[kind.first], 0u) << name << " holds no " << kind.first;
}

// A drawing as ezdxf writes it in the given release, with every table
// holding entries, blocks with and without entities, and every kind of
// entity the reader reads beside two it passes over.
std::string EzdxfDrawing(const TempFolder& dir, const std::string& release, bool* ok) {
    const std::string out =
        RunPython(dir,
                  "import ezdxf, sys\n"
                  "doc = ezdxf.new(sys.argv[2])\n"
                  "doc.layers.add('Walls', color=1)\n"
                  "doc.views.new('Front')\n"
                  "doc.ucs.new('Tilted')\n"
                  "doc.blocks.new('Door').add_line((0, 0), (1, 0))\n"
                  "msp = doc.modelspace()\n"
                  "msp.add_line((1, 0.5, 0), (2.25, 2, -1), dxfattribs={'color': 3, 'layer': 'Walls'})\n"
                  "msp.add_3dface([(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1.5, 1)])\n"
                  "msp.add_text('Label', dxfattribs={'height': 0.5, 'insert': (2, 3)})\n"
                  "if sys.argv[2] != 'R12':\n"
                  "    msp.add_mtext('Note', dxfattribs={'char_height': 0.25, 'insert': (3, 4)})\n"
                  "    msp.add_lwpolyline([(4, 5), (5, 5), (5, 6)], close=True)\n"
                  "msp.add_circle((6, 6), 1)\n"
                  "msp.add_blockref('Door', (7, 7))\n"
                  "msp.add_line((8, 8), (9, 9))\n"
                  "doc.saveas(sys.argv[1])\n",
                  dir.File("drawing.dxf") + " " + release, ok);
    std::string bytes;
    if (*ok && !ReadWholeFile(dir.File("drawing.dxf"), bytes)) *ok = false;
    return *ok ? bytes : out;
}

}  // namespace

// A TABLE's name garbled ("x", "TABLEX", "12a") or its "0" made "2" or
// "999", an ENDBLK renamed into an entity's name, the "0" of an ENDTAB or a
// table entry made "2", and every other record of the classes, tables,
// blocks and objects damaged so: each is said at its own line, and the
// drawing gives its own entities, no more.
TEST_F(DxfDamage, EveryRecordDamagedIsSaidAtItsOwnLine) {
    ExpectEachRecordDamageSaidAtItsLine(SplitLines(EveryTableDrawing()), "every table", kRecordDamage);
}

TEST_F(DxfDamage, EveryRecordDamagedInEzdxfDrawingsIsSaidAtItsOwnLine) {
    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    for (const char* release : {"R2010", "R12"}) {
        TempFolder dir;
        bool ok = false;
        const std::string bytes = EzdxfDrawing(dir, release, &ok);
        ASSERT_TRUE(ok) << bytes;
        DamageWays ways = kRecordDamage;
        if (std::string(release) == "R12") ways.erase("CLASS"), ways.erase("object");  // it has neither
        ExpectEachRecordDamageSaidAtItsLine(SplitLines(bytes), std::string("ezdxf ") + release, ways);
    }
}

// What a sound drawing may hold that reads like a damaged record is none: a
// layer named TABLE and one named LAYER, a block named ENDBLK and its
// insert, a dictionary entry named LINE, and comments of one word between
// records. Nothing is said, and everything is read.
TEST_F(DxfDamage, NamesLikeRecordsWhereNamesStandAreNoDamage) {
    const std::string text =
        "999\nDrawing\n0\nSECTION\n2\nTABLES\n999\nLayers\n"
        "0\nTABLE\n2\nLAYER\n5\n2\n70\n2\n"
        "0\nLAYER\n5\n10\n2\nTABLE\n70\n0\n62\n7\n6\nCONTINUOUS\n"
        "0\nLAYER\n5\n11\n2\nLAYER\n70\n0\n62\n1\n6\nCONTINUOUS\n999\nEnd\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n20\n2\nENDBLK\n70\n0\n10\n0\n20\n0\n30\n0\n3\nENDBLK\n"
        "0\nLINE\n5\n21\n10\n9\n20\n0\n11\n9\n21\n1\n0\nENDBLK\n5\n22\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n8\nTABLE\n10\n1\n20\n2\n11\n3\n21\n4\n"
        "0\nINSERT\n5\n31\n2\nENDBLK\n10\n7\n20\n7\n999\nText\n"
        "0\nTEXT\n5\n32\n7\nSTANDARD\n10\n2\n20\n3\n40\n0.5\n1\nLINE\n0\nENDSEC\n"
        "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n3\nLINE\n350\nD\n0\nXRECORD\n5\nD\n1\nTABLE\n2\nLAYER\n0\nENDSEC\n"
        "0\nEOF\n";
    DxfDoc doc;
    DxfImportReport kinds;
    const DxfReadReport report = ImportDxfText(text, doc.triangles, doc.lines, doc.texts, &kinds);
    EXPECT_EQ(report.damagedPlaces, 0u) << "line " << report.damagedLine;
    ASSERT_EQ(doc.lines.GetCount(), 1u);
    EXPECT_EQ(doc.lines[0].p1.x, 3);
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(doc.texts[0].text, u"LINE");
    EXPECT_EQ(kinds.skippedKinds, std::vector<std::string>{"INSERT"});
}

// A section of records under the name of another such section (objects
// under TABLES, a block under OBJECTS) is said once, at its name's line, and
// read as its records show; a record of another section standing alone there
// was the one renamed, said at its own line.
TEST_F(DxfDamage, RecordsUnderAnotherSectionsNameAreSaidAtTheName) {
    const auto section = [](const std::string& name, const std::string& records) {
        return "0\nSECTION\n2\n" + name + "\n" + records + "0\nENDSEC\n";
    };
    const std::string objects = "0\nDICTIONARY\n5\nC\n3\nA\n350\nD\n0\nDICTIONARY\n5\nD\n0\nXRECORD\n5\nE\n1\nx\n";
    const std::string blocks = "0\nBLOCK\n5\n20\n2\nB\n0\nLINE\n10\n9\n0\nENDBLK\n5\n21\n0\nBLOCK\n5\n22\n2\nC\n0\nENDBLK\n";
    const std::string entities = section("ENTITIES", "0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n");
    const struct {
        const char* what;
        std::string text;
        size_t said, places;
    } cases[] = {
        {"objects under TABLES", section("TABLES", objects) + entities, 4, 1},
        {"objects under CLASSES", section("CLASSES", objects) + entities, 4, 1},
        {"blocks under OBJECTS", section("OBJECTS", blocks) + entities, 4, 1},
        {"blocks under TABLES", section("TABLES", blocks) + entities, 4, 1},
        {"one object under TABLES", section("TABLES", "0\nDICTIONARY\n5\nC\n") + entities, 6, 1},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(c.text + "0\nEOF\n", doc.triangles, doc.lines, doc.texts);
        ASSERT_EQ(doc.lines.GetCount(), 1u) << c.what;  // the entity's, not the block's
        EXPECT_EQ(doc.lines[0].p0.x, 1) << c.what;
        EXPECT_EQ(report.damagedLine, c.said) << c.what;
        EXPECT_EQ(report.damagedPlaces, c.places) << c.what;
    }
}

// The records around an entity tell what it is: where none before it and
// none after it shows the section (an entity of a section that holds only
// entities), the section's name was damaged from "ENTITIES" and the entity
// is read, the damage said at the name's line; where one does, it is a
// record of that section, said at its own line. A block whose opening is
// damaged keeps its own entities. The records ahead are looked at once in a
// section, however many entities stand before its own record.
TEST_F(DxfDamage, TheRecordsAroundAnEntityTellWhetherItIsOneOrADamagedRecord) {
    const std::string line = "0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n";
    const auto section = [](const std::string& name, const std::string& records) {
        return "0\nSECTION\n2\n" + name + "\n" + records + "0\nENDSEC\n0\nEOF\n";
    };
    std::string many;
    for (int i = 0; i < 50000; ++i) many += line;
    const struct {
        const char* what;
        std::string text;
        size_t lines;
        size_t said;
        size_t places = 1;
    } cases[] = {
        {"tables, before its first table", section("TABLES", line + line), 2, 4},
        {"classes, the only record", section("CLASSES", line), 1, 4},
        {"tables, before a table", section("TABLES", line + "0\nTABLE\n2\nLAYER\n0\nENDTAB\n"), 0, 6},
        {"tables, after a table", section("TABLES", "0\nTABLE\n2\nLAYER\n0\nENDTAB\n" + line), 0, 12},
        {"classes, before a class", section("CLASSES", line + "0\nCLASS\n1\nMATERIAL\n"), 0, 6},
        {"objects, between two", section("OBJECTS", "0\nDICTIONARY\n5\nC\n" + line + "0\nDICTIONARY\n5\nD\n"), 0, 10},
        {"blocks, the opening of the first block", section("BLOCKS", "0\nLINE\n2\nB\n10\n0\n" + line + line + "0\nENDBLK\n"),
         0, 6},
        {"blocks, the opening of the second block",
         section("BLOCKS", "0\nBLOCK\n2\nA\n0\nENDBLK\n0\nLINE\n2\nB\n" + line + "0\nENDBLK\n"), 0, 12},
        {"classes, many entities before a class", section("CLASSES", many + "0\nCLASS\n1\nMATERIAL\n"), 0, 6, 50000},
        {"tables, many entities", section("TABLES", many), 50000, 4},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts);
        EXPECT_EQ(doc.lines.GetCount(), c.lines) << c.what;
        EXPECT_EQ(report.damagedLine, c.said) << c.what;
        EXPECT_EQ(report.damagedPlaces, c.places) << c.what;
    }
}

namespace {

// A drawing with every section around an entity section of the given name:
// the block holds a line of its own (at x 9), which stays the block's.
struct NamedDrawing {
    std::string text;
    size_t nameLine = 0;  // the line of the entity section's name
};

NamedDrawing WithEntitiesNamed(const std::string& name) {
    const std::string before =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
        "0\nSECTION\n2\nCLASSES\n0\nCLASS\n1\nACDBDICTIONARYWDFLT\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nA\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n9\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\n";
    const std::string records =
        "0\nLINE\n62\n1\n10\n1\n20\n2\n11\n3\n21\n4\n"
        "0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n13\n0\n23\n1\n"
        "0\nTEXT\n10\n2\n20\n3\n40\n0.5\n1\nLabel\n"
        "0\nMTEXT\n10\n3\n20\n4\n40\n0.25\n1\nNote\n"
        "0\nLWPOLYLINE\n70\n1\n10\n4\n20\n5\n10\n5\n20\n5\n10\n5\n20\n6\n"
        "0\nCIRCLE\n10\n6\n40\n1\n"
        "0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n0\n0\nVERTEX\n10\n1\n0\nSEQEND\n8\n0\n"
        "0\nINSERT\n2\nB\n10\n7\n";
    NamedDrawing d;
    d.nameLine = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    d.text = before + name + "\n" + records + "0\nENDSEC\n" +
             "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n0\nENDSEC\n0\nEOF\n";
    return d;
}

}  // namespace

// The line that names the entity section damaged into another section's
// name: the entities are known by what they are, since that section cannot
// hold them, and read as from the whole drawing; the damage is said once, at
// the name's line, through Insert as in the history.
TEST_F(DxfDamage, EveryOtherSectionNameInPlaceOfEntitiesKeepsTheEntities) {
    DxfDoc wholeDoc;
    DxfImportReport wholeKinds;
    const NamedDrawing whole = WithEntitiesNamed("ENTITIES");
    const DxfReadReport wholeReport =
        ImportDxfText(whole.text, wholeDoc.triangles, wholeDoc.lines, wholeDoc.texts, &wholeKinds);
    ASSERT_EQ(wholeReport.damagedPlaces, 0u);
    ASSERT_EQ(wholeDoc.lines.GetCount(), 4u);  // the line and the outline's three, not the block's
    ASSERT_EQ(wholeKinds.skippedKinds, (std::vector<std::string>{"CIRCLE", "POLYLINE", "INSERT"}));
    const std::vector<std::string> expected = Pieces(wholeDoc);

    TempFolder dir;
    for (const char* name : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA"}) {
        const NamedDrawing drawing = WithEntitiesNamed(name);
        const std::string path = dir.File("named.dxf");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << drawing.text;
        DxfDoc doc;
        DxfImportReport kinds;
        const std::vector<std::string> status = doc.ImportFile(path, &kinds);
        EXPECT_EQ(Pieces(doc), expected) << name;
        EXPECT_EQ(kinds.skippedKinds, wholeKinds.skippedKinds) << name;
        EXPECT_EQ(kinds.skippedEntities, wholeKinds.skippedEntities) << name;
        EXPECT_EQ(status, std::vector<std::string>{path + ": The DXF file is damaged at line " +
                                                   std::to_string(drawing.nameLine) +
                                                   "; what could not be read there was passed over"})
            << name;
    }
}

// The other orders: the entity section read before a section of another
// name that holds entities (only one entity section is read, and the damage
// is said; an object alone where the tables stand is said at its line), two
// sections named ENTITIES, a damaged name before the entity
// section (both are read), a block's line beside entities whose section reads
// BLOCKS, and records named like sections inside the entity section, which
// are damage and no kind passed over.
TEST_F(DxfDamage, EntitiesWhereAnotherSectionStandsInEveryOrder) {
    const auto section = [](const std::string& name, const std::string& records) {
        return "0\nSECTION\n2\n" + name + "\n" + records + "0\nENDSEC\n";
    };
    const auto line = [](int x) { return "0\nLINE\n10\n" + std::to_string(x) + "\n20\n0\n11\n1\n21\n0\n"; };
    const std::string block = "0\nBLOCK\n2\nB\n" + line(9) + "0\nENDBLK\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<double> starts;
        std::vector<std::string> kinds;
        size_t said;  // the first line said as damage; 0 for none
    } cases[] = {
        {"entities, then objects whose name reads TABLES",
         section("ENTITIES", line(1)) + section("TABLES", "0\nDICTIONARY\n5\nC\n") + "0\nEOF\n", {1}, {}, 22},
        {"entities, then lines in a section named TABLES",
         section("ENTITIES", line(1)) + section("TABLES", line(2)) + "0\nEOF\n", {1}, {}, 22},
        {"two sections named ENTITIES",
         section("ENTITIES", line(1)) + section("ENTITIES", line(2) + "0\nCIRCLE\n40\n1\n") + "0\nEOF\n", {1}, {},
         20},
        {"a damaged name before the entity section",
         section("TABLES", line(1)) + section("ENTITIES", line(2)) + "0\nEOF\n", {1, 2}, {}, 4},
        {"a block's line beside entities whose section reads BLOCKS",
         section("BLOCKS", block) + section("BLOCKS", line(1) + "0\nCIRCLE\n40\n1\n") + "0\nEOF\n", {1}, {"CIRCLE"},
         26},
        {"records named like sections among the entities",
         section("ENTITIES", line(1) + "0\nOBJECTS\n5\nA\n0\nHEADER\n5\nB\n0\nENTITIES\n5\nC\n" + line(2)) +
             "0\nEOF\n",
         {1, 2}, {}, 16},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        DxfImportReport kinds;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts, &kinds);
        std::vector<double> starts;
        for (size_t i = 0; i < doc.lines.GetCount(); ++i) starts.push_back(doc.lines[i].p0.x);
        EXPECT_EQ(starts, c.starts) << c.what;
        EXPECT_EQ(kinds.skippedKinds, c.kinds) << c.what;
        EXPECT_EQ(report.damagedLine, c.said) << c.what;
        EXPECT_FALSE(report.endedEarly) << c.what;
    }
}

// A drawing cut at each line of an outline's last vertex: the vertex makes
// nothing until both its coordinates are there, and the segments before it
// stay. A vertex whose y was lost or does not read, or whose x was, makes
// nothing either, and no segment is drawn through it.
TEST_F(DxfDamage, AVertexWithoutBothCoordinatesMakesNothing) {
    const std::string start = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n3\n70\n";
    const std::string twoVertices = "10\n0\n20\n5\n10\n1\n20\n6\n";
    using Segment = std::vector<double>;  // x0 y0 x1 y1
    const struct {
        const char* what;
        std::string text;
        std::vector<Segment> segments;
    } cases[] = {
        {"cut after the last vertex's 10", start + "0\n" + twoVertices + "10\n", {{0, 5, 1, 6}}},
        {"cut after its x", start + "0\n" + twoVertices + "10\n2\n", {{0, 5, 1, 6}}},
        {"cut after its 20", start + "0\n" + twoVertices + "10\n2\n20\n", {{0, 5, 1, 6}}},
        {"cut after its y", start + "0\n" + twoVertices + "10\n2\n20\n7\n", {{0, 5, 1, 6}, {1, 6, 2, 7}}},
        {"closed, cut after its x", start + "1\n" + twoVertices + "10\n2\n", {{0, 5, 1, 6}, {1, 6, 0, 5}}},
        {"its 20 lost", start + "0\n" + twoVertices + "10\n2\n10\n3\n20\n8\n0\nENDSEC\n0\nEOF\n", {{0, 5, 1, 6}}},
        {"its y damaged", start + "0\n" + twoVertices + "10\n2\n20\n7#\n10\n3\n20\n8\n0\nENDSEC\n0\nEOF\n",
         {{0, 5, 1, 6}}},
        {"its x damaged", start + "0\n" + twoVertices + "10\n#\n20\n7\n10\n3\n20\n8\n0\nENDSEC\n0\nEOF\n",
         {{0, 5, 1, 6}}},
        {"its 10 lost", start + "0\n" + twoVertices + "20\n7\n10\n3\n20\n8\n10\n4\n20\n9\n0\nENDSEC\n0\nEOF\n",
         {{0, 5, 1, 6}, {3, 8, 4, 9}}},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        doc.Import(c.text);
        std::vector<Segment> got;
        for (size_t i = 0; i < doc.lines.GetCount(); ++i) {
            const CadLine& l = doc.lines[i];
            got.push_back({l.p0.x, l.p0.y, l.p1.x, l.p1.y});
        }
        EXPECT_EQ(got, c.segments) << c.what;
    }
}

// A vertex of a whole drawing that lost its y (its 20 and the value after
// it) at the start, in the middle and at the end of open and closed outlines
// of four vertices: the damage is said at the vertex's x, no segment reaches
// the vertex, and the outline's other segments stay, in their colour. The
// same drawing read whole gives every segment.
TEST_F(DxfDamage, AVertexThatLostItsYJoinsNothing) {
    const double x[] = {0, 1, 1, 0}, y[] = {0, 0, 1, 1};
    // The outline's record, vertex `lost` without its y (-1: none), and the
    // line of that vertex's x.
    const auto drawing = [&](bool closed, int lost, size_t& xLine) {
        std::string text = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n62\n3\n90\n4\n70\n" +
                           std::string(closed ? "1" : "0") + "\n";
        for (int v = 0; v < 4; ++v) {
            if (v == lost) xLine = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 2;
            text += "10\n" + std::to_string(x[v]) + "\n";
            if (v != lost) text += "20\n" + std::to_string(y[v]) + "\n";
            text += "42\n0\n";
        }
        return text + "0\nLINE\n10\n5\n20\n0\n11\n6\n21\n0\n0\nENDSEC\n0\nEOF\n";
    };
    using Segment = std::vector<int>;  // the vertices it joins
    const struct {
        bool closed;
        int lost;
        std::vector<Segment> segments;
    } cases[] = {
        {false, -1, {{0, 1}, {1, 2}, {2, 3}}},
        {false, 0, {{1, 2}, {2, 3}}},
        {false, 1, {{2, 3}}},
        {false, 2, {{0, 1}}},
        {false, 3, {{0, 1}, {1, 2}}},
        {true, -1, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {true, 0, {{1, 2}, {2, 3}}},
        {true, 1, {{2, 3}, {3, 0}}},
        {true, 2, {{0, 1}, {3, 0}}},
        {true, 3, {{0, 1}, {1, 2}}},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.closed ? "closed" : "open") + ", vertex " + std::to_string(c.lost);
        size_t xLine = 0;
        DxfDoc doc;
        const DxfReadReport report =
            ImportDxfText(drawing(c.closed, c.lost, xLine), doc.triangles, doc.lines, doc.texts);
        ASSERT_EQ(doc.lines.GetCount(), c.segments.size() + 1) << what;  // and the LINE after the outline
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const CadLine& l = doc.lines[i];
            const int from = c.segments[i][0], to = c.segments[i][1];
            EXPECT_EQ(std::vector<double>({l.p0.x, l.p0.y, l.p1.x, l.p1.y}),
                      std::vector<double>({x[from], y[from], x[to], y[to]}))
                << what << " segment " << i;
            EXPECT_EQ(l.color0.y, 1) << what;  // green
            EXPECT_EQ(l.color0.x, 0) << what;
        }
        EXPECT_EQ(doc.lines[c.segments.size()].p0.x, 5) << what;
        EXPECT_EQ(report.damagedPlaces, c.lost < 0 ? 0u : 1u) << what;
        EXPECT_EQ(report.damagedLine, c.lost < 0 ? 0 : xLine) << what;
        EXPECT_FALSE(report.endedEarly) << what;
    }
}

// A face whose corners lie so far apart that its edges leave the doubles,
// each corner finite, takes the normal a small face of its shape has.
TEST_F(DxfDamage, AFaceBeyondTheDoublesHasAFiniteNormal) {
    const struct {
        const char* what;
        std::string corners;
        Point3 normal;
    } cases[] = {
        {"across x and y", "10\n-1e308\n20\n0\n11\n1e308\n21\n0\n12\n1e308\n22\n1.7e308\n13\n-1e308\n23\n1.7e308\n",
         {0, 0, 1}},
        {"across y and z",
         "10\n0\n20\n-1.5e308\n30\n0\n11\n0\n21\n1.5e308\n31\n0\n12\n0\n22\n1.5e308\n32\n-1.5e308\n",
         {-1, 0, 0}},
        {"one long edge", "10\n-1.7e308\n20\n0\n11\n1.7e308\n21\n0\n12\n1.7e308\n22\n1\n", {0, 0, 1}},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        doc.Import(Entities("0\n3DFACE\n" + c.corners));
        ASSERT_GE(doc.triangles.GetCount(), 1u) << c.what;
        for (size_t i = 0; i < doc.triangles.GetCount(); ++i) {
            const CadTriangle& t = doc.triangles[i];
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(t.Normal(k).x, c.normal.x, 1e-12) << c.what << " " << i;
                EXPECT_NEAR(t.Normal(k).y, c.normal.y, 1e-12) << c.what << " " << i;
                EXPECT_NEAR(t.Normal(k).z, c.normal.z, 1e-12) << c.what << " " << i;
            }
        }
    }
}
