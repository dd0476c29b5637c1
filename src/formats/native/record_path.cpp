// The ways of least cost to place fixed-size records around bytes lost or
// added among them (one pass forward for the least cost of every record's
// shift, one pass back to mark the steps on those ways), and the reading of
// the records so placed.
#include "formats/native/record_path.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using placecost::kNoWay;

constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 4;

int32_t Plus(int32_t a, int32_t b) { return a >= kFar || b >= kFar ? kFar : std::min(kFar, a + b); }
// A step's cost, and a little more for a break: among ways of equal cost
// the one of fewer breaks, the records as they stand, is the least.
int32_t Cost(uint16_t c, bool isBreak = false) { return c == kNoWay ? kFar : 64 * int32_t{c} + (isBreak ? 1 : 0); }

// Subtracts the least from every cost there is a way to.
void Normalize(int32_t* costs, int n) {
    const int32_t least = *std::min_element(costs, costs + n);
    if (least >= kFar) return;
    for (int j = 0; j < n; ++j)
        if (costs[j] < kFar) costs[j] -= least;
}

}  // namespace

void RecordPath::Start(int shifts, uint32_t starts, size_t records) {
    shifts_ = shifts;
    steps_.clear();
    steps_.reserve(records * static_cast<size_t>(shifts));
    before_.assign(static_cast<size_t>(shifts), kFar);
    before_.reserve((records + 1) * static_cast<size_t>(shifts));
    for (int j = 0; j < shifts; ++j)
        if (starts & (1u << j)) before_[static_cast<size_t>(j)] = 0;
    labels_.clear();
}

void RecordPath::Add(const Steps* steps) {
    const size_t i = steps_.size() / static_cast<size_t>(shifts_);
    const int32_t* here = &before_[i * static_cast<size_t>(shifts_)];
    int32_t next[kMostShifts];
    std::fill(next, next + shifts_, kFar);
    for (int j = 0; j < shifts_; ++j) {
        next[j] = std::min(next[j], Plus(here[j], Cost(steps[j].stay)));
        if (j > 0) next[j - 1] = std::min(next[j - 1], Plus(here[j], Cost(steps[j].lost, true)));
        if (j + 1 < shifts_) next[j + 1] = std::min(next[j + 1], Plus(here[j], Cost(steps[j].gained, true)));
    }
    Normalize(next, shifts_);
    steps_.insert(steps_.end(), steps, steps + shifts_);
    before_.insert(before_.end(), next, next + shifts_);
}

bool RecordPath::Finish(const uint16_t* endCost) {
    const size_t n = steps_.size() / static_cast<size_t>(shifts_);
    labels_.assign(n, 0);
    // after[t]: the least cost of the records after this one when the next
    // stands at shift index t, less the least of them.
    int32_t after[kMostShifts];
    bool ends = false;
    for (int j = 0; j < shifts_; ++j) {
        after[j] = Cost(endCost[j]);
        ends = ends || Plus(before_[n * static_cast<size_t>(shifts_) + static_cast<size_t>(j)], after[j]) < kFar;
    }
    if (!ends) return false;
    Normalize(after, shifts_);
    for (size_t i = n; i-- > 0;) {
        const int32_t* before = &before_[i * static_cast<size_t>(shifts_)];
        const Steps* steps = &steps_[i * static_cast<size_t>(shifts_)];
        const auto through = [&](int j, uint16_t cost, int t) {
            return t < 0 || t >= shifts_ ? kFar : Plus(Plus(before[j], Cost(cost, t != j)), after[t]);
        };
        int32_t least = kFar;
        for (int j = 0; j < shifts_; ++j)
            least = std::min({least, through(j, steps[j].stay, j), through(j, steps[j].lost, j - 1),
                              through(j, steps[j].gained, j + 1)});
        uint64_t labels = 0;
        int32_t here[kMostShifts];
        for (int j = 0; j < shifts_; ++j) {
            if (least < kFar) {
                if (through(j, steps[j].stay, j) == least) labels |= StayBit(j);
                if (through(j, steps[j].lost, j - 1) == least) labels |= LostBit(j);
                if (through(j, steps[j].gained, j + 1) == least) labels |= GainedBit(j);
            }
            here[j] = std::min({Plus(Cost(steps[j].stay), after[j]),
                                j > 0 ? Plus(Cost(steps[j].lost, true), after[j - 1]) : kFar,
                                j + 1 < shifts_ ? Plus(Cost(steps[j].gained, true), after[j + 1]) : kFar});
        }
        labels_[i] = labels;
        Normalize(here, shifts_);
        std::copy(here, here + shifts_, after);
    }
    return true;
}

