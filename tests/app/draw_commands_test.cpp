// The drawing commands through the real main window: line chains, triangle
// strips, rectangles, polygons, boxes and spheres, with their cancel words,
// undo, transparent zoom inside a command and the repeat on Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <string>

#include <wx/intl.h>

#include "commands/frame.h"
#include "engine/checked_format.h"
#include "mainwin/my_app.h"
#include "support/driver.h"
#include "support/view_support.h"
#include "../model/test_support.h"

namespace {

// ---- the frame's pure pieces ----

TEST(CommandFrame, DegreesBecomeTriplesExactlyAtTheQuarterTurnsOnly) {
    // Only 0, 90, 180 and 270 degrees must come back as exact cosine and sine pairs with d of 1.
    // Plain trigonometry would leave a residue, such as a cosine near 6e-17 at 90 degrees, and the
    // EXPECT_EQ checks would then fail.
    const struct {
        double deg, c, s;
    } exact[] = {{90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {0, 1, 0}};
    for (const auto& e : exact) {
        const RotationTriple t = cmdframe::DegreesToTriple(e.deg);
        EXPECT_EQ(t.c, e.c) << e.deg;
        EXPECT_EQ(t.s, e.s) << e.deg;
        EXPECT_EQ(t.d, 1);
    }
    // 360 and -90 are not matched as quarter turns. They keep the small floating residue instead
    // of an exact zero.
    EXPECT_NE(cmdframe::DegreesToTriple(360).s, 0);   // not replaced: about -2.4e-16
    EXPECT_NE(cmdframe::DegreesToTriple(-90).c, 0);   // about 6e-17
    // 450 is not reduced to 90 either, so its sine is only within 1e-15 of one.
    EXPECT_NEAR(cmdframe::DegreesToTriple(450).s, 1, 1e-15);
}

TEST(CommandFrame, FormatsOneNumberAndRefusesAFaultyTranslation) {
    // The translated format is used only when it holds exactly one conversion of the same kind as
    // the fallback's; %% counts as no conversion. Otherwise the fallback formats the value. For
    // example, "nivel<%0.2f>" against "%d" gives "Sphere Detail Level<2>:". With %d, the value -3
    // prints as an integer.
    const struct {
        const char* translated;
        const char* fallback;
        double value;
        const char* expected;
    } cases[] = {
        {"radius=%0.3f", "radius=%0.3f", 2, "radius=2.000"},
        {"Box (Length):<%lf>", "Box (Length):<%lf>", 1, "Box (Length):<1.000000>"},
        {"Poly Segments<%0.2f>:", "Poly Segments<%0.2f>:", 2.5, "Poly Segments<2.50>:"},
        {"Sphere Detail Level<%d>:", "Sphere Detail Level<%d>:", -3, "Sphere Detail Level<-3>:"},
        {"radio=%0.3f 100%%", "radius=%0.3f", 1.5, "radio=1.500 100%"},
        {"radio=%s", "radius=%0.3f", 1.5, "radius=1.500"},           // wrong kind
        {"radio=%0.3f %0.3f", "radius=%0.3f", 1.5, "radius=1.500"},  // two conversions
        {"radio", "radius=%0.3f", 1.5, "radius=1.500"},              // none
        {"nivel<%0.2f>", "Sphere Detail Level<%d>:", 2, "Sphere Detail Level<2>:"},
        {"%5.1f|", "%5.1f|", -2.25, " -2.2|"},
    };
    // The row's translated text is streamed into any failure message, so a failing row can be told
    // apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.translated, c.fallback, c.value), c.expected) << c.translated;
}

// A prompt's remembered value in the short form: as the format asks while
// that is short, never more than 15 significant digits, and exponent form for
// values too large, or too small for the decimals to show a digit of them.
TEST(CommandFrame, PromptNumbersStayShort) {
    // The rows trace the short form. 123456789012.5 has twelve integer digits, so only three of
    // the six %lf decimals fit within 15 significant digits. 1e15 needs sixteen digits and turns
    // to exponent form. Under %0.2f, 0.004 would show as 0.00, so it is written as 0.004 instead.
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"Height<%lf>:", 10, "Height<10.000000>:"},
        {"Height<%lf>:", -0.5, "Height<-0.500000>:"},
        {"Height<%lf>:", 0, "Height<0.000000>:"},
        {"Height<%lf>:", 123456789, "Height<123456789.000000>:"},
        {"Height<%lf>:", 123456789012.5, "Height<123456789012.500>:"},
        {"Height<%lf>:", 999999999999999, "Height<999999999999999>:"},
        {"Height<%lf>:", 1e15, "Height<1e+15>:"},
        {"Height<%lf>:", 1e308, "Height<1e+308>:"},
        {"Height<%lf>:", -1.2345678901234567e200, "Height<-1.23456789012346e+200>:"},
        {"Height<%lf>:", 0.0000015, "Height<0.000002>:"},
        {"Height<%lf>:", 1e-7, "Height<1e-07>:"},
        // Half the last decimal rounds either way: never to a zero it is not.
        {"Height<%lf>:", 5e-7, "Height<5e-07>:"},
        {"Height<%lf>:", -5e-7, "Height<-5e-07>:"},
        {"Height<%lf>:", 5.000001e-7, "Height<0.000001>:"},
        {"Poly Segments<%0.2f>:", -0.004, "Poly Segments<-0.004>:"},
        {"Poly Segments<%0.2f>:", 2.5, "Poly Segments<2.50>:"},
        {"Poly Segments<%0.2f>:", 0.004, "Poly Segments<0.004>:"},
        {"Sphere Detail Level<%d>:", 4, "Sphere Detail Level<4>:"},
    };
    // The same text serves as translation and fallback, so only the kShort form is under test
    // here.
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.format, c.format, c.value, NumberForm::kShort), c.expected) << c.value;
    // Under plain %lf, DBL_MAX would print over three hundred characters. 22 is the width of a
    // fifteen-digit exponent form such as -1.23456789012346e+200.
    for (const double v : {DBL_MAX, -DBL_MAX, DBL_MIN, -5e-324, 1e300, 3e14 + 0.1})
        EXPECT_LE(FormatNumber("%lf", "%lf", v, NumberForm::kShort).length(), 22u) << v;
    // Messages keep the form their format asks for.
    EXPECT_EQ(FormatNumber("%0.2f", "%0.2f", 1e15), "1000000000000000.00");
}

