// Helpers of the dialog tests: an event to pass to button handlers, a button
// press, and a left click on a grid cell at an offset from its corner, as a
// dialog's click handler receives it.
#pragma once

#include <wx/grid.h>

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

}  // namespace kvtest
