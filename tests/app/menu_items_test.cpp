// Tests of the menu bar, toolbar, accelerators and bindings made from the item
// table: every word item reaches the engine, every handler item its handler,
// every accelerator its id, and the toolbar keeps its fixed positions.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <map>
#include <memory>
#include <set>

#include "mainwin/menu_items.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::SendMenu;

using menus::Item;

// Records which engine codes ran, in order, while it lives.
class CodeProbe {
public:
    explicit CodeProbe(const std::set<int>& codes) : codes_(codes) {
        for (int code : codes_) cmds::SetCodeAction(code, [this, code](cmds& engine) {
            ran.push_back(code);
            words.push_back(engine.m_dataWord);
            engine.EndCommand();
        });
    }
    ~CodeProbe() {
        for (int code : codes_) cmds::SetCodeAction(code, nullptr);
    }
    std::vector<int> ran;
    std::vector<wxString> words;

private:
    std::set<int> codes_;
};

int CodeOf(kvtest::Driver& d, const char* word) {
    const auto found = d.Engine().m_keywords.find(wxGetTranslation(word));
    return found == d.Engine().m_keywords.end() ? -1 : found->second;
}

TEST(MenuTable, EveryIdHasAtMostOneActionAndEveryShownIdIsKnown) {
    std::map<int, int> actions;
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const Item& item = menus::Items()[i];
        if (item.kind == menus::kSeparator || item.kind == menus::kSubmenu) continue;
        if (item.word || item.handler) ++actions[item.id];
        EXPECT_FALSE(item.word && item.handler) << item.id;
    }
    for (const auto& [id, count] : actions) EXPECT_EQ(count, 1) << "id " << id;
    // 42 words plus the handlers of this window.
    int words = 0;
    for (size_t i = 0; i < menus::ItemCount(); ++i) words += menus::Items()[i].word ? 1 : 0;
    EXPECT_EQ(words, 42);
}

