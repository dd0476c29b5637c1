// The 3DS reader on files built byte by byte: groups, texture maps, normals,
// progress lines, the files it refuses, damaged chunks and every truncation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "build_3ds.h"
#include "formats/3ds/file_3ds.h"
#include "model/host.h"

using namespace fix3ds;

namespace {

// Records the boxes model code asks for, and translates nothing.
struct BoxRecorder : ModelHost {
    std::vector<std::string> boxes;
    void ShowMessage(const std::string& message, const std::string& caption, int) override {
        boxes.push_back(caption + ": " + message);
    }
};

// One read as Insert runs it: Load, then BuildGroups when it succeeded.
struct Read3ds {
    BoxRecorder host;
    File3ds file;
    std::vector<std::string> status;
    CadGroupArray groups;
    TexturePaths textures;
    int loaded = 0;

    explicit Read3ds(const std::string& bytes, const std::string& folder = "/models") {
        SetModelHost(&host);
        file.SetOwner([this](const std::string& line) { status.push_back(line); });
        loaded = file.LoadBytes(bytes, folder);
        if (loaded) file.BuildGroups(groups, textures);
        SetModelHost(nullptr);
    }
    size_t Triangles() const {
        size_t n = 0;
        for (size_t g = 0; g < groups.GetCount(); ++g) n += groups[g].triangles.GetCount();
        return n;
    }
};

std::vector<int> TextureIndices(const CadGroupArray& groups) {
    std::vector<int> out;
    for (size_t g = 0; g < groups.GetCount(); ++g)
        out.push_back(groups[g].triangles.GetCount() ? groups[g].triangles[0].textureIndex : -1);
    return out;
}

bool Eq(const Point3& p, double x, double y, double z) { return p.x == x && p.y == y && p.z == z; }

}  // namespace

TEST(File3ds, TexturedMeshesBecomeGroupsWithTheirOwnTextureEntries) {
    Read3ds r(TexturedFile());
    ASSERT_EQ(r.loaded, 1);
    EXPECT_FALSE(r.file.damaged);
    EXPECT_TRUE(r.host.boxes.empty());
    // /models holds no wood.png: the history names the file once, for both squares.
    EXPECT_EQ(r.status, (std::vector<std::string>{"Loading 3DS file...", "Texture file not found: /models/wood.png",
                                                  "Objects loaded=3", "Triangles Total=6"}));
    ASSERT_EQ(r.groups.GetCount(), 3u);
    EXPECT_EQ(r.groups[0].id, 300);
    EXPECT_EQ(r.groups[1].id, 301);
    EXPECT_EQ(r.groups[2].id, 302);
    // Both squares of the mapped material append the path; the Windows folder of
    // the map name is dropped for the model's own.
    EXPECT_EQ(r.textures, (TexturePaths{"/models/wood.png", "/models/wood.png"}));
    EXPECT_EQ(TextureIndices(r.groups), (std::vector<int>{1, 2, 0}));

    const CadGroup& right = r.groups[1];
    ASSERT_EQ(right.triangles.GetCount(), 2u);
    const CadTriangle& t = right.triangles[1];  // corners 0, 2, 3: axes and texture coordinates as stored
    EXPECT_TRUE(Eq(t.vertex0, 2, 0, 0));
    EXPECT_TRUE(Eq(t.vertex1, 3, 1, 0));
    EXPECT_TRUE(Eq(t.vertex2, 2, 1, 0));
    EXPECT_EQ(t.uv1.u, 1.0);
    EXPECT_EQ(t.uv2.v, 0.25);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Eq(t.Color(k), 1, 1, 1));
        EXPECT_TRUE(Eq(t.Normal(k), 0, 0, 1));
    }
    // The base point sits at the minimum corner of the content.
    ASSERT_GE(right.snapLines.GetCount(), 1u);
    EXPECT_TRUE(Eq(right.snapLines.Last().p0, 2, 0, 0));
    EXPECT_TRUE(r.file.objects.empty());
    EXPECT_TRUE(r.file.materials.empty());
}

