// The MD2 frame dialog: a check box, a label and the number field over the OK
// button in a three-row grid.
#include "dialogs/sel_frame.h"

#include "dialogs/dialog_common.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/valtext.h>

wxBEGIN_EVENT_TABLE(SelFrame, wxDialog)
    EVT_BUTTON(wxID_OK, SelFrame::OnOK)
    EVT_CLOSE(SelFrame::OnClose)
    EVT_CHAR_HOOK(SelFrame::OnCharHook)
wxEND_EVENT_TABLE()

SelFrame::SelFrame(wxWindow* parent, wxWindowID id, const wxString& title, wxString* frameNumber)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
    frameField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_NUMERIC, frameNumber), "text");
    frameLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("Num. of frame"), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticText");
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    invertNormals = new wxCheckBox(this, wxID_ANY, wxGetTranslation("Invert Normals"), wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, "check");

    // The dialog owns the grid before a window joins it: a dialog whose
    // building runs out of memory lets the grid go with its windows, each of
    // which tells the grid it leaves while the grid still stands.
    auto* grid = new wxGridSizer(3, 2, 5, 5);
    SetSizer(grid);
    grid->Add(invertNormals, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    grid->AddStretchSpacer(1);
    grid->Add(frameLabel, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
    grid->AddStretchSpacer(1);
    grid->Add(frameField, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);
    grid->Add(okButton, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);
    grid->SetSizeHints(this);
    SetEscapeId(wxID_NONE);
    TransferDataToWindow();
}

void SelFrame::OnOK(wxCommandEvent&) {
    TransferDataFromWindow();
    dialogs::EndWith(*this, 1);
}

void SelFrame::OnClose(wxCloseEvent&) { dialogs::EndWith(*this, wxID_CANCEL); }

void SelFrame::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) dialogs::EndWith(*this, wxID_CANCEL);
    else event.Skip();
}
