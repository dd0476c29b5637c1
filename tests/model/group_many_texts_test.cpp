// A group of many texts is moved on several threads, and checked as it is
// moved: every text must come out as moving it alone gives it, whichever font
// is in use and however its strokes are kept, and the check must give the
// verdict a write's check gives by reading the texts.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "model/finite.h"
#include "model/group.h"
#include "model/text.h"

namespace {

// Every double a text shows, in order: its base line, box, grip point and
// stroke ends, and how many strokes it has.
std::vector<double> Shown(const CadText& t) {
    std::vector<double> v;
    const auto add = [&v](const Point3& p) { v.insert(v.end(), {p.x, p.y, p.z}); };
    for (const Point3& p : {t.baseLine.p0, t.baseLine.p1, t.topEdge.p0, t.topEdge.p1, t.bottomEdge.p0,
                            t.bottomEdge.p1, t.gripPoint})
        add(p);
    v.push_back(static_cast<double>(t.strokes.GetCount()));
    t.strokes.ForEach([&add](const Point3& a, const Point3& b) {
        add(a);
        add(b);
    });
    return v;
}

bool SameBitsAll(const std::vector<double>& x, const std::vector<double>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!SameBits(x[i], y[i])) return false;
    return true;
}

// How many texts show other doubles than the expected ones.
size_t Differing(const CadTextArray& texts, const std::vector<std::vector<double>>& expected) {
    size_t differing = texts.GetCount() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < expected.size() && i < texts.GetCount(); ++i)
        differing += SameBitsAll(Shown(texts[i]), expected[i]) ? 0 : 1;
    return differing;
}

Point3 Sum(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// More texts than a move shares out over the cores, laid out in the font in
// use, some of them renamed since to a second font (a run of them and single
// ones) or to one that cannot be loaded, so that threads meet texts that must
// be laid out again and leave them to the calling thread; some empty, some
// with strokes made by hand.
class ManyTexts : public StdTextFontTest {
protected:
    static constexpr size_t kCount = 5000;
    void SetUp() override {
        StdTextFontTest::SetUp();
        std::filesystem::copy_file(host_.path + "/stdtext.fnt", host_.path + "/second.fnt");
        Build();
    }
    // The group anew, in a load of the font of its own.
    void Build() {
        ASSERT_TRUE(UseTextFont("second"));
        ASSERT_TRUE(UseTextFont("stdtext"));
        group = CadGroup();
        const std::u16string contents[] = {u"T00042", u"AB", u"Line one\\nline two", u"x", u"a b"};
        const double angles[] = {0, 90, 30, -45.5};
        for (size_t i = 0; i < kCount; ++i) {
            CadText t;
            const double x = 1.5 * static_cast<double>(i), y = -0.25 * static_cast<double>(i % 77);
            t.SetAttributes({x, y, 0.5}, static_cast<int32_t>(1 + i % 9), static_cast<int32_t>(i % 2),
                            static_cast<int32_t>(i % 3), angles[i % 4], 0.5 + static_cast<double>(i % 5), {1, 0, 0});
            t.SetFontName("stdtext");
            t.Layout(i % 613 == 3 ? u"" : contents[i % 5]);
            if ((i >= 1000 && i < 1150) || i % 97 == 5) t.SetFontName("second");
            if (i % 389 == 11) t.SetFontName("missing");
            if (i % 501 == 7) {
                CadLine byHand;
                byHand.p1 = {1, 2, 3};
                t.strokes.Append(byHand);
            }
            group.texts.Append(t);
        }
    }
    // What each text of the group shows once moved alone by offset, as a
    // group moved one text at a time.
    static std::vector<std::vector<double>> MovedOneByOne(const CadGroup& g, const Point3& offset) {
        std::vector<std::vector<double>> shown;
        for (size_t i = 0; i < g.texts.GetCount(); ++i) {
            CadText t = g.texts[i];
            t.baseLine.p1 = Sum(t.baseLine.p1, offset);
            t.MoveTo(Sum(t.baseLine.p0, offset));
            shown.push_back(Shown(t));
        }
        return shown;
    }
    static std::vector<std::vector<double>> ShownBy(const CadTextArray& texts) {
        std::vector<std::vector<double>> shown;
        for (size_t i = 0; i < texts.GetCount(); ++i) shown.push_back(Shown(texts[i]));
        return shown;
    }
    CadGroup group;
};

// Moved from a working copy and where it stands: each text as moving it alone
// gives it, and the copies that shared the texts as they were. The check
// made as the texts are moved is the check of the moved texts. Each way is a
// test of its own, as each takes a while.
class ManyTextsMoved : public ManyTexts, public ::testing::WithParamInterface<bool> {};

TEST_P(ManyTextsMoved, AMovedGroupHoldsEachTextAsMovingItAloneGivesIt) {
    const Point3 by{-1e6 + 0.5, 7.25, -3};
    const bool fromWorkingCopy = GetParam();
    const std::vector<std::vector<double>> original = ShownBy(group.texts);
    CadGroup moved = group;
    TextsChecked checked;
    if (fromWorkingCopy) {
        moved.TranslateBack({10, 20, 30});
        ASSERT_TRUE(moved.TranslatedFrom(group, by, &checked));
    } else {
        moved.Translate(by, &checked);
    }
    EXPECT_EQ(Differing(group.texts, original), 0u);
    TextsChecked alone;
    for (size_t i = 0; i < moved.texts.GetCount(); ++i) CheckText(moved.texts[i], alone);
    EXPECT_EQ(checked.count, kCount);
    EXPECT_TRUE(checked.finite);
    EXPECT_TRUE(SameBits(checked.reach, alone.reach));
    Build();
    EXPECT_EQ(Differing(moved.texts, MovedOneByOne(group, by)), 0u);
}

INSTANTIATE_TEST_SUITE_P(From, ManyTextsMoved, ::testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AWorkingCopy" : "WhereItStands";
                         });

