// Internal: what a writer of the binary encoding may give in each field of
// its fixed-size records (lines, triangles, name links, the origin offset),
// and, apart from it, what only makes one placing of those records likelier
// than another. Every check of a record is derived from the field tables
// here: the quick check of one record, the block check over many (two values
// a step where the processor offers it, one otherwise) and the field
// verdicts that placing records around lost or gained bytes weighs.
//
// A writer may give any finite real in a coordinate, colour, normal or
// texture coordinate, whatever its size (signed zeros and subnormals
// included), and any integer in a snap flag, texture, group or name index:
// a texture out of the list reads as none, a group of any id is made. Such
// a record is read as written. Apart from that, a record is plain when its
// coordinates have the sizes models hold (0, or from 1e-40 to 1e40 across),
// its normals and texture coordinates are no larger, its colours lie from 0
// to 1, its snap flag is 0 or 1 and its integers name what the file holds: a
// record read a byte off takes the top bytes of its values from its
// neighbours' low ones, which seldom leaves it plain. Being plain never
// decides whether a record is read; it only weighs where it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

enum class FieldKind : uint8_t {
    kCoordinate,  // float64: a point's coordinate, or the origin offset's
    kColour,      // float64: r, g or b
    kNormal,      // float64
    kUv,          // float64: a texture coordinate
    kSnap,        // int32: a line's snap flag
    kTexture,     // int32: a triangle's texture (0 none)
    kGroup,       // int32: a record's or a link's group id (0 the top level)
    kNameIndex,   // int32: a link's index into the group names
};

inline constexpr bool IsReal(FieldKind kind) { return kind < FieldKind::kSnap; }
inline constexpr size_t FieldBytes(FieldKind kind) { return IsReal(kind) ? 8 : 4; }

// count fields of one kind, side by side from byte `at` of the record.
struct FieldRun {
    uint16_t at;
    uint8_t count;
    FieldKind kind;
};

// One field of a record.
struct RecordField {
    uint16_t at;
    uint8_t bytes;
    FieldKind kind;
};

constexpr size_t kMostRuns = 6, kMostFields = 35;

// A record's fields in file order, as runs and one by one.
struct RecordLayout {
    FieldRun runs[kMostRuns];
    uint8_t runCount;
    uint16_t bytes;
    RecordField fields[kMostFields];
    uint8_t fieldCount;
};

constexpr RecordLayout MakeLayout(std::initializer_list<FieldRun> runs) {
    RecordLayout layout{};
    for (const FieldRun& run : runs) {
        layout.runs[layout.runCount++] = run;
        for (uint8_t i = 0; i < run.count; ++i) {
            const size_t bytes = FieldBytes(run.kind);
            layout.fields[layout.fieldCount++] = {static_cast<uint16_t>(run.at + bytes * i),
                                                  static_cast<uint8_t>(bytes), run.kind};
            layout.bytes = static_cast<uint16_t>(run.at + bytes * (i + 1));
        }
    }
    return layout;
}

// Where the fields of each record stand.
namespace linefield {
constexpr uint16_t kP0 = 0, kP1 = 24, kColour0 = 48, kColour1 = 72, kSnap = 96, kGroup = 100;
}
namespace trianglefield {
constexpr uint16_t kVertices = 0, kColours = 72, kNormals = 144, kTexture = 216, kUvs = 220, kGroup = 268;
constexpr uint16_t kPoint = 24, kUv = 16;  // one vertex (colour, normal), one texture point
}
namespace linkfield {
constexpr uint16_t kGroup = 0, kNameIndex = 4;
}

inline constexpr RecordLayout kLineLayout = MakeLayout({{linefield::kP0, 6, FieldKind::kCoordinate},
                                                        {linefield::kColour0, 6, FieldKind::kColour},
                                                        {linefield::kSnap, 1, FieldKind::kSnap},
                                                        {linefield::kGroup, 1, FieldKind::kGroup}});
inline constexpr RecordLayout kTriangleLayout = MakeLayout({{trianglefield::kVertices, 9, FieldKind::kCoordinate},
                                                            {trianglefield::kColours, 9, FieldKind::kColour},
                                                            {trianglefield::kNormals, 9, FieldKind::kNormal},
                                                            {trianglefield::kTexture, 1, FieldKind::kTexture},
                                                            {trianglefield::kUvs, 6, FieldKind::kUv},
                                                            {trianglefield::kGroup, 1, FieldKind::kGroup}});
inline constexpr RecordLayout kLinkLayout =
    MakeLayout({{linkfield::kGroup, 1, FieldKind::kGroup}, {linkfield::kNameIndex, 1, FieldKind::kNameIndex}});
inline constexpr RecordLayout kOffsetLayout = MakeLayout({{0, 3, FieldKind::kCoordinate}});

// The most bytes a run of records may lack or hold beyond whole records and
// still be placed (a frame is found for it, its records placed around the
// bytes); more make too many ways for one read, and a run so damaged seldom
// keeps a record.
constexpr int kMostNetShift = 8;

// What the file itself tells of the integers its records name: how many
// textures and group names it holds (-1 while not read) and the ids of the
// groups its size rows list (any id is plain while none were read).
class RecordContext {
public:
    long long textures = -1;
    long long names = -1;
    // The groups the size rows list, from then on (sorted, as given).
    void SetGroups(std::vector<int32_t> ids);
    bool GroupsKnown() const { return groupsKnown_; }
    // 0, or a group the size rows list (any while none were read).
    bool PlainGroup(int32_t id) {
        return id == 0 || !groupsKnown_ || id == lastGroup_ || AmongGroups(id);
    }

private:
    bool AmongGroups(int32_t id);
    bool groupsKnown_ = false;
    std::vector<int32_t> groups_;
    int32_t lastGroup_ = 0;  // the last id found among them: a file's records of a group follow one another
};

// A field as read where it stands.
enum class Verdict : uint8_t {
    kPlain,     // a value a writer gives, of the kind models hold
    kGiven,     // a value a writer may give all the same: a real of another size, a snap flag other than 0 or 1
    kForeign,   // an integer a writer may give that names nothing the file holds (a group its size rows do
                // not list, a texture or a name beyond its lists): where a record read a byte off lands
    kNotGiven,  // no writer gives it (a real that is not finite)
};

// The verdict of a value of a kind (its FieldBytes bytes), of one field of
// a record (its own bytes only), and of every field of a record in one pass.
Verdict ValueVerdict(FieldKind kind, const char* value, RecordContext& context);
Verdict FieldVerdict(const RecordField& field, const char* record, RecordContext& context);
void FieldVerdicts(const RecordLayout& layout, const char* record, RecordContext& context, Verdict* verdicts);
// Every field plain, and every field a writer may give: the table read field
// by field, the definition the faster checks below are held to.
bool PlainRecord(const RecordLayout& layout, const char* record, RecordContext& context);
bool GivenRecord(const RecordLayout& layout, const char* record);

// The quick check of k records side by side from block: every one plain.
// Two values a step where the processor offers it; PlainRecordsOneByOne
// takes one value a step, in the same order, from the same table.
bool PlainLines(const char* block, size_t k, RecordContext& context);
bool PlainTriangles(const char* block, size_t k, RecordContext& context);
bool PlainLinesOneByOne(const char* block, size_t k, RecordContext& context);
bool PlainTrianglesOneByOne(const char* block, size_t k, RecordContext& context);
