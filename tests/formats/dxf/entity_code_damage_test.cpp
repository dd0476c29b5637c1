// DXF import of entities written as drafting programs write them (a handle,
// the owner, subclass markers, a layer, extended data), each code line of
// each damaged into another code that the reader does not act on there. The
// pair costs at most its own value: every entity comes back as the sound
// drawing gives it, or is left out and said at its own lines; none is made
// of values the file does not hold. A comment may stand anywhere: made one,
// the pair costs what it held, as in a drawing that gives no such pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dxf_test_support.h"

namespace {

using EntityLines = EntitySpan;

struct Drafted {
    std::vector<std::string> lines;
    std::vector<EntityLines> entities;
};

void Append(std::vector<std::string>& lines, const std::string& text) {
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
}

// A LINE with its colour, a 3DFACE with extended data, a TEXT centred on its
// second point, an MTEXT with reactors, a 3D POLYLINE and a closed
// LWPOLYLINE, as drafting programs write them. Handles run from 2A, so some
// read as words and some as numbers, and so do the layers.
Drafted DraftedDrawing() {
    const char* const entities[][2] = {
        {"LINE",
         "0\nLINE\n5\n2A\n330\n1F\n100\nAcDbEntity\n8\n0\n62\n1\n100\nAcDbLine\n"
         "10\n13.0\n20\n6.0\n30\n0.0\n11\n13.0\n21\n-6.0\n31\n0.0\n"},
        {"3DFACE",
         "0\n3DFACE\n5\n2B\n330\n1F\n100\nAcDbEntity\n8\nWalls\n100\nAcDbFace\n"
         "10\n0.0\n20\n0.0\n30\n1.0\n11\n4.0\n21\n0.0\n31\n1.0\n12\n4.0\n22\n3.0\n32\n1.0\n"
         "13\n0.0\n23\n3.5\n33\n1.0\n1001\nACAD\n1000\nmade by hand\n"},
        {"TEXT",
         "0\nTEXT\n5\n2C\n330\n1F\n100\nAcDbEntity\n8\nNotes\n62\n3\n100\nAcDbText\n"
         "10\n2.0\n20\n3.0\n30\n0.0\n40\n0.5\n1\nLabel\n50\n15.0\n7\nStandard\n72\n1\n"
         "11\n2.5\n21\n3.0\n31\n0.0\n100\nAcDbText\n73\n0\n"},
        {"MTEXT",
         "0\nMTEXT\n5\n2D\n102\n{ACAD_REACTORS\n330\n3A\n102\n}\n330\n1F\n100\nAcDbEntity\n8\nNotes\n"
         "100\nAcDbMText\n10\n3.0\n20\n4.0\n30\n0.0\n40\n0.25\n41\n10.0\n71\n1\n72\n5\n1\nNote text\n"
         "7\nStandard\n50\n30.0\n73\n1\n44\n1.0\n"},
        {"POLYLINE",
         "0\nPOLYLINE\n5\n2E\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDb3dPolyline\n66\n1\n"
         "10\n0.0\n20\n0.0\n30\n0.0\n70\n8\n"
         "0\nVERTEX\n5\n2F\n330\n2E\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n"
         "10\n1.0\n20\n2.0\n30\n3.0\n70\n32\n"
         "0\nVERTEX\n5\n30\n330\n2E\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n"
         "10\n4.0\n20\n5.0\n30\n6.0\n70\n32\n"
         "0\nSEQEND\n5\n31\n330\n2E\n100\nAcDbEntity\n8\n0\n"},
        {"LWPOLYLINE",
         "0\nLWPOLYLINE\n5\n32\n330\n1F\n100\nAcDbEntity\n8\n0\n62\n5\n100\nAcDbPolyline\n90\n3\n70\n1\n43\n0.0\n"
         "10\n4.0\n20\n5.0\n10\n5.0\n20\n5.0\n10\n5.0\n20\n6.0\n"},
    };
    Drafted d;
    Append(d.lines, "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n40\n0\nENDSEC\n"
                    "0\nSECTION\n2\nENTITIES\n");
    for (const auto& entity : entities) {
        EntityLines e;
        e.kind = entity[0];
        e.at = d.lines.size();
        Append(d.lines, entity[1]);
        e.end = d.lines.size();
        d.entities.push_back(e);
    }
    Append(d.lines, "0\nENDSEC\n0\nEOF\n");
    return d;
}

// The lines that hold nothing a reader shows: the handle, the owner and
// reactors, the layer, the text style, the subclass marks and extended data.
bool HoldsNothingShown(const std::string& code) {
    for (const char* held : {"5", "330", "102", "8", "7", "100", "1001", "1000"})
        if (code == held) return true;
    return false;
}

// The codes no entity of the drawing holds, or that stand in it as often as
// they like: made one of them, such a line costs the entity nothing. (Made a
// handle, owner or layer, it gives one of those twice, and which of the two
// was damaged the reader cannot tell where the other reads as a number.)
bool HeldNowhereOnce(const std::string& code) { return code == "2" || code == "999" || code == "100" || code == "1001"; }

// Each code line of each entity (its "0" aside) made each code in turn: the
// reading compared record by record with the sound drawing's.
void ExpectEachCodeLineCostsAtMostItsValue(const Drafted& drawing, const std::string& name) {
    const Reading whole = Read(drawing.lines);
    ASSERT_EQ(whole.report.damagedPlaces, 0u) << name << " line " << whole.report.damagedLine;
    ASSERT_FALSE(whole.report.endedEarly) << name;
    // What each entity gives, read in the drawing without the others.
    std::vector<std::vector<std::string>> own;
    for (const EntityLines& e : drawing.entities) {
        std::vector<std::string> alone(drawing.lines.begin(), drawing.lines.begin() + static_cast<long>(drawing.entities[0].at));
        alone.insert(alone.end(), drawing.lines.begin() + static_cast<long>(e.at), drawing.lines.begin() + static_cast<long>(e.end));
        alone.insert(alone.end(), drawing.lines.begin() + static_cast<long>(drawing.entities.back().end), drawing.lines.end());
        own.push_back(Read(alone).pieces);
        ASSERT_TRUE(e.kind == "POLYLINE" || e.kind == "INSERT" || !own.back().empty()) << name << " " << e.kind;
    }

    const char* const codes[] = {"2", "999", "5", "8", "100", "330", "1001"};
    std::map<std::string, size_t> kept, leftOut;
    for (size_t e = 0; e < drawing.entities.size(); ++e) {
        const EntityLines& entity = drawing.entities[e];
        for (size_t at = entity.at; at < entity.end; at += 2) {
            if (drawing.lines[at] == "0") continue;  // a record's start
            for (const char* code : codes) {
                if (drawing.lines[at] == code) continue;
                std::vector<std::string> damaged = drawing.lines;
                damaged[at] = code;
                const Reading got = Read(damaged);
                const std::string where = name + " " + entity.kind + ", line " + std::to_string(at + 1) + " '" + drawing.lines[at] +
                                          "' (value '" + drawing.lines[at + 1] + "') made '" + code + "'";
                // A comment may stand anywhere and is no damage, and an owner
                // may stand where a handle stood: made one of them, the pair
                // costs what it held, as if the drawing gave no such pair.
                if (std::string(code) == "999" || std::string(code) == "330") {
                    std::vector<std::string> without = drawing.lines;
                    without.erase(without.begin() + static_cast<long>(at), without.begin() + static_cast<long>(at) + 2);
                    if (got.pieces == Read(without).pieces) {
                        ++(got.pieces == whole.pieces ? kept : leftOut)[entity.kind];
                        continue;
                    }
                    EXPECT_NE(std::string(code), "999") << where;
                }
                std::map<std::string, int> left;
                for (const std::string& piece : got.pieces) ++left[piece];
                // Every other entity whole.
                for (size_t f = 0; f < drawing.entities.size(); ++f) {
                    for (const std::string& piece : f == e ? std::vector<std::string>() : own[f]) {
                        EXPECT_GT(left[piece]--, 0) << where << ": " << drawing.entities[f].kind << " lost " << piece;
                    }
                }
                // What the damaged one gives of its own, and nothing else.
                size_t given = 0;
                for (const std::string& piece : own[e]) {
                    if (left[piece] > 0) --left[piece], ++given;
                }
                for (const auto& [piece, count] : left) {
                    EXPECT_LE(count, 0) << where << ": made " << piece;
                }
                const bool entire = given == own[e].size();
                // An outline keeps the segments that no damaged vertex touches.
                if (entity.kind != "LWPOLYLINE") {
                    EXPECT_TRUE(entire || given == 0) << where << ": " << given << " of " << own[e].size();
                }
                if (HoldsNothingShown(drawing.lines[at]) && HeldNowhereOnce(code)) {
                    EXPECT_TRUE(entire) << where;
                }
                if (!entire) {
                    EXPECT_GE(got.report.damagedPlaces, 1u) << where;
                    EXPECT_GE(got.report.damagedLine, entity.at + 1) << where;
                    EXPECT_LE(got.report.damagedLine, entity.end) << where;
                }
                EXPECT_EQ(got.kinds.skippedKinds, whole.kinds.skippedKinds) << where;
                EXPECT_EQ(got.kinds.skippedEntities, whole.kinds.skippedEntities) << where;
                EXPECT_FALSE(got.report.endedEarly) << where;
                ++(entire ? kept : leftOut)[entity.kind];
            }
        }
    }
    // Damage that cost a value left entities of every kind read out; the
    // rest kept them.
    for (const EntityLines& entity : drawing.entities) {
        if (entity.kind == "POLYLINE" || entity.kind == "INSERT") continue;
        EXPECT_GT(kept[entity.kind], 5u) << name << " " << entity.kind;
        EXPECT_GT(leftOut[entity.kind], 5u) << name << " " << entity.kind;
    }
}

}  // namespace

