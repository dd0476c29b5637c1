// The MD2 reader on files built byte by byte: strips and fans, decoding of
// positions, texture coordinates and normals, the refused headers, damage and
// every truncation with the byte where reading stopped, and the normal table
// itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "build_md2.h"
#include "formats/md2/md2_file.h"

using namespace fixmd2;

namespace {

Point3 NormalOf(int index, double scale = 1) {
    return {kMd2Normals[index][0] * scale, kMd2Normals[index][1] * scale, kMd2Normals[index][2] * scale};
}

bool Eq(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Frame `frame` of the bytes, or nothing when the header or frame is refused.
CadTriangleArray Load(const std::string& bytes, int frame, double normalScale = 1, Md2File* out = nullptr) {
    Md2File md2;
    md2.frame = frame;
    md2.normalScale = normalScale;
    CadTriangleArray triangles;
    if (md2.ReadHeaderBytes(bytes)) md2.LoadFrameBytes(bytes, triangles);
    if (out) *out = md2;
    return triangles;
}

// Every corner of every triangle the same: position, normal, texture
// coordinate and colour, and the texture index.
::testing::AssertionResult SameTriangles(const CadTriangleArray& a, const CadTriangleArray& b) {
    if (a.GetCount() != b.GetCount())
        return ::testing::AssertionFailure() << a.GetCount() << " triangles against " << b.GetCount();
    for (size_t i = 0; i < a.GetCount(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const bool same = Eq(a[i].Vertex(k), b[i].Vertex(k)) && Eq(a[i].Normal(k), b[i].Normal(k)) &&
                              Eq(a[i].Color(k), b[i].Color(k)) && a[i].UvAt(k).u == b[i].UvAt(k).u &&
                              a[i].UvAt(k).v == b[i].UvAt(k).v;
            if (!same) return ::testing::AssertionFailure() << "triangle " << i << " corner " << k;
        }
        if (a[i].textureIndex != b[i].textureIndex) return ::testing::AssertionFailure() << "texture of " << i;
    }
    return ::testing::AssertionSuccess();
}

// The first `count` triangles of frame `frame` of Sample(), written out: the
// strip's (w0, w2, w1), (w2, w3, w1) and the fan's (f0, f2, f1), (f0, f3, f2),
// each corner with the place and normal of its frame vertex and the texture
// coordinate (s, 1 - t) of its command vertex (the centre of a skin pixel).
CadTriangleArray SampleFrame(int frame, size_t count = 4) {
    const Point3 p[5] = {{0, -1, 0}, {1, -1, 0}, {1, 0, 0}, {0, 0, 2}, {127.5, 62.75, 510}};
    const int normalByte[5] = {0, 5, 32, 84, 161};
    const CommandVertex commandVertex[8] = {
        {Texel(0), Texel(0), 0},   {Texel(63), Texel(0), 1}, {Texel(63), Texel(16), 2}, {Texel(0), Texel(63), 3},
        {Texel(32), Texel(32), 4}, {Texel(0), Texel(0), 0},  {Texel(63), Texel(0), 1},  {Texel(63), Texel(63), 2}};
    const int corners[4][3] = {{0, 2, 1}, {2, 3, 1}, {4, 6, 5}, {4, 7, 6}};
    CadTriangleArray out;
    for (size_t i = 0; i < count; ++i) {
        CadTriangle& t = out.AddNew();
        for (int k = 0; k < 3; ++k) {
            const CommandVertex& c = commandVertex[corners[i][k]];
            t.Vertex(k) = {p[c.index].x + frame, p[c.index].y, p[c.index].z};
            t.Normal(k) = NormalOf(normalByte[c.index]);
            t.UvAt(k) = {c.s, 1.0 - c.t};
            t.Color(k) = {1, 1, 1};
        }
    }
    return out;
}

}  // namespace

TEST(Md2File, StripAndFanBecomeTrianglesWithCornersTwoAndThreeExchanged) {
    Md2File md2;
    const CadTriangleArray t = Load(Sample(), 0, 1, &md2);
    EXPECT_EQ(md2.frameCount, 3);
    EXPECT_TRUE(md2.error.empty());
    ASSERT_EQ(t.GetCount(), 4u);
    // Vertex positions of frame 0: byte x scale + translate, scale (0.5, 0.25, 2), translate (0, -1, 0).
    const Point3 p[5] = {{0, -1, 0}, {1, -1, 0}, {1, 0, 0}, {0, 0, 2}, {127.5, 62.75, 510}};
    const int normalByte[5] = {0, 5, 32, 84, 161};
    // Strip w = 0 1 2 3: (w0, w2, w1), (w2, w3, w1); fan f = 4 0 1 2: (f0, f2, f1), (f0, f3, f2).
    const int corners[4][3] = {{0, 2, 1}, {2, 3, 1}, {4, 1, 0}, {4, 2, 1}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int v = corners[i][k];
            EXPECT_TRUE(Eq(t[i].Vertex(k), p[v])) << i << "," << k;
            EXPECT_TRUE(Eq(t[i].Normal(k), NormalOf(normalByte[v]))) << i << "," << k;
            EXPECT_TRUE(Eq(t[i].Color(k), {1, 1, 1}));
        }
        EXPECT_EQ(t[i].textureIndex, 0);
    }
    // Texture coordinates: (s, 1 - t) of the command vertex that brought the corner.
    EXPECT_EQ(t[0].uv1.u, Texel(63));
    EXPECT_EQ(t[0].uv1.v, 1.0 - Texel(16));
    EXPECT_EQ(t[1].uv1.v, 1.0 - Texel(63));  // strip vertex 3
    EXPECT_EQ(t[2].uv0.u, Texel(32));        // fan centre
    EXPECT_EQ(t[3].uv1.v, 1.0 - Texel(63));  // fan vertex 3
}

