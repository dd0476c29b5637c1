// The dispatcher and its protocol: starting, feeding and ending commands, the
// reserved words, the repeat on Enter, snapshots and the return to idle.
#include <gtest/gtest.h>

#include "engine/events.h"
#include "support/driver.h"

namespace {

// A stand-in command for code 1 ("line"): records every call, advances a step per
// word and finishes on "done" or cancels on "**Cancel**".
struct ProbeCall {
    int step;
    wxString word;
    int active;
    wxString last;
};

// Test double that installs Run as the action for its code on construction and clears that action
// in the destructor, so later tests find no handler left behind. The tests reach the default code
// 1 through "line", "pl" and "l".
class ProbeCommand {
public:
    explicit ProbeCommand(int code = 1) : code_(code) {
        cmds::SetCodeAction(code_, [this](cmds& e) { Run(e); });
    }
    ~ProbeCommand() { cmds::SetCodeAction(code_, nullptr); }
    std::vector<ProbeCall> calls;

private:
    // Records the engine state as the dispatcher handed it in, before acting. The cancel word is
    // checked first, so a cancel ends the command at any step. Step 0 echoes the command, sets the
    // prompt and point mode, then moves to step 1; each later word only adds one to the step.
    // Trace: "pl" followed by seven inputs gives recorded steps 0, 1, 2, …, 7.
    void Run(cmds& e) {
        calls.push_back({e.m_step, e.m_dataWord, e.m_commandActive, e.m_lastCommand});
        if (e.m_dataWord == cmds::Tr("**Cancel**")) {
            e.Print(cmds::Tr("**Cancel**"));
            e.EndCommand();
        } else if (e.m_dataWord == "done") {
            e.EndCommand();
        } else if (e.m_step == 0) {
            e.Print(e.m_lastCommand);
            e.m_prompt = "pickpoint 1:";
            e.SetPrompt(e.m_prompt);
            e.SetMouseMode(kMousePoint);
            e.m_step = 1;
        } else {
            ++e.m_step;
        }
    }
    int code_;
};

// Adds a unit line parallel to y at the given x, from (x,0,0) to (x,1,0). Each call grows the line
// list by one, which the snapshot tests count.
void AddLine(CadForm& f, double x) {
    CadLine& l = f.lines.AddNew();
    l.SetP0(x, 0, 0);
    l.SetP1(x, 1, 0);
}

// At idle the first handler call carries the placeholder word "BlankCommand" rather than the typed
// word. The typed word is stored in m_lastCommand instead.
TEST(Dispatcher, AWordAtIdleStartsItsHandlerAtStepZero) {
    kvtest::Driver d;
    ProbeCommand probe;
    d.Word("line");
    ASSERT_EQ(probe.calls.size(), 1u);
    EXPECT_EQ(probe.calls[0].step, 0);
    EXPECT_EQ(probe.calls[0].word, "BlankCommand");
    EXPECT_EQ(probe.calls[0].active, 1);
    EXPECT_EQ(probe.calls[0].last, "line");
    EXPECT_EQ(d.LastLine(), "line");
    EXPECT_EQ(d.Prompt(), "pickpoint 1:");
    EXPECT_EQ(d.Frame().mouseMode, kMousePoint);
}

// Once a command runs, reserved words such as "clear" and "MouseRButton", and an empty Enter, all
// arrive as plain data. A point arrives as "setCmdData". One start call plus six words plus one
// point gives eight calls.
TEST(Dispatcher, EveryWordWhileRunningGoesToTheHandler) {
    kvtest::Driver d;
    ProbeCommand probe;
    d.Word("pl");
    for (const char* w : {"line", "nonsense", "", "MouseRButton", "clear", "setSelData"}) d.Word(w);
    d.Point(1, 2, 3);
    ASSERT_EQ(probe.calls.size(), 8u);
    EXPECT_EQ(probe.calls[1].word, "line");
    EXPECT_EQ(probe.calls[2].word, "nonsense");
    EXPECT_EQ(probe.calls[3].word, "");
    EXPECT_EQ(probe.calls[4].word, "MouseRButton");
    EXPECT_EQ(probe.calls[5].word, "clear");
    EXPECT_EQ(probe.calls[6].word, "setSelData");
    EXPECT_EQ(probe.calls[7].word, "setCmdData");
    EXPECT_EQ(probe.calls[7].step, 7);
    EXPECT_EQ(probe.calls[7].last, "pl");
    EXPECT_FALSE(d.History().empty());  // "clear" did not clear: it was data
}

// Whatever flags the selected line carried, its state returns to 1. The idle cancel also becomes
// m_lastCommand, which the Enter-after-cancel test relies on.
TEST(Dispatcher, CancelAtIdleClearsTheSelection) {
    kvtest::Driver d;
    AddLine(d.Frame(), 0);
    AddLine(d.Frame(), 1);
    d.Frame().lines[1].state = 0x30002;
    d.Frame().selection.AddNew() = {kSelLine, 1};
    d.Esc();
    EXPECT_EQ(d.Frame().selection.GetCount(), 0u);
    EXPECT_EQ(d.Frame().lines[1].state, 1);
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(d.Frame().mouseMode, kMouseSelect);
    EXPECT_EQ(d.Engine().m_lastCommand, "**Cancel**");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// The handler receives the cancel as data, and the dispatcher leaves the selection and the line's
// selected state alone.
TEST(Dispatcher, CancelWhileRunningReachesOnlyTheCommand) {
    kvtest::Driver d;
    ProbeCommand probe;
    AddLine(d.Frame(), 0);
    d.Frame().selection.AddNew() = {kSelLine, 0};
    d.Word("line");
    d.Esc();
    EXPECT_EQ(probe.calls.back().word, "**Cancel**");
    EXPECT_EQ(d.Frame().selection.GetCount(), 1u);
    EXPECT_EQ(d.Frame().lines[0].state, kStateSelected);
}

// After "done" ends the command, an empty word restarts the last command at step 0 with the
// placeholder word. That makes three calls in all.
TEST(Dispatcher, EnterAtIdleRepeatsTheLastCommand) {
    kvtest::Driver d;
    ProbeCommand probe;
    d.Word("l");
    d.Word("done");
    d.Word("");
    ASSERT_EQ(probe.calls.size(), 3u);
    EXPECT_EQ(probe.calls[2].step, 0);
    EXPECT_EQ(probe.calls[2].word, "BlankCommand");
    EXPECT_EQ(probe.calls[2].last, "l");
}

// Enter repeats "**Cancel**", so the selection added after the first Esc is emptied too, and the
// history gains a second "**Cancel**" line.
TEST(Dispatcher, EnterAfterCancelCancelsAgain) {
    kvtest::Driver d;
    d.Esc();
    d.Frame().selection.AddNew() = {kSelLine, 7};  // names no line: skipped safely
    d.Word("");
    EXPECT_EQ(d.Frame().selection.GetCount(), 0u);
    const auto h = d.History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1], "**Cancel**");
}

