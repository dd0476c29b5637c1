// Sizing a dialog from its contents and title, and centring it on its owner.
#include "modal/dialog_placement.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "modal/modal_seam.h"

namespace placement {

// Title bars draw the title in a bold face of about the interface font's size.
int TitleWidth(const wxTopLevelWindow& window) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.MakeBold();
    int width = 0, height = 0;
    window.GetTextExtent(window.GetTitle(), &width, &height, nullptr, nullptr, &font);
    return width + kTitleBarExtra;
}

void FitToContents(wxDialog& dialog) {
    dialog.InvalidateBestSize();
    if (wxSizer* sizer = dialog.GetSizer()) sizer->Layout();
    // Sized by its client area: the frame a window manager draws around the
    // dialog is only known once it is shown, and the contents need the client
    // area whatever that frame turns out to be. A client size set explicitly is
    // also one the toolkit keeps then, where it would keep the whole window's
    // size and take the difference from the client area.
    wxSize least = dialog.WindowToClientSize(dialog.GetBestSize());
    least.x = std::max(least.x, TitleWidth(dialog));
    // A size set earlier by the dialog counts as its best, not as its least.
    const wxSize current = dialog.GetClientSize();
    dialog.SetMinClientSize(least);
    dialog.SetClientSize(std::max(current.x, least.x), std::max(current.y, least.y));
    dialog.Layout();
}

void CentreOver(wxTopLevelWindow& window, const wxWindow* over) {
    const wxWindow* owner = over != nullptr ? wxGetTopLevelParent(const_cast<wxWindow*>(over)) : nullptr;
    const int index = wxDisplay::GetFromWindow(owner != nullptr ? owner : &window);
    const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    // A top-level window's rectangle is its frame's, on the screen.
    const wxRect area = owner != nullptr && owner->GetRect().Intersects(screen) ? owner->GetRect() : screen;
    wxRect placed = window.GetRect().CentreIn(area);
    // Kept on the display: a window larger than its owner may not start above
    // or left of the screen, where its title bar could not be reached.
    placed.x = std::max(screen.x, std::min(placed.x, screen.GetRight() + 1 - placed.width));
    placed.y = std::max(screen.y, std::min(placed.y, screen.GetBottom() + 1 - placed.height));
    window.Move(placed.GetPosition());
}

int ShowModalPlaced(wxDialog& dialog) {
    FitToContents(dialog);
    CentreOver(dialog, dialog.GetParent());
    return Modal().ShowModal(dialog);
}

}  // namespace placement
