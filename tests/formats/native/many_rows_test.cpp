// Large sections of a text model are read and written by several threads in
// batches: the document and the bytes must be exactly those of a section
// small enough to go row by row, whatever the rows hold and wherever a batch
// ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_test_support.h"

namespace {

// Rows of every kind a reader meets: plain rows of loose and grouped entities
// in runs and interleaved, snap lines, short rows, rows with garbage or with
// numbers that are not finite, blank rows, numbers in other forms.
std::vector<std::string> LineRows(int n) {
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i) {
        const std::string p = std::to_string(i % 97) + "." + std::to_string(100000 + i) + ",-" + std::to_string(i % 13) +
                              ".25,0.5,1,2,3,0.1,0.2,0.3,1.000000,0.000000,0.5";
        const int group = (i / 300) % 4 == 0 ? 0 : 300 + (i * 7) % 5;
        switch (i % 53) {
            case 7: rows.push_back(""); break;
            case 11: rows.push_back("garbage"); break;
            case 19: rows.push_back("1,2,3"); break;
            case 23: rows.push_back(p + ",1," + std::to_string(group)); break;  // a snap line
            case 29: rows.push_back("1e999," + p.substr(p.find(',') + 1) + ",0,0"); break;
            case 31: rows.push_back(" +1.5e1,2,3,4,5,6,7,8,9,10,11,12,0," + std::to_string(group)); break;
            default: rows.push_back(p + ",0," + std::to_string(group));
        }
    }
    return rows;
}

std::vector<std::string> TriangleRows(int n) {
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i) {
        std::string r;
        for (int k = 0; k < 27; ++k) r += (k % 4 == 1 ? "-" : "") + std::to_string((i * 31 + k) % 1000) + "." +
                                          std::to_string(100000 + (i * 7919 + k * 104729) % 900000) + ",";
        r += std::to_string(i % 3) + ",0.5,0.25,0.125,1,0,1,";
        const int group = i % 5 == 0 ? 0 : i < n / 2 ? 300 + (i / 700) % 6 : 310 + i % 4;
        switch (i % 61) {
            case 5: rows.push_back("x"); break;
            case 17: rows.push_back("1,2,3,4"); break;
            case 37: rows.push_back("nan," + r + std::to_string(group)); break;
            case 41: rows.push_back(r + "12345678901"); break;  // a group id beyond int
            case 43: rows.push_back("1.5e-3," + r.substr(r.find(',') + 1) + std::to_string(group)); break;
            default: rows.push_back(r + std::to_string(group));
        }
    }
    return rows;
}

// A version 4.0 file whose line and triangle rows come in sections of at
// most `perSection` rows.
std::string File(const std::vector<std::string>& lines, const std::vector<std::string>& triangles,
                 size_t perSection, bool cutInTriangles = false) {
    std::string f = CrLf({"ver3data=4.0", "numlines=0", "numtriangles=0", "numtextures=1", "[TEXTURES]", "a.png",
                          "[END]"});
    const auto sections = [&f, perSection](const char* head, const std::vector<std::string>& rows, bool cut) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i % perSection == 0) f += std::string(head) + "\r\n";
            f += rows[i] + "\r\n";
            if ((i + 1) % perSection == 0 || i + 1 == rows.size()) {
                if (cut && i + 1 == rows.size()) return;
                f += "[END]\r\n";
            }
        }
    };
    sections("[LINES]", lines, false);
    sections("[TRIANGLES]", triangles, cutInTriangles);
    if (!cutInTriangles) f += CrLf({"[SETTINGS]", "[ORIGIN_OFFSET]", "0,0,0", "[END]"});
    return f;
}

size_t CountLines(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++n;
    return n;
}

TEST(NativeManyRows, LargeSectionsReadAsSmallOnes) {
    const std::vector<std::string> lines = LineRows(5000), triangles = TriangleRows(9001);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut inside the triangles" : "whole");
        const std::string large = File(lines, triangles, 1000000, cut), small = File(lines, triangles, 700, cut);
        TestDoc a, b;
        const NativeReadResult ra = a.Read(large), rb = b.Read(small);
        ASSERT_EQ(ra.status, NativeReadStatus::kRead);
        ExpectSameDocument(a, b, 0);
        EXPECT_EQ(ra.skippedRecords, rb.skippedRecords);
        EXPECT_GT(ra.skippedRecords, 100);
        EXPECT_EQ(ra.endedEarly, cut);
        if (cut) {
            EXPECT_EQ(ra.damagedAt, CountLines(large));
        }
        EXPECT_GT(a.groups.GetCount(), 8u);
        EXPECT_GT(a.triangles.GetCount(), 1000u);
        EXPECT_GT(a.lines.GetCount(), 1000u);
    }
}

// Top-level triangles and groups of several sizes, some across the ends of
// the batches a save formats apart.
TestDoc ManyTriangles() {
    TestDoc doc;
    doc.originOffset = {0.5, -3, 0};
    const int sizes[] = {2500, 0, 4100, 1, 3000, 5000};
    int k = 0;
    const auto make = [&k] {
        CadTriangle t;
        for (int c = 0; c < 3; ++c) {
            ++k;
            t.Vertex(c) = {k * 0.001, -k * 0.0137, k % 11 == 0 ? -0.0 : 1e6 / k};
            t.Normal(c) = {0.1 * c, 0.2, -0.7};
            t.UvAt(c) = {k * 1e-7, 2.5};
        }
        t.textureIndex = k % 3;
        return t;
    };
    for (int i = 0; i < sizes[0]; ++i) doc.triangles.Append(make());
    for (int g = 1; g < 6; ++g) {
        CadGroup& group = doc.groups.AGroup.AddNew();
        group.SetId(299 + g);
        for (int i = 0; i < sizes[g]; ++i) group.AddTriangle(make());
    }
    return doc;
}

std::string TriangleSection(const std::string& text) {
    const size_t from = text.find("[TRIANGLES]\r\n");
    return text.substr(from, text.find("[END]\r\n", from) - from);
}

TEST(NativeManyRows, LargeSectionsAreWrittenAsSmallOnes) {
    const TestDoc doc = ManyTriangles();
    const std::string large = EncodeNativeText(doc.View());
    // The same rows from documents that each hold one part, few enough to be
    // written row by row.
    std::string parts = "[TRIANGLES]\r\n";
    {
        TestDoc top;
        top.originOffset = doc.originOffset;
        for (size_t i = 0; i < doc.triangles.GetCount(); ++i) top.triangles.Append(doc.triangles[i]);
        parts += TriangleSection(EncodeNativeText(top.View())).substr(13);
    }
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) {
        TestDoc one;
        one.originOffset = doc.originOffset;
        CadGroup& group = one.groups.AGroup.AddNew();
        group.SetId(doc.groups[g].id);
        for (size_t i = 0; i < doc.groups[g].triangles.GetCount(); ++i) group.AddTriangle(doc.groups[g].triangles[i]);
        parts += TriangleSection(EncodeNativeText(one.View())).substr(13);
    }
    EXPECT_EQ(CountLines(parts), 14602u);
    EXPECT_TRUE(TriangleSection(large) == parts);
    TestDoc back;
    ASSERT_EQ(back.Read(large).status, NativeReadStatus::kRead);
    EXPECT_EQ(back.triangles.GetCount(), 2500u);
    EXPECT_EQ(back.groups.GetCount(), 4u);  // a group without rows is not made
}

}  // namespace
