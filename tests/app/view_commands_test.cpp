// View commands on the active viewport: zoom to everything, zoom by a factor,
// the predefined views and the working plane.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <wx/toolbar.h>

#include <cmath>

#include "model/screen.h"
#include "support/driver.h"
#include "support/view_support.h"

namespace {

void AddLine(CadForm& f, Point3 a, Point3 b) {
    auto* line = new CadLine;
    line->p0 = a;
    line->p1 = b;
    f.lines.Add(line);
}

TEST(ViewCommands, ZoomAllCentresAndFitsTheModel) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    AddLine(d.Frame(), {2, 3, 0}, {12, 7, 0});
    d.Frame().OnZoomAll(*d.Frame().nullEvent);
    c->MakeCurrent();
    const ViewMatrices vm = GLAppArea::ReadMatrices();
    const WindowPoint a = ProjectToWindow(vm.m, vm.viewport, {2, 3, 0});
    const WindowPoint b = ProjectToWindow(vm.m, vm.viewport, {12, 7, 0});
    const double vw = vm.viewport[2], vh = vm.viewport[3];
    EXPECT_NEAR((a.x + b.x) / 2, vw / 2, 0.01);
    EXPECT_NEAR((a.y + b.y) / 2, vh / 2, 0.01);
    const double fx = (b.x - a.x) / vw, fy = (b.y - a.y) / vh;
    // The tighter dimension spans 1/1.2 of the viewport, the other no more.
    EXPECT_NEAR(std::max(fx, fy), 1 / 1.2, 1e-4);
    EXPECT_LE(std::min(fx, fy), 1 / 1.2 + 1e-9);
}

TEST(ViewCommands, ZoomAllMeasuresGroupsEvenWithLinesHidden) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    AddLine(d.Frame(), {-100, -100, 0}, {100, 100, 0});
    CadLine inGroup;
    inGroup.p0 = {0, 0, 0};
    inGroup.p1 = {4, 0, 0};
    d.Frame().groups.AddLine(inGroup, 300);
    d.Frame().displayFlags = kShowTriangles;
    const double s0 = c->m_viewScale;
    d.Frame().OnZoomAll(*d.Frame().nullEvent);
    c->MakeCurrent();
    const ViewMatrices vm = GLAppArea::ReadMatrices();
    // A horizontal line: height 0, the scale follows the width.
    EXPECT_NEAR(c->m_viewScale, 1.2 * (4 * vm.viewport[3] / (2 * s0)) * s0 / vm.viewport[2], 1e-6);
    const WindowPoint a = ProjectToWindow(vm.m, vm.viewport, {0, 0, 0});
    const WindowPoint b = ProjectToWindow(vm.m, vm.viewport, {4, 0, 0});
    EXPECT_NEAR((a.x + b.x) / 2, vm.viewport[2] / 2.0, 0.01);
    EXPECT_NEAR((b.x - a.x) / vm.viewport[2], 1 / 1.2, 1e-4);
}

// A coordinate too large for any view (near 1e308 its window position is not
// finite) is left out: what can be fitted is, and the history says what was
// left out. A drawing whose fit no view can show leaves the view as it is,
// with a line that says why.
TEST(ViewCommands, ZoomAllFitsWhatItCanAndSaysWhy) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    CadForm& f = d.Frame();
    AddLine(f, {2, 3, 0}, {12, 7, 0});
    AddLine(f, {1e308, 0, 0}, {1e308, 1, 0});
    CadLine far;
    far.p0 = {0, 0, 0};
    far.p1 = {-1e308, 5, 0};
    f.groups.AddLine(far, 300);  // a group's far point is left out as well
    d.ClearHistory();
    f.OnZoomAll(*f.nullEvent);
    EXPECT_EQ(d.History(), std::vector<wxString>{"Zoom all left out points too far away to show"});
    c->MakeCurrent();
    ViewMatrices vm = GLAppArea::ReadMatrices();
    const WindowPoint a = ProjectToWindow(vm.m, vm.viewport, {0, 0, 0});
    const WindowPoint b = ProjectToWindow(vm.m, vm.viewport, {12, 7, 0});
    EXPECT_NEAR((a.x + b.x) / 2, vm.viewport[2] / 2.0, 0.01);
    EXPECT_NEAR((a.y + b.y) / 2, vm.viewport[3] / 2.0, 0.01);

    f.lines.Empty();
    f.groups.AGroup.Empty();
    AddLine(f, {-1e200, 0, 0}, {1e200, 0, 0});
    const double scale = c->m_viewScale;
    d.ClearHistory();
    f.OnZoomAll(*f.nullEvent);
    EXPECT_EQ(d.History(),
              std::vector<wxString>{"Zoom all cannot fit the drawing: it is too large or too small to show"});
    EXPECT_EQ(c->m_viewScale, scale);
    c->MakeCurrent();
    vm = GLAppArea::ReadMatrices();
    const WindowPoint again = ProjectToWindow(vm.m, vm.viewport, {0, 0, 0});
    EXPECT_NEAR(again.x, a.x, 1e-6);
    EXPECT_NEAR(again.y, a.y, 1e-6);
}

