// Test fixture for fonts and texts: a temporary program path, a host that records
// every message box, and a fresh current font for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/host.h"
#include "model/stroke_font.h"

struct RecordingHost : ModelHost {
    std::string ProgramPath() override { return path; }
    void ShowMessage(const std::string& message, const std::string& caption, int style) override {
        messages.push_back(caption + ": " + message);
        styles.push_back(style);
    }
    std::string path;
    std::vector<std::string> messages;
    std::vector<int> styles;
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kv-font-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tempDir_ = pattern;
        host_.path = tempDir_;
        SetModelHost(&host_);
        UseCurrentStrokeFont() = StrokeFont();
    }
    void TearDown() override {
        SetModelHost(nullptr);
        UseCurrentStrokeFont() = StrokeFont();
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }

    void WriteFont(const std::string& name, const std::string& bytes) {
        std::ofstream out(host_.path + "/" + name + ".fnt", std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    void RemoveFont(const std::string& name) { std::filesystem::remove(host_.path + "/" + name + ".fnt"); }

    static StrokeFont& Font() { return *CurrentStrokeFont; }
    static const FontGlyph& Glyph(int code) { return Font().glyphs[static_cast<size_t>(code)]; }
    std::vector<std::string>& Messages() { return host_.messages; }

    RecordingHost host_;
    std::string tempDir_;  // the only folder a test removes
};

// FontTest with the program's own font, stdtext, loaded as the current one.
class StdTextFontTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        const std::string source = __FILE__;
        std::filesystem::copy_file(source.substr(0, source.rfind("/tests/")) + "/data/stdtext.fnt",
                                   host_.path + "/stdtext.fnt");
        ASSERT_EQ(UseCurrentStrokeFont().Load("stdtext"), 1);
    }
};

// One "[LINES]" row: a segment of the glyph of code, used when flag is 0.
inline std::string SegmentRow(double x0, double y0, double x1, double y1, int code, int flag = 0) {
    auto n = [](double v) { return std::to_string(v); };
    return n(x0) + "," + n(y0) + ",0," + n(x1) + "," + n(y1) + ",0,0,0,0,0,0,0," + std::to_string(flag) + "," +
           std::to_string(code) + "\n";
}
