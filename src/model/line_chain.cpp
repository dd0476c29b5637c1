// Chaining a group's lines end to end in near-linear time. The result is the
// scan form's, line for line: after each link the next line is the one at the
// lowest position among those not chained yet that touch the chain's end, and
// positions change exactly as the scan's exchanges change them.
#include "model/line_chain.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kNone = UINT32_MAX;

// Exact-equality table of end points. -0 and 0 compare equal, so they share a
// key; a point with a NaN coordinate equals nothing, itself included, and is
// never entered or found.
class PointTable {
public:
    explicit PointTable(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        slots_.assign(capacity, kNone);
        points_.reserve(expected);
    }

    // The point's number, a new one when it is not in the table yet.
    uint32_t Enter(const Point3& p) {
        if (!Usable(p)) return kNone;
        uint32_t& id = slots_[SlotOf(p)];
        if (id == kNone) {
            id = static_cast<uint32_t>(points_.size());
            points_.push_back(p);
        }
        return id;
    }
    uint32_t Find(const Point3& p) const { return Usable(p) ? slots_[SlotOf(p)] : kNone; }
    size_t Count() const { return points_.size(); }

private:
    static bool Usable(const Point3& p) { return p.x == p.x && p.y == p.y && p.z == p.z; }

    static uint64_t Bits(double v) {
        v += 0.0;  // -0 becomes 0
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }

    static uint64_t Mix(uint64_t h) {
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        return h ^ (h >> 31);
    }

    // Whole numbers have no low mantissa bits, so every bit is mixed down.
    static uint64_t Hash(const Point3& p) { return Mix(Bits(p.x) ^ Mix(Bits(p.y) ^ Mix(Bits(p.z)))); }

    // The slot holding the point, or the empty slot where it would go; the
    // table is never more than half full, so an empty slot always ends the probe.
    size_t SlotOf(const Point3& p) const {
        const size_t mask = slots_.size() - 1;
        size_t s = Hash(p) & mask;
        while (slots_[s] != kNone && !PointEquals(points_[slots_[s]], p)) s = (s + 1) & mask;
        return s;
    }

    std::vector<uint32_t> slots_;
    std::vector<Point3> points_;
};

// For every end point, the lines not chained yet that touch it, as a binary
// min-heap on their current positions. Entry 2l + e stands for end e of line
// l; a line whose ends are one point has one entry. All heaps share one array,
// each in a fixed range sized by its point's number of entries.
class EndHeaps {
public:
    EndHeaps(const CadLineArray& lines, PointTable& table)
        : position_(lines.GetCount()), pointOf_(2 * lines.GetCount(), kNone), slot_(2 * lines.GetCount()) {
        const size_t count = lines.GetCount();
        for (size_t l = 0; l < count; ++l) position_[l] = static_cast<uint32_t>(l);
        // Line 0 starts the chain and never waits in a heap.
        for (size_t l = 1; l < count; ++l) {
            pointOf_[2 * l] = table.Enter(lines[l].p0);
            const uint32_t other = table.Enter(lines[l].p1);
            if (other != pointOf_[2 * l]) pointOf_[2 * l + 1] = other;
        }
        start_.assign(table.Count() + 1, 0);
        for (uint32_t p : pointOf_)
            if (p != kNone) ++start_[p + 1];
        for (size_t p = 1; p < start_.size(); ++p) start_[p] += start_[p - 1];
        size_.assign(table.Count(), 0);
        heap_.resize(start_.back());
        // Entries go in by rising position, so every heap starts sorted.
        for (uint32_t e = 0; e < pointOf_.size(); ++e) {
            const uint32_t p = pointOf_[e];
            if (p == kNone) continue;
            slot_[e] = start_[p] + size_[p]++;
            heap_[slot_[e]] = e;
        }
    }

    // The line at the lowest position that touches point p, or kNone.
    uint32_t Lowest(uint32_t p) const { return p == kNone || size_[p] == 0 ? kNone : heap_[start_[p]] / 2; }
    uint32_t PositionOf(uint32_t line) const { return position_[line]; }

    void Remove(uint32_t line) {
        for (uint32_t e = 2 * line; e <= 2 * line + 1; ++e)
            if (pointOf_[e] != kNone) RemoveEntry(e);
    }

    // The line moves to a higher position (from the front of the lines not
    // chained yet into the place of the line just chained).
    void MoveUp(uint32_t line, uint32_t to) {
        position_[line] = to;
        for (uint32_t e = 2 * line; e <= 2 * line + 1; ++e)
            if (pointOf_[e] != kNone) SiftDown(pointOf_[e], slot_[e]);
    }

private:
    uint32_t Key(uint32_t s) const { return position_[heap_[s] / 2]; }

    void Place(uint32_t s, uint32_t e) {
        heap_[s] = e;
        slot_[e] = s;
    }

    void SiftUp(uint32_t p, uint32_t s) {
        const uint32_t e = heap_[s];
        const uint32_t key = position_[e / 2];
        while (s > start_[p]) {
            const uint32_t parent = start_[p] + (s - start_[p] - 1) / 2;
            if (Key(parent) <= key) break;
            Place(s, heap_[parent]);
            s = parent;
        }
        Place(s, e);
    }

    void SiftDown(uint32_t p, uint32_t s) {
        const uint32_t e = heap_[s];
        const uint32_t key = position_[e / 2];
        const uint32_t end = start_[p] + size_[p];
        for (;;) {
            uint32_t child = start_[p] + 2 * (s - start_[p]) + 1;
            if (child >= end) break;
            if (child + 1 < end && Key(child + 1) < Key(child)) ++child;
            if (key <= Key(child)) break;
            Place(s, heap_[child]);
            s = child;
        }
        Place(s, e);
    }

    void RemoveEntry(uint32_t e) {
        const uint32_t p = pointOf_[e];
        const uint32_t s = slot_[e];
        const uint32_t last = start_[p] + --size_[p];
        if (s == last) return;
        const uint32_t moved = heap_[last];
        Place(s, moved);
        SiftDown(p, s);
        SiftUp(p, slot_[moved]);
    }

    std::vector<uint32_t> position_;  // of each line
    std::vector<uint32_t> pointOf_;   // of each entry, kNone for none
    std::vector<uint32_t> slot_;      // of each entry, in heap_
    std::vector<uint32_t> start_;     // of each point's range in heap_
    std::vector<uint32_t> size_;      // of each point's heap
    std::vector<uint32_t> heap_;
};

int ChainResult(size_t chained, size_t count) {
    return chained == count ? static_cast<int>(chained) : -static_cast<int>(chained);
}

}  // namespace

int CadGroup::ChainLines() {
    const size_t count = lines.GetCount();
    if (count == 0) return 0;
    PointTable table(2 * count);
    EndHeaps heaps(lines, table);
    // lineAt[n] is the line (by its first position) now at position n.
    std::vector<uint32_t> lineAt(count);
    for (size_t n = 0; n < count; ++n) lineAt[n] = static_cast<uint32_t>(n);
    Point3 end = lines[0].p1;
    size_t n = 1;
    while (n < count) {
        const uint32_t next = heaps.Lowest(table.Find(end));
        if (next == kNone) break;
        const uint32_t i = heaps.PositionOf(next);
        heaps.Remove(next);
        if (i != n) {
            const uint32_t front = lineAt[n];
            heaps.MoveUp(front, i);
            lineAt[i] = front;
        }
        lineAt[n] = next;
        CadLine& line = lines[i];
        if (!line.P0Equals(end)) line.SwapEnds();
        if (i != n) std::swap(line, lines[n]);
        end = lines[n].p1;
        ++n;
    }
    return ChainResult(n, count);
}

int ChainLinesByScan(CadLineArray& lines) {
    const size_t count = lines.GetCount();
    if (count == 0) return 0;
    Point3 end = lines[0].p1;
    size_t n = 1;
    for (bool joined = true; joined && n < count;) {
        joined = false;
        for (size_t i = n; i < count && !joined; ++i) {
            if (lines[i].P0Equals(end)) {
                joined = true;
            } else if (lines[i].P1Equals(end)) {
                lines[i].SwapEnds();
                joined = true;
            }
            if (joined) {
                std::swap(lines[i], lines[n]);
                end = lines[n].p1;
                ++n;
            }
        }
    }
    return ChainResult(n, count);
}
