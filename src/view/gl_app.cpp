// The viewport child frame: leaving the viewport list, deferred close and the
// focus hand-back to the command input on activation.
#include "view/gl_app.h"

#include <wx/app.h>

#include <algorithm>

#include "engine/events.h"
#include "view/gl_app_area.h"

wxBEGIN_EVENT_TABLE(GLApp, wxMDIChildFrame)
    EVT_CLOSE(GLApp::OnClose)
    EVT_ACTIVATE(GLApp::OnActivate)
wxEND_EVENT_TABLE()

GLApp::GLApp(wxMDIParentFrame* parent, const wxString& title, TextureList* textures, const wxPoint& pos,
             const wxSize& size, long style, std::list<GLApp*>* viewports)
    : wxMDIChildFrame(parent, wxID_ANY, title, pos, size, style, "frame"), m_viewports(viewports) {
    m_canvas = new GLAppArea(this, wxID_ANY, textures, wxDefaultPosition, wxDefaultSize, 0, "TestGLCanvas");
}

GLApp::~GLApp() {
    // A frame deleted with its parent before the idle time must not stay
    // scheduled, or it would be deleted twice.
    wxPendingDelete.DeleteObject(this);
    if (!m_viewports) return;
    auto it = std::find(m_viewports->begin(), m_viewports->end(), this);
    if (it != m_viewports->end()) m_viewports->erase(it);
}

// Never vetoed; the frame disappears now and is deleted when the loop is idle,
// staying in the viewport list until then. (An MDI child of this toolkit would
// otherwise be deleted at once.) Its deletion is asked for first: a close
// that runs out of memory there leaves the frame open and shown, never
// hidden and closing for good.
void GLApp::OnClose(wxCloseEvent&) {
    if (m_closing) return;
    wxTheApp->ScheduleForDestruction(this);
    m_closing = true;
#ifdef __WXGTK__
    // A GTK child frame is a notebook page, not a top-level window: hide the
    // page itself (the frame's own Hide would address a GTK window).
    wxWindow::Show(false);
#else
    Hide();
#endif
    wxTheApp->ScheduleForDestruction(this);
}

void GLApp::OnActivate(wxActivateEvent&) { cadevents::SendToParent(this, EVT_CAD_FOCUS_INPUT); }
