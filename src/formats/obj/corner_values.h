// What the OBJ writer keeps to number the distinct values of a group without
// holding them: the values stay in the document, and corners (numbered
// 3 * triangle + corner) stand for them. A bit per corner marks the corners
// whose value is new; a hash table finds the first corner of each distinct
// value; a small table of the values met last finds most repeated ones
// without a search or a read of the document; a stream of small numbers
// tells each repeating corner's entry.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "model/group.h"

namespace objvalues {

using Value = std::array<double, 3>;  // a texture coordinate leaves the third 0

enum Kind { kPositions, kUvs, kNormals };

template <int K>
Value CornerValue(const CadTriangle& t, int k) {
    if constexpr (K == kPositions) {
        const Point3& p = t.Vertex(k);
        return {p.x, p.y, p.z};
    } else if constexpr (K == kUvs) {
        const Uv& p = t.UvAt(k);
        return {p.u, p.v, 0};
    } else {
        const Point3& p = t.Normal(k);
        return {p.x, p.y, p.z};
    }
}

template <int K>
Value CornerValue(const CadTriangleArray& triangles, size_t corner) {
    return CornerValue<K>(triangles[corner / 3], static_cast<int>(corner % 3));
}

// Exact equality (-0 equals 0; a NaN equals nothing, itself included).
inline bool Same(const Value& a, const Value& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
inline bool HasNan(const Value& v) { return v[0] != v[0] || v[1] != v[1] || v[2] != v[2]; }

inline uint64_t HashOf(const Value& v) {
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (double d : v) {
        if (d == 0) d = 0;  // -0 equals 0, so both hash alike
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        h = (h ^ bits) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 32);
}

// One bit per corner, set where the corner makes a new entry (its value was
// met at no earlier triangle); counted per word, they give such a corner's
// entry number: how many entries came before it.
class NewCorners {
public:
    void Start(size_t corners) {
        words_.assign((corners + 63) / 64, 0);
        before_.clear();
    }
    void Set(size_t c) { words_[c >> 6] |= uint64_t{1} << (c & 63); }
    bool Test(size_t c) const { return (words_[c >> 6] >> (c & 63) & 1) != 0; }
    // Once every corner is marked: the counts EntryOf reads, and the number of entries.
    size_t Count() {
        before_.resize(words_.size());
        uint32_t n = 0;
        for (size_t w = 0; w < words_.size(); ++w) {
            before_[w] = n;
            n += Ones(words_[w]);
        }
        return n;
    }
    uint32_t EntryOf(size_t c) const {
        return before_[c >> 6] + Ones(words_[c >> 6] & ((uint64_t{1} << (c & 63)) - 1));
    }
    // The same while the corners are still being marked in order, for a
    // corner before the one being marked.
    uint32_t EntryOfMarked(size_t c) {
        while (before_.size() <= (c >> 6)) {
            const size_t w = before_.size();
            before_.push_back(w == 0 ? 0 : before_[w - 1] + Ones(words_[w - 1]));
        }
        return EntryOf(c);
    }

private:
    static uint32_t Ones(uint64_t w) { return static_cast<uint32_t>(__builtin_popcountll(w)); }

    std::vector<uint64_t> words_;
    std::vector<uint32_t> before_;
};

// The first corner of each distinct value of one kind, found by the value's
// hash. A slot holds the corner's number plus one in its low bits and the top
// bits of the hash above them, so that most slots of other values are passed
// over without reading the document. Any number of slots (the low half of
// the hash scaled to it picks the first), kept at most four fifths full.
class FirstCorners {
public:
    // The slots that hold this many values.
    static size_t SlotsFor(size_t values) { return values + values / 4 + 64; }

    // Empty, for corner numbers below corners (below 2^32 - 1).
    void Start(size_t corners, size_t slots) {
        cornerBits_ = 1;
        while ((uint64_t{1} << cornerBits_) <= corners) ++cornerBits_;
        mask_ = (uint64_t{1} << cornerBits_) - 1;
        Reset(slots);
    }
    // Empty again with this many slots, below 2^32 (the old ones are let go first).
    void Reset(size_t slots) {
        std::vector<uint32_t>().swap(slots_);
        slots_.assign(slots, 0u);
        count_ = 0;
    }
    void Release() {
        std::vector<uint32_t>().swap(slots_);
        count_ = 0;
    }
    size_t Slots() const { return slots_.size(); }
    size_t Count() const { return count_; }
    size_t Bytes() const { return slots_.size() * sizeof(uint32_t); }
    // No room for the three corners of one more triangle.
    bool Full() const { return (count_ + 3) * 5 > slots_.size() * 4; }

    // The corner of a value for which same(corner) is true, or -1.
    template <class SameAt>
    int64_t Find(uint64_t hash, SameAt same) const {
        const uint32_t tag = Tag(hash);
        for (size_t s = First(hash);; s = Next(s)) {
            const uint32_t slot = slots_[s];
            if (slot == 0) return -1;
            if ((uint64_t{slot} >> cornerBits_) == tag && same(CornerOf(slot))) return static_cast<int64_t>(CornerOf(slot));
        }
    }
    // The corner of a value known to be in the table. Its slot lies between
    // the hash's first slot and the next empty one; when it is the only one
    // there that bears the hash's tag, the document need not be read.
    template <class SameAt>
    int64_t FindPresent(uint64_t hash, SameAt same) const {
        const uint32_t tag = Tag(hash);
        int64_t only = -1;
        for (size_t s = First(hash);; s = Next(s)) {
            const uint32_t slot = slots_[s];
            if (slot == 0) return only;
            if ((uint64_t{slot} >> cornerBits_) != tag) continue;
            if (only >= 0) return Find(hash, same);
            only = static_cast<int64_t>(CornerOf(slot));
        }
    }
    // Asks the memory for the slot where a search for the hash begins.
    void Prefetch(uint64_t hash) const { __builtin_prefetch(slots_.data() + First(hash)); }
    void Place(size_t corner, uint64_t hash) {
        size_t s = First(hash);
        while (slots_[s] != 0) s = Next(s);
        slots_[s] = static_cast<uint32_t>((uint64_t{Tag(hash)} << cornerBits_) | (corner + 1));
        ++count_;
    }

private:
    size_t First(uint64_t hash) const { return static_cast<size_t>(((hash & 0xFFFFFFFFu) * slots_.size()) >> 32); }
    size_t Next(size_t s) const { return s + 1 == slots_.size() ? 0 : s + 1; }
    // The hash's top bits that fit above the corner number.
    uint32_t Tag(uint64_t hash) const {
        return cornerBits_ >= 32 ? 0 : static_cast<uint32_t>(hash >> (32 + cornerBits_));
    }
    size_t CornerOf(uint32_t slot) const { return static_cast<size_t>((slot & mask_) - 1); }

    std::vector<uint32_t> slots_;
    size_t count_ = 0;
    unsigned cornerBits_ = 1;
    uint64_t mask_ = 1;
};

// How many distinct values a group holds of one kind, foretold within a few
// in a hundred from their hashes (a HyperLogLog sketch of 4096 bytes), so
// that a table is made its size at once.
class DistinctCount {
public:
    void Add(uint64_t hash) {
        uint8_t& r = registers_[hash >> 52];
        const uint8_t rank = static_cast<uint8_t>(__builtin_clzll((hash << 12) | (uint64_t{1} << 11)) + 1);
        if (rank > r) r = rank;
    }
    double Estimate() const {
        constexpr double m = kRegisters;
        double sum = 0;
        size_t zeros = 0;
        for (uint8_t r : registers_) {
            sum += std::ldexp(1.0, -r);
            zeros += r == 0 ? 1 : 0;
        }
        const double e = 0.7213 / (1 + 1.079 / m) * m * m / sum;
        return e <= 2.5 * m && zeros > 0 ? m * std::log(m / static_cast<double>(zeros)) : e;
    }

private:
    static constexpr size_t kRegisters = 4096;
    std::array<uint8_t, kRegisters> registers_{};
};

// The entries of a kind's repeating corners in corner order, each written as
// how many entries back it lies (from the new corners met before the
// corner), in seven-bit groups: in a mesh most lie a few or a row of
// triangles back and take one or two bytes. Held in blocks, so that it never
// holds twice its size while it grows.
class RepeatStream {
public:
    static constexpr size_t kBlockBytes = size_t{1} << 16;

    size_t Size() const { return size_; }
    void Put(uint32_t back) {
        while (back >= 0x80) {
            Byte(static_cast<uint8_t>(back | 0x80));
            back >>= 7;
        }
        Byte(static_cast<uint8_t>(back));
    }
    void Release() {
        std::vector<std::unique_ptr<uint8_t[]>>().swap(blocks_);
        size_ = 0;
    }

    // Reads the stream from a byte on.
    class Reader {
    public:
        Reader(const RepeatStream& stream, size_t at) : stream_(stream), at_(at) {}
        size_t At() const { return at_; }
        uint32_t Next() {
            uint32_t value = 0;
            for (unsigned shift = 0;; shift += 7) {
                const uint8_t b = stream_.blocks_[at_ / kBlockBytes][at_ % kBlockBytes];
                ++at_;
                value |= static_cast<uint32_t>(b & 0x7F) << shift;
                if (b < 0x80 || shift >= 28) return value;
            }
        }

    private:
        const RepeatStream& stream_;
        size_t at_;
    };

private:
    void Byte(uint8_t b) {
        if (size_ % kBlockBytes == 0) blocks_.emplace_back(new uint8_t[kBlockBytes]);
        blocks_.back()[size_ % kBlockBytes] = b;
        ++size_;
    }

    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    size_t size_ = 0;
};

// The values met last with their first corners, one place per hash: the
// corners of a mesh share a value with their neighbours, met a few triangles
// (or a row of them) later, and find it here, in memory the processor holds
// close, instead of in the table and the document. A place only ever holds a
// value with its first corner, so a value found equal here is the one the
// table would find.
class RecentValues {
public:
    struct Place {
        Value value{};
        uint32_t corner1 = 0;  // the first corner plus one; 0 when empty
        uint32_t entry = 0;    // the corner's entry number, where the user keeps it
    };
    static constexpr size_t kMostPlaces = size_t{1} << 13;

    // Empty, with room for a group of this many corners.
    void Start(size_t corners) {
        size_t n = 64;
        while (n < corners && n < kMostPlaces) n *= 2;
        places_.assign(n, Place());
    }
    Place& At(uint64_t hash) { return places_[(hash >> 32) & (places_.size() - 1)]; }
    const Place& At(uint64_t hash) const { return places_[(hash >> 32) & (places_.size() - 1)]; }
    static void Note(Place& p, const Value& v, size_t corner, uint32_t entry) {
        p.value = v;
        p.corner1 = static_cast<uint32_t>(corner + 1);
        p.entry = entry;
    }
    // The first corner noted for a value equal to v, or -1.
    static int64_t Match(const Place& p, const Value& v) {
        return p.corner1 != 0 && Same(p.value, v) ? static_cast<int64_t>(p.corner1) - 1 : -1;
    }

private:
    std::vector<Place> places_;
};

}  // namespace objvalues
