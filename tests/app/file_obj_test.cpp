// File > Insert > OBJ and File > Export > OBJ through the real main window:
// placed copies, the texture list and every viewport's reload, the status
// lines, Cancel, an unreadable file, and the export's name and file.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <wx/filedlg.h>

#include "mainwin/app_host.h"
#include "mainwin/my_app.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "view/gl_app.h"

using kvtest::CountLines;
using kvtest::Script;
using kvtest::TempDir;

namespace {

void InsertObj(kvtest::Driver& d, const wxString& path) {
    Script().paths.push_back(path);
    d.Frame().OnInsertObj(*d.Frame().nullEvent);
}

// A square of two triangles in the material "brick", whose map is in a subfolder.
wxString WriteSquare(const TempDir& dir) {
    kvtest::WriteBytes(dir.File("lib.mtl"), "newmtl brick\nmap_Kd maps/brick.png\n");
    kvtest::WriteBytes(dir.File("square.obj"), "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                               "usemtl brick\nf 1 2 3 4\n");
    return dir.File("square.obj");
}

TEST(InsertObj, TwoPlacementsOfATexturedSquareReloadEveryViewport) {
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    f.OnNewViewport(*f.nullEvent);
    for (GLApp* frame : f.viewports) kvtest::RenderNow(frame->m_canvas);
    f.commands->m_textureNames.Add("/elsewhere/old.png");
    f.groups.FindOrCreate(300);
    d.ClearHistory();

    InsertObj(d, WriteSquare(dir));
    EXPECT_EQ(Script().fileDialogs.back().wildcard, "OBJ model(*.obj)|*.obj");
    EXPECT_EQ(Script().fileDialogs.back().style, wxFD_OPEN);
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 2u);
    EXPECT_EQ(f.commands->m_textureNames[1], dir.File("maps/brick.png"));
    EXPECT_EQ(CountLines(d, dir.File("square.obj") + ": 2 triangles loaded"), 1u);
    EXPECT_EQ(CountLines(d, "--Move Import--"), 1u);
    EXPECT_EQ(d.Prompt(), "Move:");
    int checked = 0;
    for (GLApp* frame : f.viewports) {
        GLAppArea* c = frame->m_canvas;
        if (!c->MakeCurrent()) continue;
        ++checked;
        EXPECT_TRUE(glIsTexture(c->m_textureIds[2]));
    }
    EXPECT_EQ(checked, 2);

    d.Point(0, 0, 0);
    d.Point(5, 0, 0);
    d.Word("");
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
    ASSERT_EQ(f.groups.GetCount(), 3u);
    for (size_t g = 1; g < 3; ++g) {
        const CadGroup& copy = f.groups[g];
        EXPECT_EQ(copy.id, static_cast<int>(300 + g));
        ASSERT_EQ(copy.triangles.GetCount(), 2u);
        EXPECT_EQ(copy.triangles[1].vertex2.x, g == 1 ? 0 : 5);
        EXPECT_EQ(copy.triangles[1].vertex2.y, 1);
        EXPECT_EQ(copy.triangles[0].textureIndex, 2);
    }
}

// Cancel starts nothing; an unreadable file says so in a box and starts
// nothing either. A file with a byte that is not UTF-8 is no unreadable file.
TEST(InsertObj, CancelAndUnreadableFilesStartNoPlacing) {
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Script().paths.push_back(wxString());
    f.OnInsertObj(*f.nullEvent);
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(CountLines(d, "--Move Import--"), 0u);
    EXPECT_TRUE(Script().shown.empty());

    Script().messageAnswers.push_back(wxOK);
    AppModelHost host;  // the program's own: boxes go through the modal seam
    SetModelHost(&host);
    InsertObj(d, dir.File("none.obj"));
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "Open failed " + dir.File("none.obj"));
    EXPECT_EQ(Script().shown[0].caption, "Fatal error");
    EXPECT_EQ(Script().shown[0].style, wxOK | wxICON_ERROR);
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
    EXPECT_EQ(CountLines(d, "--Move Import--"), 0u);
    EXPECT_EQ(d.Prompt(), "Command:");

