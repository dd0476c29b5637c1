// The group-name table editor and the name picker.
#include "dialogs/group_name_diag.h"

#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "dialogs/dialog_common.h"
#include "dialogs/property_grid.h"
#include "modal/dialog_placement.h"

namespace {

constexpr long kDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

// Rows the names grid asks room for when the dialog opens; more rows scroll,
// so the dialog stays on the screen whatever the number of names.
constexpr int kShownRows = 12;

// The least widths of the check, name and description columns.
constexpr int kLeastColumnWidths[] = {30, 80, 300};
// Texts measured whole when a column is sized: the widest by their
// characters' widths.
constexpr size_t kMeasuredWhole = 16;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// Widths of texts in one font. Measuring a text takes some microseconds, too
// long for a table of 100,000 names, so a text's width is first taken as the
// sum of its characters' widths, each character measured once; kerning and
// rounding move that by a pixel or two either way.
class TextWidths {
public:
    TextWidths(const wxWindow& window, const wxFont& font) : window_(window), font_(font) { ascii_.fill(-1); }

    int Whole(const wxString& text) const {
        int width = 0, height = 0;
        window_.GetTextExtent(text, &width, &height, nullptr, nullptr, &font_);
        return width;
    }

    int ByCharacters(const wxString& text) {
        int width = 0;
        for (const wxUniChar c : text) width += Of(c.GetValue());
        return width;
    }

private:
    int Of(wxUniChar::value_type c) {
        int* known = c < ascii_.size() ? &ascii_[c] : nullptr;
        if (known == nullptr) {
            const auto at = others_.find(c);
            if (at != others_.end()) return at->second;
        } else if (*known >= 0) {
            return *known;
        }
        const int width = Whole(wxString(wxUniChar(c)));
        if (known != nullptr) *known = width;
        else others_.emplace(c, width);
        return width;
    }

    const wxWindow& window_;
    const wxFont& font_;
    std::array<int, 128> ascii_;
    std::unordered_map<wxUniChar::value_type, int> others_;
};

// A column never grows wider than the screen, where a text that long could
// not be seen whole anyway.
int MostColumnWidth(wxWindow& window) {
    return std::max(kLeastColumnWidths[2], wxSystemSettings::GetMetric(wxSYS_SCREEN_X, &window));
}

// The width of the widest of count texts (text(i), i from 0, a reference to
// a text that stays): the widest few by their characters are measured whole,
// and no other is wider than its characters.
template <class Text>
int WidestText(TextWidths& widths, size_t count, Text text) {
    std::vector<std::pair<int, size_t>> order;
    order.reserve(count);
    for (size_t i = 0; i < count; ++i) order.emplace_back(widths.ByCharacters(text(i)), i);
    const size_t whole = std::min(count, kMeasuredWhole);
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(whole), order.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int widest = whole < count ? order[whole].first : 0;
    for (size_t i = 0; i < whole; ++i) widest = std::max(widest, widths.Whole(text(order[i].second)));
    return widest;
}

wxGridCellAttr* ReadOnlyAttr() {
    auto* attr = new wxGridCellAttr;
    attr->SetReadOnly();
    return attr;
}

// A grid that asks for room for its columns and a few rows only: a grid's own
// best size holds every row, measured cell by cell.
class NameGrid : public wxGrid {
public:
    NameGrid(wxWindow* parent, long style)
        : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, "grid") {}

protected:
    wxSize DoGetBestSize() const override {
        int width = GetRowLabelSize(), height = GetColLabelSize();
        for (int col = 0; col < GetNumberCols(); ++col) width += GetColSize(col);
        const int rows = std::min(GetNumberRows(), kShownRows);
        for (int row = 0; row < rows; ++row) height += GetRowSize(row);
        const int bar = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                                 wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
        return wxSize(width + bar, height + bar) + GetWindowBorderSize();
    }
};

}  // namespace

// The names grid's cells as plain values, row 0 being the head row: the grid
// asks for the cells it draws, so a table of any length opens at once, and the
// look of the head row and of the check cells is one shared attribute each
// instead of one per cell.
class GroupNameRows : public wxGridTableBase {
public:
    GroupNameRows() : corner_(ReadOnlyAttr()), head_(ReadOnlyAttr()), check_(ReadOnlyAttr()) {
        head_->SetTextColour(*wxWHITE);
        head_->SetBackgroundColour(wxColour(0, 0, 255));
        check_->SetRenderer(new wxGridCellBoolRenderer);
        headName_ = wxGetTranslation("Name");
        headDescription_ = wxGetTranslation("Description");
    }
    ~GroupNameRows() override {
        corner_->DecRef();
        head_->DecRef();
        check_->DecRef();
    }

