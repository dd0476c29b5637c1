// The line-editing commands through the real main window: fillet trims or
// extends two lines to their crossing, extend grows a line to a boundary and
// offset copies a line at a distance on the side of a point.
#include <gtest/gtest.h>

#include <cmath>

#include "support/driver.h"
#include "../model/test_support.h"

namespace {

CadLine& AddLine(CadForm& f, Point3 a, Point3 b, Point3 colour = {0.5, 0.5, 1}) {
    CadLine& l = f.lines.AddNew();
    l.SetP0(a);
    l.SetP1(b);
    l.SetColor0(colour);
    l.SetColor1(colour);
    return l;
}

// A click in select mode as the viewport makes it: the entity leaves the
// selection when it is in it, else joins it at the end; then the pick note.
void Click(kvtest::Driver& d, int kind, int index, Point3 at) {
    SelItemArray& sel = d.Frame().selection;
    for (size_t i = 0; i < sel.GetCount(); ++i) {
        if (sel[i].kind == kind && sel[i].index == index) {
            sel.RemoveAt(i);
            d.Pick(kind, index, 0, at.x, at.y, at.z);
            return;
        }
    }
    sel.AddNew() = {kind, index};
    d.Pick(kind, index, 1, at.x, at.y, at.z);
}

bool IsSelected(const CadForm& f, int kind, int index) {
    for (size_t i = 0; i < f.selection.GetCount(); ++i)
        if (f.selection[i].kind == kind && f.selection[i].index == index) return true;
    return false;
}

bool Finite(const CadLine& l) {
    return std::isfinite(l.p0.x) && std::isfinite(l.p0.y) && std::isfinite(l.p0.z) && std::isfinite(l.p1.x) &&
           std::isfinite(l.p1.y) && std::isfinite(l.p1.z);
}

// ---- fillet ----

TEST(Fillet, CrossingLinesAreTrimmedAndLinesApartExtendedToTheirCrossing) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {10, 0, 0});
    AddLine(f, {5, -5, 0}, {5, 5, 0});
    f.selection.AddNew() = {kSelLine, 1};  // emptied at the start
    d.Word("fillet");
    EXPECT_EQ(d.LastLine(), "fillet");
    EXPECT_EQ(d.Prompt(), "Select Lines:");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    EXPECT_EQ(f.selection.GetCount(), 0u);
    Click(d, kSelLine, 0, {2, 0, 0});  // keeps the part left of the crossing
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    Click(d, kSelLine, 1, {5, 3, 0});  // keeps the upper part
    ExpectPoint(f.lines[0].p0, 0, 0, 0);
    ExpectPoint(f.lines[0].p1, 5, 0, 0);
    ExpectPoint(f.lines[1].p0, 5, 0, 0);
    ExpectPoint(f.lines[1].p1, 5, 5, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(f.lines[0].state, kStateSelected);
    EXPECT_EQ(f.lines[1].state, kStateSelected);

    // Two lines that do not reach each other, through the short keyword.
    AddLine(f, {0, 10, 0}, {2, 10, 0});
    AddLine(f, {5, 11, 0}, {5, 15, 0});
    d.Word("f");
    Click(d, kSelLine, 2, {1, 10, 0});
    Click(d, kSelLine, 3, {5, 13, 0});
    ExpectPoint(f.lines[2].p1, 5, 10, 0);
    ExpectPoint(f.lines[3].p0, 5, 10, 0);
    ExpectPoint(f.lines[3].p1, 5, 15, 0);
    // One undo step brings the lines of the last fillet back.
    d.Word("undo");
    ExpectPoint(f.lines[2].p1, 2, 10, 0);
    ExpectPoint(f.lines[3].p0, 5, 11, 0);
}