// ---- line ----

TEST(LineCommand, TypedChainClosesWithThreeLinesInTheCurrentColour) {
    // Each Driver builds its own main window and command engine, so tests share no document or
    // undo state.
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.currentColor = {1, 0, 0};
    // Each space-separated word reaches the engine as one entry, as History shows. The relative
    // points step from the last point: @10,0,0 gives (10,0,0), then @0,10,0 gives (10,10,0). The
    // "c" then draws the third line back to the origin.
    d.Type("line 0,0,0 @10,0,0 @0,10,0 c ");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"line", "0,0,0", "@10,0,0", "@0,10,0", "c"}));
    ASSERT_EQ(f.lines.GetCount(), 3u);
    ExpectPointUlps(f.lines[0].p1, 10, 0, 0);
    ExpectPointUlps(f.lines[1].p1, 10, 10, 0);
    ExpectPointUlps(f.lines[2].p0, 10, 10, 0);
    ExpectPointUlps(f.lines[2].p1, 0, 0, 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Same(f.lines[i].color0, f.currentColor));
        EXPECT_TRUE(Same(f.lines[i].color1, f.currentColor));
        // Lines drawn by the command are ordinary lines, not snap lines.
        EXPECT_EQ(f.lines[i].isSnapLine, 0);
    }
    // Closing the chain ends the command: the idle prompt returns and the mouse goes back to
    // selecting.
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(f.mouseMode, kMouseSelect);
}

TEST(LineCommand, PromptsBandAndUndoStepBack) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    // The one-letter "l" starts the same command as "line".
    d.Word("l");
    EXPECT_EQ(d.Prompt(), "pickpoint 1:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    // A lone number is no point, so the first step rejects it and stays.
    d.Number(3);
    EXPECT_EQ(d.LastLine(), "Data reject");
    // At the first point there is nothing to undo, so "u" is reported as an unknown secondary
    // command.
    d.Word("u");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"u", "**Secondary Command not found**"}));
    d.Relative(1, 1, 0);  // a relative first point is taken as it stands
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    // Band kind 1 stretches from the first point, now the anchor, to the cursor.
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
    ExpectPointUlps(d.Engine().m_rubberBand.anchor, 1, 1, 0);
    // Close needs a drawn line, so "c" is refused at the second point.
    d.Word("c");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"c", "**Secondary Command not found**"}));
    // At the second point, "U" drops the first point and takes the command back to step 1 with the
    // band off.
    d.Word("U");
    EXPECT_EQ(d.Prompt(), "pickpoint 1:");
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    EXPECT_EQ(d.Engine().m_step, 1);
    d.Point(0, 0, 0);
    // The colour changes between the first and second points, so the first line's ends get
    // different colours.
    f.currentColor = {0, 1, 0};
    d.Point(5, 0, 0);
    EXPECT_EQ(d.Prompt(), "Next point or [Close/Undo]:");
    d.Point(5, 5, 0);
    ASSERT_EQ(f.lines.GetCount(), 2u);
    // color0 keeps the colour current when the first point was given (y of 0.5 here). color1 takes
    // the green set before the second point.
    EXPECT_EQ(f.lines[0].color0.y, 0.5);  // the colour at the first point
    EXPECT_EQ(f.lines[0].color1.y, 1);
    // Undo removes the newest line and moves the step and the band's anchor back to that line's
    // start.
    d.Word("u");
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(d.Engine().m_step, 3);
    ExpectPointUlps(d.Engine().m_rubberBand.anchor, 5, 0, 0);
    d.Word("u");
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(d.Engine().m_step, 2);
    EXPECT_EQ(d.Prompt(), "Next point or [Close/Undo]:");  // the prompt stays
    // After both undos the chain restarts from the first point, (0,0,0).
    d.Point(0, 7, 0);
    ASSERT_EQ(f.lines.GetCount(), 1u);
    ExpectPointUlps(f.lines[0].p0, 0, 0, 0);
    // Picking an object at this step does not advance the command.
    d.Pick(kSelLine, 0, 1);
    EXPECT_EQ(d.Engine().m_step, 3);
    // Only the short letter is an undo word inside the command; the full word "Undo" is not.
    d.Word("Undo");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Undo", "**Secondary Command not found**"}));
    // An empty entry cancels the line command but keeps the lines already drawn.
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(f.lines.GetCount(), 1u);
}

