// Reader of the text encoding, versions 1.0 to 4.0: the header lines, the
// section loop of each version and the line, triangle and text rows.
#include "formats/native/text_read.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/c_number.h"
#include "formats/native/row_joiner.h"
#include "formats/native/tags.h"
#include "formats/ordered_work.h"

namespace {

const char* const kEnd = "[END]";

constexpr size_t kNone = std::string_view::npos;

// The last comma before position at, kNone when there is none (or at is kNone).
size_t CommaBefore(std::string_view row, size_t at) { return at == kNone || at == 0 ? kNone : row.rfind(',', at - 1); }

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }
bool IsDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// The values of a row and its comma-separated fields.
size_t Fields(std::string_view text) { return static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1; }

// Nothing but what numbers and the commas between them are made of: only
// such a piece can be part of a line or triangle row.
bool NumbersOnly(std::string_view text) {
    return text.find_first_not_of("0123456789e.,+-E \t") == std::string_view::npos;
}

// A row is damaged when it does not give exactly the values of its
// version's row: fewer (a file cut inside the row, a row split by a line
// break), a value out of its range (an integer beyond 32 bits), or anything
// after its last value. A blank row is no record.
bool Whole(const RowScanner& scan, int values) { return scan.Count() == values && scan.Complete(); }

RowKind KindOf(const RowScanner& scan, int values, std::string_view text) {
    if (Whole(scan, values)) return RowKind::kSound;
    return IsBlank(text) ? RowKind::kBlank : RowKind::kDamaged;
}

// The values of each row, versions 3.0 and 4.0 first, then 1.0 and 2.0: the
// older rows stop before the snap flag and group id.
const char* const kLineKinds[2] = {"rrrrrrrrrrrrdd", "rrrrrrrrrrrr"};
const char* const kTriangleKinds[2] = {"rrrrrrrrrrrrrrrrrrrrrrrrrrrdrrrrrrd", "rrrrrrrrrrrrrrrrrrrrrrrrrrrdrrrrrr"};
const char* const kTextKinds[2] = {"rrrdddrrrrrd", "rrrdddrrrrr"};

// A number as every writer of these files gives it: "%d", or "%lf" with its
// six decimals.
bool WrittenNumber(std::string_view f, char kind) {
    size_t i = f.empty() || f[0] != '-' ? 0 : 1;
    const size_t first = i;
    while (i < f.size() && IsDigit(f[i])) ++i;
    if (i == first || (f[first] == '0' && i - first > 1)) return false;
    if (kind == 'd') return i == f.size();
    if (i == f.size() || f[i] != '.') return false;
    const size_t decimals = ++i;
    while (i < f.size() && IsDigit(f[i])) ++i;
    return i == f.size() && i - decimals == 6;
}

// A number of that kind in any notation a row is read with.
bool NumberOfKind(std::string_view f, char kind) {
    RowScanner scan(f);
    double r = 0;
    int32_t d = 0;
    return (kind == 'd' ? scan.Int(d) : scan.Real(r)) && scan.Complete();
}

// Every value of text, as many as kinds names and nothing after them, is
// one that fits(value, kind) takes.
bool EveryValueFits(std::string_view text, const char* kinds, bool (*fits)(std::string_view, char)) {
    size_t start = 0;
    for (size_t field = 0; kinds[field] != '\0'; ++field) {
        const size_t comma = text.find(',', start);
        const bool last = kinds[field + 1] == '\0';
        if ((comma == kNone) != last) return false;
        if (!fits(text.substr(start, last ? kNone : comma - start), kinds[field])) return false;
        start = comma + 1;
    }
    return true;
}

// Every value of text has the writer's form of its kind.
bool WrittenValues(std::string_view text, const char* kinds) {
    return EveryValueFits(text, kinds, WrittenNumber);
}

// A number of that kind: in the writer's form, or in any form.
bool ValueOfKind(std::string_view f, char kind, bool written) {
    return written ? WrittenNumber(f, kind) : NumberOfKind(f, kind);
}

// The fields of text between its commas.
std::vector<std::string_view> CommaFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == kNone ? kNone : comma - start));
        if (comma == kNone) return fields;
        start = comma + 1;
    }
}

// Whether text holds `run` values side by side (of the kinds of as many
// values of a row side by side) in the writer's form, or in any form: what
// stays of a row's values when one of its commas is lost.
bool HasValueRun(std::string_view text, const char* kinds, size_t run, bool written) {
    const size_t values = std::strlen(kinds);
    const std::vector<std::string_view> fields = CommaFields(text);
    for (size_t i = 0; i + run <= fields.size(); ++i) {
        for (size_t k = 0; k + run <= values; ++k) {
            size_t n = 0;
            while (n < run && ValueOfKind(fields[i + n], kinds[k + n], written)) ++n;
            if (n == run) return true;
        }
    }
    return false;
}

// Whether text ends as a row of text rows ends: its last values in the
// writer's form, a real among them, then a font that is no number. What
// follows a text's start never ends so, short of a text holding such numbers.
bool EndsAsWrittenRow(std::string_view text, const char* kinds) {
    size_t end = text.rfind(',');
    if (end == kNone || NumbersOnly(text.substr(end + 1))) return false;
    bool real = false;
    for (size_t k = std::strlen(kinds); k-- > 0 && end != kNone && end > 0;) {
        const size_t comma = text.rfind(',', end - 1);
        const size_t start = comma == kNone ? 0 : comma + 1;
        if (!WrittenNumber(text.substr(start, end - start), kinds[k])) break;
        real = real || kinds[k] == 'r';
        end = comma;
    }
    return real;
}

// Whether text holds a row's end before its own end: the last `run` values
// of a row (numbers of their kinds, in any form), then a field that is no
// number, as a font follows them.
bool HoldsRowEnd(std::string_view text, const char* kinds, size_t run) {
    const size_t values = std::strlen(kinds);
    const std::vector<std::string_view> fields = CommaFields(text);
    for (size_t f = run; f < fields.size(); ++f) {
        if (NumbersOnly(fields[f])) continue;
        size_t n = 0;
        while (n < run && NumberOfKind(fields[f - 1 - n], kinds[values - 1 - n])) ++n;
        if (n == run) return true;
    }
    return false;
}

// Where a line break had split a row at `at`, the number it split, once
// joined: in a file of the writer's form it has that form ("30" and "0" make
// "300", but "0" and "0.000000" make no number a writer gives, "00.000000",
// so they were never one); otherwise it is a number of its kind.
bool SeamHolds(std::string_view joined, size_t at, const char* kinds, bool written) {
    if (at == 0 || at >= joined.size() || joined[at - 1] == ',' || joined[at] == ',') return true;
    const size_t comma = joined.rfind(',', at - 1);
    const size_t start = comma == kNone ? 0 : comma + 1;
    const size_t end = std::min(joined.find(',', at), joined.size());
    const size_t field = Fields(joined.substr(0, start)) - 1;
    if (field >= std::strlen(kinds)) return false;
    return ValueOfKind(joined.substr(start, end - start), kinds[field], written);
}

// A piece shows the writer's form by a real with six decimals among its whole
// values (its first and last may be parts of numbers).
bool InnerWrittenReal(std::string_view piece) {
    const size_t first = piece.find(','), last = piece.rfind(',');
    if (first == kNone || first == last) return false;
    for (size_t start = first + 1; start <= last;) {
        const size_t comma = piece.find(',', start);
        if (WrittenNumber(piece.substr(start, comma - start), 'r')) return true;
        start = comma + 1;
    }
    return false;
}

