// A text's laid-out strokes. A stroke font draws each glyph as a few runs of
// connected segments. A layout keeps only where it put each glyph (the pen's
// point, the glyph's line) and the frame the text is drawn in; the points are
// worked out from the font's own runs whenever the strokes are read, with the
// very arithmetic the layout would have used, so they are the same doubles
// however far from the origin the text stands. The placement is one block of
// exactly its size, never written once made, and shared by every copy of the
// text (an undo snapshot, a copied chunk of texts).
//
// The strokes are kept in one of a few ways, each a small type of its own
// (text_stroke_ways.h): None; Placed, the placement read where it was made;
// Moved, the placement read from the point the text was moved to since;
// Points, runs of points in a block of their own; Offset, one of those three
// read moved by offsets; Records, line records made by hand. A text passes
// from one way to another only so (each change is in one section of
// text_strokes.cpp):
//
//              Place   MoveTo p        Shift, ShiftAlike      ChangePoints  by hand
//   None       Placed  -               -                      -             Records
//   Placed     Placed  Placed, Moved   Offset                 Points        Records
//   Moved      Placed  Placed, Moved   Offset                 Points        Records
//   Points     Placed  -               Points (1), Offset     Points        Records
//   Offset     Placed  (2)             Offset, Points (3)     Points        Records
//   Records    Placed  -               -                      -             Records
//
//   -    the way stays; Empty makes None of any.
//   MoveTo p: Placed where p is the placement's own insertion point, else Moved.
//   (1)  points no copy shares are moved where they stand.
//   (2)  an Offset of a placement as Placed and Moved; one of points stays.
//   (3)  an Offset of points no copy shares becomes Points, moved where they
//        stand; at a sixth offset the first five go into points of the
//        text's own, which the sixth moves as an Offset.
//   ShiftAlike takes, where a copy holding the same strokes was moved before
//   under the same map, the block they became (Points, or an Offset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "model/geometry.h"
#include "model/selection.h"
#include "model/text_stroke_ways.h"

class TextStrokes {
public:
    using Frame = stroke_ways::Frame;
    using Line = stroke_ways::Line;
    using Glyph = stroke_ways::Glyph;
    using Source = stroke_ways::Source;
    using Placement = stroke_ways::Placement;
    static constexpr uint32_t kLineBreak = stroke_ways::kLineBreak;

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
    size_t GetCount() const {
        return std::visit([](const auto& way) { return way.Count(); }, way_);
    }
    bool IsEmpty() const { return GetCount() == 0; }
    // Stroke i as a line record: its two ends, the rest as a new line has it.
    CadLine operator[](size_t i) const;
    // Calls f(p0, p1) for every stroke in order.
    template <class F>
    void ForEach(F f) const {
        std::visit([&f](const auto& way) { way.ForEach(f); }, way_);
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
        if (const stroke_ways::Block* b = BaseBlock()) {
            __builtin_prefetch(b);
            // The box may end on the next cache line.
            __builtin_prefetch(reinterpret_cast<const char*>(b) + stroke_ways::kBoundsEnd - 1);
        }
    }
    // Starts fetching the text's own record where it holds its strokes, a
    // step before PrefetchBounds reads it: the texts are large records, and
    // reading one a few texts on would wait on memory in its turn. (The way
    // is told at the end of it.)
    void PrefetchHead() const {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(*this) - 1);
    }
    // Starts fetching what a move to a new insertion point and the write's
    // check after it read of a placement (its frame, source, font and reach).
    void PrefetchPlacement() const {
        if (const stroke_ways::Block* b = BaseBlock()) {
            const char* p = reinterpret_cast<const char*>(b);
            __builtin_prefetch(p);
            __builtin_prefetch(p + 64);
            __builtin_prefetch(p + 128);
            __builtin_prefetch(p + sizeof(stroke_ways::PlacedBlock) - 1);
        }
    }
    // As OwningArray::ForEachUnseen: strokes shared with a text already
    // visited are not visited again.
    template <class F>
    void ForEachUnseen(std::unordered_set<const void*>& seen, F f) const {
        if (const auto* records = std::get_if<stroke_ways::Records>(&way_)) {
            records->lines->ForEachUnseen(seen, [&f](const CadLine& l) { f(l.p0, l.p1); });
            return;
        }
        // Texts sharing a placement from different insertion points, or
        // moved by an offset of their own, have strokes of their own.
        const stroke_ways::Block* held = Held();
        if (held != nullptr &&
            (std::holds_alternative<stroke_ways::Moved>(way_) || HasLatest() || seen.insert(held).second))
            ForEach(f);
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
        if (auto* records = std::get_if<stroke_ways::Records>(&way_)) {
            for (size_t i = 0; i < records->lines->GetCount(); ++i) {
                CadLine& l = (*records->lines)[i];
                f(l.p0);
                f(l.p1);
            }
            return;
        }
        if (std::holds_alternative<stroke_ways::None>(way_)) return;
        Own().Change(f);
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
            stroke_ways::Block* block;
            Point3 origin;
            Point3 shift;  // the holder's own offset, moved with the block
        };
        std::unordered_map<stroke_ways::Block*, Became> map_;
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
    size_t HeapBytes() const {
        return std::visit([](const auto& way) { return way.HeapBytes(); }, way_);
    }
    // True when both hold the very same block of laid-out strokes, read alike.
    bool SharesWith(const TextStrokes& other) const;

