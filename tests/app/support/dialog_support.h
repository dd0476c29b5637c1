// Helpers of the dialog tests: an event to pass to button handlers, a button
// press, a left click on a grid cell at an offset from its corner, as a
// dialog's click handler receives it, and text typed or an entry chosen in a
// cell's own editor.
#pragma once

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

namespace kvtest {

inline wxCommandEvent& NoEvent() {
    static wxCommandEvent event;
    return event;
}

// A button of the window pressed: its command event goes through the window's
// handlers as a click would send it.
inline void Press(wxWindow& window, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    window.ProcessWindowEvent(press);
}

// dx, dy from the cell's top-left corner; a negative offset counts back from the
// right or bottom edge.
inline wxGridEvent CellClick(wxGrid& grid, int row, int col, int dx, int dy) {
    const wxRect r = grid.CellToRect(row, col);
    const int x = dx >= 0 ? r.x + dx : r.x + r.width + dx;
    const int y = dy >= 0 ? r.y + dy : r.y + r.height + dy;
    return wxGridEvent(grid.GetId(), wxEVT_GRID_CELL_LEFT_CLICK, &grid, row, col, x, y);
}

// A click well inside a cell (or at the offset given) on a dialog with a grid.
template <class Dialog>
void Click(Dialog& dialog, int row, int col, int dx = 10, int dy = 5) {
    wxGridEvent event = CellClick(*dialog.grid, row, col, dx, dy);
    dialog.OnCellLeftClick(event);
}

// Opens the cell's own editor, as a user would; its text control (null when
// the editor has none), left open.
inline wxTextCtrl* OpenCellEditor(wxGrid& grid, int row, int col) {
    grid.SetGridCursor(row, col);
    grid.EnableCellEditControl();
    wxGridCellEditor* editor = grid.GetCellEditor(row, col);
    auto* control = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    editor->DecRef();
    return control;
}

// Types text into a cell through the cell's own editor and closes it, as
// leaving the cell does; the grid reports the edit as a user's.
inline void TypeInto(wxGrid& grid, int row, int col, const wxString& text) {
    wxTextCtrl* control = OpenCellEditor(grid, row, col);
    ASSERT_TRUE(grid.IsCellEditControlShown());
    ASSERT_NE(control, nullptr);
    control->SetValue(text);
    grid.DisableCellEditControl();
}

// Chooses an entry in a choice cell's list, as a user picks it, and closes it.
inline void ChooseIn(wxGrid& grid, int row, int col, const wxString& entry) {
    grid.SetGridCursor(row, col);
    grid.EnableCellEditControl();
    wxGridCellEditor* editor = grid.GetCellEditor(row, col);
    auto* combo = dynamic_cast<wxComboBox*>(editor->GetControl());
    editor->DecRef();
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->SetStringSelection(entry)) << entry;
    wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
    picked.SetEventObject(combo);
    picked.SetString(entry);
    combo->GetEventHandler()->ProcessEvent(picked);
    grid.DisableCellEditControl();
}

}  // namespace kvtest