// Whether text could begin a number of that kind: what a cut inside one leaves.
bool StartOfNumber(std::string_view f, char kind) {
    size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) ++i;
    while (i < f.size() && IsDigit(f[i])) ++i;
    if (kind == 'd') return i == f.size();
    if (i < f.size() && f[i] == '.') ++i;
    while (i < f.size() && IsDigit(f[i])) ++i;
    if (i < f.size() && (f[i] == 'e' || f[i] == 'E')) {
        ++i;
        if (i < f.size() && (f[i] == '-' || f[i] == '+')) ++i;
        while (i < f.size() && IsDigit(f[i])) ++i;
    }
    return i == f.size();
}

// Whether text could be a row of these values cut by the file's end: every
// value but the last one whole, the last the beginning of a number (a sound
// row is one whose last value may have lost digits). A row with a value too
// many, or with something no number begins with, was not cut.
bool StartOfRow(std::string_view text, const char* kinds) {
    const size_t values = std::strlen(kinds);
    size_t start = 0;
    for (size_t field = 0; field < values; ++field) {
        const size_t comma = text.find(',', start);
        const std::string_view f = text.substr(start, comma == kNone ? kNone : comma - start);
        if (comma == kNone) return StartOfNumber(f, kinds[field]);
        if (!NumberOfKind(f, kinds[field])) return false;
        start = comma + 1;
    }
    return false;
}

// A line row as read, before the document takes it.
struct LineRead {
    CadLine line;
    int32_t groupId = 0;
    RowKind kind = RowKind::kBlank;
};

void ReadLineRow(std::string_view text, int version, LineRead& row) {
    double r[12];
    int32_t d[2] = {0, 0};
    RowScanner scan(text);
    const bool old = version < 3;
    scan.Row(kLineKinds[old], r, d);
    row.kind = KindOf(scan, old ? 12 : 14, text);
    if (row.kind != RowKind::kSound) return;
    row.line = CadLine();
    row.line.SetP0(r[0], r[1], r[2]);
    row.line.SetP1(r[3], r[4], r[5]);
    row.line.SetColor0(r[6], r[7], r[8]);
    row.line.SetColor1(r[9], r[10], r[11]);
    row.line.isSnapLine = d[0];
    row.groupId = d[1];
}

struct TriangleRead {
    CadTriangle triangle;
    int32_t groupId = 0;
    RowKind kind = RowKind::kBlank;
    bool finite = false;
};

void ReadTriangleRow(std::string_view text, int version, TriangleRead& row) {
    double r[33];
    int32_t d[2] = {0, 0};
    RowScanner scan(text);
    const bool old = version < 3;
    scan.Row(kTriangleKinds[old], r, d);
    row.kind = KindOf(scan, old ? 34 : 35, text);
    if (row.kind != RowKind::kSound) return;
    CadTriangle& tri = row.triangle;
    tri = CadTriangle();
    for (int c = 0; c < 3; ++c) {
        tri.Vertex(c) = {r[c * 3], r[c * 3 + 1], r[c * 3 + 2]};
        tri.Color(c) = {r[9 + c * 3], r[9 + c * 3 + 1], r[9 + c * 3 + 2]};
        tri.Normal(c) = {r[18 + c * 3], r[18 + c * 3 + 1], r[18 + c * 3 + 2]};
        tri.UvAt(c) = {r[27 + c * 2], r[27 + c * 2 + 1]};
    }
    tri.textureIndex = d[0];
    row.groupId = d[1];
    row.finite = IsFinite(tri);
}

void ReadRow(std::string_view text, int version, LineRead& row) { ReadLineRow(text, version, row); }
void ReadRow(std::string_view text, int version, TriangleRead& row) { ReadTriangleRow(text, version, row); }

struct TextRead {
    RowKind kind = RowKind::kBlank;
    bool fontWithCommas = false;  // the values scanned only with commas in the font
    size_t valuesFrom = 0, valuesTo = 0;  // where the values stand in the row
    std::u16string text;
    std::string font;
    double r[8] = {};
    int32_t d[4] = {};
};

// Every value of text is a number of its kind in any form.
bool ValuesOfKinds(std::string_view text, const char* kinds) {
    return EveryValueFits(text, kinds, NumberOfKind);
}

// Whether text holds, after one of its commas, the values of a row followed
// by a comma: a row, its font and the start of another. The values are in
// the writer's form, or else in any form with a font that is no number after
// them (a text of numbers alone holds no row).
bool HoldsRow(std::string_view text, const char* kinds, bool written = true) {
    const size_t values = std::strlen(kinds);
    for (size_t c = text.find(','); c != kNone; c = text.find(',', c + 1)) {
        size_t end = c;
        for (size_t k = 0; k < values && end != kNone; ++k) end = text.find(',', end + 1);
        if (end == kNone) return false;
        const std::string_view between = text.substr(c + 1, end - c - 1);
        if (written ? WrittenValues(between, kinds)
                    : ValuesOfKinds(between, kinds) &&
                          !NumbersOnly(text.substr(end + 1, text.find(',', end + 1) - end - 1)))
            return true;
    }
    return false;
}

// text,values...,font: the font is after the last comma, the text before the
// first; commas of the text itself show as surplus commas in the values. Only
// when the values between do not scan is a font name with commas tried (the
// writer never quoted one): the font takes one more piece at a time, the
// text the rest, until a split gives the values whole.
void ReadTextRow(std::string_view line, int version, TextRead& row) {
    row.kind = RowKind::kBlank;
    if (IsBlank(line)) return;
    row.kind = RowKind::kDamaged;
    const bool old = version < 3;
    const int valueCount = old ? 11 : 12;
    size_t fontComma = line.rfind(',');
    size_t textComma = fontComma;
    for (int i = 0; i < valueCount; ++i) textComma = CommaBefore(line, textComma);
    for (; textComma != kNone; textComma = CommaBefore(line, textComma), fontComma = CommaBefore(line, fontComma)) {
        RowScanner scan(line.substr(textComma + 1, fontComma - textComma - 1));
        std::fill(std::begin(row.d), std::end(row.d), 0);
        scan.Row(kTextKinds[old], row.r, row.d);
        if (Whole(scan, valueCount)) break;
    }
    if (textComma == kNone) return;
    // A text holding a whole row of the writer's form and more after it is
    // two rows whose line end was lost: no text of the file.
    if (HoldsRow(line.substr(0, textComma), kTextKinds[old])) return;
    row.kind = RowKind::kSound;
    row.fontWithCommas = fontComma != line.rfind(',');
    row.valuesFrom = textComma + 1;
    row.valuesTo = fontComma;
    row.text = Utf8ToText(std::string(line.substr(0, textComma)));
    row.font.assign(line.substr(fontComma + 1));
}

// A line in the form of a tag: "[", no comma, "]".
bool TagForm(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']' && line.find(',') == kNone;
}

// A line that may be a tag a byte off: short, or without a comma. Rows of
// numbers and texts are longer and hold commas, so most are never compared.
bool TagLike(std::string_view line) {
    return line.size() <= 8 || (line.size() <= 24 && line.find(',') == kNone);
}

