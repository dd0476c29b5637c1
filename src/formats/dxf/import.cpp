// Reader of DXF drawings: walks the file as group-code/value pairs, reads the
// LINE, 3DFACE, MTEXT, TEXT and LWPOLYLINE records of the entity section (and
// of a section whose name was damaged from it) and passes over every other
// record and section pair by pair. What each record does is decided in one
// place, the table acts::kTable, from where it stands and what kind it is.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>

#include "formats/dxf/dxf_file.h"
#include "formats/dxf/pairs.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/finite.h"
#include "model/host.h"

namespace {

using dxfpairs::PairReader;

constexpr double kPi = 3.141592653589793;
constexpr int32_t kXyPlane = 2;  // imported texts lie in the XY plane

// Which of x, y, z (0..2) a point code sets, for codes base, base + 10, base + 20.
int Axis(int32_t code, int32_t base) {
    for (int a = 0; a < 3; ++a)
        if (code == base + 10 * a) return a;
    return -1;
}

double& Component(Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// One TEXT record as the file gives it: its points and angle are in the
// object coordinate system of its extrusion direction.
struct TextValues {
    int32_t color = 0, halign = 0, valign = 0, mirrored = 0;
    double height = 1, angle = 0;
    Point3 first, second, extrusion{0, 0, 1};
    bool firstGiven = false, secondGiven = false;
    size_t line = 0;  // of the record's name
};

// The line pitch of the layout, in heights.
constexpr double kPitch = 1.3;
// The stroke font's capitals are one height tall and its descenders reach a
// third of a height below the base line, the proportions other readers
// assume of a text too.
constexpr double kDescent = 1.0 / 3;
// How far the base line lies above the alignment point, in heights, for the
// vertical alignments 0 (the base line), 1 (bottom: the foot of the
// descenders), 2 (the middle of the capitals) and 3 (their top).
constexpr double kBaseAbove[4] = {0, kDescent, -0.5, -1};

// Where a text stands as other readers place it, in this program's terms:
// the bottom-row justification of the alignment's column, and the insertion
// point at which the layout draws the base line where the file puts it.
struct TextPlace {
    int32_t justification = 7;
    Point3 at;
    double angle = 0;
    Point3 anchor;       // the point the alignment holds
    bool plain = false;  // left, centred or right on the base line
};

// The left base-line alignment is held at the first point; aligned and fit
// texts (3, 5) run from the first point towards the second (a backward one
// from the second back to the first), at their own height: this program
// cannot stretch them between the points. The others are held at the second
// point, middle (4) halfway between the foot of the descenders and the top of
// the capitals. The layout draws a right-aligned bottom row 0.3 heights above
// its insertion point. A height so large that the point would leave the
// doubles keeps the point the file gives.
TextPlace PlaceText(const TextValues& v) {
    const int32_t halign = v.halign >= 0 && v.halign <= 5 ? v.halign : 0;
    const int32_t valign = halign <= 2 && v.valign >= 0 && v.valign <= 3 ? v.valign : 0;
    const bool stretched = halign == 3 || halign == 5;
    TextPlace place;
    place.plain = halign <= 2 && valign == 0;
    place.angle = v.angle;
    const bool atFirst = (stretched && !v.mirrored) || (halign == 0 && valign == 0);
    place.anchor = (atFirst ? v.firstGiven || !v.secondGiven : !v.secondGiven) ? v.first : v.second;
    if (stretched && v.firstGiven && v.secondGiven && (v.second.x != v.first.x || v.second.y != v.first.y))
        place.angle = std::atan2(v.second.y - v.first.y, v.second.x - v.first.x) * 180 / kPi;
    const int column = halign == 1 || halign == 4 ? 1 : halign == 2 ? 2 : 0;
    double above = halign == 4 ? -(1 - kDescent) / 2 : kBaseAbove[valign];
    if (column == 2) above -= kPitch - 1;
    double c = 1, s = 0;
    TextDirection(place.angle, c, s);
    const double rise = above * v.height;
    const Point3 at{place.anchor.x - s * rise, place.anchor.y + c * rise, place.anchor.z};
    place.at = IsFinite(at) ? at : place.anchor;
    place.justification = 7 + column;
    return place;
}

// A rotation of more than a full turn is taken modulo a full turn, exactly,
// so that its radians stay finite however large the file makes it.
double FileAngle(double degrees) { return std::fabs(degrees) < 360 ? degrees : std::fmod(degrees, 360); }

// The angle in degrees of an x-axis direction in the XY plane; exact on the
// axes. A direction with no length there gives none: the rotation holds.
double DirectionAngle(const Point3& direction, double rotation) {
    const double x = direction.x, y = direction.y;
    if (x == 0 && y == 0) return rotation;
    if (y == 0) return x > 0 ? 0 : 180;
    if (x == 0) return y > 0 ? 90 : 270;
    return std::atan2(y, x) * 180 / kPi;
}

// A line break as the layout finds one.
bool HasLineBreak(const std::u16string& s) {
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (IsLineBreakAt(s, i)) return true;
    return false;
}

// A text whose record is read and whose lines may go on in the records after
// it: this program's export writes each line of a text as a TEXT record of its
// own, alike but for its string and held 1.3 heights below the line before,
// after a comment that says how many lines follow. Other programs drop
// comments when they save, so records another program wrote, or saved again,
// stay texts of their own, as every other reader shows them.
struct PendingText {
    bool active = false;
    int32_t linesLeft = 0;  // lines the mark announced that may still follow
    TextValues values;      // of the last line
    TextPlace place;        // of the last line
    std::u16string content;
};

// The written coordinates and angle have six decimals: the points may be off
// by that much, and the step from one line to the next by as much as half a
// millionth of a degree turns it. Far from the origin the doubles themselves
// are coarser than that: the few steps that place a line in the export and
// here each round to the spacing of doubles at the coordinates' size.
constexpr double kLineSlack = 2e-6;
constexpr double kTurnSlack = 1e-8;
constexpr double kSpacingSlack = 16 * std::numeric_limits<double>::epsilon();

double Largest(const Point3& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// True when a record with these values, placed here, is the next line of the
// pending text.
bool NextLineOf(const PendingText& text, const TextValues& v, const TextPlace& place) {
    const TextValues& last = text.values;
    if (text.linesLeft <= 0 || !place.plain || v.halign != last.halign || v.color != last.color ||
        v.mirrored != last.mirrored || v.height != last.height || place.angle != text.place.angle ||
        v.extrusion.x != last.extrusion.x || v.extrusion.y != last.extrusion.y || v.extrusion.z != last.extrusion.z)
        return false;
    double c = 1, s = 0;
    TextDirection(place.angle, c, s);
    const double step = kPitch * v.height;
    const Point3& from = text.place.anchor;
    const double size = std::max(Largest(from), Largest(place.anchor));
    const double slack = kLineSlack + kTurnSlack * step + kSpacingSlack * size;
    return std::fabs(place.anchor.x - (from.x + s * step)) <= slack &&
           std::fabs(place.anchor.y - (from.y - c * step)) <= slack && std::fabs(place.anchor.z - from.z) <= slack;
}

// Where the scan stands: outside any section, in a section whose name was
// lost (its first record tells which it is), in one of the sections of a
// drawing (inside a block of the block section apart), or in another: one
// known by name only (the thumbnail, the application data) or an entity
// section after the one read.
enum class Place { kOutside, kUnnamed, kHeader, kClasses, kTables, kBlocks, kBlock, kEntities, kObjects, kOther };
constexpr size_t kPlaces = 10;

// What a record is, by its name: the three that open and end sections and
// the drawing, a section's name (the "2" under "SECTION" read as "0"), the
// records of the classes, tables, blocks and objects, an entity, or a name
// none of those has.
enum class Record {
    kSection, kEndSec, kEof, kSectionName, kClass, kTable, kEndTab, kEntry,
    kBlock, kEndBlk, kObject, kEntity, kUnknown
};
constexpr size_t kRecords = 13;
// The table of acts has a row for each place and a column for each kind.
static_assert(static_cast<size_t>(Place::kOther) + 1 == kPlaces && static_cast<size_t>(Record::kUnknown) + 1 == kRecords);

// What a record does where it stands. Each handler starts at the record's
// name and ends with the next record's name taken (or at the end).
enum class Act {
    kOpen,       // SectionRecord: opens a section, or is damage inside one
    kClose,      // EndRecord: ends the section, or is damage
    kFinish,     // EndOfFile: ends the drawing unless pairs follow
    kPlace,      // PlaceRecord: tells the section, then does what it does there
    kRead,       // ReadEntity: an entity of the entity section
    kStray,      // PassStray: a record the entity section cannot hold, damage
    kMisplaced,  // ReadMisplaced: an entity where the section holds none
    kAmong,      // ReadAmong: the same in a section of records of its own
    kFits,       // a record the section holds, passed over
    kClass,      // a class, passed over: a record whose "0" was lost may join it
    kObject,     // an object, passed over likewise
    kDamage,     // a record the section cannot hold, damage passed over
    kEntry,      // TableEntry: an entry of the open table fits; another is damage
    kTable,      // TableStart: a table starts, its entries named as it
    kEndTable,   // TableEnd: the table ends
    kOpenBlock,  // BlockStart: a block starts: it holds entities of its own
    kEndBlock,   // BlockEnd: the block ends
    kBlockName,  // BlockRenamed: outside a block only a BLOCK stands, so this one was it
    kLoneEnd,    // LoneBlockEnd: an ENDBLK outside a block
};

namespace acts {
constexpr Act Open = Act::kOpen, Close = Act::kClose, Finish = Act::kFinish, Place = Act::kPlace, Read = Act::kRead,
              Stray = Act::kStray, Misplc = Act::kMisplaced, Fits = Act::kFits, Damage = Act::kDamage,
              Entry = Act::kEntry, Table = Act::kTable, OpenBk = Act::kOpenBlock, EndBk = Act::kEndBlock,
              Among = Act::kAmong, EndTb = Act::kEndTable, Class = Act::kClass, Object = Act::kObject,
              BkName = Act::kBlockName, Lone = Act::kLoneEnd;

// The recovery rules: what each kind of record does in each place (a row
// per place, a column per kind, "name" being a section's name). An entity
// stands only in the entity section and inside a block; elsewhere it shows
// that the section's name was damaged ("ENTITIES" read as "TABLES", say), so
// it is read as an entity (Misplc; ReadMisplaced tells when not). Where the
// section has records of its own, the records around the entity tell which
// (Among: ReadAmong). A name no record has may be an application's own
// entity or object, and stands where those do; elsewhere it is damage.
// clang-format off
constexpr Act kTable[kPlaces][kRecords] = {
    //               SECTION ENDSEC  EOF     name    CLASS   TABLE   ENDTAB  entry   BLOCK   ENDBLK  object  entity  other
    /* outside  */ {Open,   Close,  Finish, Place,  Place,  Place,  Place,  Place,  Place,  Place,  Place,  Place,  Place},
    /* unnamed  */ {Open,   Close,  Finish, Place,  Place,  Place,  Place,  Place,  Place,  Place,  Place,  Place,  Place},
    /* header   */ {Open,   Close,  Finish, Damage, Damage, Damage, Damage, Damage, Damage, Damage, Damage, Misplc, Damage},
    /* classes  */ {Open,   Close,  Finish, Damage, Class,  Damage, Damage, Damage, Damage, Damage, Damage, Among,  Damage},
    /* tables   */ {Open,   Close,  Finish, Entry,  Entry,  Table,  EndTb,  Entry,  Entry,  Entry,  Entry,  Among,  Entry},
    /* blocks   */ {Open,   Close,  Finish, Fits,   BkName, BkName, BkName, BkName, OpenBk, Lone,   BkName, Among,  BkName},
    /* a block  */ {Open,   Close,  Finish, Fits,   Damage, Damage, Damage, Damage, OpenBk, EndBk,  Damage, Fits,   Fits},
    /* entities */ {Open,   Close,  Finish, Stray,  Stray,  Stray,  Stray,  Stray,  Stray,  Stray,  Stray,  Read,   Read},
    /* objects  */ {Open,   Close,  Finish, Fits,   Damage, Damage, Damage, Damage, Damage, Damage, Object, Among,  Object},
    /* other    */ {Open,   Close,  Finish, Fits,   Fits,   Fits,   Fits,   Fits,   Fits,   Fits,   Fits,   Misplc, Fits},
};
// clang-format on
}  // namespace acts

// How far the entity section is: not met yet, just ended (records of
// entities met next carry it on), or done with (another one is not read).
enum class EntityStage { kAhead, kJustEnded, kDone };

// The kinds of entity the reader reads.
enum class Kind { kLine, kFace, kMText, kText, kPolyline, kOther };

// The section a record belongs to when the section's opening was lost: a
// class, a table or its entries, a block or an object tell theirs; any other
// record is an entity.
constexpr Place SectionOfRecord(Record record) {
    switch (record) {
        case Record::kClass: return Place::kClasses;
        case Record::kTable: case Record::kEndTab: case Record::kEntry: return Place::kTables;
        case Record::kBlock: case Record::kEndBlk: return Place::kBlocks;
        case Record::kObject: return Place::kObjects;
        default: return Place::kEntities;
    }
}

// What a record's name tells, looked up once per record (Classify): its kind
// of record, the entity it is read as, the section it names, the section it
// belongs to, and two marks.
struct RecordName {
    std::string_view text;
    Record record = Record::kUnknown;
    Kind kind = Kind::kOther;            // the entity it is read as
    Place section = Place::kUnnamed;     // the section a section's name opens
    Place home = Place::kEntities;       // SectionOfRecord(record)
    bool mayBeEmpty = false;             // the ends of a table, a block, a vertex sequence: may hold no group code
    bool partOf = false;                 // vertices, attributes and the sequence end belong to the entity before them
};

constexpr RecordName ReadKind(std::string_view text, Kind kind) { return {text, Record::kEntity, kind}; }
constexpr RecordName OtherKind(std::string_view text, bool partOf = false) {
    return {text, Record::kEntity, Kind::kOther, Place::kUnnamed, Place::kEntities, text == "SEQEND", partOf};
}
constexpr RecordName Kept(std::string_view text, Record record, bool mayBeEmpty = false) {
    return {text, record, Kind::kOther, Place::kUnnamed, SectionOfRecord(record), mayBeEmpty};
}
constexpr RecordName Naming(std::string_view text, Place section) {
    return {text, Record::kSectionName, Kind::kOther, section};
}

// Every name the reader knows. The entries of the tables section are named as
// their table; objects stand in the object and application data sections.
constexpr RecordName kNames[] = {
    ReadKind("LINE", Kind::kLine), ReadKind("3DFACE", Kind::kFace), ReadKind("MTEXT", Kind::kMText),
    ReadKind("TEXT", Kind::kText), ReadKind("LWPOLYLINE", Kind::kPolyline),
    Kept("SECTION", Record::kSection), Kept("ENDSEC", Record::kEndSec), Kept("EOF", Record::kEof),
    Naming("HEADER", Place::kHeader), Naming("CLASSES", Place::kClasses), Naming("TABLES", Place::kTables),
    Naming("BLOCKS", Place::kBlocks), Naming("ENTITIES", Place::kEntities), Naming("OBJECTS", Place::kObjects),
    Naming("THUMBNAILIMAGE", Place::kOther), Naming("ACDSDATA", Place::kOther),
    Kept("CLASS", Record::kClass), Kept("TABLE", Record::kTable), Kept("ENDTAB", Record::kEndTab, true),
    Kept("APPID", Record::kEntry), Kept("BLOCK_RECORD", Record::kEntry), Kept("DIMSTYLE", Record::kEntry),
    Kept("LAYER", Record::kEntry), Kept("LTYPE", Record::kEntry), Kept("STYLE", Record::kEntry),
    Kept("UCS", Record::kEntry), Kept("VIEW", Record::kEntry), Kept("VPORT", Record::kEntry),
    Kept("BLOCK", Record::kBlock), Kept("ENDBLK", Record::kEndBlk, true),
    Kept("ACDSSCHEMA", Record::kObject), Kept("ACDSRECORD", Record::kObject),
    Kept("ACDBDICTIONARYWDFLT", Record::kObject), Kept("ACDBPLACEHOLDER", Record::kObject),
    Kept("CELLSTYLEMAP", Record::kObject), Kept("DATATABLE", Record::kObject),
    Kept("DICTIONARY", Record::kObject), Kept("DICTIONARYVAR", Record::kObject),
    Kept("DIMASSOC", Record::kObject), Kept("FIELD", Record::kObject), Kept("GEODATA", Record::kObject),
    Kept("GROUP", Record::kObject), Kept("IDBUFFER", Record::kObject), Kept("IMAGEDEF", Record::kObject),
    Kept("IMAGEDEF_REACTOR", Record::kObject), Kept("LAYER_FILTER", Record::kObject),
    Kept("LAYER_INDEX", Record::kObject), Kept("LAYOUT", Record::kObject), Kept("LIGHTLIST", Record::kObject),
    Kept("MATERIAL", Record::kObject), Kept("MLEADERSTYLE", Record::kObject), Kept("MLINESTYLE", Record::kObject),
    Kept("OBJECT_PTR", Record::kObject), Kept("PLOTSETTINGS", Record::kObject),
    Kept("RASTERVARIABLES", Record::kObject), Kept("SCALE", Record::kObject),
    Kept("SORTENTSTABLE", Record::kObject), Kept("SPATIAL_FILTER", Record::kObject),
    Kept("SPATIAL_INDEX", Record::kObject), Kept("SUNSTUDY", Record::kObject), Kept("TABLESTYLE", Record::kObject),
    Kept("VBA_PROJECT", Record::kObject), Kept("VISUALSTYLE", Record::kObject),
    Kept("WIPEOUTVARIABLES", Record::kObject), Kept("XRECORD", Record::kObject),
    // The kinds of entity a drawing may hold besides those the reader reads.
    OtherKind("3DSOLID"), OtherKind("ACAD_PROXY_ENTITY"), OtherKind("ACAD_TABLE"), OtherKind("ARC"),
    OtherKind("ATTDEF"), OtherKind("ATTRIB", true), OtherKind("BODY"), OtherKind("CIRCLE"), OtherKind("DIMENSION"),
    OtherKind("ELLIPSE"), OtherKind("HATCH"), OtherKind("HELIX"), OtherKind("IMAGE"), OtherKind("INSERT"),
    OtherKind("LEADER"), OtherKind("LIGHT"), OtherKind("MESH"), OtherKind("MLINE"), OtherKind("MULTILEADER"),
    OtherKind("OLEFRAME"), OtherKind("OLE2FRAME"), OtherKind("POINT"), OtherKind("POLYLINE"), OtherKind("RAY"),
    OtherKind("REGION"), OtherKind("SEQEND", true), OtherKind("SHAPE"), OtherKind("SOLID"), OtherKind("SPLINE"),
    OtherKind("SURFACE"), OtherKind("TOLERANCE"), OtherKind("TRACE"), OtherKind("VERTEX", true),
    OtherKind("VIEWPORT"), OtherKind("WIPEOUT"), OtherKind("XLINE"),
};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
// What a name the reader does not know tells: nothing.
constexpr RecordName kUnknownName{};

// The names are found through a table of slots, each holding a row of kNames
// (plus one; 0 for none). A name's slot is worked out from its length, its
// first two characters and its last, with multipliers chosen so that every
// name the reader knows has a slot of its own (checked when compiling: a name
// added may need other multipliers, any three below 256 that keep the slots
// apart). So a record's name is told by one comparison of known length, where
// comparing it against each name in turn would measure them all, record after
// record.
constexpr size_t kSlots = 512;
static_assert(kNameCount < 255);  // a slot holds a row number in a byte

// For a name of at least two characters.
constexpr size_t SlotOf(std::string_view name) {
    const auto at = [name](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(name[i])); };
    return (name.size() * 52 + at(0) * 85 + at(1) * 48 + at(name.size() - 1)) & (kSlots - 1);
}

struct NameSlots {
    uint8_t row[kSlots] = {};
    size_t shortest = SIZE_MAX, longest = 0;
    bool apart = true;  // no two names share a slot
};

constexpr NameSlots MakeNameSlots() {
    NameSlots slots;
    for (size_t i = 0; i < kNameCount; ++i) {
        const size_t slot = SlotOf(kNames[i].text);
        slots.apart = slots.apart && slots.row[slot] == 0;
        slots.row[slot] = static_cast<uint8_t>(i + 1);
        slots.shortest = std::min(slots.shortest, kNames[i].text.size());
        slots.longest = std::max(slots.longest, kNames[i].text.size());
    }
    return slots;
}
constexpr NameSlots kNameSlots = MakeNameSlots();
static_assert(kNameSlots.apart);              // every name the reader knows has a slot of its own
static_assert(kNameSlots.shortest >= 2);      // SlotOf reads two characters

template <class Word>
Word Load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// True when the n bytes (2 to 24) at a and b are the same: compared as two
// or three words that may overlap, none reaching past the n bytes.
bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        const size_t middle = n > 16 ? 8 : 0;
        return Load<uint64_t>(a) == Load<uint64_t>(b) && Load<uint64_t>(a + middle) == Load<uint64_t>(b + middle) &&
               Load<uint64_t>(a + n - 8) == Load<uint64_t>(b + n - 8);
    }
    if (n >= 4) return Load<uint32_t>(a) == Load<uint32_t>(b) && Load<uint32_t>(a + n - 4) == Load<uint32_t>(b + n - 4);
    return Load<uint16_t>(a) == Load<uint16_t>(b) && Load<uint16_t>(a + n - 2) == Load<uint16_t>(b + n - 2);
}
static_assert(kNameSlots.longest <= 24);  // SameBytes compares up to 24 bytes

