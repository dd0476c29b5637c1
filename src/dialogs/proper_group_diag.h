// The group property dialog: one group's counts, show flags, common texture,
// a colour for all its entities, its id and its name, with the texture
// selector, the colour dialog and the name picker behind some of its cells.
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>

#include <cstdint>

#include "dialogs/property_grid.h"
#include "model/group.h"

class ProperGroupDiag : public wxDialog {
public:
    // The cells the properties command reads back.
    enum { kTextureRow = 6, kColorRow = 7, kIdRow = 8, kNameRow = 9, kShowCol = 2 };

    ProperGroupDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxArrayString* textures,
                    const GroupNameArray* groupNames, const GroupNameLinkArray* groupNameLinks);
    ~ProperGroupDiag() override;

    // Fills the grid from one group; the swatch goes back to black and the name
    // to the group's link (none: index 0 and an empty name).
    void SetGroup(const CadGroup& group);

    void OnOK(wxCommandEvent& event);
    // Ends with 0 and forgets a colour chosen in this showing.
    void OnCancel(wxCommandEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    // An edit the user ended in a cell's editor: the cell is set.
    void OnCellChanged(wxGridEvent& event);

    wxGrid* grid = nullptr;
    // The cells the user set since the last fill.
    propgrid::EditedCells edited;
    CellColor* color = nullptr;
    int32_t colorChanged = 0;
    int32_t nameIndex = 0;
    const wxArrayString* textures = nullptr;
    const GroupNameArray* groupNames = nullptr;
    const GroupNameLinkArray* groupNameLinks = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    // The kinds a group shows, by row of the show column, with their display bit.
    struct ShowRow {
        int row;
        int32_t bit;
    };
    static const ShowRow kShowRows[3];

    // The cell texts the fill writes: the triangles' common texture id ("<>"
    // when they differ, 0 without any) and a show flag ("1" or "0").
    static wxString TextureText(const CadGroup& group);
    static wxString ShowText(const CadGroup& group, int32_t bit);
    // The name of a table entry; empty for an index the table does not hold.
    wxString NameAt(int index) const;

private:
    wxDECLARE_EVENT_TABLE();
};
