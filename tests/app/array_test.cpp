// The array command through the real main window: polar copies about the
// working plane's normal axis, rectangular copies along a vector with their
// preview, the remembered settings, the bound on item counts, the answers
// each step gives, undo, and the start from the grip popup.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/document_support.h"
#include "support/driver.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "../model/test_support.h"

namespace {

using kvtest::AddGroup;
using kvtest::AddLine;
using kvtest::AddText;
using kvtest::AddTriangle;
using kvtest::DocumentText;
using kvtest::Secondary;

const double kPi = 3.141592653589793;

// The line from (1, 0, 0) to (2, 0, 0) turned by the given degrees about Z
// (the quarter turns are checked on their own: they are exact).
void ExpectTurned(const CadLine& l, double degrees) {
    const double r = degrees * kPi / 180;
    ExpectPoint(l.p0, std::cos(r), std::sin(r), 0);
    ExpectPoint(l.p1, 2 * std::cos(r), 2 * std::sin(r), 0);
}

TEST(ArrayPolar, DefaultsMakeSevenCopiesExactAtTheQuarterTurns) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    const std::string before = DocumentText(f, false);
    d.Word("array");
    EXPECT_EQ(d.LastLine(), "--Array--");
    EXPECT_EQ(d.Prompt(), "Array [Rectangular/Polar]<Polar>:");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    d.Word("");
    EXPECT_EQ(d.Prompt(), "Array Angle<360.00>:");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    ExpectPoint(d.Engine().m_rubberBand.anchor, 0, 0, 0);
    d.Word("");
    EXPECT_EQ(d.Prompt(), "Array Segments [Angle<360.00>/Basepoint]:<8.00>");
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(f.lines.GetCount(), 8u);
    for (size_t k : {1, 3, 5, 7}) ExpectTurned(f.lines[k], 45.0 * k);
    // The quarter turns are exact, not cos and sin of a rounded pi.
    ExpectPoint(f.lines[2].p0, 0, 1, 0);
    ExpectPoint(f.lines[2].p1, 0, 2, 0);
    ExpectPoint(f.lines[4].p0, -1, 0, 0);
    ExpectPoint(f.lines[4].p1, -2, 0, 0);
    ExpectPoint(f.lines[6].p0, 0, -1, 0);
    ExpectPoint(f.lines[6].p1, 0, -2, 0);
    ExpectPoint(f.lines[3].color1, 1, 0, 0.5);
    // The source stays selected, the copies show normally.
    ASSERT_EQ(f.selection.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].state, kStateSelected);
    EXPECT_EQ(f.lines[5].state, kStateNormal);

    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

// Angle, items and the centre given; each kind copied (texts outside groups
// are not), groups turned with fresh ids and no name.
TEST(ArrayPolar, TypedAngleItemsAndCentreOnEveryPlane) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0});
    AddText(f, {1, 2, 0}, 30);
    AddGroup(f, 300, {3, 0, 0}, "wheel");
    d.Word("array");
    d.Word("p");
    d.Number(180);
    EXPECT_EQ(d.Prompt(), "Array Segments [Angle<180.00>/Basepoint]:<8.00>");
    d.Number(3);
    ASSERT_EQ(f.lines.GetCount(), 3u);
    ExpectTurned(f.lines[1], 60);
    ExpectTurned(f.lines[2], 120);
    ASSERT_EQ(f.triangles.GetCount(), 3u);
    const double r60 = 60 * kPi / 180;
    ExpectPoint(f.triangles[1].normal1, 0.6 * std::cos(r60), 0.6 * std::sin(r60), 0.8);
    ExpectPoint(f.triangles[2].color2, 0, 0, 1);
    EXPECT_EQ(f.triangles[2].uv1.u, 1);
    EXPECT_EQ(f.triangles[2].textureIndex, 2);
    EXPECT_EQ(f.triangles[2].state, kStateNormal);
    EXPECT_EQ(f.texts.GetCount(), 1u);
    ASSERT_EQ(f.groups.GetCount(), 3u);
    EXPECT_EQ(f.groups[1].id, 301);
    EXPECT_EQ(f.groups[2].id, 302);
    EXPECT_EQ(f.groups[2].texts[0].angle, 150);
    ExpectPoint(f.groups[1].lines[0].p0, 3 * std::cos(r60), 3 * std::sin(r60), 0);
    EXPECT_EQ(f.groups[1].texts[0].angle, 90);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 1u);
    EXPECT_EQ(d.Engine().m_arrayAngle, 180);
    EXPECT_EQ(d.Engine().m_arrayItems, 3);

    // Fractional and too few items: k A / N for k = 1 and 2, then none.
    f.selection.Empty();
    for (size_t i = 1; i < f.lines.GetCount(); ++i) f.lines.RemoveAt(i--);
    kvtest::Select(f, kSelLine, 0);
    d.Word("array");
    d.Word("");
    d.Word("");
    d.Number(2.5);
    ASSERT_EQ(f.lines.GetCount(), 3u);
    ExpectTurned(f.lines[1], 180 / 2.5);
    ExpectTurned(f.lines[2], 2 * 180 / 2.5);
    for (double items : {1.0, -4.0}) {
        d.Word("array");
        d.Word("");
        d.Word("");
        d.Number(items);
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(f.lines.GetCount(), 3u);
    }

    // On YZ the copies turn about the X axis through the base point given.
    f.workPlane = kPlaneYZ;
    d.Word("array");
    d.Word("");
    d.Number(180);
    d.Word("b");
    EXPECT_EQ(d.LastLine(), "Base point");
    EXPECT_EQ(d.Prompt(), "Array (Base point):");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Point(5, 0, 1);
    d.Word("b");
    d.Relative(0, 1, 0);
    ExpectPoint(d.Engine().m_basePoint.p, 5, 1, 1);
    EXPECT_EQ(d.Prompt(), "Array Segments [Angle<180.00>/Basepoint]:<-4.00>");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    ExpectPoint(d.Engine().m_rubberBand.anchor, 5, 1, 1);
    d.Number(2);
    ASSERT_EQ(f.lines.GetCount(), 4u);
    ExpectPoint(f.lines[3].p0, 1, 2, 0);  // (y, z) = (0, 0) turned a quarter about (1, 1)
    ExpectPoint(f.lines[3].p1, 2, 2, 0);
}

