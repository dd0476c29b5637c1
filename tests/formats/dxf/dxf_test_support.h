// Helpers of the DXF tests: a host whose program path is the data folder (the
// stroke font and the templates) and that records every box, the arrays an
// import fills, drawings written as code/value lines, a temporary folder and
// Debian's ezdxf as a second reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/dxf/dxf_file.h"
#include "model/host.h"

struct DxfHost : ModelHost {
    std::string path = KV_PROGRAM_DATA;
    std::vector<std::string> boxes;  // "caption: message"
    std::string ProgramPath() override { return path; }
    void ShowMessage(const std::string& message, const std::string& caption, int) override {
        boxes.push_back(caption + ": " + message);
    }
};

// Installs a DxfHost for the life of a test.
class DxfTest : public ::testing::Test {
protected:
    void SetUp() override { SetModelHost(&host); }
    void TearDown() override { SetModelHost(nullptr); }
    DxfHost host;
};

// The arrays of the group an Insert fills.
struct DxfDoc {
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    void Import(const std::string& text) { ImportDxfText(text, triangles, lines, texts); }
    // Reads the file as File > Insert does; the status lines it sends come back.
    std::vector<std::string> ImportFile(const std::string& path, DxfImportReport* kinds = nullptr) {
        DxfFile dxf;
        std::vector<std::string> status;
        dxf.SetOwner([&status](const std::string& line) { status.push_back(line); });
        dxf.SetFileName(path);
        dxf.Import(triangles, lines, texts, kinds);
        return status;
    }
};

// A drawing whose entity section holds the given code/value lines.
inline std::string Entities(const std::string& records) {
    return "0\nSECTION\n2\nENTITIES\n" + records + "0\nENDSEC\n0\nEOF\n";
}

inline std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Every entity a reading gave, each as one string with all it holds: its
// points, colours, normal, and a text's string, placing and strokes.
inline std::vector<std::string> Pieces(const DxfDoc& doc) {
    std::vector<std::string> out;
    char buf[512];
    const auto point = [&buf](const Point3& p) {
        std::snprintf(buf, sizeof buf, "(%.17g %.17g %.17g)", p.x, p.y, p.z);
        return std::string(buf);
    };
    for (size_t i = 0; i < doc.lines.GetCount(); ++i) {
        const CadLine& l = doc.lines[i];
        out.push_back("L" + point(l.p0) + point(l.p1) + point(l.color0) + point(l.color1));
    }
    for (size_t i = 0; i < doc.triangles.GetCount(); ++i) {
        const CadTriangle& t = doc.triangles[i];
        out.push_back("F" + point(t.vertex0) + point(t.vertex1) + point(t.vertex2) + point(t.color0) +
                      point(t.normal0));
    }
    for (size_t i = 0; i < doc.texts.GetCount(); ++i) {
        const CadText& t = doc.texts[i];
        std::snprintf(buf, sizeof buf, "%d %d %d %.17g %.17g %zu", t.justification, t.mirrored, t.plane, t.angle,
                      t.height, t.strokes.GetCount());
        out.push_back("T" + Ascii(t.text) + " " + buf + point(t.baseLine.p0) + point(t.baseLine.color0));
    }
    return out;
}

// What a reading gives: every entity as one string (sorted), the kinds passed
// over and the report.
struct Reading {
    std::vector<std::string> pieces;
    DxfImportReport kinds;
    DxfReadReport report;
};

inline Reading Read(const std::vector<std::string>& lines) {
    Reading r;
    DxfDoc doc;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    r.report = ImportDxfText(text, doc.triangles, doc.lines, doc.texts, &r.kinds);
    r.pieces = Pieces(doc);
    std::sort(r.pieces.begin(), r.pieces.end());
    return r;
}

// A drawing's lines without their ends and leading blanks (ezdxf writes
// codes right-aligned).
inline std::vector<std::string> DxfLines(const std::string& text, bool keepBlanks = false) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(keepBlanks ? line : line.substr(std::min(line.find_first_not_of(' '), line.size())));
        from = end + 1;
    }
    return lines;
}

// One entity of a drawing's entity section, a POLYLINE with its vertices and
// end and an INSERT with its attributes: its kind and its lines [at, end),
// from 0.
struct EntitySpan {
    std::string kind;
    size_t at = 0, end = 0;
};

inline std::vector<EntitySpan> EntitySpans(const std::vector<std::string>& lines) {
    std::vector<EntitySpan> spans;
    bool inside = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& value = lines[i + 1];
        if (lines[i] == "2" && i >= 2 && lines[i - 1] == "SECTION") inside = value == "ENTITIES";
        if (lines[i] != "0") continue;
        if (!spans.empty() && spans.back().end == 0) spans.back().end = i;
        if (!inside || value == "ENDSEC") {
            inside = inside && value != "ENDSEC";
            continue;
        }
        if (value == "VERTEX" || value == "SEQEND" || value == "ATTRIB") spans.back().end = 0;
        else spans.push_back({value, i, 0});
    }
    return spans;
}

// A folder of its own for a test's files, removed with everything in it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        char pattern[] = "/tmp/kv-dxfx-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const char* name) const { return (path / name).string(); }
};

inline bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

// Runs a Python script, written into the folder, on the arguments; its
// output (with what it wrote to stderr), and whether it ended well.
inline std::string RunPython(const TempFolder& dir, const std::string& script, const std::string& arguments,
                             bool* ok) {
    const std::string path = dir.File("script.py");
    std::ofstream(path, std::ios::trunc) << script;
    const std::string command = "/usr/bin/python3 " + path + " " + arguments + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *ok = false;
        return out;
    }
    char buf[1024];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    *ok = pclose(pipe) == 0;
    return out;
}

// The lines of the drawing a Python script writes with ezdxf (its arguments:
// the file's path and the release); empty, and the test failed, when it
// cannot be written.
inline std::vector<std::string> EzdxfLines(const std::string& script, const std::string& release) {
    TempFolder dir;
    bool ok = false;
    const std::string out = RunPython(dir, script, dir.File("drawing.dxf") + " " + release, &ok);
    EXPECT_TRUE(ok) << out;
    std::string bytes;
    if (!ok) return {};
    std::ifstream in(dir.File("drawing.dxf"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return DxfLines(bytes);
}