// With no last command, Enter prints nothing and starts nothing.
TEST(Dispatcher, EnterBeforeAnyCommandDoesNothing) {
    kvtest::Driver d;
    d.Engine().m_lastCommand.clear();
    d.Word("");
    EXPECT_TRUE(d.History().empty());
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// The unknown word is echoed, then "Command not found" is printed. m_lastCommand keeps "line", so
// the following Enter still repeats "line".
TEST(Dispatcher, UnknownWordPrintsItAndCommandNotFound) {
    kvtest::Driver d;
    ProbeCommand probe;
    d.Word("line");
    d.Word("done");
    d.Word("lnie");
    const auto h = d.History();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h[h.size() - 2], "lnie");
    EXPECT_EQ(h.back(), "Command not found");
    EXPECT_EQ(d.Engine().m_lastCommand, "line");
    d.Word("");
    EXPECT_EQ(probe.calls.back().last, "line");
}

// A pick at idle prints nothing, while a point at idle prints "Command not found" exactly once.
TEST(Dispatcher, NotesAtIdle) {
    kvtest::Driver d;
    d.Pick(kSelLine, 0, 1);
    EXPECT_TRUE(d.History().empty());
    d.Point(1, 2, 3);
    const auto h = d.History();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0], "Command not found");
}

TEST(Dispatcher, RightButtonAtIdleIsSilentAndKeepsTheSelection) {
    kvtest::Driver d;
    AddLine(d.Frame(), 0);
    d.Frame().selection.AddNew() = {kSelLine, 0};
    d.RightButton();
    EXPECT_TRUE(d.History().empty());
    EXPECT_EQ(d.Frame().selection.GetCount(), 1u);
    EXPECT_EQ(d.Frame().lines[0].state, kStateSelected);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// Only absolute input has the origin offset subtracted: (1,2,3) minus (10,20,30) gives
// (-9,-18,-27). Relative and number input pass through unchanged.
TEST(Dispatcher, AbsoluteInputLosesTheOriginOffset) {
    kvtest::Driver d;
    cmds& e = d.Engine();
    d.Frame().originOffset = {10, 20, 30};
    const struct {
        int kind;
        double x, y, z;
    } cases[] = {{kInputAbsolute, -9, -18, -27}, {kInputRelative, 1, 2, 3}, {kInputNumber, 1, 2, 3}};
    for (const auto& c : cases) {
        e.SetCmdData({c.kind, 1, 2, 3}, "setCmdData");
        EXPECT_EQ(e.m_cmdInput.kind, c.kind);
        EXPECT_EQ(e.m_cmdInput.x, c.x);
        EXPECT_EQ(e.m_cmdInput.y, c.y);
        EXPECT_EQ(e.m_cmdInput.z, c.z);
    }
    // The picked x of 7 is stored as given, even with the offset of 10 in place.
    d.Pick(kSelGroup, 3, 1, 7, 8, 9);
    EXPECT_EQ(e.m_pickInput.kind, kSelGroup);
    EXPECT_EQ(e.m_pickInput.index, 3);
    EXPECT_EQ(e.m_pickInput.x, 7);
}

// Through the relay, "setCmdData" makes the engine read the frame's pointInput. That is why
// m_cmdInput.y becomes 5.
TEST(Dispatcher, ViewportWordsComeThroughTheRelay) {
    kvtest::Driver d;
    ProbeCommand probe;
    d.ViewWord("line");
    d.Frame().pointInput = {kInputAbsolute, 4, 5, 6};
    d.ViewWord("setCmdData");
    ASSERT_EQ(probe.calls.size(), 2u);
    EXPECT_EQ(probe.calls[1].word, "setCmdData");
    EXPECT_EQ(d.Engine().m_cmdInput.y, 5);
}

// Starting "line" with one line present fills slot 0 with a one-line copy. Words at later steps
// take no new snapshot, so the second line never reaches the ring.
TEST(Dispatcher, SnapshotOnlyAtStepZeroOfAFlaggedKeyword) {
    kvtest::Driver d;
    ProbeCommand probe;
    AddLine(d.Frame(), 0);
    d.Word("line");
    EXPECT_EQ(d.Engine().m_undoCount, 1);
    EXPECT_EQ(d.Engine().m_undoRing[0].lines.GetCount(), 1u);
    AddLine(d.Frame(), 1);
    d.Word("a");
    d.Word("b");
    EXPECT_EQ(d.Engine().m_undoCount, 1);
    EXPECT_EQ(d.Engine().m_undoRing[0].lines.GetCount(), 1u);
    d.Word("done");
    // A command with code 21 leaves m_undoCount at 1 when started.
    ProbeCommand unflagged(21);  // "dist" takes no snapshot
    d.Word("dist");
    EXPECT_EQ(d.Engine().m_undoCount, 1);
}

TEST(Dispatcher, UndoRingKeepsTenSlots) {
    kvtest::Driver d;
    // Each command changes the model (a command that changes nothing keeps no level).
    cmds::SetCodeAction(1, [](cmds& e) {
        e.m_lines->Last().p1.z += 1;
        e.EndCommand();
    });
    // Run i adds a line first, so its snapshot holds i+1 lines. The eleventh run (11 lines) wraps
    // into slot 0 and moves m_undoIndex to 1. Slot 9 keeps the tenth run's 10 lines, and the count
    // stays capped at 10.
    for (int i = 0; i < 11; ++i) {
        AddLine(d.Frame(), i);
        d.Word("line");
    }
    // Clears the shared code-1 action so it cannot leak into later tests.
    cmds::SetCodeAction(1, nullptr);
    EXPECT_EQ(d.Engine().m_undoCount, 10);
    EXPECT_EQ(d.Engine().m_undoIndex, 1);
    EXPECT_EQ(d.Engine().m_undoRing[0].lines.GetCount(), 11u);  // the eleventh overwrote slot 0
    EXPECT_EQ(d.Engine().m_undoRing[9].lines.GetCount(), 10u);
    // The snapshot is a deep copy.
    d.Frame().lines[0].p0.x = 99;
    EXPECT_EQ(d.Engine().m_undoRing[0].lines[0].p0.x, 0);
}

// Loads every field EndCommand resets, and several it must keep, with non-default values. Each one
// is then checked after a single call.
TEST(Dispatcher, EndCommandResetsExactlyItsList) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    cmds& e = d.Engine();
    AddLine(f, 0);
    AddLine(f, 1);
    f.triangles.AddNew().state = 0x50000;
    f.texts.AddNew().state = 0;
    f.groups.AGroup.AddNew().state = 0x20;
    f.lines[0].state = 0x12340;
    f.lines[1].state = 0x00F0;
    f.selection.AddNew() = {kSelLine, 1};
    f.selection.AddNew() = {kSelGroup, 0};
    f.previewLines.AddNew();
    f.previewTriangles.AddNew();
    f.previewTexts.AddNew();
    f.previewGroups.AGroup.AddNew();
    f.gripDragActive = 1;
    f.orthoMode = 1;
    e.m_rubberBand.kind = 2;
    e.m_rubberBand.secondOn = 1;
    e.m_previewMode = kPreviewRotate;
    e.m_texPreview = 1;
    e.m_basePoint.flag = 1;
    e.m_snapPoint.flag = 1;
    e.m_snapMode = kSnapMid;
    e.m_prompt = "kept";
    e.m_lastCommand = "line";
    e.m_step = 4;
    e.m_commandActive = 1;
    e.m_dataWord = "x";
    e.Print("history");
    e.EndCommand();
    EXPECT_EQ(f.gripDragActive, 0);
    EXPECT_EQ(e.m_rubberBand.kind, 0);
    EXPECT_EQ(e.m_rubberBand.secondOn, 0);
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(e.m_step, 0);
    EXPECT_EQ(e.m_commandActive, 0);
    EXPECT_EQ(e.m_dataWord, "BlankCommand");
    EXPECT_EQ(e.m_previewMode, 0);
    EXPECT_EQ(e.m_texPreview, 0);
    EXPECT_EQ(e.m_basePoint.flag, 0);
    EXPECT_EQ(e.m_snapPoint.flag, 0);
    EXPECT_EQ(f.previewLines.GetCount() + f.previewTriangles.GetCount() + f.previewTexts.GetCount() +
                  f.previewGroups.AGroup.GetCount(),
              0u);
    // Every element state collapses to 1 or 2. In this setup 0x12340, 0x50000 and 0 give 1, while
    // 0x00F0 and 0x20 give 2.
    EXPECT_EQ(f.lines[0].state, 1);
    EXPECT_EQ(f.lines[1].state, 2);
    EXPECT_EQ(f.triangles[0].state, 1);
    EXPECT_EQ(f.texts[0].state, 1);
    EXPECT_EQ(f.groups.AGroup[0].state, 2);
    // Untouched: the selection, history, prompt text, last command, snap mode, ortho.
    EXPECT_EQ(f.selection.GetCount(), 2u);
    EXPECT_EQ(d.LastLine(), "history");
    EXPECT_EQ(e.m_prompt, "kept");
    EXPECT_EQ(e.m_lastCommand, "line");
    EXPECT_EQ(e.m_snapMode, kSnapMid);
    EXPECT_EQ(f.orthoMode, 1);
}

