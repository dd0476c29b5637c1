// Generators (polygon, box, sphere, revolution, extrusion) with their counts,
// positions and normals, the refused counts, and the measures of the area command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/group.h"
#include "test_support.h"

namespace {

// Fill colour passed to the generators; sides and triangles must carry it bit for bit.
const Point3 kColour{0.5, 0.5, 1};

// Euclidean length, used to check unit normals.
double Norm(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// True when none of the four arrays a generator may fill holds anything, which is how a refused
// call is shown to leave the group untouched.
bool IsEmpty(const CadGroup& g) {
    return g.lines.IsEmpty() && g.triangles.IsEmpty() && g.snapLines.IsEmpty() && g.texts.IsEmpty();
}

TEST(GenPolygon, EightSidesOnXy) {
    CadGroup g;
    // The first corner is the centre plus the second argument, (1,0,5). Plane 2 keeps every corner
    // at z 5.
    ASSERT_TRUE(g.AddPolygon({0, 0, 5}, {1, 0, 0}, kColour, 8, 2));
    ASSERT_EQ(g.lines.GetCount(), 8u);
    ExpectPoint(g.lines[0].p0, 1, 0, 5);
    // The third corner is a quarter turn round: y comes out exactly 1, while x is a tiny nonzero
    // value rather than 0.
    const Point3& v2 = g.lines[1].p1;
    EXPECT_EQ(v2.y, 1);
    EXPECT_NE(v2.x, 0);
    EXPECT_LT(std::fabs(v2.x), 1e-15);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(g.lines[i].p0.z, 5);
        EXPECT_TRUE(SameBits(g.lines[i].p1, g.lines[(i + 1) % 8].p0)) << i;  // closed, bit for bit
        EXPECT_TRUE(SameBits(g.lines[i].color1, kColour));
    }
    // One snap line runs from the centre to the first corner, coloured (1,1,0), and snapLinesFixed
    // is set.
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPoint(g.snapLines[0].p0, 0, 0, 5);
    ExpectPoint(g.snapLines[0].p1, 1, 0, 5);
    ExpectPoint(g.snapLines[0].color0, 1, 1, 0);
    EXPECT_EQ(g.snapLines[0].isSnapLine, 1);
    EXPECT_EQ(g.snapLinesFixed, 1);
}

TEST(GenPolygon, PlaneZeroStartsAtCentrePlusRadius) {
    CadGroup g;
    // Plane 0 keeps x at the centre's 1, so the corners turn in y and z, starting from (1,3,3).
    ASSERT_TRUE(g.AddPolygon({1, 2, 3}, {0, 1, 0}, kColour, 4, 0));
    ExpectPoint(g.lines[0].p0, 1, 3, 3);
    ExpectPoint(g.snapLines[0].p1, 1, 3, 3);
    for (size_t i = 0; i < g.lines.GetCount(); ++i) EXPECT_EQ(g.lines[i].p1.x, 1);  // the normal axis
}

TEST(GenPolygon, SideCountsTable) {
    struct Case {
        double sides;
        bool accepted;
        size_t lines;
    } cases[] = {
        {2.5, true, 3},   {2, true, 2},      {3, true, 3},          {1, true, 0},
        {0, true, 0},     {-7, true, 0},     {kMaxPolygonSides, true, kMaxPolygonSides},
        {1e9, false, 0},  {NAN, false, 0},   {INFINITY, false, 0},
    };
    // 2.5 sides gives 3 lines. Counts of 1 and below are accepted with no sides but one snap line,
    // and kMaxPolygonSides is allowed. 1e9, NaN and infinity are refused without a snap line.
    for (const Case& c : cases) {
        CadGroup g;
        EXPECT_EQ(g.AddPolygon({0, 0, 0}, {1, 0, 0}, kColour, c.sides, 2), c.accepted) << c.sides;
        EXPECT_EQ(g.lines.GetCount(), c.lines) << c.sides;
        EXPECT_EQ(g.snapLines.GetCount(), c.accepted ? 1u : 0u) << c.sides;
    }
}

TEST(GenBox, TrianglesFaceOutwardsAndSnapLineReachesCentre) {
    CadGroup g;
    // Corner at the origin, sizes 1, 2 and 3 along x, y and z: 12 triangles, two per face.
    g.AddBox({0, 0, 0}, kColour, 1, 2, 3);
    ASSERT_EQ(g.triangles.GetCount(), 12u);
    ExpectPoint(g.triangles[0].normal0, 0, 0, -1);
    ExpectPoint(g.triangles[0].vertex0, 0, 2, 0);
    ExpectPoint(g.triangles[4].vertex0, 1, 2, 3);
    EXPECT_EQ(g.triangles[4].uv0.v, 1);
    for (size_t i = 0; i < 12; ++i) {
        CadTriangle t = g.triangles[i];
        const Point3 given = t.normal1;
        EXPECT_TRUE(SameBits(t.color2, kColour));
        // Recomputing the face normal from the corner order must give the stored normal bit for
        // bit.
        t.ComputeFaceNormal();
        EXPECT_TRUE(SameBits(t.normal0, given)) << "triangle " << i + 1;  // counter-clockwise from outside
    }
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPoint(g.snapLines[0].p0, 0, 0, 0);
    // The snap line runs from the corner to the box centre, (0.5, 1, 1.5).
    ExpectPoint(g.snapLines[0].p1, 0.5, 1, 1.5);
    // Surface area 2 × (2 + 6 + 3) = 22.
    EXPECT_NEAR(g.TrianglesArea(), 2 * (1 * 2 + 2 * 3 + 1 * 3), 1e-12);
}

TEST(GenSphere, DetailLevelsTable) {
    struct Case {
        int detail;
        bool accepted;
        size_t triangles;
    } cases[] = {{-3, true, 20}, {0, true, 20},   {1, true, 20},  {2, true, 80},
                 {4, true, 1280}, {kMaxSphereDetail + 1, false, 0}, {1000000000, false, 0}};
    // Detail 1 and below give 20 triangles, and each further level multiplies by four: 80 at 2,
    // 1280 at 4. A detail above kMaxSphereDetail is refused with nothing added.
    for (const Case& c : cases) {
        CadGroup g;
        EXPECT_EQ(g.AddSphere({1, 2, 3}, 2, kColour, c.detail), c.accepted) << c.detail;
        EXPECT_EQ(g.triangles.GetCount(), c.triangles) << c.detail;
        if (!c.accepted) {
            EXPECT_TRUE(IsEmpty(g));
            continue;
        }
        for (size_t i = 0; i < g.triangles.GetCount(); ++i) {
            const CadTriangle& t = g.triangles[i];
            for (int k = 0; k < 3; ++k) {
                // Every corner lies at the centre plus the radius times its direction.
                const Point3 n = t.Normal(k);
                EXPECT_NEAR(t.Vertex(k).x, 1 + 2 * n.x, 1e-12);
                EXPECT_NEAR(t.Vertex(k).y, 2 + 2 * n.y, 1e-12);
                EXPECT_NEAR(t.Vertex(k).z, 3 + 2 * n.z, 1e-12);
                EXPECT_NEAR(Norm(n), 1, 2e-4);  // rounded to four decimals at deeper levels
            }
        }
        // The snap line has zero length, both ends at the centre.
        ASSERT_EQ(g.snapLines.GetCount(), 1u);
        ExpectPoint(g.snapLines[0].p0, 1, 2, 3);
        ExpectPoint(g.snapLines[0].p1, 1, 2, 3);
    }
}

TEST(GenSphere, DetailOneKeepsUnroundedDirections) {
    CadGroup g;
    // At detail 1 the directions are not rounded, so full double values appear.
    g.AddSphere({0, 0, 0}, 1, kColour, 1);
    ExpectPoint(g.triangles[0].normal0, 0, 0.8506508083520399, 0.5257311121191336);
    ExpectPoint(g.triangles[19].normal2, -0.8506508083520399, -0.5257311121191336, 0);
}

TEST(GenSphere, SharedMidpointsAreBitIdentical) {
    CadGroup g;
    g.AddSphere({0, 0, 0}, 1, kColour, 3);
    // Every distinct corner position of a closed sphere is used by at least 5 triangles.
    size_t lonely = 0;
    // At detail 3, neighbouring triangles compute shared corners separately. A count under 5, the
    // corner itself included, means two triangles disagree on a shared point.
    for (size_t i = 0; i < g.triangles.GetCount(); ++i) {
        for (int k = 0; k < 3; ++k) {
            int uses = 0;
            for (size_t j = 0; j < g.triangles.GetCount(); ++j)
                for (int m = 0; m < 3; ++m) uses += PointEquals(g.triangles[i].Vertex(k), g.triangles[j].Vertex(m));
            if (uses < 5) ++lonely;
        }
    }
    EXPECT_EQ(lonely, 0u);
}

TEST(GenSphere, ScalesWhatTheGroupAlreadyHolds) {
    CadGroup g;
    g.AddLine(RedBlueLine({1, 0, 0}, {2, 0, 0}));
    // The existing line end at x 2 moves to 6: AddSphere multiplies what the group already holds
    // by the radius, 3.
    g.AddSphere({0, 0, 0}, 3, kColour, 1);
    ExpectPoint(g.lines[0].p1, 6, 0, 0);
}

TEST(GenRevolve, CylinderClosesWithoutSeam) {
    CadGroup g;
    int parity = 0;
    // The line is turned a full circle about the Y axis (axis 1) in 4 segments. That gives two
    // triangles per segment, and parity rises by one per quad, to 4.
    ASSERT_TRUE(g.RevolveLine(RedBlueLine({1, 0, 0}, {1, 1, 0}), {0, 0, 0}, 4, 360, parity, 1));
    ASSERT_EQ(g.triangles.GetCount(), 8u);
    EXPECT_EQ(parity, 4);
    // The last quad (odd parity) ends on the very first copy.
    const CadTriangle& last = g.triangles[6];
    ExpectPoint(last.vertex2, 1, 1, 0);
    ExpectPoint(g.triangles[7].vertex0, 1, 1, 0);
    ExpectPoint(g.triangles[7].vertex1, 1, 0, 0);
    // Corners take the colour of their line end: red for the start, blue for the end.
    ExpectPoint(g.triangles[0].color0, 1, 0, 0);
    ExpectPoint(g.triangles[0].color1, 0, 0, 1);
    // u advances a quarter per segment when there are four segments.
    EXPECT_EQ(g.triangles[0].uv2.u, 0.25);
    for (size_t i = 0; i < g.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            const Point3& n = g.triangles[i].Normal(k);
            const Point3& v = g.triangles[i].Vertex(k);
            EXPECT_NEAR(Norm(n), 1, 1e-12);
            EXPECT_NEAR(n.y, 0, 1e-12);
            // With radius 1 about Y, each normal must point straight out from the axis in x and z.
            EXPECT_NEAR(std::fabs(n.x * v.x + n.z * v.z), 1, 1e-12);  // radial
        }
}

TEST(GenRevolve, DiagonalsAlternateWithParity) {
    CadGroup even, odd;
    int p0 = 0, p1 = 1;
    // A single quarter turn at parity 0 and at parity 1. The first triangle's third corner is
    // start A (1,0,0) or end B (1,1,0) turned 90 degrees, and each counter gains one.
    even.RevolveLine(RedBlueLine({1, 0, 0}, {1, 1, 0}), {0, 0, 0}, 1, 90, p0, 1);
    odd.RevolveLine(RedBlueLine({1, 0, 0}, {1, 1, 0}), {0, 0, 0}, 1, 90, p1, 1);
    ASSERT_EQ(even.triangles.GetCount(), 2u);
    ExpectPoint(even.triangles[0].vertex2, 0, 0, -1);  // A turned by 90 degrees
    ExpectPoint(odd.triangles[0].vertex2, 0, 1, -1);   // B turned
    EXPECT_EQ(odd.triangles[1].uv2.v, 1);
    EXPECT_EQ(p0, 1);
    EXPECT_EQ(p1, 2);
}

TEST(GenRevolve, EndOnTheAxisMakesApexTriangles) {
    CadGroup g;
    int parity = 0;
    // The start lies on the axis, so each segment gives one apex triangle instead of a quad, and
    // the parity is left alone.
    ASSERT_TRUE(g.RevolveLine(RedBlueLine({0, 0, 0}, {1, 1, 0}), {0, 0, 0}, 4, 360, parity, 1));
    ASSERT_EQ(g.triangles.GetCount(), 4u);
    EXPECT_EQ(parity, 0);  // apex triangles leave the parity
    for (size_t i = 0; i < 4; ++i) {
        // The apex normal is +Y for this rising line; for the same line reversed, below, it is -Y.
        ExpectPoint(g.triangles[i].normal0, 0, 1, 0);
        ExpectPoint(g.triangles[i].vertex0, 0, 0, 0);
        EXPECT_NEAR(Norm(g.triangles[i].normal1), 1, 1e-12);
    }
    CadGroup down;
    down.RevolveLine(RedBlueLine({1, 1, 0}, {0, 0, 0}), {0, 0, 0}, 4, 360, parity, 1);
    ASSERT_EQ(down.triangles.GetCount(), 4u);
    ExpectPoint(down.triangles[0].normal0, 0, -1, 0);
    CadGroup both;
    // Both ends on the axis with 2 segments give 4 zero-area triangles, whose normals must still
    // be numbers.
    both.RevolveLine(RedBlueLine({0, 0, 0}, {0, 1, 0}), {0, 0, 0}, 2, 360, parity, 1);
    EXPECT_EQ(both.triangles.GetCount(), 4u);  // both apex triangles, zero area, no NaN
    for (size_t i = 0; i < both.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FALSE(std::isnan(both.triangles[i].Normal(k).x));
}

TEST(GenRevolve, EndLevelWithTheAxisIsRevolved) {
    // Each end is level with the Y axis in x (or with the Z axis in x) but off it.
    struct Case {
        CadLine line;
        int axis;
    } cases[] = {{RedBlueLine({0, 0, 1}, {0, 1, 1}), 1}, {RedBlueLine({0, 1, 0}, {0, 1, 1}), 2}, {RedBlueLine({1, 0, 1}, {2, 0, 1}), 0}};
    // Each end matches the axis in one coordinate but is off it in another, so these revolve as
    // ordinary quads: 4 triangles and parity 2 for 2 segments.
    for (const Case& c : cases) {
        CadGroup g;
        int parity = 0;
        ASSERT_TRUE(g.RevolveLine(c.line, {0, 0, 0}, 2, 360, parity, c.axis));
        EXPECT_EQ(g.triangles.GetCount(), 4u) << c.axis;
        EXPECT_EQ(parity, 2) << c.axis;
    }
}

TEST(GenRevolve, QuarterTurnsAreExact) {
    CadGroup g;
    int parity = 0;
    g.RevolveLine(RedBlueLine({1, 0, 0}, {1, 1, 0}), {0, 0, 0}, 2, 180, parity, 1);
    ASSERT_EQ(g.triangles.GetCount(), 4u);
    ExpectPoint(g.triangles[0].vertex2, 0, 0, -1);  // 90 degrees: (0, 1) exactly
    ExpectPoint(g.triangles[2].vertex2, -1, 1, 0);  // 180 degrees, odd parity: B turned, (-1, 0) exactly
}

TEST(GenRevolve, RefusedArgumentsTable) {
    struct Case {
        double segments, degrees;
        int axis;
    } cases[] = {{0.5, 360, 1}, {0, 360, 1}, {-4, 360, 1}, {NAN, 360, 1}, {1e9, 360, 1},
                 {kMaxRevolveSegments + 1, 360, 1}, {4, INFINITY, 1}, {4, 360, 3}, {4, 360, -1}};
    // Refused cases: segments 0.5, 0, -4, NaN, 1e9 or above kMaxRevolveSegments, infinite degrees,
    // and axes 3 or -1. Each leaves the group empty and the parity at 5, and RevolveLines leaves
    // the source lines in place.
    for (const Case& c : cases) {
        CadGroup g;
        int parity = 5;
        EXPECT_FALSE(g.RevolveLine(RedBlueLine({1, 0, 0}, {1, 1, 0}), {0, 0, 0}, c.segments, c.degrees, parity, c.axis));
        EXPECT_TRUE(IsEmpty(g));
        EXPECT_EQ(parity, 5);
        CadGroup source;
        source.AddLine(RedBlueLine({1, 0, 0}, {1, 1, 0}));
        EXPECT_FALSE(g.RevolveLines(source, {0, 0, 0}, c.segments, c.degrees, c.axis));
        EXPECT_EQ(source.lines.GetCount(), 1u);
    }
}

TEST(GenRevolve, LinesShareOneParityCounterAndAreConsumed) {
    CadGroup source, g;
    source.AddLine(RedBlueLine({1, 0, 0}, {1, 1, 0}));
    source.AddLine(RedBlueLine({1, 1, 0}, {1, 2, 0}));
    // RevolveLines takes the axis last and no parity argument; it keeps one counter across the
    // lines and empties the source.
    ASSERT_TRUE(g.RevolveLines(source, {0, 0, 0}, 1, 90, 1));
    EXPECT_EQ(source.lines.GetCount(), 0u);
    ASSERT_EQ(g.triangles.GetCount(), 4u);
    // First line: parity 0 (even), then +1 for the quad and +1 after the line: 2, even again.
    ExpectPoint(g.triangles[0].vertex2, 0, 0, -1);
    // The second line is even again, so its third corner is its start (1,1,0) turned to (0,1,-1).
    ExpectPoint(g.triangles[2].vertex2, 0, 1, -1);
}

TEST(GenRevolve, TooManyTrianglesRefusedWhole) {
    CadGroup source, g;
    for (int i = 0; i < 400; ++i) source.AddLine(RedBlueLine({1, double(i), 0}, {1, i + 1.0, 0}));
    // 400 lines at the segment limit over a full turn are refused as a whole before any triangle
    // is added, and the source keeps all 400 lines.
    EXPECT_FALSE(g.RevolveLines(source, {0, 0, 0}, kMaxRevolveSegments, 360, 1));
    EXPECT_TRUE(IsEmpty(g));
    EXPECT_EQ(source.lines.GetCount(), 400u);
}

TEST(GenExtrude, ParityTable) {
    struct Case {
        int parity;
        Point3 first[3], second[3];
    } cases[] = {
        {0, {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}, {{1, 0, 2}, {0, 0, 2}, {1, 0, 0}}},
        {1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}}, {{1, 0, 2}, {0, 0, 2}, {0, 0, 0}}},
        {-1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}}, {{1, 0, 2}, {0, 0, 2}, {0, 0, 0}}},
    };
    // The line is extruded along axis 2 by 2. Even parity gives (A, B, A+d) then (B+d, A+d, B),
    // odd gives (A, B, B+d) then (B+d, A+d, A), and -1 takes the odd layout.
    for (const Case& c : cases) {
        CadGroup g;
        g.ExtrudeLine(RedBlueLine({0, 0, 0}, {1, 0, 0}), 2, c.parity, 2);
        ASSERT_EQ(g.triangles.GetCount(), 2u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(SameBits(g.triangles[0].Vertex(k), c.first[k])) << c.parity << " " << k;
            EXPECT_TRUE(SameBits(g.triangles[1].Vertex(k), c.second[k])) << c.parity << " " << k;
        }
        // Both triangles face -Y for this line along x, extruded in z.
        ExpectPoint(g.triangles[0].normal2, 0, -1, 0);
        ExpectPoint(g.triangles[1].normal0, 0, -1, 0);
        // Each corner keeps the colour of the line end it came from.
        ExpectPoint(g.triangles[0].color1, 0, 0, 1);
        ExpectPoint(g.triangles[1].color1, 1, 0, 0);
    }
    CadGroup bad;
    // Axis 3 adds nothing.
    bad.ExtrudeLine(RedBlueLine({0, 0, 0}, {1, 0, 0}), 2, 0, 3);
    EXPECT_TRUE(bad.triangles.IsEmpty());
}

