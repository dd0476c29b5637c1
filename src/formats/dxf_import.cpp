// Reader of DXF drawings: walks the file as group-code/value pairs, reads the
// LINE, 3DFACE, MTEXT, TEXT and LWPOLYLINE records of the entity section and
// passes over every other record and section pair by pair.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "formats/dxf_file.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/finite.h"
#include "model/host.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int32_t kXyPlane = 2;  // imported texts lie in the XY plane

std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\v\f");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\v\f");
    return s.substr(first, last - first + 1);
}

// A whole (trimmed) value as a decimal integer that fits 32 bits.
bool ParseInt(std::string_view s, int32_t& out) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    int32_t v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

// A whole (trimmed) value as a finite C-locale real; infinities and NaN would
// defeat every later comparison and bound, so they do not parse.
bool ParseReal(std::string_view s, double& out) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// A line that reads as a record's name, the value of a code 0: a word of
// letters, digits and a few marks, never a number.
bool IsRecordName(std::string_view s) {
    s = Trim(s);
    bool letter = false;
    for (const char c : s) {
        const bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!isLetter && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '$' && c != '.') return false;
        letter = letter || isLetter;
    }
    return letter;
}

// The highest group code there is (extended data).
constexpr int32_t kLastGroupCode = 1071;

// The file as group-code/value pairs: a code line, then its value line. Lines
// end at LF (a CR before it is dropped), or at CR in a file that has no LF. A
// pair that cannot be one (a code line that is no group code, a record name
// that is a number) is damage: the reading goes on from the next line that
// starts a record ("0" followed by a name), so one lost or extra line costs
// the record it is in and no other. Every damage is noted by its line.
class PairReader {
public:
    explicit PairReader(std::string_view text)
        : text_(text), lineEnd_(text.find('\n') == std::string_view::npos ? '\r' : '\n') {}

    // Takes the next pair; false at the end of the file (a code left without
    // its value there ends the file too). Comments are passed over; the one
    // this program's export writes before the lines of a text is kept until
    // TakeLinesMark.
    bool Next() {
        if (held_) {
            held_ = false;
            passedDamage_ = false;
            return true;
        }
        const size_t before = report_.damagedPlaces;
        bool got = NextPair();
        while (got && code_ == 999) {
            int32_t lines = 0;
            if (ReadTextLinesMark(Value(), lines)) linesMark_ = lines;
            got = NextPair();
        }
        passedDamage_ = report_.damagedPlaces > before;
        return got;
    }
    // The next Next gives the pair just taken again.
    void Hold() { held_ = true; }
    // The number of lines the last mark announced (0 without one), which it
    // then forgets.
    int32_t TakeLinesMark() { return std::exchange(linesMark_, 0); }
    // True when damage was passed over on the way to the pair just taken.
    bool PassedDamage() const { return passedDamage_; }
    int32_t Code() const { return code_; }
    std::string_view Value() const { return Trim(value_); }
    // Texts keep their blanks.
    std::string_view RawValue() const { return value_; }
    // A value that does not read as its code's kind is damage too; the target
    // keeps what it held.
    bool Int(int32_t& out) { return Checked(ParseInt(value_, out)); }
    bool Real(double& out) { return Checked(ParseReal(value_, out)); }

    // Notes damage at the value of the last pair (one that reads but cannot
    // be what its place asks for), or at its code line.
    void MarkDamage() { Damage(lastValue_.number); }
    void MarkDamageAtCode() { Damage(lastCodeNumber_); }
    const DxfReadReport& Report() const { return report_; }

private:
    struct Line {
        std::string_view text;
        size_t offset = 0;  // where the line starts in the file
        size_t number = 0;  // from 1
    };

    bool NextPair() {
        for (;;) {
            Line code, value;
            if (!Take(code, codeStore_) || !Take(value, valueStore_)) return false;
            codeLine_ = code.text;
            value_ = value.text;
            if (!ParseCode(codeLine_, code_)) {
                Damage(code.number);
                int32_t next = 0;
                if (StartsRecord(Trim(codeLine_)) && ParseCode(value_, next)) {
                    // The "0" before a record's name was lost: the name starts
                    // it, and its first code follows. A name followed by
                    // anything else is a garbled line of its own.
                    TakeAsName(code, value);
                    return true;
                }
                Resync(lastValue_);
                continue;
            }
            if (code_ == 0 && !IsRecordName(value_)) {
                Damage(value.number);
                Resync(value);
                continue;
            }
            lastValue_ = value;
            lastCodeNumber_ = code.number;
            return true;
        }
    }

