// The about box: the product picture beside the program's name, version and
// notices, and an OK button across the bottom.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>

class About : public wxDialog {
public:
    // Builds the dialog without showing it; a missing picture leaves the picture
    // button empty.
    About(wxWindow* parent, wxWindowID id, const wxString& title);
    ~About() override;

    // The text beside the picture; its first line is the name and the version.
    static wxString Notice();

    wxButton* okButton = nullptr;
};