TEST(GenExtrude, LinesUseTheirIndexAsParityAndAreConsumed) {
    CadGroup source, g;
    source.AddLine(RedBlueLine({0, 0, 0}, {1, 0, 0}));
    source.AddLine(RedBlueLine({1, 0, 0}, {1, 1, 0}));
    // Each line is extruded by 1 along z, with its index as its parity.
    g.ExtrudeLines(source, 1, 2);
    EXPECT_EQ(source.lines.GetCount(), 0u);
    ASSERT_EQ(g.triangles.GetCount(), 4u);
    ExpectPoint(g.triangles[0].vertex2, 0, 0, 1);  // even
    ExpectPoint(g.triangles[2].vertex2, 1, 1, 1);  // odd
}

TEST(GenMeasure, ChainLines) {
    const Point3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    CadGroup g;
    g.AddLine(RedBlueLine(a, b));
    g.AddLine(RedBlueLine(c, d));
    g.AddLine(RedBlueLine(c, b));
    // ChainLines joins the lines into one chain and returns their count. c–b is reversed to b–c
    // and moved second, so the chain runs a, b, c, d.
    EXPECT_EQ(g.ChainLines(), 3);
    ExpectPoint(g.lines[1].p0, 1, 0, 0);
    ExpectPoint(g.lines[1].p1, 1, 1, 0);
    ExpectPoint(g.lines[1].color0, 0, 0, 1);  // reversed with its colours
    ExpectPoint(g.lines[2].p1, 0, 1, 0);

    CadGroup apart;
    apart.AddLine(RedBlueLine(a, b));
    apart.AddLine(RedBlueLine(c, d));
    // Lines that cannot be joined give -1; an empty group gives 0.
    EXPECT_EQ(apart.ChainLines(), -1);
    CadGroup none;
    EXPECT_EQ(none.ChainLines(), 0);
}

