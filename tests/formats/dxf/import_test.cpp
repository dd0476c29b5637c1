// DXF import: the fixture drawing (every kind, colours, a block and kinds that
// are passed over), each kind's codes and defaults, damaged and hostile files,
// and the two encodings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dxf_test_support.h"
#include "formats/safe_file.h"
#include "model/finite.h"

namespace {

void ExpectAt(const Point3& p, double x, double y, double z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

bool SameColor(const Point3& c, double r, double g, double b) { return c.x == r && c.y == g && c.z == b; }

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("kv-dxf-") + name)).string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What an Insert of a file holding these bytes reads.
DxfDoc InsertBytes(const char* name, const std::string& bytes) {
    const std::string path = TempPath(name);
    WriteFile(path, bytes);
    DxfFile dxf;
    dxf.SetFileName(path);
    DxfDoc doc;
    dxf.Import(doc.triangles, doc.lines, doc.texts);
    std::remove(path.c_str());
    return doc;
}

}  // namespace

using DxfImport = DxfTest;

TEST_F(DxfImport, FixtureDrawingGivesItsEntitySectionOnly) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(KV_TEST_DATA) + "/dxf/drawing.dxf", bytes));
    DxfFile dxf;
    EXPECT_EQ(dxf.SetFileName(std::string(KV_TEST_DATA) + "/dxf/drawing.dxf"), 1);
    DxfDoc doc;
    dxf.Import(doc.triangles, doc.lines, doc.texts);
    EXPECT_TRUE(host.boxes.empty());

    // The LINE has more than fifteen codes before its end point: it is read whole.
    ASSERT_EQ(doc.lines.GetCount(), 4u);
    ExpectAt(doc.lines[0].p0, 1.5, -2.25, 3);
    ExpectAt(doc.lines[0].p1, 4, 5, -6.125);
    EXPECT_TRUE(SameColor(doc.lines[0].color0, 1, 0, 0));
    EXPECT_TRUE(SameColor(doc.lines[0].color1, 1, 0, 0));
    // The closed outline of three vertices: three segments, the last back to the first.
    const double outline[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 0}};
    for (size_t i = 1; i < 4; ++i) {
        ExpectAt(doc.lines[i].p0, outline[i - 1][0], outline[i - 1][1], 0);
        ExpectAt(doc.lines[i].p1, outline[i][0], outline[i][1], 0);
        EXPECT_TRUE(SameColor(doc.lines[i].color0, 0, 1, 0)) << i;
    }

    // The quadrilateral (a, b, c, d) is (a, b, c) and (a, c, d); the face whose
    // fourth corner repeats its third is one triangle.
    ASSERT_EQ(doc.triangles.GetCount(), 3u);
    const CadTriangle& t0 = doc.triangles[0];
    const CadTriangle& t1 = doc.triangles[1];
    ExpectAt(t0.vertex0, 0, 0, 0), ExpectAt(t0.vertex1, 2, 0, 0), ExpectAt(t0.vertex2, 2, 2, 0);
    ExpectAt(t1.vertex0, 0, 0, 0), ExpectAt(t1.vertex1, 2, 2, 0), ExpectAt(t1.vertex2, 0, 2, 0);
    for (const CadTriangle* t : {&t0, &t1}) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(SameColor(t->Color(c), 0, 0, 1));
            ExpectAt(t->Normal(c), 0, 0, 1);
        }
        EXPECT_EQ(t->uv0.u, 0); EXPECT_EQ(t->uv0.v, 1);
        EXPECT_EQ(t->uv1.u, 1); EXPECT_EQ(t->uv1.v, 1);
        EXPECT_EQ(t->uv2.u, 1); EXPECT_EQ(t->uv2.v, 0);
        EXPECT_EQ(t->textureIndex, 0);
    }
    ExpectAt(doc.triangles[2].vertex2, 0, 1, 1);
    EXPECT_TRUE(SameColor(doc.triangles[2].color0, 0, 1, 0));

    ASSERT_EQ(doc.texts.GetCount(), 2u);
    const CadText& text = doc.texts[0];
    EXPECT_EQ(Ascii(text.text), "  Hello DXF  ");  // the blanks of the value stay
    ExpectAt(text.baseLine.p0, 3, 4, 0);          // the second alignment point comes later and wins
    EXPECT_EQ(text.justification, 8);
    EXPECT_EQ(text.height, 0.5);
    EXPECT_EQ(text.fontName, "stdtext");
    EXPECT_EQ(text.plane, 2);
    EXPECT_TRUE(SameColor(text.baseLine.color0, 1, 1, 0));
    EXPECT_GT(text.strokes.GetCount(), 0u);
    const CadText& mtext = doc.texts[1];
    EXPECT_EQ(Ascii(mtext.text), "First part line\\nnext");
    EXPECT_EQ(mtext.lineCount, 2);
    EXPECT_EQ(mtext.justification, 1);
    ExpectAt(mtext.baseLine.p0, 5, 6, 0);
    EXPECT_TRUE(SameColor(mtext.baseLine.color0, 0, 1, 1));
}

// Records that only look like the five kinds: a linetype, a block and a layer
// named like them, a text style "MTEXT", and a value "0" followed by a kind's name.
TEST_F(DxfImport, ValuesThatNameAKindStartNoEntity) {
    DxfDoc doc;
    doc.Import(Entities("0\nCIRCLE\n8\n0\n6\nLINE\n40\n1.0\n"
                        "0\nINSERT\n2\nTEXT\n8\nLWPOLYLINE\n10\n1\n20\n2\n"
                        "0\nDIMENSION\n3\nMTEXT\n1\n0\n1\n3DFACE\n"
                        "0\nHATCH\n2\nSOLID\n10\n0\n20\n0\n"));
    EXPECT_EQ(doc.lines.GetCount() + doc.triangles.GetCount() + doc.texts.GetCount(), 0u);
}

TEST_F(DxfImport, FacesAndOutlines) {
    struct Case {
        const char* name;
        std::string records;
        size_t triangles, lines;
    } cases[] = {
        {"fourth corner repeats the third", "0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n13\n1\n23\n1\n", 1, 0},
        {"fourth corner left out", "0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n", 1, 0},
        {"a z given for one corner only", "0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n32\n5\n", 0, 0},
        {"fourth corner given in part", "0\n3DFACE\n10\n0\n20\n0\n11\n0\n21\n0\n12\n1\n22\n1\n13\n1\n", 0, 0},
        {"four distinct corners", "0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n13\n0\n23\n1\n", 2, 0},
        {"closed outline", "0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n", 0, 3},
        {"open outline", "0\nLWPOLYLINE\n70\n0\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n", 0, 2},
        {"flag 128 only is open", "0\nLWPOLYLINE\n70\n128\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n", 0, 2},
        {"outline without vertices after a line", "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nLWPOLYLINE\n90\n0\n70\n1\n", 0, 1},
        {"outline of one open vertex", "0\nLWPOLYLINE\n10\n3\n20\n4\n", 0, 0},
        {"a 20 before the first 10 is passed over", "0\nLWPOLYLINE\n20\n9\n10\n0\n20\n0\n10\n1\n20\n0\n", 0, 1},
        {"a 10 without its 20 makes no vertex", "0\nLWPOLYLINE\n10\n0\n10\n1\n20\n1\n10\n2\n20\n2\n", 0, 1},
        {"a huge vertex count", "0\nLWPOLYLINE\n90\n2147483647\n10\n0\n20\n0\n10\n1\n20\n0\n", 0, 1},
    };
    for (const Case& c : cases) {
        DxfDoc doc;
        doc.Import(Entities(c.records));
        EXPECT_EQ(doc.triangles.GetCount(), c.triangles) << c.name;
        EXPECT_EQ(doc.lines.GetCount(), c.lines) << c.name;
    }

    DxfDoc left;
    left.Import(Entities(cases[1].records));
    ExpectAt(left.triangles[0].vertex2, 1, 1, 0);

    DxfDoc quad;
    quad.Import(Entities(cases[4].records));
    ExpectAt(quad.triangles[1].vertex0, 0, 0, 0);
    ExpectAt(quad.triangles[1].vertex1, 1, 1, 0);
    ExpectAt(quad.triangles[1].vertex2, 0, 1, 0);

    DxfDoc closed;
    closed.Import(Entities(cases[5].records));
    ExpectAt(closed.lines[2].p0, 1, 1, 0);
    ExpectAt(closed.lines[2].p1, 0, 0, 0);

    DxfDoc gap;  // the vertex that lacks its y gives no point: it would take one the file never gave
    gap.Import(Entities(cases[11].records));
    ASSERT_EQ(gap.lines.GetCount(), 1u);
    ExpectAt(gap.lines[0].p0, 1, 1, 0);
    ExpectAt(gap.lines[0].p1, 2, 2, 0);
    EXPECT_TRUE(SameColor(gap.lines[0].color0, 1, 1, 1));
}

