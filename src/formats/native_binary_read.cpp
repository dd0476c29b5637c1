// Reader of the binary encoding: length-prefixed sections and parts, each
// bounded by its frame. The frames are found first, from the heads alone
// where the file is as written (FrameFinder), so a damaged tag, length or
// "[END]" costs at most what its own section holds. No count is trusted:
// records are read while they are there, so a damaged count or a file cut
// short keeps every complete record before the damage.
#include "formats/native_binary_read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/byte_io.h"
#include "formats/native_binary_frames.h"
#include "formats/native_record_path.h"
#include "formats/native_strings.h"

namespace {

constexpr size_t kHeaderBytes = 19;

enum class FieldKind : uint8_t;

// What the reader does with the section that starts at frame.at.
struct SectionPlan {
    enum Action : uint8_t {
        kTrusted,      // as written: read within its frame, its count checked against its records
        kRead,         // found around damage: its content fits its frame exactly
        kCut,          // the file ends inside it: read while its records are there
        kStrings,      // the "[UTF8]" section, read while planning
        kPassUnknown,  // a name not known (or a tag that cannot be read), passed over by its length
        kPassUnfit,    // a known tag whose content fits no kind, passed over by its length
        kStop,         // nothing leads past it
    };
    Action action = kStop;
    Frame frame;
    bool ranOut = false;  // kStop: the file ends inside its head
    // Passed over: the place of the writers' order it stands in, or -1 when
    // it is a section more.
    int passedPlace = -1;
};

class BinaryReader {
public:
    BinaryReader(ByteReader& in, NativeSink& sink)
        : in_(in), sink_(sink), fileEnd_(in.Limit()), finder_(in, in.Limit()) {}

    // Finds the frames of the sections up to the "[UTF8]" section and reads
    // its entries where it stands, so that names and texts take their whole
    // strings as they are read and each text is laid out once.
    void ReadStringsAhead();
    // Finds each section's frame again, the same way, and reads it. False
    // when reading stopped at damage or where the file ends.
    bool Sections();
    // True when the file ended before the settings section that every writer
    // puts last: it was cut short at a section's end (or right after its header).
    bool EndedEarly() const { return !sawSettings_; }
    // After a false Sections: whether reading stopped because the file ends
    // there (a cut), and the byte where the count, record or section that
    // could not be read starts.
    bool RanOut() const { return ranOut_; }
    size_t StoppedAt() const { return item_; }
    size_t FileEnd() const { return fileEnd_; }
    void Report(NativeReadResult& result) const;

private:
    // What the sections before one tell of it: the place of the last read in
    // the writers' order, whether it was the texts', whether the strings
    // section was found.
    struct Before {
        int place = -1;
        bool afterText = false, stringsFound = false;
        void Take(const SectionPlan& plan);
    };
    SectionPlan PlanAt(size_t at, const Before& before);
    bool PlanStrings(size_t at, const SectionHead& head, int exact, int before, int next, bool afterText,
                     bool stringsFound, SectionPlan& plan);
    bool PlanByPlace(size_t at, const SectionHead& head, int exact, int before, int next, SectionPlan& plan);
    void ReadStrings(const Frame& frame, bool inPlace);
    void Note(const Frame& frame);

    // n more bytes are there; when they are not in a section the file cuts
    // short, the file was cut there.
    bool Fits(size_t n) {
        if (n <= in_.Left()) return true;
        ranOut_ = cutting_;
        return false;
    }
    bool I8(int8_t& v) { return Fits(1) && in_.I8(v); }
    bool I32(int32_t& v) { return Fits(4) && in_.I32(v); }
    bool F64(double& v) { return Fits(8) && in_.F64(v); }
    bool Point(Point3& p) { return Fits(24) && in_.F64(p.x) && in_.F64(p.y) && in_.F64(p.z); }
    const char* Take(size_t n) { return Fits(n) ? in_.Take(n) : nullptr; }
    // Copies the bytes out: a streamed input reuses its window.
    bool String(std::string& out);
    // A section's count: what follows is read while it is there and the
    // count lasts. False when the count itself cannot be read; a section
    // whose frame holds other than its count's records is said.
    bool Count(int32_t& n);
    void Disagrees() { countMismatches_.Add(countAt_); }
    // Reads a planned section within its frame; false where reading stops.
    bool Read(const SectionPlan& plan);
    bool ReadFrame(const SectionPlan& plan);
    bool Textures();
    bool Records(const Frame& frame);
    bool Texts(const Frame& frame);
    bool WrittenText(const Point3& insertion, double angle, double height, const Point3& colour, int32_t groupId);
    // A line or triangle record, decoded where it stands, into the document;
    // sound: found so, so every number of it is finite.
    void TakeLine(const char* p, bool sound);
    void TakeTriangle(const char* p, bool sound);
    // The records of a line or triangle section from index first to n,
    // placed around bytes lost or gained among them; end: where the records
    // after the last would stand (the frame's bytes less its records').
    void RecordsAround(const Frame& frame, long first, long n, bool startFree, int end);
    // A record holds what a writer gives: values of a size models hold,
    // colours from 0 to 1, a snap flag of 0 or 1, a texture of the file and a
    // group of its size rows (when those were read). inPlace: it stands
    // where a writer put it, whose snap flags and textures may be any it
    // kept (a file's texture out of the list reads as none).
    bool SoundRecord(BlockKind kind, const char* p, bool inPlace);
    bool QuickSound(BlockKind kind, const char* p);
    // Every record of the block passes QuickSound, told in one pass without
    // a branch; false may also mean only that some record is not plain, and
    // QuickSound then looks at each.
    template <size_t kRecord>
    bool SoundBlock(const char* block, int32_t k) const;
    // Takes the sound records of a frame as written from the first on, each
    // once the one after it is found sound. Returns the index of the first
    // one not sound (records when every one is), the one before it not
    // taken; -1 when the bytes could not be had.
    template <size_t kRecord>
    int32_t TakeSound(int32_t records);
    // What a writer may give where it stands: finite values not within
    // 2^-1000 of 0 (but 0 itself), colours of a size models hold, and a group
    // of the size rows.
    bool WrittenRecord(BlockKind kind, const char* p);
    static bool FiniteRecord(BlockKind kind, const char* p);
    // A record (the byte before it, its bytes and the byte after it) that a
    // byte lost and another added inside it left partly a byte off.
    bool ShiftedInside(BlockKind kind, const char* w);
    bool SoundField(FieldKind kind, const char* p);
    bool KnownGroup(int32_t id) { return id == 0 || !sizeRowsRead_ || id == lastKnownGroup_ || AmongSizeRows(id); }
    bool AmongSizeRows(int32_t id);
    // The group or settings section's parts, each read as the walk finds it.
    bool Parts(const SectionPlan& plan);
    static void VisitPart(void* self, const Frame& part);
    bool WholePart(const Frame& part);
    void ReadPart(const Frame& part);
    // asWritten: the part's frame is as its writer gave it.
    bool SizeRows(bool asWritten);
    bool Names();
    bool Links();
    // asWritten: in a section and a part as their writer gave them.
    bool Offset(bool asWritten);
    // Where the parts of a section the file cuts short could not be framed:
    // the part a writer puts there, read while it is there.
    bool CutPart(size_t at, BlockKind section, int index);

    ByteReader& in_;
    NativeSink& sink_;
    const size_t fileEnd_;
    FrameFinder finder_;
    bool ahead_ = false;  // the pass that reads the strings section ahead
    bool partsAsWritten_ = false;  // the parts being read are of a section as written
    bool sawSettings_ = false;
    bool ranOut_ = false;
    bool cutting_ = false;        // reading the section the file ends in
    size_t item_ = kHeaderBytes;  // where the thing being read starts
    size_t countAt_ = 0;          // where the count of the section being read starts
    long lineTotal_ = -1, triangleTotal_ = -1;
    long linesKept_ = 0, trianglesKept_ = 0;
    // Line records met, and those among them that are the snap lines of a
    // group (the text encoding's total leaves these out); the groups' snap
    // lines as the size rows count them.
    long lineRecords_ = 0, groupSnapRecords_ = 0;
    long long sizeSnapLines_ = -1;
    bool stringsHeadDamaged_ = false;
    size_t stringsAt_ = 0;
    // What a record read around a lost or gained byte is checked against:
    // the file's textures (-1 before they are read) and the ids of the last
    // size rows that fill a part as written exactly, sorted (none read: any
    // group is known).
    long texturesInFile_ = -1;
    bool sizeRowsRead_ = false;
    std::vector<int32_t> groupIds_;
    int32_t lastKnownGroup_ = 0;  // the last id found among them
    DamageTally unknownSections_, damagedTags_, damagedPartTags_, damagedEnds_, damagedLengths_, unfitSections_,
        countMismatches_, shiftedSections_, damagedTexts_;
};

bool BinaryReader::String(std::string& out) {
    int16_t n;
    std::string_view bytes;
    if (!(Fits(2) && in_.I16(n) && n >= 0 && static_cast<size_t>(n) <= kMaxBinaryString &&
          Fits(static_cast<size_t>(n)) && in_.Raw(static_cast<size_t>(n), bytes)))
        return false;
    out.assign(bytes.data(), bytes.size());
    return true;
}

bool BinaryReader::Count(int32_t& n) {
    item_ = countAt_ = in_.Pos();
    if (I32(n) && n >= 0) return true;
    if (!cutting_) Disagrees();
    return false;
}

// ---- planning ----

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

// ---- reading ----

void BinaryReader::Note(const Frame& frame) {
    if (frame.kind != BlockKind::kStrings && (frame.notes & kTagDamaged)) damagedTags_.Add(frame.at);
    if (frame.kind != BlockKind::kStrings && (frame.notes & kLengthDamaged)) damagedLengths_.Add(frame.at);
    if (frame.notes & kEndDamaged) damagedEnds_.Add(frame.contentEnd);
}

bool BinaryReader::Sections() {
    finder_.StartPass();
    Before before;
    for (size_t at = kHeaderBytes; at < fileEnd_;) {
        const SectionPlan plan = PlanAt(at, before);
        before.Take(plan);
        at = plan.frame.end;
        item_ = plan.frame.at;
        Note(plan.frame);
        switch (plan.action) {
            case SectionPlan::kStrings: break;
            case SectionPlan::kPassUnknown: unknownSections_.Add(plan.frame.at); break;
            case SectionPlan::kPassUnfit: unfitSections_.Add(plan.frame.at); break;
            case SectionPlan::kStop: ranOut_ = plan.ranOut; return false;
            case SectionPlan::kCut: {
                // Every record was there: the file ends before the section's
                // "[END]" (a cut), or else the length itself is damaged.
                cutting_ = true;
                if (Read(plan)) {
                    ranOut_ = !finder_.EndStringAt(in_.Pos());
                    if (!ranOut_) item_ = plan.frame.at;
                }
                return false;
            }
            case SectionPlan::kTrusted:
            case SectionPlan::kRead:
                if (!Read(plan)) return false;
                break;
        }
    }
    return true;
}

bool BinaryReader::Read(const SectionPlan& plan) {
    finder_.Reading(true);
    const bool read = ReadFrame(plan);
    finder_.Reading(false);
    return read;
}

bool BinaryReader::ReadFrame(const SectionPlan& plan) {
    const Frame& f = plan.frame;
    in_.SetLimit(fileEnd_);
    in_.Seek(f.payload);
    in_.SetLimit(f.contentEnd);
    switch (f.kind) {
        case BlockKind::kTextures: return Textures();
        case BlockKind::kGroup: return Parts(plan);
        case BlockKind::kLines:
        case BlockKind::kTriangles: return Records(f);
        case BlockKind::kText: return Texts(f);
        case BlockKind::kSettings: sawSettings_ = true; return Parts(plan);
        default: return true;
    }
}

bool BinaryReader::Textures() {
    sink_.TextureSection();
    int32_t n;
    if (!Count(n)) return !cutting_;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        std::string name;
        if (!String(name)) {
            if (!cutting_) Disagrees();
            return !cutting_;
        }
        sink_.Texture(FileNameToUtf8(name));
    }
    if (!cutting_ && in_.Left() != 0) Disagrees();
    texturesInFile_ = n;
    return true;
}

Point3 LoadPoint(const char* p) {
    return {byteio::LoadF64(p), byteio::LoadF64(p + 8), byteio::LoadF64(p + 16)};
}

// A frame whose records are one byte short or long of whole ones holds a
// byte lost or gained among them: found so, or as written (a tag byte
// doubled into the count with a length grown to match).
bool OneByteOff(const Frame& frame, size_t record) {
    if (frame.notes & kShifted) return true;
    const size_t bytes = frame.contentEnd - frame.payload;
    const size_t left = bytes >= 4 ? (bytes - 4) % record : 0;
    return left == 1 || left == record - 1;
}

