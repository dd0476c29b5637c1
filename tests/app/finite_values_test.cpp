// Nothing typed, entered in a dialog or read from a file puts an infinity or a
// NaN into the document: results that would are refused ("Data reject") and
// the command stays at its step with the document as it was; huge directions
// turn and mirror as small ones do; a new origin that would overflow anywhere,
// the undo ring included, is refused; an array too large is refused whole.
// Typed input goes through the input line and the real number reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dialogs/proper_txt_diag.h"
#include "dialogs/text_diag.h"
#include "model/finite.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::DocumentText;
using kvtest::Select;

// A number written so that the reader gives back exactly that double.
std::string Exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The input line as a user types it: a keyword, an option letter, a number, a
// point ("x,y,z", "@x,y,z") or nothing (Enter). "pickline" stands for a click
// that selects document line 0.
void Type(kvtest::Driver& d, const std::string& entry) {
    if (entry == "pickline") {
        Select(d.Frame(), kSelLine, 0);
        d.Pick(kSelLine, 0, 1);
        return;
    }
    d.Type(wxString::FromUTF8(entry));
    d.Enter();
}

void TypeAll(kvtest::Driver& d, const std::vector<std::string>& entries) {
    for (const std::string& e : entries) Type(d, e);
}

// The content typed into the next text entry dialog, then OK.
void AnswerText(const wxString& content) {
    kvtest::Script().dialogs.push_back([content](wxDialog& dialog) {
        auto& t = dynamic_cast<TextDiag&>(dialog);
        t.editor->ChangeValue(content);
        kvtest::Press(t, wxID_OK);
        return t.GetReturnCode();
    });
}

bool DocumentIsFinite(const CadForm& f) {
    for (size_t i = 0; i < f.lines.GetCount(); ++i)
        if (!IsFinite(f.lines[i])) return false;
    for (size_t i = 0; i < f.triangles.GetCount(); ++i)
        if (!IsFinite(f.triangles[i])) return false;
    for (size_t i = 0; i < f.texts.GetCount(); ++i)
        if (!IsFinite(f.texts[i])) return false;
    for (size_t i = 0; i < f.groups.GetCount(); ++i)
        if (!IsFinite(f.groups[i])) return false;
    return IsFinite(f.originOffset);
}

// Every kind, selected, a few units from the origin: a line, a triangle, a
// text and a named group.
void Everything(CadForm& f) {
    kvtest::AddLine(f, {0, 0, 0}, {3, 4, 0});
    kvtest::AddTriangle(f, {0, 0, 0}, {3, 0, 0}, {0, 4, 0});
    kvtest::AddText(f, {3, 0, 0}, 0);
    kvtest::AddGroup(f, 300, {3, 0, 0}, "far");
}

// One line, selected, at the height of 1e308.
void HighLine(CadForm& f) { kvtest::AddLine(f, {0, 0, 1e308}, {1, 0, 1e308}); }

// One line, selected, near the corner of the doubles, running down and right.
void CornerLine(CadForm& f) { kvtest::AddLine(f, {1e308, -1e308, 0}, {1.5e308, -1.5e308, 0}); }

// One line, not selected, for dlen to pick.
void LooseLine(CadForm& f) { kvtest::AddLine(f, {0, 0, 0}, {3, 4, 0}, false); }

// The document back to the fixture alone: no offset, nothing to undo.
void StartAgain(kvtest::Driver& d) {
    CadForm& f = d.Frame();
    f.lines.Empty();
    f.triangles.Empty();
    f.texts.Empty();
    f.groups.AGroup.Empty();
    f.groupNames.Empty();
    f.groupNameLinks.Empty();
    f.selection.Empty();
    d.Engine().ClearUndo();
    f.originOffset = {0, 0, 0};
    Everything(f);
}

struct Refusal {
    const char* name;
    void (*setup)(CadForm&);
    std::vector<std::string> typed;  // after a grip click at the origin
    int step;                        // where the command waits afterwards
    const char* content;             // for the text entry dialog, if one opens
};

