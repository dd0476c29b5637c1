// Mean normals (fast form against the direct procedure, bit for bit), face
// normals, and the texture-coordinate and per-point edits of a group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "model/group.h"
#include "model/group_normals.h"
#include "test_support.h"

namespace {

// Builds a triangle from three corners with the same normal n at all three; colours, uvs and other
// fields keep what a new CadTriangle holds.
CadTriangle Tri(Point3 a, Point3 b, Point3 c, Point3 n) {
    CadTriangle t;
    t.vertex0 = a;
    t.vertex1 = b;
    t.vertex2 = c;
    t.normal0 = t.normal1 = t.normal2 = n;
    return t;
}

// The two triangles meet at (0, 0, 0) and (0, 1, 0). Their corners there get (0, 0, 1) + (1, 0, 0)
// scaled to unit length, which is (h, 0, h). A corner at a position no other corner has is only
// scaled to unit length.
TEST(GroupMeanNormals, SharedEdgeAveragesOnlyThere) {
    CadGroup g;
    g.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    g.triangles[0].normal1 = {0, 0, 3};  // unshared, only normalised
    g.AddTriangle(Tri({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}));
    g.MeanNormals();
    // h = sqrt(0.5) is each component of the unit vector halfway between +X and +Z.
    const double h = std::sqrt(0.5);
    // These are the four corners on the shared positions: corners 0 and 2 of the first triangle
    // and corners 0 and 1 of the second.
    for (const Point3* n : {&g.triangles[0].normal0, &g.triangles[0].normal2, &g.triangles[1].normal0,
                            &g.triangles[1].normal1}) {
        EXPECT_NEAR(n->x, h, 1e-15);
        EXPECT_EQ(n->y, 0);
        EXPECT_NEAR(n->z, h, 1e-15);
    }
    EXPECT_TRUE(SameBits(g.triangles[0].normal1, {0, 0, 1}));  // unshared: normalised only
    // Corner 2 of the second triangle, at (0, 0, -1), shares its position with nothing, and its
    // normal is already unit length, so its bits do not change.
    EXPECT_TRUE(SameBits(g.triangles[1].normal2, {1, 0, 0}));
}

// Each case sets the first triangle's corner 0 at (0, 0, 0) against the second triangle's corner 0
// at some position. It checks the normal that corner 0 of the first triangle ends with. Case 1:
// -0.0 equals 0.0, so (0, 0, 4) + (0, 3, 0) = (0, 3, 4) over 5 gives (0, 0.6, 0.8). Case 3:
// normals whose sum is zero stay as they were, without being scaled.
TEST(GroupMeanNormals, EdgeCasesOfPositionsAndSums) {
    struct Case {
        const char* what;
        Point3 firstNormal;   // normal of the first triangle's corner 0 at (0, 0, 0)
        Point3 secondCorner;  // position of the second triangle's corner 0
        Point3 secondNormal;
        Point3 expectFirst;   // corner 0 of the first triangle afterwards
    } cases[] = {
        {"negative zero is the same position", {0, 0, 4}, {-0.0, 0, -0.0}, {0, 3, 0}, {0, 0.6, 0.8}},
        {"nearby is not the same position", {0, 0, 3}, {1e-300, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"cancelling normals keep their own", {0, 1.5, 2}, {0, 0, 0}, {0, -1.5, -2}, {0, 1.5, 2}},
        {"NaN never matches", {0, 0, 3}, {NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        CadGroup g;
        g.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.firstNormal));
        g.AddTriangle(Tri(c.secondCorner, {5, 5, 5}, {6, 6, 6}, c.secondNormal));
        // The copy is taken before either procedure runs, so the fast and the direct procedure
        // start from the same input.
        CadGroup reference = g;
        g.MeanNormals();
        MeanNormalsPairwise(reference);
        const Point3& n = g.triangles[0].normal0;
        EXPECT_NEAR(n.x, c.expectFirst.x, 1e-15) << c.what;
        EXPECT_NEAR(n.y, c.expectFirst.y, 1e-15) << c.what;
        EXPECT_NEAR(n.z, c.expectFirst.z, 1e-15) << c.what;
        // All six corners, including those at the NaN position, must come out free of NaN and
        // equal to the direct result bit for bit.
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k) {
                const Point3& got = g.triangles[t].Normal(k);
                EXPECT_FALSE(std::isnan(got.x) || std::isnan(got.y) || std::isnan(got.z)) << c.what;
                EXPECT_TRUE(SameBits(got, reference.triangles[t].Normal(k))) << c.what;
            }
    }
}

// Meshes whose corners come from a small pool of positions (so most corners are
// shared, some as -0.0 against 0.0, a few NaN) with random normals, some of
// which cancel out exactly.
CadGroup RandomMesh(std::mt19937& rng, int triangles, int poolSize) {
    // pick needs poolSize >= 1; the caller passes 2 to 31.
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> pick(0, poolSize - 1);
    std::vector<Point3> pool(static_cast<size_t>(poolSize));
    // x and y are rounded to whole numbers in -3..3 and z is 0 or 1, so even distinct pool entries
    // often land on the same position.
    for (Point3& p : pool) p = {std::round(unit(rng) * 3), std::round(unit(rng) * 3), unit(rng) > 0 ? 0.0 : 1.0};
    CadGroup g;
    for (int i = 0; i < triangles; ++i) {
        CadTriangle& t = g.triangles.AddNew();
        for (int k = 0; k < 3; ++k) {
            Point3 p = pool[static_cast<size_t>(pick(rng))];
            // About half the zero x values become -0.0, so shared positions also have to match
            // across signed zeros.
            if (p.x == 0 && unit(rng) > 0) p.x = -0.0;
            // unit > 0.98 holds about once in 100 draws, so a few corners get a NaN y and must
            // match no other corner.
            if (unit(rng) > 0.98) p.y = NAN;
            t.Vertex(k) = p;
            t.Normal(k) = {unit(rng), unit(rng), unit(rng)};
            // About one corner in 20 (unit > 0.9) gets a zero normal.
            if (unit(rng) > 0.9) t.Normal(k) = {0, 0, 0};
        }
    }
    return g;
}

// The fixed seed makes every run build the same 40 meshes. They grow from 1 to 274 triangles, on
// pools of 2 to 31 positions. ASSERT stops at the first corner that differs and names its round,
// triangle and corner.
TEST(GroupMeanNormals, FastMatchesPairwiseBitForBit) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 40; ++round) {
        CadGroup fast = RandomMesh(rng, 1 + round * 7, 2 + round % 30);
        CadGroup direct = fast;
        fast.MeanNormals();
        MeanNormalsPairwise(direct);
        for (size_t i = 0; i < fast.triangles.GetCount(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(SameBits(fast.triangles[i].Normal(k), direct.triangles[i].Normal(k)))
                    << "round " << round << " triangle " << i << " corner " << k;
    }
}

// A list of triangles (as a selection gives them) is smoothed like a group
// holding copies of them in list order: a triangle listed twice counts twice.
TEST(MeanNormalsOfList, MatchesAGroupOfTheListedCopies) {
    // All three triangles have a corner at (0, 0, 0), but the third is never listed, so it must
    // neither change nor add its (1, 0, 0) to the others.
    CadGroup owner;
    owner.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    owner.AddTriangle(Tri({0, 0, 0}, {0, -1, 0}, {0, 0, 7}, {0, 1, 0}));
    owner.AddTriangle(Tri({0, 0, 0}, {2, 2, 2}, {3, 3, 3}, {1, 0, 0}));  // not listed
    CadGroup copies;
    // The reference group holds copies in list order 0, 1, 0, so triangle 0 is present twice,
    // exactly as in the list given to MeanNormalsOf.
    for (size_t i : {0, 1, 0}) copies.AddTriangle(owner.triangles[i]);
    MeanNormalsPairwise(copies);
    MeanNormalsOf({&owner.triangles[0], &owner.triangles[1], &owner.triangles[0]});
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(SameBits(owner.triangles[0].Normal(k), copies.triangles[0].Normal(k))) << k;
        EXPECT_TRUE(SameBits(owner.triangles[1].Normal(k), copies.triangles[1].Normal(k))) << k;
        EXPECT_TRUE(SameBits(owner.triangles[2].Normal(k), {1, 0, 0})) << k;
    }
    // At (0, 0, 0) the listed normals sum to 2 × (0, 0, 1) + (0, 1, 0) = (0, 1, 2), whose length
    // is sqrt(5). Getting y = 1/sqrt(5) and z = 2/sqrt(5) shows that the duplicate entry counted
    // twice.
    const double s = 1 / std::sqrt(5.0);
    EXPECT_NEAR(owner.triangles[0].normal0.y, s, 1e-15);
    EXPECT_NEAR(owner.triangles[0].normal0.z, 2 * s, 1e-15);
    // An empty list is only required not to fail; nothing is checked after it.
    MeanNormalsOf({});  // nothing listed, nothing to do
}