TEST(LineCommand, OrthoDistanceFollowsTheCursorsFartherAxis) {
    // With ortho on, a typed distance goes along the working-plane axis on which the cursor lies
    // farther from the last point. A tie goes to the second axis: (4,4,0) gives (0,2,0). The sign
    // of the distance flips the direction: -2 with the cursor at +x ends at (-2,0,0). The cursor's
    // coordinate off the plane is kept, as in (-2,0,3).
    const struct {
        int plane;
        Point3 cursor;
        double d;
        Point3 end;
    } cases[] = {{kPlaneXY, {3, -5, 0}, 2, {0, -2, 0}},  {kPlaneXY, {4, 4, 0}, 2, {0, 2, 0}},
                 {kPlaneXY, {-6, 1, 3}, 2, {-2, 0, 3}}, {kPlaneXY, {6, 1, 0}, -2, {-2, 0, 0}},
                 {kPlaneYZ, {0, 0, 9}, 1, {0, 0, 1}},   {kPlaneXZ, {-9, 0, 1}, 1, {-1, 0, 0}}};
    for (const auto& c : cases) {
        kvtest::Driver d;
        d.Frame().workPlane = c.plane;
        d.Word("line");
        d.Point(0, 0, 0);
        // Before ortho is on, the same distance has no direction and is rejected.
        d.Number(c.d);
        EXPECT_EQ(d.LastLine(), "Data reject");
        // The leading quote runs ortho transparently, inside the active line command.
        d.Word("'ortho");
        d.CursorMove(c.cursor.x, c.cursor.y, c.cursor.z);
        d.Number(c.d);
        ASSERT_EQ(d.Frame().lines.GetCount(), 1u);
        const Point3& e = d.Frame().lines[0].p1;
        EXPECT_TRUE(Same(e, c.end)) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(LineCommand, TransparentZoomKeepsTheStepAndTheNextPointDraws) {
    kvtest::Driver d;
    d.Word("line");
    d.Point(0, 0, 0);
    // A transparent zoom appends its own prompt to the line's prompt and leaves the line's step
    // untouched.
    d.Word("'z");
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:<<Zoom [All]:>>");
    // The typed 2 is taken by the zoom, not by the line, and sets the zoom factor.
    d.Type("2 ");
    EXPECT_EQ(d.Frame().zoomFactor, 2.0);
    // Enter ends only the zoom: the line prompt, point mode, step 2 and the active command all
    // come back.
    d.Enter();
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Frame().mouseMode, kMousePoint);
    EXPECT_EQ(d.Engine().m_step, 2);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.Point(4, 0, 0);
    ASSERT_EQ(d.Frame().lines.GetCount(), 1u);
    ExpectPointUlps(d.Frame().lines[0].p1, 4, 0, 0);
    // A snap word is consumed too and the step stays.
    d.Word("mid");
    // The snap word only prints its prompt; the step stays at 3, waiting for the snapped point.
    EXPECT_EQ(d.LastLine(), "mid of");
    EXPECT_EQ(d.Engine().m_step, 3);
    // Esc in a transparent pan ends only the pan.
    d.Word("'p");
    // The first Esc closes the pan and leaves the line active; the second ends the line.
    d.Esc();
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.Esc();
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

TEST(LineCommand, UndoAfterDrawnLinesRestoresTheEarlierDocument) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    // Points with two coordinates take z of 0. This run draws two lines, and Enter ends it as one
    // undo level.
    d.Type("line 0,0 1,0 2,0 ");
    d.Enter();
    d.Type("line 5,5 6,6 ");
    d.Enter();
    ASSERT_EQ(f.lines.GetCount(), 3u);
    // Undo at idle removes a whole run, here the single line of the second command.
    d.Word("u");
    ASSERT_EQ(f.lines.GetCount(), 2u);
    ExpectPointUlps(f.lines[1].p1, 2, 0, 0);
    // At idle the full word "undo" works too, and removes the first run's two lines.
    d.Word("undo");
    EXPECT_EQ(f.lines.GetCount(), 0u);
    d.Word("undo");
    // With every level used, a further undo only reports the limit.
    EXPECT_EQ(d.LastLine(), "**Max Undo level reached**");
}

TEST(LineCommand, ElevenDrawnRunsThenTenUndosThenTheLimit) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    // Each pass is one command run, one line and one undo level; the empty word ends the run.
    for (int i = 0; i < 11; ++i) {
        d.Word("line");
        d.Point(i, 0, 0);
        d.Point(i, 1, 0);
        d.Word("");
    }
    // Each undo removes one run, counting down from 11 lines to 1.
    for (int k = 1; k <= 10; ++k) {
        d.Word("u");
        EXPECT_EQ(f.lines.GetCount(), static_cast<size_t>(11 - k));
    }
    // Only ten levels are kept, so the first run's line stays after the limit is reported.
    d.Word("u");
    EXPECT_EQ(d.LastLine(), "**Max Undo level reached**");
    EXPECT_EQ(f.lines.GetCount(), 1u);
}

