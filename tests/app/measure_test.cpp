// The inquiry commands and the origin offset through the real main window:
// dist, area and dlen report and place what they measure, oriset moves the
// document against a new origin that saved files keep.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <clocale>
#include <string>

#include "engine/checked_format.h"
#include "mainwin/app_host.h"
#include "mainwin/my_app.h"
#include "../model/doc_dump.h"
#include "model/document_shift.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "../model/test_support.h"

using kvtest::Script;
using kvtest::TempDir;

namespace {

CadLine MakeLine(Point3 a, Point3 b) {
    CadLine l;
    l.SetP0(a);
    l.SetP1(b);
    return l;
}

// A group whose lines run around the given corners, closing the ring.
CadGroup& AddRingGroup(CadForm& f, std::initializer_list<Point3> corners) {
    CadGroup& g = f.groups.AGroup.AddNew();
    g.SetId(300);
    const std::vector<Point3> c(corners);
    for (size_t i = 0; i < c.size(); ++i) g.AddLine(MakeLine(c[i], c[(i + 1) % c.size()]));
    return g;
}

// The model host of the running program, so texts find the stroke font of the
// configured program path.
struct AppHostInForce {
    AppModelHost host;
    AppHostInForce() { SetModelHost(&host); }
    ~AppHostInForce() { SetModelHost(nullptr); }
};

// ---- the frame's formatting of several numbers ----

TEST(CommandFrame, FormatsSeveralNumbersAndRefusesATranslationThatDiffers) {
    const char* three = "dx= %lf, dy= %lf, dz= %lf";
    const struct {
        const char* translated;
        const char* expected;
    } cases[] = {
        {"dx= %lf, dy= %lf, dz= %lf", "dx= 1.500000, dy= -2.000000, dz= 0.000000"},
        {"(%0.1f|%0.2f|%.0f) 100%%", "(1.5|-2.00|0) 100%"},
        {"%lf %lf %d", "dx= 1.500000, dy= -2.000000, dz= 0.000000"},       // another kind
        {"%lf %lf", "dx= 1.500000, dy= -2.000000, dz= 0.000000"},          // one missing
        {"%lf %lf %lf %lf", "dx= 1.500000, dy= -2.000000, dz= 0.000000"},  // one too many
        {"%lf %s %lf", "dx= 1.500000, dy= -2.000000, dz= 0.000000"},       // a string
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumbers(c.translated, three, {1.5, -2, 0}), c.expected) << c.translated;
    // A count of values that the format does not take leaves it unformatted.
    EXPECT_EQ(FormatNumbers("%lf", "%lf", {1, 2}), "%lf");
}

// ---- dist ----

TEST(Distance, ReportsOnceAndReturnsToTheCommandPrompt) {
    kvtest::Driver d;
    d.Frame().originOffset = {7, -3, 1};  // both points lose the same offset
    const int undoCount = d.Engine().m_undoCount;
    d.Word("dist");
    EXPECT_EQ(d.LastLine(), "--Distance--");
    EXPECT_EQ(d.Prompt(), "Distance pickpoint 1:");
    EXPECT_EQ(d.Frame().mouseMode, kMousePoint);
    d.Word("u");  // no Undo at the first point
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"u", "**Secondary Command not found**"}));
    d.Number(2);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Point(0, 0, 0);
    EXPECT_EQ(d.Prompt(), "Distance pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    d.Word("U");
    EXPECT_EQ(d.LastLine(), "U");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    EXPECT_EQ(d.Prompt(), "Distance pickpoint 1:");
    d.Point(0, 0, 0);
    d.Point(3, 4, 0);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Distance= 5.000000", "dx= 3.000000, dy= 4.000000, dz= 0.000000"}));
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    EXPECT_EQ(d.Engine().m_undoCount, undoCount);  // no snapshot

    // Enter repeats it; a relative second point is the vector itself.
    d.Word("");
    EXPECT_EQ(d.LastLine(), "--Distance--");
    d.Relative(1, 1, 1);
    d.Relative(0, -2, 0);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Distance= 2.000000", "dx= 0.000000, dy= -2.000000, dz= 0.000000"}));

    // Typed on the input line, in the user's coordinates.
    d.Type("dist 7,-3,1 10,1,1 ");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Distance= 5.000000", "dx= 3.000000, dy= 4.000000, dz= 0.000000"}));
}

