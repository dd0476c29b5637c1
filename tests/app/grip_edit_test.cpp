// Grip move, grip stretch and grip mirror through the real main window: the
// working copies and hidden groups of the grip frame, typed absolute and
// relative targets, copies with fresh ids and names, options Base point and
// Copy, cancel at every step, undo, and stale selection entries.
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

// One line, one triangle, one text and one named group, all selected, with
// the grip on the line's first end.
struct GripDocument : kvtest::DocumentTest {
    void SetUp() override {
        AddLine(f, {1, 0, 0}, {2, 0, 0});
        AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0});
        AddText(f, {1, 2, 0}, 30);
        f.groups.FindOrCreate(300);  // an unselected group holding the first free id
        AddGroup(f, 301, {3, 0, 0}, "wheel");
        d.Grip(1, 0, 0);
    }
    const CadGroup& Selected() { return f.groups[1]; }
};

using GripMove = GripDocument;

TEST_F(GripMove, TypedAbsoluteTargetMovesEveryKindAndEnds) {
    const std::string before = DocumentText(f, false);
    d.Word("gripmove");
    EXPECT_EQ(d.LastLine(), "--Grip-Move--");
    EXPECT_EQ(d.Prompt(), "Move [Base point/Copy]:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    EXPECT_EQ(f.gripDragActive, 1);
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewMove);
    // Working copies relative to the cursor point; the selected group hidden.
    ASSERT_EQ(f.previewLines.GetCount(), 1u);
    ExpectPoint(f.previewLines[0].p0, 0, 0, 0);
    ExpectPoint(f.previewLines[0].p1, 1, 0, 0);
    ExpectPoint(f.previewTexts[0].baseLine.p0, 0, 2, 0);
    EXPECT_FALSE(f.previewTexts[0].strokes.IsEmpty());
    ExpectPoint(f.previewTriangles[0].vertex2, 0, 1, 0);
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    ExpectPoint(f.previewGroups[0].lines[0].p0, 2, 0, 0);
    ExpectPoint(f.previewGroups[0].snapLines[0].p0, 2, 0, 0);
    EXPECT_EQ(Selected().state, 0);
    EXPECT_EQ(f.lines[0].state, kStateSelected);

    d.Number(2);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("zzz");
    EXPECT_EQ(d.Tail(2), Secondary("zzz"));
    const size_t lines = d.History().size();
    d.Pick(kSelLine, 0, 1);
    EXPECT_EQ(d.History().size(), lines);

    d.Point(4, 2, 0);
    ExpectPoint(f.lines[0].p0, 4, 2, 0);
    ExpectPoint(f.lines[0].p1, 5, 2, 0);
    ExpectPoint(f.triangles[0].vertex2, 4, 3, 0);
    ExpectPoint(f.triangles[0].normal1, 0.6, 0, 0.8);
    ExpectPoint(f.texts[0].baseLine.p0, 4, 4, 0);
    EXPECT_EQ(f.texts[0].angle, 30);
    ExpectPoint(Selected().lines[0].p0, 6, 2, 0);
    ExpectPoint(Selected().snapLines[0].p1, 6, 2, 0);
    ExpectPoint(Selected().texts[0].baseLine.p0, 6, 4, 0);
    EXPECT_EQ(Selected().id, 301);
    // Ended: selection kept and shown selected, previews gone, drag flag off.
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.gripDragActive, 0);
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    EXPECT_TRUE(kvtest::PreviewText(f).empty());
    EXPECT_EQ(f.selection.GetCount(), 4u);
    EXPECT_EQ(Selected().state, kStateSelected);
    EXPECT_EQ(f.groups[0].state, kStateNormal);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 1u);

    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

