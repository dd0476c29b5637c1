// The command input line: a space ends a piece just like Enter.
#include "mainwin/edit_cmd.h"

#include <wx/accel.h>

#include "engine/cmds.h"
#include "engine/events.h"
#include "engine/point_entry.h"

namespace {
constexpr int kInputLineId = 74;
constexpr int kCancelCommandId = 68;
constexpr int kEraseCommandId = 46;
// The line's own id for the Delete key; nothing else binds it.
constexpr int kDeleteKeyId = 76;
}  // namespace

wxBEGIN_EVENT_TABLE(EditCmd, wxTextCtrl)
    EVT_TEXT(kInputLineId, EditCmd::OnText)
    EVT_TEXT_ENTER(kInputLineId, EditCmd::OnTextEnter)
    EVT_MENU(kDeleteKeyId, EditCmd::OnDeleteKey)
wxEND_EVENT_TABLE()

// The line's own keys are found before the main window's: Esc cancels the
// command, Delete is the line's while it holds text.
EditCmd::EditCmd(wxWindow* parent, wxWindowID id, const wxString& text)
    : wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER) {
    SetBackgroundColour(wxColour(170, 170, 255));
    const wxAcceleratorEntry keys[] = {{wxACCEL_NORMAL, WXK_ESCAPE, kCancelCommandId},
                                       {wxACCEL_NORMAL, WXK_DELETE, kDeleteKeyId}};
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
}

// With text in the line, Delete edits it: the key's command is left unhandled,
// so the key goes on to the text control itself. On an empty line it erases the
// selection, as the main window's Delete does.
void EditCmd::OnDeleteKey(wxCommandEvent& event) {
    if (!IsEmpty()) {
        event.Skip();
        return;
    }
    wxCommandEvent erase(wxEVT_MENU, kEraseCommandId);
    erase.SetEventObject(this);
    ProcessWindowEvent(erase);
}

EditCmd::~EditCmd() = default;

// Each piece clears the line once handled, which re-enters here with an empty
// text; the pieces are cut from a copy first, so that is harmless.
void EditCmd::OnText(wxCommandEvent&) {
    Relay([this] {
        const std::string typed = GetValue().utf8_string();
        for (const std::string& piece : pointentry::SpacePieces(typed))
            cadevents::SendToParent(this, EVT_CAD_COMMAND_LINE, wxString::FromUTF8(piece));
    });
}

void EditCmd::OnTextEnter(wxCommandEvent&) {
    Relay([this] { cadevents::SendToParent(this, EVT_CAD_COMMAND_LINE, GetValue()); });
}

// The relay is a step of the running command, or starts one: running out of
// memory before the main window has the piece ends the command as the
// dispatcher ends it, and the line is cleared of what could not be read.
void EditCmd::Relay(const std::function<void()>& relay) {
    if (engine == nullptr) {
        relay();
        return;
    }
    engine->RunCommandStep(relay, [this] {
        ChangeValue(wxEmptyString);
        return cmds::Tr("the typed input");
    });
}