TEST(MenuBar, EightMenusWithTheirTitlesItemsAndPictures) {
    kvtest::Driver d;
    wxMenuBar* bar = d.Frame().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* titles[] = {"&File", "&Draw", "&View", "&Viewport", "&Modify", "&Dim", "&Group", "&Help"};
    const size_t counts[] = {12, 10, 10, 6, 24, 1, 4, 3};
    ASSERT_EQ(bar->GetMenuCount(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
        EXPECT_EQ(bar->GetMenu(i)->GetMenuItemCount(), counts[i]) << titles[i];
    }
    // Pictures load from the data tree; items without a picture column have none.
    EXPECT_TRUE(bar->FindItem(16)->GetBitmap().IsOk());
    EXPECT_TRUE(bar->FindItem(57)->GetBitmap().IsOk());
    EXPECT_FALSE(bar->FindItem(23)->GetBitmap().IsOk());
    EXPECT_EQ(bar->FindItem(64)->GetHelp(), "Flip triangles");
    EXPECT_EQ(bar->FindItem(0)->GetItemLabel(), "Quit\tCtrl-Q");
    // Submenus: Insert and Export in File, Predefined Views carries id 10001.
    wxMenu* file = bar->GetMenu(0);
    EXPECT_EQ(file->FindItemByPosition(6)->GetSubMenu()->GetMenuItemCount(), 5u);
    EXPECT_EQ(file->FindItemByPosition(7)->GetSubMenu()->GetMenuItemCount(), 3u);
    EXPECT_EQ(bar->GetMenu(2)->FindItemByPosition(6)->GetId(), menus::kViewsSubmenuId);
    // The two KVR entries are different items.
    EXPECT_NE(bar->FindItem(7), bar->FindItem(8));
}

TEST(MenuBar, LabelShortcutsOfShowHideAndGroup) {
    kvtest::Driver d;
    const struct {
        int id;
        int flags;
        int key;
    } cases[] = {{103, wxACCEL_CTRL, 'T'}, {104, wxACCEL_CTRL, 'L'}, {97, wxACCEL_CTRL, 'G'},
                 {46, wxACCEL_NORMAL, WXK_DELETE}, {53, wxACCEL_NORMAL, WXK_F9}, {55, wxACCEL_NORMAL, WXK_F8},
                 {0, wxACCEL_CTRL, 'Q'}};
    for (const auto& c : cases) {
        std::unique_ptr<wxAcceleratorEntry> accel(d.Frame().GetMenuBar()->FindItem(c.id)->GetAccel());
        ASSERT_TRUE(accel) << c.id;
        EXPECT_EQ(accel->GetFlags(), c.flags) << c.id;
        EXPECT_EQ(accel->GetKeyCode(), c.key) << c.id;
    }
}

TEST(Toolbar, TwentyNinePositionsWithTheSwatchAt12AndThePlaneToolAt17) {
    kvtest::Driver d;
    wxToolBar* toolbar = d.Frame().GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(toolbar->GetToolsCount(), static_cast<size_t>(menus::kToolbarPositions));
    int separators = 0;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i)
        separators += toolbar->GetToolByPos(static_cast<int>(i))->IsSeparator() ? 1 : 0;
    EXPECT_EQ(separators, 5);
    EXPECT_TRUE(toolbar->GetToolByPos(28)->IsSeparator());
    EXPECT_EQ(toolbar->GetToolPos(menus::kColorId), menus::kColorToolPosition);
    EXPECT_EQ(toolbar->GetToolPos(menus::kPlaneCycleId), menus::kPlaneToolPosition);
    EXPECT_EQ(toolbar->GetToolShortHelp(menus::kPlaneCycleId), "Plane XY (F12)");
    EXPECT_EQ(toolbar->FindById(menus::kPlaneCycleId)->GetLabel(), "Plane XY");
    const wxImage swatch = toolbar->FindById(menus::kColorId)->GetNormalBitmap().ConvertToImage();
    EXPECT_EQ(swatch.GetWidth(), 16);
    EXPECT_EQ(wxColour(swatch.GetRed(8, 8), swatch.GetGreen(8, 8), swatch.GetBlue(8, 8)), wxColour(128, 128, 255));
    for (const int id : {11, 16, 44, 45, 71, 70, 72, 40}) EXPECT_TRUE(toolbar->FindById(id)->GetNormalBitmap().IsOk());
}

TEST(MenuWords, EveryWordItemRunsItsKeywordThroughTheEngine) {
    kvtest::Driver d;
    std::set<int> codes;
    for (size_t i = 0; i < menus::ItemCount(); ++i)
        if (const char* word = menus::Items()[i].word) {
            const int code = CodeOf(d, word);
            ASSERT_GE(code, 0) << word;
            codes.insert(code);
        }
    CodeProbe probe(codes);
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const Item& item = menus::Items()[i];
        if (!item.word || item.place >= menus::kMenuBar) continue;
        probe.ran.clear();
        SendMenu(d.Frame(), item.id);
        ASSERT_EQ(probe.ran.size(), 1u) << item.word;
        EXPECT_EQ(probe.ran[0], CodeOf(d, item.word)) << item.word;
    }
}

TEST(MenuWords, AWordItemDuringACommandIsThatCommandsNextWord) {
    kvtest::Driver d;
    const int line = CodeOf(d, "line");
    std::vector<wxString> seen;
    cmds::SetCodeAction(line, [&seen](cmds& engine) { seen.push_back(engine.m_dataWord); });
    SendMenu(d.Frame(), 16);
    SendMenu(d.Frame(), 54);  // slice, while line runs
    cmds::SetCodeAction(line, nullptr);
    d.Engine().EndCommand();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "BlankCommand");
    EXPECT_EQ(seen[1], "slice");
}

