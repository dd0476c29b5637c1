// Creates the eleven custom event types (in this order, at program start) and
// sends them synchronously up the window chain.
#include "engine/events.h"

// Each definition gets its id from wxNewEventType during static initialisation, so a static
// initialiser in another file must not rely on these values.
wxDEFINE_EVENT(EVT_CAD_PRINT_LINE, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_SET_MOUSE_MODE, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_SET_PROMPT, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_ZOOM_FACTOR, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_ZOOM_ALL, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_VIEW_WORD, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_STATUS_TEXT, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_REFRESH_VIEWS, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_COMMAND_LINE, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_FOCUS_INPUT, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_TOGGLE_ORTHO, wxCommandEvent);

namespace cadevents {
namespace {

// The sender becomes the event object, so a handler can tell where the event came from.
// ProcessEvent runs the handlers before it returns and, since this is a command event, lets the
// event climb further up the parent chain; whether anything handled it is not reported.
void Deliver(wxWindow* target, wxWindow* sender, wxCommandEvent& event) {
    if (target == nullptr) return;
    event.SetEventObject(sender);
    target->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// A null sender resolves to a null target, which Deliver ignores.
void SendToParent(wxWindow* sender, wxEventType type) {
    wxCommandEvent event(type, 0);
    Deliver(sender ? sender->GetParent() : nullptr, sender, event);
}

void SendToParent(wxWindow* sender, wxEventType type, const wxString& text) {
    wxCommandEvent event(type, 0);
    event.SetString(text);
    Deliver(sender ? sender->GetParent() : nullptr, sender, event);
}

void SendToParent(wxWindow* sender, wxEventType type, int value) {
    wxCommandEvent event(type, 0);
    event.SetInt(value);
    Deliver(sender ? sender->GetParent() : nullptr, sender, event);
}

// The owner is both the target and the event object, so the owner's own handlers see the event
// first.
void SendToWindow(wxWindow* owner, wxEventType type, const wxString& text) {
    wxCommandEvent event(type, 0);
    event.SetString(text);
    Deliver(owner, owner, event);
}

}  // namespace cadevents