// At idle "clear" empties the history text and stays idle. It becomes the last command, so Enter
// clears the newly printed "again" as well.
TEST(Dispatcher, ClearEmptiesTheHistoryAndEnterRepeatsIt) {
    kvtest::Driver d;
    d.Word("nope");
    d.Word("clear");
    EXPECT_TRUE(d.Engine().GetValue().empty());
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    d.Engine().Print("again");
    d.Word("");
    EXPECT_TRUE(d.Engine().GetValue().empty());
}

// Each toggle rewrites the frame's displayFlags and copies them into every group's displayMask
// (here 1, then 2, then 15). The echo and m_lastCommand carry a leading apostrophe, and the word
// is accepted with or without it.
TEST(Dispatcher, DisplayTogglesLeaveTheEngineIdle) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.groups.AGroup.AddNew().displayMask = 1;
    d.Word("sln");
    EXPECT_EQ(f.displayFlags, 2);
    EXPECT_EQ(f.groups.AGroup[0].displayMask, 2);
    EXPECT_EQ(d.LastLine(), "'sln");
    d.Word("sln");
    EXPECT_EQ(f.displayFlags, 15);
    EXPECT_EQ(f.groups.AGroup[0].displayMask, 15);
    d.Word("'str");
    EXPECT_EQ(f.displayFlags, 13);
    EXPECT_EQ(d.LastLine(), "'str");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_dataWord, "BlankCommand");
    EXPECT_EQ(d.Engine().m_lastCommand, "'str");
}

