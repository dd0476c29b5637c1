// Revolve and extrude through the real main window: the surface group built
// from the selected lines and groups, the selection deleted, the prompts and
// answers of every step, the remembered values, the refused counts, and undo.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mainwin/my_app.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "../model/doc_dump.h"
#include "../model/test_support.h"

namespace {

using kvtest::AddGroup;
using kvtest::AddLine;
using kvtest::AddText;
using kvtest::AddTriangle;
using kvtest::DocumentText;
using kvtest::Secondary;

void ExpectYellowSnapLineAt(const CadGroup& g, double x, double y, double z) {
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPoint(g.snapLines[0].p0, x, y, z);
    ExpectPoint(g.snapLines[0].p1, x, y, z);
    ExpectPoint(g.snapLines[0].color1, 1, 1, 0);
    EXPECT_EQ(g.snapLines[0].isSnapLine, 1);
}

TEST(Revolve, TwoLinesAboutYInTwelveSegmentsCloseExactly) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {1, 1, 0});
    AddLine(f, {1, 1, 0}, {2, 1, 0});
    const std::string before = DocumentText(f, false);
    d.Word("revolve");
    EXPECT_EQ(d.LastLine(), "--Revolve--");
    EXPECT_EQ(d.Prompt(), "Revolve Angle<360.000>:");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    d.Word("");
    EXPECT_EQ(d.Prompt(), "Revolve Segments [Angle<360.000>/Basepoint/X/Y/Z]<Z>:<8.0>");
    d.Word("y");
    EXPECT_EQ(d.LastLine(), "Y");
    EXPECT_EQ(d.Prompt(), "Revolve Segments [Angle<360.000>/Basepoint/X/Y/Z]<Y>:<8.00>");
    d.Number(12);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(f.selection.GetCount(), 0u);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    const CadGroup& g = f.groups[0];
    EXPECT_EQ(g.id, 300);
    ASSERT_EQ(g.triangles.GetCount(), 48u);
    ExpectYellowSnapLineAt(g, 0, 0, 0);
    // The twelfth copy of each line is its first, bit for bit: the last quad
    // of a line ends on the edge its first quad starts from.
    for (size_t first : {0u, 24u}) {
        const CadTriangle& opening = g.triangles[first];
        const CadTriangle& closing = g.triangles[first + 23];
        EXPECT_TRUE(SameBits(closing.vertex1, opening.vertex0)) << first;
        EXPECT_TRUE(SameBits(closing.vertex0, opening.vertex1)) << first;
    }
    ExpectPoint(g.triangles[0].vertex0, 1, 0, 0);
    ExpectPoint(g.triangles[0].color0, 0.25, 0.5, 0.75);  // from the line's ends, not the current colour
    EXPECT_EQ(d.Engine().m_revolveSegments, 12);

    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
    // A second run shows the values of the first, the axis of the working
    // plane and the origin as base point.
    kvtest::Select(f, kSelLine, 0);
    d.Engine().m_basePoint.p = {4, 4, 4};
    d.Word("revolve");
    d.Word("MouseRButton");
    EXPECT_EQ(d.Prompt(), "Revolve Segments [Angle<360.000>/Basepoint/X/Y/Z]<Z>:<12.0>");
    ExpectPoint(d.Engine().m_basePoint.p, 0, 0, 0);
}

TEST(Revolve, AnglesBasePointAndTheAnswersOfEachStep) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    d.Word("revolve");
    d.Point(1, 1, 1);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Word("x");
    EXPECT_EQ(d.Tail(2), Secondary("x"));
    d.Number(90);
    EXPECT_EQ(d.Prompt(), "Revolve Segments [Angle<90.000>/Basepoint/X/Y/Z]<Z>:<8.0>");
    d.Word("A");
    EXPECT_EQ(d.Prompt(), "Revolve Angle<90.000>:");
    d.Word("");
    d.Point(1, 1, 1);
    EXPECT_EQ(d.Tail(3), (std::vector<wxString>{"--Error--(Only console data)", "setCmdData",
                                                 "**Secondary Command not found**"}));
    d.Word("b");
    EXPECT_EQ(d.LastLine(), "Base point");
    EXPECT_EQ(d.Prompt(), "Revolve (Base point):");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Number(2);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("");
    EXPECT_EQ(d.Tail(2), Secondary(""));
    d.Relative(1, 0, 0);  // from the origin, the first time
    ExpectPoint(d.Engine().m_basePoint.p, 1, 0, 0);
    EXPECT_EQ(d.Prompt(), "Revolve Segments [Angle<90.000>/Basepoint/X/Y/Z]<Z>:<8.0>");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    d.Word("b");
    d.Point(-1, 2, 5);
    // The band starts at the base point dropped onto the working plane.
    ExpectPoint(d.Engine().m_rubberBand.anchor, -1, 2, 0);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    d.Word("Z");
    d.Word("");
    // The line turned a quarter about the Z axis through (-1, 2, 5) in eight steps;
    // the triangle gave nothing and is gone with the line.
    ASSERT_EQ(f.groups.GetCount(), 1u);
    EXPECT_EQ(f.triangles.GetCount(), 0u);
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(f.groups[0].triangles.GetCount(), 16u);
    ExpectYellowSnapLineAt(f.groups[0], -1, 2, 5);

    // The right button cancels at the base point step, and only there.
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    const std::string kept = DocumentText(f);
    d.Word("revolve");
    d.RightButton();  // takes the angle
    d.Word("b");
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(DocumentText(f), kept);
}

