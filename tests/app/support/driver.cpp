// The engine test driver: a stand-in main window with the relays of the engine's
// events, and the calls tests use to feed input and read output.
#include "support/driver.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>

#include "engine/events.h"
#include "support/wx_harness.h"

namespace kvtest {

namespace {
const wxEventTypeTag<wxCommandEvent>* const kAllEvents[] = {
    &EVT_CAD_PRINT_LINE, &EVT_CAD_SET_MOUSE_MODE, &EVT_CAD_SET_PROMPT,   &EVT_CAD_ZOOM_FACTOR,
    &EVT_CAD_ZOOM_ALL,   &EVT_CAD_VIEW_WORD,      &EVT_CAD_STATUS_TEXT,  &EVT_CAD_REFRESH_VIEWS,
    &EVT_CAD_COMMAND_LINE, &EVT_CAD_FOCUS_INPUT,  &EVT_CAD_TOGGLE_ORTHO,
};
}  // namespace

EngineFrame::EngineFrame() : wxFrame(nullptr, wxID_ANY, "engine test", wxDefaultPosition, wxSize(400, 300)) {
    groupNames.AddNew();
    auto* panel = new wxPanel(this);
    commands = new cmds(panel, 75, wxEmptyString, &groupNames, &groupNameLinks);
    commands->SetDocument(&groups, &previewGroups, &lines, &triangles, &texts, &previewLines, &previewTriangles,
                          &previewTexts, &selection, &displayFlags, &mouseMode);
    commands->m_drawColour = &currentColor;
    commands->m_ucsIconMode = &ucsIconMode;
    commands->m_workPlane = &workPlane;
    commands->m_gripDragActive = &gripDragActive;
    commands->m_ortho = &orthoMode;
    commands->m_zoomFactor = &zoomFactor;
    commands->m_originOffset = &originOffset;
    promptLabel = new wxStaticText(panel, wxID_ANY, cmds::Tr("Command:"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(commands, 1, wxEXPAND);
    column->Add(promptLabel, 0);
    panel->SetSizer(column);

    recorder_ = new wxEvtHandler();
    for (const auto* type : kAllEvents) recorder_->Bind(*type, &EngineFrame::Record, this);
    PushEventHandler(recorder_);
    Bind(EVT_CAD_PRINT_LINE, &EngineFrame::OnPrintLine, this);
    Bind(EVT_CAD_SET_MOUSE_MODE, &EngineFrame::OnSetMouseMode, this);
    Bind(EVT_CAD_SET_PROMPT, &EngineFrame::OnSetPrompt, this);
    Bind(EVT_CAD_VIEW_WORD, &EngineFrame::OnViewWord, this);
    Bind(EVT_CAD_TOGGLE_ORTHO, &EngineFrame::OnToggleOrtho, this);
}

// The windows that point into the document go first.
EngineFrame::~EngineFrame() {
    PopEventHandler(true);
    DestroyChildren();
}

void EngineFrame::Record(wxCommandEvent& event) {
    events.push_back({event.GetEventType(), event.GetString(), event.GetInt()});
    event.Skip();
}

void EngineFrame::OnPrintLine(wxCommandEvent& event) { commands->Print(event.GetString()); }
void EngineFrame::OnSetMouseMode(wxCommandEvent& event) { mouseMode = event.GetInt(); }
void EngineFrame::OnSetPrompt(wxCommandEvent& event) { promptLabel->SetLabel(event.GetString()); }

void EngineFrame::OnViewWord(wxCommandEvent& event) {
    const wxString word = event.GetString();
    if (word == "setCmdData") commands->SetCmdData(pointInput, word);
    else if (word == "setSelData") commands->SetSelData(pickInput, word);
    else commands->RunWord(word);
}

void EngineFrame::OnToggleOrtho(wxCommandEvent&) {
    orthoMode = orthoMode == 0 ? 1 : 0;
    commands->Print(cmds::Tr("'ortho"));
}

Driver::Driver() : frame_(new EngineFrame()) {}

Driver::~Driver() {
    frame_->Destroy();
    wxTheApp->ProcessIdle();
}

void Driver::Word(const wxString& word) { Engine().RunWord(word); }

void Driver::Point(double x, double y, double z) { Engine().SetCmdData({kInputAbsolute, x, y, z}, "setCmdData"); }

void Driver::Relative(double x, double y, double z) { Engine().SetCmdData({kInputRelative, x, y, z}, "setCmdData"); }

void Driver::Number(double value) { Engine().SetCmdData({kInputNumber, value, 0, 0}, "setCmdData"); }

void Driver::Pick(int kind, int index, int selected, double x, double y, double z) {
    Engine().SetSelData({kind, index, selected, x, y, z}, "setSelData");
}

void Driver::Grip(double x, double y, double z) {
    Engine().m_basePoint = {{x, y, z}, 1};
    Engine().m_cursorPoint = {{x, y, z}, 1};
}

void Driver::CursorMove(double x, double y, double z) { Engine().m_cursorPoint = {{x, y, z}, 0}; }

void Driver::Esc() { Engine().RunWord(cmds::Tr("**Cancel**")); }

void Driver::RightButton() { Engine().RunWord("MouseRButton"); }

void Driver::ViewWord(const wxString& word) {
    wxCommandEvent event(EVT_CAD_VIEW_WORD, 0);
    event.SetString(word);
    frame_->GetEventHandler()->ProcessEvent(event);
}

std::vector<wxString> Driver::History() const {
    std::vector<wxString> lines;
    const wxString text = frame_->commands->GetValue();
    if (text.empty()) return lines;
    const wxArrayString parts = wxSplit(text, '\n', '\0');
    for (size_t i = 1; i < parts.size(); ++i) lines.push_back(parts[i]);
    return lines;
}

wxString Driver::LastLine() const {
    const std::vector<wxString> lines = History();
    return lines.empty() ? wxString() : lines.back();
}

wxString Driver::Prompt() const { return frame_->promptLabel->GetLabel(); }

std::vector<RecordedEvent> Driver::EventsOf(wxEventType type) const {
    std::vector<RecordedEvent> out;
    for (const RecordedEvent& e : frame_->events)
        if (e.type == type) out.push_back(e);
    return out;
}

}  // namespace kvtest