// The group has no triangles, so MeanNormals has nothing to smooth and must leave the line in
// place.
TEST(GroupMeanNormals, LeavesLinesAndTextsAlone) {
    CadGroup g;
    CadLine l;
    l.SetP0(0, 0, 0);
    g.AddLine(l);
    g.MeanNormals();  // no triangles: nothing to do, nothing to break
    EXPECT_EQ(g.lines.GetCount(), 1u);
}

// The first triangle's edges (2, 0, 0) and (0, 2, 0) give the cross product (0, 0, 4), stored as
// (0, 0, 1) at every corner over the (5, 5, 5) set before. The second triangle has all its corners
// at one point, so it gets a zero normal rather than NaN.
TEST(GroupFaceNormals, EveryTriangleGetsItsOwn) {
    CadGroup g;
    g.AddTriangle(Tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}));
    g.AddTriangle(Tri({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {5, 5, 5}));
    g.ComputeFaceNormals();
    EXPECT_TRUE(SameBits(g.triangles[0].normal2, {0, 0, 1}));
    EXPECT_TRUE(SameBits(g.triangles[1].normal0, {0, 0, 0}));
}

// Each case puts one normal at one corner and (1, 0, 0) at the other two. Scale 2 doubles both
// coordinates. Per the table, v runs from 0 at -Z through 0.5 to 1 at +Z. u goes around as -Y 0,
// +X 0.25, +Y 0.5, -X 0.75, and a zero normal gives the centre (0.5, 0.5).
TEST(GroupTexture, SpherifyCornersTable) {
    struct Case {
        Point3 normal;
        int corner;
        double u, v;  // before the seam step, which the other corners keep quiet
    } cases[] = {
        {{0, 0, 1}, 0, 0.5, 1},   {{0, 0, -1}, 1, 0.5, 0}, {{1, 0, 0}, 1, 0.25, 0.5},
        {{0, 1, 0}, 2, 0.5, 0.5}, {{-1, 0, 0}, 1, 0.75, 0.5}, {{0, 0, 0}, 0, 0.5, 0.5},
        {{0, -1, 0}, 1, 0, 0.5},
    };
    for (const Case& c : cases) {
        CadGroup g;
        CadTriangle t = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0});
        t.Normal(c.corner) = c.normal;
        g.AddTriangle(t);
        g.SpherifyTexture(2);
        EXPECT_NEAR(g.triangles[0].UvAt(c.corner).u, 2 * c.u, 1e-15) << c.corner;
        EXPECT_NEAR(g.triangles[0].UvAt(c.corner).v, 2 * c.v, 1e-15) << c.corner;
    }
}

