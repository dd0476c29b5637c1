// Binary models with several damages in one place: two and three bytes lost
// or doubled at fixed places in one section of lines or triangles, a byte
// lost and another added in the group links, the origin offset and the
// group names, and every bit of the group sizes changed. No read holds a
// value the file never held; the records of a section are placed at every
// net shift the damages before them make, so each damage costs only the
// records around it; and a damaged size row costs no record of any section.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "native_damage_support.h"
#include "native_test_support.h"

namespace {

// A model of many lines and triangles, of the top level and of two groups,
// with names, links, a texture and an origin offset.
TestDoc ManyRecords() {
    TestDoc doc = EveryRecordKind(false);
    for (int i = 0; i < 60; ++i) {
        CadLine l;
        l.SetP0(i * 1.25 + 0.5, -i * 0.75, 3.5);
        l.SetP1(i * 0.5 - 2, i + 0.125, -1.5);
        l.SetColor0(0.25, i / 64.0, 1);
        l.SetColor1(0.5, 0.5, 0.0625);
        if (i < 30) doc.lines.Append(l);
        else doc.groups[i % 2].AddLine(l);
        CadTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.Vertex(c) = {i + c * 0.5, c - i * 0.25, 7.5};
            t.Color(c) = {c / 3.0, 0.5, 0.25};
            t.Normal(c) = {0, 0, 1};
            t.UvAt(c) = {c * 0.25, 0.75};
        }
        t.textureIndex = i % 3;
        if (i < 40) doc.triangles.Append(t);
        else doc.groups[2].AddTriangle(t);
    }
    return doc;
}

struct Read {
    TestDoc back;
    NativeReadResult result;
    Kept kept;
    Read(const std::string& file, const TestDoc& sound)
        : result(back.Read(file)),
          kept(Compare(RecordsOf(sound, false, back.textures), RecordsOf(back, false, back.textures))) {}
};

// A section of lines or triangles: where its records start and end.
struct RecordSection {
    SectionSpan span;
    size_t record, first, last;
};
RecordSection RecordSectionOf(const std::string& b, const std::string& tag) {
    const std::vector<SectionSpan> spans = SectionSpans(b);
    const SectionSpan& s =
        *std::find_if(spans.begin(), spans.end(), [&](const SectionSpan& span) { return span.tag == tag; });
    return {s, tag == "[LINES]" ? kLineRecord : kTriangleRecord, s.content + 4, s.end - 7};
}

// Bytes lost or doubled at places of one file, the latest first so that
// each place stays where the sound file has it.
std::string Damaged(std::string b, std::vector<std::pair<size_t, bool>> at) {
    std::sort(at.rbegin(), at.rend());
    for (const auto& [place, doubled] : at) {
        if (doubled) b.insert(place, 1, b[place]);
        else b.erase(place, 1);
    }
    return b;
}

TEST(NativePlacedDamages, TwoAndThreeBytesLostOrDoubledInOneSectionCostTheRecordsAroundEach) {
    const TestDoc doc = ManyRecords();
    const std::string b = EncodeNativeBinary(doc.View());
    long cases = 0;
    for (const std::string tag : {"[LINES]", "[TRIANGLES]"}) {
        const auto [s, record, first, end] = RecordSectionOf(b, tag);
        const size_t records = (end - first) / record;
        ASSERT_GE(records, 60u);
        // Three places of their own records, spread over the section, at
        // the start, the middle and the end of a record.
        const size_t places[] = {first + 9 * record + 3, first + (records / 2) * record + record / 2,
                                 first + (records - 8) * record + record - 2};
        for (int damages = 2; damages <= 3; ++damages) {
            for (int ways = 0; ways < (1 << damages); ++ways) {
                std::vector<std::pair<size_t, bool>> at;
                for (int k = 0; k < damages; ++k) at.emplace_back(places[k], (ways >> k) & 1);
                ++cases;
                SCOPED_TRACE(testing::Message() << tag << ": " << damages << " bytes, doubled " << ways);
                const Read read(Damaged(b, at), doc);
                EXPECT_EQ(read.kept.neverHeld, 0);
                EXPECT_EQ(read.kept.LostBeyond(HeldBy(tag)), 0);
                // The records each byte fell in, and those beside it that
                // cannot be told from it.
                EXPECT_LE(read.kept.Lost(), 2 * damages);
                EXPECT_GE(read.kept.Lost(), 1);
                EXPECT_FALSE(read.result.damaged);
                EXPECT_TRUE(SaidOf(read.result).Within(s.at, s.end));
            }
        }
    }
    EXPECT_EQ(cases, 24);
}

