// Building groups: snap lines and the base-point marker, explode, name links,
// deep copies, and the container's id operations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/group.h"
#include "test_support.h"

namespace {

// Both ends get fixed, distinct colours. The snap flag decides whether a group files the line
// under snapLines or under lines.
CadLine Line(Point3 a, Point3 b, int snap = 0) {
    CadLine l;
    l.p0 = a;
    l.p1 = b;
    l.color0 = {0.1, 0.2, 0.3};
    l.color1 = {0.4, 0.5, 0.6};
    l.isSnapLine = snap;
    return l;
}

TEST(GroupBuild, NewGroupDefaults) {
    CadGroup g;
    EXPECT_EQ(g.state, 1);
    EXPECT_EQ(g.id, 0);
    EXPECT_EQ(g.displayMask, 15);
    EXPECT_EQ(g.snapLinesFixed, 0);
}

TEST(GroupBuild, UpdateBasePointTakesMinimumCornerOfGeometry) {
    CadGroup g;
    g.AddLine(Line({1, 5, 2}, {4, 0, 3}));
    g.AddTriangle(Tri({2, 2, -1}, {3, 3, 0}, {2, 4, 1}));
    // The minimum is taken per axis. For x, min(1,4,2,3,2) is 1; for y, min(5,0,2,3,4) is 0; for
    // z, min(2,3,-1,0,1) is -1. The marker is a zero-length snap line at that point with colour
    // (1,1,0). snapLinesFixed stays 0, so the snap lines still count as computed.
    g.UpdateBasePoint();
    ExpectPoint(g.basePoint, 1, 0, -1);
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    const CadLine& m = g.snapLines[0];
    ExpectPoint(m.p0, 1, 0, -1);
    ExpectPoint(m.p1, 1, 0, -1);
    ExpectPoint(m.color0, 1, 1, 0);
    ExpectPoint(m.color1, 1, 1, 0);
    EXPECT_EQ(m.isSnapLine, 1);
    EXPECT_EQ(g.snapLinesFixed, 0);
}

// The box lowered by every corner in turn, from the last record's first
// point: how the base point was always found.
Point3 WalkedBasePoint(const CadGroup& g) {
    // The box is seeded from the last line's p0, else the last triangle's vertex0, else the last
    // text's top-edge p0. With no records it keeps a default-constructed Point3.
    Point3 box;
    if (!g.lines.IsEmpty()) box = g.lines.Last().p0;
    else if (!g.triangles.IsEmpty()) box = g.triangles.Last().vertex0;
    else if (!g.texts.IsEmpty()) box = g.texts.Last().topEdge.p0;
    // std::min(a,b) returns a unless b<a. A NaN already in the box is never replaced, and a NaN
    // corner never gets in. min(0.0,-0.0) keeps whichever zero is already there, so the result
    // depends on the seed and on the order of visits.
    const auto lower = [&box](const Point3& p) {
        box.x = std::min(box.x, p.x);
        box.y = std::min(box.y, p.y);
        box.z = std::min(box.z, p.z);
    };
    // Corners are visited in this order: both ends of each line, then triangle vertices 0 to 2,
    // then top p0, top p1, bottom p0 and bottom p1 of each text.
    for (size_t i = 0; i < g.lines.GetCount(); ++i) lower(g.lines[i].p0), lower(g.lines[i].p1);
    for (size_t i = 0; i < g.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) lower(g.triangles[i].Vertex(k));
    for (size_t i = 0; i < g.texts.GetCount(); ++i) {
        const CadText& t = g.texts[i];
        for (const Point3& p : {t.topEdge.p0, t.topEdge.p1, t.bottomEdge.p0, t.bottomEdge.p1}) lower(p);
    }
    return box;
}

// The lowest corner is gathered apart from the box, so NaN, 0 and -0 in every
// order and place must come out as the walk over the box gives them.
TEST(GroupBuild, UpdateBasePointMatchesTheWalkWithNanAndSignedZeros) {
    // NaN and both zeros appear more than once, so they collide often in the picked points.
    const double nan = std::nan(""), values[] = {0.0, -0.0, nan, 1.0, -1.0, -0.0, 0.0, nan, 2.0};
    uint32_t seed = 7;
    // A fixed-seed linear congruential step makes every round repeatable. Shifting right by 8
    // drops the low bits, which cycle with short periods under a power-of-two modulus.
    const auto pick = [&] {
        seed = seed * 1664525u + 1013904223u;
        return values[(seed >> 8) % (sizeof values / sizeof values[0])];
    };
    const auto point = [&] { return Point3{pick(), pick(), pick()}; };
    for (int round = 0; round < 400; ++round) {
        CadGroup g;
        const int lines = round % 3, triangles = round / 3 % 3, texts = round / 9 % 2;
        for (int i = 0; i < lines; ++i) g.AddLine(Line(point(), point()));
        for (int i = 0; i < triangles; ++i) g.AddTriangle(Tri(point(), point(), point()));
        for (int i = 0; i < texts; ++i) {
            CadText t;
            t.topEdge.p0 = point(), t.topEdge.p1 = point(), t.bottomEdge.p0 = point(), t.bottomEdge.p1 = point();
            g.AddText(t);
        }
        const Point3 walked = WalkedBasePoint(g);
        g.UpdateBasePoint();
        // SameBits compares bit patterns, so it tells 0 from -0 and matches NaN with NaN, which ==
        // cannot do.
        EXPECT_TRUE(SameBits(g.basePoint, walked)) << "round " << round;
    }
}

TEST(GroupBuild, UpdateBasePointOnEmptyGroupIsOrigin) {
    CadGroup g;
    g.basePoint = {9, 9, 9};
    // The stale (9,9,9) must be overwritten with the origin, and the marker is still added.
    g.UpdateBasePoint();
    ExpectPoint(g.basePoint, 0, 0, 0);
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPoint(g.snapLines[0].p0, 0, 0, 0);
}

TEST(GroupBuild, UpdateBasePointKeepsExplicitSnapLines) {
    CadGroup g;
    g.snapLines.AddNew() = Line({5, 5, 5}, {6, 6, 6}, 1);
    g.basePoint = {7, 7, 7};
    g.AddLine(Line({0, 0, 0}, {1, 1, 1}));
    // With a snap line already present, the base point and the snap lines are left alone and
    // snapLinesFixed ends at 1.
    g.UpdateBasePoint();
    EXPECT_EQ(g.snapLines.GetCount(), 1u);
    EXPECT_EQ(g.snapLinesFixed, 1);
    ExpectPoint(g.basePoint, 7, 7, 7);
}

TEST(GroupBuild, FirstSnapLineReplacesMarkerThenAppends) {
    CadGroup g;
    g.AddLine(Line({0, 0, 0}, {1, 0, 0}));
    g.UpdateBasePoint();
    CadLine s = Line({2, 2, 2}, {3, 3, 3}, 1);
    s.state = 2;
    // A line flagged as a snap line goes to snapLines. The first one replaces the computed marker,
    // so the count stays 1, its state is reset to 1 and the snap lines are marked fixed. The
    // second one appends, and lines keeps only the plain line.
    g.AddLine(s);
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPoint(g.snapLines[0].p0, 2, 2, 2);
    EXPECT_EQ(g.snapLines[0].state, 1);
    EXPECT_EQ(g.snapLinesFixed, 1);
    g.AddLine(s);
    EXPECT_EQ(g.snapLines.GetCount(), 2u);
    EXPECT_EQ(g.lines.GetCount(), 1u);
}

TEST(GroupBuild, SetBasePointMovesComputedMarkerOnce) {
    CadGroup g;
    g.AddLine(Line({0, 0, 0}, {1, 0, 0}));
    g.UpdateBasePoint();
    // Both ends of the computed marker move and its colour stays. Afterwards AddSnapLine appends
    // rather than replaces, so the moved marker is no longer swapped out.
    g.SetBasePoint({4, 5, 6});
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    ExpectPoint(g.snapLines[0].p0, 4, 5, 6);
    ExpectPoint(g.snapLines[0].p1, 4, 5, 6);
    ExpectPoint(g.snapLines[0].color0, 1, 1, 0);
    ExpectPoint(g.basePoint, 0, 0, 0);  // not changed by SetBasePoint
    g.AddSnapLine(Line({1, 1, 1}, {2, 2, 2}, 1));
    EXPECT_EQ(g.snapLines.GetCount(), 2u);
}

TEST(GroupBuild, AddedRecordsStartShown) {
    CadGroup g;
    CadLine l = Line({0, 0, 0}, {1, 0, 0});
    l.state = 2;
    CadTriangle t = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    t.state = 0;
    t.textureIndex = 3;
    t.uv2 = {0.25, 0.75};
    CadText x;
    x.state = 2;
    x.text = u"ab";
    // Each Add copies the whole record but forces state to 1. textureIndex, uv and the text string
    // pass through unchanged.
    g.AddLine(l);
    g.AddTriangle(t);
    g.AddText(x);
    EXPECT_EQ(g.lines[0].state, 1);
    EXPECT_EQ(g.triangles[0].state, 1);
    EXPECT_EQ(g.triangles[0].textureIndex, 3);
    EXPECT_EQ(g.triangles[0].uv2.v, 0.75);
    EXPECT_EQ(g.texts[0].state, 1);
    EXPECT_EQ(g.texts[0].text, u"ab");
}

TEST(GroupBuild, ExplodeSkipsMarkerAndKeepsStates) {
    CadGroup g;
    g.AddLine(Line({0, 0, 0}, {1, 0, 0}));
    g.UpdateBasePoint();                    // marker, replaced by the next snap line
    g.AddSnapLine(Line({0, 0, 0}, {0, 0, 0}, 1));  // an explicit zero-length marker
    g.AddSnapLine(Line({0, 0, 0}, {2, 2, 2}, 1));  // a real snap line
    g.lines[0].state = 2;
    g.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    CadLineArray lines;
    CadTriangleArray tris;
    CadTextArray texts;
    // With flag 1, snap lines come first and the zero-length one is skipped, then the plain lines
    // follow with their states intact.
    g.Explode(lines, tris, texts, 1);
    ASSERT_EQ(lines.GetCount(), 2u);
    EXPECT_EQ(lines[0].isSnapLine, 1);
    ExpectPoint(lines[0].p1, 2, 2, 2);
    EXPECT_EQ(lines[1].state, 2);
    EXPECT_EQ(tris.GetCount(), 1u);
    lines.Empty();
    // lines was emptied so that this count covers only this call; with flag 0 no snap line is
    // included.
    g.Explode(lines, tris, texts, 0);
    EXPECT_EQ(lines.GetCount(), 1u);
    EXPECT_EQ(g.lines.GetCount(), 1u);  // the group itself is unchanged
}

TEST(GroupBuild, AppendGroupCopiesContentOnly) {
    CadGroup a, b;
    a.SetId(301);
    a.snapLinesFixed = 0;
    b.AddLine(Line({0, 0, 0}, {1, 0, 0}));
    b.AddSnapLine(Line({0, 0, 0}, {1, 1, 1}, 1));
    b.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    b.lines[0].state = 2;
    // Lines, snap lines and triangles are copied with their states, while the target keeps its own
    // id and snapLinesFixed.
    a.AppendGroup(b);
    EXPECT_EQ(a.id, 301);
    EXPECT_EQ(a.snapLinesFixed, 0);
    EXPECT_EQ(a.lines.GetCount(), 1u);
    EXPECT_EQ(a.lines[0].state, 2);
    EXPECT_EQ(a.snapLines.GetCount(), 1u);
    EXPECT_EQ(a.triangles.GetCount(), 1u);
    // Different addresses show the line was copied into a's own storage rather than shared.
    EXPECT_NE(&a.lines[0], &b.lines[0]);
}

TEST(GroupBuild, IsSnapPointIsExact) {
    CadGroup g;
    // A group with no snap lines has no snap points. The check is exact, as in
    // Geometry.ExactComparison.
    EXPECT_EQ(g.IsSnapPoint({0, 0, 0}), 0);
    g.AddSnapLine(Line({0, 0, 0}, {1, 2, 3}, 1));
    // Both endpoints of the snap line count, and -0.0 matches 0.
    EXPECT_EQ(g.IsSnapPoint({-0.0, 0, 0}), 1);
    EXPECT_EQ(g.IsSnapPoint({1, 2, 3}), 1);
    EXPECT_EQ(g.IsSnapPoint({1, 2, 3.0000001}), 0);
}

TEST(GroupBuild, DeepCopyIsIndependent) {
    // The group is allocated raw and handed to AGroup.Add. The RemoveAt below is what releases it.
    auto* g = new CadGroup();
    g->SetId(300);
    g->AddLine(Line({0, 0, 0}, {1, 0, 0}));
    g->AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    g->AddText(CadText());
    g->UpdateBasePoint();
    CadGroupArray doc;
    doc.AGroup.Add(g);
    // Copying the array must clone every group. The later changes to the original and the removal
    // of it must not reach the snapshot, and under AddressSanitizer any shared record would show
    // up as a use after free.
    CadGroupArray snapshot = doc;
    doc[0].lines[0].SetP0(9, 9, 9);
    doc[0].triangles.Empty();
    doc.AGroup.RemoveAt(0);  // frees the original (ASan sees any sharing)
    ASSERT_EQ(snapshot.GetCount(), 1u);
    EXPECT_EQ(snapshot[0].id, 300);
    ExpectPoint(snapshot[0].lines[0].p0, 0, 0, 0);
    EXPECT_EQ(snapshot[0].triangles.GetCount(), 1u);
    EXPECT_EQ(snapshot[0].texts.GetCount(), 1u);
    EXPECT_EQ(snapshot[0].snapLines.GetCount(), 1u);
}

TEST(GroupNames, SetNameIndexAppendsThenChanges) {
    GroupNameLinkArray links;
    CadGroup g;
    g.SetId(305);
    // With no link for the id, the index reads as 0.
    EXPECT_EQ(g.GetNameIndex(links), 0);
    // The first set appends a {groupId, nameIndex} link and a later set rewrites that same link,
    // so the count stays 1.
    g.SetNameIndex(links, 2);
    ASSERT_EQ(links.GetCount(), 1u);
    EXPECT_EQ(links[0].groupId, 305);
    EXPECT_EQ(links[0].nameIndex, 2);
    g.SetNameIndex(links, 3);
    ASSERT_EQ(links.GetCount(), 1u);
    EXPECT_EQ(g.GetNameIndex(links), 3);
    g.SetNameIndex(links, -4);  // no negative index is ever stored
    EXPECT_EQ(g.GetNameIndex(links), 0);
}

TEST(GroupNames, SetNameIndexWritesEveryLinkOfTheId) {
    GroupNameLinkArray links;
    links.AddNew() = {305, 1};
    links.AddNew() = {7, 4};
    links.AddNew() = {305, 2};
    CadGroup g;
    g.SetId(305);
    // Every link carrying 305 is rewritten and the link for id 7 is left alone.
    g.SetNameIndex(links, 3);
    ASSERT_EQ(links.GetCount(), 3u);
    EXPECT_EQ(links[0].nameIndex, 3);
    EXPECT_EQ(links[1].nameIndex, 4);
    EXPECT_EQ(links[2].nameIndex, 3);
}

TEST(GroupNames, FirstLinkCounts) {
    GroupNameLinkArray links;
    links.AddNew() = {7, 4};
    links.AddNew() = {305, 1};
    links.AddNew() = {305, 2};
    CadGroup g;
    g.SetId(305);
    // With duplicate links, the first match in array order wins, giving 1 rather than 2. The
    // earlier link for id 7 is passed over.
    EXPECT_EQ(g.GetNameIndex(links), 1);
    GroupName n;
    EXPECT_TRUE(n.name.empty());
    EXPECT_TRUE(n.description.empty());
}

// Groups are built in the given order with only their ids set.
CadGroupArray WithIds(const std::vector<int>& ids) {
    CadGroupArray a;
    for (int id : ids) a.AGroup.AddNew().SetId(id);
    return a;
}

TEST(GroupContainer, FirstFreeIdTable) {
    struct Case {
        std::vector<int> ids;
        int start;
        int expected;
    } cases[] = {
        {{}, 300, 300},
        {{301, 300}, 300, 302},
        {{300, 302, 301}, 300, 303},
        {{5, 7}, 300, 300},
        {{300, 300, 301}, 300, 302},
        {{303, 301}, 301, 302},
        {{2147483647}, 2147483647, 1},
    };
    // The answer is the smallest id at or above start that no group uses; order and duplicates
    // make no difference, so {300,302,301} gives 303. Ids below start are ignored, and {303,301}
    // from 301 gives 302. When 2147483647 is taken the answer is 1 instead of an overflowing
    // value.
    for (const Case& c : cases) EXPECT_EQ(WithIds(c.ids).FirstFreeId(c.start), c.expected);
}

TEST(GroupContainer, IdsStayUniqueAfterRemovalsAndReAdds) {
    CadGroupArray a;
    // Each new group takes the first free id, so the ten groups get 300 to 309.
    for (int i = 0; i < 10; ++i) a.AGroup.AddNew().SetId(a.FirstFreeId(300));
    EXPECT_EQ(a[9].id, 309);
    a.AGroup.RemoveAt(3);  // frees 303
    // After the first removal the later groups shift down by one, so index 6 now holds 307.
    a.AGroup.RemoveAt(6);  // frees 307
    EXPECT_EQ(a.FirstFreeId(300), 303);
    // Gaps are refilled lowest first, 303 and then 307, after which the next free id is 310.
    a.AGroup.AddNew().SetId(a.FirstFreeId(300));
    EXPECT_EQ(a.FirstFreeId(300), 307);
    a.AGroup.AddNew().SetId(a.FirstFreeId(300));
    EXPECT_EQ(a.FirstFreeId(300), 310);
    for (size_t i = 0; i < a.GetCount(); ++i)
        for (size_t j = i + 1; j < a.GetCount(); ++j) EXPECT_NE(a[i].id, a[j].id);
}

TEST(GroupContainer, FindOrCreateAndRowBuilders) {
    CadGroupArray a;
    // FindOrCreate returns the index of the group with that id and appends one only when none
    // exists, so the repeat call returns 0 again.
    EXPECT_EQ(a.FindOrCreate(42), 0);
    EXPECT_EQ(a.FindOrCreate(42), 0);
    ASSERT_EQ(a.GetCount(), 1u);
    EXPECT_EQ(a[0].id, 42);
    EXPECT_EQ(a.IndexOfId(42), 0);
    EXPECT_EQ(a.IndexOfId(43), -1);
    // The container's Add calls create a missing group on the fly, so id 7 lands at index 1. A
    // flagged line is routed to snapLines, as in CadGroup::AddLine.
    a.AddLine(Line({0, 0, 0}, {1, 0, 0}), 7);
    a.AddLine(Line({0, 0, 0}, {1, 1, 0}, 1), 7);
    a.AddTriangle(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 42);
    a.AddText(CadText(), 7);
    ASSERT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(a[1].id, 7);
    EXPECT_EQ(a[1].lines.GetCount(), 1u);
    EXPECT_EQ(a[1].snapLines.GetCount(), 1u);
    EXPECT_EQ(a[1].texts.GetCount(), 1u);
    EXPECT_EQ(a[0].triangles.GetCount(), 1u);
}

}  // namespace
