// Mouse interaction and picking with synthetic mouse events: selection clicks,
// window selection, end-point snap, ortho, zoom drag, right button, the grip
// popup, and the feedback picker's clipped polygons, back faces and overflow.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "engine/events.h"
#include "mainwin/my_app.h"
#include "modal/modal_seam.h"
#include "support/driver.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "support/wx_harness.h"

namespace {

// A seam that records popup menus and answers with a chosen id.
struct PopupSeam : kvtest::ScriptedModal {
    // The id every popup returns; it stays wxID_NONE, so nothing is chosen, until a test sets it
    // (77 and 80 below).
    int choice = wxID_NONE;
    // One entry per popup shown, holding its items' ids in menu order; separators appear as
    // wxID_SEPARATOR, as the view-menu check expects.
    std::vector<std::vector<int>> menus;
    // Stands in for the real popup: it records the menu's ids, then answers at once with choice,
    // so no menu waits for a user.
    int PopupMenu(wxWindow*, wxMenu& menu) override {
        std::vector<int> ids;
        for (const wxMenuItem* item : menu.GetMenuItems()) ids.push_back(item->GetId());
        menus.push_back(ids);
        return choice;
    }
};

// Each test gets the driver d and canvas c from ViewportTest, with this fixture's PopupSeam in
// place of the shared script, so popups and message boxes are answered by seam.
struct ViewMouse : kvtest::ViewportTest {
    PopupSeam seam;
    void SetUp() override {
        ViewportTest::SetUp();
        // gtest skips the test body after a fatal failure in SetUp, so the seam need not be
        // installed then; TearDown still runs and resets it.
        if (HasFatalFailure()) return;
        SetModalSeam(&seam);
    }
    // Puts the shared kvtest::Script() back, because seam dies with the fixture and later tests
    // must not answer through it.
    void TearDown() override { SetModalSeam(&kvtest::Script()); }

    void AddLine(Point3 a, Point3 b) {
        auto* l = new CadLine;
        l->p0 = a;
        l->p1 = b;
        l->color0 = l->color1 = {1, 1, 1};
        d.Frame().lines.Add(l);
    }
    // Projects a model point to canvas pixels with kvtest::WindowOf and rounds each coordinate to
    // the nearest pixel (lround, so 12.5 becomes 13).
    wxPoint Window(Point3 p) {
        double x, y;
        kvtest::WindowOf(c, p, x, y);
        return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
    // Only position, left button and shift are set; the handlers are called directly, and the
    // event-table test sets the event object itself.
    wxMouseEvent Mouse(wxEventType type, wxPoint at, bool left = false, bool shift = false) {
        wxMouseEvent e(type);
        e.m_x = at.x;
        e.m_y = at.y;
        e.m_leftDown = left;
        e.m_shiftDown = shift;
        return e;
    }
    // Renders first so the pick works on what is drawn now; the press and release share one point,
    // with no move between them.
    void Click(wxPoint at, bool shift = false) {
        kvtest::RenderNow(c);
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, at, true, shift);
        c->OnLeftDown(down);
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, at);
        c->OnLeftUp(up);
    }
    void Move(wxPoint at, bool left = false) {
        wxMouseEvent e = Mouse(wxEVT_MOTION, at, left);
        c->OnMotion(e);
    }
    // The text of the latest view word the driver recorded, or an empty string if none was sent
    // since events were last cleared.
    wxString LastViewWord() {
        const auto events = d.EventsOf(EVT_CAD_VIEW_WORD);
        return events.empty() ? wxString() : events.back().text;
    }
};