// Called for every record, so kept inline in the loop that reads them.
__attribute__((always_inline)) inline const RecordName& Classify(std::string_view name) {
    const size_t n = name.size();
    // Shorter than the shortest name or longer than the longest, in one comparison.
    if (n - kNameSlots.shortest > kNameSlots.longest - kNameSlots.shortest) return kUnknownName;
    const uint8_t row = kNameSlots.row[SlotOf(name)];
    if (row == 0) return kUnknownName;
    const RecordName& known = kNames[row - 1];
    return known.text.size() == n && SameBytes(known.text.data(), name.data(), n) ? known : kUnknownName;
}

// True for the name of a record some section holds, or of an entity the
// reader reads.
bool IsKnownRecord(const RecordName& name) {
    return name.record == Record::kEntity ? name.kind != Kind::kOther : name.home != Place::kEntities;
}

bool IsSectionName(std::string_view name) { return Classify(name).record == Record::kSectionName; }

// True for a name some record has.
bool NamesARecord(std::string_view name) { return Classify(name).record != Record::kUnknown; }

// A number starts with a digit, a sign or a point: most words are told
// from one at their first character, without parsing them.
inline bool MayBeNumber(std::string_view raw) {
    for (const char c : raw)
        if (c != ' ' && c != '\t' && c != '\v' && c != '\f') return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    return false;
}

bool ReadsAsNumber(std::string_view value) {
    double number = 0;
    return MayBeNumber(value) && dxfpairs::ParseReal(value, number);
}

// Group codes below 64 as bits, one each.
constexpr uint64_t Codes(std::initializer_list<int> codes) {
    uint64_t bits = 0;
    for (const int code : codes) bits |= uint64_t{1} << code;
    return bits;
}

