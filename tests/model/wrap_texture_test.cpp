// Unfolding into the texture plane: the worked values, the completion order
// and first-come corners, degenerate input that must never write NaN, and the
// near-linear form against the rescanning reference on random meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "model/texture_mapping.h"
#include "test_support.h"

namespace {

using Wrap = bool (*)(CadTriangleArray&, size_t, double, double);
const Wrap kForms[] = {&WrapTexture, &WrapTextureRescanning};
const char* const kFormNames[] = {"near-linear", "rescanning"};

void Add(CadTriangleArray& a, Point3 p0, Point3 p1, Point3 p2) { a.AddNew() = Tri(p0, p1, p2); }

// Every corner's texture coordinate set to a marker, so untouched corners show.
void Mark(CadTriangleArray& a, double marker = 9) {
    for (size_t i = 0; i < a.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) a[i].UvAt(k) = {marker, marker};
}

bool SameUvBits(const CadTriangleArray& a, const CadTriangleArray& b) {
    for (size_t i = 0; i < a.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::memcmp(&a[i].UvAt(k), &b[i].UvAt(k), sizeof(Uv)) != 0) return false;
    return true;
}

TEST(WrapTexture, SeedTriangleWithAndWithoutRotation) {
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(kFormNames[f]);
        CadTriangleArray a;
        Add(a, {0, 0, 0}, {2, 0, 0}, {0, 1, 0});
        ASSERT_TRUE(kForms[f](a, 0, 1, 0));
        ExpectUv(a[0].uv0, 0, 0);
        ExpectUv(a[0].uv1, 1, 0);
        ExpectUv(a[0].uv2, 0, 0.5);
        // 90 degrees is computed, not looked up: the zeros hold up to rounding.
        ASSERT_TRUE(kForms[f](a, 0, 1, 90));
        ExpectUv(a[0].uv0, 0, 0);
        ExpectUv(a[0].uv1, 0, 1, 1e-15);
        ExpectUv(a[0].uv2, -0.5, 0, 1e-15);
        // The scale is the texture length of the first edge.
        ASSERT_TRUE(kForms[f](a, 0, 4, 0));
        ExpectUv(a[0].uv1, 4, 0);
        ExpectUv(a[0].uv2, 0, 2);
    }
}

TEST(WrapTexture, SquareFollowsItsDiagonalAndWinding) {
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(kFormNames[f]);
        // Both halves wound the same way: the unit square comes out whole.
        CadTriangleArray a;
        Add(a, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
        Add(a, {0, 0, 0}, {1, 1, 0}, {0, 1, 0});
        Mark(a);
        ASSERT_TRUE(kForms[f](a, 0, 1, 0));
        ExpectUv(a[0].uv2, 1, 1, 1e-15);
        ExpectUv(a[1].uv0, 0, 0);
        ExpectUv(a[1].uv1, a[0].uv2.u, a[0].uv2.v);
        ExpectUv(a[1].uv2, 0, 1, 1e-15);
        // The second half wound the other way lands on top of the first.
        CadTriangleArray b;
        Add(b, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
        Add(b, {1, 1, 0}, {0, 0, 0}, {0, 1, 0});
        ASSERT_TRUE(kForms[f](b, 0, 1, 0));
        ExpectUv(b[1].uv2, 1, 0, 1e-15);
    }
}

TEST(WrapTexture, SpreadsOnlyAcrossSharedEdgesLowestIndexFirst) {
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(kFormNames[f]);
        CadTriangleArray a;
        // 3 is picked. 0 touches it at one corner only; 1 and 2 both share its
        // edge (0,0)-(1,1): the lower index, 1, is completed first, and its
        // free corner (1,-1) reaches 2 before 2 could place that corner itself;
        // 4 becomes completable only through 1.
        Add(a, {1, 0, 0}, {5, 5, 0}, {6, 5, 0});
        Add(a, {1, 1, 0}, {0, 0, 0}, {1, -1, 0});
        Add(a, {0, 0, 0}, {1, 1, 0}, {1, -1, 0});
        Add(a, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
        Add(a, {1, -1, 0}, {0, 0, 0}, {0, -1, 0});
        Mark(a);
        ASSERT_TRUE(kForms[f](a, 3, 1, 0));
        ExpectUv(a[0].uv0, 1, 0);
        ExpectUv(a[0].uv1, 9, 9);
        ExpectUv(a[0].uv2, 9, 9);
        ExpectUv(a[1].uv2, 1, -1, 1e-15);
        // Placed by 2 itself, that corner would land at (-1, 1): 2 runs the
        // other way along the shared edge. The first-come value from 1 stands.
        ExpectUv(a[2].uv2, a[1].uv2.u, a[1].uv2.v);
        ExpectUv(a[4].uv2, 0, -1, 1e-15);
    }
}

TEST(WrapTexture, DegenerateInputNeverWritesNan) {
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(kFormNames[f]);
        CadTriangleArray a;
        Add(a, {0, 0, 0}, {2, 0, 0}, {0, 1, 0});
        Add(a, {2, 0, 0}, {0, 0, 0}, {0, -1, 0});
        // A sliver whose known edge has no length, and a NaN corner.
        Add(a, {0, 1, 0}, {0, 1, 0}, {7, 7, 7});
        Add(a, {0, 1, 0}, {NAN, 0, 0}, {0, 0, 0});
        auto allFinite = [&a] {
            for (size_t i = 0; i < a.GetCount(); ++i)
                for (int k = 0; k < 3; ++k)
                    if (!std::isfinite(a[i].UvAt(k).u) || !std::isfinite(a[i].UvAt(k).v)) return false;
            return true;
        };
        // Scale 0 collapses everything onto the origin of the texture plane.
        Mark(a);
        ASSERT_TRUE(kForms[f](a, 0, 0, 0));
        EXPECT_TRUE(allFinite());
        for (size_t i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) ExpectUv(a[i].UvAt(k), 0, 0);
        // With a real scale the sliver's free corner sits on its base corner,
        // and the corner at NaN, placed from the other two, on its base too.
        Mark(a);
        ASSERT_TRUE(kForms[f](a, 0, 1, 0));
        EXPECT_TRUE(allFinite());
        ExpectUv(a[2].uv0, 0, 0.5);
        ExpectUv(a[2].uv2, 0, 0.5);
        ExpectUv(a[3].uv1, 0, 0);
    }
}