TEST(Distance, EnterAndTheRightButtonCancelAtEitherPrompt) {
    kvtest::Driver d;
    d.Word("di");
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    d.Word("di");
    d.Point(1, 1, 1);
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    d.Word("di");
    d.Word("'z");  // a transparent zoom inside: Enter ends only the zoom
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Prompt(), "Distance pickpoint 1:");
}

// ---- area ----

TEST(Area, MeasuresTheSelectedGroupOrThePickedOne) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddRingGroup(f, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});  // clockwise
    f.lines.AddNew() = MakeLine({0, 0, 0}, {1, 0, 0});
    f.selection.AddNew() = {kSelGroup, 0};
    const int undoCount = d.Engine().m_undoCount;
    d.Word("area");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--Area--",
                                                 "Area = 1.000000 , Perimeter = 4.000000 ,Triangles area = 0.000000"}));
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.selection.GetCount(), 1u);
    EXPECT_EQ(d.Engine().m_undoCount, undoCount);
    // The chain was turned to run counter-clockwise.
    ExpectPoint(f.groups[0].lines[1].p0, 0, 0, 0);
    ExpectPoint(f.groups[0].lines[1].p1, 1, 0, 0);

    // With two entities selected, the selection empties and a click decides.
    f.selection.AddNew() = {kSelLine, 0};
    d.Word("area");
    EXPECT_EQ(f.selection.GetCount(), 0u);
    EXPECT_EQ(d.Prompt(), "Select Group with polygon:");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    d.Point(1, 1, 0);
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    d.Pick(kSelGroup, 0, 0);  // a click that deselected the group measures it too
    EXPECT_EQ(d.LastLine(), "Area = 1.000000 , Perimeter = 4.000000 ,Triangles area = 0.000000");
    EXPECT_EQ(d.Engine().m_commandActive, 0);

    d.Word("area");
    d.Pick(kSelLine, 0, 1);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"No Group Selected", "**Cancel**"}));
    d.Word("area");
    d.Pick(kSelGroup, 5, 1);  // names no group
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"No Group Selected", "**Cancel**"}));
    d.Word("area");
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
}

TEST(Area, OpenChainsAndTriangleOnlyGroups) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    CadGroup& broken = f.groups.AGroup.AddNew();
    broken.AddLine(MakeLine({0, 0, 0}, {1, 0, 0}));
    broken.AddLine(MakeLine({5, 5, 0}, {6, 5, 0}));
    broken.AddTriangle(Tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0}));
    CadGroup& solid = f.groups.AGroup.AddNew();
    solid.AddTriangle(Tri({0, 0, 0}, {4, 0, 0}, {0, 1, 0}));
    d.Word("area");
    d.Pick(kSelGroup, 0, 1);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Error, in polygon formation, check if It is closed",
                                                 "Triangles area = 2.000000"}));
    d.Word("area");
    d.Pick(kSelGroup, 1, 1);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--Area--", "Triangles area = 2.000000"}));
}

// ---- dlen ----