// What the pairs of the entity being read showed beside its values. Its
// codes below 64 are noted as they come, a bit each, and so are those from
// 64 to 127. A code it reads given twice, a value that does not read, a
// record cut short by a damaged line: each is a flaw that costs the entity.
// A pair that cannot stand in an entity (a code 2, a second handle, layer or
// owner, a subclass mark or an application's name that reads as a number, a
// subclass mark more than the kind has) is damage that costs at most its
// own value.
struct EntityPairs {
    uint64_t seen = 0;           // the codes below 64 met
    uint64_t seenHigh = 0;       // the codes 64..127 met, from bit 0
    uint64_t read = 0;           // the codes below 64 whose values the kind reads once
    uint64_t readHigh = 0;       // and those from 64 to 127
    uint64_t foreign = 0;        // the codes below 64 other kinds read and this one never holds
    uint64_t foreignHigh = 0;    // and those from 64 to 127
    uint64_t quiet = 0;          // the codes below 64 that pass without a look: read, a text's piece, below 10 but 2
    size_t damage = 0;           // the code line of the first pair that cannot stand there; 0 for none
    size_t flaw = 0;             // the line of the first flaw; 0 for none
    size_t joined = 0;           // where a record that joined it starts; 0 for none
    int numbers = 0;             // such pairs whose value reads as a number
    int words = 0;               // and whose value is a word
    int lateWords = 0;           // of those, the ones among its data before its text's last piece (1)
    int damages = 0;             // such pairs
    size_t lastDamaged = 0;      // the code line of the last of them
    bool lastNumber = false, lastLate = false;
    int marks = 0;               // subclass marks (100) that are words
    int strayMarks = 0;          // of those, the ones where no mark stands (damaged code lines)
    int mostMarks = 0;           // the marks the kind has; 0: not counted
    bool marked = false;         // it holds a subclass mark
    size_t owner = 0;            // where the value of its owner (330, outside a group of code 102) starts, plus 1; 0 for none
    bool inGroup = false;        // such a group is open
    bool embedded = false;       // the pairs from here on are an embedded object's, none checked
    int lostCoordinates = 0;     // vertices of an outline that lost their x or their y
    int ownFaults = 0;           // values that did not read and that the kind accounts for itself
    size_t breaks = 0;           // the reader's breaks and value faults when the entity started
    size_t faults = 0;
};

// The names of the tables are the names of their entries.
bool IsTableName(std::string_view name) { return Classify(name).record == Record::kEntry; }

Act ActOf(Place place, Record record) { return acts::kTable[static_cast<size_t>(place)][static_cast<size_t>(record)]; }

// Names a kind of entity passed over in a report, once, and counts entities.
void NoteKind(DxfImportReport& report, std::string_view kind, long long entities) {
    report.skippedEntities += entities;
    std::vector<std::string>& kinds = report.skippedKinds;
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return;
    if (kinds.size() < DxfImportReport::kMaxNamedKinds) kinds.emplace_back(kind);
    else report.moreKinds = true;
}

// Moves what one report passed over into another.
void MoveSkips(DxfImportReport& from, DxfImportReport& into) {
    for (const std::string& kind : from.skippedKinds) NoteKind(into, kind, 0);
    into.skippedEntities += from.skippedEntities;
    into.moreKinds = into.moreKinds || from.moreKinds;
    from = DxfImportReport();
}

class DxfReader {
public:
    DxfReader(std::string_view text, CadTriangleArray& triangles, CadLineArray& lines, CadTextArray& texts,
              DxfImportReport* report)
        : pairs_(text), triangles_(triangles), lines_(lines), texts_(texts), report_(report) {}

    void Run();
    DxfReadReport Report() const {
        DxfReadReport report = pairs_.Report();
        report.endedEarly = !sawEnd_;
        return report;
    }

private:
    // Does what the record whose name was just taken does where it stands
    // (act, from the table acts::kTable); false when the drawing ends there.
    // kind is the name as the file gives it, name what it tells.
    bool Dispatch(Act act, const RecordName& name, std::string_view kind, int32_t linesMark);
    // Each entity reader starts at the first pair of its record and returns
    // with the next record's code 0 pair taken, or with have_ false at the end.
    // line: of the record's name.
    void ReadLine(size_t line);
    void ReadFace(size_t line);
    void ReadMText(size_t line);
    // linesMark: the number of lines the export's mark before the record gave.
    void ReadText(int32_t linesMark, size_t recordLine);
    void ReadPolyline(size_t line);
    // One segment of an outline, in the colour of its first vertex.
    void AddSegment(const Point3& from, const Point3& to, int32_t color);
    // The text whose lines were read so far joins the texts.
    void FlushText();
    void KeepText(CadText&& text, size_t line);
    // A pair that follows no record.
    void LoosePair();
    // The records that open a section, end one and end the drawing; the last
    // is true at the end of the drawing.
    void SectionRecord();
    void EndRecord();
    bool EndOfFile();
    // Reads the name of a section; the scan goes on after it.
    void OpenSection();
    // The section a code 2 pair names; the scan goes on after it.
    void NameSection();
    // The scan enters a section, told at a line; guessed: told only by a record.
    void Enter(Place place, bool guessed, size_t line);
    void CloseSection();
    // A record where no section is open, or the first of a section whose
    // name was lost: sets the section it is read in, its name then kept in
    // kind_. False when it was taken as an opening, the scan going on after it.
    bool PlaceRecord(const RecordName& name, std::string_view kind);
    // Reads one record of the entity section.
    void ReadEntity(const RecordName& name, std::string_view kind, int32_t linesMark);
    // Passes over a record of another section that the entity section holds.
    void PassStray(const RecordName& name);
    // Reads an entity that stands where the open section holds none.
    void ReadMisplaced(const RecordName& name, std::string_view kind, int32_t linesMark);
    // The same in a section that has records of its own.
    void ReadAmong(const RecordName& name, std::string_view kind, int32_t linesMark);
    // True when the first record after this one that is no entity is one of
    // the open section's own.
    bool OwnRecordFollows() const;
    // True when the record, the first of its section, shows that the
    // section's name was damaged into another's.
    bool SectionMisnamed(const RecordName& name) const;
    // Passes over one record of another section; fits: the section holds it.
    void PassRecord(const RecordName& name, bool fits);
    // What the pairs of a record may hold once: a record of the tables or
    // the classes, or a BLOCK, its name (code 2); an ENDBLK holds no name. A
    // second name that reads as a record's, or a comment that does, stands
    // where the "0" of a record stood whose "0" was lost or damaged into
    // another code, so that the record joined the one before it. (Objects
    // and entities show it by a second handle: PassHandled.)
    enum class Once { kName, kNoName };
    struct RecordPairs {
        bool held = false;               // the record held a pair
        bool named = false;              // one was a code 2, before any record joined it
        size_t nameLine = 0;             // the line of that name
        bool joined = false;             // a record joined it (said as damage at its line)
        Record last = Record::kUnknown;  // what the last record that joined it names itself
    };
    // Passes the pairs from the one just taken up to the next record's name;
    // each record that joined them is said. name, when given, takes the code 2.
    RecordPairs PassChecked(Once once, std::string* name = nullptr);
    // What the pairs passed so far hold, in the record or the last one joined to it.
    struct PairCheck {
        Once once;
        bool named = false;
        // A comment that names a record, since the record's name: it stood
        // where a joined record's "0" stood when a second name follows.
        size_t comment = 0;
        Record commentRecord = Record::kUnknown;
    };
    // Looks at a pair that is a name, or follows a comment.
    __attribute__((noinline)) void CheckPair(PairCheck& check, RecordPairs& pairs, std::string* name);
    void Joined(size_t line, Record record, RecordPairs& pairs);
    // PassFitting, with the pairs checked.
    void PassFittingChecked(const RecordName& name, Once once);
    // Passes the pairs of an object, or of an entity not read, from the one
    // just taken, kept in the reading loops, as a drawing may hold many of
    // them: a second handle (code 5), or a comment that reads as a record's
    // name, shows a record joined to them.
    __attribute__((always_inline)) void PassHandled() {
        bool have = have_, handled = false;
        size_t comment = 0;  // a comment that names a record, since the handle
        for (; have && pairs_.Code() != 0; have = pairs_.Next()) {
            const bool handle = pairs_.Code() == 5;
            if (pairs_.AfterNamedComment() && handled && comment == 0) comment = pairs_.CommentLine();
            if (handle && handled) {
                JoinedHandled(comment);
                comment = 0;
            }
            handled = handled || handle;
        }
        have_ = have;
    }
    // A record that joined an object or an entity, shown by its handle, the
    // pair just taken; comment: the line of a comment that names a record
    // before it, where the record's "0" stood (0 for none).
    __attribute__((noinline)) void JoinedHandled(size_t comment);
    // An object; one that must hold a group code of its own and holds none is damage.
    __attribute__((always_inline)) void PassObject(const RecordName& name) {
        TakeName(name, true);
        PassHandled();
    }
    // The records of the tables section and of blocks (Act::kEntry ...).
    void TableStart();
    void TableEntry(const RecordName& name, std::string_view kind);
    void TableEnd();
    void TableJoined(const RecordPairs& pairs);
    void BlockStart();
    void BlockEnd();
    void BlockRenamed(const RecordName& name);
    void LoneBlockEnd();
    // The record before the one being read: where its name stands, and the
    // line of it (found only where a table or block lost its end), and
    // whether damage was said in it or since.
    struct LastRecord {
        size_t offset = 0, line = 0;
        bool said = false;
    };
    LastRecord Last() const;
    // A table or block that lost its end record, shown by the record whose
    // code line is end.
    void SayLostEnd(const LastRecord& last, size_t end, std::string_view marker);
    // Passes the pairs up to the next record's name (kept in a local, not
    // stored at each pair: most pairs of a drawing pass here).
    void PassPairs() {
        bool have = have_;
        while (have && pairs_.Code() != 0) have = pairs_.Next();
        have_ = have;
    }
    // Takes a record's name. A record the section cannot hold is damage: the
    // name of a record some section holds was damaged on its own line; any
    // other word stands where a code line was damaged into "0". One that fits
    // but must hold a group code of its own and holds none is damage too.
    __attribute__((always_inline)) void TakeName(const RecordName& name, bool fits) {
        const size_t line = pairs_.ValueLine();
        if (!fits && !pairs_.PassedDamage()) {
            if (IsKnownRecord(name)) pairs_.MarkDamage();
            else pairs_.MarkDamageAtCode();
        }
        have_ = pairs_.Next();
        if (fits && !name.mayBeEmpty && have_ && pairs_.Code() == 0 && !pairs_.PassedDamage())
            pairs_.MarkDamageAt(line);
    }
    // Passes over a record the section holds.
    void PassFitting(const RecordName& name) {
        TakeName(name, true);
        PassPairs();
    }
    bool NextInRecord() { return (have_ = pairs_.Next()) && pairs_.Code() != 0; }
    // Takes the next pair of an entity read: false at its end, or where a
    // record joined it (the next record's "0" lost or damaged into another
    // code). Most pairs are none that EntityPair looks at: they cost the
    // noting of their code and a comparison or two. kRepeated: the codes
    // below 64 the kind holds more than once.
    template <uint64_t kRepeated = 0>
    __attribute__((always_inline)) bool NextInEntity() {
        if (!NextInRecord()) return false;
        const int32_t code = pairs_.Code();
        EntityPairs& e = entity_;
        if (e.embedded) return true;
        bool again = false;
        if (static_cast<uint32_t>(code) < 64) {
            const uint64_t bit = uint64_t{1} << code, seen = e.seen;
            e.seen = seen | bit;
            again = (seen & bit & ~kRepeated) != 0;
            // Any other (a code of another kind, one whose number is not
            // read) is looked at.
            if (((seen & bit & ~kRepeated) | (bit & ~e.quiet)) == 0 && !pairs_.AfterComment()) return true;
        } else if (code < 128 && code != 100 && code != 102) {
            const uint64_t bit = uint64_t{1} << (code - 64), seen = e.seenHigh;
            e.seenHigh = seen | bit;
            again = (seen & bit & e.readHigh) != 0;
            if (!again && !pairs_.AfterComment() && (bit & e.foreignHigh) == 0 &&
                (code >= 100 || MayBeNumber(pairs_.RawValue())))
                return true;
        } else if (!pairs_.AfterComment()) {
            // A subclass mark that is a word, and the first owner outside a
            // group of reactors, are the pairs of codes above 63 met most.
            if (code == 100 && !MayBeNumber(pairs_.RawValue())) {
                e.marked = true;
                if (++e.marks <= e.mostMarks ? !Late() : e.mostMarks == 0) return true;
                return EntityPair(false, true);
            }
            if (code == 330 && e.owner == 0 && !e.inGroup && (e.seen & e.read) == 0) {
                e.owner = pairs_.ValueOffset() + 1;
                return true;
            }
            if (code != 100 && code != 102 && code != 330 && code != 1001) return true;
        }
        return EntityPair(again, false);
    }
    // A pair of an entity read that may not stand there (again: its code
    // came before; counted: a subclass mark counted already). The kinds read
    // hold no code 2: one that names a record, or a comment that does with
    // the pairs of a record after it, stands where the next record's "0"
    // stood, and so does the pair before a second handle when it names one.
    // False when a record joined the entity so.
    __attribute__((noinline)) bool EntityPair(bool again, bool counted);
    void Damaged(size_t line, bool number);
    void Undamaged(size_t line);
    bool Late() const;
    // A value the kind reads is given twice, or out of its place: the
    // entity cannot tell which value the file meant.
    void Flawed(size_t line) {
        if (entity_.flaw == 0 || line < entity_.flaw) entity_.flaw = line;
    }
    // Reads a value the kind takes; one that does not read is a flaw (the
    // reader notes it), and the target keeps what it held.
    bool Real(double& out) { return pairs_.Real(out); }
    bool Int(int32_t& out) { return pairs_.Int(out); }
    // Starts the reading of an entity of a kind read.
    void StartEntity(Kind kind);
    // The codes of pairs after damage that show them a record's of their
    // own, not the entity's: its handle or layer, or a value it reads,
    // given again.
    uint64_t OwnCodes() const {
        const EntityPairs& e = entity_;
        return e.seen & (Codes({5, 8}) | e.read);
    }
    // What an entity needs: the points it is made from, each given whole (x
    // with its y, and z with them when any point of it gives one).
    struct Needs {
        uint64_t points = 0;  // the x codes of its points
        uint64_t needed = 0;  // of those, the ones it needs (all, or one of them when anyOf)
        bool anyOf = false;
        bool text = false;    // a text: its string (1) and height (40) too
    };
    // True when the entity just read (its name at line) is kept: made only
    // from values the file gave it. It is left out where a point it needs is
    // missing or given in part, where a text lacks its string or height,
    // where a value it reads was given twice or did not read, where a damaged
    // line cut it short, or where a pair that cannot stand there may have
    // taken a value it reads: one whose value is a number that no missing
    // layer accounts for (nor a missing handle or owner where the drawing
    // gives them, nor an outline's vertex that lost a coordinate), and in an
    // MTEXT a word too (a piece of its text). An entity that the end of the
    // file cuts short keeps what was read. The damage is said at the first
    // pair that shows it, unless damage was said in the record already. An
    // entity of no damage is told apart inline, as every one is asked.
    __attribute__((always_inline)) bool Keep(size_t line, const Needs& needs) {
        const EntityPairs& e = entity_;
        const bool complete = Complete(needs);
        if (complete && e.damage == 0 && e.flaw == 0 && e.joined == 0 && pairs_.Breaks() == e.breaks &&
            pairs_.ValueFaults() == e.faults && !(have_ && NextName().record == Record::kUnknown))
            return true;
        return KeepDamaged(line, complete, needs.text && entity_.mostMarks != 0);
    }
    bool Complete(const Needs& needs) const {
        const EntityPairs& e = entity_;
        if (!have_) return true;  // cut short by the end of the file: what was read
        const uint64_t x = e.seen & needs.points, y = e.seen >> 10 & needs.points, z = e.seen >> 20 & needs.points;
        const bool found = needs.anyOf ? (x & needs.needed) != 0 : (x & needs.needed) == needs.needed;
        return x == y && (z == 0 || z == x) && found &&
               (!needs.text || (e.seen & Codes({1, 40})) == Codes({1, 40}));
    }
    // Keep where the entity showed damage; complete: it holds what it needs;
    // pieces: a word lost may have been a piece of its text.
    __attribute__((noinline)) bool KeepDamaged(size_t line, bool complete, bool pieces);
    // The record after the entity read (its name taken) is an entity, and
    // holds a pair of that code.
    bool NextIsEntity() const { return have_ && pairs_.Code() == 0 && Classify(pairs_.Value()).record == Record::kEntity; }
    bool NextEntityHolds(int32_t code) const { return NextIsEntity() && pairs_.RecordAheadHolds(code); }
    // True when the last break of the reading cut the entity short: a line
    // of its own was damaged, not the next record's "0".
    bool CutShort() const;
    void PassSwallowed();
    // Says where a record joined the entity just read, and passes the joined
    // record's pairs.
    void PassJoined();
    // True when the pair just taken is a code 2 that reads as a record's name
    // (a name such a record holds, or a record whose "0" became "2").
    bool JoinedName() const { return pairs_.Code() == 2 && dxfpairs::IsRecordName(pairs_.Value()); }
    // An entity of a kind the reader does not read, counted and named once.
    void Skip(const RecordName& name, std::string_view kind);
    // An entity of a kind the reader reads was met in the entity section.
    void Made();
    // A point code of base (10, 11, ...) read into p; false for other codes.
    bool PointCode(int32_t base, Point3& p) {
        const int axis = Axis(pairs_.Code(), base);
        if (axis >= 0) pairs_.Real(Component(p, axis));
        return axis >= 0;
    }

