// The property grids' shared renderer, click test, cell styles, colour edit and
// C-locale numbers.
#include "dialogs/property_grid.h"

#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "dialogs/dialog_common.h"
#include "formats/c_number.h"
#include "modal/modal_seam.h"

// ---- CellColor ----

void CellColor::SetColor(double r, double g, double b) {
    red = r;
    green = g;
    blue = b;
}

void CellColor::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                     bool isSelected) {
    // The cell's text is drawn first, and the swatch then covers the left quarter, 25 px of a 100
    // px cell. The transparent pen leaves it without an outline.
    wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(propgrid::ToColour(Color()), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect.x, rect.y, rect.width / 4, rect.height);
}

wxGridCellRenderer* CellColor::Clone() const {
    // The copy takes over only the colour.
    auto* copy = new CellColor;
    copy->SetColor(red, green, blue);
    return copy;
}

// The event carries the position in the grid's cell window; the cell rectangle
// is in unscrolled grid coordinates, so a scrolled grid is allowed for.
bool ClickInsideCell(const wxGrid& grid, const wxGridEvent& event) {
    const wxRect cell = grid.CellToRect(event.GetRow(), event.GetCol());
    const wxPoint p = grid.CalcUnscrolledPosition(event.GetPosition());
    // A click must be more than 2 px inside the top-left edges and more than 3 px inside the
    // bottom-right ones. For a cell at x 0 with width 100, x must lie from 3 to 96.
    return cell.x + 2 < p.x && p.x < cell.x + cell.width - 3 && cell.y + 2 < p.y && p.y < cell.y + cell.height - 3;
}

namespace propgrid {

// Scales a component from 0..1 to a byte by truncation: 1.0 gives 255 and 0.5 gives 127. An
// in-range result keeps its low 8 bits, so 2.0 gives 510 & 255 = 254.
unsigned char ColourByte(double component) {
    const double t = std::trunc(component * 255);
    // The negated test also catches NaN, because every comparison with NaN is false.
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return 0;
    return static_cast<unsigned char>(static_cast<unsigned>(static_cast<int>(t)) & 0xFFu);
}

// The point's x, y and z are read as red, green and blue.
wxColour ToColour(const Point3& c) { return wxColour(ColourByte(c.x), ColourByte(c.y), ColourByte(c.z)); }

namespace {

// One of the grid's editors that also counts an edit ending on the cell's own
// text as a change: the user typed into it or chose an entry after it opened.
// The toolkit's editors report only a text that differs, which would leave a
// value typed again, or the entry already shown chosen again, unset.
template <class Base>
class UserEditor : public Base {
public:
    using Base::Base;

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* handler) override {
        Base::Create(parent, id, handler);
        // The user's typing and the user's choice of an entry both set the flag. Skip lets the
        // control still handle the event.
        auto touched = [this](wxCommandEvent& event) {
            touched_ = true;
            event.Skip();
        };
        this->GetControl()->Bind(wxEVT_TEXT, touched);
        this->GetControl()->Bind(wxEVT_COMBOBOX, touched);
    }

    // Filling the control with the cell's text is not the user's doing.
    void BeginEdit(int row, int col, wxGrid* grid) override {
        // The flag is reset after the base fills the control, because that fill itself raises a
        // text event.
        Base::BeginEdit(row, col, grid);
        touched_ = false;
    }

    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override {
        // The base reports a change only when the text differs from oldval.
        if (Base::EndEdit(row, col, grid, oldval, newval)) return true;
        // Anything else the toolkit refused (a whole-number cell given other
        // text) stays refused.
        if (!touched_ || oldval.empty() || this->GetValue() != oldval) return false;
        // The unchanged text is given back as the new value, so the grid still reports a change,
        // and OnCellChanged marks a value typed again, such as "5" over "5".
        if (newval != nullptr) *newval = oldval;
        return true;
    }

    // The copy carries the touched flag along.
    wxGridCellEditor* Clone() const override { return new UserEditor(*this); }

private:
    bool touched_ = false;
};

}  // namespace

