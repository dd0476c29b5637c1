// The real modal windows behind the modal seam.
#include "modal/modal_seam.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
// After msgdlg.h, which it builds on.
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "modal/dialog_placement.h"

namespace {
ModalSeam g_realSeam;
ModalSeam* g_seam = nullptr;
wxMenu* g_shownPopup = nullptr;
}  // namespace

wxMenu* ShownPopupMenu() { return g_shownPopup; }

ModalSeam& Modal() { return g_seam ? *g_seam : g_realSeam; }
void SetModalSeam(ModalSeam* seam) { g_seam = seam; }

namespace {

// The width, in characters, at which the toolkit's native box wraps its text.
constexpr int kWrapCharacters = 60;

// The label (one line of the message) broken at spaces where it grows wider
// than width; a word wider than that alone keeps a line of its own.
wxString WrappedLabel(const wxStaticText& text, int width) {
    wxString wrapped, row;
    for (const wxString& word : wxSplit(text.GetLabel(), ' ', '\0')) {
        const wxString longer = row.empty() ? word : row + ' ' + word;
        if (row.empty() || text.GetTextExtent(longer).x <= width) {
            row = longer;
            continue;
        }
        wrapped += row + '\n';
        row = word;
    }
    return wrapped + row;
}

// A message box laid out by the toolkit's own portable code rather than the
// native one, so that it is sized and placed as the program's dialogs are:
// wide enough for its caption in the title bar (a box of a few words was cut
// to "F... or" there), centred on its window. Its text wraps at words as the
// native box's does, so that a long message (a path and the system's reasons)
// stays whole on the screen.
class PlacedMessageBox : public wxGenericMessageDialog {
public:
    using wxGenericMessageDialog::wxGenericMessageDialog;
    int ShowModal() override {
        DoCreateMsgdialog();
        for (wxWindow* child : GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                text->SetLabel(WrappedLabel(*text, kWrapCharacters * GetCharWidth()));
        // Sized again: the box took its size from the text unwrapped.
        GetSizer()->SetSizeHints(this);
        placement::FitToContents(*this);
        placement::CentreOver(*this, GetParent());
        return wxMessageDialogBase::ShowModal();
    }
};

}  // namespace

// As wxMessageBox: the icon its buttons suggest unless one is given, and the
// answer as wxYES, wxNO, wxOK or wxCANCEL.
int ModalSeam::MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    if (!(style & wxICON_NONE) && !(style & wxICON_MASK))
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    PlacedMessageBox box(parent, message, caption, style);
    switch (box.ShowModal()) {
        case wxID_YES: return wxYES;
        case wxID_NO: return wxNO;
        case wxID_OK: return wxOK;
        default: return wxCANCEL;
    }
}

wxString ModalSeam::FilePath(wxWindow* parent, const wxString& message, const wxString& folder,
                             const wxString& file, const wxString& wildcard, long style) {
    wxFileDialog dialog(parent, message, folder, file, wildcard, style, wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString ModalSeam::DirPath(wxWindow* parent, const wxString& message, const wxString& folder) {
    // Only a folder that exists can be chosen; the dialog offers no new folder.
    wxDirDialog dialog(parent, message, folder, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

bool ModalSeam::Colour(wxWindow* parent, wxColour& colour) {
    wxColourData data;
    data.SetColour(colour);
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    colour = dialog.GetColourData().GetColour();
    return true;
}

int ModalSeam::ShowModal(wxDialog& dialog) { return dialog.ShowModal(); }

// The toolkit would log its own error box when no browser opens; the caller
// says so in one box of its own, so the toolkit stays quiet.
bool ModalSeam::OpenBrowser(const wxString& url) {
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(url);
}

int ModalSeam::PopupMenu(wxWindow* window, wxMenu& menu) {
    wxMenu* const outer = g_shownPopup;
    g_shownPopup = &menu;
    const int chosen = window->GetPopupMenuSelectionFromUser(menu);
    g_shownPopup = outer;
    return chosen;
}
