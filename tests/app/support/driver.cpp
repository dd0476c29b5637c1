// The script driver: the real main window with an event recorder pushed on it,
// and the calls tests use to feed input and read output.
#include "support/driver.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/tokenzr.h>

#include "engine/events.h"
#include "support/scripted_modal.h"
#include "support/wx_harness.h"

namespace kvtest {

namespace {
// Only the event types listed here are bound on the recorder; any other event passes through
// unrecorded.
const wxEventTypeTag<wxCommandEvent>* const kAllEvents[] = {
    &EVT_CAD_PRINT_LINE, &EVT_CAD_SET_MOUSE_MODE, &EVT_CAD_SET_PROMPT,   &EVT_CAD_ZOOM_FACTOR,
    &EVT_CAD_ZOOM_ALL,   &EVT_CAD_VIEW_WORD,      &EVT_CAD_STATUS_TEXT,  &EVT_CAD_REFRESH_VIEWS,
    &EVT_CAD_COMMAND_LINE, &EVT_CAD_FOCUS_INPUT,  &EVT_CAD_TOGGLE_ORTHO,
};
}  // namespace

// The recorder's handlers are bound before it is pushed, so it records from the first event on.
// The destroy binding notices a window that closes itself. History is cleared after construction
// so tests start with it empty, and the scripted modal answers are reset.
Driver::Driver()
    : frame_(new CadForm(nullptr, wxID_ANY, "Kelvaro", wxDefaultPosition, wxSize(500, 400),
                         wxDEFAULT_FRAME_STYLE | wxHSCROLL | wxVSCROLL)) {
    for (const auto* type : kAllEvents) recorder_.Bind(*type, &Driver::Record, this);
    frame_->PushEventHandler(&recorder_);
    frame_->Bind(wxEVT_DESTROY, &Driver::FrameDestroyed, this);
    ClearHistory();
    Script() = ScriptedModal();
}

// The destroy handler is unbound first so it does not run during this Destroy.
// PopEventHandler(false) leaves the recorder alive because it is a member. ProcessIdle lets the
// toolkit delete the window that Destroy scheduled.
Driver::~Driver() {
    if (frame_ != nullptr) {
        frame_->Unbind(wxEVT_DESTROY, &Driver::FrameDestroyed, this);
        frame_->PopEventHandler(false);
        frame_->Destroy();
        frame_ = nullptr;
    }
    wxTheApp->ProcessIdle();
}

// A window whose Destroy has been called but which is not yet deleted counts as closed.
bool Driver::Closed() const { return frame_ == nullptr || wxTheApp->IsScheduledForDestruction(frame_); }

// A window that quits is deleted while events are pumped: the recorder leaves
// it first, as a window must have no pushed handler when it goes.
void Driver::FrameDestroyed(wxWindowDestroyEvent& event) {
    // Skip lets the frame's own destroy handling run too; only the frame's own destroy event is
    // acted on.
    event.Skip();
    if (frame_ == nullptr || event.GetEventObject() != frame_) return;
    frame_->PopEventHandler(false);
    frame_ = nullptr;
}

void Driver::Record(wxCommandEvent& event) {
    events_.push_back({event.GetEventType(), event.GetString(), event.GetInt()});
    // Skip passes the event on to the frame after it is recorded.
    event.Skip();
}

void Driver::Type(const wxString& text) { frame_->commandInput->SetValue(text); }

void Driver::Enter() {
    // The input line's handler is called directly with an Enter event carrying the input line's
    // id.
    wxCommandEvent event(wxEVT_TEXT_ENTER, CadForm::kInputLineId);
    frame_->commandInput->OnTextEnter(event);
}
void SendMenu(CadForm& frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(&frame);
    // ProcessWindowEvent goes through the pushed recorder first, so events the menu handlers send
    // are recorded.
    frame.ProcessWindowEvent(command);
}

void Driver::Word(const wxString& word) { Engine().RunWord(word); }

void Driver::Point(double x, double y, double z) { Engine().SetCmdData({kInputAbsolute, x, y, z}, "setCmdData"); }

void Driver::Relative(double x, double y, double z) { Engine().SetCmdData({kInputRelative, x, y, z}, "setCmdData"); }

// A number travels in the first coordinate, with the other two at zero.
void Driver::Number(double value) { Engine().SetCmdData({kInputNumber, value, 0, 0}, "setCmdData"); }

void Driver::Pick(int kind, int index, int selected, double x, double y, double z) {
    Engine().SetSelData({kind, index, selected, x, y, z}, "setSelData");
}

void Driver::Grip(double x, double y, double z) {
    // The flag is 1 for a grip and 0 in CursorMove, where the pointer is not on a grip.
    Engine().m_basePoint = {{x, y, z}, 1};
    Engine().m_cursorPoint = {{x, y, z}, 1};
}

void Driver::CursorMove(double x, double y, double z) { Engine().m_cursorPoint = {{x, y, z}, 0}; }

void Driver::Esc() { frame_->OnCancel(*frame_->nullEvent); }

void Driver::RightButton() { Engine().RunWord("MouseRButton"); }

void Driver::ViewWord(const wxString& word) {
    wxCommandEvent event(EVT_CAD_VIEW_WORD, 0);
    event.SetString(word);
    // GetEventHandler returns the pushed recorder, so the word is recorded before it reaches the
    // frame's relay.
    frame_->GetEventHandler()->ProcessEvent(event);
}

std::vector<wxString> Driver::History() const {
    std::vector<wxString> lines;
    const wxString text = frame_->commands->GetValue();
    if (text.empty()) return lines;
    // Splits on every newline with no escape character, and part 0, the text before the first
    // break, is dropped. For example, "\nline\nCommand:" gives "line" and "Command:".
    const wxArrayString parts = wxSplit(text, '\n', '\0');
    for (size_t i = 1; i < parts.size(); ++i) lines.push_back(parts[i]);
    return lines;
}

std::vector<wxString> Driver::Tail(size_t n) const {
    const std::vector<wxString> lines = History();
    // n is clamped to the size: with 5 lines, Tail(2) gives the last two and Tail(9) gives all
    // five.
    return std::vector<wxString>(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end());
}

wxString Driver::LastLine() const {
    const std::vector<wxString> lines = History();
    // With no history this is an empty string.
    return lines.empty() ? wxString() : lines.back();
}

wxString Driver::Prompt() const { return frame_->promptLabel->GetLabel(); }

std::vector<RecordedEvent> Driver::EventsOf(wxEventType type) const {
    std::vector<RecordedEvent> out;
    // The events keep the order in which they were received.
    for (const RecordedEvent& e : events_)
        if (e.type == type) out.push_back(e);
    return out;
}

}  // namespace kvtest
