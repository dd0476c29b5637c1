// A text's laid-out strokes. A stroke font draws each glyph as a few runs of
// connected segments, so the layout keeps the strokes as those runs: points
// only (in doubles, where the layout put them), each point shared by the two
// strokes it joins, all in one block of exactly their size. The block is never
// written once made and is shared by every copy of the text (an undo
// snapshot, a copied chunk of texts) until one of them changes its points.
//
// Strokes can also be made record by record (a text built by hand, with no
// font): they are then kept as line records, as loose lines are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/geometry.h"
#include "model/owning_array.h"
#include "model/selection.h"

class TextStrokes {
    struct Block;

public:
    // Runs of connected points as a layout writes them, reused from one text
    // to the next so that laying out a text allocates only its block.
    struct Runs {
        std::vector<Point3> points;
        std::vector<uint32_t> starts;  // first point of each run
        size_t strokes = 0;
        void Clear() {
            points.clear();
            starts.clear();
            strokes = 0;
        }
        // A stroke from a to b; joined says that a is the last point written
        // (the stroke goes on from the one before it).
        void Add(const Point3& a, const Point3& b, bool joined) {
            if (!joined || points.empty()) {
                starts.push_back(static_cast<uint32_t>(points.size()));
                points.push_back(a);
            }
            points.push_back(b);
            ++strokes;
        }
    };

    TextStrokes() = default;
    TextStrokes(const TextStrokes& other);
    TextStrokes(TextStrokes&& other) noexcept;
    TextStrokes& operator=(const TextStrokes& other);
    TextStrokes& operator=(TextStrokes&& other) noexcept;
    ~TextStrokes();

    // Replaces the strokes with those of the runs, in one block of their size.
    void Assign(const Runs& runs);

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
        const uint32_t* starts = Starts(block_);
        const Point3* points = Points(block_);
        for (uint32_t r = 0; r < block_->runs; ++r) {
            const uint32_t end = r + 1 < block_->runs ? starts[r + 1] : block_->points;
            for (uint32_t k = starts[r]; k + 1 < end; ++k) f(points[k], points[k + 1]);
        }
    }
    // The strokes as line records, for code that reads them as lines; made
    // anew at each call from laid-out strokes, so it costs a record a stroke.
    operator const CadLineArray&() const;
    // As OwningArray::ForEachUnseen: strokes shared with a text already
    // visited are not visited again.
    template <class F>
    void ForEachUnseen(std::unordered_set<const void*>& seen, F f) const {
        if (records_) {
            records_->ForEachUnseen(seen, [&f](const CadLine& l) { f(l.p0, l.p1); });
            return;
        }
        if (block_ != nullptr && seen.insert(block_).second) ForEach(f);
    }

    // ---- Changing every point alike (a move, a turn) ----
    // Calls f(point) once for every point of the strokes.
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
        Own();
        Point3* points = Points(block_);
        for (uint32_t k = 0; k < block_->points; ++k) f(points[k]);
    }
    // What blocks became while copies of texts were changed alike (a
    // document and its undo snapshots moved by one offset), so the copies go
    // on sharing them; as OwningArray::ChunkMap, let it go before the texts
    // are written again.
    class ChangeMap {
    public:
        ChangeMap() = default;
        ChangeMap(const ChangeMap&) = delete;
        ChangeMap& operator=(const ChangeMap&) = delete;
        ~ChangeMap();

    private:
        friend class TextStrokes;
        std::unordered_map<Block*, Block*> map_;
    };
    // As ChangePoints, but a block already changed under the map is taken as
    // it became; strokes kept as records change alike under lineMap.
    template <class F>
    void ChangeAlike(ChangeMap& map, CadLineArray::ChunkMap& lineMap, F f) {
        if (records_) {
            records_->ChangeAlike(lineMap, [&f](CadLine& l) {
                f(l.p0);
                f(l.p1);
            });
            return;
        }
        if (block_ == nullptr) return;
        Block* const from = block_;
        const auto it = map.map_.find(from);
        if (it != map.map_.end()) {
            Hold(it->second);
            Release(from);
            block_ = it->second;
            return;
        }
        if (from->refs.load(std::memory_order_acquire) == 1) {
            ChangePoints(f);  // no other copy holds it
            return;
        }
        Hold(from);  // kept by the map, so its address is not reused
        ChangePoints(f);
        Hold(block_);
        map.map_.emplace(from, block_);
    }

    // ---- Record by record (texts made by hand) ----
    // Each turns laid-out strokes into line records first.
    CadLine& operator[](size_t i);
    CadLine& AddNew();
    CadLine& Append(const CadLine& line);
    void RemoveAt(size_t index, size_t count = 1);
    // Lets every stroke go, however they were kept.
    void Empty();

    // Bytes the strokes take on the heap (for measurements).
    size_t HeapBytes() const;
    // True when both hold the very same block of laid-out strokes.
    bool SharesWith(const TextStrokes& other) const { return block_ != nullptr && block_ == other.block_; }

private:
    // Then the runs' first points (uint32_t each) and, at kPointsAlign, the points.
    struct Block {
        std::atomic<uint32_t> refs{1};
        uint32_t points = 0;
        uint32_t runs = 0;
        uint32_t strokes = 0;
    };
    static size_t PointsOffset(uint32_t runs) {
        const size_t end = sizeof(Block) + runs * sizeof(uint32_t);
        return (end + alignof(Point3) - 1) / alignof(Point3) * alignof(Point3);
    }
    static size_t BlockBytes(uint32_t runs, uint32_t points) { return PointsOffset(runs) + points * sizeof(Point3); }
    static uint32_t* Starts(Block* b) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(b) + sizeof(Block)); }
    static const uint32_t* Starts(const Block* b) {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(b) + sizeof(Block));
    }
    static Point3* Points(Block* b) {
        return reinterpret_cast<Point3*>(reinterpret_cast<char*>(b) + PointsOffset(b->runs));
    }
    static const Point3* Points(const Block* b) {
        return reinterpret_cast<const Point3*>(reinterpret_cast<const char*>(b) + PointsOffset(b->runs));
    }
    static Block* NewBlock(uint32_t runs, uint32_t points);
    static void Hold(Block* b) { b->refs.fetch_add(1, std::memory_order_relaxed); }
    static void Release(Block* b);
    // Makes the block this text's own before its points are written.
    void Own();
    // Turns laid-out strokes into line records.
    CadLineArray& Records();

    Block* block_ = nullptr;
    // Set while the strokes are kept as line records (block_ then null).
    std::unique_ptr<CadLineArray> records_;
    // The records operator const CadLineArray& last handed out.
    mutable std::unique_ptr<CadLineArray> mirror_;
};