// Each finite input whose result would not be finite, as the user met it.
TEST(FiniteValues, ResultsThatWouldNotBeFiniteAreRefusedAndTheStepStays) {
    const Refusal cases[] = {
        {"grip scale by 1e308", Everything, {"gripscale", "1e308"}, 1, nullptr},
        {"polar array over 1e308 degrees", Everything, {"array", "p", "1e308"}, 2, nullptr},
        {"text typed 1e308 high", Everything, {"text", "0,0", "1e308"}, 2, "abc"},
        {"text between far height points", Everything, {"text", "0,0", "-1e308,0", "1e308,0"}, 3, nullptr},
        {"dlen 1e308 high", LooseLine, {"dlen", "pickline", "0,0", "1e308"}, 3, nullptr},
        {"planar texture with a U scale of 1e308", Everything, {"tex", "", "u", "1e308", ""}, 2, nullptr},
        {"extrude 1e308 from a line at 1e308", HighLine, {"extrude", "h", "1e308", ""}, 1, nullptr},
        {"revolve about a far base point", Everything, {"revolve", "", "b", "1e308,0,0", ""}, 2, nullptr},
        {"offset 1.5e308 from a line near the corner", CornerLine, {"offset", "1.5e308", "0,0"}, 3, nullptr},
    };
    for (const Refusal& c : cases) {
        kvtest::ProgramHost host;
        kvtest::Driver d;
        CadForm& f = d.Frame();
        c.setup(f);
        const std::string before = DocumentText(f);
        const std::string geometry = DocumentText(f, false);
        const double height = d.Engine().m_textHeight;
        if (c.content) AnswerText(c.content);
        d.Grip(0, 0, 0);
        TypeAll(d, c.typed);
        EXPECT_EQ(d.LastLine(), "Data reject") << c.name;
        EXPECT_EQ(d.Engine().m_commandActive, 1) << c.name;
        EXPECT_EQ(d.Engine().m_step, c.step) << c.name;
        EXPECT_EQ(DocumentText(f, false), geometry) << c.name;
        EXPECT_TRUE(DocumentIsFinite(f)) << c.name;
        EXPECT_EQ(d.Engine().m_textHeight, height) << c.name << ": a refused height is not remembered";
        d.Esc();
        // A line picked on the way stays selected, as any cancel leaves a selection.
        const bool picked = std::find(c.typed.begin(), c.typed.end(), "pickline") != c.typed.end();
        EXPECT_EQ(DocumentText(f, !picked), picked ? geometry : before) << c.name;
        EXPECT_TRUE(kvtest::Script().dialogs.empty()) << c.name;
    }
}

// Directions scaled by a power of two: their turns are the same to the bit.
std::string Huge(double v, int exponent) { return Exact(std::ldexp(v, exponent)); }

struct Direction {
    const char* name;
    std::vector<std::string> small, huge;
};

// A direction given by a huge vector turns or mirrors the selection exactly as
// the same direction given by a small one: its length is not squared into
// infinity.
TEST(FiniteValues, HugeDirectionsTurnAndMirrorAsSmallOnesDo) {
    const Direction cases[] = {
        {"grip mirror, a point far along Y", {"gripmirror", "0,1,0", ""}, {"gripmirror", "0," + Huge(1, 600) + ",0", ""}},
        {"grip mirror, a far vector", {"gripmirror", "@3,4,0", ""},
         {"gripmirror", "@" + Huge(3, 600) + "," + Huge(4, 600) + ",0", ""}},
        {"grip rotate, a far vector along Y", {"griprotate", "@0,1,0"}, {"griprotate", "@0," + Huge(1, 1000) + ",0"}},
        {"grip rotate, a far diagonal", {"griprotate", "@1,1,0"},
         {"griprotate", "@" + Huge(1, 1000) + "," + Huge(1, 1000) + ",0"}},
        {"rotate 3d, a far diagonal", {"rotate3d", "@1,1,0"},
         {"rotate3d", "@" + Huge(1, 1000) + "," + Huge(1, 1000) + ",0"}},
        {"rotate 3d, a far point below", {"rotate3d", "0,-1,0"}, {"rotate3d", "0," + Huge(-1, 1020) + ",0"}},
    };
    for (const Direction& c : cases) {
        kvtest::ProgramHost host;
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Everything(f);
        const std::string start = DocumentText(f, false);
        d.Grip(0, 0, 0);
        TypeAll(d, c.small);
        const std::string small = DocumentText(f, false);
        EXPECT_NE(small, start) << c.name;
        Type(d, "undo");
        for (size_t i = 0; i < 4; ++i) Select(f, i == 0 ? kSelLine : i == 1 ? kSelTriangle : i == 2 ? kSelText : kSelGroup, 0);
        d.Grip(0, 0, 0);
        TypeAll(d, c.huge);
        EXPECT_EQ(DocumentText(f, false), small) << c.name;
    }
}

