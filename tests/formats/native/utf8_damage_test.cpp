// A binary model's "[UTF8]" section damaged in each way a file meets: every
// entry that cannot be used is said, no string lands on a record that is not
// its own, and every other record is read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native_strings.h"
#include "model/host.h"
#include "native_test_support.h"

namespace {

// Three texts whose Latin STRINGs are alike ("???" typed as such, "Дом" and
// "Дата"), a group name beyond ISO-8859-1, a line, a triangle and an offset.
struct ThreeTexts : TestDoc {
    ThreeTexts() {
        names.AddNew() = GroupName{"Дом", "d"};
        for (const char16_t* content : {u"???", u"Дом", u"Дата"}) {
            CadText& t = texts.AddNew();
            t.SetAttributes({1, 2, 3}, 1, 0, 2, 0, 1, {1, 1, 1});
            t.SetFontName("stdtext");
            t.Layout(content);
        }
        lines.AddNew().SetP1(1, 2, 3);
        triangles.AddNew().SetVertex1(1, 0, 0);
        originOffset = {0, 0, 4};
    }
};

constexpr uint8_t kText = 1, kName = 3;

// The entries as the writer gives them: each string, then its check.
std::vector<Utf8Entry> Written() {
    return {{kName, 0, "Дом"},  CheckOf(kName, 0, "Дом"),  {kText, 1, "Дом"},
            CheckOf(kText, 1, "Дом"), {kText, 2, "Дата"}, CheckOf(kText, 2, "Дата")};
}

std::vector<Utf8Entry> Replaced(size_t at, std::initializer_list<Utf8Entry> with, size_t count = 1) {
    std::vector<Utf8Entry> entries = Written();
    entries.erase(entries.begin() + static_cast<long>(at), entries.begin() + static_cast<long>(at + count));
    entries.insert(entries.begin() + static_cast<long>(at), with);
    return entries;
}

// What a read of ThreeTexts gave: its name and texts 1 and 2 as given (text 0
// is always "???"), and every other record and the offset as written.
void ExpectThreeTexts(const TestDoc& back, bool insert, const NativeReadResult& r, const char* name,
                      const std::u16string& text1, const std::u16string& text2) {
    EXPECT_EQ(back.names[insert ? 0 : 1].name, name);
    EXPECT_EQ(back.names[insert ? 0 : 1].description, "d");
    // Insert puts the file's loose records into a group of their own.
    const CadTextArray& texts = insert ? back.groups[0].texts : back.texts;
    ASSERT_EQ(texts.GetCount(), 3u);
    EXPECT_TRUE(texts[0].text == u"???");
    EXPECT_TRUE(texts[1].text == text1);
    EXPECT_TRUE(texts[2].text == text2);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(texts[i].fontName, "stdtext");
    EXPECT_EQ(r.linesRead, 1);
    EXPECT_EQ(r.trianglesRead, 1);
    if (!insert) {
        EXPECT_EQ(back.originOffset.z, 4);
    }
}

struct Damage {
    const char* what;
    std::string file;
    long unusable;  // entries said to be unusable
    const char* name;
    std::u16string text1, text2;  // texts 1 and 2 as read (text 0 is always "???")
};

TEST(NativeUtf8Damage, EveryUnusableEntryIsSaidAndNoStringLandsOnAnotherRecord) {
    const ThreeTexts doc;
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    ASSERT_EQ(TagAt(b, s[5]), "[UTF8]");
    // The writer's section is exactly the entries above, checks included.
    ASSERT_EQ(b.substr(s[5], s[6] - s[5]), Utf8Section(Written()));
    const auto with = [&](const std::vector<Utf8Entry>& entries, const int32_t* count = nullptr) {
        return b.substr(0, s[5]) + Utf8Section(entries, count) + b.substr(s[6]);
    };
    std::string latinChanged = b;
    const size_t latin = latinChanged.find("????", s[4]);  // the Latin STRING of "Дата"
    latinChanged[latin] = 'x';
    const std::string outOfPlace = b.substr(0, s[4]) + b.substr(s[5], s[6] - s[5]) + b.substr(s[4], s[5] - s[4]) +
                                   b.substr(s[6]);
    const int32_t zero = 0;
    std::vector<Utf8Entry> earlier;  // an earlier build wrote no checks
    for (const Utf8Entry& e : Written())
        if (e.kind != static_cast<uint8_t>(Utf8StringKind::kCheck)) earlier.push_back(e);
    const Damage cases[] = {
        {"as written", b, 0, "Дом", u"Дом", u"Дата"},
        {"an index moved to a record of the same Latin form",
         with(Replaced(2, {{kText, 0, "Дом"}, CheckOf(kText, 1, "Дом")}, 2)), 1, "Дом", u"???", u"Дата"},
        {"bytes changed, the Latin form kept", with(Replaced(2, {{kText, 1, "Дым"}})), 1, "Дом", u"???", u"Дата"},
        {"the kind changed to a font name", with(Replaced(2, {{2, 1, "Дом"}})), 1, "Дом", u"???", u"Дата"},
        {"a kind no reader knows", with(Replaced(2, {{9, 1, "Дом"}})), 1, "Дом", u"???", u"Дата"},
        {"bytes that are not UTF-8",
         with(Replaced(2, {{kText, 1, "\xD0\x94\xFF"}, CheckOf(kText, 1, "\xD0\x94\xFF")}, 2)), 1, "Дом", u"???",
         u"Дата"},
        {"an index beyond the records", with(Replaced(2, {{kText, 7, "Дом"}, CheckOf(kText, 7, "Дом")}, 2)), 1,
         "Дом", u"???", u"Дата"},
        {"a Latin STRING that does not match", latinChanged, 1, "Дом", u"Дом", u"x???"},
        {"a check lost", with(Replaced(3, {})), 1, "Дом", u"???", u"Дата"},
        {"the section before the texts", outOfPlace, 3, "???", u"???", u"????"},
        {"an entry count of 0", with(Written(), &zero), 3, "???", u"???", u"????"},
        {"an earlier build's entries, without checks", with(earlier), 0, "Дом", u"Дом", u"Дата"},
    };
    for (const Damage& c : cases) {
        for (const bool insert : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (insert ? " (insert)" : " (open)"));
            InsertDoc inserted;
            TestDoc opened;
            TestDoc& back = insert ? inserted : opened;
            const NativeReadResult r = back.Read(c.file);
            EXPECT_FALSE(r.damaged);
            EXPECT_EQ(r.unusableStrings, c.unusable);
            EXPECT_EQ(r.unusableStrings > 0, r.unusableStringsAt > s[3]);  // said where the entries stand
            ExpectThreeTexts(back, insert, r, c.name, c.text1, c.text2);
        }
    }
}

