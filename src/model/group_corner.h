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
