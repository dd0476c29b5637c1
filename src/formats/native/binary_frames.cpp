// Finding the frames of a binary model's sections and parts, as written or
// around one damaged byte of a tag, a length or an "[END]".
#include "formats/native/binary_frames.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "formats/native/record_check.h"
#include "formats/native_format.h"
#include "formats/native_strings.h"
#include "formats/native_utf8_entries.h"

namespace {

constexpr std::string_view kKindTags[] = {"[TEXTURES]", "[GROUP]", "[LINES]", "[TRIANGLES]", "[TEXT]", "[UTF8]",
                                          "[SETTINGS]", "[SIZE]",  "[NAMES]", "[ID]",        kOffsetTag};
constexpr BlockKind kGroupOrder[] = {BlockKind::kSize, BlockKind::kNames, BlockKind::kIds};
constexpr BlockKind kSettingsOrder[] = {BlockKind::kOffset};

struct PartOrder {
    const BlockKind* kinds;
    int size;
    int IndexOf(BlockKind kind) const {
        for (int i = 0; i < size; ++i)
            if (kinds[i] == kind) return i;
        return -1;
    }
};
PartOrder OrderOf(BlockKind section) {
    if (section == BlockKind::kGroup) return {kGroupOrder, 3};
    return {kSettingsOrder, 1};
}

// Bytes of a text record between its two STRINGs: insertion point, three
// bytes, angle, height, colour and group id.
constexpr size_t kTextRecordMiddle = 24 + 3 + 8 + 8 + 24 + 4;
// Enough of a head for a tag STRING one byte longer than the longest tag,
// after a length that gained a byte.
constexpr size_t kHeadBytes = 32;
constexpr size_t kLongestTagString = 2 + 15;

// Where a tag STRING may stand in the head of a section or part.
struct TagFit {
    size_t after;      // from the frame's start to the first byte after the tag STRING
    int shift;         // bytes the head lost (-1) or gained (+1) against a writer's
    bool exact;        // the tag STRING is the writer's
    bool lengthMoved;  // a section's length lost or gained the byte: its value is not the writer's
};
constexpr size_t kMostFits = 6;

size_t TagString(std::string_view tag, char* s) {
    byteio::StoreLe<int16_t>(s, static_cast<int16_t>(tag.size()));
    std::memcpy(s + 2, tag.data(), tag.size());
    return 2 + tag.size();
}

// Every place of the head bytes (have of them; the tag STRING stands at
// nominal in a writer's file) where the STRING of tag stands as written or
// one byte from it, the writer's place first. A section's tag may also
// stand a byte before or after its place when its length lost or gained one.
size_t TagFits(const char* bytes, size_t have, size_t nominal, std::string_view tag, bool section, TagFit* out) {
    char s[kLongestTagString];
    const size_t m = TagString(tag, s);
    const std::string_view want(s, m);
    size_t n = 0;
    const auto add = [&](size_t after, int shift, bool exact, bool moved) {
        for (size_t i = 0; i < n; ++i)
            if (out[i].after == after) return;
        out[n++] = {after, shift, exact, moved};
    };
    const auto equalAt = [&](size_t from) { return have >= from + m && std::memcmp(bytes + from, s, m) == 0; };
    if (equalAt(nominal)) add(nominal + m, 0, true, false);
    if (section && equalAt(nominal - 1)) add(nominal - 1 + m, -1, true, true);
    if (section && equalAt(nominal + 1)) add(nominal + 1 + m, 1, true, true);
    for (const size_t k : {m, m - 1, m + 1}) {
        if (have >= nominal + k && WithinOneEdit(std::string_view(bytes + nominal, k), want))
            add(nominal + k, static_cast<int>(k) - static_cast<int>(m), false, false);
    }
    return n;
}

// A position a signed offset away, when it stays within [from, to].
bool Offset(size_t base, long long by, size_t from, size_t to, size_t& out) {
    const long long v = static_cast<long long>(base) + by;
    if (v < static_cast<long long>(from) || v > static_cast<long long>(to)) return false;
    out = static_cast<size_t>(v);
    return true;
}

// Restores the reader's place and window after a walk through it.
class ReaderPlace {
public:
    ReaderPlace(ByteReader& in, size_t fileEnd) : in_(in), fileEnd_(fileEnd), pos_(in.Pos()), limit_(in.Limit()) {
        in_.SetLimit(fileEnd_);
    }
    ~ReaderPlace() {
        in_.SetLimit(fileEnd_);
        in_.Seek(pos_);
        in_.SetLimit(limit_);
    }
    ReaderPlace(const ReaderPlace&) = delete;
    ReaderPlace& operator=(const ReaderPlace&) = delete;
    // The STRING at `at` ends before bound: where it ends, 0 when it does not.
    size_t StringEnd(size_t at, size_t bound) {
        int16_t n;
        if (at > bound || bound - at < 2 || !in_.Seek(at) || !in_.I16(n)) return 0;
        if (n < 0 || static_cast<size_t>(n) > kMaxBinaryString || static_cast<size_t>(n) > bound - at - 2) return 0;
        return at + 2 + static_cast<size_t>(n);
    }

private:
    ByteReader& in_;
    size_t fileEnd_, pos_, limit_;
};

}  // namespace

