// Writer of DXF drawings: the header template, LINE, 3DFACE and TEXT records
// numbered from handle E5 on, and the footer template, every line ended by CR LF.
// The records are streamed to the file as they are made, never held whole.
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/c_number.h"
#include "formats/dxf/dxf_file.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/host.h"
#include "model/stroke_font.h"

namespace {

// The templates' model space owns every entity.
constexpr const char* kOwner = "1F";
// The code page every text of the file is written in.
constexpr const char* kCodePage = "ANSI_1252";

std::string_view TrimBlanks(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

const char* const kStartCodes[3] = {"10", "20", "30"};
const char* const kEndCodes[3] = {"11", "21", "31"};
const char* const kExtrusionCodes[3] = {"210", "220", "230"};
const char* const kFaceCodes[4][3] = {{"10", "20", "30"}, {"11", "21", "31"}, {"12", "22", "32"}, {"13", "23", "33"}};

Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A template read as text (byte-order mark, else UTF-8); false when it cannot be.
bool ReadTemplate(const std::string& path, std::string& text) {
    std::string bytes;
    return ReadWholeFile(path, bytes) && DecodeModelText(bytes, text);
}

// Room for the start of a record and for one real pair, each written in place.
constexpr size_t kStartRoom = 256;
constexpr size_t kRealRoom = kMaxFixed6Chars + 16;
// A LINE or 3DFACE record whole.
constexpr size_t kRecordRoom = kStartRoom + 12 * kRealRoom;

char* Put(char* to, std::string_view s) {
    std::memcpy(to, s.data(), s.size());
    return to + s.size();
}

char* PutPair(char* to, std::string_view code, std::string_view value) {
    to = Put(to, code);
    to = Put(to, "\r\n");
    to = Put(to, value);
    return Put(to, "\r\n");
}

// A value that rounds to zero is written as zero, without a sign.
char* PutReal(char* to, const char* code, double value) {
    to = Put(to, code);
    to = Put(to, "\r\n");
    char* const number = to;
    to = WriteFixed6(to, value);
    if (to - number == 9 && std::memcmp(number, "-0.000000", 9) == 0) {
        std::memmove(number, number + 1, 8);
        --to;
    }
    return Put(to, "\r\n");
}

// Upper-case hexadecimal digits without leading zeros.
char* PutHex(char* to, uint64_t value) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    } while (value != 0);
    while (n > 0) *to++ = digits[--n];
    return to;
}

}  // namespace

void DxfWriter::Pair(const char* code, std::string_view value) {
    out_.Put(code, std::strlen(code));
    out_.Put("\r\n", 2);
    out_.Put(value.data(), value.size());
    out_.Put("\r\n", 2);
}

void DxfWriter::Real(const char* code, double value) {
    char* const at = out_.Reserve(kRealRoom);
    out_.Commit(PutReal(at, code, value));
}

void DxfWriter::WritePoint(const char* const codes[3], const Point3& p) {
    Real(codes[0], p.x);
    Real(codes[1], p.y);
    Real(codes[2], p.z);
}

char* DxfWriter::Point(char* to, const char* const codes[3], const Point3& p) const {
    const Point3 written = Plus(p, offset_);
    to = PutReal(to, codes[0], written.x);
    to = PutReal(to, codes[1], written.y);
    return PutReal(to, codes[2], written.z);
}

// The fields every record begins with; the handles skip E8 to FF, which the
// templates may use.
char* DxfWriter::Start(char* to, const char* kind, int colorNumber, bool groupLayer, bool groupColor,
                       const char* subclass) {
    to = PutPair(to, "0", kind);
    to = Put(to, "5\r\n");
    to = Put(PutHex(to, static_cast<uint64_t>(handle_)), "\r\n");
    handle_ = handle_ == 0xE7 ? 0x100 : handle_ + 1;
    to = PutPair(to, "330", kOwner);
    to = PutPair(to, "100", "AcDbEntity");
    to = PutPair(to, groupLayer ? "  8" : "8", "0");
    to = Put(to, groupColor ? " 62\r\n" : "62\r\n");
    to = Put(WriteInt(to, colorNumber), "\r\n");
    return PutPair(to, "100", subclass);
}

int DxfWriter::ColorNumber(const Point3& color) {
    if (lastNumber_ < 0 || color.x != lastColor_.x || color.y != lastColor_.y || color.z != lastColor_.z) {
        lastColor_ = color;
        lastNumber_ = AciNumberOf(color);
    }
    return lastNumber_;
}

