// The entities the DXF reader reads: LINE, 3DFACE, MTEXT, TEXT and
// LWPOLYLINE, each read pair by pair with every pair that cannot stand in it
// told apart, and kept or left out as its pairs show; texts placed where other
// readers place them, and the lines of one exported text joined again. The
// walk over the sections that hands them here is import.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "formats/dxf/dxf_file.h"
#include "formats/dxf/pairs.h"
#include "formats/dxf/reader.h"
#include "model/finite.h"

namespace dxfread {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int32_t kXyPlane = 2;  // imported texts lie in the XY plane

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

bool ReadsAsNumber(std::string_view value) {
    double number = 0;
    return MayBeNumber(value) && dxfpairs::ParseReal(value, number);
}

}  // namespace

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

}  // namespace dxfread
