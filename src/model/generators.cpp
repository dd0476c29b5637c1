// Geometry generators of groups (polygon, box, sphere, revolution, extrusion)
// and the measures of the area command (enclosed area, perimeter); the chain
// of lines that the area needs is in line_chain.cpp.
#include <cmath>
#include <utility>
#include <vector>

#include "model/group.h"
#include "model/group_normals.h"

namespace {

constexpr double kPi = 3.141592653589793;
const Point3 kYellow{1, 1, 0};

double& Axis(Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
double Axis(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// In-plane axes (a, b) and normal axis n of a working plane; other values act as XY.
struct PlaneAxes {
    int a, b, n;
};
PlaneAxes AxesOf(int plane) {
    if (plane == 0) return {1, 2, 0};
    if (plane == 1) return {2, 0, 1};
    return {0, 1, 2};
}

Point3 Add(const Point3& p, const Point3& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }

// Unit vector of a summed normal; a degenerate face (length 0) keeps the zero
// vector instead of dividing by zero.
Point3 Unit(const Point3& v) {
    Point3 out = v;
    NormaliseNormalSum(v, out);
    return out;
}

void AddGeneratorSnapLine(CadGroup& g, const Point3& from, const Point3& to) {
    CadLine& s = g.snapLines.AddNew();
    s.p0 = from;
    s.p1 = to;
    s.color0 = kYellow;
    s.color1 = kYellow;
    s.isSnapLine = 1;
    g.snapLinesFixed = 1;
}

void AddLineBetween(CadGroup& g, const Point3& from, const Point3& to, const Point3& colour) {
    CadLine& l = g.lines.AddNew();
    l.p0 = from;
    l.p1 = to;
    l.color0 = colour;
    l.color1 = colour;
}

}  // namespace

bool CadGroup::AddPolygon(const Point3& centre, const Point3& radius, const Point3& colour, double sides,
                          int plane) {
    if (!(sides <= kMaxPolygonSides)) return false;  // also refuses NaN
    const PlaneAxes ax = AxesOf(plane);
    const double ra = Axis(radius, ax.a), rb = Axis(radius, ax.b);
    auto vertex = [&](int k) {
        Point3 v = Add(centre, radius);
        if (k == 0) return v;
        const double theta = 360.0 * k / sides * kPi / 180;
        const double c = std::cos(theta), s = std::sin(theta);
        Axis(v, ax.a) = Axis(centre, ax.a) + ra * c - rb * s;
        Axis(v, ax.b) = Axis(centre, ax.b) + ra * s + rb * c;
        return v;
    };
    const Point3 first = vertex(0);
    Point3 last = first;
    for (int k = 1; k < sides; ++k) {
        const Point3 next = vertex(k);
        AddLineBetween(*this, last, next, colour);
        last = next;
    }
    if (sides > 1) AddLineBetween(*this, last, first, colour);
    AddGeneratorSnapLine(*this, centre, Add(centre, radius));
    return true;
}

namespace {

// One box triangle: corner flags (1 = + size on that axis), normal and uvs.
struct BoxFace {
    int corner[3][3];
    Point3 normal;
    Uv uv[3];
};

// Wound counter-clockwise seen from outside for positive sizes.
const BoxFace kBoxFaces[12] = {
    {{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}, {{0, 0}, {1, 0}, {1, 1}}},
    {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, {0, 0, 1}, {{0, 0}, {1, 0}, {1, 1}}},
    {{{0, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}, {{0, 0}, {1, 1}, {0, 1}}},
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}, {{0, 0}, {1, 1}, {0, 1}}},
    {{{1, 1, 1}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 0}, {{0, 1}, {0, 0}, {1, 0}}},
    {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}}, {0, 1, 0}, {{1, 0}, {1, 1}, {0, 1}}},
    {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {1, 0, 0}, {{0, 0}, {1, 0}, {1, 1}}},
    {{{1, 0, 0}, {1, 1, 1}, {1, 0, 1}}, {1, 0, 0}, {{0, 0}, {1, 1}, {0, 1}}},
    {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 0}, {{0, 0}, {1, 0}, {0, 1}}},
    {{{1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, -1, 0}, {{1, 0}, {1, 1}, {0, 1}}},
    {{{0, 1, 0}, {0, 0, 0}, {0, 0, 1}}, {-1, 0, 0}, {{0, 0}, {1, 0}, {1, 1}}},
    {{{0, 1, 0}, {0, 0, 1}, {0, 1, 1}}, {-1, 0, 0}, {{0, 0}, {1, 1}, {0, 1}}},
};

}  // namespace

