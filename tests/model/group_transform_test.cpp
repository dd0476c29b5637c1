// Group transforms: translate (and the preview forms), rotate, mirror, scale,
// flip and switch, with what happens to snap lines, normals and texts.
#include <gtest/gtest.h>

#include <cmath>

#include "doc_dump.h"
#include "model/group.h"
#include "test_support.h"

namespace {

// Every corner distinct in every per-corner value, so exchanges show.
CadTriangle Marked() {
    // Corners come out as vertices (1,0,3), (2,2,2) and (3,4,1), with red colour parts 0, 0.1 and
    // 0.2, UVs stepping by 0.25, and texture 2. The later tests derive their expected points from
    // these.
    CadTriangle t;
    for (int k = 0; k < 3; ++k) {
        t.Vertex(k) = {1.0 + k, 2.0 * k, 3.0 - k};
        t.Color(k) = {0.1 * k, 0.2, 0.3};
        // Corner 1 gets normal (0,1,0), and corners 0 and 2 both get (0,0,1). A normal exchange
        // therefore shows only between corner 1 and another corner.
        t.Normal(k) = {0, k == 1 ? 1.0 : 0.0, k == 1 ? 0.0 : 1.0};
        t.UvAt(k) = {0.25 * k, 1 - 0.25 * k};
    }
    t.textureIndex = 2;
    return t;
}

// Compares positions, colours and normals through Same, and UVs and the texture index by exact
// equality. The entity state is not compared.
bool SameTriangle(const CadTriangle& a, const CadTriangle& b) {
    for (int k = 0; k < 3; ++k) {
        if (!Same(a.Vertex(k), b.Vertex(k)) || !Same(a.Color(k), b.Color(k)) ||
            !Same(a.Normal(k), b.Normal(k)) || a.UvAt(k).u != b.UvAt(k).u || a.UvAt(k).v != b.UvAt(k).v)
            return false;
    }
    return a.textureIndex == b.textureIndex;
}

// Builds one line from (1,0,0) to (2,0,0), the marked triangle, and a text at (5,5,0) with height
// 2, angle 30 and one stroke at that point. UpdateBasePoint runs after the line and triangle are
// in, so the marker snap line reflects them.
CadGroup SampleGroup() {
    CadGroup g;
    CadLine l;
    l.SetP0(1, 0, 0);
    l.SetP1(2, 0, 0);
    g.AddLine(l);
    g.AddTriangle(Marked());
    g.UpdateBasePoint();  // marker at (1, 0, 1)
    CadText& t = g.texts.AddNew();
    t.SetAttributes({5, 5, 0}, 1, 0, 2, 30, 2, {1, 0, 0});
    t.strokes.AddNew().SetP0(5, 5, 0);
    return g;
}

// Translate moves each record by the offset: line end (2,0,0) goes to (3,2,3) and corner 2 (3,4,1)
// to (4,6,4). basePoint keeps its value, and only the marker snap line follows.
TEST(GroupTransform, TranslateMovesMarkerNotBasePoint) {
    CadGroup g = SampleGroup();
    const Point3 base = g.basePoint;
    g.Translate({1, 2, 3});
    ExpectPoint(g.basePoint, base.x, base.y, base.z);
    ExpectPoint(g.snapLines[0].p0, base.x + 1, base.y + 2, base.z + 3);
    ExpectPoint(g.lines[0].p1, 3, 2, 3);
    ExpectPoint(g.triangles[0].vertex2, 4, 6, 4);
    ExpectPoint(g.texts[0].baseLine.p0, 6, 7, 3);
}

// Both back forms move lines, triangles, texts and strokes by minus the offset, taking line start
// (1,0,0) to (0,-1,-1). They differ only in the marker: TranslateBack moves it to x 0, and
// TranslateBackNoSnap leaves it at x 1.
TEST(GroupTransform, TranslateBackFormsTable) {
    struct Case {
        bool noSnap;
        double markerX;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        CadGroup g = SampleGroup();
        // The table relies on the marker starting at x 1.
        ASSERT_EQ(g.snapLines[0].p0.x, 1);
        if (c.noSnap)
            g.TranslateBackNoSnap({1, 1, 1});
        else
            g.TranslateBack({1, 1, 1});
        EXPECT_EQ(g.snapLines[0].p0.x, c.markerX);
        ExpectPoint(g.lines[0].p0, 0, -1, -1);
        ExpectPoint(g.triangles[0].vertex0, 0, -1, 2);
        ExpectPoint(g.texts[0].baseLine.p0, 4, 4, -1);
        ExpectPoint(g.texts[0].strokes[0].p0, 4, 4, -1);  // strokes moved, no new layout
    }
}

// A working copy (the group moved back by a grip command) that becomes the
// group translated is, bit for bit, the group Translate gives; one holding
// another count of records is refused and left alone.
TEST(GroupTransform, TranslatedFromAWorkingCopyIsTheTranslatedGroup) {
    const CadGroup g = SampleGroup();
    const Point3 by{0.1, -2.5, 1e-3};
    CadGroup expected = g;
    expected.Translate(by);
    CadGroup working = g;
    // The working copy starts at another offset, so TranslatedFrom must rebuild positions from g
    // and by rather than adjust the copy's own.
    working.TranslateBack({0.3, 0.7, 11});
    working.state = 0;
    ASSERT_TRUE(working.TranslatedFrom(g, by));
    // Comparing dumped bytes catches any field the dump writes, not only the coordinates checked
    // elsewhere.
    const auto bytes = [](const CadGroup& group) {
        docdump::Dump d;
        d.Group(group);
        return d.Bytes();
    };
    EXPECT_TRUE(bytes(working) == bytes(expected));
    // An extra line makes the record counts differ from g. TranslatedFrom returns false, and the
    // dump shows nothing changed.
    CadGroup other = g;
    other.lines.AddNew();
    const std::string before = bytes(other);
    EXPECT_FALSE(other.TranslatedFrom(g, by));
    EXPECT_TRUE(bytes(other) == before);
}

// The rows show which axes each mask scales. Mask 1 moves the text from (5,5,0) to (10,5,0), and
// mask 3 moves it to (10,10,0). Only mask 7 doubles the height from 2 to 4, while the line end x
// goes from 2 to 4 under all three.
TEST(GroupTransform, ScaleChangesTextHeightOnlyWhenUniform) {
    struct Case {
        int mask;
        double height;
        Point3 insertion;
    } cases[] = {{7, 4, {10, 10, 0}}, {3, 2, {10, 10, 0}}, {1, 2, {10, 5, 0}}};
    for (const Case& c : cases) {
        CadGroup g = SampleGroup();
        g.Scale({0, 0, 0}, 2, c.mask);
        EXPECT_EQ(g.texts[0].height, c.height) << c.mask;
        ExpectPoint(g.texts[0].baseLine.p0, c.insertion.x, c.insertion.y, c.insertion.z);
        EXPECT_EQ(g.lines[0].p1.x, 4);
        ExpectNear(g.triangles[0].Normal(1), {0, 1, 0});  // normals are not scaled
    }
}

// Kind 12 turns about Z through the origin and then adds the centre. Line start (1,0,0) thus
// becomes (0,1,0) and then (10,1,0), and the text angle gains the 90 degrees, going from 30 to
// 120.
TEST(GroupTransform, RotateKind12TurnsNormalsWithKind2) {
    CadGroup g = SampleGroup();
    g.Rotate({0, 1, 1}, 90, {10, 0, 0}, 12);
    // Corner 1 (2, 2, 2) turned about Z through the origin, then shifted by the centre.
    ExpectPoint(g.triangles[0].vertex1, 10 + (-2), 0 + 2, 2);
    ExpectPoint(g.triangles[0].normal1, -1, 0, 0);  // (0, 1, 0) turned, not shifted
    ExpectPoint(g.lines[0].p0, 10, 1, 0);
    EXPECT_EQ(g.texts[0].angle, 120);
}

TEST(GroupTransform, RotateAboutXStillTurnsTextAngle) {
    CadGroup g = SampleGroup();
    // Kind 0 turns about X here: the text point (5,5,0) goes to (5,0,5), yet the angle still grows
    // by 90 to 120.
    g.Rotate({0, 1, 1}, 90, {0, 0, 0}, 0);
    EXPECT_EQ(g.texts[0].angle, 120);
    ExpectPoint(g.texts[0].baseLine.p0, 5, 0, 5);
}

TEST(GroupTransform, RotateWithUnknownKindChangesNothing) {
    // Each of these kinds, negative or not, leaves triangle, text angle and line as SampleGroup
    // made them.
    for (int kind : {3, 9, 13, -1}) {
        CadGroup g = SampleGroup();
        g.Rotate({0, 1, 1}, 45, {1, 1, 1}, kind);
        EXPECT_TRUE(SameTriangle(g.triangles[0], Marked()));
        EXPECT_EQ(g.texts[0].angle, 30);
        ExpectPoint(g.lines[0].p0, 1, 0, 0);
    }
}

// Every row fits 180 plus twice the axis angle minus the old angle, brought into [0,360). For
// example, axis 0 takes 200 to -20 and then 340, and axis -90 takes 1e-20 to -1e-20 before
// reduction. Justification 4 is kept in every row.
TEST(GroupTransform, MirrorTextAngleTable) {
    struct Case {
        double axis, before, after;
    } cases[] = {
        {0, 30, 150}, {0, 200, 340}, {90, 0, 0}, {90, 180, 180}, {0, -30, 210}, {720, 1e-30, 180},
        {-90, 1e-20, 0},  // a tiny negative remainder must not round up to 360
    };
    for (const Case& c : cases) {
        CadGroup g;
        g.texts.AddNew().SetAttributes({0, 0, 0}, 4, 0, 2, c.before, 1, {0, 0, 0});
        // Axis {1,0,0,1} at angle 0 with kind 2 reflects y, as the triangle test below shows; this
        // table checks only the text.
        g.Mirror({1, 0, 0, 1}, c.axis, {0, 0, 0}, 2);
        EXPECT_NEAR(g.texts[0].angle, c.after, 1e-9) << c.axis << " " << c.before;
        EXPECT_GE(g.texts[0].angle, 0);
        EXPECT_LT(g.texts[0].angle, 360);
        EXPECT_EQ(g.texts[0].mirrored, 1);
        EXPECT_EQ(g.texts[0].justification, 4);
    }
}

// An infinite angle ends as 0, and mirrored ends as 0 too.
TEST(GroupTransform, MirrorNonFiniteTextAngleBecomesZero) {
    CadGroup g;
    g.texts.AddNew().SetAttributes({0, 0, 0}, 1, 1, 2, INFINITY, 1, {0, 0, 0});
    g.Mirror({1, 0, 0, 1}, 0, {0, 0, 0}, 2);
    EXPECT_EQ(g.texts[0].angle, 0);
    EXPECT_EQ(g.texts[0].mirrored, 0);
}

// Reflecting y across the X axis reverses winding, so corners 1 and 2 trade places with all their
// per-corner values. Vertex1 becomes old vertex2 with y negated, while the normals move unchanged.
TEST(GroupTransform, MirrorExchangesCornersOneAndTwo) {
    CadGroup g;
    g.AddTriangle(Marked());
    g.Mirror({1, 0, 0, 1}, 0, {0, 0, 0}, 2);
    const CadTriangle& t = g.triangles[0];
    const CadTriangle m = Marked();
    ExpectPoint(t.vertex0, m.vertex0.x, -m.vertex0.y, m.vertex0.z);
    ExpectPoint(t.vertex1, m.vertex2.x, -m.vertex2.y, m.vertex2.z);
    ExpectPoint(t.vertex2, m.vertex1.x, -m.vertex1.y, m.vertex1.z);
    EXPECT_TRUE(Same(t.color1, m.color2));
    EXPECT_TRUE(Same(t.normal1, m.normal2));  // exchanged, not reflected
    EXPECT_EQ(t.uv2.u, m.uv1.u);
}

// Two mirrors in the same axis restore vertices within tolerance, and colours, normals and UVs
// exactly. The second exchange of corners 1 and 2 undoes the first.
TEST(GroupTransform, MirrorTwiceRestores) {
    CadGroup g;
    g.AddTriangle(Marked());
    const MirrorAxis axis{3, 4, 0, 25};
    g.Mirror(axis, 53.13, {0, 0, 0}, 1);
    g.Mirror(axis, 53.13, {0, 0, 0}, 1);
    const CadTriangle& t = g.triangles[0];
    const CadTriangle m = Marked();
    for (int k = 0; k < 3; ++k) {
        ExpectNear(t.Vertex(k), m.Vertex(k));
        EXPECT_TRUE(Same(t.Color(k), m.Color(k)));
        EXPECT_TRUE(Same(t.Normal(k), m.Normal(k)));
        EXPECT_EQ(t.UvAt(k).u, m.UvAt(k).u);
    }
}

// Flip exchanges corners 1 and 2 and negates every normal, so normal1 becomes minus old normal2
// (0,0,1), giving -0 parts. Lines swap ends together with their colours, so p1 takes (1,2,3) and
// color1 takes red.
TEST(GroupTransform, FlipTwiceAndSwitchThriceRestore) {
    CadGroup g;
    g.AddTriangle(Marked());
    CadLine l;
    l.SetP0(1, 2, 3);
    l.SetColor0(1, 0, 0);
    g.AddLine(l);
    g.Flip();
    const CadTriangle& t = g.triangles[0];
    ExpectPoint(t.normal0, -0.0, -0.0, -1);
    ExpectPoint(t.normal1, -0.0, -0.0, -1);  // minus the old normal2
    ExpectPoint(t.normal2, -0.0, -1, -0.0);
    EXPECT_TRUE(Same(t.vertex1, Marked().vertex2));
    ExpectPoint(g.lines[0].p1, 1, 2, 3);
    ExpectPoint(g.lines[0].color1, 1, 0, 0);
    g.Flip();
    EXPECT_TRUE(SameTriangle(t, Marked()));
    ExpectPoint(g.lines[0].p0, 1, 2, 3);
    // Switch moves each corner's values down one place, new corner k taking old corner k+1 mod 3,
    // so three switches bring the triangle back.
    g.Switch();
    EXPECT_TRUE(Same(t.vertex0, Marked().vertex1));
    EXPECT_TRUE(Same(t.normal2, Marked().normal0));
    EXPECT_EQ(t.uv1.u, Marked().uv2.u);
    g.Switch();
    g.Switch();
    EXPECT_TRUE(SameTriangle(t, Marked()));
}

// The first snap line keeps its end at (1,1,1) through Flip and Switch, though both change
// triangles and lines.
TEST(GroupTransform, FlipAndSwitchLeaveSnapLines) {
    CadGroup g = SampleGroup();
    CadLine s;
    s.isSnapLine = 1;
    s.SetP0(0, 0, 0);
    s.SetP1(1, 1, 1);
    g.AddSnapLine(s);
    g.Flip();
    g.Switch();
    ExpectPoint(g.snapLines[0].p1, 1, 1, 1);
}

}  // namespace