// An array is bounded by what it would build, not only by its count: 201
// lines in 10000 items are over two million lines, and nothing is made.
TEST(FiniteValues, AnArrayTooLargeIsRefusedWholeWithItsSize) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 201; ++i) kvtest::AddLine(f, {double(i), 1, 0}, {double(i), 2, 0});
    const std::string before = DocumentText(f);
    TypeAll(d, {"array", "p", "", "10000"});
    EXPECT_EQ(d.LastLine(), "Array too large: 2009799 entities to make, at most 2000000");
    EXPECT_EQ(d.Engine().m_step, 3);
    EXPECT_EQ(d.Engine().m_arrayItems, 8);
    EXPECT_EQ(f.lines.GetCount(), 201u);
    d.Esc();
    TypeAll(d, {"array", "r", "i", "10000", "0,5,0"});
    EXPECT_EQ(d.LastLine(), "Array too large: 2010000 entities to make, at most 2000000");
    EXPECT_EQ(d.Engine().m_step, 5);
    EXPECT_EQ(f.lines.GetCount(), 201u);
    d.Esc();
    EXPECT_EQ(DocumentText(f), before);
    // A group counts with everything it holds: one group of 2000 lines in 1001 items.
    f.selection.Empty();
    for (size_t i = 0; i < f.lines.GetCount(); ++i) f.lines[i].state = kStateNormal;
    CadGroup& g = kvtest::AddBareGroup(f, 300);
    for (int i = 0; i < 2000; ++i) g.lines.AddNew().SetP1(1, double(i), 0);
    Select(f, kSelGroup, 0);
    TypeAll(d, {"array", "p", "", "1001"});
    EXPECT_EQ(d.LastLine(), "Array too large: 2001000 entities to make, at most 2000000");
    EXPECT_EQ(f.groups.GetCount(), 1u);
}