// A section whose length leads to its whole "[END]" right after its tag has
// lost its count, not its "[END]": in its place or out of it, the missing
// count is said as one unusable entry at the count's byte, no damaged "[END]"
// is said, and the strings keep their Latin form.
TEST(NativeUtf8Damage, ASectionWithoutItsCountIsClosedByItsWholeEnd) {
    const ThreeTexts doc;
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    ASSERT_EQ(TagAt(b, s[5]), "[UTF8]");
    const std::string bare = std::string("\x13\x00\x00\x00\x06\x00[UTF8]\x05\x00[END]", 19);
    struct Place {
        const char* what;
        std::string file;
        size_t countAt;
    };
    const Place places[] = {
        {"in its place", b.substr(0, s[5]) + bare + b.substr(s[6]), s[5] + 12},
        {"before the texts", b.substr(0, s[4]) + bare + b.substr(s[4], s[5] - s[4]) + b.substr(s[6]), s[4] + 12},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        TestDoc back;
        const NativeReadResult r = back.Read(p.file);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.damagedEnds, 0);
        EXPECT_EQ(r.unusableStrings, 1);
        EXPECT_EQ(r.unusableStringsAt, p.countAt);
        ExpectThreeTexts(back, false, r, "???", u"???", u"????");
    }
}

// Each byte of the section's head, its length L (4 bytes), its tag's length
// (2) and its tag (6), damaged in turn into several values: the section is
// found where a writer puts it, by a tag one byte from its own or by its
// entries, every string comes back whole, every other record and the offset
// are read, and the damage is said with the section's byte.
TEST(NativeUtf8Damage, ADamagedTagOrLengthLosesNoString) {
    const ThreeTexts doc;
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    ASSERT_EQ(TagAt(b, s[5]), "[UTF8]");
    for (size_t at = s[5]; at < s[5] + 12; ++at) {
        for (const int change : {0x01, 0x80, 0x20, 0xFF}) {
            std::string damaged = b;
            damaged[at] = static_cast<char>(damaged[at] ^ change);
            for (const bool insert : {false, true}) {
                SCOPED_TRACE(testing::Message() << "byte " << at - s[5] << " ^ " << change
                                                << (insert ? " (insert)" : " (open)"));
                InsertDoc inserted;
                TestDoc opened;
                TestDoc& back = insert ? inserted : opened;
                const NativeReadResult r = back.Read(damaged);
                EXPECT_FALSE(r.damaged);
                EXPECT_TRUE(r.stringsHeadDamaged);
                EXPECT_EQ(r.stringsAt, s[5]);
                EXPECT_EQ(r.unusableStrings, 0);
                EXPECT_EQ(r.unknownSections, 0);
                ExpectThreeTexts(back, insert, r, "Дом", u"Дом", u"Дата");
            }
        }
    }
}

