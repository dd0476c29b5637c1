// Where every dialog of the program opens and how large: each is reached the
// way a user opens it, and is shown centred on the window it belongs to (the
// main window for the dialogs of the command pane), at least at its best
// size, with its title whole; the texture list shows its thumbnails. The WindowManager
// tests run the same dialogs under a real window manager on a display of their
// own (tests/tools/under_window_manager.py).
#include <gtest/gtest.h>

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <sys/stat.h>

#include <cerrno>

#include <functional>
#include <string>
#include <vector>

#include "../formats/md2/build_md2.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/help_htm.h"
#include "dialogs/proper_diag.h"
#include "dialogs/proper_group_diag.h"
#include "dialogs/proper_txt_diag.h"
#include "dialogs/tex_form.h"
#include "formats/message_text.h"
#include "mainwin/menu_items.h"
#include "mainwin/my_app.h"
#include "modal/dialog_placement.h"
#include "modal/modal_seam.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/ordinary_reader.h"
#include "support/screen_windows.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "support/wx_harness.h"

namespace {

using kvtest::Click;
using kvtest::Script;

constexpr int kInsertMd2 = 3;

// What a shown dialog looked like to the test.
struct Seen {
    std::string what;
    wxString title;
    wxRect rect;
    wxRect owner;  // the top-level window it belongs to
    wxSize best;
    wxSize client, contents;  // the client area and what its sizer needs
};

// A width a title bar needs at the least: the title in a bold face of the
// interface font, and room for the close button and the bar's margins.
int TitleBarWidth(const wxString& title) {
    wxScreenDC dc;
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.MakeBold();
    dc.SetFont(font);
    return dc.GetTextExtent(title).x + 60;
}

// The width the program gives a dialog for its title: the title in a bold face
// of the interface font and the room a title bar takes beside it.
int ProgramTitleWidth(const wxString& title) {
    wxScreenDC dc;
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.MakeBold();
    dc.SetFont(font);
    return dc.GetTextExtent(title).x + placement::kTitleBarExtra;
}

Seen Look(const std::string& what, wxDialog& dialog) {
    Seen seen;
    seen.what = what;
    seen.title = dialog.GetTitle();
    seen.rect = dialog.GetRect();
    wxWindow* owner = wxGetTopLevelParent(dialog.GetParent());
    if (owner != nullptr) seen.owner = owner->GetRect();
    dialog.InvalidateBestSize();
    seen.best = dialog.GetBestSize();
    seen.client = dialog.GetClientSize();
    if (wxSizer* sizer = dialog.GetSizer()) seen.contents = sizer->GetMinSize();
    return seen;
}

// Centred on its window to within a pixel, at least at its best size, its
// client area holding what its sizer needs, wide enough for its title.
void ExpectPlaced(const Seen& s) {
    SCOPED_TRACE(s.what);
    ASSERT_FALSE(s.owner.IsEmpty());
    EXPECT_NEAR(s.rect.x + s.rect.width / 2.0, s.owner.x + s.owner.width / 2.0, 1);
    EXPECT_NEAR(s.rect.y + s.rect.height / 2.0, s.owner.y + s.owner.height / 2.0, 1);
    EXPECT_GE(s.rect.width, s.best.x);
    EXPECT_GE(s.rect.height, s.best.y);
    EXPECT_GE(s.client.x, s.contents.x);
    EXPECT_GE(s.client.y, s.contents.y);
    EXPECT_GE(s.rect.width, TitleBarWidth(s.title)) << s.title;
}

// Answers the next dialog: looks at it, then lets inner run (the dialogs it
// opens in turn), then ends it as Cancel.
void Answer(std::vector<Seen>& seen, const std::string& what, std::function<void(wxDialog&)> inner = nullptr) {
    Script().dialogs.push_back([&seen, what, inner](wxDialog& dialog) {
        seen.push_back(Look(what, dialog));
        if (inner) inner(dialog);
        return 0;
    });
}

// A 4 x 4 picture in the folder, for the texture list and the point picker.
wxString Picture(const kvtest::TempDir& dir, const wxString& name, unsigned char red) {
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), red, 40, 200);
    const wxString path = dir.File(name);
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