TEST(LineCommand, EnterAtIdleRepeatsTheLastCommand) {
    kvtest::Driver d;
    d.Word("polyline");
    // Cancelling the first run still makes polyline the command that Enter repeats.
    d.Esc();
    d.ClearHistory();
    // The empty word at idle starts polyline again, and History shows the repeated word rather
    // than the empty entry.
    d.Word("");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"polyline"}));
    EXPECT_EQ(d.Prompt(), "pickpoint 1:");
    // The repeat takes its own snapshot; the cancelled run left no level.
    EXPECT_EQ(d.Engine().m_undoCount, 1);
    EXPECT_TRUE(d.Engine().m_snapshotOpen);
}

// ---- cancel words of every command ----

TEST(DrawingCommands, CancelWordsAtTheFirstPoint) {
    // enterCancels marks the commands whose first step treats an empty entry as a cancel. In the
    // others, an empty entry is an unknown secondary word and the command stays active. The cancel
    // word and the right button end every command at this step.
    const struct {
        const char* word;
        bool enterCancels;
    } commands[] = {{"line", true}, {"tri", true}, {"rect", false}, {"poly", false}, {"box", false}, {"sphere", false}};
    for (const auto& c : commands) {
        for (const char* cancel : {"**Cancel**", "MouseRButton", ""}) {
            kvtest::Driver d;
            d.Word(c.word);
            d.Word(cancel);
            // The two non-empty words always cancel; the empty word cancels only where
            // enterCancels is set.
            const bool cancels = std::string(cancel) != "" || c.enterCancels;
            EXPECT_EQ(d.Engine().m_commandActive, cancels ? 0 : 1) << c.word << " " << cancel;
            if (cancels) EXPECT_EQ(d.LastLine(), "**Cancel**");
            else EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"", "**Secondary Command not found**"}));
            // A cancel at the first point never leaves lines, triangles or groups behind.
            EXPECT_EQ(d.Frame().lines.GetCount() + d.Frame().triangles.GetCount() + d.Frame().groups.GetCount(), 0u);
        }
    }
}

// ---- triangle strip ----

TEST(TriangleCommand, FivePointsMakeThreeTrianglesFacingOneSide) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    d.Word("triangle");
    d.Point(0, 0, 0);
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    d.Point(1, 0, 0);
    // After the second point the band also shows its second edge, from the newest point.
    EXPECT_EQ(d.Engine().m_rubberBand.secondOn, 1);
    // Red is set before the third point, which is the first vertex to carry it.
    f.currentColor = {1, 0, 0};
    d.Relative(-1, 1, 0);  // (0, 1, 0)
    // From the third point on, each point completes one triangle, so five points give three.
    EXPECT_EQ(d.Prompt(), "Next point:");
    d.Point(1, 1, 0);
    d.Point(0, 2, 0);
    ASSERT_EQ(f.triangles.GetCount(), 3u);
    const Point3 p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
    // The shared edge's order swaps on the middle triangle (p2, p1, p3), so all three triangles
    // keep the +z normal that the next checks require.
    const int order[3][3] = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}};
    // Triangles 0 and 2 take the lower-left half of the unit square and triangle 1 the upper-right
    // half, so neighbours together cover the square once.
    const Uv odd[] = {{0, 0}, {1, 0}, {0, 1}}, even[] = {{0, 1}, {1, 0}, {1, 1}};
    for (size_t t = 0; t < 3; ++t) {
        const CadTriangle& tri = f.triangles[t];
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(Same(tri.Vertex(k), p[order[t][k]])) << t << "/" << k;
            EXPECT_TRUE(Same(tri.Normal(k), Point3{0, 0, 1})) << t;
            const Uv& uv = (t % 2 == 0 ? odd : even)[k];
            EXPECT_EQ(tri.UvAt(k).u, uv.u);
            EXPECT_EQ(tri.UvAt(k).v, uv.v);
        }
        EXPECT_EQ(tri.textureIndex, 0);
    }
    // Corner colours follow the colour at the moment each point was given.
    EXPECT_EQ(f.triangles[0].color0.x, 0.5);
    EXPECT_EQ(f.triangles[0].color2.x, 1);
    // A lone number is rejected at the next-point step too.
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    // Once the strip is drawing, "U" is no longer an option.
    d.Word("U");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"U", "**Secondary Command not found**"}));
    // The right button ends the strip and keeps its three triangles.
    d.RightButton();
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.triangles.GetCount(), 3u);
}

TEST(TriangleCommand, UndoReplacesTheSecondPointAndCollinearPointsGiveZeroNormals) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    d.Word("tri");
    d.Point(0, 0, 0);
    d.Point(5, 5, 5);
    // Undo after the second point drops that point. The second band edge goes off, the anchor
    // stays at the first point and the step returns to 2.
    d.Word("u");
    EXPECT_EQ(d.Engine().m_rubberBand.secondOn, 0);
    ExpectPointUlps(d.Engine().m_rubberBand.anchor, 0, 0, 0);
    EXPECT_EQ(d.Engine().m_step, 2);
    d.Point(1, 0, 0);
    d.Point(2, 0, 0);
    // Collinear points (0,0,0), (1,0,0) and (2,0,0) still make a triangle; its normal is stored as
    // zero.
    ASSERT_EQ(f.triangles.GetCount(), 1u);
    ExpectPointUlps(f.triangles[0].vertex1, 1, 0, 0);
    ExpectPointUlps(f.triangles[0].normal0, 0, 0, 0);
    // An empty entry cancels the strip as it does a line.
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
}

// ---- rectangle ----

