// The command input line: cuts typed text into pieces at spaces and at Enter and
// sends each piece to the main window as EVT_CAD_COMMAND_LINE.
#pragma once

#include <wx/textctrl.h>

#include <functional>

class cmds;

class EditCmd : public wxTextCtrl {
public:
    EditCmd(wxWindow* parent, wxWindowID id, const wxString& text);
    ~EditCmd() override;

    void OnText(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnDeleteKey(wxCommandEvent& event);

    // The engine whose guard the relay runs under; set by the main window.
    cmds* engine = nullptr;

private:
    void Relay(const std::function<void()>& relay);

    wxDECLARE_EVENT_TABLE();
};
