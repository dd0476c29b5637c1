#include "view/paint_breaks.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

// Lets through only what keeps the windows drawn where they stand; a close
// is noted and held back, everything else is dropped.
class PaintOnly final : public wxEventFilter {
public:
    explicit PaintOnly(wxWeakRef<wxWindow>& closeAsked) : closeAsked_(closeAsked) {}
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND || type == wxEVT_NC_PAINT || type == wxEVT_SIZE ||
            type == wxEVT_MOVE || type == wxEVT_SHOW)
            return Event_Skip;
        if (type == wxEVT_CLOSE_WINDOW) closeAsked_ = wxDynamicCast(event.GetEventObject(), wxWindow);
        return Event_Ignore;
    }

private:
    wxWeakRef<wxWindow>& closeAsked_;
};

}  // namespace

PaintBreaks::PaintBreaks(wxWindow* window, double seconds)
    : top_(window ? wxGetTopLevelParent(window) : nullptr),
      interval_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(seconds))),
      wait_(interval_),
      last_(std::chrono::steady_clock::now()) {}

// The close comes back once the pass and the handler running it are over.
PaintBreaks::~PaintBreaks() {
    if (!closeAsked_ || wxTheApp == nullptr) return;
    wxWeakRef<wxWindow> asked = closeAsked_;
    wxTheApp->CallAfter([asked] {
        if (asked) asked->Close();
    });
}

// A break that took long (a large document repainted) pushes the next one
// back by twice its length, so the pass itself keeps most of the time.
void PaintBreaks::Look() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < wait_) return;
    Break();
    last_ = std::chrono::steady_clock::now();
    wait_ = std::max(interval_, 2 * (last_ - now));
}

// Native events of the windows' own (exposures, new sizes) are taken from the
// queue, input is left in it; then whatever is waiting to be drawn is drawn.
void PaintBreaks::Break() {
    if (!top_) return;
    PaintOnly filter(closeAsked_);
    wxEvtHandler::AddFilter(&filter);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop != nullptr && !loop->IsYielding()) loop->YieldFor(wxEVT_CATEGORY_UI);
    if (top_) top_->Update();
    wxEvtHandler::RemoveFilter(&filter);
    ++taken_;
}
