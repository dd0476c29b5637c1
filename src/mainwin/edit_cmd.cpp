// The command input line: a space ends a piece just like Enter.
#include "mainwin/edit_cmd.h"

#include <wx/accel.h>

#include "engine/events.h"
#include "engine/point_entry.h"

namespace {
constexpr int kInputLineId = 74;
constexpr int kCancelCommandId = 68;
}  // namespace

wxBEGIN_EVENT_TABLE(EditCmd, wxTextCtrl)
    EVT_TEXT(kInputLineId, EditCmd::OnText)
    EVT_TEXT_ENTER(kInputLineId, EditCmd::OnTextEnter)
wxEND_EVENT_TABLE()

EditCmd::EditCmd(wxWindow* parent, wxWindowID id, const wxString& text)
    : wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER) {
    SetBackgroundColour(wxColour(170, 170, 255));
    wxAcceleratorEntry escape(wxACCEL_NORMAL, WXK_ESCAPE, kCancelCommandId);
    SetAcceleratorTable(wxAcceleratorTable(1, &escape));
}

EditCmd::~EditCmd() = default;

// Each piece clears the line once handled, which re-enters here with an empty
// text; the pieces are cut from a copy first, so that is harmless.
void EditCmd::OnText(wxCommandEvent&) {
    const std::string typed = GetValue().utf8_string();
    for (const std::string& piece : pointentry::SpacePieces(typed))
        cadevents::SendToParent(this, EVT_CAD_COMMAND_LINE, wxString::FromUTF8(piece));
}

void EditCmd::OnTextEnter(wxCommandEvent&) { cadevents::SendToParent(this, EVT_CAD_COMMAND_LINE, GetValue()); }