// The main window placed away from the screen's corner, larger than most dialogs.
void PlaceMainWindow(kvtest::Driver& d) { d.Frame().SetSize(150, 100, 900, 700); }

// Opens every dialog of the program the way a user reaches it, answering each
// with a look and Cancel; the list of looks, in the order the dialogs opened.
std::vector<Seen> OpenEveryDialog(kvtest::Driver& d, const kvtest::TempDir& dir) {
    CadForm& f = d.Frame();
    std::vector<Seen> seen;
    f.fileName.Assign(dir.File("model.kvr"));
    for (int i = 0; i < 5; ++i)
        f.commands->m_textureNames.Add(Picture(dir, wxString::Format("t%d.png", i), static_cast<unsigned char>(40 * i)));

    Answer(seen, "settings");
    d.Menu(menus::kSettingsId);
    Answer(seen, "about");
    d.Menu(menus::kAboutId);
    Answer(seen, "group names");
    d.Menu(menus::kGroupNamesId);
    Answer(seen, "texture list");
    d.Menu(menus::kTextureFilesId);
    Answer(seen, "viewport properties");
    d.Menu(menus::kViewportPropertiesId);

    kvtest::AddLine(f, {0, 0, 0}, {1, 0, 0});
    Answer(seen, "line properties");
    d.Word("properties");
    d.Word("**Cancel**");

    const size_t t = kvtest::AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
    f.triangles[t].textureIndex = 2;
    kvtest::Select(f, kSelTriangle, t);
    Answer(seen, "triangle properties", [&seen](wxDialog& dialog) {
        auto& triangle = dynamic_cast<ProperDiag&>(dialog);
        Answer(seen, "texture selector");
        Click(triangle, 1, 3);
        Answer(seen, "texture point picker");
        Click(triangle, ProperDiag::kPickRow[0], 3);
    });
    d.Word("properties");
    d.Word("**Cancel**");

    kvtest::AddText(f, {0, 0, 0}, 0, false);
    kvtest::Select(f, kSelText, f.texts.GetCount() - 1);
    Answer(seen, "text properties", [&seen](wxDialog& dialog) {
        Answer(seen, "text entry");
        Click(dynamic_cast<ProperTxtDiag&>(dialog), ProperTxtDiag::kTextRow, 1);
    });
    d.Word("properties");
    d.Word("**Cancel**");

    f.groupNames.AddNew().name = "a name long enough to widen the list";
    kvtest::AddGroup(f, 300, {5, 0, 0}, nullptr, false);
    kvtest::Select(f, kSelGroup, f.groups.GetCount() - 1);
    Answer(seen, "group properties", [&seen](wxDialog& dialog) {
        Answer(seen, "group name picker");
        Click(dynamic_cast<ProperGroupDiag&>(dialog), ProperGroupDiag::kNameRow, 1);
    });
    d.Word("properties");
    d.Word("**Cancel**");

    kvtest::WriteBytes(dir.File("walk.md2"), fixmd2::Sample());
    Script().paths.push_back(dir.File("walk.md2"));
    Answer(seen, "md2 frame");
    d.Menu(kInsertMd2);
    return seen;
}

const std::vector<std::string> kEveryDialog = {
    "settings",          "about",           "group names",          "texture list",    "viewport properties",
    "line properties",   "triangle properties", "texture selector", "texture point picker", "text properties",
    "text entry",        "group properties", "group name picker",   "md2 frame"};

std::vector<std::string> Names(const std::vector<Seen>& seen) {
    std::vector<std::string> names;
    for (const Seen& s : seen) names.push_back(s.what);
    return names;
}

}  // namespace

// Every dialog, opened as a user opens it, stands centred on its window at
// least at its best size and wide enough for its title.
TEST(DialogPlacement, EveryDialogIsCentredOnItsWindowAtItsBestSizeWithItsTitleWhole) {
    kvtest::ProgramHost host;
    kvtest::TempDir dir;
    kvtest::Driver d;
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    PlaceMainWindow(d);
    kvtest::Settle();
    const std::vector<Seen> seen = OpenEveryDialog(d, dir);
    EXPECT_TRUE(Script().dialogs.empty());
    EXPECT_EQ(Names(seen), kEveryDialog);
    // The point picker opens at its picture's size, here 4 x 4 pixels: the
    // picture is stretched under the readouts and the title.
    for (const Seen& s : seen) ExpectPlaced(s);
}

