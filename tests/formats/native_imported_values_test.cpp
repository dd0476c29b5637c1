// Models made through each importer (OBJ, DXF, 3DS, MD2) from files that hold
// values at the edges of what models hold (single precision noise around
// zero, subnormals, 1e-302, 1e300, the largest numbers): saved in the binary
// encoding and opened again, they come back whole, bit for bit, and nothing
// is said, as any file a writer gives does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "3ds/build_3ds.h"
#include "dxf/dxf_test_support.h"
#include "formats/3ds/file_3ds.h"
#include "formats/md2/md2_file.h"
#include "formats/obj/obj_file.h"
#include "md2/build_md2.h"
#include "native/native_damage_support.h"
#include "native/native_test_support.h"

namespace {

// Saved and opened again: the same bytes once more, and nothing said.
void ExpectReadWhole(const TestDoc& doc, size_t least) {
    size_t records = doc.lines.GetCount() + doc.triangles.GetCount();
    for (size_t g = 0; g < doc.groups.GetCount(); ++g)
        records += doc.groups[g].lines.GetCount() + doc.groups[g].triangles.GetCount();
    ASSERT_GE(records, least);
    const std::string b = EncodeNativeBinary(doc.View());
    TestDoc back;
    const NativeReadResult r = back.Read(b);
    EXPECT_FALSE(SaidOf(r).any);
    EXPECT_EQ(r.skippedRecords, 0);
    EXPECT_EQ(EncodeNativeBinary(back.View()), b);
}

TEST(NativeImportedValues, ObjValuesAtTheEdgesAreSavedAndOpenedWhole) {
    // Noise around zero as exporters that work in single precision write it,
    // beside far and subnormal values.
    const std::string obj =
        "v 1e-41 0 0\nv 1 1e-302 -0\nv 0 1 4.9e-324\nv 1e300 -1e300 1e-45\nv 2.5e-42 3 1e-41\n"
        "vt 1e-41 2.5\nvt 0 1e300\nvt -0.5 1\n"
        "vn 1e-41 0 1\nvn 0 1e-302 1\nvn 0 0 1\n"
        "f 1/1/1 2/2/2 3/3/3\nf 5/1/1 1/2/2 2/3/3\nf 3/3/3 5/1/1 2/2/2\nf 1/1/1 2/2/2 5/3/3\nf 4/1/3 1/2/3 2/3/3\n";
    TestDoc doc;
    ObjFile reader;
    ASSERT_TRUE(reader.ImportBytes(obj, doc.groups, doc.textures));
    ExpectReadWhole(doc, 4);
}

TEST(NativeImportedValues, DxfValuesAtTheEdgesAreSavedAndOpenedWhole) {
    const std::string dxf = Entities(
        "0\nLINE\n8\n0\n10\n1e-302\n20\n0\n30\n-0.0\n11\n1e300\n21\n4.9e-324\n31\n1e-41\n"
        "0\nLINE\n8\n0\n10\n1.7976931348623157e308\n20\n-1e-310\n30\n2\n11\n0\n21\n1e-41\n31\n1e-41\n"
        "0\n3DFACE\n8\n0\n10\n1e-41\n20\n0\n30\n0\n11\n1\n21\n1e-302\n31\n0\n12\n0\n22\n1\n32\n1e300\n13\n0\n23\n1\n33\n1e300\n");
    TestDoc doc;
    ImportDxfText(dxf, doc.triangles, doc.lines, doc.texts);
    ExpectReadWhole(doc, 3);
}

TEST(NativeImportedValues, ThreeDsValuesAtTheEdgesAreSavedAndOpenedWhole) {
    const float tiny = std::numeric_limits<float>::denorm_min(), big = std::numeric_limits<float>::max();
    fix3ds::Mesh mesh{"edges",
                      {{1e-41f, 0, 0}, {1, tiny, -0.0f}, {0, 1, 1e-38f}, {big, -big, 2.5e-42f}},
                      {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}},
                      {{1e-41f, 2.5f}, {0, big}, {-0.5f, tiny}, {1, 1}},
                      {}};
    File3ds file;
    ASSERT_EQ(file.LoadBytes(fix3ds::File(fix3ds::MeshObject(mesh)), "/models"), 1);
    TestDoc doc;
    file.BuildGroups(doc.groups, doc.textures);
    ExpectReadWhole(doc, 3);
}

TEST(NativeImportedValues, Md2ValuesAtTheEdgesAreSavedAndOpenedWhole) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<fixmd2::Frame> frames = {
        {{1e-41f, 1, 3e38f}, {tiny, -0.0f, 1e-38f}, {{0, 0, 0, 0}, {255, 1, 0, 7}, {0, 255, 1, 161}, {9, 9, 9, 84}}}};
    const std::vector<fixmd2::Command> commands = {
        {false, {{0.25f, 0.5f, 0}, {1e-41f, 1, 1}, {0.75f, tiny, 2}, {1, 1, 3}}}};
    const std::string md2 = fixmd2::Build(frames, commands, true);
    Md2File reader;
    TestDoc doc;
    ASSERT_EQ(reader.ReadHeaderBytes(md2), 1);
    ASSERT_EQ(reader.LoadFrameBytes(md2, doc.triangles), 1);
    ExpectReadWhole(doc, 2);
}

}  // namespace