// A typed height the text could not be laid out at is put back, as a value
// that cannot be read is.
TEST(FiniteValues, TextPropertiesPutBackAHeightTheTextCannotTake) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    kvtest::AddText(f, {3, 0, 0}, 0);
    kvtest::AddText(f, {5, 0, 0}, 0);
    const std::string before = DocumentText(f, false);
    kvtest::Script().dialogs.push_back([](wxDialog& shown) {
        auto& dialog = dynamic_cast<ProperTxtDiag&>(shown);
        kvtest::TypeInto(*dialog.grid, ProperTxtDiag::kHeightRow, 1, "1e308");
        kvtest::ChooseIn(*dialog.grid, ProperTxtDiag::kAlignRow, 1, "Bottom right");
        dialog.OnOK(kvtest::NoEvent());
        return dialog.GetReturnCode();
    });
    Type(d, "properties");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"properties", "Data reject"}));
    EXPECT_TRUE(DocumentIsFinite(f));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(f.texts[i].height, 0.5);
        EXPECT_EQ(f.texts[i].justification, 9);  // what could be taken is taken
    }
    Type(d, "undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

// ---- the origin offset ----

// The second line of a new origin refused for the rounding it would cause.
const char* const kOffsetRoundsAway = "This origin offset would round the model's coordinates away";

struct NewOrigin : kvtest::DocumentTest {
    void Move(const std::string& to) { TypeAll(d, {"oriset", to}); }
};

// The offset itself would be infinite: refused, the document and the offset stay.
TEST_F(NewOrigin, AnOffsetThatWouldBeInfiniteIsRefused) {
    kvtest::AddLine(f, {1e307, 0, 0}, {2e307, 0, 0}, false);
    Move("@1e308,0,0");
    EXPECT_EQ(f.originOffset.x, 1e308);
    const std::string moved = DocumentText(f);
    Move("@1e308,0,0");
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(d.Engine().m_step, 1);
    EXPECT_EQ(f.originOffset.x, 1e308);
    EXPECT_EQ(DocumentText(f), moved);
    d.Esc();
    // A point typed where document coordinates cannot reach is refused too.
    Type(d, "line");
    Type(d, "-1e308,0");
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(d.Engine().m_step, 1);
    d.Esc();
    EXPECT_TRUE(DocumentIsFinite(f));
}

// A document coordinate would leave the doubles though the offset would not.
TEST_F(NewOrigin, AMoveThatWouldOverflowTheDocumentIsRefused) {
    kvtest::AddLine(f, {1.5e308, 0, 0}, {1.6e308, 0, 0}, false);
    kvtest::AddText(f, {0, -1.7e308, 0}, 0, false);
    const std::string before = DocumentText(f);
    for (const char* to : {"@-1e308,0,0", "@0,1e308,0"}) {
        Move(to);
        EXPECT_EQ(d.LastLine(), "Data reject") << to;
        EXPECT_EQ(DocumentText(f), before) << to;
        EXPECT_EQ(f.originOffset.x, 0) << to;
        EXPECT_EQ(f.originOffset.y, 0) << to;
        d.Esc();
    }
}

// Only a snapshot holds the far line: the move is refused all the same, so
// undo still brings the line back as it was.
TEST_F(NewOrigin, AMoveThatWouldOverflowTheUndoRingIsRefusedAndUndoStillWorks) {
    kvtest::AddLine(f, {1.5e308, 0, 0}, {1.6e308, 0, 0});
    const std::string withLine = DocumentText(f, false);
    Type(d, "erase");
    ASSERT_EQ(f.lines.GetCount(), 0u);
    Move("@-1e308,0,0");
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(f.originOffset.x, 0);
    d.Esc();
    Type(d, "undo");
    EXPECT_EQ(DocumentText(f, false), withLine);
    // A move that fits everywhere is taken, and undo brings the line back
    // moved. (Erase with nothing selected waits for a pick; its snapshot holds
    // the line.)
    Type(d, "erase");
    d.Esc();
    Move("@1e308,0,0");
    EXPECT_EQ(f.originOffset.x, 1e308);
    Type(d, "undo");
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p0.x, 1.5e308 - 1e308);
    EXPECT_TRUE(DocumentIsFinite(f));
}

// Far away and back: a shift that would round a coordinate of the drawing or
// of the undo ring away is refused, however far, says why and changes
// nothing; undo still brings back each step. An ordinary shift is taken and
// undone exactly.
TEST_F(NewOrigin, AFarShiftThatWouldRoundTheDrawingAwayIsRefused) {
    TypeAll(d, {"box", "0,0,0", "4", "4", "4"});
    const std::string withBox = DocumentText(f, false);
    TypeAll(d, {"line", "1,1,0", "5,5,0", ""});
    const std::string both = DocumentText(f, false);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    ASSERT_EQ(f.lines.GetCount(), 1u);
    for (const char* far : {"1e17", "1e200", "1e308"}) {
        for (const std::string sign : {"", "-"}) {
            const std::string to = "@" + sign + far + ",0,0";
            Move(to);
            EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Data reject", kOffsetRoundsAway})) << to;
            EXPECT_EQ(d.Engine().m_step, 1) << to;
            EXPECT_EQ(DocumentText(f, false), both) << to;
            EXPECT_EQ(f.originOffset.x, 0) << to;
            d.Esc();
        }
    }
    Move("10,0,0");
    EXPECT_EQ(f.originOffset.x, 10);
    EXPECT_EQ(f.lines[0].p0.x, -9);
    Move("0,0,0");
    EXPECT_EQ(f.originOffset.x, 0);
    EXPECT_EQ(DocumentText(f, false), both);
    Type(d, "undo");
    EXPECT_EQ(DocumentText(f, false), withBox);
    Type(d, "undo");
    EXPECT_EQ(f.groups.GetCount(), 0u);
    EXPECT_EQ(f.lines.GetCount(), 0u);
}

