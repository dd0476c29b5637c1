// Internal: the DXF reader that import.cpp and entities.cpp share: what a
// record's name tells (one table of names, looked up once per record), the
// pairs of the entity being read, the text whose next lines may follow, and
// the reader itself, whose walk over sections and records (import.cpp) hands
// each entity it reads to the reading of entities (entities.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "formats/dxf/dxf_file.h"
#include "formats/dxf/pairs.h"

namespace dxfread {

using dxfpairs::PairReader;

// Which of x, y, z (0..2) a point code sets, for codes base, base + 10, base + 20.
inline int Axis(int32_t code, int32_t base) {
    for (int a = 0; a < 3; ++a)
        if (code == base + 10 * a) return a;
    return -1;
}

inline double& Component(Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// One TEXT record as the file gives it: its points and angle are in the
// object coordinate system of its extrusion direction.
struct TextValues {
    int32_t color = 0, halign = 0, valign = 0, mirrored = 0;
    double height = 1, angle = 0;
    Point3 first, second, extrusion{0, 0, 1};
    bool firstGiven = false, secondGiven = false;
    size_t line = 0;  // of the record's name
};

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

// Where the scan stands: outside any section, in a section whose name was
// lost (its first record tells which it is), in one of the sections of a
// drawing (inside a block of the block section apart), or in another: one
// known by name only (the thumbnail, the application data) or an entity
// section after the one read.
enum class Place { kOutside, kUnnamed, kHeader, kClasses, kTables, kBlocks, kBlock, kEntities, kObjects, kOther };
inline constexpr size_t kPlaces = 10;

// What a record is, by its name: the three that open and end sections and
// the drawing, a section's name (the "2" under "SECTION" read as "0"), the
// records of the classes, tables, blocks and objects, an entity, or a name
// none of those has.
enum class Record {
    kSection, kEndSec, kEof, kSectionName, kClass, kTable, kEndTab, kEntry,
    kBlock, kEndBlk, kObject, kEntity, kUnknown
};
inline constexpr size_t kRecords = 13;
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
inline constexpr RecordName kNames[] = {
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
inline constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
// What a name the reader does not know tells: nothing.
inline constexpr RecordName kUnknownName{};

// The names are found through a table of slots, each holding a row of kNames
// (plus one; 0 for none). A name's slot is worked out from its length, its
// first two characters and its last, with multipliers chosen so that every
// name the reader knows has a slot of its own (checked when compiling: a name
// added may need other multipliers, any three below 256 that keep the slots
// apart). So a record's name is told by one comparison of known length, where
// comparing it against each name in turn would measure them all, record after
// record.
inline constexpr size_t kSlots = 512;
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
inline constexpr NameSlots kNameSlots = MakeNameSlots();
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
inline bool SameBytes(const char* a, const char* b, size_t n) {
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
inline bool IsKnownRecord(const RecordName& name) {
    return name.record == Record::kEntity ? name.kind != Kind::kOther : name.home != Place::kEntities;
}

// True for a name some record has.
inline bool NamesARecord(std::string_view name) { return Classify(name).record != Record::kUnknown; }

// A number starts with a digit, a sign or a point: most words are told
// from one at their first character, without parsing them.
inline bool MayBeNumber(std::string_view raw) {
    for (const char c : raw)
        if (c != ' ' && c != '\t' && c != '\v' && c != '\f') return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    return false;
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

}  // namespace dxfread