std::string_view TagOfKind(BlockKind kind) {
    return kind < BlockKind::kNone ? kKindTags[static_cast<int>(kind)] : std::string_view();
}

FrameFinder::FrameFinder(ByteReader& in, size_t fileEnd)
    : in_(in), fileEnd_(fileEnd) {
    StartPass();
}

bool FrameFinder::Peek(size_t at, char* to, size_t n) const {
    return at <= fileEnd_ && n <= fileEnd_ - at && in_.PeekAt(at, to, n);
}

SectionHead FrameFinder::HeadAt(size_t at) const {
    SectionHead head;
    char bytes[6];
    if (at > fileEnd_ || fileEnd_ - at < sizeof bytes || !Peek(at, bytes, sizeof bytes)) return head;
    head.length = byteio::LoadLe<int32_t>(bytes);
    const auto n = byteio::LoadLe<int16_t>(bytes + 4);
    if (n < 0 || static_cast<size_t>(n) > kMaxBinaryString || static_cast<size_t>(n) > fileEnd_ - at - 6) return head;
    head.tag.resize(static_cast<size_t>(n));
    head.tagRead = Peek(at + 6, head.tag.data(), head.tag.size());
    head.sound = head.tagRead && head.length >= 6 + n && static_cast<size_t>(head.length) <= fileEnd_ - at;
    return head;
}

// A section's head as a writer gives it, or one of a name not known: a tag
// that starts like one, inside a length that holds it.
bool FrameFinder::PlainHeadAt(size_t at, int32_t& length) const {
    char bytes[7];
    if (at > fileEnd_ || fileEnd_ - at < sizeof bytes || !Peek(at, bytes, sizeof bytes)) return false;
    length = byteio::LoadLe<int32_t>(bytes);
    const auto n = byteio::LoadLe<int16_t>(bytes + 4);
    return n > 0 && static_cast<size_t>(n) <= kMaxBinaryString && static_cast<size_t>(n) <= fileEnd_ - at - 6 &&
           bytes[6] == '[' && length >= 6 + n;
}

int FrameFinder::NextHeadQuality(size_t at) const {
    if (at == fileEnd_) return 0;
    if (at > fileEnd_) return -1;
    int32_t length;
    if (PlainHeadAt(at, length)) {
        // Strictly, its length leads to another such head or to the file's
        // end too: bytes a byte off a head seldom look so twice.
        int32_t next;
        const size_t rest = fileEnd_ - at;
        if (static_cast<size_t>(length) == rest ||
            (static_cast<size_t>(length) < rest && PlainHeadAt(at + static_cast<size_t>(length), next)))
            return 0;
        return 1;
    }
    char bytes[kHeadBytes];
    const size_t have = std::min(kHeadBytes, fileEnd_ - at);
    if (!Peek(at, bytes, have)) return -1;
    TagFit fits[kMostFits];
    for (const std::string_view tag : kSectionOrder)
        if (TagFits(bytes, have, 4, tag, true, fits) > 0) return 2;
    return -1;
}

bool FrameFinder::NextSectionAt(size_t at, bool strict) const {
    const int quality = NextHeadQuality(at);
    return quality == 0 || (!strict && quality > 0);
}

bool FrameFinder::EndStringAt(size_t at) const {
    char bytes[kSectionEndString.size()];
    return Peek(at, bytes, sizeof bytes) && std::string_view(bytes, sizeof bytes) == kSectionEndString;
}

bool FrameFinder::EndNear(size_t at, size_t n) const {
    char bytes[8];
    return n >= 6 && n <= 8 && Peek(at, bytes, n) && WithinOneEdit(std::string_view(bytes, n), kSectionEndString);
}

bool FrameFinder::EndLikeAt(size_t at) const {
    for (const size_t n : {size_t{7}, size_t{6}, size_t{8}})
        if (EndNear(at, n)) return true;
    return false;
}

bool FrameFinder::Trusted(size_t at, const SectionHead& head, Frame& frame) const {
    if (!head.sound || SectionPlace(head.tag) < 0) return false;
    const size_t end = at + static_cast<size_t>(head.length);
    const size_t payload = at + 6 + head.tag.size();
    if (end - payload < kSectionEndString.size() || !EndStringAt(end - kSectionEndString.size()) ||
        !NextSectionAt(end))
        return false;
    frame = {SectionKind(SectionPlace(head.tag)), at, payload, end - kSectionEndString.size(), end, 0};
    return true;
}