void DxfWriter::Line(const CadLine& line, bool inGroup) {
    char* to = out_.Reserve(kRecordRoom);
    to = Start(to, "LINE", ColorNumber(line.color0), false, inGroup, "AcDbLine");
    to = Point(to, kStartCodes, line.p0);
    out_.Commit(Point(to, kEndCodes, line.p1));
}

// The fourth corner repeats the third: a triangle is a three-sided face.
void DxfWriter::Face(const CadTriangle& triangle, bool inGroup) {
    char* to = out_.Reserve(kRecordRoom);
    to = Start(to, "3DFACE", ColorNumber(triangle.color0), inGroup, inGroup, "AcDbFace");
    for (int c = 0; c < 4; ++c) to = Point(to, kFaceCodes[c], triangle.Vertex(c < 3 ? c : 2));
    out_.Commit(to);
}

namespace {

Point3 Along(const Point3& p, const Point3& direction, double distance) {
    return {p.x + direction.x * distance, p.y + direction.y * distance, p.z + direction.z * distance};
}

}  // namespace

// A text's place as the layout builds it: the insertion point, the writing,
// down and up directions in the XY plane before the text is turned into its
// plane, and the turn itself.
struct DxfTextFrame {
    Point3 insertion, writing, down, up;
    int32_t plane = 2;

    explicit DxfTextFrame(const CadText& text) : insertion(text.baseLine.p0), plane(text.plane) {
        double c = 1, s = 0;
        TextDirection(text.angle, c, s);
        if (plane == 1) std::swap(c, s);
        writing = text.mirrored ? Point3{-c, -s, 0} : Point3{c, s, 0};
        down = {s, -c, 0};
        up = {-s, c, 0};
    }
    // The layout's last step: a quarter turn about X through the insertion
    // point for the YZ and XZ planes, then one about Z for YZ.
    Point3 Turned(Point3 p) const {
        const Point3& o = insertion;
        if (plane == 0 || plane == 1) p = {p.x, o.y - (p.z - o.z), o.z + (p.y - o.y)};
        if (plane == 0) p = {o.x - (p.y - o.y), o.y + (p.x - o.x), p.z};
        return p;
    }
};

// One record per line of the text, placed where the layout draws that line:
// the record's point is the start, middle or end of the line's base line as
// the justification's column says, so any reader that honours the alignment
// puts the line there whatever its font. Lines break where the layout breaks
// them. The records of a text of several lines follow a comment that says
// how many they are, which is what lets the reader join them again.
void DxfWriter::Text(const CadText& text) {
    const std::u16string& content = text.text;
    if (content.empty()) return;
    const double h = text.height;
    const int32_t justification = text.justification;
    const int column = ((justification - 1) % 3 + 3) % 3;
    const int row = justification >= 1 && justification <= 9 ? (justification - 1) / 3 : 0;
    int lines = 1;
    for (size_t i = 0; i < content.size(); ++i)
        if (IsLineBreakAt(content, i)) ++lines, ++i;
    // The rows move the whole block up; a right-aligned block counts 1.3
    // heights for every line, the others one height for the first.
    const double block = column == 2 ? 1.3 * h * lines : h * (1 + 1.3 * (lines - 1));
    const double lift = row == 0 ? 0 : row == 1 ? block / 2 : block;
    const DxfTextFrame frame(text);
    if (lines > 1) {
        scratch_.clear();
        AppendTextLinesMark(scratch_, lines);
        Pair("999", scratch_);
    }
    // Advances of the font the text was laid out in, when it is the one in memory.
    const StrokeFont* font =
        CurrentStrokeFont != nullptr && CurrentStrokeFont->name == text.fontName ? CurrentStrokeFont : nullptr;
    size_t start = 0;
    for (int line = 0; line < lines; ++line) {
        size_t end = start;
        double advance = 0;
        for (size_t units = 1; end < content.size() && !IsLineBreakAt(content, end); end += units) {
            const char32_t code = CharacterAt(content, end, units);
            if (font != nullptr) advance += font->GlyphOf(code).advance;
        }
        const Point3 held = Along(Along(frame.insertion, frame.down, h * (1 + 1.3 * line)), frame.up, lift);
        const Point3 first = Along(held, frame.writing, -advance * h * column / 2);
        const std::u16string_view piece(content.data() + start, end - start);
        TextRecord(piece, frame, first, column == 0 ? nullptr : &held, column, text);
        start = end + 2;
    }
}

