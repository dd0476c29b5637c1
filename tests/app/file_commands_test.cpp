// The model file commands through the real main window: Save As, New, Open,
// Save, Export, their dialogs answered by the script, and the boxes they show.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <string>

#include "dialogs/text_diag.h"
#include "mainwin/app_host.h"
#include "mainwin/my_app.h"
#include "model/stroke_font.h"
#include "view/gl_app.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "support/wx_harness.h"

using kvtest::CountLines;
using kvtest::DrawLine;
using kvtest::Script;
using kvtest::TempDir;

namespace {

// The model host of the running program, so model messages reach the script.
struct AppHostInForce {
    AppModelHost host;
    AppHostInForce() { SetModelHost(&host); }
    ~AppHostInForce() { SetModelHost(nullptr); }
};

}  // namespace

TEST(FileCommands, SaveAsNewAndOpenBringTheLineBack) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    DrawLine(d);
    ASSERT_EQ(f.lines.GetCount(), 1u);

    Script().paths.push_back(dir.File("model"));
    f.OnSaveAs(*f.nullEvent);
    const wxString saved = dir.File("model.kvr");
    EXPECT_EQ(f.fileName.GetFullPath(), saved);
    EXPECT_TRUE(wxFileExists(saved));
    EXPECT_EQ(d.LastLine(), "--Save--");
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + saved);

    f.OnNew(*f.nullEvent);  // saved just now: nothing to ask
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(f.groupNames.GetCount(), 1u);
    EXPECT_EQ(d.LastLine(), "New File");
    EXPECT_TRUE(Script().shown.empty());

    Script().paths.push_back(saved);
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p1.x, 1);
    EXPECT_EQ(f.lines[0].p1.y, 2);
    EXPECT_EQ(f.lines[0].p1.z, 3);
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + saved);
    EXPECT_EQ(CountLines(d, "--Open File--"), 1u);
    EXPECT_EQ(CountLines(d, "Lines Total=1"), 1u);
    EXPECT_EQ(CountLines(d, "Triangles Total=0"), 1u);
    EXPECT_EQ(d.LastLine(), "--New Viewport--");
    ASSERT_EQ(f.viewports.size(), 1u);
    EXPECT_EQ(f.viewports.front()->GetTitle(), "Viewport-1");
    EXPECT_TRUE(Script().shown.empty());  // no box on the way
}

TEST(FileCommands, SaveAsksForANameOnlyOnce) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    DrawLine(d);
    Script().paths.push_back(dir.File("a.KVR"));
    f.OnSave(*f.nullEvent);
    EXPECT_EQ(f.fileName.GetFullPath(), dir.File("a.KVR.kvr"));
    wxRemoveFile(dir.File("a.KVR.kvr"));
    f.OnSave(*f.nullEvent);  // no dialog scripted: a second question would fail the test
    EXPECT_TRUE(wxFileExists(dir.File("a.KVR.kvr")));
    EXPECT_EQ(CountLines(d, "--Save--"), 2u);
}

TEST(FileCommands, NewAnsweredYesThenCancelChangesNothing) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    DrawLine(d);
    d.ClearHistory();
    Script().messageAnswers.push_back(wxYES);
    Script().paths.push_back(wxString());
    f.OnNew(*f.nullEvent);
    EXPECT_EQ(f.lines.GetCount(), 1u);
    EXPECT_TRUE(d.History().empty());
    EXPECT_TRUE(f.fileName.GetFullPath().empty());
}

// The new document has no file: the next Save asks for a name instead of
// writing the new document over the file of the old one.
TEST(FileCommands, NewLeavesTheDocumentWithoutAFile) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    DrawLine(d);
    Script().paths.push_back(dir.File("keep"));
    f.OnSaveAs(*f.nullEvent);
    const std::string kept = kvtest::ReadBytes(dir.File("keep.kvr"));
    DrawLine(d);
    Script().messageAnswers.push_back(wxNO);
    f.OnNew(*f.nullEvent);
    EXPECT_TRUE(f.fileName.GetFullPath().empty());
    DrawLine(d);
    Script().paths.push_back(wxString());  // the name asked for: cancelled
    f.OnSave(*f.nullEvent);
    EXPECT_EQ(Script().fileDialogs.size(), 2u);
    EXPECT_EQ(kvtest::ReadBytes(dir.File("keep.kvr")), kept);
}

// New answered Yes saves the changed document and then gives the new one, as
// after No.
TEST(FileCommands, NewAnsweredYesSavesThenGivesTheNewDocument) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    DrawLine(d);
    Script().paths.push_back(dir.File("old"));
    f.OnSaveAs(*f.nullEvent);
    DrawLine(d, 5);
    Script().messageAnswers.push_back(wxYES);
    f.OnNew(*f.nullEvent);
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(d.LastLine(), "New File");
    EXPECT_TRUE(f.fileName.GetFullPath().empty());
    EXPECT_EQ(f.GetTitle(), "Kelvaro");
    Script().paths.push_back(dir.File("old.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(f.lines.GetCount(), 2u);  // the save went before the new document
}

// Save As adds ".kvr" before it looks for an existing file, and asks before
// replacing one; No writes nothing and leaves the document's file as it was.
// Export asks the same way.
TEST(FileCommands, SaveAsAddsTheExtensionThenAsksBeforeReplacing) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    DrawLine(d);
    const wxString existing = dir.File("model.kvr");
    kvtest::WriteBytes(existing, "precious");
    const wxString question = "The file " + existing + " already exists. Do you want to replace it?";
    Script().paths.push_back(dir.File("model"));
    Script().messageAnswers.push_back(wxNO);
    f.OnSaveAs(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, question);
    EXPECT_EQ(Script().shown[0].caption, "Warning");
    EXPECT_EQ(Script().shown[0].style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    EXPECT_EQ(kvtest::ReadBytes(existing), "precious");
    EXPECT_TRUE(f.fileName.GetFullPath().empty());
    EXPECT_EQ(CountLines(d, "--Save--"), 0u);

    Script().paths.push_back(dir.File("model"));
    Script().messageAnswers.push_back(wxYES);
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(Script().shown.size(), 2u);
    EXPECT_EQ(kvtest::ReadBytes(existing).rfind("ver3data=4.0b", 0), 0u);
    EXPECT_EQ(f.fileName.GetFullPath(), existing);

    Script().paths.push_back(existing);
    Script().messageAnswers.push_back(wxNO);
    f.OnExportNative(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 3u);
    EXPECT_EQ(Script().shown[2].message, question);
    EXPECT_EQ(kvtest::ReadBytes(existing).rfind("ver3data=4.0b", 0), 0u);

    // A name no file has yet asks nothing.
    Script().paths.push_back(dir.File("fresh"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(Script().shown.size(), 3u);
    EXPECT_TRUE(wxFileExists(dir.File("fresh.kvr")));
}

// Export > DXF and Export > OBJ ask the same question as Save As before they
// replace a file, also one whose name gets its extension from the export:
// No leaves the file as it was and writes nothing, Yes writes it.
TEST(FileCommands, DxfAndObjExportsAskBeforeReplacingAFile) {
    const struct {
        const char* kind;
        void (CadForm::*handler)(wxCommandEvent&);
        const char* file;
        const char* start;  // what the written file begins with
    } exports[] = {
        {"DXF", &CadForm::OnExportDxf, "out.dxf", "0\r\nSECTION\r\n"},
        {"OBJ", &CadForm::OnExportObj, "out.obj", "\n\r\nv "},
    };
    AppHostInForce host;
    for (const auto& e : exports) {
        for (const char* chosen : {"out", e.file}) {
            kvtest::Driver d;
            CadForm& f = d.Frame();
            TempDir dir;
            CadTriangle t;
            t.SetVertex1(1, 0, 0), t.SetVertex2(0, 1, 0);
            f.groups[static_cast<size_t>(f.groups.FindOrCreate(300))].AddTriangle(t);
            const wxString existing = dir.File(e.file);
            kvtest::WriteBytes(existing, "precious");
            const std::string trace = std::string(e.kind) + " " + chosen;
            Script().paths.push_back(dir.File(chosen));
            Script().messageAnswers.push_back(wxNO);
            (f.*e.handler)(*f.nullEvent);
            ASSERT_EQ(Script().shown.size(), 1u) << trace;
            EXPECT_EQ(Script().shown[0].message, "The file " + existing + " already exists. Do you want to replace it?")
                << trace;
            EXPECT_EQ(Script().shown[0].caption, "Warning") << trace;
            EXPECT_EQ(Script().shown[0].style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) << trace;
            EXPECT_EQ(kvtest::ReadBytes(existing), "precious") << trace;
            EXPECT_TRUE(d.History().empty()) << trace;

            Script().paths.push_back(dir.File(chosen));
            Script().messageAnswers.push_back(wxYES);
            (f.*e.handler)(*f.nullEvent);
            EXPECT_EQ(Script().shown.size(), 2u) << trace;
            EXPECT_EQ(kvtest::ReadBytes(existing).rfind(e.start, 0), 0u) << trace;
            EXPECT_EQ(d.LastLine(), "1 triangle, 0 lines" + wxString(e.kind[0] == 'D' ? ", 0 texts" : "") +
                                        " written to " + existing)
                << trace;
        }
    }
}

// New answered No repaints every viewport at once, so the old drawing does not
// stay on screen.
TEST(FileCommands, NewRepaintsTheViewports) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    GLAppArea* canvas = kvtest::ShowViewport(d);
    ASSERT_NE(canvas, nullptr);
    DrawLine(d);
    int paints = 0;
    canvas->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    kvtest::Settle();
    paints = 0;
    Script().messageAnswers.push_back(wxNO);
    f.OnNew(*f.nullEvent);
    kvtest::WaitFor([&paints] { return paints > 0; });
    EXPECT_GT(paints, 0);
    EXPECT_EQ(f.lines.GetCount(), 0u);
}

// New does not stop a running command, but the command must not be left
// pointing into the emptied document.
TEST(FileCommands, NewDuringACommandEndsItFirst) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    d.Word("line");
    d.Point(0, 0, 0);
    d.Point(1, 0, 0);
    Script().messageAnswers.push_back(wxNO);
    f.OnNew(*f.nullEvent);
    EXPECT_EQ(f.commands->m_commandActive, 0);
    EXPECT_EQ(f.lines.GetCount(), 0u);
    d.Point(2, 0, 0);  // an idle engine: no line appears
    EXPECT_EQ(f.lines.GetCount(), 0u);
}

// A cancelled open dialog changes nothing: the running command, the selection
// and the typed text stay, and the history says nothing.
TEST(FileCommands, OpenCancelledLeavesTheDocument) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    DrawLine(d);
    kvtest::Select(f, kSelLine, 0);
    d.Word("line");
    d.Point(5, 5, 0);
    const wxString prompt = d.Prompt();
    f.commandInput->ChangeValue("1,2");
    d.ClearHistory();
    Script().messageAnswers.push_back(wxNO);
    Script().paths.push_back(wxString());
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(f.lines.GetCount(), 1u);
    EXPECT_TRUE(d.History().empty());
    EXPECT_EQ(f.selection.GetCount(), 1u);
    EXPECT_EQ(f.commands->m_commandActive, 1);
    EXPECT_EQ(d.Prompt(), prompt);
    EXPECT_EQ(f.commandInput->GetValue(), "1,2");
    EXPECT_EQ(f.viewports.size(), 1u);
    d.Point(6, 5, 0);  // the line command goes on
    EXPECT_EQ(f.lines.GetCount(), 2u);
}

// A file that is no model this program reads (it does not decode, its first
// line holds no version, a version this program does not know or nothing, or
// it is a binary file of wider characters) shows its box and leaves the
// document, its name and its viewports as they were.
TEST(FileCommands, OpenOfAFileThatIsNoModelLeavesTheDocument) {
    std::string wide = "ver3data=4.0b\n";
    wide += std::string("\0\0\0\0\x02", 5);
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"ver3data=4.0\r\n\xff\xfe\xfd broken", "Open failed"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "Open failed"},
        {"root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n", "Open failed"},
        {wide, "This version only loads files with one byte by character"},
        {"ver3data=5.0\r\nnumlines=4\r\n", "This file is not a model that this program reads"},
        {"\r\nver3data=4.0\r\nnumlines=0\r\n", "This file is not a model that this program reads"},
        {"", "This file is not a model that this program reads"},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        TempDir dir;
        DrawLine(d);
        Script().paths.push_back(dir.File("mine"));
        f.OnSaveAs(*f.nullEvent);
        const wxString mine = dir.File("mine.kvr");
        const GLApp* viewport = f.viewports.front();
        kvtest::WriteBytes(dir.File("bad.kvr"), c.bytes);
        Script().paths.push_back(dir.File("bad.kvr"));
        Script().messageAnswers.push_back(wxOK);
        f.OnOpen(*f.nullEvent);
        ASSERT_EQ(Script().shown.size(), 1u) << c.message;
        EXPECT_EQ(Script().shown[0].message, c.message);
        EXPECT_EQ(Script().shown[0].caption, "Fatal error");
        EXPECT_EQ(Script().shown[0].style, wxOK | wxICON_ERROR);
        EXPECT_EQ(f.lines.GetCount(), 1u) << c.message;
        ASSERT_EQ(f.viewports.size(), 1u) << c.message;
        EXPECT_EQ(f.viewports.front(), viewport);
        EXPECT_FALSE(viewport->m_closing);
        EXPECT_EQ(CountLines(d, "Lines Total=0"), 0u);
        EXPECT_EQ(f.fileName.GetFullPath(), mine);
        EXPECT_EQ(f.GetTitle(), "Kelvaro--" + mine);
        d.Word("undo");  // the drawing can still be undone
        EXPECT_EQ(f.lines.GetCount(), 0u);
    }
}

