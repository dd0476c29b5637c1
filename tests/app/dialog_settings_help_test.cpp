// The program settings dialog against a temporary configuration store, the help
// window (its page, its size, its independence from the main window), the about
// box, the three menu items, and the quick reference page against the keyword
// table.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/html/htmlcell.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialogs/about_box.h"
#include "dialogs/help_htm.h"
#include "dialogs/prg_settings.h"
#include "engine/cmds.h"
#include "mainwin/menu_items.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "support/wx_harness.h"

namespace {

using kvtest::Press;
using kvtest::SendMenu;

const char* const kPathKey = "/MainWindow/ProgramPath";
const char* const kLanguageKey = "/MainWindow/Language";

// A configuration store of the test's own in a temporary file, in force while
// the object lives; the test binary's own store comes back afterwards.
class TempStore {
public:
    // A language below 0 leaves the key out; so does an empty path.
    TempStore(const wxString& programPath, long language) : file_(wxFileName::CreateTempFileName("kvtest-store")) {
        auto* store = new wxFileConfig("Kelvaromesh", "Kelvaromesh", file_, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        if (!programPath.empty()) store->Write(kPathKey, programPath);
        if (language >= 0) store->Write(kLanguageKey, language);
        store->Flush();
        outer_ = wxConfigBase::Set(store);
    }
    ~TempStore() {
        delete wxConfigBase::Set(outer_);
        wxRemoveFile(file_);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    wxConfigBase& Store() { return *wxConfigBase::Get(); }
    // What a fresh reader of the file finds: the store must have been written through.
    std::map<std::string, wxString> OnDisk() const {
        wxFileConfig again("Kelvaromesh", "Kelvaromesh", file_, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        std::map<std::string, wxString> keys;
        for (const char* key : {kPathKey, kLanguageKey})
            if (again.HasEntry(key)) keys[key] = again.Read(key, wxString());
        return keys;
    }

private:
    wxString file_;
    wxConfigBase* outer_ = nullptr;
};

// Every parentless help window that is open and not on its way out.
std::vector<HelpHtm*> OpenHelpWindows() {
    std::vector<HelpHtm*> out;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* help = dynamic_cast<HelpHtm*>(window))
            if (!help->IsBeingDeleted()) out.push_back(help);
    return out;
}

const wxString kData = KV_DATA_DIR;

}  // namespace

// ---- Program settings ----

TEST(PrgSettings, ShowsTheStoredValuesAndIsUnchangedWhenBuilt) {
    kvtest::Driver d;
    struct Case {
        long stored;  // -1: no key
        const char* shown;
    };
    for (const Case& c : {Case{1, "Spanish"}, Case{0, "English"}, Case{5, "English"}, Case{-1, "English"},
                          Case{2, "English"}}) {
        TempStore store("/opt/kv data", c.stored);
        PrgSettings dialog(&d.Frame(), wxID_ANY, "ignored");
        EXPECT_EQ(dialog.GetTitle(), "Settings");
        EXPECT_EQ(dialog.languageCombo->GetValue(), c.shown) << c.stored;
        EXPECT_EQ(dialog.languageCombo->GetId(), PrgSettings::kLanguageComboId);
        EXPECT_EQ(dialog.changePathButton->GetId(), PrgSettings::kChangePathId);
        EXPECT_EQ(dialog.changePathButton->GetLabel(), "Change Program Path...");
        EXPECT_EQ(dialog.languageLabel->GetLabel(), "Language:");
        ASSERT_EQ(dialog.languageNames.GetCount(), 2u);
        EXPECT_EQ(dialog.languageNames[0], "English");
        EXPECT_EQ(dialog.languageNames[1], "Spanish");
        EXPECT_EQ(dialog.languageCombo->GetCount(), 2u);
        EXPECT_EQ(dialog.pathLabel->GetLabelText(), "/opt/kv data");
        EXPECT_EQ(dialog.changed, 0);
        EXPECT_TRUE(dialog.HasFlag(wxSTAY_ON_TOP));
    }
    // Without the key the default folder is shown.
    TempStore empty("", -1);
    PrgSettings dialog(&d.Frame(), wxID_ANY, "ignored");
    EXPECT_EQ(dialog.pathLabel->GetLabelText(), "/usr/share/Kelvaromesh");
}

TEST(PrgSettings, OkWithoutAChangeWritesNothingAndShowsNoMessage) {
    kvtest::Driver d;
    TempStore store("", -1);
    PrgSettings dialog(&d.Frame(), wxID_ANY, "Settings");
    Press(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), 1);
    EXPECT_TRUE(kvtest::Script().shown.empty());
    EXPECT_FALSE(store.Store().HasEntry(kPathKey));
    EXPECT_FALSE(store.Store().HasEntry(kLanguageKey));
    EXPECT_TRUE(store.OnDisk().empty());
}

TEST(PrgSettings, OkAfterAChangeWritesBothKeysThroughAndAsksForARestart) {
    kvtest::Driver d;
    {
        // Picking Spanish: the language and the unchanged path, the language first.
        TempStore store("/opt/kv", 0);
        PrgSettings dialog(&d.Frame(), wxID_ANY, "Settings");
        kvtest::Script().messageAnswers = {wxOK};
        dialog.languageCombo->SetValue("Spanish");
        EXPECT_EQ(dialog.changed, 1);
        Press(dialog, wxID_OK);
        EXPECT_EQ(dialog.GetReturnCode(), 1);
        EXPECT_EQ(store.Store().ReadLong(kLanguageKey, -1), 1);
        EXPECT_EQ(store.Store().Read(kPathKey, ""), "/opt/kv");
        EXPECT_EQ(store.OnDisk(), (std::map<std::string, wxString>{{kPathKey, "/opt/kv"}, {kLanguageKey, "1"}}));
        ASSERT_EQ(kvtest::Script().shown.size(), 1u);
        EXPECT_EQ(kvtest::Script().shown[0].message, "Restart for load the changes");
        EXPECT_EQ(kvtest::Script().shown[0].caption, "Information");
        EXPECT_EQ(kvtest::Script().shown[0].style, wxOK | wxICON_INFORMATION);
    }
    {
        // Changing only the path (one with an "&" in it) writes it and the
        // language of the combo text; a stored 5 shown as English becomes 0.
        TempStore store("/opt/kv", 5);
        PrgSettings dialog(&d.Frame(), wxID_ANY, "Settings");
        kvtest::Script() = kvtest::ScriptedModal();
        kvtest::Script().paths = {"/home/me/R&D kv"};
        kvtest::Script().messageAnswers = {wxOK};
        Press(dialog, PrgSettings::kChangePathId);
        EXPECT_EQ(dialog.changed, 1);
        EXPECT_EQ(dialog.pathLabel->GetLabelText(), "/home/me/R&D kv");
        Press(dialog, wxID_OK);
        EXPECT_EQ(store.OnDisk(), (std::map<std::string, wxString>{{kPathKey, "/home/me/R&D kv"}, {kLanguageKey, "0"}}));
    }
    {
        // Without any key, a change writes the defaults that were shown.
        TempStore store("", -1);
        PrgSettings dialog(&d.Frame(), wxID_ANY, "Settings");
        kvtest::Script() = kvtest::ScriptedModal();
        kvtest::Script().messageAnswers = {wxOK};
        dialog.languageCombo->SetValue("English");  // a change back to the same text counts
        EXPECT_EQ(dialog.changed, 1);
        Press(dialog, wxID_OK);
        EXPECT_EQ(store.OnDisk(),
                  (std::map<std::string, wxString>{{kPathKey, "/usr/share/Kelvaromesh"}, {kLanguageKey, "0"}}));
    }
}

TEST(PrgSettings, CancelAndACancelledChooserChangeNothing) {
    kvtest::Driver d;
    TempStore store("/opt/kv", 1);
    PrgSettings dialog(&d.Frame(), wxID_ANY, "Settings");
    kvtest::Script().paths = {""};
    Press(dialog, PrgSettings::kChangePathId);
    EXPECT_EQ(dialog.changed, 0);
    EXPECT_EQ(dialog.pathLabel->GetLabelText(), "/opt/kv");
    dialog.languageCombo->SetValue("English");
    Press(dialog, wxID_CANCEL);
    EXPECT_EQ(dialog.GetReturnCode(), 0);
    EXPECT_EQ(store.Store().ReadLong(kLanguageKey, -1), 1);
    EXPECT_TRUE(kvtest::Script().shown.empty());
    EXPECT_EQ(store.OnDisk(), (std::map<std::string, wxString>{{kPathKey, "/opt/kv"}, {kLanguageKey, "1"}}));
}

// A typed text that names no entry never writes an index outside the list.
TEST(PrgSettings, ATypedLanguageThatNamesNoEntryKeepsAValidIndex) {
    kvtest::Driver d;
    struct Case {
        long stored;
        const char* typed;
        long written;
    };
    for (const Case& c : {Case{1, "Klingon", 1}, Case{0, "Klingon", 0}, Case{7, "", 0}, Case{0, " spanish ", 1},
                          Case{1, "ENGLISH", 0}, Case{0, "Spanish", 1}}) {
        TempStore store("/opt/kv", c.stored);
        PrgSettings dialog(&d.Frame(), wxID_ANY, "Settings");
        kvtest::Script() = kvtest::ScriptedModal();
        kvtest::Script().messageAnswers = {wxOK};
        dialog.languageCombo->SetValue(c.typed);
        Press(dialog, wxID_OK);
        EXPECT_EQ(store.Store().ReadLong(kLanguageKey, -1), c.written) << c.typed;
    }
}

TEST(PrgSettings, TheMenuItemShowsItThroughTheSeamAndDestroysIt) {
    TempStore store(kData, 0);
    kvtest::Driver d;
    EXPECT_TRUE(d.Frame().GetMenuBar()->IsEnabled(menus::kSettingsId));
    wxString title;
    kvtest::Script().messageAnswers = {wxOK};
    kvtest::Script().dialogs = {[&](wxDialog& shown) {
        auto& dialog = dynamic_cast<PrgSettings&>(shown);
        title = dialog.GetTitle();
        EXPECT_EQ(dialog.GetParent(), &d.Frame());
        dialog.languageCombo->SetValue("Spanish");
        Press(dialog, wxID_OK);
        return dialog.GetReturnCode();
    }};
    SendMenu(d.Frame(), menus::kSettingsId);
    EXPECT_EQ(title, "Settings");
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    EXPECT_EQ(store.Store().ReadLong(kLanguageKey, -1), 1);
    wxTheApp->ProcessIdle();
    for (wxWindow* window : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<PrgSettings*>(window), nullptr);
}

// In Spanish the list holds the translated names and the typed text is compared
// with them; the about notice stays as written, only its title is translated.
TEST(PrgSettings, InSpanishTheListAndTheComparisonUseTheTranslatedNames) {
    wxLocale locale;
    MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
    TempStore store(kData, 1);
    kvtest::Driver d;
    {
        PrgSettings dialog(&d.Frame(), wxID_ANY, "Settings");
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Configuración")) << dialog.GetTitle();
        EXPECT_EQ(dialog.languageCombo->GetValue(), wxString::FromUTF8("Español"));
        kvtest::Script().messageAnswers = {wxOK};
        dialog.languageCombo->SetValue(wxString::FromUTF8("Inglés"));
        Press(dialog, wxID_OK);
        EXPECT_EQ(store.Store().ReadLong(kLanguageKey, -1), 0);
        ASSERT_EQ(kvtest::Script().shown.size(), 1u);
        EXPECT_EQ(kvtest::Script().shown[0].message, wxGetTranslation("Restart for load the changes"));
        EXPECT_NE(kvtest::Script().shown[0].message, "Restart for load the changes");
    }
    kvtest::Script().dialogs = {[](wxDialog& shown) {
        EXPECT_EQ(shown.GetTitle(), wxGetTranslation("About"));
        EXPECT_TRUE(dynamic_cast<About&>(shown).okButton->GetLabel() == "OK");
        return wxID_OK;
    }};
    SendMenu(d.Frame(), menus::kAboutId);
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    EXPECT_EQ(About::Notice().BeforeFirst('\n'), "Kelvaromesh 3.50");
}

// ---- Help window ----

TEST(HelpHtm, OpensThePageAtItsSizeAndOutlivesTheMainWindow) {
    TempStore store(kData, 0);
    {
        kvtest::Driver d;
        EXPECT_TRUE(d.Frame().GetMenuBar()->IsEnabled(menus::kHelpId));
        SendMenu(d.Frame(), menus::kHelpId);
        SendMenu(d.Frame(), menus::kHelpId);
        const std::vector<HelpHtm*> open = OpenHelpWindows();
        ASSERT_EQ(open.size(), 2u);
        for (HelpHtm* help : open) {
            EXPECT_EQ(help->GetParent(), nullptr);
            EXPECT_TRUE(help->IsShown());
            EXPECT_EQ(help->GetTitle(), "Help");
            EXPECT_EQ(help->GetClientSize(), wxSize(480, 600));
            EXPECT_EQ(help->page->GetName(), "htmlWindow");
            EXPECT_TRUE(help->page->GetOpenedPage().EndsWith("qref.htm")) << help->page->GetOpenedPage();
            // The page itself was read, not only its name taken.
            EXPECT_TRUE(help->page->ToText().Contains("Kelvaromesh quick reference"));
        }
        // Closing one leaves the other.
        open[0]->Close();
        wxTheApp->ProcessIdle();
        EXPECT_EQ(OpenHelpWindows(), std::vector<HelpHtm*>{open[1]});
    }
    // The main window is gone; the help window is still open, and a window
    // that holds the program open (no parent, and it prevents exit) remains.
    kvtest::PumpEvents();
    const std::vector<HelpHtm*> left = OpenHelpWindows();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0]->IsShown());
    EXPECT_TRUE(left[0]->ShouldPreventAppExit());
    for (wxWindow* window : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<CadForm*>(window), nullptr);
    // Its close box destroys it.
    left[0]->Close();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(OpenHelpWindows().empty());
}