TEST(GroupTexture, SpherifySeamFollowsTheNormals) {
    // (0, -1, 0) gives u 1 at corner 0 but 0 at corner 1 before the seam step.
    CadGroup g;
    g.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}));
    g.SpherifyTexture(1);
    EXPECT_EQ(g.triangles[0].uv0.u, 0);  // x sum 0 counts as facing +X: 1 becomes 0
    EXPECT_EQ(g.triangles[0].uv1.u, 0);
    // A slightly negative x makes the normals' x sum negative, so the seam step leaves the corners
    // together near u = 1 instead of moving them to 0.
    CadGroup h;
    h.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.1, -1, 0}));
    h.SpherifyTexture(1);
    EXPECT_EQ(h.triangles[0].uv0.u, h.triangles[0].uv1.u);
    EXPECT_GT(h.triangles[0].uv0.u, 0.95);
}

TEST(GroupTexture, SpherifyNeverStoresNan) {
    CadGroup g;
    // These components are so small that squaring any of them underflows to zero.
    g.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-200, 1e-170, 1e-300}));
    g.triangles[0].normal1 = {NAN, 1, 0};
    // Squaring 1e300 overflows to infinity; together with the NaN on corner 1, these inputs would
    // spoil a length computed by plain squaring.
    g.triangles[0].normal2 = {1e300, 1e300, 0};
    g.SpherifyTexture(1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(std::isnan(g.triangles[0].UvAt(k).u)) << k;
        EXPECT_FALSE(std::isnan(g.triangles[0].UvAt(k).v)) << k;
    }
}

// By the table, ProjectTexture(1, 2, 2, 3, axis) gives u = 2 × a - 1 and v = 3 × b - 2. The pair
// (a, b) is the corner's (y, z) for axis 0, (x, z) for axis 1 and (x, y) for axis 2. Axis 3 leaves
// the uv (9, 9) untouched.
TEST(GroupTexture, ProjectAxesTable) {
    struct Case {
        int axis;
        double u, v;
    } cases[] = {{0, 2 * 2 - 1, 3 * 3 - 2}, {1, 2 * 1 - 1, 3 * 3 - 2}, {2, 2 * 1 - 1, 3 * 2 - 2}, {3, 9, 9}};
    for (const Case& c : cases) {
        CadGroup g;
        CadTriangle t = Tri({1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {0, 0, 1});
        t.uv0 = t.uv1 = t.uv2 = {9, 9};
        g.AddTriangle(t);
        g.ProjectTexture(1, 2, 2, 3, c.axis);
        EXPECT_EQ(g.triangles[0].uv1.u, c.u) << c.axis;
        EXPECT_EQ(g.triangles[0].uv1.v, c.v) << c.axis;
    }
}

// With offsets 0 and scales 1 along axis 2, u and v are the corner's x and y exactly.
TEST(GroupTexture, ProjectIdentityGivesXy) {
    CadGroup g;
    g.AddTriangle(Tri({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 1}));
    g.ProjectTexture(0, 0, 1, 1, 2);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g.triangles[0].UvAt(k).u, g.triangles[0].Vertex(k).x);
        EXPECT_EQ(g.triangles[0].UvAt(k).v, g.triangles[0].Vertex(k).y);
    }
}