inline void BinaryReader::TakeLine(const char* p, bool sound) {
    const int32_t snap = byteio::LoadLe<int32_t>(p + 96), groupId = byteio::LoadLe<int32_t>(p + 100);
    // Every field given in the one expression, as a triangle's below.
    const auto make = [p, snap] {
        return CadLine{LoadPoint(p), LoadPoint(p + 48), LoadPoint(p + 24), LoadPoint(p + 72), snap, 1};
    };
    const bool groupSnap = groupId != 0 && snap != 0;
    ++lineRecords_;
    groupSnapRecords_ += groupSnap ? 1 : 0;
    bool kept;
    if (sound) {
        kept = sink_.SoundLine(groupId, make);
    } else {
        CadLine line = make();
        kept = sink_.Line(line, groupId);
    }
    linesKept_ += kept && !groupSnap ? 1 : 0;
}

inline void BinaryReader::TakeTriangle(const char* p, bool sound) {
    // Every field given in the one expression, so the record is written in
    // its place once, not first as a default one.
    const bool kept = sink_.Triangle(byteio::LoadLe<int32_t>(p + 268), [p] {
        const auto uv = [p](int c) { return Uv{byteio::LoadF64(p + 220 + 16 * c), byteio::LoadF64(p + 228 + 16 * c)}; };
        return CadTriangle{1,
                           LoadPoint(p), LoadPoint(p + 72), LoadPoint(p + 144),
                           LoadPoint(p + 24), LoadPoint(p + 96), LoadPoint(p + 168),
                           LoadPoint(p + 48), LoadPoint(p + 120), LoadPoint(p + 192),
                           byteio::LoadLe<int32_t>(p + 216), uv(0), uv(1), uv(2)};
    }, sound);
    trianglesKept_ += kept ? 1 : 0;
}

// Records are had from the reader a block at a time, so that only the last
// of each block waits for the next in a copy.
constexpr size_t kRecordBlockBytes = 8 * 1024;

// Line and triangle records have a fixed size, so each record is taken whole
// and decoded in place. Within a section's frame, the records it holds are
// read up to its count, and a count that disagrees with them is said (a
// section cut short reads on until the file ends). Every record of a frame
// is checked before it is taken: one that is not sound, where a writer's
// always is, shows bytes lost or added among the records even where the
// frame is whole again (a byte lost and another added), and the records
// from the one before it on are placed around them.
bool BinaryReader::Records(const Frame& frame) {
    const bool lines = frame.kind == BlockKind::kLines;
    const size_t record = lines ? kLineRecord : kTriangleRecord;
    if (!cutting_ && OneByteOff(frame, record)) {
        // A count that is not the section's records lost or gained the byte
        // itself: the first record may stand a byte off.
        const size_t bytes = frame.contentEnd - frame.payload - 4;
        const long n = static_cast<long>((bytes + 1) / record);
        in_.SetLimit(fileEnd_);
        const char* count = in_.Seek(frame.payload) ? in_.Take(4) : nullptr;
        RecordsAround(frame, 0, n, count == nullptr || byteio::LoadLe<int32_t>(count) != n,
                      static_cast<int>(static_cast<long long>(bytes) - n * static_cast<long long>(record)));
        return true;
    }
    int32_t n;
    if (!Count(n)) return !cutting_;
    (lines ? lineTotal_ : triangleTotal_) = n;
    (lines ? sink_.Target().lineTotal : sink_.Target().triangleTotal) = n;
    const size_t base = in_.Pos();
    const size_t room = in_.Left() / record;
    const bool countRight = room == static_cast<size_t>(n) && in_.Left() % record == 0;
    if (!cutting_ && !countRight) Disagrees();
    // A section the file cuts short holds the whole records before the cut.
    const int32_t records = static_cast<int32_t>(std::min<size_t>(room, static_cast<size_t>(n)));
    const int32_t unsound = lines ? TakeSound<kLineRecord>(records) : TakeSound<kTriangleRecord>(records);
    if (unsound < 0) return false;
    if (unsound < records) {
        // From the record before the first unsound one on.
        const int32_t from = unsound - 1;
        RecordsAround(frame, std::max<int32_t>(from, 0), records, from < 0 && !countRight, 0);
    }
    if (!cutting_ || records == n) return true;
    item_ = base + static_cast<size_t>(records) * record;
    ranOut_ = true;
    return false;
}

template <size_t kRecord>
int32_t BinaryReader::TakeSound(int32_t records) {
    constexpr BlockKind kKind = kRecord == kLineRecord ? BlockKind::kLines : BlockKind::kTriangles;
    constexpr int32_t kPerBlock = static_cast<int32_t>(kRecordBlockBytes / kRecord);
    const auto take = [this](const char* p) {
        if constexpr (kKind == BlockKind::kLines) TakeLine(p, true);
        else TakeTriangle(p, true);
    };
    // A record waits until the one after it is found sound: a byte lost late
    // in it may leave it looking sound. The last of a block waits in a copy,
    // as the reader's window moves on.
    char waiting[kRecord];
    const char* before = nullptr;
    for (int32_t i = 0; i < records;) {
        const int32_t k = std::min(kPerBlock, records - i);
        const char* block = Take(static_cast<size_t>(k) * kRecord);
        if (block == nullptr) return -1;
        int32_t sound = SoundBlock<kRecord>(block, k) ? k : 0;
        while (sound < k && QuickSound(kKind, block + static_cast<size_t>(sound) * kRecord)) ++sound;
        if (sound > 0) {
            if (before != nullptr) take(before);
            for (int32_t j = 0; j + 1 < sound; ++j) take(block + static_cast<size_t>(j) * kRecord);
            before = block + static_cast<size_t>(sound - 1) * kRecord;
        }
        if (sound < k) return i + sound;
        std::memcpy(waiting, before, kRecord);
        before = waiting;
        i += k;
    }
    if (before != nullptr) take(before);
    return records;
}

// ---- records around lost or gained bytes ----

uint64_t BitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
constexpr uint64_t kMagnitude = ~(uint64_t{1} << 63);
constexpr uint64_t kInfinityBits = uint64_t{0x7FF} << 52, kLeastWritten = uint64_t{1023 - 1000} << 52;

