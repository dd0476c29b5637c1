// The line property dialog: one line's snap flag, end points and end colours
// in a grid, with the colour dialog behind the two colour cells.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>

#include "dialogs/property_grid.h"
#include "model/geometry.h"

class ProperLineDiag : public wxDialog {
public:
    ProperLineDiag(wxWindow* parent, wxWindowID id, const wxString& title);
    ~ProperLineDiag() override;

    // Fills the value cells and the two swatches from one line.
    void SetLine(const CadLine& line);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    // An edit the user ended in a cell's editor: the cell is set.
    void OnCellChanged(wxGridEvent& event);

    // The first row of each end: its colour cell, then x, y and z below it.
    static constexpr int kEndRow[2] = {1, 5};

    wxGrid* grid = nullptr;
    // The cells the user set since the last fill.
    propgrid::EditedCells edited;
    CellColor* color1 = nullptr;
    CellColor* color2 = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
