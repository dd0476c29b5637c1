// The OBJ reader: the fixture scene (face forms, relative indices, fans, blanks,
// groups and materials in a subfolder), the rules of face runs, faces that are
// left out, line ends and encodings, material libraries, and reading a file in
// blocks giving the same result as reading it whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <unistd.h>

#include "formats/native_sink.h"
#include "formats/obj/obj_file.h"
#include "formats/safe_file.h"
#include "model/host.h"
#include "../../model/test_support.h"

namespace {

struct BoxRecorder : ModelHost {
    std::vector<std::string> boxes;
    void ShowMessage(const std::string& message, const std::string& caption, int style) override {
        boxes.push_back(message + "|" + caption + "|" + std::to_string(style));
    }
};

// One import into its own preview groups and texture list.
struct Imported {
    CadGroupArray groups;
    TexturePaths textures;
    std::vector<std::string> status;
    ObjFile obj;
    bool ok = false;

    Imported() {
        obj.SetOwner([this](const std::string& line) { status.push_back(line); });
    }
    explicit Imported(const std::string& bytes, std::map<std::string, std::string> libraries = {}) : Imported() {
        obj.directory = "/m";
        obj.SetLibrarySource([libraries](const std::string& path, std::string& out) {
            const auto found = libraries.find(path);
            if (found == libraries.end()) return false;
            out = found->second;
            return true;
        });
        ok = obj.ImportBytes(bytes, groups, textures);
    }
    size_t Triangles() const {
        size_t n = 0;
        for (size_t g = 0; g < groups.GetCount(); ++g) n += groups[g].triangles.GetCount();
        return n;
    }
    const CadTriangle& Tri(size_t g, size_t i) const { return groups[g].triangles[i]; }
};

const std::string kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 1 0 0\n";

TEST(ObjRead, FixtureSceneGivesItsGroupsTexturesAndCorners) {
    const std::string folder = std::string(KV_TEST_DATA) + "/obj/scene";
    Imported r;
    r.groups.AGroup.AddNew().SetId(300);  // an earlier import still waiting
    EXPECT_EQ(r.obj.Import(folder + "/model.obj", r.groups, r.textures), 1);
    EXPECT_EQ(r.obj.directory, folder);
    EXPECT_EQ(r.textures, (TexturePaths{folder + "/tex/wood.png", folder + "/stone.png"}));
    EXPECT_EQ(r.status, std::vector<std::string>{folder + "/model.obj: 9 triangles loaded"});
    ASSERT_EQ(r.groups.GetCount(), 4u);
    const int ids[] = {300, 301, 302, 303};
    const size_t counts[] = {0, 4, 3, 2};
    const int textures[] = {0, 1, 2, 0};
    for (size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(r.groups[g].id, ids[g]);
        ASSERT_EQ(r.groups[g].triangles.GetCount(), counts[g]) << g;
        for (size_t i = 0; i < counts[g]; ++i) {
            const CadTriangle& t = r.Tri(g, i);
            EXPECT_EQ(t.textureIndex, textures[g]);
            for (int k = 0; k < 3; ++k) ExpectPoint(t.Color(k), 1, 1, 1);
        }
    }
    // "f 1 2 3": the face normal, texture coordinate 0; the double space and
    // the tabs of the position lines are separators.
    const CadTriangle& plain = r.Tri(1, 0);
    ExpectPoint(plain.vertex1, 1, 0, 0);
    ExpectPoint(plain.vertex2, 1, 1, 0);
    ExpectPoint(plain.normal1, 0, 0, 1);
    ExpectUv(plain.uv2, 0, 0);
    ExpectUv(r.Tri(1, 1).uv2, 1, 1);         // f v/vt
    ExpectPoint(r.Tri(1, 2).normal0, 0, 0, 1);  // f v//vn, after one "s" line in the run
    ExpectUv(r.Tri(1, 2).uv1, 0, 0);
    ExpectUv(r.Tri(1, 3).uv1, 1, 0);         // f v/vt/vn
    // The relative pentagon fans from its first corner: (1,2,3) (1,3,4) (1,4,5),
    // its last corner taking absolute texture coordinate 1.
    ExpectPoint(r.Tri(2, 2).vertex0, 0, 0, 0);
    ExpectPoint(r.Tri(2, 2).vertex1, 0, 1, 0);
    ExpectPoint(r.Tri(2, 2).vertex2, 2, 0.5, 0);
    ExpectUv(r.Tri(2, 2).uv1, 0, 1);
    ExpectUv(r.Tri(2, 2).uv2, 0, 0);
    ExpectPoint(r.Tri(2, 1).normal2, 0, 0, 1);
    // The quad's second triangle is (1, 3, 4); its last corner was written
    // with double spaces.
    ExpectPoint(r.Tri(3, 1).vertex1, 1, 1, 0);
    ExpectPoint(r.Tri(3, 1).vertex2, 0, 1, 0);
    for (size_t g = 1; g < 4; ++g) ExpectPoint(r.groups[g].basePoint, 0, 0, 0);
}

TEST(ObjRead, RunsEndAtAnyLineButOneSmoothingLine) {
    const struct {
        std::string between;
        size_t groups;
    } cases[] = {
        {"", 1},
        {"s 1\n", 1},
        {"s 1\ns off\n", 2},
        {"g other\n", 2},
        {"\n", 2},
        {"# note\n", 2},
        {"v 5 5 5\n", 2},
        {"usemtl x\n", 2},
        {"f \t \n", 1},  // a face without corners: skipped, but a face line
        {"v  \n", 2},
    };
    for (const auto& c : cases) {
        Imported r(kSquare + "f 1 2 3\n" + c.between + "f 1 3 4\n");
        EXPECT_EQ(r.groups.GetCount(), c.groups) << c.between;
        EXPECT_EQ(r.Triangles(), 2u) << c.between;
    }
}

// Faces that name no value, or too few corners (none at all for a bare "f"),
// are left out and counted; the import goes on with the next line.
TEST(ObjRead, BadFacesAreSkippedAndCounted) {
    const char* bad[] = {
        "f 0 1 2",      "f 1 2 5",        "f -0 1 2",          "f -5 1 2",          "f 1 2",
        "f /1 2 3",     "f 1/4 2 3",      "f 1/1/ 2/2/ 3/3/",  "f 1/1/3 2/2/1 3/3/1", "f 1/-4 2 3",
        "f",            "f \t",           "f 99999999999 1 2", "f 1 2 -99999999999",
    };
    for (const char* face : bad) {
        Imported r(kSquare + face + "\nf 1 2 3\n");
        EXPECT_EQ(r.Triangles(), 1u) << face;
        EXPECT_EQ(r.obj.Counts().skippedFaces, 1) << face;
        EXPECT_EQ(r.status.back(), "1 triangles loaded, 1 face skipped") << face;
    }
    Imported alone("v 0 0 0\nf\n");
    EXPECT_EQ(alone.groups.GetCount(), 0u);
    EXPECT_EQ(alone.status, std::vector<std::string>{"0 triangles loaded, 1 face skipped"});
    Imported before("f -1 -1 -1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n");
    EXPECT_EQ(before.Triangles(), 1u);
    EXPECT_EQ(before.obj.Counts().skippedFaces, 1);
}

TEST(ObjRead, NormalsOfFansAndMixedCorners) {
    // The fourth corner without a normal: the second triangle gets its face
    // normal at all three corners, the copied ones included.
    Imported quad(kSquare + "f 1//2 2//2 3//2 4\n");
    ASSERT_EQ(quad.Triangles(), 2u);
    ExpectPoint(quad.Tri(0, 0).normal2, 1, 0, 0);
    ExpectPoint(quad.Tri(0, 1).normal0, 0, 0, 1);
    // The third corner without one: the first triangle takes its face normal and
    // the second copies it for its first two corners.
    Imported third(kSquare + "f 3//2 4//2 1 2//2\n");
    ASSERT_EQ(third.Triangles(), 2u);
    ExpectPoint(third.Tri(0, 1).normal0, 0, 0, 1);
    ExpectPoint(third.Tri(0, 1).normal1, 0, 0, 1);
    ExpectPoint(third.Tri(0, 1).normal2, 1, 0, 0);
    // Corners that name no normal in a face whose last corner names one: the
    // triangle is made, those corners take its face normal, the others keep
    // theirs (also through a fan's second triangle).
    const struct {
        const char* face;
        bool given[3];
    } partial[] = {{"f 1 2 3//2", {false, false, true}},
                   {"f 1//2 2/2 3/3/2", {true, false, true}},
                   {"f 1 2//2 3//2 4//1", {false, true, true}}};
    for (const auto& c : partial) {
        Imported r(kSquare + c.face + "\n");
        ASSERT_GE(r.Triangles(), 1u) << c.face;
        EXPECT_EQ(r.obj.Counts().skippedFaces, 0) << c.face;
        const CadTriangle& t = r.Tri(0, 0);
        for (int k = 0; k < 3; ++k) {
            if (c.given[k]) ExpectPoint(t.Normal(k), 1, 0, 0);
            else ExpectPoint(t.Normal(k), 0, 0, 1);
        }
    }
    Imported fan(kSquare + "f 1 2//2 3//2 4//1\n");
    ASSERT_EQ(fan.Triangles(), 2u);
    ExpectPoint(fan.Tri(0, 1).normal0, 0, 0, 1);  // corner 1 as the first triangle ended
    ExpectPoint(fan.Tri(0, 1).normal1, 1, 0, 0);
    ExpectPoint(fan.Tri(0, 1).normal2, 0, 0, 1);
    // Each index is relative or absolute by its own sign; values may come in
    // any order of kinds.
    Imported mixed("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 1 0\nvt 0.5 0.25\nf -1/1/1 2/-1/-1 1/1/1\n");
    ASSERT_EQ(mixed.Triangles(), 1u);
    // An index with bytes after its digits, or a fourth index field, is
    // damage: the face is left out, never made from the digits before them.
    Imported junk("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 1 0\nvt 0 0\nf 1x//1 2/1/1 3/+1/1\nf 1 2/1/1/5 3\n");
    EXPECT_EQ(junk.Triangles(), 0u);
    EXPECT_EQ(junk.obj.Counts().skippedFaces, 2);
    EXPECT_EQ(junk.obj.Counts().damagedAt, (std::vector<size_t>{6, 7}));
    ExpectPoint(mixed.Tri(0, 0).vertex0, 0, 1, 0);
    ExpectUv(mixed.Tri(0, 0).uv1, 0.5, 0.25);
    ExpectPoint(mixed.Tri(0, 0).normal2, 0, 1, 0);
}

// Numbers are read whole in the C locale, in every form the C library
// reads (a sign, an exponent, hex, an underflow to 0); a position's fields
// past its three (a colour, a weight) are numbers too, up to a comment.
TEST(ObjRead, NumbersReadWholeInTheCLocale) {
    Imported r("v 1.5e1 -2 +3\nv .5\t\t-0.25   7 1 0.5 0.25 # a colour\nv 1e-999 0x10 0\nf 1 2 3\n");
    ASSERT_EQ(r.Triangles(), 1u);
    ExpectPoint(r.Tri(0, 0).vertex0, 15, -2, 3);
    ExpectPoint(r.Tri(0, 0).vertex1, 0.5, -0.25, 7);
    EXPECT_EQ(r.Tri(0, 0).vertex2.x, 0);
    EXPECT_EQ(r.Tri(0, 0).vertex2.y, 16);
    EXPECT_EQ(r.Tri(0, 0).vertex2.z, 0);
    EXPECT_EQ(r.obj.Counts().damagedLines, 0);
    EXPECT_EQ(r.status, std::vector<std::string>{"1 triangles loaded"});
}

// A number or an index with a foreign byte in it is damage, never read by
// its leading part. A damaged face line is left out and counted; a damaged
// value keeps its number, so the indices after it name what the file means,
// and every face that uses it is left out and counted. A line break damaged
// into another byte joins two lines: the first is damage, the second read
// on its own. Each damaged line is said.
TEST(ObjRead, ANumberThatDoesNotReadWholeIsDamageSaidAtItsLine) {
    const std::string values = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";  // lines 1..4
    const struct {
        const char* what;
        std::string text;
        std::vector<std::vector<int>> faces;  // the faces made, by their positions (1-based)
        long skipped;
        std::vector<size_t> said;
    } cases[] = {
        {"a value", "v 0 0 0\nv 1 1.5x7 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 1 3 4\n", {{1, 3, 4}}, 1, {2}},
        {"an index", values + "f 1 2x4 3\nf 1 3 4\n", {{1, 3, 4}}, 1, {5}},
        {"a texture coordinate", values + "vt 0 0\nvt 0.5y 1\nvt 1 1\nf 1/1 2/2 3/3\nf 1/1 3/3 4/3\n",
         {{1, 3, 4}}, 1, {6}},
        {"a normal", values + "vn 0 0 1\nvn 0 -0 1e\nf 1//1 2//1 3//2\nf 1//1 3//1 4//1\n", {{1, 3, 4}}, 1, {6}},
        {"a line break between two faces", values + "f 1 2 3Xf 1 3 4\n", {{1, 3, 4}}, 1, {5}},
        {"a line break made a digit", values + "f 1 2 37f 1 3 4\n", {{1, 3, 4}}, 1, {5}},
        {"a line break made a blank", values + "f 1 2 3 f 1 3 4\n", {{1, 3, 4}}, 1, {5}},
        {"a line break between two values",
         "v 0 0 0\nv 1 0 0Xv 0 1 0\nv 1 1 0\nf 1 3 4\nf 1 2 3\n", {{1, 3, 4}}, 1, {2}},
        {"a line break between a value and a face", values + "v 2 2 0Wf 1 3 4\nf 1 2 5\n", {{1, 3, 4}}, 1, {5}},
        {"several lines", values + "f 1 2 3q\nf 1 3 4\nf 1! 3 4\nf 2 3 4-\n", {{1, 3, 4}}, 3, {5, 7, 8}},
    };
    for (const auto& c : cases) {
        Imported r(c.text);
        std::vector<std::vector<int>> made;
        const std::vector<Point3> at = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        for (size_t g = 0; g < r.groups.GetCount(); ++g)
            for (size_t i = 0; i < r.groups[g].triangles.GetCount(); ++i) {
                std::vector<int> face;
                for (int k = 0; k < 3; ++k)
                    for (size_t p = 0; p < at.size(); ++p)
                        if (r.Tri(g, i).Vertex(k).x == at[p].x && r.Tri(g, i).Vertex(k).y == at[p].y)
                            face.push_back(static_cast<int>(p) + 1);
                made.push_back(face);
            }
        EXPECT_EQ(made, c.faces) << c.what;
        EXPECT_EQ(r.obj.Counts().skippedFaces, c.skipped) << c.what;
        EXPECT_EQ(r.obj.Counts().damagedAt, c.said) << c.what;
        ASSERT_EQ(r.status.size(), 2u) << c.what;
        EXPECT_EQ(r.status.back(), std::to_string(made.size()) + " triangles loaded, " + std::to_string(c.skipped) +
                                       (c.skipped == 1 ? " face skipped" : " faces skipped"))
            << c.what;
    }
    Imported one(values + "f 1 2 3x\n");
    EXPECT_EQ(one.status.front(), "The OBJ file is damaged at line 5: a number or index there does not read whole, "
                                  "and no face was made from it");
    Imported many(values + "f 1 2 3x\nf 1 2 3x\nf 1 2 3x\n");
    EXPECT_EQ(many.status.front(), "The OBJ file is damaged at lines 5, 6, 7: numbers or indices there do not read "
                                   "whole, and no face was made from them");
    std::string lots = values;
    for (int i = 0; i < 10; ++i) lots += "f 1 2 3x\n";
    Imported more(lots);
    EXPECT_EQ(more.status.front(), "The OBJ file is damaged at lines 5, 6, 7, 8, 9, 10, 11, 12: numbers or indices "
                                   "there do not read whole, and no face was made from them (and at 2 more places)");
}

// A value that is not finite ("1e999", "nan", "inf") is damaged: every face
// that names it, as a position, a texture coordinate or a normal, is left out
// and counted, and the values after it keep their numbers.
TEST(ObjRead, FacesNamingValuesThatAreNotFiniteAreSkippedAndCounted) {
    Imported r("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1e999 0 0\nv nan 0 0\nv 0 -1e999 0\n"
               "vt 0 0\nvt nan 1\nvn 0 0 1\nvn 0 inf 0\n"
               "f 1 2 4\nf 1 5 2\nf 6 1 2\nf 1/2 2/1 3/1\nf 1//2 2//1 3//1\nf 1 2 3 4\n"
               "f 1 2 3\nf -6 -5 -4\nf 1/1/1 2/1/1 3/1/1\n");
    EXPECT_EQ(r.Triangles(), 3u);
    EXPECT_EQ(r.obj.Counts().skippedFaces, 6);
    EXPECT_EQ(r.status.back(), "3 triangles loaded, 6 faces skipped");
    for (size_t g = 0; g < r.groups.GetCount(); ++g)
        for (size_t i = 0; i < r.groups[g].triangles.GetCount(); ++i) {
            const CadTriangle& t = r.groups[g].triangles[i];
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(std::isfinite(t.Vertex(k).x) && std::isfinite(t.Vertex(k).y) && std::isfinite(t.Vertex(k).z));
                EXPECT_TRUE(std::isfinite(t.Normal(k).y) && std::isfinite(t.UvAt(k).u));
            }
        }
}

