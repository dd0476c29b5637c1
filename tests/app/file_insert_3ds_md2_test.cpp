// File > Insert > 3DS and MD2 through the real main window and its menu ids:
// preview groups, texture entries, progress lines, the frame dialog answered
// by the script, refusals and what each way of cancelling leaves.
#include <gtest/gtest.h>

#include "../formats/3ds/build_3ds.h"
#include "../formats/md2/build_md2.h"
#include "dialogs/sel_frame.h"
#include "formats/md2/md2_file.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "../model/test_support.h"

using kvtest::CountLines;
using kvtest::GroupIds;
using kvtest::Script;
using kvtest::TempDir;

namespace {

using kvtest::SendMenu;

constexpr int kInsertMd2 = 3, kInsert3ds = 6;

// Index of the first history line equal to text at or after from; -1 when none.
int LineIndex(const kvtest::Driver& d, const wxString& text, int from = 0) {
    const std::vector<wxString> h = d.History();
    for (size_t i = static_cast<size_t>(from); i < h.size(); ++i)
        if (h[i] == text) return static_cast<int>(i);
    return -1;
}

// How the frame dialog is left.
enum class Leave { kOk, kCloseBox, kEscape };

// Answers the frame dialog: the frame text, the check box, then the way out.
std::function<int(wxDialog&)> FrameAnswer(const wxString& text, bool invert, Leave leave = Leave::kOk) {
    return [=](wxDialog& dialog) {
        auto& frame = dynamic_cast<SelFrame&>(dialog);
        frame.frameField->SetValue(text);
        frame.invertNormals->SetValue(invert);
        if (leave == Leave::kCloseBox) {
            frame.Close();
        } else if (leave == Leave::kEscape) {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            frame.ProcessWindowEvent(escape);
        } else {
            kvtest::Press(frame, wxID_OK);
        }
        return frame.GetReturnCode();
    };
}

// Runs fn once in English and once in Spanish, each time on a fresh main
// window in that language.
template <class Fn>
void InBothLanguages(Fn fn) {
    for (long language : {0L, 1L}) {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, language, KV_DATA_DIR);
        kvtest::Driver d;
        fn(d, language == 1);
    }
}

}  // namespace

TEST(Insert3ds, TexturedMeshesArriveAsPreviewGroupsAndArePlaced) {
    kvtest::ProgramHost host;  // the reader's boxes reach the script
    TempDir dir;
    kvtest::WriteBytes(dir.File("scene.3ds"), fix3ds::TexturedFile());
    kvtest::WriteBytes(dir.File("wood.png"), "");  // the map is there, so no line says it is missing
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.commands->m_textureNames.Add("/elsewhere/old.png");
    EXPECT_TRUE(f.GetMenuBar()->IsEnabled(kInsert3ds));
    EXPECT_TRUE(f.GetMenuBar()->IsEnabled(kInsertMd2));
    Script().paths.push_back(dir.File("scene.3ds"));
    SendMenu(f, kInsert3ds);

    ASSERT_EQ(Script().fileDialogs.size(), 1u);
    EXPECT_EQ(Script().fileDialogs[0].wildcard, "3DS model(*.3ds)|*.3ds");
    EXPECT_TRUE(Script().shown.empty());
    const wxString scene = dir.File("scene.3ds");
    const int loading = LineIndex(d, scene + ": Loading 3DS file...");
    ASSERT_GE(loading, 0);
    EXPECT_EQ(LineIndex(d, scene + ": Objects loaded=3", loading), loading + 1);
    EXPECT_EQ(LineIndex(d, scene + ": Triangles Total=6", loading), loading + 2);
    EXPECT_GT(LineIndex(d, "--Move Import--", loading), loading + 2);
    EXPECT_EQ(d.Prompt(), "Move:");

    ASSERT_EQ(GroupIds(f.previewGroups), (std::vector<int>{300, 301, 302}));
    // Both meshes of the wood map name its one entry.
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 2u);
    EXPECT_EQ(f.commands->m_textureNames[1], dir.File("wood.png"));
    EXPECT_EQ(f.previewGroups[0].triangles[0].textureIndex, 2);
    EXPECT_EQ(f.previewGroups[1].triangles[1].textureIndex, 2);
    EXPECT_EQ(f.previewGroups[2].triangles[0].textureIndex, 0);

    d.Point(10, 0, 0);
    d.Word("");
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
    ASSERT_EQ(GroupIds(f.groups), (std::vector<int>{300, 301, 302}));
    EXPECT_TRUE(Same(f.groups[1].triangles[0].vertex0, {12, 0, 0}));
}

