#include "model/text_strokes.h"

#include <cmath>
#include <utility>

using stroke_ways::Block;
using stroke_ways::NoOffset;
using stroke_ways::OffsetBlock;
using stroke_ways::PlacedBlock;
using stroke_ways::PointBlock;

using stroke_ways::kIsBase;
using stroke_ways::kIsOffset;

// ---- Copies ----

TextStrokes::TextStrokes(const TextStrokes& other)
    : way_(std::visit([](const auto& way) { return Way(way.Copy()); }, other.way_)) {}

TextStrokes::TextStrokes(TextStrokes&& other) noexcept : way_(std::exchange(other.way_, stroke_ways::None{})) {}

TextStrokes& TextStrokes::operator=(const TextStrokes& other) {
    if (this != &other) {
        TextStrokes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextStrokes& TextStrokes::operator=(TextStrokes&& other) noexcept {
    if (this != &other) {
        std::visit([](auto& way) { way.Free(); }, way_);
        way_ = std::exchange(other.way_, stroke_ways::None{});
    }
    return *this;
}

TextStrokes::~TextStrokes() {
    std::visit([](auto& way) { way.Free(); }, way_);
}

TextStrokes::ChangeMap::~ChangeMap() {
    for (const auto& pair : map_) {
        stroke_ways::Release(pair.first);
        stroke_ways::Release(pair.second.block);
    }
}

// ---- Reading ----

CadLine TextStrokes::operator[](size_t i) const {
    return std::visit([i](const auto& way) { return way.Stroke(i); }, way_);
}

bool TextStrokes::Bounds(Point3& low, Point3& high) const {
    return std::visit([&](const auto& way) { return way.Box(low, high) || stroke_ways::WalkedBox(way, low, high); },
                      way_);
}

double TextStrokes::ReachBound() const {
    const double bound = std::visit([](const auto& way) { return way.ReachBound(); }, way_);
    return std::isfinite(bound) ? bound : HUGE_VAL;
}

TextStrokes::operator CadLineArray() const {
    if (const auto* records = std::get_if<stroke_ways::Records>(&way_)) return *records->lines;
    CadLineArray records;
    ForEach([&records](const Point3& a, const Point3& b) {
        CadLine& line = records.AddNew();
        line.p0 = a;
        line.p1 = b;
    });
    return records;
}

const TextStrokes::Source* TextStrokes::LaidOutFrom(const GlyphRuns** font, const Frame** frame) const {
    const PlacedBlock* b = PlacementRead();
    if (b == nullptr) return nullptr;
    *font = b->font.get();
    *frame = &b->frame;
    return &b->source;
}

bool TextStrokes::SharesWith(const TextStrokes& other) const {
    const Block* held = Held();
    return held != nullptr && way_.index() == other.way_.index() && held == other.Held() &&
           SameBits(Origin(), other.Origin()) &&
           SameBits(Latest(), other.Latest());
}

PlacedBlock* TextStrokes::PlacementRead() const {
    Block* const base = BaseBlock();
    return base != nullptr && base->kind == stroke_ways::Kind::kPlaced ? static_cast<PlacedBlock*>(base) : nullptr;
}

// ---- Passing from one way to another ----
// Every change of the strokes is here; the table in text_strokes.h sums up
// where each leads.

void TextStrokes::Place(const Placement& placement, const std::shared_ptr<const GlyphRuns>& font) {
    Empty();
    if (placement.strokes == 0 || font == nullptr) return;
    way_ = Placed{PlacedBlock::New(placement, font)};
}

void TextStrokes::Empty() {
    std::visit([](auto& way) { way.Free(); }, way_);
    way_ = stroke_ways::None{};
}

// A placement, however it was moved, is read from origin: where it was made,
// or from elsewhere. Points stay as they are.
void TextStrokes::MoveTo(const Point3& origin) {
    PlacedBlock* b = PlacementRead();
    if (b == nullptr) return;
    OffsetBlock* const earlier = Earlier();
    if (earlier != nullptr) {
        if (stroke_ways::Alone(earlier)) {
            // The offsets' hold on the placement becomes this text's: a grip
            // move lets go of one block a text, and the placement's count,
            // shared with the undo level, is not written twice for it.
            OffsetBlock::Free(earlier);
        } else {
            stroke_ways::Hold(b);
            stroke_ways::Release(earlier);
        }
    }
    if (SameBits(origin, b->frame.turnAbout)) way_ = Placed{b};
    else way_ = Moved{b, origin};
}

// Records move where they are; points of this text's alone are moved where
// they stand; any other strokes keep their block, the offset kept beside it.
void TextStrokes::Shift(const Point3& by) {
    if (auto* records = std::get_if<stroke_ways::Records>(&way_)) {
        for (size_t i = 0; i < records->lines->GetCount(); ++i) {
            CadLine& l = (*records->lines)[i];
            l.p0 = stroke_ways::Shifted(l.p0, by);
            l.p1 = stroke_ways::Shifted(l.p1, by);
        }
        return;
    }
    if (std::holds_alternative<stroke_ways::None>(way_)) return;
    const bool pointsAlone = PointsAlone();
    FoldLatest();
    if (pointsAlone || std::isnan(by.x)) AddToBlock(by);
    else SetLatest(by);
}

bool TextStrokes::ShiftAlike(ChangeMap& map, CadLineArray::ChunkMap& lineMap, const Point3& by) {
    bool finite = true;
    const auto check = [&finite](const Point3& p) {
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    if (auto* records = std::get_if<stroke_ways::Records>(&way_)) {
        records->lines->ChangeAlike(lineMap, [&](CadLine& l) {
            l.p0 = stroke_ways::Shifted(l.p0, by);
            l.p1 = stroke_ways::Shifted(l.p1, by);
            check(l.p0);
            check(l.p1);
        });
        return finite;
    }
    if (std::holds_alternative<stroke_ways::None>(way_)) return true;
    const auto checked = [&] {
        if (!std::isfinite(ReachBound())) Walk(check, check);
        return finite;
    };
    // A first offset is kept in the text: every copy sharing the block keeps
    // sharing it, with no map.
    if (!HasLatest() && !std::isnan(by.x) && !PointsAlone()) {
        SetLatest(by);
        return checked();
    }
    Block* const from = Held();
    const Point3 origin = Origin();
    const Point3 latest = Latest();
    const auto it = map.map_.find(from);
    const bool found = it != map.map_.end();
    if (found && (from->kind != stroke_ways::Kind::kPlaced || SameBits(it->second.origin, origin)) &&
        SameBits(it->second.shift, latest)) {
        stroke_ways::Hold(it->second.block);
        stroke_ways::Release(from);
        Become(it->second.block);
        return true;
    }
    const bool shared = !found && !stroke_ways::Alone(from);
    if (shared) stroke_ways::Hold(from);  // kept by the map, so its address is not reused
    // All of it in the block, which the copies alike take as it is.
    FoldLatest();
    AddToBlock(by);
    if (shared) {
        Block* became = Held();
        stroke_ways::Hold(became);
        map.map_.emplace(from, ChangeMap::Became{became, origin, latest});
    }
    return checked();
}

// Should the block not be had, the text keeps its latest offset: nothing is
// let go of before what replaces it is made.
void TextStrokes::FoldLatest() {
    if (!HasLatest()) return;
    const Point3 by = Latest();
    const Way before = way_;
    Reoffset(Earlier(), NoOffset());
    try {
        AddToBlock(by);
    } catch (...) {
        way_ = before;
        throw;
    }
}

void TextStrokes::AddToBlock(const Point3& by) {
    OffsetBlock* const earlier = Earlier();
    if (PointsAlone() || (earlier != nullptr && earlier->count == stroke_ways::kMaxOffsets)) {
        Own().Change([&by](Point3& p) { p = stroke_ways::Shifted(p, by); });
        return;
    }
    // A new block of offsets over the same base, one offset longer.
    Block* const base = BaseBlock();
    if (base == nullptr) return;  // never asked: no block
    OffsetBlock* offsets = OffsetBlock::New(base, earlier, by);
    stroke_ways::Release(Held());
    Reoffset(offsets, NoOffset());
}

void TextStrokes::SetLatest(const Point3& by) { Reoffset(Earlier(), by); }

void TextStrokes::Become(Block* became) {
    if (became->kind == stroke_ways::Kind::kPoints) {
        way_ = Points{static_cast<PointBlock*>(became)};
        return;
    }
    Reoffset(static_cast<OffsetBlock*>(became), NoOffset());
}

void TextStrokes::Reoffset(OffsetBlock* earlier, const Point3& latest) {
    const auto over = [earlier, &latest](const auto& base) -> Way {
        if (earlier == nullptr && std::isnan(latest.x)) return base;
        return stroke_ways::Offset<std::decay_t<decltype(base)>>{base, earlier, latest};
    };
    Way next = std::visit(
        [&over](const auto& way) -> Way {
            using W = std::decay_t<decltype(way)>;
            if constexpr (kIsOffset<W>) return over(way.base);
            else if constexpr (kIsBase<W>) return over(way);
            else return stroke_ways::None{};  // never asked: no block
        },
        way_);
    way_ = std::move(next);
}

// The points are worked out once and kept: from now on they are moved as
// they are, not placed again.
TextStrokes::Points TextStrokes::Own() {
    if (auto* points = std::get_if<Points>(&way_)) {
        if (!stroke_ways::Alone(points->block)) {
            PointBlock* copy = points->block->Copy();
            stroke_ways::Release(std::exchange(points->block, copy));
        }
        return *points;
    }
    const Points made = std::visit([](const auto& way) { return Points::Of(way); }, way_);
    stroke_ways::Release(Held());
    way_ = made;
    return made;
}

CadLineArray& TextStrokes::ByHand() {
    if (auto* records = std::get_if<stroke_ways::Records>(&way_)) return *records->lines;
    auto lines = std::make_unique<CadLineArray>(static_cast<CadLineArray>(*this));
    Empty();
    CadLineArray& made = *lines;
    way_ = stroke_ways::Records{lines.release()};
    return made;
}

CadLine& TextStrokes::operator[](size_t i) { return ByHand()[i]; }
CadLine& TextStrokes::AddNew() { return ByHand().AddNew(); }
CadLine& TextStrokes::Append(const CadLine& line) { return ByHand().Append(line); }
void TextStrokes::RemoveAt(size_t index, size_t count) { ByHand().RemoveAt(index, count); }
