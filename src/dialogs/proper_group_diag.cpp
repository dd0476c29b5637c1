// The group property dialog: its grid, its fill and the dialogs its cells open.
#include "dialogs/proper_group_diag.h"

#include <wx/intl.h>

#include "dialogs/dialog_common.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/tex_form.h"

// Each button goes to OK or Cancel, and each left click and each ended cell edit goes to the grid
// handlers below.
wxBEGIN_EVENT_TABLE(ProperGroupDiag, wxDialog)
    EVT_BUTTON(wxID_OK, ProperGroupDiag::OnOK)
    EVT_BUTTON(wxID_CANCEL, ProperGroupDiag::OnCancel)
    EVT_GRID_CELL_LEFT_CLICK(ProperGroupDiag::OnCellLeftClick)
    EVT_GRID_CELL_CHANGED(ProperGroupDiag::OnCellChanged)
wxEND_EVENT_TABLE()

const ProperGroupDiag::ShowRow ProperGroupDiag::kShowRows[3] = {{1, kShowLines}, {2, kShowTriangles}, {3, kShowTexts}};

// Each triangle's texture index is compared with the first one's: indices 2, 2, 5 give "<>", 2, 2
// give "2", and a group without triangles gives "0".
wxString ProperGroupDiag::TextureText(const CadGroup& group) {
    const CadTriangleArray& triangles = group.triangles;
    if (triangles.GetCount() == 0) return "0";
    const int32_t first = triangles[0].textureIndex;
    for (size_t i = 1; i < triangles.GetCount(); ++i)
        if (triangles[i].textureIndex != first) return "<>";
    return propgrid::Int(first);
}

// Tests one bit of the group's display mask: with a mask of binary 101, bit 100 gives "1" and bit
// 010 gives "0".
wxString ProperGroupDiag::ShowText(const CadGroup& group, int32_t bit) { return (group.displayMask & bit) ? "1" : "0"; }

ProperGroupDiag::ProperGroupDiag(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxArrayString* textureList, const GroupNameArray* names,
                                 const GroupNameLinkArray* links)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, propgrid::kDialogStyle, "dialog"),
      textures(textureList) {
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    // After ColourCell installs it as the cell's renderer, the grid holds it, and the defaulted
    // destructor does not delete it.
    color = new CellColor;
    groupNames = names;
    groupNameLinks = links;
    // Black is the swatch's start colour, the same colour SetGroup resets it to, because the
    // group's own colour is never read into it.
    color->SetColor(0, 0, 0);
    // Rows 1 to 5 hold counts, rows 6 to 9 hold the settable values, and column 2 holds the show
    // flags of rows 1 to 3.
    grid = propgrid::MakeGrid(this, 10, 3);
    grid->SetReadOnly(0, 0);
    grid->SetReadOnly(0, 1);
    propgrid::AxisLabel(*grid, 1, 0, wxGetTranslation("Lines"));
    propgrid::AxisLabel(*grid, 2, 0, wxGetTranslation("Triangles"));
    propgrid::AxisLabel(*grid, 3, 0, wxGetTranslation("Text"));
    // Row 4 has no count and serves as a gap between text and snaplines.
    propgrid::AxisLabel(*grid, 4, 0, wxEmptyString);
    propgrid::AxisLabel(*grid, 5, 0, wxGetTranslation("Snaplines"));
    propgrid::HeadLabel(*grid, kTextureRow, 0, wxGetTranslation("Set Texture"));
    propgrid::HeadLabel(*grid, kColorRow, 0, wxGetTranslation("Set Color"));
    propgrid::HeadLabel(*grid, kIdRow, 0, wxGetTranslation("Group id"));
    propgrid::HeadLabel(*grid, kNameRow, 0, wxGetTranslation("Group name"));
    propgrid::HeadLabel(*grid, 0, kShowCol, wxGetTranslation("Show"));
    grid->SetCellAlignment(0, kShowCol, wxALIGN_LEFT, wxALIGN_CENTRE);
    // The counts only report the group, so their cells cannot be edited.
    for (int row = 1; row <= 5; ++row) grid->SetReadOnly(row, 1);
    grid->SetCellValue(kTextureRow, 1, "<>");
    propgrid::ColourCell(*grid, kColorRow, 1, "Color", color);
    // The boolean renderer draws "1" as a tick. The cells are read-only, so no editor opens, and
    // only the click handler toggles them.
    for (const ShowRow& show : kShowRows) {
        grid->SetCellValue(show.row, kShowCol, "0");
        grid->SetCellRenderer(show.row, kShowCol, new wxGridCellBoolRenderer);
        grid->SetReadOnly(show.row, kShowCol);
    }
    // Rows 5 to 9 of the show column carry no flag and stay locked.
    for (int row = 5; row <= 9; ++row) grid->SetReadOnly(row, kShowCol);
    grid->SetColSize(0, 100);
    grid->SetColSize(2, 50);
    propgrid::LayOut(*this, *grid, *okButton, *cancelButton, wxDefaultSize, wxSize(150, 200), wxSize(300, 280));
}