// A typed vector moves the selection by itself; in copy mode it places the
// copies at base point + vector.
TEST_F(GripMove, RelativeTargetMovesByTheVectorAndCopiesFromTheBasePoint) {
    f.lines[0].SetP0(0.1, 0, 0);
    d.CursorMove(0.7, 0, 0);  // typed without a grip click: R is the cursor point
    d.Word("gripmove");
    d.Relative(0.2, 0, 0);
    EXPECT_EQ(f.lines[0].p0.x, 0.1 + 0.2);
    EXPECT_EQ(f.lines[0].p1.x, 2 + 0.2);
    ExpectPoint(Selected().lines[0].p0, 3 + 0.2, 0, 0);
    EXPECT_EQ(f.texts[0].baseLine.p0.x, 1 + 0.2);
    EXPECT_EQ(d.Engine().m_commandActive, 0);

    d.Grip(1, 0, 0);
    d.Word("gripmove");
    d.Word("C");
    EXPECT_EQ(d.LastLine(), "copy");
    EXPECT_EQ(Selected().state, kStateSelected);
    EXPECT_EQ(f.gripDragActive, 1);
    d.Relative(0, 5, 0);  // copies at source - grip + (grip + (0, 5, 0))
    d.Point(0, 10, 0);    // copies at source - grip + (0, 10, 0)
    EXPECT_EQ(d.Prompt(), "Move [Base point/Copy]:");
    ASSERT_EQ(f.lines.GetCount(), 3u);
    EXPECT_EQ(f.lines[1].p0.y, 5);
    EXPECT_EQ(f.lines[1].color1.z, 0.5);
    ExpectPoint(f.lines[2].p0, (0.1 + 0.2) - 1, 10, 0);
    ASSERT_EQ(f.groups.GetCount(), 4u);
    EXPECT_EQ(f.groups[2].id, 302);
    EXPECT_EQ(f.groups[3].id, 303);
    ExpectPoint(f.groups[3].lines[0].p0, (3 + 0.2) - 1, 10, 0);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 3u);
    EXPECT_EQ(f.groupNameLinks[2].groupId, 303);
    EXPECT_EQ(f.groupNameLinks[2].nameIndex, f.groupNameLinks[0].nameIndex);
    ASSERT_EQ(f.texts.GetCount(), 3u);
    EXPECT_EQ(f.texts[2].fontName, "stdtext");
    EXPECT_EQ(f.texts[2].angle, 30);
    ASSERT_EQ(f.triangles.GetCount(), 3u);
    EXPECT_EQ(f.triangles[2].textureIndex, 2);
    EXPECT_EQ(f.triangles[2].vertex2.y, 1 + 10);
    EXPECT_EQ(f.triangles[2].state, kStateNormal);
    // The selected entities stay where they were; Enter ends.
    EXPECT_EQ(f.lines[0].p0.x, 0.1 + 0.2);
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(f.lines.GetCount(), 3u);
    EXPECT_EQ(f.groups[3].state, kStateNormal);
}

