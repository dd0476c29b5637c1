// A binary model of every record kind damaged one byte at a time: every byte
// of every section tag, part tag, "[END]" and length changed, deleted,
// doubled and with another byte put before it, and every pair of known tags
// swapped. No read holds a record the file did not hold, none loses a record
// beyond the section (or part) the damage stands in, and every damage is said
// at a byte of that section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "native_damage_support.h"
#include "native_test_support.h"

namespace {

// A binary file as its sections and parts: a writer's layout, whose lengths
// are worked out again when it is put back together.
struct Part {
    std::string tag, payload;
};
struct Section {
    std::string tag, payload;
    std::vector<Part> parts;
    bool hasParts = false;
};

std::string StringOf(const std::string& s) {
    ByteWriter w;
    w.I16(static_cast<int16_t>(s.size()));
    w.Raw(s);
    return w.Bytes();
}

std::vector<Section> Parse(const std::string& b) {
    std::vector<Section> sections;
    for (const size_t at : SectionStarts(b)) {
        Section s;
        s.tag = TagAt(b, at);
        const size_t end = at + static_cast<size_t>(I32At(b, at));
        size_t q = at + 6 + s.tag.size();
        s.hasParts = s.tag == "[GROUP]" || s.tag == "[SETTINGS]";
        if (!s.hasParts) {
            s.payload = b.substr(q, end - 7 - q);
        } else {
            while (q < end - 7) {
                Part p;
                const size_t n = static_cast<uint8_t>(b[q]);
                p.tag = b.substr(q + 2, n);
                const size_t l = q + 2 + n;
                const size_t partEnd = l + static_cast<size_t>(I32At(b, l));
                p.payload = b.substr(l + 4, partEnd - l - 4);
                s.parts.push_back(p);
                q = partEnd;
            }
        }
        sections.push_back(s);
    }
    return sections;
}

// A byte that may be damaged: where it stands, the section it stands in,
// and what its damage may cost.
struct Site {
    size_t at;
    const char* what;
    std::string tag;  // of the section or part whose head or end holds it
    size_t sectionFrom, sectionTo;
};

// The file again, and every byte of its tags, "[END]"s and lengths.
std::string Build(const std::vector<Section>& sections, std::vector<Site>* sites) {
    ByteWriter w;
    w.Raw(kBinaryFirstLine), w.U8('\n'), w.I32(0), w.U8(1);
    std::string out = w.Bytes();
    for (const Section& s : sections) {
        std::string body;
        std::vector<Site> inner;
        if (s.hasParts) {
            for (const Part& p : s.parts) {
                const size_t q = body.size();
                body += StringOf(p.tag);
                ByteWriter length;
                length.I32(static_cast<int32_t>(4 + p.payload.size()));
                inner.push_back({q, "part tag", p.tag, 0, 0});
                for (size_t i = 0; i < 4; ++i) inner.push_back({body.size() + i, "part length", p.tag, 0, 0});
                for (size_t i = 1; i < 2 + p.tag.size(); ++i) inner.push_back({q + i, "part tag", p.tag, 0, 0});
                body += length.Bytes() + p.payload;
            }
        } else {
            body = s.payload;
        }
        const size_t at = out.size();
        const std::string head = StringOf(s.tag);
        ByteWriter length;
        length.I32(static_cast<int32_t>(4 + head.size() + body.size() + 7));
        out += length.Bytes() + head + body + StringOf("[END]");
        if (sites == nullptr) continue;
        const size_t to = out.size();
        for (size_t i = 0; i < 4; ++i) sites->push_back({at + i, "length", s.tag, at, to});
        for (size_t i = 0; i < head.size(); ++i) sites->push_back({at + 4 + i, "tag", s.tag, at, to});
        for (Site site : inner) {
            site.at += at + 4 + head.size();
            site.sectionFrom = at, site.sectionTo = to;
            sites->push_back(site);
        }
        for (size_t i = 0; i < 7; ++i) sites->push_back({to - 7 + i, "[END]", s.tag, at, to});
    }
    return out;
}

struct Outcome {
    Kept kept;
    Said said;
    NativeReadResult result;
};

Outcome ReadDamaged(const std::string& file, const HeldRecords& sound, const HeldRecords& soundLatin,
                    bool stringsMayGo) {
    TestDoc back;
    Outcome o;
    o.result = back.Read(file);
    o.said = SaidOf(o.result);
    // Where the strings section may be lost, texts and names are compared in
    // the Latin form that is left of them.
    o.kept = stringsMayGo ? Compare(soundLatin, RecordsOf(back, true)) : Compare(sound, RecordsOf(back, false));
    return o;
}

// Two changes of a byte: the case of a letter (a length 32 off), and a zero
// (or a high byte for a zero).
std::vector<char> ChangesOf(char byte) {
    return {static_cast<char>(byte ^ 0x20), static_cast<char>(byte == 0 ? 0xFF : 0)};
}

TEST(NativeBinaryTagBytes, EveryByteChangedDeletedAndDoubledCostsOnlyItsSection) {
    for (const bool wide : {false, true}) {
        const TestDoc doc = EveryRecordKind(wide);
        const std::string written = EncodeNativeBinary(doc.View());
        std::vector<Site> sites;
        const std::string b = Build(Parse(written), &sites);
        ASSERT_EQ(b, written);
        TestDoc sound;
        const NativeReadResult soundRead = sound.Read(b);
        ASSERT_FALSE(SaidOf(soundRead).any);
        const HeldRecords held = RecordsOf(sound, false), heldLatin = RecordsOf(sound, true);
        long cases = 0;
        for (const Site& site : sites) {
            std::vector<std::pair<std::string, std::string>> damaged;
            for (const char c : ChangesOf(b[site.at])) {
                std::string d = b;
                d[site.at] = c;
                damaged.emplace_back("changed to " + std::to_string(static_cast<uint8_t>(c)), d);
            }
            damaged.emplace_back("deleted", b.substr(0, site.at) + b.substr(site.at + 1));
            damaged.emplace_back("doubled", b.substr(0, site.at + 1) + b.substr(site.at));
            damaged.emplace_back("with a byte put before it", b.substr(0, site.at) + '\xA5' + b.substr(site.at));
            for (const auto& [how, file] : damaged) {
                ++cases;
                SCOPED_TRACE(testing::Message() << site.what << " of " << site.tag << ", byte " << site.at << " " << how
                                                << (wide ? " (with [UTF8])" : ""));
                const bool strings = site.tag == "[UTF8]";
                const Outcome o = ReadDamaged(file, held, heldLatin, strings);
                EXPECT_EQ(o.kept.neverHeld, 0);
                EXPECT_EQ(o.kept.LostBeyond(HeldBy(site.tag)), 0);
                // A tag or an "[END]" one byte off is read as it: nothing is
                // lost, but for the offset where the "[END]" after it leaves two
                // bytes it may start at (it is then said not to be read).
                const auto& passed = o.result.passedOver;
                const bool offsetNotRead =
                    std::any_of(passed.begin(), passed.end(), [](const NativeReadResult::PassedOver& p) {
                        return p.what == NativeReadResult::Passed::kOffset;
                    });
                const long offsetLost = offsetNotRead ? o.kept.lost[static_cast<int>(Held::kOffset)] : 0;
                if (std::string(site.what) != "length" && std::string(site.what) != "part length") {
                    EXPECT_EQ(o.kept.Lost() - offsetLost, 0);
                }
                EXPECT_FALSE(o.result.damaged);
                // A byte doubled or lost at a section's edge may as well be
                // the "[END]" of the section before it.
                EXPECT_TRUE(o.said.Within(site.sectionFrom - 8, site.sectionTo + 8)) << o.said.at.size();
            }
        }
        EXPECT_GT(cases, 700);
    }
}

// A section's tag and its length damaged together: the tag's name wholly
// changed, a byte of it lost, or its closing bracket doubled (a length grown
// by one then frames it as written), with each byte of the length changed
// four ways. The section is passed over up to the next whole one when
// nothing frames it: it costs at most what it holds, never the file (the
// last one, with none after it, is where reading stops).
TEST(NativeBinaryTagBytes, ATagAndALengthDamagedTogetherCostOnlyTheirSection) {
    for (const bool wide : {false, true}) {
        const TestDoc doc = EveryRecordKind(wide);
        const std::string b = EncodeNativeBinary(doc.View());
        TestDoc sound;
        sound.Read(b);
        long cases = 0;
        const std::vector<size_t> starts = SectionStarts(b);
        for (const size_t start : starts) {
            const std::string tag = TagAt(b, start);
            const size_t name = start + 7, close = start + 6 + tag.size() - 1;
            for (int t = 0; t < 3; ++t) {
                for (size_t i = 0; i < 4; ++i) {
                    const auto v = static_cast<uint8_t>(b[start + i]);
                    for (const uint8_t with : {uint8_t(v + 1), uint8_t(v - 1), uint8_t(v ^ 0x20), uint8_t(0xFF)}) {
                        std::string d = b;
                        d[start + i] = static_cast<char>(with);
                        const auto first = d.begin() + static_cast<long>(name);
                        if (t == 0) std::fill(first, first + static_cast<long>(close - name), 'Q');
                        else if (t == 1) d.erase(name + 1, 1);
                        else d.insert(close, 1, ']');
                        ++cases;
                        const char* how = t == 0 ? " renamed" : t == 1 ? " lost a byte" : " doubled its ]";
                        SCOPED_TRACE(testing::Message() << tag << how << ", length byte " << i << " made " << +with
                                                        << (wide ? " (with [UTF8])" : ""));
                        TestDoc back;
                        const NativeReadResult r = back.Read(d);
                        const bool latin = tag == "[UTF8]";
                        const Kept kept =
                            Compare(RecordsOf(sound, latin, back.textures), RecordsOf(back, latin, back.textures));
                        EXPECT_EQ(kept.neverHeld, 0);
                        EXPECT_EQ(kept.LostBeyond(HeldBy(tag)), 0);
                        if (start != starts.back()) {
                            EXPECT_FALSE(r.damaged);
                        }
                        EXPECT_TRUE(SaidOf(r).any);
                    }
                }
            }
        }
        EXPECT_GT(cases, 250);
    }
}

// Every pair of known tags (sections' and parts') swapped whole, each
// section's lengths kept consistent: what each holds is read as the section
// its place says when it fits it, or passed over and said.
TEST(NativeBinaryTagBytes, EveryPairOfKnownTagsSwapped) {
    for (const bool wide : {false, true}) {
        const TestDoc doc = EveryRecordKind(wide);
        const std::vector<Section> sections = Parse(EncodeNativeBinary(doc.View()));
        TestDoc sound;
        sound.Read(Build(sections, nullptr));
        const HeldRecords held = RecordsOf(sound, false), heldLatin = RecordsOf(sound, true);
        // Each tag by where it stands: a section, or a part of one.
        std::vector<std::pair<size_t, int>> places;  // section, part (-1: the section's own tag)
        for (size_t s = 0; s < sections.size(); ++s) {
            places.emplace_back(s, -1);
            for (size_t p = 0; p < sections[s].parts.size(); ++p) places.emplace_back(s, static_cast<int>(p));
        }
        const auto tagAt = [](std::vector<Section>& ss, const std::pair<size_t, int>& at) -> std::string& {
            return at.second < 0 ? ss[at.first].tag : ss[at.first].parts[static_cast<size_t>(at.second)].tag;
        };
        for (size_t i = 0; i < places.size(); ++i) {
            for (size_t j = i + 1; j < places.size(); ++j) {
                std::vector<Section> swapped = sections;
                std::swap(tagAt(swapped, places[i]), tagAt(swapped, places[j]));
                const std::string a = tagAt(swapped, places[j]), bTag = tagAt(swapped, places[i]);
                SCOPED_TRACE(a + " and " + bTag + (wide ? " (with [UTF8])" : ""));
                std::set<Held> allowed = HeldBy(a);
                for (const Held h : HeldBy(bTag)) allowed.insert(h);
                const bool strings = a == "[UTF8]" || bTag == "[UTF8]";
                const Outcome o = ReadDamaged(Build(swapped, nullptr), held, heldLatin, strings);
                EXPECT_EQ(o.kept.neverHeld, 0);
                EXPECT_EQ(o.kept.LostBeyond(allowed), 0);
                EXPECT_TRUE(o.said.any);
            }
        }
    }
}

}  // namespace
