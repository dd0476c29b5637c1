// Lengths and directions without overflow, finite records, the check of what a
// write changed, and a move of a document and its copies that would not stay
// finite refused whole.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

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

// Many groups' texts vouched for, in no order of their arrays: the verdict
// takes each array's latest vouch (here vouches that disagree with the texts,
// to tell them from a read), and reads a group vouched for with too few texts
// or for another count of texts than it holds.
TEST(Finite, AWriteCheckpointTakesEachArraysLatestVouchAmongMany) {
    const size_t n = WriteCheckpoint::kLeastVouchedTexts;
    const struct {
        const char* name;
        size_t lying;     // the group whose vouch says a text is not finite
        size_t texts;     // texts of that group
        bool vouchAgain;  // a later vouch says it is finite again
        size_t recount;   // texts appended after the vouches
        WriteVerdict verdict;
    } cases[] = {
        {"a vouch taken", 137, n, false, 0, WriteVerdict::kNotFinite},
        {"the latest vouch taken", 137, n, true, 0, WriteVerdict::kTaken},
        {"too few texts to keep the vouch", 0, n - 1, false, 0, WriteVerdict::kTaken},
        {"another count since", 299, n, false, 1, WriteVerdict::kTaken},
    };
    for (const auto& c : cases) {
        CadLineArray lines;
        CadTriangleArray triangles;
        CadTextArray texts;
        CadGroupArray groups;
        for (size_t g = 0; g < 300; ++g) groups.AGroup.AddNew().SetId(static_cast<int>(300 + g));
        WriteCheckpoint before(lines, triangles, texts, groups, nullptr);
        for (size_t g = 300; g-- > 0;) {
            CadGroup& group = groups[g];
            for (size_t t = 0; t < (g == c.lying ? c.texts : n); ++t) group.texts.AddNew();
            TextsChecked checked;
            checked.count = group.texts.GetCount();
            checked.finite = g != c.lying;
            before.Vouch(group.texts, checked);
        }
        if (c.vouchAgain) {
            TextsChecked checked;
            checked.count = n;
            before.Vouch(groups[c.lying].texts, checked);
        }
        for (size_t t = 0; t < c.recount; ++t) groups[c.lying].texts.AddNew();
        EXPECT_EQ(before.Verdict(), c.verdict) << c.name;
    }
}

// A line between two points.
CadLine LineFrom(const Point3& a, const Point3& b) {
    CadLine l;
    l.SetP0(a.x, a.y, a.z);
    l.SetP1(b.x, b.y, b.z);
    return l;
}