TEST(DimLength, PlacesTheLengthAsATextInTheFontOfTheProgram) {
    AppHostInForce host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.lines.AddNew() = MakeLine({0, 0, 0}, {0, 0, 2});
    f.selection.AddNew() = {kSelLine, 0};
    f.currentColor = {1, 0, 0};
    d.Word("dlen");
    EXPECT_EQ(d.LastLine(), "dlen");
    EXPECT_EQ(d.Prompt(), "Specify point:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Point(5, 6, 0);
    EXPECT_EQ(d.Prompt(), "Height<1.000000>:");
    d.Word("");
    ASSERT_EQ(f.texts.GetCount(), 1u);
    const CadText& t = f.texts[0];
    EXPECT_EQ(t.text, u"2.000000");
    EXPECT_EQ(t.fontName, "stdtext");
    EXPECT_EQ(t.height, 1);
    EXPECT_EQ(t.justification, 1);
    EXPECT_EQ(t.plane, kPlaneXY);
    EXPECT_EQ(t.angle, 0);
    ExpectPoint(t.baseLine.p0, 5, 6, 0);
    EXPECT_TRUE(Same(t.baseLine.color0, {1, 0, 0}));
    EXPECT_GT(t.strokes.GetCount(), 0u);  // laid out
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(f.selection.GetCount(), 0u);
    EXPECT_EQ(f.lines[0].state, kStateNormal);
    EXPECT_EQ(d.Prompt(), "Command:");
    d.Word("undo");
    EXPECT_EQ(f.texts.GetCount(), 0u);
}

TEST(DimLength, HeightsFromNumbersAndPointsAndTheWaysOut) {
    AppHostInForce host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.lines.AddNew() = MakeLine({0, 0, 0}, {12.5, 0, 0});
    f.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});

    // Nothing selected: a click chooses the line.
    d.Word("dlen");
    EXPECT_EQ(d.Prompt(), "Select Line:");
    d.Word("");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"", "**Secondary Command not found**"}));
    d.Pick(kSelLine, 0, 0);  // a deselecting click is ignored
    EXPECT_EQ(d.Engine().m_step, 1);
    d.Pick(kSelLine, 0, 1);
    EXPECT_EQ(d.Prompt(), "Specify point:");
    d.Point(0, 0, 0);
    d.Number(0);  // 0 means 1
    ASSERT_EQ(f.texts.GetCount(), 1u);
    EXPECT_EQ(f.texts[0].text, u"12.500000");
    EXPECT_EQ(f.texts[0].height, 1);
    EXPECT_EQ(d.Engine().m_textHeight, 1);

    // Two height points: their distance; the same point twice: 1.
    const struct {
        Point3 a, b;
        bool relative;
        double height;
    } cases[] = {{{0, 0, 0}, {0, 3, 4}, false, 5}, {{1, 1, 1}, {1, 1, 1}, false, 1}, {{0, 0, 0}, {2, 0, 0}, true, 2}};
    for (const auto& c : cases) {
        f.selection.Empty();
        f.selection.AddNew() = {kSelLine, 0};
        d.Word("dlen");
        d.Point(1, 1, 0);
        d.Point(c.a.x, c.a.y, c.a.z);
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
        EXPECT_EQ(d.Prompt(), d.Engine().FormatTr("Height<%lf>:", d.Engine().m_textHeight));
        if (c.relative) d.Relative(c.b.x, c.b.y, c.b.z);  // from the base point (0, 0, 0)
        else d.Point(c.b.x, c.b.y, c.b.z);
        EXPECT_EQ(f.texts.Last().height, c.height);
        EXPECT_EQ(d.Engine().m_textHeight, c.height);
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    }

    // Enter at the point prompt or at the second height point: no text, the
    // line stays selected.
    const size_t texts = f.texts.GetCount();
    f.selection.AddNew() = {kSelLine, 0};
    d.Word("dlen");
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    d.Word("dlen");
    d.Point(0, 0, 0);
    d.Point(0, 0, 0);
    d.Word("");
    EXPECT_EQ(f.texts.GetCount(), texts);
    EXPECT_EQ(f.selection.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].state, kStateSelected);
    d.RightButton();  // idle: nothing to cancel
    d.Word("dlen");
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Cancel**");

    // A click on another kind ends it.
    f.selection.Empty();
    d.Word("dlen");
    d.Pick(kSelTriangle, 0, 1);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"No line selected", "**Cancel**"}));
}

// ---- oriset ----