// What a line break does to a tag line: it takes the place of one of the
// tag's bytes, or stands between two of them, splitting the tag over two
// lines (a break in place of its first or last byte leaves a blank line
// before or after the rest); a line break before the tag leaves a blank line
// before it whole. 1: the blank line before the whole tag, which is no
// damage; 2: the tag split; 0: neither.
int SplitTag(std::string_view a, std::string_view b, std::string_view tag) {
    if (a.empty() && b == tag) return 1;
    if (!a.empty() && !b.empty() && a.size() + b.size() == tag.size() && tag.substr(0, a.size()) == a &&
        tag.substr(a.size()) == b)
        return 2;
    if (a.size() + b.size() + 1 == tag.size() && tag.substr(0, a.size()) == a && tag.substr(a.size() + 1) == b)
        return 2;
    return 0;
}

// A line that may be the first piece of a split tag, or the blank line
// before one: rows of numbers, names and texts seldom start so.
bool TagPieceLike(std::string_view line) {
    return line.empty() || (line.front() == '[' && line.back() != ']' && line.size() < 16);
}

// A row of exactly these values ("r" reals, "d" integers).
bool NumberRowOf(std::string_view row, const char* kinds) {
    double r[40];
    int32_t d[40];
    RowScanner scan(row);
    scan.Row(kinds, r, d);
    return Whole(scan, static_cast<int>(std::strlen(kinds)));
}

bool TextRowOf(std::string_view row, int version) {
    TextRead read;
    ReadTextRow(row, version, read);
    return read.kind == RowKind::kSound;
}

// Rows copied out of the file (the line cursor's views last only until it
// reads on), then converted, then used.
template <class Read>
class RowBatch {
public:
    static constexpr size_t kRows = 2048;
    bool Full() const { return ends_.size() == kRows; }
    bool Empty() const { return ends_.empty(); }
    void Clear() {
        text_.clear();
        ends_.clear();
    }
    void Add(std::string_view row) {
        text_.append(row.data(), row.size());
        ends_.push_back(text_.size());
    }
    template <class F>
    void Convert(F convert) {
        if (read_.size() < ends_.size()) read_.resize(ends_.size());
        size_t start = 0;
        for (size_t i = 0; i < ends_.size(); ++i) {
            convert(Row(start, i), read_[i]);
            start = ends_[i];
        }
    }
    // Each row's text and what it converted to, in order, with the row after
    // it (null for the last).
    template <class F>
    void Use(F use) {
        size_t start = 0;
        for (size_t i = 0; i < ends_.size(); ++i) {
            use(Row(start, i), read_[i], i + 1 < ends_.size() ? &read_[i + 1] : nullptr);
            start = ends_[i];
        }
    }

private:
    std::string_view Row(size_t start, size_t i) const {
        return std::string_view(text_.data() + start, ends_[i] - start);
    }

    std::string text_;
    std::vector<size_t> ends_;
    std::vector<Read> read_;
};

class TextReader {
public:
    TextReader(LineCursor& lines, NativeSink& sink, int version)
        : lines_(lines), sink_(sink), version_(version) {}

    // True when the file ended before the reading was complete (see Ended).
    bool Run();
    void Outcome(TextReadOutcome& out) const;

private:
    // The rows of a line or triangle section for the joiner; what becomes of
    // each goes back to the reader.
    template <class ReadT, int kValues3, int kValues1>
    struct NumberRows {
        using Read = ReadT;
        TextReader& reader;
        const char* kinds;
        int Values() const { return reader.version_ < 3 ? kValues1 : kValues3; }
        void Convert(std::string_view text, Read& row) const { ReadRow(text, reader.version_, row); }
        RowKind KindOf(const Read& row) const { return row.kind; }
        bool IsFragment(std::string_view text) const {
            return Fields(text) <= static_cast<size_t>(Values()) && NumbersOnly(text);
        }
        // Two sound rows never tie.
        bool GoesOn(std::string_view, const Read&) const { return false; }
        // The two could be one row: together no more values than a row, and
        // the number they would share has the form the pieces show.
        bool MayJoin(std::string_view a, bool aFragment, std::string_view b, bool bFragment) const {
            if (Fields(a) + Fields(b) - 1 > static_cast<size_t>(Values())) return false;
            std::string joined(a);
            joined += b;
            return SeamHolds(joined, a.size(), kinds, ShowWritersForm(a, aFragment, b, bFragment));
        }
        // A sound row shows the form by its values, a piece by a real of six
        // decimals among its whole values.
        bool ShowWritersForm(std::string_view a, bool aFragment, std::string_view b, bool bFragment) const {
            if (!aFragment) return WrittenValues(a, kinds);
            if (!bFragment) return WrittenValues(b, kinds);
            return PieceWritten(a) || PieceWritten(b);
        }
        bool Written(std::string_view text, const Read&) const { return WrittenValues(text, kinds); }
        bool PieceWritten(std::string_view text) const { return InnerWrittenReal(text); }
        bool JoinHolds(std::string_view joined, const Read& row, bool written, const size_t*, size_t) const {
            return !written || Written(joined, row);
        }
        bool MayBeOne(std::string_view, const Read&) const { return true; }
        void Use(Read& row) { reader.UseRow(row); }
        // Two rows whose line end was lost make one line of (nearly) twice
        // the values: left out, it may have held more than one record.
        void Damaged(std::string_view text) {
            reader.DamagedRow(static_cast<Read*>(nullptr), Fields(text) >= 2 * static_cast<size_t>(Values()) - 1);
        }
        void Joined() { ++reader.joinedRows_; }
    };
    using LineRows = NumberRows<LineRead, 14, 12>;
    using TriangleRows = NumberRows<TriangleRead, 35, 34>;

