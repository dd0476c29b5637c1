// DXF import of sound drawings with comments and with owners and handles that
// read as numbers, which cost nothing; and of a LINE, TEXT, MTEXT and 3DFACE
// each of whose code lines is damaged into every code the reader knows, "0",
// a word, an empty line, deleted and doubled: an entity is made only from
// values the damaged file gives it, or left out and said.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dxf_test_support.h"

namespace {

using Span = EntitySpan;

// A drawing that ezdxf writes of the given release; empty without ezdxf.
std::vector<std::string> EzdxfDrawing(const char* release) {
    if (!HaveEzdxf()) return {};
    return EzdxfLines("import ezdxf, sys\n"
                      "doc = ezdxf.new(sys.argv[2])\n"
                      "msp = doc.modelspace()\n"
                      "msp.add_line((13, 6, 0), (13, -6, 1.5), dxfattribs={'color': 1})\n"
                      "msp.add_3dface([(0, 0, 1), (4, 0, 1), (4, 3, 1), (0, 3.5, 1)])\n"
                      "msp.add_text('Label', dxfattribs={'height': 0.5, 'insert': (2, 3), 'rotation': 15})\n"
                      "msp.add_line((1, 1, 0), (2, 2, 0))\n"
                      "if sys.argv[2] != 'R12':\n"
                      "    msp.add_mtext('x' * 300, dxfattribs={'char_height': 0.25, 'insert': (3, 4)})\n"
                      "    msp.add_lwpolyline([(4, 5), (5, 5), (5, 6)], close=True)\n"
                      "doc.saveas(sys.argv[1])\n",
                      release);
}

// Drawings written by hand as other programs write them: handles and owners
// that read as numbers ("70", "1F"), with subclass marks and without.
std::vector<std::string> HandDrawing(bool marks, bool owners) {
    const auto mark = [marks](const char* name) { return marks ? std::string("100\n") + name + "\n" : std::string(); };
    const auto owner = [owners](const char* handle) { return owners ? std::string("330\n") + handle + "\n" : std::string(); };
    const std::string entity = mark("AcDbEntity");
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    text += "0\nLINE\n5\n70\n" + owner("70") + entity + "8\n0\n62\n1\n" + mark("AcDbLine") +
            "10\n13.0\n20\n6.0\n30\n0.0\n11\n13.0\n21\n-6.0\n31\n0.0\n";
    text += "0\nTEXT\n5\n71\n" + owner("1F") + entity + "8\nNotes\n" + mark("AcDbText") +
            "10\n2.0\n20\n3.0\n30\n0.0\n40\n0.5\n1\nLabel\n50\n15.0\n72\n1\n11\n2.5\n21\n3.0\n31\n0.0\n" +
            mark("AcDbText") + "73\n0\n";
    text += "0\nMTEXT\n5\n72\n" + owner("70") + entity + "8\nNotes\n" + mark("AcDbMText") +
            "10\n3.0\n20\n4.0\n30\n0.0\n40\n0.25\n41\n10.0\n71\n1\n3\nThe first piece, \n3\nthe second one \n"
            "1\nand the last\n7\nStandard\n";
    text += "0\n3DFACE\n5\n73\n" + owner("70") + entity + "8\nWalls\n" + mark("AcDbFace") +
            "10\n0\n20\n0\n30\n1\n11\n4\n21\n0\n31\n1\n12\n4\n22\n3\n32\n1\n13\n0\n23\n3.5\n33\n1\n";
    text += "0\nLINE\n5\n74\n" + owner("70") + entity + "8\n0\n" + mark("AcDbLine") +
            "10\n1\n20\n1\n30\n0\n11\n2\n21\n2\n31\n0\n";
    text += "0\nENDSEC\n0\nEOF\n";
    return DxfLines(text);
}

struct Named {
    std::string name;
    std::vector<std::string> lines;
};

std::vector<Named> HandDrawings() {
    return {
        {"marks and owners", HandDrawing(true, true)},
        {"marks, no owners", HandDrawing(true, false)},
        {"no marks, owners", HandDrawing(false, true)},
        {"no marks, no owners", HandDrawing(false, false)},
    };
}

std::vector<Named> EzdxfDrawings() {
    std::vector<Named> drawings;
    for (const char* release : {"R12", "R2010"}) {
        std::vector<std::string> lines = EzdxfDrawing(release);
        if (!lines.empty()) drawings.push_back({std::string("ezdxf ") + release, lines});
    }
    return drawings;
}

// Comments inserted at a place: before the line at (an even line: a code line).
std::vector<std::string> WithComment(const std::vector<std::string>& lines, size_t at, const std::string& text) {
    std::vector<std::string> out = lines;
    out.insert(out.begin() + static_cast<long>(at), {"999", text});
    return out;
}

// A comment may stand anywhere, whatever it says: between entities, at an
// entity's start and end, among its pairs, between the pieces of an MTEXT's
// text, before the section's end. The drawing reads as without it, and
// nothing is said. So do handles and owners that read as numbers, in drawings
// with subclass marks and without.
void ExpectCommentsCostNothing(const std::vector<Named>& drawings) {
    const char* const comments[] = {"2024", "1.5", "0", "Drawn by hand", "LINE", "AcDbLine"};
    for (const Named& drawing : drawings) {
        const Reading whole = Read(drawing.lines);
        ASSERT_EQ(whole.report.damagedPlaces, 0u) << drawing.name << " line " << whole.report.damagedLine;
        ASSERT_FALSE(whole.report.endedEarly) << drawing.name;
        const std::vector<Span> spans = EntitySpans(drawing.lines);
        ASSERT_GE(spans.size(), 4u) << drawing.name;
        // Every code line of every entity, and the section's end.
        std::vector<size_t> places;
        for (const Span& span : spans)
            for (size_t at = span.at + 2; at <= span.end; at += 2) places.push_back(at);
        for (const size_t at : places) {
            for (const char* comment : comments) {
                const Reading got = Read(WithComment(drawing.lines, at, comment));
                const std::string where = drawing.name + ", before line " + std::to_string(at + 1) + " ('" +
                                          drawing.lines[at] + "'), comment '" + comment + "'";
                EXPECT_EQ(got.pieces, whole.pieces) << where;
                EXPECT_EQ(got.report.damagedPlaces, 0u) << where << " line " << got.report.damagedLine;
                EXPECT_EQ(got.kinds.skippedKinds, whole.kinds.skippedKinds) << where;
            }
        }
    }
}

}  // namespace

