// File > Insert while something else waits, through the real main window and
// its menu ids: a running command ends before the import (every format), a
// cancelled or failed import starts no placing, the waiting import's names
// follow an edit of the name table, and the texture paths an import adds leave
// again when nothing of it stays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../formats/3ds/build_3ds.h"
#include "../formats/md2/build_md2.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/sel_frame.h"
#include "mainwin/menu_items.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

using kvtest::CountLines;
using kvtest::DocumentText;
using kvtest::GroupIds;
using kvtest::Script;
using kvtest::SendMenu;
using kvtest::TempDir;

namespace {

// One item of the File > Insert menu with a small file it reads.
struct Format {
    const char* name;
    int menuId;
    const char* file;
    std::string bytes;
    size_t groups;      // preview groups the file gives
    bool frameDialog;   // MD2 asks for a frame after the file
};

const std::vector<Format>& Formats() {
    static const std::vector<Format> formats = {
        {"KVR", 7, "one.kvr",
         "ver3data=3.0\r\nnumlines=1\r\nnumtriangles=0\r\nnumtextures=0\r\n"
         "[LINES]\r\n5,0,0,6,0,0,1,1,1,1,1,1,0,7\r\n[END]\r\n",
         1, false},
        {"MD2", 3, "one.md2", fixmd2::Sample(), 1, true},
        {"DXF", 4, "one.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n", 1, false},
        {"OBJ", 5, "one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, false},
        {"3DS", 6, "one.3ds", fix3ds::TexturedFile(), 3, false},
    };
    return formats;
}

// The frame dialog of an MD2 Insert left with OK on frame 0.
void AnswerFrameDialog() {
    Script().dialogs.push_back([](wxDialog& dialog) {
        kvtest::Press(dialog, wxID_OK);
        return dialog.GetReturnCode();
    });
}

// Chooses the format's menu item with the path as the open dialog's answer
// (empty: the dialog is cancelled).
void Insert(kvtest::Driver& d, const Format& format, const wxString& path) {
    Script().paths.push_back(path);
    if (format.frameDialog && !path.empty()) AnswerFrameDialog();
    SendMenu(d.Frame(), format.menuId);
}

wxString Write(const TempDir& dir, const Format& format) {
    kvtest::WriteBytes(dir.File(format.file), format.bytes);
    return dir.File(format.file);
}

// Commands that keep working copies of the selection in the previews while
// they wait for a point.
struct Waiting {
    const char* what;
    std::vector<const char*> words;
};
const Waiting kWaiting[] = {
    {"grip move", {"gripmove"}},
    {"grip move, copy mode", {"gripmove", "c"}},
    {"rectangular array at its vector", {"array", "R"}},
};

// Each import ends the waiting command before it reads, as Open and New do:
// the selected group keeps its id and name, the copies of grip move and the
// array never see the import, and only the import waits at "Move:".
TEST(InsertWhileWaiting, AnyFormatEndsTheRunningCommandFirst) {
    kvtest::ProgramHost host;
    TempDir dir;
    for (const Format& format : Formats()) {
        const wxString path = Write(dir, format);
        for (const Waiting& waiting : kWaiting) {
            const std::string trace = std::string(format.name) + ", " + waiting.what;
            kvtest::Driver each;
            CadForm& g = each.Frame();
            kvtest::AddGroup(g, 301, {1, 0, 0}, "hub");
            const std::string before = DocumentText(g);
            each.Grip(1, 0, 0);
            for (const char* word : waiting.words) each.Word(word);
            ASSERT_EQ(g.mouseMode, kMousePoint) << trace;
            Insert(each, format, path);
            EXPECT_EQ(each.Prompt(), "Move:") << trace;
            EXPECT_EQ(CountLines(each, "**Cancel**"), 1u) << trace;
            EXPECT_EQ(DocumentText(g), before) << trace;
            EXPECT_EQ(g.previewGroups.GetCount(), format.groups) << trace;
            each.Point(20, 0, 0);
            each.Word("");
            ASSERT_EQ(g.groups.GetCount(), 1 + format.groups) << trace;
            EXPECT_EQ(g.groups[0].id, 301) << trace;
            EXPECT_EQ(g.groups[0].lines[0].p0.x, 1) << trace;
            EXPECT_EQ(g.groups[0].GetNameIndex(g.groupNameLinks), 1) << trace;
            for (size_t k = 1; k < g.groups.GetCount(); ++k)
                EXPECT_EQ(g.groups[k].GetNameIndex(g.groupNameLinks), 0) << trace;
        }
    }
}

// A cancelled open dialog starts nothing in any format; a command that was
// running has ended all the same, as with Open.
TEST(InsertCancelled, StartsNoPlacingInAnyFormat) {
    for (const Format& format : Formats()) {
        kvtest::Driver d;
        Insert(d, format, wxString());
        EXPECT_EQ(d.Prompt(), "Command:") << format.name;
        EXPECT_EQ(CountLines(d, "--Move Import--"), 0u) << format.name;
        EXPECT_EQ(d.Engine().m_commandActive, 0) << format.name;

        d.Word("line");
        d.Point(0, 0, 0);
        Insert(d, format, wxString());
        EXPECT_EQ(d.Engine().m_commandActive, 0) << format.name;
        EXPECT_EQ(d.Prompt(), "Command:") << format.name;
        EXPECT_EQ(CountLines(d, "--Move Import--"), 0u) << format.name;
        EXPECT_TRUE(d.Frame().lines.IsEmpty()) << format.name;
    }
}

// A file that cannot be read shows its box and leaves nobody in an empty
// "Move:": no placing starts, nothing waits in the previews and the texture
// list is as it was.
TEST(InsertFailed, StartsNoPlacingInAnyFormat) {
    kvtest::ProgramHost host;  // the readers' boxes reach the script
    TempDir dir;
    kvtest::WriteBytes(dir.File("junk.3ds"), "MZ not a model at all");
    kvtest::WriteBytes(dir.File("junk.kvr"), "version 4\r\nnumlines=1\r\n");
    const struct {
        int menuId;
        wxString path;
        bool frameDialog;
    } cases[] = {
        {7, dir.File("junk.kvr"), false},   {3, dir.File("none.md2"), true}, {4, dir.File("none.dxf"), false},
        {5, dir.File("none.obj"), false},   {6, dir.File("junk.3ds"), false},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        f.commands->m_textureNames.Add("/elsewhere/old.png");
        Script().messageAnswers.push_back(wxOK);
        Script().paths.push_back(c.path);
        if (c.frameDialog) AnswerFrameDialog();
        SendMenu(f, c.menuId);
        EXPECT_EQ(Script().shown.size(), 1u) << c.path;
        EXPECT_EQ(d.Prompt(), "Command:") << c.path;
        EXPECT_EQ(CountLines(d, "--Move Import--"), 0u) << c.path;
        EXPECT_EQ(f.previewGroups.GetCount(), 0u) << c.path;
        EXPECT_EQ(f.commands->m_textureNames.GetCount(), 1u) << c.path;
    }
}

// ---- names ----

// Two named groups: file group 5 "tree", file group 6 "bush".
const char* const kTwoNamedGroups =
    "ver3data=3.0\r\nnumlines=2\r\nnumtriangles=0\r\nnumtextures=0\r\n"
    "[GROUP]\r\ntree,t\r\nbush,b\r\n[ID]\r\n5,1\r\n6,2\r\n[END]\r\n"
    "[LINES]\r\n0,0,0,1,0,0,1,1,1,1,1,1,0,5\r\n0,0,0,0,1,0,1,1,1,1,1,1,0,6\r\n[END]\r\n";

// Group > Names with the rows checked, then Delete and OK in the real dialog.
void DeleteNameRows(kvtest::Driver& d, std::vector<int> rows) {
    Script().dialogs.push_back([rows](wxDialog& dialog) {
        auto& names = dynamic_cast<GroupNameDiag&>(dialog);
        for (int row : rows) kvtest::Click(names, row, 0);
        kvtest::Press(names, GroupNameDiag::kDeleteId);
        kvtest::Press(names, wxID_OK);
        return names.GetReturnCode();
    });
    SendMenu(d.Frame(), menus::kGroupNamesId);
}

// The name of a group through the document's links; empty for none.
std::string NameOf(const CadForm& f, size_t group) {
    const int index = f.groups[group].GetNameIndex(f.groupNameLinks);
    const bool named = index > 0 && static_cast<size_t>(index) < f.groupNames.GetCount();
    return named ? f.groupNames[static_cast<size_t>(index)].name : std::string();
}

void ExpectLinksInTheTable(const CadForm& f) {
    for (size_t i = 0; i < f.groupNameLinks.GetCount(); ++i) {
        EXPECT_GE(f.groupNameLinks[i].nameIndex, 0) << i;
        EXPECT_LT(static_cast<size_t>(f.groupNameLinks[i].nameIndex), f.groupNames.GetCount()) << i;
    }
}

// The waiting import names its groups through its own links into the table:
// deleting a name before theirs keeps each copy under its own name, deleting
// its own name leaves the copy unnamed, and no link names past the table.
TEST(InsertWhileWaiting, GroupNamesEditedMeanwhileKeepTheImportsNames) {
    TempDir dir;
    kvtest::WriteBytes(dir.File("two.kvr"), kTwoNamedGroups);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.groupNames.AddNew().name = "house";
    f.groupNames.AddNew().name = "bush";
    Script().paths.push_back(dir.File("two.kvr"));
    SendMenu(f, 7);
    ASSERT_EQ(d.Prompt(), "Move:");
    ASSERT_EQ(f.groupNames.GetCount(), 4u);  // tree joined after house and bush
    ASSERT_EQ(GroupIds(f.previewGroups), (std::vector<int>{300, 301}));

    DeleteNameRows(d, {1});  // house: bush and tree move up one place
    d.Point(0, 0, 0);
    ASSERT_EQ(f.groups.GetCount(), 2u);
    EXPECT_EQ(NameOf(f, 0), "tree");
    EXPECT_EQ(NameOf(f, 1), "bush");
    ExpectLinksInTheTable(f);

    DeleteNameRows(d, {2});  // tree itself, while the import still waits
    d.Point(5, 0, 0);
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 4u);
    EXPECT_EQ(NameOf(f, 2), "");
    EXPECT_EQ(NameOf(f, 3), "bush");
    ExpectLinksInTheTable(f);
}

// ---- textures ----

// A format whose files bring a texture map, and the path it adds.
struct Textured {
    const char* name;
    int menuId;
    std::function<wxString(const TempDir&)> write;
    size_t groups;
    std::vector<int> textureIds;  // of the placed triangles, the map's entry being the second
};

const Textured kTextured[] = {
    {"OBJ", 5,
     [](const TempDir& dir) {
         kvtest::WriteBytes(dir.File("lib.mtl"), "newmtl brick\nmap_Kd wood.png\nnewmtl again\nmap_Kd wood.png\n");
         kvtest::WriteBytes(dir.File("sq.obj"), "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                                "usemtl brick\nf 1 2 3\ng other\nusemtl again\nf 1 3 4\n");
         return dir.File("sq.obj");
     },
     2,
     {2, 2}},
    // Two meshes of the same map, one without.
    {"3DS", 6,
     [](const TempDir& dir) {
         kvtest::WriteBytes(dir.File("sq.3ds"), fix3ds::TexturedFile());
         return dir.File("sq.3ds");
     },
     3,
     {2, 2, 2, 2, 0, 0}},
};

std::vector<wxString> Entries(const CadForm& f) {
    const TextureList& list = f.commands->m_textureNames;
    return {list.begin(), list.end()};
}

// The texture index of every triangle of the groups from..to-1, in order.
std::vector<int> TextureIds(const CadForm& f, size_t from, size_t to) {
    std::vector<int> ids;
    for (size_t g = from; g < to; ++g)
        for (size_t i = 0; i < f.groups[g].triangles.GetCount(); ++i)
            ids.push_back(f.groups[g].triangles[i].textureIndex);
    return ids;
}

// An import that places nothing, and one that is undone, leave the list as
// they found it; a path the list holds already, or twice in one import, is
// one entry, and every triangle of the map names that entry.
TEST(InsertTextures, GoAgainWhenNothingStaysAndAreNeverAddedTwice) {
    for (const Textured& format : kTextured) {
        TempDir dir;
        const wxString path = format.write(dir);
        const wxString wood = dir.File("wood.png");
        kvtest::Driver d;
        CadForm& f = d.Frame();
        f.commands->m_textureNames.Add("/elsewhere/old.png");
        const std::vector<wxString> before = Entries(f);
        const auto insert = [&]() {
            Script().paths.push_back(path);
            SendMenu(f, format.menuId);
            ASSERT_EQ(d.Prompt(), "Move:") << format.name;
        };

        insert();
        EXPECT_EQ(Entries(f), (std::vector<wxString>{"/elsewhere/old.png", wood})) << format.name;
        d.Esc();
        EXPECT_EQ(Entries(f), before) << format.name;

        insert();
        d.Point(0, 0, 0);
        d.Word("");
        d.Word("undo");
        EXPECT_EQ(Entries(f), before) << format.name;
        EXPECT_EQ(f.groups.GetCount(), 0u) << format.name;

        insert();
        d.Point(0, 0, 0);
        d.Word("");
        insert();
        d.Point(5, 0, 0);
        d.Word("");
        EXPECT_EQ(Entries(f), (std::vector<wxString>{"/elsewhere/old.png", wood})) << format.name;
        ASSERT_EQ(f.groups.GetCount(), 2 * format.groups) << format.name;
        EXPECT_EQ(TextureIds(f, 0, format.groups), format.textureIds) << format.name;
        EXPECT_EQ(TextureIds(f, format.groups, 2 * format.groups), format.textureIds) << format.name;
        // The second import added nothing, so ending it without a placement
        // takes nothing of what was there before.
        insert();
        d.Esc();
        EXPECT_EQ(Entries(f), (std::vector<wxString>{"/elsewhere/old.png", wood})) << format.name;
    }
}

}  // namespace