TEST(Md2File, LaterFramesAndInvertedNormals) {
    const CadTriangleArray first = Load(Sample(), 0);
    const CadTriangleArray last = Load(Sample(), 2, -1);
    ASSERT_EQ(last.GetCount(), first.GetCount());
    for (size_t i = 0; i < first.GetCount(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const Point3& a = first[i].Vertex(k);
            EXPECT_TRUE(Eq(last[i].Vertex(k), {a.x + 2, a.y, a.z}));
            const Point3& n = first[i].Normal(k);
            EXPECT_TRUE(Eq(last[i].Normal(k), {-n.x, -n.y, -n.z}));
        }
    }
    // A frame outside the count reads nothing (the insert command refuses it first).
    for (int outside : {3, -1}) {
        Md2File md2;
        md2.frame = outside;
        CadTriangleArray t;
        EXPECT_EQ(md2.LoadFrameBytes(Sample(), t), 0) << outside;
        EXPECT_EQ(t.GetCount(), 0u) << outside;
    }
}

TEST(Md2File, CommandListEdges) {
    std::vector<Frame> frames = {{{1, 1, 1}, {0, 0, 0}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}}}};
    const std::vector<CommandVertex> four = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}};
    // A strip of five alternates: (w2, w4, w3) after (w2, w3, w1).
    std::vector<CommandVertex> five = four;
    five.push_back({0, 0, 0});
    const CadTriangleArray strip = Load(Build(frames, {{false, five}}), 0);
    ASSERT_EQ(strip.GetCount(), 3u);
    EXPECT_TRUE(Eq(strip[2].vertex0, {0, 1, 0}));
    EXPECT_TRUE(Eq(strip[2].vertex1, {0, 0, 0}));
    EXPECT_TRUE(Eq(strip[2].vertex2, {1, 1, 0}));
    // t = 0.25 in the file gives v = 0.75.
    const CadTriangleArray quarter = Load(Build(frames, {{false, {{0, 0.25f, 0}, {1, 0, 1}, {0, 1, 2}}}}), 0);
    ASSERT_EQ(quarter.GetCount(), 1u);
    EXPECT_EQ(quarter[0].uv0.v, 0.75);
    // No closing 0: the list ends with its words. Two-vertex commands give nothing.
    EXPECT_EQ(Load(Build(frames, {{false, four}}, false), 0).GetCount(), 2u);
    EXPECT_EQ(Load(Build(frames, {{true, {{0, 0, 0}, {1, 0, 1}}}, {true, four}}), 0).GetCount(), 2u);
    // A 0 before the list's last word ends it early: the commands after it
    // would be lost, so the file is damaged there (the frame of 4 vertices
    // ends at byte 124, the first strip takes 13 words) and the strip before
    // it is kept.
    Md2File md2;
    EXPECT_EQ(Load(Build(frames, {{false, four}, {false, {}}, {false, four}}), 0, 1, &md2).GetCount(), 2u);
    EXPECT_EQ(md2.stop, Md2Stop::kDamaged);
    EXPECT_EQ(md2.damagedAt, 124u + 4 * 13);
    EXPECT_EQ(md2.DamageLine(), "The MD2 file is damaged at byte 176; reading stopped there");
    // An empty list for a model that has triangles is damage too, at the
    // header's word count; one without triangles is an empty model.
    std::string empty = Build(frames, {}, false);
    EXPECT_EQ(Load(empty, 0, 1, &md2).GetCount(), 0u);
    EXPECT_EQ(md2.stop, Md2Stop::kWhole);
    EXPECT_EQ(md2.DamageLine(), "");
    SetField(empty, kTris, 2);
    EXPECT_EQ(Load(empty, 0, 1, &md2).GetCount(), 0u);
    EXPECT_EQ(md2.stop, Md2Stop::kDamaged);
    EXPECT_EQ(md2.damagedAt, 4u * kCommands);
}