// The titles that were cut under a window manager: the property dialogs' counts
// and the group name picker's, in both languages.
TEST(DialogPlacement, LongTitlesFitInBothLanguages) {
    for (long language : {0L, 1L}) {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, language, KV_DATA_DIR);
        kvtest::ProgramHost host;
        kvtest::Driver d;
        PlaceMainWindow(d);
        CadForm& f = d.Frame();
        for (int i = 0; i < 12; ++i) kvtest::AddText(f, {0, static_cast<double>(i), 0}, 0);
        std::vector<Seen> seen;
        Answer(seen, "text properties");
        d.Word("properties");
        d.Word("**Cancel**");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, language == 1 ? wxString::FromUTF8("12 textos seleccionados") : "12 Text selected");
        ExpectPlaced(seen[0]);
    }
}

// The texture list opens large enough to show each of its five thumbnails
// whole, and can be made larger.
TEST(DialogPlacement, TheTextureListShowsEveryThumbnailAndCanBeResized) {
    kvtest::TempDir dir;
    kvtest::Driver d;
    PlaceMainWindow(d);
    d.Frame().fileName.Assign(dir.File("model.kvr"));
    for (int i = 0; i < 5; ++i)
        d.Engine().m_textureNames.Add(Picture(dir, wxString::Format("texture-%d.png", i), static_cast<unsigned char>(50 * i)));
    bool checked = false;
    Script().dialogs.push_back([&checked](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        EXPECT_TRUE(form.HasFlag(wxRESIZE_BORDER));
        form.Show();
        kvtest::Settle();
        const wxRect client(form.list->GetClientSize());
        EXPECT_EQ(form.list->GetItemCount(), 5);
        for (long item = 0; item < form.list->GetItemCount(); ++item) {
            wxRect rect;
            EXPECT_TRUE(form.list->GetItemRect(item, rect));
            EXPECT_TRUE(client.Contains(rect)) << item << ": " << rect.x << "," << rect.y << " " << rect.width << "x"
                                               << rect.height << " in " << client.width << "x" << client.height;
        }
        form.Hide();
        checked = true;
        return 0;
    });
    d.Menu(menus::kTextureFilesId);
    EXPECT_TRUE(checked);
    // The selector lists the same thumbnails and "#0".
    checked = false;
    Script().dialogs.push_back([&checked](wxDialog& dialog) {
        auto& selector = dynamic_cast<TexFormSel&>(dialog);
        EXPECT_TRUE(selector.HasFlag(wxRESIZE_BORDER));
        selector.Show();
        kvtest::Settle();
        const wxRect client(selector.list->GetClientSize());
        for (long item = 0; item < selector.list->GetItemCount(); ++item) {
            wxRect rect;
            EXPECT_TRUE(selector.list->GetItemRect(item, rect));
            EXPECT_TRUE(client.Contains(rect)) << item;
        }
        selector.Hide();
        checked = true;
        return 0;
    });
    texdialogs::ChooseTexture(&d.Frame(), "Set Texture Files", &d.Engine().m_textureNames, 0);
    EXPECT_TRUE(checked);
}

// A dialog whose contents need more room than the screen has opens no larger
// than the screen's client area, and on it, where its title bar and its
// buttons can be reached.
TEST(DialogPlacement, ADialogLargerThanTheScreenOpensNoLargerThanIt) {
    kvtest::Driver d;
    PlaceMainWindow(d);
    auto* dialog = new wxDialog(&d.Frame(), wxID_ANY, "Large", wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxWindow(dialog, wxID_ANY, wxDefaultPosition, wxSize(3000, 5000)), 1, wxEXPAND);
    dialog->SetSizer(sizer);
    wxRect shown;
    Script().dialogs.push_back([&shown](wxDialog& opened) {
        shown = opened.GetRect();
        return 0;
    });
    placement::ShowModalPlaced(*dialog);
    dialog->Destroy();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    EXPECT_GE(shown.height, screen.height * 3 / 4);
}

