// The main window: initial state, the command pane, typed input reaching the
// engine as the right kind of data, the relays, the sash rule and translation.
#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/sashwin.h>
#include <wx/laywin.h>

#include "engine/events.h"
#include "mainwin/app_host.h"
#include "mainwin/my_app.h"
#include "support/driver.h"
#include "support/scripted_modal.h"
#include "support/wx_harness.h"

namespace {

// Records what reaches the "line" command (code 1) without drawing anything.
class InputProbe {
public:
    // For the probe's lifetime this replaces the action for code 1. Every word is recorded, but
    // only "setCmdData" words carry a CmdInput, so `inputs` counts exactly the typed pieces that
    // reached the engine as data.
    InputProbe() {
        cmds::SetCodeAction(1, [this](cmds& e) {
            words.push_back(e.m_dataWord);
            if (e.m_dataWord == "setCmdData") inputs.push_back(e.m_cmdInput);
            e.m_step = 1;
        });
    }
    // The action's lambda captures `this`, so it is cleared here; a later test reaching code 1
    // would otherwise write into a destroyed probe.
    ~InputProbe() { cmds::SetCodeAction(1, nullptr); }
    std::vector<wxString> words;
    std::vector<CmdInput> inputs;
};

// The frame is built directly rather than through the driver, so these are the constructor's own
// defaults.
TEST(MainWindow, FreshFrame) {
    auto* f = new CadForm(nullptr, wxID_ANY, "Kelvaro", wxDefaultPosition, wxSize(500, 400),
                          wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(f->GetTitle(), "Kelvaro");
    EXPECT_EQ(f->programPath, KV_DATA_DIR);
    ASSERT_EQ(f->groupNames.GetCount(), 1u);
    EXPECT_TRUE(f->groupNames[0].name.empty());
    // The counts sum to zero only if every collection is empty, while `groupNames` holds its
    // single entry with an empty name.
    EXPECT_EQ(f->lines.GetCount() + f->triangles.GetCount() + f->texts.GetCount() + f->groups.GetCount() +
                  f->previewGroups.GetCount() + f->selection.GetCount() + f->groupNameLinks.GetCount(),
              0u);
    EXPECT_EQ(f->displayFlags, 15);
    EXPECT_EQ(f->workPlane, 2);
    EXPECT_EQ(f->ucsIconMode, 2);
    EXPECT_EQ(f->mouseMode, 3);
    EXPECT_EQ(f->orthoMode, 0);
    EXPECT_EQ(f->currentColor.x, 0.5);
    EXPECT_EQ(f->currentColor.z, 1.0);
    EXPECT_EQ(f->promptLabel->GetLabel(), "Command:");
    // The command history starts with three lines: an empty one, the cancel line and the
    // new-viewport line.
    EXPECT_EQ(f->commands->GetValue(), "\n**Cancel**\n--New Viewport--");
    EXPECT_EQ(f->viewports.size(), 1u);
    EXPECT_EQ(f->commands->GetId(), 75);
    EXPECT_EQ(f->commandInput->GetId(), 74);
    EXPECT_EQ(f->commandPane->GetId(), 73);
    EXPECT_EQ(f->nullEvent->GetEventType(), wxEVT_NULL);
    ASSERT_NE(f->GetStatusBar(), nullptr);
    EXPECT_EQ(f->GetStatusBar()->GetFieldsCount(), 1);
    EXPECT_FALSE(f->cursors[0].IsOk());
    EXPECT_FALSE(f->cursors[6].IsOk());
    // The names map to slots 1 to 5 in order, and slots 0 and 6 never get an image. A cursor is
    // loaded only when its image file exists, so this check holds whether or not the data
    // directory ships the images.
    for (const char* name : {"zoomi", "rotatei", "crosseli", "crossi", "pani"}) {
        const int slot = std::string(name) == "zoomi" ? 1 : std::string(name) == "rotatei" ? 2
                       : std::string(name) == "crosseli" ? 3 : std::string(name) == "crossi" ? 4 : 5;
        EXPECT_EQ(f->cursors[slot].IsOk(), wxFileExists(f->ImagePath(name))) << name;
    }
    // The command pane holds pointers to the frame's own fields, so later changes to the frame are
    // seen there without copying.
    EXPECT_EQ(f->commands->m_originOffset, &f->originOffset);
    EXPECT_EQ(f->commands->m_workPlane, &f->workPlane);
    EXPECT_EQ(f->commands->m_mouseMode, &f->mouseMode);
    // Destroy only schedules deletion; processing idle lets the pending delete run before the next
    // test.
    f->Destroy();
    wxTheApp->ProcessIdle();
}

struct TypedCase {
    const char* typed;
    int plane;
    int kind;
    double x, y, z;
};

TEST(MainWindow, TypedPiecesReachTheEngineAsData) {
    // The two typed numbers fill the work plane's two axes, so "3,4 " gives (3,4,0) on plane 2,
    // (3,0,4) on plane 1 and (0,3,4) on plane 0. A leading "@" gives kind 1, a lone number gives
    // kind 2, and "5<90" is polar: 5·cos 90° and 5·sin 90° give (0,5,0).
    const TypedCase cases[] = {
        {"0,0,0 ", 2, 0, 0, 0, 0},      {"@10,0,0 ", 2, 1, 10, 0, 0},  {"3,4 ", 2, 0, 3, 4, 0},
        {"3,4 ", 1, 0, 3, 0, 4},        {"3,4 ", 0, 0, 0, 3, 4},       {"5<90 ", 2, 0, 0, 5, 0},
        {"2.5 ", 2, 2, 2.5, 0, 0},      {"@1,2,3 ", 2, 1, 1, 2, 3},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh driver and probe for each case, so `inputs` holds only this case's piece.
        kvtest::Driver d;
        InputProbe probe;
        d.Word("line");
        d.Frame().workPlane = c.plane;
        d.Type(c.typed);
        ASSERT_EQ(probe.inputs.size(), 1u);
        EXPECT_EQ(probe.inputs[0].kind, c.kind);
        EXPECT_NEAR(probe.inputs[0].x, c.x, 1e-12);
        EXPECT_NEAR(probe.inputs[0].y, c.y, 1e-12);
        EXPECT_NEAR(probe.inputs[0].z, c.z, 1e-12);
        // The echoed line is the typed text without its trailing space, which only ends the piece.
        wxString echo(c.typed);
        echo.RemoveLast();
        EXPECT_EQ(d.LastLine(), echo);
        EXPECT_TRUE(d.Frame().commandInput->GetValue().empty());
    }
}

TEST(MainWindow, DegreesMinutesSecondsPolarByEnter) {
    kvtest::Driver d;
    InputProbe probe;
    d.Word("line");
    // ChangeValue sets the text without sending a text event, so the piece is submitted only by
    // Enter. Here 1d30'0" is 1 + 30/60 = 1.5 degrees.
    d.Frame().commandInput->ChangeValue("5<1d30'0\"");
    d.Enter();
    ASSERT_EQ(probe.inputs.size(), 1u);
    EXPECT_NEAR(probe.inputs[0].x, 5 * std::cos(1.5 * M_PI / 180), 1e-12);
    EXPECT_NEAR(probe.inputs[0].y, 5 * std::sin(1.5 * M_PI / 180), 1e-12);
    EXPECT_EQ(d.LastLine(), "5<1d30'0\"");
}

TEST(MainWindow, PastedTextSendsEachSpaceEndedPiece) {
    kvtest::Driver d;
    InputProbe probe;
    // Three words reach code 1: "BlankCommand" when the line command starts, then one "setCmdData"
    // for each space-ended point. The second point has x 5.
    d.Type("line 0,0 5,5 ");
    ASSERT_EQ(probe.words.size(), 3u);
    EXPECT_EQ(probe.words[0], "BlankCommand");
    EXPECT_EQ(probe.inputs.size(), 2u);
    EXPECT_EQ(probe.inputs[1].x, 5);
    EXPECT_TRUE(d.Frame().commandInput->GetValue().empty());

    kvtest::Driver e;
    InputProbe second;
    // Without a final space only "0,0" is sent as data, yet the input line is still left empty.
    e.Type("line 0,0 5,5");
    EXPECT_EQ(second.inputs.size(), 1u);
    EXPECT_TRUE(e.Frame().commandInput->GetValue().empty());
}

TEST(MainWindow, TypedPointAtIdleEchoesAndIsRefused) {
    kvtest::Driver d;
    // At idle the point is echoed as typed, then refused as a command.
    d.Type("1,2 ");
    const auto h = d.History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0], "1,2");
    EXPECT_EQ(h[1], "Command not found");
}

