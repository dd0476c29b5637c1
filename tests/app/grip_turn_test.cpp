// Grip rotate, grip scale and rotate 3d through the real main window: typed and
// picked angles and factors, the reference options, copies, the axis options,
// refused non-finite answers, undo, and cancel at every step.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cfloat>
#include <cmath>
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

// A line from (1, 0, 0) to (2, 0, 0), a triangle, a text at angle 0 and a
// named group (its text at angle 30), all selected, the grip at the origin.
struct TurnDocument : kvtest::DocumentTest {
    // Runs before each test. The group gets id 300, so the copy tests expect the next copies to
    // get 301 and 302. Picking the grip at the origin last makes it the pivot for every rotate and
    // scale below.
    void SetUp() override {
        AddLine(f, {1, 0, 0}, {2, 0, 0});
        AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0});
        AddText(f, {0, 2, 0}, 0);
        AddGroup(f, 300, {3, 0, 0}, "crank");
        d.Grip(0, 0, 0);
    }
};

// ---- grip rotate ----

using GripRotate = TurnDocument;

TEST_F(GripRotate, QuarterTurnIsExactAndTurnsNormalsAndTextAngles) {
    // Starting the loose text at 350 shows that angles are summed: a quarter turn leaves 440.
    f.texts[0].angle = 350;
    const std::string before = DocumentText(f, false);
    d.Word("griprotate");
    EXPECT_EQ(d.LastLine(), "--Grip-Rotate--");
    EXPECT_EQ(d.Prompt(), "Rotate [Base point/Copy/Reference]:");
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewRotate);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    EXPECT_EQ(f.groups[0].state, 0);
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Point(0, 0, 4);  // on the base point in the working plane: nothing
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.Word("x");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"x", "**Secondary Command not found**"}));
    // A quarter turn about the origin maps (x, y) to (-y, x): the line goes from (1,0,0)-(2,0,0)
    // to (0,1,0)-(0,2,0), the corner (1,1,0) goes to (-1,1,0) and the group's line start (3,0,0)
    // to (0,3,0).
    d.Number(90);
    ExpectPoint(f.lines[0].p0, 0, 1, 0);
    ExpectPoint(f.lines[0].p1, 0, 2, 0);
    // Only the normal's in-plane part turns; its 0.8 in z stays.
    ExpectPoint(f.triangles[0].normal1, 0, 0.6, 0.8);
    ExpectPoint(f.triangles[0].vertex2, -1, 1, 0);
    EXPECT_EQ(f.triangles[0].uv1.u, 1);
    EXPECT_EQ(f.texts[0].angle, 440);  // not brought into a range
    EXPECT_EQ(f.groups[0].texts[0].angle, 120);
    ExpectPoint(f.groups[0].lines[0].p0, 0, 3, 0);
    EXPECT_EQ(f.groups[0].id, 300);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.groups[0].state, kStateSelected);
    // Undo must bring back the whole document text, loose and grouped items alike.
    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

TEST_F(GripRotate, PickedDirectionsAndVectors) {
    d.Word("griprotate");
    // The direction from the base point to the pick is the angle. Here it is -90, so the text at 0
    // ends at -90 and (1,0,0) goes to (0,-1,0).
    d.Point(0, -5, 0);  // straight below the base point: -90
    EXPECT_EQ(f.texts[0].angle, -90);
    ExpectPoint(f.lines[0].p0, 0, -1, 0);
    d.Grip(0, 0, 0);
    d.Word("griprotate");
    // Relative input is read as a direction only. -180 on top of -90 gives -270 and brings the
    // line start back to (0,1,0).
    d.Relative(-3, 0, 0);  // the vector's own direction: -180
    EXPECT_EQ(f.texts[0].angle, -270);
    ExpectPoint(f.lines[0].p0, 0, 1, 0);
}