// The help window opens over the main window, which it does not belong to.
TEST(DialogPlacement, TheHelpWindowOpensOverTheMainWindow) {
    kvtest::Driver d;
    PlaceMainWindow(d);
    d.Menu(menus::kHelpId);
    HelpHtm* help = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* h = dynamic_cast<HelpHtm*>(window)) help = h;
    ASSERT_NE(help, nullptr);
    const wxRect r = help->GetRect(), o = d.Frame().GetRect();
    EXPECT_NEAR(r.x + r.width / 2.0, o.x + o.width / 2.0, 1);
    EXPECT_NEAR(r.y + r.height / 2.0, o.y + o.height / 2.0, 1);
    help->Destroy();
    wxTheApp->ProcessIdle();
}

// ---- under a window manager, on a display of its own ----

namespace {

// Most looks at a window before the test gives up on it settling: a bound for a
// loaded machine, not a time limit the test measures.
constexpr int kMostLooks = 500;

// Shows each dialog for real, modally: once the window manager has framed it and
// it stands still, its place on the screen is kept, the scripted answer looks at
// it (and opens the dialogs inside it), and the answer's result ends it.
class OnScreenSeam : public ModalSeam {
public:
    struct Placed {
        kvtest::ScreenWindow window, owner;  // the dialog, and the window it belongs to
    };
    std::vector<Placed> screens;
    // The message boxes, shown as the program shows them: what the box held,
    // where it stood, and the width the program's dialogs give a title.
    struct Box {
        Seen seen;
        wxString message;
        wxString shown;  // the lines of its text as the box shows them
        int titleWidth = 0;
        Placed placed;
    };
    std::vector<Box> boxes;

    wxString FilePath(wxWindow* parent, const wxString& message, const wxString& folder, const wxString& file,
                      const wxString& wildcard, long style) override {
        return Script().FilePath(parent, message, folder, file, wildcard, style);
    }
    int ShowModal(wxDialog& dialog) override {
        kvtest::SettledWindow window(dialog.GetTitle());
        int looks = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!window.Look() && ++looks < kMostLooks) return;
            timer.Stop();
            screens.push_back({window.Seen(), kvtest::OnScreen(wxGetTopLevelParent(dialog.GetParent())->GetLabel())});
            dialog.EndModal(Script().ShowModal(dialog));
        });
        timer.Start(20);
        return dialog.ShowModal();
    }
    // Once the box has settled on the screen it is closed as by its close box.
    int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) override {
        kvtest::SettledWindow window(caption);
        int looks = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!window.Look() && ++looks < kMostLooks) return;
            timer.Stop();
            Box box;
            for (wxWindow* shown : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxMessageDialogBase*>(shown);
                if (dialog == nullptr || !dialog->IsModal() || dialog->GetTitle() != caption) continue;
                box.seen = Look("message box", *dialog);
                box.message = dialog->GetMessage();
                for (wxWindow* child : dialog->GetChildren())
                    if (auto* text = dynamic_cast<wxStaticText*>(child))
                        box.shown += (box.shown.empty() ? "" : "\n") + text->GetLabel();
            }
            box.titleWidth = ProgramTitleWidth(caption);
            box.placed = {window.Seen(), kvtest::OnScreen(wxGetTopLevelParent(parent)->GetLabel())};
            boxes.push_back(box);
            kvtest::AskToClose(caption);
        });
        timer.Start(20);
        return ModalSeam::MessageBox(message, caption, style, parent);
    }
};

