// Laid-out strokes kept as runs of points: read alike every way, shared by
// copies until one of them moves, shared still by snapshots moved together,
// and turned into line records when a stroke is made by hand.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "model/document_shift.h"
#include "model/finite.h"
#include "model/group.h"
#include "model/text.h"

namespace {

// A: an upright and a bar joined at (0,1), then a second upright on its own;
// B: one bar; so "AB" lays out as three runs of five strokes.
std::string RunsFont() {
    return "ver3data=4.0\n[LINES]\n" + SegmentRow(0, 0, 0, 1, 65) + SegmentRow(0, 1, 1, 1, 65) +
           SegmentRow(1, 0, 1, 1, 65) + SegmentRow(0, 0, 1, 0, 66) + "[END]\n";
}

struct Segment {
    Point3 p0, p1;
};

std::vector<Segment> Walked(const TextStrokes& s) {
    std::vector<Segment> out;
    s.ForEach([&out](const Point3& a, const Point3& b) { out.push_back({a, b}); });
    return out;
}

bool Same(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof(Point3)) == 0; }

class TextStrokesTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        WriteFont("runs", RunsFont());
    }
    static CadText Make(const std::u16string& content, int just, Point3 at = {}) {
        CadText t;
        t.SetAttributes(at, just, 0, 2, 30, 2, {1, 0, 0});
        t.SetFontName("runs");
        t.Layout(content);
        return t;
    }
};

// Every reader of the strokes sees the same segments in the same order: the
// walk, stroke by stroke, and as line records; and they take one block of
// points, a point shared by the two strokes it joins.
TEST_F(TextStrokesTest, LaidOutStrokesReadAlikeEveryWay) {
    for (int just : {1, 5, 9}) {
        SCOPED_TRACE(just);
        const CadText t = Make(u"AB\\nBAA", just, {1e6, -2e6, 3});
        const std::vector<Segment> walked = Walked(t.strokes);
        ASSERT_EQ(t.strokes.GetCount(), 11u);
        ASSERT_EQ(walked.size(), 11u);
        const CadLineArray& records = t.strokes;
        ASSERT_EQ(records.GetCount(), 11u);
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_TRUE(Same(t.strokes[i].p0, walked[i].p0) && Same(t.strokes[i].p1, walked[i].p1)) << i;
            EXPECT_TRUE(Same(records[i].p0, walked[i].p0) && Same(records[i].p1, walked[i].p1)) << i;
            EXPECT_EQ(t.strokes[i].state, 1);
        }
        // The joined strokes of each A share their point.
        EXPECT_TRUE(Same(walked[0].p1, walked[1].p0));
        // 8 runs of 19 points in all, less than half of 11 line records.
        EXPECT_LE(t.strokes.HeapBytes(), 19 * sizeof(Point3) + 8 * sizeof(uint32_t) + 32);
    }
}

// A copy (an undo snapshot, a copied chunk of texts) shares the strokes; moving
// one moves only its own.
TEST_F(TextStrokesTest, CopiesShareUntilOneMoves) {
    const CadText t = Make(u"AB", 1);
    CadText copy = t;
    EXPECT_TRUE(copy.strokes.SharesWith(t.strokes));
    const std::vector<Segment> before = Walked(t.strokes);
    copy.strokes.ChangePoints([](Point3& p) { p.x += 10; });
    EXPECT_FALSE(copy.strokes.SharesWith(t.strokes));
    const std::vector<Segment> after = Walked(copy.strokes), kept = Walked(t.strokes);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].p0.x, before[i].p0.x + 10);
        EXPECT_EQ(after[i].p1.x, before[i].p1.x + 10);
        EXPECT_TRUE(Same(kept[i].p0, before[i].p0) && Same(kept[i].p1, before[i].p1));
    }
}