TEST(Fillet, WorksInTheWorkingPlaneAtItsHeight) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.workPlane = kPlaneYZ;  // in-plane axes (y, z), normal x
    AddLine(f, {3, 0, 0}, {3, 4, 0});
    AddLine(f, {3, 6, 1}, {3, 6, 5});
    d.Word("fillet");
    Click(d, kSelLine, 0, {3, 1, 0});
    Click(d, kSelLine, 1, {3, 6, 4});
    ExpectPoint(f.lines[0].p1, 3, 6, 0);
    ExpectPoint(f.lines[1].p0, 3, 6, 0);
}

TEST(Fillet, GivesBackARemovedLineAndAnswersWhatItDoesNotTake) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {10, 0, 0});
    AddLine(f, {5, -5, 0}, {5, 5, 0});
    AddLine(f, {0, 2, 0}, {10, 2, 0});
    d.Word("fillet");
    Click(d, kSelLine, 0, {1, 0, 0});
    Click(d, kSelLine, 0, {1, 0, 0});  // removed: given back
    EXPECT_EQ(d.Engine().m_pickCount, 0);
    d.Pick(kSelLine, 0, 0);  // a removing pick with nothing taken changes nothing
    EXPECT_EQ(d.Engine().m_pickCount, 0);
    d.Word("");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"", "**Secondary Command not found**"}));
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    d.Point(1, 1, 0);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"setCmdData", "**Secondary Command not found**"}));
    d.Word("'snap");  // the frame's snap words are honoured
    EXPECT_EQ(d.LastLine(), "--Snap ON (endpoint)--");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    // The line picked after the give-back is the first line.
    Click(d, kSelLine, 2, {1, 2, 0});
    Click(d, kSelLine, 1, {5, 4, 0});
    ExpectPoint(f.lines[2].p1, 5, 2, 0);
    ExpectPoint(f.lines[1].p0, 5, 2, 0);
    ExpectPoint(f.lines[0].p1, 10, 0, 0);  // untouched
}

// Each failure ends the command and leaves both lines as they were.
TEST(Fillet, RefusesOtherKindsParallelLinesAndLinesOfTwoPlanes) {
    const struct {
        const char* name;
        Point3 a0, a1, b0, b1;
        const char* message;
    } cases[] = {
        {"parallel", {0, 0, 0}, {10, 0, 0}, {0, 2, 0}, {10, 2, 0}, "Lines don't intersect"},
        {"on one line", {0, 0, 0}, {10, 0, 0}, {12, 0, 0}, {15, 0, 0}, "Lines don't intersect"},
        {"zero length", {0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, 5, 0}, "Lines don't intersect"},
        {"two heights", {0, 0, 0}, {10, 0, 0}, {5, -5, 1}, {5, 5, 1}, "Lines must be in the same Plane"},
        {"slanted", {0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 1}, "Lines must be in the same Plane"},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        AddLine(f, c.a0, c.a1);
        AddLine(f, c.b0, c.b1);
        d.Word("fillet");
        Click(d, kSelLine, 0, {1, 0, 0});
        Click(d, kSelLine, 1, c.b0);
        EXPECT_EQ(d.LastLine(), c.message) << c.name;
        EXPECT_EQ(d.Engine().m_commandActive, 0) << c.name;
        EXPECT_TRUE(Same(f.lines[0].p0, c.a0) && Same(f.lines[0].p1, c.a1)) << c.name;
        EXPECT_TRUE(Same(f.lines[1].p0, c.b0) && Same(f.lines[1].p1, c.b1)) << c.name;
        EXPECT_TRUE(IsSelected(f, kSelLine, 0) && IsSelected(f, kSelLine, 1)) << c.name;
    }

    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {10, 0, 0});
    f.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    d.Word("fillet");
    Click(d, kSelTriangle, 0, {0.2, 0.2, 0});
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"No lines selected", "**Cancel**"}));
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_TRUE(IsSelected(f, kSelTriangle, 0));  // the picked entity stays selected
}

