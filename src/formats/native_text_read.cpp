// Reader of the text encoding, versions 1.0 to 4.0: the header lines, the
// section loop of each version and the line, triangle and text rows.
#include "formats/native_text_read.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formats/c_number.h"
#include "formats/ordered_work.h"

namespace {

const char* const kEnd = "[END]";

constexpr size_t kNone = std::string_view::npos;

// The last comma before position at, kNone when there is none (or at is kNone).
size_t CommaBefore(std::string_view row, size_t at) { return at == kNone || at == 0 ? kNone : row.rfind(',', at - 1); }

// What a line, triangle or text row turned out to be. A blank row is no
// record. A row is damaged when it does not give exactly the values of its
// version's row: fewer (a file cut inside the row, a row split by a line
// break), a value out of its range (an integer beyond 32 bits), or anything
// after its last value.
enum class RowKind : uint8_t { kBlank, kDamaged, kSound };

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The scan took every value of the row and nothing follows them.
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
            convert(std::string_view(text_.data() + start, ends_[i] - start), read_[i]);
            start = ends_[i];
        }
    }
    template <class F>
    void Use(F use) {
        for (size_t i = 0; i < ends_.size(); ++i) use(read_[i]);
    }

private:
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
    // The number of the last line taken (the first line counts as 1).
    size_t LastLine() const { return taken_; }
    // True when a section holds more sound line or triangle rows than the
    // header's total of them (when the header gives that total).
    bool MoreRowsThanCounted() const {
        return (counted_[0] && linesRead_ > counts_[0]) || (counted_[1] && trianglesRead_ > counts_[1]);
    }

private:
    // The next line of the part being read; the file must not end here.
    bool Take() {
        if (Next()) return true;
        endedEarly_ = true;
        return false;
    }
    // The next line where the file may end (between two sections).
    bool Next() {
        if (!lines_.Next(line_)) return false;
        ++taken_;
        return true;
    }
    bool Ended() const;
    void Header();
    void Version1();
    void SectionLoop();
    void GroupSection();
    void SettingsSection();
    // Every following line up to the closing line (or the end of the file) is
    // a row; the closing line stays the current line.
    template <class F>
    void Rows(const char* closing, F row) {
        while (Take() && line_ != closing) row();
    }

    void TextureRow() { sink_.Texture(std::string(line_)); }
    void NameRow();
    bool QuotedNameRow();
    void LinkRow();
    void LineRow();
    void TriangleRow();
    void TextRow();
    // The rows of a section up to its closing line, converted in batches by
    // helper threads when there are many; used in file order.
    template <class Read, class Convert, class Use>
    void ManyRows(Convert convert, Use use);
    void LineRows();
    void TriangleRows();
    void UseLine(LineRead& row);
    void UseTriangle(TriangleRead& row);
    // A row of version 1.0, which has no section to be left unclosed: a
    // damaged one on the file's last line, with no line break after it, is
    // where the file was cut.
    void NoteCut(RowKind kind);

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
    // Sound rows read that the header's totals count: lines other than the
    // snap lines of groups, and triangles.
    int64_t linesRead_ = 0, trianglesRead_ = 0;
    // Damaged rows of either section, which may be rows the totals count.
    int64_t damagedLines_ = 0, damagedTriangles_ = 0;
};

bool TextReader::Run() {
    Header();
    sink_.Begin();
    if (version_ == 1) Version1();
    else SectionLoop();
    sink_.Finish();
    return Ended();
}

