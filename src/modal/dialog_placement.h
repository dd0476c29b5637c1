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
// the seam; the dialog's result. A dialog one of whose handlers ran out of
// memory ends as cancelled, and the step that showed it runs out too: it
// throws std::bad_alloc once the dialog is closed, so that the step's guard
// takes the step back and says so. The dialog's handlers run as steps of
// their own meanwhile (the loop starts afresh).
int ShowModalPlaced(wxDialog& dialog);

// The modal show through the seam alone (a dialog placed by its caller): the
// loop starts afresh, and a dialog that ran out of memory throws as above.
int ShowModalAfresh(wxDialog& dialog);

// Owns a dialog made with new until the step that shows it ends, however it
// ends: the dialog then goes (one left behind would stay among the top-level
// windows). Should its scheduled destruction find no memory, it is deleted at
// once.
template <class Dialog>
class DialogOwner {
public:
    explicit DialogOwner(Dialog* dialog) : dialog_(dialog) {}
    ~DialogOwner() {
        try {
            dialog_->Destroy();
        } catch (...) {
            delete dialog_;
        }
    }
    DialogOwner(const DialogOwner&) = delete;
    DialogOwner& operator=(const DialogOwner&) = delete;
    Dialog* operator->() const { return dialog_; }
    Dialog& operator*() const { return *dialog_; }

private:
    Dialog* dialog_;
};

// A handler of the dialog ran out of memory: it ends at once (nothing more of
// it runs, and nothing it would have handed back is taken), and its showing
// runs out as said above. Needs no memory beyond the toolkit's closing.
void EndRanOutOfMemory(wxDialog& dialog);
// Whether a handler of the dialog ran out of memory in this showing.
bool RanOutOfMemory(const wxDialog& dialog);

}  // namespace placement
