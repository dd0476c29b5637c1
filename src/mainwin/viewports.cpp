// The main window's viewport handlers: opening and closing viewports, the relays
// that reach every viewport or the active one, the predefined views and the
// working plane.
#include <new>

#include "engine/events.h"
#include "mainwin/cad_form.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"
#include "view/view_text.h"

GLAppArea* CadForm::ActiveCanvas() {
    auto* child = dynamic_cast<GLApp*>(GetActiveChild());
    if (child == nullptr || child->m_closing) return nullptr;
    for (GLApp* frame : viewports)
        if (frame == child) return frame->m_canvas;
    return nullptr;
}

// The viewport is built whole (frame, canvas wired to the document, shown)
// before it joins the list: running out of memory on the way leaves no trace
// of it, and the history says so. The GL driver cannot say that its memory
// ran out (it ends the program): the room for its context is asked first,
// and without it nothing is begun.
void CadForm::OnNewViewport(wxCommandEvent&) {
    FinishWithinMemory("New Viewport", [this] {
        NeedRoomForContext();
        commands->CancelEverything();
        ClearInputLine();
        PendingViewport viewport(*this);
        BuildViewport(viewport, static_cast<int>(viewports.size()) + 1);
        commands->AppendText(wxGetTranslation("\n--New Viewport--"));
        viewport.Join(viewports);
    });
}

namespace {

// A frame goes at once. Should its destroy event run out of memory before the
// frame is deleted, the deletion goes on without the event.
void DestroyFrame(GLApp* frame) {
    try {
        frame->Destroy();
    } catch (...) {
        delete frame;
    }
}

}  // namespace

CadForm::PendingViewport::PendingViewport(CadForm& form) : activeBefore_(form.GetActiveChild()) {}

// A frame that never joined goes (one whose construction failed is gone
// already), and the viewport that was active before it came is active again.
CadForm::PendingViewport::~PendingViewport() {
    if (node_.empty()) return;
    if (node_.front() != nullptr) DestroyFrame(node_.front());
    try {
        if (activeBefore_ != nullptr) activeBefore_->Activate();
    } catch (...) {
    }
}

void CadForm::PendingViewport::Join(std::list<GLApp*>& viewports) noexcept {
    viewports.splice(viewports.end(), node_);
}

// The frame takes its place in the list only at Join, through a node made
// here; number is the one its title shows, and the count of viewports there
// will be (one is maximised, more are tiled).
void CadForm::BuildViewport(PendingViewport& viewport, int number) {
    const wxString title = viewtext::FormatInts("Viewport-%d", {number});
    viewport.node_.push_back(nullptr);
    viewport.node_.front() = new GLApp(this, title, &commands->m_textureNames, wxPoint(10, 10), wxSize(300, 300),
                                       wxDEFAULT_FRAME_STYLE, &viewports);
    GLApp& frame = *viewport.node_.front();
    frame.Show();
    WireCanvas(*frame.m_canvas);
    wxCommandEvent select(EVT_CAD_SET_MOUSE_MODE, 0);
    select.SetInt(kMouseSelect);
    OnSetMouseMode(select);
    frame.m_canvas->SetCursor(CursorFor(mouseMode));
    if (number == 1) frame.Maximize();
    else Tile(wxVERTICAL);
    FocusInputLine();
}

void CadForm::NeedRoomForContext() {
    if (!GLAppArea::RoomForContext()) throw std::bad_alloc();
}

void CadForm::DestroyViewports(std::list<GLApp*>& frames) {
    for (GLApp* frame : frames) DestroyFrame(frame);
    frames.clear();
}

void CadForm::WireCanvas(GLAppArea& c) {
    c.SetDocument(documentRefs);
    c.m_rubberBand = &commands->m_rubberBand;
    c.m_basePoint = &commands->m_basePoint;
    c.m_cursorPoint = &commands->m_cursorPoint;
    c.m_workPlane = &workPlane;
    c.m_ucsIconMode = &ucsIconMode;
    c.m_snapPoint = &commands->m_snapPoint;
    c.m_snapMode = &commands->m_snapMode;
    c.m_bandColor1 = &commands->m_bandColor1;
    c.m_bandColor2 = &commands->m_bandColor2;
    c.m_previewMode = &commands->m_previewMode;
    c.m_texPreview = &commands->m_texPreview;
    c.m_currentColor = &currentColor;
    c.m_previewScale = commands->m_previewScale;
    c.m_previewAxes = &commands->m_previewAxes;
    c.m_frameCmdInput = &pointInput;
    c.m_framePickInput = &pickInput;
    c.m_orthoMode = &orthoMode;
    c.m_gripDragActive = &gripDragActive;
    c.m_commandActive = &commands->m_commandActive;
    c.m_originOffset = &originOffset;
}

void CadForm::OnCloseViewport(wxCommandEvent&) {
    commands->CancelEverything();
    ClearInputLine();
    const wxString line = wxGetTranslation("\n--Close Viewport--");
    auto* child = dynamic_cast<GLApp*>(GetActiveChild());
    if (child && !child->m_closing) child->Close(false);
    SayOnceDone([&] { commands->AppendText(line); });
}

void CadForm::OnRefreshViews(wxCommandEvent&) {
    for (GLApp* frame : viewports) frame->m_canvas->Refresh(false);
}

void CadForm::OnZoomFactor(wxCommandEvent&) {
    if (GLAppArea* canvas = ActiveCanvas()) canvas->ZoomByFactor(zoomFactor);
}

void CadForm::OnZoomAll(wxCommandEvent&) {
    if (GLAppArea* canvas = ActiveCanvas()) canvas->ZoomAll();
}

void CadForm::ShowPredefinedView(int view) {
    if (GLAppArea* canvas = ActiveCanvas()) canvas->SetPredefinedView(view);
}

void CadForm::OnViewTop(wxCommandEvent&) { ShowPredefinedView(0); }
void CadForm::OnViewRight(wxCommandEvent&) { ShowPredefinedView(1); }
void CadForm::OnViewFront(wxCommandEvent&) { ShowPredefinedView(2); }
void CadForm::OnViewIsometric(wxCommandEvent&) { ShowPredefinedView(3); }

void CadForm::OnPlaneCycle(wxCommandEvent&) { SetWorkPlane((workPlane + 1) % 3); }
void CadForm::OnPlaneYZ(wxCommandEvent&) { SetWorkPlane(kPlaneYZ); }
void CadForm::OnPlaneXZ(wxCommandEvent&) { SetWorkPlane(kPlaneXZ); }
void CadForm::OnPlaneXY(wxCommandEvent&) { SetWorkPlane(kPlaneXY); }

// The plane is set first, so a missing tool picture never stops the change;
// the tool is re-created with the new plane's picture and helps. A tool that
// cannot be made for want of memory leaves the plane as it was, and its tool.
void CadForm::SetWorkPlane(int plane) {
    const int32_t before = workPlane;
    workPlane = plane;
    try {
        ShowWorkPlaneTool();
    } catch (...) {
        workPlane = before;
        SayOnceDone([this] { ShowWorkPlaneTool(); });
        throw;
    }
    OnRefreshViews(*nullEvent);
}
