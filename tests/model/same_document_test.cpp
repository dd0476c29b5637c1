// Telling whether a command changed the document: record comparison that
// passes over the chunks a snapshot still shares.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/same_document.h"
#include "model/selection.h"

namespace {

CadTriangle Triangle(double x, int32_t texture = 0) {
    CadTriangle t;
    t.SetVertex0(x, 0, 0);
    t.SetVertex1(x + 1, 0, 0);
    t.SetVertex2(x, 1, 0);
    t.textureIndex = texture;
    return t;
}

// A snapshot of a large array, then one write: the comparison reads the one
// chunk the write made the array's own, not the array.
TEST(SameDocument, ComparingWithASnapshotReadsOnlyTheChunksAWriteTook) {
    CadTriangleArray document;
    for (int i = 0; i < 20000; ++i) document.Append(Triangle(i));
    const CadTriangleArray snapshot = document;
    long compared = 0;
    const auto same = [&compared](const CadTriangle& a, const CadTriangle& b) {
        ++compared;
        return SameRecord(a, b);
    };
    EXPECT_TRUE(document.SameRecords(snapshot, same));
    EXPECT_EQ(compared, 0);

    SetEntityState(document[12345].state, kStateSelected);  // selection is no change
    EXPECT_TRUE(document.SameRecords(snapshot, same));
    EXPECT_LE(compared, 64);
    compared = 0;
    document[12345].vertex1.y = 1e-300;
    EXPECT_FALSE(document.SameRecords(snapshot, same));
    EXPECT_LE(compared, 64);
    document[12345].vertex1.y = 0;
    EXPECT_TRUE(SameRecords(document, snapshot));

    // A record removed and an equal one appended: the records moved, and are
    // compared index by index.
    CadTriangleArray other = snapshot;
    other.RemoveAt(100);
    other.Append(Triangle(19999));
    EXPECT_FALSE(SameRecords(other, snapshot));
    other.RemoveAt(other.GetCount() - 1);
    EXPECT_FALSE(SameRecords(other, snapshot));  // one fewer
}

// What an undo would bring back counts, bit for bit; what only shows the
// entity (selection bits, a group's display mask, a text's laid-out strokes)
// does not.
TEST(SameDocument, EveryKeptFieldCountsAndViewStateDoesNot) {
    const struct {
        const char* name;
        std::function<void(CadTriangle&, CadLine&, CadText&, CadGroup&)> change;
        bool same;
    } cases[] = {
        {"triangle corner", [](CadTriangle& t, CadLine&, CadText&, CadGroup&) { t.vertex2.z = 1; }, false},
        {"triangle -0", [](CadTriangle& t, CadLine&, CadText&, CadGroup&) { t.vertex0.z = -0.0; }, false},
        {"triangle normal", [](CadTriangle& t, CadLine&, CadText&, CadGroup&) { t.normal1.x = 1; }, false},
        {"triangle uv", [](CadTriangle& t, CadLine&, CadText&, CadGroup&) { t.uv2.v = 0.5; }, false},
        {"triangle colour", [](CadTriangle& t, CadLine&, CadText&, CadGroup&) { t.color0.y = 0; }, false},
        {"triangle texture", [](CadTriangle& t, CadLine&, CadText&, CadGroup&) { t.textureIndex = 2; }, false},
        {"triangle selected", [](CadTriangle& t, CadLine&, CadText&, CadGroup&) { t.state = kStateSelected; }, true},
        {"line end", [](CadTriangle&, CadLine& l, CadText&, CadGroup&) { l.p1.x = 2; }, false},
        {"snap line", [](CadTriangle&, CadLine& l, CadText&, CadGroup&) { l.isSnapLine = 1; }, false},
        {"line hidden", [](CadTriangle&, CadLine& l, CadText&, CadGroup&) { l.state = kStateHidden; }, true},
        // assign(), not = u"b": GCC 12 sees a false overlap (-Wrestrict) in the inlined copy of a Release build.
        {"text content", [](CadTriangle&, CadLine&, CadText& x, CadGroup&) { x.text.assign(1, u'b'); }, false},
        {"text height", [](CadTriangle&, CadLine&, CadText& x, CadGroup&) { x.height = 2; }, false},
        {"text place", [](CadTriangle&, CadLine&, CadText& x, CadGroup&) { x.baseLine.p0.y = 1; }, false},
        {"text justification", [](CadTriangle&, CadLine&, CadText& x, CadGroup&) { x.justification = 5; }, false},
        {"text strokes", [](CadTriangle&, CadLine&, CadText& x, CadGroup&) { x.strokes.AddNew(); }, true},
        {"group id", [](CadTriangle&, CadLine&, CadText&, CadGroup& g) { g.SetId(302); }, false},
        {"group base point", [](CadTriangle&, CadLine&, CadText&, CadGroup& g) { g.basePoint.x = 1; }, false},
        {"group triangle", [](CadTriangle&, CadLine&, CadText&, CadGroup& g) { g.triangles[0].uv0.u = 1; }, false},
        {"group snap line", [](CadTriangle&, CadLine&, CadText&, CadGroup& g) { g.snapLines.AddNew(); }, false},
        {"group display", [](CadTriangle&, CadLine&, CadText&, CadGroup& g) { g.displayMask = kShowLines; }, true},
        {"group selected", [](CadTriangle&, CadLine&, CadText&, CadGroup& g) { g.state = kStateSelected; }, true},
    };
    for (const auto& c : cases) {
        CadTriangle t = Triangle(0);
        CadLine l;
        CadText x;
        x.text = u"a";
        CadGroup g;
        g.SetId(301);
        g.AddTriangle(Triangle(0));
        const CadTriangle t0 = t;
        const CadLine l0 = l;
        const CadText x0 = x;
        const CadGroup g0 = g;
        c.change(t, l, x, g);
        const bool same = SameRecord(t, t0) && SameRecord(l, l0) && SameRecord(x, x0) && SameRecord(g, g0);
        EXPECT_EQ(same, c.same) << c.name;
    }
}

}  // namespace
