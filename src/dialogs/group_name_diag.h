// The group-name dialogs: GroupNameDiag edits the table of group names (entry 0
// stays the empty "no name") and keeps the links from group ids in line with
// it; ListGName picks one entry of the table.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/listbox.h>

#include <vector>

#include "model/group.h"

class GroupNameRows;

class GroupNameDiag : public wxDialog {
public:
    enum { kAddId = 99, kDeleteId = 100 };

    // names and links belong to the caller; they change only in OnOK.
    GroupNameDiag(wxWindow* parent, wxWindowID id, const wxString& title, GroupNameArray* names,
                  GroupNameLinkArray* links);
    ~GroupNameDiag() override;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnCellLeftClick(wxGridEvent& event);

    wxGrid* grid = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxButton* addButton = nullptr;
    wxButton* deleteButton = nullptr;
    GroupNameArray* names = nullptr;
    GroupNameLinkArray* links = nullptr;
    // Links that name entries of the same table from elsewhere (an import
    // waiting to be placed names its groups so); OK keeps them in line too.
    GroupNameLinkArray* otherLinks = nullptr;

private:
    // Sizes the columns to the texts they hold.
    void SizeColumns();
    void OnCellChanged(wxGridEvent& event);

    // The grid's rows, owned by the grid: what each cell holds and the table
    // entry each row stands for, so that OK can tell where every old entry went.
    GroupNameRows* rows_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class ListGName : public wxDialog {
public:
    ListGName(wxWindow* parent, wxWindowID id, const wxString& title, const GroupNameArray* names);
    ~ListGName() override;

    // Ends with the selected line + 1, or 0 without a selection.
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxListBox* list = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};

namespace groupnames {

// Shows a name picker through the modal seam and destroys it: the chosen
// entry's index + 1, or 0 when nothing was chosen.
int PickName(wxWindow* parent, const wxString& title, const GroupNameArray* names);

// The links after an edit of the table, made apart from the old ones: kept[i]
// is the new index of old entry i, or -1 for an entry that went. A link to a
// gone entry, or to no entry of the old table, is dropped; the others take
// their entry's new index, in their order.
GroupNameLinkArray Relinked(const GroupNameLinkArray& old, const std::vector<int>& kept);

}  // namespace groupnames