private:
    using Placed = stroke_ways::Placed;
    using Moved = stroke_ways::Moved;
    using Points = stroke_ways::Points;
    template <class Base>
    using Offset = stroke_ways::Offset<Base>;
    using Way = std::variant<stroke_ways::None, Placed, Moved, Points, Offset<Placed>, Offset<Moved>, Offset<Points>,
                             stroke_ways::Records>;
    // Every way is a plain value (the text holds its counts), so that
    // passing from one way to another is a store, with nothing to destroy.
    static_assert(std::is_trivially_copyable_v<Way> && std::is_trivially_destructible_v<Way>);

    // The block the text holds a count on; null for none and records.
    stroke_ways::Block* Held() const {
        return std::visit([](const auto& way) { return way.Held(); }, way_);
    }
    // The block the strokes are read from: the placement or points an
    // Offset moves.
    stroke_ways::Block* BaseBlock() const {
        return std::visit(
            [](const auto& way) -> stroke_ways::Block* {
                if constexpr (stroke_ways::kIsOffset<std::decay_t<decltype(way)>>) return way.base.Held();
                else return way.Held();
            },
            way_);
    }
    // The placement the strokes are read from, moved or not; null for other
    // ways.
    stroke_ways::PlacedBlock* PlacementRead() const;
    bool HasLatest() const {
        return std::visit(
            [](const auto& way) {
                if constexpr (stroke_ways::kIsOffset<std::decay_t<decltype(way)>>) return way.HasLatest();
                else return false;
            },
            way_);
    }
    Point3 Latest() const {
        return std::visit(
            [](const auto& way) {
                if constexpr (stroke_ways::kIsOffset<std::decay_t<decltype(way)>>) return way.latest;
                else return stroke_ways::NoOffset();
            },
            way_);
    }
    // An Offset's block of earlier offsets; null for none and other ways.
    stroke_ways::OffsetBlock* Earlier() const {
        return std::visit(
            [](const auto& way) -> stroke_ways::OffsetBlock* {
                if constexpr (stroke_ways::kIsOffset<std::decay_t<decltype(way)>>) return way.earlier;
                else return nullptr;
            },
            way_);
    }
    Point3 Origin() const {
        return std::visit([](const auto& way) { return way.Origin(); }, way_);
    }
    // Strokes kept as points that no copy shares (the block held is the
    // points themselves).
    bool PointsAlone() const {
        if (const auto* points = std::get_if<Points>(&way_)) return stroke_ways::Alone(points->block);
        const auto* offset = std::get_if<Offset<Points>>(&way_);
        return offset != nullptr && offset->earlier == nullptr && stroke_ways::Alone(offset->base.block);
    }
    template <class Start, class Next>
    void Walk(Start start, Next next) const {
        std::visit([&](const auto& way) { way.Walk(start, next); }, way_);
    }
    // The latest offset goes into the block, so that another can be kept.
    void FoldLatest();
    // With no latest offset: moves the strokes by one offset more in their
    // block, the points themselves when they are this text's alone or past
    // kMaxOffsets, else a new block of offsets.
    void AddToBlock(const Point3& by);
    // With no latest offset: keeps by as the latest.
    void SetLatest(const Point3& by);
    // Takes the block a copy's strokes became (points, or offsets of the same
    // base), already held.
    void Become(stroke_ways::Block* became);
    // The same base moved by these offsets: earlier ones in a block (or none)
    // and the latest (or NoOffset()); the base alone when there are neither.
    // Lets go of nothing and takes no count.
    void Reoffset(stroke_ways::OffsetBlock* earlier, const Point3& latest);
    // Makes the strokes points of this text's own block before they are written.
    Points Own();
    // Turns the strokes into line records.
    CadLineArray& ByHand();

    Way way_;
};
