// The OBJ writer: shared values written once per group, numbering across groups,
// the origin offset, the exact layout, every shape of group against the plain
// rule, replacing files, and the round trip through the reader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "formats/obj/obj_file.h"
#include "formats/safe_file.h"
#include "model/host.h"

namespace {

// Builds a triangle with one normal at every corner (+z unless given) and fixed texture
// coordinates (0,0), (1,0), (0,1).
CadTriangle Tri(Point3 a, Point3 b, Point3 c, Point3 n = {0, 0, 1}) {
    CadTriangle t;
    t.vertex0 = a, t.vertex1 = b, t.vertex2 = c;
    t.normal0 = t.normal1 = t.normal2 = n;
    t.uv0 = {0, 0}, t.uv1 = {1, 0}, t.uv2 = {0, 1};
    return t;
}

// Ends each entry with "\r\n", the writer's line ending, so an entry of "\n" becomes "\n\r\n", the
// separator placed before each block of a group.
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
    // In group a, the second triangle finds (2,2,3) at 2 and (1,3,3) at 3, and adds only (2,3,3)
    // as 4, which gives "f 2/1/1 4/2/1 3/3/1". Group b starts an empty table, so (1,2,3) is
    // written again, twice. Its numbering runs on after a's 4 vertices, 3 uvs and 3 normals, which
    // gives "f 5/4/4 6/5/5 7/6/6". Each of the two groups without triangles writes four
    // separators, which are the eight trailing "\n" entries.
    const std::string expected = Lines(
        {"\n", "v 11.000000 2.000000 3.000000", "v 12.000000 2.000000 3.000000", "v 11.000000 3.000000 3.000000",
         "v 12.000000 3.000000 3.000000", "\n", "vt 0.000000 0.000000", "vt 1.000000 0.000000",
         "vt 0.000000 1.000000", "\n", n.c_str(), n.c_str(), n.c_str(), "\n", "f 1/1/1 2/2/2 3/3/3",
         "f 2/1/1 4/2/1 3/3/1",
         "\n", "v 11.000000 2.000000 3.000000", "v 11.000000 2.000000 3.000000", "v 10.000000 0.000000 0.000000",
         "\n", "vt 0.000000 0.000000", "vt 1.000000 0.000000", "vt 0.000000 1.000000", "\n", m.c_str(), m.c_str(),
         m.c_str(), "\n", "f 5/4/4 6/5/5 7/6/6",
         "\n", "\n", "\n", "\n", "\n", "\n", "\n", "\n"});
    // Only vertices take the offset: an x of 1 is written as 11 and an x of 0 as 10, while vt and
    // vn lines keep their stored values.
    EXPECT_EQ(EncodeObj(groups, {10, 0, 0}), expected);
    CadGroupArray none;
    EXPECT_EQ(EncodeObj(none, {}), "");
}

