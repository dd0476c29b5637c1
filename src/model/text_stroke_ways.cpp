#include "model/text_stroke_ways.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

void GlyphRuns::Add(const CadLineArray& segments, double advance) {
    Glyph glyph;
    glyph.advance = advance;
    glyph.firstRun = static_cast<uint32_t>(starts.size());
    glyph.strokes = static_cast<uint32_t>(segments.GetCount());
    const size_t first = points.size();
    for (size_t i = 0; i < segments.GetCount(); ++i) {
        const CadLine& segment = segments[i];
        if (i == 0 || std::memcmp(&segment.p0, &segments[i - 1].p1, sizeof(Point3)) != 0) {
            starts.push_back(static_cast<uint32_t>(points.size()));
            points.push_back(segment.p0);
        }
        points.push_back(segment.p1);
    }
    for (size_t i = first; i < points.size(); ++i) {
        const double length = Length(points[i]);
        radius = std::isfinite(length) ? std::max(radius, length) : HUGE_VAL;
    }
    glyph.runs = static_cast<uint32_t>(starts.size()) - glyph.firstRun;
    glyphs.push_back(glyph);
    for (size_t k = glyph.firstRun < starts.size() ? starts[glyph.firstRun] : points.size(); k < points.size(); ++k)
        for (double c : {points[k].x, points[k].y, points[k].z})
            reach = std::isfinite(c) ? std::max(reach, std::fabs(c)) : HUGE_VAL;
}