// Each toggle, with or without the apostrophe, flips orthoMode and posts one EVT_CAD_TOGGLE_ORTHO
// event. That gives two events over the two words.
TEST(Dispatcher, OrthoAtIdleTogglesAndStaysIdle) {
    kvtest::Driver d;
    d.Word("ortho");
    EXPECT_EQ(d.Frame().orthoMode, 1);
    EXPECT_EQ(d.LastLine(), "'ortho");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_step, 0);
    d.Word("'ortho");
    EXPECT_EQ(d.Frame().orthoMode, 0);
    EXPECT_EQ(d.EventsOf(EVT_CAD_TOGGLE_ORTHO).size(), 2u);
}

// A fresh driver per case keeps LastLine empty unless a message is printed. Modes 1, 2 and 5 print
// a message, mode 3 prints none, and both the current and last snap mode take the new value.
TEST(Dispatcher, SetSnapModePrintsTheMode) {
    const struct {
        int mode;
        const char* message;
    } cases[] = {{1, "--Snap ON (endpoint)--"}, {2, "--Snap ON (midpoint)--"}, {5, "--Snap ON (nearest)--"}, {3, ""}};
    for (const auto& c : cases) {
        kvtest::Driver d;
        d.Engine().SetSnapMode(c.mode);
        EXPECT_EQ(d.Engine().m_snapMode, c.mode);
        EXPECT_EQ(d.Engine().m_lastSnapMode, c.mode);
        EXPECT_EQ(d.LastLine(), c.message);
    }
}

// CallAfter feeds the word while the modal loop is running. With a dialog registered in
// m_propertyDialogs, the dispatcher reports "Command not found" and never calls the handler.
TEST(Dispatcher, AModalPropertyDialogRefusesEveryWord) {
    kvtest::Driver d;
    ProbeCommand probe;
    auto* dialog = new wxDialog(&d.Engine(), wxID_ANY, "Properties");
    d.Engine().m_propertyDialogs[cmds::kTextDialog] = dialog;
    dialog->CallAfter([&] {
        d.Word("line");
        dialog->EndModal(0);
    });
    dialog->ShowModal();
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_EQ(d.LastLine(), "Command not found");
    // Clears the registration before Destroy, so the engine keeps no pointer to the destroyed
    // dialog.
    d.Engine().m_propertyDialogs[cmds::kTextDialog] = nullptr;
    dialog->Destroy();
}

}  // namespace
