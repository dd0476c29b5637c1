// The ways a text's strokes are kept, each a small type with the same few
// operations, and the blocks of the heap they read. TextStrokes holds one way
// and says when a text passes from one way to another (text_strokes.h).
//
//   Placed   a layout's placement, read where it was made
//   Moved    a placement read from another insertion point
//   Points   runs of points, one block shared by copies
//   Offset   one of those three read moved by offsets: the latest kept in
//            the way itself, the earlier ones in a block of their own
//   Records  line records (strokes made by hand)
//   None     no strokes
//
// Every way answers alike:
//   Count, RunCount     its strokes, and the runs of connected points they make
//   Walk(start, next)   each run's points in order: start(p) at its first,
//                       next(p) at each point after it
//   ForEach(f)          f(p0, p1) for each stroke in order
//   Stroke(i)           stroke i as a line record
//   Box(low, high)      a box holding every point, worked out without the
//                       points; false where it cannot be (WalkedBox then
//                       reads them)
//   ReachBound()        at least the largest magnitude of any coordinate,
//                       likewise (infinity where the points must be read)
//   HeapBytes()         the heap it reads
//   Origin()            where a placement is read from (copies sharing a
//                       placement read alike only from the same point)
//   Held(), Copy(), Free()
// A way is a plain value over its block: a text holding it holds one count
// on its Held() block (records, the array). Copy() takes another count for a
// copy of the text (records, a copy of the array), Free() gives the text's
// back; a text passing to another way that reads the same block hands its
// count on.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "model/geometry.h"
#include "model/owning_array.h"
#include "model/selection.h"

// A font's glyphs as runs of connected points in glyph units, made once when
// the font is loaded and shared by every text laid out with it: a text keeps
// the glyphs it was laid out with after another font takes the font's place.
struct GlyphRuns {
    struct Glyph {
        uint32_t firstRun = 0, runs = 0, strokes = 0;
        double advance = 0;  // the pen's step after the glyph, in glyph units
    };
    std::vector<Glyph> glyphs;
    std::vector<uint32_t> starts;  // first point of each run
    std::vector<Point3> points;
    // The largest magnitude of any coordinate of any point (infinity when one
    // is not finite), so a placement's points can be bounded without reading
    // them.
    double reach = 0;
    // The farthest any point of any glyph lies from the glyph's origin
    // (infinity when one is not finite), so a placed glyph's strokes stay
    // within that distance, times the text's height, of where its origin was
    // placed.
    double radius = 0;
    // Appends the glyph drawn with these segments (only p0 and p1 count): a
    // segment that starts where the one before it ended goes on its run.
    void Add(const CadLineArray& segments, double advance = 0);
    uint32_t RunEnd(uint32_t r) const {
        return r + 1 < starts.size() ? starts[r + 1] : static_cast<uint32_t>(points.size());
    }
};