TEST(ArrayRectangular, FourItemsAlongAVectorAndTheSelectionCleared) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    AddText(f, {1, 2, 0}, 30);
    AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0});
    AddGroup(f, 300, {3, 0, 0}, "wheel");
    const std::string before = DocumentText(f, false);
    d.Word("array");
    d.Word("R");
    EXPECT_EQ(d.Prompt(), "Array Rectangular [Base point/Items<4>]:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewMove);
    ASSERT_EQ(f.previewLines.GetCount(), 1u);
    ExpectPoint(f.previewLines[0].p1, 2, 0, 0);
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    EXPECT_EQ(f.previewGroups[0].id, 300);
    EXPECT_EQ(f.groups[0].state, kStateSelected);  // not hidden meanwhile
    d.Point(10, 0, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(f.lines.GetCount(), 5u);
    for (size_t i = 1; i <= 4; ++i) {
        ExpectPoint(f.lines[i].p0, 1 + 10.0 * i, 0, 0);
        ExpectPoint(f.triangles[i].vertex2, 1 + 10.0 * i, 1, 0);
        ExpectPoint(f.texts[i].baseLine.p0, 1 + 10.0 * i, 2, 0);
        EXPECT_FALSE(f.texts[i].strokes.IsEmpty());
        EXPECT_EQ(f.groups[i].id, 300 + static_cast<int>(i));
        ExpectPoint(f.groups[i].snapLines[0].p0, 3 + 10.0 * i, 0, 0);
    }
    // Every group copy carries the source's name.
    ASSERT_EQ(f.groupNameLinks.GetCount(), 5u);
    EXPECT_EQ(f.groupNameLinks[4].groupId, 304);
    EXPECT_EQ(f.groupNameLinks[4].nameIndex, 1);
    EXPECT_EQ(f.selection.GetCount(), 0u);
    EXPECT_EQ(f.lines[0].state, kStateNormal);
    EXPECT_TRUE(kvtest::PreviewText(f).empty());
    EXPECT_EQ(d.Engine().m_arrayPolar, 0);

    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);

    // Enter now picks the rectangular form; the vector typed as a relative
    // point gives the same copies.
    kvtest::Select(f, kSelLine, 0);
    d.Word("array");
    EXPECT_EQ(d.Prompt(), "Array [Rectangular/Polar]<Rectangular>:");
    d.Word("");
    d.Relative(10, 0, 0);
    ASSERT_EQ(f.lines.GetCount(), 5u);
    ExpectPoint(f.lines[4].p1, 42, 0, 0);
}

