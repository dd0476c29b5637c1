// The texture-coordinate commands through the real main window: planar
// projection with its preview state, spherical coordinates, XYZ to UV, the
// wrap unfolding, and the grip point colour, texture and normal commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/pick_tex.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "../model/test_support.h"

namespace {

using kvtest::AddGroup;
using kvtest::AddLine;
using kvtest::AddText;
using kvtest::AddTriangle;
using kvtest::DocumentText;

using kvtest::Secondary;

using TexProject = kvtest::DocumentTest;

TEST_F(TexProject, EachPlaneGivesItsPairScaledLessTheOffsetAndTheScalesAreRemembered) {
    AddTriangle(f, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    AddLine(f, {1, 2, 3}, {4, 5, 6});
    AddGroup(f, 301, {3, 1, 2});
    const CadLine line = f.lines[0];

    d.Word("tex");
    EXPECT_EQ(d.LastLine(), "--Proyect Texture--");
    EXPECT_EQ(d.Prompt(), "Texture Proyect Plane [X/Y/Z]<Z>:");  // working plane XY
    EXPECT_EQ(d.Engine().m_texPreview, 0);
    EXPECT_EQ(f.mouseMode, kMouseSelect);
    d.Point(1, 1, 1);  // a point at the plane step is a word the step does not know
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Word("x");
    EXPECT_EQ(d.LastLine(), "x");
    EXPECT_EQ(d.Prompt(), "Texture Scale [Plane<X>/U<1.00>/V<1.00>]:");
    EXPECT_EQ(d.Engine().m_texPreview, 1);
    EXPECT_EQ(d.Engine().m_previewAxes, 0);
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Number(4);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("u");
    EXPECT_EQ(d.Prompt(), "Texture Scale U<1.00>:");
    d.Point(1, 1, 1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Number(2);
    EXPECT_EQ(d.Engine().m_previewScale[0], 2);
    d.Word("v");
    EXPECT_EQ(d.Prompt(), "Texture Scale V<1.00>:");
    d.RightButton();  // not a keep-the-scale answer at the V step
    EXPECT_EQ(d.Tail(2), Secondary("MouseRButton"));
    d.Number(0.5);
    EXPECT_EQ(d.Prompt(), "Texture Scale [Plane<X>/U<2.00>/V<0.50>]:");
    EXPECT_EQ(d.Engine().m_previewScale[1], 0.5);
    // The document is untouched until the offset arrives; its x is ignored on plane X.
    ExpectUv(f.triangles[0].uv1, 1, 0);
    d.Point(1, 2, 3);
    ExpectUv(f.triangles[0].uv0, 2 * 2 - 2, 0.5 * 3 - 3);
    ExpectUv(f.triangles[0].uv1, 2 * 5 - 2, 0.5 * 6 - 3);
    ExpectUv(f.triangles[0].uv2, 2 * 8 - 2, 0.5 * 9 - 3);
    // The group's triangle is read again after each run: a run's undo snapshot
    // shares the records, and the run's writes go to copies of them.
    const auto g = [this]() -> const CadTriangle& { return f.groups[0].triangles[0]; };  // (3,1,2), (4,1,2), (3,2,2)
    ExpectUv(g().uv0, 2 * 1 - 2, 0.5 * 2 - 3);
    ExpectUv(g().uv2, 2 * 2 - 2, 0.5 * 2 - 3);
    EXPECT_EQ(f.triangles[0].textureIndex, 2);
    EXPECT_EQ(f.lines[0].color0.x, line.color0.x);
    EXPECT_EQ(d.Engine().m_texPreview, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.selection.GetCount(), 3u);

    // Plane Y with a relative offset; the scales carried over from the last run.
    d.Word("tex");
    d.Word("y");
    EXPECT_EQ(d.Prompt(), "Texture Scale [Plane<Y>/U<2.00>/V<0.50>]:");
    d.Relative(1, 2, 3);
    ExpectUv(f.triangles[0].uv1, 2 * 4 - 1, 0.5 * 6 - 3);
    // Plane Z through the P detour, Enter for a zero offset.
    d.Word("tex");
    d.Word("x");
    d.Word("p");
    EXPECT_EQ(d.Prompt(), "Texture Proyect Plane [X/Y/Z]<X>:");
    EXPECT_EQ(d.Engine().m_texPreview, 1);
    d.Word("z");
    d.Enter();
    ExpectUv(f.triangles[0].uv2, 2 * 7, 0.5 * 8);
    ExpectUv(g().uv1, 2 * 4, 0.5 * 1);
    // Enter at both prompts keeps the working plane's axis (Z on XY).
    f.workPlane = kPlaneYZ;
    d.Word("tex");
    EXPECT_EQ(d.Prompt(), "Texture Proyect Plane [X/Y/Z]<X>:");
    d.Enter();
    d.Enter();
    ExpectUv(f.triangles[0].uv2, 2 * 8, 0.5 * 9);
}

TEST_F(TexProject, CancelAtTheOffsetStepChangesNothingAndEndsThePreview) {
    AddTriangle(f, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    const std::string before = DocumentText(f);
    d.Word("tex");
    d.Enter();
    EXPECT_EQ(d.Engine().m_texPreview, 1);
    d.Word("**Cancel**");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_texPreview, 0);
    EXPECT_EQ(DocumentText(f), before);
    // With nothing selected the offset ends the command silently.
    f.selection.Empty();
    const std::string unselected = DocumentText(f, false);
    d.Word("tex");
    d.Enter();
    const size_t lines = d.History().size();
    d.Enter();
    EXPECT_EQ(d.History().size(), lines);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(DocumentText(f, false), unselected);
}

using TexSpherify = kvtest::DocumentTest;

TEST_F(TexSpherify, NormalsGiveLongitudeAndLatitudeWithTheSeamSettledPerTriangle) {
    const struct {
        Point3 normal;
        double u, v;
    } cases[] = {
        {{1, 0, 0}, 0.25, 0.5}, {{-1, 0, 0}, 0.75, 0.5}, {{0, 0, 1}, 0.5, 1},
        {{0, 0, -1}, 0.5, 0},   {{0, -1, 0}, 0, 0.5},    {{0, 0, 0}, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        CadTriangle& t = f.triangles[AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 1, 0})];
        t.SetNormal0(c.normal);
        t.SetNormal1(c.normal);
        t.SetNormal2(c.normal);
    }
    d.Word("texsp");
    EXPECT_EQ(d.LastLine(), "--Texture Spherify--");
    EXPECT_EQ(d.Prompt(), "Texture Spherify [Scale<1.000000>]:");
    d.Enter();
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    for (size_t i = 0; i < std::size(cases); ++i)
        for (const Uv* uv : {&f.triangles[i].uv0, &f.triangles[i].uv1, &f.triangles[i].uv2}) {
            SCOPED_TRACE(i);
            ExpectUv(*uv, cases[i].u, cases[i].v, 1e-15);
        }

    // A number at the first prompt ends the run without a change.
    const std::string before = DocumentText(f);
    d.Word("sptex");
    d.Number(2);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(DocumentText(f), before);
    // Scale 2 doubles both values; a point at the scale step is refused, Enter there is unknown.
    d.Word("texsp");
    d.Word("s");
    EXPECT_EQ(d.Prompt(), "Scale <1.000000>:");
    d.Point(1, 1, 1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Enter();
    EXPECT_EQ(d.Tail(2), Secondary(""));
    d.Number(2);
    EXPECT_EQ(d.Prompt(), "Texture Spherify [Scale<2.000000>]:");
    d.Enter();
    ExpectUv(f.triangles[0].uv2, 0.5, 1, 1e-15);
    // The right button cancels.
    d.Word("texsp");
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
}

TEST_F(TexSpherify, XyzToUvCopiesOnePositionCoordinateIntoOneTextureCoordinate) {
    const size_t at = AddTriangle(f, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    AddGroup(f, 301, {3, 1, 2});
    d.Word("texyz");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"texyz", "--Texture XYZ to UV--"}));
    EXPECT_EQ(d.Prompt(), "Texture [X/Y/Z/U/V]<X->U>:");
    const size_t lines = d.History().size();
    d.Word("z");  // no echo
    EXPECT_EQ(d.History().size(), lines);
    d.Word("v");
    EXPECT_EQ(d.LastLine(), "v");
    EXPECT_EQ(d.Prompt(), "Texture [X/Y/Z/U/V]<Z->V>:");
    d.Number(3);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Enter();
    const CadTriangle& t = f.triangles[at];  // taken after the run's snapshot
    ExpectUv(t.uv0, 0, 3);
    ExpectUv(t.uv1, 1, 6);
    ExpectUv(t.uv2, 0, 9);
    ExpectUv(f.groups[0].triangles[0].uv1, 1, 2);
    // The run took an undo snapshot first.
    d.Word("undo");
    ExpectUv(f.triangles[0].uv2, 0, 1);
    ExpectUv(f.groups[0].triangles[0].uv1, 1, 0);
    // The letters stay for the next run.
    d.Word("texyz");
    EXPECT_EQ(d.Prompt(), "Texture [X/Y/Z/U/V]<Z->V>:");
    EXPECT_EQ(d.Engine().m_texyzAxis, 2);
    EXPECT_EQ(d.Engine().m_texyzTarget, 1);
    d.Word("**Cancel**");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
}

using WrapTextureCommand = kvtest::DocumentTest;

bool Finite(const Uv& uv) { return std::isfinite(uv.u) && std::isfinite(uv.v); }

TEST_F(WrapTextureCommand, PickedTriangleSeedsTheUnfoldingAndSharedCornersAgree) {
    AddLine(f, {0, 0, 0}, {1, 0, 0}, false);
    AddTriangle(f, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, false);
    d.Word("wraptex");
    EXPECT_EQ(d.LastLine(), "--wraptex--");
    EXPECT_EQ(d.Prompt(), "Warp texture [Scale<1.000000>/Rotation<0.000000>] select triangle:");
    // A pick of another kind unfolds nothing; the history says why and the
    // command waits for a triangle.
    d.Pick(kSelLine, 0, 1);
    EXPECT_EQ(d.LastLine(), "A line was picked: wraptex unfolds triangles; pick a triangle outside groups");
    AddText(f, {5, 5, 0}, 0, false);
    d.Pick(kSelText, 0, 1);
    EXPECT_EQ(d.LastLine(), "A text was picked: wraptex unfolds triangles; pick a triangle outside groups");
    AddGroup(f, 300, {9, 9, 0}, nullptr, false);
    d.Pick(kSelGroup, 0, 1);
    EXPECT_EQ(d.LastLine(),
              "A group was picked: wraptex unfolds only triangles outside groups (explode the group first)");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Prompt(), "Warp texture [Scale<1.000000>/Rotation<0.000000>] select triangle:");
    d.Number(1);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    d.Pick(kSelTriangle, 0, 1);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ExpectUv(f.triangles[0].uv0, 0, 0);
    ExpectUv(f.triangles[0].uv1, 1, 0);
    ExpectUv(f.triangles[0].uv2, 0, 0.5);