// A text moved as a block by an offset (a grip command's working copy) keeps
// its placement and reads each point moved, the very sums moving the points
// made: once moved it costs nothing besides the placement, later a few bytes,
// not its points. Past a few moves its points become its own, still the same
// sums. Its box and reach hold every point all along.
TEST_F(TextStrokesTest, AMoveByAnOffsetKeepsThePlacement) {
    const CadText t = Make(std::u16string(100, u'A') + u"\\nB", 5, {1e6, -2e6, 0.5});
    std::vector<Segment> expected = Walked(t.strokes);
    CadGroup group;
    group.texts.Append(t);
    CadGroup moved = group;
    const Point3 offsets[] = {{10, 20, 30}, {0.1, -0.3, 1e-9}, {-7, 0, 0}, {1e6, 1, 1}, {3, 3, 3}, {0.5, 0.25, 0}};
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        moved.TranslateBack(offsets[k]);
        const Point3 back{-offsets[k].x, -offsets[k].y, -offsets[k].z};
        for (Segment& s : expected)
            for (Point3* p : {&s.p0, &s.p1}) *p = {p->x + back.x, p->y + back.y, p->z + back.z};
        const TextStrokes& now = static_cast<const CadGroup&>(moved).texts[0].strokes;
        const std::vector<Segment> walked = Walked(now);
        ASSERT_EQ(walked.size(), expected.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_TRUE(Same(walked[i].p0, expected[i].p0) && Same(walked[i].p1, expected[i].p1)) << i;
            EXPECT_TRUE(Same(now[i].p0, expected[i].p0) && Same(now[i].p1, expected[i].p1)) << i;
        }
        if (k == 0) {
            EXPECT_EQ(now.HeapBytes(), t.strokes.HeapBytes());
        }
        if (k < 4) {
            EXPECT_LE(now.HeapBytes(), t.strokes.HeapBytes() + 128);
        }
        Point3 low, high;
        ASSERT_TRUE(now.Bounds(low, high));
        const double reach = now.ReachBound();
        for (const Segment& s : walked)
            for (const Point3& p : {s.p0, s.p1}) {
                EXPECT_TRUE(low.x <= p.x && p.x <= high.x && low.y <= p.y && p.y <= high.y && low.z <= p.z &&
                            p.z <= high.z);
                EXPECT_GE(reach, std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}));
            }
    }
    // The text the copy came from is as it was.
    const std::vector<Segment> kept = Walked(static_cast<const CadGroup&>(group).texts[0].strokes);
    const std::vector<Segment> laid = Walked(t.strokes);
    ASSERT_EQ(kept.size(), laid.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(Same(kept[i].p0, laid[i].p0) && Same(kept[i].p1, laid[i].p1)) << i;
    }
}

// Two snapshots moved with the document by one offset: a text they hold as
// the document held it becomes the document's, laid out again at its new
// place, so an undo brings it back as the user saw it; a text only they hold
// (the document's was edited since) is moved as it is, and they still share it.
TEST_F(TextStrokesTest, SnapshotsMovedTogetherStillShare) {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    texts.Append(Make(u"AB", 1));
    texts.Append(Make(u"BA", 7, {5, 5, 0}));
    CadLineArray lines1 = lines, lines2 = lines;
    CadTriangleArray triangles1 = triangles, triangles2 = triangles;
    CadTextArray texts1 = texts, texts2 = texts;
    CadGroupArray groups1 = groups, groups2 = groups;
    const CadTextArray before = texts;
    texts[1].Layout(u"AA");
    ASSERT_TRUE(TranslateDocumentAndCopies(lines, triangles, texts, groups,
                                           {{&lines1, &triangles1, &texts1, &groups1},
                                            {&lines2, &triangles2, &texts2, &groups2}},
                                           {100, 0, 0}));
    const CadTextArray& t1 = texts1;
    const CadTextArray& t2 = texts2;
    const CadTextArray& document = texts;
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(t1[i].strokes.SharesWith(t2[i].strokes)) << i;
    EXPECT_TRUE(t1[0].strokes.SharesWith(document[0].strokes));
    const std::vector<Segment> laid = Walked(document[0].strokes), held = Walked(t1[0].strokes);
    ASSERT_EQ(held.size(), laid.size());
    for (size_t k = 0; k < laid.size(); ++k) EXPECT_TRUE(Same(held[k].p0, laid[k].p0) && Same(held[k].p1, laid[k].p1));
    EXPECT_TRUE(Same(t1[0].topEdge.p1, document[0].topEdge.p1) && Same(t1[0].gripPoint, document[0].gripPoint));
    const std::vector<Segment> moved = Walked(t1[1].strokes), was = Walked(before[1].strokes);
    ASSERT_EQ(moved.size(), was.size());
    for (size_t k = 0; k < was.size(); ++k) {
        EXPECT_EQ(moved[k].p0.x, was[k].p0.x + 100);
        EXPECT_EQ(moved[k].p1.y, was[k].p1.y);
    }
    EXPECT_EQ(t1[1].gripPoint.x, before[1].gripPoint.x + 100);
}

