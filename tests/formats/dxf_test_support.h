// Helpers of the DXF tests: a host whose program path is the data folder (the
// stroke font and the templates) and that records every box, the arrays an
// import fills, and drawings written as code/value lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dxf_file.h"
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
};

// A drawing whose entity section holds the given code/value lines.
inline std::string Entities(const std::string& records) {
    return "0\nSECTION\n2\nENTITIES\n" + records + "0\nENDSEC\n0\nEOF\n";
}

inline std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }
