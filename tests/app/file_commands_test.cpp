// The model file commands through the real main window: Save As, New, Open,
// Save, Export, their dialogs answered by the script, and the boxes they show.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "mainwin/app_host.h"
#include "model/stroke_font.h"
#include "view/gl_app.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

using kvtest::CountLines;
using kvtest::Script;
using kvtest::TempDir;

namespace {

void DrawLine(kvtest::Driver& d) {
    d.Word("line");
    d.Point(0, 0, 0);
    d.Point(1, 2, 3);
    d.Word("");
}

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
    EXPECT_EQ(f.GetTitle(), "Kelvaro");  // saving leaves the title alone

    Script().messageAnswers.push_back(wxNO);
    f.OnNew(*f.nullEvent);
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(f.groupNames.GetCount(), 1u);
    EXPECT_EQ(d.LastLine(), "New File");
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "Do you want to save your file?");
    EXPECT_EQ(Script().shown[0].style, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);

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
    EXPECT_EQ(Script().shown.size(), 1u);  // no box on the way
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

TEST(FileCommands, NewAnsweredNoKeepsTheFileNameForTheNextSave) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    DrawLine(d);
    Script().paths.push_back(dir.File("keep"));
    f.OnSaveAs(*f.nullEvent);
    Script().messageAnswers.push_back(wxNO);
    f.OnNew(*f.nullEvent);
    f.OnSave(*f.nullEvent);
    EXPECT_EQ(f.fileName.GetFullPath(), dir.File("keep.kvr"));
    Script().paths.push_back(dir.File("keep.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(f.lines.GetCount(), 0u);  // the empty document went over the file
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

TEST(FileCommands, OpenCancelledLeavesTheDocument) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    DrawLine(d);
    d.ClearHistory();
    Script().paths.push_back(wxString());
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(d.History(), (std::vector<wxString>{"**Cancel**", "--Open File--"}));
    EXPECT_EQ(f.viewports.size(), 1u);
}

// A file that is no model this program reads (it does not decode, its first
// line holds no version, or it is a binary file of wider characters) shows its
// box and leaves the document, its name and its viewports as they were.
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
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        TempDir dir;
        DrawLine(d);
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
        EXPECT_TRUE(f.fileName.GetFullPath().empty());
        EXPECT_EQ(f.GetTitle(), "Kelvaro");
        d.Word("undo");  // the drawing can still be undone
        EXPECT_EQ(f.lines.GetCount(), 0u);
    }
}

// A known first line with a version the program does not read, or no line at
// all, reads nothing and says nothing: the end steps still run.
TEST(FileCommands, OpenOfAnUnknownVersionStillEnds) {
    for (const char* firstLine : {"ver3data=5.0", ""}) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        TempDir dir;
        kvtest::WriteBytes(dir.File("v.kvr"), std::string(firstLine) + "\r\nnumlines=4\r\n");
        Script().paths.push_back(dir.File("v.kvr"));
        f.OnOpen(*f.nullEvent);
        EXPECT_TRUE(Script().shown.empty()) << firstLine;
        EXPECT_EQ(CountLines(d, "Lines Total=0"), 1u) << firstLine;
        EXPECT_EQ(f.viewports.size(), 1u) << firstLine;
        EXPECT_EQ(f.GetTitle(), "Kelvaro") << firstLine;
        EXPECT_EQ(f.fileName.GetFullPath(), dir.File("v.kvr")) << firstLine;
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
        if (open) {
            Script().paths.push_back(saved);
            f.OnOpen(*f.nullEvent);
        } else {
            Script().messageAnswers.push_back(wxNO);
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
             Script().paths.push_back(wxString());
             f.OnOpen(*f.nullEvent);
         }},
        {"new", [](CadForm& f) {
             Script().messageAnswers.push_back(wxNO);
             f.OnNew(*f.nullEvent);
         }},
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