// Another format is refused. A header with more than one field that no file
// can have, in a file that is not cut short, reads nothing the header places
// outside the file and names the byte of a damaged field.
TEST(Md2File, HeadersRefusedOrDamaged) {
    const std::string good = Sample();
    const char* notMd2 = "This is not an MD2 file";
    for (const auto& [field, value] : {std::pair<Field, int32_t>{kMagic, 0x32504448}, {kVersion, 7}}) {
        std::string bytes = good;
        SetField(bytes, field, value);
        Md2File md2;
        EXPECT_EQ(md2.ReadHeaderBytes(bytes), 0) << field;
        EXPECT_EQ(md2.error, notMd2) << field;
        CadTriangleArray t;
        EXPECT_EQ(md2.LoadFrameBytes(bytes, t), 0) << field;
        EXPECT_EQ(t.GetCount(), 0u) << field;
    }
    struct Case {
        const char* what;
        std::vector<std::pair<Field, int32_t>> fields;
        Md2Stop stop;
        size_t at;          // where reading stopped
    };
    const Case cases[] = {
        {"negative vertex count and frame size", {{kVertices, -1}, {kFrameSize, 7}}, Md2Stop::kDamaged, 4 * kVertices},
        {"frames and commands offsets outside", {{kFramesAt, INT_MAX}, {kCommandsAt, INT_MAX}}, Md2Stop::kDamaged,
         4 * kFramesAt},
        {"frames count and commands offset outside", {{kFrames, 1000}, {kCommandsAt, INT_MAX}}, Md2Stop::kDamaged,
         4 * kCommandsAt},
        {"frame size and command count", {{kFrameSize, 1000}, {kCommands, 1000}}, Md2Stop::kDamaged, 4 * kCommands},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        for (const auto& [field, value] : c.fields) SetField(bytes, field, value);
        Md2File md2;
        EXPECT_EQ(md2.ReadHeaderBytes(bytes), 1) << c.what;
        EXPECT_TRUE(md2.error.empty()) << c.what;
        CadTriangleArray t;
        EXPECT_EQ(md2.LoadFrameBytes(bytes, t), 1) << c.what;
        EXPECT_EQ(md2.stop, c.stop) << c.what;
        EXPECT_EQ(md2.damagedAt, c.at) << c.what;
        EXPECT_FALSE(md2.headerDamaged) << c.what;
        EXPECT_EQ(t.GetCount(), 0u) << c.what;
    }
    // Eight bytes tell an MD2 file; a header cut after them ends early.
    for (size_t n = 0; n < Md2File::kHeaderBytes; ++n) {
        Md2File md2;
        const int read = md2.ReadHeaderBytes(good.substr(0, n));
        EXPECT_EQ(read, n < 8 ? 0 : 1) << n;
        EXPECT_EQ(md2.error, n < 8 ? notMd2 : "") << n;
        EXPECT_EQ(md2.stop, n < 8 ? Md2Stop::kWhole : Md2Stop::kEndsEarly) << n;
        EXPECT_EQ(md2.damagedAt, n < 8 ? 0 : n) << n;
    }
}