// Plain fields are read eight bytes at a time; whatever that reading leaves
// (more digits, an exponent, a sign, what ends the field) must come out as
// reading byte by byte gives it: the C library's number when it reads the
// whole field, else damage, whose face is left out.
TEST(ObjRead, WordAtATimeFieldsReadAsByteByByte) {
    const char* reals[] = {"0.1234567",  "0.12345678",  "1234567.7654321", "12345678.5", "9999999.9999999",
                           "-0.000001",  "5.",          "-.5",             ".0000001",   "00000000.1",
                           "0000000.10", "1.5/2",       "2.5e1",           "3.25x",      "-7",
                           "1234567",    "12345678901", "-",               "+0.5",       "0.1\f"};
    for (const char* real : reals) {
        const std::string v(real);
        Imported r("v " + v + " " + v + "\t" + v + "\nf 1 1 1\n");
        char* end = nullptr;
        const double number = std::strtod(real, &end);
        if (*end != '\0' && *end != '\f') {
            EXPECT_EQ(r.Triangles(), 0u) << real;
            EXPECT_EQ(r.obj.Counts().damagedAt, std::vector<size_t>{1}) << real;
            continue;
        }
        ASSERT_EQ(r.Triangles(), 1u) << real;
        ExpectPoint(r.Tri(0, 0).vertex0, number, number, number);
    }
    // Indices of seven digits and of eight, with their leading zeros.
    for (const char* face : {"f 0000001/0000001/0000001 0000002/0000002/0000002 0000003/0000003/0000002",
                             "f 00000001/00000001/00000001 00000002/2/2 00000003/3/00000002"}) {
        Imported r(kSquare + face + "\n");
        ASSERT_EQ(r.Triangles(), 1u) << face;
        ExpectPoint(r.Tri(0, 0).vertex2, 1, 1, 0);
        ExpectUv(r.Tri(0, 0).uv2, 1, 1);
    }
    Imported far(kSquare + "f 1234567 1 2\nf 1 2 3\n");
    EXPECT_EQ(far.obj.Counts().skippedFaces, 1);
    // A value line of blanks adds no value: the relative indices after it
    // still name the three written before.
    Imported blank("v 0 0 0\nv 1 0 0\nv 0 1 0\nv \t \nf -3 -2 -1\n");
    ASSERT_EQ(blank.Triangles(), 1u);
    ExpectPoint(blank.Tri(0, 0).vertex0, 0, 0, 0);
}

