// The program's top-level windows as the X server shows them under a window
// manager: where the manager put each one and how large, read from the server
// itself rather than from the toolkit's own account of it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace kvtest {

struct ScreenWindow {
    bool shown = false;  // mapped, managed by the window manager and framed by it
    wxRect client;       // the window's own area, in screen pixels
    wxRect frame;        // the client area with the frame the manager drew around it
};

// This process's top-level window titled title, as the server shows it now;
// not shown when there is no such window or the manager has not framed it yet.
ScreenWindow OnScreen(const wxString& title);

// True when the keyboard is in this process's window titled title, as the X
// server has it (a key pressed now goes there).
bool HasKeyboard(const wxString& title);

// Asks the window titled title to close, as its close box does.
void AskToClose(const wxString& title);

// Follows one window from one look to the next until the window manager has
// framed it and it has stood still for a few looks in a row: what a user sees
// once the window has settled.
class SettledWindow {
public:
    explicit SettledWindow(const wxString& title) : title_(title) {}
    // Takes one more look; true once the window has settled.
    bool Look();
    const ScreenWindow& Seen() const { return seen_; }

private:
    wxString title_;
    ScreenWindow seen_;
    int stillLooks_ = 0;
};

// Pumps events until the window titled title has settled on the screen (a
// bounded number of looks, for a loaded machine); what the last look saw.
ScreenWindow SettledOnScreen(const wxString& title);

}  // namespace kvtest
