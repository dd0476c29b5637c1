// The texture dialogs: TexForm edits a copy of the document's texture list
// (thumbnails, Add, Remove, Change, files added from the model's folder, the
// entries kept elsewhere marked), and TexFormSel picks one texture id by its
// thumbnail ("#0" for no texture).
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <cstdint>
#include <vector>

#include "dialogs/texture_items.h"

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
    // holds the new list: an entry whose file is not in the folder names the
    // file of its name there when that file holds the same picture (or the
    // entry's own cannot be read), and stays as it was otherwise (and for a
    // model that has no folder yet), so that OK changes no picture the drawing
    // shows.
    wxArrayString files;
    // What OK did with each entry whose file was not in the folder, one
    // history line each, in list order; empty before OK.
    std::vector<wxString> outsideLines;
    // Per entry of files, the number (from 1) of the source entry it stands
    // for, so its triangles follow it; 0 for an added entry. Change keeps the
    // number: the triangles stay on the entry whatever file it names.
    std::vector<int32_t> from;
    // Per source entry, how many triangles stand on it; removing an entry
    // that triangles stand on asks first. Empty when the caller counts none.
    std::vector<long long> uses;

    // from as it stands for files; entries set from outside (files replaced
    // whole) stand for the source entry at their own place.
    std::vector<int32_t> Origins() const;
    wxListCtrl* list = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxButton* addButton = nullptr;
    wxButton* removeButton = nullptr;
    wxButton* changeButton = nullptr;
    // Under the list while an item is marked as kept outside the folder: says
    // what the mark means and what OK does with such an entry.
    wxStaticText* outsideNote = nullptr;
    wxString directory;
    // Owned by the list; each thumbnail is read when it comes into view.
    textureitems::ThumbnailList* thumbnails = nullptr;
    // The entries whose files were missing or held no picture of a known kind
    // when the dialog was built; whoever shows the dialog says so first
    // (ReportUnreadable).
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
    // Gives the items from first on the numbers and thumbnails of their
    // places again; the ones before it keep theirs.
    void Renumber(size_t first);
    // Selects the item, makes it the one the keys move from, and scrolls the
    // list only as far as it takes to show it.
    void SelectAndShow(long item);
    // The list places all its items again, measuring every label, when an
    // item goes or comes while the item it holds as current is selected or
    // has the focus: an edit takes both off the item first (and marks its
    // own item afterwards).
    void ClearMarks(long item);
    // True when entry i lies outside the model's folder (a model without a
    // folder marks nothing).
    bool Outside(size_t i) const;
    // "#n-name", with the mark of an entry outside the folder.
    wxString ItemLabel(size_t i) const;
    // Shows the note while some entry is outside the folder.
    void ShowOutsideNote();
    // Whether the entry at this place may go: true unless triangles stand on
    // its picture and the user, asked, keeps it.
    bool MayRemove(size_t at);

    // How many entries lie outside the model's folder, kept with each edit so
    // that an edit does not look at every entry.
    size_t outsideCount_ = 0;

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
    // Owned by the list; each thumbnail is read when it comes into view.
    textureitems::ThumbnailList* thumbnails = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};

namespace texdialogs {

// Shows a texture selector through the modal seam and destroys it: the result
// is the chosen texture id + 1, or 0 when nothing was chosen (Cancel, or OK
// with no item selected).
int ChooseTexture(wxWindow* parent, const wxString& title, const wxArrayString* textures, int currentId);

// What the texture list editor ended with: the new entries, for each the
// number of the old entry it stands for (TexForm::from), and the lines that
// say what became of the entries kept outside the model's folder
// (TexForm::outsideLines).
struct TextureListEdit {
    wxArrayString files;
    std::vector<int32_t> from;
    std::vector<wxString> outside;
};

// Shows the texture list editor through the modal seam, started from the list
// current (uses: the triangles on each entry) and the folder, and destroys it:
// true on OK, with result holding the new entries.
bool EditTextureFiles(wxWindow* parent, const wxString& title, const wxArrayString& current,
                      const std::vector<long long>& uses, const wxString& folder, TextureListEdit& result);

}  // namespace texdialogs