TEST(ObjRead, MaterialLibraries) {
    const std::map<std::string, std::string> libs = {
        {"/m/a.mtl", "map_Kd early.png\nnewmtl one\nmap_Kd same.png\nmap_Kd second.png\n"
                     "newmtl bare\nKd 1 0 0\nnewmtl two\n  map_Kd \tsame.png  \nnewmtl last\n"},
        {"/m/sub/b.mtl", "\xEF\xBB\xBFnewmtl one\r\nmap_Kd sub\\over.png\r\n"},
    };
    Imported r("mtllib a.mtl\nmtllib missing lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
               "usemtl two\nf 1 2 3\nusemtl bare\nf 1 2 3\nusemtl nothing\nf 1 2 3\nusemtl one\nf 1 2 3\n"
               "mtllib sub/b.mtl\nusemtl one\nf 1 2 3\nusemtl last\nf 1 2 3\n",
               libs);
    EXPECT_EQ(r.textures, (TexturePaths{"/m/same.png", "/m/same.png", "/m/sub/over.png"}));
    ASSERT_EQ(r.groups.GetCount(), 6u);
    const int expected[] = {2, 0, 0, 1, 3, 0};
    for (size_t g = 0; g < 6; ++g) EXPECT_EQ(r.Tri(g, 0).textureIndex, expected[g]) << g;
    EXPECT_EQ(r.status, (std::vector<std::string>{"Open Materials file failed (missing lib.mtl)", "6 triangles loaded"}));
}