// Counts the sweep cannot use are refused at the segments step with nothing
// built or deleted; a selection that would make too many triangles too.
TEST(Revolve, RefusesCountsAndSweepsItCannotBuild) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    CadGroup& many = f.groups.AGroup.AddNew();
    many.SetId(300);
    for (int i = 0; i < 300; ++i) many.AddLine(CadLine{{1, double(i), 0}, {}, {2, double(i), 0}, {}, 0, 1});
    kvtest::Select(f, kSelGroup, 0);
    const std::string before = DocumentText(f);
    d.Word("revolve");
    d.Word("");
    for (double count : {0.0, 0.5, -2.0, 3601.0, 1e300}) {
        d.Number(count);
        EXPECT_EQ(d.LastLine(), "Segments must be from 1 to 3600") << count;
    }
    EXPECT_EQ(d.Engine().m_revolveSegments, 8);
    d.Number(3600);  // 2 x 3600 x 301 triangles
    EXPECT_EQ(d.LastLine(), "Too many triangles, at most 2000000");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(DocumentText(f), before);
    d.Number(1.5);  // a count that is not whole sweeps in whole steps
    ASSERT_EQ(f.groups.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].triangles.GetCount(), 2u * 301);
    EXPECT_EQ(f.groups[0].id, 301);  // the swept group was deleted after its id was taken

    // An empty selection still makes a group: its base point and nothing else.
    d.Word("revolve");
    d.Word("");
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 2u);
    EXPECT_EQ(f.groups[1].triangles.GetCount(), 0u);
    ExpectYellowSnapLineAt(f.groups[1], 0, 0, 0);
}

TEST(Extrude, ClosedSquareMakesEightTrianglesWithTheBaseAtTheMinimumCorner) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    const Point3 c[4] = {{2, 3, 1}, {4, 3, 1}, {4, 5, 1}, {2, 5, 1}};
    for (int i = 0; i < 4; ++i) AddLine(f, c[i], c[(i + 1) % 4]);
    AddText(f, {0, 0, 0}, 0);
    const std::string before = DocumentText(f, false);
    d.Word("extrude");
    EXPECT_EQ(d.LastLine(), "Extrude");
    EXPECT_EQ(d.Prompt(), "Extrude [Height<1.000000>]");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    d.Number(3);  // a number is no answer at the option step
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Word("end");  // nor a snap word
    EXPECT_EQ(d.Tail(2), Secondary("end"));
    d.Word("h");
    EXPECT_EQ(d.LastLine(), "Height");
    EXPECT_EQ(d.Prompt(), "Extrude (Height):");
    d.Point(1, 1, 1);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Number(2);
    EXPECT_EQ(d.Prompt(), "Extrude [Height<2.000000>]");
    d.Word("'zoom");
    d.Word("");  // ends the zoom only
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Prompt(), "Extrude [Height<2.000000>]");
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(f.texts.GetCount(), 0u);  // selected, so deleted although it gave nothing
    EXPECT_EQ(f.selection.GetCount(), 0u);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    const CadGroup& g = f.groups[0];
    ASSERT_EQ(g.triangles.GetCount(), 8u);  // the walls, no caps
    for (size_t i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(g.triangles[i].Vertex(k).z == 1 || g.triangles[i].Vertex(k).z == 3);
    ExpectPoint(g.triangles[0].vertex2, 2, 3, 3);
    ExpectPoint(g.triangles[0].normal0, 0, -1, 0);  // facing out of the square
    ExpectPoint(g.triangles[2].vertex2, 4, 5, 3);   // the second line's diagonal runs the other way
    ExpectYellowSnapLineAt(g, 2, 3, 1);
    EXPECT_EQ(d.Engine().m_extrudeHeight, 2);

    d.Word("undo");
    EXPECT_EQ(DocumentText(f, false), before);
}

