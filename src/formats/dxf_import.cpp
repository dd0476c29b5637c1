// Reader of DXF drawings: walks the file as group-code/value pairs, reads the
// LINE, 3DFACE, MTEXT, TEXT and LWPOLYLINE records of the entity section and
// passes over every other record and section pair by pair.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/dxf_file.h"
#include "formats/native_strings.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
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

// The file as group-code/value pairs: a code line, then its value line.
class PairReader {
public:
    explicit PairReader(std::string_view text) : lines_(text) {}

    // Takes the next pair. False at the end of the file, for a code left
    // without its value there, and at a code line that is no number (the pairs
    // cannot be told apart from there on, so the reading stops cleanly).
    bool Next() {
        return lines_.Next(codeLine_) && ParseInt(codeLine_, code_) && lines_.Next(value_);
    }
    int32_t Code() const { return code_; }
    std::string_view Value() const { return Trim(value_); }
    // Texts keep their blanks.
    const std::string& RawValue() const { return value_; }
    bool Int(int32_t& out) const { return ParseInt(value_, out); }
    bool Real(double& out) const { return ParseReal(value_, out); }

private:
    LineCursor lines_;
    std::string codeLine_;
    std::string value_;
    int32_t code_ = 0;
};

// Which of x, y, z (0..2) a point code sets, for codes base, base + 10, base + 20.
int Axis(int32_t code, int32_t base) {
    for (int a = 0; a < 3; ++a)
        if (code == base + 10 * a) return a;
    return -1;
}

double& Component(Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

class DxfReader {
public:
    DxfReader(std::string_view text, CadTriangleArray& triangles, CadLineArray& lines, CadTextArray& texts,
              DxfImportReport* report)
        : pairs_(text), triangles_(triangles), lines_(lines), texts_(texts), report_(report) {}

    void Run();

private:
    // Each entity reader starts after the pair naming its kind and returns with
    // the next record's code 0 pair taken, or with have_ false at the end.
    void ReadLine();
    void ReadFace();
    void ReadMText();
    void ReadText();
    void ReadPolyline();
    bool NextInEntity() { return (have_ = pairs_.Next()) && pairs_.Code() != 0; }
    // An entity of a kind the reader does not read, counted and named once.
    void Skip(std::string_view kind);
    // A point code of base (10, 11, ...) read into p; false for other codes.
    bool PointCode(int32_t base, Point3& p) const {
        const int axis = Axis(pairs_.Code(), base);
        if (axis >= 0) pairs_.Real(Component(p, axis));
        return axis >= 0;
    }

    PairReader pairs_;
    bool have_ = false;
    CadTriangleArray& triangles_;
    CadLineArray& lines_;
    CadTextArray& texts_;
    DxfImportReport* report_;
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

void DxfReader::Run() {
    bool inEntities = false;
    have_ = pairs_.Next();
    while (have_) {
        if (pairs_.Code() != 0) {
            have_ = pairs_.Next();
            continue;
        }
        const std::string_view kind = pairs_.Value();
        if (kind == "SECTION") {
            have_ = pairs_.Next();
            if (have_ && pairs_.Code() == 2) {
                inEntities = pairs_.Value() == "ENTITIES";
                have_ = pairs_.Next();
            }
            continue;
        }
        if (kind == "EOF" || (kind == "ENDSEC" && inEntities)) return;
        if (!inEntities) have_ = pairs_.Next();
        else if (kind == "LINE") ReadLine();
        else if (kind == "3DFACE") ReadFace();
        else if (kind == "MTEXT") ReadMText();
        else if (kind == "TEXT") ReadText();
        else if (kind == "LWPOLYLINE") ReadPolyline();
        else Skip(kind);
    }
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

void DxfReader::ReadMText() {
    int32_t color = 0, justification = 7;
    double height = 1, angle = 0, width = 0;
    Point3 at;
    std::string content;
    while (NextInEntity()) {
        const int32_t code = pairs_.Code();
        int32_t attachment = 0;
        double radians = 0;
        if (code == 62) pairs_.Int(color);
        else if (code == 40) pairs_.Real(height);
        else if (code == 41) pairs_.Real(width);
        else if (code == 50 && pairs_.Real(radians)) angle = radians * 180 / kPi;
        // An attachment outside 1..9 names no justification and is not taken.
        else if (code == 71 && pairs_.Int(attachment) && attachment >= 1 && attachment <= 9) justification = attachment;
        else if (code == 1 || code == 3) content += pairs_.RawValue();
        else PointCode(10, at);
    }
    CadText& text = texts_.AddNew();
    text.SetAttributes(at, justification, 0, kXyPlane, angle, height, AciColor(color));
    text.SetFontName("stdtext");
    std::u16string units = Utf8ToText(content);
    text.ConvertMText(units, height, width);
    text.Layout(units);
}

// The insertion point and the second alignment point share one target, so the
// one the file gives later wins.
void DxfReader::ReadText() {
    int32_t color = 0, justification = 7, mirrored = 0;
    double height = 1, angle = 0;
    Point3 at;
    std::string content;
    while (NextInEntity()) {
        const int32_t code = pairs_.Code();
        int32_t flag = 0;
        if (code == 62) pairs_.Int(color);
        else if (code == 40) pairs_.Real(height);
        else if (code == 50) pairs_.Real(angle);
        else if (code == 71 && pairs_.Int(flag)) mirrored = flag > 0 ? 1 : 0;
        else if (code == 72 && pairs_.Int(flag)) justification = (flag == 1 || flag == 2) ? 7 + flag : 7;
        else if (code == 1) content = pairs_.RawValue();
        else if (!PointCode(10, at)) PointCode(11, at);
    }
    CadText& text = texts_.AddNew();
    text.SetAttributes(at, justification, mirrored, kXyPlane, angle, height, AciColor(color));
    text.SetFontName("stdtext");
    text.Layout(Utf8ToText(content));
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

void ImportDxfText(std::string_view text, CadTriangleArray& triangles, CadLineArray& lines, CadTextArray& texts,
                   DxfImportReport* report) {
    DxfReader(text, triangles, lines, texts, report).Run();
}

void DxfFile::Import(CadTriangleArray& triangles, CadLineArray& lines, CadTextArray& texts,
                     DxfImportReport* report) {
    std::string bytes, text;
    if (!ReadWholeFile(fileName, bytes)) {
        ShowFatalError("Open failed");
        return;
    }
    if (!DecodeModelText(bytes, text)) {
        text = Latin1ToUtf8(bytes);
        ModelHost& host = GetModelHost();
        host.ShowMessage(host.Translate("Open with other format(ISO8859_1)...OK"), "Information",
                         kMsgOk | kMsgIconInformation);
    }
    std::string().swap(bytes);
    if (report != nullptr) report->read = true;
    ImportDxfText(text, triangles, lines, texts, report);
}