// The undo ring counts as much as the document: a box only an undo slot still
// holds is not rounded away either, so undo brings it back where it was; the
// refusal says that the undo history holds what it would round. With
// nothing anywhere, any finite shift is taken, and the prompt shows the far
// offset in a few characters.
TEST_F(NewOrigin, AShiftIsCheckedAgainstTheUndoRingToo) {
    TypeAll(d, {"box", "0,0,0", "4", "4", "4"});
    const std::string withBox = DocumentText(f, false);
    kvtest::Select(f, kSelGroup, 0);
    Type(d, "erase");
    ASSERT_EQ(f.groups.GetCount(), 0u);
    Move("@1e17,0,0");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Data reject",
                                                "This origin offset would round away a record held in the undo "
                                                "history, 1 undo level back; to take it, save and open again, which "
                                                "starts a new undo history"}));
    EXPECT_EQ(f.originOffset.x, 0);
    d.Esc();
    Type(d, "undo");
    EXPECT_EQ(DocumentText(f, false), withBox);
    f.groups.AGroup.Empty();
    d.Engine().ClearUndo();
    Move("@1e200,0,0");
    EXPECT_EQ(f.originOffset.x, 1e200);
    Type(d, "oriset");
    EXPECT_EQ(d.Prompt(), "<Current offset 1e+200,0.000000,0.000000> pickpoint:");
    d.Esc();
}

// ---- typed sizes that put points where zoom to everything cannot show them ----

// A text of height 1e308 (or 1e30) would lie where no view can fit it: it is
// refused as a number that is not finite is, the height step waits again and
// the remembered height stays; a large height a view can show is taken, and
// the prompt shows it short.
TEST_F(NewOrigin, ATextHeightBeyondWhatAViewShowsIsRefused) {
    for (const char* height : {"1e308", "1e30"}) {
        TypeAll(d, {"text", "2,3,0"});
        AnswerText("Hi");
        Type(d, height);
        EXPECT_EQ(d.LastLine(), "Data reject") << height;
        EXPECT_EQ(d.Engine().m_step, 2) << height;
        EXPECT_EQ(f.texts.GetCount(), 0u) << height;
        EXPECT_EQ(d.Prompt(), "Height<1.000000>:") << height;
        d.Esc();
    }
    TypeAll(d, {"text", "2,3,0"});
    AnswerText("Hi");
    Type(d, "1e20");
    ASSERT_EQ(f.texts.GetCount(), 1u);
    EXPECT_EQ(f.texts[0].height, 1e20);
    TypeAll(d, {"text", "2,3,0"});
    EXPECT_EQ(d.Prompt(), "Height<1e+20>:");
    d.Esc();
}

// Every command writes through one check, so other typed sizes are refused the
// same way: a box, a sphere, an extrusion and a line to a far point.
TEST_F(NewOrigin, OtherTypedSizesBeyondWhatAViewShowsAreRefused) {
    kvtest::AddLine(f, {0, 0, 0}, {1, 0, 0});
    const std::string before = DocumentText(f, false);
    const std::vector<std::vector<std::string>> scripts = {
        {"box", "0,0,0", "1e30", "1", "1"},
        {"sphere", "0,0,0", "1e28", "2"},
        {"extrude", "h", "1e29", ""},
        {"line", "0,0,0", "1e28,0,0"},
    };
    for (const auto& script : scripts) {
        TypeAll(d, script);
        EXPECT_EQ(d.LastLine(), "Data reject") << script[0];
        if (d.Engine().m_commandActive) d.Esc();
        EXPECT_EQ(DocumentText(f, false), before) << script[0];
    }
    TypeAll(d, {"box", "0,0,0", "1e20", "1", "1"});
    EXPECT_EQ(f.groups.GetCount(), 1u);
}