    // The name of the record whose "0" pair was just taken, told once: an
    // entity read asks it as it ends, and the reading loop again.
    __attribute__((always_inline)) const RecordName& NextName() {
        if (nextNameAt_ != pairs_.ValueOffset() + 1) {
            nextName_ = &Classify(pairs_.Value());
            nextNameAt_ = pairs_.ValueOffset() + 1;
        }
        return *nextName_;
    }
    const RecordName& NameAt(std::string_view kind) {
        return nextNameAt_ == pairs_.ValueOffset() + 1 ? *nextName_ : Classify(kind);
    }

    PairReader pairs_;
    const RecordName* nextName_ = nullptr;
    size_t nextNameAt_ = 0;  // where that name's line starts, plus 1; 0 for none
    bool have_ = false;
    bool sawEnd_ = false;  // the EOF record was read
    CadTriangleArray& triangles_;
    CadLineArray& lines_;
    CadTextArray& texts_;
    DxfImportReport* report_;
    PendingText pending_;
    EntityPairs entity_;  // of the entity being read
    // Some entity read so far gave a handle, an owner (outside a group of
    // reactors): the drawing gives them.
    bool handlesSeen_ = false, ownersSeen_ = false;
    bool swallow_ = false;  // the name after the entity stood on its code line: its pairs are the entity's
    std::string kind_;
    Place place_ = Place::kOutside;
    size_t nameLine_ = 0;   // the line that told the open section
    EntityStage stage_ = EntityStage::kAhead;
    bool made_ = false;     // the open entity section has held an entity the reader reads
    bool misplaced_ = false;      // the entity read stands outside the entity section
    bool misplacedSaid_ = false;  // the open section's name was said as damage for it
    std::string table_;     // the table whose entries the tables section holds now; empty when unknown
    bool tableOpen_ = false;  // a TABLE has started and no ENDTAB ended it
    size_t blockEnd_ = 0;     // the line of the ENDBLK that ended the last block
    size_t lastStart_ = 0;     // where the name of the record before the one being read stands
    size_t sectionStart_ = 0;  // and the open section's name (or its first record, where that told it)
    // The open section has held a record of its own kinds (a class, a table,
    // ...), or one follows the first entity in it.
    bool ownSeen_ = false;
    bool entitiesHere_ = false;  // the open section was taken for the entity section, its name damaged
    // The kinds passed over in an entity section before it held an entity
    // the reader reads: they count once it does, or when no other entity
    // section follows.
    DxfImportReport pendingSkips_;
};

// Vertices, attributes and the end marker belong to the entity before them
// (a POLYLINE, an INSERT), which is the one named. A name is kept to a
// length that a message can show.
void DxfReader::Skip(const RecordName& name, std::string_view kind) {
    if (report_ == nullptr || name.partOf) return;
    NoteKind(made_ || misplaced_ ? *report_ : pendingSkips_, kind.substr(0, 32), 1);
}

void DxfReader::Made() {
    if (made_ || misplaced_) return;
    made_ = true;
    if (report_ != nullptr) MoveSkips(pendingSkips_, *report_);
}

// Only the first entity section is read; the scan goes on to the EOF record
// so that a file cut short is noticed.
void DxfReader::Run() {
    have_ = pairs_.Next();
    while (have_) {
        if (pairs_.Code() != 0) {
            LoosePair();
            continue;
        }
        const std::string_view kind = pairs_.Value();
        const RecordName& name = NameAt(kind);
        const int32_t linesMark = pairs_.TakeLinesMark();
        if (name.kind != Kind::kText && pending_.active) FlushText();
        const Act act = ActOf(place_, name.record);
        const size_t start = pairs_.ValueOffset();
        // Most records of a drawing are passed over where they stand: that is
        // done here, in the loop, and every other act by its handler.
        if (act == Act::kFits) PassFitting(name);
        else if (act == Act::kObject && name.home == place_) {
            ownSeen_ = true;  // as Dispatch notes it
            PassObject(name);
        }
        else if (!Dispatch(act, name, kind, linesMark)) break;
        lastStart_ = start;
    }
    FlushText();
    if (report_ != nullptr) MoveSkips(pendingSkips_, *report_);
}

// Every record of the kinds a section holds shows that the section is the
// one its name says (never a record passed over as fitting: none of those
// is of the section's own kinds, and a block's were shown by its opening).
bool DxfReader::Dispatch(Act act, const RecordName& name, std::string_view kind, int32_t linesMark) {
    if (SectionMisnamed(name)) {
        pairs_.MarkDamageAt(nameLine_);
        Enter(name.home, false, nameLine_);
        act = ActOf(place_, name.record);
    }
    if (name.home == place_) ownSeen_ = true;
    switch (act) {
        case Act::kOpen: SectionRecord(); break;
        case Act::kClose: EndRecord(); break;
        case Act::kFinish: return !EndOfFile();
        case Act::kPlace:
            // The place is a section now, so the record is not placed again.
            if (PlaceRecord(name, kind)) return Dispatch(ActOf(place_, name.record), name, kind_, linesMark);
            break;
        case Act::kRead: ReadEntity(name, kind, linesMark); break;
        case Act::kStray: PassStray(name); break;
        case Act::kMisplaced: ReadMisplaced(name, kind, linesMark); break;
        case Act::kAmong: ReadAmong(name, kind, linesMark); break;
        case Act::kFits: PassFitting(name); break;
        case Act::kClass: PassFittingChecked(name, Once::kName); break;
        case Act::kObject: PassObject(name); break;
        case Act::kDamage: PassRecord(name, false); break;
        case Act::kEntry: TableEntry(name, kind); break;
        case Act::kTable: TableStart(); break;
        case Act::kEndTable: TableEnd(); break;
        case Act::kOpenBlock: BlockStart(); break;
        case Act::kEndBlock: BlockEnd(); break;
        case Act::kBlockName: BlockRenamed(name); break;
        case Act::kLoneEnd: LoneBlockEnd(); break;
    }
    return true;
}