// A window selection adds entries without a note: the lines taken are the
// ones picked, never an entry of another kind or another line before them.
TEST(Fillet, TakesThePickedLinesWhateverAWindowSelectionAdded) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {10, 0, 0});
    AddLine(f, {5, -5, 0}, {5, 5, 0});
    AddLine(f, {0, 3, 0}, {10, 3, 0});
    f.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    d.Word("fillet");
    f.selection.AddNew() = {kSelTriangle, 0};  // a window selection
    Click(d, kSelLine, 0, {1, 0, 0});
    f.selection.AddNew() = {kSelLine, 2};      // another one
    Click(d, kSelLine, 1, {5, 3, 0});
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ExpectPoint(f.lines[0].p1, 5, 0, 0);
    ExpectPoint(f.lines[1].p0, 5, 0, 0);
    ExpectPoint(f.lines[2].p1, 10, 3, 0);
    // A pick naming no line ends like a pick of another kind.
    d.Word("fillet");
    d.Pick(kSelLine, 9, 1);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"No lines selected", "**Cancel**"}));
}

// ---- extend ----

TEST(Extend, GrowsTheNearEndToTheBoundaryAndTheLineServesAsABoundaryNext) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {10, -5, 0}, {10, 5, 0});  // boundary
    AddLine(f, {0, 0, 0}, {5, 0, 0});
    AddLine(f, {3, 2, 0}, {3, 5, 0});
    d.Word("extend");
    EXPECT_EQ(d.LastLine(), "extend");
    EXPECT_EQ(d.Prompt(), "Select Boundary edge(s):");
    Click(d, kSelLine, 0, {10, 0, 0});
    d.Word("");
    EXPECT_EQ(d.Prompt(), "Select object to extend:");
    Click(d, kSelLine, 1, {4, 0, 0});
    ExpectPoint(f.lines[1].p0, 0, 0, 0);
    ExpectPoint(f.lines[1].p1, 10, 0, 0);
    EXPECT_TRUE(IsSelected(f, kSelLine, 1));
    EXPECT_EQ(d.Engine().m_step, 2);
    // The line just extended is a boundary for the next one, picked near p0.
    Click(d, kSelLine, 2, {3, 2.5, 0});
    ExpectPoint(f.lines[2].p0, 3, 0, 0);
    ExpectPoint(f.lines[2].p1, 3, 5, 0);
    // Enter and the right button have no meaning at step 2; Esc ends it.
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    d.Esc();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    d.Word("undo");
    ExpectPoint(f.lines[1].p1, 5, 0, 0);
    ExpectPoint(f.lines[2].p0, 3, 2, 0);
}

TEST(Extend, ChoosesASegmentBeforeAnExtensionThenTheNearestCrossing) {
    const struct {
        const char* name;
        Point3 b0, b1, c0, c1;
        double expectedX;
    } cases[] = {
        {"nearer of two segments", {12, -5, 0}, {12, 5, 0}, {8, -5, 0}, {8, 5, 0}, 8},
        {"segment beats nearer extension", {7, 5, 0}, {7, 10, 0}, {12, -5, 0}, {12, 5, 0}, 12},
        {"nearer of two extensions", {9, 5, 0}, {9, 10, 0}, {7, 5, 0}, {7, 10, 0}, 7},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        AddLine(f, c.b0, c.b1);
        AddLine(f, c.c0, c.c1);
        AddLine(f, {0, 0, 0}, {5, 0, 0});
        d.Word("ex");
        Click(d, kSelLine, 0, c.b0);
        Click(d, kSelLine, 1, c.c0);
        d.RightButton();
        Click(d, kSelLine, 2, {4, 0, 0});
        ExpectPoint(f.lines[2].p1, c.expectedX, 0, 0);
        EXPECT_EQ(f.lines[2].p0.x, 0) << c.name;
    }
}

