// Round trips of seeded random documents, generated in the form a read gives
// back (groups in first-appearance order, none empty, each with its base-point
// snap line, only the fields a file stores set).
#include <gtest/gtest.h>

#include <random>

#include "native_test_support.h"

namespace {

// Every value comes from the one rng_ seeded in the constructor, so the order of draws in Fill
// fixes the whole document: the same seed and dyadic flag always give the same document.
class DocGenerator {
public:
    // dyadic: every coordinate a multiple of 1/256, so adding and subtracting
    // an origin offset of the same kind is exact.
    DocGenerator(unsigned seed, bool dyadic) : rng_(seed), dyadic_(dyadic) {}

    void Fill(TestDoc& doc, const std::string& folder);

private:
    // Both bounds are inclusive: Int(0, 1) gives 0 or 1, and Int(0, 5) gives six values.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double Coord() {
        // Integers from -4000000 to 4000000 over 256 give multiples of 1/256 within ±15625, all
        // exact in a double.
        if (dyadic_) return Int(-4000000, 4000000) / 256.0;
        static const double kSpecial[] = {0.0, -0.0, 1e-300, -2.5e-7, 1e15, 0.1};
        // One draw in ten, on average, takes a special value: a signed zero, a very small or very
        // large magnitude, or 0.1.
        if (Int(0, 9) == 0) return kSpecial[Int(0, 5)];
        return std::uniform_real_distribution<double>(-1e4, 1e4)(rng_);
    }
    // In dyadic mode Int(0, 256) / 256.0 reaches 1.0 itself, so every value from 0 to 1 in steps
    // of 1/256 can occur.
    double Unit() { return dyadic_ ? Int(0, 256) / 256.0 : std::uniform_real_distribution<double>(0, 1)(rng_); }
    Point3 Pt() { return {Coord(), Coord(), Coord()}; }
    Point3 Colour() { return {Unit(), Unit(), Unit()}; }
    // The length is drawn from 0 to maxLen, so empty words occur. The alphabet must hold at least
    // one character, or Int(0, size - 1) gets a range with hi below lo.
    std::string Word(const char* alphabet, int maxLen) {
        std::string s;
        const int n = Int(0, maxLen);
        const int size = static_cast<int>(std::char_traits<char>::length(alphabet));
        for (int i = 0; i < n; ++i) s += alphabet[Int(0, size - 1)];
        return s;
    }
    CadLine Line(int32_t snap) {
        CadLine l;
        l.SetP0(Pt()), l.SetP1(Pt()), l.SetColor0(Colour()), l.SetColor1(Colour());
        l.isSnapLine = snap;
        return l;
    }
    CadTriangle Triangle(int textures) {
        CadTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.Vertex(c) = Pt(), t.Color(c) = Colour(), t.Normal(c) = Pt();
            t.UvAt(c) = {Unit(), Unit()};
        }
        // The range runs from 0 up to textures itself. With no textures it is always 0, and with 2
        // textures it is 0, 1 or 2.
        t.textureIndex = Int(0, textures);
        return t;
    }
    CadText Text() {
        CadText t;
        // Unit() + 0.5 keeps this value between 0.5 and 1.5.
        t.SetAttributes(Pt(), Int(1, 9), Int(0, 1), Int(0, 2), Coord(), Unit() + 0.5, Colour());
        t.SetFontName(Word("abcdefghijklmnopqrstuvwxyz", 8));
        // Printable ASCII, commas and the stored line break included.
        std::string content = Word("abc XYZ,.;\\n019!~", 40);
        t.text.assign(content.begin(), content.end());
        // In one text in four, on average, the char16_t U+00E9 is appended, so the text holds a
        // character outside ASCII.
        if (Int(0, 3) == 0) t.text += char16_t{0xE9};
        return t;
    }

    std::mt19937 rng_;
    bool dyadic_;
};

