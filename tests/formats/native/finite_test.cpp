// Numbers that are not finite in a native file, in either encoding: a line,
// triangle or text holding one is a damaged record, left out and counted while
// the records around it are read; an origin offset that is not finite, or
// that a coordinate cannot take, is dropped with the coordinates as seen.
#include <gtest/gtest.h>

#include <cmath>

#include "model/finite.h"
#include "native_test_support.h"

namespace {

CadLine LineFrom(const Point3& p0, const Point3& p1) {
    CadLine l;
    l.SetP0(p0.x, p0.y, p0.z);
    l.SetP1(p1.x, p1.y, p1.z);
    return l;
}

CadTriangle Corner() {
    CadTriangle t;
    t.SetVertex1(1, 0, 0);
    t.SetVertex2(0, 1, 0);
    t.ComputeFaceNormal();
    return t;
}

CadText TextAt(const Point3& at, double height) {
    CadText t;
    t.SetAttributes(at, 1, 0, 0, 0, height, {1, 1, 1});
    t.SetFontName("std");
    t.text = U16("ab");
    return t;
}

// One sound record of each kind and, around them, records each holding one
// number that is not finite somewhere; returns how many are damaged.
long Fill(TestDoc& doc) {
    doc.lines.Append(LineFrom({NAN, 0, 0}, {1, 0, 0}));
    doc.lines.Append(LineFrom({0, 0, 0}, {1, 2, 3}));
    doc.lines.Append(LineFrom({0, 0, 0}, {0, -INFINITY, 0}));
    CadLine colour = LineFrom({0, 0, 0}, {1, 0, 0});
    colour.SetColor1(0, INFINITY, 0);
    doc.lines.Append(colour);
    doc.triangles.Append(Corner());
    CadTriangle normal = Corner();
    normal.normal2.z = NAN;
    doc.triangles.Append(normal);
    CadTriangle uv = Corner();
    uv.uv1.u = INFINITY;
    doc.triangles.Append(uv);
    CadTriangle corner = Corner();
    corner.vertex0.y = -INFINITY;
    doc.triangles.Append(corner);
    doc.texts.Append(TextAt({0, 0, 0}, 1));
    doc.texts.Append(TextAt({0, 0, 0}, NAN));
    doc.texts.Append(TextAt({INFINITY, 0, 0}, 1));
    // A group keeps its sound line and loses the other.
    CadGroup& group = doc.groups.AGroup.AddNew();
    group.SetId(300);
    group.AddLine(LineFrom({0, 0, 0}, {0, 0, 1}));
    group.AddLine(LineFrom({0, 0, NAN}, {0, 0, 1}));
    // A group whose only record is damaged is not made at all.
    CadGroup& lost = doc.groups.AGroup.AddNew();
    lost.SetId(400);
    lost.AddTriangle(normal);
    return 10;
}

TEST(NativeFinite, RecordsWithNumbersThatAreNotFiniteAreSkippedAndCounted) {
    TestDoc doc;
    const long damaged = Fill(doc);
    for (const bool binary : {false, true}) {
        const std::string bytes = binary ? EncodeNativeBinary(doc.View()) : EncodeNativeText(doc.View());
        for (const bool insert : {false, true}) {
            const char* what = binary ? (insert ? "binary insert" : "binary open") : (insert ? "text insert" : "text open");
            InsertDoc inserted;
            TestDoc opened;
            TestDoc& back = insert ? inserted : opened;
            const NativeReadResult r = back.Read(bytes);
            EXPECT_EQ(r.status, NativeReadStatus::kRead) << what;
            EXPECT_FALSE(r.damaged) << what;
            EXPECT_EQ(r.skippedRecords, damaged) << what;
            EXPECT_TRUE(DocumentIsFinite(back.lines, back.triangles, back.texts, back.groups)) << what;
            // Open keeps loose records loose; Insert puts them all into groups.
            size_t lines = back.lines.GetCount(), triangles = back.triangles.GetCount(), texts = back.texts.GetCount();
            size_t groupLines = 0;
            for (size_t g = 0; g < back.groups.GetCount(); ++g) {
                const CadGroup& group = back.groups[g];
                (group.id == 300 ? groupLines : lines) += group.lines.GetCount();
                triangles += group.triangles.GetCount();
                texts += group.texts.GetCount();
            }
            EXPECT_EQ(lines, 1u) << what;
            EXPECT_EQ(triangles, 1u) << what;
            EXPECT_EQ(texts, 1u) << what;
            EXPECT_EQ(groupLines, 1u) << what;
            for (size_t g = 0; g < back.groups.GetCount(); ++g) EXPECT_NE(back.groups[g].id, 400) << what;
        }
    }
    // A sound file counts nothing.
    TestDoc sound, back;
    sound.lines.Append(LineFrom({0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(back.Read(EncodeNativeText(sound.View())).skippedRecords, 0);
}

// The offset is taken off what the file stores only where every coordinate
// can take it; otherwise the coordinates stay as the user saw them, with no
// offset, so the same drawing shows.
TEST(NativeFinite, AnOffsetTheCoordinatesCannotTakeIsDropped) {
    const struct {
        const char* name;
        const char* offset;
        double x;        // the line's first x as stored in the file
        double readX;    // the line's first x in the document
        double readOff;  // the offset in the document
    } cases[] = {
        {"a finite offset", "5,0,0", 6, 1, 5},
        {"an offset that is not a number", "nan,0,0", 6, 6, 0},
        {"an infinite offset", "0,0,-inf", 6, 6, 0},
        {"a coordinate the offset would take past the doubles", "-1e308,0,0", 1e308, 1e308, 0},
    };
    for (const auto& c : cases) {
        const std::string text = "ver3data=4.0\r\nnumlines=1\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n" +
                                 std::to_string(c.x) + ",0,0,1,0,0,1,1,1,1,1,1,0,0\r\n[END]\r\n[SETTINGS]\r\n"
                                 "[ORIGIN_OFFSET]\r\n" + c.offset + "\r\n[END]\r\n";
        TestDoc back;
        ASSERT_EQ(back.Read(text).status, NativeReadStatus::kRead) << c.name;
        ASSERT_EQ(back.lines.GetCount(), 1u) << c.name;
        EXPECT_EQ(back.lines[0].p0.x, c.readX) << c.name;
        EXPECT_EQ(back.originOffset.x, c.readOff) << c.name;
        EXPECT_TRUE(IsFinite(back.originOffset)) << c.name;
        EXPECT_TRUE(IsFinite(back.lines[0])) << c.name;
    }
}

}  // namespace
