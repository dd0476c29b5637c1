// Mouse interaction in a canvas: view drags (zoom, rotate, pan), selection
// clicks and window selection, grips with their popup, point picks on the
// working plane with snap and ortho, the view popup and the cursor readout.
#include <GL/gl.h>
#include <wx/menu.h>

#include <cmath>

#include "modal/modal_seam.h"
#include "model/screen.h"
#include "view/gl_app_area.h"
#include "view/scene_access.h"
#include "view/view_text.h"

using scene::At;

namespace {

// The popups' items: id, label, help, word sent, whether the word is translated.
struct PopupItem {
    int id;
    const char* label;
    const char* help;
    const char* word;
    bool translated;
};

constexpr PopupItem kPopupItems[] = {
    {76, "Zoom", "Zoom", "'zoom", true},
    {77, "Pan", "Pan", "'pan", true},
    {78, "Rotate", "Rotate", "'rotateview", true},
    {89, "Exit", "Exit", "**Cancel**", true},
    {79, "Move", "Move", "gripmove", false},
    {80, "Scale", "Scale", "gripscale", false},
    {81, "Stretch", "Stretch", "gripstretch", false},
    {82, "Rotate", "Rotate", "griprotate", false},
    {83, "Array", "Array", "array", true},
    {84, "Mirror", "Mirror", "gripmirror", false},
    {85, "Texture", "", "grippointtexture", false},
    {86, "Color", "", "grippointcolor", false},
    {87, "Normal", "", "grippointnormal", false},
    {88, "Exit", "Exit", "MouseRButton", false},
};

const PopupItem* FindItem(int id) {
    for (const PopupItem& item : kPopupItems)
        if (item.id == id) return &item;
    return nullptr;
}

void Append(wxMenu& menu, int id) {
    const PopupItem* item = FindItem(id);
    menu.Append(id, wxGetTranslation(item->label), item->help[0] ? wxGetTranslation(item->help) : wxString());
}

}  // namespace

// Solves the first two rows of the orthographic projection for the plane's
// two in-plane coordinates; a plane seen edge-on leaves out untouched.
bool GLAppArea::PlanePointUnderMouse(int x, int y, Point3& out) {
    const ViewMatrices vm = ReadMatrices();
    const double* m = vm.m;
    const double vw = vm.viewport[2] > 0 ? vm.viewport[2] : 1;
    const double vh = vm.viewport[3] > 0 ? vm.viewport[3] : 1;
    const double u = 2.0 * x / vw - 1 - m[12];
    const double v = 2.0 * (vh - y) / vh - 1 - m[13];
    double d = 0;
    switch (WorkPlaneValue()) {
        case kPlaneYZ:
            d = m[4] * m[9] - m[8] * m[5];
            if (d == 0) return false;
            out = {0, (u * m[9] - v * m[8]) / d, (v * m[4] - u * m[5]) / d};
            break;
        case kPlaneXZ:
            d = m[0] * m[9] - m[8] * m[1];
            if (d == 0) return false;
            out = {(u * m[9] - v * m[8]) / d, 0, (v * m[0] - u * m[1]) / d};
            break;
        default:
            d = m[0] * m[5] - m[4] * m[1];
            if (d == 0) return false;
            out = {(u * m[5] - v * m[4]) / d, (v * m[0] - u * m[1]) / d, 0};
            break;
    }
    if (*m_previewMode == kPreviewStretch) {
        const int n = scene::AxesOf(WorkPlaneValue()).n;
        scene::Coord(out, n) = scene::Coord(m_basePoint->p, n);
    }
    return true;
}

// Against the rubber band's anchor, else the base point of a grip drag.
void GLAppArea::ConstrainOrtho(Point3& p) {
    if (*m_orthoMode != 1) return;
    if (m_rubberBand->kind != 0) scene::OrthoPoint(p, m_rubberBand->anchor, WorkPlaneValue());
    else if (*m_gripDragActive == 1) scene::OrthoPoint(p, m_basePoint->p, WorkPlaneValue());
}

void GLAppArea::OnLeftDown(wxMouseEvent& event) {
    if (!Wired() || !MakeCurrent()) return;
    m_cmdInput = CmdInput{kInputAbsolute, 0, 0, 0};
    const int x = event.GetX(), y = event.GetY();
    switch (MouseModeValue()) {
        case kMouseZoom:
            m_dragScale = m_viewScale;
            [[fallthrough]];
        case kMouseRotate:
        case kMousePan:
            m_dragX = x;
            m_dragY = y;
            m_rotateDX = m_rotateDY = 0;
            break;
        case kMouseSelect: LeftDownSelect(event); break;
        case kMousePoint: LeftDownPickPoint(event); break;
        default: break;
    }
}