TEST(RectCommand, CornersInThePlaneThroughTheFirstCorner) {
    // The far corner is moved into the working plane through the first corner. Absolute (4,3,0)
    // from (1,1,5) on XY becomes (4,3,5). Relative (9,1,2) from (7,0,0) on YZ drops the x step and
    // gives (7,1,2). A typed -2 from (1,1,0) on XY gives a square of side 2 with the far corner at
    // (3,3,0). On XZ, 2 from the origin gives (2,0,2).
    const struct {
        int plane;
        Point3 first;
        CmdInput second;
        Point3 k1, s, k2;
    } cases[] = {
        {kPlaneXY, {1, 1, 5}, {kInputAbsolute, 4, 3, 0}, {4, 1, 5}, {4, 3, 5}, {1, 3, 5}},
        {kPlaneXY, {1, 1, 0}, {kInputNumber, -2, 0, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}},
        {kPlaneXZ, {0, 0, 0}, {kInputNumber, 2, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}},
        {kPlaneYZ, {7, 0, 0}, {kInputRelative, 9, 1, 2}, {7, 1, 0}, {7, 1, 2}, {7, 0, 2}},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        f.workPlane = c.plane;
        d.Word("rect");
        // The first corner must be a point; a number there is rejected.
        d.Number(1);
        EXPECT_EQ(d.LastLine(), "Data reject");
        d.Point(c.first.x, c.first.y, c.first.z);
        // Band kind 2 shows the rectangle while the second corner is chosen.
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 2);
        EXPECT_EQ(d.Prompt(), "Specify second corner:");
        f.currentColor = {0, 0, 1};
        // The input goes straight to the engine under its own source tag, without passing through
        // the typed-text path.
        d.Engine().SetCmdData(c.second, "setCmdData");
        ASSERT_EQ(f.lines.GetCount(), 4u);
        // The four lines always come in this order: first corner to k1, k1 to the far corner,
        // first corner to k2, k2 to the far corner.
        const Point3 ends[4][2] = {{c.first, c.k1}, {c.k1, c.s}, {c.first, c.k2}, {c.k2, c.s}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(Same(f.lines[i].p0, ends[i][0])) << c.plane << " line " << i;
            EXPECT_TRUE(Same(f.lines[i].p1, ends[i][1])) << c.plane << " line " << i;
            EXPECT_TRUE(Same(f.lines[i].color0, f.currentColor));
        }
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_NE(d.LastLine(), "**Cancel**");
    }
}

// ---- polygon ----

TEST(PolygonCommand, SixSidesOnEachWorkingPlane) {
    const struct {
        // first is where the polygon's first vertex lands for a centre of (1,1,0) and radius 2. It
        // is offset +x on XY, +y on YZ and +z on XZ.
        int plane;
        Point3 first;
    } cases[] = {{kPlaneXY, {3, 1, 0}}, {kPlaneYZ, {1, 3, 0}}, {kPlaneXZ, {1, 1, 2}}};
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        f.workPlane = c.plane;
        d.Word("polygon");
        d.Point(1, 1, 0);
        d.Number(2);
        // The radius is echoed in the console, and the sides prompt offers the remembered 8.
        EXPECT_EQ(d.LastLine(), "radius=2.000");
        EXPECT_EQ(d.Prompt(), "Poly Segments<8.00>:");
        d.Number(6);
        ASSERT_EQ(f.groups.GetCount(), 1u);
        const CadGroup& g = f.groups[0];
        // With no groups yet, the polygon takes group id 300.
        EXPECT_EQ(g.id, 300);
        EXPECT_EQ(g.lines.GetCount(), 6u);
        EXPECT_TRUE(Same(g.lines[0].p0, c.first)) << c.plane;
        EXPECT_TRUE(Same(g.lines[5].p1, c.first)) << c.plane;
        // Besides its sides, the group holds one snap line from the centre to the first vertex.
        ASSERT_EQ(g.snapLines.GetCount(), 1u);
        ExpectPointUlps(g.snapLines[0].p0, 1, 1, 0);
        EXPECT_TRUE(Same(g.snapLines[0].p1, c.first));
        EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);
        EXPECT_EQ(d.Engine().m_commandActive, 0);
    }
}

TEST(PolygonCommand, SidesAreOfferedAgainAndBoundedAndRadiiFallBackToOne) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    // A group already holds id 300, so the new polygon must take 301.
    f.groups.AGroup.AddNew().SetId(300);
    d.Word("poly");
    d.Point(0, 0, 0);
    // A second point on the centre is a zero radius; it is rejected with radius 1 and the command
    // goes on.
    d.Point(0, 0, 0);
    EXPECT_EQ(d.LastLine(), "Data reject, radius=1");
    d.Point(5, 5, 0);  // ignored at the sides step
    // A count above 10000 is refused; the step and the remembered 8 stay.
    d.Number(1e12);
    EXPECT_EQ(d.LastLine(), "Too many segments, at most 10000");
    EXPECT_EQ(d.Engine().m_step, 3);
    EXPECT_EQ(d.Engine().m_polygonSides, 8.0);
    // 2.5 builds three sides, starting at radius 1 along +x, at (1,0,0).
    d.Number(2.5);
    ASSERT_EQ(f.groups.GetCount(), 2u);
    EXPECT_EQ(f.groups[1].id, 301);
    EXPECT_EQ(f.groups[1].lines.GetCount(), 3u);
    ExpectPointUlps(f.groups[1].lines[0].p0, 1, 0, 0);
    d.Word("poly");
    d.Point(0, 0, 0);
    // Unlike a picked point on the centre, a zero relative vector takes radius 1 without a
    // message.
    d.Relative(0, 0, 0);
    EXPECT_EQ(d.LastLine(), "poly");  // a zero vector takes radius 1 silently
    EXPECT_EQ(d.Prompt(), "Poly Segments<8.00>:");
    d.RightButton();  // builds with the sides shown
    EXPECT_EQ(f.groups[2].lines.GetCount(), 8u);
    d.Word("poly");
    d.Point(0, 0, 0);
    // A negative radius is also replaced by 1 with the reject message.
    d.Number(-3);
    EXPECT_EQ(d.LastLine(), "Data reject, radius=1");
    // A single side gives no lines; only the snap line is built.
    d.Number(1);
    EXPECT_EQ(f.groups[3].lines.GetCount(), 0u);
    EXPECT_EQ(f.groups[3].snapLines.GetCount(), 1u);
}

