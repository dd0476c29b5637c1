// Smoothing of normals (of a group, or of any list of triangles): the normalisation
// both forms of MeanNormals share, and the corner-by-corner form kept as the reference.
#pragma once

#include <cmath>
#include <vector>

#include "model/group.h"

// out := sum / |sum|. Returns false and leaves out untouched when the length is
// 0 or not finite (normals that cancel out, or a sum that is not finite), so no
// NaN is stored; a huge finite sum is measured without overflow.
// Inline: the revolve normalises one sum per turned copy of every line.
inline bool NormaliseNormalSum(const Point3& sum, Point3& out) {
    const double length = Length(sum);
    if (!(length > 0) || !std::isfinite(length)) return false;
    out = {sum.x / length, sum.y / length, sum.z / length};
    return true;
}

// Mean normals over any list of triangles (CadGroup::MeanNormals lists its own):
// every listed corner gets the normalised sum of the normals of all listed
// corners at exactly its position; where they cancel out it keeps its own.
void MeanNormalsOf(const std::vector<CadTriangle*>& list);

// The direct procedure: for each triangle, compare each corner with every
// still-unassigned corner of the group. Quadratic; for tests and benchmarks.
void MeanNormalsPairwise(CadGroup& group);
