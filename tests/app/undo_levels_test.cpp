// Undo levels as a user meets them: a command that ends without changing the
// model (cancelled before it took anything, or refused with a message) leaves
// no level, so "u" always takes back a change, and a full ring keeps its
// oldest level through such a command; an edit of the texture list is a level
// of its own whatever command waits.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/tex_form.h"
#include "mainwin/menu_items.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

// A line drawn with the line command, from a to b.
void Draw(kvtest::Driver& d, Point3 a, Point3 b) {
    d.Word("line");
    d.Point(a.x, a.y, a.z);
    d.Point(b.x, b.y, b.z);
    d.Word("");
}

// One triangle as an OBJ file, tri.obj, and again with a picture of its own,
// green.obj (green.png, beside it, is not written here).
void WriteTriangleFiles(const kvtest::TempDir& dir) {
    kvtest::WriteBytes(dir.File("tri.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    kvtest::WriteBytes(dir.File("green.obj"), "mtllib green.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                              "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    kvtest::WriteBytes(dir.File("green.mtl"), "newmtl m\nmap_Kd green.png\n");
}

// A click in select mode on an unselected line, as the viewport makes it.
void PickLine(kvtest::Driver& d, int index, Point3 at) {
    d.Frame().selection.AddNew() = {kSelLine, index};
    d.Pick(kSelLine, index, 1, at.x, at.y, at.z);
}

// Two parallel lines, each drawn by its own command: whatever changes nothing
// in between, one "u" takes the second line, the next the first, and then
// there is nothing left to undo.
TEST(UndoLevels, ACommandThatChangesNothingLeavesNoLevel) {
    kvtest::TempDir dir;
    WriteTriangleFiles(dir);
    const struct {
        const char* name;
        std::function<void(kvtest::Driver&)> run;
        const char* lastLine;
    } cases[] = {
        {"erase cancelled before it took anything",
         [](kvtest::Driver& d) {
             d.Word("erase");
             d.Esc();
         },
         "**Cancel**"},
        {"erase cancelled after a pick",
         [](kvtest::Driver& d) {
             d.Word("erase");
             PickLine(d, 0, {1, 0, 0});
             d.Esc();
         },
         "**Cancel**"},
        {"fillet of lines that never meet",
         [](kvtest::Driver& d) {
             d.Word("fillet");
             PickLine(d, 0, {1, 0, 0});
             PickLine(d, 1, {1, 2, 0});
         },
         "Lines don't intersect"},
        {"box cancelled at its first prompt",
         [](kvtest::Driver& d) {
             d.Word("box");
             d.Esc();
         },
         "**Cancel**"},
        {"a line taken back with the command's own Undo",
         [](kvtest::Driver& d) {
             d.Word("line");
             d.Point(0, 5, 0);
             d.Point(1, 5, 0);
             d.Word("u");
             d.Word("");
         },
         nullptr},
        {"a transparent zoom inside a cancelled rectangle",
         [](kvtest::Driver& d) {
             d.Word("rect");
             d.Point(0, 5, 0);
             d.Word("'z");
             d.Word("a");
             d.Esc();
         },
         "**Cancel**"},
        {"grip move cancelled",
         [](kvtest::Driver& d) {
             PickLine(d, 0, {0, 0, 0});
             d.Grip(0, 0, 0);
             d.Word("gripmove");
             d.Esc();
         },
         "**Cancel**"},
        {"an OBJ inserted and never placed",
         [&dir](kvtest::Driver& d) {
             kvtest::Script().paths.push_back(dir.File("tri.obj"));
             d.Frame().OnInsertObj(*d.Frame().nullEvent);
             d.Word("");
         },
         nullptr},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Draw(d, {0, 0, 0}, {10, 0, 0});
        Draw(d, {0, 2, 0}, {10, 2, 0});
        const std::string drawn = kvtest::DocumentText(f, false);
        c.run(d);
        if (c.lastLine) {
            EXPECT_EQ(d.LastLine(), c.lastLine) << c.name;
        }
        EXPECT_EQ(d.Engine().m_commandActive, 0) << c.name;
        EXPECT_EQ(kvtest::DocumentText(f, false), drawn) << c.name;
        d.Word("u");
        EXPECT_EQ(d.LastLine(), "--UNDO--") << c.name;
        ASSERT_EQ(f.lines.GetCount(), 1u) << c.name;  // the second line went
        EXPECT_EQ(f.lines[0].p1.y, 0) << c.name;
        d.Word("u");
        EXPECT_EQ(f.lines.GetCount(), 0u) << c.name;
        d.Word("u");
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--UNDO--", "**Max Undo level reached**"})) << c.name;
    }
}

// A fillet that trims two lines, then one that fails: "u" takes back the
// first fillet, not the failure.
TEST(UndoLevels, AFailedFilletLeavesTheFilletBeforeItToUndo) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Draw(d, {0, 0, 0}, {10, 0, 0});
    Draw(d, {5, -5, 0}, {5, 5, 0});
    Draw(d, {0, 8, 0}, {10, 8, 0});
    const std::string beforeFillet = kvtest::DocumentText(f, false);
    d.Word("fillet");
    PickLine(d, 0, {2, 0, 0});
    PickLine(d, 1, {5, 3, 0});
    ASSERT_EQ(f.lines[0].p1.x, 5);  // trimmed at the crossing
    d.Word("fillet");
    PickLine(d, 0, {2, 0, 0});
    PickLine(d, 2, {2, 8, 0});
    EXPECT_EQ(d.LastLine(), "Lines don't intersect");
    d.Word("u");
    EXPECT_EQ(kvtest::DocumentText(f, false), beforeFillet);
    d.Word("u");
    EXPECT_EQ(f.lines.GetCount(), 2u);  // then the third line's command
}

// Eleven lines fill the ring with ten levels. A command that changes nothing
// takes the place of the oldest only while it runs: the ten undos all still
// take back a line.
TEST(UndoLevels, AFullRingKeepsItsOldestLevelThroughACommandThatChangesNothing) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 11; ++i) Draw(d, {0, static_cast<double>(i), 0}, {1, static_cast<double>(i), 0});
    d.Word("erase");
    d.Esc();
    d.Word("fillet");
    PickLine(d, 0, {0.5, 0, 0});
    PickLine(d, 1, {0.5, 1, 0});
    EXPECT_EQ(d.LastLine(), "Lines don't intersect");
    for (int k = 1; k <= 10; ++k) {
        d.Word("u");
        ASSERT_EQ(f.lines.GetCount(), static_cast<size_t>(11 - k)) << k;
    }
    d.Word("u");
    EXPECT_EQ(d.LastLine(), "**Max Undo level reached**");
    EXPECT_EQ(f.lines.GetCount(), 1u);
}