// Snapshots holding one text's strokes, each moved by an offset of its own
// since, then moved alike with the document: each reads its own sums, not
// those of the snapshot moved before it.
TEST_F(TextStrokesTest, SnapshotsMovedApartThenTogetherKeepTheirOwnSums) {
    CadLineArray lines, lines1, lines2;
    CadTriangleArray triangles, triangles1, triangles2;
    CadTextArray texts, texts1, texts2;
    CadGroupArray groups, groups1, groups2;
    texts.Append(Make(u"AB\\nBA", 5, {7, 8, 9}));
    texts1 = texts;
    texts2 = texts;
    const std::vector<Segment> laid = Walked(static_cast<const CadTextArray&>(texts)[0].strokes);
    const Point3 own[] = {{1, 2, 3}, {-0.1, 0.7, 5}}, by{100, -0.3, 0};
    texts1[0].strokes.Shift(own[0]);
    texts2[0].strokes.Shift(own[1]);
    ASSERT_TRUE(TranslateDocumentAndCopies(lines, triangles, texts, groups,
                                           {{&lines1, &triangles1, &texts1, &groups1},
                                            {&lines2, &triangles2, &texts2, &groups2}},
                                           by));
    const CadTextArray* copies[] = {&texts1, &texts2};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const std::vector<Segment> moved = Walked((*copies[c])[0].strokes);
        ASSERT_EQ(moved.size(), laid.size());
        for (size_t k = 0; k < laid.size(); ++k)
            for (int end = 0; end < 2; ++end) {
                const Point3& p = end ? laid[k].p1 : laid[k].p0;
                const Point3 expected{p.x + own[c].x + by.x, p.y + own[c].y + by.y, p.z + own[c].z + by.z};
                EXPECT_TRUE(Same(end ? moved[k].p1 : moved[k].p0, expected)) << k;
            }
    }
}

// A text keeps drawing the glyphs it was laid out with once another font has
// taken the font's place, and once the font is gone; and what it keeps of its
// own grows with its characters, not with the strokes of their glyphs.
TEST_F(TextStrokesTest, TextsKeepTheirGlyphsAfterTheFontIsReplaced) {
    const CadText t = Make(u"AB\\nBA", 5, {1e6, 2e6, 0});
    const CadText copy = t;
    const std::vector<Segment> laid = Walked(t.strokes);
    WriteFont("other", "ver3data=4.0\n[LINES]\n" + SegmentRow(0, 0, 5, 5, 65) + "[END]\n");
    CadText other;
    other.SetFontName("other");
    other.Layout(u"A");
    ASSERT_EQ(other.strokes.GetCount(), 1u);
    UseCurrentStrokeFont() = StrokeFont();
    for (const CadText* text : {&t, &copy}) {
        const std::vector<Segment> now = Walked(text->strokes);
        ASSERT_EQ(now.size(), laid.size());
        for (size_t i = 0; i < laid.size(); ++i)
            EXPECT_TRUE(Same(now[i].p0, laid[i].p0) && Same(now[i].p1, laid[i].p1)) << i;
        EXPECT_TRUE(Same(text->strokes[laid.size() - 1].p1, laid.back().p1));
    }

    const CadText hundred = Make(std::u16string(100, u'A'), 1);
    ASSERT_EQ(hundred.strokes.GetCount(), 300u);
    EXPECT_LE(hundred.strokes.HeapBytes(), 100 * (sizeof(Point3) + 4 * sizeof(uint32_t)) + 256);
    // Line breaks keep nothing of their own, however many.
    std::u16string breaks;
    for (int i = 0; i < 1000; ++i) breaks += u"\\n";
    for (int just : {1, 2, 3}) {
        EXPECT_EQ(Make(breaks, just).strokes.HeapBytes(), 0u);
        const CadText two = Make(u"A" + breaks + u"A", just);
        ASSERT_EQ(two.strokes.GetCount(), 6u);
        EXPECT_LE(two.strokes.HeapBytes(), 2 * (2 * sizeof(Point3) + 4 * sizeof(uint32_t)) + 256);
    }
}

