// Group drawing through the recording sink: which arrays each member draws,
// corner and attribute order, colours, preview transforms and texture rebinding.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/group.h"
#include "model/recording_sink.h"
#include "test_support.h"

namespace {

// Every corner gets its own colour, normal and uv, so a trace shows which corner each attribute
// came from.
CadTriangle Tri(Point3 a, Point3 b, Point3 c, int texture = 0) {
    CadTriangle t;
    t.vertex0 = a;
    t.vertex1 = b;
    t.vertex2 = c;
    t.color0 = {0.5, 0, 0};
    t.color1 = {0, 0.5, 0};
    t.color2 = {0, 0, 0.5};
    t.normal0 = {1, 0, 0};
    t.normal1 = {0, 1, 0};
    t.normal2 = {0, 0, 1};
    t.uv0 = {0.25, 0.5};
    t.uv1 = {1, 0};
    t.uv2 = {0, 1};
    t.textureIndex = texture;
    return t;
}

CadLine Line(Point3 a, Point3 b, Point3 colour = {1, 0, 0}) {
    CadLine l;
    l.p0 = a;
    l.p1 = b;
    l.color0 = colour;
    l.color1 = colour;
    return l;
}

// A text whose insertion point is `at`, drawn as one stroke from (0,0,0) to (1,1,0) relative to it.
CadText Text(Point3 at, Point3 colour) {
    CadText t;
    t.baseLine.p0 = at;
    // The drawing members stroke a text in baseLine.color0, as
    // GroupDraw.TextStrokesUseTextColourWhateverTheLineBefore checks.
    t.baseLine.color0 = colour;
    CadLine& s = t.strokes.AddNew();
    s.p0 = at;
    s.p1 = {at.x + 1, at.y + 1, at.z};
    s.color0 = s.color1 = {0.3, 0.3, 0.3};  // ignored by drawing
    return t;
}

// The group holds one triangle, one line, one text and a snap line from (-1,-1,0) to (3,3,0), with
// the default displayMask.
CadGroup OneOfEach() {
    CadGroup g;
    g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    g.lines.AddNew() = Line({0, 0, 0}, {2, 0, 0});
    g.texts.AddNew() = Text({5, 5, 0}, {0, 1, 1});
    CadLine& snap = g.snapLines.AddNew();
    snap.p0 = {-1, -1, 0};
    snap.p1 = {3, 3, 0};
    return g;
}

// Texture state of a canvas with three loaded images.
struct Slots {
    // Name 0 stands for no texture. Texture index k from 1 to 3 binds names[k], so 2 binds 12.
    std::vector<uint32_t> names{0, 11, 12, 13};
    int32_t bound = 0;
    // TextureSlots carries a pointer to bound, so a draw member's rebinding updates Slots::bound
    // itself.
    TextureSlots Get() { return {&bound, names.data(), names.size()}; }
};

using Member = std::function<void(const CadGroup&, VertexSink&, const TextureSlots&)>;

struct NamedMember {
    const char* name;
    Member draw;
    bool triangles;  // draws into a triangle batch
};

// Every draw member is listed with fixed arguments. The flag says whether its vertices belong in a
// triangle batch.
std::vector<NamedMember> AllMembers() {
    const RotationTriple quarter{0, 1, 1};
    const MirrorAxis xAxis{1, 0, 0, 1};
    return {
        {"DrawTriangles", [](auto& g, auto& s, auto& t) { g.DrawTriangles(s, t); }, true},
        {"DrawTrianglesTinted", [](auto& g, auto& s, auto& t) { g.DrawTrianglesTinted(s, t, 0.8); }, true},
        {"DrawTrianglesOffset", [](auto& g, auto& s, auto& t) { g.DrawTrianglesOffset(s, {1, 2, 3}, t); }, true},
        {"DrawTrianglesRotated",
         [=](auto& g, auto& s, auto& t) { g.DrawTrianglesRotated(s, quarter, {1, 1, 1}, 2, t); }, true},
        {"DrawTrianglesMirrored",
         [=](auto& g, auto& s, auto& t) { g.DrawTrianglesMirrored(s, xAxis, {1, 1, 1}, 2, t); }, true},
        {"DrawTrianglesScaled",
         [](auto& g, auto& s, auto& t) { g.DrawTrianglesScaled(s, {0, 0, 0}, 2, kScaleAll, t); }, true},
        {"DrawTrianglesProjectedUv",
         [](auto& g, auto& s, auto& t) { g.DrawTrianglesProjectedUv(s, {0, 0, 0}, 1, 1, 2, t); }, true},
        {"DrawTrianglesForPick", [](auto& g, auto& s, auto&) { g.DrawTrianglesForPick(s); }, true},
        {"DrawTriangleEdges", [](auto& g, auto& s, auto&) { g.DrawTriangleEdges(s); }, true},
        {"DrawNormals", [](auto& g, auto& s, auto&) { g.DrawNormals(s, 2); }, true},
        {"DrawLines", [](auto& g, auto& s, auto&) { g.DrawLines(s); }, false},
        {"DrawLinesOffset", [](auto& g, auto& s, auto&) { g.DrawLinesOffset(s, {1, 2, 3}); }, false},
        {"DrawLinesRotated", [=](auto& g, auto& s, auto&) { g.DrawLinesRotated(s, quarter, {1, 1, 1}, 2); }, false},
        {"DrawLinesMirrored", [=](auto& g, auto& s, auto&) { g.DrawLinesMirrored(s, xAxis, {1, 1, 1}, 2); }, false},
        {"DrawLinesScaled", [](auto& g, auto& s, auto&) { g.DrawLinesScaled(s, {0, 0, 0}, 2, 1); }, false},
        {"DrawLinesForPick", [](auto& g, auto& s, auto&) { g.DrawLinesForPick(s); }, false},
    };
}

// With mask 0, no member emits an event or binds a texture, and bound keeps its out-of-table
// value.
TEST(GroupDraw, MaskZeroEmitsNothingFromAnyMemberGripsIncluded) {
    CadGroup g = OneOfEach();
    g.displayMask = 0;
    for (const NamedMember& m : AllMembers()) {
        RecordingSink sink;
        Slots slots;
        slots.bound = 7;  // would force a rebinding if anything were drawn
        m.draw(g, sink, slots.Get());
        EXPECT_TRUE(sink.Events().empty()) << m.name;
        EXPECT_EQ(slots.bound, 7) << m.name;
    }
    RecordingSink sink;
    g.DrawGripPoints(sink);
    EXPECT_TRUE(sink.Events().empty());
}

TEST(GroupDraw, TextsOnlyDrawStrokesInLineMembersAndNothingInTriangleMembers) {
    CadGroup g = OneOfEach();
    g.displayMask = kShowTexts;
    for (const NamedMember& m : AllMembers()) {
        RecordingSink sink;
        Slots slots;
        m.draw(g, sink, slots.Get());
        // A text draws its single stroke as two vertices in every line member and nothing in any
        // triangle member.
        EXPECT_EQ(sink.Count(SinkEvent::kVertex), m.triangles ? 0u : 2u) << m.name;
    }
}

TEST(GroupDraw, GripPointsNeedOnlyANonZeroMask) {
    CadGroup g = OneOfEach();
    // kShowExtra alone is enough. Grip points are the snap line's two ends, emitted as positions
    // without colour.
    g.displayMask = kShowExtra;
    RecordingSink sink;
    g.DrawGripPoints(sink);
    EXPECT_EQ(sink.Trace(), "VV");
    ExpectPoint(sink.Vertices()[0], -1, -1, 0);
    ExpectPoint(sink.Vertices()[1], 3, 3, 0);
}

TEST(GroupDraw, TrianglesEmitTexCoordNormalColourPositionPerCorner) {
    CadGroup g;
    g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    RecordingSink sink;
    Slots slots;
    g.DrawTriangles(sink, slots.Get());
    // Each corner emits texcoord, normal, colour and then position. e[0] holds uv0 as floats, e[1]
    // normal0, e[2] colour0, and e[7] the position of corner 1, which is (1,0,0).
    EXPECT_EQ(sink.Trace(), "TNCVTNCVTNCV");
    const auto& e = sink.Events();
    EXPECT_EQ(e[0].s, 0.25f);
    EXPECT_EQ(e[0].t, 0.5f);
    ExpectPoint(e[1].value, 1, 0, 0);
    ExpectPoint(e[2].value, 0.5, 0, 0);
    ExpectPoint(e[7].value, 1, 0, 0);
}

// Texture rebinding: indexes of consecutive triangles, the bound slot before,
// the names bound, and the bound slot after.
struct BindCase {
    const char* what;
    std::vector<int32_t> indexes;
    int32_t boundBefore;
    std::vector<uint32_t> bindings;
    int32_t boundAfter;
};

TEST(GroupDraw, TextureRebindingRule) {
    // A slot is rebound only when the index differs from bound, and bound then records the raw
    // index. In the past-the-table row, 4 is not below the table size of 4, so name 0 is bound but
    // bound becomes 4. A negative index likewise binds 0 and stores -3.
    const std::vector<BindCase> cases = {
        {"same texture twice binds once", {2, 2}, 0, {12}, 2},
        {"index 0 after a texture binds name 0", {1, 0}, 0, {11, 0}, 0},
        {"already bound slot causes no rebinding", {3, 3}, 3, {}, 3},
        {"each change rebinds", {1, 2, 1}, 0, {11, 12, 11}, 1},
        {"index past the table draws untextured", {1, 4}, 0, {11, 0}, 4},
        {"index far past the table draws untextured", {100000}, 0, {0}, 100000},
        {"negative index draws untextured", {-3}, 1, {0}, -3},
    };
    for (const BindCase& c : cases) {
        CadGroup g;
        for (int32_t index : c.indexes) g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, index);
        RecordingSink sink;
        Slots slots;
        slots.bound = c.boundBefore;
        g.DrawTriangles(sink, slots.Get());
        EXPECT_EQ(sink.Bindings(), c.bindings) << c.what;
        EXPECT_EQ(slots.bound, c.boundAfter) << c.what;
        // Every binding closes the batch and opens a triangle batch again.
        EXPECT_EQ(sink.Count(SinkEvent::kEnd), c.bindings.size()) << c.what;
        EXPECT_EQ(sink.Count(SinkEvent::kBegin), c.bindings.size()) << c.what;
        // Every batch reopened after a binding is a triangle batch.
        for (const SinkEvent& e : sink.Events()) {
            if (e.kind == SinkEvent::kBegin) {
                EXPECT_EQ(e.batch, SinkBatch::kTriangles) << c.what;
            }
        }
    }
}