namespace stroke_ways {

namespace {

// The nearest float at or below v, and at or above it.
float FloatBelow(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
float FloatAbove(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// The largest magnitude among the coordinates of p; infinity when one is not
// finite (a NaN included, which max would pass over).
double Magnitude(const Point3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return HUGE_VAL;
    return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// Room for the rounding of the few operations that make a point: each is off
// by at most 2^-53 of the magnitudes it adds, which the bound sums.
constexpr double kRoundingRoom = 1 + 1e-9;

// Every point is PlacedPoint of a glyph point g (|g| <= font reach): scaled by
// h, dropped by the line's offset, turned by (c, s) with |c| + |s| >= 1, set
// at the pen's point, moved by the line's shift and the lift, then turned
// about the insertion point P into its plane, which adds at most 2|P| a turn.
double PlacedReach(const PlacedBlock& b) {
    const Frame& f = b.frame;
    double drop = 0, shift = 0, pen = 0;
    for (uint32_t k = 0; k < b.lines; ++k) {
        const Line& line = b.Lines()[k];
        drop = std::max(drop, std::isfinite(line.offset) ? std::fabs(line.offset) : HUGE_VAL);
        if (f.centred) shift = std::max(shift, Magnitude(line.shift));
    }
    for (uint32_t g = 0; g < b.glyphs; ++g) pen = std::max(pen, Magnitude(b.Glyphs()[g].at));
    const double glyph = std::fabs(f.h) * b.font->reach;
    double bound = (glyph + drop) * (std::fabs(f.c) + std::fabs(f.s)) + pen + shift;
    if (f.lifted) bound += Magnitude(f.lift);
    if (f.plane == 0 || f.plane == 1) bound += 4 * Magnitude(f.turnAbout);
    bound *= kRoundingRoom;
    return std::isfinite(bound) && std::isfinite(f.c) && std::isfinite(f.s) ? bound : HUGE_VAL;
}

// A placed glyph's point g lands where the glyph's origin was placed plus g
// turned, mirrored and scaled by the height (the frame's direction (c, s)
// scaling by its length at most), so it lies within that many times the
// font's reach of the origin's place.
void SetPlacedBounds(PlacedBlock& b) {
    const Frame& f = b.frame;
    const Line* lines = b.Lines();
    const Glyph* glyphs = b.Glyphs();
    PointBox box;
    for (uint32_t g = 0; g < b.glyphs; ++g) box.Add(PlacedPoint(f, lines[glyphs[g].line], glyphs[g].at, Point3{}));
    box.Widen(std::fabs(f.h) * std::max(1.0, std::sqrt(f.c * f.c + f.s * f.s)) * b.font->radius);
    b.low[0] = FloatBelow(box.low.x);
    b.low[1] = FloatBelow(box.low.y);
    b.low[2] = FloatBelow(box.low.z);
    b.high[0] = FloatAbove(box.high.x);
    b.high[1] = FloatAbove(box.high.y);
    b.high[2] = FloatAbove(box.high.z);
    b.reach = FloatAbove(PlacedReach(b));
}

// The layout's sums along the pen's way, a step or a few operations a glyph,
// each off by at most 2^-53 of magnitudes within four times the reach.
double RelocationSlack(const PlacedBlock& b, double reach) {
    return (static_cast<double>(b.glyphs) + b.gaps + 64) * 0x1p-50 * 4 * reach;
}

}  // namespace

// ---- The blocks ----

void Release(Block* b) {
    if (b->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    switch (b->kind) {
        case Kind::kPlaced: static_cast<PlacedBlock*>(b)->~PlacedBlock(); break;
        case Kind::kOffsets: {
            Block* base = static_cast<OffsetBlock*>(b)->base;
            OffsetBlock::Free(static_cast<OffsetBlock*>(b));
            Release(base);
            return;
        }
        case Kind::kPoints: static_cast<PointBlock*>(b)->~PointBlock(); break;
    }
    ::operator delete(static_cast<void*>(b));
}

PointBlock* PointBlock::New(uint32_t runs, uint32_t points) {
    void* memory = ::operator new(Bytes(runs, points));
    auto* b = new (memory) PointBlock();
    b->runs = runs;
    b->points = points;
    return b;
}

PointBlock* PointBlock::Copy() const {
    PointBlock* copy = New(runs, points);
    copy->strokes = strokes;
    std::memcpy(static_cast<void*>(copy + 1), this + 1, Bytes() - sizeof(PointBlock));
    return copy;
}

PlacedBlock* PlacedBlock::New(const Placement& placement, const std::shared_ptr<const GlyphRuns>& font) {
    const auto lines = static_cast<uint32_t>(placement.lines.size());
    const auto glyphs = static_cast<uint32_t>(placement.glyphs.size());
    const auto gaps = static_cast<uint32_t>(placement.gaps.size());
    void* memory = ::operator new(Bytes(lines, glyphs, gaps));
    auto* b = new (memory) PlacedBlock();
    b->kind = Kind::kPlaced;
    b->strokes = placement.strokes;
    b->font = font;
    b->frame = placement.frame;
    b->source = placement.source;
    b->lines = lines;
    b->glyphs = glyphs;
    b->gaps = gaps;
    std::uninitialized_copy(placement.lines.begin(), placement.lines.end(), const_cast<Line*>(b->Lines()));
    std::uninitialized_copy(placement.glyphs.begin(), placement.glyphs.end(), const_cast<Glyph*>(b->Glyphs()));
    std::uninitialized_copy(placement.gaps.begin(), placement.gaps.end(), const_cast<uint32_t*>(b->Gaps()));
    SetPlacedBounds(*b);
    return b;
}

uint32_t PlacedBlock::RunCount() const {
    uint32_t runs = 0;
    for (uint32_t g = 0; g < glyphs; ++g) runs += font->glyphs[Glyphs()[g].glyph].runs;
    return runs;
}

OffsetBlock* OffsetBlock::New(Block* base, const OffsetBlock* earlier, const Point3& by) {
    const uint32_t before = earlier != nullptr ? earlier->count : 0;
    void* memory = ::operator new(sizeof(OffsetBlock) + (before + 1) * sizeof(Point3));
    auto* b = new (memory) OffsetBlock();
    b->kind = Kind::kOffsets;
    b->strokes = base->strokes;
    b->base = base;
    b->count = before + 1;
    auto* offsets = reinterpret_cast<Point3*>(b + 1);
    if (earlier != nullptr) std::uninitialized_copy(earlier->Offsets(), earlier->Offsets() + before, offsets);
    new (offsets + before) Point3(by);
    Hold(base);
    return b;
}

void OffsetBlock::Free(OffsetBlock* b) {
    b->~OffsetBlock();
    ::operator delete(static_cast<void*>(b));
}

// ---- Placed ----

// The glyph holding stroke i, then the run of the glyph that holds it.
CadLine Placed::Stroke(size_t i) const {
    CadLine line;
    const PlacedBlock& b = *block;
    const Glyph* glyphs = b.Glyphs();
    uint32_t lo = 0, hi = b.glyphs;
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (glyphs[mid].firstStroke <= i) lo = mid;
        else hi = mid;
    }
    const Glyph& placed = glyphs[lo];
    const GlyphRuns& font = *b.font;
    const GlyphRuns::Glyph& glyph = font.glyphs[placed.glyph];
    size_t k = i - placed.firstStroke;
    for (uint32_t r = glyph.firstRun; r < glyph.firstRun + glyph.runs; ++r) {
        const size_t strokes = font.RunEnd(r) - font.starts[r] - 1;
        if (k < strokes) {
            const Point3* p = font.points.data() + font.starts[r] + k;
            const Line& at = b.Lines()[placed.line];
            line.p0 = PlacedPoint(b.frame, at, placed.at, p[0]);
            line.p1 = PlacedPoint(b.frame, at, placed.at, p[1]);
            break;
        }
        k -= strokes;
    }
    return line;
}

bool Placed::Box(Point3& low, Point3& high) const {
    low = {block->low[0], block->low[1], block->low[2]};
    high = {block->high[0], block->high[1], block->high[2]};
    return true;
}

// ---- Moved ----

CadLine Moved::Stroke(size_t i) const {
    CadLine line;
    size_t k = 0;
    Point3 last;
    Walk([&](const Point3& p) { last = p; },
         [&](const Point3& p) {
             if (k++ == i) {
                 line.p0 = last;
                 line.p1 = p;
             }
             last = p;
         });
    return line;
}

// Read from another insertion point, every pen point, and so every point, is
// the placement's moved by the difference of the two, but for the rounding of
// the layout's sums along the pen's way.
bool Moved::Box(Point3& low, Point3& high) const {
    const PlacedBlock& b = *block;
    low = {b.low[0], b.low[1], b.low[2]};
    high = {b.high[0], b.high[1], b.high[2]};
    const Point3 d = Sub(origin, b.frame.turnAbout);
    const double slack = RelocationSlack(b, static_cast<double>(b.reach) + Magnitude(d));
    if (!std::isfinite(slack)) return false;
    low = {low.x + d.x - slack, low.y + d.y - slack, low.z + d.z - slack};
    high = {high.x + d.x + slack, high.y + d.y + slack, high.z + d.z + slack};
    return std::isfinite(low.x + low.y + low.z + high.x + high.y + high.z);
}

// The points lie within the placement's reach, moved by the difference of
// the insertion points, and the rounding of the pen's way there.
double Moved::ReachBound() const {
    const double moved = static_cast<double>(block->reach) + Magnitude(Sub(origin, block->frame.turnAbout));
    const double bound = (moved + RelocationSlack(*block, moved)) * kRoundingRoom;
    return std::isfinite(bound) ? bound : HUGE_VAL;
}

// ---- Points ----

// The run holding stroke i: run r holds the strokes from starts[r] - r on.
CadLine Points::Stroke(size_t i) const {
    CadLine line;
    const uint32_t* starts = block->RunStarts();
    uint32_t lo = 0, hi = block->runs;
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (starts[mid] - mid <= i) lo = mid;
        else hi = mid;
    }
    const Point3* p = block->RunPoints() + starts[lo] + (i - (starts[lo] - lo));
    line.p0 = p[0];
    line.p1 = p[1];
    return line;
}

// ---- Offset ----

template <class Base>
double Offset<Base>::ReachBound() const {
    double bound = base.ReachBound();
    if (earlier != nullptr)
        for (uint32_t k = 0; k < earlier->count; ++k)
            bound = (bound + Magnitude(earlier->Offsets()[k])) * kRoundingRoom;
    if (HasLatest()) bound = (bound + Magnitude(latest)) * kRoundingRoom;
    return bound;
}

template struct Offset<Placed>;
template struct Offset<Moved>;
template struct Offset<Points>;

}  // namespace stroke_ways