    // The names whose loss would cost a whole section or an entity the
    // reader knows.
    static bool StartsRecord(std::string_view name) {
        static const char* const kNames[] = {"SECTION", "ENDSEC", "EOF",  "LINE",
                                             "3DFACE",  "MTEXT",  "TEXT", "LWPOLYLINE"};
        for (const char* known : kNames)
            if (name == known) return true;
        return false;
    }

    // The pair (0, the code line); the line taken as its value is read again.
    void TakeAsName(const Line& code, const Line& value) {
        valueStore_.assign(codeLine_);
        code_ = 0;
        value_ = valueStore_;
        pos_ = value.offset;
        number_ = value.number - 1;
        lastValue_ = code;
        lastCodeNumber_ = code.number;
    }

    static bool ParseCode(std::string_view s, int32_t& code) {
        return ParseInt(s, code) && code >= 0 && code <= kLastGroupCode;
    }

    // The line at offset, without its line end; next is where the one after starts.
    std::string_view LineAt(size_t offset, size_t& next) const {
        const size_t end = std::min(text_.find(lineEnd_, offset), text_.size());
        next = end < text_.size() ? end + 1 : end;
        std::string_view line = text_.substr(offset, end - offset);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // Takes the next line; a carriage return inside it is damage and is dropped
    // (store holds the mended line).
    bool Take(Line& line, std::string& store) {
        if (pos_ >= text_.size()) return false;
        line.offset = pos_;
        line.number = ++number_;
        line.text = LineAt(pos_, pos_);
        if (line.text.find('\r') != std::string_view::npos) {
            Damage(line.number);
            store.assign(line.text);
            store.erase(std::remove(store.begin(), store.end(), '\r'), store.end());
            line.text = store;
        }
        return true;
    }

    // Goes on from the first line, from the one given on, that starts a
    // record; to the end of the file when none does.
    void Resync(const Line& from) {
        size_t offset = from.offset, number = from.number == 0 ? 1 : from.number;
        while (offset < text_.size()) {
            size_t next = 0, after = 0;
            const std::string_view line = LineAt(offset, next);
            if (Trim(line) == "0" && next < text_.size() && IsRecordName(LineAt(next, after))) break;
            offset = next;
            ++number;
        }
        pos_ = offset;
        number_ = number - 1;
    }

    bool Checked(bool ok) {
        if (!ok) Damage(lastValue_.number);
        return ok;
    }

    void Damage(size_t line) {
        if (report_.damagedPlaces++ == 0) report_.damagedLine = line;
    }

    std::string_view text_;
    char lineEnd_;
    size_t pos_ = 0;
    size_t number_ = 0;  // lines taken so far
    Line lastValue_;     // the value line of the last good pair
    size_t lastCodeNumber_ = 0;  // and its code line
    std::string_view codeLine_, value_;
    std::string codeStore_, valueStore_;
    int32_t code_ = 0;
    bool passedDamage_ = false;
    bool held_ = false;
    int32_t linesMark_ = 0;
    DxfReadReport report_;
};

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

// Where the scan is: outside any section, in a section whose name was lost
// (its first record tells which it is), in the entity section or in another.
enum class Place { kOutside, kUnnamed, kEntities, kOther };

bool IsSectionName(std::string_view name) {
    static const char* const kNames[] = {"HEADER",  "CLASSES", "TABLES",         "BLOCKS",
                                         "ENTITIES", "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA"};
    for (const char* known : kNames)
        if (name == known) return true;
    return false;
}

// The records that begin every section but the entity section.
bool BeginsOtherSection(std::string_view kind) {
    static const char* const kOthers[] = {"CLASS",  "TABLE",      "ENDTAB",     "BLOCK",
                                          "ENDBLK", "DICTIONARY", "ACDSSCHEMA", "ACDSRECORD"};
    for (const char* other : kOthers)
        if (kind == other) return true;
    return false;
}

// Any record but those begins the entity section, which is read once.
Place SectionBegunBy(std::string_view kind, bool entitiesRead) {
    return BeginsOtherSection(kind) || entitiesRead ? Place::kOther : Place::kEntities;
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
    // Each entity reader starts after the pair naming its kind and returns with
    // the next record's code 0 pair taken, or with have_ false at the end.
    void ReadLine();
    void ReadFace();
    void ReadMText();
    // linesMark: the number of lines the export's mark before the record gave.
    void ReadText(int32_t linesMark);
    void ReadPolyline();
    // The text whose lines were read so far joins the texts.
    void FlushText();
    // Reads the name of a section; the scan goes on after it.
    Place OpenSection(bool entitiesRead);
    // The section a code 2 pair names; the scan goes on after it.
    Place NameSection(bool entitiesRead);
    // A record where no section is open, whose kind is then kept in kind_;
    // held tells that it is read as the first record of the section.
    Place Misplaced(std::string_view kind, bool entitiesRead, bool& held);
    // Reads one record of the entity section.
    void ReadEntity(std::string_view kind, int32_t linesMark);
    bool NextInEntity() { return (have_ = pairs_.Next()) && pairs_.Code() != 0; }
    // An entity of a kind the reader does not read, counted and named once.
    void Skip(std::string_view kind);
    // A point code of base (10, 11, ...) read into p; false for other codes.
    bool PointCode(int32_t base, Point3& p) {
        const int axis = Axis(pairs_.Code(), base);
        if (axis >= 0) pairs_.Real(Component(p, axis));
        return axis >= 0;
    }

    PairReader pairs_;
    bool have_ = false;
    bool sawEnd_ = false;  // the EOF record was read
    CadTriangleArray& triangles_;
    CadLineArray& lines_;
    CadTextArray& texts_;
    DxfImportReport* report_;
    PendingText pending_;
    std::string kind_;
};

// Vertices, attributes and the end marker belong to the entity before them
// (a POLYLINE, an INSERT), which is the one named. A name is kept to a
// length that a message can show.
void DxfReader::Skip(std::string_view kind) {
    if (report_ != nullptr && kind != "VERTEX" && kind != "SEQEND" && kind != "ATTRIB") {
        kind = kind.substr(0, 32);
        ++report_->skippedEntities;
        std::vector<std::string>& kinds = report_->skippedKinds;
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            if (kinds.size() < DxfImportReport::kMaxNamedKinds) kinds.emplace_back(kind);
            else report_->moreKinds = true;
        }
    }
    // The kind is a view of the pair's value, which the next pair replaces.
    have_ = pairs_.Next();
}