using DxfEntityCodeDamage = DxfTest;

TEST_F(DxfEntityCodeDamage, EveryCodeLineOfAnEntityDamagedCostsAtMostItsValue) {
    const Drafted drawing = DraftedDrawing();
    ASSERT_EQ(Read(drawing.lines).kinds.skippedKinds, std::vector<std::string>{"POLYLINE"});
    ExpectEachCodeLineCostsAtMostItsValue(drawing, "drafted");
}

// The same of drawings as ezdxf writes them, in a release of subclass marks
// and in one without.
TEST_F(DxfEntityCodeDamage, EveryCodeLineOfAnEntityInEzdxfDrawingsCostsAtMostItsValue) {
    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    for (const char* release : {"R2010", "R12"}) {
        Drafted drawing;
        drawing.lines = EzdxfLines("import ezdxf, sys\n"
                                   "doc = ezdxf.new(sys.argv[2])\n"
                                   "doc.layers.add('Walls', color=1)\n"
                                   "msp = doc.modelspace()\n"
                                   "msp.add_line((13, 6, 0), (13, -6, 1.5), dxfattribs={'color': 1, 'layer': 'Walls'})\n"
                                   "msp.add_3dface([(0, 0, 1), (4, 0, 1), (4, 3, 1), (0, 3.5, 1)])\n"
                                   "msp.add_text('Label', dxfattribs={'height': 0.5, 'insert': (2, 3), 'rotation': 15})\n"
                                   "msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])\n"
                                   "if sys.argv[2] != 'R12':\n"
                                   "    msp.add_mtext('Note text', dxfattribs={'char_height': 0.25, 'insert': (3, 4)})\n"
                                   "    msp.add_lwpolyline([(4, 5), (5, 5), (5, 6)], close=True, dxfattribs={'color': 5})\n"
                                   "doc.saveas(sys.argv[1])\n",
                                   release);
        ASSERT_FALSE(drawing.lines.empty()) << release;
        drawing.entities = EntitySpans(drawing.lines);
        ASSERT_GE(drawing.entities.size(), 4u) << release;
        ExpectEachCodeLineCostsAtMostItsValue(drawing, std::string("ezdxf ") + release);
    }
}