TEST_F(ViewMouse, ClickSelectsALineAndClickingAgainDeselects) {
    AddLine({-0.5, 0.2, 0}, {0.5, 0.2, 0});
    AddLine({-0.5, -0.4, 0}, {0.5, -0.4, 0});
    // The point (0, -0.4) lies on the second line only, so index 1 is picked, not 0.
    Click(Window({0, -0.4, 0}));
    ASSERT_EQ(d.Frame().selection.GetCount(), 1u);
    EXPECT_EQ(d.Frame().selection[0].kind, kSelLine);
    EXPECT_EQ(d.Frame().selection[0].index, 1);
    // Only the low four bits of state hold the selection state; the mask drops any other bits.
    EXPECT_EQ(d.Frame().lines[1].state & 0xF, kStateSelected);
    EXPECT_EQ(LastViewWord(), "setSelData");
    EXPECT_EQ(d.Frame().pickInput.kind, 1);
    EXPECT_EQ(d.Frame().pickInput.index, 1);
    EXPECT_EQ(d.Frame().pickInput.selected, 1);
    EXPECT_EQ(d.LastLine(), "Selected 1, index=1,type=1");

    // Clearing the history makes the final check show that deselecting writes no line at all.
    d.ClearHistory();
    // Another point on the same line: a second click on a selected line takes it out of the
    // selection.
    Click(Window({0.1, -0.4, 0}));
    EXPECT_EQ(d.Frame().selection.GetCount(), 0u);
    EXPECT_EQ(d.Frame().lines[1].state & 0xF, kStateNormal);
    EXPECT_EQ(d.Frame().pickInput.selected, 0);
    EXPECT_TRUE(d.History().empty());
}

TEST_F(ViewMouse, ClickOnEmptySpaceKeepsTheSelectionAndOpensABand) {
    AddLine({-0.5, 0.2, 0}, {0.5, 0.2, 0});
    d.Frame().selection.Add(new SelItem{kSelLine, 0});
    kvtest::RenderNow(c);
    // y = -0.5 misses the only line (at y = 0.2), so the press lands on empty space.
    const wxPoint at = Window({0, -0.5, 0});
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, at, true);
    c->OnLeftDown(down);
    EXPECT_EQ(c->m_bandActive, 1);
    // The band's first corner is the press point.
    EXPECT_EQ(c->m_band[0], at.x);
    EXPECT_EQ(d.Frame().selection.GetCount(), 1u);
}

TEST_F(ViewMouse, WindowDragSelectsExactlyWhatIsInside) {
    AddLine({-0.4, 0.1, 0}, {-0.2, 0.3, 0});  // inside
    AddLine({0.1, 0.1, 0}, {0.3, 0.2, 0});    // inside, already selected
    AddLine({0.2, 0.2, 0}, {0.9, 0.2, 0});    // crosses the edge
    AddLine({-0.5, -0.8, 0}, {0.5, -0.8, 0}); // outside
    d.Frame().lines[1].state = kStateSelected;
    d.Frame().selection.Add(new SelItem{kSelLine, 1});
    kvtest::RenderNow(c);
    const wxPoint from = Window({-0.6, 0.5, 0}), to = Window({0.5, 0, 0});
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, from, true);
    c->OnLeftDown(down);
    // The left button is held on the move, so it drags the band rather than hovering.
    Move(to, true);
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, to);
    c->OnLeftUp(up);
    ASSERT_EQ(d.Frame().selection.GetCount(), 2u);
    EXPECT_EQ(d.Frame().selection[0].index, 1);
    EXPECT_EQ(d.Frame().selection[1].index, 0);
    EXPECT_EQ(d.Frame().lines[0].state & 0xF, kStateSelected);
    EXPECT_EQ(d.LastLine(), "Selected 1 line(s)");
}

// A busy window sees few of the moves: the band is the one the button is
// released on, whether the last move seen fell short of the release point or
// went past it, and so is the band of a pointer leaving the canvas.
TEST_F(ViewMouse, WindowTakesTheReleasePointNotTheLastMoveSeen) {
    AddLine({-0.5, 0.3, 0}, {-0.4, 0.2, 0});  // 0: inside the short window
    AddLine({0.2, -0.3, 0}, {0.3, -0.4, 0});  // 1: only inside the long one
    struct Case {
        Point3 moved, released;
        wxEventType end;
        size_t selected;
    } cases[] = {{{-0.3, 0.1, 0}, {0.5, -0.6, 0}, wxEVT_LEFT_UP, 2},
                 {{0.5, -0.6, 0}, {-0.3, 0.1, 0}, wxEVT_LEFT_UP, 1},
                 {{-0.3, 0.1, 0}, {0.5, -0.6, 0}, wxEVT_LEAVE_WINDOW, 2}};
    for (const Case& k : cases) {
        // Each case starts from an empty selection, so its count comes from its own window only.
        d.Engine().ClearSelection();
        d.ClearHistory();
        kvtest::RenderNow(c);
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, Window({-0.6, 0.5, 0}), true);
        c->OnLeftDown(down);
        Move(Window(k.moved), true);
        wxMouseEvent up = Mouse(k.end, Window(k.released));
        // The third case hands OnLeftUp a leave event; it must end the band at the pointer's last
        // point just as a release would.
        c->OnLeftUp(up);
        EXPECT_EQ(d.Frame().selection.GetCount(), k.selected);
        EXPECT_EQ(d.LastLine(), k.selected == 2 ? "Selected 2 line(s)" : "Selected 1 line(s)");
        EXPECT_EQ(d.Frame().lines[1].state & 0xF, k.selected == 2 ? kStateSelected : kStateNormal);
    }
}

