// The "[UTF8]" section of a binary model, read ahead of the records it names,
// so that each text is laid out once with its whole strings and each name is
// whole from the start. An entry gives a record its whole string only when it
// is that record's own: its check holds (in a section that has checks), its
// bytes are UTF-8, and the record's Latin STRING is the one a writer gives
// for them. Every entry that cannot be used is counted, so the reader says
// so, and its record keeps the Latin form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/byte_io.h"

// Where a "[UTF8]" section whose payload (its count) starts at payload ends
// when its entries, rather than its length, are followed: the byte after the
// "[END]" STRING that follows its last entry, or 0 when they lead to none
// before limit. someCheckHolds tells whether a check entry holds for the
// entry before it (a writer's check, which damage or chance hardly gives).
size_t Utf8SectionEndByShape(const ByteReader& in, size_t payload, size_t limit, bool& someCheckHolds);

class Utf8Entries {
public:
    // Reads the entries of a section whose payload (after the tag) runs from
    // the reader's position to payloadEnd, the section's "[END]" excluded.
    // A section that does not stand where a writer puts it (after "[TEXT]",
    // once) gives no string: each of its entries is counted as unusable.
    void ReadSection(ByteReader& in, size_t payloadEnd, bool inPlace);

    // The whole string of a record's field: kind and index name the record
    // (its place among the texts or name rows of this read), latin is the
    // Latin STRING it was read with. False when there is no entry for it, or
    // when none of its entries can be used (each is then counted). Of several
    // entries for one record the first usable one is taken; the others count.
    bool Take(uint8_t kind, size_t index, std::string_view latin, std::string& whole);
    // Entries that named no record of a read that went to its end.
    void CountUnused();

    bool Empty() const { return entries_.empty(); }
    // Entries that could not be used, and the byte where the first of them
    // stands in the file.
    long Unusable() const { return unusable_; }
    size_t FirstUnusableAt() const { return firstUnusableAt_; }

private:
    struct Entry {
        uint8_t kind;
        int32_t index;
        size_t at;  // where the entry starts in the file
        std::string bytes;
        bool checked = false;  // a check entry followed it
        bool checkHolds = false;
        bool used = false;
        size_t next = SIZE_MAX;  // the next entry for the same record, if any
    };
    static uint64_t Key(uint8_t kind, uint32_t index) { return (uint64_t{kind} << 32) | index; }
    void Unusable(size_t at);
    // One entry as read; false when its lengths leave the section.
    bool ReadEntry(ByteReader& in, Entry& entry);
    void Add(Entry& entry, bool inPlace, bool withinCount);

    std::vector<Entry> entries_;
    // The first and the last entry for each record (kind and index); the
    // ones between follow the first.
    std::unordered_map<uint64_t, std::pair<size_t, size_t>> byRecord_;
    size_t lastString_ = SIZE_MAX;  // the usable string entry a check entry may follow
    bool afterEntry_ = false;       // the entry before was not a check entry
    bool hasChecks_ = false;        // the section is one that checks its entries
    bool needChecks_ = false;       // its entries do not fill it: only checked ones are taken
    long unusable_ = 0;
    size_t firstUnusableAt_ = 0;
};