namespace stroke_ways {

// ---- What a layout keeps ----

// Where a layout puts glyph units: scaled by h, mirrored, dropped to the
// glyph's line, turned by (c, s) and set at the pen's point; then moved with
// the glyph's line (centred lines), moved with the whole block (rows other
// than the top one), and stood up about the insertion point into the text's
// working plane.
struct Frame {
    Point3 turnAbout;  // the insertion point (stood up about, for the planes 0 and 1)
    double h = 1, c = 1, s = 0;
    Point3 lift;  // the block's move, when lifted
    int32_t plane = 2;
    bool mirrored = false;
    bool centred = false;
    bool lifted = false;
    bool backward = false;  // the pen steps back before each glyph (right column)
};
struct Line {
    double offset = 0;  // drop below the insertion point
    Point3 shift;       // the line's own move, when centred
};
struct Glyph {
    Point3 at;  // the pen's point
    uint32_t glyph = 0, line = 0;
    uint32_t firstStroke = 0;  // strokes of the glyphs before it
    uint32_t gapsBefore = 0;   // of the placement's gaps, how many come before it
};
// The rest of the pen's way, between and after the placed glyphs, in the
// order the pen took it: a glyph without strokes, whose advance the pen
// stepped by, or kLineBreak where it went back to the insertion point's
// column (once for a row of line breaks, which go back no further).
inline constexpr uint32_t kLineBreak = 0xFFFFFFFFu;
// What a layout was made from and what it found besides the glyphs, so that a
// text moved without any other change can be told apart from one that must be
// laid out again, and can have its box edges set anew. (The height, mirror
// flag and plane are the frame's.)
struct Source {
    double angle = 0;
    double widest = 0;      // the longest line, in glyph units
    double lineOffset = 0;  // the last line's drop (left and centred columns)
    uint32_t units = 0;     // of the content
    int32_t justification = 0;
};
// What a layout writes, reused from one text to the next so that laying out a
// text allocates only its block.
struct Placement {
    Frame frame;
    std::vector<Line> lines;
    std::vector<Glyph> glyphs;
    std::vector<uint32_t> gaps;
    Source source;
    uint32_t strokes = 0;
    void Clear() {
        lines.clear();
        glyphs.clear();
        gaps.clear();
        strokes = 0;
    }
};
// Point g of a glyph placed at `at` on `line`.
inline Point3 PlacedPoint(const Frame& f, const Line& line, const Point3& at, const Point3& g) {
    double x = f.h * g.x, y = f.h * g.y - line.offset, z = f.h * g.z;
    if (f.mirrored) {
        x = -x;
        z = -z;
    }
    Point3 q{x * f.c - y * f.s + at.x, x * f.s + y * f.c + at.y, z + at.z};
    if (f.centred) q = {q.x + line.shift.x, q.y + line.shift.y, q.z + line.shift.z};
    if (f.lifted) q = {q.x + f.lift.x, q.y + f.lift.y, q.z + f.lift.z};
    const Point3& P = f.turnAbout;
    if (f.plane == 0 || f.plane == 1) q = {q.x, P.y - (q.z - P.z), P.z + (q.y - P.y)};
    if (f.plane == 0) q = {P.x - (q.y - P.y), P.y + (q.x - P.x), q.z};
    return q;
}

// A point moved by an offset, and by each of several in turn: the sums that
// moving a stored point would make.
inline Point3 Shifted(const Point3& p, const Point3& by) { return {p.x + by.x, p.y + by.y, p.z + by.z}; }
inline Point3 ShiftedBy(Point3 p, const Point3* by, uint32_t offsets) {
    for (uint32_t k = 0; k < offsets; ++k) p = Shifted(p, by[k]);
    return p;
}
// No offset: x is NaN (an offset whose x is NaN goes into a block).
inline Point3 NoOffset() { return {std::numeric_limits<double>::quiet_NaN(), 0, 0}; }

// ---- The blocks ----
// Each is one allocation of exactly its size, counted, shared by every copy
// of the text (an undo snapshot, a copied chunk of texts) and never written
// while another holds it.

enum class Kind : uint8_t { kPoints, kPlaced, kOffsets };
struct Block {
    std::atomic<uint32_t> refs{1};
    uint32_t strokes = 0;
    Kind kind = Kind::kPoints;
};
inline void Hold(Block* b) { b->refs.fetch_add(1, std::memory_order_relaxed); }
inline bool Alone(const Block* b) { return b->refs.load(std::memory_order_acquire) == 1; }
// Frees the block at its last count (an offset block then lets go of its base).
void Release(Block* b);

// Runs of points: then the runs' first points (uint32_t each) and, aligned,
// the points, each shared by the two strokes it joins.
struct PointBlock : Block {
    uint32_t points = 0;
    uint32_t runs = 0;
    static PointBlock* New(uint32_t runs, uint32_t points);
    // A block of its own with the same points.
    PointBlock* Copy() const;
    static size_t PointsOffset(uint32_t runs) {
        const size_t end = sizeof(PointBlock) + runs * sizeof(uint32_t);
        return (end + alignof(Point3) - 1) / alignof(Point3) * alignof(Point3);
    }
    static size_t Bytes(uint32_t runs, uint32_t points) { return PointsOffset(runs) + points * sizeof(Point3); }
    size_t Bytes() const { return Bytes(runs, points); }
    uint32_t* RunStarts() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* RunStarts() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    Point3* RunPoints() { return reinterpret_cast<Point3*>(reinterpret_cast<char*>(this) + PointsOffset(runs)); }
    const Point3* RunPoints() const {
        return reinterpret_cast<const Point3*>(reinterpret_cast<const char*>(this) + PointsOffset(runs));
    }
    uint32_t RunEnd(uint32_t r) const { return r + 1 < runs ? RunStarts()[r + 1] : points; }
};

// A placement: then the lines, the glyphs and the gaps.
struct PlacedBlock : Block {
    // What Box gives, worked out when the glyphs are placed and rounded
    // outwards to single precision: a pick tests a text's box without reading
    // its glyphs. Next to the head, so that a walk fetching the head ahead has
    // the box too, and the insertion point it holds for (the frame's first).
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    // At least ReachBound from the frame's insertion point, rounded up: room
    // for the rounding of the box of the strokes read from elsewhere.
    float reach = 0;
    Frame frame;
    std::shared_ptr<const GlyphRuns> font;
    Source source;
    uint32_t lines = 0;
    uint32_t glyphs = 0;
    uint32_t gaps = 0;

