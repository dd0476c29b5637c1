// Lengths and directions without overflow, finite records, the check of what a
// write changed, and a move of a document and its copies that would not stay
// finite refused whole.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "doc_dump.h"
#include "model/document_shift.h"
#include "model/finite.h"
#include "test_support.h"

namespace {

TEST(Finite, LengthsAreTakenWithoutOverflowOrUnderflow) {
    EXPECT_EQ(Length({3, 4, 0}), 5);
    EXPECT_EQ(Length({1e200, 0, 0}), 1e200);
    EXPECT_EQ(Length({0, -1e-300, 0}), 1e-300);
    EXPECT_DOUBLE_EQ(Length({3e200, 4e200, 0}), 5e200);
    EXPECT_TRUE(std::isinf(Length({DBL_MAX, DBL_MAX, 0})));  // beyond the doubles
    // Where the squares fit, the plain root of their sum, to the bit.
    for (const Point3 p : {Point3{1, 2, 3}, Point3{0.1, 0.2, 0.3}, Point3{1e150, 1e150, 1e150}})
        EXPECT_EQ(Length(p), std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
}

TEST(Finite, ScaledDirectionsAreExactPowerOfTwoScalings) {
    ExpectPoint(ScaledDirection({3 * std::ldexp(1.0, 600), 4 * std::ldexp(1.0, 600), 0}), 0.75, 1, 0);
    ExpectPoint(ScaledDirection({3, 4, 0}), 0.75, 1, 0);
    ExpectPoint(ScaledDirection({0, -std::ldexp(1.0, -1060), 0}), 0, -1, 0);
    ExpectPoint(ScaledDirection({0, 0, 0}), 0, 0, 0);
    const Point3 inf = ScaledDirection({INFINITY, 1, 0});
    EXPECT_TRUE(std::isinf(inf.x));
}

// A huge or tiny triangle faces the way a small one of its shape does.
TEST(Finite, FaceNormalsOfHugeAndTinyTrianglesAreUnitNormals) {
    for (const double size : {1.0, 1e300, 1e-300, 1e154}) {
        CadTriangle t;
        t.SetVertex0(0, 0, 0);
        t.SetVertex1(size, 0, 0);
        t.SetVertex2(0, size, 0);
        t.ComputeFaceNormal();
        ExpectPoint(t.normal0, 0, 0, 1);
        ExpectPoint(t.normal2, 0, 0, 1);
    }
    CadTriangle flat;  // all corners at one place: the zero cross product stays
    flat.ComputeFaceNormal();
    ExpectPoint(flat.normal1, 0, 0, 0);
}

CadLine LineAt(double x) {
    CadLine l;
    l.SetP0(x, 0, 0);
    l.SetP1(x + 1, 0, 0);
    return l;
}

struct Document {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    GroupNameLinkArray links;
    Document() {
        for (int i = 0; i < 200; ++i) lines.Append(LineAt(i));
        triangles.AddNew().SetVertex1(1, 0, 0);
        for (int g = 0; g < 3; ++g) {
            CadGroup& group = groups.AGroup.AddNew();
            group.SetId(300 + g);
            for (int i = 0; i < 100; ++i) group.AddLine(LineAt(i));
        }
    }
};

// Only what a write changed is read, and what it changed is found wherever it
// lies: loose records, records in a group, a new group, a link.
TEST(Finite, AWriteCheckpointFindsWhatTheWriteMadeNotFiniteAndPutsItBack) {
    const struct {
        const char* name;
        void (*write)(Document&);
        bool finite;
    } cases[] = {
        {"a finite line added", [](Document& d) { d.lines.Append(LineAt(5)); }, true},
        {"a finite move in a group", [](Document& d) { d.groups[1].lines[50].SetP0(7, 7, 7); }, true},
        {"an infinite end", [](Document& d) { d.lines[130].p1.y = INFINITY; }, false},
        {"a NaN normal", [](Document& d) { d.triangles[0].normal2.z = NAN; }, false},
        {"an infinite texture coordinate", [](Document& d) { d.triangles[0].uv1.u = -INFINITY; }, false},
        {"deep in a group", [](Document& d) { d.groups[2].lines[99].p0.x = NAN; }, false},
        {"a new group", [](Document& d) {
             CadGroup& g = d.groups.AGroup.AddNew();
             g.AddLine(LineAt(INFINITY));
         }, false},
        {"an infinite base point", [](Document& d) { d.groups[0].basePoint.z = INFINITY; }, false},
    };
    for (const auto& c : cases) {
        Document d;
        WriteCheckpoint before(d.lines, d.triangles, d.texts, d.groups, &d.links);
        c.write(d);
        d.links.AddNew().groupId = 999;
        EXPECT_EQ(before.WrittenIsAcceptable(), c.finite) << c.name;
        before.Restore();
        EXPECT_EQ(d.lines.GetCount(), 200u) << c.name;
        EXPECT_EQ(d.groups.GetCount(), 3u) << c.name;
        EXPECT_EQ(d.links.GetCount(), 0u) << c.name;
        EXPECT_TRUE(IsFinite(d.lines[130]) && IsFinite(d.triangles[0]) && IsFinite(d.groups[2])) << c.name;
        EXPECT_EQ(d.groups[1].lines[50].p0.x, 50) << c.name;
    }
}

// A record that was not finite before the write and that the write did not
// touch is not the write's doing: a chunk the write left alone is not read.
TEST(Finite, AWriteCheckpointReadsOnlyTheChunksTheWriteTouched) {
    Document d;
    d.lines[0].p0.x = NAN;  // the first chunk
    WriteCheckpoint before(d.lines, d.triangles, d.texts, d.groups, nullptr);
    d.lines[199].p1.x = 1;  // the last
    d.lines.Append(LineAt(1));
    EXPECT_TRUE(before.WrittenIsAcceptable());
}

// A move that leaves the doubles anywhere, in the document or in any copy,
// changes nothing at all; one that stays finite moves everything.
TEST(Finite, AMoveIsMadeOnlyWhenTheDocumentAndEveryCopyStayFinite) {
    const struct {
        const char* name;
        Point3 by;
        bool groupAtEnd;  // a group line at z = -1e308 as well
        bool made;
    } cases[] = {
        {"finite everywhere", {7e307, 1e308, -1e300}, false, true},
        {"the document's 1e308", {8e307, 0, 0}, false, false},
        {"the copy's -1.5e308", {0, -3e307, 0}, false, false},
        {"a NaN offset", {0, NAN, 0}, false, false},
        {"a group of the document", {0, 0, -1e308}, true, false},
    };
    for (const auto& c : cases) {
        docdump::Geometry d;
        Document made;
        d.lines = made.lines;
        d.triangles = made.triangles;
        d.groups = made.groups;
        d.lines[3].SetP1(1e308, 0, 0);
        if (c.groupAtEnd) d.groups[2].lines[4].SetP0(0, 0, -1e308);
        docdump::Geometry copy = d;
        copy.lines[7].SetP0(0, -1.5e308, 0);
        const std::string before = d.Dump(), copyBefore = copy.Dump();
        const bool moved = TranslateDocumentAndCopies(d.lines, d.triangles, d.texts, d.groups,
                                                      {{&copy.lines, &copy.triangles, &copy.texts, &copy.groups}}, c.by);
        EXPECT_EQ(moved, c.made) << c.name;
        EXPECT_EQ(d.Dump() == before, !c.made) << c.name;
        EXPECT_EQ(copy.Dump() == copyBefore, !c.made) << c.name;
        EXPECT_TRUE(DocumentIsFinite(d.lines, d.triangles, d.texts, d.groups)) << c.name;
        EXPECT_TRUE(DocumentIsFinite(copy.lines, copy.triangles, copy.texts, copy.groups)) << c.name;
    }
}

// A write may not put a point where zoom to everything cannot show it, in a
// loose record, a group or a new group; a drawing that reached that far
// before stays editable within its reach.
TEST(Finite, AWriteCheckpointRefusesPointsBeyondWhatAViewShows) {
    const struct {
        const char* name;
        void (*write)(Document&);
        bool accepted;
    } cases[] = {
        {"a line within reach", [](Document& d) { d.lines.Append(LineAt(1e26)); }, true},
        {"a line beyond it", [](Document& d) { d.lines.Append(LineAt(1e28)); }, false},
        {"a triangle corner below it", [](Document& d) { d.triangles[0].SetVertex2(0, -1e28, 0); }, false},
        {"a group member far up", [](Document& d) { d.groups[1].lines[3].SetP1(0, 0, 1e28); }, false},
        {"a base point", [](Document& d) { d.groups[0].basePoint = {2e27, 0, 0}; }, false},
        {"a new group", [](Document& d) { d.groups.AGroup.AddNew().AddLine(LineAt(-1e30)); }, false},
    };
    for (const auto& c : cases) {
        Document d;
        WriteCheckpoint before(d.lines, d.triangles, d.texts, d.groups, nullptr);
        c.write(d);
        EXPECT_EQ(before.WrittenIsAcceptable(), c.accepted) << c.name;
    }
    Document far;
    far.lines[150] = LineAt(1e30);
    WriteCheckpoint before(far.lines, far.triangles, far.texts, far.groups, nullptr);
    far.lines[0].SetP0(5e29, 0, 0);
    EXPECT_TRUE(before.WrittenIsAcceptable());
    far.lines[0].SetP0(2e30, 0, 0);
    EXPECT_FALSE(before.WrittenIsAcceptable());
}

// A shift is taken only when moving back gives every coordinate of the
// document and of its copies back within a billionth of the drawing's size.
TEST(Finite, AShiftComesBackOnlyWhenNoCoordinateIsRoundedAway) {
    const struct {
        const char* name;
        Point3 by;
        bool copyOffThePlane;  // the copy holds a line at y = 0.5 besides
        bool back;
    } cases[] = {
        {"an ordinary shift", {10, -3.25, 0.1}, false, true},
        {"far along x", {1e17, 0, 0}, false, false},
        {"far back along x", {-1e200, 0, 0}, false, false},
        {"to the edge of the doubles", {1e308, 0, 0}, false, false},
        {"a shift the drawing's size allows", {1e9, 0, 0}, false, true},
        {"far along y, where every point lies at y = 0", {0, 1e17, 0}, false, true},
        {"the same with a copy off that plane", {0, 1e17, 0}, true, false},
    };
    for (const auto& c : cases) {
        Document d;
        docdump::Geometry copy;
        copy.lines = d.lines;
        copy.groups = d.groups;
        if (c.copyOffThePlane) {
            CadLine& l = copy.lines.AddNew();
            l.SetP0(0, 0.5, 0);
            l.SetP1(1, 0.5, 0);
        }
        EXPECT_EQ(ShiftComesBack(d.lines, d.triangles, d.texts, d.groups,
                                 {{&copy.lines, &copy.triangles, &copy.texts, &copy.groups}}, c.by),
                  c.back)
            << c.name;
    }
    // Nothing to move comes back from anywhere; one point alone has the size
    // of its distance from the origin.
    const CadLineArray none;
    const CadTriangleArray noTriangles;
    const CadTextArray noTexts;
    const CadGroupArray noGroups;
    EXPECT_TRUE(ShiftComesBack(none, noTriangles, noTexts, noGroups, {}, {1e308, -1e308, 0}));
    CadLineArray point;
    CadLine& l = point.AddNew();
    l.SetP0(4, 4, 4);
    l.SetP1(4, 4, 4);
    EXPECT_TRUE(ShiftComesBack(point, noTriangles, noTexts, noGroups, {}, {0.1, 0, 0}));
    EXPECT_FALSE(ShiftComesBack(point, noTriangles, noTexts, noGroups, {}, {1e17, 0, 0}));
}

}  // namespace