TEST(OriginOffset, MovesTheDocumentAgainstTheNewOriginAndKeepsWhatTheUserSees) {
    AppHostInForce host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.lines.AddNew() = MakeLine({11, 2, 0}, {13, 4, 0});
    f.triangles.AddNew() = Tri({10, 0, 0}, {11, 0, 0}, {10, 1, 0});
    CadText& text = f.texts.AddNew();
    text.SetAttributes({12, 1, 0}, 5, 0, kPlaneXY, 30, 2, {1, 1, 0});
    text.SetFontName("stdtext");
    text.Layout(u"Ab");
    const Point3 stroke = text.strokes[0].p0;
    CadGroup& g = AddRingGroup(f, {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}});
    g.UpdateBasePoint();
    f.selection.AddNew() = {kSelLine, 0};
    f.lines[0].state = kStateSelected;
    const int undoCount = d.Engine().m_undoCount;

    d.Word("oriset");
    EXPECT_EQ(d.LastLine(), "--Origin Offset--");
    EXPECT_EQ(d.Prompt(), "<Current offset 0.000000,0.000000,0.000000> pickpoint:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Number(4);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Pick(kSelLine, 0, 1);  // ignored
    d.Word("zz");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"zz", "**Secondary Command not found**"}));
    d.Word("end");  // a snap word
    EXPECT_EQ(d.Engine().m_step, 1);
    d.Point(10, 0, 0);
    EXPECT_TRUE(Same(f.originOffset, {10, 0, 0}));
    ExpectPoint(f.lines[0].p0, 1, 2, 0);
    ExpectPoint(f.lines[0].p1, 3, 4, 0);
    ExpectPoint(f.triangles[0].vertex0, 0, 0, 0);
    ExpectPoint(f.texts[0].baseLine.p0, 2, 1, 0);
    EXPECT_EQ(f.texts[0].text, u"Ab");
    EXPECT_EQ(f.texts[0].height, 2);
    EXPECT_EQ(f.texts[0].justification, 5);
    ExpectPointUlps(f.texts[0].strokes[0].p0, stroke.x - 10, stroke.y, stroke.z);
    ExpectPoint(f.groups[0].lines[0].p0, 0, 0, 0);
    ExpectPoint(f.groups[0].snapLines[0].p0, 0, 0, 0);
    // Back to idle by itself: selection and states are left alone, no snapshot.
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_step, 0);
    EXPECT_EQ(d.Engine().m_dataWord, "BlankCommand");
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    EXPECT_EQ(f.selection.GetCount(), 1u);
    EXPECT_EQ(d.Engine().m_undoCount, undoCount);

    // The next prompt shows the offset; typing it again changes nothing.
    d.Word("oriset");
    EXPECT_EQ(d.Prompt(), "<Current offset 10.000000,0.000000,0.000000> pickpoint:");
    d.Point(10, 0, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_TRUE(Same(f.originOffset, {10, 0, 0}));
    ExpectPoint(f.lines[0].p0, 1, 2, 0);
    d.Word("oriset");
    d.Point(20, 0, 0);
    EXPECT_TRUE(Same(f.originOffset, {20, 0, 0}));
    ExpectPoint(f.lines[0].p0, -9, 2, 0);
    d.Word("oriset");
    d.Relative(0, 0, 0);
    EXPECT_TRUE(Same(f.originOffset, {20, 0, 0}));
    d.Word("oriset");
    d.Relative(5, 0, -1);
    EXPECT_TRUE(Same(f.originOffset, {25, 0, -1}));
    ExpectPoint(f.lines[0].p0, -14, 2, 1);
    ExpectPoint(f.groups[0].lines[0].p0, -15, 0, 1);
    // A typed point is where the user sees it: a line from the shown (11, 2, 0).
    d.Word("line");
    d.Point(11, 2, 0);
    d.Point(12, 2, 0);
    d.Word("");
    ExpectPoint(f.lines[1].p0, -14, 2, 1);
    d.Word("oriset");
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_TRUE(Same(f.originOffset, {25, 0, -1}));

    // Texts whose font is missing are moved and the missing font is named
    // once, not once per text.
    for (int i = 0; i < 3; ++i) {
        CadText& lost = f.texts.AddNew();
        lost.SetAttributes({0, 0, 0}, 1, 0, kPlaneXY, 0, 1, {1, 1, 1});
        lost.SetFontName("no-such-font");
    }
    Script().shown.clear();
    Script().messageAnswers = {wxOK};
    d.Word("oriset");
    d.Relative(1, 0, 0);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "Font no-such-font is missing; its texts are drawn with the default font");
    ExpectPoint(f.texts.Last().baseLine.p0, -1, 0, 0);
}

