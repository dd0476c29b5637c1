// The texture dialogs: TexForm edits a copy of the document's texture list
// (thumbnails, Add, Remove, Change, all files in the model's folder), and
// TexFormSel picks one texture id by its thumbnail ("#0" for no texture).
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

class TexForm : public wxDialog {
public:
    enum { kAddId = 90, kRemoveId = 91, kChangeId = 92 };

    // source: the texture list to start from (read here only); directory: the
    // folder of the model file, empty while the model has none.
    TexForm(wxWindow* parent, wxWindowID id, const wxString& title, const wxArrayString* source,
            const wxString& directory);
    ~TexForm() override;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnChange(wxCommandEvent& event);

    const wxArrayString* source = nullptr;
    // The working copy: entry i belongs to item i and thumbnail i. After OK it
    // holds the new list, each entry in the folder (or as it was, for a model
    // that has no folder yet).
    wxArrayString files;
    wxListCtrl* list = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxButton* addButton = nullptr;
    wxButton* removeButton = nullptr;
    wxButton* changeButton = nullptr;
    wxString directory;
    wxImageList* thumbnails = nullptr;  // owned by the list
    // The entries whose pictures could not be read when the dialog was built;
    // whoever shows the dialog says so first (ReportUnreadable).
    wxArrayString unreadable;

    // One message box naming each file of the list, with parent as its parent;
    // nothing for an empty list.
    static void ReportUnreadable(wxWindow* parent, const wxArrayString& files);

private:
    // The chosen file when it lies in the directory; empty after a cancelled
    // dialog or a refused file (the refusal is shown).
    wxString AskFileInDirectory();
    // The thumbnail of a file the user has just chosen; a picture that cannot
    // be read is said at once.
    wxBitmap ChosenThumbnail(const wxString& path);
    void FillItems();

    wxDECLARE_EVENT_TABLE();
};

class TexFormSel : public wxDialog {
public:
    // currentId: the texture id the caller holds (0 for none); its item is
    // selected when the list has one.
    TexFormSel(wxWindow* parent, wxWindowID id, const wxString& title, const wxArrayString* textures,
               int currentId);
    ~TexFormSel() override;

    // Ends with the selected item's texture id + 1, or with the current id + 1
    // when nothing is selected.
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    int32_t selectedId = 0;
    const wxArrayString* textures = nullptr;
    wxListCtrl* list = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxImageList* thumbnails = nullptr;  // owned by the list

private:
    wxDECLARE_EVENT_TABLE();
};

namespace texdialogs {

// Shows a texture selector through the modal seam and destroys it: the result
// is the chosen texture id + 1, or 0 when nothing was chosen (Cancel, or OK
// with no item selected).
int ChooseTexture(wxWindow* parent, const wxString& title, const wxArrayString* textures, int currentId);

// Shows the texture list editor through the modal seam, started from the list
// current and the folder, and destroys it: true on OK, with result holding the
// new entries.
bool EditTextureFiles(wxWindow* parent, const wxString& title, const wxArrayString& current, const wxString& folder,
                      wxArrayString& result);

}  // namespace texdialogs
