// Binary models of every record kind with several damages at once: a byte
// lost in every pair and every triple of sections, in every section, a byte
// lost and another added in one section of records, every byte of the last
// name row and of the first "[UTF8]" entry lost or doubled, and an "[END]"
// damaged with the record before it. No read holds a record the file did not
// hold, none loses a record beyond the damaged sections, none says the file
// ends early, and each damage is said at a byte of its own section. Files the
// program writes, odd values and all, read whole and say nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/native_strings.h"
#include "native_damage_support.h"
#include "native_test_support.h"

namespace {

// Places inside a section's content, from its count (or first part) to its
// "[END]": n places spread over it.
std::vector<size_t> PlacesIn(const SectionSpan& s, size_t n) {
    std::vector<size_t> places;
    const size_t from = s.content, last = s.end - 8;
    for (size_t k = 0; k < n; ++k) places.push_back(from + (last - from) * (2 * k + 1) / (2 * n));
    return places;
}

std::string Lose(const std::string& b, std::vector<size_t> at) {
    std::sort(at.rbegin(), at.rend());
    std::string d = b;
    for (const size_t a : at) d.erase(a, 1);
    return d;
}

// A damaged file's read against the sound document's records (each triangle
// by the texture file it names; names and texts in their Latin form where
// the strings section may be what was lost).
struct Damaged {
    TestDoc back;
    NativeReadResult result;
    Kept kept;
    Damaged(const std::string& file, const TestDoc& sound, bool latin) : result(back.Read(file)),
        kept(Compare(RecordsOf(sound, latin, back.textures), RecordsOf(back, latin, back.textures))) {}
};

// A model of every record kind and its sound read.
struct Model {
    TestDoc doc;
    std::string bytes;
    std::vector<SectionSpan> spans;
    explicit Model(bool wide) : doc(EveryRecordKind(wide)), bytes(EncodeNativeBinary(doc.View())),
                                spans(SectionSpans(bytes)) {}
};

// The read of a damaged file against the sound one: nothing the file never
// held, nothing lost beyond the damaged sections, no early end, and each
// damaged section said at a byte of its own (in the damaged file, where the
// bytes lost before it moved it; or the "[END]" before it, as a byte lost at
// a section's edge may be that one's).
void ExpectEachCostsOnlyItsSection(const std::string& file, const Model& m, const std::vector<const SectionSpan*>& hit,
                                   const std::vector<size_t>& lost) {
    bool latin = false;
    std::set<Held> allowed;
    for (const SectionSpan* s : hit) {
        latin = latin || s->tag == "[UTF8]";
        for (const Held h : HeldBy(s->tag)) allowed.insert(h);
    }
    const Damaged d(file, m.doc, latin);
    EXPECT_EQ(d.kept.neverHeld, 0);
    EXPECT_EQ(d.kept.LostBeyond(allowed), 0);
    EXPECT_FALSE(d.result.damaged);
    EXPECT_FALSE(d.result.endedEarly);
    const Said said = SaidOf(d.result);
    const auto moved = [&](size_t at) {
        return at - static_cast<size_t>(std::count_if(lost.begin(), lost.end(), [at](size_t p) { return p < at; }));
    };
    for (const SectionSpan* s : hit) EXPECT_TRUE(said.Within(moved(s->at) - 8, moved(s->end))) << s->tag;
}

std::string Sites(const std::vector<const SectionSpan*>& hit, const std::vector<size_t>& at) {
    std::string out;
    for (size_t i = 0; i < hit.size(); ++i) out += hit[i]->tag + " byte " + std::to_string(at[i] - hit[i]->at) + "; ";
    return out;
}

TEST(NativeSeveralDamages, ALostByteInEachOfTwoSectionsCostsOnlyThoseTwo) {
    for (const bool wide : {false, true}) {
        const Model m(wide);
        long cases = 0;
        for (size_t i = 0; i < m.spans.size(); ++i) {
            for (size_t j = i + 1; j < m.spans.size(); ++j) {
                for (const size_t a : PlacesIn(m.spans[i], 4)) {
                    for (const size_t c : PlacesIn(m.spans[j], 4)) {
                        ++cases;
                        const std::vector<const SectionSpan*> hit = {&m.spans[i], &m.spans[j]};
                        SCOPED_TRACE(Sites(hit, {a, c}) + (wide ? "(with [UTF8])" : ""));
                        ExpectEachCostsOnlyItsSection(Lose(m.bytes, {a, c}), m, hit, {a, c});
                    }
                }
            }
        }
        EXPECT_GE(cases, 240);
    }
}

TEST(NativeSeveralDamages, ALostByteInEachOfThreeSectionsCostsOnlyThoseThree) {
    for (const bool wide : {false, true}) {
        const Model m(wide);
        long cases = 0;
        const size_t n = m.spans.size();
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                for (size_t k = j + 1; k < n; ++k) {
                    for (const size_t a : PlacesIn(m.spans[i], 2)) {
                        for (const size_t c : PlacesIn(m.spans[j], 2)) {
                            for (const size_t e : PlacesIn(m.spans[k], 2)) {
                                ++cases;
                                const std::vector<const SectionSpan*> hit = {&m.spans[i], &m.spans[j], &m.spans[k]};
                                SCOPED_TRACE(Sites(hit, {a, c, e}) + (wide ? "(with [UTF8])" : ""));
                                ExpectEachCostsOnlyItsSection(Lose(m.bytes, {a, c, e}), m, hit, {a, c, e});
                            }
                        }
                    }
                }
            }
        }
        EXPECT_GE(cases, 160);
    }
}

