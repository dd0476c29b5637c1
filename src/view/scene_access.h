// Checked access to the document arrays the canvas points into, the in-plane
// axes of the working planes and the ortho rule shared by the renderer and the
// mouse handlers.
#pragma once

#include <cstddef>

#include "model/geometry.h"

namespace scene {

// The document arrays share chunks with the undo snapshots, and a non-const
// access copies a shared chunk; drawing and picking only read, so they go
// through these const forms.
template <class Array>
const Array& ReadOnly(const Array* array) {
    return *array;
}

// Element index of an array, or null when the index is outside it (a stale
// selection entry or pick must never index past an array). Read-only.
template <class Array>
auto At(const Array* array, int index) -> decltype(&(*array)[0]) {
    if (array == nullptr || index < 0 || static_cast<size_t>(index) >= array->GetCount()) return nullptr;
    return &(*array)[static_cast<size_t>(index)];
}

// The same for an element the caller changes (its state word).
template <class Array>
auto MutableAt(Array* array, int index) -> decltype(&(*array)[0]) {
    if (array == nullptr || index < 0 || static_cast<size_t>(index) >= array->GetCount()) return nullptr;
    return &(*array)[static_cast<size_t>(index)];
}

// In-plane axes (first, second) and normal axis of each working plane.
struct PlaneAxes {
    int a, b, n;
};
inline PlaneAxes AxesOf(int plane) {
    static constexpr PlaneAxes kAxes[] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};
    return kAxes[(plane >= 0 && plane <= 2) ? plane : 2];
}

inline double& Coord(Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
inline double Coord(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The point leaves the reference along the in-plane axis of the larger move;
// a tie moves along the second axis.
inline void OrthoPoint(Point3& c, const Point3& r, int plane) {
    const PlaneAxes ax = AxesOf(plane);
    const double da = Coord(c, ax.a) - Coord(r, ax.a);
    const double db = Coord(c, ax.b) - Coord(r, ax.b);
    if (da * da > db * db) Coord(c, ax.b) = Coord(r, ax.b);
    else Coord(c, ax.a) = Coord(r, ax.a);
}

// The direction keeps only its larger component; a tie keeps the second.
inline void OrthoDirection(double& da, double& db) {
    if (da * da > db * db) db = 0;
    else da = 0;
}

inline Point3 Midpoint(const Point3& a, const Point3& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

}  // namespace scene