TEST(MainWindow, TypedOrthoTogglesAndPrints) {
    kvtest::Driver d;
    d.Type("ortho ");
    EXPECT_EQ(d.Frame().orthoMode, 1);
    EXPECT_EQ(d.LastLine(), "'ortho");
    EXPECT_EQ(d.History().size(), 1u);  // a word is not echoed
    // Menu item 55 toggles ortho back to 0 and prints the same "'ortho" line.
    wxCommandEvent menu(wxEVT_MENU, 55);
    d.Frame().GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(d.Frame().orthoMode, 0);
    EXPECT_EQ(d.LastLine(), "'ortho");
}

TEST(MainWindow, EscCancelsAndEmptiesTheInputLine) {
    kvtest::Driver d;
    InputProbe probe;
    d.Word("line");
    d.Frame().commandInput->ChangeValue("12");
    // Menu item 68 works as Esc: the running command receives "**Cancel**" and the partly typed
    // "12" is cleared.
    wxCommandEvent esc(wxEVT_MENU, 68);
    d.Frame().GetEventHandler()->ProcessEvent(esc);
    EXPECT_EQ(probe.words.back(), "**Cancel**");
    EXPECT_TRUE(d.Frame().commandInput->GetValue().empty());
}

TEST(MainWindow, SnapMenuItemsSetTheSnapMode) {
    kvtest::Driver d;
    const struct {
        int id, mode;
    } items[] = {{107, 1}, {108, 2}, {111, 5}};
    for (const auto& item : items) {
        wxCommandEvent menu(wxEVT_MENU, item.id);
        d.Frame().GetEventHandler()->ProcessEvent(menu);
        EXPECT_EQ(d.Engine().m_snapMode, item.mode);
        EXPECT_EQ(d.Engine().m_lastSnapMode, item.mode);
    }
    EXPECT_EQ(d.LastLine(), "--Snap ON (nearest)--");
}

