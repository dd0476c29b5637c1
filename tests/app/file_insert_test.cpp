// File > Insert > KVR and the move-import command through the real main window:
// previews, texture and name merges, renumbered group ids, placements and the
// ways the command ends.
#include <gtest/gtest.h>

#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

using kvtest::CountLines;
using kvtest::GroupIds;
using kvtest::Script;
using kvtest::TempDir;

namespace {

CadLine MakeLine(double x0, double y0, double x1, double y1) {
    CadLine l;
    l.SetP0(x0, y0, 0);
    l.SetP1(x1, y1, 0);
    l.SetColor0(1, 1, 1);
    l.SetColor1(1, 1, 1);
    return l;
}

// A document with one named group (id 7: a line and a textured triangle),
// saved in the binary encoding at dir/model.kvr.
wxString SaveNamedGroup(const TempDir& dir, Point3 originOffset = {}) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    CadGroup& g = f.groups[static_cast<size_t>(f.groups.FindOrCreate(7))];
    g.AddLine(MakeLine(0, 0, 1, 0));
    CadTriangle t;
    t.SetVertex0(0, 0, 0);
    t.SetVertex1(1, 0, 0);
    t.SetVertex2(0, 1, 0);
    t.textureIndex = 1;
    g.AddTriangle(t);
    GroupName& name = f.groupNames.AddNew();
    name.name = "tree";
    name.description = "a tree";
    g.SetNameIndex(f.groupNameLinks, 1);
    f.commands->m_textureNames.Add("/elsewhere/wood.png");
    f.originOffset = originOffset;
    Script().paths.push_back(dir.File("model"));
    f.OnSaveAs(*f.nullEvent);
    return dir.File("model.kvr");
}

// A document with one group of the given id and name, holding a line from
// (x, 0) to (x + 1, 0), saved at dir/file.kvr.
wxString SaveOneGroup(const TempDir& dir, const char* file, int id, const char* groupName, double x) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.groups[static_cast<size_t>(f.groups.FindOrCreate(id))].AddLine(MakeLine(x, 0, x + 1, 0));
    f.groupNames.AddNew().name = groupName;
    f.groups[0].SetNameIndex(f.groupNameLinks, 1);
    Script().paths.push_back(dir.File(file));
    f.OnSaveAs(*f.nullEvent);
    return dir.File(wxString(file) + ".kvr");
}

void Insert(kvtest::Driver& d, const wxString& path) {
    Script().paths.push_back(path);
    d.Frame().OnInsertNative(*d.Frame().nullEvent);
}

// The box command waits for its position: a box of the remembered size there.
void DrawBoxAt(kvtest::Driver& d, double x) {
    d.Point(x, 0, 0);
    for (int i = 0; i < 3; ++i) d.Word("");
}

}  // namespace

TEST(InsertNative, TwoPlacementsGiveTwoNamedCopiesUnderFreshIds) {
    TempDir dir;
    const wxString path = SaveNamedGroup(dir);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.groups.FindOrCreate(300);
    Insert(d, path);
    EXPECT_EQ(GroupIds(f.previewGroups), std::vector<int>{301});
    EXPECT_EQ(d.Prompt(), "Move:");
    EXPECT_EQ(CountLines(d, "--Move Import--"), 1u);
    EXPECT_EQ(CountLines(d, "------ntexid--i=0,ntexid.Item(i)=0"), 1u);
    EXPECT_EQ(CountLines(d, "------ntexid--i=1,ntexid.Item(i)=1"), 1u);
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 1u);
    EXPECT_EQ(f.commands->m_textureNames[0], dir.File("wood.png"));
    ASSERT_EQ(f.groupNames.GetCount(), 2u);
    EXPECT_EQ(f.groupNames[1].name, "tree");
    EXPECT_EQ(f.GetTitle(), "Kelvaro");  // the document has no file of its own

    d.Point(0, 0, 0);
    d.Point(10, 0, 0);
    d.Word("");
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
    ASSERT_EQ(GroupIds(f.groups), (std::vector<int>{300, 301, 302}));
    for (size_t g = 1; g < 3; ++g) {
        const CadGroup& copy = f.groups[g];
        const double dx = g == 1 ? 0 : 10;
        ASSERT_EQ(copy.lines.GetCount(), 1u);
        EXPECT_EQ(copy.lines[0].p0.x, dx);
        EXPECT_EQ(copy.lines[0].p1.x, dx + 1);
        ASSERT_EQ(copy.triangles.GetCount(), 1u);
        EXPECT_EQ(copy.triangles[0].vertex1.x, dx + 1);
        EXPECT_EQ(copy.triangles[0].textureIndex, 1);
        EXPECT_EQ(copy.GetNameIndex(f.groupNameLinks), 1) << copy.id;
    }
    EXPECT_EQ(f.groupNameLinks.GetCount(), 2u);  // one for each placed copy
}