TEST(ArrayRectangular, ItemsAndBasePointDetours) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    d.Word("array");
    d.Word("r");
    d.Word("i");
    EXPECT_EQ(d.LastLine(), "Items");
    EXPECT_EQ(d.Prompt(), "Num. of Items:");
    const size_t lines = d.History().size();
    d.Number(-3);  // ignored without a word, as is a point
    d.Point(1, 1, 1);
    EXPECT_EQ(d.History().size(), lines);
    EXPECT_EQ(d.Prompt(), "Num. of Items:");
    d.Word("");
    EXPECT_EQ(d.Tail(2), Secondary(""));
    // A count too large for an int is refused before it becomes one.
    d.Number(1e300);
    EXPECT_EQ(d.LastLine(), "Too many items, at most 10000");
    d.Number(10001);
    EXPECT_EQ(d.LastLine(), "Too many items, at most 10000");
    EXPECT_EQ(d.Engine().m_arrayRectItems, 4);
    d.Number(2.9);
    EXPECT_EQ(d.Engine().m_arrayRectItems, 2);
    EXPECT_EQ(d.Prompt(), "Array Rectangular [Base point/Items<2>]:");

    d.Number(5);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("b");
    EXPECT_EQ(d.LastLine(), "Base point");
    EXPECT_EQ(d.Prompt(), "Array Rectangular (set base point):");
    EXPECT_EQ(f.previewLines.GetCount(), 0u);
    d.Number(5);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Point(1, 0, 0);
    EXPECT_EQ(d.Prompt(), "Array Rectangular [Base point/Items<2>]:");
    ASSERT_EQ(f.previewLines.GetCount(), 1u);
    ExpectPoint(f.previewLines[0].p0, 0, 0, 0);
    // The step is measured from the new base point.
    d.Point(4, 3, 0);
    ASSERT_EQ(f.lines.GetCount(), 3u);
    ExpectPoint(f.lines[1].p0, 4, 3, 0);
    ExpectPoint(f.lines[2].p0, 7, 6, 0);

    // No items: nothing copied, the selection cleared all the same.
    kvtest::Select(f, kSelLine, 0);
    d.Word("array");
    d.Word("");
    d.Word("I");
    d.Number(0);
    d.Point(10, 0, 0);
    EXPECT_EQ(f.lines.GetCount(), 3u);
    EXPECT_EQ(f.selection.GetCount(), 0u);
}

// The steps' answers: only "**Cancel**" cancels, points at the number steps
// and unknown words are unexpected, transparent words only where a point is
// waited for, the item bound of the polar form.
TEST(ArrayAnswers, EachStepAnswersAsItShould) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    d.Word("array");
    d.Word("'zoom");
    EXPECT_EQ(d.Tail(2), Secondary("'zoom"));
    d.Point(1, 2, 3);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Word("p");
    d.Point(1, 2, 3);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Word("'zoom");  // taken at the angle step
    EXPECT_EQ(d.Engine().m_transparentMode, kTransparentZoom);
    d.Word("");
    EXPECT_EQ(d.Prompt(), "Array Angle<360.00>:");
    d.Word("MouseRButton");
    EXPECT_EQ(d.Prompt(), "Array Segments [Angle<360.00>/Basepoint]:<8.00>");
    d.Point(1, 2, 3);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Word("a");
    EXPECT_EQ(d.Prompt(), "Array Angle<360.00>:");
    d.Number(-90);
    d.Number(1e300);
    EXPECT_EQ(d.LastLine(), "Too many items, at most 10000");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Engine().m_arrayItems, 8);
    d.Word("B");
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("");
    EXPECT_EQ(d.Tail(2), Secondary(""));
    d.RightButton();  // cancels at the base point step only
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(d.Engine().m_arrayAngle, -90);  // kept although the run was cancelled

    d.Word("array");
    d.Word("r");
    d.Esc();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_TRUE(kvtest::PreviewText(f).empty());
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewNone);
    EXPECT_EQ(f.selection.GetCount(), 1u);
}

// From a grip the centre is the grip point; typed, the origin.
TEST(ArrayGrip, PopupArrayTurnsAboutTheGrip) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    d.Grip(2, 0, 0);
    d.ViewWord("array");
    EXPECT_EQ(d.LastLine(), "--Array--");
    d.Word("p");
    d.Word("");
    d.Number(2);
    ASSERT_EQ(f.lines.GetCount(), 2u);
    ExpectPoint(f.lines[1].p0, 3, 0, 0);
    ExpectPoint(f.lines[1].p1, 2, 0, 0);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 0);

    d.Word("array");
    d.Word("");
    d.Word("");
    d.Word("");
    ExpectPoint(f.lines[2].p0, -1, 0, 0);  // about the origin again
}

using ArrayMouse = kvtest::ViewportTest;

TEST_F(ArrayMouse, GripPopupEntryStartsTheArrayAtTheGrip) {
    CadForm& f = d.Frame();
    AddLine(f, {-0.5, 0, 0}, {0.5, 0, 0});
    ASSERT_NO_FATAL_FAILURE(kvtest::ClickGrip(d, c, {0.5, 0, 0}, 83));  // Array
    ASSERT_EQ(kvtest::Script().popups.size(), 1u);
    EXPECT_EQ(d.LastLine(), "--Array--");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.Word("");
    d.Word("");
    d.Number(2);
    ASSERT_EQ(f.lines.GetCount(), 2u);
    ExpectPoint(f.lines[1].p0, 1.5, 0, 0);
    ExpectPoint(f.lines[1].p1, 0.5, 0, 0);
}

}  // namespace
