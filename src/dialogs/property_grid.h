// What the property dialogs share: the colour-swatch renderer CellColor, the
// click test ClickInsideCell, the grid set-up and label styles, the colour-cell
// edit, the cells the user set in one showing, and the C-locale numbers their
// cells show and the properties command reads back.
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include <cstdint>
#include <set>
#include <utility>

#include "model/geometry.h"

// A string renderer that also paints a swatch of one colour over the left
// quarter of its cell. The grid owns it once it renders a cell; the dialog keeps
// a plain pointer to read and set the colour.
class CellColor : public wxGridCellStringRenderer {
public:
    void SetColor(double r, double g, double b);
    void SetColor(const Point3& c) { SetColor(c.x, c.y, c.z); }
    Point3 Color() const { return {red, green, blue}; }

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override;

    double red = 0, green = 0, blue = 0;
};

// True when the click of a cell event lies inside its cell by more than 2 pixels
// from the left and top edges and 3 from the right and bottom ones.
bool ClickInsideCell(const wxGrid& grid, const wxGridEvent& event);

namespace propgrid {

// A colour component as the colour dialog takes it: x 255 truncated, the low
// eight bits kept; a value that no int holds gives 0.
unsigned char ColourByte(double component);
wxColour ToColour(const Point3& c);

// The window style of the property dialogs: caption, system menu, close box and
// a resizable border.
constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

// A grid of the property dialogs: keys to the grid, cells one by one, no row or
// column labels, black lines, cells left-aligned and vertically centred; its
// text cells edit through TextEditor.
wxGrid* MakeGrid(wxWindow* parent, int rows, int cols);

// The cell editors of the property grids. Each reports every edit the user
// made as a change of the cell, also one that ends on the text the cell
// already held (a value typed again, the entry already shown chosen again), so
// the grid's cell-changed event marks it as set.
wxGridCellEditor* TextEditor();
wxGridCellEditor* WholeNumberEditor();
wxGridCellEditor* ChoiceEditor(const wxArrayString& names);

// The cells the user set in one showing of a property dialog: an edit ended in
// the cell's editor, or a value chosen through the small dialog or toggle
// behind the cell, even one equal to what the cell showed. The dialog's fill
// forgets them; the properties command writes only these, so a cell the user
// left alone changes nothing and one the user set reaches every entity.
class EditedCells {
public:
    void Mark(int row, int col) { cells_.insert({row, col}); }
    bool Has(int row, int col) const { return cells_.count({row, col}) != 0; }
    void Clear() { cells_.clear(); }
    // The whole text of a cell the user set, read as a real or a 32-bit
    // integer (ParseReal, ParseInt): false for a cell left alone or one whose
    // text does not parse.
    bool Real(const wxGrid& grid, int row, int col, double& out) const;
    bool Int(const wxGrid& grid, int row, int col, int32_t& out) const;

private:
    std::set<std::pair<int, int>> cells_;
};

// Label cells, read-only: head (white on blue), axis (black on light grey),
// plain (default colours); each right-aligned and vertically centred.
void HeadLabel(wxGrid& grid, int row, int col, const wxString& text);
void AxisLabel(wxGrid& grid, int row, int col, const wxString& text);
void PlainLabel(wxGrid& grid, int row, int col, const wxString& text);
void RightAligned(wxGrid& grid, int row, int col);
// The component letters "X", "Y", "Z", "V" (count 0) and "U" (count 1), through
// the catalogue's counted lookup.
wxString Letter(const char* letter);
// A colour cell: its fixed text, right-aligned, and the swatch as its renderer.
void ColourCell(wxGrid& grid, int row, int col, const wxString& text, CellColor* swatch);

// The grid above OK and Cancel, the two sharing the width; the sizer becomes the
// dialog's. The grid takes gridFirst before it joins the sizer (unless it is
// wxDefaultSize) and gridThen after; the dialog takes dialogSize, or more when
// the grid would not show whole (ShowWholeGrid).
void LayOut(wxDialog& dialog, wxGrid& grid, wxButton& ok, wxButton& cancel, const wxSize& gridFirst,
            const wxSize& gridThen, const wxSize& dialogSize);

// Room a grid cell leaves beside its text.
constexpr int kCellMargin = 8;
// The width a cell of the grid takes to show text whole, in the grid's cell font.
int CellTextWidth(const wxGrid& grid, const wxString& text);

// After the dialog took its usual size: widens a column whose labels do not fit
// and enlarges the dialog until the whole grid shows above the buttons, for
// fonts and row heights larger than the sizes were chosen for. Never shrinks.
void ShowWholeGrid(wxDialog& dialog, wxGrid& grid, wxButton& ok);

// Ends a cell edit still open, keeping what was typed: OK takes it as the
// cell's text, as if the user had left the cell first.
void KeepOpenEdit(wxGrid& grid);
// The OK of a property dialog: an open cell edit kept, then the end with 1.
void EndWithOk(wxDialog& dialog, wxGrid& grid);

// The colour dialog started at the swatch's colour; on OK the swatch takes the
// chosen bytes / 255.0, the grid repaints and true is returned.
bool EditColour(wxWindow* parent, wxGrid& grid, CellColor& swatch);

// "%lf" and "%d" in the C locale, whatever the interface language.
wxString Real(double value);
wxString Int(long long value);

// A whole cell text read as a decimal real (point as separator) or a base-10
// integer that fits 32 bits: leading blanks are accepted; an empty text,
// anything after the number, a value out of range, "nan" or "inf" fail.
bool ParseReal(const wxString& text, double& out);
bool ParseInt(const wxString& text, int32_t& out);
// The whole number a text starts with (blanks and a sign allowed), 0 when it
// starts with none; limited to the int range.
int LeadingInt(const wxString& text);

}  // namespace propgrid