// A file cut at a row boundary says so in one of three ways: a part that it
// must close (a section, the header, the counted rows of version 1.0) runs
// to its end; fewer line or triangle rows than the header's totals; or a
// version 4.0 file without the settings section that every writer puts last.
bool TextReader::Ended() const {
    return endedEarly_ || linesRead_ + damagedLines_ < counts_[0] || trianglesRead_ + damagedTriangles_ < counts_[1] ||
           (version_ == 4 && !sawSettings_);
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

// No sections: the counted rows follow the header, until the file ends.
void TextReader::Version1() {
    for (int32_t i = 0; i < counts_[2] && Take(); ++i) TextureRow();
    for (int32_t i = 0; i < counts_[0] && Take(); ++i) LineRow();
    for (int32_t i = 0; i < counts_[1] && Take(); ++i) TriangleRow();
}

void TextReader::SectionLoop() {
    const bool v4 = version_ == 4;
    while (Next()) {
        if (version_ >= 3 && line_ == "[GROUP]") GroupSection();
        if (line_ == "[TEXTURES]") {
            sink_.TextureSection();
            Rows(kEnd, [this] { TextureRow(); });
        }
        if (line_ == "[LINES]") LineRows();
        if (line_ == "[TRIANGLES]") TriangleRows();
        if (line_ == "[TEXT]") Rows(kEnd, [this] { TextRow(); });
        if (v4 && line_ == "[ARCS]") Rows(kEnd, [] {});
        sawSettings_ = sawSettings_ || (v4 && line_ == "[SETTINGS]");
        // Insert takes coordinates as stored, so it passes the settings over.
        if (v4 && !sink_.Inserting() && line_ == "[SETTINGS]") SettingsSection();
    }
}

void TextReader::GroupSection() {
    if (version_ == 4) {
        if (!Take()) return;
        if (line_ == "[SIZE]") {
            while (Take() && line_ != "[NAMES]") quotedNames_ = quotedNames_ || line_ == kQuotedNamesTag;
        }
        if (line_ == "[NAMES]") Rows("[ID]", [this] { NameRow(); });
    } else {
        Rows("[ID]", [this] { NameRow(); });
    }
    if (line_ == "[ID]") Rows(kEnd, [this] { LinkRow(); });
}

void TextReader::SettingsSection() {
    if (!Take()) return;
    if (line_ == "[PAGE]" && !(Take() && Take())) return;
    if (line_ != "[ORIGIN_OFFSET]" || !Take()) return;
    if (line_ != kEnd) {
        Point3& off = sink_.Target().originOffset;
        RowScanner scan(line_);
        scan.Real(off.x) && scan.Lit(",") && scan.Real(off.y) && scan.Lit(",") && scan.Real(off.z);
    }
    Take();
}

// name,description: the name ends at the first comma, unless the file quotes
// names and this one starts with a quote mark; the description is the rest.
void TextReader::NameRow() {
    if (quotedNames_ && QuotedNameRow()) return;
    const size_t comma = line_.find(',');
    if (comma == std::string_view::npos) sink_.Name(std::string(line_), std::string());
    else sink_.Name(std::string(line_.substr(0, comma)), std::string(line_.substr(comma + 1)));
}

// A name between quote marks (a doubled one stands for one), then a comma or
// the end of the row; false, reading nothing, when the row is not of that form.
bool TextReader::QuotedNameRow() {
    if (line_.empty() || line_[0] != '"') return false;
    std::string name;
    size_t i = 1;
    for (;; ++i) {
        if (i >= line_.size()) return false;
        if (line_[i] != '"') {
            name += line_[i];
        } else if (i + 1 < line_.size() && line_[i + 1] == '"') {
            name += '"';
            ++i;
        } else {
            break;
        }
    }
    ++i;  // past the closing quote mark
    if (i < line_.size() && line_[i] != ',') return false;
    sink_.Name(name, i < line_.size() ? std::string(line_.substr(i + 1)) : std::string());
    return true;
}

void TextReader::LinkRow() {
    int32_t v[2] = {0, 0};
    RowScanner scan(line_);
    if (scan.Row("dd", nullptr, v) > 0) sink_.Link(v[0], v[1]);
}

void TextReader::LineRow() {
    LineRead row;
    ReadLineRow(line_, version_, row);
    UseLine(row);
    NoteCut(row.kind);
}

void TextReader::UseLine(LineRead& row) {
    if (row.kind == RowKind::kBlank) return;
    if (row.kind == RowKind::kDamaged) {
        ++damagedLines_;
        return sink_.DamagedRecord();
    }
    if (row.groupId == 0 || row.line.isSnapLine == 0) ++linesRead_;
    sink_.Line(row.line, row.groupId);
}

void TextReader::NoteCut(RowKind kind) {
    if (kind == RowKind::kDamaged && lines_.AtEnd() && lines_.LastLineUnended()) endedEarly_ = true;
}

void TextReader::TriangleRow() {
    TriangleRead row;
    ReadTriangleRow(line_, version_, row);
    UseTriangle(row);
    NoteCut(row.kind);
}

void TextReader::UseTriangle(TriangleRead& row) {
    if (row.kind == RowKind::kBlank) return;
    if (row.kind == RowKind::kDamaged) {
        ++damagedTriangles_;
        return sink_.DamagedRecord();
    }
    ++trianglesRead_;
    sink_.Triangle(row.groupId, [&row] { return row.triangle; }, row.finite);
}

void TextReader::LineRows() {
    const int version = version_;
    ManyRows<LineRead>([version](std::string_view text, LineRead& row) { ReadLineRow(text, version, row); },
                       [this](LineRead& row) { UseLine(row); });
}

void TextReader::TriangleRows() {
    const int version = version_;
    ManyRows<TriangleRead>(
        [version](std::string_view text, TriangleRead& row) { ReadTriangleRow(text, version, row); },
        [this](TriangleRead& row) { UseTriangle(row); });
}

template <class Read, class Convert, class Use>
void TextReader::ManyRows(Convert convert, Use use) {
    RowBatch<Read> first;
    while (!first.Full() && Take() && line_ != kEnd) first.Add(line_);
    if (!first.Full()) {
        // A section this short is converted here, with no thread started.
        first.Convert(convert);
        first.Use(use);
        return;
    }
    OrderedWork<RowBatch<Read>> work([convert](RowBatch<Read>& batch) { batch.Convert(convert); },
                                     RowHelperThreads());
    const auto useBatch = [&use](RowBatch<Read>& batch) { batch.Use(use); };
    std::swap(work.ToFill(useBatch), first);
    work.Hand();
    bool more = true;
    while (more) {
        RowBatch<Read>& batch = work.ToFill(useBatch);
        batch.Clear();
        while (!batch.Full() && (more = Take() && line_ != kEnd)) batch.Add(line_);
        if (batch.Empty()) break;
        work.Hand();
    }
    work.Drain(useBatch);
}

// text,values...,font: the font is after the last comma, the text before the
// first; commas of the text itself show as surplus commas in the values. Only
// when the values between do not scan is a font name with commas tried (the
// writer never quoted one): the font takes one more piece at a time, the
// text the rest, until a split gives the values whole.
void TextReader::TextRow() {
    if (IsBlank(line_)) return;
    const bool old = version_ < 3;
    const int valueCount = old ? 11 : 12;
    size_t fontComma = line_.rfind(',');
    size_t textComma = fontComma;
    for (int i = 0; i < valueCount; ++i) textComma = CommaBefore(line_, textComma);
    double r[8];
    int32_t d[4] = {0, 0, 0, 0};
    for (; textComma != kNone; textComma = CommaBefore(line_, textComma), fontComma = CommaBefore(line_, fontComma)) {
        RowScanner scan(line_.substr(textComma + 1, fontComma - textComma - 1));
        scan.Row(kTextKinds[old], r, d);
        if (Whole(scan, valueCount)) break;
    }
    if (textComma == kNone) return sink_.DamagedRecord();
    CadText record;
    record.text = Utf8ToText(std::string(line_.substr(0, textComma)));
    const std::string font(line_.substr(fontComma + 1));
    sink_.Text(record, {r[0], r[1], r[2]}, d[0], d[1], d[2], r[3], r[4], {r[5], r[6], r[7]}, font, d[3]);
}

}  // namespace

TextReadOutcome ReadNativeTextRows(LineCursor& lines, NativeSink& sink, int version) {
    TextReader reader(lines, sink, version);
    TextReadOutcome out;
    out.endedEarly = reader.Run();
    out.lastLine = reader.LastLine();
    out.moreRowsThanCounted = reader.MoreRowsThanCounted();
    return out;
}