// A section in that place whose tag is damaged beyond one byte is the strings
// section only when its entries' checks hold; otherwise it is a section of a
// name not known, said with its byte, and the strings keep their Latin form.
TEST(NativeUtf8Damage, ASectionOfAnotherNameIsTheStringsOnlyByItsChecks) {
    const ThreeTexts doc;
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    std::string renamed = b;
    renamed.replace(s[5] + 6, 6, "[LATR]");
    std::string unchecked = renamed;
    unchecked[s[5] + 12 + 4 + 9] ^= 0x01;  // a byte of the first string: its check no longer holds
    std::string uncheckedThere = b;
    uncheckedThere[s[5] + 12 + 4 + 9] ^= 0x01;
    const struct {
        const char* what;
        std::string file;
        bool strings;  // found as the strings section
        long unusable, unknown;
        const char* name;
    } cases[] = {
        {"another name, checks that hold", renamed, true, 0, 0, "Дом"},
        {"another name, a check that fails", unchecked, true, 1, 0, "???"},
        {"its own name, a check that fails", uncheckedThere, false, 1, 0, "???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoc back;
        const NativeReadResult r = back.Read(c.file);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.stringsHeadDamaged, c.strings);
        EXPECT_EQ(r.unusableStrings, c.unusable);
        EXPECT_EQ(r.unknownSections, c.unknown);
        EXPECT_EQ(back.names[1].name, c.name);
        EXPECT_TRUE(back.texts[2].text == u"Дата");
        EXPECT_EQ(back.originOffset.z, 4);
    }
    // Every check damaged: no entry shows the section to be the strings.
    std::string none = renamed;
    for (size_t at = s[5] + 12 + 4; at + 7 < s[6];) {
        const size_t length = static_cast<size_t>(I32At(none, at + 5));
        if (none[at] == static_cast<char>(Utf8StringKind::kCheck)) none[at + 9] ^= 0x01;
        at += 9 + length;
    }
    TestDoc back;
    const NativeReadResult r = back.Read(none);
    EXPECT_FALSE(r.stringsHeadDamaged);
    EXPECT_EQ(r.unknownSections, 1);
    EXPECT_EQ(r.unknownSectionsAt, s[5]);
    EXPECT_EQ(back.names[1].name, "???");
    EXPECT_TRUE(back.texts[2].text == u"????");
    EXPECT_EQ(back.originOffset.z, 4);
}

// A hostile file: many text sections, each followed by a section of another
// name whose one entry claims the rest of the file. Such a section stands
// where a damaged strings section would, but its entries are followed in one
// section of a read at most (following each would cross the rest of the file
// each time, a read that grows with the square of its size); every one of
// them is said, and the strings section after them is read as it stands.
TEST(NativeUtf8Damage, EntriesAreFollowedInOneSectionOfAReadAtMost) {
    const ThreeTexts doc;
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    ASSERT_EQ(TagAt(b, s[4]), "[TEXT]");
    ASSERT_EQ(TagAt(b, s[5]), "[UTF8]");
    ByteWriter noTexts;
    noTexts.I32(4 + 2 + 6 + 4 + 2 + 5), noTexts.I16(6), noTexts.Raw("[TEXT]"), noTexts.I32(0);
    noTexts.I16(5), noTexts.Raw("[END]");
    constexpr size_t kOther = 32, kLengthAt = 21;
    ByteWriter other;  // a count, then an entry whose length is set below
    other.I32(kOther), other.I16(6), other.Raw("[XXXX]"), other.I32(1), other.U8(1), other.I32(0), other.I32(0);
    other.Raw(std::string(kOther - other.Pos(), '\0'));
    ASSERT_EQ(other.Pos(), kOther);
    constexpr long kSections = 50000;
    std::string file = b.substr(0, s[5]);
    std::vector<size_t> others;
    for (long i = 0; i < kSections; ++i) {
        others.push_back(file.size());
        file += other.Bytes() + noTexts.Bytes();
    }
    file += b.substr(s[5]);
    for (const size_t at : others) {
        const auto length = static_cast<int32_t>(file.size() - (at + kLengthAt + 4) - 1);
        std::memcpy(&file[at + kLengthAt], &length, 4);
    }
    TestDoc back;
    const NativeReadResult r = back.Read(file);
    EXPECT_FALSE(r.damaged);
    EXPECT_FALSE(r.stringsHeadDamaged);
    EXPECT_EQ(r.unknownSections, kSections);
    EXPECT_EQ(r.unknownSectionsAt, s[5]);
    EXPECT_EQ(r.unusableStrings, 0);
    ExpectThreeTexts(back, false, r, "Дом", u"Дом", u"Дата");
}

// A font name beyond ISO-8859-1 is the one a text is laid out with, once:
// the text never meets its Latin form ("?????"), so no box names it.
TEST(NativeUtf8Damage, ATextIsLaidOutOnceWithItsWholeFontName) {
    struct BoxHost : ModelHost {
        std::vector<std::string> boxes;
        void ShowMessage(const std::string& message, const std::string&, int) override { boxes.push_back(message); }
    } host;  // no program path: no font is found, and every layout says so
    TestDoc doc;
    CadText& t = doc.texts.AddNew();
    t.SetFontName("шрифт");
    t.text = u"Дом";
    const std::string b = EncodeNativeBinary(doc.View());
    SetModelHost(&host);
    TestDoc back;
    back.Read(b);
    SetModelHost(nullptr);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("шрифт"), std::string::npos) << host.boxes[0];
    ASSERT_EQ(back.texts.GetCount(), 1u);
    EXPECT_TRUE(back.texts[0].text == u"Дом");
    EXPECT_EQ(back.texts[0].fontName, "шрифт");
}

}  // namespace