// The marks of the subclasses are the code lines a user meets damaged most
// often in the drawings of other programs: either made "2" or "999" (a
// comment), the LINE comes back exactly. A code 2 cannot stand in a LINE, so
// the damage is said at that line; a comment may stand anywhere and is no
// damage. Neither names a record, so no record joins the LINE there.
TEST_F(DxfEntityCodeDamage, ASubclassMarkDamagedKeepsTheLineAndIsSaidThere) {
    const auto drawing = [](const std::string& entityMark, const std::string& lineMark) {
        return "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n330\n1F\n" + entityMark + "\nAcDbEntity\n8\n0\n" +
               lineMark + "\nAcDbLine\n10\n13.0\n20\n6.0\n30\n0.0\n11\n13.0\n21\n-6.0\n31\n0.0\n"
               "0\nENDSEC\n0\nEOF\n";
    };
    const struct {
        std::string text;
        size_t said;
    } cases[] = {
        {drawing("2", "100"), 11}, {drawing("999", "100"), 0},
        {drawing("100", "2"), 15}, {drawing("100", "999"), 0},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts);
        ASSERT_EQ(doc.lines.GetCount(), 1u) << c.said;
        EXPECT_EQ(Pieces(doc), std::vector<std::string>{"L(13 6 0)(13 -6 0)(1 1 1)(1 1 1)"}) << c.said;
        EXPECT_EQ(report.damagedLine, c.said);
        EXPECT_EQ(report.damagedPlaces, c.said != 0 ? 1u : 0u) << c.said;
    }
}