TEST(ObjRead, LineEndsEncodingsAndEmptyFiles) {
    const std::string lf = kSquare + "f 1 2 3\nf 1 3 4\n";
    std::string crlf, cr;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    std::string utf16 = "\xFF\xFE";
    for (char c : lf) utf16 += std::string{c, '\0'};
    for (const std::string& bytes : {lf, crlf, cr, "\xEF\xBB\xBF" + lf, utf16}) {
        Imported r(bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.groups.GetCount(), 1u);
        EXPECT_EQ(r.Triangles(), 2u);
    }
    Imported empty("");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.groups.GetCount(), 0u);
    EXPECT_EQ(empty.status, std::vector<std::string>{"0 triangles loaded"});
    // A line that is not UTF-8 (a name or comment written in ISO-8859-1) is
    // read as ISO-8859-1, in the model and in its library alike, and the rest
    // of the file as it is.
    Imported latin("mtllib a.mtl\n# fa\xE6 \xC3\x28\n" + kSquare + "f 1 2 3\nusemtl m\xE6t\nf 1 2 3\n"
                   "usemtl t\xC3\xA9\nf 1 2 3\n",
                   {{"/m/a.mtl", "# caf\xE9\nnewmtl m\xE6t\nmap_Kd \xE6.png\nnewmtl t\xC3\xA9\nmap_Kd b.png\n"}});
    EXPECT_TRUE(latin.ok);
    ASSERT_EQ(latin.groups.GetCount(), 3u);
    EXPECT_EQ(latin.textures, (TexturePaths{"/m/\xC3\xA6.png", "/m/b.png"}));
    EXPECT_EQ(latin.Tri(1, 0).textureIndex, 1);
    EXPECT_EQ(latin.Tri(2, 0).textureIndex, 2);
    EXPECT_EQ(latin.status, std::vector<std::string>{"3 triangles loaded"});
}