TEST(File3ds, NewGroupsTakeFreeIdsAmongTheGroupsAlreadyThere) {
    File3ds file;
    ASSERT_EQ(file.LoadBytes(TexturedFile(), ""), 1);
    CadGroupArray groups;
    groups.FindOrCreate(300);
    groups.FindOrCreate(302);
    TexturePaths textures{"/old.png"};
    file.BuildGroups(groups, textures);
    ASSERT_EQ(groups.GetCount(), 5u);
    EXPECT_EQ(groups[2].id, 301);
    EXPECT_EQ(groups[3].id, 303);
    EXPECT_EQ(groups[4].id, 304);
    // Without a folder the bare map name is the entry; indices count on from the list.
    EXPECT_EQ(textures, (TexturePaths{"/old.png", "wood.png", "wood.png"}));
    EXPECT_EQ(TextureIndices(groups), (std::vector<int>{-1, -1, 2, 3, 0}));
}

TEST(File3ds, MaterialLookupRules) {
    struct Case {
        const char* what;
        std::string file;
        int textureIndex;
    };
    Mesh two = Square("two", 0, "plain");
    two.faceMaterials = {"plain", "wood"};
    Mesh unnamed = Square("unnamed", 0, "");
    Mesh unknown = Square("unknown", 0, "stone");
    Mesh early = Square("early", 0, "late");
    Mesh bare = Square("bare", 0, "wood");
    bare.uvs.clear();
    const std::string wood = Material("wood", "maps/wood.png") + Material("plain", "");
    const Case cases[] = {
        {"the last face-material chunk wins", File(wood + MeshObject(two)), 1},
        {"no face-material chunk", File(wood + MeshObject(unnamed)), 0},
        {"a material the file lacks", File(wood + MeshObject(unknown)), 0},
        {"a material defined after the mesh", File(MeshObject(early) + Material("late", "late.png")), 0},
        {"a map without texture coordinates", File(wood + MeshObject(bare)), 1},
    };
    for (const Case& c : cases) {
        Read3ds r(c.file);
        ASSERT_EQ(r.loaded, 1) << c.what;
        ASSERT_EQ(r.groups.GetCount(), 1u) << c.what;
        EXPECT_EQ(r.groups[0].triangles[0].textureIndex, c.textureIndex) << c.what;
        EXPECT_EQ(r.textures.size(), c.textureIndex ? 1u : 0u) << c.what;
    }
    Read3ds r(File(wood + MeshObject(bare)));
    for (size_t i = 0; i < r.groups[0].triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.groups[0].triangles[i].UvAt(k).u, 0.0);
    EXPECT_EQ(r.textures, TexturePaths{"/models/wood.png"});
}

TEST(File3ds, NormalsAreAveragedAtSharedCornersOfOneMesh) {
    Read3ds r(File(MeshObject(Strip(3))));
    ASSERT_EQ(r.groups.GetCount(), 1u);
    const CadGroup& g = r.groups[0];
    ASSERT_EQ(g.triangles.GetCount(), 6u);
    // (0,0,0) lies on two faces of one plane; (1,0,1) on one face sloping
    // (-1,0,1) and two sloping (1,0,1): the sum of the three, normalised, at
    // every corner there.
    const double s = std::sqrt(0.5);
    EXPECT_TRUE(Eq(g.triangles[0].vertex0, 0, 0, 0));
    EXPECT_NEAR(g.triangles[0].normal0.x, -s, 1e-12);
    EXPECT_NEAR(g.triangles[0].normal0.z, s, 1e-12);
    EXPECT_TRUE(Eq(g.triangles[0].vertex1, 1, 0, 1));
    EXPECT_NEAR(g.triangles[0].normal1.x, 1 / std::sqrt(10.0), 1e-12);
    EXPECT_NEAR(g.triangles[0].normal1.z, 3 / std::sqrt(10.0), 1e-12);
    for (size_t i : {2, 3}) {
        EXPECT_TRUE(Eq(g.triangles[i].vertex0, 1, 0, 1));
        EXPECT_EQ(std::memcmp(&g.triangles[i].normal0, &g.triangles[0].normal1, sizeof(Point3)), 0);
    }
    for (size_t i = 0; i < g.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            const Point3& n = g.triangles[i].Normal(k);
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-12);
        }
}