// A head as a writer gives it a byte either side is taken before one a byte
// off where the length leads: a section whose content lost or gained a byte
// ends a byte from where its length leads, right before a whole head; so is
// a head as written whose own length leads elsewhere (that section is
// damaged too). A head itself damaged is taken only where the length leads.
size_t FrameFinder::EndByLength(size_t at, int32_t length) const {
    if (length < 0) return 0;
    size_t e;
    for (const int quality : {0, 1})
        for (const int d : {0, -1, 1})
            if (Offset(at, static_cast<long long>(length) + d, at + 6, fileEnd_, e) && NextHeadQuality(e) == quality)
                return e;
    if (Offset(at, length, at + 6, fileEnd_, e) && NextSectionAt(e)) return e;
    return 0;
}

bool FrameFinder::CountAt(size_t at, size_t bound, int32_t& n) const {
    char bytes[4];
    if (at > bound || bound - at < 4 || !Peek(at, bytes, 4)) return false;
    n = byteio::LoadLe<int32_t>(bytes);
    return n >= 0;
}

size_t FrameFinder::WalkStrings(size_t from, int32_t count, int perRecord, size_t between, size_t bound) {
    ReaderPlace place(in_, fileEnd_);
    size_t q = from;
    for (int64_t i = 0; count < 0 ? q < bound : i < count; ++i) {
        for (int s = 0; s < perRecord; ++s) {
            if (!reading_ && --walkSteps_ < 0) return 0;
            q = place.StringEnd(q, bound);
            if (q == 0) return 0;
            if (s + 1 < perRecord) {
                if (bound - q < between) return 0;
                q += between;
            }
        }
    }
    return q;
}

size_t FrameFinder::WalkTexts(size_t from, int32_t count, size_t bound) {
    return WalkStrings(from, count, 2, kTextRecordMiddle, bound);
}

size_t FrameFinder::Walk(BlockKind kind, size_t payload, size_t bound) {
    int32_t n = 0;
    const auto fixed = [&](size_t bytes) -> size_t {
        if (!CountAt(payload, bound, n)) return 0;
        const uint64_t end = uint64_t{payload} + 4 + uint64_t{static_cast<uint32_t>(n)} * bytes;
        return end <= bound ? static_cast<size_t>(end) : 0;
    };
    switch (kind) {
        case BlockKind::kLines: return fixed(kLineRecord);
        case BlockKind::kTriangles: return fixed(kTriangleRecord);
        case BlockKind::kIds: return fixed(8);
        case BlockKind::kSize: return fixed(24);
        case BlockKind::kOffset: return payload <= bound && bound - payload >= 24 ? payload + 24 : 0;
        case BlockKind::kTextures: return CountAt(payload, bound, n) ? WalkStrings(payload + 4, n, 1, 0, bound) : 0;
        case BlockKind::kNames: return CountAt(payload, bound, n) ? WalkStrings(payload + 4, n, 2, 0, bound) : 0;
        case BlockKind::kText: return CountAt(payload, bound, n) ? WalkTexts(payload + 4, n, bound) : 0;
        case BlockKind::kGroup:
        case BlockKind::kSettings: {
            // Its parts are its own: parts passed over alone fit any section
            // of parts.
            const PartWalk walk = Parts(kind, payload, bound, false);
            return walk.ownParts > 0 && walk.unfitParts == 0 ? walk.contentEnd : 0;
        }
        default: return 0;
    }
}

// An "[END]" one byte off closes the content; a whole one does only right
// after it. The content that runs a byte into a whole "[END]" lost a byte of
// its own, so what it reads there is not what was written. A byte between
// the content and a whole "[END]" is the "[END]"'s when it is that STRING's
// own first byte doubled, or, after a section that ends in a string (a
// texture's file name, a text's font name), a byte no such name ends with;
// else it may as well have been added inside the last record. The parts of
// the group and settings sections each end where their lengths say (one
// whose start cannot be told, not read, may end a byte either side).
bool FrameFinder::ClosedBy(BlockKind kind, size_t contentEnd, size_t e) const {
    const size_t n = e - contentEnd;
    if (!EndNear(contentEnd, n)) return false;
    if (n == kSectionEndString.size() || !EndStringAt(e - kSectionEndString.size()) || kind == BlockKind::kGroup ||
        kind == BlockKind::kSettings)
        return true;
    return n > kSectionEndString.size() && StrayByteBefore(kind, contentEnd);
}

bool FrameFinder::StrayByteBefore(BlockKind kind, size_t contentEnd) const {
    char bytes[3];
    if (contentEnd == 0 || !Peek(contentEnd - 1, bytes, 3)) return false;
    const auto before = static_cast<uint8_t>(bytes[0]), x = static_cast<uint8_t>(bytes[1]);
    if (bytes[1] == bytes[2]) return true;
    switch (kind) {
        case BlockKind::kTextures:
        case BlockKind::kText:
        case BlockKind::kNames: return x < 0x20 || x == 0x7F || (x >= 0x80 && before < 0x80);
        // The top byte of a count or an id is 0 in every model.
        case BlockKind::kSize:
        case BlockKind::kIds: return x != 0;
        default: return false;
    }
}

