// Texture coordinates computed from geometry: the per-triangle planar,
// spherical and coordinate mappings that the group operations apply to every
// triangle, and the unfolding of a connected surface into the texture plane.
#pragma once

#include <cstddef>

#include "model/geometry.h"
#include "model/selection.h"

// The in-plane pair (A, B) of a point for a projection plane: (y, z) for plane
// 0, (x, z) for plane 1, (x, y) for any other. The stored projection, its
// previews and the offset the command takes all pair through here, so what a
// preview shows is what the command writes.
inline Uv ProjectedPair(const Point3& p, int plane) {
    return {plane == 0 ? p.y : p.x, plane == 0 || plane == 1 ? p.z : p.y};
}

// (scaleU * A - offset.u, scaleV * B - offset.v) for the point's pair (A, B).
inline Uv ProjectedUv(const Point3& p, const Uv& offset, double scaleU, double scaleV, int plane) {
    const Uv ab = ProjectedPair(p, plane);
    return {scaleU * ab.u - offset.u, scaleV * ab.v - offset.v};
}

// Every corner gets its ProjectedUv; an axis other than 0, 1, 2 changes
// nothing.
void ProjectTriangleTexture(CadTriangle& t, double offsetU, double offsetV, double scaleU, double scaleV, int axis);

// Longitude of each corner's normal into u, latitude into v (both 0..1 before
// the scale), with the seam at -Y settled once per triangle by the side its
// normals face; a zero normal gives (0.5, 0.5) times the scale.
void SpherifyTriangleTexture(CadTriangle& t, double scale);

// Component uvComponent (0 u, 1 v) of every corner's texture coordinate takes
// the corner's position coordinate (0 x, 1 y, 2 z); out-of-range arguments
// change nothing.
void TriangleTextureXyzToUv(CadTriangle& t, int uvComponent, int coordinate);

// Unfolds the surface around the picked triangle into the texture plane: its
// first edge is laid from (0, 0) with the given texture-space length and angle
// (degrees from U towards V), then every triangle reached through two corner
// positions shared with completed triangles gets its free corner placed so
// that it keeps its shape at the seed's scale, on the left of its known edge.
// Among the triangles that can be completed, the one with the lowest index is
// always completed next, and a position takes the coordinates of the first
// completed triangle that reaches it. Positions compare exactly.
//
// A triangle whose known edge has no length (in the model or in texture
// space), or whose free corner would not be finite, gets its free corner on
// its base corner, so no NaN or infinity is ever written. Returns false and
// changes nothing when the picked index is out of range or the seed cannot be
// laid out (its first edge has no length, or the length scale, edge or angle
// is not finite).
//
// Works in time near-linear in the number of triangles.
bool WrapTexture(CadTriangleArray& triangles, size_t picked, double scale, double rotationDegrees);

// The same result by the literal procedure: after each completion every
// pending corner of every triangle is compared with the completed corners and
// the search starts again from the first triangle. Quadratic; kept as the
// reference that tests and benchmarks hold WrapTexture to.
bool WrapTextureRescanning(CadTriangleArray& triangles, size_t picked, double scale, double rotationDegrees);