TEST(InsertNative, ASecondInsertAddsNoTextureOrNameTwice) {
    TempDir dir;
    const wxString path = SaveNamedGroup(dir);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Insert(d, path);
    d.Point(0, 0, 0);
    d.Word("");
    Insert(d, path);
    d.Point(5, 0, 0);
    d.Word("");
    EXPECT_EQ(f.commands->m_textureNames.GetCount(), 1u);
    EXPECT_EQ(f.groupNames.GetCount(), 2u);
    ASSERT_EQ(GroupIds(f.groups), (std::vector<int>{300, 301}));
    EXPECT_EQ(f.groups[1].triangles[0].textureIndex, 1);
    EXPECT_EQ(f.groups[1].GetNameIndex(f.groupNameLinks), 1);
    EXPECT_EQ(CountLines(d, "------ntexid--i=1,ntexid.Item(i)=1"), 2u);
}

// Nothing placed, whether Esc ends the move-import command or a second Insert
// ends it (its dialog cancelled): the names the Insert merged stay, but no
// link is left for the ids the preview groups bore, so the box that takes id
// 300 has no name.
TEST(InsertNative, NoLinkOutlivesAPreviewThatWasNotPlaced) {
    TempDir dir;
    const wxString path = SaveNamedGroup(dir);
    for (bool bySecondInsert : {false, true}) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Insert(d, path);
        if (bySecondInsert) Insert(d, wxString());
        else d.Esc();
        EXPECT_EQ(d.LastLine(), "**Cancel**");
        EXPECT_EQ(d.Prompt(), "Command:");
        EXPECT_EQ(f.groups.GetCount(), 0u);
        d.Word("box");
        DrawBoxAt(d, 0);
        EXPECT_EQ(f.previewGroups.GetCount(), 0u) << bySecondInsert;
        EXPECT_EQ(f.groupNames.GetCount(), 2u) << bySecondInsert;
        EXPECT_EQ(f.groupNameLinks.GetCount(), 0u) << bySecondInsert;
        ASSERT_EQ(GroupIds(f.groups), std::vector<int>{300}) << bySecondInsert;
        EXPECT_EQ(f.groups[0].GetNameIndex(f.groupNameLinks), 0) << bySecondInsert;
    }
}

// A copy takes the name of the preview group it copies: an unnamed import
// stays unnamed, whatever the document calls the id its preview group bears.
TEST(ImportHandOver, CopiesOfAnUnnamedImportTakeNoDocumentName) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.groups.FindOrCreate(300);
    GroupName& house = f.groupNames.AddNew();
    house.name = "house";
    f.groups[0].SetNameIndex(f.groupNameLinks, 1);
    f.AppendImportGroup().AddLine(MakeLine(0, 0, 1, 1));
    ASSERT_EQ(GroupIds(f.previewGroups), std::vector<int>{300});
    f.HandOverImport();
    d.Point(0, 0, 0);
    d.Point(5, 0, 0);
    d.Word("");
    ASSERT_EQ(GroupIds(f.groups), (std::vector<int>{300, 301, 302}));
    EXPECT_EQ(f.groups[0].GetNameIndex(f.groupNameLinks), 1);
    EXPECT_EQ(f.groups[1].GetNameIndex(f.groupNameLinks), 0);
    EXPECT_EQ(f.groups[2].GetNameIndex(f.groupNameLinks), 0);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 1u);
}