TEST_F(GripRotate, ReferenceAngleOrPointsTurnTheRestOfTheWay) {
    d.Word("griprotate");
    d.Word("R");
    EXPECT_EQ(d.LastLine(), "Reference");
    EXPECT_EQ(d.Prompt(), "Rotate (Reference):");
    // While the reference is asked for, there is no rubber band and no preview, and the group
    // shows as selected again.
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    EXPECT_TRUE(kvtest::PreviewText(f).empty());
    EXPECT_EQ(f.groups[0].state, kStateSelected);
    d.Word("c");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"c", "**Secondary Command not found**"}));
    d.Number(30);
    EXPECT_EQ(d.Prompt(), "Rotate [Base point/Copy/Reference]:");
    EXPECT_EQ(f.groups[0].state, 0);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    // 90 - 30 = 60, so (1,0,0) goes to (cos 60, sin 60) = (0.5, 0.866). The loose text goes 0 to
    // 60 and the group's text 30 to 90.
    d.Number(90);  // 30 is where the feature points now: it turns by 60
    ExpectNear(f.lines[0].p0, {0.5, std::sqrt(3.0) / 2, 0});
    EXPECT_EQ(f.texts[0].angle, 60);
    EXPECT_EQ(f.groups[0].texts[0].angle, 90);

    d.Grip(0, 0, 0);
    d.Word("griprotate");
    d.Word("r");
    d.Point(0, 0, 0);
    // Step 4 waits for the second reference point.
    EXPECT_EQ(d.Engine().m_step, 4);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    d.Point(0, 0, 3);  // no direction from the first point: the step stays
    EXPECT_EQ(d.Engine().m_step, 4);
    d.Point(1, 1, 0);  // the reference points at 45 degrees
    d.Number(90);      // so the selection turns by 45 more
    // The line start sits at 60 degrees after the first run, so a further 45 puts it at 105.
    const double at = 105 * 3.141592653589793 / 180;
    ExpectNear(f.lines[0].p0, {std::cos(at), std::sin(at), 0});
    EXPECT_NEAR(f.texts[0].angle, 105, 1e-12);
    // Texture coordinates and colours stay on their corners through a reference.
    EXPECT_EQ(f.triangles[0].uv2.v, 1);
    // Colours are also checked to stay on their corners.
    ExpectPoint(f.triangles[0].color1, 0, 1, 0);
}

TEST_F(GripRotate, CopiesTurnFromTheSelectionEachTimeUntilEnter) {
    d.Word("griprotate");
    // In copy mode the originals stay selected and unchanged, and each answer places one more
    // turned set.
    d.Word("C");
    EXPECT_EQ(d.LastLine(), "Copy");
    EXPECT_EQ(f.groups[0].state, kStateSelected);
    d.Number(30);
    d.Number(60);
    EXPECT_EQ(d.Prompt(), "Rotate [Base point/Copy/Reference]:");
    ASSERT_EQ(f.texts.GetCount(), 3u);
    // Each copy turns from the selection, not from the last copy: the angles are 30 and 60, not 30
    // and 90.
    EXPECT_EQ(f.texts[1].angle, 30);
    EXPECT_EQ(f.texts[2].angle, 60);
    ExpectNear(f.lines[2].p0, {0.5, std::sqrt(3.0) / 2, 0});
    ExpectPoint(f.lines[0].p0, 1, 0, 0);
    ASSERT_EQ(f.groups.GetCount(), 3u);
    // Each group copy gets the next free id and its own name link.
    EXPECT_EQ(f.groups[1].id, 301);
    EXPECT_EQ(f.groups[2].id, 302);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 3u);
    EXPECT_EQ(f.groupNameLinks[2].groupId, 302);
    ASSERT_EQ(f.triangles.GetCount(), 3u);
    EXPECT_EQ(f.triangles[2].textureIndex, 2);
    EXPECT_EQ(f.triangles[2].uv1.u, 1);
    // An empty word ends the copying. The log shows **Cancel** though the copies were already
    // placed.
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

TEST_F(GripRotate, BasePointOptionTurnsAboutTheNewPoint) {
    d.Word("griprotate");
    d.Word("b");
    EXPECT_EQ(d.LastLine(), "Base point");
    EXPECT_EQ(d.Prompt(), "Rotate (Base point):");
    d.Number(1);
    // A bare number is no answer at the base point step.
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Point(1, 0, 0);
    EXPECT_EQ(d.Prompt(), "Rotate [Base point/Copy/Reference]:");
    ExpectPoint(d.Engine().m_rubberBand.anchor, 1, 0, 0);
    ExpectPoint(f.previewLines[0].p1, 1, 0, 0);
    // About (1,0,0) the start of the line stays put and (2,0,0) turns to (1,1,0).
    d.Number(90);
    ExpectPoint(f.lines[0].p0, 1, 0, 0);
    ExpectPoint(f.lines[0].p1, 1, 1, 0);
}