TEST(Extend, SaysWhenItCannotAndRefusesMissingBoundariesAndOtherKinds) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {3, -5, 0}, {3, 5, 0});   // crosses the object line inside it
    AddLine(f, {0, 2, 0}, {10, 2, 0});   // parallel to it
    AddLine(f, {12, -5, 1}, {12, 5, 1}); // another height
    AddLine(f, {0, 0, 0}, {5, 0, 0});
    f.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    d.Word("extend");
    for (int i = 0; i < 3; ++i) Click(d, kSelLine, i, {0, 0, 0});
    d.Word("");
    Click(d, kSelLine, 3, {4, 0, 0});
    EXPECT_EQ(d.LastLine(), "Can't extend");
    ExpectPoint(f.lines[3].p1, 5, 0, 0);
    EXPECT_FALSE(IsSelected(f, kSelLine, 3));
    EXPECT_EQ(f.lines[3].state, kStateNormal);
    EXPECT_EQ(f.selection.GetCount(), 3u);
    // A pick at the middle of the line says nothing about which end to move.
    Click(d, kSelLine, 3, {2.5, 1, 0});
    EXPECT_EQ(d.LastLine(), "Can't extend");
    // A removing pick is ignored.
    Click(d, kSelLine, 1, {0, 2, 0});
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_FALSE(IsSelected(f, kSelLine, 1));
    Click(d, kSelTriangle, 0, {0.1, 0.1, 0});
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"No lines selected", "**Cancel**"}));
    EXPECT_EQ(d.Engine().m_commandActive, 0);

    f.selection.Empty();
    d.Word("extend");
    d.Word("");
    Click(d, kSelLine, 3, {4, 0, 0});
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"No Boundary selected", "**Cancel**"}));
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// ---- offset ----

TEST(Offset, APreselectedLineGoesStraightToTheDistanceAndCopiesRepeat) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {10, 0, 0}, {1, 0, 0});
    AddLine(f, {0, 5, 2}, {10, 5, 2}, {0, 1, 0});
    f.selection.AddNew() = {kSelLine, 0};
    d.Word("offset");
    EXPECT_EQ(d.LastLine(), "offset");
    EXPECT_EQ(d.Prompt(), "Select offset distance <1.000000>:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Number(2);
    EXPECT_EQ(d.Prompt(), "Select side:");
    d.Number(3);
    EXPECT_EQ(d.LastLine(), "data format not valid");
    d.Point(5, 3, 0);
    ASSERT_EQ(f.lines.GetCount(), 3u);
    ExpectPoint(f.lines[2].p0, 0, 2, 0);
    ExpectPoint(f.lines[2].p1, 10, 2, 0);
    EXPECT_TRUE(Same(f.lines[2].color0, {1, 0, 0}));
    EXPECT_EQ(f.lines[2].state, kStateNormal);
    EXPECT_EQ(f.selection.GetCount(), 0u);
    EXPECT_EQ(d.Prompt(), "Select Item:");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    // The next line, on the other side, at z 2.
    Click(d, kSelLine, 1, {5, 5, 2});
    EXPECT_EQ(d.Prompt(), "Select side:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Relative(5, 1, 0);  // taken as coordinates
    ASSERT_EQ(f.lines.GetCount(), 4u);
    ExpectPoint(f.lines[3].p0, 0, 3, 2);
    ExpectPoint(f.lines[3].p1, 10, 3, 2);
    EXPECT_TRUE(Same(f.lines[3].color1, {0, 1, 0}));
    EXPECT_EQ(d.Engine().m_offsetDistance, 2);
    // Only Esc ends it; every copy of the run is one undo step.
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    d.Esc();
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    d.Word("undo");
    EXPECT_EQ(f.lines.GetCount(), 2u);

    // The distance is remembered by the next run.
    d.Word("o");
    EXPECT_EQ(d.Prompt(), "Select Item:");
    Click(d, kSelLine, 0, {1, 0, 0});
    EXPECT_EQ(d.Prompt(), "Select offset distance <2.000000>:");
}

TEST(Offset, DistanceFromTwoPointsInXAndYOnly) {
    const struct {
        const char* name;
        bool relative;
        Point3 second;
        double expected;
    } cases[] = {
        {"absolute", false, {4, 5, 9}, 5},         // from (1, 1, 0): z is ignored
        {"relative", true, {3, 4, 7}, 5},
        {"same x and y", false, {1, 1, 8}, 1},     // 0 becomes 1
        {"zero vector", true, {0, 0, 3}, 1},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        AddLine(f, {0, 0, 0}, {10, 0, 0});
        d.Word("offset");
        Click(d, kSelLine, 0, {1, 0, 0});
        d.Point(1, 1, 0);
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 1) << c.name;
        ExpectPoint(d.Engine().m_rubberBand.anchor, 1, 1, 0);
        if (c.relative) d.Relative(c.second.x, c.second.y, c.second.z);
        else d.Point(c.second.x, c.second.y, c.second.z);
        EXPECT_EQ(d.Engine().m_offsetDistance, c.expected) << c.name;
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 0) << c.name;
        EXPECT_EQ(d.Prompt(), "Select side:") << c.name;
    }

    // Enter after a first point keeps the distance and the band until the side.
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {10, 0, 0});
    d.Word("offset");
    Click(d, kSelLine, 0, {1, 0, 0});
    d.Relative(2, 2, 0);
    d.RightButton();
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    EXPECT_EQ(d.Engine().m_offsetDistance, 1);
    d.Point(3, -1, 0);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    ExpectPoint(f.lines[1].p0, 0, -1, 0);
}