// A value a writer gives: 0, or of a size models hold. A value read a byte
// off takes its top bytes from its neighbours' low ones, which seldom makes
// it so. Compared as bits, so a block of records is checked in a few steps.
const uint64_t kLeastValue = BitsOf(1e-40), kMostValue = BitsOf(1e40), kOneValue = BitsOf(1.0);
bool ModelValues(const char* p, int n) {
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const uint64_t a = byteio::LoadLe<uint64_t>(p + 8 * i) & kMagnitude;
        ok &= (a == 0) | (a - kLeastValue <= kMostValue - kLeastValue);
    }
    return ok;
}
// Every value finite: a value times 0 is 0 but for one that is not, whose
// product spoils the sum (two sums side by side).
bool FiniteValues(const char* p, int n) {
    double a = 0, b = 0;
    int i = 0;
    for (; i + 1 < n; i += 2) {
        a += byteio::LoadF64(p + 8 * i) * 0.0;
        b += byteio::LoadF64(p + 8 * i + 8) * 0.0;
    }
    if (i < n) a += byteio::LoadF64(p + 8 * i) * 0.0;
    return a + b == 0;
}
// From 0 to 1, compared as doubles without a branch (so not finite fails).
bool UnitValues(const char* p, int n) {
    int beyond = 0;
    for (int i = 0; i < n; ++i) {
        const double c = byteio::LoadF64(p + 8 * i);
        beyond += !((c >= 0) & (c <= 1));
    }
    return beyond == 0;
}
// Colours from 0 to 1, of such a size.
bool Colours(const char* p, int n) {
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const uint64_t bits = byteio::LoadLe<uint64_t>(p + 8 * i), a = bits & kMagnitude;
        ok &= (a == 0) | ((bits == a) & (a - kLeastValue <= kOneValue - kLeastValue));
    }
    return ok;
}

bool BinaryReader::AmongSizeRows(int32_t id) {
    if (!std::binary_search(groupIds_.begin(), groupIds_.end(), id)) return false;
    lastKnownGroup_ = id;
    return true;
}

// The fields of a record, for the check of one that a byte lost and another
// added inside it left partly a byte off.
enum class FieldKind : uint8_t { kValue, kColour, kSnap, kTexture, kGroup };
struct Field {
    uint16_t at;
    FieldKind kind;
};
template <size_t N>
struct FieldList {
    Field fields[N] = {};
    size_t count = 0;
    constexpr void Add(size_t at, FieldKind kind, int n = 1) {
        for (int i = 0; i < n; ++i) fields[count++] = {static_cast<uint16_t>(at + 8 * static_cast<size_t>(i)), kind};
    }
};
constexpr FieldList<14> LineFields() {
    FieldList<14> f;
    f.Add(0, FieldKind::kValue, 6);
    f.Add(48, FieldKind::kColour, 6);
    f.Add(96, FieldKind::kSnap);
    f.Add(100, FieldKind::kGroup);
    return f;
}
constexpr FieldList<35> TriangleFields() {
    FieldList<35> f;
    f.Add(0, FieldKind::kValue, 9);
    f.Add(72, FieldKind::kColour, 9);
    f.Add(144, FieldKind::kValue, 9);
    f.Add(216, FieldKind::kTexture);
    f.Add(220, FieldKind::kValue, 6);
    f.Add(268, FieldKind::kGroup);
    return f;
}
constexpr FieldList<14> kLineFields = LineFields();
constexpr FieldList<35> kTriangleFields = TriangleFields();
struct Fields {
    const Field* fields;
    int count;
};
Fields FieldsOf(BlockKind kind) {
    if (kind == BlockKind::kLines) return {kLineFields.fields, static_cast<int>(kLineFields.count)};
    return {kTriangleFields.fields, static_cast<int>(kTriangleFields.count)};
}

bool BinaryReader::SoundField(FieldKind kind, const char* p) {
    switch (kind) {
        case FieldKind::kValue: return ModelValues(p, 1);
        case FieldKind::kColour: return Colours(p, 1);
        case FieldKind::kSnap: {
            const int32_t snap = byteio::LoadLe<int32_t>(p);
            return snap == 0 || snap == 1;
        }
        case FieldKind::kTexture: {
            const int32_t texture = byteio::LoadLe<int32_t>(p);
            return texture >= 0 && (texturesInFile_ < 0 || texture <= texturesInFile_);
        }
        case FieldKind::kGroup: return KnownGroup(byteio::LoadLe<int32_t>(p));
    }
    return false;
}

// A byte lost inside a record and another added further on (or the other
// way round) leave the fields between them a byte off: read a byte early (or
// late) they are sound, where they stand not, and those before and after
// are sound where they stand (the two fields the bytes fell in may be
// anything). Two values brought back so are needed: one may be a value a
// writer gave that reads sound a byte off by chance.
bool BinaryReader::ShiftedInside(BlockKind kind, const char* w) {
    const auto [fields, n] = FieldsOf(kind);
    const char* record = w + 1;
    bool asStands[35];
    for (int f = 0; f < n; ++f) asStands[f] = SoundField(fields[f].kind, record + fields[f].at);
    for (const int d : {-1, 1}) {
        bool moved[35], brought[35];
        for (int f = 0; f < n; ++f) {
            const char* p = record + fields[f].at + d;
            moved[f] = SoundField(fields[f].kind, p);
            const bool value = fields[f].kind == FieldKind::kValue || fields[f].kind == FieldKind::kColour;
            brought[f] = value && moved[f] && !asStands[f] && (byteio::LoadLe<uint64_t>(p) & kMagnitude) != 0;
        }
        // Fields from first to last a byte off; the one before first and the
        // one after last may hold the bytes themselves.
        for (int first = 0; first < n; ++first) {
            bool before = true;
            for (int f = 0; f + 1 < first; ++f) before = before && asStands[f];
            if (!before) break;
            int count = 0;
            for (int last = first; last < n && moved[last]; ++last) {
                count += brought[last] ? 1 : 0;
                bool after = true;
                for (int f = last + 2; f < n; ++f) after = after && asStands[f];
                if (after && count >= 2) return true;
            }
        }
    }
    return false;
}

bool BinaryReader::FiniteRecord(BlockKind kind, const char* p) {
    const auto [fields, n] = FieldsOf(kind);
    bool finite = true;
    for (int f = 0; f < n; ++f) {
        const FieldKind k = fields[f].kind;
        if (k == FieldKind::kValue || k == FieldKind::kColour)
            finite &= (byteio::LoadLe<uint64_t>(p + fields[f].at) & kMagnitude) < kInfinityBits;
    }
    return finite;
}

bool BinaryReader::WrittenRecord(BlockKind kind, const char* p) {
    const auto [fields, n] = FieldsOf(kind);
    bool written = true;
    for (int f = 0; f < n; ++f) {
        const char* at = p + fields[f].at;
        const uint64_t a = byteio::LoadLe<uint64_t>(at) & kMagnitude;
        switch (fields[f].kind) {
            // Finite, and not within 2^-1000 of 0, where a value a byte off
            // lands when it takes its top byte from a zero.
            case FieldKind::kValue: written &= a < kInfinityBits && (a == 0 || a >= kLeastWritten); break;
            // Of a size models hold, if not from 0 to 1.
            case FieldKind::kColour: written &= ModelValues(at, 1); break;
            case FieldKind::kGroup: written &= KnownGroup(byteio::LoadLe<int32_t>(at)); break;
            default: break;
        }
    }
    return written;
}