// Outside any section a pair is damage: the section it stands in is told by
// a section name, by header variables, else by the records that follow. In
// a section that holds only records (the classes, tables, blocks, entities
// and objects) a pair outside a record is damage too: there it is the first
// of a record whose "0" was lost or damaged into another code (as the
// comment before it shows, when the "0" became "999"). In the tables it was
// a table's start, in the blocks a block's.
void DxfReader::LoosePair() {
    if (place_ == Place::kOutside) {
        if (!pairs_.PassedDamage()) pairs_.MarkDamageAtCode();
        place_ = Place::kUnnamed;
    }
    if (place_ != Place::kUnnamed) {
        const bool records = place_ == Place::kClasses || place_ == Place::kTables || place_ == Place::kBlocks ||
                             place_ == Place::kBlock || place_ == Place::kEntities || place_ == Place::kObjects;
        if (records && !pairs_.PassedDamage()) pairs_.MarkDamageAtPair();
        if (place_ == Place::kTables && !tableOpen_) {
            tableOpen_ = true;
            table_.clear();
        }
        if (place_ == Place::kBlocks) place_ = Place::kBlock;
        PassPairs();
        return;
    }
    if (pairs_.Code() == 2 && IsSectionName(pairs_.Value())) {
        NameSection();
        return;
    }
    if (pairs_.Code() == 9) Enter(Place::kHeader, false, pairs_.ValueLine());
    have_ = pairs_.Next();
}

// Inside an open section a "SECTION" is damage: followed by a section's name
// it shows that the open section lost its end, and the new one opens;
// otherwise the open section goes on past its pairs.
void DxfReader::SectionRecord() {
    if (place_ == Place::kOutside) {
        OpenSection();
        return;
    }
    const bool passed = pairs_.PassedDamage();
    const size_t line = pairs_.ValueLine();
    have_ = pairs_.Next();
    if (!passed) pairs_.MarkDamageAt(line);
    if (have_ && pairs_.Code() == 2 && IsSectionName(pairs_.Value())) {
        CloseSection();
        NameSection();
    } else {
        PassPairs();
    }
}

// An end read from a code line with pairs of its own, or with damage after
// it, was a damaged code line: the section goes on past its pairs. Pairs
// after an end on its own line stand outside any section (a record of an
// entity after them carries the entity section on).
void DxfReader::EndRecord() {
    const bool passed = pairs_.PassedDamage(), onCodeLine = pairs_.NameOnCodeLine();
    const size_t line = pairs_.ValueLine(), end = pairs_.CodeLine();
    const bool open = place_ == Place::kBlock || (place_ == Place::kTables && tableOpen_);
    const LastRecord last = open ? Last() : LastRecord();
    have_ = pairs_.Next();
    const bool damaged = place_ == Place::kOutside ||
                         (onCodeLine && have_ && (pairs_.Code() != 0 || pairs_.PassedDamage()));
    if (damaged && !passed) pairs_.MarkDamageAt(line);
    if (place_ == Place::kOutside) return;
    if (damaged) {
        PassPairs();
        return;
    }
    if (open) SayLostEnd(last, end, place_ == Place::kBlock ? "ENDBLK" : "ENDTAB");
    CloseSection();
}

// The drawing ends here unless more pairs follow: then the record was a
// damaged line, and the reading goes on past its pairs.
bool DxfReader::EndOfFile() {
    if (!pairs_.PairFollows()) {
        sawEnd_ = true;
        return true;
    }
    if (!pairs_.PassedDamage()) pairs_.MarkDamage();
    have_ = pairs_.Next();
    PassPairs();
    return false;
}

// A name that is lost or damaged, or that names no section, is damage: the
// first record of the section tells which it is.
void DxfReader::OpenSection() {
    Enter(Place::kUnnamed, false, 0);
    have_ = pairs_.Next();
    if (!have_) return;
    if (pairs_.Code() == 2) NameSection();
    else if (!pairs_.PassedDamage()) pairs_.MarkDamageAtCode();
}

void DxfReader::NameSection() {
    const Place place = Classify(pairs_.Value()).section;
    if (place == Place::kUnnamed && !pairs_.PassedDamage()) pairs_.MarkDamage();
    Enter(place, false, pairs_.ValueLine());
    have_ = pairs_.Next();
}

// The entity section is read once: it counts as read once it has held an
// entity the reader reads (a section taken for it by mistake holds none),
// and records of entities met just after its end carry it on. A drawing has
// one entity section, so the name of another is damage.
void DxfReader::Enter(Place place, bool guessed, size_t line) {
    const bool goesOn = place == Place::kEntities && guessed && stage_ == EntityStage::kJustEnded;
    if (stage_ == EntityStage::kJustEnded && !goesOn) stage_ = EntityStage::kDone;
    if (place == Place::kEntities && stage_ == EntityStage::kDone) {
        place = Place::kOther;
        if (!guessed) pairs_.MarkDamageAt(line);
    } else if (place == Place::kEntities && stage_ == EntityStage::kAhead) {
        made_ = false;
        if (!guessed) pendingSkips_ = DxfImportReport();
    }
    place_ = place;
    nameLine_ = line;
    sectionStart_ = pairs_.ValueOffset();
    misplacedSaid_ = false;
    ownSeen_ = entitiesHere_ = false;
    table_.clear();
    tableOpen_ = false;
    blockEnd_ = 0;
}

void DxfReader::CloseSection() {
    if (place_ == Place::kEntities) stage_ = made_ ? EntityStage::kJustEnded : EntityStage::kAhead;
    place_ = Place::kOutside;
}

// Outside any section only a section, a comment and the end of the file may
// stand, so a record there is damage. Outside, one followed by the name of a
// section is a garbled "SECTION"; so is a name no record has, followed by any
// code 2. A record named like a section opens that section. Any other record
// is read in the section its kind tells.
bool DxfReader::PlaceRecord(const RecordName& name, std::string_view kind) {
    const bool outside = place_ == Place::kOutside;
    const size_t line = pairs_.ValueLine();
    if (outside && !pairs_.PassedDamage()) pairs_.MarkDamage();
    kind_.assign(kind);  // the next pair replaces what kind views
    const Place named = name.section;
    if (outside) {
        have_ = pairs_.Next();
        if (!have_) return false;
        if (pairs_.Code() == 2 &&
            (IsSectionName(pairs_.Value()) || (named == Place::kUnnamed && !IsKnownRecord(name)))) {
            NameSection();
            return false;
        }
        // The record's first pair is read again by the handler of its place.
        if (named == Place::kUnnamed) pairs_.Hold();
    } else if (named != Place::kUnnamed) {
        have_ = pairs_.Next();
    }
    if (named != Place::kUnnamed) {
        Enter(named, false, line);
        return false;
    }
    Enter(name.home, true, line);
    return true;
}

// A record that holds no group code of its own is no entity: a line of it
// was damaged (the end of a sequence of vertices excepted).
void DxfReader::ReadEntity(const RecordName& name, std::string_view kind, int32_t linesMark) {
    const Kind read = name.kind;
    const size_t line = pairs_.ValueLine();
    // The next pair replaces what kind views; a known name is kept as the table gives it.
    if (read == Kind::kOther) {
        if (name.record != Record::kUnknown) kind = name.text;
        else if (kind.data() != kind_.data()) kind = kind_.assign(kind);
    }
    if (read != Kind::kOther) StartEntity(read);
    // A pair that ends the entity at once is said as damage where it stands.
    if (!(read == Kind::kOther ? NextInRecord() : NextInEntity())) {
        if (read != Kind::kOther && entity_.joined != 0) {
            PassJoined();
        } else if (have_ && pairs_.Code() == 0 && !name.mayBeEmpty && !pairs_.PassedDamage()) {
            // A name no record has, with pairs, after an entity read that
            // holds none stood on its first code line, damaged into "0".
            int32_t first = 0, second = 0;
            pairs_.CodesAhead(first, second);
            const bool swallow = read != Kind::kOther && first > 0 &&
                                 Classify(pairs_.Value()).record == Record::kUnknown;
            pairs_.MarkDamageAt(swallow ? pairs_.CodeLine() : line);
            if (swallow) PassSwallowed();
        }
        FlushText();
        return;
    }
    if (misplaced_ && !misplacedSaid_) {
        misplacedSaid_ = true;
        pairs_.MarkDamageAt(nameLine_ != 0 ? nameLine_ : line);
    }
    if (read == Kind::kOther) {
        Skip(name, kind);
        PassHandled();
        return;
    }
    Made();
    switch (read) {
        case Kind::kLine: ReadLine(line); break;
        case Kind::kFace: ReadFace(line); break;
        case Kind::kMText: ReadMText(line); break;
        case Kind::kText: ReadText(linesMark, line); break;
        default: ReadPolyline(line); break;
    }
    handlesSeen_ = handlesSeen_ || (entity_.seen >> 5 & 1) != 0;
    ownersSeen_ = ownersSeen_ || entity_.owner != 0;
    if (entity_.joined != 0) PassJoined();
    else if (swallow_) PassSwallowed();
}

// The pairs of a name no record has that stood on a code line of the entity
// before it, damaged into "0": the entity's own, said with it.
void DxfReader::PassSwallowed() {
    swallow_ = false;
    have_ = pairs_.Next();
    PassPairs();
}

// The codes below 64 each kind reads once, and those from 64 to 127 (from
// bit 0), in the order of Kind. An MTEXT's pieces of text, which it holds
// more than once, and its rotation, which its columns repeat, are told where
// its pairs are taken; so are an outline's vertices.
constexpr uint64_t kPointCodes = Codes({10, 20, 30, 11, 21, 31});
constexpr uint64_t kReadCodes[] = {
    kPointCodes | Codes({62}),
    kPointCodes | Codes({12, 22, 32, 13, 23, 33, 62}),
    kPointCodes | Codes({1, 40, 41, 62}),
    kPointCodes | Codes({1, 40, 50, 62}),
    Codes({62}),
};
constexpr uint64_t kReadHighCodes[] = {0, 0, uint64_t{1} << (71 - 64),
                                       uint64_t{7} << (71 - 64), uint64_t{1} << (70 - 64)};
static_assert(static_cast<size_t>(Kind::kPolyline) + 1 == sizeof kReadCodes / sizeof kReadCodes[0]);

// The codes the reader reads of some kind, below 64 and from 64 to 127; of
// those, each kind never holds the ones its records have no use for (a
// LINE's 12, a TEXT's 70), so one of them in it stands on a damaged code line.
constexpr uint64_t kReadAnywhere = Codes({1, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 50, 62});
constexpr uint64_t HighCodes(std::initializer_list<int> codes) {
    uint64_t bits = 0;
    for (const int code : codes) bits |= uint64_t{1} << (code - 64);
    return bits;
}
constexpr uint64_t kReadAnywhereHigh = HighCodes({70, 71, 72, 73, 90, 101});
constexpr uint64_t kForeignCodes[] = {
    kReadAnywhere & ~(kPointCodes | Codes({62})),
    kReadAnywhere & ~(kPointCodes | Codes({12, 22, 32, 13, 23, 33, 62})),
    kReadAnywhere & ~(kPointCodes | Codes({1, 3, 40, 41, 50, 62})),
    kReadAnywhere & ~(kPointCodes | Codes({1, 40, 41, 50, 62})),
    kReadAnywhere & ~Codes({10, 20, 40, 41, 62}),
};
constexpr uint64_t kForeignHighCodes[] = {
    kReadAnywhereHigh,
    kReadAnywhereHigh & ~HighCodes({70}),
    kReadAnywhereHigh & ~HighCodes({71, 72, 73, 90, 101}),
    kReadAnywhereHigh & ~HighCodes({71, 72, 73}),
    kReadAnywhereHigh & ~HighCodes({70, 90}),
};

void DxfReader::StartEntity(Kind kind) {
    entity_ = EntityPairs();
    entity_.read = kReadCodes[static_cast<size_t>(kind)];
    entity_.readHigh = kReadHighCodes[static_cast<size_t>(kind)];
    entity_.foreign = kForeignCodes[static_cast<size_t>(kind)];
    entity_.foreignHigh = kForeignHighCodes[static_cast<size_t>(kind)];
    entity_.quiet = (entity_.read | Codes({0, 1, 3, 4, 5, 6, 7, 8, 9})) & ~entity_.foreign;
    // An MTEXT has two subclass marks; one more stands on a damaged line, and
    // may have held a piece of its text.
    entity_.mostMarks = kind == Kind::kMText ? 2 : 0;
    entity_.breaks = pairs_.Breaks();
    entity_.faults = pairs_.ValueFaults();
}