TEST(Offset, TheSideDecidesWhateverTheSignAndZeroPutsTheCopyOnTop) {
    const struct {
        double distance;
        Point3 side;
        double expectedY;
    } cases[] = {{2, {5, 3, 0}, 2}, {2, {5, -3, 0}, -2}, {-2, {5, 3, 0}, 2}, {-2, {5, -3, 0}, -2}, {0, {5, 3, 0}, 0}};
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        AddLine(f, {0, 0, 0}, {10, 0, 0});
        f.selection.AddNew() = {kSelLine, 0};
        d.Word("offset");
        d.Number(c.distance);
        d.Point(c.side.x, c.side.y, c.side.z);
        ASSERT_EQ(f.lines.GetCount(), 2u) << c.distance;
        EXPECT_EQ(f.lines[1].p0.y, c.expectedY) << c.distance << " " << c.side.y;
        EXPECT_EQ(f.lines[1].p1.y, c.expectedY) << c.distance << " " << c.side.y;
    }
}

// A line whose ends coincide in x and y has no side: refused, never NaN.
TEST(Offset, RefusesLinesWithoutADirectionInXYAndSelectionsWithoutALine) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 1, 0}, {1, 1, 5});   // vertical
    AddLine(f, {2, 2, 3}, {2, 2, 3});   // a point
    f.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    f.selection.AddNew() = {kSelLine, 0};
    d.Word("offset");
    d.Number(1);
    d.Point(5, 5, 0);
    EXPECT_EQ(d.LastLine(), "Line must be in the same Plane XY");
    EXPECT_EQ(d.Engine().m_step, 3);
    f.selection[0].index = 1;
    d.Point(5, 5, 0);
    EXPECT_EQ(d.LastLine(), "Line has no length in Plane XY");
    EXPECT_EQ(d.Engine().m_step, 3);
    f.selection[0] = {kSelTriangle, 0};
    d.Point(5, 5, 0);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"setCmdData", "**Secondary Command not found**"}));
    f.selection.Empty();
    d.Point(5, 5, 0);
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    EXPECT_EQ(f.lines.GetCount(), 2u);
    for (size_t i = 0; i < f.lines.GetCount(); ++i) EXPECT_TRUE(Finite(f.lines[i]));
    d.Esc();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
}

}  // namespace