// The undo ring holds the names and links with the geometry: undoing the
// placements takes their links away, so the next groups to take those ids
// have no name; the names merged before the command stay.
TEST(InsertNative, UndoRestoresNamesAndLinksAsTheyWere) {
    TempDir dir;
    const wxString path = SaveNamedGroup(dir);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Insert(d, path);
    d.Point(0, 0, 0);
    d.Point(10, 0, 0);
    d.Word("");
    ASSERT_EQ(f.groupNameLinks.GetCount(), 2u);
    d.Word("undo");
    EXPECT_EQ(f.groups.GetCount(), 0u);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);
    for (double x : {0.0, 5.0}) {
        d.Word("box");
        DrawBoxAt(d, x);
    }
    ASSERT_EQ(GroupIds(f.groups), (std::vector<int>{300, 301}));
    EXPECT_EQ(f.groups[0].GetNameIndex(f.groupNameLinks), 0);
    EXPECT_EQ(f.groups[1].GetNameIndex(f.groupNameLinks), 0);
    ASSERT_EQ(f.groupNames.GetCount(), 2u);
    EXPECT_EQ(f.groupNames[1].name, "tree");
}

// A command that runs when the Insert comes ends first, with nothing of it
// done; the names the Insert merges stay with the Insert, and undoing its
// placement takes the placement alone.
TEST(InsertNative, ARunningCommandEndsBeforeTheInsertReads) {
    TempDir dir;
    const wxString path = SaveNamedGroup(dir);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    d.Word("line");
    d.Point(0, 0, 0);
    Insert(d, path);
    const auto h = d.History();
    EXPECT_EQ(CountLines(d, "moveimport"), 0u);
    EXPECT_EQ(CountLines(d, "**Cancel**"), 1u);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back(), "--Move Import--");
    EXPECT_EQ(d.Prompt(), "Move:");
    EXPECT_EQ(f.previewGroups.GetCount(), 1u);
    d.Point(0, 0, 0);
    d.Word("");
    EXPECT_TRUE(f.lines.IsEmpty());
    ASSERT_EQ(f.groups.GetCount(), 1u);
    d.Word("undo");
    EXPECT_EQ(f.groups.GetCount(), 0u);
    EXPECT_EQ(f.groupNames.GetCount(), 2u);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);
}

// A second Insert while the first one's preview still waits ends the first
// without a placement: only the second file's groups wait, numbered from 300
// with their own names, and none takes a name of the first file's groups.
TEST(InsertNative, ASecondInsertEndsTheWaitingOne) {
    TempDir dir;
    const wxString tree = SaveNamedGroup(dir);
    const wxString rock = SaveOneGroup(dir, "rock", 300, "rock", 5);
    kvtest::WriteBytes(dir.File("v2.kvr"), "ver3data=2.0\r\nnumlines=1\r\nnumtriangles=0\r\nnumtextures=0\r\n"
                                           "[LINES]\r\n5,0,0,6,0,0,1,1,1,1,1,1\r\n[END]\r\n");
    const struct {
        wxString second;
        const char* name;
    } cases[] = {{rock, "rock"}, {dir.File("v2.kvr"), ""}};
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Insert(d, tree);
        ASSERT_EQ(GroupIds(f.previewGroups), std::vector<int>{300});
        Insert(d, c.second);
        EXPECT_EQ(d.Prompt(), "Move:");
        EXPECT_EQ(CountLines(d, "**Cancel**"), 1u);
        ASSERT_EQ(GroupIds(f.previewGroups), std::vector<int>{300}) << c.second;
        d.Point(0, 0, 0);
        d.Word("");
        ASSERT_EQ(GroupIds(f.groups), std::vector<int>{300}) << c.second;
        const CadGroup& copy = f.groups[0];
        ASSERT_EQ(copy.lines.GetCount(), 1u);
        EXPECT_EQ(copy.lines[0].p0.x, 5);
        EXPECT_TRUE(copy.triangles.IsEmpty());
        const int name = copy.GetNameIndex(f.groupNameLinks);
        EXPECT_EQ(name > 0 ? f.groupNames[static_cast<size_t>(name)].name : std::string(), c.name) << c.second;
    }
}

