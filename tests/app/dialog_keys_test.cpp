// Real key presses in real dialogs under a window manager (openbox on a display
// of the test's own, tests/tools/under_window_manager.py): the about box closes
// on the keys that press a default button, and after the settings dialog and its
// restart box the keyboard is back in the main window's input line.
#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/dialog_common.h"
#include "dialogs/prg_settings.h"
#include "mainwin/menu_items.h"
#include "modal/modal_seam.h"
#include "support/driver.h"
#include "support/screen_windows.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "support/wx_harness.h"

namespace {

using kvtest::Script;
using kvtest::WaitFor;

// Most looks at the screen before a step gives up: a bound for a loaded
// machine, not a time the test measures.
constexpr int kMostLooks = 500;

// The real windows of the program, modal as a user meets them; the file and
// directory choosers stay scripted. While a dialog is up, a timer runs the
// test's next step every few tens of milliseconds until the step says it is
// done; a dialog still open after every step and kMostLooks more looks is
// ended as Cancel, so a key that does nothing fails the test instead of
// hanging it.
class RealDialogs : public ModalSeam {
public:
    // Returns true once it has done its part.
    using Step = std::function<bool(wxDialog& dialog)>;
    std::vector<Step> steps;
    std::vector<int> results;  // of every modal dialog of the program shown

    wxString FilePath(wxWindow* parent, const wxString& message, const wxString& folder, const wxString& file,
                      const wxString& wildcard, long style) override {
        return Script().FilePath(parent, message, folder, file, wildcard, style);
    }
    int ShowModal(wxDialog& dialog) override {
        size_t next = 0;
        int looks = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (next < steps.size()) {
                if (steps[next](dialog)) ++next, looks = 0;
                else if (++looks >= kMostLooks) ++next, looks = 0;
                return;
            }
            if (++looks < kMostLooks || !dialog.IsModal()) return;
            timer.Stop();
            dialog.EndModal(wxID_CANCEL);
        });
        timer.Start(20);
        const int result = dialog.ShowModal();
        timer.Stop();
        steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(std::min(next, steps.size())));
        results.push_back(result);
        return result;
    }
};

// A step that waits until the window titled title has settled on the screen,
// then runs act once on the dialog.
RealDialogs::Step WhenSettled(const wxString& title, std::function<void(wxDialog&)> act) {
    auto window = std::make_shared<kvtest::SettledWindow>(title);
    return [window, act](wxDialog& dialog) {
        if (!window->Look()) return false;
        act(dialog);
        return true;
    };
}

// The main window shown over a viewport, settled, with the keyboard in its
// input line as after start-up.
void ReadyOnScreen(kvtest::Driver& d) {
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    d.Frame().SetSize(150, 100, 900, 700);
    d.Frame().Raise();
    ASSERT_TRUE(kvtest::SettledOnScreen(d.Frame().GetTitle()).shown);
    d.Frame().commandInput->SetFocus();
    kvtest::Settle();
}

// The about box's only way out besides Escape and the close box is OK: each key
// that presses a default button ends it with OK, as a user presses it.
TEST(WindowManager, TheAboutBoxClosesWithEnterKeypadEnterAndSpace) {
    kvtest::Driver d;
    ASSERT_NO_FATAL_FAILURE(ReadyOnScreen(d));
    RealDialogs seam;
    SetModalSeam(&seam);
    for (int key : {WXK_RETURN, WXK_NUMPAD_ENTER, WXK_SPACE}) {
        SCOPED_TRACE(key);
        seam.results.clear();
        seam.steps = {WhenSettled(wxGetTranslation("About"), [key](wxDialog&) { wxUIActionSimulator().Char(key); })};
        d.Menu(menus::kAboutId);
        ASSERT_EQ(seam.results.size(), 1u);
        EXPECT_EQ(seam.results[0], wxID_OK);
        EXPECT_TRUE(seam.steps.empty());
    }
    SetModalSeam(&Script());
}

// Clicks OK in the settings dialog after picking a language, then presses
// Enter in the restart box once it has settled; the dialog's result.
int SettingsWithRestart(kvtest::Driver& d, RealDialogs& seam) {
    bool restartShown = false;
    seam.results.clear();
    seam.steps = {WhenSettled(wxGetTranslation("Settings"), [](wxDialog& dialog) {
        auto* settings = dynamic_cast<PrgSettings*>(&dialog);
        if (settings == nullptr) return;
        settings->languageCombo->SetValue("English");
        wxUIActionSimulator mouse;
        const wxRect ok = settings->okButton->GetScreenRect();
        mouse.MouseMove(ok.GetPosition() + wxPoint(ok.width / 2, ok.height / 2));
        kvtest::Settle();
        mouse.MouseClick();
    })};
    // The restart box runs a loop of its own, where this timer presses Enter.
    wxTimer restart;
    kvtest::SettledWindow box(wxGetTranslation("Information"));
    int looks = 0;
    restart.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!box.Look() && ++looks < kMostLooks) return;
        restart.Stop();
        restartShown = box.Seen().shown;
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    restart.Start(20);
    d.Menu(menus::kSettingsId);
    restart.Stop();
    EXPECT_TRUE(restartShown) << "the restart box was not shown";
    return seam.results.size() == 1 ? seam.results[0] : -1;
}

// OK after a change asks for a restart; once that box and the dialog are gone,
// typed keys reach the input line and Ctrl+Q quits, without a click first. The
// window manager may or may not have given the keyboard to some window by
// then (it depends on the order in which it and the program see the two
// windows go), so the settings are gone through several times.
TEST(WindowManager, AfterTheSettingsAndTheRestartBoxTheKeyboardIsInTheInputLine) {
    wxConfigBase* config = wxConfigBase::Get();
    ASSERT_NE(config, nullptr);
    const bool hadLanguage = config->HasEntry(dialogs::kLanguageKey);
    const long language = config->ReadLong(dialogs::kLanguageKey, 0);
    {
        kvtest::Driver d;
        ASSERT_NO_FATAL_FAILURE(ReadyOnScreen(d));
        RealDialogs seam;
        SetModalSeam(&seam);
        wxUIActionSimulator keys;
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(SettingsWithRestart(d, seam), 1);
            d.Frame().commandInput->ChangeValue(wxEmptyString);
            keys.Text("lime");
            WaitFor([&] { return d.Frame().commandInput->GetValue() == "lime"; });
            EXPECT_EQ(d.Frame().commandInput->GetValue(), "lime");
        }
        SetModalSeam(&Script());
        keys.Char('q', wxMOD_CONTROL);
        WaitFor([&] { return d.Closed(); });
        EXPECT_TRUE(d.Closed());
    }
    // The test's configuration is left as it was found.
    if (hadLanguage) config->Write(dialogs::kLanguageKey, language);
    else config->DeleteEntry(dialogs::kLanguageKey);
}

}  // namespace