    static PlacedBlock* New(const Placement& placement, const std::shared_ptr<const GlyphRuns>& font);
    static size_t Bytes(uint32_t lines, uint32_t glyphs, uint32_t gaps) {
        return sizeof(PlacedBlock) + lines * sizeof(Line) + glyphs * sizeof(Glyph) + gaps * sizeof(uint32_t);
    }
    size_t Bytes() const { return Bytes(lines, glyphs, gaps); }
    const Line* Lines() const { return reinterpret_cast<const Line*>(this + 1); }
    const Glyph* Glyphs() const { return reinterpret_cast<const Glyph*>(Lines() + lines); }
    const uint32_t* Gaps() const { return reinterpret_cast<const uint32_t*>(Glyphs() + glyphs); }
    uint32_t RunCount() const;
};
static_assert(alignof(Line) <= alignof(PlacedBlock) && alignof(Glyph) <= alignof(Line) &&
                  sizeof(PlacedBlock) % alignof(Line) == 0 && sizeof(Line) % alignof(Glyph) == 0 &&
                  sizeof(Glyph) % alignof(uint32_t) == 0,
              "a placed block's lines and glyphs follow it aligned");
// Where a placed block's box and insertion point end: they follow the head.
inline constexpr size_t kBoundsEnd =
    (sizeof(Block) + 7 * sizeof(float) + alignof(Frame) - 1) / alignof(Frame) * alignof(Frame) + sizeof(Point3);

// The earlier offsets of an Offset way, in order, and the block of its base
// (a placement or points), which this block holds.
struct OffsetBlock : Block {
    Block* base = nullptr;
    uint32_t count = 0;
    // Holds base; the offsets are earlier's (when not null), then by.
    static OffsetBlock* New(Block* base, const OffsetBlock* earlier, const Point3& by);
    // Frees a block no one else holds; its count on the base passes to the
    // caller.
    static void Free(OffsetBlock* b);
    const Point3* Offsets() const { return reinterpret_cast<const Point3*>(this + 1); }
    size_t Bytes() const { return sizeof(OffsetBlock) + count * sizeof(Point3); }
};
static_assert(sizeof(OffsetBlock) % alignof(Point3) == 0, "an offset block's offsets follow it aligned");
// Offsets beyond these make the points a text's own.
inline constexpr uint32_t kMaxOffsets = 4;

// ---- Shared by the ways ----

// Calls start and next along each run of a placed glyph, with its points
// where the frame puts them for the glyph at `at` on `line`.
template <class Start, class Next>
void WalkGlyph(const GlyphRuns& font, const Frame& frame, const Glyph& placed, const Point3& at, const Line& line,
               Start& start, Next& next) {
    const GlyphRuns::Glyph& glyph = font.glyphs[placed.glyph];
    for (uint32_t r = glyph.firstRun; r < glyph.firstRun + glyph.runs; ++r) {
        const uint32_t end = font.RunEnd(r);
        start(PlacedPoint(frame, line, at, font.points[font.starts[r]]));
        for (uint32_t k = font.starts[r] + 1; k < end; ++k) next(PlacedPoint(frame, line, at, font.points[k]));
    }
}
// ForEach of a way that walks its runs.
template <class Way, class F>
void ForEachWalked(const Way& way, F& f) {
    Point3 last;
    way.Walk([&last](const Point3& p) { last = p; },
             [&last, &f](const Point3& p) {
                 f(last, p);
                 last = p;
             });
}

// The box of the points handed to Add, one at a time.
struct PointBox {
    bool set = false;
    Point3 low, high;
    void Add(const Point3& p) {
        if (!set) {
            low = high = p;
            set = true;
            return;
        }
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Widened by margin on every side, and by a little more than the
    // rounding of the arithmetic that put the points where they are.
    void Widen(double margin) {
        const double size = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                      std::fabs(high.y), std::fabs(high.z)});
        const double w = margin * (1 + 1e-9) + (size + margin) * 1e-9;
        low = {low.x - w, low.y - w, low.z - w};
        high = {high.x + w, high.y + w, high.z + w};
    }
};
// A box holding every point of a way, from its points; false when it has none.
template <class Way>
bool WalkedBox(const Way& way, Point3& low, Point3& high) {
    PointBox box;
    way.Walk([&box](const Point3& p) { box.Add(p); }, [&box](const Point3& p) { box.Add(p); });
    if (!box.set) return false;
    box.Widen(0);
    low = box.low;
    high = box.high;
    return true;
}