// A long window selection lets the windows repaint while it runs, and only
// repaint: a close asked for meanwhile waits until it has ended, then comes.
TEST_F(ViewMouse, LongWindowSelectionRepaintsAndHoldsACloseBack) {
    // 5000 short diagonals on a 100 by 50 grid, 0.01 apart from (-0.5, -0.5), all inside the
    // window dragged below, so the selection takes long enough to be interrupted.
    for (int i = 0; i < 5000; ++i) {
        const double x = -0.5 + (i % 100) * 0.01, y = -0.5 + (i / 100) * 0.01;
        AddLine({x, y, 0}, {x + 0.005, y + 0.005, 0});
    }
    kvtest::RenderNow(c);
    c->m_paintBreakSeconds = 0;
    bool selecting = false;
    std::vector<size_t> seenWhilePainting;
    // Each paint during the selection records how many items are selected so far, and the first
    // one asks the frame to close; Skip keeps the canvas's own painting.
    c->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        if (selecting) {
            seenWhilePainting.push_back(d.Frame().selection.GetCount());
            if (seenWhilePainting.size() == 1) d.Frame().Close();
        }
        event.Skip();
    });
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, Window({-0.7, 0.7, 0}), true);
    c->OnLeftDown(down);
    // Queues a paint without erasing, so one is pending when the selection first lets paints
    // through.
    c->Refresh(false);
    // Paints are counted only while OnLeftUp runs, not before or after it.
    selecting = true;
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, Window({0.7, -0.7, 0}));
    c->OnLeftUp(up);
    selecting = false;
    ASSERT_FALSE(seenWhilePainting.empty());
    EXPECT_LT(seenWhilePainting.front(), 5000u);  // painted before the selection was whole
    EXPECT_FALSE(d.Closed());
    EXPECT_EQ(d.Frame().selection.GetCount(), 5000u);
    EXPECT_EQ(d.LastLine(), "Selected 5000 line(s)");
    // The close will ask about the unsaved lines; No lets it go ahead without a save dialog.
    seam.messageAnswers.push_back(wxNO);  // the lines are not saved
    // Events are pumped at most 20 times, so a close that never arrives fails the test instead of
    // hanging it.
    for (int i = 0; i < 20 && !d.Closed(); ++i) kvtest::PumpEvents();
    EXPECT_TRUE(d.Closed());
    EXPECT_EQ(seam.shown.size(), 1u);
}

// In Spanish the counts take the catalogue's plural forms: one line, then two;
// a click's line reads "índice".
TEST_F(ViewMouse, SpanishSelectionLinesTakeTheirPluralForms) {
    // The locale must outlive every message checked below; SetUpTranslation loads the catalogue
    // from KV_DATA_DIR into it.
    wxLocale locale;
    MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
    AddLine({-0.4, 0.1, 0}, {-0.2, 0.3, 0});
    AddLine({0.1, 0.1, 0}, {0.3, 0.2, 0});
    AddLine({0.35, 0.1, 0}, {0.45, 0.2, 0});
    AddLine({-0.5, -0.8, 0}, {0.5, -0.8, 0});
    const auto drag = [this](Point3 from, Point3 to) {
        kvtest::RenderNow(c);
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, Window(from), true);
        c->OnLeftDown(down);
        Move(Window(to), true);
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, Window(to));
        c->OnLeftUp(up);
    };
    drag({-0.6, 0.5, 0}, {-0.1, 0, 0});
    EXPECT_EQ(d.LastLine(), wxString::FromUTF8("Seleccionada 1 línea"));
    drag({0, 0.5, 0}, {0.5, 0, 0});
    EXPECT_EQ(d.LastLine(), wxString::FromUTF8("Seleccionadas 2 líneas"));
    Click(Window({0, -0.8, 0}));
    EXPECT_EQ(d.LastLine(), wxString::FromUTF8("Seleccionado 1, índice=3,tipo=1"));
}