TEST(InsertNative, CancelInTheDialogDoesNothing) {
    kvtest::Driver d;
    Script().paths.push_back(wxString());
    d.Frame().OnInsertNative(*d.Frame().nullEvent);
    EXPECT_TRUE(d.History().empty());
    EXPECT_EQ(d.Prompt(), "Command:");
}

TEST(InsertNative, VersionsPutTheirRowsWhereTheyBelong) {
    const std::string header = "numlines=2\r\nnumtriangles=0\r\nnumtextures=0\r\n";
    const std::string v3rows = "[LINES]\r\n0,0,0,1,0,0,1,1,1,1,1,1,0,5\r\n0,0,0,0,1,0,1,1,1,1,1,1,0,0\r\n[END]\r\n";
    const std::string v2rows = "[LINES]\r\n0,0,0,1,0,0,1,1,1,1,1,1\r\n0,0,0,0,1,0,1,1,1,1,1,1\r\n[END]\r\n";
    const std::string v1rows = "0,0,0,1,0,0,1,1,1,1,1,1\r\n0,0,0,0,1,0,1,1,1,1,1,1\r\n";
    const struct {
        std::string file;
        size_t looseLines;
        std::vector<int> previewIds;
    } cases[] = {
        // Document groups 300, 301 and 303: a 3.0 file's groups 5 and 0 become 302 and 304.
        {"ver3data=3.0\r\n" + header + v3rows, 0, {302, 304}},
        {"ver3data=2.0\r\n" + header + v2rows, 0, {302}},
        {"ver3data=1.0\r\n" + header + v1rows, 2, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        kvtest::WriteBytes(dir.File("v.kvr"), c.file);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        for (int id : {300, 301, 303}) f.groups.FindOrCreate(id);
        Insert(d, dir.File("v.kvr"));
        EXPECT_TRUE(Script().shown.empty());
        // An unknown version reads nothing: there is nothing to place.
        const bool read = c.looseLines > 0 || !c.previewIds.empty();
        EXPECT_EQ(d.Prompt(), read ? "Move:" : "Command:") << c.file;
        EXPECT_EQ(f.previewLines.GetCount(), c.looseLines) << c.file;
        EXPECT_EQ(GroupIds(f.previewGroups), c.previewIds) << c.file;
        EXPECT_EQ(CountLines(d, "------ntexid--i=0,ntexid.Item(i)=0"), 0u);  // none below 4.0
    }
}

// Texture rows of a 4.0 file are matched against the list (the later of two
// equal entries) or appended; indices naming no row of the file become 0.
TEST(InsertNative, TextureIndicesFollowTheMergedList) {
    TempDir dir;
    const std::string tri = "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,";
    const std::string uvs = ",0,0,1,0,0,1,0\r\n";
    std::string file = "ver3data=4.0\r\nnumlines=0\r\nnumtriangles=4\r\nnumtextures=2\r\n"
                       "[TEXTURES]\r\na.png\r\nb.png\r\n[END]\r\n[TRIANGLES]\r\n";
    for (const char* k : {"0", "-1", "2", "3", "1"}) file += tri + k + uvs;
    file += "[END]\r\n";
    kvtest::WriteBytes(dir.File("t.kvr"), file);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (const char* entry : {"b.png", "c.png", "b.png"}) f.commands->m_textureNames.Add(dir.File(entry));
    Insert(d, dir.File("t.kvr"));
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 4u);
    EXPECT_EQ(f.commands->m_textureNames[3], dir.File("a.png"));
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    const CadTriangleArray& tris = f.previewGroups[0].triangles;
    ASSERT_EQ(tris.GetCount(), 5u);
    const int expected[] = {0, 0, 3, 0, 4};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(tris[i].textureIndex, expected[i]) << i;
    EXPECT_EQ(CountLines(d, "------ntexid--i=1,ntexid.Item(i)=4"), 1u);
    EXPECT_EQ(CountLines(d, "------ntexid--i=2,ntexid.Item(i)=3"), 1u);
}

