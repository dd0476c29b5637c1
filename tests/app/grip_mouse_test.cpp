// Grip editing with the mouse in a shown viewport: a click on a grip, the grip
// popup's entry, a click at the target; how the stretch preview pairs the
// selected groups with their working copies; a grip click while a command
// waits at a step that takes no point; a transparent zoom inside a stretch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/events.h"
#include "model/recording_sink.h"
#include "support/document_support.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "../model/test_support.h"

namespace {

using GripMouse = kvtest::ViewportTest;

TEST_F(GripMouse, PopupMoveThenAClickMovesTheLineAsTheTypedFormDoes) {
    CadForm& f = d.Frame();
    kvtest::AddLine(f, {-0.5, 0, 0}, {0.5, 0, 0});
    ASSERT_NO_FATAL_FAILURE(kvtest::ClickGrip(d, c, {0.5, 0, 0}, 79));  // Move
    ASSERT_EQ(kvtest::Script().popups.size(), 1u);
    EXPECT_EQ(d.LastLine(), "--Grip-Move--");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(f.mouseMode, kMousePoint);
    ExpectPoint(d.Engine().m_basePoint.p, 0.5, 0, 0);

    const wxPoint target = kvtest::PixelOf(c, {0.1, 0.3, 0});
    kvtest::MouseMove(c, target);
    EXPECT_EQ(d.Engine().m_cursorPoint.flag, 0);
    kvtest::LeftClick(c, target);
    const Point3 p{f.pointInput.x, f.pointInput.y, f.pointInput.z};
    EXPECT_NEAR(p.x, 0.1, 0.01);
    EXPECT_NEAR(p.y, 0.3, 0.01);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    // Moved by click - grip: each end at (end - grip) + click.
    ExpectPoint(f.lines[0].p0, p.x + -1.0, p.y + 0.0, p.z + 0.0);
    ExpectPoint(f.lines[0].p1, p.x + 0.0, p.y + 0.0, p.z + 0.0);
    const std::string clicked = kvtest::DocumentText(f);

    d.Word("undo");
    kvtest::Select(f, kSelLine, 0);
    d.Grip(0.5, 0, 0);
    d.Word("gripmove");
    d.Point(p.x, p.y, p.z);
    EXPECT_EQ(kvtest::DocumentText(f), clicked);
}

// A repaint asked for before the grip menu opens is painted before the
// toolkit draws the menu, which on a large drawing keeps the menu (and a click
// on it) waiting for as long as the repaint takes. The click asks for the
// viewports' repaint, which shows the base point, only once the menu closes,
// whether an entry was chosen or not.
TEST_F(GripMouse, AGripClickAsksForNoRepaintUntilItsMenuCloses) {
    CadForm& f = d.Frame();
    kvtest::AddLine(f, {-0.5, 0, 0}, {0.5, 0, 0});
    // The popups shown so far at each request; kept alive with the window.
    const auto shownAtRefresh = std::make_shared<std::vector<size_t>>();
    f.Bind(EVT_CAD_REFRESH_VIEWS, [shownAtRefresh](wxCommandEvent& event) {
        shownAtRefresh->push_back(kvtest::Script().popups.size());
        event.Skip();
    });
    std::vector<size_t>& popupsShownAtRefresh = *shownAtRefresh;
    for (const int entry : {static_cast<int>(wxID_NONE), 79}) {
        SCOPED_TRACE(entry);
        const size_t before = kvtest::Script().popups.size();
        kvtest::RenderNow(c);
        const wxPoint at = kvtest::PixelOf(c, {0.5, 0, 0});
        kvtest::MouseMove(c, at + wxPoint(2, -2));
        ASSERT_EQ(d.Engine().m_cursorPoint.flag, 1);
        popupsShownAtRefresh.clear();
        kvtest::Script().popupChoices.push_back(entry);
        kvtest::LeftClick(c, at);
        ASSERT_EQ(kvtest::Script().popups.size(), before + 1);
        ASSERT_FALSE(popupsShownAtRefresh.empty());
        EXPECT_EQ(popupsShownAtRefresh.front(), before + 1);
        EXPECT_EQ(d.Engine().m_basePoint.flag, 1);
        ExpectPoint(d.Engine().m_basePoint.p, 0.5, 0, 0);
    }
    EXPECT_EQ(d.LastLine(), "--Grip-Move--");
    d.Esc();
}

// The n-th working group belongs to the n-th selection entry that names a
// group; an entry that names none takes no working copy and no rank.
TEST_F(GripMouse, StretchPreviewPairsGroupsPastStaleEntries) {
    CadForm& f = d.Frame();
    f.selection.Add(new SelItem{kSelGroup, 5});
    kvtest::AddGroup(f, 300, {0.2, 0.2, 0});
    kvtest::AddGroup(f, 301, {-0.4, -0.4, 0});
    d.Grip(0.2, 0.2, 0);
    d.Word("gripstretch");
    ASSERT_EQ(f.previewGroups.GetCount(), 2u);
    d.CursorMove(0.3, 0.3, 0);
    kvtest::RenderNow(c);
    EXPECT_EQ(f.groups[0].state, 0);  // drawn only as its preview at the cursor
    EXPECT_EQ(f.groups[1].state, kStateSelected);
    d.Esc();
    EXPECT_EQ(f.groups[0].state, kStateSelected);
    EXPECT_EQ(f.groups[0].lines[0].p0.x, 0.2);
}

// The pointer next to the hot grip and a left click on it, with no popup
// answer queued: a popup would fail the test.
void ClickGripWithoutPopup(kvtest::Driver& d, GLAppArea* c, const Point3& grip) {
    kvtest::RenderNow(c);
    const wxPoint at = kvtest::PixelOf(c, grip);
    kvtest::MouseMove(c, at + wxPoint(2, -2));
    ASSERT_EQ(d.Engine().m_cursorPoint.flag, 1);
    kvtest::LeftClick(c, at);
}

// At a step that takes no point (revolve's angle and segments, extrude's
// height, grip point normal's vector) a click on a hot grip is no grip edit:
// the command's base point stays, no popup opens, and the command goes on
// where it was.
TEST_F(GripMouse, AClickOnAGripAtAStepThatTakesNoPointLeavesTheCommandsPointsAlone) {
    struct Case {
        const char* what;
        std::function<void(kvtest::Driver&, GLAppArea*)> start;
    };
    const Case cases[] = {
        {"revolve angle", [](kvtest::Driver& dd, GLAppArea*) { dd.Word("revolve"); }},
        {"revolve segments",
         [](kvtest::Driver& dd, GLAppArea*) {
             dd.Word("revolve");
             dd.Word("");
         }},
        {"extrude", [](kvtest::Driver& dd, GLAppArea*) { dd.Word("extrude"); }},
        {"grip point normal",
         [](kvtest::Driver& dd, GLAppArea* cc) { kvtest::ClickGrip(dd, cc, {-0.5, 0, 0}, 87); }},
    };
    CadForm& f = d.Frame();
    kvtest::AddLine(f, {-0.5, 0, 0}, {0.5, 0, 0});
    kvtest::AddTriangle(f, {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0});
    for (const Case& k : cases) {
        k.start(d, c);
        ASSERT_EQ(d.Engine().m_commandActive, 1) << k.what;
        const FlaggedPoint base = d.Engine().m_basePoint;
        const wxString prompt = d.Prompt();
        const size_t popups = kvtest::Script().popups.size();
        ClickGripWithoutPopup(d, c, {0.5, 0, 0});
        EXPECT_EQ(kvtest::Script().popups.size(), popups) << k.what;
        EXPECT_EQ(d.Engine().m_basePoint.flag, base.flag) << k.what;
        ExpectPoint(d.Engine().m_basePoint.p, base.p.x, base.p.y, base.p.z);
        EXPECT_EQ(d.Prompt(), prompt) << k.what;
        EXPECT_EQ(d.Engine().m_commandActive, 1) << k.what;
        d.Esc();
        EXPECT_EQ(d.Engine().m_commandActive, 0) << k.what;
        // The click was an ordinary one on the line there; select it again.
        f.selection.Empty();
        kvtest::Select(f, kSelLine, 0);
        kvtest::Select(f, kSelTriangle, 0);
    }
    // Revolve built after such a click turns about its own base point, the origin.
    d.Word("revolve");
    ClickGripWithoutPopup(d, c, {0.5, 0, 0});
    f.selection.Empty();
    kvtest::Select(f, kSelLine, 0);
    d.Word("");
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 1u);
    ASSERT_EQ(f.groups[0].snapLines.GetCount(), 1u);
    ExpectPoint(f.groups[0].snapLines[0].p0, 0, 0, 0);
    EXPECT_FALSE(f.groups[0].triangles.IsEmpty());
}

