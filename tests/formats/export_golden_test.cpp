// Export > OBJ and Export > DXF of one small model that holds every record
// kind and the value forms that are easy to get wrong (signed zeros, values
// that round to zero, ties, huge and tiny numbers, shared and repeated
// corners, texts in every plane and justification, code-page characters and
// escapes, an origin offset), held byte for byte in tests/data/export, also
// when the file is rewritten in place.
// After a deliberate change of the output, KV_WRITE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dxf/dxf_test_support.h"
#include "formats/obj/obj_file.h"
#include "formats/safe_file.h"

namespace {

CadLine Line(Point3 a, Point3 b, Point3 color) {
    CadLine l;
    l.SetP0(a), l.SetP1(b), l.SetColor0(color), l.SetColor1(color);
    return l;
}

CadTriangle Triangle(Point3 a, Point3 b, Point3 c, Point3 color, Point3 n, Uv ta, Uv tb, Uv tc) {
    CadTriangle t;
    t.SetVertex0(a), t.SetVertex1(b), t.SetVertex2(c);
    t.SetColor0(color), t.SetColor1(color), t.SetColor2(color);
    t.SetNormal0(n), t.SetNormal1(n), t.SetNormal2({n.z, n.x, n.y});
    t.SetUv0(ta), t.SetUv1(tb), t.SetUv2(tc);
    return t;
}

CadText Text(const char16_t* content, Point3 at, int justification, int mirrored, int plane, double angle,
             double height, Point3 color) {
    CadText t;
    t.SetAttributes(at, justification, mirrored, plane, angle, height, color);
    t.SetFontName("stdtext");
    t.Layout(content);
    return t;
}

struct Model {
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    CadGroupArray groups;
    Point3 offset{1000.5, -2, 0.25};

    Model() {
        lines.Append(Line({-1e-9, -0.0, 4e-7}, {1e12, 0.0000005, -0.0000005}, {1, 0, 0}));
        lines.Append(Line({0.1234565, 2.5e-7, -7.25}, {-1000.5, 2, -0.25}, {0.3, 0.3, 0.3}));
        lines.Append(Line({3, 4, 5}, {6, 7, 8}, {0.2, 0.6, 0.9}));
        triangles.Append(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0}, {1, 0}, {0, 1}));
        triangles.Append(Triangle({-0.0, 1e-7, 2}, {1.5, -2.25, 1e15}, {1e-300, 7, -1}, {0.5, 0.5, 1}, {0.6, 0, 0.8},
                                  {-0.0, 0.5}, {0.25, -1e-9}, {1, 1}));
        const char16_t* contents[] = {u"plain", u"two\\nlines", u"Caf\u00e9 \u20ac \u0416\U0001F600", u"\\U+0041 kept",
                                      u"", u"x\\n\\ny", u"tab\there", u"end\\n"};
        int n = 0;
        for (int plane = 0; plane < 3; ++plane)
            for (int justification = 1; justification <= 9; ++justification, ++n)
                texts.Append(Text(contents[n % 8], {1.0 * n, -0.5 * n, 0.25 * plane}, justification, n % 2, plane,
                                  15.0 * n, 0.5 + 0.125 * n, {0.1 * (n % 10), 1, 0.5}));

