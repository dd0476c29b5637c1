// Smoothing of group normals: the normalisation both forms of MeanNormals share,
// and the corner-by-corner form kept as the reference the fast form must match.
#pragma once

#include "model/group.h"

// out := sum / |sum|. Returns false and leaves out untouched when the length is
// 0 or not finite (normals that cancel out, or overflow), so no NaN is stored.
bool NormaliseNormalSum(const Point3& sum, Point3& out);

// The direct procedure: for each triangle, compare each corner with every
// still-unassigned corner of the group. Quadratic; for tests and benchmarks.
void MeanNormalsPairwise(CadGroup& group);