// Open and New start a document with nothing to undo: an undo never brings
// the old document's geometry into the new one.
TEST(FileCommands, OpenAndNewEmptyTheUndoRing) {
    TempDir dir;
    const wxString saved = dir.File("one.kvr");
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        d.Word("box");
        d.Point(0, 0, 0);
        d.Word("");
        d.Word("");
        d.Word("");
        ASSERT_EQ(f.groups.GetCount(), 1u);
        Script().paths.push_back(saved);
        f.OnSaveAs(*f.nullEvent);
    }
    for (bool open : {true, false}) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        DrawLine(d);
        DrawLine(d);
        Script().messageAnswers.push_back(wxNO);
        if (open) {
            Script().paths.push_back(saved);
            f.OnOpen(*f.nullEvent);
        } else {
            f.OnNew(*f.nullEvent);
        }
        const size_t groups = f.groups.GetCount();
        d.Word("undo");
        EXPECT_EQ(d.LastLine(), "**Max Undo level reached**") << open;
        EXPECT_EQ(f.lines.GetCount(), 0u) << open;
        EXPECT_EQ(f.groups.GetCount(), groups) << open;
    }
}

// Inside a transparent zoom, one "**Cancel**" would end only the zoom and leave
// the line command running over the emptied or changed document.
TEST(FileCommands, OpenNewAndViewportCommandsEndTheWholeCommand) {
    const struct {
        const char* name;
        void (*act)(CadForm&);
    } cases[] = {
        {"open", [](CadForm& f) {
             // A chosen file, even one that cannot be read, ends the command.
             Script().paths.push_back("/nonexistent-folder/kv.kvr");
             Script().messageAnswers.push_back(wxOK);
             f.OnOpen(*f.nullEvent);
         }},
        {"new", [](CadForm& f) { f.OnNew(*f.nullEvent); }},
        {"new viewport", [](CadForm& f) { f.OnNewViewport(*f.nullEvent); }},
        {"close viewport", [](CadForm& f) { f.OnCloseViewport(*f.nullEvent); }},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        d.Word("line");
        d.Point(0, 0, 0);
        d.Word("'z");
        ASSERT_EQ(f.commands->m_transparentMode, kTransparentZoom);
        c.act(f);
        EXPECT_EQ(f.commands->m_commandActive, 0) << c.name;
        EXPECT_EQ(f.commands->m_transparentMode, kTransparentNone) << c.name;
        EXPECT_EQ(d.Prompt(), "Command:") << c.name;
        EXPECT_EQ(f.mouseMode, kMouseSelect) << c.name;
        d.Point(5, 0, 0);  // an idle engine: no line appears
        EXPECT_EQ(f.lines.GetCount(), 0u) << c.name;
    }
}

namespace {

// Open and Insert of path, as kvtest::OpenAndInsert; check(driver, insert,
// linesRead) also gets the lines read (those of the first preview group for
// Insert).
template <class Check>
void OpenAndInsert(const wxString& path, Check check) {
    kvtest::OpenAndInsert(path, [&check](kvtest::Driver& d, bool insert) {
        CadForm& f = d.Frame();
        const size_t read = insert ? (f.previewGroups.GetCount() ? f.previewGroups[0].lines.GetCount() : 0)
                                   : f.lines.GetCount();
        check(d, insert, read);
    });
}

// Open and Insert of path each print expected once and read linesRead lines.
void ExpectOpenAndInsertTell(const wxString& path, const wxString& expected, size_t linesRead) {
    OpenAndInsert(path, [&](kvtest::Driver& d, bool, size_t read) {
        EXPECT_EQ(CountLines(d, expected), 1u) << expected;
        EXPECT_EQ(read, linesRead) << expected;
    });
}

// The history lines that Open and Insert of path each print about the file
// (those starting with the path) are exactly expected, and linesRead lines
// are read.
void ExpectOpenAndInsertSay(const wxString& path, const std::vector<std::string>& expected, size_t linesRead) {
    OpenAndInsert(path, [&](kvtest::Driver& d, bool, size_t read) {
        std::vector<std::string> said;
        for (const wxString& line : d.History())
            if (line.StartsWith(path + ": ")) said.push_back(line.Mid(path.size() + 2).utf8_string());
        EXPECT_EQ(said, expected);
        EXPECT_EQ(read, linesRead);
    });
}

std::string SoundTriangle(const char* texture, const char* group) {
    return std::string("0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,") + texture + ",0,0,1,0,0,1," + group;
}

}  // namespace