// Centred on its owner's frame, frame on frame as the X server shows them (to
// within a few pixels: a frame of odd size cannot stand exactly on a middle,
// and window managers round), with the client area holding what its sizer
// needs and the frame its title.
void ExpectOnScreen(const Seen& s, const kvtest::ScreenWindow& screen, const kvtest::ScreenWindow& owner) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(screen.shown) << "not framed by the window manager";
    ASSERT_TRUE(owner.shown) << "its owner is not framed by the window manager";
    const wxRect& f = screen.frame;
    const wxRect& o = owner.frame;
    const std::string where = std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
                              std::to_string(f.height) + " over " + std::to_string(o.x) + "," + std::to_string(o.y) +
                              " " + std::to_string(o.width) + "x" + std::to_string(o.height);
    EXPECT_NEAR(f.x + f.width / 2.0, o.x + o.width / 2.0, 3) << where;
    EXPECT_NEAR(f.y + f.height / 2.0, o.y + o.height / 2.0, 3) << where;
    EXPECT_GE(screen.client.width, s.contents.x);
    EXPECT_GE(screen.client.height, s.contents.y);
    EXPECT_GE(f.width, TitleBarWidth(s.title)) << s.title;
}

// The main window shown and placed under the window manager, then the message
// boxes that act shows, each shown for real and seen as the manager framed it.
void ShowBoxesOverTheMainWindow(kvtest::Driver& d, std::vector<OnScreenSeam::Box>& boxes,
                                const std::function<void()>& act) {
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    PlaceMainWindow(d);
    ASSERT_TRUE(kvtest::SettledOnScreen(d.Frame().GetTitle()).shown);
    OnScreenSeam seam;
    SetModalSeam(&seam);
    act();
    SetModalSeam(&Script());
    boxes = seam.boxes;
}

}  // namespace

// Every dialog, opened as a user opens it, and the help window, as the window
// manager shows them: centred on the window they belong to (the dialogs opened from
// a property dialog over it, the others and the help window over the main
// window), the contents and title whole.
TEST(WindowManager, DialogsStandCentredOnTheirWindowWithContentsAndTitleWhole) {
    kvtest::TempDir dir;
    kvtest::Driver d;
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    PlaceMainWindow(d);
    const kvtest::ScreenWindow main = kvtest::SettledOnScreen(d.Frame().GetTitle());
    ASSERT_TRUE(main.shown) << "the main window was not framed by the window manager";
    OnScreenSeam seam;
    SetModalSeam(&seam);
    const std::vector<Seen> seen = OpenEveryDialog(d, dir);
    SetModalSeam(&Script());
    EXPECT_TRUE(Script().dialogs.empty());
    ASSERT_EQ(Names(seen), kEveryDialog);
    ASSERT_EQ(seam.screens.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) ExpectOnScreen(seen[i], seam.screens[i].window, seam.screens[i].owner);

    d.Menu(menus::kHelpId);
    HelpHtm* help = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* h = dynamic_cast<HelpHtm*>(window)) help = h;
    ASSERT_NE(help, nullptr);
    Seen helpSeen;
    helpSeen.what = "help";
    helpSeen.title = help->GetTitle();
    ExpectOnScreen(helpSeen, kvtest::SettledOnScreen(help->GetTitle()), main);
    help->Destroy();
    wxTheApp->ProcessIdle();
}

// Group > Names with thousands of names under the window manager: its frame
// stands whole on the screen, centred on the main window with its contents
// whole, and its four buttons lie on the screen.
TEST(WindowManager, GroupNamesWithThousandsOfNamesStandsWholeOnTheScreen) {
    kvtest::Driver d;
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    PlaceMainWindow(d);
    ASSERT_TRUE(kvtest::SettledOnScreen(d.Frame().GetTitle()).shown);
    CadForm& f = d.Frame();
    for (int i = 1; i <= 2000; ++i) f.groupNames.AddNew().name = "name" + std::to_string(i);
    std::vector<Seen> seen;
    std::vector<wxRect> buttons;  // in the dialog's client area
    Script().dialogs.push_back([&](wxDialog& dialog) {
        seen.push_back(Look("group names", dialog));
        auto& names = dynamic_cast<GroupNameDiag&>(dialog);
        for (wxButton* button : {names.okButton, names.cancelButton, names.addButton, names.deleteButton})
            buttons.push_back(button->GetRect());
        return 0;
    });
    OnScreenSeam seam;
    SetModalSeam(&seam);
    d.Menu(menus::kGroupNamesId);
    SetModalSeam(&Script());
    ASSERT_EQ(seam.screens.size(), 1u);
    ASSERT_EQ(seen.size(), 1u);
    const kvtest::ScreenWindow& shown = seam.screens[0].window;
    ExpectOnScreen(seen[0], shown, seam.screens[0].owner);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(shown.frame)) << shown.frame.x << "," << shown.frame.y << " " << shown.frame.width
                                              << "x" << shown.frame.height;
    ASSERT_EQ(buttons.size(), 4u);
    for (const wxRect& button : buttons) {
        const wxRect onScreen(shown.client.GetPosition() + button.GetPosition(), button.GetSize());
        EXPECT_TRUE(screen.Contains(onScreen)) << onScreen.x << "," << onScreen.y;
        EXPECT_TRUE(shown.client.Contains(onScreen)) << onScreen.x << "," << onScreen.y;
    }
}

