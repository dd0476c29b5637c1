// The line property dialog: its grid, its fill and the colour cells' edit.
#include "dialogs/proper_line_diag.h"

#include <wx/intl.h>

#include "dialogs/dialog_common.h"

// The namespace-scope definition that an odr-use of the static constexpr array needs under the
// rules before C++17.
constexpr int ProperLineDiag::kEndRow[2];

wxBEGIN_EVENT_TABLE(ProperLineDiag, wxDialog)
    EVT_BUTTON(wxID_OK, ProperLineDiag::OnOK)
    EVT_BUTTON(wxID_CANCEL, ProperLineDiag::OnCancel)
    EVT_GRID_CELL_LEFT_CLICK(ProperLineDiag::OnCellLeftClick)
    EVT_GRID_CELL_CHANGED(ProperLineDiag::OnCellChanged)
wxEND_EVENT_TABLE()

ProperLineDiag::ProperLineDiag(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, propgrid::kDialogStyle, "dialog") {
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    color1 = new CellColor;
    color2 = new CellColor;
    // Both swatches are red until SetLine puts the line's colours in.
    color1->SetColor(1, 0, 0);
    color2->SetColor(1, 0, 0);
    // Row 0 holds the snap flag. Rows 1 to 4 hold end 1 (colour, x, y, z), and rows 5 to 8 hold
    // end 2.
    grid = propgrid::MakeGrid(this, 9, 2);
    grid->SetColSize(0, 80);
    propgrid::HeadLabel(*grid, 0, 0, wxGetTranslation("Snap"));
    static const char* const kEnds[] = {"Point 1", "Point 2"};
    static const char* const kAxes[] = {"X", "Y", "Z"};
    for (int end = 0; end < 2; ++end) {
        propgrid::HeadLabel(*grid, kEndRow[end], 0, wxGetTranslation(kEnds[end]));
        // The axis labels fill the three rows below each end's colour row, for example rows 2 to 4
        // for end 1.
        for (int a = 0; a < 3; ++a) propgrid::AxisLabel(*grid, kEndRow[end] + 1 + a, 0, propgrid::Letter(kAxes[a]));
    }
    propgrid::ColourCell(*grid, 1, 1, wxGetTranslation("|  Color 1"), color1);
    propgrid::ColourCell(*grid, 5, 1, wxGetTranslation("|  Color 2"), color2);
    // Text that is not a whole number is thrown away when its edit ends.
    grid->SetCellEditor(0, 1, propgrid::WholeNumberEditor());
    // Shows the snap flag right-aligned, as a number.
    grid->SetCellRenderer(0, 1, new wxGridCellNumberRenderer);
    propgrid::LayOut(*this, *grid, *okButton, *cancelButton, wxSize(130, 200), wxSize(100, 200), wxSize(180, 250));
}

ProperLineDiag::~ProperLineDiag() = default;

void ProperLineDiag::SetLine(const CadLine& line) {
    edited.Clear();
    color1->SetColor(line.color0);
    color2->SetColor(line.color1);
    grid->SetCellValue(0, 1, propgrid::Int(line.isSnapLine));
    const Point3* ends[] = {&line.p0, &line.p1};
    for (int end = 0; end < 2; ++end) {
        const double c[] = {ends[end]->x, ends[end]->y, ends[end]->z};
        // Each coordinate is written in fixed notation with six decimals, so 1.5 shows as
        // "1.500000".
        for (int a = 0; a < 3; ++a) grid->SetCellValue(kEndRow[end] + 1 + a, 1, propgrid::Real(c[a]));
    }
}

void ProperLineDiag::OnOK(wxCommandEvent&) { propgrid::EndWithOk(*this, *grid); }

void ProperLineDiag::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

void ProperLineDiag::OnCellChanged(wxGridEvent& event) { edited.Mark(event.GetRow(), event.GetCol()); }

void ProperLineDiag::OnCellLeftClick(wxGridEvent& event) {
    event.Skip();
    const int row = event.GetRow();
    if (event.GetCol() != 1 || !ClickInsideCell(*grid, event)) return;
    // Only the two colour rows have a swatch. A click on any other value cell falls through, and
    // the grid's own editor handles it.
    CellColor* swatch = row == kEndRow[0] ? color1 : row == kEndRow[1] ? color2 : nullptr;
    if (swatch != nullptr && propgrid::EditColour(this, *grid, *swatch)) edited.Mark(row, 1);
}