TEST(MainWindow, RelaysOfStatusFocusAndMouseMode) {
    kvtest::Driver d;
    d.Frame().Show();
    auto* status = d.Frame().GetStatusBar();
    wxCommandEvent text(EVT_CAD_STATUS_TEXT, 0);
    text.SetString("1.0000, 2.0000, 0.0000");
    d.Frame().GetEventHandler()->ProcessEvent(text);
    EXPECT_EQ(status->GetStatusText(0), "1.0000, 2.0000, 0.0000");
    // None of these modes has a cursor image, including 9 and the negative -1, yet `mouseMode`
    // still takes each value.
    for (int mode : {0, 6, 9, -1}) {
        d.Engine().SetMouseMode(mode);
        EXPECT_EQ(d.Frame().mouseMode, mode);
        EXPECT_FALSE(d.Frame().CursorFor(mode).IsOk()) << mode;
    }
    d.Engine().SetPrompt("A much longer prompt than before:");
    EXPECT_EQ(d.Prompt(), "A much longer prompt than before:");
}

TEST(MainWindow, SashNeverLowerThanTheInputLine) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.Show();
    // Pumping events lets layout give the input line its real height before the cases read it.
    kvtest::PumpEvents();
    // The rule compares with the input line's height at the moment of the drag.
    const struct {
        int dragged;  // 0: the input line's current height
        wxSashDragStatus status;
        bool takesDragged;
    } cases[] = {{150, wxSASH_STATUS_OK, true},
                 {0, wxSASH_STATUS_OK, true},
                 {1, wxSASH_STATUS_OK, false},
                 {300, wxSASH_STATUS_OUT_OF_RANGE, false}};
    // With a typical line height: 150 is taken as dragged; exactly the line height is taken; 1 is
    // raised to the line height; an out-of-range drag leaves the pane's height unchanged.
    for (const auto& c : cases) {
        const int lineHeight = f.commandInput->GetSize().y;
        const int before = f.commandPane->GetSize().y;
        const int dragged = c.dragged == 0 ? lineHeight : c.dragged;
        wxSashEvent drag(CadForm::kPaneId, wxSASH_TOP);
        drag.SetEventObject(f.commandPane);
        drag.SetDragRect(wxRect(0, 0, 400, dragged));
        drag.SetDragStatus(c.status);
        f.GetEventHandler()->ProcessEvent(drag);
        const int expected = c.status == wxSASH_STATUS_OUT_OF_RANGE ? before
                             : c.takesDragged                       ? dragged
                                                                    : lineHeight;
        EXPECT_EQ(f.commandPane->GetSize().y, expected) << dragged;
    }
}