void CadGroup::AddBox(const Point3& corner, const Point3& colour, double sizeX, double sizeY, double sizeZ) {
    const double hi[3] = {corner.x + sizeX, corner.y + sizeY, corner.z + sizeZ};
    const double lo[3] = {corner.x, corner.y, corner.z};
    for (const BoxFace& f : kBoxFaces) {
        CadTriangle& t = triangles.AddNew();
        for (int k = 0; k < 3; ++k) {
            const int* c = f.corner[k];
            t.Vertex(k) = {c[0] ? hi[0] : lo[0], c[1] ? hi[1] : lo[1], c[2] ? hi[2] : lo[2]};
            t.Color(k) = colour;
            t.Normal(k) = f.normal;
            t.UvAt(k) = f.uv[k];
        }
    }
    AddGeneratorSnapLine(*this, corner, {corner.x + sizeX / 2, corner.y + sizeY / 2, corner.z + sizeZ / 2});
}

namespace {

constexpr double kIx = 0.5257311121191336;
constexpr double kIz = 0.8506508083520399;

// The unit icosahedron, each face counter-clockwise seen from outside.
const Point3 kIcosahedron[20][3] = {
    {{0, kIz, kIx}, {-kIx, 0, kIz}, {kIx, 0, kIz}},     {{-kIz, kIx, 0}, {-kIx, 0, kIz}, {0, kIz, kIx}},
    {{0, kIz, -kIx}, {-kIz, kIx, 0}, {0, kIz, kIx}},    {{0, kIz, -kIx}, {0, kIz, kIx}, {kIz, kIx, 0}},
    {{kIz, kIx, 0}, {0, kIz, kIx}, {kIx, 0, kIz}},      {{kIz, -kIx, 0}, {kIz, kIx, 0}, {kIx, 0, kIz}},
    {{kIx, 0, -kIz}, {kIz, kIx, 0}, {kIz, -kIx, 0}},    {{kIx, 0, -kIz}, {0, kIz, -kIx}, {kIz, kIx, 0}},
    {{-kIx, 0, -kIz}, {0, kIz, -kIx}, {kIx, 0, -kIz}},  {{0, -kIz, -kIx}, {-kIx, 0, -kIz}, {kIx, 0, -kIz}},
    {{kIz, -kIx, 0}, {0, -kIz, -kIx}, {kIx, 0, -kIz}},  {{0, -kIz, kIx}, {0, -kIz, -kIx}, {kIz, -kIx, 0}},
    {{-kIz, -kIx, 0}, {0, -kIz, -kIx}, {0, -kIz, kIx}}, {{-kIx, 0, kIz}, {-kIz, -kIx, 0}, {0, -kIz, kIx}},
    {{kIx, 0, kIz}, {-kIx, 0, kIz}, {0, -kIz, kIx}},    {{kIx, 0, kIz}, {0, -kIz, kIx}, {kIz, -kIx, 0}},
    {{-kIx, 0, kIz}, {-kIz, kIx, 0}, {-kIz, -kIx, 0}},  {{-kIz, -kIx, 0}, {-kIz, kIx, 0}, {-kIx, 0, -kIz}},
    {{-kIx, 0, -kIz}, {-kIz, kIx, 0}, {0, kIz, -kIx}},  {{-kIx, 0, -kIz}, {0, -kIz, -kIx}, {-kIz, -kIx, 0}},
};

// Normalised midpoint rounded up to four decimals, so that the midpoint two
// neighbouring faces share comes out bit-identical in both.
Point3 SphereMidpoint(const Point3& p, const Point3& q) {
    const Point3 m = Unit({(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5});
    auto up = [](double c) { return std::ceil(c * 10000) / 10000; };
    return {up(m.x), up(m.y), up(m.z)};
}

}  // namespace

bool CadGroup::AddSphere(const Point3& centre, double radius, const Point3& colour, int detail) {
    if (detail > kMaxSphereDetail) return false;
    const int depth = detail <= 0 ? 0 : detail - 1;
    for (const auto& face : kIcosahedron) SubdivideSphere(face[0], face[1], face[2], centre, colour, depth);
    Scale(centre, radius, kScaleAll);
    AddGeneratorSnapLine(*this, centre, centre);
    return true;
}

void CadGroup::SubdivideSphere(const Point3& d1, const Point3& d2, const Point3& d3, const Point3& centre,
                               const Point3& colour, int depth) {
    if (depth > kMaxSphereDetail - 1) return;  // the same bound as AddSphere
    if (depth <= 0) {
        CadTriangle& t = triangles.AddNew();
        const Point3 d[3] = {d1, d2, d3};
        for (int k = 0; k < 3; ++k) {
            t.Vertex(k) = Add(centre, d[k]);
            t.Color(k) = colour;
            t.Normal(k) = d[k];
        }
        return;
    }
    const Point3 m12 = SphereMidpoint(d1, d2), m23 = SphereMidpoint(d2, d3), m31 = SphereMidpoint(d3, d1);
    SubdivideSphere(d1, m12, m31, centre, colour, depth - 1);
    SubdivideSphere(m12, d2, m23, centre, colour, depth - 1);
    SubdivideSphere(m12, m23, m31, centre, colour, depth - 1);
    SubdivideSphere(m31, m23, d3, centre, colour, depth - 1);
}

namespace {

// cos and sin of an angle in degrees, exact at the quarter turns.
RotationTriple Turn(double degrees) {
    if (degrees == 90) return {0, 1, 1};
    if (degrees == 180) return {-1, 0, 1};
    if (degrees == 270) return {0, -1, 1};
    const double r = degrees * kPi / 180;
    return {std::cos(r), std::sin(r), 1};
}

// An end lies on the axis when both of its coordinates across the axis are
// those of the centre; being level with the axis in one of them is not enough.
bool OnAxis(const Point3& p, const Point3& centre, int axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    return Axis(p, u) == Axis(centre, u) && Axis(p, v) == Axis(centre, v);
}

bool RevolveArgumentsOk(double segments, double degrees) {
    return segments >= 1 && segments <= kMaxRevolveSegments && std::isfinite(degrees);
}

}  // namespace

RevolveTurns::RevolveTurns(double segmentCount, double degrees) : segments(segmentCount) {
    if (!RevolveArgumentsOk(segments, degrees)) return;
    for (int k = -1; k <= segments + 1; ++k) turns.push_back(Turn(degrees * k / segments));
    // A full turn closes on the first copy without a seam.
    if (turns.size() > 1 && degrees == 360) turns[turns.size() - 2] = turns[1];
    copies.resize(turns.size());
    normals.resize(turns.size());
    for (size_t j = 0; j < turns.size(); ++j) us.push_back(static_cast<int>(j) / segments);
}

namespace {

struct Revolution {
    const RevolveTurns::Copy* copies;  // copies[j] is the copy for k = j - 1
    double segments;
    Point3 axisDirection;
    Point3 colourA, colourB;