bool DxfReader::EntityPair(bool again, bool counted) {
    EntityPairs& e = entity_;
    const int32_t code = pairs_.Code();
    const std::string_view value = pairs_.Value();
    const size_t line = pairs_.CodeLine();
    // A comment may stand anywhere and is no value lost, whatever it says.
    // One that names a record stood where that record's "0" stood only when
    // the pairs after it show a record of their own: a handle, a layer or a
    // value the entity reads, given again.
    if (pairs_.AfterNamedComment() && NamesARecord(pairs_.CommentName())) {
        const uint64_t before = again || code >= 64 ? e.seen : e.seen & ~(uint64_t{1} << code);
        if ((pairs_.RecordCodesAhead(true) & before & (Codes({5, 8}) | e.read)) != 0) {
            e.joined = pairs_.CommentLine();
            return false;
        }
    }
    if (code == 2 && NamesARecord(value)) {
        e.joined = line;
        return false;
    }
    switch (code) {
        case 2:
            Damaged(line, ReadsAsNumber(value));
            return true;
        case 100:
            if (ReadsAsNumber(value)) {
                Damaged(line, true);
                return true;
            }
            e.marked = true;
            if (!counted) ++e.marks;
            // A mark more than the kind has, or one among an MTEXT's data
            // before its last piece, stands on a line damaged into "100".
            if (e.mostMarks != 0 && (e.marks > e.mostMarks || Late())) {
                Damaged(line, false);
                ++e.strayMarks;
            }
            return true;
        case 102:
            // A group of an application opens with "{" and ends with "}".
            if (value.empty() || (value[0] != '{' && value[0] != '}')) Damaged(line, ReadsAsNumber(value));
            e.inGroup = !value.empty() && value[0] == '{';
            return true;
        case 330:
            if (e.inGroup) return true;
            // An entity's owner follows its handle: one among its values
            // stands on a damaged code line.
            if (e.owner != 0 || (e.seen & e.read) != 0) Damaged(line, ReadsAsNumber(value));
            else e.owner = pairs_.ValueOffset() + 1;
            return true;
        case 1001: {
            // Extended data follows the entity's own pairs: where they go on
            // after it (two pairs of codes below 1000), the line was damaged
            // into "1001". One such pair alone is a damaged line of the data.
            int32_t next = 0, after = 0;
            pairs_.CodesAhead(next, after);
            const bool number = ReadsAsNumber(value);
            if (number || (next > 0 && next < 1000 && after > 0 && after < 1000)) Damaged(line, number);
            return true;
        }
        default: break;
    }
    // A code other kinds read that this one never holds, or a word where a
    // number must stand: a damaged code line.
    const bool foreign = code < 64 ? (e.foreign >> code & 1) != 0 : code < 128 && (e.foreignHigh >> (code - 64) & 1) != 0;
    if (foreign || (code >= 10 && code < 100 && !MayBeNumber(pairs_.RawValue()) &&
                    (code >= 64 || ((e.read | Codes({3})) >> code & 1) == 0))) {
        Damaged(line, ReadsAsNumber(value));
        return true;
    }
    if (!again) return true;
    // A record's handle comes first: a second one follows the pair that
    // stood where the record's "0" stood, when that pair names a record; a
    // handle given again that names a record, followed by another, was that
    // "0" itself.
    if (code == 5 && !pairs_.AfterComment() && !pairs_.PassedDamage() && NamesARecord(pairs_.ValueBefore())) {
        e.joined = line - 2;
        Undamaged(line - 2);
        return false;
    }
    if (code < 10 && NamesARecord(value)) {
        int32_t next = 0, after = 0;
        pairs_.CodesAhead(next, after);
        if (next == 5) {
            e.joined = line;
            return false;
        }
    }
    // A value the kind reads, given again: which one the file meant cannot
    // be told. Another code below 10 given again (a handle, a layer) is a
    // pair that cannot stand there; one of 10 or more it does not read is
    // no matter (widths, bulges and thicknesses may repeat).
    const bool read = code < 64 ? (e.read >> code & 1) != 0 : (e.readHigh >> (code - 64) & 1) != 0;
    if (read) Flawed(line);
    else if (code < 10) Damaged(line, ReadsAsNumber(value));
    return true;
}

// A word may have been a piece of an MTEXT's text where it stands among the
// text's data (after a value it reads) and before the last piece.
bool DxfReader::Late() const {
    const EntityPairs& e = entity_;
    return (e.seen & e.read & ~Codes({1})) != 0 && (e.seen & Codes({1})) == 0;
}

void DxfReader::Damaged(size_t line, bool number) {
    EntityPairs& e = entity_;
    if (e.damage == 0 || line < e.damage) e.damage = line;
    ++e.damages;
    e.lastDamaged = line;
    e.lastNumber = number;
    e.lastLate = !number && Late();
    if (number) ++e.numbers;
    else ++e.words;
    if (e.lastLate) ++e.lateWords;
}

// The pair at line was where the "0" of a record that joined the entity
// stood: it took no value of the entity.
void DxfReader::Undamaged(size_t line) {
    EntityPairs& e = entity_;
    if (e.damages == 0 || e.lastDamaged != line) return;
    if (e.lastNumber) --e.numbers;
    else --e.words;
    if (e.lastLate) --e.lateWords;
    e.lastDamaged = 0;
    if (--e.damages == 0) e.damage = 0;
}

// A code line out of step shows the entity's own line lost, doubled or
// damaged, unless its value names a record (the next record's "0" was
// damaged) or a doubled "0" stood just before the next record (not a code
// line doubled whose value "0" reads as one); a "0" whose value is no name
// likewise. The pairs after the damage tell the rest: a record's first pair,
// a handle, layer or value the entity holds already, shows them the next
// record's, the "0" before them its own, whose name was lost.
bool DxfReader::CutShort() const {
    const EntityPairs& e = entity_;
    if (pairs_.Breaks() == e.breaks) return false;
    const PairReader::Break& cut = pairs_.LastBreak();
    if (pairs_.Breaks() > e.breaks + 1) return true;
    if ((cut.zero && cut.resume == cut.value && !cut.echo) || NamesARecord(pairs_.LineFrom(cut.value))) return false;
    const size_t after = pairs_.LineAfter(cut.value);
    const auto holds = [&e](int32_t code) { return code == 5 || code == 8 || (code > 0 && code < 64 && (e.seen >> code & 1)); };
    // A "0" whose record's name was lost: the record's pairs start at its value line.
    const int32_t first = pairs_.CodeAt(cut.value);
    if (cut.zero && holds(first) && pairs_.CodeAt(pairs_.LineAfter(after)) >= 0) return false;
    const int32_t next = pairs_.CodeAt(after);
    return !(next == 5 || next == 8) || (e.seen >> next & 1) == 0;
}

bool DxfReader::KeepDamaged(size_t line, bool complete, bool pieces) {
    EntityPairs& e = entity_;
    // The drawing gives owners where an entity before it or the one after it
    // gives one.
    const bool ownersAhead = !ownersSeen_ && NextEntityHolds(330);
    bool keep = complete && e.flaw == 0 && !CutShort() && pairs_.ValueFaults() == e.faults + e.ownFaults;
    // The next record's name on a code line: its "0" was lost, or a line of
    // the entity was, and its pairs ran out of step; the pairs that cannot
    // stand in it show which.
    if (have_ && pairs_.Code() == 0 && pairs_.NameOnCodeLine() && e.damages > 0) keep = false;
    // A name no record has after the entity: where the entity lacks what it
    // needs, or where its pairs show no record of their own (no handle,
    // layer or value the entity holds), it stood on the entity's code line
    // damaged into "0", and its pairs are the entity's. One that holds no
    // pair is said at its own line as it is read.
    size_t cut = 0;
    if (have_ && pairs_.Code() == 0 && !pairs_.PassedDamage() && Classify(pairs_.Value()).record == Record::kUnknown) {
        const uint64_t codes = pairs_.RecordCodesAhead(false);
        int32_t first = 0, second = 0;
        pairs_.CodesAhead(first, second);
        if (first > 0 && (!keep || (codes & OwnCodes()) == 0)) {
            cut = pairs_.CodeLine();
            keep = false;
            swallow_ = true;
        }
    }
    const auto missing = [&e](int code) { return (e.seen >> code & 1) == 0 ? 1 : 0; };
    // A number may have been the layer's, or the handle's where the drawing
    // gives handles or the record's first pair (where a handle stands) is
    // damaged, or the owner's where the drawing gives owners; in an MTEXT a
    // word may have been a piece of its text, unless a layer, handle, owner
    // or subclass mark it lacks accounts for it.
    const int handle = e.marked || handlesSeen_ || e.damage == line + 1 ? missing(5) : 0;
    const int owner = (ownersSeen_ || ownersAhead) && e.owner == 0 ? 1 : 0;
    const int sound = e.marks - e.strayMarks;
    const int marks = e.mostMarks != 0 && sound > 0 && sound < e.mostMarks ? e.mostMarks - sound : 0;
    const int excused = missing(8) + handle + owner + e.lostCoordinates;
    // Pieces stand among the data after the last subclass mark, where the
    // drawing gives marks.
    const int words = !pieces ? 0 : e.marked ? e.lateWords : e.words;
    keep = keep && e.numbers + words <= excused + (pieces ? marks : 0);
    size_t at = e.damage;
    if (e.flaw != 0 && (at == 0 || e.flaw < at)) at = e.flaw;
    if (cut != 0 && (at == 0 || cut < at)) at = cut;
    if (at == 0 && !keep) at = e.joined != 0 ? e.joined : line;
    const size_t said = pairs_.LastDamageLine();  // at the record's "0" line or after: in it
    if (at != 0 && !(said != 0 && said + 1 >= line)) pairs_.MarkDamageAt(at);
    return keep;
}

void DxfReader::PassJoined() {
    if (!pairs_.PassedDamage()) pairs_.MarkDamageAt(entity_.joined);
    entity_.joined = 0;
    PassPairs();
}

// A record of another section (a class, a table or its entry, a block, an
// object, a section's name) never stands among the entities: it is damage,
// said at its name's line, and makes nothing.
void DxfReader::PassStray(const RecordName& name) {
    const bool mayBeEmpty = name.mayBeEmpty, passed = pairs_.PassedDamage();
    const size_t line = pairs_.ValueLine();
    if (!NextInRecord()) {
        if (have_ && !mayBeEmpty && !pairs_.PassedDamage()) pairs_.MarkDamageAt(line);
        FlushText();
        return;
    }
    if (!passed) pairs_.MarkDamageAt(line);
    PassPairs();
}

// The section's name was damaged from "ENTITIES": the entity is read, and
// the name's line is said once, when the first such entity holds pairs. Not
// after the entity section was read (only one is read), nor when the record
// stands out of step (its name on a damaged code line, or past damage): then
// it is damage passed over.
void DxfReader::ReadMisplaced(const RecordName& name, std::string_view kind, int32_t linesMark) {
    if (stage_ == EntityStage::kDone || pairs_.NameOnCodeLine() || pairs_.PassedDamage()) {
        PassRecord(name, false);
        return;
    }
    misplaced_ = true;
    ReadEntity(name, kind, linesMark);
    misplaced_ = false;
}

// An entity among the records of a section that has records of its own (the
// classes, the tables and their entries, the blocks, the objects) is one of
// them whose name was damaged into an entity's: it is passed over, said at
// its own line, and makes nothing. Outside a block only blocks stand, so it
// opened one, and the records up to the block's end are the block's. The
// records before it tell, or else the first record after it that is no
// entity: an entity that has neither shows that the section's name was
// damaged from "ENTITIES". Either way the section stays what the records
// ahead showed, so they are looked at once in a section however many
// entities it holds.
void DxfReader::ReadAmong(const RecordName& name, std::string_view kind, int32_t linesMark) {
    if (!ownSeen_ && !entitiesHere_) (OwnRecordFollows() ? ownSeen_ : entitiesHere_) = true;
    if (!ownSeen_) {
        ReadMisplaced(name, kind, linesMark);
        return;
    }
    FlushText();
    if (!pairs_.PassedDamage()) pairs_.MarkDamage();
    if (place_ == Place::kBlocks) place_ = Place::kBlock;
    // Where no table is open it was a TABLE, and its entries follow.
    if (place_ == Place::kTables && !tableOpen_) {
        tableOpen_ = true;
        table_.clear();
    }
    have_ = pairs_.Next();
    PassPairs();
}