TEST(GenMeasure, ClockwiseSquareAreaTurnsTheChain) {
    CadGroup g;
    const Point3 p[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};  // clockwise from +Z
    for (int i = 0; i < 4; ++i) g.AddLine(RedBlueLine(p[i], p[(i + 1) % 4]));
    ASSERT_EQ(g.ChainLines(), 4);
    // The clockwise square still gives area 1, and the call reverses the chain to
    // counter-clockwise.
    EXPECT_EQ(g.PolygonArea(), 1);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameBits(g.lines[i].p1, g.lines[(i + 1) % 4].p0)) << i;
    EXPECT_EQ(g.PolygonArea(), 1);  // now counter-clockwise: unchanged
    ExpectPoint(g.lines[0].p1, 0, 0, 0);  // line 0 stays first, now running the other way
    ExpectPoint(g.lines[1].p1, 1, 0, 0);
    EXPECT_EQ(g.Perimeter(), 4);

    CadGroup two;
    two.AddLine(RedBlueLine(p[0], p[1]));
    two.AddLine(RedBlueLine(p[1], p[0]));
    // Two lines over the same edge enclose no area.
    EXPECT_EQ(two.PolygonArea(), 0);
}

TEST(GenMeasure, PerimeterAndTriangleAreaEdgeCases) {
    CadGroup g;
    g.AddLine(RedBlueLine({0, 0, 0}, {0, 0, 5}));
    g.AddLine(RedBlueLine({0, 0, 0}, {3, 4, 9}));
    EXPECT_EQ(g.Perimeter(), 5);
    CadTriangle flat;
    flat.vertex0 = {0, 0, 0};
    flat.vertex1 = {0.1, 0.1, 0.1};
    flat.vertex2 = {0.3, 0.3, 0.3};  // collinear: Heron's product may round below 0
    g.AddTriangle(flat);
    CadTriangle same;
    // A default triangle has all three corners equal.
    g.AddTriangle(same);
    // Both degenerate triangles add 0, not a negative value or NaN.
    EXPECT_EQ(g.TrianglesArea(), 0);
    CadTriangle half;
    half.vertex1 = {1, 0, 0};
    half.vertex2 = {0, 1, 0};
    g.AddTriangle(half);
    // A right triangle with legs of 1 adds 0.5.
    EXPECT_NEAR(g.TrianglesArea(), 0.5, 1e-15);
}

}  // namespace
