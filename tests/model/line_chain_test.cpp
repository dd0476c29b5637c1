// The hashed chaining of a group's lines against the scan form it replaces:
// the same lines in the same order, ends and colours, and the same count, on
// random sets with shared ends, reversed lines, loops, branches and odd points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "model/line_chain.h"
#include "test_support.h"

namespace {

CadLine Line(Point3 a, Point3 b, double shade) {
    CadLine l;
    l.p0 = a;
    l.p1 = b;
    l.color0 = {shade, 0, 0};
    l.color1 = {0, shade, 0};
    return l;
}

bool SameLines(const CadLineArray& a, const CadLineArray& b, std::string& where) {
    if (a.GetCount() != b.GetCount()) {
        where = "count";
        return false;
    }
    for (size_t i = 0; i < a.GetCount(); ++i) {
        const CadLine &x = a[i], &y = b[i];
        if (!SameBits(x.p0, y.p0) || !SameBits(x.p1, y.p1) || !SameBits(x.color0, y.color0) ||
            !SameBits(x.color1, y.color1)) {
            where = "line " + std::to_string(i);
            return false;
        }
    }
    return true;
}

// Both forms on copies of one set; true when they agree in every respect.
void ExpectAgreement(const CadGroup& source, const std::string& what) {
    CadGroup fast = source;
    CadLineArray scanned = source.lines;
    const int fastResult = fast.ChainLines();
    const int scanResult = ChainLinesByScan(scanned);
    EXPECT_EQ(fastResult, scanResult) << what;
    std::string where;
    EXPECT_TRUE(SameLines(fast.lines, scanned, where)) << what << ": " << where;
}

// Points of a small grid, so that ends meet often; some given as -0, a few
// NaN (meeting nothing, not even themselves).
struct PointSource {
    std::mt19937 rng;
    int side;
    Point3 Next() {
        std::uniform_int_distribution<int> cell(0, side - 1), odd(0, 40);
        Point3 p{double(cell(rng)), double(cell(rng)), 0};
        const int kind = odd(rng);
        if (kind == 0 && p.x == 0) p.x = -0.0;
        if (kind == 1) p.y = std::numeric_limits<double>::quiet_NaN();
        return p;
    }
};

TEST(LineChain, AgreesWithTheScanOnRandomSets) {
    std::mt19937 rng(20261214);
    for (int trial = 0; trial < 400; ++trial) {
        const int count = 1 + static_cast<int>(rng() % 120);
        PointSource points{std::mt19937(rng()), 2 + static_cast<int>(rng() % 9)};
        CadGroup g;
        for (int i = 0; i < count; ++i) {
            const Point3 a = points.Next();
            // One line in eight has both ends at one point.
            const Point3 b = rng() % 8 == 0 ? a : points.Next();
            g.lines.AddNew() = Line(a, b, i);
        }
        ExpectAgreement(g, "trial " + std::to_string(trial));
    }
}

// Closed loops and open paths cut into lines, shuffled, each line reversed at
// random, several loops sharing a hub point, and duplicated lines.
TEST(LineChain, AgreesOnShuffledLoopsPathsAndHubs) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 60; ++trial) {
        CadGroup g;
        const int loops = 1 + static_cast<int>(rng() % 5);
        int shade = 0;
        for (int loop = 0; loop < loops; ++loop) {
            const int corners = 2 + static_cast<int>(rng() % 30);
            const bool closed = rng() % 3 != 0;
            for (int k = 0; k + (closed ? 0 : 1) < corners; ++k) {
                // Corner 0 of every loop is the hub at the origin.
                auto corner = [&](int j) {
                    j %= corners;
                    return j == 0 ? Point3{0, 0, 0} : Point3{double(loop + 1), double(j), 0.5 * j};
                };
                Point3 a = corner(k), b = corner(k + 1);
                if (rng() % 2) std::swap(a, b);
                g.lines.AddNew() = Line(a, b, ++shade);
                if (rng() % 10 == 0) g.lines.AddNew() = Line(a, b, ++shade);
            }
        }
        for (size_t i = g.lines.GetCount(); i > 1; --i) std::swap(g.lines[i - 1], g.lines[rng() % i]);
        ExpectAgreement(g, "trial " + std::to_string(trial));
    }
}

TEST(LineChain, ChainsAClosedLoopWhole) {
    const Point3 p[5] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}};
    CadGroup g;
    // Given out of order, two of them backwards.
    g.lines.AddNew() = Line(p[0], p[1], 1);
    g.lines.AddNew() = Line(p[3], p[2], 2);
    g.lines.AddNew() = Line(p[4], p[0], 3);
    g.lines.AddNew() = Line(p[1], p[2], 4);
    g.lines.AddNew() = Line(p[3], p[4], 5);
    EXPECT_EQ(g.ChainLines(), 5);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(Same(g.lines[i].p0, p[i])) << i;
        EXPECT_TRUE(Same(g.lines[i].p1, p[(i + 1) % 5])) << i;
    }
    ExpectPoint(g.lines[2].color0, 0, 2, 0);  // reversed with its colours
    EXPECT_EQ(g.PolygonArea(), 3);
}

}  // namespace