// Polygon and sphere share their first steps: no typed centre, no Enter for
// the radius, and the right button cancels only until the radius is given.
TEST(CentredSolids, CentreAndRadiusStepsTable) {
    const struct {
        const char* word;
        const char* countPrompt;
    } cases[] = {{"poly", "Poly Segments<8.00>:"}, {"sphere", "Sphere Detail Level<4>:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        kvtest::Driver d;
        d.Word(c.word);
        EXPECT_EQ(d.Prompt(), "Specify center:");
        // A typed number is no centre and leaves the step at 1.
        d.Number(2);
        EXPECT_EQ(d.LastLine(), "Data reject");
        EXPECT_EQ(d.Engine().m_step, 1);
        d.Point(1, 2, 3);
        EXPECT_EQ(d.Prompt(), "Specify radius:");
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 1);
        // The radius step ignores Enter and keeps the band on.
        d.Enter();
        EXPECT_EQ(d.Engine().m_step, 2);  // Enter gives no radius
        d.Number(2);
        EXPECT_EQ(d.Prompt(), c.countPrompt);
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
        // After the radius, the right button builds with the count shown instead of cancelling.
        d.RightButton();
        EXPECT_EQ(d.Frame().groups.GetCount(), 1u);
        EXPECT_EQ(d.Engine().m_commandActive, 0);

        d.Word(c.word);
        d.Point(0, 0, 0);
        // Before the radius, the right button cancels and no second group is made.
        d.RightButton();
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(d.Frame().groups.GetCount(), 1u);
    }
}

// ---- box ----

TEST(BoxCommand, SizesKeptOrTypedAndOneSnapLine) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    cmds& e = d.Engine();
    // The remembered sizes are set first so the prompts can be checked against them.
    e.m_boxLength = 2;
    e.m_boxWidth = 3;
    e.m_boxHeight = 7;
    d.Word("box");
    // The box corner must be a point; a number is rejected.
    d.Number(1);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Point(1, 1, 1);
    EXPECT_EQ(d.Prompt(), "Box (Length):<2.000000>");
    // An empty entry keeps the shown length of 2, and the right button keeps the width of 3.
    d.Word("");
    EXPECT_EQ(d.Prompt(), "Box (Width):<3.000000>");
    d.RightButton();
    EXPECT_EQ(d.Prompt(), "Box (Height):<7.000000>");
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 1u);
    // After the empty entry at the height step, the remembered height reads 1, not the 7 that was
    // shown.
    EXPECT_EQ(e.m_boxHeight, 1.0);
    const CadGroup& g = f.groups[0];
    // Twelve triangles: two for each of the six faces.
    EXPECT_EQ(g.triangles.GetCount(), 12u);
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPointUlps(g.snapLines[0].p0, 1, 1, 1);
    // The snap line runs from the picked corner to the box centre: (1+2/2, 1+3/2, 1+1/2) gives (2,
    // 2.5, 1.5).
    ExpectPointUlps(g.snapLines[0].p1, 2, 2.5, 1.5);
    EXPECT_EQ(g.snapLines[0].isSnapLine, 1);
    // The snap line is yellow, (1,1,0), and marked as a snap line.
    EXPECT_TRUE(Same(g.snapLines[0].color0, Point3{1, 1, 0}));
    EXPECT_EQ(g.id, 300);
    d.Word("box");
    d.Point(0, 0, 0);
    // The distance from (0,0,0) to (3,4,0) is sqrt(9+16) = 5.
    d.Point(3, 4, 0);  // a picked length is the 3-D distance
    EXPECT_EQ(e.m_boxLength, 5);
    d.Number(3);
    EXPECT_EQ(d.Prompt(), "Box (Height):<1>");
    // A relative vector of (0,0,2) gives a height equal to its length, 2.
    d.Relative(0, 0, 2);
    EXPECT_EQ(e.m_boxHeight, 2);
    EXPECT_EQ(f.groups[1].id, 301);
}

// ---- sphere ----