// ---- None: no strokes ----
struct None {
    Block* Held() const { return nullptr; }
    size_t Count() const { return 0; }
    uint32_t RunCount() const { return 0; }
    template <class Start, class Next>
    void Walk(Start, Next) const {}
    template <class F>
    void ForEach(F&) const {}
    CadLine Stroke(size_t) const { return CadLine(); }
    bool Box(Point3&, Point3&) const { return false; }
    double ReachBound() const { return 0; }
    size_t HeapBytes() const { return 0; }
    Point3 Origin() const { return {}; }
    None Copy() const { return {}; }
    void Free() {}
};

// ---- Placed: a placement, read where it was made ----
// Each glyph's points are worked out from the font's runs with the very
// operations the layout used, at the pen's point it gave the glyph.
struct Placed {
    PlacedBlock* block;

    Block* Held() const { return block; }
    size_t Count() const { return block->strokes; }
    uint32_t RunCount() const { return block->RunCount(); }
    template <class Start, class Next>
    void Walk(Start start, Next next) const {
        const PlacedBlock& b = *block;
        const GlyphRuns& font = *b.font;
        const Line* lines = b.Lines();
        const Glyph* glyphs = b.Glyphs();
        for (uint32_t g = 0; g < b.glyphs; ++g)
            WalkGlyph(font, b.frame, glyphs[g], glyphs[g].at, lines[glyphs[g].line], start, next);
    }
    template <class F>
    void ForEach(F& f) const {
        ForEachWalked(*this, f);
    }
    CadLine Stroke(size_t i) const;
    // The box the block keeps.
    bool Box(Point3& low, Point3& high) const;
    double ReachBound() const { return block->reach; }
    size_t HeapBytes() const { return block->Bytes(); }
    Point3 Origin() const { return block->frame.turnAbout; }
    Placed Copy() const {
        Hold(block);
        return *this;
    }
    void Free() { Release(block); }
};