// The short form (no second point) for left-aligned lines, the long form with
// the column as horizontal alignment for the others. A text outside the XY
// plane gives its points in its plane's own system, followed by the plane's
// extrusion direction.
void DxfWriter::TextRecord(std::u16string_view piece, const DxfTextFrame& frame, const Point3& first,
                           const Point3* held, int column, const CadText& text) {
    const int32_t plane = frame.plane == 0 || frame.plane == 1 ? frame.plane : 2;
    const OcsAxes ocs = OcsOf(PlaneExtrusion(plane));
    const auto written = [&](const Point3& p) {
        const Point3 world = Plus(frame.Turned(p), offset_);
        return plane == 2 ? world : ToOcs(ocs, world);
    };
    char* const at = out_.Reserve(kStartRoom);
    out_.Commit(Start(at, "TEXT", ColorNumber(text.baseLine.color0), true, true, "AcDbText"));
    WritePoint(kStartCodes, written(first));
    Real("40", text.height);
    // A line end inside a value would end the record's line; the layout
    // draws none there either.
    shownPiece_.assign(piece.data(), piece.size());
    for (char16_t& unit : shownPiece_)
        if (unit == '\r' || unit == '\n') unit = u' ';
    pieceBytes_.clear();
    AppendCp1252Text(pieceBytes_, shownPiece_);
    Pair("  1", pieceBytes_);
    Real("50", plane == 2 ? text.angle : OcsTextAngle(plane, text.angle));
    Pair("71", text.mirrored ? "2" : "0");
    if (held != nullptr) {
        scratch_.clear();
        AppendInt(scratch_, column);
        Pair("72", scratch_);
        WritePoint(kEndCodes, written(*held));
    }
    if (plane != 2) WritePoint(kExtrusionCodes, PlaneExtrusion(plane));
    Pair("100", "AcDbText");
}

// Every line is written in the file's code page. In the header the code page
// variable says which one that is: its value is set, or the variable is added
// at the start of the header when the template lacks it.
void DxfWriter::CopyLines(std::string_view text, bool header) {
    const bool named = header && text.find("$DWGCODEPAGE") != std::string_view::npos;
    LineCursor lines(text);
    std::string line, before, twoBefore;
    while (lines.Next(line)) {
        const std::string_view trimmed = TrimBlanks(line);
        if (named && TrimBlanks(twoBefore) == "$DWGCODEPAGE" && TrimBlanks(before) == "3") line = kCodePage;
        scratch_.clear();
        AppendCp1252(scratch_, Utf8ToText(line));
        scratch_ += "\r\n";
        if (header && !named && trimmed == "HEADER" && TrimBlanks(before) == "2")
            scratch_ += "9\r\n$DWGCODEPAGE\r\n3\r\n" + std::string(kCodePage) + "\r\n";
        out_.Put(scratch_.data(), scratch_.size());
        twoBefore.swap(before);
        before.swap(line);
    }
}

void CadGroup::WriteDxf(DxfWriter& writer) const {
    for (size_t i = 0; i < lines.GetCount() && writer.Ok(); ++i) writer.Line(lines[i], true);
    for (size_t i = 0; i < triangles.GetCount() && writer.Ok(); ++i) writer.Face(triangles[i], true);
    for (size_t i = 0; i < texts.GetCount() && writer.Ok(); ++i) writer.Text(texts[i]);
}

namespace {

// An existing file is replaced only when it reads as text, or as a drawing
// in the code page these exports are written in. It is read in pieces until
// both answers are known (a text file to its end), and held whole only when
// it is marked as UTF-16 or UTF-32.
bool MayReplace(const std::string& path) {
    ModelTextCheck text;
    Ansi1252Declaration declaration;
    bool textOpen = true, declarationOpen = true;
    const bool read = ReadFileInPieces(path, [&](std::string_view piece) {
        if (textOpen) textOpen = text.Feed(piece);
        if (declarationOpen) declarationOpen = declaration.Feed(piece);
        return textOpen || declarationOpen;
    });
    return read && (text.Finish() || declaration.Declares());
}

// The bytes of the export, streamed: the header template, the records (top
// level, then every group) and the footer template, when there are templates.
struct DxfContent {
    const std::string* header;
    const std::string* footer;
    const CadTriangleArray& triangles;
    const CadLineArray& lines;
    const CadTextArray& texts;
    const CadGroupArray& groups;
    const Point3& offset;

