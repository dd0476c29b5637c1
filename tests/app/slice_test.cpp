// The slice command through the real main window: three points, their bands
// and Undo, the cut of groups, lines and triangles on the side the points
// leave, what is deleted and what stays, points that span no plane, and undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/document_support.h"
#include "support/driver.h"
#include "../model/test_support.h"

namespace {

using kvtest::AddGroup;
using kvtest::AddLine;
using kvtest::AddText;
using kvtest::AddTriangle;
using kvtest::DocumentText;
using kvtest::Secondary;

void SliceAtHalfHeight(kvtest::Driver& d) {
    d.Word("slice");
    d.Point(0, 0, 0.5);
    d.Point(1, 0, 0.5);
    d.Point(0, 1, 0.5);
}

TEST(Slice, UnitBoxKeepsItsLowerHalfWithoutACap) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    CadGroup& box = f.groups.AGroup.AddNew();
    box.SetId(300);
    box.AddBox({0, 0, 0}, {1, 1, 1}, 1, 1, 1);
    kvtest::Select(f, kSelGroup, 0);
    const std::string before = DocumentText(f, false);
    d.Word("slice");
    EXPECT_EQ(d.LastLine(), "--Slice--");
    EXPECT_EQ(d.Prompt(), "pickpoint 1:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Point(0, 0, 0.5);
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    d.Point(1, 0, 0.5);
    EXPECT_EQ(d.Prompt(), "Next point:");
    ExpectPoint(d.Engine().m_rubberBand.anchor, 1, 0, 0.5);
    EXPECT_EQ(d.Engine().m_rubberBand.secondOn, 1);
    ExpectPoint(d.Engine().m_rubberBand.secondAnchor, 0, 0, 0.5);
    d.Point(0, 1, 0.5);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    const CadGroup& g = f.groups[0];
    // Bottom two, and three on each side: every side triangle crosses the plane.
    ASSERT_EQ(g.triangles.GetCount(), 14u);
    for (size_t i = 0; i < g.triangles.GetCount(); ++i) {
        const CadTriangle& t = g.triangles[i];
        bool allOnPlane = true;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(t.Vertex(k).z, 0.5) << i;
            allOnPlane = allOnPlane && t.Vertex(k).z == 0.5;
        }
        EXPECT_FALSE(allOnPlane) << i;  // no cap
    }
    // The snap line ends on the plane and stays whole.
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPoint(g.snapLines[0].p0, 0, 0, 0);
    ExpectPoint(g.snapLines[0].p1, 0.5, 0.5, 0.5);
    EXPECT_EQ(f.selection.GetCount(), 0u);
    EXPECT_EQ(g.state, kStateNormal);

    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

// Loose lines and triangles are trimmed or deleted as they lie; texts and
// halves made by the cut stay unselected; a group with nothing left goes with
// its name link; an entry that names nothing is passed over.
TEST(Slice, LooseEntitiesAndGroupsOnEitherSide) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {0, 0, 1});              // crosses: trimmed
    AddLine(f, {0, 0, 0.5}, {1, 0, 0.5});          // in the plane: removed
    AddLine(f, {0, 0, 0.5}, {0, 0, 0});            // touches it from below: whole
    AddLine(f, {5, 5, 2}, {6, 5, 2}, false);       // above, not selected: untouched
    AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});          // one corner above: two halves
    AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 0, 0.5000001});  // within the tolerance: whole
    AddTriangle(f, {0, 0, 1}, {1, 0, 1}, {0, 1, 1});          // above: removed
    AddText(f, {0, 0, 3}, 0);
    AddGroup(f, 300, {0, 0, 2}, "lid");
    f.selection.Add(new SelItem{kSelTriangle, 40});
    SliceAtHalfHeight(d);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(f.lines.GetCount(), 3u);
    ExpectPoint(f.lines[0].p1, 0, 0, 0.5);
    ExpectPoint(f.lines[0].color1, 0.625, 0.25, 0.625);  // halfway between the end colours
    ExpectPoint(f.lines[1].p0, 0, 0, 0.5);
    ExpectPoint(f.lines[1].p1, 0, 0, 0);
    ExpectPoint(f.lines[2].p0, 5, 5, 2);
    ASSERT_EQ(f.triangles.GetCount(), 3u);
    ExpectPoint(f.triangles[1].vertex2, 0, 0, 0.5000001);
    // The half made by the cut is appended last, with the texture of its source.
    EXPECT_EQ(f.triangles[2].textureIndex, 2);
    for (size_t i : {0u, 2u})
        for (int k = 0; k < 3; ++k) EXPECT_LE(f.triangles[i].Vertex(k).z, 0.5) << i;
    EXPECT_EQ(f.texts.GetCount(), 1u);
    EXPECT_EQ(f.groups.GetCount(), 0u);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);
    EXPECT_EQ(f.selection.GetCount(), 0u);
    EXPECT_EQ(f.texts[0].state, kStateNormal);
    EXPECT_EQ(f.triangles[2].state, kStateNormal);
}