// The rounding rule on single records: a stored coordinate is kept when half
// its spacing, the most storing it moves it, is within a millionth of the
// record's size (a point's: its seen magnitude, at least 1), or when it is no
// coarser than what is seen.
TEST(Finite, ARecordKeepsItsPointsOnlyWhereTheOffsetStoresThemFinelyEnough) {
    // Stored as the user's coordinates less the offset.
    const auto seenAt = [](Point3 a, Point3 b, Point3 offset) {
        return LineFrom({a.x - offset.x, a.y - offset.y, a.z - offset.z},
                        {b.x - offset.x, b.y - offset.y, b.z - offset.z});
    };
    const struct {
        const char* name;
        CadLine line;
        Point3 offset;
        bool kept;
    } cases[] = {
        {"no offset: a millimetre at 100 km", LineFrom({1e5, 0, 0}, {1e5 + 1e-3, 0, 0}), {}, true},
        {"no offset: a tiny line at 1e20", LineFrom({1e20, 0, 0}, {1e20, 1e-3, 0}), {}, true},
        {"4 long near the origin, offset 1e3", seenAt({0.1, 0.2, 0.3}, {4.1, 0.2, 0.3}, {1e3, 0, 0}), {1e3, 0, 0},
         true},
        {"1 long, offset 1e9", seenAt({0, 0, 0}, {1, 0, 0}, {1e9, 0, 0}), {1e9, 0, 0}, true},
        {"1 long, offset 1e10", seenAt({0, 0, 0}, {1, 0, 0}, {1e10, 0, 0}), {1e10, 0, 0}, false},
        {"4 long near the origin, offset 1e12", seenAt({0.1, 0, 0}, {4.1, 0, 0}, {1e12, 0, 0}), {1e12, 0, 0}, false},
        {"the same along y only", seenAt({0, 0.1, 0}, {0, 4.1, 0}, {0, 1e12, 0}), {0, 1e12, 0}, false},
        {"a far line, offset 1e12", seenAt({0, 0, 0}, {1e20, 0, 0}, {1e12, 0, 0}), {1e12, 0, 0}, true},
        {"near the offset itself, 1e300", LineFrom({0, 0, 0}, {4, 0, 0}), {1e300, 0, 0}, true},
        {"stored a little farther than seen", LineFrom({1e12, 0, 0}, {1e12 + 1e-3, 0, 0}), {-5, 0, 0}, true},
        {"a point seen at 4,4,4, offset 0.1", seenAt({4, 4, 4}, {4, 4, 4}, {0.1, 0, 0}), {0.1, 0, 0}, true},
        {"a point seen at the origin, offset 1e3", seenAt({0, 0, 0}, {0, 0, 0}, {1e3, -1e3, 0}), {1e3, -1e3, 0},
         true},
        {"the same, offset 1e9", seenAt({0, 0, 0}, {0, 0, 0}, {1e9, 0, 0}), {1e9, 0, 0}, true},
        {"the same, offset 1e10", seenAt({0, 0, 0}, {0, 0, 0}, {1e10, 0, 0}), {1e10, 0, 0}, false},
        {"a point seen at 0.1, offset 1e12", seenAt({0.1, 0, 0}, {0.1, 0, 0}, {1e12, 0, 0}), {1e12, 0, 0}, false},
        // A line typed from 0.1 to 4.1 along x under 1e20 is one point there.
        {"a line flattened onto the origin", seenAt({0.1, 0, 0}, {4.1, 0, 0}, {1e20, 0, 0}), {1e20, 0, 0}, false},
        {"a point seen at the origin, no offset", LineFrom({0, 0, 0}, {0, 0, 0}), {}, true},
        {"an infinite end is not this rule's", LineFrom({INFINITY, 0, 0}, {0, 0, 0}), {}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(KeepsPoints(c.line, c.offset), c.kept) << c.name;

    // A triangle and a text are measured by their own size too.
    CadTriangle t;
    t.SetVertex0(0.1 - 1e10, 0, 0);
    t.SetVertex1(0.2 - 1e10, 0, 0);
    t.SetVertex2(0.1 - 1e10, 0.1, 0);
    EXPECT_FALSE(KeepsPoints(t, {1e10, 0, 0}));  // 0.1 wide: 1e-7 is less than the half spacing 1.1e-6
    t.SetVertex1(2 - 1e10, 0, 0);
    EXPECT_TRUE(KeepsPoints(t, {1e10, 0, 0}));
    // A scanned triangle 0.005 across near the origin takes an offset of 3e4
    // (a move of at most 3.3e-12), not one of 1e12 (up to 1.1e-4).
    for (const auto& far : {std::make_pair(3e4, true), std::make_pair(1e12, false)}) {
        CadTriangle fine;
        fine.SetVertex0(1.2345 - far.first, 0.5, 0);
        fine.SetVertex1(1.2395 - far.first, 0.5, 0);
        fine.SetVertex2(1.2345 - far.first, 0.505, 0);
        EXPECT_EQ(KeepsPoints(fine, {far.first, 0, 0}), far.second) << far.first;
    }
    CadText text;
    text.baseLine = LineFrom({-1e9, 0, 0}, {-1e9 + 3, 0, 0});
    text.topEdge = {{-1e9, 1, 0}, {-1e9 + 3, 1, 0}};
    text.bottomEdge = {text.baseLine.p0, text.baseLine.p1};
    text.gripPoint = text.baseLine.p0;
    EXPECT_TRUE(KeepsPoints(text, {}));
    EXPECT_TRUE(KeepsPoints(text, {1e9, 0, 0}));  // 3 wide, seen near 0: moved at most 1.1e-7
    for (Point3* p : {&text.baseLine.p0, &text.baseLine.p1, &text.topEdge.p0, &text.topEdge.p1, &text.bottomEdge.p0,
                      &text.bottomEdge.p1})
        p->x += 1e9 - 1e11;
    text.gripPoint = text.baseLine.p0;
    EXPECT_FALSE(KeepsPoints(text, {1e11, 0, 0}));  // moved up to 1.1e-5
    text.strokes.Append(LineFrom({-1e11, 0, 0}, {-1e11 + 1e9, 0, 0}));
    EXPECT_TRUE(KeepsPoints(text, {1e11, 0, 0}));  // a stroke 1e9 long makes the text that large
}

// A new origin is taken only when every record, of the document and of each
// copy, keeps its points afterwards, each against its own size: a far line
// anywhere does not let a small one be rounded away.
TEST(Finite, AShiftIsCheckedRecordByRecordInTheDocumentAndEachCopy) {
    const CadLine stray = LineFrom({0, 0, 0}, {1e20, 0, 0});
    const CadLine detail = LineFrom({1, 0, 0}, {1.001, 0.001, 0});
    const CadLine high = LineFrom({1e308, 0, 0}, {1.5e308, 0, 0});
    const struct {
        const char* name;
        std::vector<CadLine> document;
        std::vector<CadLine> copy;
        Point3 by;
        ShiftVerdict verdict;
    } cases[] = {
        {"nothing anywhere", {}, {}, {1e308, -1e308, 0}, ShiftVerdict::kKept},
        {"a far line alone", {stray}, {}, {-1e12, -1e12, 0}, ShiftVerdict::kKept},
        {"a far line and a detail", {stray, detail}, {}, {-1e12, -1e12, 0}, ShiftVerdict::kRoundedAway},
        {"the far line only in the copy", {detail}, {stray}, {-1e12, -1e12, 0}, ShiftVerdict::kRoundedAway},
        {"the detail only in the copy", {stray}, {detail}, {-1e12, -1e12, 0}, ShiftVerdict::kRoundedAway},
        {"the detail, moved 1e3", {stray, detail}, {detail}, {-1e3, -1e3, 0}, ShiftVerdict::kKept},
        {"a line leaving the doubles in the copy", {detail}, {high}, {1e308, 0, 0}, ShiftVerdict::kNotFinite},
    };
    for (const auto& c : cases) {
        docdump::Geometry d, copy;
        for (const CadLine& l : c.document) d.lines.Append(l);
        for (const CadLine& l : c.copy) copy.lines.Append(l);
        EXPECT_EQ(CheckShift(d.lines, d.triangles, d.texts, d.groups,
                             {{&copy.lines, &copy.triangles, &copy.texts, &copy.groups}}, c.by, Point3{}),
                  c.verdict)
            << c.name;
    }
    // The document's fixture: unit lines up to 200 along x and in groups.
    const struct {
        const char* name;
        Point3 by;
        ShiftVerdict verdict;
    } shifts[] = {
        {"an ordinary shift", {10, -3.25, 0.1}, ShiftVerdict::kKept},
        {"as far as unit lines allow", {1e9, 0, 0}, ShiftVerdict::kKept},
        {"farther, though the drawing is 200 wide", {1e11, 0, 0}, ShiftVerdict::kRoundedAway},
        {"far along x", {1e17, 0, 0}, ShiftVerdict::kRoundedAway},
        {"far back along x", {-1e200, 0, 0}, ShiftVerdict::kRoundedAway},
        {"to the edge of the doubles", {1e308, 0, 0}, ShiftVerdict::kRoundedAway},
        // Every point lies at y = 0 and would come back, but y would be stored
        // to the nearest 16 for every line: too coarse for what they are.
        {"far along y", {0, 1e17, 0}, ShiftVerdict::kRoundedAway},
    };
    for (const auto& c : shifts) {
        Document d;
        EXPECT_EQ(CheckShift(d.lines, d.triangles, d.texts, d.groups, {}, c.by, Point3{}), c.verdict) << c.name;
    }
    // A group's base point marker (a zero-length snap line at its lowest
    // corner, here where a turn left a coordinate at 1e-16) is a point of the
    // group and measured against it: a shift that keeps the group keeps it.
    docdump::Geometry turned;
    CadGroup& g = turned.groups.AGroup.AddNew();
    g.AddLine(LineFrom({1e-16, 0, 0}, {4, 1, 0}));
    g.UpdateBasePoint();
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    EXPECT_EQ(CheckShift(turned.lines, turned.triangles, turned.texts, turned.groups, {}, {-1e7, 0, 0}, {}),
              ShiftVerdict::kKept);
    // An empty group's marker at the origin is a point, measured against 1.
    docdump::Geometry empty;
    empty.groups.AGroup.AddNew().UpdateBasePoint();
    EXPECT_EQ(CheckShift(empty.lines, empty.triangles, empty.texts, empty.groups, {}, {-1e3, 4, 0}, {}),
              ShiftVerdict::kKept);
    EXPECT_EQ(CheckShift(empty.lines, empty.triangles, empty.texts, empty.groups, {}, {-1e10, 0, 0}, {}),
              ShiftVerdict::kRoundedAway);
    EXPECT_EQ(CheckShift(turned.lines, turned.triangles, turned.texts, turned.groups, {}, {-1e12, 0, 0}, {}),
              ShiftVerdict::kRoundedAway);
    // The rule measures what the user sees, not what is stored: under a far
    // offset, the move that stores the line as it is seen is kept; the same
    // move of a line seen near the origin is not.
    docdump::Geometry near;
    near.lines.Append(detail);
    EXPECT_EQ(CheckShift(near.lines, near.triangles, near.texts, near.groups, {}, {1e12, 0, 0}, {1e12, 0, 0}),
              ShiftVerdict::kKept);
    EXPECT_EQ(CheckShift(near.lines, near.triangles, near.texts, near.groups, {}, {1e12, 0, 0}, {}),
              ShiftVerdict::kRoundedAway);
}

// A refusal says whether the document's own records were kept and which copy,
// read in the order given, first held a refused record; a record the copies
// share is blamed on the first that holds it.
TEST(Finite, AShiftRefusedOnlyByACopyNamesTheFirstCopyHoldingTheRecord) {
    const CadLine stray = LineFrom({0, 0, 0}, {1e20, 0, 0});
    const CadLine detail = LineFrom({1, 0, 0}, {1.001, 0.001, 0});
    docdump::Geometry drawing, older, oldest;
    drawing.lines.Append(stray);
    older.lines.Append(stray);
    older.lines.Append(detail);
    oldest.lines = older.lines;  // shares its chunks
    const std::vector<DocumentCopy> copies = {{&drawing.lines, &drawing.triangles, &drawing.texts, &drawing.groups},
                                              {&older.lines, &older.triangles, &older.texts, &older.groups},
                                              {&oldest.lines, &oldest.triangles, &oldest.texts, &oldest.groups}};
    size_t refusing = 0;
    EXPECT_EQ(CheckShift(drawing.lines, drawing.triangles, drawing.texts, drawing.groups, copies, {-1e12, 0, 0}, {},
                         &refusing),
              ShiftVerdict::kRoundedAway);
    EXPECT_EQ(refusing, 1u);
    const std::vector<DocumentCopy> newestLast(copies.rbegin(), copies.rend());
    EXPECT_EQ(CheckShift(drawing.lines, drawing.triangles, drawing.texts, drawing.groups, newestLast, {-1e12, 0, 0},
                         {}, &refusing),
              ShiftVerdict::kRoundedAway);
    EXPECT_EQ(refusing, 0u);
    // The document's own detail: no copy is named.
    EXPECT_EQ(CheckShift(older.lines, older.triangles, older.texts, older.groups, copies, {-1e12, 0, 0}, {},
                         &refusing),
              ShiftVerdict::kRoundedAway);
    EXPECT_EQ(refusing, SIZE_MAX);
    EXPECT_EQ(CheckShift(drawing.lines, drawing.triangles, drawing.texts, drawing.groups, copies, {-1e3, 0, 0}, {},
                         &refusing),
              ShiftVerdict::kKept);
    EXPECT_EQ(refusing, SIZE_MAX);
}

// A line from x0 to x1 at y = 0.2 as the user sees it under the offset
// (1e12, 1e12, 0), stored less the offset.
CadLine SeenNearTheOrigin(double x0, double x1) {
    CadLine l;
    l.SetP0(x0 - 1e12, 0.2 - 1e12, 0);
    l.SetP1(x1 - 1e12, 0.2 - 1e12, 0);
    return l;
}

// The write check refuses a record that the origin offset stores too coarsely
// for its size, wherever the write puts it, and says so apart from a value
// that is not finite; a record that was there before is not held against a
// write beside it.
TEST(Finite, AWriteCheckpointRefusesWhatTheOffsetWouldRoundAway) {
    const Point3 offset{1e12, 1e12, 0};
    const struct {
        const char* name;
        void (*write)(Document&);
        Point3 offset;
        WriteVerdict verdict;
    } cases[] = {
        {"a line seen near the origin", [](Document& d) { d.lines.Append(SeenNearTheOrigin(0.1, 4.1)); }, offset,
         WriteVerdict::kRoundedAway},
        {"the same in a group", [](Document& d) { d.groups[2].lines.Append(SeenNearTheOrigin(0.1, 4.1)); }, offset,
         WriteVerdict::kRoundedAway},
        {"in a new group", [](Document& d) { d.groups.AGroup.AddNew().AddLine(SeenNearTheOrigin(0.1, 4.1)); }, offset,
         WriteVerdict::kRoundedAway},
        {"a line seen near the offset", [](Document& d) { d.lines.Append(LineAt(3)); }, offset,
         WriteVerdict::kTaken},
        {"a line seen near the origin, 1e12 long",
         [](Document& d) { d.lines.Append(SeenNearTheOrigin(0.1, 1e12)); }, offset,
         WriteVerdict::kTaken},
        {"rounded and not finite", [](Document& d) {
             d.lines.Append(SeenNearTheOrigin(0.1, 4.1));
             d.lines[3].p0.x = NAN;
         }, offset, WriteVerdict::kNotFinite},
        {"rounded and beyond the view", [](Document& d) { d.lines.Append(LineAt(-1e30)); }, {1e30, 0, 0},
         WriteVerdict::kRoundedAway},
        {"beyond the view alone", [](Document& d) { d.lines.Append(LineAt(-1e30)); }, {},
         WriteVerdict::kBeyondView},
        // Its lowest corner seen 1.9e-9 from the origin: the base point
        // marker is measured with the group.
        {"a new group and its base point marker", [](Document& d) {
             CadGroup& g = d.groups.AGroup.AddNew();
             CadLine l;
             l.SetP0(std::nextafter(-1e7, 0.0), 0, 0);
             l.SetP1(-1e7 + 4, 1, 0);
             g.AddLine(l);
             g.UpdateBasePoint();
         }, {1e7, 0, 0}, WriteVerdict::kTaken},
        {"a point seen at 0.1", [](Document& d) { d.lines.Append(SeenNearTheOrigin(0.1, 0.1)); }, offset,
         WriteVerdict::kRoundedAway},
    };
    for (const auto& c : cases) {
        Document d;
        WriteCheckpoint before(d.lines, d.triangles, d.texts, d.groups, nullptr, c.offset);
        c.write(d);
        EXPECT_EQ(before.Verdict(), c.verdict) << c.name;
    }
    // A line the document already held seen near the origin (from before the
    // rule): a line drawn into its chunk is taken, a change of it is not.
    Document d;
    d.lines[195] = SeenNearTheOrigin(0.1, 4.1);
    WriteCheckpoint before(d.lines, d.triangles, d.texts, d.groups, nullptr, offset);
    d.lines.Append(LineAt(3));
    EXPECT_EQ(before.Verdict(), WriteVerdict::kTaken);
    d.lines[195].SetP1(5.1 - 1e12, 0.2 - 1e12, 0);
    EXPECT_EQ(before.Verdict(), WriteVerdict::kRoundedAway);
}

}  // namespace