    bool Write(const PieceWriter& write) const {
        ByteStream stream(write);
        if (header == nullptr) return stream.Flush();
        DxfWriter writer(offset, stream);
        writer.CopyLines(*header, true);
        for (size_t i = 0; i < lines.GetCount() && writer.Ok(); ++i) writer.Line(lines[i], false);
        for (size_t i = 0; i < triangles.GetCount() && writer.Ok(); ++i) writer.Face(triangles[i], false);
        for (size_t i = 0; i < texts.GetCount() && writer.Ok(); ++i) writer.Text(texts[i]);
        for (size_t g = 0; g < groups.GetCount() && writer.Ok(); ++g) groups[g].WriteDxf(writer);
        if (footer != nullptr) writer.CopyLines(*footer, false);
        return stream.Flush();
    }
};

}  // namespace

DxfExportResult DxfFile::Export(const std::string& path, const CadTriangleArray& triangles,
                                const CadLineArray& lines, const CadTextArray& texts, const CadGroupArray& groups,
                                const Point3& originOffset) {
    DxfExportResult result;
    // A pipe, a device or a socket is not read: the save refuses it.
    if (FileOrFolderExists(path) && !MayReplace(path)) {
        result.messages.push_back({"Open file failed %s", path});
        return result;
    }
    // The templates are read first; the records go straight to the file.
    const std::string folder = GetModelHost().ProgramPath();
    std::string header, footer;
    DxfContent content{nullptr, nullptr, triangles, lines, texts, groups, originOffset};
    std::vector<DxfExportResult::Message> missing;
    if (!ReadTemplate(folder + "/testmin.txt", header)) {
        missing.push_back({"testmin.txt not found", ""});
    } else {
        content.header = &header;
        result.triangles = static_cast<long long>(triangles.GetCount());
        result.lines = static_cast<long long>(lines.GetCount());
        result.texts = static_cast<long long>(texts.GetCount());
        for (size_t g = 0; g < groups.GetCount(); ++g) {
            result.triangles += static_cast<long long>(groups[g].triangles.GetCount());
            result.lines += static_cast<long long>(groups[g].lines.GetCount());
            result.texts += static_cast<long long>(groups[g].texts.GetCount());
        }
        if (ReadTemplate(folder + "/testfin.txt", footer)) content.footer = &footer;
        else missing.push_back({"testfin.txt not found", ""});
    }
    // A failed write is said, never passed over as a finished export; a
    // missing template matters only to a file that was written. What a
    // written file says is made before it takes the old one's place, so
    // that its outcome is taken without memory.
    missing.reserve(missing.size() + 1);
    DxfExportResult::Message notConfirmed{kSaveNotConfirmedMessage, path, 0, 0};
    const SaveOutcome outcome =
        SaveFileAtomically(path, [&content](const PieceWriter& write) { return content.Write(write); });
    if (!outcome.Saved()) {
        result.messages.push_back({SaveOutcomeMessage(outcome), path, outcome.error, outcome.restoreError});
        return result;
    }
    result.messages = std::move(missing);
    if (!outcome.Done()) {
        notConfirmed.error = outcome.error;
        result.messages.push_back(std::move(notConfirmed));
    }
    result.written = true;
    return result;
}

namespace {

constexpr std::string_view kMarkHead = "Kelvaromesh: the next ";
constexpr std::string_view kMarkTail = " TEXT records are the lines of one text";

}  // namespace

void AppendTextLinesMark(std::string& out, int32_t lines) {
    out += kMarkHead;
    AppendInt(out, lines);
    out += kMarkTail;
}

// Only a mark of two lines or more joins anything.
bool ReadTextLinesMark(std::string_view comment, int32_t& lines) {
    if (comment.size() <= kMarkHead.size() + kMarkTail.size() || comment.substr(0, kMarkHead.size()) != kMarkHead ||
        comment.substr(comment.size() - kMarkTail.size()) != kMarkTail)
        return false;
    const std::string_view digits =
        comment.substr(kMarkHead.size(), comment.size() - kMarkHead.size() - kMarkTail.size());
    int32_t n = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size() || n < 2) return false;
    lines = n;
    return true;
}

std::string WithDxfExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.compare(dot + 1, std::string::npos, "dxf") == 0) return path;
    return path + ".dxf";
}