TEST(File3ds, RefusedFilesShowABoxAndBuildNothing) {
    Mesh beyondVertices = Square("bad", 0, "");
    beyondVertices.faces.push_back({{0, 1, 4}});
    Mesh beyondUvs = Square("bad", 0, "");
    beyondUvs.uvs.pop_back();
    std::string manyMaterials, manyObjects;
    for (int i = 0; i <= 1024; ++i) manyMaterials += Material("m", "");
    Mesh tiny;
    tiny.name = "t";
    tiny.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    tiny.faces = {{{0, 1, 2}}};
    for (int i = 0; i <= 1024; ++i) manyObjects += MeshObject(tiny);
    std::string exactlyEnough;
    for (int i = 0; i < 1024; ++i) exactlyEnough += MeshObject(tiny);
    struct Case {
        const char* what;
        std::string bytes;
        const char* box;
    };
    const Case cases[] = {
        {"empty", "", "This is not a 3ds file"},
        {"another chunk first", Chunk(0x3D3D, ""), "This is not a 3ds file"},
        {"a face corner beyond the vertices", File(MeshObject(beyondVertices)),
         "The 3ds file has faces whose corners lie beyond its vertex or texture-coordinate list"},
        {"a face corner beyond the texture coordinates", File(MeshObject(beyondUvs)),
         "The 3ds file has faces whose corners lie beyond its vertex or texture-coordinate list"},
        {"1025 materials", File(manyMaterials), "The 3ds file holds more than 1024 objects or materials"},
        {"1025 objects", File(manyObjects), "The 3ds file holds more than 1024 objects or materials"},
    };
    for (const Case& c : cases) {
        Read3ds r(c.bytes);
        EXPECT_EQ(r.loaded, 0) << c.what;
        EXPECT_EQ(r.host.boxes, std::vector<std::string>{std::string("Fatal error: ") + c.box}) << c.what;
        EXPECT_EQ(r.groups.GetCount(), 0u) << c.what;
    }
    Read3ds full(File(exactlyEnough));
    EXPECT_EQ(full.loaded, 1);
    EXPECT_EQ(full.groups.GetCount(), 1024u);
}