// A byte lost in every section at once, at each of five places of each:
// every section that keeps a frame is read, the others are said, and the
// file's end is not taken for a cut.
TEST(NativeSeveralDamages, ALostByteInEverySectionCostsOnlyTheSections) {
    for (const bool wide : {false, true}) {
        const Model m(wide);
        std::vector<const SectionSpan*> hit;
        for (const SectionSpan& s : m.spans) hit.push_back(&s);
        for (size_t k = 0; k < 5; ++k) {
            std::vector<size_t> at;
            for (const SectionSpan& s : m.spans) at.push_back(PlacesIn(s, 5)[k]);
            SCOPED_TRACE(Sites(hit, at) + (wide ? "(with [UTF8])" : ""));
            ExpectEachCostsOnlyItsSection(Lose(m.bytes, at), m, hit, at);
        }
    }
}

// A byte lost in one record and a byte added in another of the same section,
// the lost one first or the added one: the section's length is whole again,
// and the records between the two stand a byte off. Only the records the
// bytes fell in (and those whose place cannot be told) are lost, each said.
TEST(NativeSeveralDamages, ALostAndAnAddedByteInOneSectionOfRecordsReadNoRecordNeverHeld) {
    for (const bool wide : {false, true}) {
        const Model m(wide);
        long cases = 0;
        for (const SectionSpan& s : m.spans) {
            if (s.tag != "[LINES]" && s.tag != "[TRIANGLES]") continue;
            const size_t record = s.tag == "[LINES]" ? kLineRecord : kTriangleRecord;
            const size_t first = s.content + 4;
            const size_t records = (s.end - 7 - first) / record;
            ASSERT_GE(records, 4u);
            for (size_t i = 0; i < records; ++i) {
                for (size_t j = 0; j < records; ++j) {
                    if (i + 2 > j && j + 2 > i) continue;  // two records apart at least
                    for (const size_t off : {size_t{3}, record / 2, record - 2}) {
                        const size_t lost = first + i * record + off, added = first + j * record + (record - off);
                        std::string d = m.bytes;
                        d.insert(added, 1, '\xA5');
                        d.erase(lost < added ? lost : lost + 1, 1);
                        ++cases;
                        SCOPED_TRACE(testing::Message() << s.tag << ": record " << i << " lost byte " << off
                                                        << ", record " << j << " gained one"
                                                        << (wide ? " (with [UTF8])" : ""));
                        const Damaged read(d, m.doc, false);
                        EXPECT_EQ(read.kept.neverHeld, 0);
                        EXPECT_EQ(read.kept.LostBeyond(HeldBy(s.tag)), 0);
                        EXPECT_LE(read.kept.Lost(), 4);
                        EXPECT_EQ(read.result.shiftedSections, 1);
                        EXPECT_TRUE(read.result.shiftedSectionsAt >= s.at && read.result.shiftedSectionsAt < s.end);
                        EXPECT_FALSE(read.result.damaged);
                    }
                }
            }
        }
        EXPECT_GE(cases, 100);
    }
}