// ---- Moved: a placement, read from another insertion point ----
// The pen's way is walked again from origin, each step by the glyph's advance
// with the layout's own operations in its order (a centred line is moved back
// by half of where its pen ends from there), so every point is the one a
// layout at origin gives.
struct Moved {
    PlacedBlock* block;
    Point3 origin;  // never the placement's own, bit for bit

    Block* Held() const { return block; }
    size_t Count() const { return block->strokes; }
    uint32_t RunCount() const { return block->RunCount(); }
    template <class Start, class Next>
    void Walk(Start start, Next next) const {
        const GlyphRuns& font = *block->font;
        const Glyph* glyphs = block->Glyphs();
        Frame frame = block->frame;
        frame.turnAbout = origin;
        ReplayPens([&](uint32_t g, const Point3& at, const Line& line) {
            WalkGlyph(font, frame, glyphs[g], at, line, start, next);
        });
    }
    template <class F>
    void ForEach(F& f) const {
        ForEachWalked(*this, f);
    }
    // Walks the strokes to the one asked for.
    CadLine Stroke(size_t i) const;
    // The placement's box moved by the difference of the two insertion
    // points and widened by the rounding of the pen's way; false when that
    // is not finite.
    bool Box(Point3& low, Point3& high) const;
    double ReachBound() const;
    size_t HeapBytes() const { return block->Bytes(); }
    Point3 Origin() const { return origin; }
    Moved Copy() const {
        Hold(block);
        return *this;
    }
    void Free() { Release(block); }

private:
    // The pen's way through a placement, one step at a time: the glyph whose
    // advance it steps by (with kNoGlyph where it places none) or a line break.
    static constexpr uint32_t kNoGlyph = 0xFFFFFFFFu;
    struct PenWay {
        const PlacedBlock* b;
        uint32_t glyph = 0, gap = 0;
        bool Next(uint32_t& step, uint32_t& placed) {
            const Glyph* glyphs = b->Glyphs();
            if (glyph < b->glyphs && gap >= glyphs[glyph].gapsBefore) {
                step = glyphs[glyph].glyph;
                placed = glyph++;
                return true;
            }
            if (gap == b->gaps) return false;
            step = b->Gaps()[gap++];
            placed = kNoGlyph;
            return true;
        }
    };
    // Calls place(g, at, line) for each placed glyph g in order, with the
    // pen's point a layout from origin gives it and its line, with the shift a
    // centred line gets from there: the layout's own steps and sums.
    template <class Place>
    void ReplayPens(Place place) const {
        const PlacedBlock& b = *block;
        const Frame& f = b.frame;
        const GlyphRuns& font = *b.font;
        const Line* lines = b.Lines();
        const Glyph* glyphs = b.Glyphs();
        const Point3 writing = f.mirrored ? Point3{-f.c, -f.s, 0} : Point3{f.c, f.s, 0};
        const auto step = [&](const Point3& at, uint32_t glyph) {
            const double advance = font.glyphs[glyph].advance;
            const double by = f.backward ? -advance * f.h : advance * f.h;
            return Point3{at.x + writing.x * by, at.y + writing.y * by, at.z + writing.z * by};
        };
        PenWay way{&b};
        Point3 pen = origin, shift;
        uint32_t s = 0, g = 0;
        bool lineStarts = true;
        for (;;) {
            // A centred line is moved back by half the way its pen goes.
            if (lineStarts && f.centred) {
                PenWay ahead = way;
                Point3 at = pen;
                bool kept = false;
                while (ahead.Next(s, g) && s != kLineBreak) {
                    kept = kept || g != kNoGlyph;
                    at = step(at, s);
                }
                shift = kept ? Point3{(origin.x - at.x) / 2, (origin.y - at.y) / 2, 0} : Point3{};
            }
            lineStarts = false;
            if (!way.Next(s, g)) return;
            if (s == kLineBreak) {
                pen.x = origin.x;
                pen.y = origin.y;
                lineStarts = true;
                continue;
            }
            if (f.backward) pen = step(pen, s);
            if (g != kNoGlyph) {
                Line line = lines[glyphs[g].line];
                if (f.centred) line.shift = shift;
                place(g, pen, line);
            }
            if (!f.backward) pen = step(pen, s);
        }
    }
};

