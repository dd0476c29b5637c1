// Picking on the processor: each line and triangle a pick walk sends is
// projected as OpenGL projects it (its coordinates in single precision, as
// glVertex passes them on, and the rest in double precision, as it is drawn),
// clipped to the pick box and the depth range, and its nearest point compared
// with the best so far.
#include "model/screen_pick.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How far the rounding of the view's matrices may turn a row of them, as a
// share of its length. They are kept in single precision: a predefined view's
// turns of 90 degrees leave about 4.4e-8 where 0 belongs, and a row picks up
// a rounding with each turn composed into it; this allows eight.
const double kMatrixRounding = std::ldexp(1.0, -21);
// Double precision's rounding of a coordinate (a share of its magnitude) and
// of a cross product of two edges worked out from such coordinates (a share
// of the edges' lengths and of the coordinates'), with room to spare.
const double kDoubleRounding = std::ldexp(1.0, -49);
// How far clipping to the box, six planes of a few roundings each, may move a
// vertex, as a share of the largest window coordinate involved.
const double kClipRounding = std::ldexp(1.0, -48);

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One side of the clip volume in window space: the points whose coordinate
// axis (0 x, 1 y, 2 depth) lies on the kept side of limit, the limit itself
// included.
struct ClipPlane {
    int axis;
    double limit;
    bool keepAbove;
    double Distance(const WindowPoint& p) const {
        const double c = axis == 0 ? p.x : axis == 1 ? p.y : p.depth;
        return keepAbove ? c - limit : limit - c;
    }
};

WindowPoint Between(const WindowPoint& a, const WindowPoint& b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.depth + t * (b.depth - a.depth)};
}

// The part of the convex polygon in[0..n) on the kept side of the plane,
// vertex order kept; returns its vertex count (at most n + 1).
int ClipPolygon(const WindowPoint* in, int n, WindowPoint* out, const ClipPlane& plane) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const WindowPoint& from = in[(i + n - 1) % n];
        const WindowPoint& to = in[i];
        const double df = plane.Distance(from), dt = plane.Distance(to);
        if ((df >= 0) != (dt >= 0)) out[count++] = Between(from, to, df / (df - dt));
        if (dt >= 0) out[count++] = to;
    }
    return count;
}

bool Finite(const WindowPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.depth); }

}  // namespace

Point3 PickIdColour(uint32_t id) {
    return {static_cast<float>(id >> 16) / 255.0f, static_cast<float>((id >> 8) & 255) / 255.0f,
            static_cast<float>(id & 255) / 255.0f};
}

// Each component is read back as OpenGL keeps a colour, in single precision,
// and rounded to the nearest of 255 steps.
uint32_t PickIdOf(const Point3& rgb) {
    auto channel = [](double c) { return static_cast<uint32_t>(std::lround(255.0f * static_cast<float>(c))); };
    return (channel(rgb.x) * 256u + (channel(rgb.y) & 255u)) * 256u + (channel(rgb.z) & 255u);
}

// Each coordinate is stored in a volatile float and read back: a store the
// optimiser must make as written, so the rounding holds in every build. A
// plain cast there and back means the same by the language's rules, but GCC
// 12's vectoriser at -O2 and -O3 folded such pairs into nothing in the area
// test, and a processor keeping excess precision (x87) may hold more than a
// float's digits in a register.
Point3 SinglePrecision(const Point3& p) {
    auto single = [](double c) -> double {
        const volatile float stored = static_cast<float>(c);
        return stored;
    };
    return {single(p.x), single(p.y), single(p.z)};
}