// A hot grip at idle becomes the base point and opens the grip popup. While a
// command runs at a step that takes no point (revolve's angle, extrude, a
// grip point attribute waiting for its vector), the base point and the popup
// belong to that command: the click is an ordinary selection click.
// The viewports are asked to repaint (showing the base point) once the popup
// has closed: the toolkit paints a repaint that waits when a popup opens
// before it draws the popup, so on a large drawing the menu, and a click on
// it, would wait for as long as a repaint takes.
void GLAppArea::LeftDownSelect(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    const bool commandRuns = m_commandActive != nullptr && *m_commandActive != 0;
    if (!commandRuns) {
        m_basePoint->flag = m_cursorPoint->flag;
        if (m_basePoint->flag == 1) {
            m_basePoint->p = m_cursorPoint->p;
            MakeCurrent();
            PopupGripMenu(x, y);
            RefreshViews();
            return;
        }
    }
    const SelItem pick = PickByFeedback(x, y, 7, 7, event.ShiftDown() ? 1 : 0);
    int32_t* state = pick.kind > 0 ? EntityStateOf(pick.kind, pick.index) : nullptr;
    if (state) {
        const Point3& at = m_cursorPoint->p;
        size_t found = m_selection->GetCount();
        for (size_t i = 0; i < m_selection->GetCount() && found == m_selection->GetCount(); ++i)
            if ((*m_selection)[i].kind == pick.kind && (*m_selection)[i].index == pick.index) found = i;
        if (found < m_selection->GetCount()) {
            m_selection->RemoveAt(found, 1);
            SetEntityState(*state, kStateNormal);
            SendSelData(pick.kind, pick.index, 0, at.x, at.y, at.z);
        } else {
            m_selection->Append(SelItem{pick.kind, pick.index});
            SetEntityState(*state, kStateSelected);
            PrintLine(viewtext::FormatInts("Selected 1, index=%d,type=%d",
                                           {pick.kind == kSelGroup ? pick.index + 1 : pick.index, pick.kind}));
            SendSelData(pick.kind, pick.index, 1, at.x, at.y, at.z);
        }
        MakeCurrent();
    }
    m_band[0] = x;
    m_band[1] = y;
    m_band[2] = m_band[3] = 0;
    m_bandActive = 1;
}

// The snap point, else a hot grip, else the plane point under the mouse with
// ortho; the origin offset is added to whichever is sent.
void GLAppArea::LeftDownPickPoint(wxMouseEvent& event) {
    Point3 p;
    if (*m_snapMode != 0 && m_snapPoint->flag == 1) {
        p = m_snapPoint->p;
    } else if (m_cursorPoint->flag == 1) {
        p = m_cursorPoint->p;
    } else {
        p = {m_cmdInput.x, m_cmdInput.y, m_cmdInput.z};
        PlanePointUnderMouse(event.GetX(), event.GetY(), p);
        ConstrainOrtho(p);
    }
    OffsetPoint(p, *m_originOffset, p);
    m_cmdInput = CmdInput{kInputAbsolute, p.x, p.y, p.z};
    m_snapPoint->flag = 0;
    SendCmdData(m_cmdInput.kind, m_cmdInput.x, m_cmdInput.y, m_cmdInput.z);
    RefreshViews();
    MakeCurrent();
}

void GLAppArea::OnMotion(wxMouseEvent& event) {
    if (!Wired() || !MakeCurrent()) {
        Refresh(false);
        return;
    }
    const int x = event.GetX(), y = event.GetY();
    const bool left = event.LeftIsDown();
    const int mode = MouseModeValue();
    // The press row is the zoom's reference: coming back to it restores the
    // scale of the press, so that row is not skipped.
    if (mode == kMouseZoom && left) ZoomDrag(y);
    else if (mode == kMouseRotate && left) RotateDrag(x, y);
    else if (mode == kMousePan && left) PanDrag(x, y);
    if (mode == kMousePoint) {
        if (*m_snapMode != 0) {
            const SelItem pick = PickByFeedback(x, y, 10, 10, 0);
            SnapToEntity(pick.kind, pick.index, x, y);
        }
        RefreshViews();
        MakeCurrent();
    }
    if (mode == kMouseSelect || mode == kMousePoint) {
        if (left) {
            m_band[2] = x - m_band[0];
            m_band[3] = y - m_band[1];
        } else {
            HoverSelect(x, y);
        }
    }
    Refresh(false);
}

// A hot grip pulls the pointer onto its pixel; elsewhere the cursor point
// follows the working plane. Either way the status bar shows where it is.
void GLAppArea::HoverSelect(int x, int y) {
    *m_cursorPoint = HitGrip(x, y, 4, 4);
    if (m_cursorPoint->flag) {
        const ViewMatrices vm = ReadMatrices();
        const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, m_cursorPoint->p);
        const int gx = static_cast<int>(w.x), gy = static_cast<int>(vm.viewport[3] - w.y);
        if (gx == x && gy == y) return;
        WarpPointer(gx, gy);
    } else {
        PlanePointUnderMouse(x, y, m_cursorPoint->p);
    }
    ShowCoordinates(m_cursorPoint->p);
}