    // A byte that is not UTF-8 (a comment in ISO-8859-1) costs nothing.
    kvtest::WriteBytes(dir.File("latin.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n# caf\xE9\n");
    InsertObj(d, dir.File("latin.obj"));
    SetModelHost(nullptr);
    EXPECT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(f.previewGroups.GetCount(), 1u);
    EXPECT_EQ(CountLines(d, dir.File("latin.obj") + ": 1 triangles loaded"), 1u);
    EXPECT_EQ(d.Prompt(), "Move:");
}

TEST(ExportObj, WritesTheGroupsUnderTheObjNameAndLeavesTheDocument) {
    AppModelHost host;  // the program's own: boxes go through the modal seam
    SetModelHost(&host);
    struct Restore {
        ~Restore() { SetModelHost(nullptr); }
    } restore;
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    InsertObj(d, WriteSquare(dir));
    d.Point(1, 0, 0);
    d.Word("");
    f.originOffset = {10, 0, 0};
    f.fileName.Assign(dir.File("doc.kvr"));
    const wxString title = f.GetTitle();
    Script().paths.push_back(dir.File("out"));
    f.OnExportObj(*f.nullEvent);
    EXPECT_EQ(Script().fileDialogs.back().style, wxFD_SAVE);
    const std::string written = kvtest::ReadBytes(dir.File("out.obj"));
    EXPECT_EQ(written.rfind("\n\r\nv 11.000000 0.000000 0.000000\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("f 1/1/1 2/2/2 3/3/3\r\nf 1/1/1 3/1/1 4/1/1\r\n"), std::string::npos) << written;
    EXPECT_EQ(f.fileName.GetFullPath(), dir.File("doc.kvr"));
    EXPECT_EQ(f.GetTitle(), title);
    // The export says what it wrote and where: only the groups' triangles, and
    // the square's picture stays out (no material library is written).
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"2 triangles, 0 lines written to " + dir.File("out.obj"),
                                                 "Left out: the pictures of 2 triangles (only the triangles of groups "
                                                 "are written, and no material library)"}));
    EXPECT_EQ(written.find("mtllib"), std::string::npos);
    EXPECT_EQ(written.find("usemtl"), std::string::npos);
    Script().paths.push_back(wxString());
    f.OnExportObj(*f.nullEvent);  // Cancel writes nothing
    EXPECT_TRUE(Script().shown.empty());
    // A file that cannot be written: its box and the history say why, and
    // nothing says it was written.
    d.ClearHistory();
    Script().paths.push_back(dir.File("nowhere/out.obj"));
    Script().messageAnswers.push_back(wxOK);
    f.OnExportObj(*f.nullEvent);
    ASSERT_EQ(Script().shown.size(), 1u);
    const wxString failed = "Could not save " + dir.File("nowhere/out.obj") + ": No such file or directory";
    EXPECT_EQ(Script().shown[0].message, failed);
    EXPECT_EQ(d.History(), std::vector<wxString>{failed});
}

// The export writes the triangles of groups alone, without their pictures;
// its history says what it left out, each kind it left some of, and nothing
// more when it left nothing. A triangle whose texture id names no entry of
// the list shows no picture to lose.
TEST(ExportObj, SaysWhatItLeftOut) {
    const struct {
        int looseTriangles, looseLines, groupLines, looseTexts, groupTexts, pictured;
        const char* leftOut;  // nullptr: no line
    } cases[] = {
        {6, 0, 0, 0, 0, 0, "Left out: 6 triangles outside groups (only the triangles of groups are written)"},
        {1, 2, 1, 0, 1, 0,
         "Left out: 1 triangle outside groups, 3 lines, 1 text (only the triangles of groups are written)"},
        {0, 1, 0, 2, 0, 0, "Left out: 1 line, 2 texts (only the triangles of groups are written)"},
        {0, 0, 0, 0, 0, 0, nullptr},
        {0, 0, 0, 0, 0, 1,
         "Left out: the picture of 1 triangle (only the triangles of groups are written, and no material library)"},
        {3, 1, 0, 0, 0, 5,
         "Left out: 3 triangles outside groups, 1 line, the pictures of 5 triangles (only the triangles of groups "
         "are written, and no material library)"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        kvtest::Driver d;
        CadForm& f = d.Frame();
        f.commands->m_textureNames.Add(dir.File("wood.png"));
        f.commands->m_textureNames.Add(dir.File("stone.png"));
        CadGroup& group = f.groups[static_cast<size_t>(f.groups.FindOrCreate(300))];
        CadTriangle t;
        t.SetVertex1(1, 0, 0), t.SetVertex2(0, 1, 0);
        t.textureIndex = 3;  // no entry: no picture
        group.AddTriangle(t);
        for (int i = 1; i < 12; ++i) {
            t.textureIndex = i <= c.pictured ? 1 + i % 2 : 0;
            group.AddTriangle(t);
        }
        t.textureIndex = 1;  // outside groups: counted as a triangle left out
        for (int i = 0; i < c.groupLines; ++i) group.AddLine(CadLine());
        for (int i = 0; i < c.groupTexts; ++i) group.texts.AddNew();
        for (int i = 0; i < c.looseTriangles; ++i) f.triangles.Append(t);
        for (int i = 0; i < c.looseLines; ++i) f.lines.AddNew();
        for (int i = 0; i < c.looseTexts; ++i) f.texts.AddNew();
        Script().paths.push_back(dir.File("out.obj"));
        f.OnExportObj(*f.nullEvent);
        const wxString written = "12 triangles, 0 lines written to " + dir.File("out.obj");
        if (c.leftOut) {
            EXPECT_EQ(d.Tail(2), (std::vector<wxString>{written, c.leftOut}));
        } else {
            EXPECT_EQ(d.History(), std::vector<wxString>{written});
        }
    }
}

TEST(ExportObj, ThePicturesLeftOutAreSaidInSpanish) {
    wxLocale locale;
    MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.commands->m_textureNames.Add(dir.File("wood.png"));
    CadGroup& group = f.groups[static_cast<size_t>(f.groups.FindOrCreate(300))];
    CadTriangle t;
    t.SetVertex1(1, 0, 0), t.SetVertex2(0, 1, 0);
    t.textureIndex = 1;
    group.AddTriangle(t);
    group.AddTriangle(t);
    f.lines.AddNew();
    Script().paths.push_back(dir.File("out.obj"));
    f.OnExportObj(*f.nullEvent);
    EXPECT_EQ(d.LastLine(), wxString::FromUTF8("Quedaron fuera: 1 línea, las imágenes de 2 triángulos (solo se "
                                               "escriben los triángulos de los grupos, y ninguna biblioteca de "
                                               "materiales)"));
}

}  // namespace