// The sections whose records are their own kinds: classes, tables, blocks, objects.
bool HoldsOwnRecords(Place place) {
    return place == Place::kClasses || place == Place::kTables || place == Place::kBlocks || place == Place::kObjects;
}

// The first record of such a section that is of another such section's
// kinds (an object where the tables stand), followed by a record of its own
// section (entities of a block passed), shows that the section's name was
// damaged into another's; with any other record after it, it was the record
// that was renamed.
bool DxfReader::SectionMisnamed(const RecordName& name) const {
    if (name.home == place_ || !HoldsOwnRecords(place_) || !HoldsOwnRecords(name.home) || nameLine_ == 0 ||
        lastStart_ >= sectionStart_)
        return false;
    const std::string_view next =
        pairs_.RecordAhead([](std::string_view ahead) { return Classify(ahead).record == Record::kEntity; });
    return Classify(next).home == name.home;
}

bool DxfReader::OwnRecordFollows() const {
    const std::string_view next =
        pairs_.RecordAhead([](std::string_view name) { return Classify(name).record == Record::kEntity; });
    return Classify(next).home == place_;
}

void DxfReader::PassRecord(const RecordName& name, bool fits) {
    TakeName(name, fits);
    PassPairs();
}

// Most pairs are no name and follow no comment: they cost the reading loop
// two comparisons, and the others are looked at apart.
DxfReader::RecordPairs DxfReader::PassChecked(Once once, std::string* name) {
    RecordPairs pairs;
    PairCheck check{once};
    pairs.held = have_ && pairs_.Code() != 0;
    bool have = have_;
    for (; have && pairs_.Code() != 0; have = pairs_.Next()) {
        const int32_t code = pairs_.Code();
        if (code == 2 || pairs_.AfterNamedComment()) CheckPair(check, pairs, name);
    }
    have_ = have;
    return pairs;
}

void DxfReader::CheckPair(PairCheck& check, RecordPairs& pairs, std::string* name) {
    const auto join = [&](size_t line, Record record) {
        Joined(line, record, pairs);
        check.named = false;
        if (check.once == Once::kNoName) check.once = Once::kName;  // the record that joined has a name
    };
    if (pairs_.AfterNamedComment() && check.comment == 0) {
        check.comment = pairs_.CommentLine();
        check.commentRecord = Classify(pairs_.CommentName()).record;
    }
    if (pairs_.Code() == 2 && (check.once == Once::kNoName || check.named)) {
        if (check.comment != 0) {
            // The comment stood where the "0" of the record that joined stood.
            join(check.comment, check.commentRecord);
            check.comment = 0;
        } else if (JoinedName()) {
            // The pair stands there.
            join(pairs_.CodeLine(), Classify(pairs_.Value()).record);
            return;
        }
    }
    if (pairs_.Code() == 2 && !check.named) {
        check.named = true;
        if (!pairs.joined) {
            pairs.named = true;
            pairs.nameLine = pairs_.ValueLine();
            if (name != nullptr) name->assign(pairs_.Value());
        }
    }
}

// A record's handle is its first pair: before a second one, a comment that
// names a record, or else the pair before it, stood where the joined
// record's "0" stood, unless the handle itself names a record and that pair
// does not (the "0" was damaged into "5").
void DxfReader::JoinedHandled(size_t comment) {
    size_t line = comment != 0 ? comment : pairs_.CodeLine() - 2;
    if (comment == 0 && NamesARecord(pairs_.Value()) && !NamesARecord(pairs_.ValueBefore())) line = pairs_.CodeLine();
    if (!pairs_.PassedDamage()) pairs_.MarkDamageAt(line);
}

void DxfReader::Joined(size_t line, Record record, RecordPairs& pairs) {
    if (!pairs_.PassedDamage()) pairs_.MarkDamageAt(line);
    pairs.joined = true;
    pairs.last = record;
}

void DxfReader::PassFittingChecked(const RecordName& name, Once once) {
    TakeName(name, true);
    PassChecked(once);
}

// Where the end record of a table or a block stood, the record before the
// one that shows it lost tells: a pair or comment of it that reads as the end
// (the end's "0" was damaged into another code), else its name (the end was
// renamed). Nothing more is said where that record's damage was said already.
DxfReader::LastRecord DxfReader::Last() const {
    LastRecord last;
    last.offset = lastStart_;
    last.line = pairs_.LineOf(lastStart_);
    const size_t damage = pairs_.LastDamageLine();
    last.said = damage != 0 && damage + 1 >= last.line;  // at its "0" line, or after
    return last;
}

void DxfReader::SayLostEnd(const LastRecord& last, size_t end, std::string_view marker) {
    if (last.said || last.line == 0) return;
    const size_t at = pairs_.FindValue(last.offset, last.line, end, marker);
    pairs_.MarkDamageAt(at != 0 ? at : last.line);
}

// A table starts. One that starts while another is open shows that the
// open one lost its ENDTAB; but a TABLE whose name is no table's is an entry
// (or the ENDTAB) renamed, while a table is open, and a table whose name is
// damaged otherwise: its entries may be of any table. A TABLE that holds
// nothing was the ENDTAB renamed, or lost its pairs.
void DxfReader::TableStart() {
    const size_t line = pairs_.ValueLine(), end = pairs_.CodeLine();
    const bool passed = pairs_.PassedDamage(), wasOpen = tableOpen_;
    const LastRecord before = wasOpen ? Last() : LastRecord();
    std::string name;
    have_ = pairs_.Next();
    const bool cut = have_ && pairs_.Code() == 0 && !pairs_.PassedDamage();
    const RecordPairs pairs = PassChecked(Once::kName, &name);
    if (!pairs.held) {
        if (cut) pairs_.MarkDamageAt(line);
        tableOpen_ = !wasOpen;
        table_.clear();
        return;
    }
    if (!IsTableName(name)) {
        if (!passed) pairs_.MarkDamageAt(wasOpen || !pairs.named ? line : pairs.nameLine);
        if (!wasOpen) table_.clear();
        tableOpen_ = true;
    } else {
        if (wasOpen) SayLostEnd(before, end, "ENDTAB");
        tableOpen_ = true;
        table_ = std::move(name);
    }
    TableJoined(pairs);
}

// An entry of the open table (of any table where the table's name is
// damaged) is passed over; so is a record of a name no record has in a table
// of that name, which no program writes. Any other record is damage, said at
// its own line; where no table is open it was a TABLE, renamed, and its
// table opens.
void DxfReader::TableEntry(const RecordName& name, std::string_view kind) {
    const bool ofTable = name.record == Record::kEntry ? table_.empty() || kind == table_
                                                       : name.record == Record::kUnknown && kind == table_;
    const bool fits = tableOpen_ && ofTable, opens = !tableOpen_;
    TakeName(name, fits);
    std::string tableName;
    const RecordPairs pairs = PassChecked(Once::kName, opens ? &tableName : nullptr);
    if (opens) {
        tableOpen_ = true;
        table_ = IsTableName(tableName) ? std::move(tableName) : std::string();
    }
    TableJoined(pairs);
}

// The table ends. An ENDTAB holds no pair: where one holds some, either the
// next record's "0" was lost (its first pair, or the comment before it,
// names a TABLE, an entry or the section's end), or another record was
// renamed ENDTAB (an entry of the open table, or the TABLE of one: its table
// opens).
void DxfReader::TableEnd() {
    const bool passed = pairs_.PassedDamage(), wasOpen = tableOpen_;
    const size_t line = pairs_.ValueLine();
    have_ = pairs_.Next();
    if (!have_ || pairs_.Code() == 0) {
        if (!wasOpen && !passed) pairs_.MarkDamageAt(line);  // no table to end
        tableOpen_ = false;
        table_.clear();
        return;
    }
    const Record first = Classify(pairs_.AfterNamedComment() ? pairs_.CommentName() : pairs_.Value()).record;
    if (first == Record::kEndSec || (wasOpen && SectionOfRecord(first) == Place::kTables)) {
        if (!pairs_.PassedDamage()) pairs_.MarkDamageAtPair();
        if (first == Record::kEndSec) {
            CloseSection();
            PassPairs();
            return;
        }
        if (!pairs_.AfterNamedComment()) have_ = pairs_.Next();
        tableOpen_ = first != Record::kEndTab;
        table_.clear();
        TableJoined(PassChecked(Once::kName));
        return;
    }
    if (!passed) pairs_.MarkDamageAt(line);
    std::string name;
    const RecordPairs pairs = PassChecked(Once::kName, wasOpen ? nullptr : &name);
    if (!wasOpen) {
        tableOpen_ = true;
        table_ = IsTableName(name) ? std::move(name) : std::string();
    }
    TableJoined(pairs);
}

// A record that joined one of the tables: an ENDTAB ends the table, a TABLE
// starts one whose name is not known.
void DxfReader::TableJoined(const RecordPairs& pairs) {
    if (!pairs.joined) return;
    if (pairs.last == Record::kEndTab) tableOpen_ = false;
    if (pairs.last == Record::kTable) tableOpen_ = true;
    if (pairs.last == Record::kEndTab || pairs.last == Record::kTable) table_.clear();
}

// A block starts. One that starts while another is open shows that the open
// one lost its ENDBLK; but a BLOCK without a name (code 2) starts no block:
// a record of the open block, or its end, was renamed.
void DxfReader::BlockStart() {
    const size_t line = pairs_.ValueLine(), end = pairs_.CodeLine();
    const bool passed = pairs_.PassedDamage(), wasOpen = place_ == Place::kBlock;
    const LastRecord before = wasOpen ? Last() : LastRecord();
    have_ = pairs_.Next();
    const bool cut = have_ && pairs_.Code() == 0 && !pairs_.PassedDamage();
    const RecordPairs pairs = PassChecked(Once::kName);
    if (wasOpen && !pairs.named) {
        if (!passed && (pairs.held || cut)) pairs_.MarkDamageAt(line);
        return;
    }
    if (!pairs.held && cut) pairs_.MarkDamageAt(line);
    if (wasOpen) SayLostEnd(before, end, "ENDBLK");
    place_ = Place::kBlock;
}

// The block ends. An ENDBLK holds no name: a code 2 among its pairs, or a
// comment that reads as a record's name, stands where the next record's "0"
// stood (said there); a BLOCK, or a record of a name no record has, opens
// its block, and the section's end ends the section.
void DxfReader::BlockEnd() {
    blockEnd_ = pairs_.ValueLine();
    place_ = Place::kBlocks;
    have_ = pairs_.Next();
    const RecordPairs pairs = PassChecked(Once::kNoName);
    if (!pairs.joined) return;
    if (pairs.last == Record::kBlock || pairs.last == Record::kUnknown) place_ = Place::kBlock;
    else if (pairs.last == Record::kEndSec) CloseSection();
}

// Outside a block only a BLOCK stands: any other record there is a BLOCK
// renamed, said at its line, and its block opens.
void DxfReader::BlockRenamed(const RecordName& name) {
    PassRecord(name, false);
    place_ = Place::kBlock;
}

// An ENDBLK outside a block that holds a name was a BLOCK, renamed: said at
// its line, and its block opens. Another shows that the block before it
// ended early, at a record of it renamed ENDBLK: said there.
void DxfReader::LoneBlockEnd() {
    const bool passed = pairs_.PassedDamage();
    const size_t line = pairs_.ValueLine();
    have_ = pairs_.Next();
    const RecordPairs pairs = PassChecked(Once::kName);
    if (!passed) pairs_.MarkDamageAt(pairs.named || blockEnd_ == 0 ? line : blockEnd_);
    if (pairs.named) place_ = Place::kBlock;
    else blockEnd_ = line;
}

