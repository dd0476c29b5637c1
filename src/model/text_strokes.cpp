#include "model/text_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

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

TextStrokes::TextStrokes(const TextStrokes& other)
    : block_(other.block_), origin_(other.origin_), shift_(other.shift_) {
    if (block_ != nullptr) Hold(block_);
    if (other.records_) records_ = std::make_unique<CadLineArray>(*other.records_);
}

TextStrokes::TextStrokes(TextStrokes&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      origin_(other.origin_),
      shift_(std::exchange(other.shift_, NoShift())),
      records_(std::move(other.records_)) {}

TextStrokes& TextStrokes::operator=(const TextStrokes& other) {
    if (this != &other) {
        TextStrokes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextStrokes& TextStrokes::operator=(TextStrokes&& other) noexcept {
    if (this != &other) {
        if (block_ != nullptr) Release(block_);
        block_ = std::exchange(other.block_, nullptr);
        origin_ = other.origin_;
        shift_ = std::exchange(other.shift_, NoShift());
        records_ = std::move(other.records_);
    }
    return *this;
}

TextStrokes::~TextStrokes() {
    if (block_ != nullptr) Release(block_);
}

TextStrokes::ChangeMap::~ChangeMap() {
    for (const auto& pair : map_) {
        Release(pair.first);
        Release(pair.second.block);
    }
}

TextStrokes::PointBlock* TextStrokes::NewPointBlock(uint32_t runs, uint32_t points) {
    void* memory = ::operator new(BlockBytes(runs, points));
    auto* b = new (memory) PointBlock();
    b->runs = runs;
    b->points = points;
    return b;
}

void TextStrokes::Release(Block* b) {
    if (b->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    switch (b->kind) {
        case Kind::kPlaced: static_cast<PlacedBlock*>(b)->~PlacedBlock(); break;
        case Kind::kShifted: Release(FreeView(static_cast<ShiftedBlock*>(b))); return;
        case Kind::kPoints: static_cast<PointBlock*>(b)->~PointBlock(); break;
    }
    ::operator delete(static_cast<void*>(b));
}

TextStrokes::Block* TextStrokes::FreeView(ShiftedBlock* view) {
    Block* base = view->base;
    view->~ShiftedBlock();
    ::operator delete(static_cast<void*>(view));
    return base;
}

uint32_t TextStrokes::RunCount(const Block& b) {
    switch (b.kind) {
        case Kind::kPoints: return static_cast<const PointBlock&>(b).runs;
        case Kind::kShifted: return RunCount(*static_cast<const ShiftedBlock&>(b).base);
        case Kind::kPlaced: break;
    }
    const auto& placed = static_cast<const PlacedBlock&>(b);
    uint32_t runs = 0;
    for (uint32_t g = 0; g < placed.glyphs; ++g) runs += placed.font->glyphs[Glyphs(&placed)[g].glyph].runs;
    return runs;
}

TextStrokes::PointBlock* TextStrokes::Own() {
    if (block_->kind != Kind::kPoints || HasShift()) {
        // The points are worked out once and kept: from now on they are moved
        // as they are, not placed again. Each run holds a point more than its
        // strokes, so the runs give the block's size.
        const uint32_t runs = RunCount(*block_);
        PointBlock* b = NewPointBlock(runs, block_->strokes + runs);
        b->strokes = block_->strokes;
        uint32_t* starts = Starts(b);
        Point3* points = Points(b);
        uint32_t written = 0;
        Walk(
            [&](const Point3& p) {
                *starts++ = written;
                points[written++] = p;
            },
            [&](const Point3& p) { points[written++] = p; });
        Release(std::exchange(block_, b));
        shift_ = NoShift();
        return b;
    }
    auto* own = static_cast<PointBlock*>(block_);
    if (own->refs.load(std::memory_order_acquire) == 1) return own;
    PointBlock* copy = NewPointBlock(own->runs, own->points);
    copy->strokes = own->strokes;
    std::memcpy(After(copy, sizeof(PointBlock)), After(static_cast<const PointBlock*>(own), sizeof(PointBlock)),
                BlockBytes(own->runs, own->points) - sizeof(PointBlock));
    Release(std::exchange(block_, copy));
    return copy;
}

void TextStrokes::Shift(const Point3& by) {
    if (records_) {
        for (size_t i = 0; i < records_->GetCount(); ++i) {
            CadLine& l = (*records_)[i];
            l.p0 = Moved(l.p0, by);
            l.p1 = Moved(l.p1, by);
        }
        return;
    }
    if (block_ == nullptr) return;
    // Points of this text's alone are moved where they stand.
    const bool pointsAlone = PointsAlone();
    FoldShift();
    if (pointsAlone || std::isnan(by.x)) ShiftBlock(by);
    else shift_ = by;
}

void TextStrokes::FoldShift() {
    if (!HasShift()) return;
    ShiftBlock(std::exchange(shift_, NoShift()));
}

void TextStrokes::ShiftBlock(const Point3& by) {
    const auto* shifted = block_->kind == Kind::kShifted ? static_cast<const ShiftedBlock*>(block_) : nullptr;
    if (PointsAlone() || (shifted && shifted->shifts == kMaxShifts)) {
        PointBlock* own = Own();
        Point3* points = Points(own);
        for (uint32_t k = 0; k < own->points; ++k) points[k] = Moved(points[k], by);
        return;
    }
    // A new view of the same points, moved once more.
    Block* base = shifted ? shifted->base : block_;
    const uint32_t earlier = shifted ? shifted->shifts : 0;
    void* memory = ::operator new(sizeof(ShiftedBlock) + (earlier + 1) * sizeof(Point3));
    auto* view = new (memory) ShiftedBlock();
    view->kind = Kind::kShifted;
    view->strokes = block_->strokes;
    view->base = base;
    view->shifts = earlier + 1;
    auto* offsets = reinterpret_cast<Point3*>(After(view, sizeof(ShiftedBlock)));
    if (shifted) std::uninitialized_copy(Shifts(shifted), Shifts(shifted) + earlier, offsets);
    new (offsets + earlier) Point3(by);
    Hold(base);
    Release(std::exchange(block_, view));
}

bool TextStrokes::ShiftAlike(ChangeMap& map, CadLineArray::ChunkMap& lineMap, const Point3& by) {
    bool finite = true;
    const auto check = [&finite](const Point3& p) {
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    if (records_) {
        records_->ChangeAlike(lineMap, [&](CadLine& l) {
            l.p0 = Moved(l.p0, by);
            l.p1 = Moved(l.p1, by);
            check(l.p0);
            check(l.p1);
        });
        return finite;
    }
    if (block_ == nullptr) return true;
    const auto checked = [&] {
        if (!std::isfinite(ReachBound())) Walk(check, check);
        return finite;
    };
    // A first offset is kept in the text: every copy sharing the block keeps
    // sharing it, with no map.
    if (!HasShift() && !std::isnan(by.x) && !PointsAlone()) {
        shift_ = by;
        return checked();
    }
    Block* const from = block_;
    const Point3 origin = origin_, shift = shift_;
    const auto it = map.map_.find(from);
    const bool found = it != map.map_.end();
    if (found && (from->kind != Kind::kPlaced || SameBits(it->second.origin, origin)) &&
        SameBits(it->second.shift, shift)) {
        Hold(it->second.block);
        Release(from);
        block_ = it->second.block;
        shift_ = NoShift();
        return true;
    }
    const bool shared = !found && from->refs.load(std::memory_order_acquire) != 1;
    if (shared) Hold(from);  // kept by the map, so its address is not reused
    // All of it in the block, which the copies alike take as it is.
    FoldShift();
    ShiftBlock(by);
    if (shared) {
        Hold(block_);
        map.map_.emplace(from, ChangeMap::Became{block_, origin, shift});
    }
    return checked();
}

void TextStrokes::Place(const Placement& placement, const std::shared_ptr<const GlyphRuns>& font) {
    Empty();
    if (placement.strokes == 0 || font == nullptr) return;
    const auto lines = static_cast<uint32_t>(placement.lines.size());
    const auto glyphs = static_cast<uint32_t>(placement.glyphs.size());
    const auto gaps = static_cast<uint32_t>(placement.gaps.size());
    void* memory = ::operator new(PlacedBytes(lines, glyphs, gaps));
    auto* b = new (memory) PlacedBlock();
    b->kind = Kind::kPlaced;
    b->strokes = placement.strokes;
    b->font = font;
    b->frame = placement.frame;
    b->source = placement.source;
    b->lines = lines;
    b->glyphs = glyphs;
    b->gaps = gaps;
    std::uninitialized_copy(placement.lines.begin(), placement.lines.end(),
                            reinterpret_cast<Line*>(After(b, sizeof(PlacedBlock))));
    std::uninitialized_copy(placement.glyphs.begin(), placement.glyphs.end(),
                            reinterpret_cast<Glyph*>(After(b, sizeof(PlacedBlock) + lines * sizeof(Line))));
    std::uninitialized_copy(placement.gaps.begin(), placement.gaps.end(), const_cast<uint32_t*>(Gaps(b)));
    SetPlacedBounds(*b);
    block_ = b;
    origin_ = b->frame.turnAbout;
}

TextStrokes::PlacedBlock* TextStrokes::Placed() const {
    if (records_ || block_ == nullptr) return nullptr;
    Block* b = block_->kind == Kind::kShifted ? static_cast<ShiftedBlock*>(block_)->base : block_;
    return b->kind == Kind::kPlaced ? static_cast<PlacedBlock*>(b) : nullptr;
}

const TextStrokes::Source* TextStrokes::LaidOutFrom(const GlyphRuns** font, const Frame** frame) const {
    const PlacedBlock* b = Placed();
    if (b == nullptr) return nullptr;
    *font = b->font.get();
    *frame = &b->frame;
    return &b->source;
}

// Strokes read moved as a block go back to the placement they were moved from.
void TextStrokes::MoveTo(const Point3& origin) {
    PlacedBlock* b = Placed();
    if (b == nullptr) return;
    if (block_ != b) {
        auto* view = static_cast<ShiftedBlock*>(block_);
        if (view->refs.load(std::memory_order_acquire) == 1) {
            // The view's hold on the placement becomes this text's: a grip
            // move lets go of one view a text, and the placement's count,
            // shared with the undo level, is not written twice for it.
            FreeView(view);
        } else {
            Hold(b);
            Release(view);
        }
        block_ = b;
    }
    origin_ = origin;
    shift_ = NoShift();
}

size_t TextStrokes::GetCount() const {
    if (records_) return records_->GetCount();
    return block_ == nullptr ? 0 : block_->strokes;
}

CadLine TextStrokes::UnshiftedStroke(const Block& block, const Point3& origin, size_t i) {
    CadLine line;
    if (block.kind == Kind::kPlaced && !SameBits(origin, static_cast<const PlacedBlock&>(block).frame.turnAbout)) {
        // Moved strokes are read in order to the one asked for.
        size_t k = 0;
        Point3 last;
        WalkRuns(
            block, origin, [&](const Point3& p) { last = p; },
            [&](const Point3& p) {
                if (k++ == i) {
                    line.p0 = last;
                    line.p1 = p;
                }
                last = p;
            });
        return line;
    }
    if (block.kind == Kind::kPlaced) {
        // The glyph holding stroke i, then the run of the glyph that holds it.
        const auto* b = static_cast<const PlacedBlock*>(&block);
        const Glyph* glyphs = Glyphs(b);
        uint32_t lo = 0, hi = b->glyphs;
        while (hi - lo > 1) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (glyphs[mid].firstStroke <= i) lo = mid;
            else hi = mid;
        }
        const Glyph& placed = glyphs[lo];
        const GlyphRuns& font = *b->font;
        const GlyphRuns::Glyph& glyph = font.glyphs[placed.glyph];
        size_t k = i - placed.firstStroke;
        for (uint32_t r = glyph.firstRun; r < glyph.firstRun + glyph.runs; ++r) {
            const size_t strokes = font.RunEnd(r) - font.starts[r] - 1;
            if (k < strokes) {
                const Point3* p = font.points.data() + font.starts[r] + k;
                const Line& at = Lines(b)[placed.line];
                line.p0 = PlacedPoint(b->frame, at, placed.at, p[0]);
                line.p1 = PlacedPoint(b->frame, at, placed.at, p[1]);
                break;
            }
            k -= strokes;
        }
        return line;
    }
    // The run holding stroke i: run r holds the strokes from starts[r] - r on.
    const auto* b = static_cast<const PointBlock*>(&block);
    const uint32_t* starts = Starts(b);
    uint32_t lo = 0, hi = b->runs;
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (starts[mid] - mid <= i) lo = mid;
        else hi = mid;
    }
    const Point3* p = Points(b) + starts[lo] + (i - (starts[lo] - lo));
    line.p0 = p[0];
    line.p1 = p[1];
    return line;
}

CadLine TextStrokes::operator[](size_t i) const {
    if (records_) return static_cast<const CadLineArray&>(*records_)[i];
    CadLine line;
    if (block_->kind != Kind::kShifted) {
        line = UnshiftedStroke(*block_, origin_, i);
    } else {
        const auto* s = static_cast<const ShiftedBlock*>(block_);
        line = UnshiftedStroke(*s->base, origin_, i);
        line.p0 = MovedBy(line.p0, Shifts(s), s->shifts);
        line.p1 = MovedBy(line.p1, Shifts(s), s->shifts);
    }
    if (HasShift()) {
        line.p0 = Moved(line.p0, shift_);
        line.p1 = Moved(line.p1, shift_);
    }
    return line;
}

void TextStrokes::AppendAsRecords(CadLineArray& records) const {
    ForEach([&records](const Point3& a, const Point3& b) {
        CadLine& line = records.AddNew();
        line.p0 = a;
        line.p1 = b;
    });
}

TextStrokes::operator CadLineArray() const {
    if (records_) return *records_;
    CadLineArray records;
    AppendAsRecords(records);
    return records;
}

CadLineArray& TextStrokes::Records() {
    if (!records_) {
        auto records = std::make_unique<CadLineArray>();
        AppendAsRecords(*records);
        records_ = std::move(records);
        if (block_ != nullptr) Release(std::exchange(block_, nullptr));
        shift_ = NoShift();
    }
    return *records_;
}

CadLine& TextStrokes::operator[](size_t i) { return Records()[i]; }
CadLine& TextStrokes::AddNew() { return Records().AddNew(); }
CadLine& TextStrokes::Append(const CadLine& line) { return Records().Append(line); }
void TextStrokes::RemoveAt(size_t index, size_t count) { Records().RemoveAt(index, count); }

void TextStrokes::Empty() {
    if (block_ != nullptr) Release(std::exchange(block_, nullptr));
    shift_ = NoShift();
    records_.reset();
}

namespace {

// The box of the points f hands to add, one at a time.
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

}  // namespace

// A placed glyph's point g lands where the glyph's origin was placed plus g
// turned, mirrored and scaled by the height (the frame's direction (c, s)
// scaling by its length at most), so it lies within that many times the
// font's reach of the origin's place.
void TextStrokes::SetPlacedBounds(PlacedBlock& b) {
    const Frame& f = b.frame;
    const Line* lines = Lines(&b);
    const Glyph* glyphs = Glyphs(&b);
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

// Read from another insertion point, every pen point, and so every point, is
// the placement's moved by the difference of the two, but for the rounding of
// the layout's sums along the pen's way.
bool TextStrokes::PlacedBox(const PlacedBlock& b, const Point3& origin, Point3& low, Point3& high) {
    low = {b.low[0], b.low[1], b.low[2]};
    high = {b.high[0], b.high[1], b.high[2]};
    if (SameBits(origin, b.frame.turnAbout)) return true;
    const Point3 d = Sub(origin, b.frame.turnAbout);
    const double slack = RelocationSlack(b, static_cast<double>(b.reach) + Magnitude(d));
    if (!std::isfinite(slack)) return false;
    low = {low.x + d.x - slack, low.y + d.y - slack, low.z + d.z - slack};
    high = {high.x + d.x + slack, high.y + d.y + slack, high.z + d.z + slack};
    return std::isfinite(low.x + low.y + low.z + high.x + high.y + high.z);
}

// A placement read moved: its box moved by the same sums in the same order
// holds the moved points, as rounding to nearest keeps the order of two sums
// of one offset.
bool TextStrokes::PlacedBounds(Point3& low, Point3& high) const {
    if (block_->kind == Kind::kPlaced) return PlacedBox(*static_cast<const PlacedBlock*>(block_), origin_, low, high);
    if (block_->kind != Kind::kShifted) return false;
    const auto* s = static_cast<const ShiftedBlock*>(block_);
    if (s->base->kind != Kind::kPlaced || !PlacedBox(*static_cast<const PlacedBlock*>(s->base), origin_, low, high))
        return false;
    low = MovedBy(low, Shifts(s), s->shifts);
    high = MovedBy(high, Shifts(s), s->shifts);
    return true;
}

bool TextStrokes::Bounds(Point3& low, Point3& high) const {
    if (block_ != nullptr && PlacedBounds(low, high)) {
        if (HasShift()) {
            low = Moved(low, shift_);
            high = Moved(high, shift_);
        }
        return true;
    }
    PointBox box;
    if (records_) {
        ForEach([&box](const Point3& a, const Point3& b) {
            box.Add(a);
            box.Add(b);
        });
    } else if (block_ != nullptr) {
        Walk([&box](const Point3& p) { box.Add(p); }, [&box](const Point3& p) { box.Add(p); });
    }
    if (!box.set) return false;
    box.Widen(0);
    low = box.low;
    high = box.high;
    return true;
}

// Every point is PlacedPoint of a glyph point g (|g| <= font reach): scaled by
// h, dropped by the line's offset, turned by (c, s) with |c| + |s| >= 1, set
// at the pen's point, moved by the line's shift and the lift, then turned
// about the insertion point P into its plane, which adds at most 2|P| a turn.
double TextStrokes::PlacedReach(const PlacedBlock& b) {
    const Frame& f = b.frame;
    double drop = 0, shift = 0, pen = 0;
    for (uint32_t k = 0; k < b.lines; ++k) {
        const Line& line = Lines(&b)[k];
        drop = std::max(drop, std::isfinite(line.offset) ? std::fabs(line.offset) : HUGE_VAL);
        if (f.centred) shift = std::max(shift, Magnitude(line.shift));
    }
    for (uint32_t g = 0; g < b.glyphs; ++g) pen = std::max(pen, Magnitude(Glyphs(&b)[g].at));
    const double glyph = std::fabs(f.h) * b.font->reach;
    double bound = (glyph + drop) * (std::fabs(f.c) + std::fabs(f.s)) + pen + shift;
    if (f.lifted) bound += Magnitude(f.lift);
    if (f.plane == 0 || f.plane == 1) bound += 4 * Magnitude(f.turnAbout);
    bound *= kRoundingRoom;
    return std::isfinite(bound) && std::isfinite(f.c) && std::isfinite(f.s) ? bound : HUGE_VAL;
}

// Read from origin, the points lie within the reach, moved by the difference
// of the insertion points, and the rounding of the pen's way there.
double TextStrokes::PlacedReachBound(const PlacedBlock& b, const Point3& origin) {
    if (SameBits(origin, b.frame.turnAbout)) return b.reach;
    const double moved = static_cast<double>(b.reach) + Magnitude(Sub(origin, b.frame.turnAbout));
    const double bound = (moved + RelocationSlack(b, moved)) * kRoundingRoom;
    return std::isfinite(bound) ? bound : HUGE_VAL;
}

// The layout's sums along the pen's way, a step or a few operations a glyph,
// each off by at most 2^-53 of magnitudes within four times the reach.
double TextStrokes::RelocationSlack(const PlacedBlock& b, double reach) {
    return (static_cast<double>(b.glyphs) + b.gaps + 64) * 0x1p-50 * 4 * reach;
}

double TextStrokes::ReachBound() const {
    if (records_ || block_ == nullptr) return records_ ? HUGE_VAL : 0;
    double bound = HUGE_VAL;
    if (block_->kind == Kind::kPlaced) {
        bound = PlacedReachBound(*static_cast<const PlacedBlock*>(block_), origin_);
    } else if (block_->kind == Kind::kShifted) {
        const auto* s = static_cast<const ShiftedBlock*>(block_);
        if (s->base->kind != Kind::kPlaced) return HUGE_VAL;
        bound = PlacedReachBound(*static_cast<const PlacedBlock*>(s->base), origin_);
        for (uint32_t k = 0; k < s->shifts; ++k) bound = (bound + Magnitude(Shifts(s)[k])) * kRoundingRoom;
    }
    if (HasShift()) bound = (bound + Magnitude(shift_)) * kRoundingRoom;
    return std::isfinite(bound) ? bound : HUGE_VAL;
}

size_t TextStrokes::HeapBytes() const {
    if (records_) return records_->GetCount() * sizeof(CadLine);
    if (block_ == nullptr) return 0;
    return BlockHeapBytes(*block_);
}

size_t TextStrokes::BlockHeapBytes(const Block& block) {
    switch (block.kind) {
        case Kind::kPlaced: {
            const auto& b = static_cast<const PlacedBlock&>(block);
            return PlacedBytes(b.lines, b.glyphs, b.gaps);
        }
        case Kind::kShifted: {
            const auto& b = static_cast<const ShiftedBlock&>(block);
            return sizeof(ShiftedBlock) + b.shifts * sizeof(Point3) + BlockHeapBytes(*b.base);
        }
        case Kind::kPoints: break;
    }
    const auto& b = static_cast<const PointBlock&>(block);
    return BlockBytes(b.runs, b.points);
}