// A byte lost in one record and another added in a record further on, the
// added one first too, and both lost or both added, at bytes spread over the
// section: whatever the records between them stand at, none is read a byte
// off.
// One test for each section of records, so that the runner spreads them.
class NativePlacedDamagesIn : public ::testing::TestWithParam<const char*> {};

TEST_P(NativePlacedDamagesIn, BytesLostAndAddedAtManyPlacesReadNoValueNeverHeld) {
    const TestDoc doc = ManyRecords();
    const std::string b = EncodeNativeBinary(doc.View());
    long cases = 0;
    {
        const std::string tag = GetParam();
        const auto [s, record, first, end] = RecordSectionOf(b, tag);
        const size_t last = end - 1, step = (last - first) / 9;
        // Two records apart at least: bytes in one record or in two
        // neighbours may leave nothing but values changed in place.
        for (size_t a = first + 5; a < last; a += step) {
            for (size_t c = a + 2 * record + 11; c < last; c += step / 2 + 3) {
                for (int ways = 0; ways < 4; ++ways) {
                    std::string d = b;
                    // The later one first, so the earlier stays in place.
                    if (ways & 2) d.insert(c, 1, '\x3C');
                    else d.erase(c, 1);
                    if (ways & 1) d.insert(a, 1, '\xA5');
                    else d.erase(a, 1);
                    ++cases;
                    SCOPED_TRACE(testing::Message() << tag << ": bytes " << a - first << " and " << c - first << ", "
                                                    << ways);
                    const Read read(d, doc);
                    EXPECT_EQ(read.kept.neverHeld, 0);
                    EXPECT_EQ(read.kept.LostBeyond(HeldBy(tag)), 0);
                    EXPECT_LE(read.kept.Lost(), 5);
                    EXPECT_FALSE(read.result.damaged);
                }
            }
        }
    }
    EXPECT_GT(cases, 75);
}

INSTANTIATE_TEST_SUITE_P(Section, NativePlacedDamagesIn, ::testing::Values("[LINES]", "[TRIANGLES]"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(1, std::string(info.param).size() - 2);
                         });

// The bytes of a part of the group or settings section: its count (or
// first value) to its end.
std::pair<size_t, size_t> PartContent(const std::string& b, const std::string& tag) {
    const size_t at = b.find(tag) + tag.size();
    return {at + 4, at + static_cast<size_t>(I32At(b, at))};
}

// Where the records of a part stand: each link (8 bytes), each value of the
// origin offset (8 bytes), each string of the name rows (its length and
// bytes); from the part's first record on.
std::vector<std::pair<size_t, size_t>> RecordsOfPart(const std::string& b, const std::string& tag) {
    const auto [from, to] = PartContent(b, tag);
    std::vector<std::pair<size_t, size_t>> out;
    if (tag == "[NAMES]") {
        for (size_t q = from + 4; q < to;) {
            const size_t n = 2 + static_cast<size_t>(static_cast<uint8_t>(b[q]));
            out.emplace_back(q, q + n);
            q += n;
        }
        return out;
    }
    for (size_t q = tag == "[ID]" ? from + 4 : from; q < to; q += 8) out.emplace_back(q, q + 8);
    return out;
}