// A damaged file is read as far as it goes; one history line names the file
// and where reading stopped, for Open and Insert alike.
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
    // A file cut short in its line records: the section's length runs past the
    // end, so reading stops after the section's tag.
    const size_t lines = binary.find("[LINES]");
    ASSERT_NE(lines, std::string::npos);
    kvtest::WriteBytes(dir.File("cut.kvr"), binary.substr(0, lines + 7 + 4 + 104 + 50));
    // Two zero bytes on line 7 of a text file end what can be read of it.
    const std::string text = "ver3data=2.0\r\nnumlines=2\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n"
                             "0,0,0,1,0,0,1,1,1,1,1,1\r\nab" + std::string("\0\0", 2) +
                             "\r\n0,0,0,0,1,0,1,1,1,1,1,1\r\n[END]\r\n";
    kvtest::WriteBytes(dir.File("nul.kvr"), text);
    const struct {
        wxString path;
        std::string where;
        size_t linesRead;
    } cases[] = {
        {dir.File("cut.kvr"), "byte " + std::to_string(lines + 7), 0},
        {dir.File("nul.kvr"), "line 7", 1},
    };
    for (const auto& c : cases) {
        const wxString expected =
            c.path + ": reading stopped at " + c.where + "; the rest of the file is damaged and was not read";
        for (bool insert : {false, true}) {
            kvtest::Driver d;
            CadForm& f = d.Frame();
            Script().paths.push_back(c.path);
            if (insert) f.OnInsertNative(*f.nullEvent);
            else f.OnOpen(*f.nullEvent);
            EXPECT_TRUE(Script().shown.empty());
            EXPECT_EQ(CountLines(d, expected), 1u) << expected << (insert ? " (insert)" : " (open)");
            const size_t read = insert ? (f.previewGroups.GetCount() ? f.previewGroups[0].lines.GetCount() : 0)
                                       : f.lines.GetCount();
            EXPECT_EQ(read, c.linesRead) << expected;
        }
    }
    // A whole file says nothing of the kind.
    kvtest::Driver d;
    Script().paths.push_back(dir.File("whole.kvr"));
    d.Frame().OnOpen(*d.Frame().nullEvent);
    for (const wxString& line : d.History()) EXPECT_EQ(line.Find("reading stopped"), wxNOT_FOUND) << line;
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

TEST(FileCommands, WriteFailuresShowTheirBoxAndKeepTheTitle) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    const wxString missing = dir.File("no/such/folder/m.kvr");
    Script().paths.push_back(missing);
    Script().messageAnswers.push_back(wxOK);
    f.OnExportNative(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "Create file failed " + missing);
    EXPECT_EQ(f.GetTitle(), "Kelvaro");
    EXPECT_EQ(CountLines(d, "--Save file--"), 0u);

    Script().messageAnswers.push_back(wxOK);
    f.OnSave(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 2u);
    EXPECT_EQ(Script().shown[1].message, "Open failed");
    EXPECT_EQ(CountLines(d, "--Save--"), 0u);
}

// Each text laid out with a missing font asks for the same two boxes; one file
// operation shows each of them once.
TEST(FileCommands, OpenShowsEachFontMessageOnce) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    AppHostInForce host;
    std::string file = "ver3data=4.0\r\nnumlines=0\r\nnumtriangles=0\r\nnumtextures=0\r\n[TEXT]\r\n";
    for (int i = 0; i < 5; ++i)
        file += "t" + std::to_string(i) + ",0,0,0,1,0,2,0,1,1,1,1,0,nofont\r\n";
    file += "[END]\r\n";
    kvtest::WriteBytes(dir.File("fonts.kvr"), file);
    Script().paths.push_back(dir.File("fonts.kvr"));
    Script().messageAnswers = {wxOK, wxOK};
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(f.texts.GetCount(), 5u);
    ASSERT_EQ(Script().shown.size(), 2u);
    EXPECT_EQ(Script().shown[0].message, "Open failed");
    EXPECT_EQ(Script().shown[1].message, "Font not Found");
    // The next file operation reports again.
    Script().paths.push_back(dir.File("fonts.kvr"));
    Script().messageAnswers = {wxOK, wxOK};
    f.OnOpen(*f.nullEvent);
    EXPECT_EQ(Script().shown.size(), 4u);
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
// (no overwrite question) for Save As, Export (ids 8 and 14), Save without a
// name and New answered Yes.
TEST(FileCommands, EveryFileIdAsksWithTheModelFilter) {
    const struct {
        int id;
        long style;
    } items[] = {{11, wxFD_OPEN}, {7, wxFD_OPEN}, {13, wxFD_SAVE}, {8, wxFD_SAVE},
                 {14, wxFD_SAVE}, {12, wxFD_SAVE}, {15, wxFD_SAVE}};
    for (const auto& item : items) {
        kvtest::Driver d;
        Script().paths.push_back(wxString());  // cancel
        if (item.id == 15) Script().messageAnswers.push_back(wxYES);
        wxCommandEvent menu(wxEVT_MENU, item.id);
        d.Frame().GetEventHandler()->ProcessEvent(menu);
        ASSERT_EQ(Script().fileDialogs.size(), 1u) << item.id;
        EXPECT_EQ(Script().fileDialogs[0].wildcard, "3D model(*.kvr)|*.kvr") << item.id;
        EXPECT_EQ(Script().fileDialogs[0].style, item.style) << item.id;
        EXPECT_TRUE(Script().paths.empty()) << item.id;
    }
}
