// Reading into preview arrays for File > Insert: where each version's rows go,
// how textures are merged or appended, and what Insert leaves alone.
#include <gtest/gtest.h>

#include "formats/safe_file.h"
#include "native_test_support.h"

namespace {

// The file's one texture is appended after the document's two, so its triangle's index 1 is
// shifted by 2 to 3, which names the appended brick.png.
TEST(NativeInsert, Version1StaysOutsideGroupsAndShiftsTextureIndices) {
    InsertDoc doc;
    doc.textures = {"/doc/a.png", "/doc/b.png"};
    doc.Read(Fixture("v1.kvr"), "/f");
    EXPECT_EQ(doc.textures, (TexturePaths{"/doc/a.png", "/doc/b.png", "/f/brick.png"}));
    ASSERT_EQ(doc.triangles.GetCount(), 1u);
    EXPECT_EQ(doc.triangles[0].textureIndex, 3);
    EXPECT_EQ(doc.lines.GetCount(), 2u);
    EXPECT_EQ(doc.groups.GetCount(), 0u);
}

TEST(NativeInsert, ShiftedTextureIndexOutsideTheListBecomesZero) {
    InsertDoc doc;
    doc.textures = {"/doc/a.png", "/doc/b.png"};
    // The file adds no texture rows, so each index is shifted by the document's 2 entries:
    // 2147483647 would pass the int range, -1 is no file entry, and -3 + 2 is -1.
    doc.Read(CrLf({"ver3data=1.0", "numlines=0", "numtriangles=3", "numtextures=0",
                   "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,2147483647,0,0,0,0,0,0",
                   "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,-1,0,0,0,0,0,0",
                   "0,0,0,1,0,0,0,1,0,1,1,1,1,1,1,1,1,1,0,0,1,0,0,1,0,0,1,-3,0,0,0,0,0,0"}));
    ASSERT_EQ(doc.triangles.GetCount(), 3u);
    EXPECT_EQ(doc.triangles[0].textureIndex, 0);
    EXPECT_EQ(doc.triangles[1].textureIndex, 0);  // -1 is no entry, even though -1 + 2 would be
    EXPECT_EQ(doc.triangles[2].textureIndex, 0);
}

TEST(NativeInsert, Version2BecomesOneGroupAndAppendsTexturesAgain) {
    InsertDoc doc;
    doc.textures = {"/f/wood.png"};
    // Version 2 rows carry no group id, so every record goes into the one group whose id the
    // options give.
    doc.options.version2GroupId = 302;
    doc.Read(Fixture("v2.kvr"), "/f");
    // An equal texture already in the document is not reused: wood.png is appended a second time,
    // and the file's index 2, stone.png, becomes 1 + 2 = 3.
    EXPECT_EQ(doc.textures, (TexturePaths{"/f/wood.png", "/f/wood.png", "/f/stone.png"}));
    EXPECT_EQ(doc.lines.GetCount() + doc.triangles.GetCount() + doc.texts.GetCount(), 0u);
    ASSERT_EQ(doc.groups.GetCount(), 1u);
    const CadGroup& g = doc.groups[0];
    EXPECT_EQ(g.id, 302);
    EXPECT_EQ(g.lines.GetCount(), 1u);
    EXPECT_EQ(g.texts.GetCount(), 1u);
    ASSERT_EQ(g.triangles.GetCount(), 1u);
    EXPECT_EQ(g.triangles[0].textureIndex, 3);
    EXPECT_EQ(g.snapLines.GetCount(), 1u);  // its base-point marker
}

TEST(NativeInsert, Version3MergesTexturesAndKeepsTheFileTables) {
    InsertDoc doc;
    // The file's one texture equals a document entry, so no row is appended and the map sends file
    // index 1 to the later of the two equal entries, entry 3.
    doc.textures = {"/f/t.png", "/x.png", "/f/t.png"};
    doc.Read(Fixture("v3.kvr"), "/f");
    EXPECT_EQ(doc.textures.size(), 3u);  // nothing appended
    EXPECT_EQ(doc.options.textureMap, (std::vector<int32_t>{0, 3}));  // the later equal entry
    // Entities outside groups in the file arrive as a group of id 0.
    EXPECT_EQ(doc.lines.GetCount(), 0u);
    // Three groups: the id 0 group of loose records, then the file's groups 305 and 300 in the
    // order their ids first appear.
    ASSERT_EQ(doc.groups.GetCount(), 3u);
    EXPECT_EQ(doc.groups[0].id, 0);
    EXPECT_EQ(doc.groups[2].triangles[0].textureIndex, 3);
    ASSERT_EQ(doc.names.GetCount(), 2u);
    EXPECT_EQ(doc.names[0].name, "Wheel");
    EXPECT_EQ(doc.links[1].nameIndex, 2);  // the file's second name row
}

TEST(NativeInsert, TheStoredOriginOffsetIsNotApplied) {
    TestDoc source;
    CadLine& l = source.lines.AddNew();
    l.SetP0(1, 0, 0);
    l.SetP1(2, 0, 0);
    CadTriangle& t = source.triangles.AddNew();
    // The reader holds no texture row for 9, so it maps to 0.
    t.textureIndex = 9;  // beyond the file's texture rows
    source.originOffset = {5, 0, 0};
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        InsertDoc doc;
        doc.originOffset = {7, 7, 7};
        const std::string bytes = binary ? EncodeNativeBinary(source.View()) : EncodeNativeText(source.View());
        EXPECT_EQ(doc.Read(bytes).status, NativeReadStatus::kRead);
        ASSERT_EQ(doc.groups.GetCount(), 1u);
        // The file stores x as 1 + 5 = 6; Insert keeps that stored value and leaves the document's
        // own offset of 7.
        EXPECT_EQ(doc.groups[0].lines[0].p0.x, 6);
        EXPECT_EQ(doc.groups[0].triangles[0].textureIndex, 0);
        EXPECT_EQ(doc.originOffset.x, 7);
        EXPECT_EQ(doc.options.textureMap, std::vector<int32_t>{0});
    }
}

TEST(NativeInsert, TextureMapExistsOnlyWithATextureSection) {
    struct Case {
        std::string file;
        std::vector<int32_t> map;
    } cases[] = {
        {CrLf({"ver3data=4.0", "", "", "", "[LINES]", "[END]"}), {}},
        {CrLf({"ver3data=4.0", "", "", "", "[TEXTURES]", "[END]"}), {0}},
        {CrLf({"ver3data=3.0", "", "", "", "[TEXTURES]", "a.png", "[END]", "[TEXTURES]", "b.png", "[END]"}), {0, 3}},
    };
    for (const Case& c : cases) {
        InsertDoc doc;
        doc.textures = {"/m/x.png"};
        // The third file's two texture sections map from the last one: b.png lands at entry 3,
        // after x.png and a.png, while a file with no texture section leaves the map empty.
        doc.Read(c.file, "/m");
        EXPECT_EQ(doc.options.textureMap, c.map) << c.file;
    }
}

}  // namespace
