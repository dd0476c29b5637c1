// Tests of the frame commands reached from the toolbar and keys: Esc, the colour
// tool, the three popups, the plane tool, the viewport properties dialog (its
// numbers in the C locale) and the Spanish texts of every item.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/toolbar.h>

#include <clocale>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "mainwin/menu_items.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/driver.h"
#include "support/scripted_modal.h"
#include "view/viewprop.h"

namespace {

using kvtest::SendMenu;

// Exercises the main frame's commands through a kvtest::Driver: SendMenu sends a command id to the
// frame, and each test then reads the frame, its toolbar, its viewports or the command engine to
// check the outcome. Every modal step goes through the scripted seam kvtest::Script(), which hands
// out queued answers in order (colours, popup choices, dialog callbacks, message-box replies) and
// records what was shown (colour presets, popup entries, messages). A command's engine action is
// swapped per keyword code with cmds::SetCodeAction and must be reset to nullptr afterwards so
// later tests get the real command. CodeOf finds that code by passing the keyword through
// wxGetTranslation, so the lookup matches whichever catalogue is loaded.
int CodeOf(kvtest::Driver& d, const char* word) { return d.Engine().m_keywords[wxGetTranslation(word)]; }

// A stand-in for a drawing command: runs until it is cancelled.
class RunsUntilCancelled {
public:
    // Installs an action that records every data word the engine passes and ends the command only
    // on the translated **Cancel** word, so the command stays active through any other input.
    explicit RunsUntilCancelled(int code) : code_(code) {
        cmds::SetCodeAction(code_, [this](cmds& engine) {
            words.push_back(engine.m_dataWord);
            if (engine.m_dataWord == wxGetTranslation("**Cancel**")) engine.EndCommand();
        });
    }
    // Clears the action on destruction so the real command is back for later tests in the same
    // process.
    ~RunsUntilCancelled() { cmds::SetCodeAction(code_, nullptr); }
    // Data words in arrival order; the cancel test checks only the last one.
    std::vector<wxString> words;

private:
    int code_;
};

TEST(Cancel, EscDuringALineCommandCancelsItAndClearsTheInputLine) {
    kvtest::Driver d;
    RunsUntilCancelled line(CodeOf(d, "line"));
    SendMenu(d.Frame(), 16);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    // Text typed but not entered: cancelling must both send **Cancel** to the command and empty
    // this field.
    d.Frame().commandInput->ChangeValue("3,4");
    SendMenu(d.Frame(), menus::kCancelId);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(line.words.back(), "**Cancel**");
    EXPECT_EQ(d.Frame().commandInput->GetValue(), "");
    EXPECT_EQ(d.Prompt(), "Command:");
}

TEST(Cancel, EscEndsTheRealLineCommandAfterItsFirstPoint) {
    kvtest::Driver d;
    SendMenu(d.Frame(), 16);
    // One point keeps the real line command waiting for a second one.
    d.Point(0, 0, 0);
    ASSERT_EQ(d.Engine().m_commandActive, 1);
    SendMenu(d.Frame(), menus::kCancelId);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    // A single point makes no segment, so cancelling leaves the line list empty.
    EXPECT_EQ(d.Frame().lines.GetCount(), 0u);
    EXPECT_EQ(d.Prompt(), "Command:");
}

// Converts the colour tool's bitmap to an image and samples pixel (3,3) to learn which colour the
// tool shows.
wxColour SwatchColour(CadForm& frame) {
    wxToolBar* toolbar = frame.GetToolBar();
    const wxImage image = toolbar->FindById(menus::kColorId)->GetNormalBitmap().ConvertToImage();
    return wxColour(image.GetRed(3, 3), image.GetGreen(3, 3), image.GetBlue(3, 3));
}

TEST(ColorTool, AChosenColourBecomesTheDrawingColourAndTheSwatch) {
    kvtest::Driver d;
    // The first showing answers red; the second gets an invalid wxColour(), which the dialog
    // treats as Cancel.
    kvtest::Script().colours = {wxColour(255, 0, 0), wxColour()};
    SendMenu(d.Frame(), menus::kColorId);
    // The dialog starts at the current colour truncated: 0.5 gives 127.
    ASSERT_EQ(kvtest::Script().colourPresets.size(), 1u);
    EXPECT_EQ(kvtest::Script().colourPresets[0], wxColour(127, 127, 255));
    // Red 255 is stored as 1.0 both in the frame and in the engine's draw colour, which the engine
    // holds by pointer.
    EXPECT_TRUE(PointEquals(d.Frame().currentColor, {1, 0, 0}));
    EXPECT_TRUE(PointEquals(*d.Engine().m_drawColour, {1, 0, 0}));
    EXPECT_EQ(SwatchColour(d.Frame()), wxColour(255, 0, 0));
    // Replacing the swatch bitmap must keep the tool at its fixed slot and must not add a tool.
    EXPECT_EQ(d.Frame().GetToolBar()->GetToolPos(menus::kColorId), menus::kColorToolPosition);
    EXPECT_EQ(d.Frame().GetToolBar()->GetToolsCount(), static_cast<size_t>(menus::kToolbarPositions));
    // The next line takes the colour.
    SendMenu(d.Frame(), 16);
    d.Point(0, 0, 0);
    d.Point(1, 0, 0);
    d.Esc();
    // Two points then Esc give exactly one segment, and both its end colours are the chosen red.
    ASSERT_EQ(d.Frame().lines.GetCount(), 1u);
    EXPECT_TRUE(PointEquals(d.Frame().lines[0].color0, {1, 0, 0}));
    EXPECT_TRUE(PointEquals(d.Frame().lines[0].color1, {1, 0, 0}));
    // Cancel changes neither the colour nor the swatch.
    SendMenu(d.Frame(), menus::kColorId);
    // The second showing starts from the red picked before, so presets follow the current colour.
    EXPECT_EQ(kvtest::Script().colourPresets[1], wxColour(255, 0, 0));
    EXPECT_TRUE(PointEquals(d.Frame().currentColor, {1, 0, 0}));
    EXPECT_EQ(SwatchColour(d.Frame()), wxColour(255, 0, 0));
}

TEST(Popups, EachShowsItsEntriesInOrderWithPictures) {
    kvtest::Driver d;
    // wxID_NONE closes each of the three popups without a choice.
    kvtest::Script().popupChoices = {wxID_NONE, wxID_NONE, wxID_NONE};
    SendMenu(d.Frame(), menus::kNormalsPopupId);
    SendMenu(d.Frame(), menus::kSnapPopupId);
    SendMenu(d.Frame(), menus::kViewsPopupId);
    const auto& popups = kvtest::Script().popups;
    ASSERT_EQ(popups.size(), 3u);
    // Expected entries per popup as menu id and label, in the order shown.
    const std::vector<std::vector<std::pair<int, const char*>>> expected = {
        {{64, "&Flip"}, {65, "&Switch"}, {66, "&Normal Triangle"}, {67, "&Mean Normals"}},
        {{107, "&EndPoint"}, {108, "&MidPoint"}, {111, "&Nearest"}},
        {{32, "&Top"}, {33, "&Right"}, {34, "&Front"}, {35, "&Isometric"}},
    };
    for (size_t p = 0; p < 3; ++p) {
        ASSERT_EQ(popups[p].size(), expected[p].size());
        for (size_t i = 0; i < expected[p].size(); ++i) {
            EXPECT_EQ(popups[p][i].id, expected[p][i].first);
            EXPECT_EQ(popups[p][i].label, expected[p][i].second);
            EXPECT_TRUE(popups[p][i].hasPicture) << popups[p][i].label;
        }
    }
    // The snap popup's first entry has a help text without the mnemonic.
    EXPECT_EQ(popups[1][0].help, "End Point");
    // Closing without a choice changed nothing.
    EXPECT_EQ(d.Engine().m_snapMode, kSnapOff);
}

TEST(Popups, AChosenEntryRunsWhatTheSameIdRunsFromTheMenu) {
    kvtest::Driver d;
    const int flip = CodeOf(d, "flip"), mnormals = CodeOf(d, "mnormals");
    std::vector<int> ran;
    cmds::SetCodeAction(flip, [&ran, flip](cmds& e) { ran.push_back(flip); e.EndCommand(); });
    cmds::SetCodeAction(mnormals, [&ran, mnormals](cmds& e) { ran.push_back(mnormals); e.EndCommand(); });
    // Choices are consumed in order: Flip and Mean Normals for the two normals popups, then
    // MidPoint, Nearest and EndPoint for the snap popups.
    kvtest::Script().popupChoices = {64, 67, 108, 111, 107};
    SendMenu(d.Frame(), menus::kNormalsPopupId);
    SendMenu(d.Frame(), menus::kNormalsPopupId);
    cmds::SetCodeAction(flip, nullptr);
    cmds::SetCodeAction(mnormals, nullptr);
    EXPECT_EQ(ran, (std::vector<int>{flip, mnormals}));
    // Snap modes expected in the order of the remaining choices 108, 111, 107.
    const int modes[] = {kSnapMid, kSnapNearest, kSnapEnd};
    for (int mode : modes) {
        SendMenu(d.Frame(), menus::kSnapPopupId);
        EXPECT_EQ(d.Engine().m_snapMode, mode);
    }
}

TEST(PlaneTool, FollowsTheWorkingPlaneAtItsPosition) {
    kvtest::Driver d;
    wxToolBar* toolbar = d.Frame().GetToolBar();
    const struct {
        int plane;
        const char* tip;
        const char* status;
    } planes[] = {{0, "Plane YZ", "Plane YZ (F12)"}, {1, "Plane XZ", "Plane XZ (F12)"}, {2, "Plane XY", "Plane XY (F12)"}};
    for (const auto& p : planes) {
        // Sets the plane field directly and refreshes the tool, testing the tool without the F12
        // cycling.
        d.Frame().workPlane = p.plane;
        d.Frame().ShowWorkPlaneTool();
        // The rebuilt tool stays at its slot with no text label, and the tool count stays at
        // kToolbarPositions.
        EXPECT_EQ(toolbar->GetToolPos(menus::kPlaneCycleId), menus::kPlaneToolPosition);
        EXPECT_EQ(toolbar->GetToolShortHelp(menus::kPlaneCycleId), p.tip);
        EXPECT_EQ(toolbar->GetToolLongHelp(menus::kPlaneCycleId), p.status);
        EXPECT_EQ(toolbar->FindById(menus::kPlaneCycleId)->GetLabel(), "");
        EXPECT_EQ(toolbar->GetToolsCount(), static_cast<size_t>(menus::kToolbarPositions));
    }
}

// Fills the dialog's controls as a user would, then presses OK or Cancel.
std::function<int(wxDialog&)> Answer(const wxString& size, const wxString& nearPlane, const wxString& farPlane,
                                     int shade, bool normals, bool ok) {
    // Captures the strings by value so the callback outlives this call; the dialog must be a
    // Viewprop or dynamic_cast throws std::bad_cast. The callback returns the dialog's return code
    // after the press, which is 0 when OK is refused and the dialog stays open.
    return [=](wxDialog& dialog) {
        auto& v = dynamic_cast<Viewprop&>(dialog);
        v.m_normalSizeText->ChangeValue(size);
        v.m_nearText->ChangeValue(nearPlane);
        v.m_farText->ChangeValue(farPlane);
        v.m_shadeModeBox->SetSelection(shade);
        v.m_showNormalsCheck->SetValue(normals);
        kvtest::Press(v, ok ? wxID_OK : wxID_CANCEL);
        return v.GetReturnCode();
    };
}

TEST(Viewprop, ShowsTheViewportsSettingsAndWritesThemBackOnOk) {
    kvtest::Driver d;
    ViewSettings settings;
    wxString shown[3];
    int shownShade = -1;
    bool shownNormals = true;
    // The single queued callback first records what the dialog opened with, then fills and accepts
    // it through Answer.
    kvtest::Script().dialogs.push_back([&](wxDialog& dialog) {
        auto& v = dynamic_cast<Viewprop&>(dialog);
        shown[0] = v.m_normalSizeText->GetValue();
        shown[1] = v.m_nearText->GetValue();
        shown[2] = v.m_farText->GetValue();
        shownShade = v.m_shadeModeBox->GetSelection();
        shownNormals = v.m_showNormalsCheck->GetValue();
        return Answer("0.25x", "", "12,5", 2, true, true)(dialog);
    });
    // Edit returns true on OK; settings starts at its defaults.
    ASSERT_TRUE(viewprop::Edit(&d.Frame(), settings));
    // Numbers are shown with six decimals, so 0.5 becomes 0.500000.
    EXPECT_EQ(shown[0], "0.500000");
    EXPECT_EQ(shown[1], "-1000.000000");
    EXPECT_EQ(shown[2], "1000.000000");
    // Defaults: shade selection 1 and normals hidden.
    EXPECT_EQ(shownShade, 1);
    EXPECT_FALSE(shownNormals);
    // Leading numbers count; an empty field gives 0; a comma ends the number.
    EXPECT_EQ(settings.normalSize, 0.25);
    EXPECT_EQ(settings.zNear, 0.0);
    // "12,5" stops at the comma and gives 12, not 12.5.
    EXPECT_EQ(settings.zFar, 12.0);
    EXPECT_EQ(settings.shadeMode, 2);
    EXPECT_EQ(settings.showNormals, 1);
}

TEST(Viewprop, CancelKeepsEverythingAlsoAChosenBackground) {
    kvtest::Driver d;
    ViewSettings settings;
    kvtest::Script().colours = {wxColour(10, 20, 30)};
    kvtest::Script().dialogs.push_back([](wxDialog& dialog) {
        // Pressing id 10000 takes the queued colour, as the button's background then shows.
        kvtest::Press(dialog, 10000);
        EXPECT_EQ(dynamic_cast<Viewprop&>(dialog).m_backColorButton->GetBackgroundColour(), wxColour(10, 20, 30));
        return Answer("9", "9", "9", 0, true, false)(dialog);
    });
    // Cancel returns false and keeps every setting, the black background included.
    EXPECT_FALSE(viewprop::Edit(&d.Frame(), settings));
    EXPECT_EQ(settings.normalSize, 0.5);
    EXPECT_EQ(settings.shadeMode, 1);
    EXPECT_TRUE(PointEquals(settings.backColor, {0, 0, 0}));
    // The same colour with OK reaches the settings.
    kvtest::Script().colours = {wxColour(255, 0, 51)};
    kvtest::Script().dialogs.push_back([](wxDialog& dialog) {
        kvtest::Press(dialog, 10000);
        return Answer("0.5", "-1000", "1000", 1, false, true)(dialog);
    });
    EXPECT_TRUE(viewprop::Edit(&d.Frame(), settings));
    // 255, 0, 51 becomes 1, 0, 0.2, since 51/255 is 0.2.
    EXPECT_TRUE(PointEquals(settings.backColor, {1, 0, 0.2}));
}

// A locale whose decimal separator is a comma must not change the dialog's numbers.
TEST(Viewprop, NumbersStayInTheCLocaleUnderADecimalComma) {
    // Copies the current numeric locale into a string, because the pointer setlocale returns may
    // be overwritten by the next call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "es_ES.UTF-8")) GTEST_SKIP() << "es_ES locale missing";
    // Under es_ES, C formatting would print a comma; these results show the dialog formats and
    // reads with a point regardless.
    EXPECT_EQ(viewprop::FormatNumber(0.5), "0.500000");
    EXPECT_EQ(viewprop::FormatNumber(-1000), "-1000.000000");
    EXPECT_EQ(viewprop::ReadNumber("0.5"), 0.5);
    // Exponent notation is read as well: 1e-3 gives 0.001.
    EXPECT_EQ(viewprop::ReadNumber("1e-3"), 0.001);
    std::setlocale(LC_NUMERIC, before.c_str());
}

// Every label, help text, tooltip and title of the items has a Spanish entry.
TEST(SpanishTexts, EveryItemTextHasAnEntry) {
    // Takes everything before the last "/tests/" in this source path as the project root; without
    // that segment, substr keeps the whole path and the open fails the assertion.
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/tests/")) + "/data/po/lan_es.po";
    std::ifstream in(source);
    ASSERT_TRUE(in) << source;
    std::stringstream text;
    text << in.rdbuf();
    std::set<std::string> ids;
    const std::string po = text.str();
    // Collects only msgid entries on one line that follow a newline; a msgid split over several
    // quoted lines adds its empty first part instead.
    const std::regex msgid("\nmsgid \"(.*)\"\n");
    for (std::sregex_iterator it(po.begin(), po.end(), msgid), end; it != end; ++it) ids.insert((*it)[1]);
    // Item texts hold real tab characters, while the .po file writes them as \t; each tab is
    // replaced so the lookup matches, and the search resumes past the inserted text.
    auto escaped = [](std::string s) {
        for (size_t p = s.find('\t'); p != std::string::npos; p = s.find('\t', p)) s.replace(p, 1, "\\t");
        return s;
    };
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const menus::Item& item = menus::Items()[i];
        for (const char* t : {item.label, item.help}) {
            // Null or empty texts are skipped because they have no catalogue entry.
            if (t == nullptr || *t == 0) continue;
            EXPECT_TRUE(ids.count(escaped(t))) << t;
        }
    }
    // Texts that are not in the item table: dialog titles, plane tool tips and the viewport
    // dialog's controls.
    for (const char* t : {"Settings", "Group Names", "About", "Help", "Failed to open URL", "Set Texture Files", "Color",
                          "Plane YZ", "Plane YZ (F12)", "Plane XZ", "Plane XZ (F12)", "Viewport Properties", "OK",
                          "Cancel", "Show Normals", "Shade Mode", "Wireframe", "Smooth", "Hide", "BackGround Color",
                          "Normal size", "Near depth clipping plane", "Far depth clipping plane"})
        EXPECT_TRUE(ids.count(t)) << t;
}