// A file that holds every byte its header's end offset names is not cut: a
// count or offset in its header that disagrees with the others and the file's
// size is said at that field's byte, the other fields give its value, as the
// format's writers lay the parts out one after another, and the chosen frame
// is read whole, exactly as the sound file gives it. In the usual layout the
// skin name lies at bytes 68 to 132, the texture coordinates to 164, the
// triangles to 212, the frames to 392 and the command list to 500; in the
// other, the frames at 68 to 248 and the command list to 356.
TEST(Md2File, OneDamagedHeaderFieldIsSaidAtItsByteAndTheFrameIsReadWhole) {
    struct Case {
        const char* what;
        Field field;
        int32_t value;
        bool usualOnly;  // a part the other layout leaves empty
    };
    const Case cases[] = {
        {"a frame size beyond the frames", kFrameSize, 1000, false},
        {"a frame size below its vertices", kFrameSize, 56, false},
        {"a skin count beyond the skins", kSkins, 5, true},
        {"a vertex count beyond the frame", kVertices, 100000000, false},
        {"a negative vertex count", kVertices, -1, false},
        {"a texture-coordinate count beyond its list", kUvs, 1000, true},
        {"a triangle count beyond its list", kTris, 1000, true},
        {"a command count beyond the list", kCommands, 1000, false},
        {"a negative command count", kCommands, INT_MIN, false},
        {"a frame count beyond the frames", kFrames, 1000, false},
        {"a frame count of 2^31 - 1", kFrames, INT_MAX, false},
        {"a negative frame count", kFrames, -1, false},
        {"a skins offset past the file", kSkinsAt, 9999, true},
        {"a texture-coordinate offset past the file", kUvsAt, 9999, true},
        {"a negative triangles offset", kTrisAt, -12, true},
        {"a frames offset past the file", kFramesAt, 9999, false},
        {"a frames offset of 2^31 - 1", kFramesAt, INT_MAX, false},
        {"a negative frames offset", kFramesAt, -68, false},
        {"a frames offset inside the command list", kFramesAt, 400, true},
        {"a commands offset past the file", kCommandsAt, 9999, false},
        {"a negative commands offset", kCommandsAt, -4, false},
        {"a commands offset inside the frames", kCommandsAt, 220, false},
        {"an end offset past the file", kEndAt, 9999, false},
        {"an end offset inside the file", kEndAt, 300, false},
        {"an end offset of 0", kEndAt, 0, false},
    };
    for (Layout layout : {Layout::kUsual, Layout::kFramesThenList}) {
        const std::string whole = Sample(layout);
        const CadTriangleArray expected = Load(whole, 1);
        ASSERT_EQ(expected.GetCount(), 4u);
        for (const Case& c : cases) {
            if (c.usualOnly && layout != Layout::kUsual) continue;
            SCOPED_TRACE(std::string(c.what) + (layout == Layout::kUsual ? ", usual layout" : ", frames first"));
            std::string bytes = whole;
            SetField(bytes, c.field, c.value);
            Md2File md2;
            ASSERT_EQ(md2.ReadHeaderBytes(bytes), 1);
            EXPECT_TRUE(md2.headerDamaged);
            EXPECT_EQ(md2.headerDamagedAt, 4u * c.field);
            EXPECT_EQ(md2.frameCount, 3);
            md2.frame = 1;
            CadTriangleArray t;
            EXPECT_EQ(md2.LoadFrameBytes(bytes, t), 1);
            EXPECT_EQ(md2.stop, Md2Stop::kWhole);
            EXPECT_EQ(md2.DamageLine(), "");
            EXPECT_EQ(md2.HeaderLine(), "The MD2 file's header is damaged at byte " + std::to_string(4 * c.field) +
                                            "; the model was read as the header's other fields lay it out");
            EXPECT_TRUE(SameTriangles(t, expected));
        }
    }
    // Cut short, the same file says where it ends and nothing of its header.
    Md2File md2;
    EXPECT_TRUE(SameTriangles(Load(Sample(Layout::kUsual).substr(0, 420), 1, 1, &md2), Load(Sample(), 1)));
    EXPECT_FALSE(md2.headerDamaged);
    EXPECT_EQ(md2.stop, Md2Stop::kFromTriangleList);
    EXPECT_EQ(md2.HeaderLine(), "");
    // A frame count that claims frames the file does not hold, together with
    // a damaged skin name offset, is no single field: the frame asked for is
    // read whole where the header places it, and the count is said.
    std::string two = Sample(Layout::kUsual);
    SetField(two, kFrames, 1000);
    SetField(two, kSkins, 5);
    EXPECT_EQ(Load(two, 1, 1, &md2).GetCount(), 4u);
    EXPECT_EQ(md2.stop, Md2Stop::kWhole);
    EXPECT_TRUE(md2.headerDamaged);
    EXPECT_EQ(md2.headerDamagedAt, 4u * kFrames);
}

// Reading stops at the first damaged value, names its byte, and keeps the
// triangles made before it. The frame of three vertices starts at byte 68 and
// its vertex records at 108; the command list starts at 120.
TEST(Md2File, DamageStopsReadingAndKeepsTheTrianglesBeforeIt) {
    const std::vector<Frame> frames = {{{1, 1, 1}, {0, 0, 0}, {{0, 0, 0, 0}, {1, 0, 0, 161}, {0, 1, 0, 0}}}};
    std::vector<Frame> badNormal = frames;
    badNormal[0].vertices[1].normal = 162;
    const std::vector<CommandVertex> ok = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    const float nan = std::nanf(""), inf = HUGE_VALF;
    std::vector<Frame> nanScale = frames, infTranslate = frames;
    nanScale[0].scale[1] = nan;
    infTranslate[0].translate[2] = -inf;
    std::string overlong = Build(frames, {{false, ok}});
    overlong.replace(overlong.size() - 4 * 11, 4, I32(4));  // the strip claims a fourth vertex
    struct Case {
        const char* what;
        std::string bytes;
        size_t at;
        size_t kept;
    };
    // A command vertex is s, t and the index: vertex k of the first command at 124 + 12k.
    const Case cases[] = {
        {"a vertex index at the vertex count", Build(frames, {{false, {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}}}), 148 + 8, 0},
        {"a negative vertex index", Build(frames, {{true, {{0, 0, -1}, {0, 0, 1}, {0, 0, 2}}}}), 124 + 8, 0},
        {"a normal byte beyond the table", Build(badNormal, {{false, ok}}), 108 + 4 + 3, 0},
        {"a command running past the list", overlong, 120, 0},
        {"a scale that is not a number", Build(nanScale, {{false, ok}}), 68, 0},
        {"a translate that is infinite", Build(infTranslate, {{false, ok}}), 68, 0},
        {"a texture coordinate that is not a number", Build(frames, {{false, {{0, 0, 0}, {nan, 0, 1}, {0, 0, 2}}}}),
         136, 0},
        {"a texture coordinate that is infinite", Build(frames, {{true, {{0, 0, 0}, {0, 0, 1}, {0, inf, 2}}}}), 148, 0},
        // After a sound command of 10 words, the second command's third vertex.
        {"a bad index in the second command", Build(frames, {{false, ok}, {true, {{0, 0, 2}, {0, 0, 1}, {0, 0, 9}}}}),
         164 + 24 + 8, 1},
        // A strip of four whose last vertex is damaged keeps its first triangle.
        {"a bad index inside a strip", Build(frames, {{false, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}}}),
         160 + 8, 1},
    };
    for (const Case& c : cases) {
        Md2File md2;
        ASSERT_EQ(md2.ReadHeaderBytes(c.bytes), 1) << c.what;
        CadTriangleArray t;
        EXPECT_EQ(md2.LoadFrameBytes(c.bytes, t), 1) << c.what;
        EXPECT_TRUE(md2.error.empty()) << c.what;
        EXPECT_EQ(md2.stop, Md2Stop::kDamaged) << c.what;
        EXPECT_EQ(md2.damagedAt, c.at) << c.what;
        EXPECT_EQ(md2.DamageLine(), "The MD2 file is damaged at byte " + std::to_string(c.at) + "; reading stopped there")
            << c.what;
        EXPECT_EQ(t.GetCount(), c.kept) << c.what;
    }
    const CadTriangleArray whole = Load(Build(frames, {{false, ok}}), 0);
    ASSERT_EQ(whole.GetCount(), 1u);
    const CadTriangleArray kept = Load(Build(frames, {{false, ok}, {true, {{0, 0, 2}, {0, 0, 1}, {0, 0, 9}}}}), 0);
    ASSERT_EQ(kept.GetCount(), 1u);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Eq(kept[0].Vertex(k), whole[0].Vertex(k))) << k;
}