using DxfSoundDrawing = DxfTest;

TEST_F(DxfSoundDrawing, CommentsOwnersAndHandlesCostNothingInDrawingsByHand) { ExpectCommentsCostNothing(HandDrawings()); }

TEST_F(DxfSoundDrawing, CommentsOwnersAndHandlesCostNothingInEzdxfDrawings) {
    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    ExpectCommentsCostNothing(EzdxfDrawings());
}

// The same everywhere else in a drawing (its header, classes, tables, blocks
// and objects), with comments that name records: only a record's own pairs
// show that one joined another, never a comment's text.
// Four tests share the places and turns, so that the runner spreads them.
class DxfCommentsEverywhere : public DxfTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(DxfCommentsEverywhere, CommentsThatNameRecordsCostNothingAnywhere) {
    const std::vector<std::string> lines = EzdxfDrawing("R2010");
    if (lines.empty()) GTEST_SKIP() << "no ezdxf";
    const Reading whole = Read(lines);
    ASSERT_EQ(whole.report.damagedPlaces, 0u);
    // Before each code line two of the three in turn, so a run stays short;
    // this test takes every other code line and one of the turns.
    const char* const comments[] = {"LINE", "TABLE", "ENDBLK"};
    const size_t part = GetParam();
    for (size_t at = 2 * (part / 2); at + 1 < lines.size(); at += 4) {
        for (size_t turn = part % 2; turn < 2; turn += 2) {
            const char* comment = comments[(at / 2 + turn) % 3];
            const Reading got = Read(WithComment(lines, at, comment));
            const std::string where =
                "before line " + std::to_string(at + 1) + " ('" + lines[at] + "'), comment '" + comment + "'";
            EXPECT_EQ(got.pieces, whole.pieces) << where;
            EXPECT_EQ(got.report.damagedPlaces, 0u) << where << " line " << got.report.damagedLine;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Part, DxfCommentsEverywhere, ::testing::Range<size_t>(0, 4));

namespace {

// The codes each kind reads: a code line made one of them gives its value
// to that code, which the file then holds.
const std::map<std::string, std::set<std::string>> kReads = {
    {"LINE", {"10", "20", "30", "11", "21", "31", "62"}},
    {"TEXT", {"1", "10", "20", "30", "11", "21", "31", "40", "50", "62", "71", "72", "73"}},
    {"MTEXT", {"1", "3", "10", "20", "30", "11", "21", "31", "40", "41", "50", "62", "71"}},
    {"3DFACE", {"10", "20", "30", "11", "21", "31", "12", "22", "32", "13", "23", "33", "62"}},
};

// Every code the reader knows, and the other damages of a code line.
const char* const kCodes[] = {"1",  "2",  "3",  "5",  "8",  "10", "11", "12",  "13",  "20",  "21",
                              "22", "23", "30", "31", "32", "33", "39", "40",  "41",  "50",  "62",
                              "70", "71", "72", "73", "90", "100", "101", "102", "330", "999", "1001"};
const char* const kOthers[] = {"0", "xyz", "", "deleted", "doubled"};

// The codes the entity at span gives (its code lines).
std::set<std::string> CodesOf(const std::vector<std::string>& lines, const Span& span) {
    std::set<std::string> codes;
    for (size_t at = span.at + 2; at < span.end; at += 2) codes.insert(lines[at]);
    return codes;
}

struct Outcome {
    long sound = 0, leftOut = 0, moved = 0;
};

// Each code line of each entity damaged in each way: every other entity
// comes back whole; the damaged one comes back as the sound drawing gives
// it, or is left out and said at one of its lines, or, made another code it
// reads and gives nowhere else (or a comment, which may stand anywhere),
// carries that value as the damaged file holds it, no value from nowhere.
void ExpectEachDamageMakesNothingFromNowhere(const Named& drawing, std::map<std::string, Outcome>& outcomes) {
    const Reading whole = Read(drawing.lines);
    ASSERT_EQ(whole.report.damagedPlaces, 0u) << drawing.name << " line " << whole.report.damagedLine;
    const std::vector<Span> spans = EntitySpans(drawing.lines);
    // What each entity gives, read in the drawing without the others.
    std::vector<std::vector<std::string>> own;
    for (const Span& span : spans) {
        std::vector<std::string> alone(drawing.lines.begin(), drawing.lines.begin() + static_cast<long>(spans[0].at));
        alone.insert(alone.end(), drawing.lines.begin() + static_cast<long>(span.at),
                     drawing.lines.begin() + static_cast<long>(span.end));
        alone.insert(alone.end(), drawing.lines.begin() + static_cast<long>(spans.back().end), drawing.lines.end());
        own.push_back(Read(alone).pieces);
    }
    for (size_t e = 0; e < spans.size(); ++e) {
        const Span& span = spans[e];
        if (kReads.count(span.kind) == 0) continue;
        const std::set<std::string>& reads = kReads.at(span.kind);
        const std::set<std::string> given = CodesOf(drawing.lines, span);
        for (size_t at = span.at + 2; at < span.end; at += 2) {
            std::vector<std::string> damages(std::begin(kCodes), std::end(kCodes));
            damages.insert(damages.end(), std::begin(kOthers), std::end(kOthers));
            for (const std::string& damage : damages) {
                if (damage == drawing.lines[at]) continue;
                std::vector<std::string> lines = drawing.lines;
                if (damage == "deleted") lines.erase(lines.begin() + static_cast<long>(at));
                else if (damage == "doubled") lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
                else lines[at] = damage;
                const Reading got = Read(lines);
                const std::string where = drawing.name + " " + span.kind + ", line " + std::to_string(at + 1) + " '" +
                                          drawing.lines[at] + "' (value '" + drawing.lines[at + 1] + "') " +
                                          (damage == "deleted" || damage == "doubled" ? damage : "made '" + damage + "'");
                std::map<std::string, int> left;
                for (const std::string& piece : got.pieces) ++left[piece];
                for (size_t f = 0; f < spans.size(); ++f) {
                    if (f == e) continue;
                    for (const std::string& piece : own[f]) {
                        EXPECT_GT(left[piece]--, 0) << where << ": " << spans[f].kind << " lost " << piece;
                    }
                }
                std::vector<std::string> made;
                for (const auto& [piece, count] : left)
                    for (int i = 0; i < count; ++i) made.push_back(piece);
                const bool said = std::any_of(got.report.places.begin(), got.report.places.end(), [&](size_t line) {
                    return line + 1 >= span.at + 1 && line <= span.end + 3;
                });
                Outcome& outcome = outcomes[span.kind];
                if (made == own[e]) {
                    ++outcome.sound;
                } else if (made.empty()) {
                    ++outcome.leftOut;
                    EXPECT_TRUE(said) << where << ": left out unsaid (first said at " << got.report.damagedLine << ")";
                } else {
                    ++outcome.moved;
                    // The value stands in the damaged file under a code the
                    // entity reads and gives nowhere else (or among the
                    // pieces of a text); or it went to a comment or to a code
                    // the entity may hold and does not read, and is lost as
                    // if the drawing gave no such pair.
                    // A piece of a text is never lost that way but to a comment.
                    const bool moved = reads.count(damage) != 0 && (given.count(damage) == 0 || damage == "3");
                    const bool lost = damage == "999" || drawing.lines[at] != "3";
                    std::vector<std::string> without = drawing.lines;
                    without.erase(without.begin() + static_cast<long>(at), without.begin() + static_cast<long>(at) + 2);
                    EXPECT_TRUE(moved || (lost && got.pieces == Read(without).pieces))
                        << where << ": made " << ::testing::PrintToString(made);
                }
                EXPECT_FALSE(got.report.endedEarly) << where;
            }
        }
    }
}

}  // namespace

using DxfValueDamage = DxfTest;

// In a drawing with subclass marks and no owners, as most drawings of other
// programs are, and in one without marks (a release before them).
static void ExpectOutcomes(const Named& drawing) {
    std::map<std::string, Outcome> outcomes;
    ExpectEachDamageMakesNothingFromNowhere(drawing, outcomes);
    for (const char* kind : {"LINE", "TEXT", "MTEXT", "3DFACE"}) {
        EXPECT_GT(outcomes[kind].sound, 10) << kind;
        EXPECT_GT(outcomes[kind].leftOut, 100) << kind;
    }
}

TEST_F(DxfValueDamage, EveryCodeLineDamagedInADrawingOfMarksMakesNothingFromNowhere) {
    ExpectOutcomes({"marks, no owners", HandDrawing(true, false)});
}

TEST_F(DxfValueDamage, EveryCodeLineDamagedInADrawingWithoutMarksMakesNothingFromNowhere) {
    ExpectOutcomes({"no marks, no owners", HandDrawing(false, false)});
}

// The faults named one by one: an x given without its y (a y code line made a
// code the reader does not act on, or an owner in a drawing that gives none),
// an MTEXT that lost its height, a piece of its text lost to a subclass mark,
// a code line made "0" with a word no record has after it.
TEST_F(DxfValueDamage, AnEntityMissingAValueIsLeftOutAndSaid) {
    const std::vector<std::string> sound = HandDrawing(true, false);
    const auto damaged = [&sound](const std::string& code, const std::string& value, const std::string& into) {
        std::vector<std::string> lines = sound;
        for (size_t at = 0; at + 1 < lines.size(); at += 2)
            if (lines[at] == code && lines[at + 1] == value) {
                lines[at] = into;
                return std::make_pair(lines, at + 1);
            }
        ADD_FAILURE() << code << " " << value;
        return std::make_pair(lines, size_t{0});
    };
    const struct {
        std::string code, value, into, kind;
    } cases[] = {
        {"20", "6.0", "39", "L"},     {"20", "6.0", "330", "L"},   {"21", "-6.0", "5", "L"},
        {"40", "0.25", "2", "T"},     {"40", "0.25", "999", "T"},  {"3", "the second one ", "100", "T"},
        {"3", "The first piece, ", "2", "T"}, {"100", "AcDbLine", "0", "L"},
    };
    const Reading whole = Read(sound);
    for (const auto& c : cases) {
        const auto [lines, line] = damaged(c.code, c.value, c.into);
        const Reading got = Read(lines);
        const std::string what = c.code + " " + c.value + " made " + c.into;
        EXPECT_EQ(got.pieces.size() + 1, whole.pieces.size()) << what;
        for (const std::string& piece : got.pieces)
            EXPECT_NE(std::find(whole.pieces.begin(), whole.pieces.end(), piece), whole.pieces.end()) << what;
        EXPECT_EQ(got.report.damagedPlaces, 1u) << what;
        EXPECT_TRUE(got.kinds.skippedKinds.empty()) << what;
    }
}
