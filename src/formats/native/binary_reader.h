// Internal: the binary encoding's reader, shared by its planning
// (binary_read_plan.cpp), which finds each section's frame from the heads
// and tells how the section is read, and its reading (binary_read.cpp), which
// reads each section within the frame planned for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native/binary_frames.h"
#include "formats/native/record_check.h"
#include "formats/native_sink.h"

namespace binaryread {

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
    // After every section was read: names the sections passed over in the
    // place of one not read, and says the size rows the records show damaged.
    void Finish();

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
    // A line or triangle record, decoded where it stands, into the document;
    // given: every number of it is one a writer may give (finite), so the
    // sink need not look again.
    void TakeLine(const char* p, bool given);
    void TakeTriangle(const char* p, bool given);
    // Takes the plain records of a frame as written from the first on, each
    // once the one after it is found plain too (a byte lost late in a record
    // may leave it looking plain); the last one waits unless takeLast.
    // Returns the index of the first record not taken, where placing starts;
    // -1 when the bytes could not be had.
    template <size_t kRecord>
    int32_t TakePlain(int32_t records, bool takeLast);
    // The records of a line or triangle section from index first to n,
    // placed around bytes lost or gained among them (PlaceRecords): the
    // first may stand at a shift from startLo to startHi, the place after
    // the last at end (the frame's bytes less its records').
    void PlaceSection(const Frame& frame, long first, long n, int startLo, int startHi, int end);
    // A line or triangle whose group the size rows do not list is read all
    // the same; the rows are said damaged.
    void NoteGroup(int32_t id) {
        if (!context_.PlainGroup(id)) ++unlistedGroups_;
    }
    // The group or settings section's parts, each read as the walk finds it.
    bool Parts(const SectionPlan& plan);
    static void VisitPart(void* self, const Frame& part);
    bool WholePart(const Frame& part);
    void ReadPart(const Frame& part);
    // asWritten: the part's frame is as its writer gave it.
    bool SizeRows(bool asWritten);
    bool Names();
    // False when the part is read but not taken: its links stand a byte off.
    bool Links(bool& taken);
    // asWritten: in a section and a part as their writer gave them. taken:
    // the offset was found whole.
    bool Offset(bool asWritten, bool& taken);
    // Whether records of fixed size that fill a part exactly (the links, the
    // origin offset) stand where a writer put them: placed around a byte
    // lost and another gained among them, every one reads where it stands.
    bool AsTheyStand(const RecordLayout& layout, size_t at, size_t records);
    // Where the parts of a section the file cuts short could not be framed:
    // the part a writer puts there, read while it is there.
    bool CutPart(size_t at, BlockKind section, int index);
    // A section or part passed over, named by what it held when that is
    // known, else counted with the sections whose content fits no kind.
    void NotRead(BlockKind kind, size_t at);
    // The size rows that a read's records or texts show damaged.
    void CheckSizeRows();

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
    // What the integers of records are weighed against: the file's textures
    // and names (-1 before they are read) and the groups of the last size
    // rows that fill a part as written exactly.
    RecordContext context_;
    // Those size rows, by where each stands: its id and whether it counts
    // members; and the records and texts kept whose group they do not list.
    struct SizeRow {
        size_t at;
        int32_t id;
        bool members, damaged;
    };
    std::vector<SizeRow> sizeRows_;
    long unlistedGroups_ = 0;
    DamageTally unknownSections_, damagedTags_, damagedPartTags_, damagedEnds_, damagedLengths_, unfitSections_,
        countMismatches_, shiftedSections_, damagedSizeRows_;
    std::vector<NativeReadResult::PassedOver> notRead_;
    // Sections passed over, named once it is known whether the section of
    // their place was read; the places read, a bit each.
    struct Passed {
        size_t at;
        int place;
        bool unknown;  // of a name not known, rather than of content that fits no kind
    };
    std::vector<Passed> passed_;
    uint32_t placesRead_ = 0;
};

}  // namespace binaryread
