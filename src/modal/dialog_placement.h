// Where the program's windows open and how large: every dialog is sized from
// its contents (at least its sizer's best size, and wide enough for its title
// bar to show the title whole) and centred on the window it belongs to, just
// before it is shown through the modal seam.
#pragma once

#include <wx/dialog.h>
#include <wx/toplevel.h>

namespace placement {

// Room a title bar takes beside the title: the window icon, the minimise,
// maximise and close buttons and the bar's margins.
constexpr int kTitleBarExtra = 110;

// The least width at which the window's title shows whole in its title bar.
int TitleWidth(const wxTopLevelWindow& window);

// Enlarges the dialog to its best size and its title width where it is
// smaller; a dialog the user can resize cannot be dragged below that.
void FitToContents(wxDialog& dialog);

// Centres the window on the top-level window that holds over (the main window
// for a dialog that belongs to the command pane), kept on that display. A
// window over nothing is centred on the screen. Under a window manager the
// window is centred again from the real frames once the manager has framed it.
void CentreOver(wxTopLevelWindow& window, const wxWindow* over);

// FitToContents, CentreOver the dialog's parent, then the modal show through
// the seam; the dialog's result.
int ShowModalPlaced(wxDialog& dialog);

}  // namespace placement