namespace {

using placecost::kBreak;
using placecost::kRebuilt;

constexpr int32_t kVerdictCost[] = {0, placecost::kGivenField, placecost::kForeignField, placecost::kNotGivenField};


bool QuickPlain(const RecordLayout& layout, const char* record, RecordContext& context) {
    if (&layout == &kLineLayout) return PlainLines(record, 1, context);
    if (&layout == &kTriangleLayout) return PlainTriangles(record, 1, context);
    return PlainRecord(layout, record, context);
}

// What one record costs at every shift of the range: its fields read where
// each shift puts it, and the steps that follow from them.
class RecordCosts {
public:
    RecordCosts(const RecordLayout& layout, RecordContext& context, int shifts)
        : layout_(layout), context_(context), shifts_(shifts), fields_(layout.fieldCount) {}

    // window: the record's bytes from its place at the range's lowest shift
    // on; have of them are there. last: no record follows it.
    void Look(const char* window, size_t have, bool last);
    const RecordPath::Steps* Steps() const { return steps_; }
    bool GainedRebuilt(int j) const { return (rebuilt_ >> j) & 1; }
    bool PlainAt(int j) const { return (plain_ >> j) & 1; }
    // The record that gained a byte, from shift j, with it deleted: 0 when no
    // such record is plain, 1 when one is (into), 2 when several are.
    int Rebuild(const char* window, int j, char* into) const;

private:
    bool Available(int j) const { return j >= 0 && j < shifts_ && (available_ >> j) & 1; }
    // Fields before f at shift j, and after f.
    int32_t Before(int j, int f) const { return sums_[j][f]; }
    int32_t After(int j, int f) const { return sums_[j][fields_] - sums_[j][f + 1]; }
    // A byte lost (to = j - 1) or gained (j + 1) in one field, those before it
    // read at j and those after at `to`.
    int32_t Broken(int j, int to) const;