// A target the document cannot take (beyond what a view shows), typed or
// relative, is refused; the working copies, which a move takes into the
// selection, are as they were, and the next target moves the selection as
// the first would have.
TEST_F(GripMove, ARefusedTargetLeavesTheWorkingCopiesForTheNext) {
    d.Word("gripmove");
    d.Point(2, 3, 0);
    const std::string moved = DocumentText(f);
    d.Word("undo");
    kvtest::Select(f, kSelLine, 0);
    kvtest::Select(f, kSelTriangle, 0);
    kvtest::Select(f, kSelText, 0);
    kvtest::Select(f, kSelGroup, 1);
    d.Grip(1, 0, 0);
    d.Word("gripmove");
    const std::string copies = kvtest::PreviewText(f), document = DocumentText(f);
    for (bool relative : {false, true}) {
        SCOPED_TRACE(relative);
        if (relative) d.Relative(1e300, 0, 0);
        else d.Point(1e300, 0, 0);
        EXPECT_EQ(d.LastLine(), "Data reject");
        EXPECT_EQ(d.Engine().m_commandActive, 1);
        EXPECT_EQ(kvtest::PreviewText(f), copies);
        EXPECT_EQ(DocumentText(f), document);
        EXPECT_EQ(Selected().state, 0);
    }
    d.Point(2, 3, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(DocumentText(f), moved);
}

// A group of more texts than a move shares out over the cores, one of them
// so far out that moving it by 2e307 leaves the doubles: whether typed or
// clicked, that target is refused and the document stays as it was; the next
// target moves every text as the group moved on its own moves it. Typed
// relative and absolute targets are a test each, as each takes a while.
struct GripManyTexts : kvtest::DocumentTest, ::testing::WithParamInterface<bool> {};

TEST_P(GripManyTexts, ATargetOneTextCannotTakeIsRefusedWholeAndTheNextTaken) {
    CadGroup& g = f.groups.AGroup.AddNew();
    g.SetId(300);
    for (int i = 0; i < 5000; ++i) {
        CadText t;
        // Text 3001, centred, has its grip point halfway along its box: beyond
        // 9e307 the sum of the box's ends leaves the doubles.
        const bool far = i == 3001;
        t.SetAttributes({far ? 8e307 : 2.0 * i, 1, 0}, far ? 5 : 1 + i % 9, 0, kPlaneXY, 30.0 * (i % 4), 0.5, {1, 1, 1});
        t.SetFontName("stdtext");
        t.Layout(u"T00042");
        g.AddText(t);
    }
    g.SetBasePoint({0, 0, 0});
    kvtest::Select(f, kSelGroup, 0);
    const CadGroup before = f.groups[0];
    CadGroup expected = before;
    expected.Translate({1, 2, 0});
    const bool relative = GetParam();
    const std::string start = DocumentText(f, false);
    d.Grip(0, 0, 0);
    d.Word("gripmove");
    const std::string document = DocumentText(f);
    if (relative) d.Relative(2e307, 0, 0);
    else d.Point(2e307, 0, 0);
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_TRUE(DocumentText(f) == document);  // too long for a diff
    if (relative) d.Relative(1, 2, 0);
    else d.Point(1, 2, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    const CadGroup& moved = f.groups[0];
    ASSERT_EQ(moved.texts.GetCount(), expected.texts.GetCount());
    size_t differing = 0;
    for (size_t i = 0; i < expected.texts.GetCount(); ++i) {
        const CadText& a = moved.texts[i];
        const CadText& b = static_cast<const CadGroup&>(expected).texts[i];
        differing += SameBits(a.topEdge.p1.x, b.topEdge.p1.x) && SameBits(a.gripPoint.y, b.gripPoint.y) &&
                             a.strokes.GetCount() == b.strokes.GetCount() &&
                             SameBits(a.strokes[0].p1.x, b.strokes[0].p1.x)
                         ? 0
                         : 1;
    }
    EXPECT_EQ(differing, 0u);
    d.Word("undo");
    EXPECT_TRUE(DocumentText(f, false) == start);
}

INSTANTIATE_TEST_SUITE_P(Target, GripManyTexts, ::testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Relative" : "Absolute";
                         });

TEST_F(GripMove, BasePointOptionRebuildsTheWorkingCopiesAroundTheNewPoint) {
    d.Word("gripmove");
    d.Word("B");
    EXPECT_EQ(d.LastLine(), "Base point");
    EXPECT_EQ(d.Prompt(), "Move (set base point):");
    EXPECT_EQ(d.Engine().m_prompt, "Move [Base point/Copy]:");
    EXPECT_EQ(f.gripDragActive, 0);
    EXPECT_TRUE(kvtest::PreviewText(f).empty());
    EXPECT_EQ(Selected().state, kStateSelected);
    d.Word("c");
    EXPECT_EQ(d.Tail(2), Secondary("c"));
    // A transparent zoom ends at the same step and brings back the main prompt.
    d.Word("'z");
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Engine().m_step, 2);
    EXPECT_EQ(d.Prompt(), "Move [Base point/Copy]:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewMove);
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(f.gripDragActive, 1);
    d.Relative(1, 0, 0);  // added to the grip: the new base point is (2, 0, 0)
    ExpectPoint(d.Engine().m_basePoint.p, 2, 0, 0);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 1);
    EXPECT_EQ(d.Prompt(), "Move [Base point/Copy]:");
    ASSERT_EQ(f.previewLines.GetCount(), 1u);
    ExpectPoint(f.previewLines[0].p0, -1, 0, 0);
    EXPECT_EQ(Selected().state, 0);
    d.Point(2, 3, 0);
    ExpectPoint(f.lines[0].p0, 1, 3, 0);
    ExpectPoint(Selected().lines[0].p0, 3, 3, 0);
}

// ---- stretch ----

struct GripStretch : kvtest::DocumentTest {
    const Point3 grip{1, 1, 0};
    void SetUp() override {
        AddLine(f, {0, 0, 0}, grip);
        AddLine(f, grip, {2, 0, 0});
        AddLine(f, {5, 5, 0}, {6, 5, 0});
        AddTriangle(f, grip, {0, 0, 0}, {2, 0, 0});
        AddTriangle(f, {3, 3, 0}, {4, 3, 0}, {4, 4, 0});
        AddText(f, grip, 0);
        AddGroup(f, 300, grip, "touching");
        AddGroup(f, 301, {7, 7, 0});
        d.Grip(grip.x, grip.y, grip.z);
    }
};

CadTriangle FaceNormals(CadTriangle t) {
    t.ComputeFaceNormal();
    return t;
}