// A file cut anywhere: before its eighth byte it is no MD2 file; after that it
// keeps every triangle whose command vertices are all there and says the file
// ends early at its last byte. The strip's triangles end at bytes 288 and 300,
// the fan's at 340 and 352, and the closing 0 at 356.
TEST(Md2File, EveryPrefixKeepsTheTrianglesBeforeTheCut) {
    const std::string bytes = Sample();
    for (size_t n = 0; n <= bytes.size(); ++n) {
        Md2File md2;
        const CadTriangleArray t = Load(bytes.substr(0, n), 0, 1, &md2);
        const size_t kept = (n >= 288) + (n >= 300) + (n >= 340) + (n >= 352);
        EXPECT_EQ(t.GetCount(), kept) << n;
        EXPECT_EQ(md2.error.empty(), n >= 8) << n;
        if (n < 8) continue;
        EXPECT_EQ(md2.stop, n == bytes.size() ? Md2Stop::kWhole : Md2Stop::kEndsEarly) << n;
        EXPECT_EQ(md2.damagedAt, n == bytes.size() ? 0 : n) << n;
    }
    EXPECT_EQ([&] {
        Md2File md2;
        Load(bytes.substr(0, 300), 0, 1, &md2);
        return md2.DamageLine();
    }(), "The MD2 file ends early, at byte 300; the rest of the frame is missing");
}