    // Text rows: the text and the font take any characters, so any damaged
    // row may be a piece of one: the start of a text with commas and all, or
    // a row's values and font. A row that looks sound but was split has values
    // or a font that are not its own when the rest of its row follows it: a
    // piece of its font (no comma), or its last values, when what it took for
    // its font is a number. A damaged row before a sound one may be the start
    // of its text, unless it is a row of its own: it holds values side by
    // side as a writer gives them, or ends as a writer's row ends (a piece of
    // a row's values, or a whole row that lost a comma), or, with numbers of
    // another form, it has a whole row's fields and a font that is no number
    // (a row with one bad value). A
    // text joined from pieces never holds such values (in a file whose
    // numbers have no writer's form, any numbers of their kinds), as the
    // pieces would then be rows of their own.
    struct TextRows {
        using Read = TextRead;
        static constexpr size_t kValueRun = 5;  // all but two values, in two runs, hold one this long
        TextReader& reader;
        const char* kinds;
        size_t Values() const { return std::strlen(kinds); }
        void Convert(std::string_view text, Read& row) const { ReadTextRow(text, reader.version_, row); }
        RowKind KindOf(const Read& row) const { return row.kind; }
        bool IsFragment(std::string_view) const { return true; }
        // What it took for its font is a number: it may be the start of a
        // text with commas, and the row after it that text's end.
        bool GoesOn(std::string_view text, const Read&) const { return NumbersOnly(LastField(text)); }
        bool MayJoin(std::string_view a, bool aFragment, std::string_view b, bool bFragment) const {
            if (!aFragment) return Fields(b) == 1 || NumbersOnly(LastField(a));
            return bFragment || !RowOfItsOwn(a);
        }
        bool RowOfItsOwn(std::string_view a) const {
            if (HasValueRun(a, kinds, kValueRun, true) || EndsAsWrittenRow(a, kinds)) return true;
            const size_t fields = Fields(a);
            return (fields == Values() + 1 || fields == Values() + 2) && !NumbersOnly(LastField(a)) &&
                   HasValueRun(a, kinds, kValueRun, false);
        }
        static std::string_view LastField(std::string_view text) { return text.substr(text.rfind(',') + 1); }
        bool Written(std::string_view text, const Read& row) const {
            return WrittenValues(text.substr(row.valuesFrom, row.valuesTo - row.valuesFrom), kinds);
        }
        bool PieceWritten(std::string_view text) const { return InnerWrittenReal(text); }
        // A font with commas is a reading of last resort for a whole row; a
        // row joined from pieces must hold its values where a writer puts them.
        // Values side by side in its text tell of rows of their own only in
        // the pieces before the one its text ends in: a text's own end, or a
        // text wholly in its first piece, which scanned with it alone, may
        // hold any numbers ("1,2,3,…" split after its "1", or in its font).
        bool JoinHolds(std::string_view joined, const Read& row, bool written, const size_t* starts,
                       size_t pieces) const {
            if (row.fontWithCommas || (written && !Written(joined, row))) return false;
            size_t before = 0;  // where the piece that holds the comma after the text starts
            for (size_t i = 0; i < pieces && starts[i] < row.valuesFrom; ++i) before = starts[i];
            return !HasValueRun(joined.substr(0, before), kinds, kValueRun, written);
        }
        // Pieces may make one text row in any form unless its text holds a
        // whole row of values, or a row's last values and a font: rows whose
        // line ends were lost.
        bool MayBeOne(std::string_view joined, const Read& row) const {
            const std::string_view text = joined.substr(0, row.valuesFrom - 1);
            return !row.fontWithCommas && !HoldsRow(text, kinds, false) && !HoldsRowEnd(text, kinds, kValueRun);
        }
        void Use(Read& row) { reader.UseText(row); }
        // A line of (nearly) two rows' fields may be two rows.
        void Damaged(std::string_view text) { reader.sink_.DamagedRecord(Fields(text) >= 2 * (Values() + 2) - 1); }
        void Joined() { ++reader.joinedRows_; }
    };

    LineRows Lines() { return {*this, kLineKinds[version_ < 3]}; }
    TriangleRows Triangles() { return {*this, kTriangleKinds[version_ < 3]}; }

    // The next line of the part being read; the file must not end here.
    bool Take() {
        if (Next()) return true;
        endedEarly_ = true;
        return false;
    }
    // The next line where the file may end (between two sections): the one
    // looked at ahead, when there is one.
    bool Next() {
        if (holding_) {
            holding_ = false;
            replay_.swap(held_);
            line_ = replay_;
        } else if (!lines_.Next(line_)) {
            return false;
        }
        ++taken_;
        return true;
    }
    // The line after the current one, looked at ahead and left for the next
    // Next; the current line stays (as a copy). False at the file's end.
    bool Peek(std::string_view& ahead) {
        if (line_.data() != current_.data()) current_.assign(line_.data(), line_.size());
        line_ = current_;
        if (!holding_) {
            std::string_view next;
            if (!lines_.Next(next)) return false;
            held_.assign(next.data(), next.size());
            holding_ = true;
        }
        ahead = held_;
        return true;
    }
    // The line just taken is the file's last and no line break ends it: the
    // file was cut inside it.
    bool CutHere() const { return !holding_ && lines_.AtEnd() && lines_.LastLineUnended(); }
    bool Ended() const;
    void Header();
    void Version1();
    template <class Kind>
    void Version1Rows(Kind rows, int32_t count, const char* kinds);
    void SectionLoop();
    bool IsSectionTag(std::string_view line) const;
    // The current line and the next are one of tags split by a line break,
    // or a blank line before it: both are taken and the current line becomes
    // the tag, said (at the first piece's line) unless only a blank line
    // stood before it.
    bool JoinedTag(std::initializer_list<std::string_view> tags, DamageTally& said);
    // The same of this version's section tags, and of tags inside a section
    // (or the "[END]" that closes it).
    bool JoinedSectionTag();
    bool JoinedPartTag(std::initializer_list<std::string_view> parts) {
        return JoinedTag(parts, damagedPartTags_) || JoinedTag({kEnd}, damagedEnds_);
    }
    bool LaterSection();
    // Sections in the writers' order: this version's, the one a writer puts
    // after the section of place before (-1 when none), the place of a
    // section tag as written.
    bool HasSection(int place) const;
    int NextPlace(int before) const;
    int ExactPlace(std::string_view line) const;
    // The section the current line opens: its own tag, one a byte off the
    // tag of the section in its place, or a known tag whose first row is of
    // the section in its place; -1 when it opens none.
    int OpenedSection();
    // Of a known tag (of place named, -1 for none of these) where the writer
    // puts the one of place expected: the place its first row fits, named
    // first when it stands after the last read (inOrder); -1 when the row fits
    // neither. fits(place, row) tells whether a row may open that place.
    template <class Fits>
    int ByFirstRow(int named, int expected, bool inOrder, bool strongRows, Fits fits);
    bool FitsSection(int place, std::string_view row) const;
    bool FitsPart(int part, std::string_view row) const;
    void TextureRows();
    void GroupSection();
    int GroupPart(int index);
    void SizeRows();
    void NameRows();
    void LinkRows();
    // The current line closes the group's or settings' part being read:
    // "[END]" as written or a byte off (said), or a section's tag (read next).
    bool ClosesSection();
    void SettingsSection();
    // Every following line up to the closing line (or the end of the file) is
    // a row; the closing line stays the current line. A row cut by the end of
    // the file is not read.
    template <class F>
    void Rows(const char* closing, F row) {
        while (Take() && line_ != closing) {
            if (CutHere()) return;
            row();
        }
    }
    // The next row of a line, triangle or text section: false at its closing
    // line, at a line that opens another section (the closing line is missing,
    // and that line is read next), or at the file's end.
    bool NextRow() {
        if (!Take()) {
            rowsRanOut_ = true;
            return false;
        }
        // Rows are numbers (or a text): only a short line, or one without a
        // comma, can close the section or open another.
        if (TagLike(line_) && SectionEnds()) return false;
        rowTaken_ = true;
        return true;
    }
    // The line closes the section ("[END]", or a byte off it), or opens
    // another (a section's tag, or any line in the form of a tag, which no
    // row of numbers takes), which is read next. A line in that form with a
    // row of the section after it is a row damaged beyond reading: the rows
    // after it are read.
    bool SectionEnds() {
        if (JoinedTag({kEnd}, damagedEnds_) || line_ == kEnd) return true;
        if (JoinedSectionTag()) return redo_ = true;
        if (WithinOneEdit(line_, kEnd)) {
            damagedEnds_.Add(taken_);
            return true;
        }
        redo_ = IsSectionTag(line_) || (numberRows_ && TagForm(line_) && !RowOfSectionNext());
        return redo_;
    }
    bool RowOfSectionNext() {
        std::string_view next;
        if (!Peek(next)) return false;
        const int old = version_ < 3;
        return NumberRowOf(next, before_ == kLinesPlace ? kLineKinds[old] : kTriangleKinds[old]);
    }
    // How the section whose rows NextRow gave ended.
    SectionEnd EndOfRows() const;