TEST(File3ds, DamagedChunksStopTheWalkAndKeepWhatCameBefore) {
    const std::string good = MeshObject(Square("good", 0, ""));
    std::string longName = Chunk(0x4000, std::string(300, 'n') + Str("") + Chunk(0x4100, ""));
    std::string nested = Chunk(0xA300, Str("deep.png"));
    for (int i = 0; i < 40; ++i) nested = Chunk(0xA200, nested);
    std::string shortVertices = Chunk(0x4000, Str("v") + Chunk(0x4100, Chunk(0x4110, U16(5) + F32(1))));
    std::string shortFaces = Chunk(0x4000, Str("f") + Chunk(0x4100, Chunk(0x4120, U16(3) + U16(0))));
    std::string bigName = Chunk(0xAFFF, Chunk(0xA000, std::string(300, 'x')));
    std::string beyondParent = Chunk(0x4000, Str("p") + U16(0x4100) + U32(1000));
    std::string belowHeader = U16(0x4000) + U32(3) + std::string(8, '\0');
    struct Case {
        const char* what;
        std::string editorTail;
        size_t at;  // the damaged byte, counted from the tail's start
    };
    // A chunk's payload starts 6 bytes in; a name chunk of one letter takes 8.
    const Case cases[] = {
        {"an object name of 300 bytes", longName, 6},
        {"texture maps nested 40 deep", Chunk(0xAFFF, Chunk(0xA000, Str("m")) + nested), 14 + 6 * File3ds::kMaxDepth},
        {"a vertex count beyond its chunk", shortVertices, 20},
        {"a face count beyond its chunk", shortFaces, 20},
        {"a material name chunk over 256 bytes", bigName, 6},
        {"a child longer than its parent", beyondParent, 8},
        {"a chunk length below its header", belowHeader, 0},
    };
    // The main chunk, the version chunk and the editor's own first child take
    // the file's first 32 bytes.
    const size_t tailAt = 32 + good.size();
    for (const Case& c : cases) {
        Read3ds r(File(good + c.editorTail + good));
        EXPECT_EQ(r.loaded, 1) << c.what;
        EXPECT_TRUE(r.file.damaged) << c.what;
        EXPECT_FALSE(r.file.endedEarly) << c.what;
        EXPECT_EQ(r.file.damagedAt, tailAt + c.at) << c.what;
        EXPECT_TRUE(r.host.boxes.empty()) << c.what;
        ASSERT_GE(r.status.size(), 2u) << c.what;
        EXPECT_EQ(r.status[1], "The 3ds file is damaged at byte " + std::to_string(tailAt + c.at) +
                                   "; reading stopped there")
            << c.what;
        ASSERT_GE(r.groups.GetCount(), 1u) << c.what;
        EXPECT_EQ(r.groups[0].triangles.GetCount(), 2u) << c.what;
    }
    // A file cut inside the smoothing chunk of its last mesh keeps every mesh:
    // the chunks that run past the end are cut with the file.
    std::string cut = TexturedFile();
    cut.resize(cut.size() - 10);
    Read3ds c(cut);
    EXPECT_EQ(c.loaded, 1);
    EXPECT_TRUE(c.file.damaged);
    EXPECT_TRUE(c.file.endedEarly);
    EXPECT_EQ(c.file.damagedAt, cut.size());
    EXPECT_EQ(c.groups.GetCount(), 3u);
    EXPECT_EQ(c.Triangles(), 6u);
    // Cut inside a texture-coordinate list that follows the faces: the mesh
    // keeps its faces, without texture coordinates.
    const Mesh square = Square("late uv", 0, "");
    std::string lateUv =
        File(Chunk(0x4000, Str(square.name) +
                               Chunk(0x4100, VertexList(square.vertices) + FaceList(square) + UvList(square.uvs))));
    lateUv.resize(lateUv.size() - 3);
    Read3ds u(lateUv);
    EXPECT_EQ(u.loaded, 1);
    EXPECT_TRUE(u.file.damaged);
    EXPECT_TRUE(u.file.endedEarly);
    EXPECT_EQ(u.file.damagedAt, lateUv.size());
    EXPECT_TRUE(u.host.boxes.empty());
    ASSERT_EQ(u.Triangles(), 2u);
    EXPECT_EQ(u.groups[0].triangles[0].uv2.v, 0.0);
}