// ---- grip scale ----

using GripScale = TurnDocument;

TEST_F(GripScale, TypedFactorScalesEveryKindAboutTheGrip) {
    const std::string before = DocumentText(f, false);
    d.Word("gripscale");
    EXPECT_EQ(d.LastLine(), "--Grip-Scale--");
    EXPECT_EQ(d.Prompt(), "Scale [Copy/Reference/X/Y/Z/All](All):");
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewScale);
    // The preview begins at a factor of 1 on the axes the prompt's default names.
    EXPECT_EQ(d.Engine().m_previewAxes, 7);
    EXPECT_EQ(d.Engine().m_previewScale[0], 1.0);
    EXPECT_EQ(f.groups[0].state, 0);
    // Exact copies, nothing subtracted.
    ExpectPoint(f.previewLines[0].p1, 2, 0, 0);
    // Twice about the origin: (1,0,0) to (2,0,0), (2,0,0) to (4,0,0) and the group's (3,0,0) to
    // (6,0,0). The heights of 1 are double a fixture height of 0.5, which also fits the 0.25 and
    // 2.5 checked further down.
    d.Number(2);
    ExpectPoint(f.lines[0].p0, 2, 0, 0);
    ExpectPoint(f.lines[0].p1, 4, 0, 0);
    EXPECT_EQ(f.texts[0].height, 1);
    EXPECT_EQ(f.groups[0].texts[0].height, 1);
    ExpectPoint(f.groups[0].lines[0].p0, 6, 0, 0);
    const CadTriangle& t = f.triangles[0];
    // A scale that is the same on all axes leaves every normal as it was.
    for (int k = 0; k < 3; ++k) ExpectPoint(t.Normal(k), 0, 0, 1);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

TEST_F(GripScale, OneAxisKeepsGroupTextHeightsButNotLooseOnes) {
    d.Word("gripscale");
    d.Word("X");
    EXPECT_EQ(d.LastLine(), "Scale in X");
    EXPECT_EQ(d.Prompt(), "Scale [Copy/Reference/X/Y/Z/All](X):");
    EXPECT_EQ(d.Engine().m_previewAxes, 1);
    d.Word("y");
    EXPECT_EQ(d.Prompt(), "Scale [Copy/Reference/X/Y/Z/All](Y):");
    d.Word("z");
    // "a" brings back all axes, and the last "x" picks X for the factor that follows.
    d.Word("a");
    EXPECT_EQ(d.LastLine(), "Scale in all axes");
    d.Word("x");
    // Only x doubles: (2,0,0) to (4,0,0) and (1,1,0) to (2,1,0). The text at x = 0 stays, and the
    // group text base goes from x = 3 to x = 6.
    d.Number(2);
    ExpectPoint(f.lines[0].p1, 4, 0, 0);
    ExpectPoint(f.triangles[0].vertex2, 2, 1, 0);
    ExpectPoint(f.texts[0].baseLine.p0, 0, 2, 0);
    // A loose text's height still takes the factor (0.5 to 1), while the group's text keeps 0.5.
    EXPECT_EQ(f.texts[0].height, 1);
    EXPECT_EQ(f.groups[0].texts[0].height, 0.5);
    ExpectPoint(f.groups[0].texts[0].baseLine.p0, 6, 2, 0);
}

