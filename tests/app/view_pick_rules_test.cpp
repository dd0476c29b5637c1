// Rules of picking, snapping and window selection that single clicks do not
// show: equal depths, the display bits, the snap table per entity kind, the
// order of the sources of a picked point, groups with nothing visible,
// triangles with no area in the window, and lines far from the origin.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>
#include <string>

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
    // A pick as a click (7 x 7, Shift kept or not) or a hover (10 x 10) makes it.
    SelItem PickAt(wxPoint at, int box, bool shift) {
        kvtest::RenderNow(c);
        return c->PickByFeedback(at.x, at.y, box, box, shift ? 1 : 0);
    }
    void ShiftClick(wxPoint at) {
        kvtest::RenderNow(c);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.m_x = at.x;
        down.m_y = at.y;
        down.m_leftDown = true;
        down.m_shiftDown = true;
        c->OnLeftDown(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.m_x = at.x;
        up.m_y = at.y;
        c->OnLeftUp(up);
    }
    void View(int predefined, double scale) {
        c->m_viewScale = scale;
        c->SetPredefinedView(predefined);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        c->LoadProjection(vp[2], vp[3]);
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

// A line that lies on a triangle's edge meets it at one depth, wherever the
// edge runs in depth, and the triangle (the later record) wins.
TEST_F(PickRules, AtEqualDepthATriangleBeatsALineOnItsEdge) {
    const Point3 flat[3] = {{-0.5, -0.5, 0.2}, {0.5, -0.5, 0.2}, {0, 0.5, -0.3}};
    const Point3 sloping[3] = {{-0.5, -0.5, 0.2}, {0.5, -0.5, -0.1}, {0, 0.5, -0.3}};
    for (const Point3* t : {flat, sloping}) {
        d.Frame().lines.Empty();
        d.Frame().triangles.Empty();
        d.Frame().lines.Add(new CadLine(Segment(t[0], t[1])));
        d.Frame().triangles.Add(new CadTriangle(Facing(t[0], t[1], t[2])));
        for (double x : {-0.3, 0.0, 0.25}) {
            const SelItem pick = ClickPick({x, -0.5, 0});
            EXPECT_EQ(pick.kind, kSelTriangle) << x << (t == flat ? " level" : " sloping");
        }
    }
}

// The right and front views leave a triangle in the plane z = 1 edge-on,
// its window area only the rounding of their turns: a plain click and a
// hover pick it neither way it is wound, and pick what lies behind its line;
// Shift picks it both ways. A triangle a few hundredths of a unit out of that
// plane is thin but real, and keeps its front and back.
TEST_F(PickRules, EdgeOnTrianglesHaveNoFrontInTheRightAndFrontViews) {
    struct Case {
        const char* what;
        int view;
        Point3 a, b, c, at, behind0, behind1;
    } cases[] = {
        // Right: model (x, y, z) is seen at (y, z), x towards the viewer.
        {"right", 1, {2, 2, 1}, {6, 2, 1}, {2, 6, 1}, {3, 3, 1}, {0, 0, 1}, {0, 8, 1}},
        {"right, turned", 1, {2, -2, 1}, {6, 2, 1}, {2, 6, 1}, {3, 3, 1}, {0, 0, 1}, {0, 8, 1}},
        // Front: (x, z) is seen, y away from the viewer.
        {"front", 2, {2, 2, 1}, {6, 2, 1}, {2, 6, 1}, {3, 3, 1}, {0, 8, 1}, {8, 8, 1}},
        {"front, turned", 2, {-2, 2, 1}, {6, 6, 1}, {2, 2, 1}, {3, 3, 1}, {0, 8, 1}, {8, 8, 1}},
    };
    for (const Case& k : cases) {
        View(k.view, 6);
        for (bool reversed : {false, true}) {
            const std::string what = std::string(k.what) + (reversed ? ", wound back" : "");
            d.Frame().lines.Empty();
            d.Frame().triangles.Empty();
            d.Frame().triangles.Add(new CadTriangle(reversed ? Facing(k.a, k.c, k.b) : Facing(k.a, k.b, k.c)));
            const wxPoint at = Window(k.at);
            EXPECT_EQ(PickAt(at, 7, false).kind, 0) << what;
            EXPECT_EQ(PickAt(at, 10, false).kind, 0) << what;
            EXPECT_EQ(PickAt(at, 7, true).kind, kSelTriangle) << what;
            d.Frame().lines.Add(new CadLine(Segment(k.behind0, k.behind1)));
            EXPECT_EQ(PickAt(at, 7, false).kind, kSelLine) << what;
            EXPECT_EQ(PickAt(at, 10, false).kind, kSelLine) << what;
            EXPECT_EQ(PickAt(at, 7, true).kind, kSelTriangle) << what;
        }
    }
    // Thin but real, seen in the right view as (-2, 1), (2, 1), (6, 1.03):
    // counter-clockwise as listed, a pixel or so across at its thick end.
    View(1, 6);
    for (bool reversed : {false, true}) {
        d.Frame().lines.Empty();
        d.Frame().triangles.Empty();
        const Point3 a{2, -2, 1}, b{6, 2, 1}, t{2, 6, 1.03};
        d.Frame().triangles.Add(new CadTriangle(reversed ? Facing(a, t, b) : Facing(a, b, t)));
        const wxPoint at = Window({4, 4, 1.02});
        EXPECT_EQ(PickAt(at, 7, false).kind, reversed ? 0 : kSelTriangle) << "thin" << reversed;
        EXPECT_EQ(PickAt(at, 7, true).kind, kSelTriangle) << "thin" << reversed;
    }
}

// Three corners on one line (none of them on single precision's grid): a
// plain click and a hover never pick it, whichever way it is wound and
// wherever the line crosses their box; Shift picks it where its line crosses
// the box, and not a few pixels beside it. Picked so, its corners are grips,
// and a hover beside one takes the pointer onto it, in selection and in point
// input.
TEST_F(PickRules, TrianglesWithTheirCornersOnOneLineAreSeenAsThatLine) {
    View(0, 1);
    const Point3 a{-0.5, -0.3, 0}, b{0.1, 0.1, 0}, e{0.4, 0.3, 0};
    // The line runs up to the right at a slope of 2/3: these offsets (y
    // downwards) keep the box on it, those leave it a pixel or more away.
    const wxPoint across[] = {{0, 0}, {-1, -2}, {1, 2}, {2, 0}, {0, -2}, {-3, 0}};
    const wxPoint beside[] = {{0, 8}, {0, -8}, {5, 5}, {-5, -5}};
    for (bool reversed : {false, true}) {
        d.Frame().triangles.Empty();
        d.Frame().selection.Empty();
        d.Frame().triangles.Add(new CadTriangle(reversed ? Facing(a, e, b) : Facing(a, b, e)));
        for (double s : {0.1, 0.35, 0.5, 0.8}) {
            const wxPoint on = Window({a.x + s * (e.x - a.x), a.y + s * (e.y - a.y), 0});
            for (const wxPoint& off : across) {
                const wxPoint at = on + off;
                SCOPED_TRACE(testing::Message() << reversed << " " << s << " " << off.x << "," << off.y);
                EXPECT_EQ(PickAt(at, 7, false).kind, 0);
                EXPECT_EQ(PickAt(at, 10, false).kind, 0);
                EXPECT_EQ(PickAt(at, 7, true).kind, kSelTriangle);
            }
            for (const wxPoint& off : beside)
                EXPECT_EQ(PickAt(on + off, 7, true).kind, 0) << reversed << " " << s << " " << off.x << "," << off.y;
        }
        ShiftClick(Window({-0.05, 0, 0}) + wxPoint(1, 1));
        ASSERT_EQ(d.Frame().selection.GetCount(), 1u);
        EXPECT_EQ(d.Frame().selection[0].kind, kSelTriangle);
        for (int mode : {kMouseSelect, kMousePoint}) {
            d.Frame().mouseMode = mode;
            d.Engine().m_snapMode = mode == kMousePoint ? kSnapEnd : kSnapOff;
            for (const Point3& corner : {a, b, e}) {
                kvtest::RenderNow(c);
                kvtest::MouseMove(c, Window(corner) + wxPoint(2, -2));
                EXPECT_EQ(d.Engine().m_cursorPoint.flag, 1) << mode;
                EXPECT_EQ(d.Engine().m_cursorPoint.p.x, corner.x) << mode;
                EXPECT_EQ(d.Engine().m_cursorPoint.p.y, corner.y) << mode;
                EXPECT_EQ(d.Engine().m_snapPoint.flag, 0) << mode;  // the hover's pick took nothing
            }
        }
        d.Frame().mouseMode = kMouseSelect;
        d.Engine().m_snapMode = kSnapOff;
        d.Engine().m_cursorPoint.flag = 0;
    }
}

// Far from the origin (1e6, no origin offset) the pick works as the view is
// drawn, in double precision: a line drawn in the row just outside the box
// is not picked on either side, and is two rows inside it. (A pick in single
// precision, as OpenGL's feedback pass made it, is several pixels off here.)
TEST_F(PickRules, FarFromTheOriginTheLineIsPickedWhereItIsDrawn) {
    const double far = 1e6;
    const Point3 on{far, far + 0.1875, 0};  // on single precision's grid there
    d.Frame().lines.Add(new CadLine(Segment({far - 1000, on.y, 0}, {far + 1000, on.y, 0})));
    c->MakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-far, -far, 0);
    c->m_viewScale = 1;
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    c->LoadProjection(vp[2], vp[3]);
    kvtest::RenderNow(c);
    double wx = 0, wy = 0;
    kvtest::WindowOf(c, on, wx, wy);
    const int x = static_cast<int>(wx), row = static_cast<int>(std::floor(wy));
    ASSERT_GT(row, 10);
    ASSERT_LT(row, vp[3] - 10);
    // Drawn in that row, and in no other near it.
    for (int r = row - 6; r <= row + 6; ++r) EXPECT_EQ(kvtest::PixelAt(c, x, r)[0] > 128, r == row) << r;
    // The box spans 3.5 pixels either way of the mouse's top left corner.
    EXPECT_EQ(c->PickByFeedback(x, row - 4, 7, 7, 0).kind, 0);
    EXPECT_EQ(c->PickByFeedback(x, row + 5, 7, 7, 0).kind, 0);
    EXPECT_EQ(c->PickByFeedback(x, row - 2, 7, 7, 0).kind, kSelLine);
    EXPECT_EQ(c->PickByFeedback(x, row + 3, 7, 7, 0).kind, kSelLine);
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