// Flip, switch, trinormals and mnormals through the real main window: what each
// does to lines, triangles and groups, what it leaves alone, the selection kept,
// undo, and the Modify menu and normals popup entries that send them.
#include <gtest/gtest.h>

#include <utility>

#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cmath>

#include "mainwin/menu_items.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/scripted_modal.h"
#include "../model/test_support.h"

namespace {

// A triangle whose every corner value differs, so any exchange shows.
CadTriangle Marked(double x) {
    CadTriangle t = Tri({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0});
    for (int k = 0; k < 3; ++k) {
        t.Color(k) = {0.1 * k, 0.2, 0.3};
        t.Normal(k) = {0, 0.5 * k, 1};
        t.UvAt(k) = {0.25 * k, 0.5};
    }
    t.textureIndex = 3;
    return t;
}

void Select(CadForm& f, int kind, int index) { kvtest::AddEntry(f, kind, index); }

bool SameTriangle(const CadTriangle& a, const CadTriangle& b) {
    for (int k = 0; k < 3; ++k)
        if (!SameBits(a.Vertex(k), b.Vertex(k)) || !SameBits(a.Color(k), b.Color(k)) ||
            !SameBits(a.Normal(k), b.Normal(k)) || a.UvAt(k).u != b.UvAt(k).u || a.UvAt(k).v != b.UvAt(k).v)
            return false;
    return a.textureIndex == b.textureIndex;
}

bool SameLine(const CadLine& a, const CadLine& b) {
    return SameBits(a.p0, b.p0) && SameBits(a.p1, b.p1) && SameBits(a.color0, b.color0) &&
           SameBits(a.color1, b.color1);
}

// One loose line and triangle, a text, and a group holding the same line and
// triangle plus a snap line and a text; all selected, with a stale entry.
struct Scene {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    CadTriangle tri = Marked(0);
    CadLine line = RedBlueLine({0, 0, 0}, {1, 2, 3});
    Scene() {
        f.lines.Add(new CadLine(line));
        f.triangles.Add(new CadTriangle(tri));
        f.texts.AddNew().text.assign(1, u't');  // not = u"t": GCC 12 -O3 warns of a false overlap there
        CadGroup& g = kvtest::AddBareGroup(f, 300);
        g.AddLine(line);
        g.AddTriangle(tri);
        CadLine snap = line;
        snap.isSnapLine = 1;
        g.AddSnapLine(snap);
        g.AddText(f.texts[0]);
        Select(f, kSelLine, 0);
        Select(f, kSelTriangle, 0);
        Select(f, kSelText, 0);
        Select(f, kSelGroup, 0);
        Select(f, kSelTriangle, 7);
    }
    CadGroup& group() { return f.groups[0]; }
};

TEST(FlipCommand, TurnsTrianglesOverAndReversesLines) {
    Scene s;
    s.d.Word("flip");
    EXPECT_EQ(s.d.History(), (std::vector<wxString>{"---Flip---"}));
    EXPECT_EQ(s.d.Engine().m_commandActive, 0);
    for (const CadTriangle* t : {&s.f.triangles[0], &s.group().triangles[0]}) {
        EXPECT_TRUE(SameBits(t->vertex0, s.tri.vertex0));
        EXPECT_TRUE(SameBits(t->vertex1, s.tri.vertex2));
        EXPECT_TRUE(SameBits(t->vertex2, s.tri.vertex1));
        EXPECT_TRUE(SameBits(t->color1, s.tri.color2));
        EXPECT_TRUE(SameBits(t->color2, s.tri.color1));
        EXPECT_EQ(t->uv1.u, s.tri.uv2.u);
        EXPECT_EQ(t->uv2.u, s.tri.uv1.u);
        EXPECT_TRUE(Same(t->normal0, {0, 0, -1}));
        EXPECT_TRUE(Same(t->normal1, {0, -1, -1}));
        EXPECT_TRUE(Same(t->normal2, {0, -0.5, -1}));
        EXPECT_EQ(t->textureIndex, 3);
    }
    for (const CadLine* l : {&s.f.lines[0], &s.group().lines[0]}) {
        EXPECT_TRUE(Same(l->p0, {1, 2, 3}));
        EXPECT_TRUE(Same(l->color0, {0, 0, 1}));
        EXPECT_TRUE(Same(l->color1, {1, 0, 0}));
    }
    EXPECT_TRUE(SameLine(s.group().snapLines[0], s.line));
    // The selection stays, shown selected.
    EXPECT_EQ(s.f.selection.GetCount(), 5u);
    EXPECT_EQ(s.f.triangles[0].state, kStateSelected);
    // Twice is the identity; undo brings back the state before the first.
    s.d.Word("flip");
    EXPECT_TRUE(SameTriangle(s.f.triangles[0], s.tri));
    EXPECT_TRUE(SameTriangle(s.group().triangles[0], s.tri));
    EXPECT_TRUE(SameLine(s.f.lines[0], s.line));
    s.d.Word("undo");
    EXPECT_FALSE(SameTriangle(s.f.triangles[0], s.tri));
    s.d.Word("undo");
    EXPECT_TRUE(SameTriangle(s.f.triangles[0], s.tri));
}

TEST(SwitchCommand, RotatesCornersAndThreeTimesRestore) {
    Scene s;
    s.d.Word("switch");
    EXPECT_EQ(s.d.History(), (std::vector<wxString>{"--Switch--"}));
    for (const CadTriangle* t : {&s.f.triangles[0], &s.group().triangles[0]}) {
        for (int k = 0; k < 3; ++k) {
            const int from = (k + 1) % 3;
            EXPECT_TRUE(SameBits(t->Vertex(k), s.tri.Vertex(from))) << k;
            EXPECT_TRUE(SameBits(t->Color(k), s.tri.Color(from))) << k;
            EXPECT_TRUE(SameBits(t->Normal(k), s.tri.Normal(from))) << k;
            EXPECT_EQ(t->UvAt(k).u, s.tri.UvAt(from).u) << k;
        }
    }
    EXPECT_TRUE(Same(s.f.lines[0].p0, {1, 2, 3}));
    EXPECT_TRUE(Same(s.f.lines[0].color0, {0, 0, 1}));
    s.d.Word("switch");
    s.d.Word("switch");
    EXPECT_TRUE(SameTriangle(s.f.triangles[0], s.tri));
    EXPECT_TRUE(SameTriangle(s.group().triangles[0], s.tri));
    EXPECT_TRUE(SameBits(s.group().snapLines[0].p0, {0, 0, 0}));
}

TEST(TriNormalsCommand, FaceNormalsAndZeroForADegenerateTriangle) {
    Scene s;
    s.f.triangles.Add(new CadTriangle(Marked(0)));
    s.f.triangles[1].vertex2 = {2, 0, 0};  // on the line through the other two
    Select(s.f, kSelTriangle, 1);
    s.d.Word("trinormals");
    EXPECT_EQ(s.d.History(), (std::vector<wxString>{"--Trinormals--"}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Same(s.f.triangles[0].Normal(k), {0, 0, 1}));
        EXPECT_TRUE(Same(s.group().triangles[0].Normal(k), {0, 0, 1}));
        EXPECT_TRUE(SameBits(s.f.triangles[1].Normal(k), {0, 0, 0}));
    }
    EXPECT_TRUE(SameLine(s.f.lines[0], s.line));
}

// Texts and lines are passed over by the normal commands; a text-only
// selection prints the banner and changes nothing.
TEST(NormalCommands, TextsOnlyChangeNothing) {
    for (const char* word : {"flip", "switch", "trinormals", "mnormals"}) {
        Scene s;
        s.f.selection.Empty();
        Select(s.f, kSelText, 0);
        s.d.Word(word);
        EXPECT_EQ(s.d.History().size(), 1u) << word;
        EXPECT_TRUE(SameTriangle(s.f.triangles[0], s.tri)) << word;
        EXPECT_TRUE(SameLine(s.f.lines[0], s.line)) << word;
    }
}

TEST(MeanNormalsCommand, SharedEdgeOfTwoSelectedTrianglesOnly) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    auto add = [&](Point3 a, Point3 b, Point3 c, Point3 n) {
        CadTriangle& t = f.triangles.AddNew();
        t = Tri(a, b, c);
        t.normal0 = t.normal1 = t.normal2 = n;
    };
    add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    add({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0});
    f.triangles[0].normal1 = {0, 0, 3};  // alone at its position: only normalised
    add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0});  // not selected
    // A group with a triangle at the same corners: averaged within itself only.
    CadGroup& g = kvtest::AddBareGroup(f, 300);
    g.AddTriangle(Tri({0, 0, 0}, {0, 1, 0}, {9, 9, 9}));
    g.triangles[0].normal0 = g.triangles[0].normal1 = g.triangles[0].normal2 = {2, 0, 0};
    Select(f, kSelTriangle, 1);
    Select(f, kSelGroup, 0);
    Select(f, kSelTriangle, 0);
    Select(f, kSelTriangle, 12);
    d.Word("mnormals");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"---Mean Normals---"}));
    const double h = 1 / std::sqrt(2.0);
    for (const Point3* n : {&f.triangles[0].normal0, &f.triangles[0].normal2, &f.triangles[1].normal0,
                            &f.triangles[1].normal1}) {
        EXPECT_EQ(n->x, 0);
        EXPECT_NEAR(n->y, h, 1e-15);
        EXPECT_NEAR(n->z, h, 1e-15);
    }
    EXPECT_TRUE(Same(f.triangles[0].normal1, {0, 0, 1}));
    EXPECT_TRUE(Same(f.triangles[1].normal2, {0, 1, 0}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Same(f.triangles[2].Normal(k), {1, 0, 0}));
        EXPECT_TRUE(Same(f.groups[0].triangles[0].Normal(k), {1, 0, 0}));
    }
    EXPECT_EQ(f.selection.GetCount(), 4u);
    d.Word("undo");
    EXPECT_TRUE(Same(f.triangles[0].normal0, {0, 0, 1}));
}