// The points, colours and integers of a record: a record read a byte off
// shows in them (its points' top bytes taken from its neighbours', its
// integers' from a neighbouring value), at little more than the cost of
// checking that every number is finite, which the others only are. A record
// that passes is taken as it stands.
inline bool BinaryReader::QuickSound(BlockKind kind, const char* p) {
    if (kind == BlockKind::kLines) {
        const int32_t snap = byteio::LoadLe<int32_t>(p + 96);
        return ModelValues(p, 6) & UnitValues(p + 48, 6) & ((snap == 0) | (snap == 1)) &&
               KnownGroup(byteio::LoadLe<int32_t>(p + 100));
    }
    const int32_t texture = byteio::LoadLe<int32_t>(p + 216);
    return ModelValues(p, 9) & UnitValues(p + 72, 9) & FiniteValues(p + 144, 9) & FiniteValues(p + 220, 6) &
               (texture >= 0) &
               ((texturesInFile_ < 0) | (texture <= texturesInFile_)) &&
           KnownGroup(byteio::LoadLe<int32_t>(p + 268));
}

// What QuickSound asks of each record of a block, asked with few steps a
// value and no branch, and no step waiting for the one before: false also
// where some record is not plain (a group other than 0 or the last found),
// and QuickSound then looks at each.
#if defined(__SSE2__)
// Two values a step, compared as doubles, which is QuickSound's test to the
// bit: a point's magnitude is 0 or from the least to the most a model holds
// (not a number fails every comparison), a colour from 0 to 1, any other
// value no larger than the largest double. Snap flags OR to 0 or 1; textures
// compared unsigned are among the file's; groups are 0 or the one the size
// rows gave last.
template <size_t kRecord>
bool BinaryReader::SoundBlock(const char* block, int32_t k) const {
    constexpr bool kLines = kRecord == kLineRecord;
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    const __m128d zero = _mm_setzero_pd(), least = _mm_set1_pd(1e-40), most = _mm_set1_pd(1e40),
                  one = _mm_set1_pd(1.0), largest = _mm_set1_pd(std::numeric_limits<double>::max());
    const auto model = [&](__m128d v) {
        const __m128d a = _mm_and_pd(v, magnitude);
        return _mm_or_pd(_mm_cmpeq_pd(a, zero), _mm_and_pd(_mm_cmple_pd(least, a), _mm_cmple_pd(a, most)));
    };
    const auto unit = [&](__m128d c) { return _mm_and_pd(_mm_cmple_pd(zero, c), _mm_cmple_pd(c, one)); };
    const auto finite = [&](__m128d v) { return _mm_cmple_pd(_mm_and_pd(v, magnitude), largest); };
    // Pairs of values; the ninth of a triangle's points, colours and normals
    // is loaded alone, beside a 0 that passes every test.
    const auto two = [](const char* at) { return _mm_loadu_pd(reinterpret_cast<const double*>(at)); };
    const auto last = [](const char* at) { return _mm_set_sd(byteio::LoadF64(at)); };
    __m128d sound = _mm_cmpeq_pd(zero, zero);
    uint32_t snaps = 0, textureBeyond = 0, otherGroups = 0;
    const uint32_t textures = static_cast<uint32_t>(texturesInFile_ < 0 ? INT32_MAX : texturesInFile_);
    const int32_t group = lastKnownGroup_;
    for (int32_t r = 0; r < k; ++r) {
        const char* p = block + static_cast<size_t>(r) * kRecord;
        int32_t groupId;
        __m128d record;
        if constexpr (kLines) {
            const __m128d points = _mm_and_pd(_mm_and_pd(model(two(p)), model(two(p + 16))), model(two(p + 32)));
            const __m128d colours = _mm_and_pd(_mm_and_pd(unit(two(p + 48)), unit(two(p + 64))), unit(two(p + 80)));
            record = _mm_and_pd(points, colours);
            snaps |= byteio::LoadLe<uint32_t>(p + 96);
            groupId = byteio::LoadLe<int32_t>(p + 100);
        } else {
            const __m128d points = _mm_and_pd(_mm_and_pd(model(two(p)), model(two(p + 16))),
                                              _mm_and_pd(_mm_and_pd(model(two(p + 32)), model(two(p + 48))),
                                                         model(last(p + 64))));
            const __m128d colours = _mm_and_pd(_mm_and_pd(unit(two(p + 72)), unit(two(p + 88))),
                                               _mm_and_pd(_mm_and_pd(unit(two(p + 104)), unit(two(p + 120))),
                                                          unit(last(p + 136))));
            const __m128d normals = _mm_and_pd(_mm_and_pd(finite(two(p + 144)), finite(two(p + 160))),
                                               _mm_and_pd(_mm_and_pd(finite(two(p + 176)), finite(two(p + 192))),
                                                          finite(last(p + 208))));
            const __m128d uvs = _mm_and_pd(_mm_and_pd(finite(two(p + 220)), finite(two(p + 236))),
                                           finite(two(p + 252)));
            record = _mm_and_pd(_mm_and_pd(points, colours), _mm_and_pd(normals, uvs));
            textureBeyond |= byteio::LoadLe<uint32_t>(p + 216) > textures;
            groupId = byteio::LoadLe<int32_t>(p + 268);
        }
        sound = _mm_and_pd(sound, record);
        otherGroups |= (groupId != 0) & (groupId != group);
    }
    return (_mm_movemask_pd(sound) == 3) & (snaps <= 1) & (textureBeyond == 0) &
           (otherGroups == 0 || !sizeRowsRead_);
}
#else
// Elsewhere QuickSound looks at each record.
template <size_t kRecord>
bool BinaryReader::SoundBlock(const char*, int32_t) const {
    return false;
}
#endif

bool BinaryReader::SoundRecord(BlockKind kind, const char* p, bool inPlace) {
    if (kind == BlockKind::kLines) {
        const int32_t snap = byteio::LoadLe<int32_t>(p + 96);
        return ModelValues(p, 6) && Colours(p + 48, 6) && (inPlace || snap == 0 || snap == 1) &&
               KnownGroup(byteio::LoadLe<int32_t>(p + 100));
    }
    const int32_t texture = byteio::LoadLe<int32_t>(p + 216);
    return ModelValues(p, 9) && Colours(p + 72, 9) && ModelValues(p + 144, 9) &&
           (inPlace || (texture >= 0 && (texturesInFile_ < 0 || texture <= texturesInFile_))) &&
           ModelValues(p + 220, 6) && KnownGroup(byteio::LoadLe<int32_t>(p + 268));
}

