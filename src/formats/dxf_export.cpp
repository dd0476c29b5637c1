// Writer of DXF drawings: the header template, LINE, 3DFACE and TEXT records
// numbered from handle E5 on, and the footer template, every line ended by CR LF.
#include <cmath>
#include <cstdio>

#include "formats/c_number.h"
#include "formats/dxf_file.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/host.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The templates' model space owns every entity.
constexpr const char* kOwner = "1F";

const char* kStartCodes[3] = {"10", "20", "30"};
const char* kEndCodes[3] = {"11", "21", "31"};
const char* kFaceCodes[4][3] = {{"10", "20", "30"}, {"11", "21", "31"}, {"12", "22", "32"}, {"13", "23", "33"}};

Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The writing direction of an angle in degrees, exact at the quarter turns.
void CosSin(double degrees, double& c, double& s) {
    static const struct { double angle, c, s; } kExact[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};
    for (const auto& e : kExact)
        if (degrees == e.angle) {
            c = e.c;
            s = e.s;
            return;
        }
    c = std::cos(degrees * kPi / 180);
    s = std::sin(degrees * kPi / 180);
}

// The lines of a text as TEXT records hold them: the stored break (backslash,
// n) and raw line ends (CR LF, LF, CR) all end a line; empty lines are kept.
template <class Each>
void ForEachPiece(const std::string& text, Each each) {
    if (text.empty()) return;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        size_t breakLength = 0;
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') breakLength = 2;
        else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') breakLength = 2;
        else if (text[i] == '\r' || text[i] == '\n') breakLength = 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        each(std::string_view(text).substr(start, i - start));
        i += breakLength;
        start = i;
    }
    each(std::string_view(text).substr(start));
}

// A template read as text (byte-order mark, else UTF-8); false when it cannot be.
bool ReadTemplate(const std::string& path, std::string& text) {
    std::string bytes;
    return ReadWholeFile(path, bytes) && DecodeModelText(bytes, text);
}

}  // namespace

void DxfWriter::Pair(const char* code, std::string_view value) {
    out_ += code;
    out_ += "\r\n";
    out_ += value;
    out_ += "\r\n";
}

void DxfWriter::Real(const char* code, double value) {
    scratch_.clear();
    AppendFixed6(scratch_, value);
    Pair(code, scratch_);
}

void DxfWriter::Point(const char* codes[3], const Point3& p) {
    const Point3 q = Plus(p, offset_);
    Real(codes[0], q.x);
    Real(codes[1], q.y);
    Real(codes[2], q.z);
}

// The fields every record begins with; the handles skip E8 to FF, which the
// templates may use.
void DxfWriter::Start(const char* kind, int colorNumber, bool groupLayer, bool groupColor, const char* subclass) {
    char handle[24];
    std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(handle_));
    handle_ = handle_ == 0xE7 ? 0x100 : handle_ + 1;
    Pair("0", kind);
    Pair("5", handle);
    Pair("330", kOwner);
    Pair("100", "AcDbEntity");
    Pair(groupLayer ? "  8" : "8", "0");
    scratch_.clear();
    AppendInt(scratch_, colorNumber);
    Pair(groupColor ? " 62" : "62", scratch_);
    Pair("100", subclass);
}

int DxfWriter::ColorNumber(const Point3& color) {
    if (lastNumber_ < 0 || color.x != lastColor_.x || color.y != lastColor_.y || color.z != lastColor_.z) {
        lastColor_ = color;
        lastNumber_ = AciNumberOf(color);
    }
    return lastNumber_;
}

void DxfWriter::Line(const CadLine& line, bool inGroup) {
    Start("LINE", ColorNumber(line.color0), false, inGroup, "AcDbLine");
    Point(kStartCodes, line.p0);
    Point(kEndCodes, line.p1);
}

// The fourth corner repeats the third: a triangle is a three-sided face.
void DxfWriter::Face(const CadTriangle& triangle, bool inGroup) {
    Start("3DFACE", ColorNumber(triangle.color0), inGroup, inGroup, "AcDbFace");
    for (int c = 0; c < 4; ++c) Point(kFaceCodes[c], triangle.Vertex(c < 3 ? c : 2));
}