TEST(Extrude, GroupsPlanesAndSelectionsThatNameNothing) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddGroup(f, 300, {0, 0, 0}, "wheel");
    f.workPlane = kPlaneYZ;
    d.Word("extrude");
    d.Word("MouseRButton");
    // The group's line went up +X; the group itself is gone with its name link.
    ASSERT_EQ(f.groups.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].id, 301);
    ASSERT_EQ(f.groups[0].triangles.GetCount(), 2u);
    ExpectPoint(f.groups[0].triangles[0].vertex2, 1, 0, 0);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);

    // An empty selection builds nothing.
    d.Word("extrude");
    d.Word("");
    EXPECT_EQ(f.groups.GetCount(), 1u);

    // An entry left over from an earlier document names nothing; it is not
    // allowed to come to name the new group and have it deleted.
    AddLine(f, {0, 0, 0}, {0, 1, 0});
    f.selection.Add(new SelItem{kSelGroup, 1});
    d.Word("extrude");
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 2u);
    EXPECT_EQ(f.groups[1].triangles.GetCount(), 2u);
    EXPECT_EQ(f.lines.GetCount(), 0u);

    // Only a triangle selected: a group with no triangles, its base at the origin.
    AddTriangle(f, {5, 5, 5}, {6, 5, 5}, {5, 6, 5});
    d.Word("extrude");
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 3u);
    EXPECT_EQ(f.groups[2].triangles.GetCount(), 0u);
    ExpectYellowSnapLineAt(f.groups[2], 0, 0, 0);
    EXPECT_EQ(f.triangles.GetCount(), 0u);
}

// Seeded loose lines (a few with an end on the Y axis) selected, and a selected
// group of more; whatever the commands do inside, the document they leave keeps
// the very bits it had when these hashes were taken.
void AddSeededSelection(CadForm& f, unsigned seed) {
    std::mt19937 rng(seed);
    auto value = [&] { return static_cast<double>(static_cast<int>(rng() % 1601) - 800) / 200.0; };
    for (int i = 0; i < 9; ++i) {
        Point3 a{value(), value(), value()}, b{value(), value(), value()};
        if (i % 4 == 1) a.x = a.z = 0;
        AddLine(f, a, b);
    }
    CadGroup& g = kvtest::AddBareGroup(f, 300);
    for (int i = 0; i < 7; ++i) {
        CadLine l;
        l.p0 = {value(), value(), value()};
        l.p1 = {value(), value(), value()};
        l.color1 = {0.5, 0.25, value()};
        g.AddLine(l);
    }
    kvtest::Select(f, kSelGroup, 0);
}

TEST(SweepBits, CommandsGiveTheBitsTheyGave) {
    struct Case {
        std::vector<const char*> words;
        std::vector<double> numbers;  // after the words
        uint64_t hash;
    };
    const Case cases[] = {
        {{"revolve", "", "y"}, {7}, 0x69fc9fbee0719d5aull},
        {{"revolve"}, {137.5, 5}, 0x66dd26cce6cbadc5ull},
        {{"extrude", "h"}, {-1.25}, 0xf673e53310871114ull},
    };
    unsigned seed = 5;
    for (const Case& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        AddSeededSelection(f, seed++);
        for (const char* w : c.words) d.Word(w);
        for (double n : c.numbers) d.Number(n);
        if (d.Engine().m_commandActive) d.Word("");
        ASSERT_EQ(d.Engine().m_commandActive, 0);
        ASSERT_EQ(f.groups.GetCount(), 1u);
        EXPECT_GT(f.groups[0].triangles.GetCount(), 20u);
        const uint64_t h = docdump::Hash(docdump::Of(f.lines, f.triangles, f.texts, f.groups));
        EXPECT_EQ(h, c.hash) << c.words[0] << ": 0x" << std::hex << h;
    }
}

// Array, Revolve and Extrude on the Draw menu, Slice on Modify, and their tools
// are enabled and start their commands; the texts come from the catalogue.
TEST(SweepItems, AreEnabledStartTheirCommandsAndSpeakSpanish) {
    {
        kvtest::Driver d;
        wxMenuBar* bar = d.Frame().GetMenuBar();
        for (int id : {26, 27, 28, 54}) {
            EXPECT_TRUE(bar->IsEnabled(id)) << id;
            EXPECT_TRUE(d.Frame().GetToolBar()->GetToolEnabled(id)) << id;
        }
        const std::pair<int, const char*> starts[] = {
            {26, "--Array--"}, {27, "--Revolve--"}, {28, "Extrude"}, {54, "--Slice--"}};
        for (const auto& [id, banner] : starts) {
            d.Menu(id);
            EXPECT_EQ(d.LastLine(), banner) << id;
            d.Word("**Cancel**");
            EXPECT_EQ(d.Engine().m_commandActive, 0) << id;
        }
    }
    wxLocale locale;
    MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
    kvtest::Driver d;
    AddLine(d.Frame(), {0, 0, 0}, {1, 0, 0});
    d.Word("slice");
    EXPECT_EQ(d.LastLine(), "--Cortar--");
    for (int i = 0; i < 3; ++i) d.Point(i, i, i);
    EXPECT_EQ(d.LastLine(), "Los tres puntos no definen un plano");
    d.Word("revolve");
    EXPECT_EQ(d.Prompt(), wxString::FromUTF8("Ángulo de revolución<360.000>:"));
    d.Word("");
    d.Number(0);
    EXPECT_EQ(d.LastLine(), "Los segmentos deben ir de 1 a 3600");
}

}  // namespace