// The records from index first to n of a section's frame, placed around the
// bytes lost or gained among them (RecordPath): each stands where its
// section's start puts it, a byte before or a byte after, and the one a byte
// fell in is broken. startFree: the count lost or gained the byte itself, so
// the first record may stand a byte off. A broken record that gained a byte
// is whole again without it when deleting one of its bytes gives a single
// sound record. A record is kept only when every way of least cost reads it
// the same; every record kept is sound. Those left out are counted, and the
// section is said at the first record in question.
void BinaryReader::RecordsAround(const Frame& frame, long first, long n, bool startFree, int end) {
    const BlockKind kind = frame.kind;
    const bool lines = kind == BlockKind::kLines;
    const size_t record = lines ? kLineRecord : kTriangleRecord;
    const size_t base = frame.payload + 4;
    in_.SetLimit(fileEnd_);
    const auto at = [&](long i, int shift) {
        return static_cast<size_t>(static_cast<long long>(base + static_cast<size_t>(i) * record) + shift);
    };
    // Each pass goes forward through the reader's window.
    const auto bytesAt = [this](size_t pos, size_t count) { return in_.Seek(pos) ? in_.Take(count) : nullptr; };
    char p[kTriangleRecord + 1];
    const auto soundAt = [&](long i, int shift, char* into) {
        const char* b = bytesAt(at(i, shift), record);
        if (b == nullptr) return false;
        std::memcpy(into, b, record);
        return SoundRecord(kind, into, shift == 0);
    };
    const size_t m = static_cast<size_t>(n - first);
    std::vector<uint8_t> sound(m), gained(m, 0);
    for (size_t i = 0; i < m; ++i)
        for (int s = -1; s <= 1; ++s)
            if (soundAt(first + static_cast<long>(i), s, p)) sound[i] |= ShiftBit(s);
    // The record a gained byte broke, from shift s, without it: 0 when no
    // deletion of one of its bytes gives a sound record, 1 when one record
    // does (into), 2 when several do (the byte may be any of some).
    const auto rebuild = [&](long i, int s, char* into) {
        const char* b = bytesAt(at(i, s), record + 1);
        if (b == nullptr) return 0;
        char window[kTriangleRecord + 1], rebuilt[kTriangleRecord];
        std::memcpy(window, b, record + 1);
        std::memcpy(rebuilt, window + 1, record);
        int found = 0;
        for (size_t j = 0; j <= record; ++j) {
            if (j > 0) rebuilt[j - 1] = window[j - 1];
            if (!SoundRecord(kind, rebuilt, false)) continue;
            if (found > 0 && std::memcmp(into, rebuilt, record) != 0) return 2;
            std::memcpy(into, rebuilt, record);
            found = 1;
        }
        return found;
    };
    // A byte gained inside record i from shift s puts the records after it a
    // byte later: where the one after stands so (at s + 1), and the one
    // before at s or this one not at s + 1, see whether it is whole without
    // one of its bytes. So few records stand so that each is looked at; a
    // file of many is bounded.
    constexpr size_t kMostRebuilt = 4096;
    size_t rebuilt = 0;
    for (size_t i = 0; i < m && rebuilt < kMostRebuilt; ++i) {
        for (const int s : {-1, 0}) {
            const bool after = i + 1 == m ? end == s + 1 : (sound[i + 1] & ShiftBit(s + 1)) != 0;
            const bool before = i == 0 || (sound[i - 1] & ShiftBit(s)) != 0;
            if (!after || (!before && (sound[i] & ShiftBit(s + 1)))) continue;
            ++rebuilt;
            if (rebuild(first + static_cast<long>(i), s, p) > 0) gained[i] |= ShiftBit(s);
        }
    }
    const uint8_t starts = startFree ? static_cast<uint8_t>(ShiftBit(-1) | ShiftBit(0) | ShiftBit(1)) : ShiftBit(0);
    RecordPath path;
    const bool planned = path.Plan(sound, gained, starts, end);
    const long total = first + static_cast<long>(m);
    // Records placed a byte off anywhere show bytes lost or gained: a
    // break, a frame a byte short or long, or a count that took the byte.
    constexpr uint16_t kOff = RecordPath::kReadBefore | RecordPath::kReadAfter | RecordPath::kUnsoundBefore |
                              RecordPath::kUnsoundAfter | RecordPath::kGainedBefore | RecordPath::kLostAfter;
    const bool moved = !planned || path.Broken() || end != 0 || (m > 0 && (path.Labels()[0] & kOff));
    if (moved) {
        if (lines) sink_.Target().lineTotal = lineTotal_ = total;
        else sink_.Target().triangleTotal = triangleTotal_ = total;
    }
    // Only a frame of whole records whose count is right holds records a
    // writer put where they stand; in one a byte short or long every record
    // kept is sound.
    const bool asWritten = end == 0 && !startFree;
    size_t firstInQuestion = SIZE_MAX;
    char read[kTriangleRecord];
    for (size_t i = 0; i < m; ++i) {
        const long index = first + static_cast<long>(i);
        const uint16_t labels = planned ? path.Labels()[i] : 0;
        bool kept = false;
        if (labels == RecordPath::kUnsoundBefore || labels == RecordPath::kUnsoundAt ||
            labels == RecordPath::kUnsoundAfter) {
            // Where every way puts it, but not sound: values a writer may
            // give all the same (beyond the sizes models hold, colours beyond
            // 0 to 1) are kept as they stand, unless a byte lost and another
            // added inside it show.
            const size_t from = at(index, LabelShift(labels));
            const char* b = asWritten && from > 0 ? bytesAt(from - 1, record + 2) : nullptr;
            if (b != nullptr && !FiniteRecord(kind, b + 1)) {
                // A number that is not finite: the sink leaves it out and
                // counts it, as a text file's.
                std::memcpy(read, b + 1, record);
                if (lines) TakeLine(read, false);
                else TakeTriangle(read, false);
                continue;
            }
            kept = b != nullptr && WrittenRecord(kind, b + 1) && !ShiftedInside(kind, b);
            if (kept) std::memcpy(read, b + 1, record);
        } else {
            // Every way of least cost must read it, and read it the same.
            kept = labels != 0 && (labels & ~(RecordPath::kReadAny | RecordPath::kGainedAny)) == 0;
            bool have = false;
            for (const uint16_t label : {RecordPath::kReadBefore, RecordPath::kReadAt, RecordPath::kReadAfter,
                                         RecordPath::kGainedBefore, RecordPath::kGainedAt}) {
                if (!kept || !(labels & label)) continue;
                const int s = LabelShift(label);
                const bool ok = (label & RecordPath::kReadAny) ? soundAt(index, s, p)
                                                               : (gained[i] & ShiftBit(s)) && rebuild(index, s, p) == 1;
                kept = ok && (!have || std::memcmp(read, p, record) == 0);
                std::memcpy(read, p, record);
                have = true;
            }
        }
        if (labels != RecordPath::kReadAt && labels != RecordPath::kUnsoundAt && firstInQuestion == SIZE_MAX)
            firstInQuestion = at(index, 0);
        // Every record kept is finite: sound, or of values a writer gives.
        if (kept && lines) TakeLine(read, true);
        else if (kept) TakeTriangle(read, true);
        if (kept) continue;
        if (firstInQuestion == SIZE_MAX) firstInQuestion = at(index, 0);
        if (lines) ++lineRecords_;
        sink_.DamagedRecord();
    }
    if (moved || firstInQuestion != SIZE_MAX) shiftedSections_.Add(firstInQuestion != SIZE_MAX ? firstInQuestion : frame.payload);
    in_.Seek(at(n, end));
}