// A model whose last name row is the one given, for every byte of that row.
TEST(NativeSeveralDamages, EveryByteOfTheLastNameRowLostOrDoubledReadsNoNameNeverHeld) {
    const GroupName rows[] = {{"a", "b, c"}, {"ab", "cd"}, {"a, b", "c"}, {"", "b"}, {"a", ""}, {"Größe", "x"}};
    for (const GroupName& row : rows) {
        for (const bool wide : {false, true}) {
            TestDoc doc = EveryRecordKind(wide);
            doc.names[doc.names.GetCount() - 1] = row;
            const std::string b = EncodeNativeBinary(doc.View());
            // The name rows end where the "[ID]" part's tag starts; the last
            // row is its two STRINGs before it.
            const size_t ids = b.find(std::string("\x04\0[ID]", 6));
            const size_t nameBytes = LatinStringOf(row.name).size();
            const size_t descriptionBytes = LatinStringOf(row.description).size();
            const size_t from = ids - 4 - nameBytes - descriptionBytes;
            ASSERT_EQ(I32At(b, from) & 0xFFFF, static_cast<int32_t>(nameBytes));
            for (size_t at = from; at < ids; ++at) {
                for (const bool doubled : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "'" << row.name << "', '" << row.description << "': byte "
                                                    << at - from << (doubled ? " doubled" : " lost")
                                                    << (wide ? " (with [UTF8])" : ""));
                    const std::string d = doubled ? b.substr(0, at + 1) + b.substr(at) : b.substr(0, at) + b.substr(at + 1);
                    const Damaged read(d, doc, false);
                    EXPECT_EQ(read.kept.neverHeld, 0);
                    EXPECT_EQ(read.kept.LostBeyond({Held::kNames, Held::kLinks}), 0);
                    EXPECT_TRUE(SaidOf(read.result).any);
                }
            }
        }
    }
}

// The first "[UTF8]" entry ("日本", a name), in a section as this program
// writes it and in one without check entries, as an earlier build wrote it
// (its strings are taken by their bytes and Latin forms alone).
TEST(NativeSeveralDamages, EveryByteOfTheFirstUtf8EntryLostOrDoubledReadsNoStringNeverHeld) {
    for (const bool checked : {true, false}) {
        TestDoc doc = EveryRecordKind(true);
        doc.names[1].name = "日本";
        std::string b = EncodeNativeBinary(doc.View());
        std::vector<SectionSpan> spans = SectionSpans(b);
        const auto strings = std::find_if(spans.begin(), spans.end(), [](const SectionSpan& s) { return s.tag == "[UTF8]"; });
        ASSERT_NE(strings, spans.end());
        if (!checked) {
            std::vector<Utf8Entry> entries;
            for (size_t q = strings->content + 4; q < strings->end - 7;) {
                const auto kind = static_cast<uint8_t>(b[q]);
                const auto length = static_cast<size_t>(I32At(b, q + 5));
                if (kind != static_cast<uint8_t>(Utf8StringKind::kCheck))
                    entries.push_back({kind, I32At(b, q + 1), b.substr(q + kUtf8EntryHead, length)});
                q += kUtf8EntryHead + length;
            }
            b = b.substr(0, strings->at) + Utf8Section(entries) + b.substr(strings->end);
            spans = SectionSpans(b);
        }
        const SectionSpan& s =
            *std::find_if(spans.begin(), spans.end(), [](const SectionSpan& x) { return x.tag == "[UTF8]"; });
        const size_t first = s.content + 4;
        ASSERT_EQ(b.substr(first + kUtf8EntryHead, 6), "日本");
        TestDoc sound;
        ASSERT_FALSE(SaidOf(sound.Read(b)).any);
        for (size_t at = first; at < first + kUtf8EntryHead + 6; ++at) {
            for (const bool doubled : {false, true}) {
                SCOPED_TRACE(testing::Message() << "byte " << at - first << (doubled ? " doubled" : " lost")
                                                << (checked ? "" : " (no check entries)"));
                const std::string d = doubled ? b.substr(0, at + 1) + b.substr(at) : b.substr(0, at) + b.substr(at + 1);
                // A string whose entry is lost keeps its Latin form.
                const Damaged read(d, sound, true);
                EXPECT_EQ(read.kept.neverHeld, 0);
                EXPECT_EQ(read.kept.Lost(), 0);
                EXPECT_TRUE(SaidOf(read.result).any);
                for (size_t i = 1; i < read.back.names.GetCount(); ++i) {
                    const std::string& name = read.back.names[i].name;
                    EXPECT_TRUE(name == LatinStringOf(name) || name == doc.names[i].name) << name;
                }
            }
        }
    }
}