TEST(InsertNative, ABinaryFileOfWiderCharactersIsRefused) {
    TempDir dir;
    std::string bytes = kvtest::ReadBytes(SaveNamedGroup(dir));
    ASSERT_GT(bytes.size(), 19u);
    bytes[18] = 2;
    kvtest::WriteBytes(dir.File("wide.kvr"), bytes);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Script().messageAnswers.push_back(wxOK);
    Insert(d, dir.File("wide.kvr"));
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, "This version only loads files with one byte by character");
    EXPECT_EQ(f.GetTitle(), "Kelvaro");
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(f.previewGroups.GetCount(), 0u);
}

TEST(InsertNative, TheSourceOriginOffsetStaysInTheCoordinates) {
    TempDir dir;
    const wxString path = SaveNamedGroup(dir, {5, 0, 0});
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Insert(d, path);
    d.Point(0, 0, 0);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].lines[0].p0.x, 5);
    EXPECT_EQ(f.originOffset.x, 0);
}

TEST(MoveImport, AnswersNumbersPlacesRelativePointsAndUndoesAtOnce) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.previewLines.Add(new CadLine(MakeLine(0, 0, 1, 0)));
    CadText text;
    text.SetAttributes({1, 1, 0}, 1, 0, 2, 0, 1, {1, 1, 1});
    text.SetFontName("stdtext");
    text.Layout(u"A");
    f.previewTexts.Add(new CadText(text));
    d.Word("moveimport");
    EXPECT_EQ(d.LastLine(), "--Move Import--");
    d.Number(3);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Relative(2, 3, 0);
    d.Point(-1, 0, 0);
    ASSERT_EQ(f.lines.GetCount(), 2u);
    EXPECT_EQ(f.lines[0].p0.x, 2);
    EXPECT_EQ(f.lines[0].p0.y, 3);
    EXPECT_EQ(f.lines[1].p1.x, 0);
    ASSERT_EQ(f.texts.GetCount(), 2u);
    EXPECT_EQ(f.texts[0].baseLine.p0.x, 3);
    EXPECT_EQ(f.texts[0].baseLine.p0.y, 4);
    d.Word("zzz");
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(f.previewLines.GetCount(), 0u);
    EXPECT_EQ(f.previewTexts.GetCount(), 0u);
    d.Word("undo");
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(f.texts.GetCount(), 0u);
}

TEST(MoveImport, TypedWithEmptyPreviewsAcceptsPointsAndAddsNothing) {
    kvtest::Driver d;
    d.Word("moveimport");
    // The base point is the origin, but not a set one: no base-point dot is drawn.
    EXPECT_EQ(d.Engine().m_basePoint.p.x, 0);
    EXPECT_EQ(d.Engine().m_basePoint.flag, 0);
    d.Point(1, 1, 1);
    d.Point(2, 2, 2);
    EXPECT_EQ(d.Prompt(), "Move:");
    EXPECT_EQ(d.Frame().lines.GetCount() + d.Frame().groups.GetCount(), 0u);
}