// A working copy is moved back one text at a time as each text alone would
// be: its insertion point, and its strokes read moved.
TEST_F(ManyTexts, AWorkingCopyMovedBackHoldsEachTextMovedBackAlone) {
    const Point3 back{1e3 + 0.125, -7, 2};
    CadGroup working = group;
    working.TranslateBack(back);
    for (size_t i = 0; i < kCount; ++i) {
        CadText t = static_cast<const CadGroup&>(group).texts[i];
        t.baseLine.p0 = Sum(t.baseLine.p0, {-back.x, -back.y, -back.z});
        t.strokes.Shift({-back.x, -back.y, -back.z});
        ASSERT_TRUE(SameBitsAll(Shown(static_cast<const CadGroup&>(working).texts[i]), Shown(t))) << i;
    }
}

// The verdict of a write that vouched for the texts it moved is the verdict of
// reading them: taken, beyond the view, not finite; with an origin offset the
// texts are read for their rounding anyway; a vouch for an array whose count
// of texts changed since is not taken. Each case is a test of its own, as
// each takes a while.
struct VerdictCase {
    double far;  // where a text of the group lies, if not 0
    Point3 by, origin;
    WriteVerdict verdict;
};

class ManyTextsVerdict : public ManyTexts, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(ManyTextsVerdict, AMoveCheckedAsItGoesGetsTheVerdictOfReadingTheTexts) {
    const VerdictCase& c = GetParam();
    for (bool vouched : {false, true}) {
        SCOPED_TRACE(testing::Message() << "vouched " << vouched);
        if (vouched) Build();  // the group as SetUp built it, the first time
        if (c.far != 0) {
            group.texts[3001].SetPosition({c.far, 0, 0});
            group.texts[3001].Regenerate();
        }
        CadLineArray lines;
        CadTriangleArray triangles;
        CadTextArray texts;
        CadGroupArray groups;
        groups.AGroup.Append(group);
        WriteCheckpoint before(lines, triangles, texts, groups, nullptr, c.origin);
        CadGroup& g = groups[0];
        TextsChecked checked;
        g.Translate(c.by, vouched ? &checked : nullptr);
        if (vouched) before.Vouch(g.texts, checked);
        EXPECT_EQ(before.Verdict(), c.verdict);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Case, ManyTextsVerdict,
    ::testing::Values(VerdictCase{0, {1, 2, 3}, {}, WriteVerdict::kTaken},
                      VerdictCase{0, {0, 2e27, 0}, {}, WriteVerdict::kBeyondView},
                      // the drawing reached that far before
                      VerdictCase{1e300, {0, 2e27, 0}, {}, WriteVerdict::kTaken},
                      // that text alone
                      VerdictCase{1e308, {7.5e307, 0, 0}, {}, WriteVerdict::kNotFinite},
                      VerdictCase{0, {1e20, 0, 0}, {-1e20, 0, 0}, WriteVerdict::kRoundedAway},
                      VerdictCase{0, {1, 2, 3}, {-1e3, 0, 0}, WriteVerdict::kTaken}));

TEST_F(ManyTexts, AVouchForTextsWhoseCountChangedSinceIsNotTaken) {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    groups.AGroup.Append(group);
    WriteCheckpoint before(lines, triangles, texts, groups, nullptr);
    CadGroup& g = groups[0];
    TextsChecked checked;
    g.Translate({1, 2, 3}, &checked);
    before.Vouch(g.texts, checked);
    g.texts.AddNew().angle = NAN;
    EXPECT_EQ(before.Verdict(), WriteVerdict::kNotFinite);
}

}  // namespace
