// The about box.
#include "dialogs/about_box.h"

#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/dialog_common.h"

namespace {

// The picture from the program path, with its mask colour transparent; an
// empty bitmap when the file is missing or unreadable.
wxBitmap LoadPicture() {
    const wxString path = dialogs::ProgramPathSetting() + "/images/kelva.png";
    wxLogNull quiet;
    wxImage image;
    if (!wxFileName::FileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxBitmap();
    image.SetMaskColour(230, 230, 230);
    return wxBitmap(image);
}

}  // namespace

// The notice is the program's own words and stays as written in every language.
wxString About::Notice() {
    return "Kelvaromesh 3.50"
           "\nhttps://kelvaromesh.example.org/"
           "\nCopyright (C) the Kelvaromesh developers. All rights reserved."
           "\n"
           "\nJPEG support: this software is based in part on the work of the Independent JPEG Group."
           "\nTIFF support: LibTIFF, Copyright (C) 1988-1997 Sam Leffler, Copyright (C) 1991-1997 Silicon Graphics, Inc.";
}

About::About(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* picture = new wxBitmapButton(this, wxID_ANY, LoadPicture(), wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                                       wxDefaultValidator, "button");
    okButton = new wxButton(this, wxID_OK, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    auto* text = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    text->SetLabelText(Notice());
    row->Add(picture, wxSizerFlags(0).Border(wxALL, 10).CentreVertical());
    row->Add(text, wxSizerFlags(0).Border(wxALL, 10).Centre());
    column->Add(row, wxSizerFlags(0).Expand().Border(wxALL, 10));
    column->Add(okButton, wxSizerFlags(0).Expand().Border(wxALL, 10));
    SetSizer(column);
    column->SetSizeHints(this);
    // The picture comes first and would take the keyboard: Enter, keypad Enter
    // and Space close the box on OK instead.
    okButton->SetDefault();
    okButton->SetFocus();
}

About::~About() = default;
