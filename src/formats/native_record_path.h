// Internal: where each record of a binary section of fixed-size records
// (lines, triangles) stands when bytes were lost or added among them. Each
// record stands a byte before its place, at it, or a byte after it (the
// bytes lost or added before it in the section); a record a byte fell in is
// broken, and the records after it stand a byte further on one side. Of the
// ways to place the records, those that leave the fewest records unread are
// taken; a record is read when every one of them reads it the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Shifts -1, 0 and 1 by their bit in the masks below.
inline uint8_t ShiftBit(int shift) { return static_cast<uint8_t>(1u << (shift + 1)); }

class RecordPath {
public:
    // What may become of one record: read where it stands at a shift, found
    // unsound there, or broken by a byte gained (the records after it a byte
    // later) or lost (a byte earlier), from a shift.
    enum Label : uint16_t {
        kReadBefore = 1 << 0, kReadAt = 1 << 1, kReadAfter = 1 << 2,
        kUnsoundBefore = 1 << 3, kUnsoundAt = 1 << 4, kUnsoundAfter = 1 << 5,
        kGainedBefore = 1 << 6, kGainedAt = 1 << 7,  // from shift -1 to 0, from 0 to 1
        kLostAt = 1 << 8, kLostAfter = 1 << 9,       // from 0 to -1, from 1 to 0
    };
    static constexpr uint16_t kReadAny = kReadBefore | kReadAt | kReadAfter;
    static constexpr uint16_t kGainedAny = kGainedBefore | kGainedAt;
    static constexpr uint16_t kUnsoundAny = kUnsoundBefore | kUnsoundAt | kUnsoundAfter;
    static constexpr uint16_t kBreaks = kGainedAny | kLostAt | kLostAfter;

    // sound[i]: the shifts (ShiftBit) at which record i reads sound; gained[i]:
    // those from which it holds one byte more than a record and deleting one
    // of them gives a sound record (one, or several where it cannot be told
    // which byte was gained). starts: the shifts the first record
    // may stand at; end: where the records after the last would stand (the
    // section's bytes less its records'). Each record gets the labels that lie
    // on some way of least cost (a record not sound where it stands, or
    // broken, costs most; one whole again without a byte it gained, less).
    // False when no way leads to end.
    bool Plan(const std::vector<uint8_t>& sound, const std::vector<uint8_t>& gained, uint8_t starts, int end);
    // The labels of each record on the ways of least cost.
    const std::vector<uint16_t>& Labels() const { return labels_; }
    // Some way of least cost breaks a record: bytes were lost or added.
    bool Broken() const { return broken_; }

private:
    std::vector<int32_t> cost_;  // least cost of the records before i, by the shift record i stands at
    std::vector<uint16_t> labels_;
    bool broken_ = false;
};

// Each label's shift, and the shift the next record stands at after it.
inline int LabelShift(uint16_t label) {
    switch (label) {
        case RecordPath::kReadBefore:
        case RecordPath::kUnsoundBefore:
        case RecordPath::kGainedBefore: return -1;
        case RecordPath::kReadAfter:
        case RecordPath::kUnsoundAfter:
        case RecordPath::kLostAfter: return 1;
        default: return 0;
    }
}