TEST(WrapTexture, ANanPositionEqualsNothing) {
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(kFormNames[f]);
        CadTriangleArray a;
        Add(a, {NAN, 0, 0}, {0, 0, 0}, {1, 0, 0});
        Add(a, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        Add(a, {NAN, 0, 0}, {5, 0, 0}, {6, 0, 0});
        Mark(a);
        ASSERT_TRUE(kForms[f](a, 1, 1, 0));
        // 0 is completed: its NaN corner is placed on its base corner, but
        // spreading from it reaches no other NaN corner.
        ExpectUv(a[0].uv0, 0, 0);
        ExpectUv(a[2].uv0, 9, 9);
    }
}

TEST(WrapTexture, RefusesASeedItCannotLayOut) {
    struct Case {
        const char* what;
        Point3 second;  // corner 1 of the picked triangle
        double scale, rotation;
        size_t picked;
    } cases[] = {
        {"first edge of no length", {0, 0, -0.0}, 1, 0, 0},
        {"index past the end", {1, 0, 0}, 1, 0, 1},
        {"scale too large for the edge", {1e-10, 0, 0}, 1e300, 0, 0},
        {"infinite rotation", {1, 0, 0}, 1, INFINITY, 0},
        {"NaN scale", {1, 0, 0}, NAN, 0, 0},
    };
    for (int f = 0; f < 2; ++f)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kFormNames[f]) + ": " + c.what);
            CadTriangleArray a;
            Add(a, {0, 0, 0}, c.second, {0, 1, 0});
            Mark(a);
            EXPECT_FALSE(kForms[f](a, c.picked, c.scale, c.rotation));
            for (int k = 0; k < 3; ++k) ExpectUv(a[0].UvAt(k), 9, 9);
        }
}

// Random meshes on a small lattice share many positions (and edges wound both
// ways, fans, duplicates, slivers, -0): both forms must agree bit for bit.
TEST(WrapTexture, NearLinearFormMatchesTheRescanningForm) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coord(-2, 2);
    std::uniform_real_distribution<double> real(-3, 3);
    auto lattice = [&] {
        Point3 p{double(coord(random)), double(coord(random)), double(coord(random))};
        if (p.x == 0 && random() % 2) p.x = -0.0;
        return p;
    };
    int compared = 0;
    for (int mesh = 0; mesh < 300; ++mesh) {
        CadTriangleArray a;
        const int n = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i) {
            if (i > 0 && random() % 3 == 0) {
                // Grow from an existing edge, the way a connected surface does.
                const CadTriangle& from = a[random() % a.GetCount()];
                const int k = static_cast<int>(random() % 3);
                Add(a, from.Vertex((k + 1) % 3), from.Vertex(k), lattice());
            } else {
                Add(a, lattice(), lattice(), lattice());
            }
        }
        for (size_t i = 0; i < a.GetCount(); ++i)
            for (int k = 0; k < 3; ++k) a[i].UvAt(k) = {real(random), real(random)};
        CadTriangleArray b = a;
        const size_t picked = random() % a.GetCount();
        const double scale = mesh % 10 == 0 ? 0 : real(random);
        const double rotation = real(random) * 60;
        const bool fast = WrapTexture(a, picked, scale, rotation);
        const bool slow = WrapTextureRescanning(b, picked, scale, rotation);
        ASSERT_EQ(fast, slow) << mesh;
        ASSERT_TRUE(SameUvBits(a, b)) << "mesh " << mesh;
        compared += fast ? 1 : 0;
    }
    EXPECT_GT(compared, 200);
}

TEST(WrapTexture, BentStripKeepsSharedCornersEqual) {
    CadTriangleArray a;
    auto at = [](double x, double y) { return Point3{x, y, std::sin(x * 0.3)}; };
    for (int i = 0; i < 200; ++i) {
        Add(a, at(i, 0), at(i + 1, 0), at(i, 1));
        Add(a, at(i + 1, 1), at(i, 1), at(i + 1, 0));
    }
    Mark(a);
    ASSERT_TRUE(WrapTexture(a, 57, 1.5, 30));
    for (size_t i = 0; i + 1 < a.GetCount(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NE(a[i].UvAt(k).u, 9) << i;  // the whole strip is reached
        for (size_t j = i + 1; j < std::min(a.GetCount(), i + 3); ++j)
            for (int k = 0; k < 3; ++k)
                for (int m = 0; m < 3; ++m)
                    if (Same(a[i].Vertex(k), a[j].Vertex(m))) {
                        EXPECT_EQ(a[i].UvAt(k).u, a[j].UvAt(m).u) << i << " " << j;
                        EXPECT_EQ(a[i].UvAt(k).v, a[j].UvAt(m).v) << i << " " << j;
                    }
    }
}

}  // namespace