    const Point3& A(int k) const { return copies[k + 1].a; }
    const Point3& B(int k) const { return copies[k + 1].b; }

    // Normal of the surface along copy j: the faces on both sides summed.
    Point3 N(int j) const {
        const Point3 s1 = Cross(Sub(A(j), B(j)), Sub(A(j - 1), B(j)));
        const Point3 s2 = Cross(Sub(A(j + 1), B(j)), Sub(A(j), B(j)));
        return Unit(Add(s1, s2));
    }
    Point3 ApexNormalA(int k, int j) const {
        const Point3 s1 = Cross(Sub(B(j - 1), A(k)), Sub(B(j), A(k)));
        const Point3 s2 = Cross(Sub(B(j), A(k)), Sub(B(j + 1), A(k)));
        return Unit(Add(s1, s2));
    }
};

// Every turned copy of the line: RotatePoint about the axis, written out for
// these turns, whose divisor is always 1 (dividing by 1 changes no bit), with
// the ends' offsets from the centre taken once for all the copies.
void TurnCopies(const CadLine& line, const Point3& centre, int axis, RevolveTurns& turns) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double cu = Axis(centre, u), cv = Axis(centre, v);
    const double au = Axis(line.p0, u) - cu, av = Axis(line.p0, v) - cv;
    const double bu = Axis(line.p1, u) - cu, bv = Axis(line.p1, v) - cv;
    for (size_t j = 0; j < turns.turns.size(); ++j) {
        const double c = turns.turns[j].c, s = turns.turns[j].s;
        RevolveTurns::Copy& copy = turns.copies[j];
        copy.a = line.p0;
        copy.b = line.p1;
        Axis(copy.a, u) = cu + (au * c - av * s);
        Axis(copy.a, v) = cv + (au * s + av * c);
        Axis(copy.b, u) = cu + (bu * c - bv * s);
        Axis(copy.b, v) = cv + (bu * s + bv * c);
    }
}

struct Corner {
    const Point3* v;
    const Point3* colour;
    const Point3* normal;
    Uv uv;
};

// A new record (state 1, no texture) from its three corners, built in its
// place by AppendMade with every field written once: a default record
// written over afterwards costs the memory twice.
CadTriangle Made(const Corner& a, const Corner& b, const Corner& c) {
    return CadTriangle{1, *a.v, *a.colour, *a.normal, *b.v, *b.colour, *b.normal,
                       *c.v, *c.colour, *c.normal, 0, a.uv, b.uv, c.uv};
}

// The two triangles of quad k, their diagonal chosen by even. normals[j] is
// N(j), us[j] is j / segments.
void AddQuad(CadTriangleArray& out, const Revolution& rev, const Point3* normals, const double* us, int k,
             bool even) {
    const double u0 = us[k], u1 = us[k + 1];
    const Corner ak{&rev.A(k), &rev.colourA, &normals[k], {u0, 1}};
    const Corner bk{&rev.B(k), &rev.colourB, &normals[k], {u0, 0}};
    const Corner ak1{&rev.A(k + 1), &rev.colourA, &normals[k + 1], {u1, 1}};
    const Corner bk1{&rev.B(k + 1), &rev.colourB, &normals[k + 1], {u1, 0}};
    out.AppendMade([&] { return Made(ak, bk, even ? ak1 : bk1); });
    out.AppendMade([&] { return Made(bk1, ak1, even ? bk : ak); });
}

void AddApexAtA(CadTriangleArray& out, const Revolution& rev, int k) {
    const double n = rev.segments;
    const Point3 nk = rev.ApexNormalA(k, k), nk1 = rev.ApexNormalA(k, k + 1);
    out.AppendMade([&] {
        return Made({&rev.A(k), &rev.colourA, &rev.axisDirection, {0.5, 1}},
                    {&rev.B(k), &rev.colourB, &nk, {1 - (k + 1) / n, 0}},
                    {&rev.B(k + 1), &rev.colourB, &nk1, {1 - k / n, 0}});
    });
}

void AddApexAtB(CadTriangleArray& out, const Revolution& rev, int k) {
    const double n = rev.segments;
    const Point3& b = rev.B(k);
    const Point3 s1 = Cross(Sub(rev.A(k + 1), b), Sub(rev.A(k), b));
    const Point3 s2 = Cross(Sub(rev.A(k + 2), b), Sub(rev.A(k + 1), b));
    const Point3 down{-rev.axisDirection.x, -rev.axisDirection.y, -rev.axisDirection.z};
    const Point3 n1 = Unit(Add(s1, s2)), n2 = rev.N(k);
    out.AppendMade([&] {
        return Made({&b, &rev.colourB, &down, {0.5, 1}}, {&rev.A(k + 1), &rev.colourA, &n1, {k / n, 0}},
                    {&rev.A(k), &rev.colourA, &n2, {(k + 1) / n, 0}});
    });
}

}  // namespace

