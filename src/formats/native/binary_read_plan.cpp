// Planning of the binary reader: each section's frame found from the heads
// alone where the file is as written, and around damage where it is not,
// and what the reader does with the section; the "[UTF8]" section is read
// while planning, ahead of the sections whose strings it holds.
#include <cstddef>
#include <cstdint>

#include "formats/byte_io.h"
#include "formats/native/binary_frames.h"
#include "formats/native/binary_reader.h"
#include "formats/native_strings.h"

namespace binaryread {

void BinaryReader::Before::Take(const SectionPlan& plan) {
    afterText = false;
    if (plan.action == SectionPlan::kStrings) {
        stringsFound = true;
        if (place == kTextPlace) place = kStringsPlace;
    } else if (plan.action == SectionPlan::kTrusted || plan.action == SectionPlan::kRead) {
        place = PlaceOfKind(plan.frame.kind);
        afterText = place == kTextPlace;
    } else if ((plan.action == SectionPlan::kPassUnfit || plan.action == SectionPlan::kPassUnknown) &&
               plan.passedPlace >= 0) {
        // The section in its place, not read: what follows it is found as
        // after it (the strings section after the texts).
        place = plan.passedPlace;
        afterText = place == kTextPlace;
    }
}

// Only the heads are read, and a section's content where its head is damaged;
// the pass ends once past the place of the strings section.
void BinaryReader::ReadStringsAhead() {
    ahead_ = true;
    finder_.StartPass();
    Before before;
    for (size_t at = kHeaderBytes; at < fileEnd_ && before.place <= kTextPlace && !before.stringsFound;) {
        const SectionPlan plan = PlanAt(at, before);
        if (plan.action == SectionPlan::kStop || plan.action == SectionPlan::kCut) break;
        before.Take(plan);
        at = plan.frame.end;
    }
    ahead_ = false;
}

SectionPlan BinaryReader::PlanAt(size_t at, const Before& b) {
    const int before = b.place;
    SectionPlan plan;
    plan.frame.at = plan.frame.end = at;
    const SectionHead head = finder_.HeadAt(at);
    if (fileEnd_ - at < 6) {
        plan.ranOut = true;  // the file ends inside a section's head
        return plan;
    }
    const int exact = head.tagRead ? SectionPlace(head.tag) : -1;
    int next = before + 1;
    if (next == kStringsPlace) next = kSettingsPlace;  // the strings section is found its own way
    if (PlanStrings(at, head, exact, before, next, b.afterText, b.stringsFound, plan)) return plan;
    if (exact == next && finder_.Trusted(at, head, plan.frame)) {
        plan.action = SectionPlan::kTrusted;
        return plan;
    }
    if (PlanByPlace(at, head, exact, before, next, plan)) return plan;
    // Passed over where its length leads (or a byte either side of it).
    const size_t end = finder_.EndByLength(at, head.length);
    if (end != 0) {
        plan.action = head.tagRead && KnownTag(head.tag) ? SectionPlan::kPassUnfit : SectionPlan::kPassUnknown;
        plan.frame.end = end;
        // It stands in the place of the section a writer puts there, unless
        // that section follows it whole (it is then one more).
        if (next < kSectionCount && (exact == next || !finder_.GenuineAt(end, next))) plan.passedPlace = next;
        return plan;
    }
    // A section the file ends in: its tag (or the one a writer puts there,
    // one byte off) and a length that runs past the file's end, with no
    // section's head after it (else its length is damaged, not the file cut).
    const bool pastEnd = head.length > 0 && static_cast<size_t>(head.length) > fileEnd_ - at;
    const int place = exact >= 0 && exact != kStringsPlace ? exact : next;
    const size_t after = place < kSectionCount ? finder_.TagAfter(at, SectionKind(place), true) : 0;
    const size_t nextHead = finder_.NextSection(at + 1, false);
    if (pastEnd && after != 0 && nextHead == 0) {
        plan.action = SectionPlan::kCut;
        plan.frame = {SectionKind(place), at, after, fileEnd_, fileEnd_,
                      static_cast<uint8_t>(exact == place ? 0 : kTagDamaged)};
        return plan;
    }
    // A tag whose bytes the file does not hold is a cut too.
    char length[2];
    int16_t n = -1;
    if (in_.PeekAt(at + 4, length, 2)) n = byteio::LoadLe<int16_t>(length);
    plan.ranOut = !head.tagRead && n >= 0 && static_cast<size_t>(n) <= kMaxBinaryString;
    // A head that frames nothing (its tag and length both damaged, or its
    // content bytes lost or added beyond what a frame is found around) is
    // passed over up to the next section found by its head.
    if (!plan.ranOut && nextHead != 0) {
        plan.action = SectionPlan::kPassUnfit;
        plan.frame.end = nextHead;
        if (next < kSectionCount) plan.passedPlace = next;
    }
    return plan;
}

// The "[UTF8]" section stands right after the texts: by its own tag, by a
// tag one byte from it, or, under a name not known, by entries whose checks
// hold. One of its own tag elsewhere names no record: each entry is said.
bool BinaryReader::PlanStrings(size_t at, const SectionHead& head, int exact, int before, int next, bool afterText,
                               bool stringsFound, SectionPlan& plan) {
    const bool own = exact == kStringsPlace;
    // Right after the texts, a tag of a name not known, or of a section that
    // stands earlier in the file, may be the strings section's, damaged.
    const bool other = exact < 0 || (exact < kTextPlace && exact <= before);
    if (!stringsFound && before == kTextPlace &&
        (own || (afterText && other && finder_.TagAfter(at, BlockKind::kSettings, true) == 0)) &&
        finder_.Strings(at, head, plan.frame)) {
        plan.action = SectionPlan::kStrings;
        if (ahead_) {
            ReadStrings(plan.frame, true);
            stringsHeadDamaged_ = (plan.frame.notes & kTagDamaged) != 0;
            stringsAt_ = at;
        }
        return true;
    }
    if (!own || !head.sound) return false;
    // Elsewhere, what it holds may be the section in its place under a
    // damaged tag.
    if (PlanByPlace(at, head, exact, before, next, plan)) return true;
    if (!finder_.StringsByLength(at, head, plan.frame)) return false;
    // Out of its place each of its entries is said, and its end is not.
    plan.frame.notes = 0;
    plan.action = SectionPlan::kStrings;
    if (!ahead_) ReadStrings(plan.frame, false);
    return true;
}

void BinaryReader::ReadStrings(const Frame& frame, bool inPlace) {
    in_.SetLimit(fileEnd_);
    in_.Seek(frame.payload);
    in_.SetLimit(frame.contentEnd);
    sink_.Utf8().ReadSection(in_, frame.contentEnd, inPlace);
}

// Read as the section a writer puts in this place (by its tag's neighbours,
// or, for a known tag of another section, by what it holds), or as the
// known section its tag names. The place's own reading is refused when a
// whole section of that place (or an earlier one) follows it: it is then no
// damaged copy of that section but a section of another name.
bool BinaryReader::PlanByPlace(size_t at, const SectionHead& head, int exact, int before, int next,
                               SectionPlan& plan) {
    struct Candidate {
        int place;
        bool stored;    // the tag as stored, rather than one byte off the place's own
        bool asItself;  // the section its own tag names
    };
    Candidate candidates[4];
    size_t n = 0;
    const int named = exact == kStringsPlace ? -1 : exact;
    const bool inOrder = next < kSectionCount;
    if (named >= 0 && named != next) {
        if (named > before) candidates[n++] = {named, true, true};
        if (inOrder) {
            candidates[n++] = {next, false, false};
            candidates[n++] = {next, true, false};
        }
        if (named <= before) candidates[n++] = {named, true, true};
    } else if (inOrder) {
        candidates[n++] = {next, false, false};
        if (head.tagRead && KnownTag(head.tag) && head.tag != kSectionOrder[next])
            candidates[n++] = {next, true, false};
    }
    for (size_t i = 0; i < n; ++i) {
        const Candidate& c = candidates[i];
        Frame frame;
        if (!finder_.Section(at, SectionKind(c.place), c.stored, head, frame)) continue;
        if (!c.asItself && finder_.GenuineAt(frame.end, c.place)) continue;
        plan.action = SectionPlan::kRead;
        plan.frame = frame;
        return true;
    }
    return false;
}

}  // namespace binaryread
