// A text's laid-out strokes. A stroke font draws each glyph as a few runs of
// connected segments. A layout keeps only where it put each glyph (the pen's
// point, the glyph's line) and the frame the text is drawn in; the points are
// worked out from the font's own runs whenever the strokes are read, with the
// very arithmetic the layout would have used, so they are the same doubles
// however far from the origin the text stands. The placement is one block of
// exactly its size, never written once made, and shared by every copy of the
// text (an undo snapshot, a copied chunk of texts).
//
// A text moved to a new insertion point keeps the placement too, and the
// point it now stands at: each glyph's pen point is worked out again from
// there along the steps the layout took (each glyph's advance), so the points
// are those a layout at the new point would give, without a new placement.
//
// A text whose points are moved as a block by an offset (a grip command's
// working copy, an undo snapshot under a new origin) keeps the block it had
// and the offsets it was moved by: each point is read as it was, then moved by
// each offset in turn, the very sums that moving the points would have made,
// so a move costs neither the points nor a copy of the placement. The latest
// offset is kept in the text itself, the earlier ones in a small block of
// their own; so a text moved once, as every text of a grip command's working
// copy is, costs no heap block at all. Past a few moves, or when its points
// are changed some other way, the text keeps its strokes as points instead:
// runs of points, each shared by the two strokes it joins, in one block of
// their size, shared by copies until one of them moves them again.
//
// Strokes can also be made record by record (a text built by hand, with no
// font): they are then kept as line records, as loose lines are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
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