// The write check under an origin offset that stores a text too coarsely
// for its size: a moved text the document already held, left where it was
// beside a write into its chunk, is not held against the write (its strokes,
// read from its insertion point, compare equal); moved once more, it is.
TEST_F(TextStrokesTest, AWriteCheckComparesAMovedTextWithItself) {
    const Point3 offset{1e12, 1e12, 0};
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    CadText t = Make(u"AB\\nBA", 5, {0.1 - 1e12, 0.2 - 1e12, 0});
    t.MoveTo({0.3 - 1e12, 0.2 - 1e12, 0});
    texts.Append(t);
    ASSERT_FALSE(KeepsPoints(static_cast<const CadTextArray&>(texts)[0], offset));
    WriteCheckpoint before(lines, triangles, texts, groups, nullptr, offset);
    texts[0].state = 2;
    EXPECT_EQ(before.Verdict(), WriteVerdict::kTaken);
    texts[0].MoveTo({0.4 - 1e12, 0.2 - 1e12, 0});
    EXPECT_EQ(before.Verdict(), WriteVerdict::kRoundedAway);
}

// A stroke made by hand joins the laid-out ones as a line record of its own.
TEST_F(TextStrokesTest, StrokeMadeByHandFollowsTheLaidOutOnes) {
    CadText t = Make(u"AB", 1);
    const std::vector<Segment> laid = Walked(t.strokes);
    CadLine& extra = t.strokes.AddNew();
    extra.SetP0(7, 8, 9);
    extra.color0 = {0.5, 0.5, 0.5};
    ASSERT_EQ(t.strokes.GetCount(), laid.size() + 1);
    const CadText& read = t;
    for (size_t i = 0; i < laid.size(); ++i) EXPECT_TRUE(Same(read.strokes[i].p0, laid[i].p0));
    EXPECT_EQ(read.strokes[laid.size()].p0.z, 9);
    EXPECT_EQ(read.strokes[laid.size()].color0.x, 0.5);
    t.Layout(u"B");  // a new layout keeps only what it draws
    EXPECT_EQ(t.strokes.GetCount(), 1u);
}

