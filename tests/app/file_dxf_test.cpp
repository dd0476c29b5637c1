// File > Insert > DXF and File > Export > DXF through the real main window: the
// dialogs, the new preview group and its placement, the boxes, and an export
// that leaves the document's name and title alone.
#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include "mainwin/app_host.h"
#include "mainwin/my_app.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

using kvtest::CountLines;
using kvtest::Script;
using kvtest::TempDir;

namespace {

const char* const kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n62\n1\n10\n1\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n"
    "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n"
    "0\nTEXT\n10\n0\n20\n3\n30\n0\n40\n1\n1\nhi\n"
    "0\nENDSEC\n0\nEOF\n";

// The model host of the running program: the configured program path (fonts,
// templates), and the reader's boxes reach the script.
struct AppHostInForce {
    AppModelHost host;
    AppHostInForce() { SetModelHost(&host); }
    ~AppHostInForce() { SetModelHost(nullptr); }
};

void InsertDxf(kvtest::Driver& d, const wxString& path) {
    Script().paths.push_back(path);
    d.Frame().OnInsertDxf(*d.Frame().nullEvent);
}

void ExportDxf(kvtest::Driver& d, const wxString& path) {
    Script().paths.push_back(path);
    d.Frame().OnExportDxf(*d.Frame().nullEvent);
}

}  // namespace

TEST(InsertDxf, TheDrawingArrivesAsOneGroupPlacedFromTheOrigin) {
    AppHostInForce host;
    TempDir dir;
    kvtest::WriteBytes(dir.File("drawing.dxf"), kDrawing);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    EXPECT_TRUE(f.GetMenuBar()->IsEnabled(4));
    EXPECT_TRUE(f.GetMenuBar()->IsEnabled(9));

    // Cancel: no group, no command, no line.
    InsertDxf(d, wxEmptyString);
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
    EXPECT_TRUE(d.History().empty());
    EXPECT_EQ(d.Prompt(), "Command:");
    ASSERT_EQ(Script().fileDialogs.size(), 1u);
    EXPECT_EQ(Script().fileDialogs[0].wildcard, "DXF model(*.dxf)|*.dxf");
    EXPECT_TRUE(Script().fileDialogs[0].style & wxFD_OPEN);

    f.groups.FindOrCreate(300);
    InsertDxf(d, dir.File("drawing.dxf"));
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    const CadGroup& preview = f.previewGroups[0];
    EXPECT_EQ(preview.id, 300);  // numbered among the preview groups
    EXPECT_EQ(preview.lines.GetCount(), 1u);
    EXPECT_EQ(preview.triangles.GetCount(), 2u);
    EXPECT_EQ(preview.texts.GetCount(), 1u);
    ASSERT_EQ(preview.snapLines.GetCount(), 1u);
    EXPECT_EQ(preview.snapLines[0].p0.x, 0);
    EXPECT_EQ(preview.snapLines[0].p1.y, 0);
    EXPECT_EQ(CountLines(d, "--Move Import--"), 1u);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"2 triangles, 1 line, 1 text loaded", "--Move Import--"}));
    EXPECT_EQ(d.Prompt(), "Move:");
    EXPECT_TRUE(Script().shown.empty());

    d.Point(5, 0, 0);
    d.Word("");
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
    ASSERT_EQ(f.groups.GetCount(), 2u);
    const CadGroup& placed = f.groups[1];
    EXPECT_EQ(placed.id, 301);
    EXPECT_EQ(placed.lines[0].p0.x, 6);
    EXPECT_EQ(placed.lines[0].p1.x, 7);
    EXPECT_EQ(placed.lines[0].color0.x, 1);
    EXPECT_EQ(placed.triangles[1].vertex2.x, 5);
    EXPECT_EQ(placed.texts[0].baseLine.p0.x, 5);
    EXPECT_EQ(placed.texts[0].text, u"hi");
    EXPECT_GT(placed.texts[0].strokes.GetCount(), 0u);
}