wxGridCellEditor* TextEditor() { return new UserEditor<wxGridCellTextEditor>; }
wxGridCellEditor* WholeNumberEditor() { return new UserEditor<wxGridCellNumberEditor>; }
wxGridCellEditor* ChoiceEditor(const wxArrayString& names) {
    // With false, the choice editor takes only the listed names.
    return new UserEditor<wxGridCellChoiceEditor>(names, false);
}

wxGrid* MakeGrid(wxWindow* parent, int rows, int cols) {
    // wxWANTS_CHARS lets the grid itself receive keys such as Tab and Enter.
    auto* grid = new wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
    grid->CreateGrid(rows, cols, wxGrid::wxGridSelectCells);
    // Every cell without its own editor gets the retype-counting text editor.
    grid->SetDefaultEditor(TextEditor());
    // Zero label sizes hide the row and column headers, so labels live in ordinary read-only
    // cells.
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetGridLineColour(*wxBLACK);
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    return grid;
}

void RightAligned(wxGrid& grid, int row, int col) { grid.SetCellAlignment(row, col, wxALIGN_RIGHT, wxALIGN_CENTRE); }

void PlainLabel(wxGrid& grid, int row, int col, const wxString& text) {
    grid.SetCellValue(row, col, text);
    grid.SetReadOnly(row, col);
    RightAligned(grid, row, col);
}

void HeadLabel(wxGrid& grid, int row, int col, const wxString& text) {
    PlainLabel(grid, row, col, text);
    grid.SetCellTextColour(row, col, *wxWHITE);
    grid.SetCellBackgroundColour(row, col, wxColour(0, 0, 255));
}

void AxisLabel(wxGrid& grid, int row, int col, const wxString& text) {
    PlainLabel(grid, row, col, text);
    grid.SetCellTextColour(row, col, *wxBLACK);
    grid.SetCellBackgroundColour(row, col, wxColour(192, 192, 192));
}

wxString Letter(const char* letter) {
    const wxString s = wxString::FromUTF8(letter);
    return wxGetTranslation(s, s, std::strcmp(letter, "U") == 0 ? 1u : 0u);
}

// The swatch becomes this cell's renderer, so the cell's text is drawn with the colour beside it.
void ColourCell(wxGrid& grid, int row, int col, const wxString& text, CellColor* swatch) {
    grid.SetCellValue(row, col, text);
    RightAligned(grid, row, col);
    grid.SetCellRenderer(row, col, swatch);
}

