// Internal: where each section of a binary model file, and each part of the
// group and settings sections, begins and ends. A writer's file is taken as
// its lengths give it; where a byte of a tag, a length or an "[END]" is
// changed, lost or doubled, the frame is found from what stands around it
// instead: a tag one byte from the one a writer puts there, a length one byte
// either side of where it leads, or the content itself (a count and its
// records, then "[END]" and the next section's head). A frame is taken only
// when its content fits its kind exactly, so no record is ever read from
// bytes that were not that record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/byte_io.h"
#include "formats/native/tags.h"

// What a frame holds: the sections by their place in the writers' order,
// then the parts of the group and settings sections.
enum class BlockKind : uint8_t {
    kTextures, kGroup, kLines, kTriangles, kText, kStrings, kSettings,
    kSize, kNames, kIds, kOffset,
    kNone
};
inline BlockKind SectionKind(int place) { return static_cast<BlockKind>(place); }
inline int PlaceOfKind(BlockKind kind) { return kind < BlockKind::kSize ? static_cast<int>(kind) : -1; }
std::string_view TagOfKind(BlockKind kind);

// What a frame found damaged.
enum FrameNote : uint8_t {
    kTagDamaged = 1,     // its tag is not the one its kind has (a byte of it, or another tag whole)
    kLengthDamaged = 2,  // its length does not lead to its end
    kEndDamaged = 4,     // its closing "[END]" is not as written
    kUnchecked = 8,      // a part as written whose content does not fit its frame
    kAmbiguous = 16,     // a part whose content may start at either of two bytes: not read
    kShifted = 32,       // records of a fixed size one byte short or long before a whole "[END]"
    kEdgeDamaged = 64,   // a part whose content ends a byte from a whole next head: it may have lost or gained it
};

struct Frame {
    BlockKind kind = BlockKind::kNone;
    size_t at = 0;          // its first byte
    size_t payload = 0;     // its count, or its first part
    size_t contentEnd = 0;  // where its records end (a section's "[END]" STRING starts there)
    size_t end = 0;         // the first byte after it
    uint8_t notes = 0;
};

// A section's head as stored: its length L, and its tag when the tag's
// length is one a writer gives and its bytes are there.
struct SectionHead {
    int32_t length = 0;
    bool tagRead = false;
    std::string tag;
    // L leads past the tag and stays within the file.
    bool sound = false;
};

// One part a walk met: a part of a known kind (kUnchecked when its content
// does not fit the frame its tag and length give it), or one passed over
// (kind kNone; notes says kTagDamaged when its tag is a known one whose
// content fits no kind, nothing when it is a name not known).
using PartVisit = void (*)(void* context, const Frame& part);

struct PartWalk {
    size_t contentEnd = 0;  // where the section's "[END]" starts; 0 when the parts lead to none
    int ownParts = 0;       // parts of the section's own kinds met
    int unfitParts = 0;     // parts under a known tag whose content fits no kind, passed over
    size_t failedAt = 0;    // where the part that could not be framed starts
    int failedIndex = 0;    // the part the writer puts there, by its place in the section's order
};

struct PartChoice;

class FrameFinder {
public:
    FrameFinder(ByteReader& in, size_t fileEnd);