TEST(ViewCommands, ZoomAllWithNothingShownChangesNothing) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    AddLine(d.Frame(), {1, 1, -3}, {1, 1, 5});  // seen end-on from the top
    d.Frame().OnZoomAll(*d.Frame().nullEvent);
    EXPECT_EQ(c->m_viewScale, 1.0);
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 0.0);
    EXPECT_EQ(mv[13], 0.0);
}

// A viewport squeezed to no width still has a height to fit; the view stays
// finite (no division by the width) so it is usable again once widened.
TEST(ViewCommands, ZoomAllInAZeroWidthViewportKeepsTheViewFinite) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    AddLine(d.Frame(), {0, 1, 0}, {0, 3, 0});
    wxSizeEvent squeeze(wxSize(0, 200));
    c->OnSize(squeeze);
    d.Frame().OnZoomAll(*d.Frame().nullEvent);
    c->MakeCurrent();
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    for (double v : mv) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(c->m_viewScale));
    EXPECT_GT(c->m_viewScale, 0);
}

TEST(ViewCommands, ZoomByFactor) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    const struct {
        double factor;
        double scale;
    } steps[] = {{4, 0.25}, {0.25, 1.0}, {-2, 0.5}, {0, 0.5}, {2, 0.25}};
    for (const auto& s : steps) {
        d.Frame().zoomFactor = s.factor;
        d.Frame().OnZoomFactor(*d.Frame().nullEvent);
        EXPECT_DOUBLE_EQ(c->m_viewScale, s.scale) << s.factor;
    }
    c->MakeCurrent();
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], 1 / 0.25, 1e-9);
    // Factors that would take the scale to 0 are refused; the view can still zoom back.
    d.Frame().zoomFactor = 1e308;
    d.Frame().OnZoomFactor(*d.Frame().nullEvent);
    d.Frame().OnZoomFactor(*d.Frame().nullEvent);
    EXPECT_GT(c->m_viewScale, 0);
    d.Frame().zoomFactor = 1e-308;
    d.Frame().OnZoomFactor(*d.Frame().nullEvent);
    EXPECT_DOUBLE_EQ(c->m_viewScale, 0.25);
}

// Where the model-view sends the unit axes (eye space), by view.
TEST(ViewCommands, PredefinedViewsGiveTheirMatrices) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    const struct {
        int view;
        double x[3], y[3], z[3];
    } views[] = {
        {0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {1, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {2, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {7, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& v : views) {
        glMatrixMode(GL_MODELVIEW);
        glTranslated(5, 6, 7);  // a pan that the view drops
        c->SetPredefinedView(v.view);
        c->MakeCurrent();
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(m[r], v.x[r], 1e-6) << v.view;
            EXPECT_NEAR(m[4 + r], v.y[r], 1e-6) << v.view;
            EXPECT_NEAR(m[8 + r], v.z[r], 1e-6) << v.view;
            EXPECT_EQ(m[12 + r], 0.0);
        }
    }
}

TEST(ViewCommands, IsometricLooksFromMinusOneMinusOneOne) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    d.Frame().OnViewIsometric(*d.Frame().nullEvent);
    c->MakeCurrent();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const double k = 1 / std::sqrt(3.0);
    // The direction toward the viewer in model space is (-1, -1, 1).
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(-k * m[r] - k * m[4 + r] + k * m[8 + r], r == 2 ? 1 : 0, 1e-6);
    EXPECT_GT(m[0], 0);   // model x goes right
    EXPECT_LT(m[4], 0);   // model y goes left
    EXPECT_GT(m[9], 0);   // model z goes up
    EXPECT_NEAR(m[8], 0, 1e-6);
}

TEST(ViewCommands, WorkingPlaneCycleAndFixedPlanes) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    EXPECT_EQ(f.workPlane, kPlaneXY);
    const int cycle[] = {kPlaneYZ, kPlaneXZ, kPlaneXY};
    for (int expected : cycle) {
        f.OnPlaneCycle(*f.nullEvent);
        EXPECT_EQ(f.workPlane, expected);
        if (wxToolBar* bar = f.GetToolBar()) {
            const wxToolBarToolBase* tool = bar->FindById(56);
            ASSERT_NE(tool, nullptr);
            EXPECT_EQ(bar->GetToolPos(56), 17);
            const char* help[] = {"Plane YZ", "Plane XZ", "Plane XY"};
            EXPECT_EQ(tool->GetShortHelp(), help[expected]);
        }
    }
    f.OnPlaneXZ(*f.nullEvent);
    f.OnPlaneXZ(*f.nullEvent);
    EXPECT_EQ(f.workPlane, kPlaneXZ);
    f.OnPlaneYZ(*f.nullEvent);
    EXPECT_EQ(f.workPlane, kPlaneYZ);
    f.OnPlaneXY(*f.nullEvent);
    EXPECT_EQ(f.workPlane, kPlaneXY);
}

}  // namespace