TEST_F(GripStretch, MovesExactlyWhatLiesOnTheGrip) {
    const std::string before = DocumentText(f, false);
    const std::string text = DocumentText(f);
    d.Word("gripstretch");
    EXPECT_EQ(d.LastLine(), "--Grip-Stretch--");
    EXPECT_EQ(d.Prompt(), "Stretch [Copy]:");
    EXPECT_EQ(f.gripDragActive, 1);
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewStretch);
    // Only groups get working copies; their snap lines stay in place, nothing is hidden.
    EXPECT_EQ(f.previewLines.GetCount() + f.previewTriangles.GetCount() + f.previewTexts.GetCount(), 0u);
    ASSERT_EQ(f.previewGroups.GetCount(), 2u);
    ExpectPoint(f.previewGroups[0].snapLines[0].p0, 1, 1, 0);
    ExpectPoint(f.previewGroups[0].lines[0].p0, 0, 0, 0);
    EXPECT_EQ(f.groups[0].state, kStateSelected);
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("b");
    EXPECT_EQ(d.Tail(2), Secondary("b"));
    EXPECT_EQ(DocumentText(f), text);

    d.Point(3, 4, 0);
    ExpectPoint(f.lines[0].p0, 0, 0, 0);
    ExpectPoint(f.lines[0].p1, 3, 4, 0);
    ExpectPoint(f.lines[1].p0, 3, 4, 0);
    ExpectPoint(f.lines[2].p0, 5, 5, 0);
    ExpectPoint(f.triangles[0].vertex0, 3, 4, 0);
    ExpectPoint(f.triangles[0].vertex1, 0, 0, 0);
    // Every selected triangle gets its face normal, also one that did not move.
    const CadTriangle flat = FaceNormals(f.triangles[1]);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Same(f.triangles[1].Normal(k), flat.Normal(k))) << k;
        EXPECT_TRUE(Same(f.triangles[0].Normal(k), FaceNormals(f.triangles[0]).Normal(0))) << k;
    }
    ExpectPoint(f.texts[0].baseLine.p0, 1, 1, 0);
    ExpectPoint(f.groups[0].lines[0].p0, 3, 4, 0);
    ExpectPoint(f.groups[0].snapLines[0].p0, 3, 4, 0);
    ExpectPoint(f.groups[1].lines[0].p0, 7, 7, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 0);
    EXPECT_EQ(f.gripDragActive, 0);
    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

TEST_F(GripStretch, CopyDuplicatesLinesAndTrianglesAndTheTouchingGroupThenEnds) {
    const size_t lines = f.lines.GetCount();
    d.Word("gripstretch");
    d.Word("C");
    EXPECT_EQ(d.LastLine(), "copy");
    d.Relative(2, 3, 0);  // from the grip: the target is (3, 4, 0)
    ASSERT_EQ(f.lines.GetCount(), 2 * lines);
    ExpectPoint(f.lines[3].p1, 3, 4, 0);
    ExpectPoint(f.lines[3].p0, 0, 0, 0);
    ExpectPoint(f.lines[1].p0, 1, 1, 0);  // the selected lines stay
    ExpectPoint(f.lines[5].p0, 5, 5, 0);  // a copy in place where nothing touched
    EXPECT_EQ(f.lines[5].color1.z, 0.5);
    ASSERT_EQ(f.triangles.GetCount(), 4u);
    ExpectPoint(f.triangles[2].vertex0, 3, 4, 0);
    EXPECT_EQ(f.triangles[2].textureIndex, 2);
    EXPECT_EQ(f.triangles[2].uv1.u, 1);
    EXPECT_EQ(f.triangles[2].color2.z, 1);
    EXPECT_TRUE(Same(f.triangles[3].normal2, FaceNormals(f.triangles[3]).normal0));
    EXPECT_EQ(f.texts.GetCount(), 1u);
    ASSERT_EQ(f.groups.GetCount(), 3u);
    EXPECT_EQ(f.groups[2].id, 302);
    ExpectPoint(f.groups[2].lines[0].p0, 3, 4, 0);
    ExpectPoint(f.groups[0].lines[0].p0, 1, 1, 0);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 2u);
    EXPECT_EQ(f.groupNameLinks[1].groupId, 302);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// ---- mirror ----

