// Leaving or replacing a changed document through the real main window: File >
// Quit and the close box ask whether to save, New and Open ask by the same
// test, and the title names the document's file.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "mainwin/menu_items.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

using kvtest::CountLines;
using kvtest::DrawLine;
using kvtest::Script;
using kvtest::TempDir;

namespace {

const wxString kQuestion = "Do you want to save your file?";

// How the user asks the window to close.
enum class Leave { kQuitItem, kCloseBox };

void AskToLeave(kvtest::Driver& d, Leave how) {
    if (how == Leave::kQuitItem) d.Menu(menus::kQuitId);
    else d.Frame().Close(false);
}

}  // namespace

// File > Quit and the close box on a changed document ask, with Cancel offered;
// No quits, Cancel stays, and Yes without a file runs Save As, quitting only
// when the file was written.
TEST(UnsavedChanges, QuitAndTheCloseBoxAskOnAChangedDocument) {
    const struct {
        const char* name;
        int answer;
        const char* savePath;  // the Save As dialog's answer after Yes ("" cancels)
        bool quits;
    } cases[] = {
        {"no", wxNO, nullptr, true},
        {"cancel", wxCANCEL, nullptr, false},
        {"yes, save as cancelled", wxYES, "", false},
        {"yes, saved", wxYES, "kept", true},
    };
    for (Leave how : {Leave::kQuitItem, Leave::kCloseBox}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (how == Leave::kQuitItem ? " (quit item)" : " (close box)"));
            TempDir dir;
            kvtest::Driver d;
            DrawLine(d);
            Script().messageAnswers.push_back(c.answer);
            if (c.savePath) Script().paths.push_back(*c.savePath ? dir.File(c.savePath) : wxString());
            AskToLeave(d, how);
            ASSERT_EQ(Script().shown.size(), 1u);
            EXPECT_EQ(Script().shown[0].message, kQuestion);
            EXPECT_EQ(Script().shown[0].caption, "Warning");
            EXPECT_EQ(Script().shown[0].style, wxYES_NO | wxCANCEL | wxICON_QUESTION);
            EXPECT_TRUE(Script().paths.empty());
            EXPECT_EQ(d.Closed(), c.quits);
            if (c.savePath && *c.savePath) {
                EXPECT_TRUE(wxFileExists(dir.File("kept.kvr")));
            }
            if (!c.quits) {
                EXPECT_EQ(d.Frame().lines.GetCount(), 1u);
            }
        }
    }
}

// Saved, opened or new, a document that did not change since quits at once;
// the question comes back with the next change. Selecting is no change, and an
// undo back to what was saved is none either.
TEST(UnsavedChanges, AnUnchangedDocumentQuitsWithoutAsking) {
    TempDir dir;
    {
        kvtest::Driver d;
        d.Menu(menus::kQuitId);
        EXPECT_TRUE(Script().shown.empty());
        EXPECT_TRUE(d.Closed());
    }
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        DrawLine(d);
        Script().paths.push_back(dir.File("saved"));
        f.OnSaveAs(*f.nullEvent);
        kvtest::Select(f, kSelLine, 0);
        DrawLine(d, 5);
        d.Word("undo");
        ASSERT_EQ(f.lines.GetCount(), 1u);
        f.Close(false);
        EXPECT_TRUE(Script().shown.empty());
        EXPECT_TRUE(d.Closed());
    }
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Script().paths.push_back(dir.File("saved.kvr"));
        f.OnOpen(*f.nullEvent);
        ASSERT_EQ(f.lines.GetCount(), 1u);
        ASSERT_TRUE(Script().shown.empty());
        f.lines[0].p1.x = 7;  // a change made by any means counts
        Script().messageAnswers.push_back(wxCANCEL);
        f.Close(false);
        EXPECT_EQ(Script().shown.size(), 1u);
        EXPECT_FALSE(d.Closed());
        Script().messageAnswers.push_back(wxNO);
        f.OnNew(*f.nullEvent);
        f.Close(false);
        EXPECT_EQ(Script().shown.size(), 2u);  // nothing asked after New
        EXPECT_TRUE(d.Closed());
    }
}

// When the toolkit cannot let the window stay (the session ends), Cancel is
// not offered and the window closes whatever the answer.
TEST(UnsavedChanges, AForcedCloseAsksWithoutCancel) {
    kvtest::Driver d;
    DrawLine(d);
    Script().messageAnswers.push_back(wxYES);
    Script().paths.push_back(wxString());
    d.Frame().Close(true);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].style, wxYES_NO | wxICON_QUESTION);
    EXPECT_TRUE(d.Closed());
}

// New and Open ask by the same test as quitting: not at all on an unchanged
// document; on a changed one Cancel keeps it, and Yes saves first.
TEST(UnsavedChanges, NewAndOpenAskOnlyWhenTheDocumentChanged) {
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    DrawLine(d);
    Script().paths.push_back(dir.File("one"));
    f.OnSaveAs(*f.nullEvent);
    Script().paths.push_back(dir.File("one.kvr"));
    f.OnOpen(*f.nullEvent);
    f.OnNew(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    DrawLine(d);
    for (bool open : {true, false}) {
        Script().messageAnswers.push_back(wxCANCEL);
        if (open) f.OnOpen(*f.nullEvent);
        else f.OnNew(*f.nullEvent);
        EXPECT_EQ(Script().shown.back().message, kQuestion) << open;
        EXPECT_EQ(f.lines.GetCount(), 1u) << open;
        EXPECT_EQ(Script().fileDialogs.size(), 2u) << open;  // no dialog after Cancel
    }
    // Yes on Open: the document is saved under a name first, then the chosen
    // file is opened.
    Script().messageAnswers.push_back(wxYES);
    Script().paths = {dir.File("two"), dir.File("one.kvr")};
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().paths.empty());
    EXPECT_TRUE(wxFileExists(dir.File("two.kvr")));
    EXPECT_EQ(f.fileName.GetFullPath(), dir.File("one.kvr"));
}

// The title names the file the document belongs to: after Save As the new
// file, after Open the opened one, after New no file at all.
TEST(UnsavedChanges, TheTitleFollowsTheDocumentsFile) {
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    DrawLine(d);
    Script().paths.push_back(dir.File("first"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + dir.File("first.kvr"));
    Script().paths.push_back(dir.File("second"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + dir.File("second.kvr"));
    Script().paths.push_back(dir.File("first.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + dir.File("first.kvr"));
    f.OnNew(*f.nullEvent);
    EXPECT_EQ(f.GetTitle(), "Kelvaro");
    // A save that fails leaves the document with the file it had.
    Script().paths.push_back(dir.File("first.kvr"));
    f.OnOpen(*f.nullEvent);
    f.lines[0].p0.x = 4;
    Script().paths.push_back(dir.File("no/such/folder/x"));
    Script().messageAnswers.push_back(wxOK);
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(Script().shown.back().message,
              "Could not save " + dir.File("no/such/folder/x.kvr") + ": No such file or directory");
    EXPECT_EQ(f.fileName.GetFullPath(), dir.File("first.kvr"));
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + dir.File("first.kvr"));
    // An insert brings no file of its own.
    Script().paths.push_back(dir.File("second.kvr"));
    f.OnInsertNative(*f.nullEvent);
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + dir.File("first.kvr"));
}
