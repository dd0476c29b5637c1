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
#include <utility>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native_binary_frames.h"
#include "formats/native_strings.h"

namespace {

constexpr size_t kHeaderBytes = 19;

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
    bool Lines(const Frame& frame);
    bool Triangles(const Frame& frame);
    bool Texts();
    // A line or triangle record, decoded where it stands, into the document.
    void TakeLine(const char* p);
    void TakeTriangle(const char* p);
    // The records of a line or triangle section one byte short or long: those
    // before the byte from the section's start, those after it from its end.
    void ShiftedRecords(const Frame& frame);
    // A record holds what a writer gives: values of a size models hold,
    // colours from 0 to 1, a snap flag of 0 or 1, a texture of the file and a
    // group of its size rows (when those were read).
    bool SoundRecord(BlockKind kind, const char* p);
    bool KnownGroup(int32_t id);
    // The group or settings section's parts, each read as the walk finds it.
    bool Parts(const SectionPlan& plan);
    static void VisitPart(void* self, const Frame& part);
    bool WholePart(const Frame& part);
    void ReadPart(const Frame& part);
    // asWritten: the part's frame is as its writer gave it.
    bool SizeRows(bool asWritten);
    bool Names();
    bool Links();
    bool Offset();
    // Where the parts of a section the file cuts short could not be framed:
    // the part a writer puts there, read while it is there.
    bool CutPart(size_t at, BlockKind section, int index);