// Every vertex a pick is sent comes through here, and the volatile store of
// SinglePrecision would make the pick 15 to 25 % slower: the rounding is a
// plain cast, which the compilers keep in this scalar code. The tests of
// ScreenPick, built again at each optimisation level, check that points are
// picked where their rounded coordinates land.
WindowPoint PickBox::Window(const Point3& p) const {
    return ProjectToWindow(m, viewport, {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
}

PickBox::PickBox(const double matrix[16], const int port[4], double x, double y, double width, double height)
    : xMin(x - width / 2), xMax(x + width / 2), yMin(y - height / 2), yMax(y + height / 2) {
    std::copy(matrix, matrix + 16, m);
    std::copy(port, port + 4, viewport);
    const Point3 rowX{port[2] / 2.0 * m[0], port[2] / 2.0 * m[4], port[2] / 2.0 * m[8]};
    const Point3 rowY{port[3] / 2.0 * m[1], port[3] / 2.0 * m[5], port[3] / 2.0 * m[9]};
    facing = Cross(rowX, rowY);
    rowLengths = Length(rowX) * Length(rowY);
}

// The box's window extent from its centre and half sizes; the points a walk
// sends are rounded to single precision first, so the box is widened by
// that much before it is judged to miss.
bool PickBox::Misses(const Point3& low, const Point3& high, double margin) const {
    const Point3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    auto half = [](double lo, double hi, double mid) {
        return (hi - lo) / 2 + (std::fabs(mid) + (hi - lo) / 2) * 1e-6;
    };
    const Point3 h{half(low.x, high.x, centre.x), half(low.y, high.y, centre.y), half(low.z, high.z, centre.z)};
    const WindowPoint c = ProjectToWindow(m, viewport, centre);
    const double ex = viewport[2] / 2.0 * (std::fabs(m[0]) * h.x + std::fabs(m[4]) * h.y + std::fabs(m[8]) * h.z);
    const double ey = viewport[3] / 2.0 * (std::fabs(m[1]) * h.x + std::fabs(m[5]) * h.y + std::fabs(m[9]) * h.z);
    const double ez = 0.5 * (std::fabs(m[2]) * h.x + std::fabs(m[6]) * h.y + std::fabs(m[10]) * h.z);
    // Written so that a value that is not a number misses nothing.
    return c.x + ex < xMin - margin || c.x - ex > xMax + margin || c.y + ey < yMin - margin ||
           c.y - ey > yMax + margin || c.depth + ez < 0 || c.depth - ez > 1;
}

ScreenPick::ScreenPick(const double m[16], const int viewport[4], double x, double y, double width, double height,
                       bool cullBackFaces, size_t capacity)
    : box_(m, viewport, x, y, width, height), cull_(cullBackFaces), capacity_(capacity) {}

void ScreenPick::Begin(SinkBatch batch) {
    batch_ = batch;
    corners_ = 0;
}

// A primitive left incomplete at the end of a batch is dropped, as OpenGL drops it.
void ScreenPick::End() { corners_ = 0; }

void ScreenPick::Color(const Point3& rgb) { colourId_ = PickIdOf(rgb); }

void ScreenPick::Vertex(const Point3& p) {
    if (overflowed_) return;
    if (batch_ == SinkBatch::kTriangles) {
        if (corners_ == 0) primitiveId_ = colourId_;
        given_[corners_] = p;
        corner_[corners_] = box_.Window(p);
        if (++corners_ < 3) return;
        corners_ = 0;
        Triangle();
    } else if (batch_ == SinkBatch::kLines) {
        if (corners_ == 0) primitiveId_ = colourId_;
        corner_[corners_] = box_.Window(p);
        if (++corners_ < 2) return;
        corners_ = 0;
        Line();
    }
}

// The segment's part inside the box (Liang-Barsky), whose nearer end is its
// nearest point.
void ScreenPick::Line() {
    const WindowPoint& a = corner_[0];
    const WindowPoint& b = corner_[1];
    if (!Finite(a) || !Finite(b)) return;
    double t0 = 0, t1 = 1;
    auto slab = [&t0, &t1](double from, double delta, double low, double high) {
        if (delta == 0) return low <= from && from <= high;
        double ta = (low - from) / delta, tb = (high - from) / delta;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        return t0 <= t1;
    };
    if (!slab(a.x, b.x - a.x, box_.xMin, box_.xMax) || !slab(a.y, b.y - a.y, box_.yMin, box_.yMax) ||
        !slab(a.depth, b.depth - a.depth, 0.0, 1.0))
        return;
    const double d0 = t0 == 0 ? a.depth : a.depth + t0 * (b.depth - a.depth);
    const double d1 = t1 == 1 ? b.depth : a.depth + t1 * (b.depth - a.depth);
    Record(std::min(d0, d1), kLineValues);
}

// The window area is worked out from the corners' model edges and the rows
// of the matrix: the same number as from their window positions, without the
// view's translation, which far from the origin would cancel most of their
// digits. The corners as given lie on one line when their cross product is
// within double precision's rounding of them; the area is 0 within the
// rounding of the matrices when it is within the share of rowLengths |su x sv|
// that turning the rows by that rounding could make of it: a face tilted
// less than 2^-20 rad from edge-on. The edges are those of the corners as
// drawn, rounded to single precision: corners on one line once rounded are
// drawn as that line, and a thin triangle far from the origin keeps its
// front however coarse single precision's grid is there. Such a line's area
// comes out within double precision's rounding of 0, which the share of
// |su| |sv| allows, whether the compiler fuses multiplies and adds or not.
bool ScreenPick::FrontFacing() const {
    const Point3 u = Sub(given_[1], given_[0]), v = Sub(given_[2], given_[0]);
    double largest = 0;
    for (const Point3& p : given_) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double lu = Length(u), lv = Length(v);
    if (Length(Cross(u, v)) <= kDoubleRounding * (largest * (lu + lv) + lu * lv)) return false;
    const Point3 drawn[3] = {SinglePrecision(given_[0]), SinglePrecision(given_[1]), SinglePrecision(given_[2])};
    const Point3 su = Sub(drawn[1], drawn[0]), sv = Sub(drawn[2], drawn[0]);
    const Point3 normal = Cross(su, sv);
    // Counter-clockwise in the window (y upwards) is the front.
    return Dot(box_.facing, normal) >
           box_.rowLengths * (2 * kMatrixRounding * Length(normal) + kDoubleRounding * Length(su) * Length(sv));
}

// Most triangles of a pick lie wholly to one side of the box, and are left
// there; the rest go on to Clip.
void ScreenPick::Triangle() {
    const WindowPoint* v = corner_;
    auto allBelow = [v](auto coord, double limit) {
        return coord(v[0]) < limit && coord(v[1]) < limit && coord(v[2]) < limit;
    };
    auto allAbove = [v](auto coord, double limit) {
        return coord(v[0]) > limit && coord(v[1]) > limit && coord(v[2]) > limit;
    };
    const auto x = [](const WindowPoint& p) { return p.x; };
    const auto y = [](const WindowPoint& p) { return p.y; };
    const auto z = [](const WindowPoint& p) { return p.depth; };
    if (allBelow(x, box_.xMin) || allAbove(x, box_.xMax) || allBelow(y, box_.yMin) || allAbove(y, box_.yMax) || allBelow(z, 0.0) ||
        allAbove(z, 1.0))
        return;
    Clip();
}

// The triangle's part inside the box, a convex polygon of up to nine
// vertices, one of which is its nearest point. Mesa returns a clipped
// polygon of n vertices as n - 2 triangle records.
void ScreenPick::Clip() {
    const WindowPoint* v = corner_;
    if (!Finite(v[0]) || !Finite(v[1]) || !Finite(v[2])) return;
    // A triangle whose window area is 0 within the rounding is seen as a
    // line: its sign is rounding's, so it has no front to pick, whichever
    // way it is wound, and kept back faces pick it where its line crosses
    // the box.
    if (cull_ && !FrontFacing()) return;
    WindowPoint polygon[2][9];
    std::copy(v, v + 3, polygon[0]);
    int n = 3, current = 0;
    const ClipPlane planes[6] = {{0, box_.xMin, true}, {0, box_.xMax, false}, {1, box_.yMin, true},
                                 {1, box_.yMax, false}, {2, 0.0, true},  {2, 1.0, false}};
    for (const ClipPlane& plane : planes) {
        n = ClipPolygon(polygon[current], n, polygon[1 - current], plane);
        current = 1 - current;
        if (n < 3) return;
    }
    const WindowPoint* part = polygon[current];
    if (cull_) {
        // A triangle that only touches the box (at a corner, or along an
        // edge) leaves a part of no area, which is neither front nor back:
        // OpenGL culls it with the back faces and hands it back without.
        // Its area is taken from its first vertex and held against how far
        // the clipping may have moved each vertex.
        double twice = 0, perimeter = 0, extent = 0;
        for (int i = 0; i < n; ++i) {
            const WindowPoint& a = part[i];
            const WindowPoint& b = part[(i + 1) % n];
            perimeter += std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
            if (i > 0 && i + 1 < n)
                twice += (a.x - part[0].x) * (b.y - part[0].y) - (b.x - part[0].x) * (a.y - part[0].y);
        }
        for (int k = 0; k < 3; ++k) extent = std::max({extent, std::fabs(v[k].x), std::fabs(v[k].y)});
        extent = std::max(
            {extent, std::fabs(box_.xMin), std::fabs(box_.xMax), std::fabs(box_.yMin), std::fabs(box_.yMax)});
        if (!(std::fabs(twice) > 2 * kClipRounding * (extent + perimeter) * perimeter)) return;
    }
    double nearest = part[0].depth;
    for (int i = 1; i < n; ++i) nearest = std::min(nearest, part[i].depth);
    Record(nearest, kTriangleValues * static_cast<size_t>(n - 2));
}

// Depths are compared as the feedback buffer holds them, in single
// precision, so two records nearer to each other than that count as one depth.
void ScreenPick::Record(double depth, size_t values) {
    values_ += values;
    if (values_ > capacity_) {
        overflowed_ = true;
        return;
    }
    const float held = static_cast<float>(depth);
    if (held <= best_) {
        best_ = held;
        found_ = true;
        pickId_ = primitiveId_;
        pickTriangle_ = batch_ == SinkBatch::kTriangles;
    }
}

bool ScreenPick::Misses(const Point3& low, const Point3& high) const { return overflowed_ || box_.Misses(low, high); }

void TextBoxMemo::Open(size_t count) { runs_.push_back({count, count, near_.size(), near_.size()}); }

void TextBoxMemo::Close(size_t stop) {
    runs_.back().stop = stop;
    runs_.back().nearEnd = near_.size();
}

bool TextBoxMemo::Recall(size_t count, const size_t*& first, const size_t*& last, size_t& stop) {
    if (next_ >= runs_.size()) return false;
    const Run& run = runs_[next_];
    if (run.count != count) {
        next_ = runs_.size();
        return false;
    }
    ++next_;
    first = near_.data() + run.nearBegin;
    last = near_.data() + run.nearEnd;
    stop = run.stop;
    return true;
}

void PickBoxFilter::Begin(SinkBatch batch) {
    batch_ = batch;
    corners_ = 0;
}

void PickBoxFilter::End() {
    if (open_) target_.End();
    open_ = false;
    corners_ = 0;
}

void PickBoxFilter::Color(const Point3& rgb) {
    colour_ = rgb;
    coloured_ = true;
}

// A whole primitive is judged by the window box of its corners.
void PickBoxFilter::Vertex(const Point3& p) {
    if (batch_ == SinkBatch::kPoints) return;
    corner_[corners_++] = p;
    const int size = batch_ == SinkBatch::kLines ? 2 : 3;
    if (corners_ < size) return;
    corners_ = 0;
    Point3 low = corner_[0], high = corner_[0];
    for (int k = 1; k < size; ++k) {
        low = {std::min(low.x, corner_[k].x), std::min(low.y, corner_[k].y), std::min(low.z, corner_[k].z)};
        high = {std::max(high.x, corner_[k].x), std::max(high.y, corner_[k].y), std::max(high.z, corner_[k].z)};
    }
    if (box_.Misses(low, high, 1) || passed_ >= limit_) return;
    if (passed_ == 0 && beforeFirst_) beforeFirst_();
    if (!open_) {
        target_.Begin(batch_);
        open_ = true;
    }
    if (coloured_) target_.Color(colour_);
    for (int k = 0; k < size; ++k) target_.Vertex(corner_[k]);
    if (++passed_ != limit_) return;
    if (open_) target_.End();
    open_ = false;
    if (atLimit_) limit_ = atLimit_(passed_);
}