// A section of texts as written that its texts do not fill exactly lost or
// gained bytes among them: its strings cannot be told from where the bytes
// fell, so none is read. A text whose values no writer gives (a value a byte
// off takes from zeros, a colour of no size models hold, a group not in the
// size rows) is damaged, left out and said at its byte.
bool BinaryReader::Texts(const Frame& frame) {
    int32_t n;
    if (!Count(n)) return !cutting_;
    if (!cutting_ && finder_.WalkTexts(in_.Pos(), -1, in_.Limit()) != in_.Limit()) {
        unfitSections_.Add(frame.at);
        return true;
    }
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        std::string text, font;
        Point3 insertion, colour;
        int8_t justification, mirrored, plane;
        double angle, height;
        int32_t groupId;
        const size_t at = in_.Pos();
        if (!String(text) || !Point(insertion) || !I8(justification) || !I8(mirrored) || !I8(plane) ||
            !F64(angle) || !F64(height) || !Point(colour) || !I32(groupId) || !String(font)) {
            if (!cutting_) Disagrees();
            return !cutting_;
        }
        if (!WrittenText(insertion, angle, height, colour, groupId)) {
            sink_.DamagedText();
            damagedTexts_.Add(at);
            continue;
        }
        CadText record;
        record.text = Latin1ToText(text);
        sink_.Text(record, insertion, justification, mirrored, plane, angle, height, colour, Latin1ToUtf8(font),
                   groupId);
    }
    if (!cutting_ && in_.Left() != 0) Disagrees();
    return true;
}

bool BinaryReader::WrittenText(const Point3& insertion, double angle, double height, const Point3& colour,
                               int32_t groupId) {
    // A value that is not finite is the sink's to leave out and count, as
    // in a text file.
    const auto value = [](double v) {
        const uint64_t a = BitsOf(v) & kMagnitude;
        return a >= kInfinityBits || a == 0 || a >= kLeastWritten;
    };
    const auto colourOf = [](double c) {
        const uint64_t a = BitsOf(c) & kMagnitude;
        return a >= kInfinityBits || a == 0 || a - kLeastValue <= kMostValue - kLeastValue;
    };
    return value(insertion.x) && value(insertion.y) && value(insertion.z) && value(angle) && value(height) &&
           colourOf(colour.x) && colourOf(colour.y) && colourOf(colour.z) && KnownGroup(groupId);
}

bool BinaryReader::Parts(const SectionPlan& plan) {
    const Frame& f = plan.frame;
    const bool cut = plan.action == SectionPlan::kCut;
    // A section as written ends its parts where its "[END]" stands; one
    // found around damage is walked again as it was found.
    const bool trusted = plan.action == SectionPlan::kTrusted;
    partsAsWritten_ = trusted;
    const PartWalk walk =
        finder_.Parts(f.kind, f.payload, trusted ? f.contentEnd : f.end, trusted, &VisitPart, this);
    if (walk.contentEnd != 0) {
        item_ = walk.contentEnd;
        in_.SetLimit(fileEnd_);
        in_.Seek(walk.contentEnd);
        return true;
    }
    if (cut) return CutPart(walk.failedAt, f.kind, walk.failedIndex);
    // The parts from there on do not fit what their tags or places hold.
    unfitSections_.Add(walk.failedAt);
    return true;
}

bool BinaryReader::WholePart(const Frame& part) {
    if (part.contentEnd - part.payload < 4) return false;
    const size_t records = part.contentEnd - part.payload - 4;
    switch (part.kind) {
        case BlockKind::kNames:
            return finder_.WalkStrings(part.payload + 4, -1, 2, 0, part.contentEnd) == part.contentEnd;
        case BlockKind::kIds: return records % 8 == 0;
        case BlockKind::kSize: return records % 24 == 0;
        case BlockKind::kOffset: return part.contentEnd - part.payload == 24;
        default: return false;
    }
}

void BinaryReader::VisitPart(void* self, const Frame& part) { static_cast<BinaryReader*>(self)->ReadPart(part); }

void BinaryReader::ReadPart(const Frame& part) {
    if (part.kind == BlockKind::kNone || (part.notes & kAmbiguous)) {
        ((part.notes & (kTagDamaged | kAmbiguous)) ? unfitSections_ : unknownSections_).Add(part.at);
        return;
    }
    if (part.notes & kTagDamaged) damagedPartTags_.Add(part.at);
    if (part.notes & kLengthDamaged) damagedLengths_.Add(part.at);
    countAt_ = part.payload;
    // A part whose content does not fit its frame is read only when it holds
    // whole records: names one of whose bytes was lost or gained are never
    // read as names, nor links a byte off as links; nor is one that may have
    // lost or gained a byte at its edge.
    if ((part.notes & kEdgeDamaged) || ((part.notes & kUnchecked) && !WholePart(part))) {
        if (!cutting_) Disagrees();
        return;
    }
    in_.SetLimit(fileEnd_);
    in_.Seek(part.payload);
    in_.SetLimit(part.contentEnd);
    bool whole = true;
    switch (part.kind) {
        case BlockKind::kSize:
            whole = SizeRows(part.notes == 0);
            break;
        case BlockKind::kNames: whole = Names(); break;
        case BlockKind::kIds: whole = Links(); break;
        case BlockKind::kOffset: whole = Offset(partsAsWritten_ && part.notes == 0); break;
        default: break;
    }
    // Only a part as written but whose content does not fit it stops short.
    if ((!whole || in_.Left() != 0) && !cutting_) Disagrees();
}

