// Plane slicing: the plane of three points, the cut codes of lines and
// triangles with their interpolated corners, the remainder triangle, group
// slices, and an oblique cut of a cube checked against clipped face polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/group.h"
#include "model/slice.h"
#include "test_support.h"

namespace {

// Points with z < 0 are kept. In the line table an end exactly at z = 0 counts as kept, while a
// line lying wholly in the plane is removed.
const PlaneEquation kZ{0, 0, 1, 0};  // removes z >= 0

// Colours run from black at p0 to white at p1, so the grey level at a moved end equals its
// parameter along the line. For example, (0,0,3) to (0,0,-1) meets z = 0 at t = 3/4, which gives
// grey 0.75.
CadLine Line(Point3 a, Point3 b) {
    CadLine l;
    l.p0 = a;
    l.p1 = b;
    l.color0 = {0, 0, 0};
    l.color1 = {1, 1, 1};
    return l;
}

// GetPlane returns 1 and writes a unit normal by the right-hand rule, with d = -n·a. For example,
// (0,0,2), (3,0,2), (0,3,2) cross to (0,0,9), which gives (0,0,1) and d = -2. It returns 0 for
// collinear, coincident or non-finite corners.
TEST(SlicePlane, ThroughThreePointsTable) {
    struct Case {
        Point3 a, b, c;
        int result;
        PlaneEquation plane;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, {0, 0, 1, 0}},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1, {0, 0, -1, 0}},
        {{0, 0, 2}, {3, 0, 2}, {0, 3, 2}, 1, {0, 0, 1, -2}},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0, {}},
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0, {}},
        {{NAN, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, {}},
        {{INFINITY, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        // The plane is filled with 9s first, so a call that returns 0 but still writes the plane
        // is caught.
        PlaneEquation p{9, 9, 9, 9};
        EXPECT_EQ(Tri(c.a, c.b, c.c).GetPlane(p), c.result);
        if (c.result == 0) {
            EXPECT_EQ(p.a, 9);  // untouched
            continue;
        }
        EXPECT_DOUBLE_EQ(p.a, c.plane.a);
        EXPECT_DOUBLE_EQ(p.b, c.plane.b);
        EXPECT_DOUBLE_EQ(p.c, c.plane.c);
        EXPECT_DOUBLE_EQ(p.d, c.plane.d);
    }
}

// Codes: 1 means p0 was cut back to the plane, 2 means p1 was, -1 means the line is removed, and 0
// means it is kept unchanged. Only the moved end's point and colour change.
TEST(SliceLine, CutCodesTable) {
    struct Case {
        Point3 p0, p1;
        int result;
        Point3 newP0, newP1;
        double colour;  // grey level at the moved end
    } cases[] = {
        {{0, 0, -1}, {0, 0, 1}, 2, {0, 0, -1}, {0, 0, 0}, 0.5},
        {{0, 0, 3}, {0, 0, -1}, 1, {0, 0, 0}, {0, 0, -1}, 0.75},
        {{0, 0, 0}, {1, 0, 0}, -1, {}, {}, 0},   // in the plane
        {{0, 0, 1}, {1, 0, 2}, -1, {}, {}, 0},   // above
        {{0, 0, 0}, {0, 0, -1}, 0, {0, 0, 0}, {0, 0, -1}, 0},  // one end on the plane: kept whole
        {{0, 0, -2}, {0, 0, -1}, 0, {0, 0, -2}, {0, 0, -1}, 0},
        {{0, 0, NAN}, {0, 0, -1}, 0, {0, 0, NAN}, {0, 0, -1}, 0},
    };
    for (const Case& c : cases) {
        CadLine l = Line(c.p0, c.p1);
        EXPECT_EQ(l.ClipByPlane(kZ), c.result);
        // The colour is interpolated to grey, so checking one channel is enough; the end that
        // stays keeps its colour bit for bit.
        if (c.result == 1) {
            ExpectPointUlps(l.p0, c.newP0.x, c.newP0.y, c.newP0.z);
            EXPECT_DOUBLE_EQ(l.color0.x, c.colour);
            ExpectPointUlps(l.color1, 1, 1, 1);
        }
        if (c.result == 2) {
            ExpectPointUlps(l.p1, c.newP1.x, c.newP1.y, c.newP1.z);
            EXPECT_DOUBLE_EQ(l.color1.y, c.colour);
            ExpectPointUlps(l.color0, 0, 0, 0);
        }
    }
}

// Corner 0 is below and the other two are above, so code 1 keeps corner 0. Each cut falls halfway
// along its edge (z from -1 to 1), so the colour, uv and normal there are the midpoints. The
// values output returns the plane value at each corner, here -1, 1, 1.
TEST(SliceTriangle, ShrinkToOneCorner) {
    CadTriangle t = Tri({0, 0, -1}, {1, 0, 1}, {0, 1, 1});
    t.color0 = {0, 0, 0};
    t.uv1 = {1, 1};
    t.normal0 = {0, 0, 1};
    t.normal1 = {1, 0, 0};
    CadTriangle spare;
    Point3 values;
    EXPECT_EQ(t.ClipByPlane(values, kZ, spare), 1);
    ExpectPointUlps(values, -1, 1, 1);
    ExpectPointUlps(t.vertex0, 0, 0, -1);
    ExpectPointUlps(t.vertex1, 0.5, 0, 0);
    ExpectPointUlps(t.vertex2, 0, 0.5, 0);
    ExpectPointUlps(t.color1, 0.5, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(t.uv1.u, 0.5);
    ExpectPointUlps(t.normal1, std::sqrt(0.5), 0, std::sqrt(0.5));  // interpolated, then normalised
}

// The code is the index of the one corner below the plane plus one. The other two corners already
// lie on the plane, so no position or colour moves.
TEST(SliceTriangle, SingleCornerCodesTable) {
    // The kept corner rotates through the slots; corners on the plane stay put.
    struct Case {
        Point3 a, b, c;
        int code;
    } cases[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 1},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 2},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 3},
    };
    for (const Case& c : cases) {
        CadTriangle t = Tri(c.a, c.b, c.c);
        // Each normal is (0,3,4), of length 5, so a normalised normal reads (0,0.6,0.8) and one
        // left as it was reads (0,3,4).
        for (int k = 0; k < 3; ++k) t.Normal(k) = {0, 3, 4};  // not unit length, as imports may leave them
        const CadTriangle before = t;
        CadTriangle spare;
        Point3 values;
        EXPECT_EQ(t.ClipByPlane(values, kZ, spare), c.code);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(SameBits(t.Vertex(k), before.Vertex(k)));
            EXPECT_TRUE(SameBits(t.Color(k), before.Color(k)));
            // A moved corner's normal is normalised even when it moves onto itself.
            if (k == c.code - 1)
                EXPECT_TRUE(SameBits(t.Normal(k), {0, 3, 4}));
            else
                ExpectPointUlps(t.Normal(k), 0, 0.6, 0.8);
        }
    }
}