struct GripMirror : kvtest::DocumentTest {
    void SetUp() override {
        AddLine(f, {1, 2, 3}, {4, 5, 6});
        AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0});
        AddText(f, {1, 1, 0}, 30);
        AddGroup(f, 300, {2, 0, 0}, "arm");
        d.Grip(0, 0, 0);
    }
};

TEST_F(GripMirror, SecondPointReflectsAcrossTheLineAndTheCommandStays) {
    d.Word("gripmirror");
    EXPECT_EQ(d.LastLine(), "--Grip-Mirror--");
    EXPECT_EQ(d.Prompt(), "Mirror [Base point/Copy]:");
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewMirror);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    EXPECT_EQ(f.gripDragActive, 0);
    EXPECT_EQ(f.groups[0].state, 0);
    // Working triangles have corners 1 and 2 exchanged.
    const CadTriangle& w = f.previewTriangles[0];
    ExpectPoint(w.vertex1, 1, 1, 0);
    ExpectPoint(w.color1, 0, 0, 1);
    ExpectPoint(w.normal2, 0.6, 0, 0.8);
    EXPECT_EQ(w.uv2.u, 1);

    d.Point(0, 1, 0);
    ExpectPoint(f.lines[0].p0, -1, 2, 3);
    ExpectPoint(f.lines[0].p1, -4, 5, 6);
    const CadTriangle& t = f.triangles[0];
    ExpectPoint(t.vertex0, -1, 0, 0);
    ExpectPoint(t.vertex1, -1, 1, 0);
    ExpectPoint(t.vertex2, -2, 0, 0);
    ExpectPoint(t.normal1, 0, 0.6, 0.8);
    ExpectPoint(t.normal2, -0.6, 0, 0.8);
    ExpectPoint(t.color1, 0, 0, 1);
    EXPECT_EQ(t.uv2.u, 1);
    EXPECT_EQ(t.textureIndex, 2);
    EXPECT_EQ(f.texts[0].angle, 330);
    EXPECT_EQ(f.texts[0].mirrored, 1);
    ExpectPoint(f.groups[0].lines[0].p0, -2, 0, 0);
    EXPECT_EQ(f.groups[0].state, kStateNormal);
    EXPECT_EQ(f.groups[0].id, 300);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Prompt(), "Mirror [Base point/Copy]:");

    // A second line reflects the working copies again, not the first result:
    // angle 0 sends (x, y, z) to (x, -y, z) and a text of 30 to 150.
    d.Number(0);
    ExpectPoint(f.lines[0].p0, 1, -2, 3);
    EXPECT_EQ(f.texts[0].angle, 150);
    EXPECT_EQ(f.texts[0].mirrored, 1);
    // The number 90 is the same line as the point (0, 1, 0).
    d.Number(90);
    ExpectPoint(f.lines[0].p1, -4, 5, 6);
    // A line of no length in the working plane changes nothing.
    const std::string now = DocumentText(f);
    const size_t lines = d.History().size();
    d.Point(0, 0, 5);
    EXPECT_EQ(DocumentText(f), now);
    EXPECT_EQ(d.History().size(), lines);
    d.Word("MouseRButton");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    ExpectPoint(f.lines[0].p1, -4, 5, 6);
}

TEST_F(GripMirror, CopiesKeepTheSelectionAndTakeFreshIdsAndTheName) {
    const std::string before = DocumentText(f, false);
    d.Word("gripmirror");
    d.Word("c");
    EXPECT_EQ(d.LastLine(), "copy");
    EXPECT_EQ(f.groups[0].state, kStateSelected);
    d.Number(0);
    d.Relative(1, 0, 0);  // the same line as a vector
    ASSERT_EQ(f.texts.GetCount(), 3u);
    EXPECT_EQ(f.texts[1].angle, 150);
    EXPECT_EQ(f.texts[2].angle, 150);
    EXPECT_EQ(f.texts[2].mirrored, 1);
    EXPECT_EQ(f.texts[0].angle, 30);
    ASSERT_EQ(f.lines.GetCount(), 3u);
    ExpectPoint(f.lines[2].p1, 4, -5, 6);
    ASSERT_EQ(f.groups.GetCount(), 3u);
    EXPECT_EQ(f.groups[1].id, 301);
    EXPECT_EQ(f.groups[2].id, 302);
    ExpectPoint(f.groups[2].texts[0].baseLine.p0, 2, -2, 0);
    EXPECT_EQ(f.groups[2].texts[0].angle, 150);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 3u);
    EXPECT_EQ(f.groupNameLinks[2].groupId, 302);
    ASSERT_EQ(f.triangles.GetCount(), 3u);
    ExpectPoint(f.triangles[2].vertex1, 1, -1, 0);
    ExpectPoint(f.lines[0].p0, 1, 2, 3);
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(f.groups[2].state, kStateNormal);
    // Undo takes the copies away with their name links: a link left behind
    // would name the next group that takes a copy's id.
    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 1u);
}