// The main chunk's length alone damaged: every chunk, read by its own length,
// is whole, so the file is not cut; the history names the length's byte and
// everything is read. A length below the main header's was never given by its
// writer and says nothing; a file cut before the model's own chunk, or inside
// a chunk, ends early.
TEST(File3ds, AMainChunkLengthAloneDamagedIsSaidAtItsByteAndEverythingIsRead) {
    const std::string whole = TexturedFile();
    const std::string lengthLine =
        "The 3ds file is damaged at byte 2, in the length of its main chunk; its chunks were read by their own lengths";
    const std::string endLine =
        "The 3ds file ends early, at byte " + std::to_string(whole.size()) + "; the rest of the model is missing";
    const std::string beforeEditor = whole.substr(0, 16) + std::string(10, '\0');  // the version chunk, then zeros
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t length;
        std::vector<std::string> lines;  // between "Loading 3DS file..." and "Objects loaded=%d"
        size_t triangles;
    };
    const Case cases[] = {
        {"2^31", whole, 1u << 31, {lengthLine}, 6},
        {"one byte more than the file", whole, uint32_t(whole.size() + 1), {lengthLine}, 6},
        {"2^32 - 1", whole, UINT32_MAX, {lengthLine}, 6},
        {"inside the editor chunk", whole, 40, {lengthLine}, 6},
        {"inside the version chunk", whole, 12, {lengthLine}, 6},
        {"the main header's own", whole, 6, {lengthLine}, 6},
        {"the file's size", whole, uint32_t(whole.size()), {}, 6},
        {"0, never given", whole, 0, {}, 6},
        {"5, never given", whole, 5, {}, 6},
        {"one byte more, the file cut inside its last chunk", whole.substr(0, whole.size() - 10),
         uint32_t(whole.size() + 1), {"The 3ds file ends early, at byte " + std::to_string(whole.size() - 10) +
                                          "; the rest of the model is missing"}, 6},
        {"right, the file cut after its version chunk", whole.substr(0, 16), uint32_t(whole.size()),
         {"The 3ds file ends early, at byte 16; the rest of the model is missing"}, 0},
        // The zeros after the version chunk are a chunk header of length 0.
        {"inside the version chunk, with zeros after it", beforeEditor, 12,
         {lengthLine, "The 3ds file is damaged at byte 16; reading stopped there"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        bytes.replace(2, 4, U32(c.length));
        Read3ds r(bytes);
        EXPECT_EQ(r.loaded, 1);
        EXPECT_TRUE(r.host.boxes.empty());
        std::vector<std::string> expected = {"Loading 3DS file..."};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        ASSERT_GE(r.status.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(r.status.begin(), r.status.begin() + static_cast<long>(expected.size())),
                  expected);
        EXPECT_EQ(r.file.mainLengthDamaged, !c.lines.empty() && c.lines[0] == lengthLine);
        EXPECT_EQ(r.Triangles(), c.triangles);
        EXPECT_EQ(r.groups.GetCount(), c.triangles > 0 ? 3u : 0u);
    }
    EXPECT_NE(endLine, lengthLine);
}

// Every prefix of a file: up to 1 byte it is no 3DS file; from 2 to 5 bytes
// the file ends inside the main chunk's header; after that it ends early. Each
// says so, and one that gives no triangle leaves no group and no texture.
TEST(File3ds, EveryShortPrefixSaysWhereTheFileEndsAndAnEmptyReadLeavesNothing) {
    const std::string bytes = TexturedFile();
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        Read3ds r(bytes.substr(0, n));
        if (n < 2) {
            EXPECT_EQ(r.loaded, 0);
            EXPECT_EQ(r.host.boxes, std::vector<std::string>{"Fatal error: This is not a 3ds file"});
            continue;
        }
        EXPECT_EQ(r.loaded, 1);
        EXPECT_TRUE(r.host.boxes.empty());
        ASSERT_GE(r.status.size(), 2u);
        EXPECT_EQ(r.status[0], "Loading 3DS file...");
        EXPECT_EQ(r.status[1], "The 3ds file ends early, at byte " + std::to_string(n) +
                                   "; the rest of the model is missing");
        EXPECT_TRUE(r.file.endedEarly);
        EXPECT_EQ(r.file.damagedAt, n);
        if (r.Triangles() == 0) {
            EXPECT_EQ(r.groups.GetCount(), 0u);
            EXPECT_TRUE(r.textures.empty());
        }
    }
    // A mesh without faces in a whole file is an empty read too.
    Mesh empty = Square("empty", 0, "wood");
    empty.faces.clear();
    Read3ds none(File(Material("wood", "wood.png") + MeshObject(empty)));
    EXPECT_FALSE(none.file.damaged);
    EXPECT_EQ(none.groups.GetCount(), 0u);
    EXPECT_TRUE(none.textures.empty());
    EXPECT_EQ(none.status.back(), "Triangles Total=0");
    // Beside a mesh that has faces, it keeps its empty group.
    Read3ds some(File(Material("wood", "wood.png") + MeshObject(empty) + MeshObject(Square("full", 2, ""))));
    EXPECT_EQ(some.groups.GetCount(), 2u);
    EXPECT_EQ(some.groups[0].triangles.GetCount(), 0u);
    EXPECT_EQ(some.textures.size(), 1u);
}