// A name that is lost or damaged, or that names no section, is damage: the
// first record of the section tells which it is.
Place DxfReader::OpenSection(bool entitiesRead) {
    have_ = pairs_.Next();
    if (!have_) return Place::kOutside;
    if (pairs_.Code() == 2) return NameSection(entitiesRead);
    if (!pairs_.PassedDamage()) pairs_.MarkDamageAtCode();
    return Place::kUnnamed;
}

Place DxfReader::NameSection(bool entitiesRead) {
    const bool named = IsSectionName(pairs_.Value());
    const bool entities = named && pairs_.Value() == "ENTITIES" && !entitiesRead;
    if (!named && !pairs_.PassedDamage()) pairs_.MarkDamage();
    have_ = pairs_.Next();
    return entities ? Place::kEntities : named ? Place::kOther : Place::kUnnamed;
}

// Outside any section only a section, a comment and the end of the file may
// stand, so a record there is damage. Followed by the name of a section it is
// a garbled "SECTION"; so is a name no record has, followed by any code 2.
// Any other record is the first of a section whose opening was lost, and the
// kind tells which section that is.
Place DxfReader::Misplaced(std::string_view kind, bool entitiesRead, bool& held) {
    held = false;
    if (!pairs_.PassedDamage()) pairs_.MarkDamage();
    kind_.assign(kind);  // the next pair replaces what kind views
    have_ = pairs_.Next();
    if (!have_) return Place::kOutside;
    const bool known = BeginsOtherSection(kind_) || kind_ == "LINE" || kind_ == "3DFACE" || kind_ == "MTEXT" ||
                       kind_ == "TEXT" || kind_ == "LWPOLYLINE";
    if (pairs_.Code() == 2 && (IsSectionName(pairs_.Value()) || !known)) return NameSection(entitiesRead);
    held = true;
    pairs_.Hold();
    return SectionBegunBy(kind_, entitiesRead);
}

