// The main window's viewport handlers: opening and closing viewports, the relays
// that reach every viewport or the active one, the predefined views and the
// working plane.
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

void CadForm::OnNewViewport(wxCommandEvent&) {
    commands->CancelEverything();
    ClearInputLine();
    const wxString title = viewtext::FormatInts("Viewport-%d", {static_cast<int>(viewports.size()) + 1});
    auto* frame = new GLApp(this, title, &commands->m_textureNames, wxPoint(10, 10), wxSize(300, 300),
                            wxDEFAULT_FRAME_STYLE, &viewports);
    frame->Show();
    WireCanvas(*frame->m_canvas);
    commands->AppendText(wxGetTranslation("\n--New Viewport--"));
    wxCommandEvent select(EVT_CAD_SET_MOUSE_MODE, 0);
    select.SetInt(kMouseSelect);
    OnSetMouseMode(select);
    if (viewports.size() == 1) frame->Maximize();
    else Tile(wxVERTICAL);
    commandInput->SetFocus();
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
    auto* child = dynamic_cast<GLApp*>(GetActiveChild());
    if (child && !child->m_closing) child->Close(false);
    commands->AppendText(wxGetTranslation("\n--Close Viewport--"));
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
// the tool is re-created with the new plane's picture and helps.
void CadForm::SetWorkPlane(int plane) {
    workPlane = plane;
    ShowWorkPlaneTool();
    OnRefreshViews(*nullEvent);
}