TEST_F(GripScale, ReferenceLengthOrPointsSetTheUnit) {
    d.Word("gripscale");
    d.Word("r");
    EXPECT_EQ(d.LastLine(), "Reference");
    EXPECT_EQ(d.Prompt(), "Scale (Reference):");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    EXPECT_FALSE(kvtest::PreviewText(f).empty());  // the preview goes on meanwhile
    EXPECT_EQ(f.groups[0].state, kStateSelected);
    d.Word("x");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"x", "**Secondary Command not found**"}));
    // A typed reference length of 4 becomes the unit the next answer is divided by.
    d.Number(4);
    EXPECT_EQ(d.Engine().m_previewScale[0], 4);
    EXPECT_EQ(d.Prompt(), "Scale [Copy/Reference/X/Y/Z/All](All):");
    EXPECT_EQ(f.groups[0].state, 0);
    // 2 / 4 = 0.5, so (2,0,0) goes to (1,0,0) and the text height 0.5 to 0.25.
    d.Number(2);
    ExpectPoint(f.lines[0].p1, 1, 0, 0);
    EXPECT_EQ(f.texts[0].height, 0.25);

    // Reference points measure in all three coordinates; the factor in x and y only.
    d.Grip(0, 0, 0);
    // With the working plane set to YZ, the reference below measures in 3d but the factor does
    // not.
    f.workPlane = kPlaneYZ;
    d.Word("gripscale");
    d.Word("R");
    d.Point(0, 0, 0);
    ExpectPoint(d.Engine().m_rubberBand.anchor, 0, 0, 0);
    // The first reference point at the anchor and this one at (0,0,3) give a unit of 3.
    d.Point(0, 0, 3);
    EXPECT_EQ(d.Engine().m_previewScale[0], 3);
    // Only x and y count here: (0,6) is 6 from the anchor, and 6 / 3 = 2 takes (1,0,0) to (2,0,0).
    d.Point(0, 6, 5);
    ExpectPoint(f.lines[0].p1, 2, 0, 0);

    // A reference of no length leaves the unit at 1.
    d.Grip(0, 0, 0);
    d.Word("gripscale");
    d.Word("r");
    d.Relative(1, 1, 1);
    // Both reference points are (1,1,1), so the length is 0 and is ignored.
    d.Point(1, 1, 1);
    EXPECT_EQ(d.Engine().m_previewScale[0], 1);
    d.Word("r");
    // A typed length of 0 is ignored the same way.
    d.Number(0);
    EXPECT_EQ(d.Engine().m_previewScale[0], 1);
    d.Esc();
}

TEST_F(GripScale, CopyPlacesOneScaledSetAndEnds) {
    d.Word("gripscale");
    d.Word("c");
    EXPECT_EQ(d.LastLine(), "Copy");
    // One scaled set is placed and the command ends, unlike grip rotate's copies.
    d.Point(3, 4, 0);  // 5 from the anchor: factor 5
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(f.lines.GetCount(), 2u);
    // The copy's (2,0,0) times 5 is (10,0,0). The text height 0.5 times 5 is 2.5.
    ExpectPoint(f.lines[1].p1, 10, 0, 0);
    ExpectPoint(f.lines[0].p1, 2, 0, 0);
    ASSERT_EQ(f.texts.GetCount(), 2u);
    EXPECT_EQ(f.texts[1].fontName, "stdtext");
    EXPECT_EQ(f.texts[1].height, 2.5);
    ASSERT_EQ(f.groups.GetCount(), 2u);
    EXPECT_EQ(f.groups[1].id, 301);
    // The group copy is not selected and gets its own name link.
    EXPECT_EQ(f.groups[1].state, kStateNormal);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 2u);
    EXPECT_EQ(f.groupNameLinks[1].groupId, 301);
}