// Normals that cancel out leave the corners at that position as they were: no
// NaN, and not a zero normal either. Two corners of one triangle at one
// position count in the sums of both.
TEST(MeanNormalsCommand, CancellingSumsKeepTheirNormalsAndCoincidentCornersShare) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    CadTriangle& a = f.triangles.AddNew();
    a = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    a.normal0 = {0, 0, 2};
    a.normal1 = a.normal2 = {0, 0, 1};
    CadTriangle& b = f.triangles.AddNew();
    b = Tri({0, 0, 0}, {5, 5, 5}, {5, 5, 5});
    b.normal0 = {0, 0, -2};
    b.normal1 = {3, 0, 0};
    b.normal2 = {0, 4, 0};
    Select(f, kSelTriangle, 0);
    Select(f, kSelTriangle, 1);
    d.Word("mnormals");
    // Read through the array: the command's undo snapshot shares the records,
    // and the command's writes went to copies of them.
    const CadTriangle& na = std::as_const(f.triangles)[0];
    const CadTriangle& nb = std::as_const(f.triangles)[1];
    EXPECT_TRUE(Same(na.normal0, {0, 0, 2}));
    EXPECT_TRUE(Same(nb.normal0, {0, 0, -2}));
    EXPECT_TRUE(Same(nb.normal1, {0.6, 0.8, 0}));
    EXPECT_TRUE(Same(nb.normal2, {0.6, 0.8, 0}));
}