// A text's box holds every point of its strokes, however it was laid out
// (each working plane, justification, mirror, angle and height, glyphs that
// reach far outside their cell), moved as a block or made by hand; and laid
// out, it is at most the font's reach times the height wider on each side.
TEST_F(TextStrokesTest, BoxHoldsEveryStrokeHoweverTheTextWasMade) {
    // C: a glyph that reaches below, left of and far right of its cell.
    WriteFont("far", "ver3data=4.0\n[LINES]\n" + SegmentRow(0, 0, 0, 1, 65) + SegmentRow(0, 1, 1, 1, 65) +
                         SegmentRow(-0.5, -0.7, 3, 2.5, 67) + SegmentRow(3, 2.5, 0.2, 0.1, 67) + "[END]\n");
    auto check = [](const TextStrokes& strokes, double slack, const std::string& what) {
        Point3 low, high;
        ASSERT_TRUE(strokes.Bounds(low, high)) << what;
        Point3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
        strokes.ForEach([&](const Point3& a, const Point3& b) {
            for (const Point3& p : {a, b}) {
                EXPECT_TRUE(low.x <= p.x && p.x <= high.x && low.y <= p.y && p.y <= high.y && low.z <= p.z &&
                            p.z <= high.z)
                    << what;
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        });
        EXPECT_LE(lo.x - low.x, slack) << what;
        EXPECT_LE(high.y - hi.y, slack) << what;
    };
    for (int plane : {0, 1, 2})
        for (int just = 1; just <= 9; ++just)
            for (int mirrored : {0, 1})
                for (double angle : {0.0, 30.0, 200.0}) {
                    const std::string what = std::to_string(plane) + " " + std::to_string(just) + " " +
                                             std::to_string(mirrored) + " " + std::to_string(angle);
                    CadText t;
                    t.SetAttributes({1e5, -3, 7}, just, mirrored, plane, angle, just % 2 ? 2.5 : 0.01, {1, 1, 1});
                    t.SetFontName("far");
                    t.Layout(u"CA\\nAC");
                    const double reach = std::hypot(3, 2.5) * t.height;
                    check(t.strokes, 2 * reach + 1e-3, what);
                    CadText moved = t;
                    moved.strokes.ChangePoints([](Point3& p) { p = {p.x * 2 + 1, -p.y, p.z - 4}; });
                    check(moved.strokes, 1e-3, what + " moved");
                }
    // Texts of a group turned, mirrored, scaled and moved as a block, and the
    // document's texts shifted with their snapshots, as the commands do it.
    CadGroupArray groups;
    CadGroup& g = groups.AGroup.AddNew();
    for (int just : {1, 6, 8}) {
        CadText t;
        t.SetAttributes({3, -2, 1}, just, just % 2, just % 3, 40, 1.5, {1, 1, 1});
        t.SetFontName("far");
        t.Layout(u"AC\\nCA");
        g.AddText(t);
    }
    auto checkGroup = [&](const std::string& what) {
        const CadTextArray& texts = groups[0].texts;
        for (size_t i = 0; i < texts.GetCount(); ++i) check(texts[i].strokes, 2 * std::hypot(3, 2.5) * 1.5 * 4 + 1e-3, what);
    };
    g.Rotate({0.6, 0.8, 1}, 53.13, {1, 1, 0}, 12);
    checkGroup("turned");
    g.Mirror({1, 1, 0, 2}, 45, {0, 0, 0}, 2);
    checkGroup("mirrored");
    g.Scale({1, 2, 3}, 2, kScaleAll);
    checkGroup("scaled");
    g.TranslateBack({5, 6, 7});
    checkGroup("moved back");
    g.Translate({-5, 0, 2});
    checkGroup("moved");
    CadLineArray lines, lines1;
    CadTriangleArray triangles, triangles1;
    CadTextArray texts, texts1;
    texts.Append(Make(u"AB\\nBA", 5, {7, 8, 9}));
    texts1 = texts;
    CadGroupArray groups1 = groups;
    ASSERT_TRUE(TranslateDocumentAndCopies(lines, triangles, texts, groups, {{&lines1, &triangles1, &texts1, &groups1}},
                                           {-100, 50, 3}));
    check(texts[0].strokes, 2 * std::hypot(1, 1) * 2 + 1e-3, "shifted");
    check(static_cast<const CadTextArray&>(texts1)[0].strokes, 2 * std::hypot(1, 1) * 2 + 1e-3, "shifted copy");
    checkGroup("shifted group");

    CadText byHand = Make(u"AB", 1);
    byHand.strokes.AddNew().SetP0(-40, 50, 60);
    check(byHand.strokes, 1e-6, "by hand");
    Point3 low, high;
    EXPECT_FALSE(Make(u"", 1).strokes.Bounds(low, high));
}

// Every stroke end of s is the one expected, bit for bit, read by walk, by
// index and as records; the box and the reach hold every finite point.
void ExpectStrokes(const TextStrokes& s, const std::vector<Segment>& expected, const std::string& what) {
    const std::vector<Segment> walked = Walked(s);
    const CadLineArray records = s;
    ASSERT_EQ(walked.size(), expected.size()) << what;
    ASSERT_EQ(s.GetCount(), expected.size()) << what;
    ASSERT_EQ(records.GetCount(), expected.size()) << what;
    Point3 low, high;
    const bool boxed = s.Bounds(low, high);
    EXPECT_EQ(boxed, !expected.empty()) << what;
    const double reach = s.ReachBound();
    for (size_t i = 0; i < expected.size(); ++i) {
        const Segment& e = expected[i];
        ASSERT_TRUE(Same(walked[i].p0, e.p0) && Same(walked[i].p1, e.p1)) << what << ", stroke " << i;
        ASSERT_TRUE(Same(s[i].p0, e.p0) && Same(s[i].p1, e.p1)) << what << ", stroke " << i << " by index";
        ASSERT_TRUE(Same(records[i].p0, e.p0) && Same(records[i].p1, e.p1)) << what << ", stroke " << i << " as a record";
        for (const Point3& p : {e.p0, e.p1}) {
            if (!std::isfinite(p.x + p.y + p.z)) continue;
            EXPECT_TRUE(boxed && low.x <= p.x && p.x <= high.x && low.y <= p.y && p.y <= high.y && low.z <= p.z &&
                        p.z <= high.z)
                << what << ", stroke " << i << " outside the box";
            EXPECT_GE(reach, std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)})) << what << ", stroke " << i;
        }
    }
}