TEST_F(GripScale, CancelWordsEndAsTheyDo) {
    const std::string before = DocumentText(f);
    const size_t start = d.History().size();
    d.Word("gripscale");
    d.Esc();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    d.Word("gripscale");
    d.Word("");
    // Enter prints its empty word instead of **Cancel**.
    EXPECT_EQ(d.LastLine(), "");
    d.Word("gripscale");
    d.Word("r");
    d.RightButton();
    // The right button adds no line, so the last line is still the option's echo. Six new history
    // lines in all.
    EXPECT_EQ(d.LastLine(), "Reference");
    EXPECT_EQ(d.History().size(), start + 6);
    EXPECT_EQ(DocumentText(f), before);
    EXPECT_TRUE(kvtest::PreviewText(f).empty());
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// A point on the anchor collapses the selection onto the grip, as asked; only a
// factor that is not a number or not finite is refused.
TEST_F(GripScale, ZeroFactorCollapsesAndNonFiniteFactorsAreRefused) {
    d.Word("gripscale");
    d.Word("r");
    // The factor is divided by this reference. DBL_MAX / 0.5 overflows to infinity, which is why
    // it is refused.
    d.Number(0.5);
    d.Number(DBL_MAX);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Number(std::nan(""));
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.Word("r");
    d.Point(0, 0, 0);
    // The distance from the origin is about 1.41 times DBL_MAX, which overflows.
    d.Point(-DBL_MAX, -DBL_MAX, 0);  // a reference length beyond the doubles
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(d.Engine().m_step, 4);
    // After the refusal the step still takes an answer, and the command goes on.
    d.Number(1);
    d.Point(0, 0, 0);  // on the anchor: factor 0
    ExpectPoint(f.lines[0].p1, 0, 0, 0);
    ExpectPoint(f.groups[0].lines[0].p1, 0, 0, 0);
}

// ---- rotate 3d ----

struct Rotate3d : kvtest::DocumentTest {
    // No grip is picked here, so rotate3d turns about the origin. The triangle has one vertex on
    // each axis.
    void SetUp() override {
        AddLine(f, {1, 0, 0}, {2, 0, 0});
        AddTriangle(f, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
        AddText(f, {1, 1, 0}, 15);
        AddGroup(f, 300, {0, 0, 1}, "pin");
    }
};

TEST_F(Rotate3d, EachAxisTurnsInPlaceExactlyAtQuarterTurns) {
    const std::string before = DocumentText(f, false);
    d.Word("rotate3d");
    EXPECT_EQ(d.LastLine(), "--Rotate3d--");
    EXPECT_EQ(d.Prompt(), "Rotate 3d Angle [Base point/Copy/X/Y/Z]<Z>:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    // The default axis is Z through the origin: (1,0,0) goes to (0,1,0) and (0,1,0) to (-1,0,0).
    d.Number(90);
    ExpectPoint(f.lines[0].p0, 0, 1, 0);
    ExpectPoint(f.lines[0].p1, 0, 2, 0);
    ExpectPoint(f.triangles[0].vertex0, -1, 0, 0);
    ExpectPoint(f.triangles[0].normal1, 0, 0.6, 0.8);
    ExpectPoint(f.triangles[0].normal2, -0.6, 0, 0.8);
    ExpectPoint(f.texts[0].baseLine.p0, -1, 1, 0);
    EXPECT_EQ(f.texts[0].angle, 15);  // a loose text only moves
    // A group's text angle turns with the group, 30 to 120.
    EXPECT_EQ(f.groups[0].texts[0].angle, 120);
    EXPECT_EQ(f.groups[0].id, 300);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 1u);
    // The selection survives the command.
    EXPECT_EQ(f.lines[0].state, kStateSelected);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);

    // Each row sets a working plane and an axis word if any, then the default the prompt must
    // show. For X, Y and Z, a quarter turn maps from to to.
    const struct {
        int plane;
        const char* axisWord;
        const char* prompt;
        Point3 from, to;
    } axes[] = {
        {kPlaneYZ, nullptr, "<X>:", {0, 1, 0}, {0, 0, 1}},
        {kPlaneXY, "y", "<Y>:", {0, 0, 1}, {1, 0, 0}},
        {kPlaneXZ, nullptr, "<Y>:", {0, 0, 1}, {1, 0, 0}},
        {kPlaneYZ, "Z", "<Z>:", {1, 0, 0}, {0, 1, 0}},
    };
    // The triangle alone is selected. Its first vertex is set to the row's from point and put back
    // after, so each row starts alike.
    for (const auto& a : axes) {
        kvtest::Select(f, kSelTriangle, 0);
        f.workPlane = a.plane;
        d.Word("rotate3d");
        if (a.axisWord) {
            d.Word(a.axisWord);
            // The axis word is echoed in upper case.
            EXPECT_EQ(d.LastLine(), wxString(a.axisWord).Upper());
        }
        EXPECT_TRUE(d.Prompt().EndsWith(a.prompt)) << a.prompt;
        const Point3 start = f.triangles[0].vertex0;
        f.triangles[0].vertex0 = a.from;
        d.Number(90);
        ExpectPoint(f.triangles[0].vertex0, a.to.x, a.to.y, a.to.z);
        f.triangles[0].vertex0 = start;
        f.selection.Empty();
    }
}

TEST_F(Rotate3d, TheModifyMenuItemIsEnabledAndStartsIt) {
    // The menu item with id 47 is checked for being enabled, and a menu event with that id is then
    // sent to the window.
    EXPECT_TRUE(f.GetMenuBar()->IsEnabled(47));
    wxCommandEvent menu(wxEVT_MENU, 47);
    menu.SetEventObject(&f);
    f.ProcessWindowEvent(menu);
    EXPECT_EQ(d.LastLine(), "--Rotate3d--");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
}

TEST_F(Rotate3d, CopiesGetFreshIdsAndNoNameAndTheSelectionStays) {
    d.Word("rotate3d");
    d.Word("c");
    EXPECT_EQ(d.LastLine(), "Copy");
    // The copy turns, and the originals stay selected and unchanged.
    d.Number(90);
    ASSERT_EQ(f.lines.GetCount(), 2u);
    ExpectPoint(f.lines[1].p0, 0, 1, 0);
    ExpectPoint(f.lines[0].p0, 1, 0, 0);
    EXPECT_EQ(f.lines[0].state, kStateSelected);
    EXPECT_EQ(f.lines[1].state, kStateNormal);
    ASSERT_EQ(f.triangles.GetCount(), 2u);
    EXPECT_EQ(f.triangles[1].textureIndex, 2);
    ExpectPoint(f.triangles[1].normal1, 0, 0.6, 0.8);
    ASSERT_EQ(f.texts.GetCount(), 2u);
    EXPECT_EQ(f.texts[1].angle, 15);
    EXPECT_EQ(f.texts[1].fontName, "stdtext");
    ASSERT_EQ(f.groups.GetCount(), 2u);
    EXPECT_EQ(f.groups[1].id, 301);
    EXPECT_EQ(f.groups[1].texts[0].angle, 120);
    // The group copy gets id 301 but no name link: the count stays 1.
    EXPECT_EQ(f.groupNameLinks.GetCount(), 1u);
    // Four entries, one for each original, are still selected.
    EXPECT_EQ(f.selection.GetCount(), 4u);
}

TEST_F(Rotate3d, BasePointDirectionsAndTheirEdges) {
    d.Word("rotate3d");
    d.Word("B");
    EXPECT_EQ(d.LastLine(), "Base point");
    EXPECT_EQ(d.Prompt(), "Rotate (Base point):");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Point(5, 5, 3);
    // The picked z is dropped from the anchor: (5,5,3) becomes (5,5,0).
    ExpectPoint(d.Engine().m_rubberBand.anchor, 5, 5, 0);
    EXPECT_EQ(d.Prompt(), "Rotate 3d Angle [Base point/Copy/X/Y/Z]<Z>:");
    f.lines[0].SetP0(6, 5, 0);
    // Relative (0,1,0) points at 90. About (5,5), the point (6,5) turns to (5,6).
    d.Relative(0, 1, 0);  // a quarter turn about the axis through (5, 5, 3)
    ExpectPoint(f.lines[0].p0, 5, 6, 0);

    // From the origin: a point at (0, 3, 7) turns by 90, (-2, 0, 5) by -180.
    d.Word("rotate3d");
    // A new run turns about the origin again. Only x and y of the pick set the angle, so (0,3)
    // gives 90 and (5,6,0) goes to (-6,5,0).
    d.Point(0, 3, 7);
    ExpectPoint(f.lines[0].p0, -6, 5, 0);
    // The group's text has taken both quarter turns on top of its 30.
    EXPECT_EQ(f.groups[0].texts[0].angle, 30 + 90 + 90);
    d.Word("rotate3d");
    d.Point(-2, 0, 5);
    EXPECT_EQ(f.groups[0].texts[0].angle, 30 + 90 + 90 - 180);
    // A point on the anchor ends the command and changes nothing.
    const std::string now = DocumentText(f);
    d.Word("rotate3d");
    // In x and y (0,0,9) lies on the anchor, so no angle comes out.
    d.Point(0, 0, 9);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(DocumentText(f), now);
    // The right button is an answer the step does not know; Enter cancels.
    d.Word("rotate3d");
    d.RightButton();
    // The right button is echoed under its event name and rejected, and the step stays.
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"MouseRButton", "**Secondary Command not found**"}));
    d.Number(DBL_MAX);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Number(std::nan(""));
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(DocumentText(f), now);
}

