// The one seam through which every modal interaction passes (message boxes, file,
// colour and directory dialogs, custom modal dialogs, opening the browser): the
// program installs nothing and gets the real windows; tests install scripted answers.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/string.h>
#include <wx/window.h>

class ModalSeam {
public:
    virtual ~ModalSeam() = default;
    // wxMessageBox: returns wxYES, wxNO, wxOK or wxCANCEL.
    virtual int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent);
    // A file dialog; returns the chosen path, or an empty string when cancelled.
    virtual wxString FilePath(wxWindow* parent, const wxString& message, const wxString& folder,
                              const wxString& file, const wxString& wildcard, long style);
    // A directory dialog for an existing folder; empty when cancelled.
    virtual wxString DirPath(wxWindow* parent, const wxString& message, const wxString& folder);
    // A colour dialog starting at colour; true and the new colour on OK.
    virtual bool Colour(wxWindow* parent, wxColour& colour);
    // Shows a dialog of the program modally and returns its result.
    virtual int ShowModal(wxDialog& dialog);
    // Opens an address in the default browser; false when that failed.
    virtual bool OpenBrowser(const wxString& url);
    // Pops a menu up at the mouse over the window; the chosen id, or wxID_NONE.
    virtual int PopupMenu(wxWindow* window, wxMenu& menu);
};

// The popup menu that the real seam shows at the moment, or null.
wxMenu* ShownPopupMenu();

// The seam in force (the real one unless a test installed another; not owned).
ModalSeam& Modal();
void SetModalSeam(ModalSeam* seam);