    void TextureRow() { sink_.Texture(std::string(line_)); }
    void NameRow();
    static bool QuotedName(std::string_view row, std::string& name, std::string& description);
    // The line that says names are quoted: names read before it are taken
    // again as quoted.
    void NoteQuotedNames();
    bool KnownTextTag(std::string_view line) const { return KnownTag(line) || line == kQuotedNamesTag; }
    void LinkRow();
    // The rows of a section up to its closing line, converted in batches by
    // helper threads when there are many; used in file order.
    template <class Kind>
    void ManyRows(Kind rows);
    void TextRowsSection();
    void UseRow(LineRead& row);
    void UseRow(TriangleRead& row);
    void UseText(TextRead& row);
    // A row of that kind left out.
    void DamagedRow(LineRead*, bool mayHoldMore) {
        ++damagedLines_;
        ++decided_;
        sink_.DamagedRecord(mayHoldMore);
    }
    void DamagedRow(TriangleRead*, bool mayHoldMore) {
        ++damagedTriangles_;
        ++decided_;
        sink_.DamagedRecord(mayHoldMore);
    }

    LineCursor& lines_;
    NativeSink& sink_;
    int version_;
    std::string_view line_;  // a view into the decoded file
    int32_t counts_[3] = {0, 0, 0};  // numlines, numtriangles, numtextures
    bool counted_[3] = {false, false, false};  // the header line gave the count
    bool quotedNames_ = false;  // the group section said that names are quoted
    size_t taken_ = 1;          // the first line was taken by the dispatch
    bool endedEarly_ = false;   // the file ended inside a part that it must close
    bool sawSettings_ = false;  // a version 4.0 file reached its last section
    bool redo_ = false;         // the current line opens a section and is read next
    bool rowsRanOut_ = false;   // the rows NextRow gave ended at the file's end
    bool rowTaken_ = false;     // and the last line it took was a row
    // Sound rows read that the header's totals count: lines other than the
    // snap lines of groups, and triangles.
    int64_t linesRead_ = 0, trianglesRead_ = 0;
    // Damaged rows of either section, which may be rows the totals count.
    int64_t damagedLines_ = 0, damagedTriangles_ = 0;
    int64_t decided_ = 0;  // rows of the part being read that were read or left out
    long joinedRows_ = 0;
    long strayLines_ = 0;
    size_t strayAt_ = 0;
    int before_ = -1;  // the place of the last section read, in the writers' order
    DamageTally damagedTags_, damagedPartTags_, damagedEnds_;
    // The line looked at ahead, and the copies the current line is kept in.
    std::string held_, replay_, current_;
    bool holding_ = false;
    // Name rows that start with a quote mark, read before the file said names
    // are quoted: the name's index, and the row.
    std::vector<std::pair<size_t, std::string>> unquoted_;
    // The section being read holds rows of numbers, which never take the
    // form of a tag: a line in that form ends it.
    bool numberRows_ = false;
};

bool TextReader::Run() {
    Header();
    sink_.Begin();
    if (version_ == 1) Version1();
    else SectionLoop();
    sink_.Finish();
    return Ended();
}

void TextReader::Outcome(TextReadOutcome& out) const {
    out.lastLine = taken_;
    out.moreRowsThanCounted =
        (counted_[0] && linesRead_ > counts_[0]) || (counted_[1] && trianglesRead_ > counts_[1]);
    out.linesRead = linesRead_;
    out.trianglesRead = trianglesRead_;
    out.lineTotal = counted_[0] ? counts_[0] : -1;
    out.triangleTotal = counted_[1] ? counts_[1] : -1;
    out.joinedRows = joinedRows_;
    out.strayLines = strayLines_;
    out.strayAt = strayAt_;
    out.damagedTags = damagedTags_;
    out.damagedPartTags = damagedPartTags_;
    out.damagedEnds = damagedEnds_;
}

// A file cut short says so in one of three ways: a part that it must close
// (a section, the header, the counted rows of version 1.0) runs to its end;
// a version 4.0 file without the settings section that every writer puts
// last; or, in versions 2.0 and 3.0, which have no last section, fewer line
// or triangle rows than the header's totals when nothing else tells where
// they went.
bool TextReader::Ended() const {
    const bool fewerRows =
        linesRead_ + damagedLines_ < counts_[0] || trianglesRead_ + damagedTriangles_ < counts_[1];
    return endedEarly_ || (version_ == 4 && !sawSettings_) ||
           ((version_ == 2 || version_ == 3) && strayLines_ == 0 && fewerRows);
}

// Lines 2 to 4 are taken whatever they hold; a line that does not match
// leaves its count 0.
void TextReader::Header() {
    static const char* const kKeys[3] = {"numlines=", "numtriangles=", "numtextures="};
    for (int i = 0; i < 3; ++i) {
        if (!Take()) break;
        RowScanner scan(line_);
        counted_[i] = scan.Lit(kKeys[i]) && scan.Int(counts_[i]);
    }
    sink_.Target().lineTotal = counts_[0];
    sink_.Target().triangleTotal = counts_[1];
}

// No sections: the counted rows follow the header, until the file ends. A
// row split by a line break counts once, so the rows after it keep their
// places.
void TextReader::Version1() {
    for (int32_t i = 0; i < counts_[2] && Take(); ++i) {
        if (CutHere()) return void(endedEarly_ = true);
        TextureRow();
    }
    if (endedEarly_) return;
    Version1Rows(Lines(), counts_[0], kLineKinds[1]);
    Version1Rows(Triangles(), counts_[1], kTriangleKinds[1]);
}

// count rows, each decided once the line after it shows whether they belong
// together; that line, when it does not belong, is the next part's first.
// The file's last line, when no line break ends it, is a cut row when it
// could be the start of one; with a value too many or something no number
// starts with, it is a damaged row and the file was not cut.
template <class Kind>
void TextReader::Version1Rows(Kind rows, int32_t count, const char* kinds) {
    if (endedEarly_) return;
    RowJoiner<Kind> joiner(rows);
    typename Kind::Read row{};
    decided_ = 0;
    const bool carried = redo_;  // the last part's look-ahead line
    redo_ = false;
    rowTaken_ = carried;
    for (bool first = true;; first = false) {
        if (!(first && carried) && !Next()) {
            const bool cut = lines_.LastLineUnended() && rowTaken_ && StartOfRow(line_, kinds);
            joiner.End(cut ? SectionEnd::kCutRow : SectionEnd::kClosed);
            endedEarly_ = cut || decided_ < count;
            return;
        }
        rows.Convert(line_, row);
        if (!joiner.WouldTie(line_, row)) {
            joiner.Flush();
            if (decided_ >= count) {
                redo_ = true;
                return;
            }
        }
        joiner.Add(line_, row);
        joiner.Hold();
        rowTaken_ = true;
    }
}

bool TextReader::IsSectionTag(std::string_view line) const {
    if (line.empty() || line[0] != '[') return false;
    if (line == "[TEXTURES]" || line == "[LINES]" || line == "[TRIANGLES]" || line == "[TEXT]") return true;
    return version_ >= 3 && (line == "[GROUP]" || (version_ == 4 && (line == "[ARCS]" || line == "[SETTINGS]")));
}