// The "Fatal error" box of a file that cannot be opened (mode 200) under a
// window manager, in both languages: its caption whole in the title bar (the
// box of two words was once cut to "F... or" there) and its text, centred on
// the main window; the history names the file and the reason.
TEST(WindowManager, TheBoxOfAFileThatCannotBeOpenedShowsItsTitleAndItsText) {
    for (long language : {0L, 1L}) {
        SCOPED_TRACE(language);
        wxLocale locale;
        MyApp::SetUpTranslation(locale, language, KV_DATA_DIR);
        kvtest::TempDir dir;
        const wxString path = dir.File("locked.kvr");
        kvtest::WriteBytes(path, "ver3data=4.0\r\nnumlines=0\r\n");
        ASSERT_EQ(chmod(path.utf8_string().c_str(), 0200), 0);
        kvtest::Driver d;
        std::vector<OnScreenSeam::Box> boxes;
        ShowBoxesOverTheMainWindow(d, boxes, [&] {
            Script().paths.push_back(path);
            const kvtest::ReadAsOrdinaryUser reader;
            d.Frame().OnOpen(*d.Frame().nullEvent);
        });
        ASSERT_EQ(boxes.size(), 1u);
        const OnScreenSeam::Box& box = boxes[0];
        EXPECT_EQ(box.seen.title, language == 1 ? "Error fatal" : "Fatal error");
        EXPECT_EQ(box.message, language == 1 ? "Error al abrir" : "Open failed");
        ExpectOnScreen(box.seen, box.placed.window, box.placed.owner);
        EXPECT_GE(box.placed.window.frame.width, box.titleWidth) << box.seen.title;
        const wxString said = (language == 1 ? "No se pudo abrir " : "Could not open ") + path + ": " +
                              (language == 1 ? "Permiso denegado" : "Permission denied");
        EXPECT_EQ(kvtest::CountLines(d, said), 1u);
    }
}

// The longest box the program shows, a save that may have damaged its file
// (the path and two of the system's reasons), under a window manager in both
// languages: its text wraps at words, so the box stands whole on the screen,
// centred on the main window, and shows every word of the message.
TEST(WindowManager, ALongMessageWrapsSoItsBoxStandsWholeOnTheScreen) {
    for (long language : {0L, 1L}) {
        SCOPED_TRACE(language);
        wxLocale locale;
        MyApp::SetUpTranslation(locale, language, KV_DATA_DIR);
        kvtest::TempDir dir;
        kvtest::Driver d;
        std::vector<OnScreenSeam::Box> boxes;
        ShowBoxesOverTheMainWindow(d, boxes, [&] {
            d.Frame().TellSaveFailed(kSaveDamagedMessage, dir.File("planos de la torre B.kvr").utf8_string(), ENOSPC,
                                     EIO);
        });
        ASSERT_EQ(boxes.size(), 1u);
        const OnScreenSeam::Box& box = boxes[0];
        ExpectOnScreen(box.seen, box.placed.window, box.placed.owner);
        const wxRect screen = wxDisplay(0u).GetGeometry();
        EXPECT_TRUE(screen.Contains(box.placed.window.frame));
        wxString shown = box.shown;
        shown.Replace("\n", " ");
        EXPECT_EQ(shown, box.message);
        EXPECT_NE(box.shown, box.message) << "not wrapped";
    }
}
