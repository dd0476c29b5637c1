// Sizing a dialog from its contents and title, and centring it on its owner.
#include "modal/dialog_placement.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include "modal/modal_seam.h"
#include "model/within_memory.h"

namespace placement {

// Title bars draw the title in a bold face of about the interface font's size.
int TitleWidth(const wxTopLevelWindow& window) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.MakeBold();
    int width = 0, height = 0;
    window.GetTextExtent(window.GetTitle(), &width, &height, nullptr, nullptr, &font);
    return width + kTitleBarExtra;
}

namespace {

// The client area of the display the window opens on: its owner's, or its own
// for a window that belongs to none.
wxRect DisplayArea(const wxWindow& window, const wxWindow* owner) {
    const int index = wxDisplay::GetFromWindow(owner != nullptr ? owner : &window);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

// The largest client area whose frame fits in the display's client area; the
// frame is the toolkit's estimate until a window manager has framed the window.
wxSize MostClientSize(const wxTopLevelWindow& window) {
    const wxWindow* parent = window.GetParent();
    const wxWindow* owner = parent != nullptr ? wxGetTopLevelParent(const_cast<wxWindow*>(parent)) : nullptr;
    const wxSize frame = window.GetSize() - window.GetClientSize();
    wxSize most = DisplayArea(window, owner).GetSize() - frame;
    most.IncTo(wxSize(1, 1));
    return most;
}

}  // namespace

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
    // Never larger than the screen's client area with the frame around it: a
    // window that runs off the screen hides its buttons, and one taller than
    // the screen may not be drawn at all.
    const wxSize most = MostClientSize(dialog);
    least.DecTo(most);
    // A size set earlier by the dialog counts as its best, not as its least.
    wxSize size = dialog.GetClientSize();
    size.IncTo(least);
    size.DecTo(most);
    dialog.SetMinClientSize(least);
    dialog.SetClientSize(size);
    dialog.Layout();
}

namespace {

// The frame a window manager drew around a shown top-level window, where the
// display server has it; false while no manager has framed the window. The
// toolkit's own account (GetRect) rests on a guess at that frame made before
// the window was shown, and on the toolkit's last report of a move: under a
// window manager both have been seen a title bar off. The toolkit calls are
// looked up at run time, so no GTK headers are needed.
bool FramedOnScreen(const wxWindow& window, wxRect& frame) {
#ifdef __WXGTK__
    struct Rectangle {
        int x, y, width, height;
    };
    using WindowOf = void* (*)(void*);
    using Query = int (*)(void*);
    using Extents = void (*)(void*, Rectangle*);
    static const auto windowOf = reinterpret_cast<WindowOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto viewable = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "gdk_window_is_viewable"));
    static const auto width = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
    static const auto height = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
    static const auto extents = reinterpret_cast<Extents>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    if (windowOf == nullptr || viewable == nullptr || width == nullptr || height == nullptr || extents == nullptr)
        return false;
    void* widget = window.GetHandle();
    void* shown = widget != nullptr ? windowOf(widget) : nullptr;
    if (shown == nullptr || !viewable(shown)) return false;
    Rectangle r{0, 0, 0, 0};
    extents(shown, &r);
    // Without a manager the frame is the window itself.
    if (r.width <= width(shown) && r.height <= height(shown)) return false;
    frame = wxRect(r.x, r.y, r.width, r.height);
    return true;
#else
    (void)window;
    (void)frame;
    return false;
#endif
}

// Asks for the window's frame to stand at place, whatever the toolkit takes its
// place to be (it skips a move to where it thinks the window already stands).
void MoveFrameTo(wxWindow& window, const wxPoint& place) {
#ifdef __WXGTK__
    using Mover = void (*)(void*, int, int);
    static const auto move = reinterpret_cast<Mover>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
    if (move != nullptr && window.GetHandle() != nullptr) {
        move(window.GetHandle(), place.x, place.y);
        return;
    }
#endif
    window.Move(place);
}

// A top-level window's frame on the screen: the display server's when a window
// manager framed it, else the toolkit's rectangle.
wxRect FrameOf(const wxWindow& window) {
    wxRect frame;
    return FramedOnScreen(window, frame) ? frame : window.GetRect();
}

// Where a frame of the given size stands centred on the owner's frame (on the
// screen when there is no owner), kept on that display.
wxPoint CentredPlace(const wxWindow& window, const wxSize& size, const wxWindow* owner) {
    const wxRect screen = DisplayArea(window, owner);
    const wxRect ownerFrame = owner != nullptr ? FrameOf(*owner) : wxRect();
    const wxRect area = owner != nullptr && ownerFrame.Intersects(screen) ? ownerFrame : screen;
    wxRect placed = wxRect(size).CentreIn(area);
    // Kept on the display: a window larger than its owner may not start above
    // or left of the screen, where its title bar could not be reached.
    placed.x = std::max(screen.x, std::min(placed.x, screen.GetRight() + 1 - placed.width));
    placed.y = std::max(screen.y, std::min(placed.y, screen.GetBottom() + 1 - placed.height));
    return placed.GetPosition();
}