bool FrameFinder::PartEdgeSound(BlockKind kind, size_t e, size_t bound, bool knownBound) const {
    const auto whole = [&](size_t at) { return StoredTagAt(at, bound) || (!knownBound && EndStringAt(at)); };
    if (e > 0 && whole(e - 1)) return false;
    return !whole(e + 1) || StrayByteBefore(kind, e);
}

namespace {

// Bytes that records of a size leave beyond whole ones, as the fewest lost
// (negative) or gained.
long long RecordsOff(size_t bytes, size_t record) {
    const size_t left = bytes % record;
    return left <= record / 2 ? static_cast<long long>(left) : static_cast<long long>(left) - static_cast<long long>(record);
}

}  // namespace

// The content of kind from payload on ends where the "[END]" that closes
// the section at e starts. Records of a fixed size before a whole "[END]"
// that are one byte short or long of whole records lost or gained a byte
// among them: the frame is the section's all the same (shifted), and what
// it holds is read from both ends.
bool FrameFinder::SectionEndsAt(BlockKind kind, size_t payload, size_t e, size_t& contentEnd, bool mayShift,
                                bool& shifted) {
    shifted = false;
    contentEnd = Walk(kind, payload, e);
    if (contentEnd != 0 && ClosedBy(kind, contentEnd, e)) return true;
    const size_t record = kind == BlockKind::kLines ? kLineRecord : kind == BlockKind::kTriangles ? kTriangleRecord : 0;
    if (!mayShift || record == 0) return false;
    // Before a whole "[END]", or one a byte off (bytes lost or added among
    // the records and another in the "[END]"): of these, the one that leaves
    // the records the fewest bytes off.
    long long fewest = kMostNetShift + 1;
    for (const size_t end : {size_t{7}, size_t{6}, size_t{8}}) {
        if (e - payload < 4 + end || !EndNear(e - end, end)) continue;
        const long long off = RecordsOff(e - end - payload - 4, record);
        if (off == 0 || std::llabs(off) >= fewest || !RecordsAt(kind, payload, e - end, off)) continue;
        fewest = std::llabs(off);
        contentEnd = e - end;
        shifted = true;
    }
    return shifted;
}

bool FrameFinder::RecordsAt(BlockKind kind, size_t payload, size_t contentEnd, long long off) const {
    const size_t record = kind == BlockKind::kLines ? kLineRecord : kTriangleRecord;
    const long long bytes = static_cast<long long>(contentEnd - payload) - 4;
    int32_t count;
    if (CountAt(payload, contentEnd, count) && std::llabs(bytes - count * static_cast<long long>(record)) <= kMostNetShift)
        return true;
    // The first two records where the section's start puts them (a byte
    // either side, as the count may have lost or gained it), the last two
    // where its end does.
    const long long n = (bytes - off) / static_cast<long long>(record);
    RecordContext anyFile;
    char bytesAt[kTriangleRecord];
    const auto plainAt = [&](long long i, long long shift) {
        const long long at = static_cast<long long>(payload) + 4 + i * static_cast<long long>(record) + shift;
        if (i < 0 || i >= n || at < 0 || !Peek(static_cast<size_t>(at), bytesAt, record)) return false;
        return kind == BlockKind::kLines ? PlainLines(bytesAt, 1, anyFile) : PlainTriangles(bytesAt, 1, anyFile);
    };
    for (const long long shift : {-1LL, 0LL, 1LL})
        if (plainAt(0, shift) || plainAt(1, shift) || plainAt(n - 1, off + shift) || plainAt(n - 2, off + shift))
            return true;
    return false;
}