class ObjFileRead : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kv-obj-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        SetModelHost(&host_);
    }
    void TearDown() override {
        SetModelHost(nullptr);
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    std::string Put(const char* name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    std::string dir_;
    BoxRecorder host_;
};

// A file of several blocks, its lines and CR LF pairs cut at every block edge,
// reads as the same bytes read whole.
TEST_F(ObjFileRead, BlocksReadLikeTheWholeFile) {
    std::string bytes = "\xEF\xBB\xBF";
    int n = 0;
    while (bytes.size() < (size_t{9} << 18)) {
        bytes += "v " + std::to_string(n) + " " + std::to_string(n % 7) + ".5 0\r\nvt 0." + std::to_string(n) + " 1\r";
        bytes += n % 3 ? "\r\n" : "\n";
        if (++n >= 3) bytes += "f -1/-1 -2/-2 -3/-3\r\n";
        if (n % 1000 == 0) bytes += "g part\n";
    }
    Imported whole(bytes.substr(3));
    Imported streamed;
    const std::string path = Put("big.obj", bytes);
    streamed.obj.Import(path, streamed.groups, streamed.textures);
    ASSERT_EQ(streamed.groups.GetCount(), whole.groups.GetCount());
    ASSERT_GT(whole.Triangles(), 40000u);
    ASSERT_EQ(whole.status.size(), 1u);
    EXPECT_EQ(streamed.status, std::vector<std::string>{path + ": " + whole.status[0]});
    for (size_t g = 0; g < whole.groups.GetCount(); ++g) {
        ASSERT_EQ(streamed.groups[g].triangles.GetCount(), whole.groups[g].triangles.GetCount());
        for (size_t i = 0; i < whole.groups[g].triangles.GetCount(); ++i)
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(streamed.Tri(g, i).Vertex(k).x, whole.Tri(g, i).Vertex(k).x) << g << " " << i;
                ASSERT_EQ(streamed.Tri(g, i).UvAt(k).u, whole.Tri(g, i).UvAt(k).u) << g << " " << i;
            }
    }
    EXPECT_TRUE(host_.boxes.empty());
}

