// What clicks and window selections leave behind in a viewport: the heap in
// use after many picks of a large group (and the hover picks of point input
// with a snap on) is what it was after the first ones, and no text's strokes
// change however often they are picked or framed.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/document_support.h"
#include "support/driver.h"
#include "support/view_support.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime gives it; GCC installs no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds on the heap (every library's blocks included).
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A group of a square of triangles over the middle of the view, with lines
// across it and a grid of labels on it.
void AddBigGroup(CadForm& f, int side) {
    CadGroup& g = f.groups.AGroup.AddNew();
    g.SetId(300);
    const double step = 1.6 / side;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double x = -0.8 + i * step, y = -0.8 + j * step;
            CadTriangle t;
            t.vertex0 = {x, y, 0};
            t.vertex1 = {x + step, y, 0};
            t.vertex2 = {x, y + step, 0};
            g.AddTriangle(t);
            CadLine l;
            l.p0 = {x, y, 0.01};
            l.p1 = {x + step, y + step, 0.01};
            g.AddLine(l);
        }
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            CadText t;
            t.SetAttributes({-0.8 + i * 0.08, -0.8 + j * 0.08, 0.02}, 1, 0, 2, 0, 0.02, {1, 1, 1});
            t.SetFontName("stdtext");
            t.Layout(u"T00042");
            g.AddText(t);
        }
    g.SetBasePoint({-0.8, -0.8, 0});
}

// Every stroke end of every text, in order, folded into one number.
uint64_t StrokeHash(const CadForm& f) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const Point3& p) {
        for (double v : {p.x, p.y, p.z}) {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    };
    auto texts = [&mix](const CadTextArray& array) {
        for (size_t i = 0; i < array.GetCount(); ++i)
            array[i].strokes.ForEach([&mix](const Point3& a, const Point3& b) {
                mix(a);
                mix(b);
            });
    };
    texts(f.texts);
    for (size_t g = 0; g < f.groups.GetCount(); ++g) texts(f.groups[g].texts);
    return h;
}

struct PickMemory : kvtest::ViewportTest {
    kvtest::ProgramHost host;  // the stroke font for the texts
    void Drag(wxPoint from, wxPoint to) {
        kvtest::RenderNow(c);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.m_x = from.x;
        down.m_y = from.y;
        down.m_leftDown = true;
        c->OnLeftDown(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.m_x = to.x;
        up.m_y = to.y;
        c->OnLeftUp(up);
    }
};

// Each click sends the whole group to the pick: a pick that kept what it sent
// would grow the heap by some megabytes a click here.
TEST_F(PickMemory, RepeatedPicksOfALargeGroupKeepNoMemory) {
    AddBigGroup(d.Frame(), 100);  // 10,000 triangles and lines, 400 labels
    const wxPoint at = kvtest::PixelOf(c, {0.1, 0.1, 0});
    kvtest::LeftClick(c, at);
    kvtest::LeftClick(c, at);
    ASSERT_EQ(d.Frame().selection.GetCount(), 0u);
    const size_t before = HeapInUse();
    for (int i = 0; i < 8; ++i) kvtest::LeftClick(c, at);
    EXPECT_EQ(d.Frame().selection.GetCount(), 0u);  // eight clicks: selected and let go four times
    // Point input with a snap on picks at every move of the pointer.
    d.Word("line");
    d.Engine().m_snapMode = kSnapEnd;
    for (int i = 0; i < 8; ++i) kvtest::MouseMove(c, at + wxPoint(i, i));
    d.Esc();
    const size_t after = HeapInUse();
    EXPECT_LT(after, before + 512 * 1024) << "before " << before << " after " << after;
}

TEST_F(PickMemory, PicksAndWindowSelectionsLeaveEveryStrokeAsItWas) {
    AddBigGroup(d.Frame(), 10);
    for (int i = 0; i < 5; ++i) {
        CadText t;
        t.SetAttributes({-0.6 + 0.3 * i, 0.85, 0.1}, 1 + i, i % 2, 2, 15.0 * i, 0.05, {1, 1, 1});
        t.SetFontName("stdtext");
        t.Layout(u"Label\\nrow");
        d.Frame().texts.Append(t);
    }
    const uint64_t strokes = StrokeHash(d.Frame());
    for (int i = 0; i < 5; ++i) {
        Point3 onStroke;
        d.Frame().texts[static_cast<size_t>(i)].strokes.ForEach([&onStroke](const Point3& a, const Point3&) { onStroke = a; });
        kvtest::LeftClick(c, kvtest::PixelOf(c, onStroke));
    }
    EXPECT_EQ(d.Frame().selection.GetCount(), 5u);
    kvtest::LeftClick(c, kvtest::PixelOf(c, {-0.75, -0.75, 0.02}));
    Drag(kvtest::PixelOf(c, {-0.95, -0.95, 0}), kvtest::PixelOf(c, {0.95, 0.95, 0}));
    EXPECT_EQ(d.Frame().selection.GetCount(), 6u);
    EXPECT_EQ(StrokeHash(d.Frame()), strokes);
}

}  // namespace