// 3DS tools write map names in capitals: TEST.PNG is the test.png beside the
// model and IMAGE1.JPG its image1.jpg, and the placed model shows both
// pictures; a map that is not there is named in the history and shows the
// missing-texture green.
TEST(Insert3ds, MapNamesInCapitalsFindTheirFilesAndAMissingOneIsNamed) {
    kvtest::ProgramHost host;
    TempDir dir;
    wxImage red(8, 8), blue(8, 8);
    red.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
    blue.SetRGB(wxRect(0, 0, 8, 8), 0, 0, 255);
    ASSERT_TRUE(red.SaveFile(dir.File("test.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(blue.SaveFile(dir.File("image1.jpg"), wxBITMAP_TYPE_JPEG));
    using namespace fix3ds;
    kvtest::WriteBytes(dir.File("SCENE.3DS"),
                       File(Material("red", "TEST.PNG") + Material("blue", "C:\\MAPS\\IMAGE1.JPG") +
                            Material("gone", "MISSING.PNG") + MeshObject(Square("a", 0, "red")) +
                            MeshObject(Square("b", 2, "blue")) + MeshObject(Square("c", 4, "gone"))));
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    CadForm& f = d.Frame();
    f.ucsIconMode = kUcsOff;
    Script().paths.push_back(dir.File("SCENE.3DS"));
    SendMenu(f, kInsert3ds);
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 3u);
    EXPECT_EQ(f.commands->m_textureNames[0], dir.File("test.png"));
    EXPECT_EQ(f.commands->m_textureNames[1], dir.File("image1.jpg"));
    EXPECT_EQ(f.commands->m_textureNames[2], dir.File("MISSING.PNG"));
    EXPECT_EQ(CountLines(d, "Texture file not found: " + dir.File("MISSING.PNG")), 1u);
    size_t notFound = 0;
    for (const wxString& line : d.History()) notFound += line.StartsWith("Texture file not found") ? 1 : 0;
    EXPECT_EQ(notFound, 1u);
    EXPECT_TRUE(Script().shown.empty());

    // Placed with its middle square at the origin, the whole model in view.
    d.Point(-2.5, -0.5, 0);
    d.Word("");
    d.Word("z");
    d.Word("a");
    kvtest::RenderNow(c);
    const auto colourAt = [c](double x) {
        const wxPoint p = kvtest::PixelOf(c, {x, 0, 0});
        return kvtest::PixelAt(c, p.x, p.y);
    };
    EXPECT_EQ(colourAt(-2), (std::array<int, 3>{255, 0, 0}));
    const std::array<int, 3> middle = colourAt(0);
    EXPECT_LT(middle[0], 40);
    EXPECT_LT(middle[1], 40);
    EXPECT_GT(middle[2], 215);
    EXPECT_EQ(colourAt(2), (std::array<int, 3>{0, 255, 0}));
}

// Cancel and a refused file start no placing (the refusal shown in its box);
// a cut file gives what was read before the cut, and its textures go again
// when nothing of it is placed.
TEST(Insert3ds, CancelAndRefusedFilesStartNoPlacing) {
    kvtest::ProgramHost host;  // the reader's boxes reach the script
    TempDir dir;
    kvtest::WriteBytes(dir.File("junk.3ds"), "MZ not a model at all");
    std::string cut = fix3ds::TexturedFile();
    cut.resize(cut.size() - 10);
    kvtest::WriteBytes(dir.File("cut.3ds"), cut);
    // Cut inside the main chunk's header, and inside the first mesh's vertex
    // list, before any face: nothing to place.
    kvtest::WriteBytes(dir.File("header.3ds"), cut.substr(0, 3));
    const std::string first = fix3ds::VertexList(fix3ds::Square("left", 0, "wood").vertices);
    kvtest::WriteBytes(dir.File("no-face.3ds"), cut.substr(0, cut.find(first) + 20));
    kvtest::Driver d;
    CadForm& f = d.Frame();
    struct Case {
        const char* what;
        wxString path;
        const char* box;
        size_t groups;
        size_t endsAt;  // the byte the history says the file ends at; 0 for none
    };
    const Case cases[] = {
        {"cancel", "", nullptr, 0, 0},
        {"not a 3ds file", dir.File("junk.3ds"), "This is not a 3ds file", 0, 0},
        {"a missing file", dir.File("none.3ds"), "Open failed", 0, 0},
        {"a cut file", dir.File("cut.3ds"), nullptr, 3, cut.size()},
        {"a file cut in its main header", dir.File("header.3ds"), nullptr, 0, 3},
        {"a file cut before its first face", dir.File("no-face.3ds"), nullptr, 0, cut.find(first) + 20},
    };
    for (const Case& c : cases) {
        Script().shown.clear();
        if (c.box) Script().messageAnswers.push_back(wxOK);
        Script().paths.push_back(c.path);
        d.ClearHistory();
        SendMenu(f, kInsert3ds);
        EXPECT_EQ(d.Prompt(), c.groups > 0 ? "Move:" : "Command:") << c.what;
        EXPECT_EQ(CountLines(d, "--Move Import--"), c.groups > 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(f.previewGroups.GetCount(), c.groups) << c.what;
        ASSERT_EQ(Script().shown.size(), c.box ? 1u : 0u) << c.what;
        if (c.box) {
            EXPECT_EQ(Script().shown[0].message, c.box);
            EXPECT_EQ(Script().shown[0].caption, "Fatal error");
            EXPECT_EQ(Script().shown[0].style, wxOK | wxICON_ERROR);
        }
        EXPECT_EQ(f.commands->m_textureNames.GetCount(), c.groups > 0 ? 1u : 0u) << c.what;
        if (c.endsAt > 0) {
            EXPECT_EQ(CountLines(d, c.path + ": The 3ds file ends early, at byte " + std::to_string(c.endsAt) +
                                        "; the rest of the model is missing"),
                      1u)
                << c.what;
        }
        d.Esc();
        EXPECT_EQ(d.Prompt(), "Command:") << c.what;
    }
    EXPECT_EQ(f.commands->m_textureNames.GetCount(), 0u);
}

// A cut 3DS file and one damaged inside say the byte in the history, after the
// file's path, in either language, and what came before is placed.
TEST(Insert3ds, ADamagedOrCutFileSaysTheByteInBothLanguages) {
    kvtest::ProgramHost host;
    TempDir dir;
    std::string cut = fix3ds::TexturedFile();
    cut.resize(cut.size() - 10);
    kvtest::WriteBytes(dir.File("cut.3ds"), cut);
    const std::string square = fix3ds::MeshObject(fix3ds::Square("a", 0, ""));
    // A chunk whose length is below its header's, after the first square: the
    // main chunk, the version chunk and the editor's first child take 32 bytes.
    kvtest::WriteBytes(dir.File("bad.3ds"),
                       fix3ds::File(square + fixbytes::U16(0x4000) + fixbytes::U32(3) + std::string(8, '\0')));
    const std::string badAt = std::to_string(32 + square.size());
    const std::string cutAt = std::to_string(cut.size());
    // Whole, with a main chunk length of 2^31.
    std::string mainLength = fix3ds::TexturedFile();
    mainLength.replace(2, 4, fixbytes::U32(1u << 31));
    kvtest::WriteBytes(dir.File("main.3ds"), mainLength);
    struct Case {
        const char* file;
        std::string english, spanish;
        size_t groups;
    };
    const Case cases[] = {
        {"cut.3ds", "The 3ds file ends early, at byte " + cutAt + "; the rest of the model is missing",
         "El archivo 3ds termina antes de tiempo, en el byte " + cutAt + "; falta el resto del modelo", 3},
        {"bad.3ds", "The 3ds file is damaged at byte " + badAt + "; reading stopped there",
         "El archivo 3ds está dañado en el byte " + badAt + "; la lectura se detuvo allí", 1},
        {"main.3ds",
         "The 3ds file is damaged at byte 2, in the length of its main chunk; its chunks were read by their own "
         "lengths",
         "El archivo 3ds está dañado en el byte 2, en la longitud de su bloque principal; sus bloques se leyeron "
         "según sus propias longitudes",
         3},
    };
    InBothLanguages([&](kvtest::Driver& d, bool spanish) {
        CadForm& f = d.Frame();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (spanish ? " (Spanish)" : ""));
            Script().paths.push_back(dir.File(c.file));
            SendMenu(f, kInsert3ds);
            const std::string& line = spanish ? c.spanish : c.english;
            EXPECT_EQ(CountLines(d, dir.File(c.file) + ": " + wxString::FromUTF8(line.c_str())), 1u);
            ASSERT_EQ(f.previewGroups.GetCount(), c.groups);
            EXPECT_EQ(f.previewGroups[0].triangles.GetCount(), 2u);
            d.Esc();
        }
        EXPECT_TRUE(Script().shown.empty());
    });
}

TEST(InsertMd2, TheChosenFrameWithInvertedNormalsBecomesOnePreviewGroup) {
    TempDir dir;
    kvtest::WriteBytes(dir.File("knight.md2"), fixmd2::Sample());
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.groups.FindOrCreate(300);
    f.previewGroups.FindOrCreate(300);  // still waiting from an earlier import
    wxString shownTitle, shownText, shownLabel;
    bool shownCheck = true;
    Script().paths.push_back(dir.File("knight.md2"));
    Script().dialogs.push_back([&](wxDialog& dialog) {
        auto& frame = dynamic_cast<SelFrame&>(dialog);
        shownTitle = frame.GetTitle();
        shownText = frame.frameField->GetValue();
        shownLabel = frame.frameLabel->GetLabel();
        shownCheck = frame.invertNormals->GetValue();
        return FrameAnswer(" 2", true)(dialog);
    });
    SendMenu(f, kInsertMd2);

    EXPECT_EQ(Script().fileDialogs[0].wildcard, "MD2 model(*.md2)|*.md2");
    EXPECT_EQ(shownTitle, "Viewport Properties");
    EXPECT_EQ(shownText, "0");
    EXPECT_EQ(shownLabel, "Num. of frame");
    EXPECT_FALSE(shownCheck);
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(d.Prompt(), "Move:");
    ASSERT_EQ(GroupIds(f.previewGroups), (std::vector<int>{300, 301}));
    const CadGroup& g = f.previewGroups[1];
    ASSERT_EQ(g.triangles.GetCount(), 4u);
    // The history says how much arrived, as the OBJ import does, before the move banner.
    const int loaded = LineIndex(d, "4 triangles loaded");
    EXPECT_GE(loaded, 0);
    EXPECT_EQ(LineIndex(d, "--Move Import--"), loaded + 1);
    // Frame 2 is translated by (2, -1, 0); vertex 0 (byte 0, normal 0) opens the strip.
    EXPECT_TRUE(Same(g.triangles[0].vertex0, {2, -1, 0}));
    EXPECT_TRUE(Same(g.triangles[0].normal0, {-kMd2Normals[0][0], -kMd2Normals[0][1], -kMd2Normals[0][2]}));
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    EXPECT_TRUE(Same(g.snapLines[0].p0, {0, 0, 0}));

    d.Point(0, 0, 5);
    d.Word("");
    ASSERT_EQ(GroupIds(f.groups), (std::vector<int>{300, 301, 302}));
    EXPECT_TRUE(Same(f.groups[2].triangles[0].vertex0, {2, -1, 5}));
}

TEST(InsertMd2, CancelRefusalsAndFrameLimitsAddNothing) {
    TempDir dir;
    const std::string sample = fixmd2::Sample();
    kvtest::WriteBytes(dir.File("ok.md2"), sample);
    kvtest::WriteBytes(dir.File("other.md2"), "IDP3" + sample.substr(4));
    kvtest::Driver d;
    CadForm& f = d.Frame();
    struct Case {
        const char* what;
        wxString path;
        std::function<int(wxDialog&)> answer;
        const char* box;
    };
    const Case cases[] = {
        {"file dialog cancelled", "", nullptr, nullptr},
        {"frame dialog closed", dir.File("ok.md2"), FrameAnswer("1", true, Leave::kCloseBox), nullptr},
        {"Escape in the frame dialog", dir.File("ok.md2"), FrameAnswer("1", false, Leave::kEscape), nullptr},
        {"frame at the count", dir.File("ok.md2"), FrameAnswer("3", false), "Frame must be lower than 3"},
        {"negative frame", dir.File("ok.md2"), FrameAnswer("-1", false), "Frame must be 0 or more"},
        {"missing file", dir.File("none.md2"), FrameAnswer("0", false), "Open failed"},
        {"another format", dir.File("other.md2"), FrameAnswer("0", false), "This is not an MD2 file"},
    };
    for (const Case& c : cases) {
        Script().shown.clear();
        Script().paths.push_back(c.path);
        if (c.answer) Script().dialogs.push_back(c.answer);
        if (c.box) Script().messageAnswers.push_back(wxOK);
        d.ClearHistory();
        SendMenu(f, kInsertMd2);
        EXPECT_TRUE(Script().dialogs.empty()) << c.what;
        // Only a file that cannot be opened is named, with the system's reason.
        const bool missing = c.path == dir.File("none.md2");
        const std::vector<wxString> said = {"Could not open " + c.path + ": No such file or directory"};
        EXPECT_EQ(d.History(), missing ? said : std::vector<wxString>()) << c.what;
        EXPECT_EQ(d.Prompt(), "Command:") << c.what;
        EXPECT_EQ(f.previewGroups.GetCount(), 0u) << c.what;
        ASSERT_EQ(Script().shown.size(), c.box ? 1u : 0u) << c.what;
        if (c.box) {
            EXPECT_EQ(Script().shown[0].message, c.box) << c.what;
            EXPECT_EQ(Script().shown[0].caption, "Fatal error");
            EXPECT_EQ(Script().shown[0].style, wxOK | wxICON_ERROR);
        }
    }
    // One below the count, and an empty field (frame 0), are read.
    for (const char* text : {"2", ""}) {
        Script().paths.push_back(dir.File("ok.md2"));
        Script().dialogs.push_back(FrameAnswer(text, false));
        SendMenu(f, kInsertMd2);
        ASSERT_EQ(f.previewGroups.GetCount(), 1u) << text;
        EXPECT_EQ(f.previewGroups[0].triangles.GetCount(), 4u) << text;
        EXPECT_EQ(f.previewGroups[0].triangles[0].vertex0.x, *text ? 2.0 : 0.0) << text;
        d.Esc();
    }
}

// A damaged or cut MD2 file shows no box: the history says where reading
// stopped, in either language, and the triangles made before that place are
// placed; when there are none, nothing is. Frame 0 of a file cut inside frame 1
// is read whole (its command list comes before the frames); frame 1 is not
// there; a vertex index beyond the frame in the last fan stops it after the
// strip and the fan's first triangle; a file without a triangle list cut
// inside its command list, after every frame, keeps nothing of the frame. A
// file laid out as the format's tools write it, cut inside frame 1, builds
// frame 0 from its triangle list, and stops that list at a vertex index beyond
// the frame (byte 180, in the list's second triangle).
TEST(InsertMd2, ADamagedOrCutFileSaysWhereReadingStoppedAndKeepsWhatItRead) {
    kvtest::ProgramHost host;
    TempDir dir;
    kvtest::WriteBytes(dir.File("cut.md2"), fixmd2::Sample(fixmd2::Layout::kListFirst).substr(0, 246));
    std::string badIndex = fixmd2::Sample();
    badIndex.replace(badIndex.size() - 4 * 2, 4, fixmd2::I32(5));  // the fan's last vertex names vertex 5 of 5
    kvtest::WriteBytes(dir.File("bad.md2"), badIndex);
    kvtest::WriteBytes(dir.File("list-cut.md2"), fixmd2::Sample().substr(0, 250));
    const std::string usualCut = fixmd2::Sample(fixmd2::Layout::kUsual).substr(0, 300);
    kvtest::WriteBytes(dir.File("usual-cut.md2"), usualCut);
    kvtest::WriteBytes(dir.File("usual-bad.md2"), std::string(usualCut).replace(180, 2, fixbytes::U16(5)));
    // Whole, with one header field damaged: the command count, the frames
    // offset; and with two, the frames and commands offsets.
    std::string commands = fixmd2::Sample(fixmd2::Layout::kUsual), frames = commands, both = commands;
    fixmd2::SetField(commands, fixmd2::kCommands, 1000);
    fixmd2::SetField(frames, fixmd2::kFramesAt, 9999);
    fixmd2::SetField(both, fixmd2::kFramesAt, 9999);
    fixmd2::SetField(both, fixmd2::kCommandsAt, 9999);
    kvtest::WriteBytes(dir.File("commands.md2"), commands);
    kvtest::WriteBytes(dir.File("frames.md2"), frames);
    kvtest::WriteBytes(dir.File("both.md2"), both);
    struct Case {
        const char* file;
        const char* frame;
        const char* english;
        const char* spanish;
        size_t triangles;  // 0: nothing placed
    };
    const Case cases[] = {
        {"cut.md2", "0", "The MD2 file ends early, at byte 246, after the chosen frame, which was read whole",
         "El archivo MD2 termina antes de tiempo, en el byte 246, después del cuadro elegido, que se leyó entero", 4},
        {"cut.md2", "1", "The MD2 file ends early, at byte 246; the rest of the frame is missing",
         "El archivo MD2 termina antes de tiempo, en el byte 246; falta el resto del cuadro", 0},
        {"bad.md2", "0", "The MD2 file is damaged at byte 348; reading stopped there",
         "El archivo MD2 está dañado en el byte 348; la lectura se detuvo allí", 3},
        {"list-cut.md2", "0", "The MD2 file ends early, at byte 250; the rest of the frame is missing",
         "El archivo MD2 termina antes de tiempo, en el byte 250; falta el resto del cuadro", 0},
        {"usual-cut.md2", "0", "The MD2 file ends early, at byte 300; the chosen frame was built from its triangle list",
         "El archivo MD2 termina antes de tiempo, en el byte 300; el cuadro elegido se construyó con su lista de "
         "triángulos",
         4},
        {"usual-cut.md2", "1", "The MD2 file ends early, at byte 300; the rest of the frame is missing",
         "El archivo MD2 termina antes de tiempo, en el byte 300; falta el resto del cuadro", 0},
        {"usual-bad.md2", "0",
         "The MD2 file ends early, at byte 300; the chosen frame was built from its triangle list, which is damaged "
         "at byte 180, where reading stopped",
         "El archivo MD2 termina antes de tiempo, en el byte 300; el cuadro elegido se construyó con su lista de "
         "triángulos, que está dañada en el byte 180, donde se detuvo la lectura",
         1},
        {"commands.md2", "0",
         "The MD2 file's header is damaged at byte 36; the model was read as the header's other fields lay it out",
         "La cabecera del archivo MD2 está dañada en el byte 36; el modelo se leyó como lo disponen los demás campos "
         "de la cabecera",
         4},
        {"frames.md2", "2",
         "The MD2 file's header is damaged at byte 56; the model was read as the header's other fields lay it out",
         "La cabecera del archivo MD2 está dañada en el byte 56; el modelo se leyó como lo disponen los demás campos "
         "de la cabecera",
         4},
        {"both.md2", "0", "The MD2 file is damaged at byte 56; reading stopped there",
         "El archivo MD2 está dañado en el byte 56; la lectura se detuvo allí", 0},
    };
    InBothLanguages([&](kvtest::Driver& d, bool spanish) {
        CadForm& f = d.Frame();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " frame " + c.frame + (spanish ? " (Spanish)" : ""));
            Script().shown.clear();
            Script().paths.push_back(dir.File(c.file));
            Script().dialogs.push_back(FrameAnswer(c.frame, false));
            d.ClearHistory();
            SendMenu(f, kInsertMd2);
            EXPECT_TRUE(Script().shown.empty());
            const wxString line =
                dir.File(c.file) + ": " + (spanish ? wxString::FromUTF8(c.spanish) : wxString(c.english));
            ASSERT_FALSE(d.History().empty());
            EXPECT_EQ(d.History()[0], line);
            EXPECT_EQ(CountLines(d, line), 1u);
            if (c.triangles == 0) {
                EXPECT_EQ(d.History().size(), 1u);
                EXPECT_EQ(f.previewGroups.GetCount(), 0u);
                EXPECT_EQ(d.Prompt(), spanish ? "Comando:" : "Command:");
                continue;
            }
            ASSERT_EQ(f.previewGroups.GetCount(), 1u);
            EXPECT_EQ(f.previewGroups[0].triangles.GetCount(), c.triangles);
            EXPECT_NE(d.Prompt(), spanish ? "Comando:" : "Command:");  // placing
            d.Esc();
        }
    });
}

