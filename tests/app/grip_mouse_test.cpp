// Grip editing with the mouse in a shown viewport: a click on a grip, the grip
// popup's entry, a click at the target; and how the stretch preview pairs the
// selected groups with their working copies.
#include <gtest/gtest.h>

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

}  // namespace