    d.Word("wp");
    d.Word("r");
    EXPECT_EQ(d.Prompt(), "Rotation <0.000000>:");
    d.Point(1, 1, 1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Number(90);
    EXPECT_EQ(d.Prompt(), "Warp texture [Scale<1.000000>/Rotation<90.000000>] select triangle:");
    d.Pick(kSelTriangle, 0, 0);  // a click that deselects starts it too
    ExpectUv(f.triangles[0].uv1, 0, 1, 1e-15);
    ExpectUv(f.triangles[0].uv2, -0.5, 0, 1e-15);

    // Enter at the scale prompt cancels the whole command, the scale kept.
    d.Word("wraptex");
    d.Word("s");
    d.Enter();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_wrapScale, 1);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

TEST_F(WrapTextureCommand, AStripUnfoldsFlatAndScaleZeroOrADegenerateSeedWritesNoNan) {
    // A strip of ten triangles along x, wound alike, and a sliver whose two
    // equal corners sit on the strip's end, so its known edge has no length.
    const int n = 10;
    for (int i = 0; i < n; ++i) {
        const double x = i / 2;
        if (i % 2 == 0) AddTriangle(f, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, false);
        else AddTriangle(f, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}, false);
    }
    AddTriangle(f, {5, 0, 0}, {5, 0, 0}, {6, 0, 0}, false);
    d.Word("wraptex");
    d.Word("s");
    d.Number(2);
    d.Pick(kSelTriangle, 0, 1);
    for (size_t i = 0; i < f.triangles.GetCount(); ++i) {
        const CadTriangle& t = f.triangles[i];
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(Finite(t.UvAt(k))) << i;
            // Flat strip, seed along +U: every corner sits at twice its position.
            if (i < static_cast<size_t>(n)) ExpectUv(t.UvAt(k), 2 * t.Vertex(k).x, 2 * t.Vertex(k).y, 1e-12);
        }
    }
    // Scale 0 collapses everything onto the origin, finitely.
    d.Word("wraptex");
    d.Word("s");
    d.Number(0);
    d.Pick(kSelTriangle, 3, 1);
    for (size_t i = 0; i < f.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) ExpectUv(f.triangles[i].UvAt(k), 0, 0);
    // A seed whose first edge has no length is refused; the command waits.
    AddTriangle(f, {7, 0, 0}, {7, 0, 0}, {8, 1, 0}, false);
    const std::string before = DocumentText(f);
    d.Word("wraptex");
    d.Word("s");
    d.Number(1);
    d.Pick(kSelTriangle, static_cast<int>(f.triangles.GetCount() - 1), 1);
    EXPECT_EQ(d.LastLine(), "**Error** the triangle cannot be unfolded");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(DocumentText(f), before);
}