    // A row for table entry entry (0 for a new name), before the grid shows
    // the table.
    void Add(const wxString& name, const wxString& description, int entry) {
        rows_.push_back({name, description, entry, false});
    }
    void Reserve(size_t count) { rows_.reserve(count); }

    // Name rows are numbered from 1, below the head row.
    size_t NameRows() const { return rows_.size(); }
    const wxString& Name(size_t row) const { return rows_[row - 1].name; }
    const wxString& Description(size_t row) const { return rows_[row - 1].description; }
    int Entry(size_t row) const { return rows_[row - 1].entry; }

    // Removes every checked row in one pass; how many went.
    size_t RemoveChecked() {
        const size_t before = rows_.size();
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.checked; }),
                    rows_.end());
        const size_t removed = before - rows_.size();
        // All rows are of one height, so the grid needs only how many went.
        if (removed > 0)
            Tell(wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(rows_.size() + 1), static_cast<int>(removed));
        return removed;
    }

    int GetNumberRows() override { return static_cast<int>(rows_.size() + 1); }
    int GetNumberCols() override { return 3; }

    wxString GetValue(int row, int col) override {
        if (row == 0) return col == 1 ? headName_ : col == 2 ? headDescription_ : wxString();
        if (!IsNameRow(row)) return wxString();
        const Row& r = rows_[static_cast<size_t>(row) - 1];
        return col == 0 ? wxString(r.checked ? "1" : "0") : col == 1 ? r.name : r.description;
    }

    void SetValue(int row, int col, const wxString& value) override {
        if (row == 0) {
            if (col == 1) headName_ = value;
            if (col == 2) headDescription_ = value;
            return;
        }
        if (!IsNameRow(row)) return;
        Row& r = rows_[static_cast<size_t>(row) - 1];
        if (col == 0) r.checked = value == "1";
        else if (col == 1) r.name = value;
        else if (col == 2) r.description = value;
    }

    bool AppendRows(size_t count) override {
        rows_.resize(rows_.size() + count);
        Tell(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(count));
        return true;
    }

    bool DeleteRows(size_t pos, size_t count) override {
        if (pos < 1 || pos > rows_.size()) return false;
        count = std::min(count, rows_.size() + 1 - pos);
        const auto first = rows_.begin() + static_cast<std::ptrdiff_t>(pos - 1);
        rows_.erase(first, first + static_cast<std::ptrdiff_t>(count));
        Tell(wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(pos), static_cast<int>(count));
        return true;
    }

    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override {
        wxGridCellAttr* attr = row == 0 ? (col == 0 ? corner_ : head_) : col == 0 ? check_ : nullptr;
        if (attr == nullptr) return wxGridTableBase::GetAttr(row, col, kind);
        attr->IncRef();
        return attr;
    }

private:
    struct Row {
        wxString name, description;
        int entry = 0;  // the table entry the row stands for; 0 for a row added here
        bool checked = false;
    };

    bool IsNameRow(int row) const { return row >= 1 && static_cast<size_t>(row) <= rows_.size(); }

    void Tell(int what, int first, int count = -1) {
        if (GetView() == nullptr) return;
        wxGridTableMessage message(this, what, first, count);
        GetView()->ProcessTableMessage(message);
    }

    std::vector<Row> rows_;
    wxString headName_, headDescription_;
    wxGridCellAttr* corner_;
    wxGridCellAttr* head_;
    wxGridCellAttr* check_;
};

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
    grid = new NameGrid(this, wxWANTS_CHARS);
    // Every row of the table stands for its entry, unchecked.
    rows_ = new GroupNameRows;
    if (names != nullptr) {
        const GroupNameArray& table = *names;
        rows_->Reserve(table.GetCount());
        for (size_t i = 1; i < table.GetCount(); ++i)
            rows_->Add(FromUtf8(table[i].name), FromUtf8(table[i].description), static_cast<int>(i));
    }
    grid->SetTable(rows_, true, wxGrid::wxGridSelectCells);
    SizeColumns();
    grid->Bind(wxEVT_GRID_CELL_CHANGED, &GroupNameDiag::OnCellChanged, this);
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetGridLineColour(*wxBLACK);
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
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

