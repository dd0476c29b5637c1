// Pieces of the modelling command frame that need no engine: working-plane
// axes and the degrees-to-turn conversion.
#pragma once

#include "model/geometry.h"

namespace cmdframe {

// The in-plane axes (a, b) and the normal axis n of a working plane, as
// coordinate numbers 0 x, 1 y, 2 z: YZ (y, z; x), XZ (z, x; y), XY (x, y; z);
// any other plane value counts as XY.
struct PlaneAxes {
    int a, b, n;
};
PlaneAxes AxesOf(int plane);
double& Coord(Point3& p, int axis);
double Coord(const Point3& p, int axis);

// A turn of the given degrees as (cos, sin, 1); exactly 90, 180 and 270 give
// exact triples, no other angle is replaced.
RotationTriple DegreesToTriple(double degrees);

}  // namespace cmdframe