TEST_F(ViewMouse, SmallBandSelectsNothing) {
    AddLine({0, 0, 0}, {0.001, 0.001, 0});
    kvtest::RenderNow(c);
    const wxPoint from = Window({0, 0, 0});
    // The press sits 4 pixels up-left of the tiny line and the release 3 pixels down-right, so the
    // band is 7 by 7 pixels.
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, from - wxPoint(4, 4), true);
    c->OnLeftDown(down);
    // The press itself may pick the nearby line; clearing it afterwards means the check measures
    // the band alone.
    d.Frame().selection.Empty();
    d.Frame().lines[0].state = kStateNormal;
    Move(from + wxPoint(3, 3), true);  // 7 x 7
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, from + wxPoint(3, 3));
    c->OnLeftUp(up);
    EXPECT_EQ(d.Frame().selection.GetCount(), 0u);
}

TEST_F(ViewMouse, EndPointSnapDeliversTheEndExactly) {
    // Odd coordinates make exact equality meaningful: the point delivered must be the stored end,
    // not one read back from a pixel.
    const Point3 end{0.4123, 0.2871, 0};
    AddLine({-0.3, -0.1, 0}, end);
    d.Frame().mouseMode = kMousePoint;
    d.Engine().m_snapMode = kSnapEnd;
    kvtest::RenderNow(c);
    // 3 pixels left and 2 down of the end, close enough for the end snap to catch it.
    const wxPoint near = Window(end) + wxPoint(-3, 2);
    Move(near);
    ASSERT_EQ(d.Engine().m_snapPoint.flag, 1);
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, near, true);
    c->OnLeftDown(down);
    EXPECT_EQ(LastViewWord(), "setCmdData");
    EXPECT_EQ(d.Frame().pointInput.kind, kInputAbsolute);
    EXPECT_EQ(d.Frame().pointInput.x, end.x);
    EXPECT_EQ(d.Frame().pointInput.y, end.y);
    EXPECT_EQ(d.Frame().pointInput.z, end.z);
    // The snap is used up by the press.
    EXPECT_EQ(d.Engine().m_snapPoint.flag, 0);
}

TEST_F(ViewMouse, OrthoForcesThePickedPointOntoTheAxis) {
    d.Frame().mouseMode = kMousePoint;
    d.Frame().orthoMode = 1;
    d.Frame().originOffset = {10, 20, 30};
    // Ortho measures from the rubber band's anchor, here the origin.
    d.Engine().m_rubberBand.kind = 1;
    d.Engine().m_rubberBand.anchor = {0, 0, 0};
    kvtest::RenderNow(c);
    const struct {
        Point3 at;
        bool alongX;
    } cases[] = {{{0.3, 0.1, 0}, true}, {{0.1, 0.3, 0}, false}};
    for (const auto& k : cases) {
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, Window(k.at), true);
        c->OnLeftDown(down);
        const CmdInput& in = d.Frame().pointInput;
        if (k.alongX) {
            EXPECT_EQ(in.y, 20.0);
            EXPECT_NEAR(in.x, 10.3, 0.01);
        } else {
            EXPECT_EQ(in.x, 10.0);
            EXPECT_NEAR(in.y, 20.3, 0.01);
        }
        EXPECT_EQ(in.z, 30.0);
    }
}

TEST_F(ViewMouse, ZoomDragFollowsTheFormula) {
    d.Frame().mouseMode = kMouseZoom;
    c->m_viewScale = 2.0;
    kvtest::RenderNow(c);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const double vh = vp[3];
    // Scale 2, press at y = 100; moving down 30 pixels with a 400-pixel-high viewport gives 2 +
    // 2·30·2/400 = 2.6.
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, {50, 100}, true);
    c->OnLeftDown(down);
    Move({50, 130}, true);
    EXPECT_DOUBLE_EQ(c->m_viewScale, 2.0 + 2 * 30 * 2.0 / vh);
    // Up 20 pixels gives 2 − 20·2/400 = 1.9; a move up changes the scale half as fast per pixel as
    // a move down.
    Move({50, 80}, true);
    EXPECT_DOUBLE_EQ(c->m_viewScale, 2.0 - 20 * 2.0 / vh);
    // Back at the press row the scale is exactly 2 again: each move is measured from the press,
    // not added to the last one.
    Move({50, 100}, true);
    EXPECT_DOUBLE_EQ(c->m_viewScale, 2.0);
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // The projection's y scale is the inverse of the view scale, 1/2.
    EXPECT_NEAR(p[5], 1 / 2.0, 1e-9);
}