// ---- Points: runs of points ----
// Kept once a text's points are changed some other way than by a few
// offsets; a copy shares the block until one of them writes it.
struct Points {
    PointBlock* block;

    Block* Held() const { return block; }
    size_t Count() const { return block->strokes; }
    uint32_t RunCount() const { return block->runs; }
    template <class Start, class Next>
    void Walk(Start start, Next next) const {
        const uint32_t* starts = block->RunStarts();
        const Point3* points = block->RunPoints();
        for (uint32_t r = 0; r < block->runs; ++r) {
            const uint32_t end = block->RunEnd(r);
            start(points[starts[r]]);
            for (uint32_t k = starts[r] + 1; k < end; ++k) next(points[k]);
        }
    }
    template <class F>
    void ForEach(F& f) const {
        const uint32_t* starts = block->RunStarts();
        const Point3* points = block->RunPoints();
        for (uint32_t r = 0; r < block->runs; ++r) {
            const uint32_t end = block->RunEnd(r);
            for (uint32_t k = starts[r]; k + 1 < end; ++k) f(points[k], points[k + 1]);
        }
    }
    CadLine Stroke(size_t i) const;
    bool Box(Point3&, Point3&) const { return false; }
    double ReachBound() const { return HUGE_VAL; }
    size_t HeapBytes() const { return block->Bytes(); }
    Point3 Origin() const { return {}; }
    Points Copy() const {
        Hold(block);
        return *this;
    }
    void Free() { Release(block); }

    // The points of another way, in a block of their own.
    template <class Way>
    static Points Of(const Way& way) {
        const uint32_t runs = way.RunCount();
        const auto strokes = static_cast<uint32_t>(way.Count());
        // Each run holds a point more than its strokes.
        PointBlock* b = PointBlock::New(runs, strokes + runs);
        b->strokes = strokes;
        uint32_t* starts = b->RunStarts();
        Point3* points = b->RunPoints();
        uint32_t written = 0;
        way.Walk(
            [&](const Point3& p) {
                *starts++ = written;
                points[written++] = p;
            },
            [&](const Point3& p) { points[written++] = p; });
        return {b};
    }
    // Calls f(point) for every point, written where it stands: the block is
    // this text's alone.
    template <class F>
    void Change(F f) {
        Point3* points = block->RunPoints();
        for (uint32_t k = 0; k < block->points; ++k) f(points[k]);
    }
};

// ---- Offset: another way's strokes, read moved by offsets ----
// Each point is read as the base gives it, then moved by each offset in
// turn: the very sums that moving the points would have made, without the
// points or a copy of the base. The latest offset is kept here, the earlier
// ones in a block of their own; so a text moved once, as every text of a
// grip command's working copy is, costs no heap block. Base is Placed, Moved
// or Points.
template <class Base>
struct Offset {
    Base base;
    OffsetBlock* earlier = nullptr;  // holds base's block
    Point3 latest = NoOffset();      // x NaN when the offsets are all in earlier