    const RecordLayout& layout_;
    RecordContext& context_;
    const int shifts_;
    const int fields_;
    bool last_ = false;
    uint32_t available_ = 0, rebuilt_ = 0, plain_ = 0;
    int32_t sums_[RecordPath::kMostShifts][kMostFields + 1];
    RecordPath::Steps steps_[RecordPath::kMostShifts];
};

uint16_t Capped(int32_t cost) { return static_cast<uint16_t>(std::min<int32_t>(cost, kNoWay - 1)); }

void RecordCosts::Look(const char* window, size_t have, bool last) {
    const size_t record = layout_.bytes;
    last_ = last;
    available_ = rebuilt_ = plain_ = 0;
    for (int j = 0; j < shifts_; ++j) {
        steps_[j] = RecordPath::Steps();
        if (static_cast<size_t>(j) + record > have) continue;
        available_ |= 1u << j;
        const char* p = window + j;
        int32_t* sums = sums_[j];
        sums[0] = 0;
        if (QuickPlain(layout_, p, context_)) {
            std::fill(sums + 1, sums + fields_ + 1, 0);
            plain_ |= 1u << j;
            continue;
        }
        Verdict verdicts[kMostFields];
        FieldVerdicts(layout_, p, context_, verdicts);
        for (int f = 0; f < fields_; ++f) sums[f + 1] = sums[f] + kVerdictCost[static_cast<int>(verdicts[f])];
    }
    for (int j = 0; j < shifts_; ++j) {
        if (!Available(j)) continue;
        const bool plainElsewhere = (plain_ & ~(1u << j)) != 0;
        steps_[j].stay = Capped(plainElsewhere ? Before(j, fields_)
                                               : std::min<int32_t>(Before(j, fields_), placecost::kMostRecord));
        if (Available(j - 1)) steps_[j].lost = Capped(Broken(j, j - 1));
        if (!Available(j + 1)) continue;
        char rebuilt[kMostFields * 8];
        const bool whole = static_cast<size_t>(j) + record + 1 <= have && Rebuild(window, j, rebuilt) == 1;
        steps_[j].gained = whole ? kRebuilt : Capped(Broken(j, j + 1));
        if (whole) rebuilt_ |= 1u << j;
    }
}

int32_t RecordCosts::Broken(int j, int to) const {
    // Plain on either side, a field at the edge holds the byte for nothing.
    if (((plain_ >> j) & 1) || ((plain_ >> to) & 1)) return kBreak;
    int32_t least = placecost::kMostRecord;
    // The fields before only add up: once they cost as much, none after does less.
    for (int f = 0; f < fields_ && Before(j, f) < least; ++f) least = std::min(least, Before(j, f) + After(to, f));
    return kBreak + least;
}

int RecordCosts::Rebuild(const char* window, int j, char* into) const {
    // Only a record that is not plain where it stands can have gained a byte
    // (one that is stays, and a byte after it is the next one's), but for
    // the last, which a byte after it may follow.
    if (!last_ && Before(j, fields_) == 0) return 0;
    const size_t record = layout_.bytes;
    const char* w = window + j;
    // Whether the bytes from p to the record's end equal those a byte later,
    // so that deleting a byte before them leaves them as they stand.
    const auto sameFrom = [w, record](size_t p) {
        for (; p < record; ++p)
            if (w[p] != w[p + 1]) return false;
        return true;
    };
    int found = 0, foundField = -1;
    char value[8], foundValue[8];
    for (int f = 0; f < fields_; ++f) {
        if (Before(j, f) != 0 || After(j + 1, f) != 0) continue;
        const RecordField& field = layout_.fields[f];
        // Its bytes with one of them (or the byte after them) deleted.
        for (size_t q = 0; q <= field.bytes; ++q) {
            std::memcpy(value, w + field.at, q);
            std::memcpy(value + q, w + field.at + q + 1, field.bytes - q);
            if (ValueVerdict(field.kind, value, context_) != Verdict::kPlain) continue;
            // The record as it stands is no rebuilt one before another
            // record: the byte was gained before the next one, as well as in
            // it, and is the next one's to be rebuilt without.
            if (!last_ && std::memcmp(value, w + field.at, field.bytes) == 0 && sameFrom(field.at + field.bytes)) continue;
            if (found > 0 && (f != foundField || std::memcmp(value, foundValue, field.bytes) != 0)) {
                if (f == foundField) return 2;
                // Two fields rebuilt alike: told by the records they give.
                char other[kMostFields * 8];
                const RecordField& first = layout_.fields[foundField];
                std::memcpy(into, w, first.at);
                std::memcpy(into + first.at, foundValue, first.bytes);
                std::memcpy(into + first.at + first.bytes, w + first.at + first.bytes + 1, record - first.at - first.bytes);
                std::memcpy(other, w, field.at);
                std::memcpy(other + field.at, value, field.bytes);
                std::memcpy(other + field.at + field.bytes, w + field.at + field.bytes + 1, record - field.at - field.bytes);
                if (std::memcmp(into, other, record) != 0) return 2;
                continue;
            }
            std::memcpy(foundValue, value, field.bytes);
            foundField = f;
            found = 1;
        }
    }
    if (found == 0) return 0;
    const RecordField& field = layout_.fields[foundField];
    std::memcpy(into, w, field.at);
    std::memcpy(into + field.at, foundValue, field.bytes);
    std::memcpy(into + field.at + field.bytes, w + field.at + field.bytes + 1, record - field.at - field.bytes);
    return 1;
}

}  // namespace

bool BrokenInside(const RecordLayout& layout, const char* window, RecordContext& context) {
    const char* record = window + 1;
    const int n = layout.fieldCount;
    bool plainAt[3][kMostFields];
    for (int s = -1; s <= 1; ++s)
        for (int f = 0; f < n; ++f)
            plainAt[s + 1][f] = FieldVerdict(layout.fields[f], record + s, context) == Verdict::kPlain;
    bool plain = true;
    for (int f = 0; f < n; ++f) plain = plain && plainAt[1][f];
    if (plain) return false;
    // Fields first + 1 to last - 1 a byte off; first and last hold the bytes.
    for (const int off : {-1, 1}) {
        for (int first = 0; first < n; ++first) {
            bool before = true;
            for (int f = 0; f < first; ++f) before = before && plainAt[1][f];
            if (!before) break;
            bool between = true, shown = false;
            for (int last = first + 2; last < n && between; ++last) {
                between = plainAt[off + 1][last - 1];
                shown = shown || (between && !plainAt[1][last - 1]);
                bool after = true;
                for (int f = last + 1; f < n; ++f) after = after && plainAt[1][f];
                if (between && shown && after) return true;
            }
        }
    }
    return false;
}