bool FrameFinder::Section(size_t at, BlockKind kind, bool storedTag, const SectionHead& head, Frame& frame) {
    char bytes[kHeadBytes];
    const size_t have = std::min(kHeadBytes, fileEnd_ - at);
    if (have < 6 || !Peek(at, bytes, have)) return false;
    TagFit fits[kMostFits];
    size_t count = 0;
    if (!storedTag) count = TagFits(bytes, have, 4, TagOfKind(kind), true, fits);
    else if (head.tagRead) fits[count++] = {6 + head.tag.size(), 0, head.tag == TagOfKind(kind), false};
    const int32_t length = head.length;
    // Of the frames the head allows, the one that takes the fewest damages
    // for granted: a tag, a length, an "[END]" or records a byte off each
    // count two, and so does a next head in a form one damaged byte leaves; a
    // head as written whose own length leads elsewhere counts one (the damage
    // is that section's, but bytes look so by chance more often). Of frames
    // that take as many, one that ends before a head as a writer gives it,
    // then the first found.
    int bestCost = INT_MAX;
    const auto offer = [&](const TagFit& fit, size_t payload, size_t e, size_t contentEnd, bool shifted, int next) {
        const long long endBytes = static_cast<long long>(e - contentEnd);
        // A section whose records lost or gained a byte keeps its own
        // length: its end is a byte from where the length leads.
        long long written = static_cast<long long>(length) + fit.shift + endBytes - 7;
        Frame f{kind, at, payload, contentEnd, e, 0};
        if (shifted) {
            f.notes |= kShifted;
            written += RecordsOff(contentEnd - payload - 4, kind == BlockKind::kLines ? kLineRecord : kTriangleRecord);
        }
        if (!fit.exact) f.notes |= kTagDamaged;
        if (fit.lengthMoved || static_cast<long long>(e - at) != written) f.notes |= kLengthDamaged;
        if (endBytes != 7 || !EndStringAt(contentEnd)) f.notes |= kEndDamaged;
        const int damages = ((f.notes & kTagDamaged) ? 1 : 0) + ((f.notes & kLengthDamaged) ? 1 : 0) +
                            ((f.notes & kEndDamaged) ? 1 : 0) + (shifted ? 1 : 0);
        const int cost = 2 * (2 * damages + next) + (next == 0 ? 0 : 1);
        if (cost < bestCost) {
            bestCost = cost;
            frame = f;
        }
    };
    for (size_t i = 0; i < count; ++i) {
        const TagFit& fit = fits[i];
        const size_t payload = at + fit.after;
        if (payload > fileEnd_) continue;
        // Only the section's own tag, or one a byte off it, frames records
        // read from both ends.
        const bool mayShift = !storedTag || fit.exact;
        const int tagDamages = fit.exact ? 0 : 1;
        // Where its length leads, or a byte either side of it.
        size_t contentEnd = 0, e = 0;
        bool shifted = false;
        // Records short or long of whole ones end as many bytes from where
        // the length leads, one more with an "[END]" a byte off.
        const bool records = kind == BlockKind::kLines || kind == BlockKind::kTriangles;
        int tries[4 + 2 * (kMostNetShift + 1)] = {fit.shift, 0, -1, 1};
        size_t triesMade = 4;
        for (int d = 2; records && d <= kMostNetShift + 1; ++d) {
            tries[triesMade++] = -d;
            tries[triesMade++] = d;
        }
        for (size_t t = 0; t < triesMade; ++t) {
            const int d = tries[t];
            if (std::find(tries, tries + t, d) != tries + t) continue;
            if (length <= 0 || !Offset(at, static_cast<long long>(length) + d, payload, fileEnd_, e)) continue;
            const int next = NextHeadQuality(e);
            if (next < 0 || 2 * (2 * tagDamages + next) + (next == 0 ? 0 : 1) >= bestCost) continue;
            if (SectionEndsAt(kind, payload, e, contentEnd, mayShift, shifted))
                offer(fit, payload, e, contentEnd, shifted, next);
        }
        // Where its content leads.
        if (4 * tagDamages >= bestCost) continue;
        contentEnd = Walk(kind, payload, fileEnd_);
        if (contentEnd == 0) continue;
        for (const size_t n : {size_t{7}, size_t{6}, size_t{8}}) {
            if (fileEnd_ - contentEnd < n || !ClosedBy(kind, contentEnd, contentEnd + n)) continue;
            const int next = NextHeadQuality(contentEnd + n);
            if (next >= 0) offer(fit, payload, contentEnd + n, contentEnd, false, next);
        }
    }
    if (bestCost < INT_MAX) return true;
    // The next head damaged beyond a byte (its tag and its length): a section
    // whose length leads to its whole "[END]" right after content that fills
    // it exactly is the section as written.
    for (size_t i = 0; i < count; ++i) {
        const TagFit& fit = fits[i];
        const size_t payload = at + fit.after;
        const size_t end = kSectionEndString.size();
        size_t e = 0;
        if (fit.shift == 0 && length > 0 && Offset(at, length, payload + end, fileEnd_, e) &&
            EndStringAt(e - end) && Walk(kind, payload, e - end) == e - end) {
            frame = {kind, at, payload, e - end, e, static_cast<uint8_t>(fit.exact ? 0 : kTagDamaged)};
            return true;
        }
    }
    return false;
}