// A damaged file is read as far as it goes; one history line names the file
// and where reading stopped, or how many damaged records were left out, for
// Open and Insert alike.
TEST(FileCommands, ReadingThatStopsAtDamageSaysWhere) {
    TempDir dir;
    std::string binary;
    {
        kvtest::Driver d;
        DrawLine(d);
        DrawLine(d);
        Script().paths.push_back(dir.File("whole.kvr"));
        d.Frame().OnSaveAs(*d.Frame().nullEvent);
        binary = kvtest::ReadBytes(dir.File("whole.kvr"));
    }
    // A file cut short in its line records: the complete record before the
    // cut is kept, and reading stops where the cut one starts.
    const size_t lines = binary.find("[LINES]");
    ASSERT_NE(lines, std::string::npos);
    kvtest::WriteBytes(dir.File("cut.kvr"), binary.substr(0, lines + 7 + 4 + 104 + 50));
    // Two zero bytes on line 7 of a text file end what can be read of it.
    const std::string text = "ver3data=2.0\r\nnumlines=2\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n"
                             "0,0,0,1,0,0,1,1,1,1,1,1\r\nab" + std::string("\0\0", 2) +
                             "\r\n0,0,0,0,1,0,1,1,1,1,1,1\r\n[END]\r\n";
    kvtest::WriteBytes(dir.File("nul.kvr"), text);
    // Rows with numbers that are not finite are damaged records: left out,
    // counted, and the rows after them still read.
    const std::string notFinite = "ver3data=2.0\r\nnumlines=3\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n"
                                  "nan,0,0,1,0,0,1,1,1,1,1,1\r\n0,0,0,1e999,0,0,1,1,1,1,1,1\r\n"
                                  "0,0,0,0,1,0,1,1,1,1,1,1\r\n[END]\r\n";
    kvtest::WriteBytes(dir.File("nan.kvr"), notFinite);
    const std::string stopped = "; the rest of the file is damaged and was not read";
    const struct {
        wxString path;
        std::string what;
        size_t linesRead;
    } cases[] = {
        {dir.File("cut.kvr"),
         "reading stopped at byte " + std::to_string(lines + 7 + 4 + 104) +
             ", where the file ends early; the rest of the model is missing",
         1},
        {dir.File("nul.kvr"), "reading stopped at line 7" + stopped, 1},
        {dir.File("nan.kvr"),
         "2 damaged records were not read: a value in them is missing, malformed, out of range or not finite", 1},
    };
    for (const auto& c : cases) {
        ExpectOpenAndInsertTell(c.path, c.path + ": " + c.what, c.linesRead);
    }
    // A whole file says nothing of the kind.
    kvtest::Driver d;
    Script().paths.push_back(dir.File("whole.kvr"));
    d.Frame().OnOpen(*d.Frame().nullEvent);
    for (const wxString& line : d.History()) {
        EXPECT_EQ(line.Find("reading stopped"), wxNOT_FOUND) << line;
        EXPECT_EQ(line.Find("damaged records"), wxNOT_FOUND) << line;
    }
}

// A model cut short at a record boundary (the text at a line, the binary
// right after its header) says where reading stopped, for Open and Insert.
TEST(FileCommands, ModelCutShortSaysReadingStopped) {
    TempDir dir;
    std::string binary, text;
    {
        kvtest::Driver d;
        DrawLine(d);
        DrawLine(d);
        Script().paths.push_back(dir.File("whole.kvr"));
        d.Frame().OnSaveAs(*d.Frame().nullEvent);
        Script().paths.push_back(dir.File("whole-text.kvr"));
        d.Frame().OnExportNative(*d.Frame().nullEvent);
        binary = kvtest::ReadBytes(dir.File("whole.kvr"));
        text = kvtest::ReadBytes(dir.File("whole-text.kvr"));
    }
    kvtest::WriteBytes(dir.File("header.kvr"), binary.substr(0, 19));
    // Cut after the first line row: line 14 of the file.
    const size_t firstRow = text.find("[LINES]\r\n") + 9;
    kvtest::WriteBytes(dir.File("rows.kvr"), text.substr(0, text.find("\r\n", firstRow) + 2));
    const struct {
        wxString path;
        std::string where;
        size_t linesRead;
    } cases[] = {{dir.File("header.kvr"), "byte 19", 0}, {dir.File("rows.kvr"), "line 14", 1}};
    for (const auto& c : cases) {
        const wxString expected = c.path + ": reading stopped at " + c.where +
                                  ", where the file ends early; the rest of the model is missing";
        ExpectOpenAndInsertTell(c.path, expected, c.linesRead);
    }
    for (const char* whole : {"whole.kvr", "whole-text.kvr"}) {
        kvtest::Driver d;
        Script().paths.push_back(dir.File(whole));
        d.Frame().OnOpen(*d.Frame().nullEvent);
        for (const wxString& line : d.History()) EXPECT_EQ(line.Find("reading stopped"), wxNOT_FOUND) << line;
    }
}

