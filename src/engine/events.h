// The eleven custom command events through which the engine, the input line,
// the viewports and the importers report to the main window, and their senders.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

wxDECLARE_EVENT(EVT_CAD_PRINT_LINE, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_SET_MOUSE_MODE, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_SET_PROMPT, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_ZOOM_FACTOR, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_ZOOM_ALL, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_VIEW_WORD, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_STATUS_TEXT, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_REFRESH_VIEWS, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_COMMAND_LINE, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_FOCUS_INPUT, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_TOGGLE_ORTHO, wxCommandEvent);

namespace cadevents {

// Builds a command event of the given type with id 0 and has the sender's parent
// chain process it at once; when this returns the main window has handled it.
// A window without a parent (or a null owner) sends nothing.
void SendToParent(wxWindow* sender, wxEventType type);
void SendToParent(wxWindow* sender, wxEventType type, const wxString& text);
void SendToParent(wxWindow* sender, wxEventType type, int value);

// The same, processed by the owner window itself (the importers hold their owner).
void SendToWindow(wxWindow* owner, wxEventType type, const wxString& text);

}  // namespace cadevents
