// Many labels placed as one group, through the grip move (by a point and by a
// typed vector), undo and the origin offset with ten undo levels: what each
// step leaves on the heap, as the allocator counts it, in multiples of the
// labels' own memory; and the labels' strokes the same doubles before and
// after, and where the move lays them out again, those a new layout gives.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/document_support.h"
#include "../model/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// The address checker's runtime counts what it hands out itself (the C
// library's statistics stay empty under it); not every compiler ships the
// header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds on the heap now.
double HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
#endif
}

constexpr int kLabels = 3000;

// Every stroke end of the group's labels, bit for bit.
uint64_t StrokeHash(const CadGroup& g) {
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto add = [&hash](const Point3& p) {
        unsigned char bytes[sizeof p];
        std::memcpy(bytes, &p, sizeof p);
        for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    };
    for (size_t i = 0; i < g.texts.GetCount(); ++i)
        g.texts[i].strokes.ForEach([&](const Point3& a, const Point3& b) {
            add(a);
            add(b);
        });
    return hash;
}

// Each label drawn as a label laid out anew where it stands draws it.
bool LaidOutWhereTheyStand(const CadGroup& g) {
    for (size_t i = 0; i < g.texts.GetCount(); ++i) {
        const CadText& t = g.texts[i];
        CadText fresh;
        fresh.SetAttributes(t.baseLine.p0, t.justification, t.mirrored, t.plane, t.angle, t.height,
                            t.baseLine.color0);
        fresh.SetFontName(t.fontName);
        fresh.Layout(t.text);
        if (fresh.strokes.GetCount() != t.strokes.GetCount()) return false;
        for (size_t k = 0; k < t.strokes.GetCount(); ++k) {
            const CadLine a = t.strokes[k], b = fresh.strokes[k];
            if (std::memcmp(&a.p0, &b.p0, sizeof(Point3)) != 0 || std::memcmp(&a.p1, &b.p1, sizeof(Point3)) != 0)
                return false;
        }
    }
    return true;
}

struct ManyLabels : kvtest::DocumentTest {
    double drawing = 0;  // the labels' own bytes
    void SetUp() override {
        const double before = HeapInUse();
        CadGroup& g = f.groups.AGroup.AddNew();
        g.SetId(300);
        for (int i = 0; i < kLabels; ++i) {
            char label[16];
            std::snprintf(label, sizeof label, "T%05d", i);
            CadText& t = g.texts.AddNew();
            t.SetAttributes({(i % 100) * 10.0, (i / 100) * 10.0, 0}, 1, 0, kPlaneXY, 0, 2, {1, 1, 1});
            t.SetFontName("stdtext");
            t.Layout(Utf8ToText(label));
        }
        g.SetBasePoint({0, 0, 0});
        drawing = HeapInUse() - before;
    }
    const CadGroup& Labels() const { return f.groups[0]; }
    // The heap beside where it stood, in drawings.
    double Grown(double from) const { return (HeapInUse() - from) / drawing; }
};

// The working copies hold the labels' placements read moved, not their
// points; the move lays the labels out again and keeps nothing else; undo
// gives every byte back and the very strokes there were.
TEST_F(ManyLabels, AGripMoveAndItsUndoKeepNoMoreThanTheMovedDrawing) {
    const uint64_t drawn = StrokeHash(Labels());
    const struct {
        const char* what;
        Point3 target;
        bool relative;
    } moves[] = {{"to a point", {5003.5, 507.25, 0}, false}, {"by a typed vector", {10.125, -3, 0}, true}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        kvtest::Select(f, kSelGroup, 0);
        d.Grip(0, 0, 0);
        const double before = HeapInUse();
        d.Word("gripmove");
        ASSERT_EQ(f.previewGroups.GetCount(), 1u);
        EXPECT_LT(Grown(before), 0.8);  // the labels' records, their strokes read moved
        if (move.relative) d.Relative(move.target.x, move.target.y, move.target.z);
        else d.Point(move.target.x, move.target.y, move.target.z);
        ASSERT_EQ(d.Engine().m_commandActive, 0);
        ExpectPoint(Labels().snapLines[0].p0, move.target.x, move.target.y, move.target.z);
        EXPECT_TRUE(LaidOutWhereTheyStand(Labels()));
        EXPECT_LT(Grown(before), 1.15);  // the moved drawing; its undo level holds it as it was
        d.Word("undo");
        EXPECT_LT(Grown(before), 0.02);
        EXPECT_EQ(StrokeHash(Labels()), drawn);
    }
}

// Ten small commands, then a new origin: the document and its ten undo
// levels share the labels, laid out once at their new place; undo brings
// them back as they were drawn before it.
TEST_F(ManyLabels, AnOriginOffsetWithTenUndoLevelsCostsTheDrawingOnce) {
    for (int k = 0; k < 10; ++k) {
        d.Word("line");
        d.Point(k, -50, 0);
        d.Point(k, -60, 0);
        d.Word("");
    }
    const double before = HeapInUse();
    d.Word("oriset");
    d.Relative(1, 0.5, 0);
    ASSERT_EQ(f.originOffset.x, 1);
    ASSERT_EQ(d.Engine().m_undoCount, 10);
    // The labels laid out at their new place take the place of those they were.
    EXPECT_LT(Grown(before), 0.3);
    const uint64_t shown = StrokeHash(Labels());
    EXPECT_TRUE(LaidOutWhereTheyStand(Labels()));
    d.Word("undo");
    ASSERT_EQ(f.lines.GetCount(), 9u);
    EXPECT_EQ(StrokeHash(Labels()), shown);
}

}  // namespace