// The Modify items, the normals popup, the Draw > Text item, the group item
// and the Delete key are enabled now, and the popup entries run the commands.
TEST(NormalCommands, MenuToolbarAndPopupEntriesReachThem) {
    kvtest::Driver d;
    wxMenuBar* bar = d.Frame().GetMenuBar();
    for (int id : {46, 52, 64, 65, 66, 67, 93, 97}) EXPECT_TRUE(bar->IsEnabled(id)) << id;
    EXPECT_TRUE(d.Frame().GetToolBar()->GetToolEnabled(46));
    d.Frame().lines.Add(new CadLine(RedBlueLine({0, 0, 0}, {1, 0, 0})));
    Select(d.Frame(), kSelLine, 0);
    kvtest::Script().popupChoices = {64};
    wxCommandEvent popup(wxEVT_MENU, menus::kNormalsPopupId);
    d.Frame().ProcessWindowEvent(popup);
    ASSERT_EQ(kvtest::Script().popups.size(), 1u);
    for (const auto& entry : kvtest::Script().popups[0]) EXPECT_NE(menus::ActionOf(entry.id), nullptr) << entry.label;
    EXPECT_EQ(d.LastLine(), "---Flip---");
    EXPECT_TRUE(Same(d.Frame().lines[0].p0, {1, 0, 0}));
    wxCommandEvent group(wxEVT_MENU, 97);
    d.Frame().ProcessWindowEvent(group);
    EXPECT_EQ(d.Frame().groups.GetCount(), 1u);
}

}  // namespace