// A text model's rows that do not hold their values are left out, counted
// and said, for Open and Insert alike; the rows around them are read.
TEST(FileCommands, DamagedRowsAreLeftOutAndSaid) {
    TempDir dir;
    const std::string line = "0,0,0,1,2,3,1,1,1,1,1,1,0,0";
    const std::string head = "ver3data=4.0\r\nnumlines=2\r\nnumtriangles=2\r\nnumtextures=0\r\n[LINES]\r\n" + line +
                             "\r\n";
    const std::string tail = "[END]\r\n[SETTINGS]\r\n[ORIGIN_OFFSET]\r\n0,0,0\r\n[END]\r\n";
    const std::string triangle = SoundTriangle("0", "300");
    std::string split = triangle;
    split[50] = '\n';
    const std::string one =
        "1 damaged record was not read: a value in it is missing, malformed, out of range or not finite";
    const std::string two =
        "2 damaged records were not read: a value in them is missing, malformed, out of range or not finite";
    const std::string more = "the file holds more rows than its header counts; every sound row was read";
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> said;
        size_t linesRead;
    } cases[] = {
        {"cut-inside-a-row", head + line + "\r\n[END]\r\n[TRIANGLES]\r\n" + triangle + "\r\n" + triangle.substr(0, 40),
         {"reading stopped at line 11, where the file ends early; the rest of the model is missing", one,
          "1 of 2 triangles read"},
         2},
        {"split-by-a-line-break",
         head + line + "\r\n[END]\r\n[TRIANGLES]\r\n" + triangle + "\r\n" + split + "\r\n" + tail,
         {two, "1 of 2 triangles read"}, 2},
        {"id-beyond-int",
         head + "0,0,0,1,2,3,1,1,1,1,1,1,0,2147483648\r\n[END]\r\n[TRIANGLES]\r\n" + triangle + "\r\n" +
             SoundTriangle("0", "4294967296") + "\r\n" + tail,
         {two, "1 of 2 lines read", "1 of 2 triangles read"}, 1},
        {"texture-index-beyond-int",
         head + line + "\r\n[END]\r\n[TRIANGLES]\r\n" + triangle + "\r\n" + SoundTriangle("2147483648", "0") +
             "\r\n" + tail,
         {one, "1 of 2 triangles read"}, 2},
        {"fewer-values", head + "0,0,0,1,2,3,1,1,1,1,1,1\r\n[END]\r\n[TRIANGLES]\r\n" + triangle + "\r\n" +
                             triangle + "\r\n" + tail,
         {one, "1 of 2 lines read"}, 1},
        {"more-rows-than-counted",
         head + line + "\r\n" + line + "\r\n[END]\r\n[TRIANGLES]\r\n" + triangle + "\r\n" + triangle + "\r\n" + tail,
         {more, "3 lines read; the file counts 2"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.File(wxString(c.name) + ".kvr");
        kvtest::WriteBytes(path, c.content);
        ExpectOpenAndInsertSay(path, c.said, c.linesRead);
    }
}

// Texture files named like the file's section tags come back from a text
// export, and the triangles after them keep their textures.
TEST(FileCommands, TexturesNamedLikeSectionTagsComeBackFromExport) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    const wxString names[] = {"[END]", "[LINES]", "wood.png"};
    for (const wxString& name : names) {
        kvtest::WriteBytes(dir.File(name), "picture");
        f.commands->m_textureNames.Add(dir.File(name));
    }
    for (int32_t k = 1; k <= 3; ++k) {
        CadTriangle& t = f.triangles.AddNew();
        t.SetVertex1(k, 0, 0);
        t.SetVertex2(0, 1, 0);
        t.textureIndex = k;
    }
    Script().paths.push_back(dir.File("tags"));
    f.OnExportNative(*f.nullEvent);
    f.OnNew(*f.nullEvent);
    ASSERT_EQ(f.triangles.GetCount(), 0u);
    Script().paths.push_back(dir.File("tags.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.commands->m_textureNames[i], dir.File(names[i]));
    ASSERT_EQ(f.triangles.GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.triangles[i].textureIndex, static_cast<int32_t>(i + 1));
    EXPECT_EQ(CountLines(d, "Lines Total=0"), 1u);
    for (const wxString& line : d.History()) EXPECT_EQ(line.Find("not found"), wxNOT_FOUND) << line;
}

// A model whose texture files are not in its folder says which, once each,
// when it is opened or inserted, as a 3DS import does.
TEST(FileCommands, OpenAndInsertNameTheTexturesNotFound) {
    TempDir dir;
    kvtest::WriteBytes(dir.File("here.png"), "picture");
    const std::string model =
        "ver3data=4.0\r\nnumlines=0\r\nnumtriangles=1\r\nnumtextures=4\r\n[TEXTURES]\r\ngone.png\r\nhere.png\r\n"
        "gone.png\r\nlost.jpg\r\n[END]\r\n[TRIANGLES]\r\n" +
        SoundTriangle("1", "0") + "\r\n[END]\r\n[SETTINGS]\r\n[ORIGIN_OFFSET]\r\n0,0,0\r\n[END]\r\n";
    kvtest::WriteBytes(dir.File("m.kvr"), model);
    const std::vector<std::string> expected = {"Texture file not found: " + dir.File("gone.png").utf8_string(),
                                               "Texture file not found: " + dir.File("lost.jpg").utf8_string()};
    OpenAndInsert(dir.File("m.kvr"), [&](kvtest::Driver& d, bool insert, size_t) {
        std::vector<std::string> said;
        for (const wxString& line : d.History())
            if (line.StartsWith("Texture file not found")) said.push_back(line.utf8_string());
        EXPECT_EQ(said, expected);
        // The model is read as before: the paths are in the list (an Insert
        // adds a path once).
        EXPECT_EQ(d.Frame().commands->m_textureNames.GetCount(), insert ? 3u : 4u);
    });
}

// A binary save keeps texts and names longer than the 255 characters of a
// Latin STRING whole: nothing is asked, nothing is cut, and the binary file
// opens with them whole (its Latin STRINGs hold what older builds read).
TEST(FileCommands, SaveKeepsLongTextsWholeWithoutAsking) {
    TempDir dir;
    const std::u16string longText(300, u'x');
    const std::string longName(400, 'n');
    const wxString path = dir.File("long.kvr");
    kvtest::Driver d;
    CadForm& f = d.Frame();
    CadText& t = f.texts.AddNew();
    t.SetFontName("stdtext");
    t.Layout(longText);
    f.groupNames.AddNew().name = longName;
    f.fileName.Assign(path);
    bool asked = false;
    Script().dialogs.push_back([&](wxDialog&) {
        asked = true;
        return static_cast<int>(wxID_CANCEL);
    });
    f.OnSave(*f.nullEvent);
    EXPECT_FALSE(asked);
    Script().dialogs.clear();
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(d.LastLine(), "--Save--");
    EXPECT_EQ(CountLines(d, "--Save--"), 1u);
    const std::string bytes = kvtest::ReadBytes(path);
    EXPECT_EQ(bytes.rfind("ver3data=4.0b\n", 0), 0u);
    EXPECT_NE(bytes.find(std::string("\xFF\0", 2) + std::string(255, 'x')), std::string::npos);
    EXPECT_NE(bytes.find(std::string(300, 'x')), std::string::npos);
    Script().messageAnswers.push_back(wxNO);
    f.OnNew(*f.nullEvent);  // saved just now: nothing to ask
    EXPECT_EQ(Script().messageAnswers.size(), 1u);
    Script().messageAnswers.clear();
    Script().paths.push_back(path);
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.texts.GetCount(), 1u);
    EXPECT_TRUE(f.texts[0].text == longText);
    ASSERT_EQ(f.groupNames.GetCount(), 2u);
    EXPECT_EQ(f.groupNames[1].name, longName);
}

// A title block with Cyrillic cells, Greek, CJK and the euro sign, in texts
// typed in the text dialog and in group names and descriptions: File > Save
// and File > Open bring every one back as written.
TEST(FileCommands, SaveAndOpenKeepEveryCharacterOfTextsAndNames) {
    kvtest::ProgramHost host;
    TempDir dir;
    const wxString typed[] = {wxString::FromUTF8("Дата"), wxString::FromUTF8("Масса"),
                              wxString::FromUTF8("Ωμέγα"), wxString::FromUTF8("漢字"),
                              wxString::FromUTF8("12,50 €"), wxString::FromUTF8("Größe")};
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (size_t i = 0; i < std::size(typed); ++i) {
        const wxString content = typed[i];
        Script().dialogs.push_back([content](wxDialog& dialog) {
            auto& t = dynamic_cast<TextDiag&>(dialog);
            t.editor->ChangeValue(content);
            kvtest::Press(t, wxID_OK);
            return t.GetReturnCode();
        });
        d.Word("text");
        d.Point(static_cast<double>(i), 0, 0);
        d.Word("");
    }
    ASSERT_EQ(f.texts.GetCount(), std::size(typed));
    kvtest::AddGroup(f, 300, {0, 5, 0}, "Масса (кг)", false);
    kvtest::AddGroup(f, 301, {5, 5, 0}, "Ωμέγα 漢字", false);
    f.groupNames[1].description = "Дата € 2024";
    f.groupNames[2].description = "plain";
    f.groups[1].texts[0].Layout(u"€ Дата");

    Script().paths.push_back(dir.File("title"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(d.LastLine(), "--Save--");
    f.OnNew(*f.nullEvent);  // saved just now: nothing to ask
    ASSERT_EQ(f.texts.GetCount(), 0u);
    Script().paths.push_back(dir.File("title.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.texts.GetCount(), std::size(typed));
    for (size_t i = 0; i < std::size(typed); ++i)
        EXPECT_EQ(wxString::FromUTF8(TextToUtf8(f.texts[i].text)), typed[i]) << i;
    ASSERT_EQ(f.groupNames.GetCount(), 3u);
    EXPECT_EQ(f.groupNames[1].name, "Масса (кг)");
    EXPECT_EQ(f.groupNames[1].description, "Дата € 2024");
    EXPECT_EQ(f.groupNames[2].name, "Ωμέγα 漢字");
    ASSERT_EQ(f.groups.GetCount(), 2u);
    EXPECT_TRUE(f.groups[1].texts[0].text == u"€ Дата");
}

// File > Save through a symbolic link writes the file it points at, also one
// that does not exist yet, and the link stays a link; a file with two names
// is rewritten so both names open the new model.
TEST(FileCommands, SaveThroughLinksReachesTheFileTheyName) {
    TempDir dir;
    const std::string folder = dir.path.utf8_string();
    ASSERT_EQ(symlink("real.kvr", (folder + "/dangling.kvr").c_str()), 0);
    kvtest::WriteBytes(dir.File("old.kvr"), "old");
    ASSERT_EQ(symlink((folder + "/old.kvr").c_str(), (folder + "/to-old.kvr").c_str()), 0);
    kvtest::WriteBytes(dir.File("one.kvr"), "old");
    ASSERT_EQ(link((folder + "/one.kvr").c_str(), (folder + "/two.kvr").c_str()), 0);
    const struct {
        const char* saveTo;
        const char* file;
        const char* otherName;
    } cases[] = {{"dangling.kvr", "real.kvr", nullptr}, {"to-old.kvr", "old.kvr", nullptr},
                 {"one.kvr", "one.kvr", "two.kvr"}};
    double x = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saveTo);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        DrawLine(d, ++x);
        f.fileName.Assign(dir.File(c.saveTo));
        f.OnSave(*f.nullEvent);
        EXPECT_TRUE(Script().shown.empty());
        EXPECT_EQ(d.LastLine(), "--Save--");
        struct stat st;
        ASSERT_EQ(lstat((folder + "/" + c.saveTo).c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.otherName == nullptr);
        for (const char* name : {c.file, c.otherName}) {
            if (name == nullptr) continue;
            Script().paths.push_back(dir.File(name));
            f.OnOpen(*f.nullEvent);
            ASSERT_EQ(f.lines.GetCount(), 1u) << name;
            EXPECT_EQ(f.lines[0].p1.x, x) << name;
        }
    }
}

// A stored origin offset that is not a number is damage: Open reads every row
// with its coordinates as stored, sets the offset to 0 and says so.
TEST(FileCommands, OpenOfAnOffsetThatIsNoNumberSaysSo) {
    TempDir dir;
    const wxString path = dir.File("nan.kvr");
    kvtest::WriteBytes(path, "ver3data=4.0\r\nnumlines=1\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n"
                             "1,2,3,4,5,6,1,1,1,1,1,1,0,0\r\n[END]\r\n[SETTINGS]\r\n[ORIGIN_OFFSET]\r\n"
                             "nan,inf,0\r\n[END]\r\n");
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Script().paths.push_back(path);
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(CountLines(d, path + ": the origin offset stored in the file is not a number; it is set to 0"), 1u);
    EXPECT_EQ(f.originOffset.x, 0);
    EXPECT_EQ(f.originOffset.y, 0);
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p0.x, 1);
    EXPECT_EQ(f.lines[0].p1.y, 5);
}

TEST(FileCommands, ExportWritesTextAndNamesTheTitle) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    DrawLine(d);
    f.originOffset = {5, 0, 0};
    Script().paths.push_back(dir.File("t"));
    f.OnExportNative(*f.nullEvent);
    const wxString path = dir.File("t.kvr");
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + path);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--Save file--", "0 triangles, 1 line, 0 texts written to " + path}));
    const std::string text = kvtest::ReadBytes(path);
    EXPECT_EQ(text.rfind("ver3data=4.0\r\nnumlines=1\r\n", 0), 0u);
    EXPECT_NE(text.find("5.000000,0.000000,0.000000,6.000000,2.000000,3.000000,"), std::string::npos);

    f.originOffset = {};
    Script().messageAnswers.push_back(wxNO);
    Script().paths.push_back(path);
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p1.x, 1);
    EXPECT_EQ(f.originOffset.x, 5);
}

