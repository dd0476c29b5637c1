// A binary model whose section tags are damaged one byte at a time: a tag one
// byte from the tag of the section a writer puts where it stands is read as
// that section, and said with its byte; a tag like a known one that stands
// elsewhere, or before the section it looks like, is passed over as a section
// this build does not know, and one whose length is damaged too stops reading
// as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "native_test_support.h"

namespace {

// A document with something in every section: a texture, a named group with
// a line, a snap line, a triangle and a text, top-level records, a text too
// long for its Latin field (so the file has a "[UTF8]" section when asked)
// and an origin offset.
TestDoc EverySection(bool strings) {
    TestDoc doc;
    doc.textures.push_back("/models/wood.png");
    doc.names.AddNew() = GroupName{"walls", "d"};
    doc.links.AddNew() = GroupNameLink{300, 1};
    CadGroup& g = doc.groups.AGroup.AddNew();
    g.SetId(300);
    CadLine line;
    line.SetP1(1, 2, 3);
    g.AddLine(line);
    line.isSnapLine = 1;
    g.AddLine(line);
    doc.lines.AddNew().SetP1(4, 5, 6);
    CadTriangle& t = doc.triangles.AddNew();
    t.SetVertex1(1, 0, 0);
    t.textureIndex = 1;
    g.AddTriangle(t);
    for (int i = 0; i < 2; ++i) {
        CadText& text = doc.texts.AddNew();
        text.SetAttributes({1, 2, 3}, 1, 0, 2, 0, 1, {1, 1, 1});
        text.SetFontName("stdtext");
        text.Layout(i == 1 && strings ? std::u16string(300, u'x') : std::u16string(u"Hi"));
    }
    doc.originOffset = {5, 0, 0};
    return doc;
}

// Four damages of one byte of a tag STRING: for a character another case
// (or bracket), another letter, a digit and a zero or high byte; for its
// length bytes, lengths that run short, long, past 255 and negative.
std::vector<char> DamagesOf(char byte, size_t inString) {
    if (inString == 0) return {0, static_cast<char>(byte + 1), static_cast<char>(0xFF), static_cast<char>(byte ^ 0x20)};
    if (inString == 1) return {1, static_cast<char>(0x80), static_cast<char>(0xFF), 0x7F};
    const char other = byte == 'Q' ? 'K' : 'Q';
    return {static_cast<char>(byte ^ 0x20), other, inString % 2 ? '7' : '.', inString % 2 ? '\0' : '\xE9'};
}

TEST(NativeTagDamage, EveryByteOfEachKnownTagFourWays) {
    for (const bool strings : {false, true}) {
        const TestDoc doc = EverySection(strings);
        const std::string b = EncodeNativeBinary(doc.View());
        TestDoc whole;
        ASSERT_EQ(whole.Read(b).damagedTags, 0);
        const std::vector<size_t> starts = SectionStarts(b);
        ASSERT_EQ(starts.size(), strings ? 7u : 6u);
        for (const size_t start : starts) {
            const std::string tag = TagAt(b, start);
            if (tag == "[UTF8]") continue;  // its damaged head: NativeUtf8Damage
            for (size_t i = 0; i < 2 + tag.size(); ++i) {
                const size_t at = start + 4 + i;
                for (const char with : DamagesOf(b[at], i)) {
                    if (with == b[at]) continue;
                    SCOPED_TRACE(testing::Message() << tag << " byte " << i << " became " << +static_cast<uint8_t>(with)
                                                    << (strings ? ", with [UTF8]" : ""));
                    std::string damaged = b;
                    damaged[at] = with;
                    for (const bool insert : {false, true}) {
                        InsertDoc inserted;
                        TestDoc opened;
                        TestDoc& back = insert ? inserted : opened;
                        const NativeReadResult r = back.Read(damaged);
                        EXPECT_FALSE(r.damaged);
                        EXPECT_EQ(r.damagedTags, 1);
                        EXPECT_EQ(r.damagedTagsAt, start);
                        EXPECT_EQ(r.unknownSections, 0);
                        EXPECT_EQ(r.unusableStrings, 0);
                        EXPECT_FALSE(r.stringsHeadDamaged);
                        if (insert) {
                            InsertDoc plain;
                            plain.Read(b);
                            ExpectSameDocument(back, plain, 0);
                        } else {
                            ExpectSameDocument(back, whole, 0);
                        }
                    }
                }
            }
        }
    }
}

// The bytes of a section as a writer gives it: L, the tag, the payload and "[END]".
std::string Section(const std::string& tag, const std::string& payload) {
    std::string s(4, '\0');
    s += static_cast<char>(tag.size());
    s += '\0';
    s += tag + payload + std::string("\x05\0[END]", 7);
    const auto n = static_cast<uint32_t>(s.size());
    std::memcpy(&s[0], &n, 4);
    return s;
}

// A tag one byte from a known one that stands where that section does not
// (a later writer's section, or one moved), or right before the section it
// looks like, is no such section: it is passed over and the file reads as
// before. One whose length is damaged too is read all the same: its end is
// a byte from where the length leads, and both damages are said.
TEST(NativeTagDamage, ATagLikeAKnownOneElsewhereIsPassedOver) {
    const TestDoc doc = EverySection(false);
    const std::string b = EncodeNativeBinary(doc.View());
    TestDoc whole;
    whole.Read(b);
    const std::vector<size_t> s = SectionStarts(b);  // textures, group, lines, triangles, text, settings
    const std::string oneLine = b.substr(s[2] + 6 + 7, s[3] - s[2] - 6 - 7 - 7);  // [LINES]' payload
    const auto insertAt = [&b](size_t at, const std::string& section) {
        return b.substr(0, at) + section + b.substr(at);
    };
    std::string lengthToo = b;
    lengthToo[s[3] + 10] = 'n';  // "[TRIAnGLES]"
    lengthToo[s[3]] = static_cast<char>(lengthToo[s[3]] + 1);
    const struct {
        const char* what;
        std::string file;
        size_t unknownAt;  // 0: read as the section in its place
    } cases[] = {
        {"a section like [LINES] after the texts", insertAt(s[5], Section("[LINEs]", oneLine)), s[5]},
        {"a section like [TEXTURES] after the lines", insertAt(s[3], Section("[TEXTUREs]", std::string(4, '\0'))),
         s[3]},
        {"a section like [LINES] right before them", insertAt(s[2], Section("[LINEZ]", oneLine)), s[2]},
        {"a section like [TEXT] between the texts and the settings", insertAt(s[5], Section("[TEXt]", std::string(4, '\0'))),
         s[5]},
        {"a damaged tag whose length leads a byte past its end", lengthToo, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoc back;
        const NativeReadResult r = back.Read(c.file);
        EXPECT_FALSE(r.damaged);
        if (c.unknownAt == 0) {
            EXPECT_EQ(r.damagedTags, 1);
            EXPECT_EQ(r.damagedTagsAt, s[3]);
            EXPECT_EQ(r.damagedLengths, 1);
            EXPECT_EQ(r.damagedLengthsAt, s[3]);
            EXPECT_EQ(r.unknownSections, 0);
            ExpectSameDocument(back, whole, 0);
            continue;
        }
        EXPECT_EQ(r.damagedTags, 0);
        EXPECT_EQ(r.unknownSections, 1);
        EXPECT_EQ(r.unknownSectionsAt, c.unknownAt);
        ExpectSameDocument(back, whole, 0);
    }
}

}  // namespace