void DocGenerator::Fill(TestDoc& doc, const std::string& folder) {
    const int textures = Int(0, 4);
    for (int i = 0; i < textures; ++i) doc.textures.push_back(folder + "/" + Word("abcxyz", 6) + ".png");
    for (int i = Int(0, 5); i > 0; --i) doc.lines.Add(new CadLine(Line(Int(0, 1))));
    for (int i = Int(0, 5); i > 0; --i) doc.triangles.Add(new CadTriangle(Triangle(textures)));
    for (int i = Int(0, 3); i > 0; --i) doc.texts.Add(new CadText(Text()));
    const int groups = Int(0, 4);
    for (int g = 0; g < groups; ++g) {
        CadGroup& group = doc.groups.AGroup.AddNew();
        // Group g gets an id from 300 + 7g to 306 + 7g. These ranges never overlap, so the ids are
        // distinct and rise with g.
        group.SetId(300 + 7 * g + Int(0, 6));
        for (int i = Int(0, 3); i > 0; --i) group.lines.Add(new CadLine(Line(0)));
        // Int(1, 2) gives each group at least one snap line.
        for (int i = Int(1, 2); i > 0; --i) group.snapLines.Add(new CadLine(Line(1)));
        for (int i = Int(0, 3); i > 0; --i) group.triangles.Add(new CadTriangle(Triangle(textures)));
        for (int i = Int(0, 2); i > 0; --i) group.texts.Add(new CadText(Text()));
        group.snapLinesFixed = 1;
    }
    const int names = Int(0, 3);
    for (int i = 0; i < names; ++i) {
        doc.names.AddNew() = GroupName{Word("abc def", 10), Word("long, text", 20)};
    }
    for (int g = 0; g < groups; ++g) {
        // Each group gets a link with even odds. Its name index runs from 0 up to names inclusive.
        if (Int(0, 1)) doc.links.AddNew() = GroupNameLink{doc.groups[g].id, Int(0, names)};
    }
    // The offset is drawn last and only in dyadic mode, so it is itself a multiple of 1/256. The
    // draws made before it are the same as in the other mode.
    if (dyadic_) doc.originOffset = Pt();
}

constexpr unsigned kSeeds = 40;

TEST(NativeRoundTrip, BinaryIsBitForBit) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        for (bool dyadic : {false, true}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (dyadic ? " with origin offset" : ""));
            TestDoc doc;
            DocGenerator(seed, dyadic).Fill(doc, "/work/models");
            const std::string bytes = EncodeNativeBinary(doc.View());
            TestDoc back;
            const NativeReadResult r = back.Read(bytes, "/work/models");
            ASSERT_EQ(r.status, NativeReadStatus::kRead);
            EXPECT_FALSE(r.damaged);
            ExpectSameDocument(doc, back, 0);
            // Encoding the document read back must give the same bytes as the first encoding.
            EXPECT_EQ(EncodeNativeBinary(back.View()), bytes);
        }
    }
}

TEST(NativeRoundTrip, TextWithinPrintedPrecisionAndStableOnSecondExport) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        for (bool dyadic : {false, true}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (dyadic ? " with origin offset" : ""));
            TestDoc doc;
            DocGenerator(seed, dyadic).Fill(doc, "/work/models");
            // Links of group 0 are not written, and the generator makes none.
            const std::string text = EncodeNativeText(doc.View());
            TestDoc back;
            const NativeReadResult r = back.Read(text, "/work/models");
            ASSERT_EQ(r.status, NativeReadStatus::kRead);
            EXPECT_FALSE(r.damaged);
            EXPECT_EQ(r.skippedRecords, 0);
            EXPECT_FALSE(r.moreRowsThanCounted);
            // A point comes back as (point + offset) - offset, each stored
            // with six decimals: two roundings of half a unit each at most.
            ExpectSameDocument(doc, back, 1.5e-6);
            // Values already rounded to six decimals print the same again, so a second export must
            // equal the first text.
            EXPECT_EQ(EncodeNativeText(back.View()), text);
        }
    }
}

}  // namespace
