// One triangle corner as a unit: position, colour, normal and texture
// coordinate travel together whenever corners are exchanged or moved.
#pragma once

#include <utility>

#include "model/geometry.h"

struct Corner {
    Point3 vertex;
    Point3 color;
    Point3 normal;
    Uv uv;
};

inline Corner GetCorner(const CadTriangle& t, int i) { return {t.Vertex(i), t.Color(i), t.Normal(i), t.UvAt(i)}; }

inline void PutCorner(CadTriangle& t, int i, const Corner& c) {
    t.Vertex(i) = c.vertex;
    t.Color(i) = c.color;
    t.Normal(i) = c.normal;
    t.UvAt(i) = c.uv;
}

inline void SwapCorners(CadTriangle& t, int i, int j) {
    const Corner a = GetCorner(t, i);
    PutCorner(t, i, GetCorner(t, j));
    PutCorner(t, j, a);
}

// A triangle turned over: corners 1 and 2 exchange everything, and every normal
// is negated, so the triangle faces the other way.
inline void FlipTriangle(CadTriangle& t) {
    SwapCorners(t, 1, 2);
    for (int k = 0; k < 3; ++k) {
        Point3& n = t.Normal(k);
        n = {-n.x, -n.y, -n.z};
    }
}

// The corners move one place down (0 takes 1, 1 takes 2, 2 takes 0); winding
// and facing stay.
inline void SwitchTriangle(CadTriangle& t) {
    const Corner first = GetCorner(t, 0);
    PutCorner(t, 0, GetCorner(t, 1));
    PutCorner(t, 1, GetCorner(t, 2));
    PutCorner(t, 2, first);
}
