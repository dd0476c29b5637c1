// Point checks and the bare triangle shared by the model tests (and the app
// tests that check model values).
#pragma once

#include <gtest/gtest.h>

#include "model/geometry.h"

// Each coordinate exactly, or within tol when tol > 0.
inline void ExpectPoint(const Point3& p, double x, double y, double z, double tol = 0) {
    if (tol > 0) {
        EXPECT_NEAR(p.x, x, tol);
        EXPECT_NEAR(p.y, y, tol);
        EXPECT_NEAR(p.z, z, tol);
    } else {
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
        EXPECT_EQ(p.z, z);
    }
}

// A texture coordinate the same way: exactly, or within tol when tol > 0.
inline void ExpectUv(const Uv& got, double u, double v, double tol = 0) {
    if (tol > 0) {
        EXPECT_NEAR(got.u, u, tol);
        EXPECT_NEAR(got.v, v, tol);
    } else {
        EXPECT_EQ(got.u, u);
        EXPECT_EQ(got.v, v);
    }
}

// Each coordinate to within four units in the last place.
inline void ExpectPointUlps(const Point3& p, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

inline void ExpectNear(const Point3& got, const Point3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-12);
    EXPECT_NEAR(got.y, want.y, 1e-12);
    EXPECT_NEAR(got.z, want.z, 1e-12);
}

// Equal as numbers (so -0 equals 0); SameBits (geometry.h) is equal bit for bit.
inline bool Same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A line red at a and blue at b, so that ends that swap show.
inline CadLine RedBlueLine(Point3 a, Point3 b) {
    CadLine l;
    l.p0 = a;
    l.p1 = b;
    l.color0 = {1, 0, 0};
    l.color1 = {0, 0, 1};
    return l;
}

// A triangle with only its corners set.
inline CadTriangle Tri(Point3 a, Point3 b, Point3 c) {
    CadTriangle t;
    t.vertex0 = a;
    t.vertex1 = b;
    t.vertex2 = c;
    return t;
}
