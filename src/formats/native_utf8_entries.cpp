// Reading the "[UTF8]" section's entries and handing each to its record.
#include "formats/native_utf8_entries.h"

#include <algorithm>
#include <utility>

#include "formats/native_strings.h"
#include "formats/text_decode.h"

namespace {

bool IsStringKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(Utf8StringKind::kText) &&
           kind <= static_cast<uint8_t>(Utf8StringKind::kDescription);
}

constexpr auto kCheckKind = static_cast<uint8_t>(Utf8StringKind::kCheck);

}  // namespace

namespace {

// The CRC-32 of the bytes [from, to) of the input, read in pieces.
bool Crc32Of(const ByteReader& in, size_t from, size_t to, uint32_t& crc) {
    char piece[4096];
    crc = 0;
    while (from < to) {
        const size_t n = std::min(sizeof piece, to - from);
        if (!in.PeekAt(from, piece, n)) return false;
        crc = Crc32(std::string_view(piece, n), crc);
        from += n;
    }
    return true;
}

}  // namespace

// A string entry's check is the CRC-32 of the entry as stored, head and bytes.
size_t Utf8SectionEndByShape(const ByteReader& in, size_t payload, size_t limit, bool& someCheckHolds) {
    someCheckHolds = false;
    if (limit < payload || limit - payload < 4) return 0;
    uint32_t stringCheck = 0;
    bool afterString = false;
    for (size_t at = payload + 4;;) {
        char head[kUtf8EntryHead];
        if (limit - at >= kSectionEndString.size() && in.PeekAt(at, head, kSectionEndString.size()) &&
            std::string_view(head, kSectionEndString.size()) == kSectionEndString)
            return at + kSectionEndString.size();
        if (limit - at < sizeof head || !in.PeekAt(at, head, sizeof head)) return 0;
        const auto length = byteio::LoadLe<int32_t>(head + 5);
        const size_t bytes = at + sizeof head;
        if (length < 0 || static_cast<size_t>(length) > limit - bytes) return 0;
        const size_t next = bytes + static_cast<size_t>(length);
        if (static_cast<uint8_t>(head[0]) == kCheckKind) {
            char check[kUtf8CheckBytes];
            someCheckHolds = someCheckHolds || (afterString && static_cast<size_t>(length) == kUtf8CheckBytes &&
                                                in.PeekAt(bytes, check, sizeof check) &&
                                                byteio::LoadLe<uint32_t>(check) == stringCheck);
            afterString = false;
        } else {
            afterString = Crc32Of(in, at, next, stringCheck);
        }
        at = next;
    }
}

void Utf8Entries::Unusable(size_t at) {
    firstUnusableAt_ = unusable_ == 0 ? at : std::min(firstUnusableAt_, at);
    ++unusable_;
}

bool Utf8Entries::ReadEntry(ByteReader& in, Entry& entry) {
    entry.at = in.Pos();
    int32_t length;
    if (!in.U8(entry.kind) || !in.I32(entry.index) || !in.I32(length) || length < 0 ||
        static_cast<size_t>(length) > in.Left())
        return false;
    entry.bytes.clear();
    entry.bytes.reserve(static_cast<size_t>(length));
    while (entry.bytes.size() < static_cast<size_t>(length)) {
        std::string_view piece;
        const size_t n = std::min(static_cast<size_t>(length) - entry.bytes.size(), ByteReader::kWindowBytes);
        if (!in.Raw(n, piece)) return false;
        entry.bytes.append(piece.data(), piece.size());
    }
    return true;
}

// The entries are read whatever their count says, up to the section's end: a
// count that lost its value (0, say) must not hide the entries after it.
void Utf8Entries::ReadSection(ByteReader& in, size_t payloadEnd, bool inPlace) {
    const size_t countAt = in.Pos();
    int32_t count;
    if (!in.I32(count) || count < 0) {
        Unusable(countAt);
        return;
    }
    int64_t read = 0;
    Entry entry;
    while (in.Pos() < payloadEnd) {
        if (!ReadEntry(in, entry)) {
            Unusable(entry.at);  // what follows cannot be told apart
            // Entries that do not fill their section lost or gained bytes:
            // one before the damage reads whole by its own length but may
            // hold it, so only a check that holds tells it is its record's.
            needChecks_ = true;
            return;
        }
        Add(entry, inPlace, ++read <= count);
    }
    if (read < count) Unusable(in.Pos());  // entries the count promised are missing
}

// A check entry belongs to the entry just before it (its check covers that
// entry's index, so a changed index shows there); a damaged entry and its
// check are counted once, with the entry.
void Utf8Entries::Add(Entry& entry, bool inPlace, bool withinCount) {
    const bool usable = inPlace && withinCount;
    const bool followsItsEntry = afterEntry_;
    afterEntry_ = entry.kind != kCheckKind;
    if (entry.kind == kCheckKind) {
        hasChecks_ = hasChecks_ || usable;
        if (!followsItsEntry) return Unusable(entry.at);
        if (lastString_ < entries_.size() && entry.bytes.size() == kUtf8CheckBytes) {
            Entry& string = entries_[lastString_];
            string.checked = true;
            string.checkHolds = byteio::LoadLe<uint32_t>(entry.bytes.data()) ==
                                Utf8EntryCheck(string.kind, string.index, string.bytes);
        }
        lastString_ = SIZE_MAX;
        return;
    }
    lastString_ = SIZE_MAX;
    if (!usable || !IsStringKind(entry.kind) || entry.index < 0) return Unusable(entry.at);
    const uint64_t key = Key(entry.kind, static_cast<uint32_t>(entry.index));
    const size_t at = entries_.size();
    const auto [ends, first] = byRecord_.try_emplace(key, at, at);
    if (!first) entries_[std::exchange(ends->second.second, at)].next = at;
    lastString_ = at;
    entries_.push_back(std::move(entry));
    entry = Entry();
}

bool Utf8Entries::Take(uint8_t kind, size_t index, std::string_view latin, std::string& whole) {
    if (index > INT32_MAX) return false;
    const auto found = byRecord_.find(Key(kind, static_cast<uint32_t>(index)));
    if (found == byRecord_.end()) return false;
    bool taken = false;
    for (size_t i = found->second.first; i != SIZE_MAX; i = entries_[i].next) {
        Entry& entry = entries_[i];
        if (entry.used) continue;
        entry.used = true;
        // In a section with checks, or one its entries do not fill, an entry
        // without a check that holds is not its record's own; without checks
        // (a file of an earlier build), the Latin STRING is all there is to
        // go by.
        const bool own = (!hasChecks_ && !needChecks_) || (entry.checked && entry.checkHolds);
        if (taken || !own || !IsValidUtf8(entry.bytes) || LatinStringOf(entry.bytes) != latin) {
            Unusable(entry.at);
            continue;
        }
        whole = entry.bytes;
        taken = true;
    }
    return taken;
}

void Utf8Entries::CountUnused() {
    for (Entry& entry : entries_)
        if (!entry.used) {
            entry.used = true;
            Unusable(entry.at);
        }
}