TEST(SphereCommand, TriangleCountsFollowTheLevel) {
    const struct {
        // Levels of 1 or below give 20 triangles, and each level above 1 splits every triangle
        // into four: 20·4 = 80 at level 2, 20·4³ = 1280 at level 4. A typed 2.9 counts as 2, and
        // the remembered level keeps the whole part as given, -3 included.
        double typed;
        size_t triangles;
        int shown;
    } cases[] = {{1, 20, 1}, {0, 20, 0}, {-3, 20, -3}, {2, 80, 2}, {2.9, 80, 2}, {4, 1280, 4}};
    for (const auto& c : cases) {
        kvtest::Driver d;
        d.Word("sph");
        d.Point(1, 2, 3);
        d.Number(2);
        EXPECT_EQ(d.Prompt(), "Sphere Detail Level<4>:");
        d.Number(c.typed);
        ASSERT_EQ(d.Frame().groups.GetCount(), 1u);
        const CadGroup& g = d.Frame().groups[0];
        EXPECT_EQ(g.triangles.GetCount(), c.triangles) << c.typed;
        EXPECT_EQ(d.Engine().m_sphereDetail, c.shown);
        ASSERT_EQ(g.snapLines.GetCount(), 1u);
        // The sphere's snap line ends at the centre, (1,2,3).
        ExpectPointUlps(g.snapLines[0].p1, 1, 2, 3);
    }
}

