// A viewport's child frame: carries the title bar, holds the canvas and leaves
// the main window's viewport list when it is destroyed. It joins the list only
// once it is built whole (the main window puts it there), so the list never
// holds a frame without its canvas.
#pragma once

#include <wx/mdi.h>

#include <list>

#include "engine/cmds.h"

class GLAppArea;

class GLApp : public wxMDIChildFrame {
public:
    // viewports: the list the frame leaves when it is destroyed.
    GLApp(wxMDIParentFrame* parent, const wxString& title, TextureList* textures, const wxPoint& pos,
          const wxSize& size, long style, std::list<GLApp*>* viewports);
    ~GLApp() override;

    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);

    GLAppArea* m_canvas = nullptr;
    std::list<GLApp*>* m_viewports = nullptr;
    // Set by the close: the frame is hidden and waits for deletion.
    bool m_closing = false;

private:
    wxDECLARE_EVENT_TABLE();
};