TEST(MenuHandlers, OrthoAndTheSnapPopupIdsReachTheirHandlers) {
    kvtest::Driver d;
    SendMenu(d.Frame(), 55);
    EXPECT_EQ(d.Frame().orthoMode, 1);
    EXPECT_EQ(d.LastLine(), "'ortho");
    const struct {
        int id, mode;
    } snaps[] = {{107, 1}, {108, 2}, {111, 5}};
    for (const auto& s : snaps) {
        SendMenu(d.Frame(), s.id);
        EXPECT_EQ(d.Engine().m_snapMode, s.mode);
    }
}

// Every row that carries a frame handler is the action of its id, and the id
// is bound once, to the item guard that runs that action: what the menu
// item, tool, key or popup entry sends reaches it.
TEST(MenuHandlers, EveryHandlerRowIsBoundOnceToItsId) {
    kvtest::Driver d;
    std::set<int> seen;
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const Item& item = menus::Items()[i];
        if (item.kind == menus::kSeparator || item.kind == menus::kSubmenu || item.handler == nullptr) continue;
        ASSERT_TRUE(seen.insert(item.id).second) << "id " << item.id;
        EXPECT_EQ(menus::ActionOf(item.id), &item) << "id " << item.id;
        EXPECT_TRUE(d.Frame().Unbind(wxEVT_MENU, &CadForm::OnItem, &d.Frame(), item.id)) << "id " << item.id;
        EXPECT_FALSE(d.Frame().Unbind(wxEVT_MENU, &CadForm::OnItem, &d.Frame(), item.id)) << "id " << item.id;
    }
}

// Viewport and working-plane items reach their handlers through the menu event.
TEST(MenuHandlers, ViewportAndPlaneItemsRunTheirHandlers) {
    kvtest::Driver d;
    const size_t before = d.Frame().viewports.size();
    SendMenu(d.Frame(), menus::kNewViewportId);
    EXPECT_EQ(d.Frame().viewports.size(), before + 1);
    EXPECT_EQ(d.LastLine(), "--New Viewport--");
    SendMenu(d.Frame(), 41);
    EXPECT_EQ(d.LastLine(), "--Close Viewport--");
    const struct {
        int id, plane;
    } planes[] = {{58, kPlaneYZ}, {59, kPlaneXZ}, {57, kPlaneXY}};
    for (const auto& p : planes) {
        SendMenu(d.Frame(), p.id);
        EXPECT_EQ(d.Frame().workPlane, p.plane) << "id " << p.id;
    }
}

TEST(Accelerators, EachKeyReachesItsId) {
    kvtest::Driver d;
    const wxAcceleratorTable* table = d.Frame().GetAcceleratorTable();
    ASSERT_TRUE(table && table->IsOk());
    const struct {
        int key;
        bool ctrl;
        int id;
    } keys[] = {{WXK_ESCAPE, false, 68}, {WXK_DELETE, false, 46}, {WXK_F12, false, 56},
                {'Q', true, 0},          {WXK_F9, false, 53},     {WXK_F8, false, 55}};
    for (const auto& k : keys) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = k.key;
        key.m_controlDown = k.ctrl;
        EXPECT_EQ(table->GetCommand(key), k.id) << k.key;
    }
}

TEST(Accelerators, EscF8F9AndDeleteRunTheirActions) {
    kvtest::Driver d;
    CodeProbe probe({CodeOf(d, "'snap"), CodeOf(d, "erase")});
    const wxAcceleratorTable* table = d.Frame().GetAcceleratorTable();
    auto press = [&](int code) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        SendMenu(d.Frame(), table->GetCommand(key));
    };
    press(WXK_F8);
    EXPECT_EQ(d.Frame().orthoMode, 1);
    press(WXK_F9);
    press(WXK_DELETE);
    EXPECT_EQ(probe.ran, (std::vector<int>{CodeOf(d, "'snap"), CodeOf(d, "erase")}));
    d.Frame().commandInput->ChangeValue("12");
    press(WXK_ESCAPE);
    EXPECT_EQ(d.Frame().commandInput->GetValue(), "");
}