bool TextReader::JoinedTag(std::initializer_list<std::string_view> tags, DamageTally& said) {
    std::string_view next;
    if (!TagPieceLike(line_) || !Peek(next)) return false;
    for (const std::string_view tag : tags) {
        const int split = SplitTag(line_, next, tag);
        if (split == 0) continue;
        const size_t at = taken_;
        if (!Take()) return false;
        line_ = tag;
        if (split == 2) said.Add(at);
        return true;
    }
    return false;
}

bool TextReader::JoinedSectionTag() {
    if (!TagPieceLike(line_)) return false;
    for (int place = 0; place < kSectionCount; ++place)
        if (HasSection(place) && JoinedTag({kSectionOrder[place]}, damagedTags_)) return true;
    return false;
}

// A section of a later version than the file's (groups in a 2.0 file, arcs
// and settings in a 3.0 one): this version reads nothing of it, and its lines
// are passed over without counting them as lost. It ends at its closing
// line, or at a line that opens a section this version reads.
bool TextReader::LaterSection() {
    if (!(line_ == "[GROUP]" || line_ == "[ARCS]" || line_ == "[SETTINGS]") || IsSectionTag(line_)) return false;
    while (Next() && line_ != kEnd) {
        if (IsSectionTag(line_)) {
            redo_ = true;
            break;
        }
    }
    return true;
}

// This version's sections in the writers' order; the strings section stands
// only in binary files.
bool TextReader::HasSection(int place) const {
    if (place == kStringsPlace || place < 0 || place >= kSectionCount) return false;
    if (version_ == 4) return true;
    if (version_ == 3) return place <= kTextPlace;
    return place == kTexturesPlace || (place >= kLinesPlace && place <= kTextPlace);
}

int TextReader::NextPlace(int before) const {
    for (int place = before + 1; place < kSectionCount; ++place)
        if (HasSection(place)) return place;
    return -1;
}

int TextReader::ExactPlace(std::string_view line) const {
    if (line.empty() || line[0] != '[') return -1;
    const int place = SectionPlace(line);
    return HasSection(place) ? place : -1;
}

template <class Fits>
int TextReader::ByFirstRow(int named, int expected, bool inOrder, bool strongRows, Fits fits) {
    std::string_view row;
    if (!Peek(row)) return named;
    const bool fitsNamed = named >= 0 && fits(named, row);
    const bool fitsExpected = expected >= 0 && fits(expected, row);
    if (fitsNamed && (inOrder || !fitsExpected)) return named;
    // A known tag out of its order whose row fits nothing is read as its own
    // only where a row of another kind is a damaged record (rows of numbers
    // and texts); any line could be a texture or a name.
    return fitsExpected ? expected : inOrder || strongRows ? named : -1;
}

// Whether a row may be the first of that section: an empty section's
// "[END]", or a row of the section's own kind.
bool TextReader::FitsSection(int place, std::string_view row) const {
    if (TagLike(row) && WithinOneEdit(row, kEnd)) return true;
    switch (place) {
        // Any name may be a texture's: only a header that counts textures
        // and a row of no other kind tell of one.
        case kTexturesPlace:
            return (!counted_[2] || counts_[2] > 0) && !IsBlank(row) && !TagForm(row) && !NumbersOnly(row) &&
                   !TextRowOf(row, version_);
        case kGroupPlace:
            if (version_ == 3) return FitsPart(1, row);
            return FitsPart(0, row) || (TagLike(row) && WithinOneEdit(row, kGroupParts[0]));
        case kLinesPlace: return NumberRowOf(row, kLineKinds[version_ < 3]);
        case kTrianglesPlace: return NumberRowOf(row, kTriangleKinds[version_ < 3]);
        // A row of numbers alone scans as a text with a number for its font:
        // it is another section's row.
        case kTextPlace: return TextRowOf(row, version_) && !NumbersOnly(row);
        case kSettingsPlace: return row == "[PAGE]" || (TagLike(row) && WithinOneEdit(row, kOffsetTag));
        default: return false;
    }
}

// Whether a row may be the first of a part of the group section: a size row
// (or the line that says names are quoted), a name row (which always holds a
// comma, and is no row of numbers) or the "[ID]" of an empty name list, a
// name link or the "[END]" of an empty list.
bool TextReader::FitsPart(int part, std::string_view row) const {
    switch (part) {
        case 0: return row == kQuotedNamesTag || NumberRowOf(row, "dddddd");
        case 1:
            return (row.find(',') != kNone && !TagForm(row) && !(NumbersOnly(row) && Fields(row) > 2)) ||
                   (TagLike(row) && WithinOneEdit(row, kGroupParts[2]));
        case 2: return NumberRowOf(row, "dd") || (TagLike(row) && WithinOneEdit(row, kEnd));
        default: return false;
    }
}

int TextReader::OpenedSection() {
    const int exact = ExactPlace(line_);
    const int next = NextPlace(before_);
    if (exact >= 0 && exact == next) return exact;
    if (exact < 0 && next >= 0 && WithinOneEdit(line_, kSectionOrder[next])) {
        damagedTags_.Add(taken_);
        return next;
    }
    // The line that says names are quoted holds wherever it stands.
    if (line_ == kQuotedNamesTag) NoteQuotedNames();
    if (next < 0 || (exact < 0 && (!KnownTextTag(line_) || line_ == kEnd))) return exact;
    // A known tag where the writer puts another section's: a swapped or
    // damaged tag when its first row is of the section in this place.
    const size_t at = taken_;
    const bool strongRows = exact > kTexturesPlace && (exact != kGroupPlace || version_ == 4);
    const int place = ByFirstRow(exact, next, exact > before_, strongRows,
                                 [this](int p, std::string_view row) { return FitsSection(p, row); });
    if (place == next) damagedTags_.Add(at);
    return place;
}

// One section a turn; a record section whose closing line is missing ends at
// the line that opens the next, which the next turn reads. A line outside
// every section is passed over and counted (a section's first line is
// missing); blank lines and the closing lines of sections are not.
void TextReader::SectionLoop() {
    while (redo_ || Next()) {
        redo_ = false;
        if (version_ == 4 && line_ == "[ARCS]") {
            Rows(kEnd, [] {});
            continue;
        }
        if (LaterSection()) continue;
        JoinedSectionTag();
        const int place = OpenedSection();
        if (place < 0) {
            if (!IsBlank(line_) && strayLines_++ == 0) strayAt_ = taken_;
            continue;
        }
        before_ = place;
        numberRows_ = place == kLinesPlace || place == kTrianglesPlace;
        switch (place) {
            case kTexturesPlace: TextureRows(); break;
            case kGroupPlace: GroupSection(); break;
            case kLinesPlace: ManyRows(Lines()); break;
            case kTrianglesPlace: ManyRows(Triangles()); break;
            case kTextPlace: TextRowsSection(); break;
            case kSettingsPlace:
                sawSettings_ = true;
                SettingsSection();
                break;
            default: break;
        }
    }
}