// A model keeps only the names of its textures and finds them in its own
// folder when opened: Save and Export name each texture kept elsewhere that the
// folder has no file of, and where to copy it.
TEST(FileCommands, SaveNamesTexturesThatTheModelWillNotFind) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir model, other;
    for (const char* name : {"inside.png", "copied.png"}) kvtest::WriteBytes(model.File(name), "picture");
    for (const char* name : {"outside.png", "copied.png", "also.png"}) kvtest::WriteBytes(other.File(name), "picture");
    for (const wxString& entry : {model.File("inside.png"), other.File("outside.png"), other.File("copied.png"),
                                  model.File("missing.png"), wxString("bare.png"), other.File("also.png")})
        f.commands->m_textureNames.Add(entry);
    const auto told = [&]() {
        std::vector<wxString> lines;
        for (const wxString& line : d.History())
            if (line.StartsWith("Texture ")) lines.push_back(line);
        return lines;
    };
    const std::vector<wxString> expected = {
        "Texture " + other.File("outside.png") +
            " is outside the model's folder and will not be found when the model is opened: copy it to " + model.path,
        "Texture " + other.File("also.png") +
            " is outside the model's folder and will not be found when the model is opened: copy it to " + model.path};
    Script().paths.push_back(model.File("ship"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(told(), expected);
    d.ClearHistory();
    Script().paths.push_back(model.File("ship-text"));
    f.OnExportNative(*f.nullEvent);
    EXPECT_EQ(told(), expected);
    // Opened again, the model looks for the names in its folder.
    Script().paths.push_back(model.File("ship.kvr"));
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 6u);
    EXPECT_EQ(f.commands->m_textureNames[1], model.File("outside.png"));
    EXPECT_FALSE(wxFileExists(f.commands->m_textureNames[1]));
    // With the textures beside it, a save names none.
    d.ClearHistory();
    for (const char* name : {"outside.png", "also.png"}) kvtest::WriteBytes(model.File(name), "picture");
    f.commands->m_textureNames.Clear();
    f.commands->m_textureNames.Add(other.File("outside.png"));
    f.OnSave(*f.nullEvent);
    EXPECT_EQ(CountLines(d, "--Save--"), 1u);
    EXPECT_TRUE(told().empty());
}

