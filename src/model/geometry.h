// Plain geometric records of the document (points, lines, triangles) and the
// per-point transforms shared by the model operations and the viewport previews.
// A transform never changes its record: it writes into a caller-supplied point.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// Texture coordinate of one triangle corner.
struct Uv {
    double u = 0, v = 0;
};

// A rotation whose cosine is c/d and sine s/d; d must not be 0.
struct RotationTriple {
    double c = 1, s = 0, d = 1;
};

// Mirror line through the model origin: direction (ma, mb, mn) on the working
// plane's first, second and normal axes, q its squared length (never 0).
struct MirrorAxis {
    double ma = 1, mb = 0, mn = 0, q = 1;
};

// Scale-mask bits.
enum ScaleMask { kScaleX = 1, kScaleY = 2, kScaleZ = 4, kScaleAll = 7 };

// Free point operations; the record members below are thin wrappers on these.
void OffsetPoint(const Point3& p, const Point3& offset, Point3& out);
void ScalePoint(const Point3& p, const Point3& base, double factor, int mask, Point3& out);
void MirrorPoint(const Point3& p, const MirrorAxis& m, const Point3& offset, int plane, Point3& out);
void MirrorNormal(const Point3& n, const MirrorAxis& m, int plane, Point3& out);
// Kinds 0..2 turn about X/Y/Z through the centre; 10..12 about the axis through
// the origin, then add the centre. Any other kind leaves out untouched.
void RotatePoint(const Point3& p, const RotationTriple& r, const Point3& centre, int kind, Point3& out);
// Kinds 0..2 only, about the axis through the origin.
void RotateNormal(const Point3& n, const RotationTriple& r, int kind, Point3& out);
int PointEquals(const Point3& a, const Point3& b);
int UvEquals(const Uv& a, const Uv& b);
// Bits, not values: -0 and 0 differ, as they do in a saved file and in the
// sums made from them.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool SameBits(const Point3& a, const Point3& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Vector arithmetic on points, one order of operations for every caller so
// that they all round alike.
inline Point3 Sub(const Point3& p, const Point3& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
inline Point3 Cross(const Point3& p, const Point3& q) {
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
// The same vector scaled exactly by a power of two so that its largest
// component lies in [1, 2): its squares and products neither overflow nor
// vanish, and a direction computed from it is the one of the vector itself. A
// zero or non-finite vector comes back unchanged.
Point3 ScaledDirection(const Point3& p);
// The length measured on ScaledDirection(p), put back to scale.
double ScaledLength(const Point3& p);
// The length, also where the squares leave the range of doubles (a vector of
// 1e200 is 1e200 long, not infinite); where they fit it is the plain square
// root of their sum, to the last bit.
inline double Length(const Point3& p) {
    const double squares = p.x * p.x + p.y * p.y + p.z * p.z;
    if (squares >= std::numeric_limits<double>::min() && squares <= std::numeric_limits<double>::max())
        return std::sqrt(squares);
    return ScaledLength(p);
}

// out = a x b for column-major 4x4 matrices; out must not alias a or b.
void MultiplyMatrix4(const double a[16], const double b[16], double out[16]);

// Single-precision overloads (used by binary importers) take part only for
// float arguments, so integer literals pick the double overloads unambiguously.
// Cutting plane a x + b y + c z + d = 0 (model/slice.h).
struct PlaneEquation;

template <class F>
using IfFloat = std::enable_if_t<std::is_same_v<F, float>, int>;

struct CadLine {
    Point3 p0;
    Point3 color0;
    Point3 p1;
    Point3 color1;
    int32_t isSnapLine = 0;
    int32_t state = 1;

    void SetP0(double x, double y, double z) { p0 = {x, y, z}; }
    void SetP0(const Point3& p) { p0 = p; }
    void SetP1(double x, double y, double z) { p1 = {x, y, z}; }
    void SetP1(const Point3& p) { p1 = p; }
    void SetColor0(double r, double g, double b) { color0 = {r, g, b}; }
    void SetColor0(const Point3& c) { color0 = c; }
    void SetColor1(double r, double g, double b) { color1 = {r, g, b}; }
    void SetColor1(const Point3& c) { color1 = c; }

    void OffsetP0(const Point3& off, Point3& out) const { OffsetPoint(p0, off, out); }
    void OffsetP1(const Point3& off, Point3& out) const { OffsetPoint(p1, off, out); }
    void ScaleP0(const Point3& base, double f, int mask, Point3& out) const { ScalePoint(p0, base, f, mask, out); }
    void ScaleP1(const Point3& base, double f, int mask, Point3& out) const { ScalePoint(p1, base, f, mask, out); }
    void MirrorP0(const MirrorAxis& m, const Point3& off, int plane, Point3& out) const { MirrorPoint(p0, m, off, plane, out); }
    void MirrorP1(const MirrorAxis& m, const Point3& off, int plane, Point3& out) const { MirrorPoint(p1, m, off, plane, out); }
    void RotateP0(const RotationTriple& r, const Point3& c, int kind, Point3& out) const { RotatePoint(p0, r, c, kind, out); }
    void RotateP1(const RotationTriple& r, const Point3& c, int kind, Point3& out) const { RotatePoint(p1, r, c, kind, out); }

    int P0Equals(const Point3& p) const { return PointEquals(p0, p); }
    int P1Equals(const Point3& p) const { return PointEquals(p1, p); }

    void SwapEnds();
    // Distance from p1 when selector is 2, from p0 for any other selector.
    void EndDistance(double& out, int selector, const Point3& point) const;

    // Cuts away the part with plane value 0 or more (slice.cpp): -1 nothing is
    // left, 0 unchanged, 1 p0 moved, 2 p1 moved.
    int ClipByPlane(const PlaneEquation& plane);
};

// The unit normal of the face v0, v1, v2 (counter-clockwise seen from its
// front); a degenerate face keeps the raw (zero-length) cross product so no
// NaN appears.
Point3 FaceNormal(const Point3& v0, const Point3& v1, const Point3& v2);

struct CadTriangle {
    int32_t state = 1;
    Point3 vertex0;
    Point3 color0{1, 1, 1};
    Point3 normal0;
    Point3 vertex1;
    Point3 color1{1, 1, 1};
    Point3 normal1;
    Point3 vertex2;
    Point3 color2{1, 1, 1};
    Point3 normal2;
    int32_t textureIndex = 0;
    Uv uv0, uv1, uv2;

    // Corner access by number (0..2), for code that treats the corners alike.
    Point3& Vertex(int i) { return i == 0 ? vertex0 : i == 1 ? vertex1 : vertex2; }
    const Point3& Vertex(int i) const { return i == 0 ? vertex0 : i == 1 ? vertex1 : vertex2; }
    Point3& Color(int i) { return i == 0 ? color0 : i == 1 ? color1 : color2; }
    const Point3& Color(int i) const { return i == 0 ? color0 : i == 1 ? color1 : color2; }
    Point3& Normal(int i) { return i == 0 ? normal0 : i == 1 ? normal1 : normal2; }
    const Point3& Normal(int i) const { return i == 0 ? normal0 : i == 1 ? normal1 : normal2; }
    Uv& UvAt(int i) { return i == 0 ? uv0 : i == 1 ? uv1 : uv2; }
    const Uv& UvAt(int i) const { return i == 0 ? uv0 : i == 1 ? uv1 : uv2; }

    void SetVertex0(double x, double y, double z) { vertex0 = {x, y, z}; }
    void SetVertex0(const Point3& p) { vertex0 = p; }
    template <class F, IfFloat<F> = 0>
    void SetVertex0(F x, F y, F z) { vertex0 = {x, y, z}; }
    void SetVertex1(double x, double y, double z) { vertex1 = {x, y, z}; }
    void SetVertex1(const Point3& p) { vertex1 = p; }
    template <class F, IfFloat<F> = 0>
    void SetVertex1(F x, F y, F z) { vertex1 = {x, y, z}; }
    void SetVertex2(double x, double y, double z) { vertex2 = {x, y, z}; }
    void SetVertex2(const Point3& p) { vertex2 = p; }
    template <class F, IfFloat<F> = 0>
    void SetVertex2(F x, F y, F z) { vertex2 = {x, y, z}; }
    void SetColor0(double r, double g, double b) { color0 = {r, g, b}; }
    void SetColor0(const Point3& c) { color0 = c; }
    void SetColor1(double r, double g, double b) { color1 = {r, g, b}; }
    void SetColor1(const Point3& c) { color1 = c; }
    void SetColor2(double r, double g, double b) { color2 = {r, g, b}; }
    void SetColor2(const Point3& c) { color2 = c; }
    void SetNormal0(double x, double y, double z) { normal0 = {x, y, z}; }
    void SetNormal0(const Point3& n) { normal0 = n; }
    void SetNormal1(double x, double y, double z) { normal1 = {x, y, z}; }
    void SetNormal1(const Point3& n) { normal1 = n; }
    void SetNormal2(double x, double y, double z) { normal2 = {x, y, z}; }
    void SetNormal2(const Point3& n) { normal2 = n; }
    void SetUv0(double u, double v) { uv0 = {u, v}; }
    void SetUv0(const Uv& t) { uv0 = t; }
    template <class F, IfFloat<F> = 0>
    void SetUv0(F u, F v) { uv0 = {u, v}; }
    void SetUv1(double u, double v) { uv1 = {u, v}; }
    void SetUv1(const Uv& t) { uv1 = t; }
    template <class F, IfFloat<F> = 0>
    void SetUv1(F u, F v) { uv1 = {u, v}; }
    void SetUv2(double u, double v) { uv2 = {u, v}; }
    void SetUv2(const Uv& t) { uv2 = t; }
    template <class F, IfFloat<F> = 0>
    void SetUv2(F u, F v) { uv2 = {u, v}; }

    void OffsetVertex0(const Point3& off, Point3& out) const { OffsetPoint(vertex0, off, out); }
    void OffsetVertex1(const Point3& off, Point3& out) const { OffsetPoint(vertex1, off, out); }
    void OffsetVertex2(const Point3& off, Point3& out) const { OffsetPoint(vertex2, off, out); }
    void ScaleVertex0(const Point3& b, double f, int mask, Point3& out) const { ScalePoint(vertex0, b, f, mask, out); }
    void ScaleVertex1(const Point3& b, double f, int mask, Point3& out) const { ScalePoint(vertex1, b, f, mask, out); }
    void ScaleVertex2(const Point3& b, double f, int mask, Point3& out) const { ScalePoint(vertex2, b, f, mask, out); }
    void MirrorVertex0(const MirrorAxis& m, const Point3& off, int plane, Point3& out) const { MirrorPoint(vertex0, m, off, plane, out); }
    void MirrorVertex1(const MirrorAxis& m, const Point3& off, int plane, Point3& out) const { MirrorPoint(vertex1, m, off, plane, out); }
    void MirrorVertex2(const MirrorAxis& m, const Point3& off, int plane, Point3& out) const { MirrorPoint(vertex2, m, off, plane, out); }
    void RotateVertex0(const RotationTriple& r, const Point3& c, int kind, Point3& out) const { RotatePoint(vertex0, r, c, kind, out); }
    void RotateVertex1(const RotationTriple& r, const Point3& c, int kind, Point3& out) const { RotatePoint(vertex1, r, c, kind, out); }
    void RotateVertex2(const RotationTriple& r, const Point3& c, int kind, Point3& out) const { RotatePoint(vertex2, r, c, kind, out); }
    void MirrorNormal0(const MirrorAxis& m, int plane, Point3& out) const { MirrorNormal(normal0, m, plane, out); }
    void MirrorNormal1(const MirrorAxis& m, int plane, Point3& out) const { MirrorNormal(normal1, m, plane, out); }
    void MirrorNormal2(const MirrorAxis& m, int plane, Point3& out) const { MirrorNormal(normal2, m, plane, out); }
    void RotateNormal0(const RotationTriple& r, int kind, Point3& out) const { RotateNormal(normal0, r, kind, out); }
    void RotateNormal1(const RotationTriple& r, int kind, Point3& out) const { RotateNormal(normal1, r, kind, out); }
    void RotateNormal2(const RotationTriple& r, int kind, Point3& out) const { RotateNormal(normal2, r, kind, out); }

    int Vertex0Equals(const Point3& p) const { return PointEquals(vertex0, p); }
    int Vertex1Equals(const Point3& p) const { return PointEquals(vertex1, p); }
    int Vertex2Equals(const Point3& p) const { return PointEquals(vertex2, p); }
    int Normal0Equals(const Point3& n) const { return PointEquals(normal0, n); }
    int Normal1Equals(const Point3& n) const { return PointEquals(normal1, n); }
    int Normal2Equals(const Point3& n) const { return PointEquals(normal2, n); }
    int Uv0Equals(const Uv& t) const { return UvEquals(uv0, t); }
    int Uv1Equals(const Uv& t) const { return UvEquals(uv1, t); }
    int Uv2Equals(const Uv& t) const { return UvEquals(uv2, t); }

    // All three normals become FaceNormal of the corners.
    void ComputeFaceNormal();

    // Plane cuts (slice.cpp). GetPlane: 1 with the unit plane through the
    // corners, 0 when they span none. ClipByPlane writes the corners' plane
    // values and returns -1, 0, 1..3 or 12/13/23 (see slice.h); for 12/13/23 the
    // caller appends a triangle and fills it with FromClipRemainder.
    int GetPlane(PlaneEquation& out) const;
    int ClipByPlane(Point3& values, const PlaneEquation& plane, CadTriangle& spare);
    void FromClipRemainder(const Point3& values, const PlaneEquation& plane, const CadTriangle& spare,
                           const CadTriangle& clipped, int code);
};