// The undo ring moves with the document, so an undo after a new origin brings
// back geometry where the user saw it.
TEST(OriginOffset, UndoAfterANewOriginKeepsTheShownCoordinates) {
    AppHostInForce host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    d.Word("line");
    d.Point(1, 1, 0);
    d.Point(2, 1, 0);
    d.Word("");
    d.Word("line");
    d.Point(5, 5, 0);
    d.Point(6, 5, 0);
    d.Word("");
    d.Word("oriset");
    d.Point(1, 0, 0);
    d.Word("undo");
    ASSERT_EQ(f.lines.GetCount(), 1u);
    ExpectPoint(f.lines[0].p0, 0, 1, 0);  // shown at (1, 1, 0) as before
    EXPECT_TRUE(Same(f.originOffset, {1, 0, 0}));
}

// Every coordinate in a file is the one the user sees; opening it subtracts
// the stored offset again, so the points are where they were.
TEST(OriginOffset, SavedFilesKeepTheOffsetAndThePoints) {
    AppHostInForce host;
    for (const bool binary : {true, false}) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        TempDir dir;
        f.lines.AddNew() = MakeLine({1, 2, 3}, {4, 5, 6});
        AddRingGroup(f, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        d.Word("oriset");
        d.Point(10, 20, 0);
        Script().paths.push_back(dir.File("m"));
        if (binary) f.OnSaveAs(*f.nullEvent);
        else f.OnExportNative(*f.nullEvent);
        f.originOffset = {};
        Script().messageAnswers.push_back(wxNO);
        f.OnNew(*f.nullEvent);
        Script().paths.push_back(dir.File("m.kvr"));
        f.OnOpen(*f.nullEvent);
        EXPECT_TRUE(Same(f.originOffset, {10, 20, 0})) << binary;
        ASSERT_EQ(f.lines.GetCount(), 1u) << binary;
        ExpectPoint(f.lines[0].p0, -9, -18, 3);
        ExpectPoint(f.lines[0].p1, -6, -15, 6);
        ASSERT_EQ(f.groups.GetCount(), 1u);
        ExpectPoint(f.groups[0].lines[1].p1, -9, -19, 0);
    }
}

TEST(DocumentShift, AStoredCopyMovesItsLaidOutTextsWithoutALayout) {
    AppHostInForce host;
    Script().shown.clear();
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    CadText& t = texts.AddNew();
    t.SetAttributes({1, 1, 0}, 1, 0, kPlaneXY, 0, 1, {1, 1, 1});
    t.SetFontName("no-such-font");  // a layout would fail and show a box
    t.strokes.AddNew() = MakeLine({1, 1, 0}, {2, 2, 0});
    t.gripPoint = {1, 1, 0};
    CadGroup& g = groups.AGroup.AddNew();
    g.AddSnapLine(MakeLine({3, 3, 3}, {3, 3, 3}));
    g.AddText(t);
    TranslateDocumentCopy(lines, triangles, texts, groups, {-1, 0, 2});
    ExpectPoint(texts[0].strokes[0].p1, 1, 2, 2);
    ExpectPoint(texts[0].gripPoint, 0, 1, 2);
    ExpectPoint(groups[0].texts[0].strokes[0].p0, 0, 1, 2);
    ExpectPoint(groups[0].snapLines[0].p0, 2, 3, 5);
    EXPECT_TRUE(Script().shown.empty());
}

