// The text entry dialog and the one call that shows it through the modal seam.
#include "dialogs/text_diag.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/valtext.h>

#include "dialogs/dialog_common.h"
#include "modal/dialog_placement.h"

wxBEGIN_EVENT_TABLE(TextDiag, wxDialog)
    EVT_BUTTON(wxID_OK, TextDiag::OnOK)
    EVT_BUTTON(wxID_CANCEL, TextDiag::OnCancel)
wxEND_EVENT_TABLE()

// Opens at the smallest size that holds everything; extra room goes to the field.
TextDiag::TextDiag(wxWindow* parent, wxWindowID id, const wxString& title, wxString* text)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(100, 30),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxSTAY_ON_TOP, "dialog") {
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    label = new wxStaticText(this, wxID_ANY, wxGetTranslation("Text"), wxDefaultPosition, wxDefaultSize, 0,
                             "staticText");
    // Long lines scroll sideways instead of wrapping.
    editor = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, 100),
                            wxTE_MULTILINE | wxHSCROLL, wxTextValidator(wxFILTER_NONE, text), "text");
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    mainSizer->Add(label, 0, wxALL, 5);
    mainSizer->Add(editor, 1, wxEXPAND | wxALL, 5);
    mainSizer->Add(buttonRow, 0, wxALL, 5);
    buttonRow->Add(okButton, 0, wxALL, 5);
    buttonRow->Add(cancelButton, 0, wxALL, 5);
    SetSizer(mainSizer);
    mainSizer->SetSizeHints(this);
}

wxString WithStoredLineBreaks(const wxString& typed) {
    wxString stored(typed);
    stored.Replace("\n", "\\n");
    return stored;
}

// The field shows the stored form for the moment before the transfer, which
// copies it into the caller's string.
void TextDiag::OnOK(wxCommandEvent&) {
    editor->ChangeValue(WithStoredLineBreaks(editor->GetValue()));
    TransferDataFromWindow();
    dialogs::EndWith(*this, 1);
}

void TextDiag::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

// The caller's string is copied into the field before the show, so a scripted
// answer that never runs the modal loop sees it too.
bool EnterText(wxWindow* parent, const wxString& title, wxString& text) {
    wxString edited(text);
    const placement::DialogOwner<TextDiag> dialog(new TextDiag(parent, wxID_ANY, title, &edited));
    dialog->TransferDataToWindow();
    const bool ok = dialogs::RunModal(*dialog) != 0;
    if (ok) text = edited;
    return ok;
}