TEST(SphereCommand, RefusesAnUnboundedLevelAndANegativeRadius) {
    kvtest::Driver d;
    d.Word("sphere");
    d.Point(0, 0, 0);
    // A negative radius is rejected and radius 1 is used.
    d.Number(-5);
    EXPECT_EQ(d.LastLine(), "Data reject, radius=1");
    // 9, 1e10, -1e300 and NaN are all refused, while -3 passes in the table above. Each refusal
    // keeps step 3 and the remembered level of 4.
    for (double level : {9.0, 1e10, -1e300, std::nan("")}) {
        d.Number(level);
        EXPECT_EQ(d.LastLine(), "Detail level out of range, at most 8") << level;
        EXPECT_EQ(d.Engine().m_step, 3);
    }
    EXPECT_EQ(d.Engine().m_sphereDetail, 4);
    d.Point(1, 1, 1);  // ignored
    // The empty entry builds at the remembered level 4, so the sphere has 1280 triangles.
    d.Word("");
    ASSERT_EQ(d.Frame().groups.GetCount(), 1u);
    const CadGroup& g = d.Frame().groups[0];
    EXPECT_EQ(g.triangles.GetCount(), 1280u);
    double farthest = 0;
    for (size_t i = 0; i < g.triangles.GetCount(); ++i) {
        const Point3& v = g.triangles[i].vertex0;
        farthest = std::max(farthest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    // With the centre at the origin, the farthest vertex lies at about radius 1, which confirms
    // the fallback radius was used.
    EXPECT_NEAR(farthest, 1, 1e-3);
}

}  // namespace

namespace {

// The document a line command leaves, as comparable values.
std::vector<std::array<double, 14>> LineValues(const CadForm& f) {
    // Fourteen values per line: both ends, both colours, the snap flag and the state. The vectors
    // can then be compared exactly with ==, in line order.
    std::vector<std::array<double, 14>> out;
    for (size_t i = 0; i < f.lines.GetCount(); ++i) {
        const CadLine& l = f.lines[i];
        out.push_back({l.p0.x, l.p0.y, l.p0.z, l.p1.x, l.p1.y, l.p1.z, l.color0.x, l.color0.y, l.color0.z,
                       l.color1.x, l.color1.y, l.color1.z, double(l.isSnapLine), double(l.state)});
    }
    return out;
}

// Typed points are in the user's frame (model + origin offset); points picked
// in a viewport are sent with the offset added. The engine takes it off both,
// so the same places give the same document.
TEST(LineCommand, ViewportPointsAndTypedPointsGiveTheSameDocument) {
    // 11,22 typed with offset (10,20,0) lands at model (1,2,0), and 14,26 at (4,6,0).
    kvtest::Driver typed;
    typed.Frame().originOffset = {10, 20, 0};
    typed.Type("line 11,22 14,26 ");
    typed.Enter();
    kvtest::Driver sent;
    GLAppArea* canvas = kvtest::ShowViewport(sent);
    ASSERT_NE(canvas, nullptr);
    sent.Frame().originOffset = {10, 20, 0};
    sent.Word("line");
    // The viewport path adds the offset itself, so 1+10 and 2+20 name the same place as the typed
    // 11,22.
    canvas->SendCmdData(kInputAbsolute, 1 + 10, 2 + 20, 0);
    canvas->SendCmdData(kInputAbsolute, 4 + 10, 6 + 20, 0);
    sent.Word("");
    ASSERT_EQ(typed.Frame().lines.GetCount(), 1u);
    ExpectPointUlps(typed.Frame().lines[0].p0, 1, 2, 0);
    ExpectPointUlps(typed.Frame().lines[0].p1, 4, 6, 0);
    EXPECT_EQ(LineValues(typed.Frame()), LineValues(sent.Frame()));
}

void ClickAt(GLAppArea* canvas, int x, int y) {
    // The canvas is rendered before the press and release are sent to the same pixel.
    kvtest::RenderNow(canvas);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = x;
    down.m_y = y;
    // The press event also marks the left button as held.
    down.m_leftDown = true;
    canvas->OnLeftDown(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.m_x = x;
    up.m_y = y;
    canvas->OnLeftUp(up);
}

// The shortest text that reads back as the same double.
std::string Exact(double v) {
    // std::to_chars without a precision writes the shortest text that parses back to the same
    // double; 64 bytes are more than any double needs.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Two clicks in a viewport and the same places typed into the input line.
TEST(LineCommand, ClickedAndTypedLinesGiveTheSameDocument) {
    kvtest::Driver clicked;
    GLAppArea* canvas = kvtest::ShowViewport(clicked);
    ASSERT_NE(canvas, nullptr);
    // The UCS icon is switched off and the offset set before the clicks, so the clicked and typed
    // runs use the same frame settings.
    clicked.Frame().ucsIconMode = kUcsOff;
    clicked.Frame().originOffset = {3, -2, 0};
    clicked.Word("line");
    ASSERT_EQ(clicked.Frame().mouseMode, kMousePoint);
    std::string typedText = "line ";
    for (const wxPoint& at : {wxPoint(40, 50), wxPoint(90, 20)}) {
        ClickAt(canvas, at.x, at.y);
        // The viewport's input, offset included, is turned into exact text, so typing it gives
        // bit-identical points.
        const CmdInput& sent = clicked.Frame().pointInput;  // as the viewport sent it, offset added
        typedText += Exact(sent.x) + "," + Exact(sent.y) + "," + Exact(sent.z) + " ";
    }
    clicked.Word("");
    ASSERT_EQ(clicked.Frame().lines.GetCount(), 1u);
    double x = 0, y = 0;
    // The end of the line is mapped back to window coordinates and must fall within half a pixel
    // of the second click at (90,20).
    kvtest::WindowOf(canvas, clicked.Frame().lines[0].p1, x, y);  // the point under the second click
    EXPECT_NEAR(x, 90, 0.5);
    EXPECT_NEAR(y, 20, 0.5);

    kvtest::Driver typed;
    typed.Frame().originOffset = {3, -2, 0};
    // The typed run uses the same offset, so typing removes what the viewport added, and the two
    // documents must match exactly.
    typed.Type(wxString::FromUTF8(typedText));
    typed.Enter();
    EXPECT_EQ(LineValues(typed.Frame()), LineValues(clicked.Frame()));
}

}  // namespace

namespace {

TEST(CommandFrame, RememberedSettingsStartAtTheirValues) {
    kvtest::Driver d;
    const cmds& e = d.Engine();
    // Each remembered setting is paired with its starting value. Integer and flag settings are
    // cast to double so that one table holds them all.
    const struct {
        const char* name;
        double value, expected;
    } settings[] = {{"sphereDetail", double(e.m_sphereDetail), 4}, {"revolveAngle", e.m_revolveAngle, 360},
                    {"revolveSegments", e.m_revolveSegments, 8},   {"arrayAngle", e.m_arrayAngle, 360},
                    {"arrayItems", e.m_arrayItems, 8},             {"arrayPolar", double(e.m_arrayPolar), 1},
                    {"arrayRectItems", double(e.m_arrayRectItems), 4}, {"boxLength", e.m_boxLength, 1},
                    {"boxWidth", e.m_boxWidth, 1},                 {"boxHeight", e.m_boxHeight, 1},
                    {"extrudeHeight", e.m_extrudeHeight, 1},       {"offsetDistance", e.m_offsetDistance, 1},
                    {"textHeight", e.m_textHeight, 1},             {"texScaleU", e.m_texScaleU, 1},
                    {"texScaleV", e.m_texScaleV, 1},               {"texSpherifyScale", e.m_texSpherifyScale, 1},
                    {"wrapScale", e.m_wrapScale, 1},               {"wrapRotation", e.m_wrapRotation, 0},
                    {"texyzAxis", double(e.m_texyzAxis), 0},       {"texyzTarget", double(e.m_texyzTarget), 0},
                    {"copyMode", double(e.m_copyMode), 0}};
    for (const auto& s : settings) EXPECT_EQ(s.value, s.expected) << s.name;
}

}  // namespace

namespace {

// Spanish prompts and messages, with their numbers still in the C locale even
// under a decimal comma.
TEST(DrawingCommands, SpanishPromptsKeepCLocaleNumbers) {
    // The current numeric locale's name is copied, because the pointer returned by setlocale may
    // be overwritten by later calls.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
        // Where es_ES.UTF-8 is missing, setlocale fails and the C locale stays, so the checks hold
        // either way.
        std::setlocale(LC_NUMERIC, "es_ES.UTF-8");  // a decimal comma where available
        kvtest::Driver d;
        d.Word("poly");
        EXPECT_EQ(d.Prompt(), "Precise el centro:");
        d.Point(0, 0, 0);
        d.Number(2.5);
        // The translated message keeps a decimal point even under a decimal comma.
        EXPECT_EQ(d.LastLine(), "radio=2.500");
        EXPECT_EQ(d.Prompt(), wxString::FromUTF8("Segmentos del polígono<8.00>:"));
        d.Number(1e9);
        // The limit message is translated too and keeps 10000 in C-locale digits.
        EXPECT_EQ(d.LastLine(), wxString::FromUTF8("Demasiados segmentos, como máximo 10000"));
        d.Esc();
        d.Word("box");
        d.Point(0, 0, 0);
        EXPECT_EQ(d.Prompt(), "Caja (largo):<1.000000>");
        // The numeric locale is restored both inside the scope and again after the wxLocale is
        // destroyed, so LC_NUMERIC ends as it began.
        std::setlocale(LC_NUMERIC, before.c_str());
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
