// Viewport windows: opening and closing, the viewport list, titles, resize and
// shutdown with viewports still open.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>

#include "engine/events.h"
#include "support/driver.h"
#include "support/view_support.h"
#include "support/wx_harness.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"
#include "view/view_text.h"
#include "mainwin/my_app.h"

namespace {

// Gathers each viewport's title in list order, so a test can check numbering and order in one
// comparison.
std::vector<wxString> Titles(CadForm& frame) {
    std::vector<wxString> titles;
    for (GLApp* v : frame.viewports) titles.push_back(v->GetTitle());
    return titles;
}

// A new Driver already holds one viewport whose canvas points at the frame's and engine's shared
// data, except the preview scale, which is compared by value.
TEST(ViewViewport, FirstViewportIsRegisteredAndWired) {
    kvtest::Driver d;
    ASSERT_EQ(d.Frame().viewports.size(), 1u);
    GLApp* first = d.Frame().viewports.front();
    EXPECT_EQ(first->GetTitle(), "Viewport-1");
    GLAppArea* c = first->m_canvas;
    EXPECT_EQ(c->m_lines, &d.Frame().lines);
    EXPECT_EQ(c->m_groups, &d.Frame().groups);
    EXPECT_EQ(c->m_cursorPoint, &d.Engine().m_cursorPoint);
    EXPECT_EQ(c->m_previewScale, d.Engine().m_previewScale);
    EXPECT_EQ(c->m_textureNames, &d.Engine().m_textureNames);
    EXPECT_EQ(c->m_originOffset, &d.Frame().originOffset);
    EXPECT_EQ(d.Frame().mouseMode, kMouseSelect);
}

TEST(ViewViewport, ThreeOpenedTwoClosedLeavesOne) {
    kvtest::Driver d;
    // Showing the first viewport realises it; the two opened after it need PumpEvents before they
    // appear.
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    kvtest::PumpEvents();
    ASSERT_EQ(d.Frame().viewports.size(), 3u);
    EXPECT_EQ(Titles(d.Frame()), (std::vector<wxString>{"Viewport-1", "Viewport-2", "Viewport-3"}));
    EXPECT_EQ(d.LastLine(), "--New Viewport--");

    // The history line is written at once, even though the frame is removed from the list only
    // later.
    d.Frame().OnCloseViewport(*d.Frame().nullEvent);
    // Closing is deferred: the frame still counts until the loop is idle.
    EXPECT_EQ(d.Frame().viewports.size(), 3u);
    EXPECT_EQ(d.LastLine(), "--Close Viewport--");
    kvtest::PumpEvents();
    // Deletion waits for idle time, so both the event pump and ProcessIdle are needed before the
    // count drops.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(d.Frame().viewports.size(), 2u);

    d.Frame().OnCloseViewport(*d.Frame().nullEvent);
    kvtest::PumpEvents();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(d.Frame().viewports.size(), 1u);
}

// Titles are numbered from the list's length, so a frame still closing takes up a number.
TEST(ViewViewport, NumbersAreCountsAndCountClosingFrames) {
    kvtest::Driver d;
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    kvtest::PumpEvents();
    d.Frame().OnCloseViewport(*d.Frame().nullEvent);
    d.Frame().OnNewViewport(*d.Frame().nullEvent);  // same turn: the closing frame still counts
    EXPECT_EQ(d.Frame().viewports.back()->GetTitle(), "Viewport-3");
    kvtest::PumpEvents();
    wxTheApp->ProcessIdle();
    // After idle the list holds two, so the next title is again number 3, not 4.
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    EXPECT_EQ(d.Frame().viewports.back()->GetTitle(), "Viewport-3");
}

// The line command is left running with "12" typed but not entered; opening a viewport must drop
// both.
TEST(ViewViewport, NewViewportCancelsRunningCommandAndSelects) {
    kvtest::Driver d;
    d.Word("line");
    d.Frame().commandInput->ChangeValue("12");
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    EXPECT_EQ(d.Frame().mouseMode, kMouseSelect);
    EXPECT_EQ(d.Frame().commandInput->GetValue(), "");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// The Driver is never shown; closing its only viewport empties the list, and a second close still
// prints its line.
TEST(ViewViewport, CloseWithoutViewportStillPrints) {
    kvtest::Driver d;
    d.Frame().OnCloseViewport(*d.Frame().nullEvent);
    kvtest::PumpEvents();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(d.Frame().viewports.empty());
    d.Frame().OnCloseViewport(*d.Frame().nullEvent);
    EXPECT_EQ(d.LastLine(), "--Close Viewport--");
    // The relays that address viewports find none and do nothing.
    d.Frame().OnZoomAll(*d.Frame().nullEvent);
    d.Frame().OnZoomFactor(*d.Frame().nullEvent);
    d.Frame().OnRefreshViews(*d.Frame().nullEvent);
    d.Frame().OnViewFront(*d.Frame().nullEvent);
}

// The Driver is on the heap so it can be destroyed while one viewport is still waiting for idle
// deletion.
TEST(ViewViewport, MainWindowClosesCleanlyWithViewportsOpen) {
    auto* d = new kvtest::Driver;
    ASSERT_NE(kvtest::ShowViewport(*d), nullptr);
    d->Frame().OnNewViewport(*d->Frame().nullEvent);
    d->Frame().OnNewViewport(*d->Frame().nullEvent);
    kvtest::PumpEvents();
    d->Frame().OnCloseViewport(*d->Frame().nullEvent);  // one still waiting for deletion
    delete d;                                           // ASan reports any stale list entry
    // Pending events and idle work run after the frame is gone; they must not reach its viewport
    // list.
    kvtest::PumpEvents();
    wxTheApp->ProcessIdle();
}

// Two viewports exist here, and the mode change must reach the cursor of each one.
TEST(ViewViewport, MouseModeSetsTheCursorOfEveryViewport) {
    kvtest::Driver d;
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    wxCommandEvent e(EVT_CAD_SET_MOUSE_MODE, 0);
    e.SetInt(kMousePoint);
    d.Frame().OnSetMouseMode(e);
    for (GLApp* v : d.Frame().viewports) {
        EXPECT_TRUE(v->m_canvas->GetCursor().IsSameAs(d.Frame().CursorFor(kMousePoint)));
    }
}

// A zero height would divide by zero in the aspect ratio; the canvas counts it as one pixel.
TEST(ViewViewport, ZeroHeightGivesOnePixelProjection) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    wxSizeEvent e(wxSize(200, 0));
    c->OnSize(e);
    GLdouble p[16];
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetIntegerv(GL_VIEWPORT, vp);
    // The GL viewport's height is clamped to 1 rather than left at 0.
    EXPECT_EQ(vp[3], 1);
    for (double v : p) EXPECT_TRUE(std::isfinite(v));
    // left = -w*s/h with h counted as 1: the x scale is 2/(2*200).
    EXPECT_NEAR(p[0], 1.0 / 200.0, 1e-9);
}

// No window exists, so MakeCurrent fails and every call below must skip its GL work without
// crashing.
TEST(ViewViewport, UnrealisedCanvasTakesNoGlCalls) {
    kvtest::Driver d;  // never shown: the canvas has no window yet
    GLAppArea* c = d.Frame().viewports.front()->m_canvas;
    EXPECT_FALSE(c->MakeCurrent());
    wxSizeEvent e(wxSize(100, 100));
    c->OnSize(e);
    c->ZoomByFactor(2);
    c->ResetProjection();
    c->DeleteTextures();
    c->ReloadTextures();
    c->SetPredefinedView(3);
    c->ZoomAll();
    // Only the stored scale changes, and the GL setup is never marked done.
    EXPECT_DOUBLE_EQ(c->m_viewScale, 0.5);
    EXPECT_EQ(c->m_glReady, 0);
}

}  // namespace