// The hand-over the foreign-format importers share: new preview groups number
// themselves among the previews from 300, and "moveimport" starts the placing.
TEST(ImportHandOver, NumbersNewPreviewGroupsAndStartsTheCommand) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.groups.FindOrCreate(300);  // document ids do not matter here
    f.AppendImportGroup().AddLine(MakeLine(0, 0, 1, 1));
    f.AppendImportGroup();
    EXPECT_EQ(GroupIds(f.previewGroups), (std::vector<int>{300, 301}));
    f.HandOverImport();
    EXPECT_EQ(d.Prompt(), "Move:");
    d.Point(1, 0, 0);
    d.Point(2, 0, 0);
    EXPECT_EQ(GroupIds(f.groups), (std::vector<int>{300, 301, 302, 303, 304}));
    EXPECT_EQ(f.groups[3].lines[0].p0.x, 2);
}

// A file that does not decode, whose first line holds no version, a version
// this program does not read or nothing at all ends the Insert at its box: no
// word, no move-import, the title as it was.
TEST(InsertNative, UnreadableFilesShowTheirBoxAndHandNothingOver) {
    const char* const notAModel = "This file is not a model that this program reads";
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"ver3data=4.0\r\nnumlines=0\r\n\xC3\x28 broken\r\n", "Open failed"},
        {"version 4\r\nnumlines=1\r\n", "Open failed"},
        {"", notAModel},
        {"ver3data=5.0\r\nnumlines=2\r\nnumtriangles=0\r\nnumtextures=0\r\n", notAModel},
    };
    for (const auto& c : cases) {
        TempDir dir;
        kvtest::WriteBytes(dir.File("bad.kvr"), c.bytes);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Script().messageAnswers.push_back(wxOK);
        Insert(d, dir.File("bad.kvr"));
        ASSERT_EQ(Script().shown.size(), 1u) << c.bytes;
        EXPECT_EQ(Script().shown[0].message, c.message);
        EXPECT_EQ(Script().shown[0].caption, "Fatal error");
        EXPECT_EQ(Script().shown[0].style, wxOK | wxICON_ERROR);
        EXPECT_EQ(CountLines(d, "--Move Import--"), 0u) << c.bytes;
        EXPECT_EQ(d.Prompt(), "Command:") << c.bytes;
        EXPECT_EQ(f.GetTitle(), "Kelvaro") << c.bytes;
    }
}

// Names: a file name already in the table keeps the document's description;
// links with name index 0, or naming no row of the file, make no link.
TEST(InsertNative, NameMergeKeepsDescriptionsAndSkipsLinksWithoutAName) {
    TempDir dir;
    std::string file = "ver3data=3.0\r\nnumlines=4\r\nnumtriangles=0\r\nnumtextures=0\r\n"
                       "[GROUP]\r\ntree,new\r\nbush,b\r\n[ID]\r\n5,1\r\n6,0\r\n7,9\r\n8,2\r\n[END]\r\n[LINES]\r\n";
    for (const char* id : {"5", "6", "7", "8"}) file += std::string("0,0,0,1,0,0,1,1,1,1,1,1,0,") + id + "\r\n";
    file += "[END]\r\n";
    kvtest::WriteBytes(dir.File("n.kvr"), file);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    GroupName& tree = f.groupNames.AddNew();
    tree.name = "tree";
    tree.description = "old";
    Insert(d, dir.File("n.kvr"));
    ASSERT_EQ(f.groupNames.GetCount(), 3u);
    EXPECT_EQ(f.groupNames[1].description, "old");
    EXPECT_EQ(f.groupNames[2].name, "bush");
    EXPECT_EQ(f.groupNames[2].description, "b");
    EXPECT_EQ(GroupIds(f.previewGroups), (std::vector<int>{300, 301, 302, 303}));
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);  // the names wait with the previews
    d.Point(0, 0, 0);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 2u);
    EXPECT_EQ(f.groupNameLinks[0].groupId, 300);
    EXPECT_EQ(f.groupNameLinks[0].nameIndex, 1);
    EXPECT_EQ(f.groupNameLinks[1].groupId, 303);
    EXPECT_EQ(f.groupNameLinks[1].nameIndex, 2);
    EXPECT_EQ(CountLines(d, "------ntexid--i=0,ntexid.Item(i)=0"), 0u);  // 3.0 prints no map
}
