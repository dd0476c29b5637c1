// Every stroke end of many texts in the shipped font, hashed bit for bit, as
// laid out and after each way a text's strokes are moved without being laid
// out again: however the strokes are kept, every reader must get the doubles
// it got when each text kept its points. The hashes were taken from that
// form of the program. The bound a placement gives without its points holds
// every point.
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <string>

#include "font_fixture.h"
#include "model/document_shift.h"
#include "model/group.h"
#include "model/text.h"

namespace {

class StrokeHash {
public:
    void Add(double v) {
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001b3ull;
    }
    void Add(const Point3& p) {
        Add(p.x);
        Add(p.y);
        Add(p.z);
    }
    void Add(const CadLine& l) {
        Add(l.p0);
        Add(l.p1);
    }
    void Add(const TextEdge& e) {
        Add(e.p0);
        Add(e.p1);
    }
    // The strokes by walk, by index and as line records, which must agree;
    // the walk is hashed once. The bound worked out without the points must
    // hold every point.
    void Add(const TextStrokes& s) {
        Add(static_cast<double>(s.GetCount()));
        size_t i = 0;
        bool alike = true;
        const CadLineArray& records = s;
        const double bound = s.ReachBound();
        s.ForEach([&](const Point3& a, const Point3& b) {
            Add(a);
            Add(b);
            for (const Point3& p : {a, b})
                for (double c : {p.x, p.y, p.z}) unbounded += !(std::fabs(c) <= bound);
            const CadLine byIndex = s[i];
            alike = alike && SameBits(byIndex.p0, a) && SameBits(byIndex.p1, b) && SameBits(records[i].p0, a) &&
                    SameBits(records[i].p1, b);
            ++i;
        });
        if (!alike || i != s.GetCount() || records.GetCount() != i) disagreements += 1;
    }
    // What a text shows: its box, grip point and strokes.
    void Add(const CadText& t) {
        Add(t.baseLine);
        Add(t.topEdge);
        Add(t.bottomEdge);
        Add(t.gripPoint);
        Add(t.strokes);
    }
    uint64_t Value() const { return hash_; }
    int disagreements = 0;
    int unbounded = 0;  // coordinates beyond ReachBound

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string Hex(uint64_t v) {
    char out[20];
    std::snprintf(out, sizeof out, "%016" PRIx64, v);
    return out;
}

using TextStrokeHash = StdTextFontTest;

// 7 contents (several lines, blanks, characters the font lacks, an empty
// one), 5 insertion points (up to 1e15, and -0), 7 angles, 4 heights, the 9
// justifications, mirrored or not, on the 3 planes: 52,920 texts, of which
// every 31st is taken (31 shares no factor with the table's sizes, so every
// value of every column is still met); the whole table, which gave the same
// hashes, takes a minute under the address checker. Taking only every
// shards-th of those texts, from the shard-th on, lets a long check run in
// parts side by side.
template <class F>
void ForEachText(F f, size_t shard = 0, size_t shards = 1) {
    size_t index = 0, taken = 0;
    const std::u16string contents[] = {u"",         u"T00042", u"AB",     u"  a  b  ",
                                       u"Line one\\nline two\\n\\nfour", u"\u00e9t\u00e9 \u4e2d\U0001F600?",
                                       u"x\\n"};
    const Point3 insertions[] = {{0, 0, 0}, {-0.0, -0.0, -0.0}, {1.5, -2.25, 3}, {1234.5678, -987.654321, 0.1},
                                 {1e15, -3e14, 7}};
    const double angles[] = {0, 90, 180, 270, 30, -45.5, 1000.25};
    const double heights[] = {1, 2.5, 0.001, 1e5};
    for (const std::u16string& content : contents)
        for (const Point3& at : insertions)
            for (double angle : angles)
                for (double height : heights)
                    for (int just = 1; just <= 9; ++just)
                        for (int mirrored = 0; mirrored <= 1; ++mirrored)
                            for (int plane = 0; plane <= 2; ++plane) {
                                if (index++ % 31 != 0 || taken++ % shards != shard) continue;
                                CadText t;
                                t.SetAttributes(at, just, mirrored, plane, angle, height, {1, 0.5, 0.25});
                                t.SetFontName("stdtext");
                                t.Layout(content);
                                f(t);
                            }
}

struct Hashes {
    StrokeHash laid, movedBack, movedAgain, movedMany, original, copyShifted, documentShifted, changed;
};

// A group holding one text, moved back as a grip command's working copy is:
// once, twice, then five times more.
void HashMovedBack(const CadText& t, Hashes& h) {
    CadGroup group;
    group.texts.Append(t);
    CadGroup moved = group;
    moved.TranslateBack({1234.5, -0.125, 3});
    h.movedBack.Add(moved.texts[0].baseLine.p0);
    h.movedBack.Add(moved.texts[0].strokes);
    moved.TranslateBack({0.1, 0.2, -0.3});
    h.movedAgain.Add(moved.texts[0].strokes);
    for (int k = 0; k < 5; ++k) moved.TranslateBack({-7.75 * k, 1e-3, 0.5});
    h.movedMany.Add(moved.texts[0].strokes);
    const CadGroup& kept = group;
    h.original.Add(kept.texts[0]);
}

// The origin offset on an undo snapshot's own texts (moved as they are) and
// on the document's (laid out again).
void HashShifted(const CadText& t, Hashes& h) {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    texts.Append(t);
    TranslateDocumentCopy(lines, triangles, texts, groups, {-1e6 + 0.5, 7.25, 0});
    const CadTextArray& copy = texts;
    h.copyShifted.Add(copy[0]);
    texts.Empty();
    texts.Append(t);
    TranslateDocument(lines, triangles, texts, groups, {-1e6 + 0.5, 7.25, 0});
    h.documentShifted.Add(copy[0]);
}

// A text moved to a new insertion point keeps its placement and reads its
// glyphs from there: every point, edge and grip point is the one a layout
// there gives, however far it went, twice in a row, moved as a group or as
// the document under a new origin, and moved as a block after that; the box
// worked out without the points holds every point. The texts are checked in
// six parts, each a test of its own.
class MovedTextHash : public TextStrokeHash, public ::testing::WithParamInterface<size_t> {
protected:
    static constexpr size_t kShards = 6;
};

TEST_P(MovedTextHash, AMovedTextIsTheTextLaidOutThere) {
    const Point3 targets[] = {{-1e6 + 0.5, 5e7, -2}, {-0.0, -0.0, -0.0}, {3e14, 1e-3, 7.25}};
    Hashes moved, laid;
    StrokeHash workMoved, workLaid;
    const size_t shard = GetParam();
    // count runs over the whole table, so each text meets the target it
    // meets when the texts are checked in one part.
    size_t outside = 0, shared = 0, count = shard, taken = 0;
    const auto boxHolds = [&](const CadText& t) {
        Point3 low, high;
        if (!t.strokes.Bounds(low, high)) return;
        t.strokes.ForEach([&](const Point3& a, const Point3& b) {
            for (const Point3& p : {a, b})
                outside += !(p.x >= low.x && p.y >= low.y && p.z >= low.z && p.x <= high.x && p.y <= high.y &&
                             p.z <= high.z);
        });
    };
    ForEachText([&](const CadText& t) {
        const Point3 at = t.baseLine.p0;
        const Point3 to = targets[count % 3];
        count += kShards;
        ++taken;
        const Point3 near{at.x + 10.1, at.y - 3.3, at.z + 7};
        CadText a = t, b = t;
        // a moved, b laid out at the same point.
        const auto moveBoth = [&](const Point3& point, StrokeHash& movedHash, StrokeHash& laidHash) {
            a.MoveTo(point);
            b.SetPosition(point);
            b.Regenerate();
            movedHash.Add(a);
            laidHash.Add(b);
            boxHolds(a);
        };
        moveBoth(to, moved.laid, laid.laid);
        const GlyphRuns* runs = nullptr;
        const TextStrokes::Frame* frame = nullptr;
        shared += t.strokes.LaidOutFrom(&runs, &frame) != nullptr &&
                  a.strokes.LaidOutFrom(&runs, &frame) == t.strokes.LaidOutFrom(&runs, &frame);
        moveBoth(near, moved.movedAgain, laid.movedAgain);
        HashMovedBack(a, moved);
        HashMovedBack(b, laid);
        HashShifted(a, moved);
        HashShifted(b, laid);
        CadGroup group;
        group.texts.Append(t);
        group.Translate({1e5, -0.3, 0.125});
        CadText c = t;
        c.SetPosition({at.x + 1e5, at.y + -0.3, at.z + 0.125});
        c.Regenerate();
        moved.changed.Add(static_cast<const CadGroup&>(group).texts[0]);
        laid.changed.Add(c);
        CadGroup from;
        from.texts.Append(b);
        CadGroup into = from;
        into.TranslateBack({5, 5, 5});
        ASSERT_TRUE(into.TranslatedFrom(from, {-2.5, 1e9, 0}));
        b.SetPosition({b.baseLine.p0.x + -2.5, b.baseLine.p0.y + 1e9, b.baseLine.p0.z + 0});
        b.Regenerate();
        moved.original.Add(static_cast<const CadGroup&>(into).texts[0]);
        laid.original.Add(b);
        // A grip move's working copy, moved back by the base point, then to
        // the target.
        CadGroup work = from;
        work.TranslateBack({5, -0.5, 1e-3});
        work.Translate({7, 2e6, -1});
        const Point3 p = from.texts[0].baseLine.p0;
        c = from.texts[0];
        c.SetPosition({(p.x + -5.0) + 7, (p.y + 0.5) + 2e6, (p.z + -1e-3) + -1});
        c.Regenerate();
        workMoved.Add(static_cast<const CadGroup&>(work).texts[0]);
        workLaid.Add(c);
    }, shard, kShards);
    const struct {
        const char* what;
        const StrokeHash &moved, &laid;
    } rows[] = {
        {"moved far", moved.laid, laid.laid},
        {"moved again", moved.movedAgain, laid.movedAgain},
        {"then moved back once", moved.movedBack, laid.movedBack},
        {"then moved back twice", moved.movedAgain, laid.movedAgain},
        {"then under a new origin as a snapshot's", moved.copyShifted, laid.copyShifted},
        {"then under a new origin as the document's", moved.documentShifted, laid.documentShifted},
        {"moved with its group", moved.changed, laid.changed},
        {"moved from a group's working copy", moved.original, laid.original},
        {"then moved back seven times", moved.movedMany, laid.movedMany},
        {"a working copy moved to its target", workMoved, workLaid},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Hex(row.moved.Value()), Hex(row.laid.Value())) << row.what;
        EXPECT_EQ(row.moved.disagreements, 0) << row.what << ": the walk, the index and the records differ";
        EXPECT_EQ(row.moved.unbounded, 0) << row.what << ": coordinates beyond the bound of the placement";
    }
    EXPECT_EQ(outside, 0u) << "points outside the box of a moved text";
    // As over the whole table (more than 1,000 of its 1,708 texts).
    EXPECT_GT(shared * 1708, taken * 1000) << "moved texts kept their placement";
}

INSTANTIATE_TEST_SUITE_P(Part, MovedTextHash, ::testing::Range(size_t{0}, size_t{6}));

TEST_F(TextStrokeHash, EveryStrokeEndIsAsWhenTextsKeptTheirPoints) {
    Hashes h;
    size_t count = 0;
    ForEachText([&](const CadText& t) {
        ++count;
        h.laid.Add(t);
        HashMovedBack(t, h);
        HashShifted(t, h);
        CadText changed = t;
        changed.strokes.ChangePoints([](Point3& p) { p = {p.x * 0.5 + 3, p.y - 1e-9, -p.z}; });
        h.changed.Add(changed.strokes);
    });
    ASSERT_EQ(count, 1708u);
    const struct {
        const char* what;
        const StrokeHash& hash;
        const char* expected;
    } rows[] = {
        {"laid out", h.laid, "aac4e920e34f70ee"},
        {"moved back once", h.movedBack, "dad178d5fce3e471"},
        {"moved back twice", h.movedAgain, "b9eda82e8ae306e6"},
        {"moved back seven times", h.movedMany, "5280161a0cc4ad10"},
        {"the text a moved copy came from", h.original, "aac4e920e34f70ee"},
        {"a snapshot's own text under a new origin", h.copyShifted, "81ba8b7a1382d266"},
        {"the document's text under a new origin", h.documentShifted, "97b43b91fe6d2685"},
        {"every point changed alike", h.changed, "f1e8b4abcf50dae9"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Hex(row.hash.Value()), row.expected) << row.what;
        EXPECT_EQ(row.hash.disagreements, 0) << row.what << ": the walk, the index and the records differ";
        EXPECT_EQ(row.hash.unbounded, 0) << row.what << ": coordinates beyond the bound of the placement";
    }
}

}  // namespace