// The last line or triangle loses its last byte and the section's "[END]"
// loses or changes one: the record is lost, the others are read.
TEST(NativeSeveralDamages, AnEndDamagedWithTheRecordBeforeItCostsThatRecord) {
    const Model m(false);
    for (const SectionSpan& s : m.spans) {
        if (s.tag != "[LINES]" && s.tag != "[TRIANGLES]") continue;
        const size_t end = s.end - 7;
        for (size_t k = 0; k < 7; ++k) {
            for (const bool changed : {false, true}) {
                std::string d = m.bytes;
                if (changed) d[end + k] = static_cast<char>(d[end + k] ^ 0x20);
                else d.erase(end + k, 1);
                d.erase(end - 1, 1);
                SCOPED_TRACE(testing::Message() << s.tag << ": its last byte lost and byte " << k << " of its [END] "
                                                << (changed ? "changed" : "lost"));
                const Damaged read(d, m.doc, false);
                EXPECT_EQ(read.kept.neverHeld, 0);
                EXPECT_EQ(read.kept.LostBeyond(HeldBy(s.tag)), 0);
                EXPECT_EQ(read.kept.Lost(), 1);
                EXPECT_FALSE(read.result.damaged);
                EXPECT_TRUE(SaidOf(read.result).Within(s.at, s.end));
            }
        }
    }
}

// Records a writer gives values no model of its own makes (coordinates near
// the doubles' ends, colours beyond 0 to 1, a snap flag of 5) are kept as
// they stand, whichever encoding they went through, and nothing is said.
TEST(NativeSeveralDamages, EveryRecordTheProgramWritesIsReadWhole) {
    std::vector<TestDoc> docs;
    docs.push_back(EveryRecordKind(false));
    docs.push_back(EveryRecordKind(true));
    TestDoc& odd = docs.emplace_back();
    odd.textures = {"/models/wood.png"};
    CadLine far;
    far.SetP0(1e-300, -1.5e308, 1e50);
    far.SetP1(0, -0.0, 7);
    far.SetColor0(2, -0.25, 0.5);
    far.isSnapLine = 5;
    odd.lines.Append(far);
    CadLine plain;
    plain.SetP0(1, 2, 3);
    odd.lines.Append(plain);
    odd.lines.Append(far);
    CadTriangle t;
    t.SetVertex0(1e-300, 2, 3);
    t.Normal(1) = {1e-45, 0, 1};
    t.Color(2) = {1.5, 0, 1e-20};
    t.UvAt(2) = {1e100, -3};
    t.textureIndex = 1;
    odd.triangles.Append(t);
    odd.triangles.Append(CadTriangle());
    CadGroup& group = odd.groups.AGroup.AddNew();
    group.SetId(7);
    group.AddTriangle(t);
    group.AddLine(far);
    for (const TestDoc& doc : docs) {
        for (const bool viaText : {false, true}) {
            SCOPED_TRACE(viaText ? "saved as text, opened and saved again" : "saved");
            TestDoc written;
            const NativeDocument view = viaText ? (written.Read(EncodeNativeText(doc.View())), written.View()) : doc.View();
            const TestDoc& source = viaText ? written : doc;
            const std::string b = EncodeNativeBinary(view);
            TestDoc back;
            const NativeReadResult r = back.Read(b);
            EXPECT_FALSE(SaidOf(r).any);
            EXPECT_EQ(r.skippedRecords, 0);
            const Kept kept = Compare(RecordsOf(source, false), RecordsOf(back, false));
            EXPECT_EQ(kept.Lost(), 0);
            // A text read gives each group its base-point snap line, which a
            // binary file holds as a record.
            if (!viaText) {
                EXPECT_EQ(kept.neverHeld, 0);
            }
        }
    }
}

}  // namespace