// Code 13 keeps corners 0 and 2, leaving a quadrilateral. The triangle keeps one half of it, with
// corner 1 moved to the cut on edge 1–2 at (0.5,0.5,0). The spare triangle holds the old corner 1
// for the remainder.
TEST(SliceTriangle, QuadrilateralAndRemainder) {
    CadTriangle t = Tri({0, 0, -1}, {1, 0, 1}, {0, 1, -1});
    t.textureIndex = 4;
    CadTriangle spare;
    Point3 values;
    ASSERT_EQ(t.ClipByPlane(values, kZ, spare), 13);
    ExpectPointUlps(t.vertex0, 0, 0, -1);
    ExpectPointUlps(t.vertex1, 0.5, 0.5, 0);
    ExpectPointUlps(t.vertex2, 0, 1, -1);
    ExpectPointUlps(spare.vertex1, 1, 0, 1);
    CadTriangle rest;
    // The remainder needs the values, plane, spare, clipped triangle and code from that same
    // ClipByPlane call. It is built from corner 0, the cut on edge 0–1 at (0.5,0,0) and the cut on
    // edge 1–2, and it takes on the texture index.
    rest.FromClipRemainder(values, kZ, spare, t, 13);
    ExpectPointUlps(rest.vertex0, 0, 0, -1);
    ExpectPointUlps(rest.vertex1, 0.5, 0, 0);
    ExpectPointUlps(rest.vertex2, 0.5, 0.5, 0);
    EXPECT_EQ(rest.textureIndex, 4);
}

// For each two-corner code, both pieces keep the original's facing (cosine above 0.99) and lie
// wholly on the kept side.
TEST(SliceTriangle, QuadCodesFaceTheSameWay) {
    struct Case {
        Point3 a, b, c;
        int code;
    } cases[] = {
        {{0, 0, -1}, {1, 0, -1}, {0, 1, 1}, 12},
        {{0, 0, -1}, {1, 0, 1}, {0, 1, -1}, 13},
        {{0, 0, 1}, {1, 0, -1}, {0, 1, -1}, 23},
    };
    for (const Case& c : cases) {
        CadTriangle t = Tri(c.a, c.b, c.c);
        CadTriangle before = t;
        before.ComputeFaceNormal();
        CadTriangle spare;
        Point3 values;
        ASSERT_EQ(t.ClipByPlane(values, kZ, spare), c.code);
        CadTriangle rest;
        rest.FromClipRemainder(values, kZ, spare, t, c.code);
        for (CadTriangle* piece : {&t, &rest}) {
            CadTriangle n = *piece;
            n.ComputeFaceNormal();
            EXPECT_GT(n.normal0.x * before.normal0.x + n.normal0.y * before.normal0.y +
                          n.normal0.z * before.normal0.z,
                      0.99)
                << c.code;
            for (int k = 0; k < 3; ++k) EXPECT_LE(piece->Vertex(k).z, 0) << c.code;
        }
    }
}