// Once a window manager has framed a window that was centred by the toolkit's
// guess, the window is centred again from the frames as they stand: at each
// move or resize its showing brings, and at short intervals (the manager's
// replies may come while the toolkit reports nothing), until the manager
// activates it or it has stood framed for half a second. A window the user
// moves later stays where the user put it.
class FrameCentring {
public:
    static void Follow(wxTopLevelWindow& window, const wxWindow* owner) {
        const auto found = Following().find(&window);
        FrameCentring* centring = found != Following().end() ? found->second : nullptr;
        if (centring == nullptr) {
            std::unique_ptr<FrameCentring> made(new FrameCentring(window));
            made->Hook();
            centring = made.release();
        }
        centring->owner_ = const_cast<wxWindow*>(owner);
        centring->looks_ = 0;
        centring->framedLooks_ = 0;
        centring->done_ = false;
        centring->timer_.Start(kLookInterval);
    }

private:
    static constexpr int kLookInterval = 20;  // milliseconds
    // Looks while framed before the window is left alone; looks in all, for a
    // window manager that is slow to frame it on a loaded machine.
    static constexpr int kFramedLooks = 25;
    static constexpr int kMostLooks = 500;

    explicit FrameCentring(wxTopLevelWindow& window) : window_(window) {}

    // Every binding and the entry of the window, or, when memory runs out on
    // the way, none: a window (a dialog on the stack, whose place the next one
    // takes) never keeps a handler or an entry of an object that is gone.
    void Hook() {
        try {
            Following()[&window_] = this;
            window_.Bind(wxEVT_MOVE, &FrameCentring::OnMove, this);
            window_.Bind(wxEVT_SIZE, &FrameCentring::OnSize, this);
            window_.Bind(wxEVT_ACTIVATE, &FrameCentring::OnActivate, this);
            window_.Bind(wxEVT_SHOW, &FrameCentring::OnShow, this);
            window_.Bind(wxEVT_DESTROY, &FrameCentring::OnDestroy, this);
            timer_.Bind(wxEVT_TIMER, &FrameCentring::OnTimer, this);
        } catch (...) {
            Unhook();
            throw;
        }
    }

    // Takes back what Hook made; a binding not made is passed over. Needs no
    // memory.
    void Unhook() {
        timer_.Stop();
        timer_.Unbind(wxEVT_TIMER, &FrameCentring::OnTimer, this);
        window_.Unbind(wxEVT_MOVE, &FrameCentring::OnMove, this);
        window_.Unbind(wxEVT_SIZE, &FrameCentring::OnSize, this);
        window_.Unbind(wxEVT_ACTIVATE, &FrameCentring::OnActivate, this);
        window_.Unbind(wxEVT_SHOW, &FrameCentring::OnShow, this);
        window_.Unbind(wxEVT_DESTROY, &FrameCentring::OnDestroy, this);
        const auto found = Following().find(&window_);
        if (found != Following().end() && found->second == this) Following().erase(found);
    }

    static std::map<const wxWindow*, FrameCentring*>& Following() {
        static std::map<const wxWindow*, FrameCentring*> windows;
        return windows;
    }

    // True when the window stands framed (and is now centred).
    bool Centre() {
        wxRect frame;
        if (done_ || !window_.IsShown() || !FramedOnScreen(window_, frame)) return false;
        const wxPoint place = CentredPlace(window_, frame.GetSize(), owner_.get());
        if (std::abs(place.x - frame.x) > 1 || std::abs(place.y - frame.y) > 1) MoveFrameTo(window_, place);
        return true;
    }

    void Done() {
        timer_.Stop();
        done_ = true;
    }

    void OnMove(wxMoveEvent& event) {
        event.Skip();
        Centre();
    }
    void OnSize(wxSizeEvent& event) {
        event.Skip();
        Centre();
    }
    void OnTimer(wxTimerEvent&) {
        if (Centre()) ++framedLooks_;
        if (++looks_ >= kMostLooks || framedLooks_ >= kFramedLooks) Done();
    }
    void OnActivate(wxActivateEvent& event) {
        event.Skip();
        if (!event.GetActive() || !window_.IsShown()) return;
        Centre();
        Done();
    }
    void OnShow(wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) End();
    }
    void OnDestroy(wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == &window_) End();
    }

    // Called last in a handler: the object is gone after it.
    void End() {
        Unhook();
        delete this;
    }

    wxTopLevelWindow& window_;
    wxWeakRef<wxWindow> owner_;
    wxTimer timer_;
    int looks_ = 0, framedLooks_ = 0;
    bool done_ = false;
};

}  // namespace

void CentreOver(wxTopLevelWindow& window, const wxWindow* over) {
    const wxWindow* owner = over != nullptr ? wxGetTopLevelParent(const_cast<wxWindow*>(over)) : nullptr;
    // A top-level window's rectangle is its frame's, on the screen.
    window.Move(CentredPlace(window, window.GetSize(), owner));
    FrameCentring::Follow(window, owner);
}

namespace {

// No dialog of the program ends with this code of its own.
constexpr int kRanOutOfMemoryCode = std::numeric_limits<int>::min();

}  // namespace

int ShowModalPlaced(wxDialog& dialog) {
    FitToContents(dialog);
    CentreOver(dialog, dialog.GetParent());
    return ShowModalAfresh(dialog);
}

int ShowModalAfresh(wxDialog& dialog) {
    // A dialog shown again starts with no ending of the last showing.
    dialog.SetReturnCode(0);
    int result = 0;
    {
        const stepdepth::Afresh afresh;
        result = Modal().ShowModal(dialog);
    }
    if (result == kRanOutOfMemoryCode || RanOutOfMemory(dialog)) throw std::bad_alloc();
    return result;
}

void EndRanOutOfMemory(wxDialog& dialog) {
    if (dialog.IsModal()) dialog.EndModal(kRanOutOfMemoryCode);
    else dialog.SetReturnCode(kRanOutOfMemoryCode);
}

bool RanOutOfMemory(const wxDialog& dialog) { return dialog.GetReturnCode() == kRanOutOfMemoryCode; }

}  // namespace placement