// With the command list before the frames, a file cut after the chosen frame
// keeps that frame whole and says that the file ends after it; a frame the cut
// runs through reads nothing.
TEST(Md2File, AFileCutAfterTheChosenFrameKeepsItWhole) {
    const std::string whole = Sample(Layout::kListFirst);
    const std::string cut = whole.substr(0, 176 + 60 + 10);  // inside frame 1
    Md2File md2;
    const CadTriangleArray first = Load(cut, 0, 1, &md2);
    EXPECT_EQ(md2.stop, Md2Stop::kEndsAfterFrame);
    EXPECT_EQ(md2.damagedAt, cut.size());
    EXPECT_EQ(md2.DamageLine(), "The MD2 file ends early, at byte 246, after the chosen frame, which was read whole");
    const CadTriangleArray reference = Load(Sample(), 0);
    ASSERT_EQ(first.GetCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(Eq(first[i].Vertex(k), reference[i].Vertex(k))) << i << "," << k;
    EXPECT_EQ(Load(cut, 1, 1, &md2).GetCount(), 0u);
    EXPECT_EQ(md2.stop, Md2Stop::kEndsEarly);
    EXPECT_EQ(md2.damagedAt, cut.size());
    EXPECT_EQ(Load(whole, 2, 1, &md2).GetCount(), 4u);
    EXPECT_EQ(md2.stop, Md2Stop::kWhole);
}

// A file laid out as the format's tools write it, cut anywhere: with the
// chosen frame whole but the command list not, the frame is built from the
// triangle list, exactly as the command list would build it, and the history
// says where the file ends; cut before the frame's last byte (inside the
// triangle list or the frame itself), nothing is built. Frame 0 lies at bytes
// 212 to 272, frame 2 at 332 to 392, the command list at 392 to 500.
TEST(Md2File, AUsualFileCutAfterTheChosenFrameBuildsItFromTheTriangleList) {
    const std::string bytes = Sample(Layout::kUsual);
    ASSERT_EQ(bytes.size(), 500u);
    for (int frame : {0, 2}) {
        const size_t frameEnd = 212 + 60 * (frame + 1);
        const CadTriangleArray expected = SampleFrame(frame);
        for (size_t n = Md2File::kHeaderBytes; n <= bytes.size(); ++n) {
            SCOPED_TRACE("frame " + std::to_string(frame) + ", cut at " + std::to_string(n));
            Md2File md2;
            const CadTriangleArray t = Load(bytes.substr(0, n), frame, 1, &md2);
            EXPECT_TRUE(md2.error.empty());
            if (n < frameEnd) {
                EXPECT_EQ(md2.stop, Md2Stop::kEndsEarly);
                EXPECT_EQ(md2.damagedAt, n);
                EXPECT_EQ(t.GetCount(), 0u);
            } else {
                EXPECT_EQ(md2.stop, n == bytes.size() ? Md2Stop::kWhole : Md2Stop::kFromTriangleList);
                EXPECT_EQ(md2.damagedAt, n == bytes.size() ? 0 : n);
                EXPECT_TRUE(SameTriangles(t, expected));
            }
        }
    }
    Md2File md2;
    EXPECT_EQ(Load(bytes.substr(0, 300), 0, 1, &md2).GetCount(), 4u);
    EXPECT_EQ(md2.DamageLine(),
              "The MD2 file ends early, at byte 300; the chosen frame was built from its triangle list");
    EXPECT_EQ(Load(bytes.substr(0, 250), 0, 1, &md2).GetCount(), 0u);
    EXPECT_EQ(md2.DamageLine(), "The MD2 file ends early, at byte 250; the rest of the frame is missing");
    // Inverted normals stay inverted on this path.
    const CadTriangleArray inverted = Load(bytes.substr(0, 300), 0, -1);
    ASSERT_EQ(inverted.GetCount(), 4u);
    EXPECT_TRUE(Eq(inverted[3].normal0, NormalOf(161, -1)));
}

// Where the command list and the triangle list describe the same mesh, both
// build the same triangles; the command list stays the source while all of it
// is in the file, whatever the triangle list holds.
TEST(Md2File, TheTriangleListBuildsWhatTheCommandListBuilds) {
    std::vector<Frame> frames = {{{0.5f, 2, 0.25f}, {-3, 1, 0.5f}, {}}};
    for (int v = 0; v < 7; ++v) {
        const auto byte = [](int b) { return static_cast<uint8_t>(b); };
        frames[0].vertices.push_back({byte(v * 30), byte(255 - v), byte(v * v), byte(v * 23)});
    }
    // Texture coordinates at the centres of skin pixels, as writers make them.
    const std::vector<CommandVertex> six = {{Texel(0), Texel(0), 0},   {Texel(32), Texel(0), 1},
                                            {Texel(0), Texel(32), 2},  {Texel(32), Texel(32), 3},
                                            {Texel(63), Texel(48), 4}, {Texel(16), Texel(63), 5}};
    const std::vector<CommandVertex> five = {{Texel(8), Texel(56), 6}, {Texel(0), Texel(0), 0},
                                             {Texel(63), Texel(0), 2}, {Texel(63), Texel(63), 4},
                                             {Texel(0), Texel(63), 5}};
    const std::vector<std::vector<Command>> meshes = {
        {{false, six}},
        {{true, five}},
        {{false, six}, {true, five}, {false, {six[3], six[1], six[5]}}},
    };
    for (size_t m = 0; m < meshes.size(); ++m) {
        SCOPED_TRACE("mesh " + std::to_string(m));
        const std::string whole = Build(frames, meshes[m], true, Layout::kUsual);
        for (double normalScale : {1.0, -1.0}) {
            Md2File md2;
            const CadTriangleArray fromCommands = Load(whole, 0, normalScale, &md2);
            EXPECT_EQ(md2.stop, Md2Stop::kWhole);
            EXPECT_GT(fromCommands.GetCount(), 0u);
            // The same file cut after its frame, inside the command list:
            // where it ends and where the list's first command ends.
            const size_t frameEnd = whole.size() - 4 * static_cast<size_t>(md2.header.commandCount);
            for (size_t cut : {whole.size() - 6, frameEnd + 20}) {
                EXPECT_TRUE(SameTriangles(Load(whole.substr(0, cut), 0, normalScale, &md2), fromCommands)) << cut;
                EXPECT_EQ(md2.stop, Md2Stop::kFromTriangleList) << cut;
                EXPECT_EQ(md2.damagedAt, cut);
            }
            // Whole, with its command count damaged: the count is said and
            // the command list read.
            std::string longList = whole;
            SetField(longList, kCommands, 1000);
            EXPECT_TRUE(SameTriangles(Load(longList, 0, normalScale, &md2), fromCommands));
            EXPECT_EQ(md2.stop, Md2Stop::kWhole);
            EXPECT_EQ(md2.headerDamagedAt, 4u * kCommands);
        }
    }
    // A whole file reads its command list even when its triangle list is damaged.
    std::string badTriangles = Sample(Layout::kUsual);
    badTriangles.replace(164, 2, fixbytes::U16(99));
    Md2File md2;
    EXPECT_TRUE(SameTriangles(Load(badTriangles, 0, 1, &md2), SampleFrame(0)));
    EXPECT_EQ(md2.stop, Md2Stop::kWhole);
}

// A triangle list that the file cuts keeps its whole triangles and says where
// the file ends. With the triangles after the frames, frame 0 lies at bytes 164
// to 224, the three frames end at 344, the triangles (12 bytes each) end at
// 392 and the command list at 500.
TEST(Md2File, ATriangleListCutShortKeepsItsWholeTriangles) {
    const std::string bytes = Sample(Layout::kTrianglesLast);
    ASSERT_EQ(bytes.size(), 500u);
    for (size_t n = 344; n < bytes.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        Md2File md2;
        const CadTriangleArray t = Load(bytes.substr(0, n), 0, 1, &md2);
        const size_t whole = std::min<size_t>((n - 344) / 12, 4);
        EXPECT_TRUE(SameTriangles(t, SampleFrame(0, whole)));
        EXPECT_EQ(md2.damagedAt, n);
        // Before its first whole triangle the list gives nothing, and the
        // command list is walked as far as the file holds it.
        EXPECT_EQ(md2.stop, whole == 0 ? Md2Stop::kEndsEarly
                            : whole < 4 ? Md2Stop::kTriangleListEndsEarly
                                        : Md2Stop::kFromTriangleList);
    }
    Md2File md2;
    Load(bytes.substr(0, 370), 0, 1, &md2);
    EXPECT_EQ(md2.DamageLine(), "The MD2 file ends early, at byte 370, inside the triangle list the chosen frame was "
                                "built from; the triangles before it were kept");
}

// Damage in the triangle list stops it there with its byte, keeping the
// triangles before; a texture coordinate the file does not hold, or a skin
// without size, gives (0, 0) and keeps the triangle; a triangle list that
// cannot be read leaves the command list to say what is missing. The file is
// the usual sample cut at byte 300, after frame 0: texture coordinates at 132,
// triangles at 164, frame 0's vertex records at 252.
TEST(Md2File, DamageInTheTriangleListIsBoundedAndSaid) {
    const std::string cut = Sample(Layout::kUsual).substr(0, 300);
    struct Case {
        const char* what;
        size_t at;           // a byte to overwrite, with
        std::string bytes;   // these bytes
        Md2Stop stop;
        size_t stoppedAt;
        size_t kept;
    };
    const Case cases[] = {
        {"a vertex index at the vertex count", 164 + 12 + 4, fixbytes::U16(5), Md2Stop::kTriangleListDamaged,
         164 + 12 + 4, 1},
        {"a vertex index of 65535", 164 + 12 * 3, fixbytes::U16(65535), Md2Stop::kTriangleListDamaged, 164 + 36, 3},
        // Triangle 1 is the first to use vertex 3.
        {"a normal byte beyond the table", 252 + 12 + 3, std::string(1, '\xa2'), Md2Stop::kTriangleListDamaged,
         252 + 12 + 3, 1},
        // Its entries after the four real ones are the frame's bytes: the
        // scale 0.5 reads as the indices 0 and 16128.
        {"a triangle count of 2^31 - 1", 4 * kTris, fixbytes::I32(INT_MAX), Md2Stop::kTriangleListDamaged, 214, 4},
        {"a negative triangle count", 4 * kTris, fixbytes::I32(-4), Md2Stop::kEndsEarly, 300, 0},
        {"a negative triangles offset", 4 * kTrisAt, fixbytes::I32(-12), Md2Stop::kEndsEarly, 300, 0},
        {"a triangles offset past the file", 4 * kTrisAt, fixbytes::I32(290), Md2Stop::kEndsEarly, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = cut;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        Md2File md2;
        const CadTriangleArray t = Load(bytes, 0, 1, &md2);
        EXPECT_EQ(md2.stop, c.stop);
        EXPECT_EQ(md2.damagedAt, c.stoppedAt);
        EXPECT_EQ(t.GetCount(), c.kept);
        if (c.stop != Md2Stop::kTriangleListDamaged) continue;
        EXPECT_TRUE(SameTriangles(t, SampleFrame(0, c.kept)));
        EXPECT_EQ(md2.DamageLine(), "The MD2 file ends early, at byte 300; the chosen frame was built from its "
                                    "triangle list, which is damaged at byte " + std::to_string(c.stoppedAt) +
                                    ", where reading stopped");
    }
    // Texture coordinates: an index beyond the list (triangle 0's first), a
    // list beyond the file, or a skin without width or height.
    const std::pair<size_t, std::string> noUv[] = {
        {164 + 6, fixbytes::U16(8)},         {4 * kUvsAt, fixbytes::I32(299)}, {4 * kUvsAt, fixbytes::I32(-4)},
        {4 * kUvs, fixbytes::I32(-1)},       {4 * kSkinW, fixbytes::I32(0)},    {4 * kSkinH, fixbytes::I32(-64)},
    };
    for (const auto& [at, value] : noUv) {
        SCOPED_TRACE("bytes at " + std::to_string(at));
        std::string bytes = cut;
        bytes.replace(at, value.size(), value);
        Md2File md2;
        const CadTriangleArray t = Load(bytes, 0, 1, &md2);
        EXPECT_EQ(md2.stop, Md2Stop::kFromTriangleList);
        ASSERT_EQ(t.GetCount(), 4u);
        EXPECT_EQ(t[0].uv0.u, 0.0);
        EXPECT_EQ(t[0].uv0.v, 0.0);
        const CadTriangleArray expected = SampleFrame(0);
        for (size_t i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(Eq(t[i].Vertex(k), expected[i].Vertex(k))) << i << "," << k;
    }
    // A skin of 128 by 32 pixels scales the same coordinates, to the pixels'
    // centres: s = 63 is 63.5 / 128, t = 16 is 1 - 16.5 / 32.
    std::string wide = cut;
    SetField(wide, kSkinW, 128);
    SetField(wide, kSkinH, 32);
    const CadTriangleArray t = Load(wide, 0);
    ASSERT_EQ(t.GetCount(), 4u);
    EXPECT_EQ(t[0].uv1.u, 63.5 / 128);  // command vertex 2: pixels 63 and 16
    EXPECT_EQ(t[0].uv1.v, 1 - 16.5 / 32);
}

TEST(Md2File, FilesOnDisk) {
    const std::string name = fixbytes::WriteTempFile(Sample());
    ASSERT_FALSE(name.empty());
    Md2File md2;
    ASSERT_EQ(md2.ReadHeader(name), 1);
    EXPECT_EQ(md2.fileName, name);
    md2.frame = 1;
    CadTriangleArray t;
    EXPECT_EQ(md2.LoadFrame(t), 1);
    EXPECT_EQ(t.GetCount(), 4u);
    // Gone before the frame is read: nothing added, and no message.
    std::remove(name.c_str());
    CadTriangleArray none;
    EXPECT_EQ(md2.LoadFrame(none), 0);
    EXPECT_TRUE(md2.error.empty());
    EXPECT_EQ(none.GetCount(), 0u);
    Md2File missing;
    EXPECT_EQ(missing.ReadHeader(name), 0);
    EXPECT_EQ(missing.error, "Open failed");
}

TEST(Md2File, FrameNumberAsTyped) {
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {"", 0}, {"  -3", -3}, {"+7x", 7}, {"1.9", 1}, {"1e3", 1}, {"abc", 0},
        {"-", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"\t 0042", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadFrameNumber(c.first), c.second) << c.first;
}

// The table is the 162 vertices of an icosahedron whose faces were cut into 16
// and pushed out to the unit sphere: every entry is one of them, none twice.
TEST(Md2File, NormalTableIsTheSubdividedIcosahedron) {
    const double a = 0.5257311121191336, b = 0.85065080835204;
    std::vector<Point3> ico;
    for (int s1 : {1, -1})
        for (int s2 : {1, -1}) {
            ico.push_back({s1 * a, 0, s2 * b});
            ico.push_back({0, s1 * b, s2 * a});
            ico.push_back({s1 * b, s2 * a, 0});
        }
    auto dist = [](const Point3& p, const Point3& q) {
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    };
    std::vector<Point3> sphere;
    for (size_t i = 0; i < 12; ++i)
        for (size_t j = i + 1; j < 12; ++j)
            for (size_t k = j + 1; k < 12; ++k) {
                if (std::fabs(dist(ico[i], ico[j]) - 2 * a) > 1e-9 || std::fabs(dist(ico[j], ico[k]) - 2 * a) > 1e-9 ||
                    std::fabs(dist(ico[i], ico[k]) - 2 * a) > 1e-9)
                    continue;
                for (int u = 0; u <= 4; ++u)
                    for (int v = 0; u + v <= 4; ++v) {
                        const int w = 4 - u - v;
                        Point3 p{(u * ico[i].x + v * ico[j].x + w * ico[k].x) / 4,
                                 (u * ico[i].y + v * ico[j].y + w * ico[k].y) / 4,
                                 (u * ico[i].z + v * ico[j].z + w * ico[k].z) / 4};
                        const double len = dist(p, {0, 0, 0});
                        p = {p.x / len, p.y / len, p.z / len};
                        bool known = false;
                        for (const Point3& q : sphere) known = known || dist(p, q) < 1e-6;
                        if (!known) sphere.push_back(p);
                    }
            }
    ASSERT_EQ(sphere.size(), 162u);
    std::vector<int> matched(162, 0);
    for (int n = 0; n < kMd2NormalCount; ++n) {
        int found = -1;
        for (size_t s = 0; s < sphere.size(); ++s)
            if (dist(NormalOf(n), sphere[s]) < 2e-6) found = static_cast<int>(s);
        ASSERT_GE(found, 0) << "entry " << n;
        EXPECT_EQ(++matched[static_cast<size_t>(found)], 1) << "entry " << n;
    }
    EXPECT_TRUE(Eq(NormalOf(0), {double(-0.525731f), 0, double(0.850651f)}));
    EXPECT_TRUE(Eq(NormalOf(161), {double(-0.688191f), double(-0.587785f), double(-0.425325f)}));
}
