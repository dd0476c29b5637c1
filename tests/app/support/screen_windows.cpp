// Reads the top-level windows of this process from the X server over a
// connection of its own.
#include "support/screen_windows.h"

#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/wx_harness.h"

namespace kvtest {

namespace {

// A window can vanish between two requests; the toolkit's error handler would
// take that for its own fault, so ours stands in while this file asks.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Swaps in IgnoreError for as long as it lives. The destructor calls XSync first, so that errors
// caused by requests made in the meantime reach IgnoreError. Without the sync they could arrive
// after the toolkit's handler is back.
class QuietErrors {
public:
    explicit QuietErrors(Display* display) : display_(display), old_(XSetErrorHandler(IgnoreError)) {}
    ~QuietErrors() {
        XSync(display_, False);
        XSetErrorHandler(old_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* display_;
    XErrorHandler old_;
};

// One display is opened on the first call and kept for the rest of the process. It is null when no
// X server can be reached, and every public function below then returns its empty answer.
Display* Connection() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// The property's items of the given format (8 or 32 bits), empty when absent.
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Asks for at most 1024 items with the given type. A property of another type leaves
    // actualType unlike type and gives no items. Anything past the first 1024, reported in after,
    // is dropped.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType,
                           &format, &count, &after, &data) != Success)
        return items;
    if (data != nullptr && actualType == type) {
        for (unsigned long i = 0; i < count; ++i) {
            // Xlib hands back format-32 items as longs in memory, so the cast is to unsigned long
            // and not to a 32-bit type.
            if (format == 32) items.push_back(reinterpret_cast<unsigned long*>(data)[i]);
            else if (format == 8) items.push_back(data[i]);
        }
    }
    if (data != nullptr) XFree(data);
    return items;
}

std::string Title(Display* display, Window window) {
    // Prefers the UTF-8 title and falls back to the Latin-1 WM_NAME. Each byte arrives as one
    // item, so the string is rebuilt byte by byte.
    std::vector<unsigned long> bytes = Property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    if (bytes.empty()) bytes = Property(display, window, "WM_NAME", XA_STRING);
    return std::string(bytes.begin(), bytes.end());
}

// The managed client windows (those the window manager gave a WM_STATE) under window.
void Clients(Display* display, Window window, std::vector<Window>& found) {
    // Stops at the first window that carries WM_STATE, so windows nested inside a client are never
    // searched. A frame the manager wrapped around a client has no WM_STATE, so the search goes
    // down through it.
    if (!Property(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False)).empty()) {
        found.push_back(window);
        return;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A window that vanished since its parent was queried just ends that branch.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) Clients(display, children[i], found);
    if (children != nullptr) XFree(children);
}

// The managed windows of this process titled title.
std::vector<Window> ClientsTitled(Display* display, const wxString& title) {
    std::vector<Window> clients, mine;
    Clients(display, DefaultRootWindow(display), clients);
    const std::string wanted = title.utf8_string();
    for (Window window : clients) {
        const std::vector<unsigned long> pid = Property(display, window, "_NET_WM_PID", XA_CARDINAL);
        // Only a window whose _NET_WM_PID holds exactly one value, equal to this process's id,
        // counts as mine. A window without that property is never matched.
        if (pid.size() == 1 && pid[0] == static_cast<unsigned long>(getpid()) && Title(display, window) == wanted)
            mine.push_back(window);
    }
    return mine;
}

}  // namespace

ScreenWindow OnScreen(const wxString& title) {
    ScreenWindow seen;
    Display* display = Connection();
    if (display == nullptr) return seen;
    QuietErrors quiet(display);
    const Window root = DefaultRootWindow(display);
    for (Window window : ClientsTitled(display, title)) {
        XWindowAttributes attributes;
        // The window must be viewable, in NormalState, and carry all four frame extents. Until the
        // manager has framed it, it is reported as not shown.
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
        const std::vector<unsigned long> state = Property(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False));
        const std::vector<unsigned long> extents = Property(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (state.empty() || state[0] != NormalState || extents.size() != 4) continue;
        int x = 0, y = 0;
        Window child = 0;
        // Turns the client's origin into root coordinates, the position on the screen.
        if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) continue;
        const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
        const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
        seen.shown = true;
        seen.client = wxRect(x, y, attributes.width, attributes.height);
        // For example, a client at (100,50) of 400x300 with extents left 2, right 2, top 24,
        // bottom 2 gives a frame at (98,26) of 404x326.
        seen.frame = wxRect(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
        // Only the first matching window that passes every check is reported.
        break;
    }
    return seen;
}

bool HasKeyboard(const wxString& title) {
    Display* display = Connection();
    if (display == nullptr) return false;
    QuietErrors quiet(display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const std::vector<Window> titled = ClientsTitled(display, title);
    // The focus may rest on a window inside the client window.
    for (Window w = focus; w != 0 && w != PointerRoot && w != DefaultRootWindow(display);) {
        if (std::find(titled.begin(), titled.end(), w) != titled.end()) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count)) break;
        // Only the parent is needed, so the child list is freed at once.
        if (children != nullptr) XFree(children);
        w = parent;
    }
    return false;
}

void AskToClose(const wxString& title) {
    Display* display = Connection();
    if (display == nullptr) return;
    QuietErrors quiet(display);
    for (Window window : ClientsTitled(display, title)) {
        // The WM_DELETE_WINDOW protocol message that a close box makes the manager send. Every
        // window of this process with that title gets one.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // Flushes so the messages leave now rather than with the next request.
    XFlush(display);
}

bool SettledWindow::Look() {
    // Looks some tens of milliseconds apart: five alike span a window manager's
    // placing, the toolkit's answer to the frame it was given and a repaint.
    constexpr int kStillLooks = 5;
    const ScreenWindow now = OnScreen(title_);
    const bool same = now.shown && seen_.shown && now.client == seen_.client && now.frame == seen_.frame;
    // Any change, or a look where the window is not shown, starts the count again. The first look
    // never matches because the default seen_ is not shown. Settling therefore takes six alike
    // looks in a row.
    stillLooks_ = same ? stillLooks_ + 1 : 0;
    seen_ = now;
    return stillLooks_ >= kStillLooks;
}

ScreenWindow SettledOnScreen(const wxString& title) {
    // Looks 20 ms apart: ten seconds at most.
    constexpr int kMostLooks = 500;
    SettledWindow window(title);
    // Stops at the first settled look or after 500 looks. Either way the last look is returned,
    // settled or not.
    for (int looks = 0; looks < kMostLooks && !window.Look(); ++looks) {
        PumpEvents();
        wxMilliSleep(20);
    }
    return window.Seen();
}

}  // namespace kvtest