// ---- every command that takes typed numbers, with the values a mistyped
// exponent gives ----

const double kValues[] = {0, 1e-308, 1e154, 1e300, 1e308, -1e308};

// One command's answers: "N" a number, "P" an absolute point, "R" a relative
// point, each made of values drawn from kValues; anything else as it stands.
struct Script {
    std::vector<std::string> answers;
    const char* content = nullptr;  // the text entry dialog opens
};

std::string Draw(std::mt19937& random) {
    return Exact(kValues[std::uniform_int_distribution<size_t>(0, std::size(kValues) - 1)(random)]);
}

std::string Fill(const std::string& answer, std::mt19937& random) {
    if (answer == "N") return Draw(random);
    if (answer == "P") return Draw(random) + "," + Draw(random) + "," + Draw(random);
    if (answer == "R") return "@" + Draw(random) + "," + Draw(random) + "," + Draw(random);
    return answer;
}

// The commands and the typed answers of their steps, from a grip click at the
// origin on the document of Everything plus a loose line.
const std::vector<Script>& Scripts() {
    static const std::vector<Script> scripts = {
        {{"line", "P", "P", "R", "N", "c"}},
        {{"line", "R", "R", "R", ""}},
        {{"tri", "P", "P", "P", "R", ""}},
        {{"rect", "P", "R"}},
        {{"rect", "P", "N"}},
        {{"poly", "P", "N", "N"}},
        {{"poly", "P", "P", ""}},
        {{"box", "P", "N", "N", "N"}},
        {{"box", "P", "P", "R", "P"}},
        {{"sphere", "P", "N", "2"}},
        {{"sphere", "P", "R", ""}},
        {{"text", "P", "N"}, "Ab"},
        {{"text", "P", "P", "P"}, "Ab"},
        {{"gripmove", "P"}},
        {{"gripmove", "R"}},
        {{"gripmove", "c", "P", "R", "b", "P", "R", ""}},
        {{"gripstretch", "R"}},
        {{"gripstretch", "c", "P"}},
        {{"gripmirror", "N", "P", "R", "c", "R", "b", "P", "N", ""}},
        {{"griprotate", "N"}},
        {{"griprotate", "R"}},
        {{"griprotate", "c", "N", "P", "r", "N", "R", "b", "R", "P", ""}},
        {{"gripscale", "N"}},
        {{"gripscale", "c", "x", "R"}},
        {{"gripscale", "r", "P", "P", "P"}},
        {{"array", "p", "N", "b", "P", "3"}},
        {{"array", "p", "N", "N"}},
        {{"array", "r", "i", "2", "R"}},
        {{"array", "r", "b", "P", "P"}},
        {{"rotate3d", "N"}},
        {{"rotate3d", "c", "y", "b", "P", "R"}},
        {{"rotate3d", "x", "P"}},
        {{"tex", "x", "u", "N", "v", "N", "P"}},
        {{"tex", "", "u", "N", ""}},
        {{"texsp", "s", "N", ""}},
        {{"wraptex", "s", "N", "r", "N", "picktriangle"}},
        {{"grippointnormal", "P"}},
        {{"revolve", "N", "b", "P", "3"}},
        {{"revolve", "", "b", "R", ""}},
        {{"extrude", "h", "N", ""}},
        {{"slice", "P", "P", "P"}},
        {{"offset", "pickline", "N", "P"}},
        {{"offset", "pickline", "P", "R", "P"}},
        {{"dlen", "pickline", "P", "N"}},
        {{"dlen", "pickline", "R", "P", "R"}},
        {{"dist", "P", "R"}},
        {{"moveimport", "P", "R", ""}},
        {{"oriset", "R"}},
        {{"oriset", "P"}},
        {{"properties"}},
    };
    return scripts;
}