bool FrameFinder::Strings(size_t at, const SectionHead& head, Frame& frame) {
    char bytes[kHeadBytes];
    const size_t have = std::min(kHeadBytes, fileEnd_ - at);
    if (have < 6 || !Peek(at, bytes, have)) return false;
    const std::string_view own(kUtf8StringsTag);
    const bool exact = head.sound && head.tag == own;
    TagFit fits[kMostFits];
    const size_t count = TagFits(bytes, have, 4, own, true, fits);
    const auto take = [&](size_t payload, size_t contentEnd, size_t e, bool damaged) {
        frame = {BlockKind::kStrings, at, payload, contentEnd, e, static_cast<uint8_t>(damaged ? kTagDamaged : 0)};
        if (e - contentEnd != kSectionEndString.size() || !EndStringAt(contentEnd)) frame.notes |= kEndDamaged;
        return true;
    };
    for (const bool strict : {true, false}) {
        for (size_t i = 0; i < count; ++i) {
            const TagFit& fit = fits[i];
            const size_t payload = at + fit.after;
            size_t e;
            for (const int d : {fit.shift, 0, -1, 1}) {
                if (head.length <= 0 ||
                    !Offset(at, static_cast<long long>(head.length) + d, payload + 4 + 6, fileEnd_, e) ||
                    !NextSectionAt(e, strict))
                    continue;
                const bool asWritten = exact && d == 0;
                for (const size_t n : {size_t{7}, size_t{6}, size_t{8}})
                    if (EndNear(e - n, n)) return take(payload, e - n, e, !asWritten);
            }
        }
    }
    // The entries lead to the section's "[END]", and the next section's head
    // follows it; a tag of another name must hold a check that holds.
    if (!std::exchange(entriesWalked_, true)) {
        const size_t payload = count > 0 ? at + fits[0].after : at + 6 + own.size();
        bool checkHolds = false;
        const size_t byShape = Utf8SectionEndByShape(in_, payload, fileEnd_, checkHolds);
        if (byShape != 0 && NextSectionAt(byShape) && (count > 0 || checkHolds))
            return take(payload, byShape - kSectionEndString.size(), byShape, true);
    }
    return exact && StringsByLength(at, head, frame);
}

// A whole "[END]" at the end closes the section even when the content before
// it is too short for a count: the count is what is missing, not the
// "[END]".
bool FrameFinder::StringsByLength(size_t at, const SectionHead& head, Frame& frame) const {
    const size_t n = kSectionEndString.size();
    const size_t payload = at + 6 + head.tag.size();
    const size_t e = at + static_cast<size_t>(head.length);
    if (!NextSectionAt(e) && !EndStringAt(e - n)) return false;
    const bool closed = e - payload >= n && EndStringAt(e - n);
    frame = {BlockKind::kStrings, at, payload, closed ? e - n : e, e, static_cast<uint8_t>(closed ? 0 : kEndDamaged)};
    return true;
}

size_t FrameFinder::TagAfter(size_t at, BlockKind kind, bool section) const {
    char bytes[kHeadBytes];
    if (at >= fileEnd_) return 0;
    const size_t have = std::min(kHeadBytes, fileEnd_ - at);
    TagFit fits[kMostFits];
    if (!Peek(at, bytes, have) || TagFits(bytes, have, section ? 4 : 0, TagOfKind(kind), section, fits) == 0) return 0;
    return at + fits[0].after;
}

bool FrameFinder::GenuineAt(size_t at, int maxPlace) {
    const SectionHead head = HeadAt(at);
    const int place = head.tagRead ? SectionPlace(head.tag) : -1;
    Frame frame;
    if (place < 0 || place > maxPlace || !Trusted(at, head, frame)) return false;
    if (frame.kind == BlockKind::kStrings) return true;
    size_t contentEnd;
    bool shifted;
    return SectionEndsAt(frame.kind, frame.payload, frame.end, contentEnd, false, shifted) &&
           contentEnd == frame.contentEnd;
}

// Read in pieces, each byte about once: a head is looked at only where a
// known section's tag STRING stands, its length bytes before its "[".
size_t FrameFinder::NextSection(size_t from, bool whole) const {
    constexpr size_t kPiece = size_t{1} << 16;
    std::string piece(kPiece + 6 + kLongestTagString, '\0');
    for (size_t start = from; start < fileEnd_; start += kPiece) {
        const size_t n = std::min(piece.size(), fileEnd_ - start);
        if (!Peek(start, piece.data(), n)) return 0;
        for (size_t i = 6; i < n && i < kPiece + 6; ++i) {
            const void* found = std::memchr(piece.data() + i, '[', std::min(n, kPiece + 6) - i);
            if (found == nullptr) break;
            i = static_cast<size_t>(static_cast<const char*>(found) - piece.data());
            const auto length = static_cast<size_t>(byteio::LoadLe<uint16_t>(piece.data() + i - 2));
            if (length > n - i || SectionPlace(std::string_view(piece.data() + i, length)) < 0) continue;
            const size_t at = start + i - 6;
            const SectionHead head = HeadAt(at);
            Frame frame;
            if (!whole || Trusted(at, head, frame)) return at;
        }
    }
    return 0;
}

bool FrameFinder::StoredTagAt(size_t at, size_t bound) const {
    char bytes[kHeadBytes];
    if (at >= bound) return false;
    const size_t have = std::min(kHeadBytes, bound - at);
    if (have < 4 || !Peek(at, bytes, have)) return false;
    const auto n = byteio::LoadLe<int16_t>(bytes);
    return n >= 2 && static_cast<size_t>(n) + 2 <= have && bytes[2] == '[' && bytes[1 + n] == ']';
}