// An entity's "0" line damaged into each of those codes joins it to the
// entity before, which a drawing of handles shows: the pair that stood
// there names a record, and the joined record's handle follows it. The
// entity before comes back whole, the damaged one is left out, and the damage
// is said at that line alone.
TEST_F(DxfEntityCodeDamage, AnEntitysZeroLineDamagedLeavesTheEntityBeforeWhole) {
    const Drafted drawing = DraftedDrawing();
    for (size_t e = 0; e < drawing.entities.size(); ++e) {
        const EntityLines& entity = drawing.entities[e];
        std::vector<std::string> without = drawing.lines;
        without.erase(without.begin() + static_cast<long>(entity.at), without.begin() + static_cast<long>(entity.end));
        const Reading expected = Read(without);
        for (const char* code : {"2", "999", "5", "8", "100", "330", "1001"}) {
            std::vector<std::string> damaged = drawing.lines;
            damaged[entity.at] = code;
            const Reading got = Read(damaged);
            const std::string where = entity.kind + "'s 0 made '" + code + "'";
            EXPECT_EQ(got.pieces, expected.pieces) << where;
            EXPECT_EQ(got.kinds.skippedKinds, expected.kinds.skippedKinds) << where;
            EXPECT_EQ(got.kinds.skippedEntities, expected.kinds.skippedEntities) << where;
            EXPECT_EQ(got.report.damagedLine, entity.at + 1) << where;
            EXPECT_EQ(got.report.damagedPlaces, 1u) << where;
        }
    }
}

// A code the reader does not act on and that an entity may hold (a
// thickness, 39) shows nothing by itself; a point given in part shows what
// it cost, in a drawing whose subclass marks show a writer that gives every
// coordinate: the entity is left out and said at its record's line. So is
// a text whose string was lost to a subclass mark, and an entity that a
// record joined (its layer named like a record, made "2") before its points.
TEST_F(DxfEntityCodeDamage, AValueLostToACodeThatMayStandThereLeavesTheEntityOut) {
    const std::string line = "0\nLINE\n5\n2A\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n";  // lines 5..16
    const std::string text = "0\nTEXT\n5\n2C\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n";
    const std::string after = "0\nLINE\n5\n2B\n8\n0\n10\n7\n20\n7\n11\n8\n21\n8\n";
    const struct {
        const char* what;
        std::string records;
        size_t said;
    } cases[] = {
        {"a y lost", line + "10\n13.0\n39\n6.0\n30\n1.0\n11\n13.0\n21\n-6.0\n31\n1.0\n", 6},
        {"an x lost", line + "10\n13.0\n20\n6.0\n30\n1.0\n39\n13.0\n21\n-6.0\n31\n1.0\n", 6},
        {"a z lost", line + "10\n13.0\n20\n6.0\n30\n1.0\n11\n13.0\n21\n-6.0\n39\n1.0\n", 6},
        {"a face's corner lost in part",
         "0\n3DFACE\n5\n2B\n100\nAcDbEntity\n8\n0\n100\nAcDbFace\n10\n0\n20\n0\n30\n1\n11\n4\n39\n0\n31\n1\n"
         "12\n4\n22\n3\n32\n1\n13\n0\n23\n3\n33\n1\n",
         6},
        {"a text's string", text + "10\n2\n20\n3\n30\n0\n40\n0.5\n100\nLabel\n", 6},
        {"a joined record before the points", "0\nLINE\n5\n2A\n100\nAcDbEntity\n2\nTEXT\n100\nAcDbLine\n10\n1\n20\n1\n",
         11},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        const DxfReadReport report =
            ImportDxfText("0\nSECTION\n2\nENTITIES\n" + c.records + after + "0\nENDSEC\n0\nEOF\n", doc.triangles,
                          doc.lines, doc.texts);
        EXPECT_EQ(Pieces(doc), std::vector<std::string>{"L(7 7 0)(8 8 0)(1 1 1)(1 1 1)"}) << c.what;
        EXPECT_EQ(report.damagedLine, c.said) << c.what;
        EXPECT_EQ(report.damagedPlaces, 1u) << c.what;
    }
}

// A TEXT without its string is left out where the next record follows it,
// but one that the end of the file cuts short, before its string or in the
// middle of a point, ends with what was read, as every entity there does.
TEST_F(DxfEntityCodeDamage, AnEntityCutShortKeepsWhatWasRead) {
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n2C\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n"
                             "10\n2\n20\n3\n30\n0\n40\n0.5\n";
    const struct {
        const char* what;
        std::string text;
        size_t texts, said;
        bool early;
    } cases[] = {
        {"followed by the section's end", text + "0\nENDSEC\n0\nEOF\n", 0, 6, false},
        {"cut before its string", text, 1, 0, true},
        {"cut after its x", text.substr(0, text.find("20\n3\n")), 1, 0, true},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts);
        EXPECT_EQ(doc.texts.GetCount(), c.texts) << c.what;
        EXPECT_EQ(report.damagedLine, c.said) << c.what;
        EXPECT_EQ(report.endedEarly, c.early) << c.what;
    }
}