// The size rows are not used, but for the snap lines of the groups: the
// line total of the text encoding leaves them out.
bool BinaryReader::SizeRows(bool asWritten) {
    int32_t rows;
    if (!I32(rows) || rows < 0) return false;
    // Rows that fill the part exactly give the group ids records are checked
    // against: row 0 is the top level's, each later row starts with its
    // group's id. They follow the ids kept so far, which stay until every
    // row is read.
    const bool ids = asWritten && in_.Left() == uint64_t{static_cast<uint32_t>(rows)} * 24;
    const size_t kept = groupIds_.size();
    if (ids && rows > 1) groupIds_.reserve(kept + static_cast<size_t>(rows) - 1);
    long long snapLines = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const char* p = Take(24);
        if (p == nullptr) {
            groupIds_.resize(kept);
            return false;
        }
        if (i == 0) continue;
        snapLines += byteio::LoadLe<int32_t>(p + 20);
        if (ids) groupIds_.push_back(byteio::LoadLe<int32_t>(p));
    }
    sizeSnapLines_ = snapLines;
    if (ids) {
        groupIds_.erase(groupIds_.begin(), groupIds_.begin() + static_cast<std::ptrdiff_t>(kept));
        std::sort(groupIds_.begin(), groupIds_.end());
        sizeRowsRead_ = true;
        lastKnownGroup_ = 0;
    }
    return true;
}

bool BinaryReader::Names() {
    int32_t n;
    if (!I32(n) || n < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        std::string name, description;
        if (!String(name) || !String(description)) return false;
        sink_.Name(Latin1ToUtf8(name), Latin1ToUtf8(description));
    }
    return true;
}

bool BinaryReader::Links() {
    int32_t n;
    if (!I32(n) || n < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        int32_t groupId, nameIndex;
        if (!Fits(8) || !in_.I32(groupId) || !in_.I32(nameIndex)) return false;
        sink_.Link(groupId, nameIndex);
    }
    return true;
}

// Insert takes coordinates as stored: it passes the offset over.
bool BinaryReader::Offset(bool asWritten) {
    Point3 offset;
    item_ = in_.Pos();
    if (!Point(offset)) return false;
    // Found around damage, it holds values of a size models hold, as a
    // record read around lost or gained bytes does: 24 bytes a byte off hold
    // none.
    char bytes[24];
    for (int i = 0; i < 3; ++i) byteio::StoreF64(bytes + 8 * i, i == 0 ? offset.x : i == 1 ? offset.y : offset.z);
    if (!asWritten && !ModelValues(bytes, 3)) return false;
    if (!sink_.Inserting()) sink_.Target().originOffset = offset;
    return true;
}

bool BinaryReader::CutPart(size_t at, BlockKind section, int index) {
    item_ = at;
    const BlockKind order[] = {BlockKind::kSize, BlockKind::kNames, BlockKind::kIds};
    const BlockKind kind = section == BlockKind::kGroup ? (index < 3 ? order[index] : BlockKind::kNone)
                                                        : (index < 1 ? BlockKind::kOffset : BlockKind::kNone);
    const size_t after = kind == BlockKind::kNone ? 0 : finder_.TagAfter(at, kind, false);
    ranOut_ = true;
    if (after == 0 || fileEnd_ - after < 4) return false;
    in_.SetLimit(fileEnd_);
    in_.Seek(after + 4);
    ReadPart(Frame{kind, at, after + 4, fileEnd_, fileEnd_, 0});
    return false;
}

void BinaryReader::Report(NativeReadResult& result) const {
    result.lineTotal = lineTotal_;
    result.triangleTotal = triangleTotal_;
    result.linesRead = linesKept_;
    result.trianglesRead = trianglesKept_;
    // "Lines Total" counts what the text encoding's header counts: the snap
    // lines of groups are left out of both the file's total and the lines read.
    if (lineTotal_ >= 0) {
        long long snap = groupSnapRecords_;
        if (lineRecords_ < lineTotal_ && sizeSnapLines_ >= snap && sizeSnapLines_ <= lineTotal_) snap = sizeSnapLines_;
        result.lineTotal = lineTotal_ - static_cast<long>(snap);
    }
    result.stringsHeadDamaged = stringsHeadDamaged_;
    result.stringsAt = stringsHeadDamaged_ ? stringsAt_ : 0;
    result.unknownSections = unknownSections_.count;
    result.unknownSectionsAt = unknownSections_.At();
    result.damagedTags = damagedTags_.count;
    result.damagedTagsAt = damagedTags_.At();
    result.damagedPartTags = damagedPartTags_.count;
    result.damagedPartTagsAt = damagedPartTags_.At();
    result.damagedEnds = damagedEnds_.count;
    result.damagedEndsAt = damagedEnds_.At();
    result.damagedLengths = damagedLengths_.count;
    result.damagedLengthsAt = damagedLengths_.At();
    result.unfitSections = unfitSections_.count;
    result.unfitSectionsAt = unfitSections_.At();
    result.countMismatches = countMismatches_.count;
    result.countMismatchesAt = countMismatches_.At();
    result.shiftedSections = shiftedSections_.count;
    result.shiftedSectionsAt = shiftedSections_.At();
    result.damagedTexts = damagedTexts_.count;
    result.damagedTextsAt = damagedTexts_.At();
    NativeReadResult::Places& places = result.places;
    places.unknownSections = unknownSections_.places;
    places.damagedTags = damagedTags_.places;
    places.damagedPartTags = damagedPartTags_.places;
    places.damagedEnds = damagedEnds_.places;
    places.damagedLengths = damagedLengths_.places;
    places.unfitSections = unfitSections_.places;
    places.countMismatches = countMismatches_.places;
    places.shiftedSections = shiftedSections_.places;
    places.damagedTexts = damagedTexts_.places;
}

}  // namespace

void ReadNativeBinary(ByteReader& in, NativeSink& sink, NativeReadResult& result) {
    uint8_t charBytes = 0;
    const bool haveHeader = in.Seek(18) && in.U8(charBytes);
    sink.Begin();
    result.titleChanged = true;
    if (!haveHeader) {
        result.damaged = result.endedEarly = true;
        result.damagedAt = in.Limit();
        return;
    }
    if (charBytes != 1) {
        result.message = "This version only loads files with one byte by character";
        return;
    }
    BinaryReader reader(in, sink);
    reader.ReadStringsAhead();
    const bool whole = reader.Sections();
    if (!whole) {
        result.damaged = true;
        result.endedEarly = reader.RanOut();
        result.damagedAt = reader.StoppedAt();
    } else if (reader.EndedEarly()) {
        result.damaged = result.endedEarly = true;
        result.damagedAt = reader.FileEnd();
    }
    sink.Finish(whole);
    reader.Report(result);
    result.offsetDropped = sink.OffsetDroppedBy();
    result.unusableStrings = sink.Utf8().Unusable();
    result.unusableStringsAt = sink.Utf8().FirstUnusableAt();
}