// A typed normal after an origin offset is the direction typed: the offset
// moves positions, not directions.
TEST_F(GripMouse, ATypedNormalAfterAnOriginOffsetIsNotShifted) {
    CadForm& f = d.Frame();
    kvtest::AddTriangle(f, {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0});
    d.Word("oriset");
    d.Type("@10,0,0");
    d.Enter();
    ASSERT_EQ(f.originOffset.x, 10);
    ASSERT_EQ(f.triangles[0].vertex1.x, -9.5);
    d.Word("z");
    d.Word("a");
    ASSERT_NO_FATAL_FAILURE(kvtest::ClickGrip(d, c, {-9.5, 0, 0}, 87));  // Point > Normal
    EXPECT_EQ(d.Prompt(), "Point Normal:");
    d.Type("0,0,1");
    d.Enter();
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ExpectPoint(f.triangles[0].normal1, 0, 0, 1);
}

// While a transparent zoom runs inside a grip stretch, the stretch preview is
// off: the selected line and triangle show as selected instead of vanishing,
// and the preview takes them over again when the zoom ends.
TEST_F(GripMouse, ATransparentZoomInsideAStretchStillDrawsTheSelection) {
    CadForm& f = d.Frame();
    kvtest::AddLine(f, {-0.6, 0.1, 0}, {0.5, 0, 0});
    kvtest::AddTriangle(f, {0.5, 0, 0}, {0.2, 0.6, 0}, {0.7, 0.6, 0});
    ASSERT_NO_FATAL_FAILURE(kvtest::ClickGrip(d, c, {0.5, 0, 0}, 81));  // Stretch
    kvtest::MouseMove(c, kvtest::PixelOf(c, {0.3, -0.4, 0}));
    kvtest::RenderNow(c);
    // Drawn as part of a line or triangle batch (grips are points and always drawn).
    const auto drawn = [&](const Point3& p, SinkBatch batch) {
        RecordingSink sink;
        c->MakeCurrent();
        c->RenderScene(sink);
        SinkBatch current = SinkBatch::kPoints;
        for (const SinkEvent& e : sink.Events()) {
            if (e.kind == SinkEvent::kBegin) current = e.batch;
            if (e.kind == SinkEvent::kVertex && current == batch && PointEquals(e.value, p)) return true;
        }
        return false;
    };
    EXPECT_TRUE(drawn({-0.6, 0.1, 0}, SinkBatch::kLines));
    d.Word("'zoom");
    EXPECT_EQ(f.mouseMode, kMouseZoom);
    EXPECT_TRUE(drawn({-0.6, 0.1, 0}, SinkBatch::kLines));
    EXPECT_TRUE(drawn({0.5, 0, 0}, SinkBatch::kLines));
    EXPECT_TRUE(drawn({0.2, 0.6, 0}, SinkBatch::kTriangles));
    EXPECT_TRUE(drawn({0.5, 0, 0}, SinkBatch::kTriangles));
    d.Esc();
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewStretch);
    EXPECT_TRUE(drawn({-0.6, 0.1, 0}, SinkBatch::kLines));
    d.Point(0.5, -0.5, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ExpectPoint(f.lines[0].p1, 0.5, -0.5, 0);
    ExpectPoint(f.triangles[0].vertex0, 0.5, -0.5, 0);
}

}  // namespace
