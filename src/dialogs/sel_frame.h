// The small dialog of File > Insert > MD2 that asks for the frame number to
// read and whether the normals are to be inverted.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class SelFrame : public wxDialog {
public:
    // frameNumber: the caller's string, shown in the field and written by OK.
    SelFrame(wxWindow* parent, wxWindowID id, const wxString& title, wxString* frameNumber);

    // Copies the field into the caller's string and ends the dialog with 1.
    void OnOK(wxCommandEvent& event);
    // Escape and the close box end the dialog with wxID_CANCEL and leave the
    // caller's string alone (with no Cancel button the toolkit would press OK).
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxTextCtrl* frameField = nullptr;
    wxStaticText* frameLabel = nullptr;
    wxButton* okButton = nullptr;
    wxCheckBox* invertNormals = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