TEST(GroupDraw, RebindingIsEndBindBeginBeforeTheTriangle) {
    CadGroup g;
    g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1);
    RecordingSink sink;
    Slots slots;
    g.DrawTrianglesOffset(sink, {0, 0, 0}, slots.Get());
    // The member ends a batch it never began, so the caller must have a triangle batch open before
    // the call.
    EXPECT_EQ(sink.Trace(), "EXBTNCVTNCVTNCV");
}

TEST(GroupDraw, BoundSlotIsSharedAcrossGroups) {
    CadGroup a, b;
    a.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2);
    b.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2);
    RecordingSink sink;
    Slots slots;
    // Both groups share one bound slot, so b sees texture 2 already bound and binds nothing.
    a.DrawTriangles(sink, slots.Get());
    b.DrawTrianglesTinted(sink, slots.Get(), 0.8);
    EXPECT_EQ(sink.Bindings(), std::vector<uint32_t>{12});
}

TEST(GroupDraw, EmptyNameTableDrawsEverythingUntextured) {
    CadGroup g;
    g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1);
    RecordingSink sink;
    int32_t bound = 0;
    // With no names, every index counts as past the table and binds name 0.
    g.DrawTriangles(sink, TextureSlots{&bound, nullptr, 0});
    EXPECT_EQ(sink.Bindings(), std::vector<uint32_t>{0});
}

