// Script driver for engine and command tests: a frame that stands in for the main
// window (it owns the document and the shared state under the main window's member
// names, relays the engine's events and records every event it receives), with
// calls that feed words, typed or picked input, picks, grips, cursor moves, Esc and
// the right button, and calls that read the history and the prompt.
//
//   kvtest::Driver d;            // engine idle, prompt "Command:"
//   d.Word("line");              // cmds::RunWord
//   d.Point(1, 2, 0);            // absolute point through cmds::SetCmdData
//   EXPECT_EQ(d.LastLine(), "line");
#pragma once

#include <wx/frame.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "engine/cmds.h"
#include "engine/input.h"

namespace kvtest {

// One event that reached the frame, with its payload.
struct RecordedEvent {
    wxEventType type;
    wxString text;
    int value;
};

// Stand-in for the main window: document, shared state and the relays.
class EngineFrame : public wxFrame {
public:
    EngineFrame();
    ~EngineFrame() override;

    cmds* commands = nullptr;
    wxStaticText* promptLabel = nullptr;
    int32_t mouseMode = kMouseSelect;
    int32_t orthoMode = 0;
    int32_t gripDragActive = 0;
    CadLineArray lines;
    CadTriangleArray triangles;
    GroupNameArray groupNames;
    GroupNameLinkArray groupNameLinks;
    Point3 originOffset{0, 0, 0};
    CadTextArray texts;
    CadGroupArray groups;
    CadGroupArray previewGroups;
    int32_t displayFlags = kShowAll;
    SelItemArray selection;
    CadLineArray previewLines;
    CadTriangleArray previewTriangles;
    CadTextArray previewTexts;
    Point3 currentColor{0.5, 0.5, 1.0};
    int32_t workPlane = kPlaneXY;
    int32_t ucsIconMode = kUcsOrigin;
    CmdInput pointInput;
    PickInput pickInput;
    double zoomFactor = 1.0;

    std::vector<RecordedEvent> events;

private:
    wxEvtHandler* recorder_ = nullptr;  // sees every event first, records it, passes it on
    void Record(wxCommandEvent& event);
    void OnPrintLine(wxCommandEvent& event);
    void OnSetMouseMode(wxCommandEvent& event);
    void OnSetPrompt(wxCommandEvent& event);
    void OnViewWord(wxCommandEvent& event);
    void OnToggleOrtho(wxCommandEvent& event);
};

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    EngineFrame& Frame() { return *frame_; }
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
    // A word sent by a viewport (EVT_CAD_VIEW_WORD), through the frame's relay.
    void ViewWord(const wxString& word);

    // History lines after the leading line break, oldest first.
    std::vector<wxString> History() const;
    wxString LastLine() const;
    wxString Prompt() const;
    // Events of one type received so far.
    std::vector<RecordedEvent> EventsOf(wxEventType type) const;
    void ClearEvents() { frame_->events.clear(); }
    void ClearHistory() { frame_->commands->ChangeValue(wxEmptyString); }

private:
    EngineFrame* frame_;
};

}  // namespace kvtest