// ---- cancel at every step ----

TEST(TurnCommands, CancelAtEveryStepLeavesTheDocumentAsItWas) {
    // Each run names a command and the answers fed before the cancel. Kind chooses the expected
    // log line and whether the right button is tried.
    const struct {
        const char* command;
        std::vector<const char*> words;  // answers for kvtest::Feed
        const char* kind;
    } runs[] = {
        {"griprotate", {}, "rotate"},          {"griprotate", {"c"}, "rotate"},
        {"griprotate", {"b"}, "rotate"},       {"griprotate", {"b", "P"}, "rotate"},
        {"griprotate", {"r"}, "rotate"},       {"griprotate", {"r", "P"}, "rotate"},
        {"griprotate", {"r", "N"}, "rotate"},  {"griprotate", {"r", "P", "R"}, "rotate"},
        {"gripscale", {}, "scale"},            {"gripscale", {"c"}, "scale"},
        {"gripscale", {"y"}, "scale"},         {"gripscale", {"r"}, "scale"},
        {"gripscale", {"r", "P"}, "scale"},    {"gripscale", {"r", "P", "R"}, "scale"},
        {"rotate3d", {}, "3d"},                {"rotate3d", {"c", "x"}, "3d"},
        {"rotate3d", {"b"}, "3d"},             {"rotate3d", {"b", "P"}, "3d"},
    };
    // One window and one document serve all 54 attempts, so each cancel must restore the document
    // text for the next run to start alike.
    kvtest::ProgramHost host;
    kvtest::Driver d;
    kvtest::AddEveryKind(d.Frame());
    const std::string before = DocumentText(d.Frame());
    for (int cancel = 0; cancel < 3; ++cancel) {
        for (const auto& run : runs) {
            const std::string kind = run.kind;
            if (kind == "3d" && cancel == 2) continue;  // the right button does not cancel it
            // The grip is picked again each time, since a cancelled run may leave nothing
            // selected.
            d.Grip(1, 0, 0);
            d.Word(run.command);
            kvtest::Feed(d, run.words);
            const std::string trace = std::string(run.command) + " after " + std::to_string(run.words.size()) +
                                      " answers, cancel " + std::to_string(cancel);
            const size_t lines = d.History().size();
            // Cancel 0 is Esc, 1 is an empty word (Enter) and 2 is the right button.
            if (cancel == 0) d.Esc();
            else if (cancel == 1) d.Word("");
            else d.RightButton();
            // Grip scale prints the word it ends on: an empty line for Enter, nothing for the button.
            if (kind != "scale" || cancel == 0) EXPECT_EQ(d.LastLine(), "**Cancel**") << trace;
            else EXPECT_EQ(d.History().size(), lines + (cancel == 1 ? 1 : 0)) << trace;
            // Whatever message was printed, the document text must equal the text taken before the
            // loop.
            kvtest::ExpectCancelled(d, before, trace);
        }
    }
}

