// A binary model of every record kind whose records lose, double or gain one
// byte at several places inside each section, and one whose strings lose a
// byte, each string of each section of strings in turn. No read holds a
// record the file did not hold, none loses a record beyond the section the
// byte stands in (the sections after it are read whole), and every damage is
// said at a byte of that section. A section of lines or triangles loses at
// most the records the byte may have fallen in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/byte_io.h"
#include "native_damage_support.h"
#include "native_test_support.h"

namespace {

using Span = SectionSpan;

std::vector<Span> Spans(const std::string& b) { return SectionSpans(b); }

uint16_t U16At(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

struct Outcome {
    Kept kept;
    Said said;
    NativeReadResult result;
};

// The read against the sound one's records, each triangle by the texture file
// it names (one whose texture went with a damaged texture section keeps the
// rest); texts and names in their Latin form where the strings section may
// be what was lost.
Outcome ReadDamaged(const std::string& file, const TestDoc& sound, bool latin) {
    TestDoc back;
    Outcome o;
    o.result = back.Read(file);
    o.said = SaidOf(o.result);
    o.kept = Compare(RecordsOf(sound, latin, back.textures), RecordsOf(back, latin, back.textures));
    return o;
}

std::vector<std::pair<const char*, std::string>> OneByteAt(const std::string& b, size_t at) {
    return {{"lost", b.substr(0, at) + b.substr(at + 1)},
            {"doubled", b.substr(0, at + 1) + b.substr(at)},
            {"with a byte put before it", b.substr(0, at) + '\xA5' + b.substr(at)}};
}

TEST(NativeRecordBytes, AByteLostDoubledOrAddedAmongTheRecordsCostsOnlyItsSection) {
    for (const bool wide : {false, true}) {
        const TestDoc doc = EveryRecordKind(wide);
        const std::string b = EncodeNativeBinary(doc.View());
        TestDoc sound;
        ASSERT_FALSE(SaidOf(sound.Read(b)).any);
        long cases = 0;
        for (const Span& s : Spans(b)) {
            // From the count (or the first part) to the closing "[END]": eleven
            // places spread over it, and for records of a fixed size the bytes
            // on either side of the first two records' seam.
            const size_t from = s.content, last = s.end - 8;
            std::vector<size_t> places;
            for (size_t k = 0; k <= 10; ++k) places.push_back(from + (last - from) * k / 10);
            const bool fixed = s.tag == "[LINES]" || s.tag == "[TRIANGLES]";
            const size_t record = s.tag == "[LINES]" ? kLineRecord : kTriangleRecord;
            if (fixed) places.insert(places.end(), {from + 4 + record - 1, from + 4 + record});
            for (const size_t at : places) {
                for (const auto& [how, file] : OneByteAt(b, at)) {
                    ++cases;
                    SCOPED_TRACE(testing::Message() << s.tag << ": byte " << at - s.at << " of the section " << how
                                                    << (wide ? " (with [UTF8])" : ""));
                    const Outcome o = ReadDamaged(file, sound, s.tag == "[UTF8]");
                    EXPECT_EQ(o.kept.neverHeld, 0);
                    EXPECT_EQ(o.kept.LostBeyond(HeldBy(s.tag)), 0);
                    EXPECT_FALSE(o.result.damaged);
                    EXPECT_TRUE(o.said.Within(s.at, s.end + 1));
                    if (!fixed) continue;
                    EXPECT_EQ(o.result.shiftedSections, 1);
                    EXPECT_TRUE(o.result.shiftedSectionsAt >= s.at && o.result.shiftedSectionsAt < s.end);
                    EXPECT_LE(o.kept.Lost(), 2);
                }
            }
        }
        EXPECT_GT(cases, 200);
    }
}

// Every string of the sections of strings, where its bytes start and how
// many: texture file names, group names and descriptions, texts and font
// names, and the bytes of the "[UTF8]" entries.
struct StringAt {
    Span section;
    size_t at, length;
};

std::vector<StringAt> StringsOf(const std::string& b) {
    std::vector<StringAt> out;
    for (const Span& s : Spans(b)) {
        const auto strings = [&](size_t q, int32_t count, int perRecord, size_t between) {
            for (int32_t i = 0; i < count; ++i) {
                for (int k = 0; k < perRecord; ++k) {
                    const size_t n = U16At(b, q);
                    out.push_back({s, q + 2, n});
                    q += 2 + n + (k + 1 < perRecord ? between : 0);
                }
            }
        };
        if (s.tag == "[TEXTURES]") strings(s.content + 4, I32At(b, s.content), 1, 0);
        if (s.tag == "[TEXT]") strings(s.content + 4, I32At(b, s.content), 2, 24 + 3 + 8 + 8 + 24 + 4);
        if (s.tag == "[GROUP]") {
            for (size_t q = s.content; q < s.end - 7;) {
                const size_t n = U16At(b, q);
                const std::string part = b.substr(q + 2, n);
                const size_t length = q + 2 + n;
                if (part == "[NAMES]") strings(length + 8, I32At(b, length + 4), 2, 0);
                q = length + static_cast<size_t>(I32At(b, length));
            }
        }
        if (s.tag == "[UTF8]") {
            size_t q = s.content + 4;
            for (int32_t i = 0; i < I32At(b, s.content); ++i) {
                const auto n = static_cast<size_t>(I32At(b, q + 5));
                out.push_back({s, q + 9, n});
                q += 9 + n;
            }
        }
    }
    return out;
}

TEST(NativeRecordBytes, AByteLostInsideAStringCostsOnlyItsSection) {
    for (const bool wide : {false, true}) {
        const TestDoc doc = EveryRecordKind(wide);
        const std::string b = EncodeNativeBinary(doc.View());
        TestDoc sound;
        ASSERT_FALSE(SaidOf(sound.Read(b)).any);
        const std::vector<StringAt> strings = StringsOf(b);
        ASSERT_GE(strings.size(), 16u);
        long cases = 0;
        for (const StringAt& str : strings) {
            if (str.length == 0) continue;
            std::vector<size_t> places = {str.at, str.at + str.length / 2, str.at + str.length - 1};
            places.erase(std::unique(places.begin(), places.end()), places.end());
            for (const size_t at : places) {
                ++cases;
                const Span& s = str.section;
                SCOPED_TRACE(testing::Message() << s.tag << ": byte " << at - str.at << " of the string at byte "
                                                << str.at << " lost" << (wide ? " (with [UTF8])" : ""));
                const Outcome o = ReadDamaged(b.substr(0, at) + b.substr(at + 1), sound, s.tag == "[UTF8]");
                EXPECT_EQ(o.kept.neverHeld, 0);
                EXPECT_EQ(o.kept.LostBeyond(HeldBy(s.tag)), 0);
                EXPECT_FALSE(o.result.damaged);
                EXPECT_TRUE(o.said.Within(s.at, s.end));
            }
        }
        EXPECT_GE(cases, 40);
    }
}

// A triangle section that lost a byte read before the group section (out of
// the writers' order) checks its records' groups with no size rows read yet;
// the lines after the group section are checked against that section's rows
// all the same, and keep what they keep in a file of the writers' order.
TEST(NativeRecordBytes, RecordsAroundALostByteAreCheckedAgainstTheSizeRowsReadLast) {
    const TestDoc doc = EveryRecordKind(false);
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<Span> spans = Spans(b);
    const auto find = [&](const std::string& tag) {
        return *std::find_if(spans.begin(), spans.end(), [&](const Span& s) { return s.tag == tag; });
    };
    const Span group = find("[GROUP]"), lines = find("[LINES]"), triangles = find("[TRIANGLES]");
    ASSERT_TRUE(group.end == lines.at && lines.end == triangles.at);
    const auto lostAtSeam = [&](const Span& s, size_t record) {
        const size_t at = s.content + 4 + record - 1;
        return b.substr(s.at, at - s.at) + b.substr(at + 1, s.end - at - 1);
    };
    const std::string lostLines = lostAtSeam(lines, kLineRecord);
    const std::string inOrder = b.substr(0, lines.at) + lostLines + b.substr(lines.end);
    const std::string trianglesFirst = b.substr(0, group.at) + lostAtSeam(triangles, kTriangleRecord) +
                                       b.substr(group.at, lines.at - group.at) + lostLines + b.substr(lines.end);
    TestDoc a, c;
    const NativeReadResult ra = a.Read(inOrder), rc = c.Read(trianglesFirst);
    EXPECT_EQ(ra.shiftedSections, 1);
    EXPECT_EQ(rc.shiftedSections, 2);
    const auto linesOf = [](const TestDoc& d) { return RecordsOf(d, false).of[static_cast<int>(Held::kLines)]; };
    ASSERT_FALSE(linesOf(a).empty());
    EXPECT_EQ(linesOf(a), linesOf(c));
}

}  // namespace
