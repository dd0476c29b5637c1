// Reader of the binary encoding: length-prefixed sections and parts, each
// bounded by its frame. The frames are found first, from the heads alone
// where the file is as written (FrameFinder), so a damaged tag, length or
// "[END]" costs at most what its own section holds. No count is trusted:
// records are read while they are there, so a damaged count or a file cut
// short keeps every complete record before the damage. The frames are found
// and each section's reading planned in binary_read_plan.cpp; here the
// sections are read within them.
#include "formats/native/binary_read.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native/binary_frames.h"
#include "formats/native/binary_reader.h"
#include "formats/native/record_check.h"
#include "formats/native/record_path.h"
#include "formats/native_strings.h"

namespace binaryread {

namespace {

Point3 LoadPoint(const char* p) {
    return {byteio::LoadF64(p), byteio::LoadF64(p + 8), byteio::LoadF64(p + 16)};
}

// What becomes of the records placed, as two calls.
template <class KeepFn, class LeaveOutFn>
class PlacedBy : public PlacedRecords {
public:
    PlacedBy(KeepFn keep, LeaveOutFn leaveOut) : keep_(keep), leaveOut_(leaveOut) {}
    void Keep(const char* record, bool given) override { keep_(record, given); }
    void LeaveOut() override { leaveOut_(); }

private:
    KeepFn keep_;
    LeaveOutFn leaveOut_;
};

// Records of fixed size read as dry: kept or not, nothing taken. One that
// is kept with a number that is not finite is the sink's to judge.
class Judged : public PlacedRecords {
public:
    void Keep(const char*, bool) override {}
    void LeaveOut() override { all_ = false; }
    bool All() const { return all_; }

private:
    bool all_ = true;
};

}  // namespace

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
            // A section in the place of one a writer puts there is named by
            // what that one holds: the user knows what is missing.
            // A section in the place of one a writer puts there is named by
            // what that one holds, when no such section is read after it: the
            // user knows what is missing.
            case SectionPlan::kPassUnknown:
            case SectionPlan::kPassUnfit:
                passed_.push_back({plan.frame.at, plan.passedPlace, plan.action == SectionPlan::kPassUnknown});
                break;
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
                placesRead_ |= 1u << PlaceOfKind(plan.frame.kind);
                if (!Read(plan)) return false;
                break;
        }
    }
    return true;
}