// What a user sees: the page rendered as HTML, whatever the system's MIME table
// calls ".htm" (some name it application/xhtml+xml, which the view would show
// as source), in English and in Spanish.
TEST(HelpHtm, ShowsThePageRenderedAsHtmlInBothLanguages) {
    for (long language : {0L, 1L}) {
        SCOPED_TRACE(language);
        wxLocale locale;
        MyApp::SetUpTranslation(locale, language, kData);
        TempStore store(kData, language);
        kvtest::Driver d;
        SendMenu(d.Frame(), menus::kHelpId);
        const std::vector<HelpHtm*> open = OpenHelpWindows();
        ASSERT_EQ(open.size(), 1u);
        HelpHtm& help = *open[0];
        EXPECT_EQ(help.GetTitle(), language == 1 ? "Ayuda" : "Help");
        // The rendered page's title is the document's title, not its file name.
        EXPECT_EQ(help.page->GetOpenedPageTitle(), "Kelvaromesh quick reference");
        const wxString text = help.page->ToText();
        EXPECT_TRUE(text.Contains("Kelvaromesh quick reference"));
        EXPECT_TRUE(text.Contains("Typing commands"));
        for (const char* source : {"<html>", "<head>", "<!--", "<h2>", "<p>", "<a href", "</tt>"})
            EXPECT_FALSE(text.Contains(source)) << source;
        // A link of the page is a link of the rendered page, not text.
        bool hasLink = false;
        const wxHtmlCell* page = help.page->GetInternalRepresentation();
        ASSERT_NE(page, nullptr);
        for (wxHtmlTerminalCellsInterator cell(page->GetFirstTerminal(), page->GetLastTerminal()); cell; ++cell)
            hasLink = hasLink || cell->GetLink() != nullptr;
        EXPECT_TRUE(hasLink);
        help.Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST(HelpHtm, WithoutAPageTheViewIsEmptyAndThePathFollowsTheStore) {
    kvtest::TempDir dir;
    const wxString& folder = dir.path;
    ASSERT_TRUE(wxDirExists(folder));
    {
        TempStore store(folder, 0);
        HelpHtm* help = new HelpHtm(nullptr, wxID_ANY, "Help");
        EXPECT_TRUE(help->page->GetOpenedPage().empty());
        EXPECT_EQ(help->GetClientSize(), wxSize(480, 600));
        EXPECT_EQ(HelpHtm::PagePath(), folder + "/qref.htm");
        help->Destroy();
        // A program path changed in the store is used by the next window.
        store.Store().Write(kPathKey, kData);
        help = new HelpHtm(nullptr, wxID_ANY, "Help");
        EXPECT_FALSE(help->page->GetOpenedPage().empty());
        help->Destroy();
        wxTheApp->ProcessIdle();
    }
}

// ---- About box ----

TEST(About, ShowsThePictureTheNameAndTheVersion) {
    TempStore store(kData, 0);
    kvtest::Driver d;
    EXPECT_TRUE(d.Frame().GetMenuBar()->IsEnabled(menus::kAboutId));
    kvtest::Script().dialogs = {[&](wxDialog& shown) {
        auto& about = dynamic_cast<About&>(shown);
        EXPECT_EQ(about.GetTitle(), "About");
        EXPECT_EQ(about.GetParent(), &d.Frame());
        EXPECT_EQ(about.okButton->GetId(), wxID_OK);
        EXPECT_EQ(about.okButton->GetLabel(), "OK");
        wxBitmapButton* picture = nullptr;
        wxStaticText* text = nullptr;
        for (wxWindow* child : about.GetChildren()) {
            if (!picture) picture = dynamic_cast<wxBitmapButton*>(child);
            if (!text) text = dynamic_cast<wxStaticText*>(child);
        }
        EXPECT_NE(picture, nullptr);
        EXPECT_NE(text, nullptr);
        if (picture) {
            wxImage expected(kData + "/images/kelva.png", wxBITMAP_TYPE_PNG);
            EXPECT_TRUE(picture->GetBitmapLabel().IsOk());
            EXPECT_EQ(picture->GetBitmapLabel().GetSize(), expected.GetSize());
        }
        if (text) {
            EXPECT_TRUE(text->GetLabelText().StartsWith("Kelvaromesh 3.50\n")) << text->GetLabelText();
        }
        // OK spans the dialog's width below the picture and the text.
        about.Layout();
        EXPECT_GT(about.okButton->GetSize().GetWidth(), about.GetClientSize().GetWidth() / 2);
        return wxID_OK;
    }};
    SendMenu(d.Frame(), menus::kAboutId);
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    // The notice is the program's own and untranslated.
    EXPECT_EQ(About::Notice().BeforeFirst('\n'), "Kelvaromesh 3.50");
}

TEST(About, OpensWithoutItsPicture) {
    TempStore store("/nonexistent/kv", 0);
    kvtest::Driver d;
    About about(&d.Frame(), wxID_ANY, "About");
    wxBitmapButton* picture = nullptr;
    for (wxWindow* child : about.GetChildren())
        if (!picture) picture = dynamic_cast<wxBitmapButton*>(child);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->GetBitmapLabel().IsOk());
}

// ---- The quick reference ----

namespace {

wxString Decode(wxString text) {
    text.Replace("&lt;", "<");
    text.Replace("&gt;", ">");
    text.Replace("&quot;", "\"");
    text.Replace("&#39;", "'");
    text.Replace("&amp;", "&");
    return text;
}

// The keywords the page lists: every <tt> inside its marked keyword table.
std::vector<wxString> ListedKeywords(const wxString& page) {
    const wxString begin = "<!-- keyword table: begin -->", end = "<!-- keyword table: end -->";
    const int from = page.Find(begin), to = page.Find(end);
    std::vector<wxString> out;
    if (from == wxNOT_FOUND || to == wxNOT_FOUND || to < from) return out;
    wxString rest = page.Mid(from + begin.length(), to - from - begin.length());
    for (;;) {
        const int open = rest.Find("<tt>");
        if (open == wxNOT_FOUND) break;
        rest = rest.Mid(open + 4);
        const int close = rest.Find("</tt>");
        if (close == wxNOT_FOUND) break;
        out.push_back(Decode(rest.Left(close)));
        rest = rest.Mid(close + 5);
    }
    return out;
}

}  // namespace

TEST(QuickReference, ListsEveryKeywordOfTheTableOnceAndNothingElse) {
    wxFFile file(kData + "/qref.htm", "rb");
    ASSERT_TRUE(file.IsOpened());
    wxString page;
    ASSERT_TRUE(file.ReadAll(&page, wxConvUTF8));
    const std::vector<wxString> listed = ListedKeywords(page);
    std::set<wxString> table;
    for (size_t i = 0; i < cmds::KeywordRowCount(); ++i) table.insert(wxString::FromUTF8(cmds::KeywordRowWord(i)));
    ASSERT_FALSE(table.empty());
    ASSERT_EQ(table.size(), cmds::KeywordRowCount());  // no keyword twice
    std::map<wxString, int> counts;
    for (const wxString& word : listed) ++counts[word];
    for (const wxString& word : table) EXPECT_EQ(counts[word], 1) << "keyword " << word;
    for (const auto& entry : counts) EXPECT_EQ(table.count(entry.first), 1u) << "not a keyword: " << entry.first;
}