TEST(ObjWrite, NamesGetTheExtensionUnlessTheyEndInIt) {
    EXPECT_EQ(WithObjExtension("model"), "model.obj");
    EXPECT_EQ(WithObjExtension("model.obj"), "model.obj");
    // Only a trailing lowercase ".obj" counts, so ".OBJ" still gets the extension, and ".obj"
    // inside a folder name does not stop it.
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
            // The three corners differ in z (-1/3, 0.5 and g), and x steps by 0.125 per triangle,
            // so no vertex repeats inside a group.
            const double x = g * 10 + i * 0.125, y = std::sqrt(2.0) * i;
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
    // Written with the offset (0.5, 0, -2), the reader keeps the shifted values, so writing them
    // back with a zero offset must repeat the bytes exactly.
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

// The rule the writer keeps, written plainly: per group and kind, a map from
// each value met to its first entry; a triangle's corners are all looked up
// before any is added, and a NaN is never found.
std::string PlainObj(const CadGroupArray& groups, const Point3& offset) {
    using Value = std::array<double, 3>;
    const auto value = [](const CadTriangle& t, int kind, int k) {
        if (kind == 0) return Value{t.Vertex(k).x, t.Vertex(k).y, t.Vertex(k).z};
        if (kind == 1) return Value{t.UvAt(k).u, t.UvAt(k).v, 0};
        return Value{t.Normal(k).x, t.Normal(k).y, t.Normal(k).z};
    };
    const auto key = [](Value v) {
        for (double& d : v) d = d == 0 ? 0 : d;  // -0 equals 0
        return v;
    };
    std::string out;
    // Counts the entries of each kind written by earlier groups; face indices add this and 1, so
    // numbering runs on across groups and starts at 1.
    long long before[3] = {0, 0, 0};
    char line[2048];
    for (size_t g = 0; g < groups.GetCount(); ++g) {
        const CadTriangleArray& triangles = groups[g].triangles;
        // Nine indices per triangle, at 9*i + 3*k + kind, in the v/vt/vn order of its f line.
        std::vector<long long> faces;
        std::string lines[3];
        long long count[3] = {0, 0, 0};
        for (int kind = 0; kind < 3; ++kind) {
            // A fresh table per group and kind, so a value met in an earlier group is written
            // again.
            std::map<Value, long long> first;
            for (size_t i = 0; i < triangles.GetCount(); ++i) {
                long long found[3];
                // All three corners are looked up before any is added, so two equal new corners of
                // one triangle get two entries.
                for (int k = 0; k < 3; ++k) {
                    const Value v = value(triangles[i], kind, k);
                    // A NaN in any component makes the sum NaN; such a value is neither looked up
                    // nor stored, so every corner holding one gets its own entry.
                    const auto it = std::isnan(v[0] + v[1] + v[2]) ? first.end() : first.find(key(v));
                    found[k] = it == first.end() ? -1 : it->second;
                }
                for (int k = 0; k < 3; ++k) {
                    if (found[k] < 0) {
                        const Value v = value(triangles[i], kind, k);
                        found[k] = count[kind]++;
                        if (!std::isnan(v[0] + v[1] + v[2])) first.emplace(key(v), found[k]);
                        // Only vertices take the offset; adding +0 to the other kinds turns a -0
                        // into +0, so it prints as "0.000000".
                        const Value s = kind == 0 ? Value{v[0] + offset.x, v[1] + offset.y, v[2] + offset.z}
                                                  : Value{v[0] + 0, v[1] + 0, v[2] + 0};
                        if (kind == 1) std::snprintf(line, sizeof line, "vt %.6f %.6f\r\n", s[0], s[1]);
                        else std::snprintf(line, sizeof line, "%s %.6f %.6f %.6f\r\n", kind == 0 ? "v" : "vn", s[0], s[1], s[2]);
                        lines[kind] += line;
                    }
                    // The vertex pass runs first and grows faces, so the uv and normal passes find
                    // their slots already present.
                    if (kind == 0) faces.insert(faces.end(), 9, 0);
                    faces[9 * i + 3 * static_cast<size_t>(k) + static_cast<size_t>(kind)] = found[k];
                }
            }
        }
        // Each block follows a "\n\r\n", and one more comes before the faces, so a group with no
        // triangles still writes four separators.
        for (int kind = 0; kind < 3; ++kind) out += "\n\r\n" + lines[kind];
        out += "\n\r\n";
        for (size_t i = 0; i < triangles.GetCount(); ++i) {
            const long long* f = &faces[9 * i];
            std::snprintf(line, sizeof line, "f %lld/%lld/%lld %lld/%lld/%lld %lld/%lld/%lld\r\n", before[0] + f[0] + 1,
                          before[1] + f[1] + 1, before[2] + f[2] + 1, before[0] + f[3] + 1, before[1] + f[4] + 1,
                          before[2] + f[5] + 1, before[0] + f[6] + 1, before[1] + f[7] + 1, before[2] + f[8] + 1);
            out += line;
        }
        for (int kind = 0; kind < 3; ++kind) before[kind] += count[kind];
    }
    return out;
}

// Groups of every shape the writer treats its own way: small and large (a
// large one is foretold, looked at on several threads and written in
// pieces), a mesh whose values come back a few triangles or a row later, a
// soup of values that never come back, values drawn at random from a pool,
// a group whose second half repeats its first, one whose values come back
// from so far that their table is kept instead of their repeats, every
// value the same, values equal but for the sign of zero, repeated corners
// and NaNs. Each is written as the plain rule writes it.
TEST(ObjWrite, EveryShapeOfGroupIsWrittenAsThePlainRuleWritesIt) {
    // The fixed seed makes every random shape the same on each run; the low 8 bits are dropped
    // before the remainder.
    unsigned seed = 7;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    // Two triangles per grid cell, so 800 for side 20 and 4608 for side 48; a grid point's values
    // come back in neighbouring triangles and in the next row.
    const auto mesh = [](CadGroup& g, size_t side) {
        for (size_t j = 0; j < side; ++j)
            for (size_t i = 0; i < side; ++i) {
                CadTriangle a, b;
                const auto c = [](size_t x, size_t y, CadTriangle& t, int k) {
                    t.Vertex(k) = {x * 0.5, y * 0.25, std::sin(x * 0.1)};
                    t.Normal(k) = {0, std::cos(y * 0.1), 1};
                    t.UvAt(k) = {x / 64.0, y / 64.0};
                };
                c(i, j, a, 0), c(i + 1, j, a, 1), c(i + 1, j + 1, a, 2);
                c(i, j, b, 0), c(i + 1, j + 1, b, 1), c(i, j + 1, b, 2);
                g.AddTriangle(a);
                g.AddTriangle(b);
            }
    };
    const auto many = [&](CadGroup& g, size_t n, auto corner) {
        for (size_t i = 0; i < n; ++i) {
            CadTriangle t;
            for (int k = 0; k < 3; ++k) corner(t, i, k);
            g.AddTriangle(t);
        }
    };
    const struct {
        const char* shape;
        std::function<void(CadGroup&)> fill;
    } shapes[] = {
        {"small mesh", [&](CadGroup& g) { mesh(g, 20); }},
        {"large mesh", [&](CadGroup& g) { mesh(g, 48); }},
        {"large soup", [&](CadGroup& g) {
             // d = 3i + k differs at every corner, so no value is ever found and every corner is
             // written.
             many(g, 5000, [](CadTriangle& t, size_t i, int k) {
                 const double d = 3.0 * i + k;
                 t.Vertex(k) = {d, -d, 1}, t.Normal(k) = {1, d, 0}, t.UvAt(k) = {d, 0.5};
             });
         }},
        {"large pool", [&](CadGroup& g) {
             // Vertices are drawn from 3000 values and uvs from 3; normals come from 6000 values
             // in the first 3000 triangles, then from only 40.
             many(g, 6000, [&](CadTriangle& t, size_t i, int k) {
                 t.Vertex(k) = {static_cast<double>(next(3000)), 1, 2};
                 t.Normal(k) = {static_cast<double>(next(i < 3000 ? 6000 : 40)), 0, 1};
                 t.UvAt(k) = {static_cast<double>(next(3)), 0};
             });
         }},
        {"large, second half repeats", [&](CadGroup& g) {
             many(g, 6000, [&](CadTriangle& t, size_t i, int k) {
                 // The first 3000 triangles use each of 0 to 8999 once; the rest draw from that
                 // same range, so every later value repeats an earlier one.
                 const double d = i < 3000 ? 3.0 * i + k : static_cast<double>(next(9000));
                 t.Vertex(k) = {d, 0, 0}, t.Normal(k) = {0, d, 0}, t.UvAt(k) = {0, d};
             });
         }},
        {"large, coming back from far", [&](CadGroup& g) {
             many(g, 16000, [&](CadTriangle& t, size_t i, int k) {
                 // The first 7000 triangles use each value once; the rest draw below 3000, values
                 // last seen among the first 1000 triangles.
                 const double d = i < 7000 ? 3.0 * i + k : static_cast<double>(next(3000));
                 t.Vertex(k) = {d, 1, 1}, t.Normal(k) = {1, d, 1}, t.UvAt(k) = {1, d};
             });
         }},
        {"signed zeros, repeats and NaN", [&](CadGroup& g) {
             many(g, 5000, [&](CadTriangle& t, size_t i, int k) {
                 const double z = next(2) ? -0.0 : 0.0;
                 t.Vertex(k) = {z, static_cast<double>(next(50)), k == 2 ? z : 1.0};
                 // Every 101st triangle, from triangle 0 on, has a NaN normal at corner 1.
                 t.Normal(k) = i % 101 == 0 && k == 1 ? Point3{std::nan(""), 0, 0} : Point3{z, 1, -z};
                 // v is 0, -1e-9 or -2e-9: three different keys that all round to zero at six
                 // decimals.
                 t.UvAt(k) = {z, -1e-9 * static_cast<double>(next(3))};
                 // Every 7th triangle repeats its first vertex at corner 2.
                 if (k == 2 && i % 7 == 0) t.Vertex(2) = t.Vertex(0);
             });
         }},
        {"empty", [](CadGroup&) {}},
        {"every value the same", [&](CadGroup& g) { many(g, 5000, [](CadTriangle&, size_t, int) {}); }},
    };
    CadGroupArray some;
    for (const auto& s : shapes) {
        CadGroupArray one;
        s.fill(one.AGroup.AddNew());
        // EXPECT_TRUE reports only the shape name on failure, not the two long strings.
        EXPECT_TRUE(EncodeObj(one, {0.5, -2, 3}) == PlainObj(one, {0.5, -2, 3})) << s.shape;
        // The two meshes and the soup also go into one document, one group each, for the check
        // across groups.
        if (some.GetCount() < 3) s.fill(some.AGroup.AddNew());
    }
    // Numbering runs on from group to group, small and large.
    EXPECT_TRUE(EncodeObj(some, {1, 1, 1}) == PlainObj(some, {1, 1, 1}));
}

// Keeps each message shown as "message|caption", in order, so the test can check what Export
// reported; the int is ignored.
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
    // Export's messages go to the recorder until the host is unset at the end.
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
    // A file holding text is replaced by exactly what EncodeObj gives for the same offset, and no
    // message is shown.
    EXPECT_TRUE(ObjFile().Export(dir + "/old.obj", doc, {}));
    EXPECT_EQ(content(dir + "/old.obj"), EncodeObj(doc, {}));
    put(dir + "/binary.obj", "\xFF\xFF\x01");
    // Bytes that are not text make Export return false and leave the file as it was, with one
    // message.
    EXPECT_FALSE(ObjFile().Export(dir + "/binary.obj", doc, {}));
    EXPECT_EQ(content(dir + "/binary.obj"), "\xFF\xFF\x01");
    // The whole file is looked at, in pieces: bytes that are no text past
    // the first megabytes keep it too.
    std::string late;
    while (late.size() < (size_t{3} << 20)) late += "v 1.000000 2.000000 3.000000\r\n";
    // About 3 MiB of 30-byte lines (104,858 of them) come before the single 0xFF byte.
    put(dir + "/late.obj", late + "\xFF");
    EXPECT_FALSE(ObjFile().Export(dir + "/late.obj", doc, {}));
    EXPECT_EQ(content(dir + "/late.obj"), late + "\xFF");
    EXPECT_FALSE(ObjFile().Export(dir + "/no/such/folder.obj", doc, {}));
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{
                  "Open file failed " + dir + "/binary.obj|Fatal error",
                  "Open file failed " + dir + "/late.obj|Fatal error",
                  "Could not save " + dir + "/no/such/folder.obj: No such file or directory|Fatal error"}));
    SetModelHost(nullptr);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