// A corner up to 1e-6 above the plane counts as on it, giving code 0 with nothing moved; at 2e-6
// it is cut (code 12). A triangle touching the plane at one corner and otherwise above it is
// removed (-1).
TEST(SliceTriangle, ThresholdTable) {
    struct Case {
        double third;
        int code;
    } cases[] = {{0.0000005, 0}, {0.000001, 0}, {0.000002, 12}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        CadTriangle t = Tri({0, 0, -1}, {1, 0, -1}, {0, 1, c.third});
        CadTriangle spare;
        Point3 values;
        EXPECT_EQ(t.ClipByPlane(values, kZ, spare), c.code) << c.third;
    }
    CadTriangle above = Tri({0, 0, 0}, {1, 0, 1}, {0, 1, 2});
    CadTriangle spare;
    Point3 values;
    EXPECT_EQ(above.ClipByPlane(values, kZ, spare), -1);
}

// Normals (0,0,1) and (0,0,-1) averaged at t = 0.5 cancel. The zero vector must come back, not a
// normalised NaN.
TEST(SliceTriangle, OppositeNormalsCrossedHalfwayStayFinite) {
    CadTriangle t = Tri({0, 0, -1}, {1, 0, 1}, {0, 1, 1});
    t.normal0 = {0, 0, 1};
    t.normal1 = {0, 0, -1};
    CadTriangle spare;
    Point3 values;
    ASSERT_EQ(t.ClipByPlane(values, kZ, spare), 1);
    ExpectPointUlps(t.normal1, 0, 0, 0);
}

// With a code other than the two-corner ones, FromClipRemainder copies only the texture index, and
// the triangle's corners stay at (5,5,5).
TEST(SliceTriangle, RemainderOfOtherCodesOnlyTakesTexture) {
    CadTriangle k = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    k.textureIndex = 6;
    CadTriangle rest = Tri({5, 5, 5}, {5, 5, 5}, {5, 5, 5});
    rest.FromClipRemainder({-1, -1, -1}, kZ, CadTriangle(), k, 1);
    EXPECT_EQ(rest.textureIndex, 6);
    ExpectPointUlps(rest.vertex0, 5, 5, 5);
}

// A group of texts alone returns -1 and keeps its text. A group whose triangles all lie above the
// plane also returns -1, with every triangle dropped.
TEST(SliceGroup, OutcomesTable) {
    CadGroup onlyTexts;
    onlyTexts.texts.AddNew();
    EXPECT_EQ(onlyTexts.Slice(kZ), -1);
    EXPECT_EQ(onlyTexts.texts.GetCount(), 1u);

    CadGroup allAbove;
    allAbove.AddTriangle(Tri({0, 0, 1}, {1, 0, 1}, {0, 1, 1}));
    allAbove.AddTriangle(Tri({0, 0, 2}, {1, 0, 2}, {0, 1, 2}));
    EXPECT_EQ(allAbove.Slice(kZ), -1);
    EXPECT_EQ(allAbove.triangles.GetCount(), 0u);

    CadGroup lostMarker;
    lostMarker.AddLine(Line({0, 0, 1}, {0, 0, -3}));
    // The base point at z = 5 is on the removed side. After the cut, the group holds one new
    // computed snap line starting at the kept end (0,0,-3), and snapLinesFixed is 0.
    lostMarker.SetBasePoint({0, 0, 5});
    EXPECT_EQ(lostMarker.Slice(kZ), 1);
    ASSERT_EQ(lostMarker.snapLines.GetCount(), 1u);  // a new computed marker
    ExpectPointUlps(lostMarker.snapLines[0].p0, 0, 0, -3);
    EXPECT_EQ(lostMarker.snapLinesFixed, 0);
}