// A file cut inside a face list keeps the faces before the cut (here three of
// the strip's eight), and the history says where the file ends.
TEST(File3ds, AFaceListCutShortKeepsItsWholeFaces) {
    const Mesh strip = Strip(4);
    const std::string file = File(MeshObject(strip));
    const size_t faces = file.find(FaceList(strip));
    ASSERT_NE(faces, std::string::npos);
    const std::string cut = file.substr(0, faces + 6 + 2 + 8 * 3 + 5);
    Read3ds r(cut);
    EXPECT_EQ(r.loaded, 1);
    EXPECT_TRUE(r.host.boxes.empty());
    EXPECT_EQ(r.Triangles(), 3u);
    EXPECT_EQ(r.status, (std::vector<std::string>{
                            "Loading 3DS file...",
                            "The 3ds file ends early, at byte " + std::to_string(cut.size()) +
                                "; the rest of the model is missing",
                            "Objects loaded=1", "Triangles Total=3"}));
    // Damaged, not cut: a face count beyond a list that the file holds whole
    // reads none of its faces.
    std::string counted = file;
    counted.replace(faces + 6, 2, U16(60));
    Read3ds d(counted);
    EXPECT_EQ(d.Triangles(), 0u);
    EXPECT_FALSE(d.file.endedEarly);
    EXPECT_EQ(d.file.damagedAt, faces + 6);
}

TEST(File3ds, EveryPrefixOfAFixtureEndsCleanly) {
    for (const std::string& bytes : {TexturedFile(), File(MeshObject(Strip(4)))}) {
        const size_t whole = Read3ds(bytes).Triangles();
        for (size_t n = 0; n < bytes.size(); ++n) {
            Read3ds r(bytes.substr(0, n));
            EXPECT_LE(r.Triangles(), whole) << n;
            if (r.loaded) EXPECT_TRUE(r.host.boxes.empty()) << n;
            else EXPECT_EQ(r.host.boxes.size(), 1u) << n;
        }
    }
}

TEST(File3ds, LoadTakesTheFolderOfThePathAndReportsAMissingFile) {
    const std::string name = fixbytes::WriteTempFile(TexturedFile());
    ASSERT_FALSE(name.empty());
    BoxRecorder host;
    SetModelHost(&host);
    File3ds file;
    EXPECT_EQ(file.Load(name), 1);
    EXPECT_EQ(file.directory, "/tmp");
    std::remove(name.c_str());
    File3ds missing;
    EXPECT_EQ(missing.Load(name), 0);
    SetModelHost(nullptr);
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Fatal error: Open failed"});
}

namespace {

// A folder of its own for one test, removed with everything in it.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/kv3ds-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    void Add(const std::string& name) const { std::ofstream(path + "/" + name) << "picture"; }
};

}  // namespace