TEST_F(DxfImport, TextCodes) {
    struct Case {
        const char* name;
        std::string records;
        int justification, mirrored;
        double angle;
    } cases[] = {
        {"defaults", "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nA\n", 7, 0, 0},
        {"72 = 1 is bottom centre", "0\nTEXT\n10\n0\n20\n0\n40\n1\n72\n1\n1\nA\n", 8, 0, 0},
        {"72 = 2 is bottom right", "0\nTEXT\n10\n0\n20\n0\n40\n1\n72\n2\n1\nA\n", 9, 0, 0},
        {"72 = 4 is the middle, centred", "0\nTEXT\n10\n0\n20\n0\n40\n1\n72\n4\n1\nA\n", 8, 0, 0},
        {"72 = 5 fits from the first point", "0\nTEXT\n10\n0\n20\n0\n40\n1\n72\n5\n1\nA\n", 7, 0, 0},
        {"72 = 9 is bottom left", "0\nTEXT\n10\n0\n20\n0\n40\n1\n72\n9\n1\nA\n", 7, 0, 0},
        {"negative 72 is bottom left", "0\nTEXT\n10\n0\n20\n0\n40\n1\n72\n-3\n1\nA\n", 7, 0, 0},
        {"71 = 2 mirrors", "0\nTEXT\n10\n0\n20\n0\n40\n1\n71\n2\n1\nA\n", 7, 1, 0},
        {"negative 71 does not", "0\nTEXT\n10\n0\n20\n0\n40\n1\n71\n-2\n1\nA\n", 7, 0, 0},
        {"angle in degrees", "0\nTEXT\n10\n0\n20\n0\n40\n1\n50\n90\n1\nA\n", 7, 0, 90},
        {"attachment 5", "0\nMTEXT\n10\n0\n20\n0\n40\n1\n71\n5\n1\nA\n", 5, 0, 0},
        {"attachment 0 is not taken", "0\nMTEXT\n10\n0\n20\n0\n40\n1\n71\n0\n1\nA\n", 7, 0, 0},
        {"attachment 12 is not taken", "0\nMTEXT\n10\n0\n20\n0\n40\n1\n71\n12\n1\nA\n", 7, 0, 0},
        {"attachment -4 is not taken", "0\nMTEXT\n10\n0\n20\n0\n40\n1\n71\n-4\n1\nA\n", 7, 0, 0},
    };
    for (const Case& c : cases) {
        DxfDoc doc;
        doc.Import(Entities(c.records));
        ASSERT_EQ(doc.texts.GetCount(), 1u) << c.name;
        EXPECT_EQ(doc.texts[0].justification, c.justification) << c.name;
        EXPECT_EQ(doc.texts[0].mirrored, c.mirrored) << c.name;
        EXPECT_EQ(doc.texts[0].angle, c.angle) << c.name;
        EXPECT_GT(doc.texts[0].strokes.GetCount(), 0u) << c.name;
    }

    // A text without code 50 after a rotated one is not rotated; an MTEXT
    // angle comes in degrees, as in a TEXT; the pieces 3 and 1 join in file order.
    DxfDoc doc;
    doc.Import(Entities("0\nTEXT\n10\n0\n20\n0\n40\n1\n50\n30\n1\nA\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nB\n"
                        "0\nMTEXT\n10\n0\n20\n0\n40\n1\n50\n90\n3\nab \n3\n cd\n1\n\\U+00E9\\Pz\n"));
    ASSERT_EQ(doc.texts.GetCount(), 3u);
    EXPECT_EQ(doc.texts[0].angle, 30);
    EXPECT_EQ(doc.texts[1].angle, 0);
    EXPECT_EQ(doc.texts[2].angle, 90);
    EXPECT_EQ(doc.texts[2].text, u"ab  cd\u00e9\\nz");
}

// An MTEXT is turned as other readers turn it: by the direction of its x
// axis (11, 21, 31) when it gives one, in either order with a rotation (50),
// else by the rotation in degrees; ezdxf turns the same records alike. Column
// heights, which come as 50 after the column codes, and the points of the
// embedded column object turn and move nothing.
TEST_F(DxfImport, MTextIsTurnedAsOtherReadersTurnIt) {
    const auto mtext = [](const std::string& codes) {
        return "0\nMTEXT\n5\n1A0\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nHH\n" +
               codes;
    };
    const struct {
        const char* what;
        std::string codes;
        double angle;
        bool asEzdxf;  // ezdxf turns this record alike
    } cases[] = {
        {"50 = 90", "50\n90\n", 90, true},
        {"50 = 180", "50\n180\n", 180, true},
        {"50 = 30", "50\n30\n", 30, true},
        {"direction (0, 1, 0)", "11\n0\n21\n1\n31\n0\n", 90, true},
        {"direction (-1, 0, 0)", "11\n-1\n21\n0\n31\n0\n", 180, true},
        {"50 = 30, then direction (0, 1, 0)", "50\n30\n11\n0\n21\n1\n31\n0\n", 90, true},
        {"direction (0, 1, 0), then 50 = 30", "11\n0\n21\n1\n31\n0\n50\n30\n", 90, true},
        {"direction (1, 1, 0)", "11\n1\n21\n1\n31\n0\n", 45, true},
        {"direction, then the embedded object",
         "11\n0\n21\n1\n31\n0\n101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n30\n0\n11\n3\n21\n4\n31\n0\n"
         "40\n10\n41\n0\n71\n2\n72\n3\n44\n10\n45\n1\n73\n0\n74\n0\n46\n7\n46\n8\n46\n9\n",
         90, true},
        // ezdxf takes the last column height for the rotation here.
        {"50 = 30, then column heights",
         "50\n30\n75\n2\n76\n3\n78\n0\n79\n0\n48\n5\n49\n1\n50\n3\n50\n10\n50\n20\n50\n35\n", 30, false},
        // ezdxf takes the embedded object's first point for the direction.
        {"50 = 30, then the embedded object",
         "50\n30\n101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n30\n0\n11\n3\n21\n4\n31\n0\n40\n10\n71\n2\n72\n3\n", 30,
         false},
        // ezdxf turns a direction without length to 0.
        {"a direction along z", "50\n30\n11\n0\n21\n0\n31\n1\n", 30, false},
        {"more than a turn", "50\n-420\n", -60, true},
    };
    std::string drawing = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const auto& c : cases) drawing += mtext(c.codes);
    drawing += mtext("50\n1e308\n") + "0\nTEXT\n10\n0\n20\n0\n40\n1\n50\n-1e308\n1\nHH\n0\nENDSEC\n0\nEOF\n";
    DxfDoc doc;
    const DxfReadReport report = ImportDxfText(drawing, doc.triangles, doc.lines, doc.texts);
    EXPECT_EQ(report.damagedPlaces, 0u);
    ASSERT_EQ(doc.texts.GetCount(), std::size(cases) + 2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CadText& t = doc.texts[i];
        EXPECT_EQ(t.angle, cases[i].angle) << cases[i].what;
        ExpectAt(t.baseLine.p0, 1, 2, 0);
        EXPECT_EQ(t.height, 1) << cases[i].what;
        EXPECT_EQ(t.justification, 7) << cases[i].what;
        // Drawn along that angle: the base line of its box runs that way.
        const double radians = cases[i].angle * 3.141592653589793 / 180;
        const Point3 along = Sub(t.bottomEdge.p1, t.bottomEdge.p0);
        EXPECT_NEAR(along.x / Length(along), std::cos(radians), 1e-12) << cases[i].what;
        EXPECT_NEAR(along.y / Length(along), std::sin(radians), 1e-12) << cases[i].what;
    }
    // A rotation too large for its radians to be finite draws a finite text,
    // in an MTEXT and a TEXT alike.
    for (size_t i = std::size(cases); i < doc.texts.GetCount(); ++i) {
        EXPECT_TRUE(IsFinite(doc.texts[i])) << i;
        EXPECT_GT(doc.texts[i].strokes.GetCount(), 0u) << i;
    }

    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    TempFolder dir;
    std::ofstream(dir.File("mtext.dxf"), std::ios::binary) << drawing;
    bool ok = false;
    const std::string out = RunPython(dir,
                                      "import ezdxf, sys\n"
                                      "for m in ezdxf.readfile(sys.argv[1]).modelspace().query('MTEXT'):\n"
                                      "    print('%.12f' % m.get_rotation())\n",
                                      dir.File("mtext.dxf"), &ok);
    ASSERT_TRUE(ok) << out;
    std::istringstream turned(out);
    for (const auto& c : cases) {
        double ezdxf = 0;
        ASSERT_TRUE(turned >> ezdxf) << c.what;
        if (c.asEzdxf) {
            EXPECT_NEAR(std::remainder(ezdxf - c.angle, 360), 0, 1e-9) << c.what;
        } else {
            EXPECT_GT(std::fabs(std::remainder(ezdxf - c.angle, 360)), 1e-3) << c.what << ": ezdxf " << ezdxf;
        }
    }
}