// One record per line of the text, each line 1.3 heights below the one before.
void DxfWriter::Text(const CadText& text) {
    double c = 1, s = 0;
    CosSin(text.angle, c, s);
    const std::string content = TextToUtf8(text.text);
    const int justification = text.justification;
    const int column = ((justification - 1) % 3 + 3) % 3;
    int piece = 0;
    ForEachPiece(content, [&](std::string_view line) {
        const double across = (1 + 1.3 * piece++) * text.height;
        const Point3 shift{across * s, -across * c, 0};
        if (justification == 7) {
            TextRecord(line, Plus(text.topEdge.p0, shift), nullptr, 0, text);
        } else {
            const Point3 second = Plus(text.baseLine.p0, shift);
            TextRecord(line, Plus(text.bottomEdge.p0, shift), &second, column, text);
        }
    });
}

// The short form (no second point) for bottom-left texts, the long form with
// the column as horizontal justification for every other.
void DxfWriter::TextRecord(std::string_view piece, const Point3& first, const Point3* second, int column,
                           const CadText& text) {
    Start("TEXT", ColorNumber(text.baseLine.color0), true, true, "AcDbText");
    Point(kStartCodes, first);
    Real("40", text.height);
    Pair("  1", piece);
    Real("50", text.angle);
    Pair("71", text.mirrored ? "2" : "0");
    if (second != nullptr) {
        scratch_.clear();
        AppendInt(scratch_, column);
        Pair("72", scratch_);
        Point(kEndCodes, *second);
    }
    Pair("100", "AcDbText");
}

void DxfWriter::CopyLines(std::string_view text) {
    LineCursor lines(text);
    std::string line;
    while (lines.Next(line)) {
        out_ += line;
        out_ += "\r\n";
    }
}

void CadGroup::WriteDxf(DxfWriter& writer) const {
    for (size_t i = 0; i < lines.GetCount(); ++i) writer.Line(lines[i], true);
    for (size_t i = 0; i < triangles.GetCount(); ++i) writer.Face(triangles[i], true);
    for (size_t i = 0; i < texts.GetCount(); ++i) writer.Text(texts[i]);
}

DxfExportResult DxfFile::Export(const std::string& path, const CadTriangleArray& triangles,
                                const CadLineArray& lines, const CadTextArray& texts, const CadGroupArray& groups,
                                const Point3& originOffset) {
    DxfExportResult result;
    // An existing file is replaced only when it reads as text.
    std::string existing;
    if (FileExists(path) && !ReadTemplate(path, existing)) {
        result.messages.push_back({"Open file failed %s", path});
        return result;
    }
    std::string().swap(existing);
    const std::string folder = GetModelHost().ProgramPath();
    DxfWriter writer(originOffset);
    std::string frame;
    if (!ReadTemplate(folder + "/testmin.txt", frame)) {
        result.messages.push_back({"testmin.txt not found", ""});
    } else {
        writer.CopyLines(frame);
        for (size_t i = 0; i < lines.GetCount(); ++i) writer.Line(lines[i], false);
        for (size_t i = 0; i < triangles.GetCount(); ++i) writer.Face(triangles[i], false);
        for (size_t i = 0; i < texts.GetCount(); ++i) writer.Text(texts[i]);
        for (size_t g = 0; g < groups.GetCount(); ++g) groups[g].WriteDxf(writer);
        result.triangles = static_cast<long long>(triangles.GetCount());
        result.lines = static_cast<long long>(lines.GetCount());
        result.texts = static_cast<long long>(texts.GetCount());
        for (size_t g = 0; g < groups.GetCount(); ++g) {
            result.triangles += static_cast<long long>(groups[g].triangles.GetCount());
            result.lines += static_cast<long long>(groups[g].lines.GetCount());
            result.texts += static_cast<long long>(groups[g].texts.GetCount());
        }
        if (ReadTemplate(folder + "/testfin.txt", frame)) writer.CopyLines(frame);
        else result.messages.push_back({"testfin.txt not found", ""});
    }
    // A failed write is said, never passed over as a finished export.
    if (SaveFileAtomically(path, writer.Output()) != SaveStep::kDone) {
        result.messages.push_back({"Create file failed %s", path});
        return result;
    }
    result.written = true;
    return result;
}

std::string WithDxfExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.compare(dot + 1, std::string::npos, "dxf") == 0) return path;
    return path + ".dxf";
}