TEST_F(ViewMouse, PanAndRotateDragsMoveTheView) {
    AddLine({0, 0, 0}, {0.1, 0, 0});
    kvtest::RenderNow(c);
    const wxPoint before = Window({0, 0, 0});
    d.Frame().mouseMode = kMousePan;
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, {100, 100}, true);
    c->OnLeftDown(down);
    Move({120, 90}, true);
    const wxPoint after = Window({0, 0, 0});
    // Dragging 20 pixels right and 10 up moves a model point by the same pixels on screen.
    EXPECT_NEAR(after.x - before.x, 20, 1);
    EXPECT_NEAR(after.y - before.y, -10, 1);

    d.Frame().mouseMode = kMouseRotate;
    // View 0 is the identity in the predefined-view test, so the rotation starts from a known
    // matrix.
    c->SetPredefinedView(0);
    wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, {100, 100}, true);
    c->OnLeftDown(press);
    // A 90-pixel drag turns the view by 90 degrees.
    Move({190, 100}, true);  // 90 degrees about the screen's vertical axis
    c->MakeCurrent();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[2], -1, 1e-6);  // model x now points away from the viewer
    EXPECT_NEAR(m[8], 1, 1e-6);   // model z points right
}

TEST_F(ViewMouse, RightClickSendsMouseRButtonOrShowsTheViewMenu) {
    // In select and point modes the right button sends MouseRButton instead of opening a menu.
    for (int mode : {kMouseSelect, kMousePoint}) {
        d.Frame().mouseMode = mode;
        d.ClearEvents();
        wxMouseEvent e = Mouse(wxEVT_RIGHT_DOWN, {10, 10});
        c->OnRightDown(e);
        EXPECT_EQ(LastViewWord(), "MouseRButton");
    }
    d.Frame().mouseMode = kMouseZoom;
    d.ClearEvents();
    // In zoom mode a view menu pops up; choosing 77 sends the word "'pan".
    seam.choice = 77;
    wxMouseEvent e = Mouse(wxEVT_RIGHT_DOWN, {10, 10});
    c->OnRightDown(e);
    ASSERT_EQ(seam.menus.size(), 1u);
    EXPECT_EQ(seam.menus[0], (std::vector<int>{76, 77, 78, wxID_SEPARATOR, 89}));
    EXPECT_EQ(LastViewWord(), "'pan");
}

TEST_F(ViewMouse, GripClickOpensTheGripMenuAndSendsUntranslatedWords) {
    AddLine({-0.5, 0, 0}, {0.5, 0, 0});
    d.Frame().lines[0].state = kStateSelected;
    d.Frame().selection.Add(new SelItem{kSelLine, 0});
    kvtest::RenderNow(c);
    const wxPoint grip = Window({0.5, 0, 0});
    // Hovering 2 pixels off the selected line's end pulls the cursor onto it exactly, and the
    // status shows it with six decimals.
    Move(grip + wxPoint(2, -2));  // pulls the pointer onto the grip
    ASSERT_EQ(d.Engine().m_cursorPoint.flag, 1);
    EXPECT_EQ(d.Engine().m_cursorPoint.p.x, 0.5);
    const auto status = d.EventsOf(EVT_CAD_STATUS_TEXT);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back().text, "X0.500000,Y0.000000,Z0.000000");
    // The press on the grip opens the grip menu; 80 is the answer, the grip becomes the base
    // point, and no band opens.
    seam.choice = 80;
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, grip, true);
    c->OnLeftDown(down);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 1);
    EXPECT_EQ(d.Engine().m_basePoint.p.x, 0.5);
    ASSERT_EQ(seam.menus.size(), 1u);
    EXPECT_EQ(seam.menus[0].size(), 9u);
    EXPECT_EQ(c->m_bandActive, 0);
    // Every entry's word, translated only for "array".
    const struct {
        int id;
        const char* word;
    } entries[] = {{79, "gripmove"},         {80, "gripscale"},      {81, "gripstretch"},
                   {82, "griprotate"},       {83, "array"},          {84, "gripmirror"},
                   {85, "grippointtexture"}, {86, "grippointcolor"}, {87, "grippointnormal"},
                   {88, "MouseRButton"}};
    // Each id is sent directly, without a popup, to check the word it maps to.
    for (const auto& entry : entries) {
        d.ClearEvents();
        c->SendPopupWord(entry.id);
        EXPECT_EQ(LastViewWord(), entry.word) << entry.id;
    }
}