    size_t FileEnd() const { return fileEnd_; }
    SectionHead HeadAt(size_t at) const;
    // A section's head starts there (one of a name not known too), or the
    // file ends there; strictly, one whose length leads to another head or
    // to the file's end. Unless strict, also a head in any form one damaged
    // byte leaves of a writer's.
    bool NextSectionAt(size_t at, bool strict = false) const;
    // How a next section's head stands there: 0 as a writer gives it (its
    // length leading to another head, or the file's end), 1 a head as
    // written whose length leads elsewhere (that section is damaged too), 2
    // a head in a form one damaged byte leaves, -1 none.
    int NextHeadQuality(size_t at) const;
    // The section that starts there as its writer gave it: its tag exact, its
    // length leading to its exact "[END]" and to the next section's head.
    bool Trusted(size_t at, const SectionHead& head, Frame& frame) const;
    // The section that starts there read as kind: by the tag's neighbours one
    // byte away (or by the tag as stored, for a known tag of another kind),
    // then by its length, a byte either side of it, or its content.
    bool Section(size_t at, BlockKind kind, bool storedTag, const SectionHead& head, Frame& frame);
    // The "[UTF8]" section there: by its tag's neighbours and its length, or
    // by its entries (followed once a read); a section of another name only
    // when a check of its entries holds.
    bool Strings(size_t at, const SectionHead& head, Frame& frame);
    // A sound head of the "[UTF8]" tag read by its length, as it stands, when
    // that leads to the next section or to its own whole "[END]" (an end not
    // closed by one is noted damaged).
    bool StringsByLength(size_t at, const SectionHead& head, Frame& frame) const;
    // Where the tag STRING of kind ends in the head of a section (or of a
    // part) that starts there, as written or one byte off; 0 when it does not
    // stand there.
    size_t TagAfter(size_t at, BlockKind kind, bool section) const;
    // A writer's section of a place no later than maxPlace stands there, whole.
    bool GenuineAt(size_t at, int maxPlace);
    // The first byte from `from` on where the head of a section of a known
    // tag stands (its length, damaged or not, before it); whole: the section
    // stands as a writer gives it (its length leading to its "[END]" and the
    // next head). 0 when none does.
    size_t NextSection(size_t from, bool whole) const;
    // Where a section that starts there ends when its length (or a byte either
    // side of it) leads to the next section's head; 0 when it does not.
    size_t EndByLength(size_t at, int32_t length) const;
    // Where count records of perRecord strings each (between bytes between
    // a record's strings) from `from` on end, within bound; a negative count
    // walks records until bound. 0 when a string does not fit. Counted
    // against the walk allowance.
    size_t WalkStrings(size_t from, int32_t count, int perRecord, size_t between, size_t bound);
    // Where count text records from `from` on end, within bound (a negative
    // count walks them until bound); 0 when a string does not fit.
    size_t WalkTexts(size_t from, int32_t count, size_t bound);
    // Where the content of kind that starts at payload ends, within bound; 0
    // when it does not fit there.
    size_t Walk(BlockKind kind, size_t payload, size_t bound);
    // The parts of a group or settings section from payload on, each handed
    // to visit once framed. With a known bound the parts end exactly there;
    // otherwise at the section's "[END]" (as written or one byte off).
    PartWalk Parts(BlockKind section, size_t payload, size_t bound, bool knownBound, PartVisit visit = nullptr,
                   void* context = nullptr);
    // Each pass over the sections finds the same frames: it starts with the
    // whole allowance of walk steps, which only the finding of frames takes
    // (reading walks the frames found, each once).
    void StartPass() {
        walkSteps_ = 2 * static_cast<long long>(fileEnd_) + 65536;
        entriesWalked_ = false;
    }
    void Reading(bool reading) { reading_ = reading; }
    // The "[END]" STRING stands at that byte exactly, or is n bytes one edit
    // from it.
    bool EndStringAt(size_t at) const;
    bool EndNear(size_t at, size_t n) const;

private:
    bool FindPart(size_t q, BlockKind section, int index, size_t bound, bool knownBound, Frame& part);
    bool PassedPart(size_t q, BlockKind section, size_t bound, bool knownBound, Frame& skipped);
    void TryPart(size_t q, BlockKind kind, size_t after, bool tagExact, size_t bound, bool knownBound,
                 PartChoice& choice);
    // What starts there after a part: 0 a part's tag or the section's "[END]"
    // as written (or the known bound is there), 1 one a byte off a writer's,
    // -1 nothing a part may be followed by.
    int NextPartQuality(size_t at, size_t bound, bool knownBound) const;
    bool NextPartAt(size_t at, size_t bound, bool knownBound, bool strict) const {
        const int quality = NextPartQuality(at, bound, knownBound);
        return quality == 0 || (!strict && quality == 1);
    }
    bool StoredTagAt(size_t at, size_t bound) const;
    bool PlainHeadAt(size_t at, int32_t& length) const;
    bool PartTagAt(size_t at, size_t bound) const;
    // The bytes from `from` to `to` hold the whole tag STRING of a part a
    // writer puts after a part of kind.
    bool HoldsLaterPartTag(BlockKind kind, size_t from, size_t to) const;
    bool EndLikeAt(size_t at) const;
    // The content of kind that ends at contentEnd is closed by an "[END]"
    // that ends at e: as written, or one byte off.
    bool ClosedBy(BlockKind kind, size_t contentEnd, size_t e) const;
    // The byte at contentEnd, between content of kind and a whole STRING (a
    // tag, or "[END]") right after it, is no byte of that content: the
    // STRING's own first byte doubled, or one such content never ends with.
    // Else the content may have gained it, and what it reads is not what was
    // written.
    bool StrayByteBefore(BlockKind kind, size_t contentEnd) const;
    // A part whose content ends at e, before a head one byte off a writer's,
    // did not run a byte into a whole head, nor stop a byte short of one
    // with a byte of its own: else the damage may be its content's, not the
    // head's.
    bool PartEdgeSound(BlockKind kind, size_t e, size_t bound, bool knownBound) const;
    // Records short or long of whole ones from payload to contentEnd, off
    // bytes off, are those of a section of lines or triangles: their count
    // is theirs give or take the bytes, or a record at either end reads
    // plain where it may stand (what no other content does a byte off).
    bool RecordsAt(BlockKind kind, size_t payload, size_t contentEnd, long long off) const;
    bool SectionEndsAt(BlockKind kind, size_t payload, size_t e, size_t& contentEnd, bool mayShift,
                       bool& shifted);
    bool CountAt(size_t at, size_t bound, int32_t& n) const;
    bool Peek(size_t at, char* to, size_t n) const;

    ByteReader& in_;
    const size_t fileEnd_;
    // Steps of record walks left to this read: a file of many damaged
    // sections is walked a few times over at most, never once per section.
    long long walkSteps_;
    bool reading_ = false;
    bool entriesWalked_ = false;  // a "[UTF8]" section was followed entry by entry
};