class TextStrokes {
    struct Block;
    struct PointBlock;
    struct PlacedBlock;
    struct ShiftedBlock;

public:
    // Where a layout puts glyph units: scaled by h, mirrored, dropped to the
    // glyph's line, turned by (c, s) and set at the pen's point; then moved
    // with the glyph's line (centred lines), moved with the whole block (rows
    // other than the top one), and stood up about the insertion point into
    // the text's working plane.
    struct Frame {
        Point3 turnAbout;  // the insertion point (stood up about, for the planes 0 and 1)
        double h = 1, c = 1, s = 0;
        Point3 lift;       // the block's move, when lifted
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
    static constexpr uint32_t kLineBreak = 0xFFFFFFFFu;
    // What a layout was made from and what it found besides the glyphs, so
    // that a text moved without any other change can be told apart from one
    // that must be laid out again, and can have its box edges set anew.
    // (The height, mirror flag and plane are the frame's.)
    struct Source {
        double angle = 0;
        double widest = 0;       // the longest line, in glyph units
        double lineOffset = 0;   // the last line's drop (left and centred columns)
        uint32_t units = 0;      // of the content
        int32_t justification = 0;
    };
    // What a layout writes, reused from one text to the next so that laying
    // out a text allocates only its block.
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
    static Point3 PlacedPoint(const Frame& f, const Line& line, const Point3& at, const Point3& g) {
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

    TextStrokes() = default;
    TextStrokes(const TextStrokes& other);
    TextStrokes(TextStrokes&& other) noexcept;
    TextStrokes& operator=(const TextStrokes& other);
    TextStrokes& operator=(TextStrokes&& other) noexcept;
    ~TextStrokes();

    // Replaces the strokes with the glyphs of the placement, drawn with font.
    void Place(const Placement& placement, const std::shared_ptr<const GlyphRuns>& font);
    // Of strokes laid out and not changed since but for moves: what the
    // layout was made from, its frame and the font it drew with. Null
    // otherwise.
    const Source* LaidOutFrom(const GlyphRuns** font, const Frame** frame) const;
    // Strokes LaidOutFrom answers for become those a layout with the
    // insertion point at origin gives, sharing the placement (strokes moved
    // as a block go back to it).
    void MoveTo(const Point3& origin);

    // ---- Reading ----
    size_t GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    // Stroke i as a line record: its two ends, the rest as a new line has it.
    CadLine operator[](size_t i) const;
    // Calls f(p0, p1) for every stroke in order.
    template <class F>
    void ForEach(F f) const {
        if (records_) {
            const CadLineArray& records = *records_;  // read without taking a chunk
            for (size_t i = 0; i < records.GetCount(); ++i) f(records[i].p0, records[i].p1);
            return;
        }
        if (block_ == nullptr) return;
        if (block_->kind != Kind::kPoints || HasShift()) {
            Point3 last;
            Walk([&last](const Point3& p) { last = p; },
                 [&last, &f](const Point3& p) {
                     f(last, p);
                     last = p;
                 });
            return;
        }
        const auto* b = static_cast<const PointBlock*>(block_);
        const uint32_t* starts = Starts(b);
        const Point3* points = Points(b);
        for (uint32_t r = 0; r < b->runs; ++r) {
            const uint32_t end = r + 1 < b->runs ? starts[r + 1] : b->points;
            for (uint32_t k = starts[r]; k + 1 < end; ++k) f(points[k], points[k + 1]);
        }
    }
    // At least the largest magnitude of any coordinate of any point, worked
    // out from the placement and the moves alone, without the points; so every
    // point is finite when it is. Infinity when it cannot be told so (strokes
    // kept as points or records, or a bound beyond the doubles): read the
    // points then.
    double ReachBound() const;
    // The strokes as line records, for code that reads them as lines (a
    // test's digest): made anew at each call, a record a stroke.
    operator CadLineArray() const;
    // A box in model space that holds every point of the strokes; false when
    // there are none. Laid-out strokes give it from where each glyph was
    // placed and the font's reach, without working their points out, so it
    // may be a little larger than the points; strokes kept as points or as
    // line records give it from their points.
    bool Bounds(Point3& low, Point3& high) const;
    // Starts fetching what Bounds reads of laid-out strokes (the head of their
    // block, which lies apart from the text) for a walk that asks a few
    // texts on, so that it does not wait on memory for each text.
    void PrefetchBounds() const {
        if (block_ == nullptr) return;
        __builtin_prefetch(block_);
        // The box may end on the next cache line.
        __builtin_prefetch(reinterpret_cast<const char*>(block_) + kBoundsEnd - 1);
    }
    // Starts fetching the text's own record where it holds its strokes, a
    // step before PrefetchBounds reads it: the texts are large records, and
    // reading one a few texts on would wait on memory in its turn.
    void PrefetchHead() const { __builtin_prefetch(&block_); }
    // Starts fetching what a move to a new insertion point and the write's
    // check after it read of a placement (its frame, source, font and reach).
    void PrefetchPlacement() const {
        if (block_ == nullptr) return;
        const char* b = reinterpret_cast<const char*>(block_);
        __builtin_prefetch(b);
        __builtin_prefetch(b + 64);
        __builtin_prefetch(b + 128);
        __builtin_prefetch(b + sizeof(PlacedBlock) - 1);
    }
    // As OwningArray::ForEachUnseen: strokes shared with a text already
    // visited are not visited again.
    template <class F>
    void ForEachUnseen(std::unordered_set<const void*>& seen, F f) const {
        if (records_) {
            records_->ForEachUnseen(seen, [&f](const CadLine& l) { f(l.p0, l.p1); });
            return;
        }
        // Texts sharing a placement from different insertion points, or
        // moved by an offset of their own, have strokes of their own.
        if (block_ != nullptr && (Relocated() || HasShift() || seen.insert(block_).second)) ForEach(f);
    }

    // ---- Moving every point by one offset ----
    // Every point p becomes p + by, coordinate by coordinate, as OffsetPoint
    // adds. Laid-out strokes and strokes another copy shares are not written:
    // this text reads them moved from then on.
    void Shift(const Point3& by);

    // ---- Changing every point alike (a turn, any change) ----
    // Calls f(point) once for every point of the strokes, which become points
    // of this text's own first.
    template <class F>
    void ChangePoints(F f) {
        if (records_) {
            for (size_t i = 0; i < records_->GetCount(); ++i) {
                CadLine& l = (*records_)[i];
                f(l.p0);
                f(l.p1);
            }
            return;
        }
        if (block_ == nullptr) return;
        auto* b = Own();
        Point3* points = Points(b);
        for (uint32_t k = 0; k < b->points; ++k) f(points[k]);
    }
    // What blocks became while copies of texts were moved alike (undo
    // snapshots moved by one offset), so the copies go on sharing them; as
    // OwningArray::ChunkMap, let it go before the texts are written again.
    class ChangeMap {
    public:
        ChangeMap() = default;
        ChangeMap(const ChangeMap&) = delete;
        ChangeMap& operator=(const ChangeMap&) = delete;
        ~ChangeMap();

    private:
        friend class TextStrokes;
        // A placement shared from different insertion points becomes a
        // different block for each: the point it was read from is kept.
        struct Became {
            Block* block;
            Point3 origin;
            Point3 shift;  // the holder's own offset, moved with the block
        };
        std::unordered_map<Block*, Became> map_;
    };
    // As Shift, but strokes another copy held, already moved under the map,
    // are taken as they became; strokes kept as records move alike under
    // lineMap. False when a point this call moved is not finite (the points
    // are read to tell).
    bool ShiftAlike(ChangeMap& map, CadLineArray::ChunkMap& lineMap, const Point3& by);

    // ---- Record by record (texts made by hand) ----
    // Each turns laid-out strokes into line records first.
    CadLine& operator[](size_t i);
    CadLine& AddNew();
    CadLine& Append(const CadLine& line);
    void RemoveAt(size_t index, size_t count = 1);
    // Lets every stroke go, however they were kept.
    void Empty();

    // Bytes the strokes take on the heap of their own (for measurements; the
    // font's runs, which every text of the font shares, are not counted):
    // moved strokes count the block they are read from too.
    size_t HeapBytes() const;
    // True when both hold the very same block of laid-out strokes.
    bool SharesWith(const TextStrokes& other) const {
        return block_ != nullptr && block_ == other.block_ && SameBits(origin_, other.origin_) &&
               SameBits(shift_, other.shift_);
    }

private:
    enum class Kind : uint8_t { kPoints, kPlaced, kShifted };
    struct Block {
        std::atomic<uint32_t> refs{1};
        uint32_t strokes = 0;
        Kind kind = Kind::kPoints;
    };
    // Then the runs' first points (uint32_t each) and, aligned, the points.
    struct PointBlock : Block {
        uint32_t points = 0;
        uint32_t runs = 0;
    };
    // Then the lines, the glyphs and the gaps.
    struct PlacedBlock : Block {
        // What Bounds gives, worked out when the glyphs are placed and
        // rounded outwards to single precision: a pick tests a text's box
        // without reading its glyphs. Next to the head, so that a walk
        // fetching the head ahead has the box too, and the insertion point it
        // holds for (the frame's first).
        float low[3] = {0, 0, 0};
        float high[3] = {0, 0, 0};
        // At least ReachBound from the frame's insertion point, rounded up:
        // room for the rounding of the box of the strokes read from elsewhere.
        float reach = 0;
        Frame frame;
        std::shared_ptr<const GlyphRuns> font;
        Source source;
        uint32_t lines = 0;
        uint32_t glyphs = 0;
        uint32_t gaps = 0;
    };
    // Where a placed block's box and origin end: they follow the head.
    static constexpr size_t kBoundsEnd =
        (sizeof(Block) + 7 * sizeof(float) + alignof(Frame) - 1) / alignof(Frame) * alignof(Frame) + sizeof(Point3);
    // The strokes of base (a block of points or a placement, held by this
    // one), each point moved by the offsets that follow the block, in order.
    struct ShiftedBlock : Block {
        Block* base = nullptr;  // a placement is read from the holder's origin_
        uint32_t shifts = 0;
    };
    // Moves beyond these make the points this text's own.
    static constexpr uint32_t kMaxShifts = 4;
    static_assert(alignof(Line) <= alignof(PlacedBlock) && alignof(Glyph) <= alignof(Line) &&
                      sizeof(PlacedBlock) % alignof(Line) == 0 && sizeof(Line) % alignof(Glyph) == 0 &&
                      sizeof(Glyph) % alignof(uint32_t) == 0,
                  "a placed block's lines and glyphs follow it aligned");

    static size_t PointsOffset(uint32_t runs) {
        const size_t end = sizeof(PointBlock) + runs * sizeof(uint32_t);
        return (end + alignof(Point3) - 1) / alignof(Point3) * alignof(Point3);
    }
    static size_t BlockBytes(uint32_t runs, uint32_t points) { return PointsOffset(runs) + points * sizeof(Point3); }
    static size_t PlacedBytes(uint32_t lines, uint32_t glyphs, uint32_t gaps) {
        return sizeof(PlacedBlock) + lines * sizeof(Line) + glyphs * sizeof(Glyph) + gaps * sizeof(uint32_t);
    }
    template <class B>
    static auto* After(B* b, size_t offset) {
        using Byte = std::conditional_t<std::is_const_v<B>, const char, char>;
        return reinterpret_cast<Byte*>(b) + offset;
    }
    static uint32_t* Starts(PointBlock* b) { return reinterpret_cast<uint32_t*>(After(b, sizeof(PointBlock))); }
    static const uint32_t* Starts(const PointBlock* b) {
        return reinterpret_cast<const uint32_t*>(After(b, sizeof(PointBlock)));
    }
    static Point3* Points(PointBlock* b) { return reinterpret_cast<Point3*>(After(b, PointsOffset(b->runs))); }
    static const Point3* Points(const PointBlock* b) {
        return reinterpret_cast<const Point3*>(After(b, PointsOffset(b->runs)));
    }
    static const Line* Lines(const PlacedBlock* b) {
        return reinterpret_cast<const Line*>(After(b, sizeof(PlacedBlock)));
    }
    static const Glyph* Glyphs(const PlacedBlock* b) {
        return reinterpret_cast<const Glyph*>(After(b, sizeof(PlacedBlock) + b->lines * sizeof(Line)));
    }
    static const uint32_t* Gaps(const PlacedBlock* b) {
        return reinterpret_cast<const uint32_t*>(Glyphs(b) + b->glyphs);
    }
    // True when laid-out strokes stand elsewhere than their placement.
    bool Relocated() const {
        return block_ != nullptr && block_->kind == Kind::kPlaced &&
               !SameBits(origin_, static_cast<const PlacedBlock*>(block_)->frame.turnAbout);
    }
    static_assert(sizeof(ShiftedBlock) % alignof(Point3) == 0, "a shifted block's offsets follow it aligned");
    static const Point3* Shifts(const ShiftedBlock* b) {
        return reinterpret_cast<const Point3*>(After(b, sizeof(ShiftedBlock)));
    }
    static Point3 Moved(const Point3& p, const Point3& by) { return {p.x + by.x, p.y + by.y, p.z + by.z}; }
    static Point3 MovedBy(Point3 p, const Point3* by, uint32_t shifts) {
        for (uint32_t k = 0; k < shifts; ++k) p = Moved(p, by[k]);
        return p;
    }
    // The pen's way through a placement, one step at a time: the glyph whose
    // advance it steps by (with kNoGlyph where it places none) or a line break.
    static constexpr uint32_t kNoGlyph = 0xFFFFFFFFu;
    struct PenWay {
        const PlacedBlock* b;
        uint32_t glyph = 0, gap = 0;
        bool Next(uint32_t& step, uint32_t& placed) {
            const Glyph* glyphs = Glyphs(b);
            if (glyph < b->glyphs && gap >= glyphs[glyph].gapsBefore) {
                step = glyphs[glyph].glyph;
                placed = glyph++;
                return true;
            }
            if (gap == b->gaps) return false;
            step = Gaps(b)[gap++];
            placed = kNoGlyph;
            return true;
        }
    };
    // Calls place(g, at, line) for each placed glyph g in order, with the pen's
    // point a layout from origin gives it and its line, with the shift a
    // centred line gets from there: the layout's own steps and sums.
    template <class Place>
    static void ReplayPens(const PlacedBlock& b, const Point3& origin, Place place) {
        const Frame& f = b.frame;
        const GlyphRuns& font = *b.font;
        const Line* lines = Lines(&b);
        const Glyph* glyphs = Glyphs(&b);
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
    // Calls start(point) at the first point of each run and next(point) at
    // each point after it, the points worked out as the layout places them,
    // read from origin: the glyphs placed from there.
    template <class Start, class Next>
    static void WalkPlaced(const PlacedBlock& b, const Point3& origin, Start start, Next next) {
        const GlyphRuns& font = *b.font;
        const Glyph* glyphs = Glyphs(&b);
        const auto runs = [&](const Frame& frame, const Glyph& placed, const Point3& at, const Line& line) {
            const GlyphRuns::Glyph& glyph = font.glyphs[placed.glyph];
            for (uint32_t r = glyph.firstRun; r < glyph.firstRun + glyph.runs; ++r) {
                const uint32_t end = font.RunEnd(r);
                start(PlacedPoint(frame, line, at, font.points[font.starts[r]]));
                for (uint32_t k = font.starts[r] + 1; k < end; ++k) next(PlacedPoint(frame, line, at, font.points[k]));
            }
        };
        if (!SameBits(origin, b.frame.turnAbout)) {
            Frame frame = b.frame;
            frame.turnAbout = origin;
            ReplayPens(b, origin, [&](uint32_t g, const Point3& at, const Line& line) {
                runs(frame, glyphs[g], at, line);
            });
            return;
        }
        const Line* lines = Lines(&b);
        for (uint32_t g = 0; g < b.glyphs; ++g) runs(b.frame, glyphs[g], glyphs[g].at, lines[glyphs[g].line]);
    }
    // The same for a block of points or a placement (read from origin).
    template <class Start, class Next>
    static void WalkUnshifted(const Block& b, const Point3& origin, Start start, Next next) {
        if (b.kind == Kind::kPlaced) {
            WalkPlaced(static_cast<const PlacedBlock&>(b), origin, start, next);
            return;
        }
        const auto* p = static_cast<const PointBlock*>(&b);
        const uint32_t* starts = Starts(p);
        const Point3* points = Points(p);
        for (uint32_t r = 0; r < p->runs; ++r) {
            const uint32_t end = r + 1 < p->runs ? starts[r + 1] : p->points;
            start(points[starts[r]]);
            for (uint32_t k = starts[r] + 1; k < end; ++k) next(points[k]);
        }
    }
    // The same for this text's strokes, read moved by its own offset too.
    template <class Start, class Next>
    void Walk(Start start, Next next) const {
        if (!HasShift()) {
            WalkRuns(*block_, origin_, start, next);
            return;
        }
        const Point3 by = shift_;
        WalkRuns(
            *block_, origin_, [&](const Point3& p) { start(Moved(p, by)); },
            [&](const Point3& p) { next(Moved(p, by)); });
    }
    // The same for any block, a shifted one's points read moved.
    template <class Start, class Next>
    static void WalkRuns(const Block& b, const Point3& origin, Start start, Next next) {
        if (b.kind != Kind::kShifted) {
            WalkUnshifted(b, origin, start, next);
            return;
        }
        const auto& s = static_cast<const ShiftedBlock&>(b);
        const Point3* by = Shifts(&s);
        const uint32_t shifts = s.shifts;
        WalkUnshifted(
            *s.base, origin, [&](const Point3& p) { start(MovedBy(p, by, shifts)); },
            [&](const Point3& p) { next(MovedBy(p, by, shifts)); });
    }
    // Runs of the strokes: one point more each than its strokes.
    static uint32_t RunCount(const Block& b);
    // Stroke i of a block of points or a placement (read from origin).
    static CadLine UnshiftedStroke(const Block& b, const Point3& origin, size_t i);
    static PointBlock* NewPointBlock(uint32_t runs, uint32_t points);
    // Sets the box of a placed block whose glyphs are in place.
    static void SetPlacedBounds(PlacedBlock& b);
    static size_t BlockHeapBytes(const Block& block);
    // ReachBound of a placement read where it was made, worked out from it;
    // read from origin, from the reach it keeps.
    static double PlacedReach(const PlacedBlock& b);
    static double PlacedReachBound(const PlacedBlock& b, const Point3& origin);
    static double RelocationSlack(const PlacedBlock& b, double reach);
    // Bounds of strokes read from a placement, moved as a block or not, but
    // for this text's own offset; false for others.
    bool PlacedBounds(Point3& low, Point3& high) const;
    // A box holding every point of a placement read from origin.
    static bool PlacedBox(const PlacedBlock& b, const Point3& origin, Point3& low, Point3& high);
    static void Hold(Block* b) { b->refs.fetch_add(1, std::memory_order_relaxed); }
    static void Release(Block* b);
    // Frees a view no one else holds; its hold on the block it moves passes to
    // the caller, which is handed that block.
    static Block* FreeView(ShiftedBlock* view);
    // The placement the strokes are read from, moved as a block or not; null
    // for strokes kept as points or records.
    PlacedBlock* Placed() const;
    // Makes the strokes points of this text's own block before they are written.
    PointBlock* Own();
    // Moves the block's strokes by one offset more: the points themselves when
    // they are this text's alone, else a view of them.
    void ShiftBlock(const Point3& by);
    // The text's own offset goes into its block, so that another can be kept.
    void FoldShift();
    bool HasShift() const { return shift_.x == shift_.x; }
    // Strokes kept as points that no copy shares.
    bool PointsAlone() const {
        return block_->kind == Kind::kPoints && block_->refs.load(std::memory_order_acquire) == 1;
    }
    static Point3 NoShift() { return {std::numeric_limits<double>::quiet_NaN(), 0, 0}; }
    // Turns laid-out strokes into line records.
    CadLineArray& Records();
    // Adds a line record for each stroke.
    void AppendAsRecords(CadLineArray& records) const;

    Block* block_ = nullptr;
    // Where laid-out strokes have their insertion point: their placement's
    // own, unless the text was moved since.
    Point3 origin_;
    // The last offset the block's strokes were moved by, kept here rather than
    // in a view; x is NaN when there is none (an offset whose x is NaN goes
    // into a view).
    Point3 shift_ = NoShift();
    // Set while the strokes are kept as line records (block_ then null).
    std::unique_ptr<CadLineArray> records_;
};