// The buffer a file is read through still holds bytes of earlier blocks past
// the last line of the file, which has no line break: short runs of digits
// here, one of which follows the last field of one of the two files. The
// fields of that line end where the file ends.
TEST_F(ObjFileRead, TheLastLineEndsAtTheEndOfTheFile) {
    std::string bytes = "v 1 2 3\nv 4 5 6\nv 7 8 9\n";
    std::string digits = "#";
    while (digits.size() < 999) digits += "7 ";
    while (bytes.size() < (size_t{3} << 19)) bytes += digits + "\n";
    for (const char* last : {"f 1 2 3", " f 1 2 3"}) {
        Imported r;
        r.obj.Import(Put("tail.obj", bytes + last), r.groups, r.textures);
        ASSERT_EQ(r.Triangles(), 1u) << last;
        ExpectPoint(r.Tri(0, 0).vertex2, 7, 8, 9);
    }
    EXPECT_TRUE(host_.boxes.empty());
}

// The base point is gathered while the triangles are made; it must be the one
// the group finds by walking its corners, signed zeros included (a value that
// is not finite leaves its faces out, so none reaches a group).
TEST(ObjRead, BasePointIsTheOneTheGroupWouldFind) {
    Imported r("v 0 -0 3\nv -0 0 1\nv 4 -1 -0\nv 2 5 0\nf 1 2 3\nf 4 1 2\nf 3 4 1\ng\nf 2 3 4\n");
    ASSERT_EQ(r.groups.GetCount(), 2u);
    for (size_t g = 0; g < 2; ++g) {
        CadGroup walked = r.groups[g];
        walked.snapLines.RemoveAt(0, walked.snapLines.GetCount());
        walked.UpdateBasePoint();
        EXPECT_TRUE(SameBits(r.groups[g].basePoint, walked.basePoint)) << g;
    }
}