// A height so large that the layout would leave the doubles (the strokes of
// "HH" at 1e308, or of many lines at 3e307) makes no text: the record is said
// at its line, and the records around it are read. A height the layout keeps
// finite, however large, makes its text.
TEST_F(DxfImport, AHeightWhoseLayoutLeavesTheDoublesMakesNoText) {
    const struct {
        const char* what;
        const char* record;  // its name on line 6
        size_t texts;        // made of it
    } cases[] = {
        {"TEXT, 1e308", "TEXT\n10\n1\n20\n2\n40\n1e308\n1\nHH\n", 0},
        {"TEXT, -1e308", "TEXT\n10\n1\n20\n2\n40\n-1e308\n1\nHH\n", 0},
        {"MTEXT, 1e308", "MTEXT\n10\n1\n20\n2\n40\n1e308\n1\nHH\n", 0},
        {"MTEXT of many lines, 3e307", "MTEXT\n10\n1\n20\n2\n40\n3e307\n1\nH\\PH\\PH\\PH\\PH\\PH\\PH\\PH\\PH\\PH\\PH\\PH\\PH\\PH\n", 0},
        {"TEXT, 1e300", "TEXT\n10\n1\n20\n2\n40\n1e300\n1\nHH\n", 1},
        {"MTEXT of one line, 3e307", "MTEXT\n10\n1\n20\n2\n40\n3e307\n1\nH\n", 1},
        {"MTEXT, 1e300", "MTEXT\n10\n1\n20\n2\n40\n1e300\n1\nHH\n", 1},
    };
    for (const auto& c : cases) {
        const std::string drawing = std::string("0\nSECTION\n2\nENTITIES\n0\n") + c.record +
                                    "0\nTEXT\n40\n1\n10\n7\n20\n0\n1\nA\n0\nLINE\n10\n3\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n";
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(drawing, doc.triangles, doc.lines, doc.texts);
        ASSERT_EQ(doc.texts.GetCount(), c.texts + 1) << c.what;
        for (size_t i = 0; i < doc.texts.GetCount(); ++i) EXPECT_TRUE(IsFinite(doc.texts[i])) << c.what;
        EXPECT_EQ(doc.texts[c.texts].baseLine.p0.x, 7) << c.what;
        ASSERT_EQ(doc.lines.GetCount(), 1u) << c.what;
        EXPECT_EQ(doc.lines[0].p0.x, 3) << c.what;
        EXPECT_EQ(report.damagedPlaces, c.texts == 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(report.damagedLine, c.texts == 0 ? 6u : 0u) << c.what;
    }
}

// The values a record leaves out that an entity may do without (a colour, a
// rotation) get their defaults, never what the entity before held; an entity
// without a point, height or string it needs, or with a value that does not
// read whole or is not finite, is left out and said, never made from values
// the file does not hold.
TEST_F(DxfImport, LeftOutValuesTakeDefaultsAndMissingOnesLeaveTheEntityOut) {
    DxfDoc doc;
    const DxfReadReport report = ImportDxfText(
        Entities("0\nTEXT\n10\n7\n20\n8\n30\n9\n40\n3\n50\n30\n62\n1\n1\nA\n"
                 "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nB\n"
                 "0\nMTEXT\n10\n0\n20\n0\n40\n1\n1\nC\n"
                 "0\nLINE\n10\n0\n20\n0\n11\n2.5\n21\n3\n"
                 "0\nLINE\n62\n1\n"
                 "0\nTEXT\n10\n0\n20\n0\n1\nno height\n"
                 "0\nMTEXT\n10\n0\n20\n0\n40\n1\n"
                 "0\nLINE\n10\nnot a number\n20\n1e999\n30\nnan\n11\n 2.5 \n21\n+3\n31\n0x10\n"),
        doc.triangles, doc.lines, doc.texts);
    ASSERT_EQ(doc.texts.GetCount(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        ExpectAt(doc.texts[i].baseLine.p0, 0, 0, 0);
        EXPECT_EQ(doc.texts[i].angle, 0) << i;
        EXPECT_TRUE(SameColor(doc.texts[i].baseLine.color0, 1, 1, 1));
    }
    ASSERT_EQ(doc.lines.GetCount(), 1u);
    EXPECT_TRUE(SameColor(doc.lines[0].color0, 1, 1, 1));
    ExpectAt(doc.lines[0].p1, 2.5, 3, 0);
    EXPECT_EQ(report.places, (std::vector<size_t>{52, 56, 64, 74, 76, 78, 84}));
}

TEST_F(DxfImport, ColourNumbers) {
    const struct {
        const char* value;
        double r, g, b;
    } cases[] = {{"1", 1, 0, 0},          {"256", 1, 1, 1},       {"0", 1, 1, 1},
                 {"257", 1, 1, 1},        {"-1", 1, 1, 1},        {"99999999999", 0, 0, 0},
                 {"8", 0.5, 0.5, 0.5},    {"16", 0.5, 0, 0},      {"red", 0, 0, 0}};
    for (const auto& c : cases) {
        DxfDoc doc;
        doc.Import(Entities(std::string("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n62\n") + c.value +
                            "\n0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n62\n" + c.value +
                            "\n0\nTEXT\n10\n0\n20\n0\n40\n1\n62\n" + c.value + "\n1\nA\n"));
        // A number that does not read as one leaves the entity out.
        if (c.r == 0 && c.g == 0 && c.b == 0) {
            EXPECT_EQ(doc.lines.GetCount() + doc.triangles.GetCount() + doc.texts.GetCount(), 0u) << c.value;
            continue;
        }
        ASSERT_EQ(doc.lines.GetCount(), 1u);
        EXPECT_TRUE(SameColor(doc.lines[0].color0, c.r, c.g, c.b)) << c.value;
        EXPECT_TRUE(SameColor(doc.triangles[0].color2, c.r, c.g, c.b)) << c.value;
        EXPECT_TRUE(SameColor(doc.texts[0].baseLine.color0, c.r, c.g, c.b)) << c.value;
    }
}

// Where the entity section is, and where reading stops. A file without its
// EOF record ended early, wherever it stops; one that has it did not, even
// when the entity section ends before it.
TEST_F(DxfImport, SectionsAndTheEndOfTheFile) {
    const struct {
        const char* name;
        std::string text;
        size_t lines;
        bool early;
    } cases[] = {
        {"empty file", "", 0, true},
        {"no entity section, a line in a block",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n", 0, false},
        // Damage: the records show which section lost its opening.
        {"entities without a section", "0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nEOF\n", 1, false},
        {"reading stops at the end of the entity section",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nLINE\n10\n2\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n",
         1, true},
        {"and at EOF, whatever lines that form no pair follow it",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nEOF\n\n  \n0\n\nx\n0\n", 1, false},
        {"a file that ends inside an entity", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n4", 1, true},
        {"a code left without its value", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n4\n11\n", 1, true},
        {"a code line that is no number is passed over and the reading goes on",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\nENDSXC\n0\nLINE\n10\n2\n20\n0\n11\n0\n21\n0\n0\nLINE\n10\n3\n20\n0\n11\n0\n21\n0\n", 2, true},
        {"a code line that names a record starts it (its 0 was lost); entities after the end carry the section on",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\nENDSEC\n0\nLINE\n10\n2\n20\n0\n11\n0\n21\n0\n0\nLINE\n10\n3\n20\n0\n11\n0\n21\n0\n0\nEOF\n", 3, false},
        {"blanks around codes and names, CR LF and a byte-order mark",
         "\xEF\xBB\xBF  0\r\nSECTION\r\n  2\r\nENTITIES \r\n  0\r\n LINE\r\n 10\r\n4\r\n20\n0\n11\n0\n21\n0\n  0\r\nENDSEC\r\n", 1, true},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("sections.dxf");
        WriteFile(path, c.text);
        DxfFile dxf;
        dxf.SetFileName(path);
        DxfDoc doc;
        dxf.Import(doc.triangles, doc.lines, doc.texts);
        EXPECT_EQ(doc.lines.GetCount(), c.lines) << c.name;
        EXPECT_EQ(dxf.Report().endedEarly, c.early) << c.name;
        EXPECT_TRUE(host.boxes.empty()) << c.name;
        std::remove(path.c_str());
    }
    DxfDoc cut;
    cut.Import(cases[6].text);
    ExpectAt(cut.lines[0].p0, 4, 0, 0);

    // An empty line read at the end is no value: the text keeps the one it had.
    DxfDoc text;
    text.Import("0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nkept\n1\n");
    ASSERT_EQ(text.texts.GetCount(), 1u);
    EXPECT_EQ(Ascii(text.texts[0].text), "kept");
    // A value line that is present but empty is a value; given twice, the
    // text cannot tell which the file meant, and is left out.
    DxfDoc empty;
    empty.Import("0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n\n");
    ASSERT_EQ(empty.texts.GetCount(), 1u);
    EXPECT_EQ(Ascii(empty.texts[0].text), "");
    DxfDoc twice;
    twice.Import("0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nkept\n1\n\n");
    EXPECT_EQ(twice.texts.GetCount(), 0u);
}

TEST_F(DxfImport, EncodingsAndUnreadableFiles) {
    const std::string path = TempPath("latin1.dxf");
    WriteFile(path, Entities("0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nCaf\xE9\n"));
    DxfFile dxf;
    dxf.SetFileName(path);
    DxfDoc doc;
    dxf.Import(doc.triangles, doc.lines, doc.texts);
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(doc.texts[0].text, u"Caf\u00e9");
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Information: Open with other format(ISO8859_1)...OK"});

    host.boxes.clear();
    WriteFile(path, Entities("0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nCaf\xC3\xA9\n"));
    DxfDoc utf8;
    dxf.Import(utf8.triangles, utf8.lines, utf8.texts);
    EXPECT_EQ(utf8.texts[0].text, u"Caf\u00e9");
    EXPECT_TRUE(host.boxes.empty());
    std::remove(path.c_str());

    DxfDoc missing;
    dxf.SetFileName(TempPath("no-such-file.dxf"));
    dxf.Import(missing.triangles, missing.lines, missing.texts);
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Fatal error: Open failed"});
    EXPECT_EQ(missing.lines.GetCount() + missing.triangles.GetCount() + missing.texts.GetCount(), 0u);
}

// Arrays that already hold entities (an earlier import in the same group) are
// appended to, and an outline's closing works on its own segments only.
TEST_F(DxfImport, AppendsAfterWhatTheArraysHold) {
    DxfDoc doc;
    doc.lines.AddNew().SetP0(9, 9, 9);
    doc.Import(Entities("0\nLWPOLYLINE\n10\n0\n20\n0\n10\n1\n20\n0\n"));
    ASSERT_EQ(doc.lines.GetCount(), 2u);
    ExpectAt(doc.lines[0].p0, 9, 9, 9);
    ExpectAt(doc.lines[1].p1, 1, 0, 0);
}

// Damage is passed over pair by pair: the reading goes on from the next line
// that starts a record, and the first damaged line is noted with the number
// of places.
TEST_F(DxfImport, DamageIsPassedOverAndNoted) {
    const std::string line = "0\nLINE\n10\n1.5\n20\n2\n11\n3\n21\n4\n";  // 10 lines
    const std::string after = "0\nLINE\n10\n7\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n";
    const std::string start = "0\nSECTION\n2\nENTITIES\n";          // lines 1..4
    const struct {
        const char* name;
        std::string text;
        size_t lines, damagedLine, places;
    } cases[] = {
        {"whole", start + line + after, 2, 0, 0},
        // A record whose only pair was damaged holds no group code: no entity.
        {"a code out of range", start + "0\nLINE\n99999999999999999999\n1\n" + after, 1, 7, 1},
        {"a code that is no number", start + "0\nLINE\n1O\n1\n" + after, 1, 7, 1},
        {"a negative code", start + "0\nLINE\n-1\n1\n" + after, 1, 7, 1},
        // A line lost or added shifts the pairs after it: the entity is left
        // out, said where the shift shows.
        {"a line left out", start + "0\nLINE\n10\n20\n20\n0\n11\n0\n21\n0\n2\n" + after, 1, 17, 1},
        {"a line too many", start + "0\nLINE\n10\n10\n20\n0\n11\n0\n21\n0\n1.5\n20\n2\n" + after, 1, 15, 1},
        {"a record name lost", start + "0\n10\n1.5\n" + after, 1, 6, 1},
        {"a record that is a number", start + "0\n5\n10\n1.5\n" + after, 1, 6, 1},
        {"a value that does not read", start + "0\nLINE\n10\n1.x5\n20\n0\n11\n0\n21\n0\n" + after, 1, 8, 1},
        {"a colour that does not fit", start + "0\nLINE\n62\n99999999999\n10\n0\n20\n0\n11\n0\n21\n0\n" + after, 1, 8, 1},
        {"a section name garbled: its records show it", "0\nSECTION\n2\n#ENTITIES#\n" + line + after, 2, 4, 1},
        {"two places", start + "0\nLINE\n10\n1.x5\n0\nLINE\n1O\n1\n" + after, 1, 8, 2},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts);
        EXPECT_EQ(doc.lines.GetCount(), c.lines) << c.name;
        EXPECT_EQ(report.damagedLine, c.damagedLine) << c.name;
        EXPECT_EQ(report.damagedPlaces, c.places) << c.name;
        EXPECT_FALSE(report.endedEarly) << c.name;
        // The record after the damage is read whole.
        if (c.lines > 0 && doc.lines.GetCount() == c.lines) {
            EXPECT_EQ(doc.lines[c.lines - 1].p0.x, 7) << c.name;
        }
    }
}

// The lines that open the entity section ("0", "SECTION", "2", "ENTITIES"),
// each lost, doubled, garbled or split: the records after them show it is
// the entity section, every entity is read and the damage is noted. The name
// pair lost whole, or a name no section has, is damage too.
TEST_F(DxfImport, TheEntitySectionIsKnownByItsRecordsWhenItsNameIsDamaged) {
    const std::vector<std::string> head = {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC"};
    const std::vector<std::string> opening = {"0", "SECTION", "2", "ENTITIES"};
    const std::string records = "0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n0\nTEXT\n10\n3\n20\n0\n40\n1\n1\nT\n0\nCIRCLE\n40\n1\n"
                                "0\n3DFACE\n10\n0\n20\n0\n11\n0\n21\n1\n12\n1\n22\n1\n0\nLINE\n10\n7\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n";
    const auto join = [](const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    };
    struct Case {
        std::string what, text;
    };
    std::vector<Case> cases;
    const char* ops[] = {"lost", "doubled", "garbled", "split"};
    for (size_t at = 0; at < opening.size(); ++at) {
        for (int op = 0; op < 4; ++op) {
            std::vector<std::string> lines = opening;
            if (op == 0) lines.erase(lines.begin() + static_cast<long>(at));
            if (op == 1) lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
            if (op == 2) lines[at] = "#?garbled?#";
            if (op == 3) lines[at].insert(lines[at].size() / 2, "\r");
            cases.push_back({"'" + opening[at] + "' " + ops[op], join(head) + join(lines) + records});
        }
    }
    cases.push_back({"the name pair lost", join(head) + "0\nSECTION\n" + records});
    cases.push_back({"a name no section has", join(head) + "0\nSECTION\n2\nENTITIEZ\n" + records});
    cases.push_back({"the name in lower case", join(head) + "0\nSECTION\n2\nentities\n" + records});
    cases.push_back({"no header before it", "0\nSECTION\n2\n#?garbled?#\n" + records});
    for (const Case& c : cases) {
        DxfDoc doc;
        DxfImportReport kinds;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts, &kinds);
        ASSERT_EQ(doc.lines.GetCount(), 2u) << c.what;
        EXPECT_EQ(doc.lines[0].p1.x, 2) << c.what;
        EXPECT_EQ(doc.lines[1].p0.x, 7) << c.what;
        ASSERT_EQ(doc.texts.GetCount(), 1u) << c.what;
        EXPECT_EQ(Ascii(doc.texts[0].text), "T") << c.what;
        EXPECT_EQ(doc.triangles.GetCount(), 1u) << c.what;
        EXPECT_EQ(kinds.skippedKinds, std::vector<std::string>{"CIRCLE"}) << c.what;
        EXPECT_GE(report.damagedPlaces, 1u) << c.what;
        EXPECT_FALSE(report.endedEarly) << c.what;
    }

    // The first record of another section shows that it is not the entity
    // section, and only the first entity section is read.
    const std::string block = "0\nBLOCK\n2\nB\n0\nLINE\n10\n5\n20\n0\n11\n0\n21\n0\n0\nENDBLK\n0\nENDSEC\n";
    const struct {
        const char* what;
        std::string text;
        size_t lines;
    } others[] = {
        {"a damaged name over blocks", "0\nSECTION\n2\n#?garbled?#\n" + block + "0\nEOF\n", 0},
        {"a damaged name over header variables",
         "0\nSECTION\n2\n#?garbled?#\n9\n$ACADVER\n1\nAC1015\n0\nLINE\n0\nENDSEC\n0\nEOF\n", 0},
        {"a damaged name over tables", "0\nSECTION\n2\nTABL#S\n0\nTABLE\n2\nLAYER\n0\nLINE\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n", 0},
        {"a damaged name after the entity section",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nSECTION\n2\nOBJ#CTS\n0\nLINE\n10\n2\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n",
         1},
        {"blocks, then a damaged entity section",
         "0\nSECTION\n2\nBLOCKS\n" + block + "0\nSECTION\n2\n#?garbled?#\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n", 1},
    };
    for (const auto& c : others) {
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts);
        EXPECT_EQ(doc.lines.GetCount(), c.lines) << c.what;
        EXPECT_GE(report.damagedPlaces, 1u) << c.what;
    }

    // Through Insert the damage is said, after the file's path, with the line
    // where it was found.
    const std::string path = TempPath("section-name.dxf");
    WriteFile(path, "0\nSECTION\n2\nENTITI#S\n" + records);
    DxfDoc doc;
    const std::vector<std::string> status = doc.ImportFile(path);
    EXPECT_EQ(doc.lines.GetCount(), 2u);
    EXPECT_EQ(status, std::vector<std::string>{
                          path + ": The DXF file is damaged at line 4; what could not be read there was passed over"});
    std::remove(path.c_str());
}

// Each of the four lines that open the entity section deleted, doubled, or
// garbled into a word, a number or the name of an entity the reader knows:
// through Insert every entity arrives, none is made of the damage, and the
// history names the damaged line (a doubled line by its copy).
TEST_F(DxfImport, EveryGarbleOfTheEntitySectionOpeningIsSaidAndReadPast) {
    const std::string head = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";  // lines 1..10
    const std::vector<std::string> opening = {"0", "SECTION", "2", "ENTITIES"};                 // lines 11..14
    const std::string records = "0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n0\nTEXT\n10\n3\n20\n0\n40\n1\n1\nT\n0\nCIRCLE\n40\n1\n"
                                "0\n3DFACE\n10\n0\n20\n0\n11\n0\n21\n1\n12\n1\n22\n1\n0\nLINE\n10\n7\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* what;
        const char* line;  // what stands in the line's place; nullptr: deleted
        bool doubled;
    } garbles[] = {
        {"deleted", nullptr, false}, {"doubled", nullptr, true}, {"a letter", "x", false},
        {"a word", "12a", false},    {"a hex word", "0x", false}, {"a misspelling", "SECTON", false},
        {"a number", "12", false},   {"an entity name", "LINE", false},
    };
    const std::string path = TempPath("opening.dxf");
    for (size_t at = 0; at < opening.size(); ++at) {
        for (const auto& g : garbles) {
            const std::string what = "'" + opening[at] + "' " + g.what;
            std::string drawing = head;
            for (size_t i = 0; i < opening.size(); ++i) {
                if (i != at) drawing += opening[i] + "\n";
                else if (g.doubled) drawing += opening[i] + "\n" + opening[i] + "\n";
                else if (g.line != nullptr) drawing += std::string(g.line) + "\n";
            }
            WriteFile(path, drawing + records);
            DxfDoc doc;
            DxfImportReport kinds;
            const std::vector<std::string> status = doc.ImportFile(path, &kinds);
            ASSERT_EQ(doc.lines.GetCount(), 2u) << what;
            EXPECT_EQ(doc.lines[0].p1.x, 2) << what;
            EXPECT_EQ(doc.lines[1].p0.x, 7) << what;
            ASSERT_EQ(doc.texts.GetCount(), 1u) << what;
            EXPECT_EQ(Ascii(doc.texts[0].text), "T") << what;
            EXPECT_EQ(doc.triangles.GetCount(), 1u) << what;
            EXPECT_EQ(kinds.skippedKinds, std::vector<std::string>{"CIRCLE"}) << what;
            const size_t line = 11 + at + (g.doubled ? 1 : 0);
            ASSERT_FALSE(status.empty()) << what;
            const std::string said = path + ": The DXF file is damaged at line";
            EXPECT_TRUE(status[0].rfind(said + " " + std::to_string(line) + ";", 0) == 0 ||
                        status[0].rfind(said + "s " + std::to_string(line) + ", ", 0) == 0)
                << what << ": " << status[0];
            EXPECT_EQ(status.size(), 1u) << what;  // and nothing of an early end
        }
    }
    std::remove(path.c_str());

    // Outside any section only comments stand without damage; a record there
    // whose section opening was lost whole begins the section it belongs to.
    const struct {
        const char* what;
        std::string text;
        size_t lines, damaged;
    } outside[] = {
        {"comments", "999\nmade by hand\n" + Entities("0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n") + "999\nthe end\n", 1, 0},
        {"the opening lost whole", head + "0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nLINE\n10\n2\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n", 2, 12},
        {"the opening lost before tables",
         head + "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nX\n0\nENDTAB\n0\nENDSEC\n" + Entities("0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n"), 1, 12},
        {"a doubled end of a section", Entities("0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n"), 1, 18},
        {"a name pair alone", head + "2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n", 1, 11},
    };
    for (const auto& c : outside) {
        DxfDoc doc;
        const DxfReadReport report = ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts);
        EXPECT_EQ(doc.lines.GetCount(), c.lines) << c.what;
        EXPECT_EQ(report.damagedLine, c.damaged) << c.what;
        EXPECT_FALSE(report.endedEarly) << c.what;
    }
}

namespace {

// What a damaged drawing gave: the start of each line in order, the kinds
// passed over and the report; a drawing of lines only is expected.
struct LinesRead {
    std::vector<double> starts;
    DxfImportReport kinds;
    DxfReadReport report;
    size_t others = 0;  // triangles and texts
};

LinesRead ReadLines(const std::string& text) {
    DxfDoc doc;
    LinesRead r;
    r.report = ImportDxfText(text, doc.triangles, doc.lines, doc.texts, &r.kinds);
    for (size_t i = 0; i < doc.lines.GetCount(); ++i) r.starts.push_back(doc.lines[i].p0.x);
    r.others = doc.triangles.GetCount() + doc.texts.GetCount();
    return r;
}

// Lines 1..10: a header section.
const char* const kHeader = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";

}  // namespace

// The entity section's end damaged into the name of an entity, or into any
// other word, is a record that holds no group code of its own: no entity is
// made of it, it is said at its line and named as no kind passed over. A
// "SECTION" met inside the open section shows that the section lost its end,
// and is said at its line too.
TEST_F(DxfImport, ARecordOfNoGroupCodeIsNoEntityAndALostEndIsSaid) {
    const std::string open = std::string(kHeader) + "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n";  // lines 1..24
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n5\n20\n0\n11\n0\n21\n0\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n";
    const std::string eof = "0\nEOF\n";
    for (const char* word : {"LINE", "TEXT", "3DFACE", "MTEXT", "LWPOLYLINE", "CIRCLE", "ENDSCE", "SECTON"}) {
        for (const std::string* after : {&blocks, &eof}) {
            const std::string what = std::string(word) + (after == &blocks ? ", then blocks" : ", then EOF");
            const LinesRead r = ReadLines(open + "0\n" + word + "\n" + *after);  // the word on line 26
            EXPECT_EQ(r.starts, std::vector<double>{1}) << what;
            EXPECT_EQ(r.others, 0u) << what;
            EXPECT_TRUE(r.kinds.skippedKinds.empty()) << what;
            EXPECT_EQ(r.kinds.skippedEntities, 0) << what;
            EXPECT_EQ(r.report.damagedLine, 26u) << what;
            // Before the blocks, the "SECTION" on line 28 is said too.
            EXPECT_EQ(r.report.damagedPlaces, after == &blocks ? 2u : 1u) << what;
            EXPECT_FALSE(r.report.endedEarly) << what;
        }
    }
    // The end lost whole: the "SECTION" on line 26 is said, and the block's
    // line is not read.
    LinesRead lost = ReadLines(open + blocks);
    EXPECT_EQ(lost.starts, std::vector<double>{1});
    EXPECT_EQ(lost.report.damagedLine, 26u);
    EXPECT_EQ(lost.report.damagedPlaces, 1u);
    // A "SECTION" with no section's name after it is damage, and the open
    // section goes on.
    lost = ReadLines(open + "0\nSECTION\n0\nLINE\n10\n2\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(lost.starts, (std::vector<double>{1, 2}));
    EXPECT_EQ(lost.report.damagedLine, 26u);
    // The ends of a table, a block and a sequence of vertices may hold nothing.
    const LinesRead ends = ReadLines(
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nA\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n1\n0\nSEQEND\n0\nLINE\n10\n3\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(ends.starts, std::vector<double>{3});
    EXPECT_EQ(ends.report.damagedPlaces, 0u);
    EXPECT_EQ(ends.kinds.skippedKinds, std::vector<std::string>{"POLYLINE"});
}

// A code line damaged into "EOF" or "ENDSEC" with pairs after it, or the
// name of a record damaged into "EOF", ends nothing: it is said at its line
// and the reading goes on. Records of entities met just after the entity
// section's end carry the section on.
TEST_F(DxfImport, AnEndReadFromADamagedLineEndsNothing) {
    const std::vector<std::string> drawing = {
        "0", "SECTION", "2", "ENTITIES",                  // lines 11..14, after the header
        "0", "LINE", "10", "1", "20", "0", "11", "2", "21", "0",  // 15..24
        "0", "LINE", "10", "3", "20", "0", "11", "4", "21", "0",  // 25..34
        "0", "LINE", "10", "5", "20", "0", "11", "6", "21", "0",  // 35..44
        "0", "ENDSEC", "0", "EOF"};                                // 45..48
    const struct {
        size_t line;  // from 1, in the whole drawing
        const char* word;
        std::vector<double> starts;
        size_t said;
    } cases[] = {
        // A code line of a line damaged into an end: the line is cut short there.
        {21, "EOF", {3, 5}, 21},     {21, "ENDSEC", {3, 5}, 21}, {31, "EOF", {1, 5}, 31},
        {31, "ENDSEC", {1, 5}, 31},  {26, "EOF", {1, 5}, 26},    {25, "ENDSEC", {1, 5}, 25},
        {25, "EOF", {1, 5}, 25},     {45, "EOF", {1, 3, 5}, 45},
        // The name of the second line damaged into the end of the section:
        // its pairs stand outside any section, and are said there.
        {26, "ENDSEC", {1, 5}, 27},
    };
    for (const auto& c : cases) {
        std::string text = kHeader;
        for (size_t i = 0; i < drawing.size(); ++i) text += (i + 11 == c.line ? c.word : drawing[i]) + std::string("\n");
        const std::string what = "line " + std::to_string(c.line) + " as " + c.word;
        const LinesRead r = ReadLines(text);
        EXPECT_EQ(r.starts, c.starts) << what;
        EXPECT_EQ(r.report.damagedLine, c.said) << what;
        EXPECT_FALSE(r.report.endedEarly) << what;
    }
    // A line after the section's end, whose opening was lost, is read with it.
    std::string after = kHeader;
    for (size_t i = 0; i + 2 < drawing.size(); ++i) after += drawing[i] + "\n";
    const LinesRead r = ReadLines(after + "0\nLINE\n10\n7\n20\n0\n11\n0\n21\n0\n0\nEOF\n");  // the LINE on line 48
    EXPECT_EQ(r.starts, (std::vector<double>{1, 3, 5, 7}));
    EXPECT_EQ(r.report.damagedLine, 48u);
    EXPECT_EQ(r.report.damagedPlaces, 1u);
    EXPECT_FALSE(r.report.endedEarly);
}

// A record named like a section names that section, and a section told only
// by its records that held no entity leaves the entity section after it to be
// read; the kinds passed over in it count only when no entity section follows.
TEST_F(DxfImport, ASectionGuessedFromItsRecordsThatHeldNoEntityLeavesTheEntitiesToBeRead) {
    const std::string entities = Entities("0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n0\nCIRCLE\n40\n1\n");
    const std::string proxy = "0\nSECTION\n2\n#?garbled?#\n0\nACAD_PROXY_OBJECT\n90\n1\n0\nENDSEC\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<double> starts;
        std::vector<std::string> kinds;
        size_t said;
    } cases[] = {
        {"a header whose name line reads 0", "0\nSECTION\n0\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n" + entities,
         {1}, {"CIRCLE"}, 3},
        {"tables whose name line reads 0",
         "0\nSECTION\n0\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nA\n0\nENDTAB\n0\nENDSEC\n" + entities, {1}, {"CIRCLE"}, 3},
        {"blocks whose name line reads 0",
         "0\nSECTION\n0\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n5\n20\n0\n11\n0\n21\n0\n0\nENDBLK\n0\nENDSEC\n" + entities, {1}, {"CIRCLE"}, 3},
        {"a section's name standing alone outside", "0\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n5\n20\n0\n11\n0\n21\n0\n0\nENDBLK\n0\nENDSEC\n" + entities,
         {1}, {"CIRCLE"}, 2},
        {"objects of a kind not known, before the entities", proxy + entities, {1}, {"CIRCLE"}, 4},
        {"and with no entity section after them", proxy + "0\nEOF\n", {}, {"ACAD_PROXY_OBJECT"}, 4},
    };
    for (const auto& c : cases) {
        const LinesRead r = ReadLines(c.text);
        EXPECT_EQ(r.starts, c.starts) << c.what;
        EXPECT_EQ(r.kinds.skippedKinds, c.kinds) << c.what;
        EXPECT_EQ(r.report.damagedLine, c.said) << c.what;
        EXPECT_FALSE(r.report.endedEarly) << c.what;
    }
}

// A carriage return inside a line is dropped and noted; the pairs stay in
// step. Line ends are LF (a CR before it belongs to it), or CR in a file that
// has no LF at all.
TEST_F(DxfImport, StrayCarriageReturns) {
    DxfDoc doc;
    DxfReadReport report = ImportDxfText(
        "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n1\r0\r\n1.5\r\n20\n0\n11\n0\n21\n0\n"
        "0\r\nTEXT\r\n10\n0\n20\n0\n40\n1\n1\r\nab\rc\r\r\n"
        "0\r\nLINE\r\n10\r\n2\r\n20\n0\n11\n0\n21\n0\n0\r\nENDSEC\r\n0\r\nEOF\r\n",
        doc.triangles, doc.lines, doc.texts);
    ASSERT_EQ(doc.lines.GetCount(), 2u);
    EXPECT_EQ(doc.lines[0].p0.x, 1.5);
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(Ascii(doc.texts[0].text), "abc");
    EXPECT_EQ(report.damagedLine, 7u);
    EXPECT_EQ(report.damagedPlaces, 2u);

    // A mended line, then a line that is no code whose value is mended too,
    // longer: what tells the damage reads the lines from the file.
    DxfDoc twice;
    report = ImportDxfText("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA layer's long\rname\nxx\nA value much longer\rthan the layer's name\n"
                           "0\nLINE\n10\n2\n20\n0\n11\n0\n21\n0\n0\nENDSEC\n0\nEOF\n",
                           twice.triangles, twice.lines, twice.texts);
    ASSERT_EQ(twice.lines.GetCount(), 1u);
    EXPECT_EQ(twice.lines[0].p0.x, 2);
    EXPECT_EQ(report.damagedLine, 8u);

    DxfDoc mac;
    report = ImportDxfText("0\rSECTION\r2\rENTITIES\r0\rLINE\r10\r4\r20\r0\r11\r0\r21\r0\r0\rENDSEC\r0\rEOF\r", mac.triangles,
                           mac.lines, mac.texts);
    ASSERT_EQ(mac.lines.GetCount(), 1u);
    EXPECT_EQ(mac.lines[0].p0.x, 4);
    EXPECT_EQ(report.damagedPlaces, 0u);
    EXPECT_FALSE(report.endedEarly);
}

// What the reader met reaches the history as status lines, once each, each
// beginning with the file's path.
TEST_F(DxfImport, DamageAndAnEarlyEndAreTold) {
    const std::string path = TempPath("told.dxf");
    DxfFile dxf;
    std::vector<std::string> status;
    dxf.SetOwner([&status](const std::string& line) { status.push_back(line); });
    dxf.SetFileName(path);
    const struct {
        std::string text;
        std::vector<std::string> status;
    } cases[] = {
        {Entities("0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n"), {}},
        {"0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n0\n21\n0\n",
         {"The DXF file ends early, without its EOF record: it may have been cut short"}},
        {Entities("0\nLINE\nX\n1\n0\nLINE\n10\n1.x\n"),
         {"The DXF file is damaged at lines 7, 12; what could not be read there was passed over"}},
        {"0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.x\n",
         {"The DXF file is damaged at line 8; what could not be read there was passed over",
          "The DXF file ends early, without its EOF record: it may have been cut short"}},
        // Past the first eight places, how many more there are.
        {Entities("0\nLINE\n10\nx\n0\nLINE\n10\nx\n0\nLINE\n10\nx\n0\nLINE\n10\nx\n0\nLINE\n10\nx\n"
                  "0\nLINE\n10\nx\n0\nLINE\n10\nx\n0\nLINE\n10\nx\n0\nLINE\n10\nx\n0\nLINE\n10\nx\n"),
         {"The DXF file is damaged at lines 8, 12, 16, 20, 24, 28, 32, 36; what could not be read there was passed "
          "over (and at 2 more places)"}},
    };
    for (const auto& c : cases) {
        WriteFile(path, c.text);
        status.clear();
        DxfDoc doc;
        dxf.Import(doc.triangles, doc.lines, doc.texts);
        std::vector<std::string> expected;
        for (const std::string& line : c.status) expected.push_back(path + ": " + line);
        EXPECT_EQ(status, expected) << c.text;
        EXPECT_TRUE(host.boxes.empty());
    }
    std::remove(path.c_str());
}

// "\U+XXXX" names a character: it is decoded in TEXT and MTEXT alike, before
// an MTEXT is wrapped, so a wrap never cuts one apart. A pair of escapes names
// a character beyond U+FFFF; a lone half of a pair, a control character and an
// escaped backslash in an MTEXT stay as written.
TEST_F(DxfImport, UnicodeEscapesAreDecoded) {
    DxfDoc doc;
    doc.Import(Entities("0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n\\U+041F\\u+0438 \\U+00e9\\U+D83D\\U+DE00\\U+D83D\\U+0009\\U+12\n"
                        "0\nMTEXT\n10\n0\n20\n0\n40\n1\n1\n\\\\U+0041\\U+0416\\P\\U+0416\n"
                        "0\nMTEXT\n10\n0\n20\n0\n40\n1\n41\n2.5\n1\nab\\U+0416\\U+0416\\U+0416\n"));
    ASSERT_EQ(doc.texts.GetCount(), 3u);
    EXPECT_EQ(doc.texts[0].text, u"\u041f\\u+0438 \u00e9\U0001F600\\U+D83D\\U+0009\\U+12");
    EXPECT_EQ(doc.texts[1].text, u"\\\\U+0041\u0416\\n\u0416");
    // Wrapped at the reference width 2.5 with height 1: whole characters only.
    const std::u16string& wrapped = doc.texts[2].text;
    EXPECT_EQ(wrapped.find(u"\\U"), std::u16string::npos);
    std::u16string plain;
    for (size_t i = 0; i < wrapped.size(); ++i) {
        if (wrapped[i] == '\\' && i + 1 < wrapped.size() && wrapped[i + 1] == 'n') ++i;
        else plain += wrapped[i];
    }
    EXPECT_EQ(plain, u"ab\u0416\u0416\u0416");
    EXPECT_GT(doc.texts[2].lineCount, 1);
}

// A drawing that names the Windows-1252 code page and is not UTF-8 is read in
// that code page, without the box that a guess brings.
TEST_F(DxfImport, TheCodePageTheHeaderNames) {
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nansi_1252\n0\nENDSEC\n";
    const DxfDoc doc = InsertBytes("cp1252.dxf", header + Entities("0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nl\xEDnea \x80 \x93x\x94\n"));
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(doc.texts[0].text, u"l\u00ednea \u20ac \u201cx\u201d");
    EXPECT_TRUE(host.boxes.empty());

    std::string text;
    EXPECT_EQ(DecodeDxfBytes("9\n$DWGCODEPAGE\n3\nANSI_1251\n\xE9", text), DxfEncoding::kLatin1Guess);
    EXPECT_EQ(DecodeDxfBytes("9\n$DWGCODEPAGE\r\n  3\r\nANSI_1252 \r\n\x81", text), DxfEncoding::kDeclaredCodePage);
    EXPECT_EQ(text, "9\n$DWGCODEPAGE\r\n  3\r\nANSI_1252 \r\n\xC2\x81");
}

// A drawing older than AC1021 that names its code page is read in it, also
// when its bytes happen to form valid UTF-8 ("\xC3\xA9" is "Ã©" there); from
// AC1021 on, and in a drawing that names no release or no code page, valid
// UTF-8 is UTF-8. A byte-order mark says what the file is.
TEST_F(DxfImport, TheReleaseSaysWhetherTheCodePageHolds) {
    const auto header = [](const char* release, const char* codePage) {
        std::string h = "0\nSECTION\n2\nHEADER\n";
        if (*release) h += std::string("9\n$ACADVER\n1\n") + release + "\n";
        if (*codePage) h += std::string("9\n$DWGCODEPAGE\n3\n") + codePage + "\n";
        return h + "0\nENDSEC\n";
    };
    const struct {
        const char* what;
        std::string bytes;
        DxfEncoding encoding;
        const char* text;  // the decoded text after the header, UTF-8
    } cases[] = {
        {"AC1015 in Windows-1252", header("AC1015", "ANSI_1252") + "\xC3\xA9", DxfEncoding::kDeclaredCodePage,
         "\xC3\x83\xC2\xA9"},
        {"AC1018 in Windows-1252", header("AC1018", "ansi_1252") + "\xC3\xA9", DxfEncoding::kDeclaredCodePage,
         "\xC3\x83\xC2\xA9"},
        {"AC1009 in Windows-1252", header("AC1009", "ANSI_1252") + "\xE9", DxfEncoding::kDeclaredCodePage, "\xC3\xA9"},
        {"AC1021 is UTF-8", header("AC1021", "ANSI_1252") + "\xC3\xA9", DxfEncoding::kUtf8, "\xC3\xA9"},
        {"AC1032 is UTF-8", header("AC1032", "ANSI_1252") + "\xC3\xA9", DxfEncoding::kUtf8, "\xC3\xA9"},
        {"AC1021 that is not UTF-8", header("AC1021", "ANSI_1252") + "\xE9", DxfEncoding::kDeclaredCodePage,
         "\xC3\xA9"},
        {"no release", header("", "ANSI_1252") + "\xC3\xA9", DxfEncoding::kUtf8, "\xC3\xA9"},
        {"a release that reads as none", header("AC10x5", "ANSI_1252") + "\xC3\xA9", DxfEncoding::kUtf8, "\xC3\xA9"},
        {"no code page", header("AC1015", "") + "\xC3\xA9", DxfEncoding::kUtf8, "\xC3\xA9"},
        {"a code page this reader lacks", header("AC1015", "ANSI_1251") + "\xC3\xA9", DxfEncoding::kUtf8,
         "\xC3\xA9"},
        {"a byte-order mark", "\xEF\xBB\xBF" + header("AC1015", "ANSI_1252") + "\xC3\xA9", DxfEncoding::kUtf8,
         "\xC3\xA9"},
        {"a release named inside a longer line", "1\nnot $ACADVER\n1\nAC1015\n" + header("", "ANSI_1252") + "\xC3\xA9",
         DxfEncoding::kUtf8, "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(DecodeDxfBytes(c.bytes, text), c.encoding) << c.what;
        ASSERT_GE(text.size(), std::string(c.text).size()) << c.what;
        EXPECT_EQ(text.substr(text.size() - std::string(c.text).size()), c.text) << c.what;
    }

    // Through Insert: the text reads as it was written, without a box.
    const DxfDoc doc =
        InsertBytes("cp1252-utf8-look.dxf", header("AC1015", "ANSI_1252") + Entities("0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n\xC3\xA9t\xC3\xA9\n"));
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    EXPECT_EQ(doc.texts[0].text, u"\u00c3\u00a9t\u00c3\u00a9");
    EXPECT_TRUE(host.boxes.empty());
}

// TEXT records in a row that the export's comment announces as the lines of
// one text, alike but for their strings, each held 1.3 heights below the one
// before at the same point of its base line, are that text, as this program
// writes it; an empty one among them is an empty line. Records that differ in
// anything else, or that no comment announces, stay texts of their own.
TEST_F(DxfImport, TextRecordsJoinOnlyAsTheLinesOfOneText) {
    const auto text = [](const std::string& value, double x, double y, const std::string& more = "") {
        char point[96];
        std::snprintf(point, sizeof point, "10\n%.6f\n20\n%.6f\n30\n0.5\n", x, y);
        const std::string height = more.rfind("40\n", 0) == 0 ? "" : "40\n2.0\n";  // unless more gives one
        return "0\nTEXT\n" + std::string(point) + height + "1\n" + value + "\n" + more;
    };
    const auto mark = [](int lines) {
        return "999\nKelvaromesh: the next " + std::to_string(lines) + " TEXT records are the lines of one text\n";
    };
    const struct {
        const char* what;
        std::string records;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"three lines, the middle one empty", mark(3) + text("a", 1, 5) + text("", 1, 2.4) + text("b", 1, -0.2),
         {u"a\\n\\nb"}},
        {"an empty first and last line", mark(3) + text("", 1, 5) + text("x", 1, 2.4) + text("", 1, -0.2),
         {u"\\nx\\n"}},
        {"turned by 90 degrees", mark(2) + text("a", 1, 5, "50\n90\n") + text("b", 3.6, 5, "50\n90\n"), {u"a\\nb"}},
        {"right-aligned", mark(2) + text("a", 0, 0, "72\n2\n11\n4\n21\n5\n31\n0.5\n") +
                              text("b", 0, 0, "72\n2\n11\n4\n21\n2.4\n31\n0.5\n"),
         {u"a\\nb"}},
        {"no mark", text("a", 1, 5) + text("", 1, 2.4) + text("b", 1, -0.2), {u"a", u"", u"b"}},
        {"a mark of two before three", mark(2) + text("a", 1, 5) + text("b", 1, 2.4) + text("c", 1, -0.2),
         {u"a\\nb", u"c"}},
        {"a mark before each of two texts", mark(2) + text("a", 1, 5) + text("b", 1, 2.4) + mark(2) +
                                                text("c", 1, -0.2) + text("d", 1, -2.8),
         {u"a\\nb", u"c\\nd"}},
        {"a mark of one", mark(1) + text("a", 1, 5) + text("b", 1, 2.4), {u"a", u"b"}},
        {"another comment", "999\nKelvaromesh: the next 2 TEXT records\n" + text("a", 1, 5) + text("b", 1, 2.4),
         {u"a", u"b"}},
        {"a mark before another entity", mark(2) + "0\nLINE\n" + text("a", 1, 5) + text("b", 1, 2.4), {u"a", u"b"}},
        {"another pitch", mark(2) + text("a", 1, 5) + text("b", 1, 2.5), {u"a", u"b"}},
        {"along the line too", mark(2) + text("a", 1, 5) + text("b", 1.5, 2.4), {u"a", u"b"}},
        {"another height", mark(2) + text("a", 1, 5) + text("b", 1, 2.4, "40\n2.5\n"), {u"a", u"b"}},
        {"another angle", mark(2) + text("a", 1, 5) + text("b", 1, 2.4, "50\n0.5\n"), {u"a", u"b"}},
        {"another colour", mark(2) + text("a", 1, 5) + text("b", 1, 2.4, "62\n1\n"), {u"a", u"b"}},
        {"mirrored", mark(2) + text("a", 1, 5) + text("b", 1, 2.4, "71\n2\n"), {u"a", u"b"}},
        {"another column",
         mark(2) + text("a", 1, 5, "72\n1\n11\n1\n21\n5\n31\n0.5\n") +
             text("b", 1, 2.4, "72\n2\n11\n1\n21\n2.4\n31\n0.5\n"),
         {u"a", u"b"}},
        {"held at the top", mark(2) + text("a", 1, 5, "73\n3\n") + text("b", 1, 2.4, "73\n3\n"), {u"a", u"b"}},
        {"another plane", mark(2) + text("a", 1, 5) + text("b", 1, 2.4, "210\n1\n220\n0\n230\n0\n"), {u"a", u"b"}},
        {"an entity between", mark(2) + text("a", 1, 5) + "0\nCIRCLE\n40\n1\n" + text("b", 1, 2.4), {u"a", u"b"}},
        {"a line break of its own", mark(2) + text("a\\nz", 1, 5) + text("b", 1, 2.4), {u"a\\nz", u"b"}},
        // Low bytes of a backslash and "n" are no line break: the layout draws both.
        {"characters beyond Latin-1", mark(2) + text("a", 1, 5) + text("\u015C\u016E", 1, 2.4),
         {u"a\\n\u015C\u016E"}},
        {"height 0", mark(2) + text("a", 1, 5, "40\n0\n") + text("b", 1, 5, "40\n0\n"), {u"a", u"b"}},
    };
    for (const auto& c : cases) {
        DxfDoc doc;
        doc.Import(Entities(c.records));
        ASSERT_EQ(doc.texts.GetCount(), c.texts.size()) << c.what;
        for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(doc.texts[i].text, c.texts[i]) << c.what;
    }
    // The text is held where its last line is, and drawn where its records are.
    DxfDoc doc;
    doc.Import(Entities(cases[0].records));
    ExpectAt(doc.texts[0].baseLine.p0, 1, -0.2, 0.5);
    EXPECT_EQ(doc.texts[0].justification, 7);
    EXPECT_EQ(doc.texts[0].lineCount, 3);
    EXPECT_NEAR(doc.texts[0].topEdge.p0.y, 7, 1e-12);  // the first line's capitals reach 5 + 2
}

// Texts standing in the YZ and XZ planes come with their plane's extrusion
// direction and their point and angle in its own system.
TEST_F(DxfImport, TextsInTheOtherPlanes) {
    DxfDoc doc;
    doc.Import(Entities("0\nTEXT\n40\n1\n10\n2\n20\n3\n30\n4\n50\n30\n1\nA\n210\n1\n220\n0\n230\n0\n"
                        "0\nTEXT\n40\n1\n10\n2\n20\n3\n30\n4\n50\n30\n1\nB\n210\n0\n220\n-2\n230\n0\n"
                        "0\nTEXT\n40\n1\n10\n2\n20\n3\n30\n4\n1\nC\n210\n0\n220\n0\n230\n1\n"));
    ASSERT_EQ(doc.texts.GetCount(), 3u);
    EXPECT_EQ(doc.texts[0].plane, 0);
    ExpectAt(doc.texts[0].baseLine.p0, 4, 2, 3);  // x axis world Y, y axis world Z
    EXPECT_EQ(doc.texts[0].angle, 30);
    EXPECT_EQ(doc.texts[1].plane, 1);
    ExpectAt(doc.texts[1].baseLine.p0, 2, -4, 3);  // x axis world X, y axis world Z
    EXPECT_EQ(doc.texts[1].angle, 60);
    EXPECT_EQ(doc.texts[2].plane, 2);
    ExpectAt(doc.texts[2].baseLine.p0, 2, 3, 4);
}

// The kinds of entity the reader passes over, named once each in the order met:
// those of the entity section only, without the vertices and end markers that
// belong to the entity before them, and no more names than the report keeps.
TEST_F(DxfImport, TheReportNamesTheKindsPassedOver) {
    const auto entities = [](const std::string& records) {
        return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n0\nCIRCLE\n40\n1\n0\nENDBLK\n0\nENDSEC\n"
               "0\nSECTION\n2\nENTITIES\n" + records + "0\nENDSEC\n0\nEOF\n";
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> kinds;
        long long skipped;
        bool more;
    };
    std::string many;
    for (int i = 0; i < 14; ++i) many += "0\nKIND" + std::to_string(i) + "\n8\n0\n";
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("KIND" + std::to_string(i));
    const Case cases[] = {
        {"nothing passed over", entities("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"), {}, 0, false},
        {"curves twice", entities("0\nARC\n40\n1\n0\nCIRCLE\n40\n1\n0\nARC\n40\n2\n"), {"ARC", "CIRCLE"}, 3, false},
        {"a polyline with its vertices", entities("0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n0\n0\nVERTEX\n10\n1\n0\nSEQEND\n"),
         {"POLYLINE"}, 1, false},
        {"a block reference with attributes", entities("0\nINSERT\n2\nB\n0\nATTRIB\n1\nx\n0\nSEQEND\n0\nLINE\n"),
         {"INSERT"}, 1, false},
        {"more kinds than are named", entities(many), twelve, 14, true},
        {"no entity section", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", {}, 0, false},
    };
    for (const Case& c : cases) {
        DxfDoc doc;
        DxfImportReport report;
        ImportDxfText(c.text, doc.triangles, doc.lines, doc.texts, &report);
        EXPECT_EQ(report.skippedKinds, c.kinds) << c.what;
        EXPECT_EQ(report.skippedEntities, c.skipped) << c.what;
        EXPECT_EQ(report.moreKinds, c.more) << c.what;
    }
    // A file read from disk says it was read; one that is not there, that it was not.
    const std::string path = TempPath("report.dxf");
    WriteFile(path, entities("0\nSPLINE\n70\n8\n"));
    DxfFile dxf;
    dxf.SetFileName(path);
    DxfDoc doc;
    DxfImportReport report;
    dxf.Import(doc.triangles, doc.lines, doc.texts, &report);
    EXPECT_TRUE(report.read);
    EXPECT_EQ(report.skippedKinds, std::vector<std::string>{"SPLINE"});
    std::remove(path.c_str());
    DxfImportReport missing;
    dxf.Import(doc.triangles, doc.lines, doc.texts, &missing);
    EXPECT_FALSE(missing.read);
    EXPECT_EQ(host.boxes.size(), 1u);
}