TEST(SpanishTexts, MenusAndToolsShowTheCatalogue) {
    wxLocale locale;
    // The catalogue is loaded before the driver builds the frame, so menus are created translated;
    // the locale is declared first and is therefore destroyed after the driver.
    MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
    kvtest::Driver d;
    EXPECT_EQ(d.Frame().GetMenuBar()->GetMenuLabel(0), wxString::FromUTF8("&Archivo"));
    EXPECT_EQ(d.Frame().GetMenuBar()->FindItem(16)->GetItemLabel(), wxString::FromUTF8("&Línea"));
    // The plane tool starts on XY and shows its translated tip.
    EXPECT_EQ(d.Frame().GetToolBar()->GetToolShortHelp(menus::kPlaneCycleId), "Plano XY (F12)");
}

}  // namespace

#include "support/view_support.h"
#include "support/wx_harness.h"
#include "view/gl_app.h"

namespace {

// Viewport Properties changes the active viewport only: its shade mode and its
// cleared background, read back from its pixels; the other keeps black.
TEST(ViewportProperties, ChangeTheActiveViewportOnly) {
    kvtest::Driver d;
    // A second viewport gives one active canvas and one that must stay untouched.
    SendMenu(d.Frame(), menus::kNewViewportId);
    GLAppArea* active = kvtest::ShowViewport(d);
    ASSERT_NE(active, nullptr);
    GLAppArea* other = nullptr;
    // Any canvas other than the active one serves as the untouched viewport.
    for (GLApp* frame : d.Frame().viewports)
        if (frame->m_canvas != active) other = frame->m_canvas;
    ASSERT_NE(other, nullptr);
    kvtest::Script().colours = {wxColour(255, 0, 0)};
    kvtest::Script().dialogs.push_back([](wxDialog& dialog) {
        kvtest::Press(dialog, 10000);
        // Shade 0 with normals, size 2.5 and planes -50/50, after the background button has taken
        // red.
        return Answer("2.5", "-50", "50", 0, true, true)(dialog);
    });
    SendMenu(d.Frame(), menus::kViewportPropertiesId);
    EXPECT_EQ(active->m_shadeMode, 0);
    EXPECT_EQ(active->m_showNormals, 1);
    EXPECT_EQ(active->m_normalSize, 2.5);
    EXPECT_EQ(active->m_zNear, -50.0);
    EXPECT_EQ(active->m_zFar, 50.0);
    // The other viewport keeps its defaults: shade 1 and normal size 0.5.
    EXPECT_EQ(other->m_shadeMode, 1);
    EXPECT_EQ(other->m_normalSize, 0.5);
    // A filled triangle over the centre: the wireframe viewport shows the new
    // background through it, the other still fills it.
    CadTriangle tri;
    // The triangle surrounds the origin, so the projected centre falls inside it.
    tri.vertex0 = {-0.8, -0.8, 0};
    tri.vertex1 = {0.8, -0.8, 0};
    tri.vertex2 = {0, 0.8, 0};
    tri.color0 = tri.color1 = tri.color2 = {0.6, 0.4, 0.2};
    tri.normal0 = tri.normal1 = tri.normal2 = {0, 0, 1};
    d.Frame().triangles.Add(new CadTriangle(tri));
    // The UCS icon is switched off before rendering, so the sampled pixels show only the triangle
    // and the background.
    d.Frame().ucsIconMode = kUcsOff;
    // Projects the world origin to window coordinates and reads the pixel there, truncating to
    // ints.
    auto centre = [](GLAppArea* canvas) {
        double x, y;
        kvtest::WindowOf(canvas, {0, 0, 0}, x, y);
        return kvtest::PixelAt(canvas, static_cast<int>(x), static_cast<int>(y));
    };
    kvtest::RenderNow(active);
    // Corner and centre both show the red clear colour, since the wireframe viewport does not fill
    // the triangle.
    EXPECT_EQ(kvtest::PixelAt(active, 2, 2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(centre(active), (std::array<int, 3>{255, 0, 0}));
    // Pumps events up to 200 times until the other canvas's context can be made current, then sets
    // GL up if that canvas never did.
    for (int i = 0; i < 200 && !other->MakeCurrent(); ++i) kvtest::PumpEvents();
    if (!other->m_glReady && other->MakeCurrent()) other->InitGL();
    kvtest::RenderNow(other);
    EXPECT_EQ(kvtest::PixelAt(other, 2, 2), (std::array<int, 3>{0, 0, 0}));
    // The filled triangle's red 0.6 gives about 153, above 100, while the black background would
    // give 0.
    EXPECT_GT(centre(other)[0], 100);
}

TEST(ViewportProperties, CancelChangesNothing) {
    kvtest::Driver d;
    GLAppArea* canvas = kvtest::ShowViewport(d);
    ASSERT_NE(canvas, nullptr);
    // Values that all differ from the defaults, answered with Cancel.
    kvtest::Script().dialogs.push_back(Answer("7", "7", "7", 2, true, false));
    SendMenu(d.Frame(), menus::kViewportPropertiesId);
    EXPECT_EQ(canvas->m_shadeMode, 1);
    EXPECT_EQ(canvas->m_normalSize, 0.5);
    EXPECT_EQ(canvas->m_zFar, 1000.0);
}

// Equal or reversed planes (as they read, leading numbers counting) are refused
// by OK with a message: the fields get the planes back that the dialog opened
// with, and the dialog stays open; OK then keeps those planes and takes the
// other settings.
TEST(ViewportProperties, PlanesOutOfOrderAreRefused) {
    // Every pair reads as near >= far: 5/5 equal, 10/-10 reversed, "5x"/"5.0" both 5, and
    // empty/"0" both 0.
    const struct {
        const char* nearPlane;
        const char* farPlane;
    } cases[] = {{"5", "5"}, {"10", "-10"}, {"5x", "5.0"}, {"", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nearPlane) + " / " + c.farPlane);
        // A fresh driver per case, so the shown messages and the queues start empty.
        kvtest::Driver d;
        GLAppArea* canvas = kvtest::ShowViewport(d);
        ASSERT_NE(canvas, nullptr);
        wxString refusedNear, refusedFar;
        int refusedResult = -1;
        // One OK answer for the refusal message box.
        kvtest::Script().messageAnswers.push_back(wxOK);
        kvtest::Script().dialogs.push_back([&](wxDialog& dialog) {
            auto& v = dynamic_cast<Viewprop&>(dialog);
            // The first OK is refused, returning code 0 and resetting the plane fields; the second
            // Press then accepts the dialog.
            refusedResult = Answer("2", c.nearPlane, c.farPlane, 0, true, true)(dialog);
            refusedNear = v.m_nearText->GetValue();
            refusedFar = v.m_farText->GetValue();
            kvtest::Press(v, wxID_OK);
            return v.GetReturnCode();
        });
        SendMenu(d.Frame(), menus::kViewportPropertiesId);
        ASSERT_EQ(kvtest::Script().shown.size(), 1u);
        EXPECT_EQ(kvtest::Script().shown[0].message, "The near clipping plane must be less than the far clipping plane");
        EXPECT_EQ(kvtest::Script().shown[0].caption, "Viewport Properties");
        EXPECT_EQ(refusedResult, 0);
        EXPECT_EQ(refusedNear, "-1000.000000");
        EXPECT_EQ(refusedFar, "1000.000000");
        EXPECT_EQ(canvas->m_zNear, -1000.0);
        EXPECT_EQ(canvas->m_zFar, 1000.0);
        // Normal size 2 and shade 0 from the refused attempt are still in the fields and are taken
        // by the second OK.
        EXPECT_EQ(canvas->m_normalSize, 2.0);
        EXPECT_EQ(canvas->m_shadeMode, 0);
    }
}

}  // namespace

#include <GL/gl.h>

namespace {

TEST(Popups, TopFromTheViewsPopupIsViewTopOfTheMenu) {
    kvtest::Driver d;
    GLAppArea* canvas = kvtest::ShowViewport(d);
    ASSERT_NE(canvas, nullptr);
    // Starts from another predefined view, so choosing Top has to change the matrix.
    canvas->SetPredefinedView(2);
    kvtest::Script().popupChoices = {32};
    SendMenu(d.Frame(), menus::kViewsPopupId);
    // Reads the modelview matrix of this canvas's context: Top is the identity, whose column-major
    // entries 0, 5, 10 and 15 are 1.
    ASSERT_TRUE(canvas->MakeCurrent());
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

}  // namespace

#include "dialogs/about_box.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/prg_settings.h"
#include "dialogs/tex_form.h"

namespace {

// Settings, Group Names and About open their own dialog modally on the seam,
// each under its translated title.
TEST(FrameDialogs, ItemsOpenTheirDialogsThroughTheSeam) {
    kvtest::Driver d;
    std::vector<wxString> titles;
    std::vector<bool> kinds;
    // Three callbacks, used in order, one per SendMenu; each records the title and whether the
    // dialog has the expected class, and they return 1, 0 and 1 as the modal results.
    kvtest::Script().dialogs = {
        [&](wxDialog& dialog) {
            titles.push_back(dialog.GetTitle());
            kinds.push_back(dynamic_cast<PrgSettings*>(&dialog) != nullptr);
            return 1;
        },
        [&](wxDialog& dialog) {
            titles.push_back(dialog.GetTitle());
            kinds.push_back(dynamic_cast<GroupNameDiag*>(&dialog) != nullptr);
            return 0;
        },
        [&](wxDialog& dialog) {
            titles.push_back(dialog.GetTitle());
            kinds.push_back(dynamic_cast<About*>(&dialog) != nullptr);
            return 1;
        }};
    SendMenu(d.Frame(), menus::kSettingsId);
    SendMenu(d.Frame(), menus::kGroupNamesId);
    SendMenu(d.Frame(), menus::kAboutId);
    EXPECT_EQ(titles, (std::vector<wxString>{"Settings", "Group Names", "About"}));
    EXPECT_EQ(kinds, (std::vector<bool>{true, true, true}));
    // Every queued callback was used.
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
}

// The texture list editor answers through the seam; its entries on OK are the
// new list in the order it shows them.
TEST(TextureFiles, OkReplacesTheListInTheDialogsOrderAndCancelKeepsIt) {
    std::vector<wxString> folders, titles;
    // Captures entries by value but folders and titles by reference; it records the form's title
    // and starting folder, sets its list to the given entries and returns 1 for OK or 0 for
    // Cancel.
    auto answer = [&](bool ok, const wxArrayString& entries) {
        return [&folders, &titles, ok, entries](wxDialog& dialog) {
            auto& form = dynamic_cast<TexForm&>(dialog);
            titles.push_back(form.GetTitle());
            folders.push_back(form.directory);
            form.files = entries;
            return ok ? 1 : 0;
        };
    };
    kvtest::Driver d;
    EXPECT_TRUE(d.Frame().GetMenuBar()->IsEnabled(menus::kTextureFilesId));
    d.Engine().m_textureNames.Add("/t/a.png");
    d.Engine().m_textureNames.Add("/t/b.png");
    wxArrayString kept;
    kept.Add("/t/c.png");
    kept.Add("/t/b.png");
    kvtest::Script().dialogs = {answer(false, kept), answer(true, kept)};
    // The pictures are not there: each showing says so once before the list.
    kvtest::Script().messageAnswers = {wxOK, wxOK};
    SendMenu(d.Frame(), menus::kTextureFilesId);
    // Cancel keeps a.png and b.png, even though the form's list was changed.
    ASSERT_EQ(d.Engine().m_textureNames.size(), 2u);
    EXPECT_EQ(d.Engine().m_textureNames[0], "/t/a.png");
    // With a document path, the second showing opens in its folder, /models/ship.
    d.Frame().fileName.Assign("/models/ship/hull.kvr");
    SendMenu(d.Frame(), menus::kTextureFilesId);
    ASSERT_EQ(d.Engine().m_textureNames.size(), 2u);
    // OK replaces the list with the entries in the order given: c before b.
    EXPECT_EQ(d.Engine().m_textureNames[0], "/t/c.png");
    EXPECT_EQ(d.Engine().m_textureNames[1], "/t/b.png");
    // No document file: the dialog starts with an empty folder.
    EXPECT_EQ(folders, (std::vector<wxString>{"", "/models/ship"}));
    EXPECT_EQ(titles[0], "Set Texture Files");
    EXPECT_EQ(kvtest::Script().shown.size(), 2u);
}

TEST(Quit, CtrlQClosesTheMainWindowAtOnceWhileACommandRuns) {
    kvtest::Driver d;
    SendMenu(d.Frame(), 16);
    d.Point(0, 0, 0);
    // Asks the frame's accelerator table which command Ctrl+Q maps to, so the test follows the
    // real binding.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'Q';
    key.m_controlDown = true;
    SendMenu(d.Frame(), d.Frame().GetAcceleratorTable()->GetCommand(key));
    // The frame is scheduled for destruction even though the line command still holds a point.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(&d.Frame()));
}

TEST(PlaneTool, F12CyclesThePlaneAndTheToolFollows) {
    kvtest::Driver d;
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_F12;
    const int id = d.Frame().GetAcceleratorTable()->GetCommand(key);
    const char* tips[] = {"Plane YZ", "Plane XZ", "Plane XY"};
    // The tool starts on XY, so the presses give planes 0, 1 and 2 in turn.
    for (int plane = 0; plane < 3; ++plane) {
        SendMenu(d.Frame(), id);
        EXPECT_EQ(d.Frame().workPlane, plane);
        EXPECT_EQ(d.Frame().GetToolBar()->GetToolShortHelp(menus::kPlaneCycleId), tips[plane]);
        EXPECT_EQ(d.Frame().GetToolBar()->GetToolPos(menus::kPlaneCycleId), menus::kPlaneToolPosition);
    }
}

}  // namespace

#include <wx/valtext.h>

namespace {

// The fields take digits, ".", ",", signs and exponents; a letter is refused.
TEST(Viewprop, FieldsAcceptNumberCharactersOnly) {
    kvtest::Driver d;
    wxString values[3] = {"0.5", "-1000", "1000"};
    const Point3 black{0, 0, 0};
    // Built directly instead of through Edit, with three field strings, shade 1 and a black
    // background, so the validators can be checked without showing the dialog.
    auto* dialog = new Viewprop(&d.Frame(), wxID_ANY, "Viewport Properties", values, 1, &black);
    for (wxTextCtrl* field : {dialog->m_normalSizeText, dialog->m_nearText, dialog->m_farText}) {
        // Each field must carry a wxTextValidator; IsValid returns an empty string for accepted
        // text and an error message otherwise.
        const auto* validator = dynamic_cast<wxTextValidator*>(field->GetValidator());
        ASSERT_NE(validator, nullptr);
        EXPECT_TRUE(validator->IsValid("-1.5e+3").empty());
        EXPECT_TRUE(validator->IsValid("2,5").empty());
        EXPECT_FALSE(validator->IsValid("1a").empty());
    }
    // Destroy is used instead of delete, as wxWidgets requires for top-level windows.
    dialog->Destroy();
}

}  // namespace
