// The group-name table editor and the name picker.
#include "dialogs/group_name_diag.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "dialogs/dialog_common.h"
#include "dialogs/property_grid.h"

namespace {

constexpr long kDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

void HeadCell(wxGrid& grid, int col, const char* label) {
    grid.SetCellValue(0, col, wxGetTranslation(label));
    grid.SetCellTextColour(0, col, *wxWHITE);
    grid.SetCellBackgroundColour(0, col, wxColour(0, 0, 255));
    grid.SetReadOnly(0, col);
}

}  // namespace

// ---- GroupNameDiag ----

wxBEGIN_EVENT_TABLE(GroupNameDiag, wxDialog)
    EVT_BUTTON(wxID_OK, GroupNameDiag::OnOK)
    EVT_BUTTON(wxID_CANCEL, GroupNameDiag::OnCancel)
    EVT_BUTTON(GroupNameDiag::kAddId, GroupNameDiag::OnAdd)
    EVT_BUTTON(GroupNameDiag::kDeleteId, GroupNameDiag::OnDelete)
    EVT_GRID_CELL_LEFT_CLICK(GroupNameDiag::OnCellLeftClick)
wxEND_EVENT_TABLE()

GroupNameDiag::GroupNameDiag(wxWindow* parent, wxWindowID id, const wxString& title, GroupNameArray* nameTable,
                             GroupNameLinkArray* nameLinks)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, kDialogStyle, "dialog"),
      names(nameTable),
      links(nameLinks) {
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    addButton = dialogs::MakeButton(this, kAddId, "Add");
    deleteButton = dialogs::MakeButton(this, kDeleteId, "Delete");
    grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
    grid->CreateGrid(1, 3, wxGrid::wxGridSelectCells);
    grid->SetColSize(0, 30);
    grid->SetColSize(1, 80);
    grid->SetColSize(2, 300);
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetGridLineColour(*wxBLACK);
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetReadOnly(0, 0);
    HeadCell(*grid, 1, "Name");
    HeadCell(*grid, 2, "Description");
    rowEntries_.push_back(0);
    if (names != nullptr) {
        const GroupNameArray& table = *names;
        for (size_t i = 1; i < table.GetCount(); ++i)
            AppendNameRow(FromUtf8(table[i].name), FromUtf8(table[i].description), static_cast<int>(i));
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {okButton, cancelButton, deleteButton, addButton}) buttons->Add(button, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND);
    SetSizer(column);
    grid->SetSize(150, 200);
    SetSize(450, 250);
}

GroupNameDiag::~GroupNameDiag() = default;

// A row whose check cell is drawn as a check box; only a click changes it.
void GroupNameDiag::AppendNameRow(const wxString& name, const wxString& description, int entry) {
    grid->AppendRows(1);
    const int row = grid->GetNumberRows() - 1;
    grid->SetCellValue(row, 0, "0");
    grid->SetCellRenderer(row, 0, new wxGridCellBoolRenderer);
    grid->SetReadOnly(row, 0);
    grid->SetCellValue(row, 1, name);
    grid->SetCellValue(row, 2, description);
    rowEntries_.push_back(entry);
}

void GroupNameDiag::OnCellLeftClick(wxGridEvent& event) {
    const int row = event.GetRow();
    if (event.GetCol() == 0 && row >= 1 && row < grid->GetNumberRows()) {
        grid->SetCellValue(row, 0, grid->GetCellValue(row, 0) == "1" ? "0" : "1");
        grid->ForceRefresh();
    }
    event.Skip();
}

void GroupNameDiag::OnAdd(wxCommandEvent&) { AppendNameRow(wxEmptyString, wxEmptyString, 0); }

void GroupNameDiag::OnDelete(wxCommandEvent&) {
    for (int row = grid->GetNumberRows() - 1; row >= 1; --row) {
        if (grid->GetCellValue(row, 0) != "1") continue;
        grid->DeleteRows(row, 1);
        rowEntries_.erase(rowEntries_.begin() + row);
    }
}

// Rows with an empty name are dropped (a name of blanks is a name); the links
// follow their names to the new places, and a link whose name went goes too.
void GroupNameDiag::OnOK(wxCommandEvent&) {
    propgrid::KeepOpenEdit(*grid);
    if (names != nullptr) {
        std::vector<int> kept(names->GetCount(), -1);
        if (!kept.empty()) kept[0] = 0;
        GroupNameArray rebuilt;
        rebuilt.AddNew();
        for (int row = 1; row < grid->GetNumberRows(); ++row) {
            const wxString name = grid->GetCellValue(row, 1);
            if (name.empty()) continue;
            GroupName& entry = rebuilt.AddNew();
            entry.name = name.utf8_string();
            entry.description = grid->GetCellValue(row, 2).utf8_string();
            const int old = rowEntries_[static_cast<size_t>(row)];
            if (old > 0 && static_cast<size_t>(old) < kept.size())
                kept[static_cast<size_t>(old)] = static_cast<int>(rebuilt.GetCount()) - 1;
        }
        *names = std::move(rebuilt);
        if (links != nullptr) groupnames::RelinkNames(*links, kept);
        if (otherLinks != nullptr) groupnames::RelinkNames(*otherLinks, kept);
    }
    dialogs::EndWith(*this, 1);
}

void GroupNameDiag::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

// ---- ListGName ----

wxBEGIN_EVENT_TABLE(ListGName, wxDialog)
    EVT_BUTTON(wxID_OK, ListGName::OnOK)
    EVT_BUTTON(wxID_CANCEL, ListGName::OnCancel)
wxEND_EVENT_TABLE()

ListGName::ListGName(wxWindow* parent, wxWindowID id, const wxString& title, const GroupNameArray* names)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, kDialogStyle, "dialog") {
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                         "listBox");
    if (names != nullptr) {
        const GroupNameArray& table = *names;
        wxArrayString lines;
        lines.reserve(table.GetCount());
        for (size_t i = 0; i < table.GetCount(); ++i) lines.Add(FromUtf8(table[i].name));
        if (!lines.empty()) list->InsertItems(lines, 0);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(okButton, 1, wxEXPAND);
    buttons->Add(cancelButton, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND);
    SetSizer(column);
    SetSize(180, 250);
}

ListGName::~ListGName() = default;

void ListGName::OnOK(wxCommandEvent&) {
    const int line = list->GetSelection();
    dialogs::EndWith(*this, line == wxNOT_FOUND ? 0 : line + 1);
}

void ListGName::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

namespace groupnames {

int PickName(wxWindow* parent, const wxString& title, const GroupNameArray* names) {
    auto* dialog = new ListGName(parent, wxID_ANY, title, names);
    const int result = dialogs::RunModal(*dialog);
    dialog->Destroy();
    return result;
}

// Rebuilt in one pass rather than removing links one at a time.
void RelinkNames(GroupNameLinkArray& links, const std::vector<int>& kept) {
    const GroupNameLinkArray& old = links;
    GroupNameLinkArray rebuilt;
    for (size_t i = 0; i < old.GetCount(); ++i) {
        const int index = old[i].nameIndex;
        if (index < 0 || static_cast<size_t>(index) >= kept.size() || kept[static_cast<size_t>(index)] < 0)
            continue;
        GroupNameLink& link = rebuilt.AddNew();
        link.groupId = old[i].groupId;
        link.nameIndex = kept[static_cast<size_t>(index)];
    }
    links = std::move(rebuilt);
}

}  // namespace groupnames
