// Cutting lines, triangles and whole groups by a plane. New corners lie on the
// plane and carry colour, texture coordinate and normal interpolated along the
// cut edge.
#include "model/slice.h"

#include <cmath>
#include <vector>

#include "model/group.h"
#include "model/group_corner.h"
#include "model/group_normals.h"

namespace {

Point3 Lerp(const Point3& p, const Point3& q, double t) {
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)};
}

// Fraction along the edge from k to m at which the plane is crossed: vk / E
// with E the plane's normal dotted with (Pk - Pm). Rounding can push it a hair
// outside [0, 1] and a vanishing E would divide by zero; both are held to the
// edge so a new corner never leaves it.
double CrossingFraction(const Point3& pk, const Point3& pm, double vk, const PlaneEquation& pl) {
    const double e = pl.a * (pk.x - pm.x) + pl.b * (pk.y - pm.y) + pl.c * (pk.z - pm.z);
    const double t = vk / e;
    if (!(t >= 0)) return 0;  // also NaN from 0 / 0
    return t > 1 ? 1 : t;
}

// The crossing on the edge from corner k towards corner m. A normal that
// interpolates to length 0 (opposite normals crossed halfway) stays the zero
// vector rather than becoming NaN.
Corner CrossingCorner(const Corner& k, const Corner& m, double vk, const PlaneEquation& pl) {
    const double t = CrossingFraction(k.vertex, m.vertex, vk, pl);
    Corner c = m;  // at t = 1 the edge's far end itself, bit for bit
    if (t != 1) {
        c.vertex = Lerp(k.vertex, m.vertex, t);
        c.color = Lerp(k.color, m.color, t);
        c.uv = {k.uv.u + t * (m.uv.u - k.uv.u), k.uv.v + t * (m.uv.v - k.uv.v)};
        c.normal = Lerp(k.normal, m.normal, t);
    }
    // Every crossing gets a unit normal, the far end's included (imported
    // normals need not be unit length).
    NormaliseNormalSum(c.normal, c.normal);
    return c;
}

// Moves corner `moved` of t to the crossing on the edge from corner `from`
// towards corner `towards` (one of them is `moved`).
void MoveToCrossing(CadTriangle& t, int moved, int from, int towards, const double v[3],
                    const PlaneEquation& pl) {
    PutCorner(t, moved, CrossingCorner(GetCorner(t, from), GetCorner(t, towards), v[from], pl));
}

// Triangle cut codes, first matching row wins.
struct ClipRow {
    int code;
    int kept;  // corner below the plane (single-corner rows) or the corner above (quad rows)
};

int ShrinkToCorner(CadTriangle& t, int kept, const double v[3], const PlaneEquation& pl) {
    const int next = (kept + 1) % 3, prev = (kept + 2) % 3;
    MoveToCrossing(t, next, kept, next, v, pl);
    MoveToCrossing(t, prev, kept, prev, v, pl);
    return kept + 1;
}

int CutOffCorner(CadTriangle& t, int above, CadTriangle& spare, const double v[3], const PlaneEquation& pl) {
    static const int kCode[3] = {kClipQuad23, kClipQuad13, kClipQuad12};
    PutCorner(spare, above, GetCorner(t, above));
    MoveToCrossing(t, above, above, (above + 1) % 3, v, pl);
    return kCode[above];
}

}  // namespace

int CadTriangle::GetPlane(PlaneEquation& out) const {
    const double x0 = vertex0.x, y0 = vertex0.y, z0 = vertex0.z;
    const double x1 = vertex1.x, y1 = vertex1.y, z1 = vertex1.z;
    const double x2 = vertex2.x, y2 = vertex2.y, z2 = vertex2.z;
    const double a = y0 * (z1 - z2) + y1 * (z2 - z0) + y2 * (z0 - z1);
    const double b = z0 * (x1 - x2) + z1 * (x2 - x0) + z2 * (x0 - x1);
    const double c = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1);
    const double d = -(x0 * (y1 * z2 - y2 * z1) - y0 * (x1 * z2 - x2 * z1) + z0 * (x1 * y2 - x2 * y1));
    const double length = std::sqrt(a * a + b * b + c * c);
    // Corners with infinite or NaN coordinates span no usable plane either.
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(d)) return 0;
    out.a = a / length;
    out.b = b / length;
    out.c = c / length;
    out.d = d / length;
    return 1;
}