void LayOut(wxDialog& dialog, wxGrid& grid, wxButton& ok, wxButton& cancel, const wxSize& gridFirst,
            const wxSize& gridThen, const wxSize& dialogSize) {
    // A default first size leaves the grid's size unchanged before the sizers are set.
    if (gridFirst != wxDefaultSize) grid.SetSize(gridFirst);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(&ok, 1, wxEXPAND);
    buttons->Add(&cancel, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(&grid, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND);
    dialog.SetSizer(column);
    // Sizes are applied after the sizer is set, and ShowWholeGrid then only enlarges the dialog
    // from there.
    grid.SetSize(gridThen);
    dialog.SetSize(dialogSize);
    ShowWholeGrid(dialog, grid, ok);
}

int CellTextWidth(const wxGrid& grid, const wxString& text) {
    const wxFont font = grid.GetDefaultCellFont();
    int width = 0, height = 0;
    // The width is measured in the grid's default cell font, and kCellMargin is added for padding.
    grid.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    return width + kCellMargin;
}

void ShowWholeGrid(wxDialog& dialog, wxGrid& grid, wxButton& ok) {
    int width = 0, height = 0;
    for (int col = 0; col < grid.GetNumberCols(); ++col) {
        int widest = 0;
        for (int row = 0; row < grid.GetNumberRows(); ++row)
            if (grid.IsReadOnly(row, col)) widest = std::max(widest, CellTextWidth(grid, grid.GetCellValue(row, col)));
        if (widest > grid.GetColSize(col)) grid.SetColSize(col, widest);
        width += grid.GetColSize(col);
    }
    for (int row = 0; row < grid.GetNumberRows(); ++row) height += grid.GetRowSize(row);
    const wxSize client = dialog.GetClientSize();
    // The dialog never shrinks. It grows to fit all columns and rows plus 2 px, and below them the
    // OK button's height.
    const wxSize wanted(std::max(client.x, width + 2), std::max(client.y, height + 2 + ok.GetBestSize().y));
    if (wanted != client) dialog.SetClientSize(wanted);
}

void KeepOpenEdit(wxGrid& grid) {
    // Disabling an open editor saves its text into the cell first, which raises the changed event.
    if (grid.IsCellEditControlEnabled()) grid.DisableCellEditControl();
}

void EndWithOk(wxDialog& dialog, wxGrid& grid) {
    KeepOpenEdit(grid);
    dialogs::EndWith(dialog, 1);
}

bool EditColour(wxWindow* parent, wxGrid& grid, CellColor& swatch) {
    wxColour colour = ToColour(swatch.Color());
    // When the colour dialog is cancelled, the function returns false and the swatch keeps its
    // colour.
    if (!Modal().Colour(parent, colour)) return false;
    // The bytes go back to 0..1, so 127 becomes about 0.498, not the 0.5 that produced it.
    swatch.SetColor(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
    grid.ForceRefresh();
    return true;
}

wxString Real(double value) {
    char text[400];
    // Formatting ignores the locale: 1.5 gives "1.500000". The buffer holds the 309 integer digits
    // of the largest double, plus a sign and ".000000".
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return wxString::FromUTF8(std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
    return wxString(text, static_cast<size_t>(r.ptr - text));
}

wxString Int(long long value) {
    char text[32];
    // 32 chars hold any long long, whose longest form is 20 characters.
    const auto r = std::to_chars(text, text + sizeof text, value);
    return wxString(text, static_cast<size_t>(r.ptr - text));
}

namespace {

// Blanks as the C library skips them.
size_t SkipBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::strchr(" \t\n\v\f\r", s[i]) != nullptr && s[i] != '\0') ++i;
    return i;
}

// A sign the C conversions accept and from_chars does not ("+"), taken off.
size_t SkipPlus(const std::string& s, size_t i) {
    // One plus is taken off only when a character other than a sign follows it. "+5" reads from 5,
    // while "+-5", "++5" and a lone "+" are left for the conversion to refuse.
    return (i + 1 < s.size() && s[i] == '+' && s[i + 1] != '-' && s[i + 1] != '+') ? i + 1 : i;
}

}  // namespace

// Leading blanks and a single plus are allowed, so " +2.5" gives 2.5. Any trailing text, trailing
// blanks included, is refused, as is a value out of range such as "1e400".
bool ParseReal(const wxString& text, double& out) {
    const std::string s = text.utf8_string();
    const size_t start = SkipPlus(s, SkipBlanks(s));
    if (start >= s.size()) return false;
    // Decimal notation only: no "nan", "inf" or hexadecimal forms.
    if (s.find_first_not_of("0123456789+-.eE", start) != std::string::npos) return false;
    double value = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Only base-10 values that fit int32_t are accepted: "3000000000" is out of range, and "12.5"
// stops at the dot, so both give false.
bool ParseInt(const wxString& text, int32_t& out) {
    const std::string s = text.utf8_string();
    const size_t start = SkipPlus(s, SkipBlanks(s));
    if (start >= s.size()) return false;
    int32_t value = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), value, 10);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = value;
    return true;
}

// Passes the cell text as UTF-8 to the global LeadingInt.
int LeadingInt(const wxString& text) { return ::LeadingInt(text.utf8_string()); }

bool EditedCells::Real(const wxGrid& grid, int row, int col, double& out) const {
    // A cell the user did not set returns false and leaves out untouched, so the caller keeps the
    // model's value.
    return Has(row, col) && ParseReal(grid.GetCellValue(row, col), out);
}

bool EditedCells::Int(const wxGrid& grid, int row, int col, int32_t& out) const {
    return Has(row, col) && ParseInt(grid.GetCellValue(row, col), out);
}

}  // namespace propgrid