ProperGroupDiag::~ProperGroupDiag() = default;

wxString ProperGroupDiag::NameAt(int index) const {
    if (groupNames == nullptr || index < 0 || static_cast<size_t>(index) >= groupNames->GetCount()) return wxString();
    const std::string& name = (*groupNames)[static_cast<size_t>(index)].name;
    return wxString::FromUTF8(name.data(), name.size());
}

void ProperGroupDiag::SetGroup(const CadGroup& group) {
    // Cleared first so that `edited` holds only what the user does after this fill.
    edited.Clear();
    color->SetColor(0, 0, 0);
    grid->SetCellValue(1, 1, propgrid::Int(static_cast<long long>(group.lines.GetCount())));
    grid->SetCellValue(2, 1, propgrid::Int(static_cast<long long>(group.triangles.GetCount())));
    grid->SetCellValue(3, 1, propgrid::Int(static_cast<long long>(group.texts.GetCount())));
    grid->SetCellValue(5, 1, propgrid::Int(static_cast<long long>(group.snapLines.GetCount())));
    grid->SetCellValue(kIdRow, 1, propgrid::Int(group.id));
    for (const ShowRow& show : kShowRows) grid->SetCellValue(show.row, kShowCol, ShowText(group, show.bit));
    // The name is emptied before the link search, so a group without a link shows no name and
    // keeps index 0.
    grid->SetCellValue(kNameRow, 1, wxEmptyString);
    nameIndex = 0;
    grid->SetCellValue(kTextureRow, 1, TextureText(group));
    if (groupNameLinks == nullptr) return;
    // The last link of the group wins; one naming no entry of the table names nothing.
    const GroupNameLinkArray& links = *groupNameLinks;
    // With links for group 7 naming entries 2 and then 1, the loop sets index 2 and then 1, so 1
    // is what is kept.
    for (size_t i = 0; i < links.GetCount(); ++i) {
        if (links[i].groupId != group.id) continue;
        const int index = links[i].nameIndex;
        const bool inTable = groupNames != nullptr && index >= 0 && static_cast<size_t>(index) < groupNames->GetCount();
        nameIndex = inTable ? index : 0;
        grid->SetCellValue(kNameRow, 1, NameAt(nameIndex));
    }
}

// A cell whose editor is still open is saved before the dialog ends with 1.
void ProperGroupDiag::OnOK(wxCommandEvent&) { propgrid::EndWithOk(*this, *grid); }

void ProperGroupDiag::OnCancel(wxCommandEvent&) {
    dialogs::EndWith(*this, 0);
    colorChanged = 0;
}

void ProperGroupDiag::OnCellChanged(wxGridEvent& event) { edited.Mark(event.GetRow(), event.GetCol()); }

void ProperGroupDiag::OnCellLeftClick(wxGridEvent& event) {
    // Skipped so the grid still does its own click handling, such as selecting the cell.
    event.Skip();
    const int row = event.GetRow(), col = event.GetCol();
    // The show cells are read-only, so a click flips "1" and "0" here and marks the cell;
    // ForceRefresh redraws the tick.
    if (col == kShowCol && row >= 1 && row <= 3) {
        grid->SetCellValue(row, col, grid->GetCellValue(row, col) == "1" ? "0" : "1");
        edited.Mark(row, col);
        grid->ForceRefresh();
        return;
    }
    // Only the value column counts, and only a click away from the cell's border.
    if (col != 1 || !ClickInsideCell(*grid, event)) return;
    if (row == kTextureRow) {
        // A result of 0 leaves the cell unchanged. Any other result n is stored as n − 1, so 3
        // writes "2".
        const int n = texdialogs::ChooseTexture(this, wxGetTranslation("Set Texture Files"), textures, 0);
        if (n == 0) return;
        grid->SetCellValue(kTextureRow, 1, propgrid::Int(static_cast<long long>(n) - 1));
        edited.Mark(kTextureRow, 1);
    } else if (row == kColorRow) {
        // The colour is not marked in `edited`; the caller sees colorChanged instead.
        if (propgrid::EditColour(this, *grid, *color)) colorChanged = 1;
    } else if (row == kNameRow) {
        // Follows the same convention: 0 changes nothing, and i picks table entry i − 1.
        const int i = groupnames::PickName(this, wxGetTranslation("Select Group Name"), groupNames);
        if (i == 0) return;
        nameIndex = i - 1;
        grid->SetCellValue(kNameRow, 1, NameAt(nameIndex));
        edited.Mark(kNameRow, 1);
    }
}