void BinaryReader::Finish() {
    for (const Passed& passed : passed_) {
        if (passed.place >= 0 && !(placesRead_ & (1u << passed.place))) NotRead(SectionKind(passed.place), passed.at);
        else if (passed.unknown) unknownSections_.Add(passed.at);
        else unfitSections_.Add(passed.at);
    }
    std::sort(notRead_.begin(), notRead_.end(),
              [](const NativeReadResult::PassedOver& a, const NativeReadResult::PassedOver& b) { return a.at < b.at; });
    CheckSizeRows();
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

void BinaryReader::NotRead(BlockKind kind, size_t at) {
    using Passed = NativeReadResult::Passed;
    Passed what;
    switch (kind) {
        case BlockKind::kTextures: what = Passed::kTextures; break;
        case BlockKind::kGroup: what = Passed::kGroups; break;
        case BlockKind::kLines: what = Passed::kLines; break;
        case BlockKind::kTriangles: what = Passed::kTriangles; break;
        case BlockKind::kText: what = Passed::kTexts; break;
        case BlockKind::kSettings: what = Passed::kSettings; break;
        case BlockKind::kSize: what = Passed::kSizeRows; break;
        case BlockKind::kNames: what = Passed::kNames; break;
        case BlockKind::kIds: what = Passed::kLinks; break;
        case BlockKind::kOffset: what = Passed::kOffset; break;
        default: unfitSections_.Add(at); return;
    }
    if (notRead_.size() < NativeReadResult::kMostPlacesSaid) notRead_.push_back({what, at});
    else unfitSections_.Add(at);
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
    context_.textures = n;
    return true;
}

inline void BinaryReader::TakeLine(const char* p, bool given) {
    using namespace linefield;
    const int32_t snap = byteio::LoadLe<int32_t>(p + kSnap), groupId = byteio::LoadLe<int32_t>(p + kGroup);
    // Every field given in the one expression, as a triangle's below.
    const auto make = [p, snap] {
        return CadLine{LoadPoint(p + kP0), LoadPoint(p + kColour0), LoadPoint(p + kP1), LoadPoint(p + kColour1), snap,
                       1};
    };
    const bool groupSnap = groupId != 0 && snap != 0;
    ++lineRecords_;
    groupSnapRecords_ += groupSnap ? 1 : 0;
    bool kept;
    if (given) {
        kept = sink_.SoundLine(groupId, make);
    } else {
        CadLine line = make();
        kept = sink_.Line(line, groupId);
    }
    linesKept_ += kept && !groupSnap ? 1 : 0;
}

inline void BinaryReader::TakeTriangle(const char* p, bool given) {
    using namespace trianglefield;
    // Every field given in the one expression, so the record is written in
    // its place once, not first as a default one.
    const bool kept = sink_.Triangle(byteio::LoadLe<int32_t>(p + kGroup), [p] {
        const auto point = [p](uint16_t at, int c) { return LoadPoint(p + at + kPoint * c); };
        const auto uv = [p](int c) {
            return Uv{byteio::LoadF64(p + kUvs + kUv * c), byteio::LoadF64(p + kUvs + kUv * c + 8)};
        };
        // Per corner its vertex, colour and normal, as the record's constructor takes them.
        return CadTriangle{1,
                           point(kVertices, 0), point(kColours, 0), point(kNormals, 0),
                           point(kVertices, 1), point(kColours, 1), point(kNormals, 1),
                           point(kVertices, 2), point(kColours, 2), point(kNormals, 2),
                           byteio::LoadLe<int32_t>(p + kTexture), uv(0), uv(1), uv(2)};
    }, given);
    trianglesKept_ += kept ? 1 : 0;
}

// Records are had from the reader a block at a time, so that only the last
// of each block waits for the next in a copy.
constexpr size_t kRecordBlockBytes = 8 * 1024;

// Line and triangle records have a fixed size, so each record is taken whole
// and decoded in place. Within a section's frame, the records it holds are
// read up to its count, and a count that disagrees with them is said (a
// section cut short reads on until the file ends). Every record of a frame
// is checked before it is taken: from the one before the first that is not
// plain on, and in a frame short or long of whole records, the records are
// placed around the bytes lost or gained among them, which a writer's
// records that are not plain never take for such.
bool BinaryReader::Records(const Frame& frame) {
    const bool lines = frame.kind == BlockKind::kLines;
    const size_t record = lines ? kLineRecord : kTriangleRecord;
    const size_t bytes = frame.contentEnd - frame.payload >= 4 ? frame.contentEnd - frame.payload - 4 : 0;
    if (!cutting_ && (bytes % record != 0 || (frame.notes & kShifted))) {
        // The count, when it is the section's records, puts the first where
        // it stands; one that is not lost or gained the byte itself, and the
        // first may stand a byte off.
        in_.SetLimit(fileEnd_);
        const char* count = in_.Seek(frame.payload) ? in_.Take(4) : nullptr;
        const long long counted = count != nullptr ? byteio::LoadLe<int32_t>(count) : -1;
        const long long whole = static_cast<long long>(bytes);
        const bool countHolds = counted >= 0 && std::llabs(whole - counted * static_cast<long long>(record)) <= kMostNetShift;
        const long long n = countHolds ? counted : (whole + static_cast<long long>(record) / 2) / static_cast<long long>(record);
        const long long end = whole - n * static_cast<long long>(record);
        if (std::llabs(end) > kMostNetShift) {
            NotRead(frame.kind, frame.at);
            return true;
        }
        long first = 0;
        if (countHolds) {
            // The records before the first that is not plain stand where they are.
            in_.SetLimit(frame.contentEnd);
            const int32_t inFrame = static_cast<int32_t>(std::min<long long>(n, whole / static_cast<long long>(record)));
            const int32_t from = lines ? TakePlain<kLineRecord>(inFrame, false) : TakePlain<kTriangleRecord>(inFrame, false);
            if (from < 0) return false;
            first = from;
        }
        PlaceSection(frame, first, static_cast<long>(n), countHolds ? 0 : -1, countHolds ? 0 : 1,
                     static_cast<int>(end));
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
    const int32_t from = lines ? TakePlain<kLineRecord>(records, true) : TakePlain<kTriangleRecord>(records, true);
    if (from < 0) return false;
    if (from < records) {
        // A count that is not the section's may have taken a byte of the first record.
        const bool startFree = from == 0 && !countRight;
        PlaceSection(frame, from, records, startFree ? -1 : 0, startFree ? 1 : 0, 0);
    }
    if (!cutting_ || records == n) return true;
    item_ = base + static_cast<size_t>(records) * record;
    ranOut_ = true;
    return false;
}

template <size_t kRecord>
int32_t BinaryReader::TakePlain(int32_t records, bool takeLast) {
    constexpr bool kLines = kRecord == kLineRecord;
    constexpr int32_t kPerBlock = static_cast<int32_t>(kRecordBlockBytes / kRecord);
    const auto take = [this](const char* p) {
        if constexpr (kLines) TakeLine(p, true);
        else TakeTriangle(p, true);
    };
    const auto plain = [this](const char* p, size_t k) {
        return kLines ? PlainLines(p, k, context_) : PlainTriangles(p, k, context_);
    };
    // The last of a block waits in a copy, as the reader's window moves on.
    char waiting[kRecord];
    const char* before = nullptr;
    for (int32_t i = 0; i < records;) {
        const int32_t k = std::min(kPerBlock, records - i);
        const char* block = Take(static_cast<size_t>(k) * kRecord);
        if (block == nullptr) return -1;
        int32_t sound = plain(block, static_cast<size_t>(k)) ? k : 0;
        while (sound < k && plain(block + static_cast<size_t>(sound) * kRecord, 1)) ++sound;
        if (sound > 0) {
            if (before != nullptr) take(before);
            for (int32_t j = 0; j + 1 < sound; ++j) take(block + static_cast<size_t>(j) * kRecord);
            before = block + static_cast<size_t>(sound - 1) * kRecord;
        }
        if (sound < k) return before == nullptr ? i + sound : i + sound - 1;
        std::memcpy(waiting, before, kRecord);
        before = waiting;
        i += k;
    }
    if (before == nullptr) return records;
    if (!takeLast) return records - 1;
    take(before);
    return records;
}

void BinaryReader::PlaceSection(const Frame& frame, long first, long n, int startLo, int startHi, int end) {
    const bool lines = frame.kind == BlockKind::kLines;
    const size_t record = lines ? kLineRecord : kTriangleRecord;
    const size_t base = frame.payload + 4;
    PlacedBy placed(
        [this, lines](const char* p, bool given) {
            NoteGroup(byteio::LoadLe<int32_t>(p + (lines ? linefield::kGroup : trianglefield::kGroup)));
            if (lines) TakeLine(p, given);
            else TakeTriangle(p, given);
        },
        [this, lines] {
            if (lines) ++lineRecords_;
            sink_.DamagedRecord();
        });
    PlaceRequest request;
    request.layout = lines ? &kLineLayout : &kTriangleLayout;
    request.context = &context_;
    request.base = base + static_cast<size_t>(first) * record;
    request.records = static_cast<size_t>(n - first);
    request.startLo = startLo;
    request.startHi = startHi;
    request.end = end;
    if (frame.notes & kEndDamaged) {
        const size_t bytes = frame.end - frame.contentEnd;
        request.endEarlier = finder_.EndNear(frame.contentEnd - 1, bytes + 1);
        request.endLater = finder_.EndNear(frame.contentEnd + 1, bytes - 1);
    }
    request.limit = fileEnd_;
    const Placing placing = PlaceRecords(in_, request, placed);
    if (placing.moved) {
        if (lines) sink_.Target().lineTotal = lineTotal_ = n;
        else sink_.Target().triangleTotal = triangleTotal_ = n;
    }
    if (placing.moved || placing.firstInQuestion != SIZE_MAX)
        shiftedSections_.Add(placing.firstInQuestion != SIZE_MAX ? request.base + placing.firstInQuestion * record
                                                                  : frame.payload);
    in_.SetLimit(fileEnd_);
}

// A section of texts as written that its texts do not fill exactly lost or
// gained bytes among them: its strings cannot be told from where the bytes
// fell, so none is read.
bool BinaryReader::Texts(const Frame& frame) {
    int32_t n;
    if (!Count(n)) return !cutting_;
    if (!cutting_ && finder_.WalkTexts(in_.Pos(), -1, in_.Limit()) != in_.Limit()) {
        NotRead(BlockKind::kText, frame.at);
        return true;
    }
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
        if (sink_.Text(record, insertion, justification, mirrored, plane, angle, height, colour, Latin1ToUtf8(font),
                       groupId))
            NoteGroup(groupId);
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
    // The parts from there on do not fit what their tags or places hold:
    // named by the part a writer puts there.
    static constexpr BlockKind kGroupParts[] = {BlockKind::kSize, BlockKind::kNames, BlockKind::kIds};
    const BlockKind failed = f.kind == BlockKind::kGroup
                                 ? (walk.failedIndex < 3 ? kGroupParts[walk.failedIndex] : BlockKind::kNone)
                                 : (walk.failedIndex < 1 ? BlockKind::kOffset : BlockKind::kNone);
    NotRead(failed, walk.failedAt);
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
        if (part.notes & (kTagDamaged | kAmbiguous)) NotRead(part.kind, part.at);
        else unknownSections_.Add(part.at);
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
        if (!cutting_) NotRead(part.kind, part.at);
        return;
    }
    in_.SetLimit(fileEnd_);
    in_.Seek(part.payload);
    in_.SetLimit(part.contentEnd);
    bool whole = true, taken = true;
    switch (part.kind) {
        case BlockKind::kSize: whole = SizeRows(part.notes == 0); break;
        case BlockKind::kNames: whole = Names(); break;
        case BlockKind::kIds: whole = Links(taken); break;
        case BlockKind::kOffset: whole = Offset(partsAsWritten_ && part.notes == 0, taken); break;
        default: break;
    }
    if (!taken) {
        NotRead(part.kind, part.at);
        return;
    }
    // Only a part as written but whose content does not fit it stops short.
    if ((!whole || in_.Left() != 0) && !cutting_) Disagrees();
}

// The size rows are not used, but for the snap lines of the groups (the
// line total of the text encoding leaves them out) and for the groups that
// make a record plain.
bool BinaryReader::SizeRows(bool asWritten) {
    int32_t rows;
    if (!I32(rows) || rows < 0) return false;
    // Rows that fill the part exactly give the groups records are weighed
    // against: row 0 is the top level's, each later row starts with its
    // group's id. The groups of rows read before stay until every row is.
    const bool ids = asWritten && in_.Left() == uint64_t{static_cast<uint32_t>(rows)} * 24;
    std::vector<int32_t> groups;
    std::vector<SizeRow> sizeRows;
    if (ids) {
        groups.reserve(static_cast<size_t>(rows));
        sizeRows.reserve(static_cast<size_t>(rows));
    }
    long long snapLines = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const size_t rowAt = in_.Pos();
        const char* p = Take(24);
        if (p == nullptr) return false;
        int32_t values[6];
        for (int v = 0; v < 6; ++v) values[v] = byteio::LoadLe<int32_t>(p + 4 * v);
        if (i > 0) snapLines += values[5];
        if (!ids) continue;
        // A writer gives the top level's row 0 for its id, its fifth value
        // and its snap lines, and every row 0 for its fifth value.
        const bool members = values[1] != 0 || values[2] != 0 || values[3] != 0 || values[5] != 0;
        const bool damaged = values[4] != 0 || (i == 0 && (values[0] != 0 || values[5] != 0)) || (i > 0 && values[0] == 0);
        sizeRows.push_back({rowAt, values[0], members, damaged});
        if (i > 0) groups.push_back(values[0]);
    }
    sizeSnapLines_ = snapLines;
    if (ids) {
        context_.SetGroups(std::move(groups));
        sizeRows_ = std::move(sizeRows);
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
    context_.names = n;
    return true;
}

bool BinaryReader::AsTheyStand(const RecordLayout& layout, size_t at, size_t records) {
    const size_t pos = in_.Pos(), limit = in_.Limit();
    in_.SetLimit(fileEnd_);
    Judged judged;
    PlaceRequest request;
    request.layout = &layout;
    request.context = &context_;
    request.base = at;
    request.records = records;
    request.limit = fileEnd_;
    const Placing placing = PlaceRecords(in_, request, judged);
    in_.Seek(pos);
    in_.SetLimit(limit);
    return judged.All() && !placing.moved;
}

bool BinaryReader::Links(bool& taken) {
    int32_t n;
    if (!I32(n) || n < 0) return false;
    // Links that are not all plain are read only where they stand: a byte
    // lost and another gained among them leave the ones between a byte off.
    const size_t at = in_.Pos();
    const size_t whole = std::min<size_t>(static_cast<size_t>(n), in_.Left() / 8);
    bool plain = true;
    for (size_t i = 0; i < whole && plain; ++i) {
        const char* link = in_.Take(8);
        plain = link != nullptr && PlainRecord(kLinkLayout, link, context_);
    }
    in_.Seek(at);
    if (!plain && !AsTheyStand(kLinkLayout, at, whole)) {
        taken = false;
        in_.Seek(in_.Limit());
        return true;
    }
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        int32_t groupId, nameIndex;
        if (!Fits(8) || !in_.I32(groupId) || !in_.I32(nameIndex)) return false;
        sink_.Link(groupId, nameIndex);
    }
    return true;
}