// A writer never gives a texture row in the form of a section's tag (it
// puts "./" before such a name): there the closing line is lost. Once the
// header's count of textures is read, a line a byte off "[END]" closes the
// section; before that it may be a texture's name.
void TextReader::TextureRows() {
    sink_.TextureSection();
    std::vector<std::string> rows;
    while (Take()) {
        const long read = static_cast<long>(rows.size());
        if (read >= counts_[2]) JoinedTag({kEnd}, damagedEnds_);
        if (line_ == kEnd) break;
        if (IsSectionTag(line_)) {
            redo_ = true;
            break;
        }
        if (read >= counts_[2] && TagLike(line_) && WithinOneEdit(line_, kEnd)) {
            damagedEnds_.Add(taken_);
            break;
        }
        if (CutHere()) break;
        rows.emplace_back(line_);
    }
    // A blank row is the texture of an empty name only where the header's
    // count needs it: blank lines beyond the count are ones line breaks left
    // (after the tag line, before the closing one), passed over, those at the
    // section's edges first.
    size_t drop = counted_[2] && rows.size() > static_cast<size_t>(std::max(counts_[2], 0))
                      ? rows.size() - static_cast<size_t>(std::max(counts_[2], 0))
                      : 0;
    std::vector<bool> passed(rows.size(), false);
    const auto pass = [&](size_t i) {
        if (drop > 0 && rows[i].empty() && !passed[i]) passed[i] = true, --drop;
    };
    for (size_t i = 0; i < rows.size() && rows[i].empty(); ++i) pass(i);
    for (size_t i = rows.size(); i-- > 0 && rows[i].empty();) pass(i);
    for (size_t i = 0; i < rows.size(); ++i) pass(i);
    for (size_t i = 0; i < rows.size(); ++i)
        if (!passed[i]) sink_.Texture(rows[i]);
}

bool TextReader::ClosesSection() {
    if (JoinedTag({kEnd}, damagedEnds_) || line_ == kEnd) return true;
    if (TagLike(line_) && WithinOneEdit(line_, kEnd)) {
        damagedEnds_.Add(taken_);
        return true;
    }
    redo_ = IsSectionTag(line_);
    return redo_;
}

// The part of the group section the current line opens (0 the size rows, 1
// the names, 2 the links), where the writer puts the part of index next: by
// its tag, a tag a byte off that part's, or a known tag whose first row is
// of that part; -1 when the line opens none.
int TextReader::GroupPart(int index) {
    int exact = -1;
    for (int i = 0; i < 3; ++i)
        if (line_ == kGroupParts[i]) exact = i;
    if (exact >= 0 && (exact == index || index >= 3)) return exact;
    if (exact < 0 && index < 3 && TagLike(line_) && WithinOneEdit(line_, kGroupParts[index])) {
        damagedPartTags_.Add(taken_);
        return index;
    }
    if (line_ == kQuotedNamesTag) {
        // Out of the size rows: said, and taken all the same.
        damagedPartTags_.Add(taken_);
        NoteQuotedNames();
    }
    if (index >= 3 || (exact < 0 && (!KnownTextTag(line_) || line_ == kEnd))) return -1;
    const size_t at = taken_;
    const int part =
        ByFirstRow(exact, index, exact > index, false, [this](int p, std::string_view row) { return FitsPart(p, row); });
    if (part == index && line_ != kQuotedNamesTag) damagedPartTags_.Add(at);
    if (part >= 0) return part;
    // A known tag right before the part in place is a stray tag: passed over.
    std::string_view next;
    if (!Peek(next) || !WithinOneEdit(next, kGroupParts[index]) || !Take()) return -1;
    if (line_ != kQuotedNamesTag) damagedPartTags_.Add(at);
    return GroupPart(index);
}

// Version 4.0: "[SIZE]" and its rows, "[NAMES]" and its rows, "[ID]" and its
// rows, "[END]"; version 3.0 has the name rows straight after "[GROUP]". A
// line that opens no part and does not close the section (a section's tag:
// the closing line is lost) ends it and is read as the section loop reads it.
void TextReader::GroupSection() {
    if (!Take()) return;
    int index = 0;
    if (version_ == 3) {
        index = 2;
        JoinedPartTag({kGroupParts[2]});
        if (!(line_ == kGroupParts[2] || line_ == kEnd || IsSectionTag(line_))) {
            if (!line_.empty()) NameRow();
            NameRows();
            if (endedEarly_) return;
        }
    }
    for (;;) {
        // A blank line where a part's tag stands is one a line break left.
        while (line_.empty() && !JoinedPartTag({kGroupParts[0], kGroupParts[1], kGroupParts[2]}))
            if (!Take()) return;
        JoinedPartTag({kGroupParts[0], kGroupParts[1], kGroupParts[2]});
        if (line_ == kEnd) return;
        const int part = GroupPart(index);
        if (part < 0) {
            if (!ClosesSection()) redo_ = true;
            return;
        }
        index = part + 1;
        if (part == 0) SizeRows();
        else if (part == 1) NameRows();
        else LinkRows();
        if (endedEarly_) return;
    }
}

// The size rows are not used; among them a line says that names are quoted.
// They end at a line in the form of a tag, or a byte off the tags that may
// follow them.
void TextReader::SizeRows() {
    while (Take()) {
        JoinedPartTag({kQuotedNamesTag, kGroupParts[1], kGroupParts[2]});
        if (line_ == kQuotedNamesTag || WithinOneEdit(line_, kQuotedNamesTag)) {
            if (line_ != kQuotedNamesTag) damagedPartTags_.Add(taken_);
            NoteQuotedNames();
            continue;
        }
        if (TagLike(line_) && (TagForm(line_) || WithinOneEdit(line_, kGroupParts[1]) ||
                               WithinOneEdit(line_, kGroupParts[2]) || WithinOneEdit(line_, kEnd)))
            return;
    }
}

// A name row always holds a comma: a line without one in the form of a tag,
// or a byte off "[ID]" or "[END]", ends them. A short row with a comma that
// is a byte off one of them is that tag only when the row after it is a name
// link (or a section's tag, or the file ends).
void TextReader::NameRows() {
    while (Take()) {
        JoinedPartTag({kGroupParts[2]});
        if (line_ == kGroupParts[2] || line_ == kEnd || IsSectionTag(line_) || TagForm(line_)) return;
        // A writer's name row always holds a comma: a blank line is one a
        // line break left.
        if (line_.empty()) continue;
        if (TagLike(line_) && (WithinOneEdit(line_, kGroupParts[2]) || WithinOneEdit(line_, kEnd))) {
            if (line_.find(',') == kNone) return;
            std::string_view next;
            if (!Peek(next) || NumberRowOf(next, "dd") || IsSectionTag(next) || next == kEnd) return;
        }
        if (CutHere()) return;
        NameRow();
    }
}

void TextReader::LinkRows() {
    while (Take()) {
        JoinedTag({kEnd}, damagedEnds_);
        if (line_ == kEnd || IsSectionTag(line_) || TagForm(line_)) return;
        if (TagLike(line_) && WithinOneEdit(line_, kEnd)) return;
        if (CutHere()) return;
        LinkRow();
    }
}