int CadLine::ClipByPlane(const PlaneEquation& plane) {
    const double a = plane.ValueAt(p0), c = plane.ValueAt(p1);
    if (a >= 0 && c >= 0) return -1;
    if ((a > 0 && c < 0) || (a < 0 && c > 0)) {
        const double t = CrossingFraction(p0, p1, a, plane);
        const Point3 cut = t == 1 ? p1 : Lerp(p0, p1, t);
        const Point3 colour = t == 1 ? color1 : Lerp(color0, color1, t);
        if (a > 0) {
            p0 = cut;
            color0 = colour;
            return 1;
        }
        p1 = cut;
        color1 = colour;
        return 2;
    }
    return 0;
}

int CadTriangle::ClipByPlane(Point3& values, const PlaneEquation& plane, CadTriangle& spare) {
    const double v[3] = {plane.ValueAt(vertex0), plane.ValueAt(vertex1), plane.ValueAt(vertex2)};
    values = {v[0], v[1], v[2]};
    int below = 0, lastBelow = -1;
    for (int k = 0; k < 3; ++k) {
        if (v[k] < 0) {
            ++below;
            lastBelow = k;
        }
    }
    const bool anyNan = std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]);
    if (anyNan) return 0;
    if (below == 0) return -1;
    if (below == 1) return ShrinkToCorner(*this, lastBelow, v, plane);
    // Two or three values below 0: one corner clearly above gives a quadrilateral.
    for (int above = 0; above < 3; ++above) {
        const int o1 = (above + 1) % 3, o2 = (above + 2) % 3;
        if (v[above] > kClipQuadThreshold && v[o1] <= 0 && v[o2] <= 0)
            return CutOffCorner(*this, above, spare, v, plane);
    }
    return 0;
}

void CadTriangle::FromClipRemainder(const Point3& values, const PlaneEquation& plane, const CadTriangle& spare,
                                    const CadTriangle& clipped, int code) {
    textureIndex = clipped.textureIndex;
    const double v[3] = {values.x, values.y, values.z};
    // For each code: the corner that was above, and which corners of the
    // clipped triangle fill the new one around the interpolated corner.
    struct Plan {
        int code, above, towards, crossingSlot, slotA, fromA, slotB, fromB;
    };
    static const Plan kPlans[] = {
        {kClipQuad12, 2, 1, 2, 0, 2, 1, 1},
        {kClipQuad13, 1, 0, 1, 0, 0, 2, 1},
        {kClipQuad23, 0, 2, 0, 1, 0, 2, 2},
    };
    for (const Plan& p : kPlans) {
        if (p.code != code) continue;
        PutCorner(*this, p.slotA, GetCorner(clipped, p.fromA));
        PutCorner(*this, p.slotB, GetCorner(clipped, p.fromB));
        PutCorner(*this, p.crossingSlot,
                  CrossingCorner(GetCorner(spare, p.above), GetCorner(clipped, p.towards), v[p.above], plane));
    }
}

namespace {

// Cuts every line in one pass: the survivors close up in order and the array
// is shortened once. A line the cut leaves as it was is not written, so lines
// shared with an undo snapshot stay shared.
void SliceLines(CadLineArray& lines, const PlaneEquation& plane) {
    const CadLineArray& read = lines;
    const size_t count = read.GetCount();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        CadLine line = read[i];
        const int code = line.ClipByPlane(plane);
        if (code == -1) continue;
        if (code != 0 || kept != i) lines[kept] = line;
        ++kept;
    }
    lines.RemoveAt(kept, count - kept);
}

// Cuts each triangle present at the start once, in one pass as above; the
// remainders of the quadrilateral cuts follow the survivors, in the order of
// their cuts, and are not cut again.
void SliceTriangles(CadTriangleArray& triangles, const PlaneEquation& plane) {
    const CadTriangleArray& read = triangles;
    const size_t count = read.GetCount();
    CadTriangle spare;
    std::vector<CadTriangle> remainders;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        CadTriangle triangle = read[i];
        Point3 values;
        const int code = triangle.ClipByPlane(values, plane, spare);
        if (code == -1) continue;
        if (IsQuadClip(code)) {
            remainders.emplace_back();
            remainders.back().FromClipRemainder(values, plane, spare, triangle, code);
        }
        if (code != 0 || kept != i) triangles[kept] = triangle;
        ++kept;
    }
    triangles.RemoveAt(kept, count - kept);
    for (CadTriangle& t : remainders) triangles.Append(std::move(t));
}

}  // namespace

int CadGroup::Slice(const PlaneEquation& plane) {
    SliceLines(snapLines, plane);
    SliceLines(lines, plane);
    SliceTriangles(triangles, plane);
    // Texts are not cut.
    if (lines.IsEmpty() && triangles.IsEmpty()) return -1;
    if (snapLines.IsEmpty()) UpdateBasePoint();
    return 1;
}