// A model keeps only a file name per picture, so after Open the picture of
// that name in the model's folder is the one it shows. Save names that picture
// for one kept elsewhere that differs from it (the same bytes are no change
// and are not said), and the second of two pictures of one name kept in two
// folders, which after Open would both show the one file of that name.
TEST(FileCommands, SaveSaysWhichPictureTheModelWillShowWhereTwoPicturesShareAName) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir model, one, two;
    kvtest::WriteBytes(model.File("a.png"), "red picture");
    kvtest::WriteBytes(one.File("a.png"), "blue picture");
    kvtest::WriteBytes(model.File("same.png"), "green picture");
    kvtest::WriteBytes(one.File("same.png"), "green picture");
    kvtest::WriteBytes(one.File("c.png"), "cyan picture");
    kvtest::WriteBytes(two.File("c.png"), "pink picture");
    kvtest::WriteBytes(one.File("d.png"), "grey picture");
    kvtest::WriteBytes(two.File("d.png"), "grey picture");
    for (const wxString& entry : {one.File("a.png"), one.File("same.png"), one.File("c.png"), two.File("c.png"),
                                  one.File("d.png"), two.File("d.png")})
        f.commands->m_textureNames.Add(entry);
    const auto told = [&]() {
        std::vector<wxString> lines;
        for (const wxString& line : d.History())
            if (line.StartsWith("Texture ")) lines.push_back(line);
        return lines;
    };
    const wxString copyIt = " is outside the model's folder and will not be found when the model is opened: copy it to ";
    const std::vector<wxString> expected = {
        "Texture " + one.File("a.png") +
            " is outside the model's folder, which holds another picture of the same name: after Open the model will "
            "show " + model.File("a.png") + " instead; to keep this picture, copy it there under a name of its own "
            "and choose that file in File > Texture files",
        "Texture " + one.File("c.png") + copyIt + model.path,
        "Texture " + two.File("c.png") + " has the same name as texture " + one.File("c.png") +
            " but is another picture: a model keeps only the name, so after Open both show the file of that name in " +
            model.path + "; copy this picture there under a name of its own and choose that file in File > Texture "
            "files",
        "Texture " + one.File("d.png") + copyIt + model.path,
        "Texture " + two.File("d.png") + copyIt + model.path};
    Script().paths.push_back(model.File("ship"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(told(), expected);
    d.ClearHistory();
    f.OnSave(*f.nullEvent);
    EXPECT_EQ(told(), expected);
    d.ClearHistory();
    Script().paths.push_back(model.File("ship-text"));
    f.OnExportNative(*f.nullEvent);
    EXPECT_EQ(told(), expected);
    // Opened again, the model shows the picture Save named.
    Script().paths.push_back(model.File("ship.kvr"));
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 6u);
    EXPECT_EQ(f.commands->m_textureNames[0], model.File("a.png"));

    // The same in Spanish.
    wxLocale locale;
    MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
    f.commands->m_textureNames.Clear();
    f.commands->m_textureNames.Add(one.File("a.png"));
    f.commands->m_textureNames.Add(one.File("c.png"));
    f.commands->m_textureNames.Add(two.File("c.png"));
    d.ClearHistory();
    f.OnSave(*f.nullEvent);
    EXPECT_EQ(d.Tail(3),
              (std::vector<wxString>{
                  wxString::FromUTF8("La textura ") + one.File("a.png") +
                      wxString::FromUTF8(" está fuera de la carpeta del modelo, que tiene otra imagen del mismo "
                                         "nombre: al abrir el modelo se mostrará ") +
                      model.File("a.png") +
                      wxString::FromUTF8(" en su lugar; para conservar esta imagen, cópiela allí con un nombre propio "
                                         "y elija ese archivo en Archivo > Archivos de textura"),
                  wxString::FromUTF8("La textura ") + one.File("c.png") +
                      wxString::FromUTF8(" está fuera de la carpeta del modelo y no se encontrará al abrir el modelo: "
                                         "cópiela a ") +
                      model.path,
                  wxString::FromUTF8("La textura ") + two.File("c.png") + " tiene el mismo nombre que la textura " +
                      one.File("c.png") +
                      wxString::FromUTF8(" pero es otra imagen: un modelo solo guarda el nombre, así que al abrirlo "
                                         "ambas muestran el archivo de ese nombre en ") +
                      model.path +
                      wxString::FromUTF8("; copie esta imagen allí con un nombre propio y elija ese archivo en Archivo "
                                         "> Archivos de textura")}));
}

// A failed write shows its box, and the document keeps the file it had (none).
TEST(FileCommands, WriteFailuresShowTheirBoxAndKeepTheTitle) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    const wxString missing = dir.File("no/such/folder/m.kvr");
    Script().paths.push_back(missing);
    Script().messageAnswers.push_back(wxOK);
    f.OnExportNative(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "Could not save " + missing + ": No such file or directory");
    EXPECT_EQ(f.GetTitle(), "Kelvaro");
    EXPECT_TRUE(f.fileName.GetFullPath().empty());
    EXPECT_EQ(CountLines(d, "--Save file--"), 0u);

    Script().paths.push_back(missing);
    Script().messageAnswers.push_back(wxOK);
    f.OnSave(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 2u);
    EXPECT_EQ(Script().shown[1].message, "Could not save " + missing + ": No such file or directory");
    EXPECT_EQ(CountLines(d, "--Save--"), 0u);
    EXPECT_EQ(f.GetTitle(), "Kelvaro");
    EXPECT_TRUE(f.fileName.GetFullPath().empty());
}