TEST_F(ViewMouse, LargeClippedTriangleIsPickedAndBackFacesNeedShift) {
    auto* t = new CadTriangle;
    t->vertex0 = {-50, -50, 0};
    t->vertex1 = {50, -50, 0};
    t->vertex2 = {0, 50, 0};
    d.Frame().triangles.Add(t);
    // Its vertices run clockwise as seen, and it lies at z = 0.5, in front of the big triangle.
    auto* back = new CadTriangle;  // clockwise as seen: its back faces the viewer
    back->vertex0 = {0.5, 0.5, 0.5};
    back->vertex1 = {0.5, 0.8, 0.5};
    back->vertex2 = {0.8, 0.5, 0.5};
    d.Frame().triangles.Add(back);
    kvtest::RenderNow(c);
    // The big triangle reaches ±50, far past the view, so only its clipped part is drawn, yet a
    // click at its centre still picks it; 7, 7 is the pick box in pixels.
    EXPECT_EQ(c->PickByFeedback(Window({0, 0, 0}).x, Window({0, 0, 0}).y, 7, 7, 0).kind, kSelTriangle);
    const wxPoint onBack = Window({0.55, 0.55, 0});
    // The last argument 0 skips back faces, so the pick falls through to triangle 0; with 1
    // (shift) the back-facing triangle 1 is picked.
    SelItem plain = c->PickByFeedback(onBack.x, onBack.y, 7, 7, 0);
    EXPECT_EQ(plain.index, 0);  // only the big triangle behind it
    SelItem shifted = c->PickByFeedback(onBack.x, onBack.y, 7, 7, 1);
    EXPECT_EQ(shifted.kind, kSelTriangle);
    EXPECT_EQ(shifted.index, 1);
}

TEST_F(ViewMouse, FeedbackOverflowFallsBackToTheDepthPicker) {
    // 600 lines all crossing the centre overflow the feedback buffer, so the depth picker answers,
    // writing "que paso :(" to the history.
    for (int i = 0; i < 600; ++i) {
        const double a = i * 3.14159 / 600;
        AddLine({-std::cos(a), -std::sin(a), 0}, {std::cos(a), std::sin(a), 0});
    }
    kvtest::RenderNow(c);
    const wxPoint centre = Window({0, 0, 0});
    const SelItem pick = c->PickByFeedback(centre.x, centre.y, 7, 7, 0);
    EXPECT_EQ(d.LastLine(), "que paso :(");
    EXPECT_EQ(pick.kind, kSelLine);
    EXPECT_EQ(pick.index, 0);
}

// The depth picker answers for a wireframe view too: a triangle in front of
// the overflowing lines is picked by a click inside it, not only on its edges.
TEST_F(ViewMouse, DepthPickerFillsTrianglesInWireframe) {
    for (int i = 0; i < 600; ++i) {
        const double a = i * 3.14159 / 600;
        // The lines lie at z = -0.5, behind the triangle at z = 0.5.
        AddLine({-std::cos(a), -std::sin(a), -0.5}, {std::cos(a), std::sin(a), -0.5});
    }
    auto* t = new CadTriangle;
    t->vertex0 = {-0.8, -0.8, 0.5};
    t->vertex1 = {0.8, -0.8, 0.5};
    t->vertex2 = {0, 0.8, 0.5};
    d.Frame().triangles.Add(t);
    // Shade mode 0 draws polygons as outlines (GL_LINE, checked below), so only a filled depth
    // pick can find the triangle's inside.
    c->m_shadeMode = 0;
    kvtest::RenderNow(c);
    const wxPoint inside = Window({0, 0, 0});
    const SelItem pick = c->PickByFeedback(inside.x, inside.y, 7, 7, 0);
    EXPECT_EQ(d.LastLine(), "que paso :(");
    EXPECT_EQ(pick.kind, kSelTriangle);
    EXPECT_EQ(pick.index, 0);
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);  // the view's own polygon mode is back
}

