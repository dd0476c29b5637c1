// Plane slicing: the cutting plane, and the cut codes of lines and triangles.
// The kept side is where the plane value is below 0.
#pragma once

#include "model/geometry.h"

struct PlaneEquation {
    double a = 0, b = 0, c = 0, d = 0;

    double ValueAt(const Point3& p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// Results of CadTriangle::ClipByPlane beyond -1 (remove) and 0 (unchanged):
// 1, 2, 3 the triangle shrank to that kept corner; 12, 13, 23 those two corners
// were kept and a second triangle must cover the rest of the quadrilateral.
enum TriangleClipCode {
    kClipKeepCorner1 = 1,
    kClipKeepCorner2 = 2,
    kClipKeepCorner3 = 3,
    kClipQuad12 = 12,
    kClipQuad13 = 13,
    kClipQuad23 = 23,
};

inline bool IsQuadClip(int code) { return code == kClipQuad12 || code == kClipQuad13 || code == kClipQuad23; }

// A corner above this plane value, with the other two at or below 0, makes a
// quadrilateral; a value from 0 up to it leaves the triangle whole.
constexpr double kClipQuadThreshold = 0.000001;
