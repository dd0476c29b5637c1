// Reader of DXF drawings: walks the file as group-code/value pairs, section
// by section and record by record, and passes over every record and section
// it does not read pair by pair. What each record does is decided in one
// place, the table acts::kTable, from where it stands and what kind it is;
// the LINE, 3DFACE, MTEXT, TEXT and LWPOLYLINE records of the entity section
// (and of a section whose name was damaged from it) are read in entities.cpp.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/dxf/dxf_file.h"
#include "formats/dxf/reader.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/host.h"

namespace dxfread {

namespace {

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

bool IsSectionName(std::string_view name) { return Classify(name).record == Record::kSectionName; }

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

// The sections whose records are their own kinds: classes, tables, blocks, objects.
bool HoldsOwnRecords(Place place) {
    return place == Place::kClasses || place == Place::kTables || place == Place::kBlocks || place == Place::kObjects;
}

}  // namespace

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

}  // namespace dxfread

DxfReadReport ImportDxfText(std::string_view text, CadTriangleArray& triangles, CadLineArray& lines,
                            CadTextArray& texts, DxfImportReport* report) {
    dxfread::DxfReader reader(text, triangles, lines, texts, report);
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