namespace {

// The viewport's title and history lines in Spanish; the numbers of the
// checked formats fill the translated text.
TEST(ViewViewport, SpanishTitlesAndMessages) {
    // Translation is set up before the Driver, so even the first viewport's title is built from
    // the Spanish catalogue.
    wxLocale locale;
    MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
    kvtest::Driver d;
    EXPECT_EQ(d.Frame().viewports.front()->GetTitle(), "Vista-1");
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    EXPECT_EQ(d.Frame().viewports.back()->GetTitle(), "Vista-2");
    EXPECT_EQ(d.LastLine(), "--Nueva vista--");
    EXPECT_EQ(viewtext::FormatInts("Viewport-%d", {3}), "Vista-3");
    // The coordinate text keeps a point as the decimal mark and six digits under the Spanish
    // locale.
    EXPECT_EQ(viewtext::Coordinates(1.5, -2, 0), "X1.500000,Y-2.000000,Z0.000000");
}

}  // namespace

namespace {

TEST(ViewViewport, ActivationHandsTheFocusToTheInputLine) {
    kvtest::Driver d;
    // Events queued while the Driver was built are dropped, so only the activation's own events
    // get counted.
    d.ClearEvents();
    // Even a deactivation event sends exactly one focus request to the input line.
    wxActivateEvent e(wxEVT_ACTIVATE, false);
    d.Frame().viewports.front()->OnActivate(e);
    EXPECT_EQ(d.EventsOf(EVT_CAD_FOCUS_INPUT).size(), 1u);
}

}  // namespace