// A save that fails names the file and the system's reason, in its box and in
// the history, from File > Save and every export alike; in Spanish the reason
// is Spanish too (the program's own catalogue gives it, whatever translations
// the C library has).
TEST(FileCommands, FailedSavesNameTheFileAndTheReason) {
    AppHostInForce appHost;
    TempDir dir;
    const std::string folder = dir.path.utf8_string();
    kvtest::WriteBytes(dir.File("plain"), "a file, not a folder");
    // One link more than the system follows in a path.
    std::string looped = folder + "/end.kvr";
    for (int i = 0; i < 41; ++i) {
        const std::string name = folder + "/hop" + std::to_string(i) + ".kvr";
        ASSERT_EQ(symlink(looped.c_str(), name.c_str()), 0);
        looped = name;
    }
    enum Command { kSave, kExportKvr, kExportObj, kExportDxf };
    const struct {
        Command command;
        wxString path;
        const char* english;
        const char* spanish;
    } cases[] = {
        {kSave, dir.File("missing/m.kvr"), "No such file or directory", "No existe el archivo o la carpeta"},
        {kSave, wxString::FromUTF8(looped), "Too many levels of symbolic links",
         "Demasiados niveles de enlaces simbólicos"},
        {kExportKvr, dir.File("plain/m.kvr"), "Not a directory", "No es una carpeta"},
        {kExportObj, dir.File("missing/m.obj"), "No such file or directory", "No existe el archivo o la carpeta"},
        {kExportDxf, dir.File("plain/m.dxf"), "Not a directory", "No es una carpeta"},
    };
    for (bool spanish : {false, true}) {
        const std::unique_ptr<wxLocale> locale = kvtest::Interface(spanish);
        for (const auto& c : cases) {
            SCOPED_TRACE((spanish ? "es " : "en ") + c.path);
            kvtest::Driver d;
            CadForm& f = d.Frame();
            DrawLine(d);
            Script().messageAnswers.push_back(wxOK);
            if (c.command == kSave) f.fileName.Assign(c.path);
            else Script().paths.push_back(c.path);
            switch (c.command) {
                case kSave: f.OnSave(*f.nullEvent); break;
                case kExportKvr: f.OnExportNative(*f.nullEvent); break;
                case kExportObj: f.OnExportObj(*f.nullEvent); break;
                case kExportDxf: f.OnExportDxf(*f.nullEvent); break;
            }
            const wxString said = (spanish ? "No se pudo guardar " : "Could not save ") + c.path + ": " +
                                  wxString::FromUTF8(spanish ? c.spanish : c.english);
            ASSERT_EQ(Script().shown.size(), 1u);
            EXPECT_EQ(Script().shown[0].message, said);
            EXPECT_EQ(Script().shown[0].caption, spanish ? "Error fatal" : "Fatal error");
            EXPECT_EQ(d.LastLine(), said);
            EXPECT_EQ(CountLines(d, said), 1u);
        }
    }
}

// Texts whose font is not installed: one box per file operation says which
// font is missing and that its texts are drawn with the default font; the
// texts are drawn, keep their font name, and nothing says the file failed.
TEST(FileCommands, OpenNamesAMissingFontOnceAndDrawsItsTextsWithTheDefault) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    AppHostInForce host;
    std::string file = "ver3data=4.0\r\nnumlines=0\r\nnumtriangles=0\r\nnumtextures=0\r\n[TEXT]\r\n";
    for (int i = 0; i < 5; ++i) file += "Hi,0,0,0,1,0,2,0,1,1,1,1,0,nofont\r\n";
    file += "Hi,0,0,0,1,0,2,0,1,1,1,1,0,stdtext\r\n[END]\r\n";
    kvtest::WriteBytes(dir.File("fonts.kvr"), file);
    Script().paths.push_back(dir.File("fonts.kvr"));
    Script().messageAnswers = {wxOK};
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "Font nofont is missing; its texts are drawn with the default font");
    EXPECT_EQ(Script().shown[0].caption, "Warning");
    EXPECT_EQ(Script().shown[0].style, wxOK | wxICON_WARNING);
    ASSERT_EQ(f.texts.GetCount(), 6u);
    EXPECT_EQ(f.texts[0].fontName, "nofont");
    EXPECT_GT(f.texts[0].strokes.GetCount(), 0u);
    EXPECT_EQ(f.texts[0].strokes.GetCount(), f.texts[5].strokes.GetCount());
    EXPECT_EQ(CountLines(d, "Lines Total=0"), 1u);
    // The next file operation reports again.
    Script().paths.push_back(dir.File("fonts.kvr"));
    Script().messageAnswers = {wxOK};
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(Script().shown.size(), 2u);
}

// A text read from a file is laid out in the font that the configured program
// path holds, read afresh from that folder.
TEST(FileCommands, OpenLaysTextsOutInTheShippedFont) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    AppHostInForce host;
    UseCurrentStrokeFont() = StrokeFont();
    kvtest::WriteBytes(dir.File("text.kvr"), "ver3data=4.0\r\nnumlines=0\r\nnumtriangles=0\r\nnumtextures=0\r\n"
                                             "[TEXT]\r\nHi,0,0,0,1,0,2,0,2,1,1,1,0,stdtext\r\n[END]\r\n");
    Script().paths.push_back(dir.File("text.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.texts.GetCount(), 1u);
    const StrokeFont& font = *CurrentStrokeFont;
    EXPECT_EQ(font.name, "stdtext");
    const FontGlyph& h = font.glyphs['H'];
    const FontGlyph& i = font.glyphs['i'];
    EXPECT_GT(h.strokes.GetCount(), 0u);
    EXPECT_EQ(f.texts[0].strokes.GetCount(), h.strokes.GetCount() + i.strokes.GetCount());
    EXPECT_DOUBLE_EQ(f.texts[0].baseLine.p1.x, 2 * (h.advance + i.advance));
}

TEST(FileCommands, FileItemsAreEnabled) {
    kvtest::Driver d;
    wxMenuBar* bar = d.Frame().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (int id : {7, 8, 11, 12, 13, 15}) EXPECT_TRUE(bar->IsEnabled(id)) << id;
    for (int id : {11, 12}) EXPECT_TRUE(d.Frame().GetToolBar()->GetToolEnabled(id)) << id;
}

// Each File id reaches its handler through the window's event table and asks
// with the model filter: open dialogs for Open and Insert > KVR, save dialogs
// (the toolkit's overwrite question left out) for Save As, Export (ids 8 and
// 14), Save without a name and New answered Yes on a changed document.
TEST(FileCommands, EveryFileIdAsksWithTheModelFilter) {
    const struct {
        int id;
        long style;
    } items[] = {{11, wxFD_OPEN}, {7, wxFD_OPEN}, {13, wxFD_SAVE}, {8, wxFD_SAVE},
                 {14, wxFD_SAVE}, {12, wxFD_SAVE}, {15, wxFD_SAVE}};
    for (const auto& item : items) {
        kvtest::Driver d;
        Script().paths.push_back(wxString());  // cancel
        if (item.id == 15) {
            DrawLine(d);  // New asks only about a changed document
            Script().messageAnswers.push_back(wxYES);
        }
        wxCommandEvent menu(wxEVT_MENU, item.id);
        d.Frame().GetEventHandler()->ProcessEvent(menu);
        ASSERT_EQ(Script().fileDialogs.size(), 1u) << item.id;
        EXPECT_EQ(Script().fileDialogs[0].wildcard, "3D model(*.kvr)|*.kvr") << item.id;
        EXPECT_EQ(Script().fileDialogs[0].style, item.style) << item.id;
        EXPECT_TRUE(Script().paths.empty()) << item.id;
    }
}
