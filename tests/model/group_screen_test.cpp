// Screen queries on a group: the grip box test, end-point snap on snap lines
// and the window rectangle of what the group shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "model/group.h"
#include "model/screen.h"
#include "test_support.h"

namespace {

// A 256 x 128 viewport whose matrix maps model x, y straight to window pixels
// (y upwards), exactly in binary; smaller z is nearer.
const int kViewport[4] = {0, 0, 256, 128};
// Read in column order as OpenGL stores it, the matrix gives x/128 - 1 and y/64 - 1, and the 256 x
// 128 viewport turns these back into x and y. Every factor is a power of two, so model and window
// coordinates match exactly.
const double kM[16] = {1.0 / 128, 0, 0, 0, 0, 1.0 / 64, 0, 0, 0, 0, 1.0 / 128, 0, -1, -1, 0, 1};

// Window depth that kM gives to model z, for a depth range of 0 to 1. For example z = -64 gives
// (-0.5 + 1) / 2 = 0.25.
double Depth(double z) { return (z / 128 + 1) / 2; }

// Mouse y of a window y (the mouse counts downwards).
int MouseY(double windowY) { return static_cast<int>(128 - windowY); }

// Appends a snap line from a to b to the group's snapLines, flagged with isSnapLine.
void AddSnap(CadGroup& g, Point3 a, Point3 b) {
    CadLine& l = g.snapLines.AddNew();
    l.p0 = a;
    l.p1 = b;
    l.isSnapLine = 1;
}

// (30, 40, -64) lands on window (30, 40) at depth 0.25. A viewport origin of (10, 20) shifts the
// window point by that amount, to (40, 60).
TEST(GroupScreen, WindowMappingOfTheTestMatrix) {
    const WindowPoint w = ProjectToWindow(kM, kViewport, {30, 40, -64});
    EXPECT_EQ(w.x, 30);
    EXPECT_EQ(w.y, 40);
    EXPECT_EQ(w.depth, 0.25);
    const int shifted[4] = {10, 20, 256, 128};
    const WindowPoint v = ProjectToWindow(kM, shifted, {30, 40, 0});
    EXPECT_EQ(v.x, 40);
    EXPECT_EQ(v.y, 60);
}

// end is both ends of the single snap line; bestDepth is the depth passed in as the best so far;
// hit says whether the end must be taken.
struct BoxCase {
    const char* what;
    Point3 end;
    double bestDepth;
    bool hit;
};

// A point exactly 4 pixels off on either axis is outside the box. An end at z = 0 has depth 0.5,
// so it loses to a best of 0.5 and wins only if nearer, as z = -2 is.
TEST(GroupScreen, PickSnapPointInBoxIsStrictOnBothAxesAndDepth) {
    // Mouse over window (50, 50), half sizes 4 x 4.
    const std::vector<BoxCase> cases = {
        {"centre", {50, 50, 0}, 1.0, true},
        {"just inside", {53.9, 46.1, 0}, 1.0, true},
        {"exactly half width right", {54, 50, 0}, 1.0, false},
        {"exactly half width left", {46, 50, 0}, 1.0, false},
        {"exactly half height up", {50, 54, 0}, 1.0, false},
        {"exactly half height down", {50, 46, 0}, 1.0, false},
        {"same depth as the best", {50, 50, 0}, 0.5, false},
        {"nearer than the best", {50, 50, -2}, 0.5, true},
    };
    for (const BoxCase& c : cases) {
        CadGroup g;
        AddSnap(g, c.end, c.end);
        double best = c.bestDepth;
        // The result is preset to (-7, -7, -7) with flag 0, so a miss can be seen to leave both,
        // and best, untouched.
        FlaggedPoint result{{-7, -7, -7}, 0};
        g.PickSnapPointInBox(50, MouseY(50), 4, 4, best, result, kViewport, kM);
        EXPECT_EQ(result.flag, c.hit ? 1 : 0) << c.what;
        if (c.hit) {
            ExpectPoint(result.p, c.end.x, c.end.y, c.end.z);
            // A hit lowers best to the depth of the end taken, which later calls then have to
            // beat.
            EXPECT_EQ(best, Depth(c.end.z)) << c.what;
        } else {
            ExpectPoint(result.p, -7, -7, -7);
            EXPECT_EQ(best, c.bestDepth) << c.what;
        }
    }
}

TEST(GroupScreen, PickSnapPointInBoxKeepsTheFirstAtEqualDepthAndTakesANearerOne) {
    CadGroup g;
    AddSnap(g, {50, 50, 0}, {51, 50, 0});  // same depth: p0 stays
    // 1.0 is the far end of the depth range, so any end in the box at depth below it is taken.
    double best = 1.0;
    FlaggedPoint result;
    g.PickSnapPointInBox(50, MouseY(50), 4, 4, best, result, kViewport, kM);
    ExpectPoint(result.p, 50, 50, 0);

    CadGroup nearer;
    AddSnap(nearer, {52, 51, 0}, {49, 49, -10});  // competes with the first group's result
    // best carries over as 0.5 from the first group. p0 is in the box at that same depth, so only
    // p1, at depth Depth(-10) below 0.5, replaces the result.
    nearer.PickSnapPointInBox(50, MouseY(50), 4, 4, best, result, kViewport, kM);
    ExpectPoint(result.p, 49, 49, -10);
    EXPECT_EQ(best, Depth(-10));
}

// A display mask of 0 hides nothing from snap picking.
TEST(GroupScreen, PickSnapPointInBoxIgnoresTheDisplayMask) {
    CadGroup g;
    g.displayMask = 0;
    AddSnap(g, {50, 50, 0}, {50, 50, 0});
    double best = 1.0;
    FlaggedPoint result;
    g.PickSnapPointInBox(50, MouseY(50), 4, 4, best, result, kViewport, kM);
    EXPECT_EQ(result.flag, 1);
}

// A single point serves both queries. The grip box from (21, 29) holds it, and the nearest-end
// query finds it even from (150, 90), far outside any box.
TEST(GroupScreen, ZeroLengthSnapLineIsBothGripAndEndSnap) {
    CadGroup g;
    AddSnap(g, {20, 30, 0}, {20, 30, 0});
    double best = 1.0;
    FlaggedPoint grip, snap;
    g.PickSnapPointInBox(21, MouseY(29), 4, 4, best, grip, kViewport, kM);
    g.NearestSnapPoint(150, MouseY(90), snap, kViewport, kM);
    EXPECT_EQ(grip.flag, 1);
    ExpectPoint(grip.p, 20, 30, 0);
    EXPECT_EQ(snap.flag, 1);
    ExpectPoint(snap.p, 20, 30, 0);
}

// Ordinary lines are never snap candidates, so with no snap lines the result keeps flag 0 and (1,
// 2, 3).
TEST(GroupScreen, NoSnapLinesLeavesTheSnapResultAsItWas) {
    CadGroup g;
    CadLine& l = g.lines.AddNew();
    l.p1 = {10, 10, 0};
    FlaggedPoint result{{1, 2, 3}, 0};
    g.NearestSnapPoint(0, MouseY(0), result, kViewport, kM);
    EXPECT_EQ(result.flag, 0);
    ExpectPoint(result.p, 1, 2, 3);
}

// Each pair is p0 and p1 of one snap line, added in order; expected is the end that must be
// returned.
struct SnapCase {
    const char* what;
    std::vector<std::pair<Point3, Point3>> snapLines;
    Point3 expected;
};

TEST(GroupScreen, NearestSnapPointTakesTheNearestEndFirstOnTies) {
    // Mouse over window (50, 50); z never counts.
    const std::vector<SnapCase> cases = {
        {"nearer end of the second line", {{{0, 0, 0}, {100, 0, 0}}, {{40, 50, 0}, {70, 50, 0}}}, {40, 50, 0}},
        {"p1 of the first line beats its p0", {{{0, 0, 0}, {49, 50, 9}}}, {49, 50, 9}},
        {"ends equally near: p0", {{{40, 50, 0}, {60, 50, 0}}}, {40, 50, 0}},
        {"lines equally near: the first", {{{40, 50, 0}, {0, 0, 0}}, {{60, 50, 0}, {0, 0, 0}}}, {40, 50, 0}},
        {"depth plays no part", {{{45, 50, 99}, {52, 50, -99}}}, {52, 50, -99}},
    };
    // Distance is measured in the window plane only. In the last case (52, 50) is 2 pixels off and
    // (45, 50) is 5, whatever their z. On ties the earlier end or line is kept.
    for (const SnapCase& c : cases) {
        CadGroup g;
        for (const auto& [a, b] : c.snapLines) AddSnap(g, a, b);
        FlaggedPoint result;
        g.NearestSnapPoint(50, MouseY(50), result, kViewport, kM);
        EXPECT_EQ(result.flag, 1) << c.what;
        ExpectPoint(result.p, c.expected.x, c.expected.y, c.expected.z);
    }
}

// A group with a line, a triangle and a text whose strokes reach beyond its box edges.
CadGroup Mixed() {
    CadGroup g;
    CadLine& l = g.lines.AddNew();
    l.p0 = {10, 10, 0};
    l.p1 = {20, 15, 0};
    CadTriangle& t = g.triangles.AddNew();
    t.vertex0 = {-5, 0, 0};
    t.vertex1 = {0, 30, 0};
    t.vertex2 = {2, 2, 0};
    CadText& text = g.texts.AddNew();
    text.topEdge.p0 = {40, 8, 0};
    text.topEdge.p1 = {60, 8, 0};
    text.bottomEdge.p0 = {40, 4, 0};
    text.bottomEdge.p1 = {60, 4, 0};
    CadLine& stroke = text.strokes.AddNew();
    stroke.p0 = {35, -40, 0};
    stroke.p1 = {90, 70, 0};
    AddSnap(g, {-100, -100, 0}, {150, 90, 0});  // never measured
    return g;
}

// found is what ScreenBounds returns; lo and hi are the expected window corners, with -1 meaning
// left as preset.
struct BoundsCase {
    int mask;
    int found;
    double lo[2], hi[2];
};

// For lines with texts the box is the union: x from the line's 10 to the text's 60, y from the
// text's 4 to the line's 15. kShowExtra alone, or no mask, shows nothing measurable, so 0 comes
// back and lo and hi stay -1.
TEST(GroupScreen, ScreenBoundsMeasureWhatTheMaskShows) {
    const CadGroup base = Mixed();
    const BoundsCase cases[] = {
        {kShowLines, 1, {10, 10}, {20, 15}},
        {kShowTriangles, 1, {-5, 0}, {2, 30}},
        {kShowTexts, 1, {40, 4}, {60, 8}},  // the box edges, not the strokes
        {kShowLines | kShowTexts, 1, {10, 4}, {60, 15}},
        {kShowAll, 1, {-5, 0}, {60, 30}},
        {kShowExtra, 0, {-1, -1}, {-1, -1}},
        {0, 0, {-1, -1}, {-1, -1}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.mask);
        CadGroup g = base;
        g.displayMask = c.mask;
        // The outputs are preset so a return of 0 can be checked to leave them alone.
        double lo[2] = {-1, -1}, hi[2] = {-1, -1};
        EXPECT_EQ(g.ScreenBounds(lo, hi, kM, kViewport), c.found);
        EXPECT_DOUBLE_EQ(lo[0], c.lo[0]);
        EXPECT_DOUBLE_EQ(lo[1], c.lo[1]);
        EXPECT_DOUBLE_EQ(hi[0], c.hi[0]);
        EXPECT_DOUBLE_EQ(hi[1], c.hi[1]);
    }
}

// Snap lines never count toward the bounds, so a group holding only them returns 0 and the preset
// 7s stay.
TEST(GroupScreen, SnapLinesAloneHaveNoBounds) {
    CadGroup g;
    AddSnap(g, {1, 1, 0}, {5, 5, 0});
    double lo[2] = {7, 7}, hi[2] = {7, 7};
    EXPECT_EQ(g.ScreenBounds(lo, hi, kM, kViewport), 0);
    EXPECT_EQ(lo[0], 7);
    EXPECT_EQ(hi[1], 7);
}

// Adding or subtracting these mouse positions and half sizes as int would overflow. The call must
// still finish with no hit on the snap end at the origin.
TEST(GroupScreen, ExtremeMousePositionsDoNotOverflow) {
    CadGroup g;
    AddSnap(g, {0, 0, 0}, {0, 0, 0});
    double best = 1.0;
    FlaggedPoint result;
    g.PickSnapPointInBox(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, best, result, kViewport, kM);
    EXPECT_EQ(result.flag, 0);
}

}  // namespace
