// Point transforms, exact comparisons, face normals and the matrix product.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/geometry.h"
#include "test_support.h"

namespace {

struct RotCase {
    Point3 p;
    RotationTriple r;
    Point3 centre;
    int kind;
    Point3 want;
};

// Each row is traced through a rotation with cosine 0 and sine 1. Kind 2 turns about the centre:
// (1,0,0) minus (1,1,0) is (0,-1,0), a quarter turn gives (1,0,0), and adding the centre back
// gives (2,1,0). Kind 12 turns about the origin and then adds the centre: (0,1,0) plus (5,0,0)
// gives (5,1,0). Kinds 0 and 10 carry y into z, and kinds 1 and 11 carry z into x. The last row
// uses cosine 3/5 and sine 4/5, so (2,0) becomes (1.2,1.6) and z stays 7.
TEST(Geometry, RotationKinds) {
    const RotCase cases[] = {
        {{1, 0, 0}, {0, 1, 1}, {0, 0, 0}, 2, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 1}, {5, 0, 0}, 12, {5, 1, 0}},
        {{1, 0, 0}, {0, 1, 1}, {1, 1, 0}, 2, {2, 1, 0}},
        {{0, 1, 0}, {0, 1, 1}, {0, 0, 0}, 0, {0, 0, 1}},
        {{0, 0, 1}, {0, 1, 1}, {0, 0, 0}, 1, {1, 0, 0}},
        {{0, 1, 0}, {0, 1, 1}, {1, 2, 3}, 10, {1, 2, 4}},
        {{0, 0, 1}, {0, 1, 1}, {1, 2, 3}, 11, {2, 2, 3}},
        {{2, 0, 7}, {3, 4, 5}, {0, 0, 0}, 2, {1.2, 1.6, 7}},
    };
    for (const auto& c : cases) {
        // Labels any failing expectation with the kind of that row.
        SCOPED_TRACE(c.kind);
        Point3 out;
        RotatePoint(c.p, c.r, c.centre, c.kind, out);
        ExpectPoint(out, c.want.x, c.want.y, c.want.z, 1e-12);
    }
}

TEST(Geometry, ScaledTripleRotatesLikeUnitPair) {
    Point3 a, b;
    // Only the ratios within the triple matter. {3,4,5} and {0.6,0.8,1} describe the same turn, so
    // both calls must agree.
    RotatePoint({1.5, -2, 3}, {3, 4, 5}, {1, 1, 1}, 1, a);
    RotatePoint({1.5, -2, 3}, {0.6, 0.8, 1}, {1, 1, 1}, 1, b);
    ExpectPoint(a, b.x, b.y, b.z, 1e-12);
}

TEST(Geometry, UnknownRotationKindLeavesOutUntouched) {
    // out is preset so the test can see that no call writes it. RotateNormal gets 10 in place of
    // -1, so a kind that RotatePoint accepts is shown to be rejected for normals.
    for (int kind : {3, 13, -1}) {
        Point3 out{7, 8, 9};
        RotatePoint({1, 0, 0}, {0, 1, 1}, {0, 0, 0}, kind, out);
        ExpectPoint(out, 7, 8, 9);
        RotateNormal({1, 0, 0}, {0, 1, 1}, kind == -1 ? 10 : kind, out);
        ExpectPoint(out, 7, 8, 9);
    }
}

TEST(Geometry, NormalRotationIgnoresCentre) {
    CadTriangle t;
    t.SetNormal0(1, 0, 0);
    Point3 out;
    // A normal rotation takes no centre. A quarter turn of kind 2 maps (1,0,0) to (0,1,0).
    t.RotateNormal0({0, 1, 1}, 2, out);
    ExpectPoint(out, 0, 1, 0);
}

