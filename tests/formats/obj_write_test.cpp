// The OBJ writer: shared values written once per group, numbering across groups,
// the origin offset, the exact layout, replacing files, and the round trip
// through the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "formats/obj_file.h"
#include "formats/safe_file.h"
#include "model/host.h"

namespace {

// A triangle from three corners, with one normal at all of them (+z unless given) and fixed
// texture coordinates (0,0), (1,0), (0,1).
CadTriangle Tri(Point3 a, Point3 b, Point3 c, Point3 n = {0, 0, 1}) {
    CadTriangle t;
    t.vertex0 = a, t.vertex1 = b, t.vertex2 = c;
    t.normal0 = t.normal1 = t.normal2 = n;
    t.uv0 = {0, 0}, t.uv1 = {1, 0}, t.uv2 = {0, 1};
    return t;
}

// Ends each entry with the writer's "\r\n", so a "\n" entry becomes the "\n\r\n" separator placed
// before each block of a group.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

TEST(ObjWrite, GroupsWriteTheirDistinctValuesAndNumberOn) {
    CadGroupArray groups;
    CadGroup& a = groups.AGroup.AddNew();
    a.AddTriangle(Tri({1, 2, 3}, {2, 2, 3}, {1, 3, 3}));
    a.AddTriangle(Tri({2, 2, 3}, {2, 3, 3}, {1, 3, 3}));  // shares an edge
    CadGroup& b = groups.AGroup.AddNew();
    b.AddTriangle(Tri({1, 2, 3}, {1, 2, 3}, {0, 0, 0}, {0, 1, 0}));  // degenerate: two new equal corners
    groups.AGroup.AddNew();                                           // no triangles
    groups.AGroup.AddNew().AddLine(CadLine());                        // lines are not written
    // A value new at several corners of one triangle is written once per corner.
    const std::string n = "vn 0.000000 0.000000 1.000000", m = "vn 0.000000 1.000000 0.000000";
    // In group a, only (2,3,3) is new in the second triangle, so it becomes vertex 4 and the face
    // reads "f 2/1/1 4/2/1 3/3/1"; three equal normals that are new in one triangle are written
    // three times. Group b begins an empty table yet numbers on after 4, 3 and 3 entries, which
    // gives "f 5/4/4 6/5/5 7/6/6". Each group without triangles adds four separators.
    const std::string expected = Lines(
        {"\n", "v 11.000000 2.000000 3.000000", "v 12.000000 2.000000 3.000000", "v 11.000000 3.000000 3.000000",
         "v 12.000000 3.000000 3.000000", "\n", "vt 0.000000 0.000000", "vt 1.000000 0.000000",
         "vt 0.000000 1.000000", "\n", n.c_str(), n.c_str(), n.c_str(), "\n", "f 1/1/1 2/2/2 3/3/3",
         "f 2/1/1 4/2/1 3/3/1",
         "\n", "v 11.000000 2.000000 3.000000", "v 11.000000 2.000000 3.000000", "v 10.000000 0.000000 0.000000",
         "\n", "vt 0.000000 0.000000", "vt 1.000000 0.000000", "vt 0.000000 1.000000", "\n", m.c_str(), m.c_str(),
         m.c_str(), "\n", "f 5/4/4 6/5/5 7/6/6",
         "\n", "\n", "\n", "\n", "\n", "\n", "\n", "\n"});
    // Only vertices take the offset, so an x of 1 is written as 11.
    EXPECT_EQ(EncodeObj(groups, {10, 0, 0}), expected);
    CadGroupArray none;
    // No groups means no separators, so the result is empty.
    EXPECT_EQ(EncodeObj(none, {}), "");
}

TEST(ObjWrite, NamesGetTheExtensionUnlessTheyEndInIt) {
    EXPECT_EQ(WithObjExtension("model"), "model.obj");
    EXPECT_EQ(WithObjExtension("model.obj"), "model.obj");
    // Only a trailing lowercase ".obj" counts, so neither ".OBJ" nor ".obj" inside a folder name
    // stops the extension being added.
    EXPECT_EQ(WithObjExtension("model.OBJ"), "model.OBJ.obj");
    EXPECT_EQ(WithObjExtension("a.obj/model"), "a.obj/model.obj");
}

// A document of groups with several triangles each, values distinct at six
// decimals.
CadGroupArray SampleDocument() {
    CadGroupArray groups;
    for (int g = 0; g < 3; ++g) {
        CadGroup& group = groups.AGroup.AddNew();
        group.SetId(300 + g);
        for (int i = 0; i < 5; ++i) {
            const double x = g * 10 + i * 0.125, y = std::sqrt(2.0) * i;
            // Corners differ in z (-1/3, 0.5, g) and x steps by 0.125, so no vertex repeats in a
            // group, while uv0, uv2 and the normals repeat.
            CadTriangle t = Tri({x, y, -1.0 / 3}, {x + 1, y, 0.5}, {x, y + 1, static_cast<double>(g)}, {0, 0.6, 0.8});
            t.uv1 = {0.1 * i, 1.0 / 7};
            t.normal2 = {1, 0, 0};
            group.AddTriangle(t);
        }
    }
    return groups;
}

TEST(ObjWrite, ExportOfTheImportIsTheSameBytes) {
    const CadGroupArray doc = SampleDocument();
    // The reader keeps the shifted values, so writing them back with a zero offset must give the
    // same bytes.
    const std::string e = EncodeObj(doc, {0.5, 0, -2});
    ObjFile obj;
    CadGroupArray back;
    TexturePaths textures;
    ASSERT_TRUE(obj.ImportBytes(e, back, textures));
    EXPECT_EQ(EncodeObj(back, {}), e);
    ASSERT_EQ(back.GetCount(), doc.GetCount());
    for (size_t g = 0; g < doc.GetCount(); ++g) {
        ASSERT_EQ(back[g].triangles.GetCount(), doc[g].triangles.GetCount());
        for (size_t i = 0; i < doc[g].triangles.GetCount(); ++i) {
            const CadTriangle &a = doc[g].triangles[i], &b = back[g].triangles[i];
            for (int k = 0; k < 3; ++k) {
                // Each value comes back shifted by (0.5, 0, -2) and otherwise within the 1e-6 that
                // six decimals keep.
                EXPECT_NEAR(b.Vertex(k).x, a.Vertex(k).x + 0.5, 1e-6);
                EXPECT_NEAR(b.Vertex(k).y, a.Vertex(k).y, 1e-6);
                EXPECT_NEAR(b.Vertex(k).z, a.Vertex(k).z - 2, 1e-6);
                EXPECT_NEAR(b.UvAt(k).u, a.UvAt(k).u, 1e-6);
                EXPECT_NEAR(b.UvAt(k).v, a.UvAt(k).v, 1e-6);
                EXPECT_NEAR(b.Normal(k).y, a.Normal(k).y, 1e-6);
                EXPECT_NEAR(b.Normal(k).x, a.Normal(k).x, 1e-6);
                EXPECT_EQ(b.textureIndex, 0);
            }
        }
    }
}

// Records each message as "message|caption", in order; the int is ignored.
struct BoxRecorder : ModelHost {
    std::vector<std::string> boxes;
    void ShowMessage(const std::string& message, const std::string& caption, int) override {
        boxes.push_back(message + "|" + caption);
    }
};

TEST(ObjWrite, ExportReplacesTextFilesOnlyAndReportsFailures) {
    char tmpl[] = "/tmp/kv-objw-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    BoxRecorder host;
    // Export reports through this host until it is unset at the end.
    SetModelHost(&host);
    const CadGroupArray doc = SampleDocument();
    const auto put = [](const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    const auto content = [](const std::string& path) {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    };
    put(dir + "/old.obj", "old text\n");
    // A text file is replaced by exactly EncodeObj's bytes for the same offset, with no message.
    EXPECT_TRUE(ObjFile().Export(dir + "/old.obj", doc, {}));
    EXPECT_EQ(content(dir + "/old.obj"), EncodeObj(doc, {}));
    put(dir + "/binary.obj", "\xFF\xFF\x01");
    // Bytes that are not text make Export return false and leave the file untouched, with one
    // message.
    EXPECT_FALSE(ObjFile().Export(dir + "/binary.obj", doc, {}));
    EXPECT_EQ(content(dir + "/binary.obj"), "\xFF\xFF\x01");
    // A missing folder fails with the system's error text in the message.
    EXPECT_FALSE(ObjFile().Export(dir + "/no/such/folder.obj", doc, {}));
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{
                  "Open file failed " + dir + "/binary.obj|Fatal error",
                  "Could not save " + dir + "/no/such/folder.obj: No such file or directory|Fatal error"}));
    SetModelHost(nullptr);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