// A new origin after ten commands keeps the undo ring sharing the document's
// records: moving each snapshot on its own once copied every chunk ten times.
TEST(OriginOffset, KeepsTheUndoRingSharingTheDocument) {
    AppHostInForce host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 3000; ++i) f.triangles.AddNew() = Tri({i * 1.0, 0, 0}, {i + 1.0, 0, 0}, {i * 1.0, 1, 0});
    CadGroup& g = AddRingGroup(f, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    for (int i = 0; i < 2000; ++i) g.AddTriangle(Tri({0, i * 1.0, 1}, {1, i * 1.0, 1}, {0, i + 1.0, 1}));
    for (int k = 0; k < 10; ++k) {
        d.Word("line");
        d.Point(k, 5, 0);
        d.Point(k, 6, 0);
        d.Word("");
    }
    d.Word("oriset");
    d.Relative(1, 0, 0);
    const CadForm& shown = f;  // reads that copy nothing
    ExpectPoint(shown.triangles[0].vertex0, -1, 0, 0);
    const cmds& e = d.Engine();
    ASSERT_EQ(e.m_undoCount, 10);
    for (const UndoSnapshot& slot : e.m_undoRing) {
        ExpectPoint(slot.triangles[0].vertex0, -1, 0, 0);
        EXPECT_EQ(slot.triangles.SharedChunkCount(), slot.triangles.ChunkCount());
        ASSERT_EQ(slot.groups.GetCount(), 1u);
        const CadTriangleArray& inGroup = slot.groups[0].triangles;
        EXPECT_EQ(inGroup.SharedChunkCount(), inGroup.ChunkCount());
    }
    EXPECT_EQ(f.triangles.SharedChunkCount(), f.triangles.ChunkCount());
    // Undo brings back the lines as the user saw them, over the shared records.
    d.Word("undo");
    ASSERT_EQ(f.lines.GetCount(), 9u);
    ExpectPoint(f.lines[8].p0, 7, 5, 0);
}

// Moving a document with copies of it (a ring of snapshots that share some of
// its chunks and some of each other's) gives each exactly what moving it on
// its own gives: the document laid out again, every copy with its strokes
// moved; but a text a copy holds as the document held it is the document's,
// laid out again, as the user saw it before an undo brings the copy back.
TEST(DocumentShift, ADocumentAndItsCopiesMoveAsEachAloneAndStayShared) {
    AppHostInForce host;
    docdump::Geometry doc;
    for (int i = 0; i < 200; ++i) doc.lines.AddNew() = MakeLine({i * 0.1, 0, 0}, {i * 0.1, 1, 0.3});
    for (int i = 0; i < 300; ++i) doc.triangles.AddNew() = Tri({i * 0.3, 0, 0}, {i + 1.0, 0.7, 0}, {i * 1.0, 1, 0});
    CadText& t = doc.texts.AddNew();
    t.SetAttributes({0.3, 1, 0}, 1, 0, kPlaneXY, 0, 1, {1, 1, 1});
    t.SetFontName("stdtext");
    t.Layout(u"Ab");
    for (int k = 0; k < 4; ++k) {
        CadGroup& g = doc.groups.AGroup.AddNew();
        g.SetId(300 + k);
        g.AddSnapLine(MakeLine({k * 1.0, 0, 0}, {k * 1.0, 0, 0}));
        for (int i = 0; i < 150; ++i) g.AddLine(MakeLine({k * 0.7, i * 0.1, 0}, {k * 0.7, i * 0.1, 2}));
        for (int i = 0; i < 90; ++i) g.AddTriangle(Tri({k * 1.0, i * 0.2, 1}, {k + 1.0, i * 0.2, 1}, {0, i * 0.3, 1}));
        g.AddText(t);
    }
    // Three snapshots between small edits, as the ring holds them.
    std::vector<docdump::Geometry> copies;
    for (int k = 0; k < 3; ++k) {
        copies.push_back(doc);
        doc.triangles[static_cast<size_t>(70 * k)].vertex1.z = k;
        doc.groups[static_cast<size_t>(k)].lines[3].p1.y = -k;
        doc.lines.AddNew() = MakeLine({0, 0, k * 1.0}, {1, 1, 1});
        doc.texts[0].angle = 10.0 * k;
    }
    // What each gives moved alone, from record-by-record copies.
    owning_array_detail::g_deepCopies = true;
    docdump::Geometry alone = doc;
    std::vector<docdump::Geometry> copiesAlone = copies;
    owning_array_detail::g_deepCopies = false;
    const Point3 by{-0.1, 2.5, -1.0 / 3};
    TranslateDocument(alone.lines, alone.triangles, alone.texts, alone.groups, by);
    for (docdump::Geometry& c : copiesAlone) TranslateDocumentCopy(c.lines, c.triangles, c.texts, c.groups, by);
    // The groups' texts were never edited: every copy holds them as the document does.
    for (docdump::Geometry& c : copiesAlone)
        for (size_t g = 0; g < c.groups.GetCount(); ++g) c.groups[g].texts = alone.groups[g].texts;

    // How many chunks of the loose lines and triangles are shared, for the
    // document and then each copy.
    const auto sharing = [&] {
        std::vector<size_t> n;
        for (const docdump::Geometry* g : {&doc, &copies[0], &copies[1], &copies[2]})
            n.insert(n.end(), {g->lines.SharedChunkCount(), g->triangles.SharedChunkCount()});
        return n;
    };
    const std::vector<size_t> sharedBefore = sharing();
    std::vector<DocumentCopy> ring;
    for (docdump::Geometry& c : copies) ring.push_back({&c.lines, &c.triangles, &c.texts, &c.groups});
    TranslateDocumentAndCopies(doc.lines, doc.triangles, doc.texts, doc.groups, ring, by);
    EXPECT_TRUE(doc.Dump() == alone.Dump());
    for (size_t k = 0; k < copies.size(); ++k) EXPECT_TRUE(copies[k].Dump() == copiesAlone[k].Dump()) << k;
    // What was shared still is. The document lays its texts out again, so its
    // group records are its own now, but their lines and triangles are shared
    // with the copies' records, all but the line the last edit changed.
    EXPECT_EQ(sharing(), sharedBefore);
    EXPECT_GT(copies[0].triangles.SharedChunkCount(), 5u);
    const CadGroupArray& groups = doc.groups;
    for (size_t g = 0; g < groups.GetCount(); ++g) {
        EXPECT_EQ(groups[g].triangles.SharedChunkCount(), groups[g].triangles.ChunkCount()) << g;
        EXPECT_EQ(groups[g].lines.SharedChunkCount() + (g == 2 ? 1 : 0), groups[g].lines.ChunkCount()) << g;
    }
    // A copy moved alone still moves every record it holds.
    docdump::Geometry single = copies[2];
    TranslateDocumentCopy(single.lines, single.triangles, single.texts, single.groups, {1, 0, 0});
    EXPECT_EQ(single.triangles[0].vertex0.x, copies[2].triangles[0].vertex0.x + 1);
}