// A byte lost in one record of the group links, of the origin offset's
// values or of the strings of the name rows and another added in a record
// further on (or the other way round), with a record between them (bytes in
// one record, or in two neighbours, may leave nothing but values changed in
// place, as a changed byte does): nothing the file never held
// is read, nothing beyond that part is lost, and the damage is said.
TEST(NativePlacedDamages, ALostAndAnAddedByteInTheLinksTheOffsetOrTheNamesReadNothingNeverHeld) {
    const TestDoc doc = EveryRecordKind(false);
    const std::string b = EncodeNativeBinary(doc.View());
    long cases = 0;
    for (const std::string tag : {"[ID]", "[ORIGIN_OFFSET]", "[NAMES]"}) {
        const std::vector<std::pair<size_t, size_t>> records = RecordsOfPart(b, tag);
        const size_t apart = 2;
        ASSERT_GE(records.size(), 3u);
        // Names lost leave their links naming nothing.
        std::set<Held> allowed = HeldBy(tag);
        if (tag == "[NAMES]") allowed.insert(Held::kLinks);
        for (size_t i = 0; i < records.size(); ++i) {
            for (size_t k = i + apart; k < records.size(); ++k) {
                for (size_t lost = records[i].first; lost < records[i].second; ++lost) {
                    for (size_t added = records[k].first; added < records[k].second; added += 3) {
                        for (const bool addedFirst : {false, true}) {
                            std::string d = b;
                            // The later place first, so the earlier stays.
                            if (addedFirst) d.erase(added, 1);
                            else d.insert(added, 1, '\x2A');
                            if (addedFirst) d.insert(lost, 1, '\x2A');
                            else d.erase(lost, 1);
                            ++cases;
                            SCOPED_TRACE(testing::Message() << tag << ": byte " << lost << (addedFirst ? " added" : " lost")
                                                            << ", byte " << added << (addedFirst ? " lost" : " added"));
                            const Read read(d, doc);
                            EXPECT_EQ(read.kept.neverHeld, 0);
                            EXPECT_EQ(read.kept.LostBeyond(allowed), 0);
                            EXPECT_FALSE(read.result.damaged);
                            if (read.kept.Lost() > 0) {
                                EXPECT_TRUE(SaidOf(read.result).any);
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 150);
}

// Every bit of the size rows (their count and every value) changed in turn:
// no record of any section is lost, every record keeps its group, and a row
// whose id changed is said.
TEST(NativePlacedDamages, EveryBitOfTheSizeRowsChangedCostsNoRecord) {
    for (const bool wide : {false, true}) {
        const TestDoc doc = EveryRecordKind(wide);
        const std::string b = EncodeNativeBinary(doc.View());
        const auto [from, to] = PartContent(b, "[SIZE]");
        long cases = 0, ids = 0;
        for (size_t at = from; at < to; ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string d = b;
                d[at] = static_cast<char>(d[at] ^ (1 << bit));
                ++cases;
                SCOPED_TRACE(testing::Message() << "byte " << at - from << " bit " << bit << (wide ? " (with [UTF8])" : ""));
                const Read read(d, doc);
                EXPECT_EQ(read.kept.neverHeld, 0);
                EXPECT_EQ(read.kept.Lost(), 0);
                EXPECT_FALSE(read.result.damaged);
                // The id of a group's row (not the top level's): said at the
                // row (with the other row of that id, when it became one).
                const size_t row = (at - from - 4) / 24, value = (at - from - 4) % 24 / 4;
                if (at >= from + 4 && row > 0 && value == 0) {
                    ++ids;
                    const std::vector<size_t>& said = read.result.places.damagedSizeRows;
                    EXPECT_GE(read.result.damagedSizeRows, 1);
                    EXPECT_LE(read.result.damagedSizeRows, 2);
                    EXPECT_NE(std::find(said.begin(), said.end(), from + 4 + 24 * row), said.end());
                }
            }
        }
        EXPECT_EQ(ids, 3 * 32);
        EXPECT_EQ(cases, static_cast<long>(to - from) * 8);
    }
}

}  // namespace