TEST_F(ObjFileRead, UnreadableFilesShowOpenFailedAndBuildNothing) {
    for (const std::string& path : {dir_ + "/missing.obj", dir_}) {
        host_.boxes.clear();
        Imported r;
        EXPECT_EQ(r.obj.Import(path, r.groups, r.textures), 1);
        EXPECT_EQ(r.groups.GetCount(), 0u) << path;
        EXPECT_TRUE(r.status.empty()) << path;
        EXPECT_EQ(host_.boxes, std::vector<std::string>{"Open failed " + path + "|Fatal error|257"});
    }
}

// A byte that is not UTF-8, read from a file in blocks, costs nothing.
TEST_F(ObjFileRead, LatinBytesInAFileAreRead) {
    const std::string path = Put("latin.obj", kSquare + "f 1 2 3\ng x\nf 1 2 3\n\xFF\n# \xE6\n");
    Imported r;
    EXPECT_EQ(r.obj.Import(path, r.groups, r.textures), 1);
    EXPECT_EQ(r.groups.GetCount(), 2u);
    EXPECT_EQ(r.status, std::vector<std::string>{path + ": 2 triangles loaded"});
    EXPECT_TRUE(host_.boxes.empty());
}

// Every line the reader writes about a file begins with the file's path: a
// material library it cannot open, and the closing count with and without
// faces skipped.
TEST_F(ObjFileRead, EveryLineBeginsWithTheFilesPath) {
    const std::string path = Put("lines.obj", "mtllib gone lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Imported r;
    EXPECT_EQ(r.obj.Import(path, r.groups, r.textures), 1);
    EXPECT_EQ(r.status, (std::vector<std::string>{path + ": Open Materials file failed (gone lib.mtl)",
                                                  path + ": 1 triangles loaded"}));
    const std::string skipped = Put("skipped.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n");
    Imported s;
    EXPECT_EQ(s.obj.Import(skipped, s.groups, s.textures), 1);
    EXPECT_EQ(s.status, std::vector<std::string>{skipped + ": 1 triangles loaded, 1 face skipped"});
    EXPECT_TRUE(host_.boxes.empty());
}

// A model stored in the root folder has its libraries and maps looked up there.
TEST(ObjRead, AModelInTheRootFolderLooksThere) {
    EXPECT_EQ(FolderOf("/model.obj"), "/");
    EXPECT_EQ(FolderOf("model.obj"), "");
    EXPECT_EQ(FolderOf("/m/model.obj"), "/m");
    ObjFile obj;
    std::vector<std::string> asked;
    obj.SetLibrarySource([&asked](const std::string& path, std::string& out) {
        asked.push_back(path);
        out = "newmtl x\nmap_Kd sub/x.png\n";
        return true;
    });
    obj.directory = FolderOf("/model.obj");
    CadGroupArray groups;
    TexturePaths textures;
    ASSERT_TRUE(obj.ImportBytes("mtllib a.mtl\n", groups, textures));
    EXPECT_EQ(asked, std::vector<std::string>{"/a.mtl"});
    EXPECT_EQ(textures, TexturePaths{"/sub/x.png"});
}

TEST(ObjRead, NamesStayInsideTheModelsFolder) {
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/m", "a.mtl", "/m/a.mtl"},
        {"/m", "sub/a.png", "/m/sub/a.png"},
        {"/m", "sub\\a.png", "/m/sub/a.png"},
        {"/m", "../a.png", "/m/a.png"},
        {"/m", "sub/../../x/a.png", "/m/a.png"},
        {"/m", "/etc/passwd", "/m/passwd"},
        {"/m", "C:\\tex\\a.png", "/m/a.png"},
        {"/m", "..a.png", "/m/..a.png"},
        {"", "a.png", "a.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinInFolder(c.folder, c.name), c.path) << c.name;
}

}  // namespace
