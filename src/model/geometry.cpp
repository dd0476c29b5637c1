// Point transforms, exact comparisons and the 4x4 matrix product.
#include "model/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// In-plane axes (a, b) and normal axis n of a working plane; anything other
// than 0 (YZ) and 1 (XZ) acts as XY.
struct PlaneAxes {
    double Point3::*a;
    double Point3::*b;
    double Point3::*n;
};

PlaneAxes AxesOf(int plane) {
    if (plane == 0) return {&Point3::y, &Point3::z, &Point3::x};
    if (plane == 1) return {&Point3::z, &Point3::x, &Point3::y};
    return {&Point3::x, &Point3::y, &Point3::z};
}

}  // namespace

Point3 ScaledDirection(const Point3& p) {
    const double largest = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    if (!(largest > 0) || !std::isfinite(largest)) return p;
    const int e = std::ilogb(largest);
    return {std::ldexp(p.x, -e), std::ldexp(p.y, -e), std::ldexp(p.z, -e)};
}

// The vector is scaled first and the scale put back, both exactly.
double ScaledLength(const Point3& p) {
    const double squares = p.x * p.x + p.y * p.y + p.z * p.z;
    const double largest = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    if (!(largest > 0) || !std::isfinite(largest)) return std::sqrt(squares);
    const Point3 q = ScaledDirection(p);
    return std::ldexp(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), std::ilogb(largest));
}

void OffsetPoint(const Point3& p, const Point3& offset, Point3& out) {
    out.x = p.x + offset.x;
    out.y = p.y + offset.y;
    out.z = p.z + offset.z;
}

void ScalePoint(const Point3& p, const Point3& base, double factor, int mask, Point3& out) {
    out.x = base.x + ((mask & kScaleX) ? factor * (p.x - base.x) : (p.x - base.x));
    out.y = base.y + ((mask & kScaleY) ? factor * (p.y - base.y) : (p.y - base.y));
    out.z = base.z + ((mask & kScaleZ) ? factor * (p.z - base.z) : (p.z - base.z));
}

void MirrorPoint(const Point3& p, const MirrorAxis& m, const Point3& offset, int plane, Point3& out) {
    const PlaneAxes ax = AxesOf(plane);
    const double pa = p.*ax.a, pb = p.*ax.b, pn = p.*ax.n;
    const double g = (m.ma * pa + m.mb * pb + m.mn * pn) / m.q;
    out.*ax.a = 2 * g * m.ma - pa + offset.*ax.a;
    out.*ax.b = 2 * g * m.mb - pb + offset.*ax.b;
    out.*ax.n = pn + offset.*ax.n;
}

void MirrorNormal(const Point3& n, const MirrorAxis& m, int plane, Point3& out) {
    const PlaneAxes ax = AxesOf(plane);
    const double na = n.*ax.a, nb = n.*ax.b, nn = n.*ax.n;
    const double g = (m.ma * na + m.mb * nb) / m.q;
    out.*ax.a = 2 * g * m.ma - na;
    out.*ax.b = 2 * g * m.mb - nb;
    out.*ax.n = nn;
}

void RotatePoint(const Point3& p, const RotationTriple& r, const Point3& ctr, int kind, Point3& out) {
    const double c = r.c, s = r.s, d = r.d;
    switch (kind) {
    case 0:
        out = {p.x, ctr.y + ((p.y - ctr.y) * c - (p.z - ctr.z) * s) / d,
               ctr.z + ((p.y - ctr.y) * s + (p.z - ctr.z) * c) / d};
        break;
    case 1:
        out = {ctr.x + ((p.x - ctr.x) * c + (p.z - ctr.z) * s) / d, p.y,
               ctr.z + ((p.z - ctr.z) * c - (p.x - ctr.x) * s) / d};
        break;
    case 2:
        out = {ctr.x + ((p.x - ctr.x) * c - (p.y - ctr.y) * s) / d,
               ctr.y + ((p.y - ctr.y) * c + (p.x - ctr.x) * s) / d, p.z};
        break;
    case 10:
        out = {p.x + ctr.x, ctr.y + (p.y * c - p.z * s) / d, ctr.z + (p.y * s + p.z * c) / d};
        break;
    case 11:
        out = {ctr.x + (p.x * c + p.z * s) / d, p.y + ctr.y, ctr.z + (p.z * c - p.x * s) / d};
        break;
    case 12:
        out = {ctr.x + (p.x * c - p.y * s) / d, ctr.y + (p.y * c + p.x * s) / d, p.z + ctr.z};
        break;
    default:
        break;
    }
}

void RotateNormal(const Point3& n, const RotationTriple& r, int kind, Point3& out) {
    if (kind < 0 || kind > 2) return;
    RotatePoint(n, r, Point3{}, kind + 10, out);
}

int PointEquals(const Point3& a, const Point3& b) {
    return (a.x == b.x && a.y == b.y && a.z == b.z) ? 1 : 0;
}

int UvEquals(const Uv& a, const Uv& b) {
    return (a.u == b.u && a.v == b.v) ? 1 : 0;
}

void MultiplyMatrix4(const double a[16], const double b[16], double out[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            double sum = 0;
            for (int j = 0; j < 4; ++j) sum += a[i + 4 * j] * b[j + 4 * k];
            out[i + 4 * k] = sum;
        }
    }
}

void CadLine::SwapEnds() {
    Point3 t = p0;
    p0 = p1;
    p1 = t;
    t = color0;
    color0 = color1;
    color1 = t;
}

void CadLine::EndDistance(double& out, int selector, const Point3& point) const {
    const Point3& e = (selector == 2) ? p1 : p0;
    const double dx = e.x - point.x, dy = e.y - point.y, dz = e.z - point.z;
    out = std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

// The edge between two corners; corners so far apart that the edge leaves
// the doubles (-1e308 to 1e308) give it at half its length, which keeps its
// direction.
Point3 Edge(const Point3& from, const Point3& to) {
    const Point3 e{to.x - from.x, to.y - from.y, to.z - from.z};
    if (std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) return e;
    return {to.x / 2 - from.x / 2, to.y / 2 - from.y / 2, to.z / 2 - from.z / 2};
}

}  // namespace

// A face too large or too small for its cross product to fit takes it from its
// edges scaled by powers of two, which keeps the direction: a huge triangle
// faces the way a small one of its shape does.
Point3 FaceNormal(const Point3& v0, const Point3& v1, const Point3& v2) {
    const Point3 a = Edge(v0, v1), b = Edge(v0, v2);
    const double ax = a.x, ay = a.y, az = a.z;
    const double bx = b.x, by = b.y, bz = b.z;
    Point3 n{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(len >= std::numeric_limits<double>::min()) || !std::isfinite(len)) {
        const Point3 scaled = Cross(ScaledDirection({ax, ay, az}), ScaledDirection({bx, by, bz}));
        if (std::isfinite(Length(scaled))) {
            n = ScaledDirection(scaled);
            len = Length(n);
        }
    }
    if (len != 0) n = {n.x / len, n.y / len, n.z / len};
    return n;
}

void CadTriangle::ComputeFaceNormal() { normal0 = normal1 = normal2 = FaceNormal(vertex0, vertex1, vertex2); }