// "[SETTINGS]", "[PAGE]" and one line (not written, read), "[ORIGIN_OFFSET]"
// (or a tag a byte off it, or another known tag followed by an offset row),
// the offset, "[END]". Insert takes coordinates as stored: it reads the
// offset only to pass it over. Lines of the section after the offset, up to
// its closing line, are the section's own.
void TextReader::SettingsSection() {
    // Blank lines where a tag or the offset stands are ones line breaks left.
    const auto take = [this] {
        while (Take())
            if (!line_.empty() || JoinedPartTag({kOffsetTag})) return true;
        return false;
    };
    if (!take()) return;
    if (line_ == "[PAGE]" && !(Take() && take())) return;
    JoinedPartTag({kOffsetTag});
    bool offsetTag = line_ == kOffsetTag;
    if (!offsetTag && WithinOneEdit(line_, kOffsetTag)) {
        damagedPartTags_.Add(taken_);
        offsetTag = true;
    } else if (!offsetTag && line_ != kEnd && KnownTextTag(line_)) {
        if (line_ == kQuotedNamesTag) NoteQuotedNames();
        const size_t at = taken_;
        std::string_view next;
        if (Peek(next) && NumberRowOf(next, "rrr")) {
            damagedPartTags_.Add(at);
            offsetTag = true;
        }
    }
    if (offsetTag) {
        if (!take()) return;
        if (!(line_ == kEnd || (TagLike(line_) && WithinOneEdit(line_, kEnd)))) {
            if (CutHere()) return void(endedEarly_ = true);
            Point3 offset;
            RowScanner scan(line_);
            scan.Real(offset.x) && scan.Lit(",") && scan.Real(offset.y) && scan.Lit(",") && scan.Real(offset.z);
            if (!sink_.Inserting()) sink_.Target().originOffset = offset;
            if (!Take()) return;
        }
    }
    while (!ClosesSection() && Take()) {
    }
}

// name,description: the name ends at the first comma, unless the file quotes
// names and this one starts with a quote mark; the description is the rest.
void TextReader::NameRow() {
    std::string name, description;
    if (quotedNames_ && QuotedName(line_, name, description)) {
        sink_.Name(name, description);
        return;
    }
    // Rows a writer quoted, read before the line that says so: taken again
    // if that line turns up later in the section.
    if (!line_.empty() && line_[0] == '"') unquoted_.emplace_back(sink_.Target().names.GetCount(), std::string(line_));
    const size_t comma = line_.find(',');
    if (comma == std::string_view::npos) sink_.Name(std::string(line_), std::string());
    else sink_.Name(std::string(line_.substr(0, comma)), std::string(line_.substr(comma + 1)));
}

void TextReader::NoteQuotedNames() {
    quotedNames_ = true;
    GroupNameArray& names = sink_.Target().names;
    for (const auto& [index, row] : unquoted_) {
        std::string name, description;
        if (index < names.GetCount() && QuotedName(row, name, description)) {
            names[index].name = std::move(name);
            names[index].description = std::move(description);
        }
    }
    unquoted_.clear();
}

// A name between quote marks (a doubled one stands for one), then a comma or
// the end of the row; false when the row is not of that form.
bool TextReader::QuotedName(std::string_view row, std::string& name, std::string& description) {
    if (row.empty() || row[0] != '"') return false;
    name.clear();
    size_t i = 1;
    for (;; ++i) {
        if (i >= row.size()) return false;
        if (row[i] != '"') {
            name += row[i];
        } else if (i + 1 < row.size() && row[i + 1] == '"') {
            name += '"';
            ++i;
        } else {
            break;
        }
    }
    ++i;  // past the closing quote mark
    if (i < row.size() && row[i] != ',') return false;
    description = i < row.size() ? std::string(row.substr(i + 1)) : std::string();
    return true;
}

void TextReader::LinkRow() {
    int32_t v[2] = {0, 0};
    RowScanner scan(line_);
    if (scan.Row("dd", nullptr, v) > 0) sink_.Link(v[0], v[1]);
}

SectionEnd TextReader::EndOfRows() const {
    if (!rowsRanOut_ || !rowTaken_ || !lines_.LastLineUnended()) return SectionEnd::kClosed;
    const std::string_view end(kEnd);
    const bool closingLine = !line_.empty() && end.substr(0, line_.size()) == line_;
    return closingLine ? SectionEnd::kCutClosingLine : SectionEnd::kCutRow;
}

void TextReader::UseRow(LineRead& row) {
    ++decided_;
    const bool counted = row.groupId == 0 || row.line.isSnapLine == 0;
    const bool kept = sink_.Line(row.line, row.groupId);
    if (counted) ++(kept ? linesRead_ : damagedLines_);
}

void TextReader::UseRow(TriangleRead& row) {
    ++decided_;
    const bool kept = sink_.Triangle(row.groupId, [&row] { return row.triangle; }, row.finite);
    ++(kept ? trianglesRead_ : damagedTriangles_);
}

void TextReader::UseText(TextRead& row) {
    CadText record;
    record.text = std::move(row.text);
    sink_.Text(record, {row.r[0], row.r[1], row.r[2]}, row.d[0], row.d[1], row.d[2], row.r[3], row.r[4],
               {row.r[5], row.r[6], row.r[7]}, std::move(row.font), row.d[3]);
}

void TextReader::TextRowsSection() {
    TextRows rows{*this, kTextKinds[version_ < 3]};
    RowJoiner<TextRows> joiner(rows);
    rowTaken_ = rowsRanOut_ = false;
    TextRead row;
    while (NextRow()) {
        ReadTextRow(line_, version_, row);
        joiner.Add(line_, row);
        joiner.Hold();
    }
    joiner.End(EndOfRows());
}

template <class Kind>
void TextReader::ManyRows(Kind rows) {
    using Read = typename Kind::Read;
    RowJoiner<Kind> joiner(rows);
    rowTaken_ = rowsRanOut_ = false;
    // Helpers take the version by value: the reader's own fields change with
    // every row the calling thread uses, and sharing their cache line would
    // slow every conversion down.
    const int version = version_;
    const auto convert = [version](std::string_view text, Read& row) { ReadRow(text, version, row); };
    // The usual row, sound between sound rows, is used at once.
    const auto useBatch = [&joiner, &rows](RowBatch<Read>& batch) {
        batch.Use([&joiner, &rows](std::string_view text, Read& row, const Read* next) {
            if (next != nullptr && row.kind == RowKind::kSound && next->kind == RowKind::kSound && joiner.Idle())
                rows.Use(row);
            else
                joiner.Add(text, row);
        });
        joiner.Hold();
    };
    RowBatch<Read> first;
    while (!first.Full() && NextRow()) first.Add(line_);
    if (!first.Full()) {
        // A section this short is converted here, with no thread started.
        first.Convert(convert);
        useBatch(first);
        return joiner.End(EndOfRows());
    }
    OrderedWork<RowBatch<Read>> work([convert](RowBatch<Read>& batch) { batch.Convert(convert); },
                                     HelperThreads());
    std::swap(work.ToFill(useBatch), first);
    work.Hand();
    bool more = true;
    while (more) {
        RowBatch<Read>& batch = work.ToFill(useBatch);
        batch.Clear();
        while (!batch.Full() && (more = NextRow())) batch.Add(line_);
        if (batch.Empty()) break;
        work.Hand();
    }
    work.Drain(useBatch);
    joiner.End(EndOfRows());
}

}  // namespace

TextReadOutcome ReadNativeTextRows(LineCursor& lines, NativeSink& sink, int version) {
    TextReader reader(lines, sink, version);
    TextReadOutcome out;
    out.endedEarly = reader.Run();
    reader.Outcome(out);
    return out;
}