// Points on one line, exactly or up to rounding, and coincident points span
// no plane: the command says so and changes nothing.
TEST(Slice, PointsThatSpanNoPlaneChangeNothing) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {0, 0, 1});
    AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const std::string before = DocumentText(f);
    const Point3 sets[][3] = {
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        {{0, 0, 0}, {0.1, 0.2, 0.3}, {0.3, 0.6, 0.9}},  // a plane from rounding alone
        {{1, 2, 3}, {1, 2, 3}, {4, 0, 0}},
    };
    for (const auto& p : sets) {
        d.Word("slice");
        for (const Point3& q : p) d.Point(q.x, q.y, q.z);
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Error", "The three points do not define a plane"}));
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(DocumentText(f), before);
    }
}

TEST(Slice, AnswersUndoAndRelativePointsAtEachStep) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {0, 0, 0}, {0, 0, 1});
    const std::string before = DocumentText(f);
    d.Word("slice");
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.RightButton();  // not a cancel word here
    EXPECT_EQ(d.Tail(2), Secondary("MouseRButton"));
    d.Word("u");  // no Undo before the first point
    EXPECT_EQ(d.Tail(2), Secondary("u"));
    d.Relative(0, 0, 0.5);  // taken from the model origin
    ExpectPoint(d.Engine().m_rubberBand.anchor, 0, 0, 0.5);
    d.Word("Undo");
    EXPECT_EQ(d.Tail(2), Secondary("Undo"));
    d.Word("U");
    EXPECT_EQ(d.LastLine(), "U");
    EXPECT_EQ(d.Prompt(), "pickpoint 1:");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    d.Point(0, 0, 0.5);
    d.Relative(1, 0, 0);
    ExpectPoint(d.Engine().m_rubberBand.anchor, 1, 0, 0.5);
    d.Word("u");
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Engine().m_rubberBand.secondOn, 0);
    ExpectPoint(d.Engine().m_rubberBand.anchor, 0, 0, 0.5);
    d.Point(1, 0, 0.5);
    d.Number(2);
    EXPECT_EQ(d.LastLine(), "Data reject");
    // Enter cancels at any step, echoed as an empty line; nothing is cut.
    d.Word("");
    EXPECT_EQ(d.LastLine(), "");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(DocumentText(f), before);

    // The third point typed relative to the second.
    d.Word("slice");
    d.Point(0, 0, 0.5);
    d.Point(1, 0, 0.5);
    d.Relative(-1, 1, 0);
    ExpectPoint(f.lines[0].p1, 0, 0, 0.5);
    EXPECT_EQ(f.selection.GetCount(), 0u);

    // An empty selection: the points are taken, nothing is cut, no message.
    const size_t lines = d.History().size();
    SliceAtHalfHeight(d);
    EXPECT_EQ(d.History().size(), lines + 1);  // the banner only
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

}  // namespace