bool FrameFinder::PartTagAt(size_t at, size_t bound) const {
    if (StoredTagAt(at, bound)) return true;
    char bytes[kHeadBytes];
    if (at >= bound) return false;
    const size_t have = std::min(kHeadBytes, bound - at);
    if (have < 4 || !Peek(at, bytes, have)) return false;
    TagFit fits[kMostFits];
    for (const BlockKind kind : {BlockKind::kSize, BlockKind::kNames, BlockKind::kIds, BlockKind::kOffset})
        if (TagFits(bytes, have, 0, TagOfKind(kind), false, fits) > 0) return true;
    return false;
}

// How many damages a part's frame takes for granted: its tag, its length and
// what follows it, each as written or a byte off. Of the frames a part's head
// allows, the one of fewest damages is the part's; two of as few that put its
// content at different bytes leave it unknown where the content starts.
struct PartChoice {
    Frame best;
    int score = 4;
    bool tie = false;
    void Offer(const Frame& frame, int frameScore) {
        if (frameScore < score) {
            best = frame;
            score = frameScore;
            tie = false;
        } else if (frameScore == score && frame.payload != best.payload) {
            tie = true;
        }
    }
};

int FrameFinder::NextPartQuality(size_t at, size_t bound, bool knownBound) const {
    if (knownBound && at == bound) return 0;
    if (StoredTagAt(at, bound) || (!knownBound && EndStringAt(at))) return 0;
    if (PartTagAt(at, bound) || (!knownBound && EndLikeAt(at))) return 1;
    return -1;
}

// A part's tag, then its length L2 counted from L2's first byte, then its
// content: L2 may have lost or gained a byte (its content then starts a byte
// early or late), or lead a byte either side of its end.
void FrameFinder::TryPart(size_t q, BlockKind kind, size_t after, bool tagExact, size_t bound, bool knownBound,
                          PartChoice& choice) {
    const size_t l = q + after;
    char bytes[4];
    if (l > bound || bound - l < 4 || !Peek(l, bytes, 4)) return;
    const auto length = byteio::LoadLe<int32_t>(bytes);
    const auto offer = [&](size_t p, size_t e, bool lengthDamaged) {
        const int next = NextPartQuality(e, bound, knownBound);
        if (next < 0) return;
        // Found around damage, a part holds no whole tag of a part a writer
        // puts after it: it would take that part's content for its own.
        if ((!tagExact || lengthDamaged) && HoldsLaterPartTag(kind, p, e)) return;
        Frame part{kind, q, p, e, e, 0};
        if (next == 1 && !PartEdgeSound(kind, e, bound, knownBound)) part.notes |= kEdgeDamaged;
        if (!tagExact) part.notes |= kTagDamaged;
        if (lengthDamaged) part.notes |= kLengthDamaged;
        choice.Offer(part, (tagExact ? 0 : 1) + (lengthDamaged ? 1 : 0) + next);
    };
    for (const size_t off : {size_t{4}, size_t{3}, size_t{5}}) {
        const size_t p = l + off;
        if (p > bound) continue;
        size_t e;
        for (const int d : {0, -1, 1}) {
            if (length >= 0 && Offset(l, static_cast<long long>(length) + d, p, bound, e) && Walk(kind, p, e) == e)
                offer(p, e, off != 4 || d != 0);
            if (choice.score == 0) return;
        }
        e = Walk(kind, p, bound);
        if (e > q) offer(p, e, off != 4 || e != l + static_cast<size_t>(length));
        if (choice.score == 0) return;
    }
}

bool FrameFinder::HoldsLaterPartTag(BlockKind kind, size_t from, size_t to) const {
    char later[2][kLongestTagString];
    size_t sizes[2], n = 0;
    if (kind == BlockKind::kSize) sizes[n] = TagString(TagOfKind(BlockKind::kNames), later[n]), ++n;
    if (kind == BlockKind::kSize || kind == BlockKind::kNames)
        sizes[n] = TagString(TagOfKind(BlockKind::kIds), later[n]), ++n;
    if (n == 0) return false;
    // In pieces that overlap by a tag, each byte read about once.
    constexpr size_t kPiece = size_t{1} << 16;
    std::string piece(kPiece + kLongestTagString, '\0');
    for (size_t start = from; start < to; start += kPiece) {
        const size_t have = std::min(piece.size(), to - start);
        if (!Peek(start, piece.data(), have)) return false;
        const std::string_view bytes(piece.data(), have);
        for (size_t t = 0; t < n; ++t)
            if (bytes.find(std::string_view(later[t], sizes[t])) != std::string_view::npos) return true;
    }
    return false;
}

