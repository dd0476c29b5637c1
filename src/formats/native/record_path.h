// Internal: where each record of a run of fixed-size records (a binary
// section of lines or triangles, the name links, the origin offset) stands
// when bytes were lost or added among them, and the reading of them so.
// Each record stands at a shift from its place: the bytes lost (negative) or
// added before it in the run, any net number the damages before it make. A
// byte lost or gained inside a record breaks it, the records after it
// standing a byte further on one side; a record that gained a byte is whole
// again when deleting one byte of one field gives a single plain record. Of
// the ways to place the records, those of least cost are taken (RecordPath),
// and a record is read only when every one of them reads it the same.
//
// The cost of a way is told field by field (record_check.h): a field
// read plain costs nothing, one a writer may give all the same costs a
// little, one no writer gives (a real that is not finite) more, and a break
// more than any one field, so that no break is ever taken to leave out a
// field a writer may give: only fields that read plain a byte off, where
// they stand not, show bytes lost or gained. Among ways of equal cost, one
// of fewer breaks, the records as they stand, is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native/record_check.h"

// What a way through the records costs, per field and per break (see above).
namespace placecost {
// A field a writer may give that is not plain costs a little, more when it
// is an integer naming what the file does not hold or a real no writer
// gives. What a record costs is at most a little less than a break, so that
// no way breaks records a writer may give to leave out their fields, however
// many of them are odd (repeated values read a byte off may look plain field
// by field), unless the whole record reads plain where another shift puts
// it: that alone shows a byte lost or gained before it. A record that gained
// a byte and is whole again without it costs less than a break, but not so
// much less that a byte gained at the start of one record is taken for one
// gained at the end of the record before it, the other's first field then
// read as an odd value.
constexpr uint16_t kGivenField = 128, kForeignField = 160, kNotGivenField = 192;
constexpr uint16_t kBreak = 217, kRebuilt = 101;
constexpr uint16_t kMostRecord = kBreak - 1;
constexpr uint16_t kNoWay = 0xFFFF;
}  // namespace placecost

// The ways of least cost through records, each of which stands at a shift of
// a range and may stay there, or be broken by a byte lost (the next record a
// byte earlier) or gained (a byte later), at a cost given per record and
// shift. Planned in one pass forward and one back; what it keeps per record
// does not depend on the shifts' values.
class RecordPath {
public:
    static constexpr int kMostShifts = 21;
    // The steps of one record from one shift.
    struct Steps {
        uint16_t stay = placecost::kNoWay, lost = placecost::kNoWay, gained = placecost::kNoWay;
    };
    // Labels of a record: per shift index j (0 the range's lowest), bit 3j
    // stays, 3j + 1 loses a byte, 3j + 2 gains one.
    static uint64_t StayBit(int j) { return uint64_t{1} << (3 * j); }
    static uint64_t LostBit(int j) { return uint64_t{1} << (3 * j + 1); }
    static uint64_t GainedBit(int j) { return uint64_t{1} << (3 * j + 2); }

    // shifts: how many (at most kMostShifts); starts: a bit per shift index
    // the first record may stand at.
    void Start(int shifts, uint32_t starts, size_t records);
    // The next record's steps, one per shift index.
    void Add(const Steps* steps);
    // The labels on the ways of least cost, each ending at a shift index j
    // at the cost endCost[j] (or not, at kNoWay); false when no way ends.
    bool Finish(const uint16_t* endCost);
    uint64_t Labels(size_t record) const { return labels_[record]; }

private:
    int shifts_ = 0;
    std::vector<Steps> steps_;      // per record, per shift
    std::vector<int32_t> before_;   // least cost up to each record by its shift, less the least of them
    std::vector<uint64_t> labels_;
};

// Where records are placed from, and what may be read.
struct PlaceRequest {
    const RecordLayout* layout = nullptr;
    RecordContext* context = nullptr;
    size_t base = 0;        // where the first record placed stands when nothing was lost before it
    size_t records = 0;     // how many are placed
    int startLo = 0, startHi = 0;  // the shifts the first may stand at
    int end = 0;            // the shift of the place after the last
    // The "[END]" after the last is damaged, and read from a byte earlier
    // (later) it is one a byte off too: the byte it lost, gained or changed
    // may as well be the last record's, so the place after the last may
    // stand a byte earlier (later), the break that puts it there being that
    // same damage.
    bool endEarlier = false, endLater = false;
    size_t limit = 0;       // the first byte not to be read (the file's end)
};

// What becomes of each record placed, in order.
class PlacedRecords {
public:
    virtual ~PlacedRecords() = default;
    // Read the same by every way of least cost; given: every value one a
    // writer may give (else a number in it is not finite).
    virtual void Keep(const char* record, bool given) = 0;
    // Broken, or read differently by two ways: not read.
    virtual void LeaveOut() = 0;
};

struct Placing {
    bool placed = false;  // some way leads to the end
    // Some record stands off its place, or some way breaks one: bytes were
    // lost or gained.
    bool moved = false;
    // The first record (counted from the first placed) not read where it
    // stands; SIZE_MAX when every one is.
    size_t firstInQuestion = SIZE_MAX;
};

// A record that stands alone (no records around it to place it by): it
// does not read plain where it stands, but does with a byte lost inside one
// field and another gained inside a later one (or the other way round), the
// fields between read a byte off, one of which at least is not plain where
// it stands. window: the byte before the record, its bytes and the byte
// after it.
bool BrokenInside(const RecordLayout& layout, const char* window, RecordContext& context);

// Places the records and hands each on. Reads the records' bytes through in,
// forward, twice; with no way that leads to the end, every record is left
// out.
Placing PlaceRecords(ByteReader& in, const PlaceRequest& request, PlacedRecords& out);
