// The processor-side pick: what lands in the box, how near it is, which of
// two records at one depth wins, which triangles are culled, how many
// feedback values the records take, and which boxes a walk may pass over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/screen_pick.h"

namespace {

// A view in which a model point (x, y, z) lands at window (x, y) with depth z,
// in a viewport of 100 x 100 pixels.
constexpr double kPlain[16] = {0.02, 0, 0, 0, 0, 0.02, 0, 0, 0, 0, 2, 0, -1, -1, -1, 1};
constexpr int kViewport[4] = {0, 0, 100, 100};

// The pick of a 7 x 7 box around (50, 50).
ScreenPick Box(bool cull = true, size_t capacity = 8192) {
    return ScreenPick(kPlain, kViewport, 50, 50, 7, 7, cull, capacity);
}

void SendLine(ScreenPick& pick, uint32_t id, Point3 a, Point3 b) {
    pick.Begin(SinkBatch::kLines);
    pick.Color(PickIdColour(id));
    pick.Vertex(a);
    pick.Vertex(b);
    pick.End();
}

void SendTriangle(ScreenPick& pick, uint32_t id, Point3 a, Point3 b, Point3 c) {
    pick.Begin(SinkBatch::kTriangles);
    pick.Color(PickIdColour(id));
    pick.Vertex(a);
    pick.Vertex(b);
    pick.Vertex(c);
    pick.End();
}

TEST(ScreenPick, IdColoursComeBackAsTheirIds) {
    for (uint32_t id : {0u, 1u, 255u, 256u, 65535u, 65536u, 16777215u, 16777216u, 40000000u})
        EXPECT_EQ(PickIdOf(PickIdColour(id)), id) << id;
}

// A segment's nearest point inside the box: its own end, or where the box cuts it.
TEST(ScreenPick, LinesAreClippedToTheBoxAndTheDepthRange) {
    struct Case {
        const char* what;
        Point3 a, b;
        bool found;
        double depth;
    } cases[] = {
        {"inside", {49, 49, 0.4}, {51, 51, 0.6}, true, 0.4},
        {"across, nearer end outside", {0, 50, 0.1}, {100, 50, 0.9}, true, 0.1 + 0.8 * 46.5 / 100},
        {"touching the box's edge", {53.5, 0, 0.5}, {53.5, 100, 0.5}, true, 0.5},
        {"beside it", {54, 0, 0.5}, {54, 100, 0.5}, false, 0},
        {"a point inside", {50, 50, 0.3}, {50, 50, 0.3}, true, 0.3},
        {"seen end-on", {50, 50, 0.7}, {50, 50, 0.2}, true, 0.2},
        {"nearer than the near plane", {50, 50, -0.5}, {50, 50, 0.5}, true, 0},
        {"beyond the far plane", {50, 50, 1.5}, {50, 50, 2.5}, false, 0},
    };
    for (const Case& k : cases) {
        ScreenPick pick = Box();
        SendLine(pick, 7, k.a, k.b);
        EXPECT_EQ(pick.Found(), k.found) << k.what;
        if (!k.found) continue;
        EXPECT_NEAR(pick.Depth(), k.depth, 1e-6) << k.what;
        EXPECT_EQ(pick.Id(), 7u) << k.what;
        EXPECT_FALSE(pick.FromTriangle()) << k.what;
        EXPECT_EQ(pick.Values(), ScreenPick::kLineValues) << k.what;
    }
}

// Counter-clockwise as seen is the front; culling leaves out the back and
// what is seen edge-on, and keeping back faces keeps both. A triangle larger
// than the box comes back clipped, its nearest point a corner of the box.
TEST(ScreenPick, TrianglesAreCulledClippedAndCountedAsMesaReturnsThem) {
    struct Case {
        const char* what;
        Point3 a, b, c;
        bool cull, found;
        double depth;
        size_t values;
    } cases[] = {
        {"front, inside", {49, 49, 0.5}, {51, 49, 0.5}, {50, 51, 0.5}, true, true, 0.5, 23},
        {"back, culled", {49, 49, 0.5}, {50, 51, 0.5}, {51, 49, 0.5}, true, false, 0, 0},
        {"back, kept", {49, 49, 0.5}, {50, 51, 0.5}, {51, 49, 0.5}, false, true, 0.5, 23},
        {"edge-on, culled", {40, 50, 0.5}, {60, 50, 0.5}, {50, 50, 0.4}, true, false, 0, 0},
        // Covers the box: clipped to its square, two records; depth falls with x.
        {"covering, tilted", {0, 0, 0.9}, {200, 0, 0.1}, {0, 200, 0.9}, true, true, 0.9 - 0.8 * 53.5 / 200, 46},
        // Its corner cut off by the box's corner: a pentagon, three records.
        {"cut corner", {0, 0, 0.5}, {102, 0, 0.5}, {0, 102, 0.5}, true, true, 0.5, 69},
        {"outside", {0, 0, 0.5}, {10, 0, 0.5}, {0, 10, 0.5}, false, false, 0, 0},
    };
    for (const Case& k : cases) {
        ScreenPick pick = Box(k.cull);
        SendTriangle(pick, 3, k.a, k.b, k.c);
        EXPECT_EQ(pick.Found(), k.found) << k.what;
        EXPECT_EQ(pick.Values(), k.values) << k.what;
        if (!k.found) continue;
        EXPECT_NEAR(pick.Depth(), k.depth, 1e-6) << k.what;
        EXPECT_TRUE(pick.FromTriangle()) << k.what;
    }
}

// A view in which a model point (x, y, z) lands at window (x, y) with depth
// z, exactly, in a viewport of 128 x 128 pixels; its pick box is 7 x 7
// around (64, 64), from 60.5 to 67.5 on both axes.
constexpr double kExact[16] = {1.0 / 64, 0, 0, 0, 0, 1.0 / 64, 0, 0, 0, 0, 2, 0, -1, -1, -1, 1};
constexpr int kExactViewport[4] = {0, 0, 128, 128};

// A triangle that touches the box at a corner or along an edge covers none
// of it: a plain click leaves it out, as OpenGL's feedback pass with back
// faces culled hands back nothing of it; with back faces kept that pass
// hands back the part of no area it leaves, and it is picked, whichever way
// it is wound. One that reaches a quarter pixel in is picked either way.
TEST(ScreenPick, TrianglesTouchingTheBoxOnlyArePickedWithBackFacesKept) {
    struct Case {
        const char* what;
        Point3 a, b, c;
        bool covers;
    } cases[] = {
        {"a corner on the box's top right corner", {67.5, 67.5, 0.5}, {80, 67.5, 0.5}, {67.5, 80, 0.5}, false},
        {"an edge along the box's right side", {67.5, 50, 0.5}, {80, 64, 0.5}, {67.5, 80, 0.5}, false},
        {"a corner on the box's side", {67.5, 64, 0.5}, {80, 60, 0.5}, {80, 68, 0.5}, false},
        {"a corner on the box's corner, from below", {60.5, 60.5, 0.5}, {60.5, 40, 0.5}, {70, 40, 0.5}, false},
        {"an edge along the left side", {60.5, 50, 0.5}, {60.5, 80, 0.5}, {48, 64, 0.5}, false},
        {"an edge along the bottom side", {50, 60.5, 0.5}, {64, 48, 0.5}, {80, 60.5, 0.5}, false},
        {"an edge along the top side", {50, 67.5, 0.5}, {80, 67.5, 0.5}, {64, 80, 0.5}, false},
        {"an edge along part of the top side", {62, 67.5, 0.3}, {66, 67.5, 0.7}, {64, 70, 0.5}, false},
        {"a corner on the top left corner", {60.5, 67.5, 0.5}, {60.5, 80, 0.5}, {48, 67.5, 0.5}, false},
        {"a corner on the bottom left corner", {60.5, 60.5, 0.5}, {48, 60.5, 0.5}, {60.5, 48, 0.5}, false},
        {"a corner on the bottom right corner", {67.5, 60.5, 0.5}, {67.5, 48, 0.5}, {80, 60.5, 0.5}, false},
        {"a corner on the box's corner, pointing at it", {67.5, 67.5, 0.5}, {80, 75, 0.5}, {75, 80, 0.5}, false},
        {"a corner a quarter pixel in", {67.25, 67.25, 0.5}, {80, 67.25, 0.5}, {67.25, 80, 0.5}, true},
        {"an edge a quarter pixel in", {67.25, 50, 0.5}, {80, 64, 0.5}, {67.25, 80, 0.5}, true},
    };
    for (const Case& k : cases)
        for (bool cull : {true, false})
            for (bool reversed : {false, true}) {
                ScreenPick pick(kExact, kExactViewport, 64, 64, 7, 7, cull, 8192);
                if (reversed) SendTriangle(pick, 5, k.a, k.c, k.b);
                else SendTriangle(pick, 5, k.a, k.b, k.c);
                // Each case is listed counter-clockwise: wound back, it is a back face.
                const bool found = cull ? k.covers && !reversed : true;
                SCOPED_TRACE(testing::Message() << k.what << (cull ? "" : ", back faces kept")
                                                << (reversed ? ", wound back" : ""));
                EXPECT_EQ(pick.Found(), found);
                EXPECT_EQ(pick.Values() > 0, found);
                if (found) {
                    EXPECT_TRUE(pick.FromTriangle());
                    EXPECT_EQ(pick.Id(), 5u);
                    // Its nearest corner lies on the box.
                    EXPECT_NEAR(pick.Depth(), std::min({k.a.z, k.b.z, k.c.z}), 1e-6);
                }
            }
}

// The view "right" sets up: turned by -90 degrees about y and then about x,
// the turns' cosines left at -4.37e-8 as single precision leaves them (not
// 0), so that model (x, y, z) is seen at eye (y, z, x). Model y and z are
// scaled by k pixels per unit about (y, z) = (3, 1), which lands at window
// (50, 50); depth falls as x grows.
void RightView(double k, double m[16]) {
    const double c = static_cast<double>(std::cos(static_cast<float>(-1.5707963267948966)));
    const double rowX[3] = {c, 1, -c}, rowY[3] = {0, c, 1}, rowZ[3] = {1, -c, c * c};
    for (int j = 0; j < 3; ++j) {
        m[4 * j + 0] = k / 50 * rowX[j];
        m[4 * j + 1] = k / 50 * rowY[j];
        m[4 * j + 2] = -0.02 * rowZ[j];
        m[4 * j + 3] = 0;
    }
    m[12] = -k / 50 * 3;
    m[13] = -k / 50 * 1;
    m[14] = 0;
    m[15] = 1;
}

// A triangle whose corners lie on one line, or whose window area is 0 but
// for the rounding of the view's matrices, is seen as a line: neither way it
// is wound is picked with back faces culled; with them kept it is picked
// where its line crosses the box. Thin but real triangles seen nearly
// edge-on keep their front and back, down to a hundredth of a pixel across,
// and so does one a few pixels across far from the origin, where single
// precision's grid is more than a pixel wide.
TEST(ScreenPick, TrianglesWithNoAreaInTheWindowAreSeenAsLines) {
    double right[16];
    RightView(10, right);
    constexpr double kCentred[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};  // [-1, 1] over the window
    // 20 pixels a unit about (1e6, 1e6), which lands at (50, 50).
    constexpr double kFar[16] = {0.4, 0, 0, 0, 0, 0.4, 0, 0, 0, 0, -1, 0, -0.4e6, -0.4e6, 0, 1};
    struct Case {
        const char* what;
        const double* m;
        Point3 a, b, c;
        bool front;  // has a front, wound counter-clockwise as listed
    } cases[] = {
        {"edge-on in the right view", right, {2, 2, 1}, {6, 2, 1}, {2, 6, 1}, false},
        {"edge-on in the right view, turned", right, {2, -2, 1}, {6, 2, 1}, {2, 6, 1}, false},
        {"a tenth of a pixel across, in the right view", right, {2, -2, 1}, {6, 2, 1}, {2, 6, 1.01}, true},
        {"a hundredth of a pixel across, in the right view", right, {2, -2, 1}, {6, 2, 1}, {2, 6, 1.001}, true},
        {"corners on one line", kExact, {54, 62, 0.6}, {64, 64, 0.5}, {74, 66, 0.4}, false},
        {"corners on one line, single precision off it", kCentred, {-0.5, -0.3, 0.1}, {0.1, 0.1, 0.1},
         {0.4, 0.3, 0.1}, false},
        {"two corners at one point", kExact, {54, 62, 0.6}, {54, 62, 0.6}, {74, 66, 0.4}, false},
        {"two and a half pixels across, far from the origin", kFar, {1e6 - 2, 1e6, 0}, {1e6 + 2, 1e6, 0},
         {1e6 + 1, 1e6 + 0.125, 0}, true},
        {"corners on one line, far from the origin", kFar, {1e6 - 2, 1e6 - 0.1, 0}, {1e6 + 0.3, 1e6, 0},
         {1e6 + 2.6, 1e6 + 0.1, 0}, false},
    };
    for (const Case& k : cases) {
        const bool exact = k.m == kExact;
        const int* viewport = exact ? kExactViewport : kViewport;
        const double at = exact ? 64 : 50;
        for (bool reversed : {false, true}) {
            const char* wound = reversed ? ", wound back" : "";
            auto send = [&](ScreenPick& pick) {
                if (reversed) SendTriangle(pick, 9, k.a, k.c, k.b);
                else SendTriangle(pick, 9, k.a, k.b, k.c);
            };
            ScreenPick culled(k.m, viewport, at, at, 7, 7, true, 8192);
            send(culled);
            EXPECT_EQ(culled.Found(), k.front && !reversed) << k.what << wound;
            ScreenPick kept(k.m, viewport, at, at, 7, 7, false, 8192);
            send(kept);
            EXPECT_TRUE(kept.Found()) << k.what << wound;
            EXPECT_TRUE(kept.FromTriangle()) << k.what << wound;
            // Nowhere near its line, kept back faces find nothing.
            ScreenPick away(k.m, viewport, at, at + 8, 7, 7, false, 8192);
            send(away);
            EXPECT_FALSE(away.Found()) << k.what << wound;
        }
    }
    // The nearest point of a line of corners is where the box cuts it.
    ScreenPick kept(kExact, kExactViewport, 64, 64, 7, 7, false, 8192);
    SendTriangle(kept, 9, {54, 62, 0.6}, {64, 64, 0.5}, {74, 66, 0.4});
    EXPECT_NEAR(kept.Depth(), 0.5 - 0.1 * 3.5 / 10, 1e-6);
}

// Far from the origin, in a view of 400 pixels a unit about (1e6, 1e6),
// single precision's step of 0.0625 is 25 pixels: a point is picked where its
// rounded coordinates land, not where it would land unrounded (12 pixels
// from there at 0.03 off the grid).
TEST(ScreenPick, LinesAndTrianglesArePickedWhereTheirRoundedCornersLand) {
    constexpr double kCoarse[16] = {8, 0, 0, 0, 0, 8, 0, 0, 0, 0, -1, 0, -8e6, -8e6, 0, 1};
    const double o = 1e6;
    auto line = [&](double atY, double lineY) {
        ScreenPick pick(kCoarse, kViewport, 50, atY, 7, 7, true, 8192);
        SendLine(pick, 2, {o - 1, lineY, 0}, {o + 1, lineY, 0});
        return pick.Found();
    };
    // Rounded down to the window's row 50, and up to row 75.
    EXPECT_TRUE(line(50, o + 0.03));
    EXPECT_FALSE(line(62, o + 0.03));
    EXPECT_TRUE(line(75, o + 0.035));
    EXPECT_FALSE(line(64, o + 0.035));
    // Drawn from row 50 up to 75 at its tip, where unrounded it would run
    // from row 62 up to 86.
    for (bool cull : {true, false}) {
        auto triangle = [&](double atY) {
            ScreenPick pick(kCoarse, kViewport, 50, atY, 7, 7, cull, 8192);
            SendTriangle(pick, 3, {o - 1, o + 0.03, 0}, {o + 1, o + 0.03, 0}, {o, o + 0.09, 0});
            return pick.Found();
        };
        EXPECT_TRUE(triangle(52)) << cull;
        EXPECT_FALSE(triangle(90)) << cull;
    }
}

// A triangle is drawn with its corners rounded to single precision: one
// whose middle corner lies a little off the line of the other two, but on it
// once rounded, is drawn as that line. A plain click never picks it,
// whichever way it is wound; with back faces kept it is picked where the
// line crosses the box, and not beside it. Near the origin and far from it,
// along the axes and aslant, in whatever build the test runs.
TEST(ScreenPick, TrianglesOnOneLineOnceRoundedAreSeenAsThatLine) {
    constexpr double kFar[16] = {0.4, 0, 0, 0, 0, 0.4, 0, 0, 0, 0, -1, 0, -0.4e6, -0.4e6, 0, 1};
    struct View {
        const char* what;
        const double* m;
        const int* viewport;
        Point3 centre;  // lands at the window point (at, at)
        double at;
        double offsets[3];  // the middle corner's, within half single precision's step there
    } views[] = {
        {"near the origin", kExact, kExactViewport, {64, 64, 0.5}, 64, {4e-12, 4e-9, 4e-7}},
        {"far from the origin", kFar, kViewport, {1e6, 1e6, 0}, 50, {4e-9, 4e-7, 0.02}},
    };
    // From the first corner to the last, through the window's centre.
    const Point3 chords[] = {{4, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, -2, 0}, {2, 4, 0}};
    for (const View& view : views)
        for (const Point3& chord : chords)
            for (double off : view.offsets) {
                const Point3& m = view.centre;
                const Point3 a{m.x - chord.x / 2, m.y - chord.y / 2, m.z}, c{m.x + chord.x / 2, m.y + chord.y / 2, m.z};
                const double length = std::hypot(chord.x, chord.y);
                const Point3 normal{-chord.y / length, chord.x / length, 0};
                const Point3 b{m.x + off * normal.x, m.y + off * normal.y, m.z};
                ASSERT_NE(Cross(Sub(b, a), Sub(c, a)).z, 0.0);  // off the line as sent
                for (bool reversed : {false, true}) {
                    SCOPED_TRACE(testing::Message() << view.what << ", chord " << chord.x << "," << chord.y << ", "
                                                    << off << " off" << (reversed ? ", wound back" : ""));
                    auto send = [&](ScreenPick& pick) {
                        if (reversed) SendTriangle(pick, 9, a, c, b);
                        else SendTriangle(pick, 9, a, b, c);
                    };
                    ScreenPick plain(view.m, view.viewport, view.at, view.at, 7, 7, true, 8192);
                    send(plain);
                    EXPECT_FALSE(plain.Found());
                    ScreenPick kept(view.m, view.viewport, view.at, view.at, 7, 7, false, 8192);
                    send(kept);
                    EXPECT_TRUE(kept.Found());
                    EXPECT_TRUE(kept.FromTriangle());
                    EXPECT_NEAR(kept.Depth(), 0.5, 1e-6);
                    // Eight pixels beside the line.
                    ScreenPick beside(view.m, view.viewport, view.at + 8 * normal.x, view.at + 8 * normal.y, 7, 7,
                                      false, 8192);
                    send(beside);
                    EXPECT_FALSE(beside.Found());
                }
            }
}

// A face tilted from edge-on by less than 2^-20 rad (9.5e-7) has no front
// within the rounding of the view's matrices: a plain click leaves it out
// either way it is wound, and Shift picks it. One tilted more keeps its
// front. The view is exact: model (x, y) lands at window (64 + x, 64 + y),
// at depth z.
TEST(ScreenPick, FacesTiltedLessThanTheMatricesRoundingFromEdgeOnHaveNoFront) {
    constexpr double kAtOrigin[16] = {1.0 / 64, 0, 0, 0, 0, 1.0 / 64, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
    for (double tilt : {1e-7, 3e-7, 9e-7, 1.1e-6, 3e-6, 1e-4}) {
        // From (-10, 0, 0.3) to (10, 0, 0.3) and up to (0, h, 0.7): a plane
        // through the x axis, turned by the tilt from the line of sight.
        const double h = 0.4 * std::tan(tilt);
        const Point3 a{-10, 0, 0.3}, b{10, 0, 0.3}, c{0, h, 0.7};
        const bool front = tilt > std::ldexp(1.0, -20);
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tilted " << tilt << (reversed ? ", wound back" : ""));
            ScreenPick plain(kAtOrigin, kExactViewport, 64, 64, 7, 7, true, 8192);
            if (reversed) SendTriangle(plain, 4, a, c, b);
            else SendTriangle(plain, 4, a, b, c);
            EXPECT_EQ(plain.Found(), front && !reversed);
            ScreenPick kept(kAtOrigin, kExactViewport, 64, 64, 7, 7, false, 8192);
            if (reversed) SendTriangle(kept, 4, a, c, b);
            else SendTriangle(kept, 4, a, b, c);
            EXPECT_TRUE(kept.Found());
        }
    }
}

// The record whose nearest point is nearest wins; of two at one depth, the
// later one.
TEST(ScreenPick, NearestRecordWinsAndTheLaterOneAtOneDepth) {
    ScreenPick pick = Box();
    SendLine(pick, 1, {40, 50, 0.5}, {60, 50, 0.5});
    SendTriangle(pick, 2, {40, 40, 0.5}, {60, 40, 0.5}, {50, 60, 0.5});
    EXPECT_EQ(pick.Id(), 2u);
    EXPECT_TRUE(pick.FromTriangle());
    SendLine(pick, 3, {40, 50, 0.6}, {60, 50, 0.6});
    EXPECT_EQ(pick.Id(), 2u);
    SendLine(pick, 4, {40, 50, 0.6}, {60, 50, 0.45});
    EXPECT_EQ(pick.Id(), 4u);
    EXPECT_FALSE(pick.FromTriangle());
}

// Records past the buffer's capacity overflow it; the first one past it decides.
TEST(ScreenPick, RecordsBeyondTheBufferOverflow) {
    ScreenPick pick = Box(true, 3 * ScreenPick::kLineValues);
    for (uint32_t i = 0; i < 3; ++i) SendLine(pick, i, {40, 50, 0.5}, {60, 50, 0.5});
    EXPECT_FALSE(pick.Overflowed());
    SendLine(pick, 3, {40, 60, 0.5}, {60, 60, 0.5});  // outside: takes nothing
    EXPECT_FALSE(pick.Overflowed());
    SendLine(pick, 4, {40, 50, 0.5}, {60, 50, 0.5});
    EXPECT_TRUE(pick.Overflowed());
    EXPECT_TRUE(pick.Misses({49, 49, 0.5}, {51, 51, 0.5}));  // nothing more counts
}

// A walk may pass over a box only when nothing in it can reach the pick box.
TEST(ScreenPick, BoxesWhollyOutsideAreMissed) {
    const ScreenPick pick = Box();
    struct Case {
        Point3 low, high;
        bool missed;
    } cases[] = {
        {{49, 49, 0.5}, {51, 51, 0.5}, false},   // inside
        {{0, 0, 0.5}, {100, 100, 0.5}, false},   // around it
        {{53.4, 0, 0.5}, {60, 100, 0.5}, false}, // reaching in
        {{53.6, 0, 0.5}, {60, 100, 0.5}, true},  // beside it
        {{0, 0, 0.5}, {100, 46.4, 0.5}, true},   // below it
        {{49, 49, 1.1}, {51, 51, 2}, true},      // beyond the far plane
        {{49, 49, -2}, {51, 51, -0.1}, true},    // nearer than the near plane
    };
    for (const Case& k : cases) EXPECT_EQ(pick.Misses(k.low, k.high), k.missed) << k.low.x << " " << k.high.y;
}

// The filter closes its batch and asks for a new limit once that many
// primitives went on; a limit not above the count drops the rest; the call
// before the first primitive comes once after each TakePassed.
TEST(ScreenPick, BoxFilterStopsAtItsLimitAndTellsTheFirstPrimitive) {
    struct Counting final : VertexSink {
        int begins = 0, ends = 0, vertices = 0;
        void Begin(SinkBatch) override { ++begins; }
        void End() override { ++ends; }
        void BindTexture(uint32_t) override {}
        void TexCoord(float, float) override {}
        void Normal(const Point3&) override {}
        void Color(const Point3&) override {}
        void Vertex(const Point3&) override { ++vertices; }
    } gl;
    const PickBox box(kPlain, kViewport, 50, 50, 7, 7);
    PickBoxFilter filter(gl, box);
    int firsts = 0;
    std::vector<size_t> asked;
    filter.BeforeFirstPassed([&] { ++firsts; });
    filter.AtLimit([&](size_t passed) {
        asked.push_back(passed);
        EXPECT_EQ(gl.begins, gl.ends);  // read back with no batch open
        return passed < 3 ? passed + 2 : passed;
    });
    auto lines = [&](int count) {
        filter.Begin(SinkBatch::kLines);
        for (int i = 0; i < count; ++i) {
            filter.Vertex({30, 50, 0.5});  // away from the box: never counted
            filter.Vertex({31, 50, 0.5});
            filter.Vertex({48, 50, 0.5});
            filter.Vertex({52, 50, 0.5});
        }
        filter.End();
    };
    filter.Limit(1);
    lines(10);
    EXPECT_EQ(asked, (std::vector<size_t>{1, 3}));
    EXPECT_TRUE(filter.Full());
    EXPECT_EQ(gl.vertices, 6);
    EXPECT_EQ(gl.begins, 2);
    EXPECT_EQ(gl.begins, gl.ends);
    EXPECT_EQ(filter.TakePassed(), 3u);
    EXPECT_EQ(firsts, 1);
    filter.Limit(SIZE_MAX);
    EXPECT_FALSE(filter.Full());
    lines(2);
    EXPECT_EQ(filter.TakePassed(), 2u);
    EXPECT_EQ(firsts, 2);
}

// Texts as a pick's walk reads them: a box (or none) and, when drawn, one
// line across the box.
struct BoxedText {
    struct Strokes {
        Point3 low, high;
        bool bounded = true;
        bool Bounds(Point3& l, Point3& h) const {
            l = low;
            h = high;
            return bounded;
        }
        void PrefetchHead() const {}
        void PrefetchBounds() const {}
    } strokes;
};
struct BoxedTexts {
    std::vector<BoxedText> texts;
    size_t GetCount() const { return texts.size(); }
    const BoxedText& operator[](size_t i) const { return texts[i]; }
};

class NullSink final : public VertexSink {
public:
    void Begin(SinkBatch) override {}
    void End() override {}
    void BindTexture(uint32_t) override {}
    void TexCoord(float, float) override {}
    void Normal(const Point3&) override {}
    void Color(const Point3&) override {}
    void Vertex(const Point3&) override {}
};

// The texts the depth walk draws (through the pick box filter), told what a
// feedback walk that overflowed learnt, or not told.
std::vector<size_t> DepthWalk(const BoxedTexts& texts, TextBoxMemo* memo) {
    const PickBox box(kPlain, kViewport, 50, 50, 7, 7);
    NullSink gl;
    PickBoxFilter filter(gl, box);
    std::vector<size_t> drawn;
    filter.Begin(SinkBatch::kLines);
    WalkTextsForPick(texts, filter, memo, [&](size_t i, const BoxedText&) { drawn.push_back(i); });
    filter.End();
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

TEST(ScreenPick, DepthWalkToldWhatTheFeedbackWalkLearntDrawsWhatAWholeWalkDraws) {
    BoxedTexts texts;
    for (int i = 0; i < 300; ++i) {
        BoxedText t;
        const double x = i % 3 == 0 ? 50 : i % 3 == 1 ? 54.2 : 30;  // in the box, within a pixel of it, away
        t.strokes.low = {x - 0.5, 49.5, 0.5};
        t.strokes.high = {x + 0.5, 50.5, 0.5};
        t.strokes.bounded = i % 17 != 0;
        texts.texts.push_back(t);
    }
    const std::vector<size_t> whole = DepthWalk(texts, nullptr);
    for (size_t capacity : {size_t{100}, size_t{1000}, size_t{100000}}) {
        ScreenPick pick = Box(true, capacity);
        TextBoxMemo memo(PickBox(kPlain, kViewport, 50, 50, 7, 7));
        pick.Begin(SinkBatch::kLines);
        WalkTextsForPick(texts, pick, &memo, [&pick](size_t, const BoxedText&) {
            pick.Vertex({48, 50, 0.5});
            pick.Vertex({52, 50, 0.5});
        });
        pick.End();
        EXPECT_EQ(pick.Overflowed(), capacity < 100000);
        memo.Replay();
        EXPECT_EQ(DepthWalk(texts, &memo), whole) << capacity;
        // A run of another count than the one recorded: nothing is recalled.
        memo.Replay();
        BoxedTexts other;
        other.texts.assign(texts.texts.begin() + 4, texts.texts.end());
        EXPECT_EQ(DepthWalk(other, &memo), DepthWalk(other, nullptr)) << capacity;
    }
}

}  // namespace