// No item of the menu bar, the toolbar, the popups or the accelerators is left
// without its action: a word item names a keyword that reaches a command, a
// handler item has its handler; each one shows enabled.
TEST(MenuStates, EveryItemHasItsAction) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    std::vector<int> without;
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const menus::Item& item = menus::Items()[i];
        if (item.kind != menus::kCommand) continue;
        const menus::Item* action = menus::ActionOf(item.id);
        if (action == nullptr) {
            without.push_back(item.id);
        } else if (action->word) {
            const int code = CodeOf(d, action->word);
            if (code < 0 || cmds::HandlerOf(code) == nullptr) without.push_back(item.id);
        }
        if (item.place < menus::kMenuBar && f.GetMenuBar()->FindItem(item.id)) {
            EXPECT_TRUE(f.GetMenuBar()->IsEnabled(item.id)) << item.id;
        }
        if (item.place == menus::kToolbar) {
            EXPECT_TRUE(f.GetToolBar()->GetToolEnabled(item.id)) << item.id;
        }
    }
    EXPECT_EQ(without, std::vector<int>{});
}

TEST(HelpOnline, OpensTheProgramsAddressAndReportsAFailure) {
    kvtest::Driver d;
    kvtest::Script().browserResults = {true, false};
    kvtest::Script().messageAnswers = {wxOK};
    SendMenu(d.Frame(), 95);
    EXPECT_TRUE(kvtest::Script().shown.empty());
    SendMenu(d.Frame(), 95);
    ASSERT_EQ(kvtest::Script().shown.size(), 1u);
    // The box and the history name the address, so it can be opened elsewhere.
    const wxString failed = wxString("Failed to open URL: ") + menus::kOnlineHelpAddress;
    EXPECT_EQ(failed, "Failed to open URL: https://kelvaromesh.example.org/help/");
    EXPECT_EQ(kvtest::Script().shown[0].message, failed);
    EXPECT_EQ(d.LastLine(), failed);
    EXPECT_EQ(kvtest::Script().shown[0].caption, "Fatal error");
    EXPECT_TRUE(kvtest::Script().shown[0].style & wxICON_ERROR);
    EXPECT_EQ(kvtest::Script().shown[0].parent, &d.Frame());  // in front of the main window
}

// Records what reaches the toolkit's log, which would show its own box.
struct RecordingLog : wxLog {
    int records = 0;
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++records; }
};

// Without a browser the toolkit stays quiet: the program's box is the only one.
TEST(HelpOnline, AFailedOpenLogsNothingOfTheToolkits) {
    kvtest::TempDir empty;
    wxString path;
    const bool hadPath = wxGetEnv("PATH", &path);
    wxSetEnv("PATH", empty.path);  // no helper program to open an address with
    auto* log = new RecordingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);
    ModalSeam real;
    const bool opened = real.OpenBrowser("kv-no-such-scheme:help");
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    if (hadPath) wxSetEnv("PATH", path);
    EXPECT_FALSE(opened);
    EXPECT_EQ(log->records, 0);
    delete log;
}

}  // namespace

namespace {

// Every picture a row names is a real PNG of the data tree, 16 x 16.
TEST(MenuTable, EveryPictureExistsAsASixteenPixelPng) {
    const char* planes[] = {"plxy", "plyz", "plxz"};
    std::vector<const char*> names(std::begin(planes), std::end(planes));
    for (size_t i = 0; i < menus::ItemCount(); ++i)
        if (menus::Items()[i].picture) names.push_back(menus::Items()[i].picture);
    for (const char* name : names) {
        wxImage image;
        ASSERT_TRUE(image.LoadFile(wxString(KV_DATA_DIR) + "/images/" + name + ".png", wxBITMAP_TYPE_PNG)) << name;
        EXPECT_EQ(image.GetSize(), wxSize(16, 16)) << name;
    }
}

}  // namespace