// Only the first entity section is read; the scan goes on to the EOF record
// so that a file cut short is noticed. A pair outside any section is damage;
// the section it stands in is told by a section name that follows it, else by
// the first record after it, as for a section whose name was lost.
void DxfReader::Run() {
    Place place = Place::kOutside;
    bool entitiesRead = false;
    have_ = pairs_.Next();
    while (have_) {
        if (pairs_.Code() != 0) {
            if (place == Place::kOutside) {
                if (!pairs_.PassedDamage()) pairs_.MarkDamageAtCode();
                place = Place::kUnnamed;
            }
            if (place == Place::kUnnamed && pairs_.Code() == 2 && IsSectionName(pairs_.Value())) {
                place = NameSection(entitiesRead);
                continue;
            }
            if (place == Place::kUnnamed && pairs_.Code() == 9) place = Place::kOther;  // header variables
            have_ = pairs_.Next();
            continue;
        }
        std::string_view kind = pairs_.Value();
        const int32_t linesMark = pairs_.TakeLinesMark();
        if (kind != "TEXT") FlushText();
        if (kind == "SECTION") {
            place = OpenSection(entitiesRead);
            continue;
        }
        if (kind == "EOF") {
            sawEnd_ = true;
            return;
        }
        if (kind == "ENDSEC") {
            if (place == Place::kOutside && !pairs_.PassedDamage()) pairs_.MarkDamage();
            entitiesRead = entitiesRead || place == Place::kEntities;
            place = Place::kOutside;
            have_ = pairs_.Next();
            continue;
        }
        if (place == Place::kOutside) {
            bool held = false;
            place = Misplaced(kind, entitiesRead, held);
            if (!held) continue;
            kind = kind_;
        } else if (place == Place::kUnnamed) {
            place = SectionBegunBy(kind, entitiesRead);
        }
        if (place == Place::kEntities) ReadEntity(kind, linesMark);
        else have_ = pairs_.Next();
    }
    FlushText();
}

void DxfReader::ReadEntity(std::string_view kind, int32_t linesMark) {
    if (kind == "LINE") ReadLine();
    else if (kind == "3DFACE") ReadFace();
    else if (kind == "MTEXT") ReadMText();
    else if (kind == "TEXT") ReadText(linesMark);
    else if (kind == "LWPOLYLINE") ReadPolyline();
    else Skip(kind);
}

void DxfReader::ReadLine() {
    int32_t color = 0;
    Point3 p0, p1;
    while (NextInEntity()) {
        if (pairs_.Code() == 62) pairs_.Int(color);
        else if (!PointCode(10, p0)) PointCode(11, p1);
    }
    CadLine& line = lines_.AddNew();
    line.SetP0(p0);
    line.SetP1(p1);
    line.SetColor0(AciColor(color));
    line.SetColor1(AciColor(color));
}