// The part the writer puts at index of the section's order, by its tag's
// neighbours, or read as its own kind when its tag is another part's; a known
// tag of another kind is read as the part in place when its content fits.
bool FrameFinder::FindPart(size_t q, BlockKind section, int index, size_t bound, bool knownBound, Frame& part) {
    const PartOrder order = OrderOf(section);
    char bytes[kHeadBytes];
    const size_t have = std::min(kHeadBytes, bound - q);
    if (have < 2 || !Peek(q, bytes, have)) return false;
    const auto n = byteio::LoadLe<int16_t>(bytes);
    const bool storedRead = n >= 0 && static_cast<size_t>(n) + 2 <= have;
    const std::string_view stored = storedRead ? std::string_view(bytes + 2, static_cast<size_t>(n)) : std::string_view();
    int t = -1;
    for (int i = 0; storedRead && i < order.size; ++i)
        if (stored == TagOfKind(order.kinds[i])) t = i;
    const bool storedKnown = storedRead && KnownTag(stored) && stored != kEndTag;
    PartChoice choice;
    const auto own = [&](int i) {
        TagFit fits[kMostFits];
        const size_t count = TagFits(bytes, have, 0, TagOfKind(order.kinds[i]), false, fits);
        for (size_t f = 0; f < count && choice.score > 0; ++f)
            TryPart(q, order.kinds[i], fits[f].after, fits[f].exact, bound, knownBound, choice);
    };
    const auto asStored = [&](int i) {
        if (choice.score > 0)
            TryPart(q, order.kinds[i], 2 + stored.size(), stored == TagOfKind(order.kinds[i]), bound, knownBound,
                    choice);
    };
    // A part of another kind's tag is read as that kind when it follows the
    // part in place (which is then missing), else as the part in place first.
    const auto found = [&choice, &part] {
        if (choice.score > 3) return false;
        part = choice.best;
        if (choice.tie) part.notes |= kAmbiguous;
        return true;
    };
    if (t >= 0 && t != index) {
        if (t > index) asStored(t);
        if (choice.score <= 1) return found();
        if (index < order.size) {
            own(index);
            asStored(index);
        }
        if (t < index) asStored(t);
        return found();
    }
    if (index >= order.size) return false;
    own(index);
    if (storedKnown && stored != TagOfKind(order.kinds[index])) asStored(index);
    return found();
}

// A part of a name not known, or one whose content fits no kind, passed
// over where its length (or a byte either side of it) leads to what may
// follow a part. A part of a known kind (its tag as written) whose content
// does not fit that frame is read while its records are there, its count
// not trusted.
bool FrameFinder::PassedPart(size_t q, BlockKind section, size_t bound, bool knownBound, Frame& skipped) {
    char bytes[2];
    if (!Peek(q, bytes, 2)) return false;
    const auto n = byteio::LoadLe<int16_t>(bytes);
    if (n < 0 || static_cast<size_t>(n) > kMaxBinaryString || bound - q < 6 + static_cast<size_t>(n)) return false;
    const size_t l = q + 2 + static_cast<size_t>(n);
    std::string tag(static_cast<size_t>(n), '\0');
    char length[4];
    if (!Peek(q + 2, tag.data(), tag.size()) || !Peek(l, length, 4)) return false;
    size_t e = 0;
    bool passed = false;
    for (int i = 0; i < 6 && !passed; ++i) {
        const int d = i % 3 == 0 ? 0 : i % 3 == 1 ? -1 : 1;
        passed = Offset(l, static_cast<long long>(byteio::LoadLe<int32_t>(length)) + d, l + 4, bound, e) &&
                 NextPartAt(e, bound, knownBound, i < 3);
    }
    if (!passed) return false;
    skipped = {BlockKind::kNone, q, l + 4, e, e, static_cast<uint8_t>(KnownTag(tag) ? kTagDamaged : 0)};
    const PartOrder order = OrderOf(section);
    for (int i = 0; i < order.size; ++i) {
        if (tag == TagOfKind(order.kinds[i])) {
            skipped.kind = order.kinds[i];
            skipped.notes = kUnchecked;
        }
    }
    return true;
}

PartWalk FrameFinder::Parts(BlockKind section, size_t payload, size_t bound, bool knownBound, PartVisit visit,
                            void* context) {
    const PartOrder order = OrderOf(section);
    PartWalk walk;
    size_t q = payload;
    int index = 0;
    for (;;) {
        if (knownBound ? q == bound : EndStringAt(q)) {
            walk.contentEnd = q;
            return walk;
        }
        if (q >= bound) break;
        Frame part;
        if (FindPart(q, section, index, bound, knownBound, part)) {
            ++walk.ownParts;
            if (visit) visit(context, part);
            index = order.IndexOf(part.kind) + 1;
            q = part.end;
            continue;
        }
        if (!knownBound && EndLikeAt(q)) {
            walk.contentEnd = q;
            return walk;
        }
        Frame skipped;
        if (!PassedPart(q, section, bound, knownBound, skipped)) break;
        if (skipped.kind != BlockKind::kNone) index = order.IndexOf(skipped.kind) + 1;
        if (skipped.kind != BlockKind::kNone) ++walk.ownParts;
        else if (skipped.notes & kTagDamaged) ++walk.unfitParts;
        if (visit) visit(context, skipped);
        q = skipped.end;
    }
    walk.failedAt = q;
    walk.failedIndex = index;
    return walk;
}