// ---- grip point attributes ----

// The grip at (1, 0, 0): a selected line from it, triangles A (corner 0 on
// it) and B (corner 1 on it), C one bit off it, and a selected group at it.
struct GripPoint : kvtest::DocumentTest {
    const double offBit = std::nextafter(1.0, 2.0);
    void SetUp() override {
        AddLine(f, {1, 0, 0}, {2, 0, 0});
        AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0});
        AddTriangle(f, {3, 0, 0}, {1, 0, 0}, {2, 1, 0});
        AddTriangle(f, {offBit, 0, 0}, {2, 0, 0}, {1, 1, 0});
        AddGroup(f, 301, {1, 0, 0});
        d.Grip(1, 0, 0);
    }
    const CadTriangle& T(size_t i) { return f.triangles[i]; }
    const CadGroup& G() { return f.groups[0]; }
};

TEST_F(GripPoint, ColourGoesToTheLineEndsAndCornersOnTheGripOnly) {
    kvtest::Script().colours.push_back(wxColour(255, 0, 0));
    d.Word("grippointcolor");
    EXPECT_EQ(d.LastLine(), "--Point-Color--");
    EXPECT_EQ(d.Engine().m_prompt, "Point Color:");
    ASSERT_EQ(kvtest::Script().colourPresets.size(), 1u);
    EXPECT_EQ(kvtest::Script().colourPresets[0], wxColour(127, 127, 255));
    EXPECT_EQ(d.Engine().m_basePoint.flag, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ExpectPoint(f.lines[0].color0, 1, 0, 0);
    ExpectPoint(f.lines[0].color1, 1, 0, 0.5);  // as built
    ExpectPoint(T(0).color0, 1, 0, 0);
    ExpectPoint(T(0).color1, 0, 1, 0);
    ExpectPoint(T(1).color1, 1, 0, 0);
    ExpectPoint(T(1).color0, 1, 0, 0);  // its own colour, as built
    ExpectPoint(T(1).color2, 0, 0, 1);
    ExpectPoint(T(2).color0, 1, 0, 0);  // one bit off: as built (red)
    ExpectPoint(G().lines[0].color0, 1, 0, 0);
    ExpectPoint(G().lines[0].color1, 1, 1, 1);
    ExpectPoint(G().triangles[0].color0, 1, 0, 0);
    ExpectPoint(f.currentColor, 0.5, 0.5, 1.0);

    // Blue this time, to tell the corner one bit off apart; then a cancelled dialog.
    d.Grip(offBit, 0, 0);
    kvtest::Script().colours.push_back(wxColour(0, 0, 255));
    d.Word("grippointcolor");
    ExpectPoint(T(2).color0, 0, 0, 1);
    ExpectPoint(T(0).color0, 1, 0, 0);
    const std::string before = DocumentText(f);
    kvtest::Script().colours.push_back(wxColour());
    d.Word("grippointcolor");
    EXPECT_EQ(d.LastLine(), "--Point-Color--");
    EXPECT_EQ(DocumentText(f), before);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

TEST_F(GripPoint, NormalTakesATypedVectorNormalisedAndRefusesZero) {
    d.Word("grippointnormal");
    EXPECT_EQ(d.LastLine(), "--Point-Normal--");
    EXPECT_EQ(d.Prompt(), "Point Normal:");
    d.Number(3);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Relative(0, 0, 1);
    EXPECT_EQ(d.Tail(2), Secondary("setCmdData"));
    const std::string before = DocumentText(f);
    d.Point(0, 0, 0);
    EXPECT_EQ(d.LastLine(), "Data reject");
    EXPECT_EQ(d.Prompt(), "Point Normal:");
    EXPECT_EQ(DocumentText(f), before);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 0);
    d.Point(0, 0, 2);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ExpectPoint(T(0).normal0, 0, 0, 1);
    ExpectPoint(T(0).normal1, 0.6, 0, 0.8);
    ExpectPoint(T(1).normal1, 0, 0, 1);
    ExpectPoint(T(2).normal0, 0, 0, 1);  // as built
    d.Grip(1, 0, 0);
    d.Word("grippointnormal");
    d.Point(3, 0, 4);
    ExpectPoint(T(1).normal1, 0.6, 0, 0.8, 1e-15);
    ExpectPoint(G().triangles[0].normal0, 0.6, 0, 0.8, 1e-15);
    ExpectPoint(G().triangles[0].normal1, 0, 0, 1);
    ExpectPoint(T(2).normal0, 0, 0, 1);
    // Enter ends it with an empty line.
    d.Word("grippointnormal");
    d.Enter();
    EXPECT_EQ(d.LastLine(), "");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    // Selected groups alone do not count.
    f.selection.Empty();
    kvtest::Select(f, kSelGroup, 0);
    d.Word("grippointnormal");
    EXPECT_EQ(d.LastLine(), "**Error** no triangles selected");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// A vector has a direction however large or small its numbers; only the zero
// vector (either sign) has none.
TEST_F(GripPoint, NormalKeepsTheDirectionOfHugeAndTinyVectors) {
    const double half = std::sqrt(0.5);
    const struct {
        Point3 typed;
        bool taken;
        Point3 normal;
    } cases[] = {
        {{1e300, 0, 1e300}, true, {half, 0, half}},
        {{0, 0, -5e-324}, true, {0, 0, -1}},
        {{-1.7e308, 1.7e308, 0}, true, {-half, half, 0}},
        {{-0.0, 0, -0.0}, false, {}},
    };
    for (const auto& c : cases) {
        d.Grip(1, 0, 0);
        d.Word("grippointnormal");
        d.Point(c.typed.x, c.typed.y, c.typed.z);
        EXPECT_EQ(d.Engine().m_commandActive, c.taken ? 0 : 1) << c.typed.x;
        if (c.taken) {
            ExpectPoint(T(0).normal0, c.normal.x, c.normal.y, c.normal.z, 1e-15);
        } else {
            EXPECT_EQ(d.LastLine(), "Data reject");
            d.Enter();
        }
    }
}

TEST_F(GripPoint, TexturePicksThePointOnTheFirstTexturedTrianglesImage) {
    kvtest::TempDir dir;
    ASSERT_TRUE(wxImage(9, 9).SaveFile(dir.File("one.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(wxImage(5, 3).SaveFile(dir.File("two.png"), wxBITMAP_TYPE_PNG));
    d.Engine().m_textureNames.Add(dir.File("one.png"));
    d.Engine().m_textureNames.Add(dir.File("two.png"));
    f.triangles[0].textureIndex = 0;  // the first has none; the second names entry 2
    wxSize opened;
    kvtest::Script().dialogs.push_back([&opened](wxDialog& dialog) {
        auto& pick = dynamic_cast<PickTex&>(dialog);
        EXPECT_EQ(pick.GetTitle(), "Pick Tex");
        opened = pick.unscaledImage.GetSize();
        // A click on the top-right pixel of the shown image.
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.m_x = pick.shownImage.GetWidth() - 1;
        down.m_y = 0;
        pick.panel.GetEventHandler()->ProcessEvent(down);
        return pick.GetReturnCode();
    });
    d.Word("grippointtexture");
    EXPECT_EQ(d.Tail(1), std::vector<wxString>{"--Point-Texture--"});
    EXPECT_EQ(opened, wxSize(5, 3));
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 0);
    ExpectUv(T(0).uv0, 1, 1);  // no texture of its own, still changed
    ExpectUv(T(0).uv1, 1, 0);
    ExpectUv(T(1).uv1, 1, 1);
    ExpectUv(T(2).uv0, 0, 0);
    ExpectUv(G().triangles[0].uv0, 1, 1);
    EXPECT_EQ(T(0).textureIndex, 0);

    // Closed without a click: nothing changes.
    const std::string before = DocumentText(f);
    kvtest::Script().dialogs.push_back([](wxDialog&) { return static_cast<int>(wxID_CANCEL); });
    d.Word("grippointtexture");
    EXPECT_EQ(DocumentText(f), before);
    // An index past the list is an image that cannot be read: no picker, no message.
    f.triangles[1].textureIndex = 7;
    d.Word("grippointtexture");
    EXPECT_EQ(d.LastLine(), "--Point-Texture--");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    // Triangles without texture, then no triangles at all.
    for (size_t i = 0; i < 3; ++i) f.triangles[i].textureIndex = 0;
    f.selection.Empty();
    kvtest::Select(f, kSelTriangle, 0);
    d.Word("grippointtexture");
    EXPECT_EQ(d.LastLine(), "**Error** triangles without texture");
    f.selection.Empty();
    kvtest::Select(f, kSelLine, 0);
    d.Word("grippointtexture");
    EXPECT_EQ(d.LastLine(), "**Error** no triangles selected");
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
}

// ---- the picker itself ----

struct PickTexDialog : kvtest::DocumentTest {
    double uv[2] = {-1, -1};
    static void Mouse(PickTex& pick, wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        pick.panel.GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(PickTexDialog, MotionShowsTheReadoutsAndAClickEndsWithThePoint) {
    wxImage image(257, 257);
    auto* pick = new PickTex(&f, wxID_ANY, "Pick Tex", image, uv);
    EXPECT_EQ(pick->uvLabel->GetLabel(), "U0,V0");
    EXPECT_EQ(pick->pxuField->GetValue(), "0");
    EXPECT_EQ(pick->GetCursor().IsOk(), true);
    // The image keeps its own size above the readout row.
    EXPECT_EQ(pick->GetClientSize().GetWidth(), 257);
    EXPECT_GE(pick->GetClientSize().GetHeight(), 257 + PickTex::kBottomRowHeight);
    pick->SendSizeEvent();
    EXPECT_EQ(pick->shownImage.GetSize(), wxSize(257, 257));
    Mouse(*pick, wxEVT_MOTION, 128, 128);
    EXPECT_EQ(pick->uvLabel->GetLabel(), "U0.500000,V0.500000");
    EXPECT_EQ(pick->pxuField->GetValue(), "127.500000");
    EXPECT_EQ(pick->pxvField->GetValue(), "127.500000");
    EXPECT_EQ(uv[0], 0.5);
    Mouse(*pick, wxEVT_LEFT_DOWN, 256, 256);
    EXPECT_EQ(pick->GetReturnCode(), 1);
    EXPECT_EQ(uv[0], 1);
    EXPECT_EQ(uv[1], 0);
    EXPECT_EQ(pick->uvLabel->GetLabel(), "U0.500000,V0.500000");  // a click does not update it

    // A larger dialog stretches the image; the same point of the picture gives the same pair.
    const int row = pick->GetClientSize().GetHeight() - 257;
    pick->SetClientSize(513, 513 + row);
    pick->SendSizeEvent();
    EXPECT_EQ(pick->shownImage.GetSize(), wxSize(513, 513));
    EXPECT_EQ(pick->panel.GetClientSize(), wxSize(513, 513));
    Mouse(*pick, wxEVT_LEFT_DOWN, 128, 384);
    EXPECT_EQ(uv[0], 0.25);
    EXPECT_EQ(uv[1], 0.25);
    // Smaller than the row: the image keeps one pixel each way, and a
    // one-pixel image gives finite coordinates.
    pick->SetClientSize(1, 1);
    pick->SendSizeEvent();
    EXPECT_GE(pick->shownImage.GetWidth(), 1);
    EXPECT_GE(pick->shownImage.GetHeight(), 1);
    Mouse(*pick, wxEVT_MOTION, 0, 0);
    EXPECT_TRUE(std::isfinite(uv[0]) && std::isfinite(uv[1]));
    EXPECT_TRUE(std::isfinite(pick->pixel[0]) && std::isfinite(pick->pixel[1]));
    pick->Destroy();

    // Through the seam, closed without a click: the pair holds the last hovered point.
    double u = 0.3, v = 0.7;
    kvtest::Script().dialogs.push_back([](wxDialog& dialog) {
        Mouse(dynamic_cast<PickTex&>(dialog), wxEVT_MOTION, 0, 0);
        return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_FALSE(texdialogs::PickTexturePoint(&f, "Pick Tex", wxImage(5, 5), u, v));
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 1);
}

}  // namespace