// 3DS tools store map names in capitals; the file beside the model is found
// whatever the case of either name. A map that is not there keeps its name and
// the history says which file is missing.
TEST(File3ds, TextureMapsAreFoundIgnoringLetterCaseAndMissingOnesAreNamed) {
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    for (const char* name : {"test.png", "image1.jpg", "Mixed.Png", "zz.png", "ZZ.png"}) dir.Add(name);
    std::filesystem::create_directory(dir.path + "/folder.png");
    const struct {
        const char* map;
        const char* entry;  // the texture entry's name in the folder
        bool missing;
    } cases[] = {
        {"TEST.PNG", "test.png", false},
        {"C:\\MAPS\\IMAGE1.JPG", "image1.jpg", false},
        {"test.png", "test.png", false},
        {"mixed.PNG", "Mixed.Png", false},
        {"Zz.PNG", "ZZ.png", false},  // two matches: the first name in byte order
        {"FOLDER.PNG", "FOLDER.PNG", true},  // a folder of that name is no texture
        {"GONE.PNG", "GONE.PNG", true},
    };
    for (const auto& c : cases) {
        Read3ds r(File(Material("m", c.map) + MeshObject(Square("s", 0, "m"))), dir.path);
        ASSERT_EQ(r.textures.size(), 1u) << c.map;
        EXPECT_EQ(r.textures[0], dir.path + "/" + c.entry) << c.map;
        const std::string line = "Texture file not found: " + dir.path + "/" + c.entry;
        EXPECT_EQ(std::count(r.status.begin(), r.status.end(), line), c.missing ? 1 : 0) << c.map;
        EXPECT_EQ(r.status.size(), c.missing ? 4u : 3u) << c.map;
    }
    // Two materials naming the same missing map: one line. Two different ones: one each.
    const std::string twice = Material("a", "GONE.PNG") + Material("b", "gone.png") + Material("c", "LOST.PNG") +
                              MeshObject(Square("1", 0, "a")) + MeshObject(Square("2", 2, "b")) +
                              MeshObject(Square("3", 4, "c"));
    Read3ds r(File(twice), dir.path);
    EXPECT_EQ(r.status, (std::vector<std::string>{"Loading 3DS file...",
                                                  "Texture file not found: " + dir.path + "/GONE.PNG",
                                                  "Texture file not found: " + dir.path + "/gone.png",
                                                  "Texture file not found: " + dir.path + "/LOST.PNG",
                                                  "Objects loaded=3", "Triangles Total=6"}));
}

// A face whose corner holds a position or texture coordinate that is not a
// number or is infinite is damage: it is left out and counted, the rest of the
// model is read.
TEST(File3ds, FacesWithNumbersThatAreNotFiniteAreLeftOutAndCounted) {
    const float nan = std::nanf(""), inf = HUGE_VALF;
    Mesh position = Square("a", 0, "");
    position.vertices[1][2] = nan;  // corner 1 belongs to the first face only
    Mesh uv = Square("b", 2, "");
    uv.uvs[3][0] = -inf;  // corner 3 belongs to the second face only
    Read3ds r(File(MeshObject(position) + MeshObject(uv) + MeshObject(Square("c", 4, ""))));
    ASSERT_EQ(r.loaded, 1);
    ASSERT_EQ(r.groups.GetCount(), 3u);
    EXPECT_EQ(r.groups[0].triangles.GetCount(), 1u);
    EXPECT_EQ(r.groups[1].triangles.GetCount(), 1u);
    EXPECT_EQ(r.groups[2].triangles.GetCount(), 2u);
    for (size_t g = 0; g < r.groups.GetCount(); ++g)
        for (size_t t = 0; t < r.groups[g].triangles.GetCount(); ++t)
            for (int k = 0; k < 3; ++k) {
                const CadTriangle& tri = r.groups[g].triangles[t];
                EXPECT_TRUE(std::isfinite(tri.Vertex(k).z) && std::isfinite(tri.UvAt(k).u));
                EXPECT_TRUE(std::isfinite(tri.Normal(k).x) && std::isfinite(tri.Normal(k).z));
            }
    ASSERT_GE(r.status.size(), 2u);
    EXPECT_EQ(r.status[r.status.size() - 2], "Triangles Total=4");
    EXPECT_EQ(r.status.back(), "2 damaged records were not read: a number in them is not finite");
}

// Every line the reader writes about the file it reads begins with the
// file's path; a texture it cannot find is named by its own.
TEST(File3ds, EveryLineAboutTheFileBeginsWithItsPath) {
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/model.3ds";
    std::ofstream(path, std::ios::binary) << TexturedFile();
    BoxRecorder host;
    SetModelHost(&host);
    File3ds file;
    std::vector<std::string> status;
    file.SetOwner([&status](const std::string& line) { status.push_back(line); });
    ASSERT_EQ(file.Load(path), 1);
    CadGroupArray groups;
    TexturePaths textures;
    file.BuildGroups(groups, textures);
    SetModelHost(nullptr);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(status, (std::vector<std::string>{path + ": Loading 3DS file...",
                                                "Texture file not found: " + dir.path + "/wood.png",
                                                path + ": Objects loaded=3", path + ": Triangles Total=6"}));
}