void GLAppArea::ShowCoordinates(const Point3& p) {
    const Point3& o = *m_originOffset;
    SendStatusText(viewtext::Coordinates(p.x + o.x, p.y + o.y, p.z + o.z));
}

// The press row is the reference for the whole drag: half the view height
// down zooms out by 2, half of it up zooms in by 2.
void GLAppArea::ZoomDrag(int y) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const double vh = vp[3] > 0 ? vp[3] : 1;
    const double dy = y - m_dragY;
    const double s0 = m_dragScale;
    double s = dy > 0 ? s0 + 2 * dy * s0 / vh : s0 + dy * s0 / vh;
    if (s < 0) s = -s;
    // A scale of exactly 0 would make the projection degenerate: keep the last one.
    if (s == 0) return;
    m_viewScale = s;
    LoadProjection(vp[2], vp[3]);
}

// Rotations about the eye's vertical, then horizontal axis, one degree a pixel.
void GLAppArea::RotateDrag(int x, int y) {
    m_rotateDX = x - m_dragX;
    m_rotateDY = y - m_dragY;
    GLdouble kept[16];
    glMatrixMode(GL_MODELVIEW);
    glGetDoublev(GL_MODELVIEW_MATRIX, kept);
    glLoadIdentity();
    glRotatef(static_cast<GLfloat>(m_rotateDX), 0.0f, 1.0f, 0.0f);
    GLfloat r[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, r);
    glRotatef(static_cast<GLfloat>(m_rotateDY), r[0], r[4], r[8]);
    glMultMatrixd(kept);
    m_dragX = x;
    m_dragY = y;
    m_rotateDX = m_rotateDY = 0;
}

// The model follows the pointer pixel for pixel.
void GLAppArea::PanDrag(int x, int y) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const double k = 2 * m_viewScale / (vp[3] > 0 ? vp[3] : 1);
    GLdouble mv[16];
    glMatrixMode(GL_MODELVIEW);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    const double c = (m_dragY - y) * k;
    glTranslatef(static_cast<GLfloat>(c * mv[1]), static_cast<GLfloat>(c * mv[5]), static_cast<GLfloat>(c * mv[9]));
    const double e = (x - m_dragX) * k;
    glTranslatef(static_cast<GLfloat>(e * mv[0]), static_cast<GLfloat>(e * mv[4]), static_cast<GLfloat>(e * mv[8]));
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    mv[14] = 0;
    glLoadMatrixd(mv);
    m_dragX = x;
    m_dragY = y;
    m_rotateDX = m_rotateDY = 0;
}

// The band ends where the button came up (or the pointer left the canvas),
// however far the last move it saw fell short of that.
void GLAppArea::OnLeftUp(wxMouseEvent& event) {
    if (!m_bandActive) {
        Refresh(false);
        return;
    }
    m_bandActive = 0;
    m_band[2] = event.GetX() - m_band[0];
    m_band[3] = event.GetY() - m_band[1];
    if (m_band[2] < 0) {
        m_band[0] += m_band[2];
        m_band[2] = -m_band[2];
    }
    if (m_band[3] < 0) {
        m_band[1] += m_band[3];
        m_band[3] = -m_band[3];
    }
    if ((m_band[2] > 7 || m_band[3] > 7) && MakeCurrent()) SelectWindow();
    RefreshViews();
}

void GLAppArea::OnRightDown(wxMouseEvent&) {
    const int mode = MouseModeValue();
    if (mode == kMouseZoom || mode == kMouseRotate || mode == kMousePan) {
        wxMenu menu;
        for (int id : {76, 77, 78}) Append(menu, id);
        menu.AppendSeparator();
        Append(menu, 89);
        const int chosen = Modal().PopupMenu(this, menu);
        if (chosen != wxID_NONE) SendPopupWord(chosen);
        Refresh(false);
    } else if (mode == kMouseSelect || mode == kMousePoint) {
        SendViewWord("MouseRButton");
    }
}

void GLAppArea::PopupGripMenu(int, int) {
    wxMenu menu;
    for (int id : {79, 80, 81, 82, 83, 84}) Append(menu, id);
    menu.AppendSeparator();
    auto* point = new wxMenu;
    for (int id : {85, 86, 87}) Append(*point, id);
    menu.AppendSubMenu(point, wxGetTranslation("Point"), wxEmptyString);
    Append(menu, 88);
    const int chosen = Modal().PopupMenu(this, menu);
    if (chosen != wxID_NONE) SendPopupWord(chosen);
}

void GLAppArea::OnMenuCommand(wxCommandEvent& event) { SendPopupWord(event.GetId()); }

void GLAppArea::SendPopupWord(int id) {
    const PopupItem* item = FindItem(id);
    if (item == nullptr) return;
    SendViewWord(item->translated ? wxGetTranslation(item->word) : wxString(item->word));
}