bool CadGroup::RevolveLine(const CadLine& line, const Point3& centre, double segments, double degrees,
                           int& parity, int axis) {
    RevolveTurns turns(segments, degrees);
    return RevolveLine(line, centre, turns, parity, axis);
}

bool CadGroup::RevolveLine(const CadLine& line, const Point3& centre, RevolveTurns& turns, int& parity,
                           int axis) {
    if (turns.turns.empty() || axis < 0 || axis > 2) return false;
    TurnCopies(line, centre, axis, turns);
    Revolution rev;
    rev.copies = turns.copies.data();
    rev.segments = turns.segments;
    rev.colourA = line.color0;
    rev.colourB = line.color1;
    Axis(rev.axisDirection, axis) = 1;
    const bool aOnAxis = OnAxis(line.p0, centre, axis), bOnAxis = OnAxis(line.p1, centre, axis);
    const int quads = static_cast<int>(turns.turns.size()) - 3;
    if (aOnAxis || bOnAxis) {
        for (int k = 0; k < quads; ++k) {
            if (aOnAxis) AddApexAtA(triangles, rev, k);
            if (bOnAxis) AddApexAtB(triangles, rev, k);
        }
        return true;
    }
    // Each normal serves the quads on both sides of its copy: worked out once.
    Point3* normals = turns.normals.data();
    for (int j = 0; j <= quads; ++j) normals[j] = rev.N(j);
    for (int k = 0; k < quads; ++k) {
        AddQuad(triangles, rev, normals, turns.us.data(), k, parity % 2 == 0);
        ++parity;
    }
    return true;
}