void DxfReader::ReadLine(size_t record) {
    int32_t color = 0;
    Point3 p0, p1;
    do {
        if (pairs_.Code() == 62) pairs_.Int(color);
        else if (!PointCode(10, p0)) PointCode(11, p1);
    } while (NextInEntity());
    if (!Keep(record, Needs{Codes({10, 11}), Codes({10, 11})})) return;
    CadLine& line = lines_.AddNew();
    line.SetP0(p0);
    line.SetP1(p1);
    line.SetColor0(AciColor(color));
    line.SetColor1(AciColor(color));
}

// A face of four corners is two triangles sharing the first and third corners;
// a fourth corner that is left out whole repeats the third (its z too, where
// the face gives its corners without).
void DxfReader::ReadFace(size_t line) {
    int32_t color = 0;
    Point3 corner[3], fourth;
    do {
        const int32_t code = pairs_.Code();
        if (code == 62) {
            pairs_.Int(color);
            continue;
        }
        for (int c = 0; c < 3; ++c) PointCode(10 + c, corner[c]);
        PointCode(13, fourth);
    } while (NextInEntity());
    if (!Keep(line, Needs{Codes({10, 11, 12, 13}), Codes({10, 11, 12})})) return;
    if ((entity_.seen >> 13 & 1) == 0) fourth = corner[2];
    const Point3& rgb = AciColor(color);
    CadTriangle face;
    face.SetVertex0(corner[0]);
    face.SetVertex1(corner[1]);
    face.SetVertex2(corner[2]);
    face.SetColor0(rgb);
    face.SetColor1(rgb);
    face.SetColor2(rgb);
    face.SetUv0(0, 1);
    face.SetUv1(1, 1);
    face.SetUv2(1, 0);
    face.textureIndex = 0;
    face.ComputeFaceNormal();
    triangles_.AddNew() = face;
    if (!face.Vertex2Equals(fourth)) {
        face.SetVertex1(corner[2]);
        face.SetVertex2(fourth);
        face.ComputeFaceNormal();
        triangles_.AddNew() = face;
    }
}

// The direction of the text's x axis (11, 21, 31), which many programs write
// in place of the rotation, wins over the rotation (50, in degrees) whatever
// their order. The columns of a text (from 75 or 76 on) give their heights
// with 50 too, and its embedded object (from 101 on) repeats points, sizes
// and alignments in meanings of its own: neither is read.
void DxfReader::ReadMText(size_t line) {
    int32_t color = 0, justification = 7;
    double height = 1, rotation = 0, width = 0;
    Point3 at, direction;
    std::string content;
    bool directed = false, columns = false, embedded = false, rotated = false;
    bool started = false, ended = false;  // a piece (3) was read, the last piece (1)
    int32_t last = 0;                     // the code before
    do {
        const int32_t code = pairs_.Code();
        int32_t attachment = 0;
        if (embedded) continue;
        if (code == 101) {
            // The object repeats the text's codes in meanings of its own.
            embedded = entity_.embedded = true;
        } else if (code == 75 || code == 76) {
            columns = true;
        }
        else if (code == 62) pairs_.Int(color);
        else if (code == 40) pairs_.Real(height);
        else if (code == 41) pairs_.Real(width);
        else if (code == 50 && !columns) {
            if (rotated) Flawed(pairs_.CodeLine());
            rotated = true;
            pairs_.Real(rotation);
        }
        // An attachment outside 1..9 names no justification and is not taken.
        else if (code == 71 && pairs_.Int(attachment) && attachment >= 1 && attachment <= 9) justification = attachment;
        else if (code == 1 || code == 3) {
            // The pieces (3) stand together and the last piece (1) ends them:
            // a piece after another pair shows one lost.
            if ((started && last != 3) || (code == 3 && ended)) Flawed(pairs_.CodeLine());
            started = started || code == 3;
            ended = ended || code == 1;
            content += pairs_.RawValue();
        }
        else if (PointCode(11, direction)) directed = true;
        else PointCode(10, at);
        last = code;
    } while (NextInEntity<Codes({3})>());
    if (!Keep(line, Needs{Codes({10, 11}), Codes({10}), false, true})) return;
    const double angle = directed ? DirectionAngle(direction, rotation) : rotation;
    CadText text;
    text.SetAttributes(at, justification, 0, kXyPlane, FileAngle(angle), height, AciColor(color));
    text.SetFontName("stdtext");
    // Escapes are decoded first, so the wrapping cannot cut one apart.
    std::u16string units = Utf8ToText(content);
    DecodeUnicodeEscapes(units, true);
    text.ConvertMText(units, height, width);
    text.Layout(units);
    KeepText(std::move(text), line);
}

// A text standing in the YZ or XZ plane (by its extrusion direction) has
// its points and angle in that plane's own system. The records that this
// program's export marks as the lines of one text are read as that text,
// empty lines included, as long as each stands where the export puts it.
void DxfReader::ReadText(int32_t linesMark, size_t recordLine) {
    TextValues v;
    v.line = recordLine;
    std::string content;
    do {
        const int32_t code = pairs_.Code();
        int32_t flag = 0;
        if (code == 62) pairs_.Int(v.color);
        else if (code == 40) pairs_.Real(v.height);
        else if (code == 50 && pairs_.Real(v.angle)) v.angle = FileAngle(v.angle);
        else if (code == 71 && pairs_.Int(flag)) v.mirrored = flag > 0 ? 1 : 0;
        else if (code == 72) pairs_.Int(v.halign);
        else if (code == 73) pairs_.Int(v.valign);
        else if (code == 1) content = pairs_.RawValue();
        else if (PointCode(10, v.first)) v.firstGiven = true;
        else if (PointCode(11, v.second)) v.secondGiven = true;
        else PointCode(210, v.extrusion);
    } while (NextInEntity());
    if (!Keep(recordLine, Needs{Codes({10, 11}), Codes({10, 11}), true, true})) {
        FlushText();
        return;
    }
    std::u16string line = Utf8ToText(content);
    DecodeUnicodeEscapes(line, false);
    const TextPlace place = PlaceText(v);
    // A record that holds a line break of its own is a text of its own.
    const bool oneLine = !HasLineBreak(line);
    if (pending_.active && linesMark == 0 && oneLine && NextLineOf(pending_, v, place)) {
        pending_.content += u"\\n";
        pending_.content += line;
        --pending_.linesLeft;
    } else {
        FlushText();
        pending_.active = true;
        pending_.content.swap(line);
        pending_.linesLeft = linesMark - 1;
    }
    pending_.values = v;
    pending_.place = place;
    if (!place.plain || !(v.height > 0) || !oneLine) pending_.linesLeft = 0;
}

void DxfReader::FlushText() {
    if (!pending_.active) return;
    pending_.active = false;
    const TextValues& v = pending_.values;
    Point3 at = pending_.place.at;
    double angle = pending_.place.angle;
    const int32_t plane = PlaneOfExtrusion(v.extrusion);
    if (plane != kXyPlane) {
        at = FromOcs(OcsOf(v.extrusion), at);
        angle = OcsTextAngle(plane, angle);
    }
    CadText text;
    text.SetAttributes(at, pending_.place.justification, v.mirrored, plane, angle, v.height, AciColor(v.color));
    text.SetFontName("stdtext");
    text.Layout(pending_.content);
    KeepText(std::move(text), v.line);
}

// A height so large that the text's layout leaves the doubles (1e308, say:
// its strokes reach beyond the largest double) is damage at the record, and
// no text is made of it.
void DxfReader::KeepText(CadText&& text, size_t line) {
    if (IsFinite(text)) texts_.Append(std::move(text));
    else pairs_.MarkDamageAt(line);
}

// Every vertex (a 10 and the 20 after it) is joined to the vertex before it,
// and a closed outline's last vertex to its first. A vertex that lacks a
// coordinate in a record that goes on (its 20 or its 10 lost, or a value that
// does not read) is damage, said at its line, and no segment is drawn to or
// from it: joining its neighbours would draw a segment the file never held.
// A vertex the end of the file cuts short is missing, no more (the early end
// is said); the segments before it stay.
void DxfReader::ReadPolyline(size_t line) {
    const size_t firstSegment = lines_.GetCount();
    int32_t color = 0, flags = 0, lastColor = 0;
    size_t vertices = 0, xLine = 0;
    bool open = false, hasX = false;  // a 10 read whose 20 has not come yet, and whether its x read
    bool firstSound = false, lastSound = false;
    Point3 vertex, first, last;
    const auto endVertex = [&](bool sound) {
        if (sound && lastSound) AddSegment(last, vertex, lastColor);
        if (vertices++ == 0) {
            firstSound = sound;
            first = vertex;
        }
        lastSound = sound;
        last = vertex;
        lastColor = color;  // a segment takes the colour read when its first vertex was
    };
    do {
        const int32_t code = pairs_.Code();
        if (code == 62) {
            pairs_.Int(color);
        } else if (code == 70) {
            pairs_.Int(flags);
        } else if (code == 10) {
            if (open) {  // the vertex before lost its 20
                pairs_.MarkDamageAt(xLine);
                ++entity_.lostCoordinates;
                endVertex(false);
            }
            open = true;
            xLine = pairs_.ValueLine();
            hasX = pairs_.Real(vertex.x);
            entity_.ownFaults += hasX ? 0 : 1;
        } else if (code == 20) {
            const bool hasY = pairs_.Real(vertex.y);
            entity_.ownFaults += hasY ? 0 : 1;
            if (!open && hasY) {  // a vertex that lost its 10
                pairs_.MarkDamageAtCode();
                ++entity_.lostCoordinates;
            }
            endVertex(open && hasX && hasY);
            open = false;
        }
    } while (NextInEntity<Codes({10, 20, 40, 41, 42})>());
    if (open && have_) {  // the last vertex lost its 20
        pairs_.MarkDamageAt(xLine);
        ++entity_.lostCoordinates;
        endVertex(false);
    }
    if (!Keep(line, Needs{})) {
        lines_.RemoveAt(firstSegment, lines_.GetCount() - firstSegment);
        return;
    }
    if ((flags & 1) != 0 && firstSound && lastSound) AddSegment(last, first, lastColor);
}

void DxfReader::AddSegment(const Point3& from, const Point3& to, int32_t color) {
    CadLine& segment = lines_.AddNew();
    segment.SetP0(from);
    segment.SetP1(to);
    segment.SetColor0(AciColor(color));
    segment.SetColor1(AciColor(color));
}

}  // namespace

DxfReadReport ImportDxfText(std::string_view text, CadTriangleArray& triangles, CadLineArray& lines,
                            CadTextArray& texts, DxfImportReport* report) {
    DxfReader reader(text, triangles, lines, texts, report);
    reader.Run();
    return reader.Report();
}

// The damage is told in one line naming each place, the first few of many
// with the number of the others; a file without its end record may have been
// cut short. Each line
// begins with the file's path.
void DxfFile::Import(CadTriangleArray& triangles, CadLineArray& lines, CadTextArray& texts,
                     DxfImportReport* report) {
    report_ = DxfReadReport();
    std::string bytes, text;
    if (!ReadWholeFile(fileName, bytes)) {
        ShowFatalError("Open failed");
        return;
    }
    if (DecodeDxfBytes(bytes, text) == DxfEncoding::kLatin1Guess) {
        ModelHost& host = GetModelHost();
        host.ShowMessage(host.Translate("Open with other format(ISO8859_1)...OK"), "Information",
                         kMsgOk | kMsgIconInformation);
    }
    std::string().swap(bytes);
    if (report != nullptr) report->read = true;
    report_ = ImportDxfText(text, triangles, lines, texts, report);
    if (report_.damagedPlaces > 0)
        SendStatus(FileLine(fileName,
                            DamagedAt("The DXF file is damaged at line %d; what could not be read there was passed over",
                                      "The DXF file is damaged at lines %s; what could not be read there was passed over",
                                      report_.places, report_.damagedPlaces)));
    if (report_.endedEarly)
        SendStatus(FileLine(fileName, GetModelHost().Translate(
                                          "The DXF file ends early, without its EOF record: it may have been cut short")));
}
