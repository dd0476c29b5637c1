// Screen-space queries on a group: grip hit test and end-point snap on its
// snap lines, and the window rectangle of what it shows. No GL calls: the
// caller passes the matrix and viewport read from its context.
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "model/group.h"
#include "model/screen.h"

namespace {

// Squared pixel distance between a window point (y upwards) and the mouse (y downwards).
double MouseDistance2(const WindowPoint& w, int mx, int my, const int viewport[4]) {
    const double dx = w.x - mx;
    const double dy = w.y - (static_cast<double>(viewport[3]) - my);
    return dx * dx + dy * dy;
}

// Strict box test; done in doubles so extreme mouse or box values cannot overflow.
bool InsideBox(const WindowPoint& w, int mx, int my, int halfWidth, int halfHeight, const int viewport[4]) {
    const double x = w.x;
    const double y = static_cast<double>(viewport[3]) - w.y;
    return static_cast<double>(mx) - halfWidth < x && x < static_cast<double>(mx) + halfWidth &&
           static_cast<double>(my) - halfHeight < y && y < static_cast<double>(my) + halfHeight;
}

}  // namespace

void CadGroup::PickSnapPointInBox(int mx, int my, int halfWidth, int halfHeight, double& bestDepth,
                                  FlaggedPoint& result, const int viewport[4], const double m[16]) const {
    for (size_t i = 0; i < snapLines.GetCount(); ++i) {
        for (const Point3* end : {&snapLines[i].p0, &snapLines[i].p1}) {
            const WindowPoint w = ProjectToWindow(m, viewport, *end);
            if (!InsideBox(w, mx, my, halfWidth, halfHeight, viewport) || !(w.depth < bestDepth)) continue;
            result.p = *end;
            result.flag = 1;
            bestDepth = w.depth;
        }
    }
}

void CadGroup::NearestSnapPoint(int mx, int my, FlaggedPoint& result, const int viewport[4],
                                const double m[16]) const {
    if (snapLines.GetCount() == 0) return;
    const Point3* best = &snapLines[0].p0;
    double bestD2 = MouseDistance2(ProjectToWindow(m, viewport, *best), mx, my, viewport);
    for (size_t i = 0; i < snapLines.GetCount(); ++i) {
        const CadLine& l = snapLines[i];
        const double d0 = MouseDistance2(ProjectToWindow(m, viewport, l.p0), mx, my, viewport);
        const double d1 = MouseDistance2(ProjectToWindow(m, viewport, l.p1), mx, my, viewport);
        const bool takeP1 = d1 < d0;
        const double d = takeP1 ? d1 : d0;
        if (d < bestD2) {
            bestD2 = d;
            best = takeP1 ? &l.p1 : &l.p0;
        }
    }
    result.p = *best;
    result.flag = 1;
}

int CadGroup::ScreenBounds(double minCorner[2], double maxCorner[2], const double m[16],
                           const int viewport[4], int* leftOut) const {
    WindowBox b;
    if (displayMask & kShowLines) {
        for (size_t i = 0; i < lines.GetCount(); ++i) {
            b.Add(m, viewport, lines[i].p0, leftOut);
            b.Add(m, viewport, lines[i].p1, leftOut);
        }
    }
    if (displayMask & kShowTexts) {
        for (size_t i = 0; i < texts.GetCount(); ++i) {
            const CadText& t = texts[i];
            for (const Point3* p : {&t.topEdge.p0, &t.topEdge.p1, &t.bottomEdge.p0, &t.bottomEdge.p1})
                b.Add(m, viewport, *p, leftOut);
        }
    }
    if (displayMask & kShowTriangles) {
        for (size_t i = 0; i < triangles.GetCount(); ++i) {
            for (int k = 0; k < 3; ++k) b.Add(m, viewport, triangles[i].Vertex(k), leftOut);
        }
    }
    if (!b.set) return 0;
    minCorner[0] = b.minX;
    minCorner[1] = b.minY;
    maxCorner[0] = b.maxX;
    maxCorner[1] = b.maxY;
    return 1;
}