        CadGroup& a = groups.AGroup.AddNew();
        a.SetId(300);
        a.AddLine(Line({0, 0, 0}, {-1, 0, 0}, {1, 1, 1}));
        CadLine snap = Line({5, 5, 5}, {6, 6, 6}, {1, 1, 0});
        snap.isSnapLine = 1;
        a.AddLine(snap);
        // An edge shared, a corner repeated within a triangle, values equal
        // but for the sign of zero.
        a.AddTriangle(Triangle({1, 2, 3}, {2, 2, 3}, {1, 3, 3}, {0, 1, 0}, {0, 0, 1}, {0, 0}, {1, 0}, {0, 1}));
        a.AddTriangle(Triangle({2, 2, 3}, {2, 3, 3}, {1, 3, 3}, {0, 1, 0}, {0, 0, 1}, {0, 0}, {1, 0}, {0, 1}));
        a.AddTriangle(Triangle({1, 2, 3}, {1, 2, 3}, {9, 9, 9}, {0, 1, 1}, {0, -0.0, 1}, {-0.0, 0}, {-0.0, 0},
                               {0.5, 0.5}));
        a.AddTriangle(Triangle({-0.0, 0, 0}, {0, 0, 0}, {0, -0.0, 0}, {0.25, 0.75, 1}, {0.6, 0.8, -1e-8}, {0.1, 0.2},
                               {-1e-9, 0.2}, {0.1, 0.2}));
        a.AddText(Text(u"in group", {0, 0, 0}, 5, 1, 1, 270, 1, {1, 0, 1}));
        groups.AGroup.AddNew().SetId(301);  // empty
        CadGroup& c = groups.AGroup.AddNew();
        c.SetId(302);
        for (int i = 0; i < 40; ++i) {
            const double x = i * 0.1, y = (i % 7) * 1.0 / 3;
            c.AddTriangle(Triangle({x, y, 0}, {x + 0.1, y, 1e-6 * i}, {x, y + 1.0 / 3, -1e-6 * i},
                                   {0.05 * (i % 20), 0.3, 0.7}, {0, (i % 3) * 0.5, 1}, {x, y}, {x + 0.1, y},
                                   {x, 0.1 * (i % 4)}));
        }
        c.AddTriangle(Triangle({1e300, -1e300, 123456789.0000005}, {0.5, 0.5, 0.5}, {2.5e-7, -2.5e-7, 1.5e-6},
                               {1, 1, 1}, {1, 0, 0}, {0, 0}, {0, 0}, {0, 0}));
        CadGroup& d = groups.AGroup.AddNew();
        d.SetId(303);
        d.AddLine(Line({1, 1, 1}, {2, 2, 2}, {0, 0, 0}));
        d.AddText(Text(u"a\\nbb\\nccc", {1, 2, 3}, 3, 0, 0, 30, 2, {0, 0.5, 0}));
    }
};

std::string Bytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// The file written, against the one held; with KV_WRITE_GOLDEN set the held
// one is replaced instead.
void ExpectHeld(const std::string& written, const char* name) {
    const std::string held = std::string(KV_TEST_DATA) + "/export/" + name;
    const std::string bytes = Bytes(written);
    ASSERT_FALSE(bytes.empty());
    if (std::getenv("KV_WRITE_GOLDEN") != nullptr) {
        std::ofstream(held, std::ios::binary | std::ios::trunc) << bytes;
        return;
    }
    EXPECT_TRUE(bytes == Bytes(held)) << name << " differs from the held bytes";
}

}  // namespace

using ExportGolden = DxfTest;

TEST_F(ExportGolden, ObjBytesAreTheHeldOnes) {
    TempFolder dir;
    const Model model;
    ASSERT_TRUE(ObjFile().Export(dir.File("model.obj"), model.groups, model.offset));
    ExpectHeld(dir.File("model.obj"), "model.obj");
    EXPECT_EQ(EncodeObj(model.groups, model.offset), Bytes(dir.File("model.obj")));
    // A file of two names is rewritten where it is: both see the same bytes.
    std::ofstream(dir.File("linked.obj")) << "v 1 2 3\n";
    ASSERT_EQ(link(dir.File("linked.obj").c_str(), dir.File("other.obj").c_str()), 0);
    ASSERT_TRUE(ObjFile().Export(dir.File("linked.obj"), model.groups, model.offset));
    ExpectHeld(dir.File("other.obj"), "model.obj");
}

TEST_F(ExportGolden, DxfBytesAreTheHeldOnes) {
    TempFolder dir;
    const Model model;
    const DxfExportResult r =
        DxfFile().Export(dir.File("model.dxf"), model.triangles, model.lines, model.texts, model.groups, model.offset);
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.triangles, 47);
    EXPECT_EQ(r.lines, 5);  // the snap line is not written
    EXPECT_EQ(r.texts, 29);
    ExpectHeld(dir.File("model.dxf"), "model.dxf");
    // Written again over its own file, which is not UTF-8 (its code-page
    // characters), the same bytes.
    ASSERT_TRUE(
        DxfFile().Export(dir.File("model.dxf"), model.triangles, model.lines, model.texts, model.groups, model.offset)
            .written);
    ExpectHeld(dir.File("model.dxf"), "model.dxf");
    // A file of two names is rewritten where it is: both see the same bytes.
    ASSERT_EQ(link(dir.File("model.dxf").c_str(), dir.File("other.dxf").c_str()), 0);
    ASSERT_TRUE(
        DxfFile().Export(dir.File("model.dxf"), model.triangles, model.lines, model.texts, model.groups, model.offset)
            .written);
    ExpectHeld(dir.File("other.dxf"), "model.dxf");
}