TEST_F(GripMirror, BasePointOptionMovesTheLineAndTheBand) {
    d.Word("gripmirror");
    d.Word("b");
    EXPECT_EQ(d.Prompt(), "Mirror (set base point):");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    d.Number(3);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Point(1, 0, 7);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    ExpectPoint(d.Engine().m_rubberBand.anchor, 1, 0, 0);
    EXPECT_EQ(d.Prompt(), "Mirror [Base point/Copy]:");
    EXPECT_EQ(f.groups[0].state, 0);
    d.Number(90);  // across x = 1
    ExpectPoint(f.lines[0].p0, 1, 2, 3);
    ExpectPoint(f.lines[0].p1, -2, 5, 6);
}

// ---- the frame's promises ----

// Esc, Enter and the right button at any step before anything was placed leave
// the document exactly as it was: hidden groups shown, previews emptied.
TEST(GripFrame, CancelAtEveryStepLeavesTheDocumentAsItWas) {
    const struct {
        const char* command;
        std::vector<const char*> words;  // answers for kvtest::Feed ("P0": on the base point)
    } runs[] = {
        {"gripmove", {}},          {"gripmove", {"c"}},       {"gripmove", {"b"}},
        {"gripmove", {"b", "P"}},  {"gripmove", {"N", "x"}},  {"gripstretch", {}},
        {"gripstretch", {"c"}},    {"gripstretch", {"N"}},    {"gripmirror", {}},
        {"gripmirror", {"c"}},     {"gripmirror", {"b"}},     {"gripmirror", {"b", "R"}},
        {"gripmirror", {"P0"}},
    };
    kvtest::ProgramHost host;
    kvtest::Driver d;
    kvtest::AddEveryKind(d.Frame());
    const std::string before = DocumentText(d.Frame());
    for (int cancel = 0; cancel < 3; ++cancel) {
        for (const auto& run : runs) {
            d.Grip(1, 0, 0);
            d.Word(run.command);
            kvtest::Feed(d, run.words);
            const std::string trace = std::string(run.command) + " cancel " + std::to_string(cancel);
            if (cancel == 0) d.Esc();
            else if (cancel == 1) d.Word("");
            else d.RightButton();
            EXPECT_EQ(d.LastLine(), "**Cancel**") << trace;
            kvtest::ExpectCancelled(d, before, trace);
        }
    }
}

// Entries that name nothing are skipped; the valid ones still pair with their
// own working copies.
TEST(GripFrame, StaleSelectionEntriesAreSkipped) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.selection.Add(new SelItem{kSelGroup, 7});
    f.selection.Add(new SelItem{kSelLine, 3});
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    f.selection.Add(new SelItem{kSelTriangle, -1});
    f.selection.Add(new SelItem{kSelText, 1});
    AddGroup(f, 300, {3, 0, 0});
    AddLine(f, {0, 5, 0}, {0, 6, 0});
    d.Grip(1, 0, 0);
    for (const char* command : {"gripmove", "gripstretch", "gripmirror"}) {
        d.Word(command);
        EXPECT_EQ(f.previewLines.GetCount(), command[4] == 's' ? 0u : 2u) << command;
        EXPECT_EQ(f.previewGroups.GetCount(), 1u) << command;
        d.Word("");
    }
    d.Word("gripmove");
    d.Point(1, 1, 0);
    ExpectPoint(f.lines[0].p0, 1, 1, 0);
    ExpectPoint(f.lines[1].p0, 0, 6, 0);
    ExpectPoint(f.groups[0].lines[0].p0, 3, 1, 0);
    d.Word("gripmirror");
    d.Word("c");
    d.Number(0);
    EXPECT_EQ(f.lines.GetCount(), 4u);
    EXPECT_EQ(f.groups.GetCount(), 2u);
    d.Word("");
    d.Grip(3, 1, 0);
    d.Word("gripstretch");
    d.Point(3, 2, 0);
    ExpectPoint(f.groups[0].lines[0].p0, 3, 2, 0);
}

}  // namespace