// A face of four corners is two triangles sharing the first and third corners;
// a fourth corner that is left out, in part or whole, repeats the third.
void DxfReader::ReadFace() {
    int32_t color = 0;
    Point3 corner[3], fourth;
    bool fourthGiven[3] = {false, false, false};
    while (NextInEntity()) {
        const int32_t code = pairs_.Code();
        if (code == 62) {
            pairs_.Int(color);
            continue;
        }
        for (int c = 0; c < 3; ++c) PointCode(10 + c, corner[c]);
        const int axis = Axis(code, 13);
        if (axis >= 0) fourthGiven[axis] = pairs_.Real(Component(fourth, axis)) || fourthGiven[axis];
    }
    for (int a = 0; a < 3; ++a)
        if (!fourthGiven[a]) Component(fourth, a) = Component(corner[2], a);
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
void DxfReader::ReadMText() {
    int32_t color = 0, justification = 7;
    double height = 1, rotation = 0, width = 0;
    Point3 at, direction;
    std::string content;
    bool directed = false, columns = false, embedded = false;
    while (NextInEntity()) {
        const int32_t code = pairs_.Code();
        int32_t attachment = 0;
        if (embedded) continue;
        if (code == 101) embedded = true;
        else if (code == 75 || code == 76) columns = true;
        else if (code == 62) pairs_.Int(color);
        else if (code == 40) pairs_.Real(height);
        else if (code == 41) pairs_.Real(width);
        else if (code == 50 && !columns) pairs_.Real(rotation);
        // An attachment outside 1..9 names no justification and is not taken.
        else if (code == 71 && pairs_.Int(attachment) && attachment >= 1 && attachment <= 9) justification = attachment;
        else if (code == 1 || code == 3) content += pairs_.RawValue();
        else if (PointCode(11, direction)) directed = true;
        else PointCode(10, at);
    }
    const double angle = directed ? DirectionAngle(direction, rotation) : rotation;
    CadText& text = texts_.AddNew();
    text.SetAttributes(at, justification, 0, kXyPlane, FileAngle(angle), height, AciColor(color));
    text.SetFontName("stdtext");
    // Escapes are decoded first, so the wrapping cannot cut one apart.
    std::u16string units = Utf8ToText(content);
    DecodeUnicodeEscapes(units, true);
    text.ConvertMText(units, height, width);
    text.Layout(units);
}

// A text standing in the YZ or XZ plane (by its extrusion direction) has
// its points and angle in that plane's own system. The records that this
// program's export marks as the lines of one text are read as that text,
// empty lines included, as long as each stands where the export puts it.
void DxfReader::ReadText(int32_t linesMark) {
    TextValues v;
    std::string content;
    while (NextInEntity()) {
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
    CadText& text = texts_.AddNew();
    text.SetAttributes(at, pending_.place.justification, v.mirrored, plane, angle, v.height, AciColor(v.color));
    text.SetFontName("stdtext");
    text.Layout(pending_.content);
}

// Every vertex (a 10 and the 20 after it) starts a segment and ends the one
// before; the last segment is closed back to the first vertex or dropped.
void DxfReader::ReadPolyline() {
    int32_t color = 0, flags = 0;
    const size_t first = lines_.GetCount();
    size_t made = 0;
    bool pending = false;  // a 10 read whose 20 has not come yet
    Point3 vertex, start;
    const auto finishVertex = [&] {
        if (made == 1) start = vertex;
        else lines_[first + made - 2].SetP1(vertex);
        CadLine& segment = lines_[first + made - 1];
        segment.SetP0(vertex);
        segment.SetColor0(AciColor(color));
        segment.SetColor1(AciColor(color));
        pending = false;
    };
    while (NextInEntity()) {
        const int32_t code = pairs_.Code();
        if (code == 62) pairs_.Int(color);
        else if (code == 70) pairs_.Int(flags);
        else if (code == 10) {
            if (pending) finishVertex();
            lines_.AddNew();
            ++made;
            pending = true;
            pairs_.Real(vertex.x);
        } else if (code == 20 && pending) {
            pairs_.Real(vertex.y);
            finishVertex();
        }
    }
    if (pending) finishVertex();
    if (made == 0) return;
    if (flags & 1) lines_[first + made - 1].SetP1(start);
    else lines_.RemoveAt(first + made - 1);
}

}  // namespace

DxfReadReport ImportDxfText(std::string_view text, CadTriangleArray& triangles, CadLineArray& lines,
                            CadTextArray& texts, DxfImportReport* report) {
    DxfReader reader(text, triangles, lines, texts, report);
    reader.Run();
    return reader.Report();
}

// The damage is told once, where it was first found, with the number of other
// places; a file without its end record may have been cut short.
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
    if (report_.damagedPlaces > 0) {
        std::string line = FillMessage("The DXF file is damaged at line %d; what could not be read there was passed over",
                                       "d", std::to_string(report_.damagedLine));
        if (report_.damagedPlaces > 1)
            line += FillCountMessage(" (and at %d more place)", " (and at %d more places)", "d", report_.damagedPlaces - 1);
        SendStatus(line);
    }
    if (report_.endedEarly)
        SendStatus(GetModelHost().Translate("The DXF file ends early, without its EOF record: it may have been cut short"));
}