// A file that cannot be read shows its box and starts no placing; one that is
// not UTF-8 is read as ISO-8859-1 after an information box.
TEST(InsertDxf, UnreadableAndLatin1Files) {
    AppHostInForce host;
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Script().messageAnswers.push_back(wxOK);
    InsertDxf(d, dir.File("missing.dxf"));
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "Open failed");
    EXPECT_EQ(Script().shown[0].caption, "Fatal error");
    EXPECT_EQ(Script().shown[0].style, wxOK | wxICON_ERROR);
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(CountLines(d, "--Move Import--"), 0u);

    kvtest::WriteBytes(dir.File("latin.dxf"), "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nni\xF1o\n0\nENDSEC\n");
    Script().messageAnswers.push_back(wxOK);
    InsertDxf(d, dir.File("latin.dxf"));
    ASSERT_EQ(Script().shown.size(), 2u);
    EXPECT_EQ(Script().shown[1].message, "Open with other format(ISO8859_1)...OK");
    EXPECT_EQ(Script().shown[1].caption, "Information");
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    ASSERT_EQ(f.previewGroups[0].texts.GetCount(), 1u);
    EXPECT_EQ(f.previewGroups[0].texts[0].text, u"ni\u00f1o");
}

// A drawing of curves and blocks only imports nothing, and says so, naming the
// kinds it passed over; one that also holds something readable counts that and
// names the rest. In both languages.
TEST(InsertDxf, KindsItDoesNotReadAreNamed) {
    AppHostInForce host;
    TempDir dir;
    kvtest::WriteBytes(dir.File("curves.dxf"),
                       "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n0\n20\n0\n40\n1\n0\nARC\n10\n0\n20\n0\n40\n2\n"
                       "0\nCIRCLE\n10\n5\n20\n0\n40\n1\n0\nINSERT\n2\nBOLT\n0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n0\n"
                       "0\nSEQEND\n0\nENDSEC\n0\nEOF\n");
    kvtest::WriteBytes(dir.File("mixed.dxf"),
                       "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n70\n8\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                       "0\nENDSEC\n0\nEOF\n");
    kvtest::WriteBytes(dir.File("empty.dxf"), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    for (long language : {0L, 1L}) {
        SCOPED_TRACE(language);
        wxLocale locale;
        MyApp::SetUpTranslation(locale, language, KV_DATA_DIR);
        kvtest::Driver d;
        InsertDxf(d, dir.File("curves.dxf"));
        EXPECT_TRUE(Script().shown.empty());
        // Nothing to place: no group waits and no placing starts.
        EXPECT_EQ(d.Frame().previewGroups.GetCount(), 0u);
        EXPECT_EQ(d.Prompt(), language == 1 ? "Comando:" : "Command:");
        EXPECT_EQ(CountLines(d, language == 1
                                    ? wxString::FromUTF8("No se encontró nada legible en el archivo; solo contiene "
                                                         "entidades que este programa no lee: CIRCLE, ARC, INSERT, "
                                                         "POLYLINE")
                                    : wxString("Nothing readable was found in the file; it holds only entities this "
                                               "program does not read: CIRCLE, ARC, INSERT, POLYLINE")),
                  1u);
        d.ClearHistory();
        InsertDxf(d, dir.File("mixed.dxf"));
        const std::vector<wxString> tail = d.Tail(3);
        if (language == 1) {
            EXPECT_EQ(tail[0], wxString::FromUTF8("0 triángulos, 1 línea y 0 textos cargados"));
            EXPECT_EQ(tail[1], wxString::FromUTF8("Se omitieron entidades que este programa no lee: SPLINE"));
        } else {
            EXPECT_EQ(tail[0], "0 triangles, 1 line, 0 texts loaded");
            EXPECT_EQ(tail[1], "Entities this program does not read were skipped: SPLINE");
        }
        d.Esc();
        d.ClearHistory();
        InsertDxf(d, dir.File("empty.dxf"));
        EXPECT_EQ(d.Frame().previewGroups.GetCount(), 0u);
        EXPECT_EQ(CountLines(d, language == 1 ? wxString::FromUTF8("No se encontró nada legible en el archivo")
                                              : wxString("Nothing readable was found in the file")),
                  1u);
    }
}

TEST(ExportDxf, WritesTheDocumentAndLeavesItsNameAlone) {
    AppHostInForce host;
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    CadLine& line = f.lines.AddNew();
    line.SetP0(0, 0, 0), line.SetP1(1, 0, 0), line.SetColor0(1, 0, 0), line.SetColor1(1, 0, 0);
    CadTriangle t;
    t.SetVertex0(0, 0, 0), t.SetVertex1(1, 0, 0), t.SetVertex2(0, 1, 0);
    f.groups[static_cast<size_t>(f.groups.FindOrCreate(300))].AddTriangle(t);
    f.originOffset = {10, 0, 0};
    f.fileName.Assign(dir.File("model.kvr"));
    const wxString title = f.GetTitle();

    ExportDxf(d, wxEmptyString);  // Cancel writes nothing
    ASSERT_EQ(Script().fileDialogs.size(), 1u);
    EXPECT_EQ(Script().fileDialogs[0].wildcard, "DXF model(*.dxf)|*.dxf");
    EXPECT_TRUE(Script().fileDialogs[0].style & wxFD_SAVE);

    ExportDxf(d, dir.File("out"));
    ExportDxf(d, dir.File("upper.DXF"));
    ExportDxf(d, dir.File("same.dxf"));
    EXPECT_TRUE(Script().shown.empty());
    for (const char* name : {"out.dxf", "upper.DXF.dxf", "same.dxf"}) {
        const std::string bytes = kvtest::ReadBytes(dir.File(name));
        EXPECT_EQ(bytes.rfind("0\r\nSECTION\r\n2\r\nHEADER\r\n", 0), 0u) << name;
        EXPECT_NE(bytes.find("10\r\n10.000000\r\n"), std::string::npos) << name;  // the offset is added
        EXPECT_NE(bytes.find("3DFACE"), std::string::npos) << name;
        EXPECT_EQ(bytes.size() - bytes.rfind("0\r\nEOF\r\n"), 8u) << name;
    }
    EXPECT_FALSE(wxFileExists(dir.File("upper.DXF")));
    // Each export says what it wrote and where.
    EXPECT_EQ(d.Tail(3), (std::vector<wxString>{"1 triangle, 1 line, 0 texts written to " + dir.File("out.dxf"),
                                                "1 triangle, 1 line, 0 texts written to " + dir.File("upper.DXF.dxf"),
                                                "1 triangle, 1 line, 0 texts written to " + dir.File("same.dxf")}));
    EXPECT_EQ(f.fileName.GetFullPath(), dir.File("model.kvr"));
    EXPECT_EQ(f.GetTitle(), title);

    // A folder that does not exist: the box and the history name the file and
    // the reason, and the history says nothing of a written file.
    d.ClearHistory();
    Script().messageAnswers.push_back(wxOK);
    ExportDxf(d, dir.File("nowhere/out.dxf"));
    ASSERT_EQ(Script().shown.size(), 1u);
    const wxString failed = "Could not save " + dir.File("nowhere/out.dxf") + ": No such file or directory";
    EXPECT_EQ(Script().shown[0].message, failed);
    EXPECT_EQ(Script().shown[0].caption, "Fatal error");
    EXPECT_EQ(d.History(), std::vector<wxString>{failed});
}

// A damaged drawing is read past its damage, and the history says where it
// was and that the file ends early.
TEST(InsertDxf, DamageAndAnEarlyEndAreToldInTheHistory) {
    AppHostInForce host;
    TempDir dir;
    kvtest::WriteBytes(dir.File("damaged.dxf"),
                       "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n"
                       "0\nLINE\n10\n20\n0\n11\n2\n21\n0\n"  // a value line lost: its code "0" (line 19) holds no name
                       "0\nLINE\n10\n5\n20\n0\n11\n6\n21\n0\n"
                       "0\nLINE\n10\n7\n");                    // and the end of the file
    kvtest::Driver d;
    CadForm& f = d.Frame();
    InsertDxf(d, dir.File("damaged.dxf"));
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    // The line cut short by the lost line is never made of the pairs before it.
    ASSERT_EQ(f.previewGroups[0].lines.GetCount(), 3u);
    EXPECT_EQ(f.previewGroups[0].lines[1].p0.x, 5);
    EXPECT_EQ(f.previewGroups[0].lines[2].p0.x, 7);
    const wxString path = dir.File("damaged.dxf") + ": ";
    EXPECT_EQ(CountLines(d, path + "The DXF file is damaged at line 20; what could not be read there was passed over"),
              1u);
    EXPECT_EQ(CountLines(d, path + "The DXF file ends early, without its EOF record: it may have been cut short"), 1u);
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(d.Prompt(), "Move:");
}

// A drawing whose entity section has lost the line that names it: its
// records show which section it is, every entity arrives, and the history
// says where the damage was.
TEST(InsertDxf, AnEntitySectionWithoutItsNameIsReadAndTheDamageSaid) {
    AppHostInForce host;
    TempDir dir;
    std::string drawing = kDrawing;
    drawing.replace(drawing.find("2\nENTITIES\n"), 11, "2\n");  // the name line deleted
    kvtest::WriteBytes(dir.File("unnamed.dxf"), drawing);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    InsertDxf(d, dir.File("unnamed.dxf"));
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    EXPECT_EQ(f.previewGroups[0].lines.GetCount(), 1u);
    EXPECT_EQ(f.previewGroups[0].triangles.GetCount(), 2u);
    EXPECT_EQ(f.previewGroups[0].texts.GetCount(), 1u);
    // The next record's "0" was taken for the name: its name line is out of step too.
    EXPECT_EQ(CountLines(d, dir.File("unnamed.dxf") + ": The DXF file is damaged at lines 4, 5; what could not be "
                                                     "read there was passed over"),
              1u);
    EXPECT_EQ(CountLines(d, "2 triangles, 1 line, 1 text loaded"), 1u);
    EXPECT_EQ(d.Prompt(), "Move:");
}

// A drawing with one damaged line: the line "SECTION" before the entity
// section garbled into a word, or the section's "ENDSEC" read as "LINE" (no
// line is made of that record), or the text's height read as 1.7e308 (no text
// is made that its strokes would take beyond the doubles). The history names
// the line, and every other entity arrives.
TEST(InsertDxf, AGarbledSectionLineIsSaidAndTheEntitiesArrive) {
    const struct {
        const char* word;
        const char* damaged;
        const char* line;
        size_t texts;
        const char* loaded;
    } cases[] = {
        {"SECTION", "SECTON", "2", 1, "2 triangles, 1 line, 1 text loaded"},
        {"ENDSEC", "LINE", "60", 1, "2 triangles, 1 line, 1 text loaded"},
        {"40\n1\n", "40\n1.7e308\n", "48", 0, "2 triangles, 1 line, 0 texts loaded"},
    };
    for (const auto& c : cases) {
        AppHostInForce host;
        TempDir dir;
        std::string drawing = kDrawing;
        drawing.replace(drawing.find(c.word), std::string(c.word).size(), c.damaged);
        kvtest::WriteBytes(dir.File("garbled.dxf"), drawing);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        InsertDxf(d, dir.File("garbled.dxf"));
        ASSERT_EQ(f.previewGroups.GetCount(), 1u) << c.damaged;
        EXPECT_EQ(f.previewGroups[0].lines.GetCount(), 1u) << c.damaged;
        EXPECT_EQ(f.previewGroups[0].triangles.GetCount(), 2u) << c.damaged;
        EXPECT_EQ(f.previewGroups[0].texts.GetCount(), c.texts) << c.damaged;
        EXPECT_EQ(d.Tail(3), (std::vector<wxString>{dir.File("garbled.dxf") + ": The DXF file is damaged at line " +
                                                        std::string(c.line) +
                                                        "; what could not be read there was passed over",
                                                    c.loaded, "--Move Import--"}))
            << c.damaged;
        EXPECT_TRUE(Script().shown.empty()) << c.damaged;
    }
}

namespace {

// The running program's host with a program path that holds no templates.
struct NoTemplatesHost : AppModelHost {
    std::string ProgramPath() override { return "/nonexistent-kelvaromesh-data"; }
};

}  // namespace

// Without the header template and without a place to write, one box says the
// file could not be made.
TEST(ExportDxf, OneBoxWhenNothingCanBeWritten) {
    NoTemplatesHost host;
    SetModelHost(&host);
    TempDir dir;
    kvtest::Driver d;
    Script().messageAnswers.push_back(wxOK);
    ExportDxf(d, dir.File("nowhere/out.dxf"));
    SetModelHost(nullptr);
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message,
              "Could not save " + dir.File("nowhere/out.dxf") + ": No such file or directory");
}

// Texts exported and inserted again come back as they were: where they stood
// (a right-aligned one too), with their strings as typed and their empty lines.
TEST(ExportDxf, TextsComeBackFromInsertAsTheyWere) {
    AppHostInForce host;
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    const struct {
        std::u16string text;
        int justification;
    } texts[] = {{u"R", 9}, {u"\u00c3\u00a9t\u00c3\u00a9", 7}, {u"\\U+0041", 8}, {u"a\\n\\nb", 7}};
    for (size_t i = 0; i < std::size(texts); ++i) {
        CadText& t = f.texts.AddNew();
        t.SetAttributes({10, 10 - 10.0 * static_cast<double>(i), 0}, texts[i].justification, 0, 2, 0, 2, {1, 1, 1});
        t.SetFontName("stdtext");
        t.Layout(texts[i].text);
    }
    ExportDxf(d, dir.File("texts.dxf"));
    InsertDxf(d, dir.File("texts.dxf"));
    d.Point(0, 0, 0);
    d.Word("");
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.groups.GetCount(), 1u);
    const CadGroup& placed = f.groups[0];
    ASSERT_EQ(placed.texts.GetCount(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        const CadText& got = placed.texts[i];
        EXPECT_EQ(got.text, texts[i].text) << i;
        EXPECT_EQ(got.justification, texts[i].justification) << i;
        EXPECT_NEAR(got.baseLine.p0.x, 10, 1e-9) << i;
        EXPECT_NEAR(got.baseLine.p0.y, 10 - 10.0 * static_cast<double>(i), 1e-9) << i;
        EXPECT_EQ(got.height, 2) << i;
    }
}

// A face whose corners span beyond the doubles (each one finite) arrives
// with a finite normal; Export > OBJ writes its triangles, and Insert > OBJ
// reads the file back whole. (The placing refuses a group that wide, so the
// triangles are put in a group of the document as they arrived.)
TEST(InsertDxf, AFaceBeyondTheDoublesExportsToObjAndReadsBack) {
    AppHostInForce host;
    TempDir dir;
    kvtest::WriteBytes(dir.File("huge.dxf"),
                       "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n-1e308\n20\n0\n11\n1e308\n21\n0\n12\n1e308\n22\n1.7e308\n"
                       "13\n-1e308\n23\n1.7e308\n0\nENDSEC\n0\nEOF\n");
    kvtest::Driver d;
    CadForm& f = d.Frame();
    InsertDxf(d, dir.File("huge.dxf"));
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    const CadTriangleArray& arrived = f.previewGroups[0].triangles;
    ASSERT_EQ(arrived.GetCount(), 2u);
    CadGroup& group = f.groups[static_cast<size_t>(f.groups.FindOrCreate(300))];
    for (size_t i = 0; i < arrived.GetCount(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(arrived[i].Normal(k).z, 1) << i;
        group.AddTriangle(arrived[i]);
    }
    Script().paths.push_back(dir.File("huge.obj"));
    f.OnExportObj(*f.nullEvent);
    const std::string written = kvtest::ReadBytes(dir.File("huge.obj"));
    EXPECT_EQ(written.find("nan"), std::string::npos);
    EXPECT_NE(written.find("\r\nvn 0.000000 0.000000 1.000000\r\n"), std::string::npos);
    d.Word("");  // the placing of the drawing ends
    d.ClearHistory();
    Script().paths.push_back(dir.File("huge.obj"));
    f.OnInsertObj(*f.nullEvent);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{dir.File("huge.obj") + ": 2 triangles loaded", "--Move Import--"}));
    ASSERT_GE(f.previewGroups.GetCount(), 1u);
    EXPECT_EQ(f.previewGroups[f.previewGroups.GetCount() - 1].triangles.GetCount(), 2u);
    EXPECT_TRUE(Script().shown.empty());
}

// A drawing cut inside an outline's vertex, before its y: Insert places the
// segments the whole vertices make, and Export > DXF writes no line to a
// point the file never gave.
TEST(InsertDxf, AVertexCutBeforeItsYAddsNoLine) {
    AppHostInForce host;
    TempDir dir;
    kvtest::WriteBytes(dir.File("cut.dxf"),
                       "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n3\n70\n0\n10\n0\n20\n5\n10\n1\n20\n6\n10\n2\n");
    kvtest::Driver d;
    CadForm& f = d.Frame();
    InsertDxf(d, dir.File("cut.dxf"));
    d.Point(0, 0, 0);
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 1u);
    ASSERT_EQ(f.groups[0].lines.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].lines[0].p1.y, 6);
    ExportDxf(d, dir.File("out.dxf"));
    const std::string written = kvtest::ReadBytes(dir.File("out.dxf"));
    size_t records = 0;
    for (size_t at = written.find("\nLINE\r\n"); at != std::string::npos; at = written.find("\nLINE\r\n", at + 1))
        ++records;
    EXPECT_EQ(records, 1u);
    EXPECT_EQ(written.find("11\r\n2.000000\r\n"), std::string::npos);
}