// The canvas's event table: presses, moves, the pointer leaving (which ends a
// band like a release) and the popup ids reach their handlers.
TEST_F(ViewMouse, EventTableRoutesMouseAndPopupEvents) {
    AddLine({-0.4, 0.1, 0}, {-0.2, 0.3, 0});
    kvtest::RenderNow(c);
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, Window({-0.6, 0.5, 0}), true);
    down.SetEventObject(c);
    // Going through the event table instead of calling handlers checks that each event type
    // reaches its handler.
    c->ProcessWindowEvent(down);
    EXPECT_EQ(c->m_bandActive, 1);
    wxMouseEvent move = Mouse(wxEVT_MOTION, Window({0.5, 0, 0}), true);
    move.SetEventObject(c);
    c->ProcessWindowEvent(move);
    wxMouseEvent leave = Mouse(wxEVT_LEAVE_WINDOW, Window({0.5, 0, 0}));
    leave.SetEventObject(c);
    c->ProcessWindowEvent(leave);
    EXPECT_EQ(c->m_bandActive, 0);
    EXPECT_EQ(d.Frame().selection.GetCount(), 1u);

    d.Frame().mouseMode = kMousePoint;
    d.ClearEvents();
    wxMouseEvent right = Mouse(wxEVT_RIGHT_DOWN, {5, 5});
    right.SetEventObject(c);
    c->ProcessWindowEvent(right);
    EXPECT_EQ(LastViewWord(), "MouseRButton");
    // Popup ids arrive as menu events; 78 and 81 map to their words here as well.
    for (const auto& [id, word] : {std::pair<int, const char*>{78, "'rotateview"}, {81, "gripstretch"}}) {
        d.ClearEvents();
        wxCommandEvent menu(wxEVT_MENU, id);
        menu.SetEventObject(c);
        c->ProcessWindowEvent(menu);
        EXPECT_EQ(LastViewWord(), word) << id;
    }
}

TEST_F(ViewMouse, StaleSelectionEntriesAreIgnored) {
    AddLine({-0.5, 0, 0}, {0.5, 0, 0});
    // Entries that no longer match the model: index 5 with one line, a negative index, a text and
    // a group that do not exist, and an unknown kind 9.
    d.Frame().selection.Add(new SelItem{kSelLine, 5});
    d.Frame().selection.Add(new SelItem{kSelTriangle, -1});
    d.Frame().selection.Add(new SelItem{kSelText, 3});
    d.Frame().selection.Add(new SelItem{kSelGroup, 2});
    d.Frame().selection.Add(new SelItem{9, 0});
    c->m_shadeMode = 0;
    kvtest::RenderNow(c);
    Move({30, 30});
    // Snapping to an out-of-range line or negative group index leaves no snap point, and the grip
    // test finds nothing.
    c->SnapToEntity(kSelLine, 7, 30, 30);
    c->SnapToEntity(kSelGroup, -2, 30, 30);
    EXPECT_EQ(d.Engine().m_snapPoint.flag, 0);
    EXPECT_EQ(c->HitGrip(30, 30, 4, 4).flag, 0);
}

TEST_F(ViewMouse, HoverShowsThePlanePointWithTheOriginOffset) {
    // The offset is added to the shown coordinates only: the cursor stays at (0.25, -0.5, 0) while
    // the status reads X1.25… and Z3.000000.
    d.Frame().originOffset = {1, 2, 3};
    kvtest::RenderNow(c);
    Move(Window({0.25, -0.5, 0}));
    EXPECT_NEAR(d.Engine().m_cursorPoint.p.x, 0.25, 0.01);
    EXPECT_NEAR(d.Engine().m_cursorPoint.p.y, -0.5, 0.01);
    EXPECT_EQ(d.Engine().m_cursorPoint.p.z, 0.0);
    const auto status = d.EventsOf(EVT_CAD_STATUS_TEXT);
    ASSERT_FALSE(status.empty());
    EXPECT_TRUE(status.back().text.StartsWith("X1.2")) << status.back().text;
    EXPECT_TRUE(status.back().text.EndsWith(",Z3.000000"));
}

}  // namespace
