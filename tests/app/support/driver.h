// Script driver for engine and command tests: builds the real main window (program
// path from the test configuration, the assembled data tree), records every custom
// event that reaches it, and offers calls that feed words, typed text, typed or
// picked input, picks, grips, cursor moves, Esc and the right button, and calls that
// read the history and the prompt. History and events start empty.
//
//   kvtest::Driver d;            // engine idle, prompt "Command:"
//   d.Word("line");              // cmds::RunWord
//   d.Point(1, 2, 0);            // absolute point through cmds::SetCmdData
//   EXPECT_EQ(d.LastLine(), "line");
#pragma once


#include <string>
#include <vector>

#include "engine/cmds.h"
#include "engine/input.h"
#include "mainwin/cad_form.h"

namespace kvtest {

// One event that reached the frame, with its payload.
struct RecordedEvent {
    wxEventType type;
    wxString text;
    int value;
};

// A menu, toolbar or accelerator item chosen: its command event reaches the frame.
void SendMenu(CadForm& frame, int id);

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    CadForm& Frame() { return *frame_; }
    // True once the main window closed itself (it asked to be destroyed, or is
    // gone); Frame() must not be used after the window is gone.
    bool Closed() const;
    cmds& Engine() { return *frame_->commands; }

    void Word(const wxString& word);
    void Point(double x, double y, double z);
    void Relative(double x, double y, double z);
    void Number(double value);
    void Pick(int kind, int index, int selected, double x = 0, double y = 0, double z = 0);
    // A click on a hot grip: the engine's base point is set there.
    void Grip(double x, double y, double z);
    // The pointer moved to this point of the working plane (not on a grip).
    void CursorMove(double x, double y, double z);
    void Esc();
    void RightButton();
    // Text typed into the input line (each space sends a piece), and Enter.
    void Type(const wxString& text);
    void Enter();
    // A word sent by a viewport (EVT_CAD_VIEW_WORD), through the frame's relay.
    void ViewWord(const wxString& word);
    void Menu(int id) { SendMenu(*frame_, id); }

    // History lines after the leading line break, oldest first.
    std::vector<wxString> History() const;
    // The last n history lines (all of them when there are fewer), oldest first.
    std::vector<wxString> Tail(size_t n) const;
    wxString LastLine() const;
    wxString Prompt() const;
    // Events of one type received so far.
    std::vector<RecordedEvent> EventsOf(wxEventType type) const;
    void ClearEvents() { events_.clear(); }
    void ClearHistory() { frame_->commands->ChangeValue(wxEmptyString); }

private:
    void Record(wxCommandEvent& event);
    void FrameDestroyed(wxWindowDestroyEvent& event);

    CadForm* frame_;
    wxEvtHandler recorder_;  // pushed on the frame: sees every event first, records it, passes it on
    std::vector<RecordedEvent> events_;
};

}  // namespace kvtest