// A turn whose angle cannot be computed is refused and the step stays.
TEST(TurnCommands, NonFiniteAnglesAreRefused) {
    kvtest::Driver d;
    AddLine(d.Frame(), {1, 0, 0}, {2, 0, 0});
    // Both commands read a typed number as an angle. DBL_MAX, -DBL_MAX and NaN must each be
    // refused with the command still on.
    for (const char* command : {"griprotate", "gripmirror"}) {
        d.Grip(0, 0, 0);
        d.Word(command);
        for (const double angle : {DBL_MAX, -DBL_MAX, std::nan("")}) {
            d.Number(angle);
            EXPECT_EQ(d.LastLine(), "Data reject") << command;
            EXPECT_EQ(d.Engine().m_commandActive, 1) << command;
        }
        d.Word("r");
        // Index 4 is 'r' in griprotate and 'm' in gripmirror, so only grip rotate is given a
        // reference angle here.
        if (command[4] == 'r') {
            d.Number(DBL_MAX);
            EXPECT_EQ(d.LastLine(), "Data reject");
            // The refused reference angle keeps the command at step 3.
            EXPECT_EQ(d.Engine().m_step, 3);
        }
        d.Esc();
        // After Esc the line's end is where it began, so no refused answer moved it.
        ExpectPoint(d.Frame().lines[0].p1, 2, 0, 0);
    }
}

}  // namespace