bool CadGroup::RevolveLines(CadGroup& source, const Point3& centre, double segments, double degrees, int axis) {
    RevolveTurns turns(segments, degrees);
    if (turns.turns.empty() || axis < 0 || axis > 2) return false;
    const double planned = 2.0 * std::floor(segments) * static_cast<double>(source.lines.GetCount());
    if (planned > kMaxRevolveTriangles) return false;
    int parity = 0;
    const CadLineArray& lines = source.lines;
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        RevolveLine(lines[i], centre, turns, parity, axis);
        ++parity;
    }
    source.lines.Empty();
    return true;
}

void CadGroup::ExtrudeLine(const CadLine& line, double height, int parity, int axis) {
    if (axis < 0 || axis > 2) return;
    const Point3 a = line.p0, b = line.p1;
    Point3 a2 = a, b2 = b;
    Axis(a2, axis) += height;
    Axis(b2, axis) += height;
    const Point3 c0 = line.color0, c1 = line.color1;
    const bool odd = parity % 2 != 0;
    struct Corner3 {
        const Point3* v;
        const Point3* c;
    };
    const Corner3 rows[2][3] = {
        {{&a, &c0}, {&b, &c1}, odd ? Corner3{&b2, &c1} : Corner3{&a2, &c0}},
        {{&b2, &c1}, {&a2, &c0}, odd ? Corner3{&a, &c0} : Corner3{&b, &c1}},
    };
    for (const auto& row : rows) {
        const Point3 n = FaceNormal(*row[0].v, *row[1].v, *row[2].v);
        triangles.AppendMade([&] {
            return Made({row[0].v, row[0].c, &n, {}}, {row[1].v, row[1].c, &n, {}}, {row[2].v, row[2].c, &n, {}});
        });
    }
}

void CadGroup::ExtrudeLines(CadGroup& source, double height, int axis) {
    if (axis < 0 || axis > 2) return;
    const CadLineArray& lines = source.lines;
    for (size_t i = 0; i < lines.GetCount(); ++i) ExtrudeLine(lines[i], height, static_cast<int>(i % 2), axis);
    source.lines.Empty();
}

double CadGroup::PolygonArea() {
    const size_t count = lines.GetCount();
    if (count < 3) return 0;
    double s = 0;
    for (size_t i = 0; i < count; ++i) {
        const CadLine& previous = lines[i == 0 ? count - 1 : i - 1];
        s += lines[i].p0.x * (lines[i].p1.y - previous.p0.y);
    }
    if (!(s < 0)) return s / 2;
    // Make the chain run counter-clockwise from line 0.
    for (size_t i = 0; i < count; ++i) lines[i].SwapEnds();
    for (size_t i = 1; i <= count / 2; ++i) std::swap(lines[i], lines[count - i]);
    return -s / 2;
}

double CadGroup::Perimeter() const {
    double total = 0;
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        const double dy = lines[i].p1.y - lines[i].p0.y, dx = lines[i].p1.x - lines[i].p0.x;
        total += std::sqrt(dy * dy + dx * dx);
    }
    return total;
}

// Heron's formula; a degenerate triangle, whose product rounding can make
// slightly negative, adds 0 rather than NaN.
double CadGroup::TrianglesArea() const {
    double total = 0;
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        const double o = Length(Sub(t.vertex2, t.vertex1));
        const double r = Length(Sub(t.vertex1, t.vertex0));
        const double w = Length(Sub(t.vertex2, t.vertex0));
        const double s = (o + (r + w)) / 2;
        const double product = (s - o) * (s - w) * (s * (s - r));
        if (product > 0) total += std::sqrt(product);
    }
    return total;
}
