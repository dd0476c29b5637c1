// View commands of one canvas: zoom to everything shown, zoom by a factor and
// the predefined views. Orientation and pan live only in the context's
// model-view matrix, the zoom in m_viewScale.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/screen.h"
#include "view/gl_app_area.h"
#include "view/scene_access.h"

using scene::ReadOnly;

namespace {

// The angle nearest to -atan(sqrt(2)) in degrees that single precision holds.
constexpr float kIsometricTilt = -54.73561f;

}  // namespace

void GLAppArea::ZoomAll() {
    if (!MakeCurrent() || !m_lines || !m_texts || !m_triangles || !m_groups) return;
    const ViewMatrices vm = ReadMatrices();
    WindowBox box;
    int leftOut = 0;
    const int flags = DisplayFlags();
    if (flags & kShowLines) {
        for (size_t i = 0; i < m_lines->GetCount(); ++i) {
            box.Add(vm.m, vm.viewport, ReadOnly(m_lines)[i].p0, &leftOut);
            box.Add(vm.m, vm.viewport, ReadOnly(m_lines)[i].p1, &leftOut);
        }
        for (size_t i = 0; i < m_texts->GetCount(); ++i) {
            const CadText& t = ReadOnly(m_texts)[i];
            for (const Point3* p : {&t.topEdge.p0, &t.topEdge.p1, &t.bottomEdge.p0, &t.bottomEdge.p1})
                box.Add(vm.m, vm.viewport, *p, &leftOut);
        }
    }
    if (flags & kShowTriangles) {
        for (size_t i = 0; i < m_triangles->GetCount(); ++i)
            for (int c = 0; c < 3; ++c) box.Add(vm.m, vm.viewport, ReadOnly(m_triangles)[i].Vertex(c), &leftOut);
    }
    for (size_t i = 0; i < m_groups->GetCount(); ++i) {
        double lo[2], hi[2];
        if (!ReadOnly(m_groups)[i].ScreenBounds(lo, hi, vm.m, vm.viewport, &leftOut)) continue;
        box.Add(lo[0], lo[1]);
        box.Add(hi[0], hi[1]);
    }
    if (leftOut > 0) PrintLine(wxGetTranslation("Zoom all left out points too far away to show"));
    const double width = box.maxX - box.minX;
    const double height = box.maxY - box.minY;
    if (width == 0 && height == 0) return;

    const double vw = vm.viewport[2];
    const double vh = vm.viewport[3] > 0 ? vm.viewport[3] : 1;
    double s = m_viewScale;
    const double* mv = vm.modelView;
    const double ty = (vh - box.minY - box.maxY) / vh * s;
    // A viewport of no width has its box centred already; dividing by that
    // width would turn the whole view into NaN for good.
    const double tx = vw > 0 ? (vw - box.minX - box.maxX) / vw * (vw * s / vh) : 0;
    if (width > height * vw / vh) s = 1.2 * width * s / vw;
    else s = 1.2 * height * s / vh;
    // A drawing too large or too small for any view: the view is left as it
    // is, and the user is told why.
    const double limit = std::numeric_limits<float>::max();
    if (!(s >= kMinFitScale && s <= kMaxFitScale) || !(std::fabs(tx) < limit && std::fabs(ty) < limit)) {
        PrintLine(wxGetTranslation("Zoom all cannot fit the drawing: it is too large or too small to show"));
        return;
    }
    glTranslatef(static_cast<float>(ty * mv[1]), static_cast<float>(ty * mv[5]), static_cast<float>(ty * mv[9]));
    glTranslatef(static_cast<float>(tx * mv[0]), static_cast<float>(tx * mv[4]), static_cast<float>(tx * mv[8]));
    m_viewScale = s;
    LoadProjection(vm.viewport[2], vm.viewport[3]);
    Refresh(false);
}

void GLAppArea::ZoomByFactor(double factor) {
    // A factor so large that the scale would underflow to 0 (or overflow) is
    // refused: no later zoom could bring a scale of 0 back.
    const double scaled = factor != 0 ? m_viewScale / factor : m_viewScale;
    if (scaled != 0 && std::isfinite(scaled)) m_viewScale = scaled;
    if (m_viewScale < 0) m_viewScale = -m_viewScale;
    if (!MakeCurrent()) {
        m_projectionPending = true;
        Refresh(false);
        return;
    }
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    LoadProjection(vp[2], vp[3]);
    Refresh(false);
}

// Replaces orientation and pan; the zoom stays.
void GLAppArea::SetPredefinedView(int view) {
    if (!MakeCurrent()) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    switch (view) {
        case 1:
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            break;
        case 2:
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            break;
        case 3: {
            glRotatef(45.0f, 0.0f, 0.0f, 1.0f);
            GLfloat m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            glRotatef(kIsometricTilt, m[0], m[4], m[8]);
            break;
        }
        default:
            break;
    }
    Refresh(false);
}
