// Screen-space mapping of model points for the viewports' queries (picking,
// snapping, window selection, zoom to everything); matrices are passed in.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/geometry.h"

// The view scales (half the height of the visible area, in model units) that
// zoom to everything may give: the projection and the model-view matrix are
// kept in single precision, where a half height far outside this range no
// longer shows anything.
constexpr double kMinFitScale = 1e-30;
constexpr double kMaxFitScale = 1e30;
// The farthest from the origin, along any axis, that a command may put a
// point: a drawing within it spans at most 2 x sqrt(3) of it, so zoom to
// everything fits it with a scale of at most 0.6 x that span / the viewport's
// width-to-height ratio, below kMaxFitScale for any viewport down to one
// hundred times taller than wide.
constexpr double kMaxShownCoordinate = 1e27;

// A point with a flag: cursor (1 while on a grip), base point (set), snap point (found).
struct FlaggedPoint {
    Point3 p;
    int32_t flag = 0;
};

// Window position of a model point: x and y in pixels with y counted upwards,
// depth 0 at the near plane and 1 at the far plane.
struct WindowPoint {
    double x = 0, y = 0, depth = 0;
};

// m is projection x model-view in column-major order; viewport is (x, y, w, h)
// as OpenGL reports it. The projection is orthographic, so there is no
// division by w.
inline WindowPoint ProjectToWindow(const double m[16], const int viewport[4], const Point3& p) {
    const double cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const double cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const double cz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    WindowPoint w;
    w.x = viewport[0] + viewport[2] * (cx + 1) / 2;
    w.y = viewport[1] + viewport[3] * (cy + 1) / 2;
    w.depth = (cz + 1) / 2;
    return w;
}

// Window-space box of the collected points; the first point sets all four
// sides. A point whose window position is not finite (a coordinate too large
// for the view) cannot be placed in a box: given a counter, it is counted and
// left out; without one it goes in as it is.
struct WindowBox {
    bool set = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    void Add(double x, double y) {
        if (!set) {
            minX = maxX = x;
            minY = maxY = y;
            set = true;
            return;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void Add(const double m[16], const int viewport[4], const Point3& p, int* leftOut) {
        const WindowPoint w = ProjectToWindow(m, viewport, p);
        if (leftOut && !(std::isfinite(w.x) && std::isfinite(w.y))) {
            ++*leftOut;
            return;
        }
        Add(w.x, w.y);
    }
};
