// The text entry dialog: a multi-line field in which a text's content is typed
// with real line breaks and handed back in the stored form, where each line
// break is the two characters backslash and n.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class TextDiag : public wxDialog {
public:
    // text belongs to the caller and must outlive the dialog; it is read when the
    // dialog is shown and written only on OK.
    TextDiag(wxWindow* parent, wxWindowID id, const wxString& title, wxString* text);
    ~TextDiag() override = default;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxStaticText* label = nullptr;
    wxTextCtrl* editor = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};

// The stored form of a typed text: every line feed becomes backslash and n.
wxString WithStoredLineBreaks(const wxString& typed);

// Shows a new text entry dialog modally on the parent, through the modal seam,
// starting from text; true after OK, with text in the stored form. The dialog is
// destroyed before this returns.
bool EnterText(wxWindow* parent, const wxString& title, wxString& text);