// ---- menus and the Spanish catalogue ----

TEST(MeasureItems, AreEnabledAndTheDimItemRunsLineLength) {
    kvtest::Driver d;
    wxMenuBar* bar = d.Frame().GetMenuBar();
    for (int id : {23, 36, 37, 42, 49, 50, 51}) EXPECT_TRUE(bar->IsEnabled(id)) << id;
    EXPECT_TRUE(d.Frame().GetToolBar()->GetToolEnabled(36));
    wxCommandEvent command(wxEVT_MENU, 23);
    command.SetEventObject(&d.Frame());
    d.Frame().ProcessWindowEvent(command);
    EXPECT_EQ(d.LastLine(), "dlen");
    EXPECT_EQ(d.Prompt(), "Select Line:");
}

TEST(MeasureItems, SpanishMessagesKeepCLocaleNumbers) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
        std::setlocale(LC_NUMERIC, "es_ES.UTF-8");  // a decimal comma where available
        kvtest::Driver d;
        CadForm& f = d.Frame();
        d.Word("dist");
        d.Point(0, 0, 0);
        d.Point(1.5, 2, 0);
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Distancia= 2.500000", "dx= 1.500000, dy= 2.000000, dz= 0.000000"}));
        AddRingGroup(f, {{0, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {0, 1, 0}});
        f.selection.AddNew() = {kSelGroup, 0};
        d.Word("area");
        EXPECT_EQ(d.LastLine(),
                  wxString::FromUTF8("Área = 0.500000 , Perímetro = 3.000000 ,Área de triángulos = 0.000000"));
        d.Word("oriset");
        d.Point(0.5, 0, 0);
        d.Word("oriset");
        EXPECT_EQ(d.Prompt(), "<Desplazamiento actual 0.500000,0.000000,0.000000> punto:");
        d.Esc();
        d.Word("offset");  // the group is still selected
        EXPECT_EQ(d.Prompt(), "Seleccione la distancia de desfase <1.000000>:");
        std::setlocale(LC_NUMERIC, before.c_str());
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