    ByteReader& in_;
    NativeSink& sink_;
    const size_t fileEnd_;
    FrameFinder finder_;
    bool ahead_ = false;  // the pass that reads the strings section ahead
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
    DamageTally unknownSections_, damagedTags_, damagedPartTags_, damagedEnds_, damagedLengths_, unfitSections_,
        countMismatches_, shiftedSections_;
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
    // one byte off) and a length that runs past the file's end.
    const bool pastEnd = head.length > 0 && static_cast<size_t>(head.length) > fileEnd_ - at;
    const int place = exact >= 0 && exact != kStringsPlace ? exact : next;
    const size_t after = place < kSectionCount ? finder_.TagAfter(at, SectionKind(place), true) : 0;
    if (pastEnd && after != 0) {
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
    // A head whose tag and length are both damaged frames nothing: it is
    // passed over up to the next section that stands whole.
    const size_t whole = plan.ranOut ? 0 : finder_.NextWholeSection(at + 1);
    if (whole != 0) {
        plan.action = SectionPlan::kPassUnfit;
        plan.frame.end = whole;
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
        case BlockKind::kLines: return Lines(f);
        case BlockKind::kTriangles: return Triangles(f);
        case BlockKind::kText: return Texts();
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

// Line and triangle records have a fixed size, so each record is taken whole
// and decoded in place. Within a section's frame, the records it holds are
// read up to its count, and a count that disagrees with them is said (a
// section cut short reads on until the file ends).
bool BinaryReader::Lines(const Frame& frame) {
    if (!cutting_ && OneByteOff(frame, kLineRecord)) {
        ShiftedRecords(frame);
        return true;
    }
    int32_t n;
    if (!Count(n)) return !cutting_;
    sink_.Target().lineTotal = lineTotal_ = n;
    const size_t room = in_.Left() / kLineRecord;
    if (!cutting_ && (room != static_cast<size_t>(n) || in_.Left() % kLineRecord != 0)) Disagrees();
    const int32_t records = cutting_ ? n : static_cast<int32_t>(std::min<size_t>(room, static_cast<size_t>(n)));
    for (int32_t i = 0; i < records; ++i) {
        item_ = in_.Pos();
        const char* p = Take(kLineRecord);
        if (p == nullptr) return false;
        TakeLine(p);
    }
    return true;
}

inline void BinaryReader::TakeLine(const char* p) {
    CadLine line;
    line.p0 = LoadPoint(p);
    line.p1 = LoadPoint(p + 24);
    line.color0 = LoadPoint(p + 48);
    line.color1 = LoadPoint(p + 72);
    line.isSnapLine = byteio::LoadLe<int32_t>(p + 96);
    const int32_t groupId = byteio::LoadLe<int32_t>(p + 100);
    const bool groupSnap = groupId != 0 && line.isSnapLine != 0;
    ++lineRecords_;
    groupSnapRecords_ += groupSnap ? 1 : 0;
    linesKept_ += sink_.Line(line, groupId) && !groupSnap ? 1 : 0;
}

bool BinaryReader::Triangles(const Frame& frame) {
    if (!cutting_ && OneByteOff(frame, kTriangleRecord)) {
        ShiftedRecords(frame);
        return true;
    }
    int32_t n;
    if (!Count(n)) return !cutting_;
    sink_.Target().triangleTotal = triangleTotal_ = n;
    const size_t room = in_.Left() / kTriangleRecord;
    if (!cutting_ && (room != static_cast<size_t>(n) || in_.Left() % kTriangleRecord != 0)) Disagrees();
    const int32_t records = cutting_ ? n : static_cast<int32_t>(std::min<size_t>(room, static_cast<size_t>(n)));
    for (int32_t i = 0; i < records; ++i) {
        item_ = in_.Pos();
        const char* p = Take(kTriangleRecord);
        if (p == nullptr) return false;
        TakeTriangle(p);
    }
    return true;
}

inline void BinaryReader::TakeTriangle(const char* p) {
    const bool kept = sink_.Triangle(byteio::LoadLe<int32_t>(p + 268), [p] {
        CadTriangle tri;
        for (int c = 0; c < 3; ++c) {
            tri.Vertex(c) = LoadPoint(p + 24 * c);
            tri.Color(c) = LoadPoint(p + 72 + 24 * c);
            tri.Normal(c) = LoadPoint(p + 144 + 24 * c);
        }
        tri.textureIndex = byteio::LoadLe<int32_t>(p + 216);
        for (int c = 0; c < 3; ++c) tri.UvAt(c) = {byteio::LoadF64(p + 220 + 16 * c), byteio::LoadF64(p + 228 + 16 * c)};
        return tri;
    });
    trianglesKept_ += kept ? 1 : 0;
}

// ---- records around a lost or gained byte ----

// A value a writer gives: 0, or of a size models hold. A value read a byte
// off takes its top bytes from its neighbours' low ones, which seldom makes
// it so.
bool ModelValue(double v) {
    const double a = std::fabs(v);
    return v == 0 || (a >= 1e-40 && a <= 1e40);
}
bool ModelValues(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (!ModelValue(byteio::LoadF64(p + 8 * i))) return false;
    return true;
}
bool Colours(const char* p, int n) {
    for (int i = 0; i < n; ++i) {
        const double c = byteio::LoadF64(p + 8 * i);
        if (!(c >= 0 && c <= 1)) return false;
    }
    return true;
}

bool BinaryReader::KnownGroup(int32_t id) {
    return id == 0 || !sizeRowsRead_ || std::binary_search(groupIds_.begin(), groupIds_.end(), id);
}

bool BinaryReader::SoundRecord(BlockKind kind, const char* p) {
    if (kind == BlockKind::kLines) {
        const int32_t snap = byteio::LoadLe<int32_t>(p + 96);
        return ModelValues(p, 6) && Colours(p + 48, 6) && (snap == 0 || snap == 1) &&
               KnownGroup(byteio::LoadLe<int32_t>(p + 100));
    }
    const int32_t texture = byteio::LoadLe<int32_t>(p + 216);
    return ModelValues(p, 9) && Colours(p + 72, 9) && ModelValues(p + 144, 9) && texture >= 0 &&
           (texturesInFile_ < 0 || texture <= texturesInFile_) && ModelValues(p + 220, 6) &&
           KnownGroup(byteio::LoadLe<int32_t>(p + 268));
}

// The records are whole but one, the one the byte was lost from (or added
// to): each record before it stands where the section's start puts it, each
// one after it where its end does. A count that is not the section's records
// lost or gained the byte itself, and every record stands where the end puts
// it. Else the record the byte fell in is where reading from the start stops
// giving sound records and reading from the end starts to: the places that
// take the fewest records read either way for unsound. A record holding an
// added byte is whole again without it; when deleting one byte of it (or of
// its neighbours, where several places do as well) gives one sound record
// only, that is the record. Where that cannot be told, or a byte was lost,
// the records in question are left out. Every record kept is sound; those
// left out are counted, and the section is said at the byte of the first
// record in question.
void BinaryReader::ShiftedRecords(const Frame& frame) {
    const BlockKind kind = frame.kind;
    const bool lines = kind == BlockKind::kLines;
    const size_t record = lines ? kLineRecord : kTriangleRecord;
    const size_t base = frame.payload + 4;
    const size_t bytes = frame.contentEnd - base;
    const bool gained = bytes % record == 1;
    const long n = static_cast<long>(bytes / record) + (gained ? 0 : 1);
    // Each pass goes forward through the reader's window.
    in_.SetLimit(fileEnd_);
    const auto bytesAt = [this](size_t at, size_t n) { return in_.Seek(at) ? in_.Take(n) : nullptr; };
    char p[kTriangleRecord];
    const auto fromStart = [&](long i) { return base + static_cast<size_t>(i) * record; };
    const auto fromEnd = [&](long i) { return gained ? fromStart(i) + 1 : fromStart(i) - 1; };
    const auto sound = [&](size_t at, char* into) {
        const char* bytes = bytesAt(at, record);
        if (bytes == nullptr) return false;
        std::memcpy(into, bytes, record);
        return SoundRecord(kind, into);
    };
    const auto unsound = [&](size_t at) { return sound(at, p) ? 0L : 1L; };
    const char* count = bytesAt(frame.payload, 4);
    const bool countRight = count != nullptr && byteio::LoadLe<int32_t>(count) == n;
    // Records from lo to hi are in question: those before from the start,
    // those after from the end.
    long lo = 0, hi = -1;
    long endUnsound = 0;
    for (long i = 0; i < n; ++i) endUnsound += unsound(fromEnd(i));
    if (countRight || endUnsound != 0) {
        long cost = endUnsound, best = -1;
        for (long k = 0; k < n; ++k) {
            cost += (k > 0 ? unsound(fromStart(k - 1)) : 0) - unsound(fromEnd(k));
            if (best < 0 || cost < best) {
                best = cost;
                lo = hi = k;
            } else if (cost == best) {
                hi = k;
            }
        }
    }
    // What each record in question is under every reading that holds: one
    // sound record, or none known.
    constexpr long kMostInQuestion = 4;
    struct Known {
        int readings = 0;  // 0 none, 1 one, 2 several
        char bytes[kTriangleRecord];
    };
    std::vector<Known> known;
    if (gained && hi >= lo && hi - lo < kMostInQuestion) {
        known.resize(static_cast<size_t>(hi - lo + 1));
        char window[kTriangleRecord + 1], rebuilt[kTriangleRecord];
        const auto offer = [&](long i, const char* v) {
            Known& slot = known[static_cast<size_t>(i - lo)];
            if (slot.readings == 0) std::memcpy(slot.bytes, v, record);
            else if (std::memcmp(slot.bytes, v, record) != 0) slot.readings = 2;
            slot.readings = std::max(slot.readings, 1);
        };
        for (long k = lo; k <= hi; ++k) {
            const char* bytes = bytesAt(fromStart(k), record + 1);
            if (bytes == nullptr) continue;
            std::memcpy(window, bytes, record + 1);
            for (size_t j = 0; j <= record; ++j) {
                std::memcpy(rebuilt, window, j);
                std::memcpy(rebuilt + j, window + j + 1, record - j);
                if (!SoundRecord(kind, rebuilt)) continue;
                for (long i = lo; i <= hi; ++i) {
                    const char* read = i == k ? rebuilt : bytesAt(i < k ? fromStart(i) : fromEnd(i), record);
                    if (read != nullptr) offer(i, read);
                }
            }
        }
    }
    shiftedSections_.Add(hi >= lo ? fromStart(lo) : frame.payload);
    if (lines) sink_.Target().lineTotal = lineTotal_ = n;
    else sink_.Target().triangleTotal = triangleTotal_ = n;
    for (long i = 0; i < n; ++i) {
        bool kept = false;
        if (i < lo || i > hi) {
            kept = sound(i < lo ? fromStart(i) : fromEnd(i), p);
        } else if (!known.empty() && known[static_cast<size_t>(i - lo)].readings == 1) {
            std::memcpy(p, known[static_cast<size_t>(i - lo)].bytes, record);
            kept = SoundRecord(kind, p);
        }
        if (kept && lines) TakeLine(p);
        else if (kept) TakeTriangle(p);
        if (kept) continue;
        if (lines) ++lineRecords_;
        sink_.DamagedRecord();
    }
    in_.Seek(frame.contentEnd);
}

bool BinaryReader::Texts() {
    int32_t n;
    if (!Count(n)) return !cutting_;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        std::string text, font;
        Point3 insertion, colour;
        int8_t justification, mirrored, plane;
        double angle, height;
        int32_t groupId;
        if (!String(text) || !Point(insertion) || !I8(justification) || !I8(mirrored) || !I8(plane) ||
            !F64(angle) || !F64(height) || !Point(colour) || !I32(groupId) || !String(font)) {
            if (!cutting_) Disagrees();
            return !cutting_;
        }
        CadText record;
        record.text = Latin1ToText(text);
        sink_.Text(record, insertion, justification, mirrored, plane, angle, height, colour, Latin1ToUtf8(font),
                   groupId);
    }
    if (!cutting_ && in_.Left() != 0) Disagrees();
    return true;
}

bool BinaryReader::Parts(const SectionPlan& plan) {
    const Frame& f = plan.frame;
    const bool cut = plan.action == SectionPlan::kCut;
    // A section as written ends its parts where its "[END]" stands; one
    // found around damage is walked again as it was found.
    const bool trusted = plan.action == SectionPlan::kTrusted;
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
        case BlockKind::kOffset: whole = Offset(); break;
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
bool BinaryReader::Offset() {
    Point3 offset;
    item_ = in_.Pos();
    if (!Point(offset)) return false;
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
    result.unknownSectionsAt = unknownSections_.at;
    result.damagedTags = damagedTags_.count;
    result.damagedTagsAt = damagedTags_.at;
    result.damagedPartTags = damagedPartTags_.count;
    result.damagedPartTagsAt = damagedPartTags_.at;
    result.damagedEnds = damagedEnds_.count;
    result.damagedEndsAt = damagedEnds_.at;
    result.damagedLengths = damagedLengths_.count;
    result.damagedLengthsAt = damagedLengths_.at;
    result.unfitSections = unfitSections_.count;
    result.unfitSectionsAt = unfitSections_.at;
    result.countMismatches = countMismatches_.count;
    result.countMismatchesAt = countMismatches_.at;
    result.shiftedSections = shiftedSections_.count;
    result.shiftedSectionsAt = shiftedSections_.at;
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