    bool HasLatest() const { return latest.x == latest.x; }
    Block* Held() const { return earlier != nullptr ? earlier : base.Held(); }
    size_t Count() const { return base.Count(); }
    uint32_t RunCount() const { return base.RunCount(); }
    template <class Start, class Next>
    void Walk(Start start, Next next) const {
        if (!HasLatest()) {
            WalkEarlier(start, next);
            return;
        }
        const Point3 by = latest;
        WalkEarlier([&](const Point3& p) { start(Shifted(p, by)); }, [&](const Point3& p) { next(Shifted(p, by)); });
    }
    template <class F>
    void ForEach(F& f) const {
        ForEachWalked(*this, f);
    }
    CadLine Stroke(size_t i) const {
        CadLine line = base.Stroke(i);
        if (earlier != nullptr) {
            line.p0 = ShiftedBy(line.p0, earlier->Offsets(), earlier->count);
            line.p1 = ShiftedBy(line.p1, earlier->Offsets(), earlier->count);
        }
        if (HasLatest()) {
            line.p0 = Shifted(line.p0, latest);
            line.p1 = Shifted(line.p1, latest);
        }
        return line;
    }
    // The base's box moved by the same sums in the same order holds the
    // moved points, as rounding to nearest keeps the order of two sums of
    // one offset.
    bool Box(Point3& low, Point3& high) const {
        if (!base.Box(low, high)) return false;
        if (earlier != nullptr) {
            low = ShiftedBy(low, earlier->Offsets(), earlier->count);
            high = ShiftedBy(high, earlier->Offsets(), earlier->count);
        }
        if (HasLatest()) {
            low = Shifted(low, latest);
            high = Shifted(high, latest);
        }
        return true;
    }
    double ReachBound() const;
    size_t HeapBytes() const { return (earlier != nullptr ? earlier->Bytes() : 0) + base.HeapBytes(); }
    Point3 Origin() const { return base.Origin(); }
    Offset Copy() const {
        Hold(Held());
        return *this;
    }
    void Free() { Release(Held()); }

private:
    template <class Start, class Next>
    void WalkEarlier(Start start, Next next) const {
        if (earlier == nullptr) {
            base.Walk(start, next);
            return;
        }
        const Point3* by = earlier->Offsets();
        const uint32_t offsets = earlier->count;
        base.Walk([&](const Point3& p) { start(ShiftedBy(p, by, offsets)); },
                  [&](const Point3& p) { next(ShiftedBy(p, by, offsets)); });
    }
};

// ---- Records: line records ----
// Strokes made by hand (a text built record by record, with no font) keep
// what a line record keeps besides its ends (colours, snap flag, state), and
// hand out records to be written; so they are kept as loose lines are.
struct Records {
    CadLineArray* lines;  // the text's own

    Block* Held() const { return nullptr; }
    size_t Count() const { return lines->GetCount(); }
    // Each stroke a run of its own.
    uint32_t RunCount() const { return static_cast<uint32_t>(lines->GetCount()); }
    template <class Start, class Next>
    void Walk(Start start, Next next) const {
        const CadLineArray& records = *lines;
        for (size_t i = 0; i < records.GetCount(); ++i) {
            start(records[i].p0);
            next(records[i].p1);
        }
    }
    template <class F>
    void ForEach(F& f) const {
        const CadLineArray& records = *lines;  // read without taking a chunk
        for (size_t i = 0; i < records.GetCount(); ++i) f(records[i].p0, records[i].p1);
    }
    CadLine Stroke(size_t i) const { return static_cast<const CadLineArray&>(*lines)[i]; }
    bool Box(Point3&, Point3&) const { return false; }
    double ReachBound() const { return HUGE_VAL; }
    size_t HeapBytes() const { return lines->GetCount() * sizeof(CadLine); }
    Point3 Origin() const { return {}; }
    Records Copy() const { return {new CadLineArray(*lines)}; }
    void Free() { delete lines; }
};

// The ways an Offset reads, and the Offsets.
template <class Way>
inline constexpr bool kIsBase =
    std::is_same_v<Way, Placed> || std::is_same_v<Way, Moved> || std::is_same_v<Way, Points>;
template <class Way>
inline constexpr bool kIsOffset = false;
template <class Base>
inline constexpr bool kIsOffset<Offset<Base>> = true;

}  // namespace stroke_ways