// Insert takes coordinates as stored: it passes the offset over.
bool BinaryReader::Offset(bool asWritten, bool& taken) {
    item_ = in_.Pos();
    const size_t at = in_.Pos();
    if (!Fits(24)) return false;
    // The values with the byte before and the byte after them.
    char window[26];
    if (at == 0 || !in_.PeekAt(at - 1, window, sizeof window)) return false;
    in_.Seek(at + 24);
    const char* values = window + 1;
    // Found around damage, it holds values of a size models hold, as a
    // record read around lost or gained bytes does: 24 bytes a byte off hold
    // none. As written, any a writer gives, unless it reads plain only with
    // a byte lost and another gained inside it.
    if (!PlainRecord(kOffsetLayout, values, context_) &&
        (!asWritten || BrokenInside(kOffsetLayout, window, context_))) {
        taken = false;
        return true;
    }
    if (!sink_.Inserting()) sink_.Target().originOffset = LoadPoint(values);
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

// A row is damaged where a writer's never stands so: an id listed twice, or
// one no record or text of the file has while the row counts members, or a
// value where a writer gives 0. Records of a group the rows do not list
// show that some row is, where none is told.
void BinaryReader::CheckSizeRows() {
    if (sizeRows_.empty()) return;
    std::vector<int32_t> ids;
    ids.reserve(sizeRows_.size());
    for (const SizeRow& row : sizeRows_) ids.push_back(row.id);
    std::sort(ids.begin(), ids.end());
    long damaged = 0;
    for (size_t i = 0; i < sizeRows_.size(); ++i) {
        SizeRow& row = sizeRows_[i];
        const auto equal = std::equal_range(ids.begin(), ids.end(), row.id);
        const bool twice = i > 0 && equal.second - equal.first > 1;
        // A row whose group has no record is damaged only where records of a
        // group no row lists show that one is: its members may as well have
        // been in a section that could not be read.
        const bool memberless = i > 0 && unlistedGroups_ > 0 && row.members && !sink_.MadeGroup(row.id);
        if (!(row.damaged || twice || memberless)) continue;
        damagedSizeRows_.Add(row.at);
        ++damaged;
    }
    if (damaged == 0 && unlistedGroups_ > 0) damagedSizeRows_.Add(sizeRows_.front().at);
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
    result.passedOver = notRead_;
    const struct {
        const DamageTally& tally;
        long& count;
        size_t& at;
        std::vector<size_t>& places;
    } tallies[] = {
        {unknownSections_, result.unknownSections, result.unknownSectionsAt, result.places.unknownSections},
        {damagedTags_, result.damagedTags, result.damagedTagsAt, result.places.damagedTags},
        {damagedPartTags_, result.damagedPartTags, result.damagedPartTagsAt, result.places.damagedPartTags},
        {damagedEnds_, result.damagedEnds, result.damagedEndsAt, result.places.damagedEnds},
        {damagedLengths_, result.damagedLengths, result.damagedLengthsAt, result.places.damagedLengths},
        {unfitSections_, result.unfitSections, result.unfitSectionsAt, result.places.unfitSections},
        {countMismatches_, result.countMismatches, result.countMismatchesAt, result.places.countMismatches},
        {shiftedSections_, result.shiftedSections, result.shiftedSectionsAt, result.places.shiftedSections},
        {damagedSizeRows_, result.damagedSizeRows, result.damagedSizeRowsAt, result.places.damagedSizeRows},
    };
    for (const auto& t : tallies) {
        t.count = t.tally.count;
        t.at = t.tally.At();
        t.places = t.tally.places;
    }
}

}  // namespace binaryread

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
    binaryread::BinaryReader reader(in, sink);
    reader.ReadStringsAhead();
    const bool whole = reader.Sections();
    reader.Finish();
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