TEST(Geometry, ScaleMasks) {
    // Scaling is about (1,1,1) by 3. A scaled axis goes from 2 to 1+(2-1)*3=4 and an unscaled one
    // keeps 2, so mask 1 scales x, 2 scales y, 4 scales z, 7 scales all three and 0 scales none.
    struct { int mask; Point3 want; } cases[] = {
        {2, {2, 4, 2}}, {7, {4, 4, 4}}, {1, {4, 2, 2}}, {4, {2, 2, 4}}, {0, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        Point3 out;
        ScalePoint({2, 2, 2}, {1, 1, 1}, 3, c.mask, out);
        ExpectPoint(out, c.want.x, c.want.y, c.want.z);
    }
}

TEST(Geometry, MirrorOnEachPlane) {
    // The axis direction is (1,0) with fourth value 1. Plane 2 negates y, and the offset is added
    // after the reflection: (3,-4,5)+(1,1,1). Plane 0 negates z, plane 1 negates x, and plane 7
    // behaves like plane 2.
    struct { int plane; Point3 offset; Point3 want; } cases[] = {
        {2, {0, 0, 0}, {3, -4, 5}},
        {2, {1, 1, 1}, {4, -3, 6}},
        {0, {0, 0, 0}, {3, 4, -5}},
        {1, {0, 0, 0}, {-3, 4, 5}},
        {7, {0, 0, 0}, {3, -4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        Point3 out;
        MirrorPoint({3, 4, 5}, {1, 0, 0, 1}, c.offset, c.plane, out);
        ExpectPoint(out, c.want.x, c.want.y, c.want.z);
    }
    // A diagonal mirror line with an unnormalised direction.
    Point3 out;
    // The direction (2,2) is passed with 8, its squared length. Reflecting across that diagonal
    // sends (1,0) to (0,1) and keeps z. MirrorNormal must give the same reflection without any
    // offset.
    MirrorPoint({1, 0, 9}, {2, 2, 0, 8}, {0, 0, 0}, 2, out);
    ExpectPoint(out, 0, 1, 9, 1e-15);
    MirrorNormal({1, 0, 9}, {2, 2, 0, 8}, 2, out);
    ExpectPoint(out, 0, 1, 9, 1e-15);
}

TEST(Geometry, ExactComparison) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CadLine l;
    l.SetP0(0, 0, 0);
    // Equality is by == on doubles, reported as 1 or 0. So -0.0 matches 0, a gap of 1e-300 does
    // not, and NaN never matches, not even itself.
    EXPECT_EQ(l.P0Equals({-0.0, 0, 0}), 1);
    EXPECT_EQ(l.P0Equals({0, 0, 1e-300}), 0);
    l.SetP1(nan, 0, 0);
    EXPECT_EQ(l.P1Equals({nan, 0, 0}), 0);
    CadTriangle t;
    t.SetUv2(0.5, -0.0);
    EXPECT_EQ(t.Uv2Equals({0.5, 0.0}), 1);
    t.SetUv2(0.5, nan);
    EXPECT_EQ(t.Uv2Equals({0.5, nan}), 0);
}

TEST(Geometry, FaceNormal) {
    CadTriangle t;
    t.SetVertex0(0, 0, 0);
    t.SetVertex1(2, 0, 0);
    t.SetVertex2(0, 2, 0);
    // The same unit normal is written into all three corner normals. The winding (0,0,0) to
    // (2,0,0) to (0,2,0) gives +z.
    t.ComputeFaceNormal();
    for (int i = 0; i < 3; ++i) ExpectPoint(t.Normal(i), 0, 0, 1);

    CadTriangle d;
    d.SetVertex0(1, 1, 1);
    d.SetVertex1(1, 1, 1);
    d.SetVertex2(1, 1, 1);
    // With three coincident vertices the cross product is zero. The normals must come out as the
    // zero vector, not NaN from dividing by a zero length.
    d.ComputeFaceNormal();
    for (int i = 0; i < 3; ++i) {
        ExpectPoint(d.Normal(i), 0, 0, 0);
        EXPECT_FALSE(std::isnan(d.Normal(i).x));
    }
}

TEST(Geometry, EndDistanceSelector) {
    CadLine l;
    l.SetP0(0, 0, 0);
    l.SetP1(3, 4, 0);
    // Only selector 2 measures to p1: from the origin to (3,4,0) is 5. Selectors 0, 1 and 3
    // measure to p0, which is the origin itself. d starts at -1 so each pass shows the call wrote
    // it.
    for (int sel : {0, 1, 3, 2}) {
        double d = -1;
        l.EndDistance(d, sel, {0, 0, 0});
        EXPECT_DOUBLE_EQ(d, sel == 2 ? 5.0 : 0.0) << sel;
    }
}

TEST(Geometry, SwapEndsKeepsFlags) {
    CadLine l;
    l.SetP0(1, 2, 3);
    l.SetColor0(1, 0, 0);
    l.SetP1(4, 5, 6);
    l.SetColor1(0, 1, 0);
    l.isSnapLine = 1;
    l.state = 2;
    // Each point moves together with its own colour, while isSnapLine and state stay as they were.
    l.SwapEnds();
    ExpectPoint(l.p0, 4, 5, 6);
    ExpectPoint(l.color0, 0, 1, 0);
    ExpectPoint(l.p1, 1, 2, 3);
    ExpectPoint(l.color1, 1, 0, 0);
    EXPECT_EQ(l.isSnapLine, 1);
    EXPECT_EQ(l.state, 2);
}

TEST(Geometry, Defaults) {
    CadLine l;
    EXPECT_EQ(l.isSnapLine, 0);
    EXPECT_EQ(l.state, 1);
    CadTriangle t;
    EXPECT_EQ(t.state, 1);
    EXPECT_EQ(t.textureIndex, 0);
    for (int i = 0; i < 3; ++i) ExpectPoint(t.Color(i), 1, 1, 1);
}

TEST(Geometry, FloatSettersWiden) {
    CadTriangle t;
    t.SetVertex1(0.1f, 0.2f, 0.3f);
    // The stored double is exactly the float 0.1f widened, which differs from the double 0.1.
    EXPECT_EQ(t.vertex1.x, static_cast<double>(0.1f));
    t.SetUv1(0.25f, 0.75f);
    EXPECT_EQ(t.uv1.v, 0.75);
}

TEST(Geometry, MatrixProductIsColumnMajor) {
    // a translates by (1,2,3); b scales by 2. a x b applied to a point scales first.
    double a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // Storage is column-major, so a translation sits in elements 12 to 14.
    double b[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    double out[16];
    MultiplyMatrix4(a, b, out);
    const double want[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], want[i]) << i;
    // In b times a the translation is applied first and then scaled, so (1,2,3) becomes (2,4,6),
    // giving out[12]=2 and out[14]=6.
    MultiplyMatrix4(b, a, out);
    EXPECT_EQ(out[12], 2);
    EXPECT_EQ(out[14], 6);
}

}  // namespace