// red.png, blue.png and green.png, and the triangle files beside them.
void WritePicturesAndTriangleFiles(const kvtest::TempDir& dir) {
    for (const char* name : {"red.png", "blue.png", "green.png"}) {
        wxImage image(8, 8);
        ASSERT_TRUE(image.SaveFile(dir.File(name), wxBITMAP_TYPE_PNG));
    }
    WriteTriangleFiles(dir);
}

// A document saved as house.kvr in the folder, its texture list red.png and blue.png.
void HouseWithTwoPictures(kvtest::Driver& d, const kvtest::TempDir& dir) {
    d.Frame().fileName.Assign(dir.File("house.kvr"));
    d.Engine().m_textureNames.Add(dir.File("red.png"));
    d.Engine().m_textureNames.Add(dir.File("blue.png"));
}

// File > Texture files, the first picture (or the one at item) selected,
// Remove, Yes and OK.
void RemoveFirstPicture(kvtest::Driver& d, long item = 0) {
    kvtest::ScriptedModal& s = kvtest::Script();
    s.messageAnswers.push_back(wxYES);
    s.dialogs.push_back([item](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        form.list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        form.OnRemove(kvtest::NoEvent());
        form.OnOK(kvtest::NoEvent());
        return form.GetReturnCode();
    });
    d.Menu(menus::kTextureFilesId);
    EXPECT_TRUE(s.dialogs.empty());
    EXPECT_TRUE(s.messageAnswers.empty());
}

