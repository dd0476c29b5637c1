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

// Most looks at the screen, 20 ms apart, before a step gives up: a bound for a
// loaded machine, not a time the test measures.
constexpr int kMostLooks = 500;

// The program's own dialogs and message boxes for real, modal as a user meets
// them; the file and folder choosers stay scripted. While a dialog is up, a
// timer runs the test's next step at each look until the step says it is done;
// a dialog still open long after its last step is ended as Cancel, so a key
// that does nothing fails the test instead of hanging it.
class RealDialogs : public ModalSeam {
public:
    // Returns true once it has done its part.
    using Step = std::function<bool(wxDialog& dialog)>;
    std::vector<Step> steps;
    std::vector<int> results;  // of every dialog of the program shown

    wxString FilePath(wxWindow* parent, const wxString& message, const wxString& folder, const wxString& file,
                      const wxString& wildcard, long style) override {
        return Script().FilePath(parent, message, folder, file, wildcard, style);
    }
    wxString DirPath(wxWindow* parent, const wxString& message, const wxString& folder) override {
        return Script().DirPath(parent, message, folder);
    }
    int ShowModal(wxDialog& dialog) override {
        size_t next = 0;
        int looks = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (next < steps.size()) {
                if (steps[next](dialog) || ++looks >= kMostLooks) ++next, looks = 0;
                return;
            }
            // A box of the dialog's own may still be on its way.
            if (++looks < 2 * kMostLooks || !dialog.IsModal()) return;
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

// A step that waits until the window titled title has settled on the screen
// with the keyboard in it, then runs act once on the dialog.
RealDialogs::Step WhenSettled(const wxString& title, std::function<void(wxDialog&)> act) {
    auto window = std::make_shared<kvtest::SettledWindow>(title);
    return [window, title, act](wxDialog& dialog) {
        if (!window->Look() || !kvtest::HasKeyboard(title)) return false;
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
    WaitFor([&] { return kvtest::HasKeyboard(d.Frame().GetTitle()); });
    ASSERT_TRUE(kvtest::HasKeyboard(d.Frame().GetTitle()));
}

// The about box's only way out besides Escape and the close box is OK: each key
// that presses a default button ends it with OK, as a user presses it.
TEST(WindowManagerKeys, TheAboutBoxClosesWithEnterKeypadEnterAndSpace) {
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

// Presses Enter in the restart box once it has settled with the keyboard, again
// while it stays; a box that will not go is closed as by its close box. Runs in
// the box's own modal loop, from a timer.
class RestartBoxAnswer {
public:
    RestartBoxAnswer() : title_(wxGetTranslation("Information")), box_(title_) {
        timer_.Bind(wxEVT_TIMER, &RestartBoxAnswer::Look, this);
        timer_.Start(20);
    }
    ~RestartBoxAnswer() { timer_.Stop(); }
    RestartBoxAnswer(const RestartBoxAnswer&) = delete;
    RestartBoxAnswer& operator=(const RestartBoxAnswer&) = delete;
    int presses = 0;
    bool closedByForce = false;

private:
    void Look(wxTimerEvent&) {
        ++looks_;
        if (presses > 0 && !kvtest::OnScreen(title_).shown) return;  // gone
        if (looks_ >= 2 * kMostLooks) {
            closedByForce = true;
            kvtest::AskToClose(title_);
            return;
        }
        if (!box_.Look() || !kvtest::HasKeyboard(title_) || looks_ < nextPress_) return;
        wxUIActionSimulator().Char(WXK_RETURN);
        ++presses;
        nextPress_ = looks_ + 150;
    }

    wxString title_;
    kvtest::SettledWindow box_;
    wxTimer timer_;
    int looks_ = 0, nextPress_ = 0;
};

// Clicks OK in the settings dialog after picking a language, and answers the
// restart box with Enter; the dialog's result.
int SettingsWithRestart(kvtest::Driver& d, RealDialogs& seam) {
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
    RestartBoxAnswer answer;
    d.Menu(menus::kSettingsId);
    EXPECT_GT(answer.presses, 0) << "the restart box was not shown";
    EXPECT_FALSE(answer.closedByForce) << "Enter did not close the restart box";
    return seam.results.size() == 1 ? seam.results[0] : -1;
}

// OK after a change asks for a restart; once that box and the dialog are gone,
// the main window has the keyboard: typed keys reach the input line and Ctrl+Q
// quits, without a click first. Whether the window manager had found the
// keyboard a home by then depends on the order in which it and the program
// see the two windows go, so the settings are gone through several times:
// three rounds in each of two tests, which run one after the other alone.
class WindowManagerKeysRounds : public ::testing::TestWithParam<int> {};

TEST_P(WindowManagerKeysRounds, AfterTheSettingsAndTheRestartBoxTheKeyboardIsInTheInputLine) {
    wxConfigBase* config = wxConfigBase::Get();
    ASSERT_NE(config, nullptr);
    const bool hadLanguage = config->HasEntry(dialogs::kLanguageKey);
    const long language = config->ReadLong(dialogs::kLanguageKey, 0);
    {
        kvtest::Driver d;
        ASSERT_NO_FATAL_FAILURE(ReadyOnScreen(d));
        const wxString title = d.Frame().GetTitle();
        RealDialogs seam;
        SetModalSeam(&seam);
        wxUIActionSimulator keys;
        for (int round = 3 * GetParam(); round < 3 * GetParam() + 3; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(SettingsWithRestart(d, seam), 1);
            WaitFor([&] { return kvtest::HasKeyboard(title); });
            EXPECT_TRUE(kvtest::HasKeyboard(title));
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

INSTANTIATE_TEST_SUITE_P(Half, WindowManagerKeysRounds, ::testing::Values(0, 1));

}  // namespace
