// Revolve and extrude keep giving the very bits they gave when these hashes
// were taken: seeded lines (some with an end on the axis, one degenerate, one
// far out) swept with a table of segment counts, angles, axes and heights, each
// result's every stored bit hashed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "doc_dump.h"
#include "model/group.h"

namespace {

uint64_t HashOf(const CadGroup& g) {
    docdump::Dump d;
    d.Group(g);
    return docdump::Hash(d.Bytes());
}

double& Along(Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
double Along(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Forty lines from the seed; every seventh has its first end on the axis
// through centre, every eleventh its second; one has both ends equal and one
// lies far out.
CadGroup SeededLines(unsigned seed, const Point3& centre, int axis) {
    std::mt19937 rng(seed);
    auto value = [&] { return static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 250.0; };
    CadGroup g;
    for (int i = 0; i < 40; ++i) {
        CadLine& l = g.lines.AddNew();
        l.p0 = {value(), value(), value()};
        l.p1 = {value(), value(), value()};
        l.color0 = {value(), 0.25, 1};
        l.color1 = {0.5, value(), 0};
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        if (i % 7 == 3) Along(l.p0, u) = Along(centre, u), Along(l.p0, v) = Along(centre, v);
        if (i % 11 == 5) Along(l.p1, u) = Along(centre, u), Along(l.p1, v) = Along(centre, v);
        if (i == 20) l.p1 = l.p0;
        if (i == 30) l.p1 = {1e300, -3e299, 2};
    }
    return g;
}

struct RevolveCase {
    double segments, degrees;
    int axis;
    Point3 centre;
    uint64_t loose, grouped;  // hashes of line by line and of the whole group
};

TEST(SweepBits, RevolveGivesTheBitsItGave) {
    const RevolveCase cases[] = {
        {8, 360, 1, {0, 0, 0}, 0x8cd46fbc0b393ab7ull, 0x159fecda99de2dc3ull},
        {1, 90, 0, {1, -2, 0.5}, 0xd13598dd1cd79ddull, 0x5ef5d4eb056a25cdull},
        {3, 180, 2, {0.25, 0, 0}, 0x34920d47fbd9b8dull, 0xa40104373420ec0ull},
        {7.5, 270, 1, {0, 0, 0}, 0x8ce95e5f335453aaull, 0x5aa668b5553f8542ull},
        {24, 45.5, 2, {-1, 1, 3}, 0x66f693d865ce0e10ull, 0x3dab36b92d6f52d4ull},
        {5, -120, 0, {0, 0, 0}, 0x5adeae0edc0c69c4ull, 0x51b61fd7ed718d07ull},
        {6, 720, 1, {2, 0, -1}, 0xa949f0a1107d5621ull, 0xb7672592244db32bull},
        {2, 360, 0, {0, 0, 0}, 0x3c2785499e0a934cull, 0xd25794c39550e8acull},
    };
    unsigned seed = 11;
    for (const RevolveCase& c : cases) {
        const CadGroup source = SeededLines(seed++, c.centre, c.axis);
        // Line by line from an odd start, so the diagonals differ from the group's.
        CadGroup loose;
        int parity = 1;
        for (size_t i = 0; i < source.lines.GetCount(); ++i) {
            ASSERT_TRUE(loose.RevolveLine(source.lines[i], c.centre, c.segments, c.degrees, parity, c.axis));
            ++parity;
        }
        CadGroup grouped, lines = source;
        ASSERT_TRUE(grouped.RevolveLines(lines, c.centre, c.segments, c.degrees, c.axis));
        EXPECT_TRUE(lines.lines.IsEmpty());
        EXPECT_GT(loose.triangles.GetCount(), 0u);
        const uint64_t l = HashOf(loose), g = HashOf(grouped);
        EXPECT_EQ(l, c.loose) << c.segments << " segments, " << c.degrees << " degrees: 0x" << std::hex << l;
        EXPECT_EQ(g, c.grouped) << c.segments << " segments, " << c.degrees << " degrees: 0x" << std::hex << g;
    }
}

struct ExtrudeCase {
    double height;
    int axis;
    uint64_t loose, grouped;
};

TEST(SweepBits, ExtrudeGivesTheBitsItGave) {
    const ExtrudeCase cases[] = {
        {2, 2, 0x8f0fc5c7a97f9dc2ull, 0x6cc090a853f844c5ull},
        {-0.75, 0, 0x90a3dbb222466535ull, 0x1bdc3657d0c36f15ull},
        {1e-3, 1, 0x20c8ca12e85b09d6ull, 0x98102617e9761e2full},
        {0, 2, 0x2bfb38fc4081a515ull, 0x1def2d226edce891ull},
    };
    unsigned seed = 40;
    for (const ExtrudeCase& c : cases) {
        const CadGroup source = SeededLines(seed++, {0, 0, 0}, c.axis);
        CadGroup loose;
        // The extrude command gives a line entry its place in the selection as parity.
        for (size_t i = 0; i < source.lines.GetCount(); ++i)
            loose.ExtrudeLine(source.lines[i], c.height, static_cast<int>(i * 7 % 3), c.axis);
        CadGroup grouped, lines = source;
        grouped.ExtrudeLines(lines, c.height, c.axis);
        EXPECT_TRUE(lines.lines.IsEmpty());
        // Swept along Z, the far line's two faces are too large for their
        // cross products to be squared, yet they get unit normals as the
        // others do. (Along X or Y its far end absorbs the height: those faces
        // are flat.)
        for (const CadGroup* g : {&loose, &grouped})
            for (size_t i : {60, 61}) {
                if (c.axis != 2 || c.height == 0) break;
                const Point3& n = g->triangles[i].normal0;
                EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1, 1e-15) << "height " << c.height;
            }
        const uint64_t l = HashOf(loose), g = HashOf(grouped);
        EXPECT_EQ(l, c.loose) << "height " << c.height << ": 0x" << std::hex << l;
        EXPECT_EQ(g, c.grouped) << "height " << c.height << ": 0x" << std::hex << g;
    }
}

}  // namespace