// A picture in use removed from the texture list while a command waits, with
// and without a line drawn before: after the command, one "u" takes back
// exactly the removal (the picture and its triangle's number come back),
// whatever waited. A command that keeps a level of its own (a line being
// drawn, an import waiting to be placed) is taken back first, on its own,
// leaving the removal; then the removal; then the line before, if any.
TEST(UndoLevels, ATextureEditWhileACommandWaitsIsALevelOfItsOwn) {
    kvtest::TempDir dir;
    WritePicturesAndTriangleFiles(dir);
    const struct {
        const char* name;
        std::function<void(kvtest::Driver&)> start, finish;
        bool levelOfItsOwn;
    } cases[] = {
        {"dist", [](kvtest::Driver& d) { d.Word("dist"); d.Point(0, 0, 0); }, [](kvtest::Driver& d) { d.Esc(); },
         false},
        {"area", [](kvtest::Driver& d) { d.Word("area"); d.Point(0, 0, 0); d.Point(1, 0, 0); },
         [](kvtest::Driver& d) { d.Esc(); }, false},
        {"zoom", [](kvtest::Driver& d) { d.Word("zoom"); }, [](kvtest::Driver& d) { d.Esc(); }, false},
        {"pan", [](kvtest::Driver& d) { d.Word("pan"); }, [](kvtest::Driver& d) { d.Esc(); }, false},
        {"oriset", [](kvtest::Driver& d) { d.Word("oriset"); }, [](kvtest::Driver& d) { d.Esc(); }, false},
        {"a line being drawn", [](kvtest::Driver& d) { d.Word("line"); d.Point(0, 5, 0); d.Point(1, 5, 0); },
         [](kvtest::Driver& d) { d.Point(2, 5, 0); d.Word(""); }, true},
        {"an import waiting to be placed",
         [&dir](kvtest::Driver& d) {
             kvtest::Script().paths.push_back(dir.File("tri.obj"));
             d.Frame().OnInsertObj(*d.Frame().nullEvent);
         },
         [](kvtest::Driver& d) { d.Point(20, 0, 0); d.Word(""); }, true},
        // Its picture joins the list while it waits, and goes with its level.
        {"an import with a picture of its own waiting",
         [&dir](kvtest::Driver& d) {
             kvtest::Script().paths.push_back(dir.File("green.obj"));
             d.Frame().OnInsertObj(*d.Frame().nullEvent);
             ASSERT_EQ(d.Engine().m_textureNames.GetCount(), 3u);
         },
         [](kvtest::Driver& d) { d.Point(20, 0, 0); d.Word(""); }, true},
    };
    for (const auto& c : cases)
        for (const bool lineBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (lineBefore ? ", a line before" : ""));
            kvtest::Driver d;
            CadForm& f = d.Frame();
            TextureList& list = d.Engine().m_textureNames;
            HouseWithTwoPictures(d, dir);
            kvtest::AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
            kvtest::AddTriangle(f, {0, 2, 0}, {1, 2, 0}, {0, 3, 0}, false);
            f.triangles[0].textureIndex = 1;
            f.triangles[1].textureIndex = 2;
            if (lineBefore) Draw(d, {0, -5, 0}, {10, -5, 0});
            const std::string before = kvtest::DocumentText(f, false);
            c.start(d);
            ASSERT_EQ(d.Engine().m_commandActive, 1);
            const size_t listed = list.GetCount();
            RemoveFirstPicture(d);
            ASSERT_EQ(list.GetCount(), listed - 1);
            c.finish(d);
            EXPECT_EQ(d.Engine().m_commandActive, 0);
            const size_t linesBefore = lineBefore ? 1 : 0;
            if (c.levelOfItsOwn) {
                d.Word("u");
                EXPECT_EQ(f.lines.GetCount(), linesBefore);
                EXPECT_EQ(f.triangles.GetCount(), 2u);
                EXPECT_EQ(f.groups.GetCount(), 0u);
                ASSERT_EQ(list.GetCount(), 1u);
                EXPECT_EQ(list[0], dir.File("blue.png"));
                EXPECT_EQ(f.triangles[0].textureIndex, 0);
                EXPECT_EQ(f.triangles[1].textureIndex, 1);
            }
            d.Word("u");
            EXPECT_EQ(kvtest::DocumentText(f, false), before);
            ASSERT_EQ(list.GetCount(), 2u);
            EXPECT_EQ(list[0], dir.File("red.png"));
            d.Word("u");
            if (lineBefore) EXPECT_EQ(f.lines.GetCount(), 0u);
            else EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--UNDO--", "**Max Undo level reached**"}));
        }
}

// The waiting import's own picture removed while it waits: the model as it
// was before the import is untouched, so no level stands for the removal.
// Whether the import is then placed or cancelled, every "u" takes back a
// change: the placed copy, then the line drawn before, if any.
TEST(UndoLevels, RemovingTheWaitingImportsOwnPictureLeavesNoLevelOfItsOwn) {
    kvtest::TempDir dir;
    WritePicturesAndTriangleFiles(dir);
    for (const bool placed : {false, true})
        for (const bool lineBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << (placed ? "placed" : "cancelled")
                                            << (lineBefore ? ", a line before" : ""));
            kvtest::Driver d;
            CadForm& f = d.Frame();
            TextureList& list = d.Engine().m_textureNames;
            HouseWithTwoPictures(d, dir);
            kvtest::AddTriangle(f, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
            f.triangles[0].textureIndex = 2;
            if (lineBefore) Draw(d, {0, -5, 0}, {10, -5, 0});
            const std::string before = kvtest::DocumentText(f, false);
            kvtest::Script().paths.push_back(dir.File("green.obj"));
            f.OnInsertObj(*f.nullEvent);
            ASSERT_EQ(list.GetCount(), 3u);
            RemoveFirstPicture(d, 2);
            ASSERT_EQ(list.GetCount(), 2u);
            if (placed) {
                d.Point(20, 0, 0);
                d.Word("");
                ASSERT_EQ(f.groups.GetCount(), 1u);
                ASSERT_EQ(f.groups[0].triangles.GetCount(), 1u);
                EXPECT_EQ(f.groups[0].triangles[0].textureIndex, 0);
                d.Word("u");
            } else {
                d.Esc();
            }
            EXPECT_EQ(d.Engine().m_commandActive, 0);
            EXPECT_EQ(kvtest::DocumentText(f, false), before);
            EXPECT_EQ(list.GetCount(), 2u);
            d.Word("u");
            if (lineBefore) EXPECT_EQ(f.lines.GetCount(), 0u);
            else EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--UNDO--", "**Max Undo level reached**"}));
        }
}

}  // namespace