Placing PlaceRecords(ByteReader& in, const PlaceRequest& request, PlacedRecords& out) {
    const RecordLayout& layout = *request.layout;
    const size_t record = layout.bytes, m = request.records;
    // The ends a damaged "[END]" allows.
    const int endLo = request.end - (request.endEarlier ? 1 : 0), endHi = request.end + (request.endLater ? 1 : 0);
    const int lo = std::min({request.startLo, endLo, 0}) - 1;
    const int hi = std::max({request.startHi, endHi, 0}) + 1;
    const int shifts = std::min(hi - lo + 1, RecordPath::kMostShifts);
    const size_t window = record + static_cast<size_t>(shifts);
    Placing placing;
    in.SetLimit(request.limit);
    // The bytes of record i from the range's lowest shift on (fewer at the
    // file's end), through the reader's window going forward.
    const auto look = [&](size_t i, size_t& have) -> const char* {
        const long long from = static_cast<long long>(request.base + i * record) + lo;
        have = 0;
        if (from < 0 || static_cast<size_t>(from) >= request.limit) return nullptr;
        have = std::min(window, request.limit - static_cast<size_t>(from));
        const char* bytes = in.Seek(static_cast<size_t>(from)) ? in.Take(have) : nullptr;
        if (bytes == nullptr) have = 0;
        return bytes;
    };
    uint32_t starts = 0;
    for (int s = request.startLo; s <= request.startHi; ++s)
        if (s - lo >= 0 && s - lo < shifts) starts |= 1u << (s - lo);
    RecordPath path;
    path.Start(shifts, starts, m);
    RecordCosts costs(layout, *request.context, shifts);
    // Per record and shift, whether gaining a byte rebuilds it (the low
    // bits) and whether it reads plain there (the high bits).
    std::vector<uint64_t> ways(m);
    for (size_t i = 0; i < m; ++i) {
        size_t have;
        const char* bytes = look(i, have);
        costs.Look(bytes, have, i + 1 == m);
        path.Add(costs.Steps());
        for (int j = 0; j < shifts; ++j)
            ways[i] |= (costs.GainedRebuilt(j) ? uint64_t{1} << j : 0) | (costs.PlainAt(j) ? uint64_t{1} << (32 + j) : 0);
    }
    // An end off the place a damaged "[END]" leaves is reached by a break
    // that is that damage: it costs no more than ending in place.
    uint16_t endCost[RecordPath::kMostShifts];
    std::fill(endCost, endCost + shifts, kNoWay);
    for (int end = endLo; end <= endHi; ++end)
        if (end - lo >= 0 && end - lo < shifts) endCost[end - lo] = end == request.end && endLo < endHi ? kBreak - 1 : 0;
    placing.placed = path.Finish(endCost);
    const int asWritten = -lo;
    placing.moved = !placing.placed || request.end != 0;
    // The one reading every way of least cost gives a record, into read;
    // false when some way breaks it or two read it differently. plain: it
    // reads plain where it stands, so every value of it is finite.
    char read[kMostFields * 8], candidate[kMostFields * 8];
    bool plain = false;
    const auto readingOf = [&](size_t i, uint64_t labels) {
        size_t have = 0;
        const char* bytes = labels != 0 ? look(i, have) : nullptr;
        if (bytes == nullptr) return false;
        bool found = false, looked = false;
        plain = false;
        for (int j = 0; j < shifts; ++j) {
            const char* reading = nullptr;
            if (labels & RecordPath::LostBit(j)) return false;
            if (labels & RecordPath::StayBit(j)) {
                reading = bytes + j;
                plain = (ways[i] >> (32 + j)) & 1;
            }
            if (labels & RecordPath::GainedBit(j)) {
                if (!((ways[i] >> j) & 1)) return false;
                if (!looked) costs.Look(bytes, have, i + 1 == m);
                looked = true;
                if (costs.Rebuild(bytes, j, candidate) != 1) return false;
                if (found && std::memcmp(read, candidate, record) != 0) return false;
                std::memcpy(read, candidate, record);
                found = true;
            }
            if (reading == nullptr) continue;
            if (found && std::memcmp(read, reading, record) != 0) return false;
            std::memcpy(read, reading, record);
            found = true;
        }
        return found;
    };
    for (size_t i = 0; i < m; ++i) {
        const uint64_t labels = placing.placed ? path.Labels(i) : 0;
        if (labels != RecordPath::StayBit(asWritten)) {
            placing.moved = true;
            placing.firstInQuestion = std::min(placing.firstInQuestion, i);
        }
        if (readingOf(i, labels)) {
            out.Keep(read, plain || GivenRecord(layout, read));
        } else {
            placing.firstInQuestion = std::min(placing.firstInQuestion, i);
            out.LeaveOut();
        }
    }
    return placing;
}