// The locale lives only in this block, so its destruction is what restores English for the check
// after it.
TEST(Translation, LanguageOneShowsSpanish) {
    {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
        EXPECT_EQ(wxGetTranslation("Command not found"), "Comando no encontrado");
        kvtest::Driver d;
        EXPECT_EQ(d.Prompt(), "Comando:");
        d.Word("nada");
        EXPECT_EQ(d.LastLine(), "Comando no encontrado");
        d.Esc();
        EXPECT_EQ(d.LastLine(), "**Cancelar**");
        EXPECT_EQ(d.Engine().m_lastCommand, "**Cancelar**");
        // Numbers stay in the C locale whatever the language.
        InputProbe probe;
        d.Word("line");
        d.Type("1.5 ");
        ASSERT_EQ(probe.inputs.size(), 1u);
        EXPECT_EQ(probe.inputs[0].kind, kInputNumber);
        EXPECT_EQ(probe.inputs[0].x, 1.5);
        d.Type("1.5,2.25 ");
        ASSERT_EQ(probe.inputs.size(), 2u);
        EXPECT_EQ(probe.inputs[1].y, 2.25);
    }
    // With the locale destroyed, the same message comes back untranslated.
    EXPECT_EQ(wxGetTranslation("Command not found"), "Command not found");
}

TEST(Translation, OtherLanguagesStayEnglish) {
    // Only language 1 loads the Spanish catalogue; 0, 2 and the negative -1 leave messages as
    // written.
    for (long language : {0L, 2L, -1L}) {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, language, KV_DATA_DIR);
        EXPECT_EQ(wxGetTranslation("Command:"), "Command:") << language;
    }
}

}  // namespace

namespace {

// After "nada" and Esc the last command is "**Cancel**". A space, then Enter, on an empty line
// each send an empty piece, and the empty piece repeats that last command.
TEST(InputLine, ASpaceOrEnterOnAnEmptyLineRepeatsTheLastCommand) {
    kvtest::Driver d;
    d.Type("nada ");
    d.Esc();
    d.ClearHistory();
    d.Type(" ");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    d.ClearHistory();
    d.Enter();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    // Esc sends no command-line piece, so there are three: "nada" and the two empty ones.
    const auto pieces = d.EventsOf(EVT_CAD_COMMAND_LINE);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, "nada");
    EXPECT_EQ(pieces[1].text, "");
    EXPECT_EQ(pieces[2].text, "");
}

TEST(ModelHostOfTheProgram, ReadsTheConfigurationAndTheCatalogue) {
    AppModelHost host;
    EXPECT_EQ(host.ProgramPath(), KV_DATA_DIR);
    EXPECT_EQ(host.Translate("Fatal error"), "Fatal error");
    // The scripted modal answers wxOK to the single message box; the error icon flag is expected
    // to reach it as wxICON_ERROR.
    kvtest::Script().messageAnswers.push_back(wxOK);
    host.ShowMessage("Font not Found", "Fatal error", kMsgOk | kMsgIconError);
    ASSERT_EQ(kvtest::Script().shown.size(), 1u);
    EXPECT_EQ(kvtest::Script().shown[0].caption, "Fatal error");
    EXPECT_TRUE(kvtest::Script().shown[0].style & wxICON_ERROR);
    // The script is shared by all tests, so it is reset here to leave no queued answers or
    // recorded messages behind.
    kvtest::Script() = kvtest::ScriptedModal();
}

}  // namespace