// A long run of the steps that take a text's strokes from one way of keeping
// them to another, over texts that copy one another: moves by an offset (up
// to well past the sixth in a row), copies moved alike as undo snapshots
// are, moves to a point (the text's own included), changes of every point,
// strokes made by hand, new layouts. After each step every text reads the
// strokes the same strokes kept as stored points would: those points moved
// by the same sums, changed by the same change, or laid out anew where the
// text was moved to.
TEST_F(TextStrokesTest, EveryPassageBetweenWaysKeepsEveryStrokeEnd) {
    constexpr int kTexts = 4;
    CadTextArray arrays[2];
    std::vector<Segment> expected[2][kTexts];
    for (int a = 0; a < 2; ++a)
        for (int i = 0; i < kTexts; ++i) {
            arrays[a].Append(Make(i % 2 ? u"AB\\nBA" : u"BA B", 1 + (a * kTexts + i) % 9,
                                  {a * 10.0 + i, -i * 3.5, 0.25 * i}));
            expected[a][i] = Walked(static_cast<const CadTextArray&>(arrays[a])[i].strokes);
        }
    const Point3 offsets[] = {{10, 20, 30}, {0.1, -0.3, 1e-9}, {-7, 0, 0}, {1e6, 1, 1}, {3, 3, 3}, {-0.0, 0.5, 0}};
    const Point3 targets[] = {{1e5, -0.3, 0.125}, {-2.5, 1e9, 0}, {0.1, 0.2, 0.3}};
    const auto moved = [](std::vector<Segment>& segments, const Point3& by) {
        for (Segment& s : segments)
            for (Point3* p : {&s.p0, &s.p1}) *p = {p->x + by.x, p->y + by.y, p->z + by.z};
    };
    const auto change = [](Point3& p) { p = {p.x * 0.5 + 3, p.y - 1e-9, -p.z}; };
    std::mt19937 random(20240607);
    for (int step = 0; step < 3000; ++step) {
        const int a = static_cast<int>(random() % 2), i = static_cast<int>(random() % kTexts);
        CadText& t = arrays[a][i];
        std::vector<Segment>& e = expected[a][i];
        const Point3& by = offsets[random() % 6];
        std::string what = std::to_string(step) + ": ";
        switch (random() % 16) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                what += "moved by an offset";
                t.strokes.Shift(by);
                moved(e, by);
                break;
            case 5:
            case 6: {
                what += "a copy";
                const int b = static_cast<int>(random() % 2), j = static_cast<int>(random() % kTexts);
                arrays[b][j] = static_cast<const CadTextArray&>(arrays[a])[i];
                expected[b][j] = e;
                break;
            }
            case 7:
            case 8: {
                what += "moved to a point";
                const Point3 to = random() % 3 ? targets[random() % 3] : t.baseLine.p0;
                t.MoveTo(to);
                CadText laid = t;
                laid.SetPosition(to);
                laid.Regenerate();
                e = Walked(laid.strokes);
                break;
            }
            case 9:
            case 10: {
                // Once or twice in a row, as undo snapshots under a new origin.
                what += "the texts moved alike";
                for (int times = 1 + step % 2; times > 0; --times) {
                    CadLineArray lines, lines1, lines2;
                    CadTriangleArray triangles, triangles1, triangles2;
                    CadTextArray texts;
                    CadGroupArray groups, groups1, groups2;
                    ASSERT_TRUE(TranslateDocumentAndCopies(lines, triangles, texts, groups,
                                                           {{&lines1, &triangles1, &arrays[0], &groups1},
                                                            {&lines2, &triangles2, &arrays[1], &groups2}},
                                                           by));
                    for (auto& array : expected)
                        for (std::vector<Segment>& each : array) moved(each, by);
                }
                break;
            }
            case 11:
                what += "every point changed";
                t.strokes.ChangePoints(change);
                for (Segment& s : e) {
                    change(s.p0);
                    change(s.p1);
                }
                break;
            case 12: {
                what += "a stroke made by hand";
                CadLine& line = t.strokes.AddNew();
                line.SetP0(step, -1, 2);
                line.SetP1(0.5, step, 0);
                e.push_back({line.p0, line.p1});
                if (e.size() > 2 && step % 3 == 0) {
                    t.strokes.RemoveAt(1);
                    e.erase(e.begin() + 1);
                }
                break;
            }
            case 13: {
                // Then moved twice under one map, as a snapshot that alone
                // holds a text is under two new origins.
                what += "laid out anew, then moved alike twice";
                t.Layout(step % 5 == 0 ? u"" : step % 2 ? u"A\\nB" : u"AB A");
                e = Walked(t.strokes);
                TextStrokes::ChangeMap map;
                CadLineArray::ChunkMap lineMap;
                for (int times = 0; times < 2; ++times) {
                    EXPECT_TRUE(t.strokes.ShiftAlike(map, lineMap, by)) << what;
                    moved(e, by);
                }
                break;
            }
            case 14: {
                // As a grip move's working copy is moved to its target.
                what += "a copy moved to a point";
                CadText copy = t;
                const Point3& to = targets[random() % 3];
                copy.MoveTo(to);
                CadText laid = t;
                laid.SetPosition(to);
                laid.Regenerate();
                ExpectStrokes(copy.strokes, Walked(laid.strokes), what);
                break;
            }
            default: {
                // An offset whose x is not a number cannot be kept beside the
                // block: tried on a copy, which is then let go.
                what += "a copy moved by an offset x NaN";
                CadText scratch = t;
                const Point3 odd{std::numeric_limits<double>::quiet_NaN(), 1, 2};
                std::vector<Segment> oddExpected = e;
                scratch.strokes.Shift(odd);
                moved(oddExpected, odd);
                ExpectStrokes(scratch.strokes, oddExpected, what);
                scratch.strokes.Shift(by);
                moved(oddExpected, by);
                ExpectStrokes(scratch.strokes, oddExpected, what + " then by another");
                break;
            }
        }
        for (int b = 0; b < 2; ++b)
            for (int j = 0; j < kTexts; ++j) {
                ExpectStrokes(static_cast<const CadTextArray&>(arrays[b])[j].strokes, expected[b][j],
                              what + ", text " + std::to_string(b * kTexts + j));
                if (HasFatalFailure()) return;
            }
    }
}

}  // namespace
