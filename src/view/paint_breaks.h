// Repaints during a long pass on the GUI thread (a window selection of a large
// document): every so often the windows take the paint, size and move events
// waiting for them, and nothing else runs. Input stays queued until the pass
// ends; a close the window manager asks for meanwhile is asked again after it.
#pragma once

#include <wx/window.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdint>

class PaintBreaks {
public:
    // window: any window of the top-level one to repaint; seconds: the time
    // between two breaks (0 makes one at every look at the clock).
    PaintBreaks(wxWindow* window, double seconds);
    ~PaintBreaks();
    PaintBreaks(const PaintBreaks&) = delete;
    PaintBreaks& operator=(const PaintBreaks&) = delete;

    // Called once per item of the pass: looks at the clock every so many
    // items and takes a break when it is time.
    void Tick() {
        if ((++items_ & kItemsPerLook) == 0) Look();
    }
    // Breaks taken so far.
    int Taken() const { return taken_; }

private:
    static constexpr uint32_t kItemsPerLook = 1023;
    void Look();
    void Break();

    wxWeakRef<wxWindow> top_;
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::duration wait_;
    std::chrono::steady_clock::time_point last_;
    uint32_t items_ = 0;
    int taken_ = 0;
    wxWeakRef<wxWindow> closeAsked_;
};