// Corner 1 lies at (4, 5, 6). Component 0 writes u and component 1 writes v, taking the coordinate
// chosen by 0 for x, 1 for y and 2 for z. A component of 2 or -1, or a coordinate of 3, leaves uv
// (9, 9) as it was.
TEST(GroupTexture, XyzToUvTable) {
    struct Case {
        int component, coordinate;
        double u, v;
    } cases[] = {{0, 0, 4, 9}, {0, 2, 6, 9}, {1, 1, 9, 5}, {2, 0, 9, 9}, {0, 3, 9, 9}, {-1, 0, 9, 9}};
    for (const Case& c : cases) {
        CadGroup g;
        CadTriangle t = Tri({0, 0, 0}, {4, 5, 6}, {0, 0, 0}, {0, 0, 1});
        t.uv1 = {9, 9};
        g.AddTriangle(t);
        g.TextureXyzToUv(c.component, c.coordinate);
        EXPECT_EQ(g.triangles[0].uv1.u, c.u);
        EXPECT_EQ(g.triangles[0].uv1.v, c.v);
    }
}

// SetPointColor, SetPointNormal and SetPointUv take the new value first and the position second.
// Only triangle corners and line ends at exactly that position change.
TEST(GroupAttributes, SetPointEditsOnlyExactCorners) {
    CadGroup g;
    g.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    CadLine l;
    l.SetP0(1, 0, 0);
    l.SetP1(0, 0, 0);
    l.SetColor0(0, 0, 0);
    l.SetColor1(0, 0, 0);
    g.AddLine(l);
    const CadGroup before = g;
    g.SetPointColor({1, 0, 0}, {0.5, 0.5, 0});  // no corner, no end
    EXPECT_TRUE(SameBits(g.triangles[0].color1, before.triangles[0].color1));
    EXPECT_TRUE(SameBits(g.lines[0].color0, before.lines[0].color0));
    // (1, 0, -0.0) compares equal to (1, 0, 0), so it hits triangle corner 1 and line end p0, but
    // not corner 0 or p1.
    g.SetPointColor({1, 0, 0}, {1, 0, -0.0});
    EXPECT_TRUE(SameBits(g.triangles[0].color1, {1, 0, 0}));
    EXPECT_TRUE(SameBits(g.triangles[0].color0, {1, 1, 1}));
    EXPECT_TRUE(SameBits(g.lines[0].color0, {1, 0, 0}));
    EXPECT_TRUE(SameBits(g.lines[0].color1, {0, 0, 0}));
    // Normal (1, 0, 0) is set at (0, 1, 0), which is only corner 2 of the triangle.
    g.SetPointNormal({1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(SameBits(g.triangles[0].normal2, {1, 0, 0}));
    EXPECT_TRUE(SameBits(g.triangles[0].normal0, {0, 0, 1}));
    g.SetPointUv({0.5, 0.25}, {0, 0, 0});
    EXPECT_EQ(g.triangles[0].uv0.v, 0.25);
}

// SetColor reaches triangles, lines and texts but not snap lines, which keep their yellow.
// SetTextureIndex sets the triangle's index.
TEST(GroupAttributes, SetColorAndTextureIndex) {
    CadGroup g;
    g.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    g.AddLine(CadLine());
    g.texts.AddNew();
    CadLine s;
    s.isSnapLine = 1;
    s.SetColor0(1, 1, 0);
    g.AddSnapLine(s);
    g.SetColor(0.2, 0.4, 0.6);
    g.SetTextureIndex(3);
    EXPECT_TRUE(SameBits(g.triangles[0].color2, {0.2, 0.4, 0.6}));
    EXPECT_TRUE(SameBits(g.lines[0].color1, {0.2, 0.4, 0.6}));
    EXPECT_TRUE(SameBits(g.texts[0].baseLine.color0, {0.2, 0.4, 0.6}));
    EXPECT_TRUE(SameBits(g.snapLines[0].color0, {1, 1, 0}));
    EXPECT_EQ(g.triangles[0].textureIndex, 3);
}

}  // namespace
