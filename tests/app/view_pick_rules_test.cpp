// Rules of picking, snapping and window selection that single clicks do not
// show: equal depths, the display bits, the snap table per entity kind, the
// order of the sources of a picked point, and groups with nothing visible.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/events.h"
#include "support/driver.h"
#include "support/view_support.h"

namespace {

CadLine Segment(Point3 a, Point3 b) {
    CadLine l;
    l.p0 = a;
    l.p1 = b;
    l.color0 = l.color1 = {1, 1, 1};
    return l;
}

CadTriangle Facing(Point3 a, Point3 b, Point3 c) {
    CadTriangle t;
    t.vertex0 = a;
    t.vertex1 = b;
    t.vertex2 = c;
    return t;
}

struct PickRules : kvtest::ViewportTest {
    wxPoint Window(Point3 p) {
        double x, y;
        kvtest::WindowOf(c, p, x, y);
        return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
    SelItem ClickPick(Point3 at) {
        kvtest::RenderNow(c);
        const wxPoint w = Window(at);
        return c->PickByFeedback(w.x, w.y, 7, 7, 0);
    }
    FlaggedPoint Snap(int mode, int kind, int index, Point3 mouse) {
        d.Engine().m_snapMode = mode;
        kvtest::RenderNow(c);
        const wxPoint w = Window(mouse);
        c->SnapToEntity(kind, index, w.x, w.y);
        return d.Engine().m_snapPoint;
    }
    void Drag(Point3 from, Point3 to) {
        kvtest::RenderNow(c);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.m_x = Window(from).x;
        down.m_y = Window(from).y;
        down.m_leftDown = true;
        c->OnLeftDown(down);
        wxMouseEvent move(wxEVT_MOTION);
        move.m_x = Window(to).x;
        move.m_y = Window(to).y;
        move.m_leftDown = true;
        c->OnMotion(move);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.m_x = move.m_x;
        up.m_y = move.m_y;
        c->OnLeftUp(up);
    }
    void PickPointClick(Point3 at) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.m_x = Window(at).x;
        down.m_y = Window(at).y;
        down.m_leftDown = true;
        c->OnLeftDown(down);
    }
};

TEST_F(PickRules, AtEqualDepthATriangleBeatsALineAndAGroupBeatsTheDocument) {
    d.Frame().lines.Add(new CadLine(Segment({-0.5, 0, 0}, {0.5, 0, 0})));
    d.Frame().triangles.Add(new CadTriangle(Facing({-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0, 0.5, 0})));
    SelItem pick = ClickPick({0, 0, 0});
    EXPECT_EQ(pick.kind, kSelTriangle);
    EXPECT_EQ(pick.index, 0);

    d.Frame().triangles.Empty();
    d.Frame().groups.AddLine(Segment({-0.5, 0, 0}, {0.5, 0, 0}), 7);
    pick = ClickPick({0, 0, 0});
    EXPECT_EQ(pick.kind, kSelGroup);
    EXPECT_EQ(pick.index, 0);
}

TEST_F(PickRules, LinesBitClearedHidesDocumentLinesFromPicksWindowsAndGrips) {
    d.Frame().lines.Add(new CadLine(Segment({-0.5, 0.2, 0}, {0.5, 0.2, 0})));
    d.Frame().displayFlags = kShowTriangles;
    EXPECT_EQ(ClickPick({0, 0.2, 0}).kind, 0);

    Drag({-0.7, 0.5, 0}, {0.7, -0.1, 0});
    EXPECT_EQ(d.Frame().selection.GetCount(), 0u);

    d.Frame().selection.Add(new SelItem{kSelLine, 0});
    kvtest::RenderNow(c);
    const wxPoint end = Window({0.5, 0.2, 0});
    EXPECT_EQ(c->HitGrip(end.x, end.y, 4, 4).flag, 0);

    // A group's lines and grips stay live.
    d.Frame().groups.AddLine(Segment({-0.5, -0.3, 0}, {0.5, -0.3, 0}), 3);
    d.Frame().groups[0].snapLines.AddNew() = Segment({0.5, -0.3, 0}, {0.5, -0.3, 0});
    d.Frame().selection.Add(new SelItem{kSelGroup, 0});
    const SelItem pick = ClickPick({0, -0.3, 0});
    EXPECT_EQ(pick.kind, kSelGroup);
    const wxPoint groupEnd = Window({0.5, -0.3, 0});
    const FlaggedPoint grip = c->HitGrip(groupEnd.x, groupEnd.y, 4, 4);
    EXPECT_EQ(grip.flag, 1);
    EXPECT_EQ(grip.p.x, 0.5);
}

TEST_F(PickRules, SnapTableByKindAndMode) {
    CadText text;
    text.topEdge = {{0, 0.4, 0}, {0.6, 0.4, 0}};
    text.bottomEdge = {{0, 0, 0}, {0.6, 0, 0}};
    text.gripPoint = {0, 0.4, 0};
    d.Frame().texts.Add(new CadText(text));
    d.Frame().groups.AddLine(Segment({-0.8, -0.5, 0}, {-0.2, -0.5, 0}), 4);
    d.Frame().groups[0].snapLines.AddNew() = Segment({-0.8, -0.5, 0}, {-0.2, -0.5, 0});
    d.Frame().triangles.Add(new CadTriangle(Facing({0.2, -0.8, 0}, {0.8, -0.8, 0}, {0.5, -0.2, 0})));
    d.Frame().lines.Add(new CadLine(Segment({-0.5, 0.6, -1}, {-0.5, 0.6, 1})));  // seen end-on

    const struct {
        const char* what;
        int mode, kind;
        Point3 mouse;
        int found;
        Point3 expected;
        double tolerance;  // a nearest point depends on the mouse pixel
    } cases[] = {
        // A text snaps to the ends of its bottom edge only, even beside its top corner and grip.
        {"text end near the top corner", kSnapEnd, kSelText, {0.02, 0.38, 0}, 1, {0, 0, 0}, 0},
        {"text end near the right", kSnapEnd, kSelText, {0.55, 0.3, 0}, 1, {0.6, 0, 0}, 0},
        {"text mid", kSnapMid, kSelText, {0, 0, 0}, 1, {0.3, 0.2, 0}, 0},
        {"group end", kSnapEnd, kSelGroup, {-0.25, -0.45, 0}, 1, {-0.2, -0.5, 0}, 0},
        {"group mid finds nothing", kSnapMid, kSelGroup, {-0.5, -0.5, 0}, 0, {}, 0},
        {"group nearest finds nothing", kSnapNearest, kSelGroup, {-0.5, -0.5, 0}, 0, {}, 0},
        {"triangle vertex", kSnapEnd, kSelTriangle, {0.52, -0.3, 0}, 1, {0.5, -0.2, 0}, 0},
        {"triangle edge midpoint", kSnapMid, kSelTriangle, {0.5, -0.75, 0}, 1, {0.5, -0.8, 0}, 0},
        {"triangle nearest on an edge", kSnapNearest, kSelTriangle, {0.5, -0.85, 0}, 1, {0.5, -0.8, 0}, 0.01},
        {"end-on line nearest is its first end", kSnapNearest, kSelLine, {-0.45, 0.6, 0}, 1, {-0.5, 0.6, -1}, 0},
        {"nothing picked", kSnapEnd, 0, {0, 0, 0}, 0, {}, 0},
    };
    for (const auto& k : cases) {
        d.Engine().m_snapPoint = {{9, 9, 9}, 1};
        const FlaggedPoint snap = Snap(k.mode, k.kind, 0, k.mouse);
        EXPECT_EQ(snap.flag, k.found) << k.what;
        if (!k.found) continue;
        EXPECT_NEAR(snap.p.x, k.expected.x, k.tolerance) << k.what;
        EXPECT_NEAR(snap.p.y, k.expected.y, k.tolerance) << k.what;
        EXPECT_NEAR(snap.p.z, k.expected.z, k.tolerance) << k.what;
    }
}

// The snap point first, then a hot grip, then the plane point; ortho
// constrains only the plane point, and the origin offset is added to each.
TEST_F(PickRules, PickedPointComesFromSnapThenGripThenPlane) {
    d.Frame().mouseMode = kMousePoint;
    d.Frame().orthoMode = 1;
    d.Frame().originOffset = {1, 2, 3};
    cmds& e = d.Engine();
    e.m_rubberBand.kind = 1;
    e.m_rubberBand.anchor = {0, 0, 0};
    e.m_snapMode = kSnapEnd;
    kvtest::RenderNow(c);

    e.m_snapPoint = {{0.3, 0.2, 0.1}, 1};
    e.m_cursorPoint = {{0.6, 0.5, 0}, 1};
    PickPointClick({0.4, 0.1, 0});
    const CmdInput& in = d.Frame().pointInput;
    EXPECT_EQ(in.x, 1.3);
    EXPECT_EQ(in.y, 2.2);
    EXPECT_EQ(in.z, 3.1);
    EXPECT_EQ(e.m_snapPoint.flag, 0);

    PickPointClick({0.4, 0.1, 0});
    EXPECT_EQ(in.x, 1.6);
    EXPECT_EQ(in.y, 2.5);
    EXPECT_EQ(in.z, 3.0);

    e.m_cursorPoint.flag = 0;
    PickPointClick({0.4, 0.1, 0});
    EXPECT_NEAR(in.x, 1.4, 0.01);
    EXPECT_EQ(in.y, 2.0);
    EXPECT_EQ(in.z, 3.0);
}

TEST_F(PickRules, CursorKeepsTheBasePointDepthInAStretchPreview) {
    d.Frame().mouseMode = kMousePoint;
    d.Engine().m_previewMode = kPreviewStretch;
    d.Engine().m_basePoint = {{0, 0, 5}, 1};
    kvtest::RenderNow(c);
    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = Window({0.2, 0.1, 0}).x;
    move.m_y = Window({0.2, 0.1, 0}).y;
    c->OnMotion(move);
    EXPECT_NEAR(d.Engine().m_cursorPoint.p.x, 0.2, 0.01);
    EXPECT_EQ(d.Engine().m_cursorPoint.p.z, 5.0);
}

TEST_F(PickRules, WindowSelectsOnlyGroupsWithSomethingVisible) {
    d.Frame().groups.AddLine(Segment({-0.2, 0, 0}, {0.2, 0, 0}), 1);
    d.Frame().groups.AddLine(Segment({-0.2, 0.1, 0}, {0.2, 0.1, 0}), 2);
    d.Frame().groups[0].displayMask = 0;
    d.Frame().groups[1].snapLines.AddNew() = Segment({-0.9, 0.9, 0}, {0.9, 0.9, 0});  // outside, not measured
    Drag({-0.5, 0.4, 0}, {0.5, -0.3, 0});
    ASSERT_EQ(d.Frame().selection.GetCount(), 1u);
    EXPECT_EQ(d.Frame().selection[0].kind, kSelGroup);
    EXPECT_EQ(d.Frame().selection[0].index, 1);
    EXPECT_EQ(d.LastLine(), "Selected 1 group(s)");
}

}  // namespace