// Each column at least as wide as the widest text it holds, head cell
// included, and no narrower than its least width.
void GroupNameDiag::SizeColumns() {
    const wxFont font = grid->GetDefaultCellFont();
    TextWidths widths(*grid, font);
    const size_t rows = rows_->NameRows() + 1;
    grid->SetColSize(0, kLeastColumnWidths[0]);
    for (int col : {1, 2}) {
        const wxString head = rows_->GetValue(0, col);
        const int widest = WidestText(widths, rows, [&](size_t row) -> const wxString& {
            return row == 0 ? head : col == 1 ? rows_->Name(row) : rows_->Description(row);
        });
        grid->SetColSize(col, std::clamp(widest + propgrid::kCellMargin, kLeastColumnWidths[col], MostColumnWidth(*this)));
    }
}

// A name or description typed longer than its column widens the column.
void GroupNameDiag::OnCellChanged(wxGridEvent& event) {
    event.Skip();
    const int col = event.GetCol();
    if (col < 1 || col > 2 || event.GetRow() < 0 || event.GetRow() >= grid->GetNumberRows()) return;
    const int wanted = propgrid::CellTextWidth(*grid, grid->GetCellValue(event.GetRow(), col));
    if (wanted > grid->GetColSize(col)) grid->SetColSize(col, std::min(wanted, MostColumnWidth(*this)));
}

void GroupNameDiag::OnCellLeftClick(wxGridEvent& event) {
    const int row = event.GetRow();
    if (event.GetCol() == 0 && row >= 1 && row < grid->GetNumberRows()) {
        grid->SetCellValue(row, 0, grid->GetCellValue(row, 0) == "1" ? "0" : "1");
        grid->ForceRefresh();
    }
    event.Skip();
}

// The new row is scrolled into view with the cursor on its name, ready to type.
void GroupNameDiag::OnAdd(wxCommandEvent&) {
    propgrid::KeepOpenEdit(*grid);
    grid->AppendRows(1);
    grid->GoToCell(grid->GetNumberRows() - 1, 1);
}

// A name being typed is kept first, in its own row.
void GroupNameDiag::OnDelete(wxCommandEvent&) {
    propgrid::KeepOpenEdit(*grid);
    grid->ClearSelection();
    if (rows_->RemoveChecked() > 0) grid->ForceRefresh();
}

// Rows with an empty name are dropped (a name of blanks is a name); the links
// follow their names to the new places, and a link whose name went goes too.
// The new table and both sets of links are made whole before any takes its
// place, by moves that need no memory: names and links never disagree.
void GroupNameDiag::OnOK(wxCommandEvent&) {
    propgrid::KeepOpenEdit(*grid);
    if (names != nullptr) {
        std::vector<int> kept(names->GetCount(), -1);
        if (!kept.empty()) kept[0] = 0;
        GroupNameArray rebuilt;
        rebuilt.AddNew();
        for (size_t row = 1; row <= rows_->NameRows(); ++row) {
            const wxString& name = rows_->Name(row);
            if (name.empty()) continue;
            GroupName& entry = rebuilt.AddNew();
            entry.name = name.utf8_string();
            entry.description = rows_->Description(row).utf8_string();
            const int old = rows_->Entry(row);
            if (old > 0 && static_cast<size_t>(old) < kept.size())
                kept[static_cast<size_t>(old)] = static_cast<int>(rebuilt.GetCount()) - 1;
        }
        GroupNameLinkArray relinked, otherRelinked;
        if (links != nullptr) relinked = groupnames::Relinked(*links, kept);
        if (otherLinks != nullptr) otherRelinked = groupnames::Relinked(*otherLinks, kept);
        *names = std::move(rebuilt);
        if (links != nullptr) *links = std::move(relinked);
        if (otherLinks != nullptr) *otherLinks = std::move(otherRelinked);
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
    const placement::DialogOwner<ListGName> dialog(new ListGName(parent, wxID_ANY, title, names));
    return dialogs::RunModal(*dialog);
}

// Rebuilt in one pass rather than removing links one at a time.
GroupNameLinkArray Relinked(const GroupNameLinkArray& old, const std::vector<int>& kept) {
    GroupNameLinkArray rebuilt;
    for (size_t i = 0; i < old.GetCount(); ++i) {
        const int index = old[i].nameIndex;
        if (index < 0 || static_cast<size_t>(index) >= kept.size() || kept[static_cast<size_t>(index)] < 0)
            continue;
        GroupNameLink& link = rebuilt.AddNew();
        link.groupId = old[i].groupId;
        link.nameIndex = kept[static_cast<size_t>(index)];
    }
    return rebuilt;
}

}  // namespace groupnames