// A file laid out as the format's tools write it and cut after the chosen
// frame, inside the frames after it: what is placed is what the whole file
// places, and the history says the frame came from the triangle list before it
// says how many triangles arrived.
TEST(InsertMd2, AUsualFileCutAfterTheChosenFramePlacesWhatTheWholeFilePlaces) {
    TempDir dir;
    const std::string whole = fixmd2::Sample(fixmd2::Layout::kUsual);
    kvtest::WriteBytes(dir.File("whole.md2"), whole);
    kvtest::WriteBytes(dir.File("cut.md2"), whole.substr(0, 350));
    kvtest::Driver d;
    CadForm& f = d.Frame();
    std::vector<CadTriangle> placed[2];
    for (int file = 0; file < 2; ++file) {
        d.ClearHistory();
        Script().paths.push_back(dir.File(file == 0 ? "whole.md2" : "cut.md2"));
        Script().dialogs.push_back(FrameAnswer("1", true));
        SendMenu(f, kInsertMd2);
        ASSERT_EQ(f.previewGroups.GetCount(), 1u) << file;
        for (size_t i = 0; i < f.previewGroups[0].triangles.GetCount(); ++i)
            placed[file].push_back(f.previewGroups[0].triangles[i]);
        d.Point(0, 0, 1);
        d.Word("");
    }
    EXPECT_EQ(d.History()[0],
              dir.File("cut.md2") + ": The MD2 file ends early, at byte 350; the chosen frame was built from its triangle "
                                    "list");
    EXPECT_EQ(LineIndex(d, "4 triangles loaded"), 1);
    ASSERT_EQ(placed[0].size(), 4u);
    ASSERT_EQ(placed[1].size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(Same(placed[1][i].Vertex(k), placed[0][i].Vertex(k))) << i << "," << k;
            EXPECT_TRUE(Same(placed[1][i].Normal(k), placed[0][i].Normal(k))) << i << "," << k;
            EXPECT_EQ(placed[1][i].UvAt(k).u, placed[0][i].UvAt(k).u) << i << "," << k;
            EXPECT_EQ(placed[1][i].UvAt(k).v, placed[0][i].UvAt(k).v) << i << "," << k;
        }
    }
    // Frame 1 is translated by (1, -1, 0); vertex 0 opens the strip.
    EXPECT_TRUE(Same(placed[1][0].vertex0, {1, -1, 0}));
    EXPECT_EQ(f.groups.GetCount(), 2u);
}