TEST(GroupDraw, TintMultipliesCornerColours) {
    CadGroup g;
    g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    g.triangles[0].color0 = {1, 0.5, 0.25};
    RecordingSink sink;
    Slots slots;
    g.DrawTrianglesTinted(sink, slots.Get(), 0.8);
    // Each channel of colour0 is multiplied by 0.8.
    ExpectPoint(sink.Events()[2].value, 0.8, 0.5 * 0.8, 0.25 * 0.8);
}

TEST(GroupDraw, MirroredTriangleEmitsCornersZeroTwoOneWithOwnAttributes) {
    CadGroup g;
    g.triangles.AddNew() = Tri({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    RecordingSink sink;
    Slots slots;
    // Mirror across the x axis of the XY plane, then move by the base.
    g.DrawTrianglesMirrored(sink, MirrorAxis{1, 0, 0, 1}, {10, 0, 0}, 2, slots.Get());
    const auto& e = sink.Events();
    ASSERT_EQ(sink.Trace(), "TNCVTNCVTNCV");
    struct Corner {
        float s, t;
        Point3 normal, colour, pos;
    };
    // Corners come out in the order 0, 2, 1, each with its own uv, normal and colour. A position
    // becomes (x,-y,z) plus (10,0,0): (1,2,3) gives (11,-2,3) and (7,8,9) gives (17,-8,9). The
    // reflection reverses orientation, and swapping corners 1 and 2 reverses it back.
    const Corner expected[3] = {
        {0.25f, 0.5f, {1, 0, 0}, {0.5, 0, 0}, {11, -2, 3}},
        {0, 1, {0, 0, 1}, {0, 0, 0.5}, {17, -8, 9}},
        {1, 0, {0, 1, 0}, {0, 0.5, 0}, {14, -5, 6}},
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(e[4 * k].s, expected[k].s);
        EXPECT_EQ(e[4 * k].t, expected[k].t);
        ExpectPoint(e[4 * k + 1].value, expected[k].normal.x, expected[k].normal.y, expected[k].normal.z);
        ExpectPoint(e[4 * k + 2].value, expected[k].colour.x, expected[k].colour.y, expected[k].colour.z);
        ExpectPoint(e[4 * k + 3].value, expected[k].pos.x, expected[k].pos.y, expected[k].pos.z);
    }
}

// Transformed position of the point (1, 2, 3) under each preview, for the
// triangle and the line members alike; normals stay untouched.
struct XformCase {
    const char* what;
    // The triangle and line forms of one preview must move (1,2,3) to the same expected point.
    std::function<void(const CadGroup&, VertexSink&, const TextureSlots&)> triangles;
    std::function<void(const CadGroup&, VertexSink&)> lines;
    Point3 expected;
};

TEST(GroupDraw, PreviewTransformsMovePositionsOnly) {
    const RotationTriple quarter{0, 1, 1};  // 90 degrees
    // Offset gives (1,2,3)+(10,20,30). Kind 2 turns (1,2) to (-2,1) about the origin and then adds
    // (100,0,0), giving (98,1,3), which matches RotatePoint kind 12 rather than kind 2. YZ turns
    // (2,3) to (-3,2). The (0,1) mirror negates x and adds (0,0,5), giving (-1,2,8). Scaling x and
    // z by 3 about (1,1,1) gives x=1 and z=1+2*3=7.
    const std::vector<XformCase> cases = {
        {"offset", [](auto& g, auto& s, auto& t) { g.DrawTrianglesOffset(s, {10, 20, 30}, t); },
         [](auto& g, auto& s) { g.DrawLinesOffset(s, {10, 20, 30}); }, {11, 22, 33}},
        {"rotate in XY about z, then by the centre",
         [=](auto& g, auto& s, auto& t) { g.DrawTrianglesRotated(s, quarter, {100, 0, 0}, 2, t); },
         [=](auto& g, auto& s) { g.DrawLinesRotated(s, quarter, {100, 0, 0}, 2); }, {98, 1, 3}},
        {"rotate in YZ about x",
         [=](auto& g, auto& s, auto& t) { g.DrawTrianglesRotated(s, quarter, {0, 0, 0}, 0, t); },
         [=](auto& g, auto& s) { g.DrawLinesRotated(s, quarter, {0, 0, 0}, 0); }, {1, -3, 2}},
        {"mirror across y in XY",
         [](auto& g, auto& s, auto& t) { g.DrawTrianglesMirrored(s, {0, 1, 0, 1}, {0, 0, 5}, 2, t); },
         [](auto& g, auto& s) { g.DrawLinesMirrored(s, {0, 1, 0, 1}, {0, 0, 5}, 2); }, {-1, 2, 8}},
        {"scale x and z about a base",
         [](auto& g, auto& s, auto& t) { g.DrawTrianglesScaled(s, {1, 1, 1}, 3, kScaleX | kScaleZ, t); },
         [](auto& g, auto& s) { g.DrawLinesScaled(s, {1, 1, 1}, 3, kScaleX | kScaleZ); }, {1, 2, 7}},
    };
    for (const XformCase& c : cases) {
        CadGroup g;
        g.triangles.AddNew() = Tri({1, 2, 3}, {1, 2, 3}, {1, 2, 3});
        g.lines.AddNew() = Line({1, 2, 3}, {1, 2, 3});
        RecordingSink tri, lin;
        Slots slots;
        c.triangles(g, tri, slots.Get());
        c.lines(g, lin);
        // Every corner and end sits at (1,2,3), so every emitted position must equal the expected
        // point.
        for (const Point3& p : tri.Vertices()) ExpectPoint(p, c.expected.x, c.expected.y, c.expected.z);
        for (const Point3& p : lin.Vertices()) ExpectPoint(p, c.expected.x, c.expected.y, c.expected.z);
        EXPECT_EQ(tri.Vertices().size(), 3u) << c.what;
        EXPECT_EQ(lin.Vertices().size(), 2u) << c.what;
        // e[1] is still normal0 (1,0,0) even under rotation and mirroring.
        ExpectPoint(tri.Events()[1].value, 1, 0, 0);  // first normal as stored
        ExpectPoint(g.triangles[0].vertex0, 1, 2, 3);  // the group is not changed
    }
}

TEST(GroupDraw, TextStrokesUseTextColourWhateverTheLineBefore) {
    CadGroup g;
    g.lines.AddNew() = Line({0, 0, 0}, {1, 0, 0}, {1, 0, 0});
    g.texts.AddNew() = Text({5, 5, 0}, {0, 1, 1});
    const std::vector<std::pair<const char*, std::function<void(RecordingSink&)>>> members = {
        {"plain", [&](RecordingSink& s) { g.DrawLines(s); }},
        {"offset", [&](RecordingSink& s) { g.DrawLinesOffset(s, {1, 1, 1}); }},
        {"rotated", [&](RecordingSink& s) { g.DrawLinesRotated(s, {0, 1, 1}, {0, 0, 0}, 2); }},
        {"mirrored", [&](RecordingSink& s) { g.DrawLinesMirrored(s, {1, 0, 0, 1}, {0, 0, 0}, 2); }},
        {"scaled", [&](RecordingSink& s) { g.DrawLinesScaled(s, {0, 0, 0}, 2, 1); }},
    };
    for (const auto& [what, draw] : members) {
        RecordingSink sink;
        draw(sink);
        // The line gives two colour and position pairs, then the text gives one colour and its two
        // stroke positions. e[4] must be the text colour (0,1,1), not the line's red or the
        // stroke's grey.
        EXPECT_EQ(sink.Trace(), "CVCVCVV") << what;
        ExpectPoint(sink.Events()[4].value, 0, 1, 1);
    }
}

TEST(GroupDraw, LinesAndTextsFollowTheirOwnFlags) {
    CadGroup g = OneOfEach();
    // With only kShowLines set, just the line's two ends are drawn and the text is hidden.
    g.displayMask = kShowLines;
    RecordingSink sink;
    g.DrawLines(sink);
    EXPECT_EQ(sink.Trace(), "CVCV");
}

TEST(GroupDraw, ScalePreviewMovesTextUnlessUniform) {
    CadGroup g;
    g.texts.AddNew() = Text({2, 3, 4}, {1, 1, 1});  // stroke (2,3,4)-(3,4,4)
    struct Case {
        int mask;
        Point3 p0, p1;
    };
    const Case cases[] = {
        // x only: the insertion point moves from x=2 to x=4, the stroke keeps its size.
        {kScaleX, {4, 3, 4}, {5, 4, 4}},
        // all axes: the stroke is scaled about the base.
        {kScaleAll, {4, 6, 8}, {6, 8, 8}},
        // y and z but not x: still a move.
        {kScaleY | kScaleZ, {2, 6, 8}, {3, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RecordingSink sink;
        // Scaling uses factor 2 about the origin. The insertion point (2,3,4) is scaled along the
        // masked axes, and the stroke follows according to the mask.
        g.DrawLinesScaled(sink, {0, 0, 0}, 2, c.mask);
        const auto v = sink.Vertices();
        ASSERT_EQ(v.size(), 2u);
        ExpectPoint(v[0], c.p0.x, c.p0.y, c.p0.z);
        ExpectPoint(v[1], c.p1.x, c.p1.y, c.p1.z);
    }
}

TEST(GroupDraw, ProjectedUvPicksAxesAndOrdersColourNormalTexCoordPosition) {
    CadGroup g;
    g.triangles.AddNew() = Tri({1, 2, 3}, {0, 0, 0}, {0, 0, 0});
    const Point3 origin{0.5, 0.25, 0.125};
    struct Case {
        int axes;
        double su, sv;
        float s, t;
    };
    // s is su times the first chosen coordinate minus origin's same coordinate, and t uses sv and
    // the second. For axes 0 that gives 2*2-0.25 and 3*3-0.125. The order is colour, normal,
    // texcoord, position, unlike DrawTriangles, so e[2] is the texcoord and e[3] the position.
    const Case cases[] = {
        {2, 1, 1, 1 - 0.5f, 2 - 0.25f},        // (x, y)
        {7, 1, 1, 1 - 0.5f, 2 - 0.25f},        // anything else acts as (x, y)
        {0, 2, 3, 2 * 2 - 0.25f, 3 * 3 - 0.125f},  // (y, z)
        {1, 2, 3, 2 * 1 - 0.5f, 3 * 3 - 0.125f},   // (x, z), as the stored projection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axes);
        RecordingSink sink;
        Slots slots;
        g.DrawTrianglesProjectedUv(sink, origin, c.su, c.sv, c.axes, slots.Get());
        ASSERT_EQ(sink.Trace(), "CNTVCNTVCNTV");
        EXPECT_EQ(sink.Events()[2].s, c.s);
        EXPECT_EQ(sink.Events()[2].t, c.t);
        ExpectPoint(sink.Events()[3].value, 1, 2, 3);
    }
}

TEST(GroupDraw, ProjectedUvIsEmittedInSinglePrecision) {
    CadGroup g;
    g.triangles.AddNew() = Tri({0.1, 0.2, 0}, {0, 0, 0}, {0, 0, 0});
    RecordingSink sink;
    Slots slots;
    g.DrawTrianglesProjectedUv(sink, {0, 0, 0}, 1, 1, 2, slots.Get());
    // The coordinates are computed in double and narrowed, so the expected values are the float
    // forms of 0.1 and 0.2.
    EXPECT_EQ(sink.Events()[2].s, static_cast<float>(0.1));
    EXPECT_EQ(sink.Events()[2].t, static_cast<float>(0.2));
}

TEST(GroupDraw, PickMembersEmitPositionsOnly) {
    CadGroup g = OneOfEach();
    g.triangles[0].textureIndex = 3;
    RecordingSink tri, lin;
    // Only positions are emitted. textureIndex 3 causes no binding, so textures play no part in
    // pick drawing.
    g.DrawTrianglesForPick(tri);
    g.DrawLinesForPick(lin);
    EXPECT_EQ(tri.Trace(), "VVV");
    EXPECT_EQ(lin.Trace(), "VVVV");
}

TEST(GroupDraw, TriangleEdgesGoZeroOneTwoZeroInCornerColours) {
    CadGroup g;
    g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    RecordingSink sink;
    g.DrawTriangleEdges(sink);
    ASSERT_EQ(sink.Trace(), "CVCVCVCVCVCV");
    // The edges are emitted as three segments, 0-1, 1-2 and 2-0, each end as a colour then a
    // position, making six pairs.
    const int corners[6] = {0, 1, 1, 2, 2, 0};
    for (int i = 0; i < 6; ++i) {
        const CadTriangle& t = g.triangles[0];
        const Point3& c = t.Color(corners[i]);
        const Point3& v = t.Vertex(corners[i]);
        ExpectPoint(sink.Events()[2 * i].value, c.x, c.y, c.z);
        ExpectPoint(sink.Events()[2 * i + 1].value, v.x, v.y, v.z);
    }
}

TEST(GroupDraw, NormalsRunFromEachVertexByLengthWithoutColour) {
    CadGroup g;
    g.triangles.AddNew() = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    RecordingSink sink;
    // Each vertex is followed by vertex plus normal times 2, with no colours. Vertex 1 gives
    // (1,0,0)+(0,1,0)*2=(1,2,0).
    g.DrawNormals(sink, 2);
    ASSERT_EQ(sink.Trace(), "VVVVVV");
    const auto v = sink.Vertices();
    ExpectPoint(v[1], 2, 0, 0);
    ExpectPoint(v[3], 1, 2, 0);
    ExpectPoint(v[5], 0, 1, 2);
}

}  // namespace