// The cut triangle stays in its slot and removed ones drop out, so the unchanged triangle moves up
// to index 1. The remainder is appended last and is not cut a second time.
TEST(SliceGroup, RemaindersAreAppendedAndNotCutAgain) {
    CadGroup g;
    g.AddTriangle(Tri({0, 0, -1}, {1, 0, 1}, {0, 1, -1}));  // 13
    g.AddTriangle(Tri({0, 0, 1}, {1, 0, 1}, {0, 1, 1}));    // removed
    g.AddTriangle(Tri({0, 0, -1}, {1, 0, -1}, {0, 1, -1})); // unchanged
    EXPECT_EQ(g.Slice(kZ), 1);
    ASSERT_EQ(g.triangles.GetCount(), 3u);
    ExpectPointUlps(g.triangles[0].vertex1, 0.5, 0.5, 0);
    ExpectPointUlps(g.triangles[1].vertex0, 0, 0, -1);
    ExpectPointUlps(g.triangles[2].vertex1, 0.5, 0, 0);  // the remainder, at the end
    EXPECT_EQ(g.snapLines.GetCount(), 1u);
}

// Area of a planar polygon (Newell's vector).
double PolygonArea3(const std::vector<Point3>& poly) {
    // Newell's sum gives a vector whose length is twice the polygon's area, whatever plane the
    // polygon lies in.
    Point3 n;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point3& p = poly[i];
        const Point3& q = poly[(i + 1) % poly.size()];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}

// Sutherland-Hodgman against the kept half-space, as an independent reference.
std::vector<Point3> ClipPolygon(const std::vector<Point3>& poly, const PlaneEquation& pl) {
    std::vector<Point3> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point3& p = poly[i];
        const Point3& q = poly[(i + 1) % poly.size()];
        const double vp = pl.ValueAt(p), vq = pl.ValueAt(q);
        // A vertex with value 0 counts as removed here; a crossing point is added wherever the
        // sign of the value changes.
        if (vp < 0) out.push_back(p);
        if ((vp < 0) != (vq < 0)) {
            // This is the parameter where the value reaches zero. For example, vp = -1 and vq = 3
            // give t = 0.25.
            const double t = vp / (vp - vq);
            out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)});
        }
    }
    return out;
}

TEST(SliceGroup, ObliqueCutOfCubeTilesTheKeptSurface) {
    const double s = 1 / std::sqrt(3.0);
    // s makes (1,1,1) a unit normal, so the first two planes are x+y+z = 1.3 and x+y+z = 0.4; the
    // other two normals are already unit length.
    const PlaneEquation planes[] = {
        {s, s, s, -1.3 * s}, {s, s, s, -0.4 * s}, {0.6, 0, 0.8, -0.5}, {-0.48, 0.6, 0.64, -0.1}};
    // The six unit-cube faces as squares.
    const std::vector<std::vector<Point3>> faces = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
    };
    for (const PlaneEquation& plane : planes) {
        double expected = 0;
        for (const auto& f : faces) {
            const auto kept = ClipPolygon(f, plane);
            // A face clipped to fewer than three points lies wholly on the removed side and adds
            // no area.
            if (kept.size() >= 3) expected += PolygonArea3(kept);
        }
        CadGroup cube;
        cube.AddBox({0, 0, 0}, {1, 1, 1}, 1, 1, 1);
        ASSERT_EQ(cube.Slice(plane), 1);
        double area = 0;
        for (size_t i = 0; i < cube.triangles.GetCount(); ++i) {
            const CadTriangle& t = cube.triangles[i];
            // The 1e-6 allows for rounding at the cut corners.
            for (int k = 0; k < 3; ++k) EXPECT_LE(plane.ValueAt(t.Vertex(k)), 1e-6);
            CadTriangle n = t;
            n.ComputeFaceNormal();
            // Every piece faces like the box face it came from (or is degenerate).
            const double dot = n.normal0.x * t.normal0.x + n.normal0.y * t.normal0.y + n.normal0.z * t.normal0.z;
            EXPECT_TRUE(dot > 0.999 || (n.normal0.x == 0 && n.normal0.y == 0 && n.normal0.z == 0));
            // Half the length of the edge cross product gives each triangle's area. The summed
            // area is checked to 1e-12 against the reference, and TrianglesArea to a looser 1e-9.
            area += 0.5 * std::sqrt([&] {
                const Point3 a{t.vertex1.x - t.vertex0.x, t.vertex1.y - t.vertex0.y, t.vertex1.z - t.vertex0.z};
                const Point3 b{t.vertex2.x - t.vertex0.x, t.vertex2.y - t.vertex0.y, t.vertex2.z - t.vertex0.z};
                const Point3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
                return c.x * c.x + c.y * c.y + c.z * c.z;
            }());
        }
        EXPECT_NEAR(area, expected, 1e-12);
        EXPECT_NEAR(cube.TrianglesArea(), expected, 1e-9);
        // The cube's surface is 6, so a kept area between 0.1 and 5.9 shows that each plane both
        // removes and keeps something.
        EXPECT_GT(expected, 0.1);  // every plane really cuts the cube
        EXPECT_LT(expected, 5.9);
    }
}

}  // namespace