// The values typed into the properties dialog of the selected texts.
void AnswerTextProperties(std::mt19937& random) {
    const std::string values[] = {Draw(random), Draw(random), Draw(random), Draw(random), Draw(random)};
    kvtest::Script().dialogs.push_back([values](wxDialog& shown) {
        auto& dialog = dynamic_cast<ProperTxtDiag&>(shown);
        const int rows[] = {ProperTxtDiag::kXRow, ProperTxtDiag::kYRow, ProperTxtDiag::kZRow,
                            ProperTxtDiag::kAngleRow, ProperTxtDiag::kHeightRow};
        for (int k = 0; k < 5; ++k) kvtest::TypeInto(*dialog.grid, rows[k], 1, wxString::FromUTF8(values[k]));
        dialog.OnOK(kvtest::NoEvent());
        return dialog.GetReturnCode();
    });
}

// The fixture with its selection as the command expects it: the four kinds
// for most, the texts only for the properties, one line for those that pick
// it, nothing for dlen.
void SelectFor(CadForm& f, const Script& s) {
    f.selection.Empty();
    for (size_t i = 0; i < f.lines.GetCount(); ++i) f.lines[i].state = kStateNormal;
    for (size_t i = 0; i < f.triangles.GetCount(); ++i) f.triangles[i].state = kStateNormal;
    for (size_t i = 0; i < f.texts.GetCount(); ++i) f.texts[i].state = kStateNormal;
    for (size_t i = 0; i < f.groups.GetCount(); ++i) f.groups[i].state = kStateNormal;
    const std::string& command = s.answers.front();
    if (command == "properties") {
        Select(f, kSelText, 0);
        return;
    }
    if (command == "dlen" || command == "offset") return;
    Select(f, kSelLine, 0);
    Select(f, kSelTriangle, 0);
    Select(f, kSelText, 0);
    Select(f, kSelGroup, 0);
}

// The previews an insert would have left, for the move-import command.
void FillPreviews(CadForm& f) {
    f.previewLines = f.lines;
    f.previewTriangles = f.triangles;
    f.previewTexts = f.texts;
    f.previewGroups = f.groups;
}

TEST(FiniteValues, SeededCommandsWithMistypedExponentsLeaveOnlyFiniteNumbersAndUndoRestoresExactly) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Everything(f);
    std::mt19937 random(43);
    for (int round = 0; round < 4; ++round) {
        for (const Script& script : Scripts()) {
            const std::string& command = script.answers.front();
            SelectFor(f, script);
            if (command == "moveimport") FillPreviews(f);
            const std::string before = DocumentText(f, false);
            std::vector<std::string> typed;
            for (const std::string& a : script.answers) typed.push_back(Fill(a, random));
            std::string trace = "round " + std::to_string(round) + ":";
            for (const std::string& t : typed) trace += " [" + t + "]";
            if (script.content) {
                AnswerText(script.content);
                AnswerText(script.content);
            }
            if (command == "properties") AnswerTextProperties(random);
            d.Grip(0, 0, 0);
            for (const std::string& t : typed) {
                if (t == "picktriangle") d.Pick(kSelTriangle, 0, 1);
                else Type(d, t);
            }
            if (d.Engine().m_commandActive) d.Esc();
            kvtest::Script().dialogs.clear();
            ASSERT_TRUE(DocumentIsFinite(f)) << trace;
            const bool snapshot = command != "dist" && command != "oriset";
            if (snapshot) {
                Type(d, "undo");
                EXPECT_EQ(DocumentText(f, false), before) << trace;
            } else if (command == "oriset") {
                // The ring moved with the document: an undo still restores a
                // finite document; the next run starts from the fixture again.
                Type(d, "undo");
                ASSERT_TRUE(DocumentIsFinite(f)) << trace;
                StartAgain(d);
            }
        }
    }
}

}  // namespace
