// Binary encoding: exact layout of an empty document, precision and character
// sets, the refused header, skipped sections and damaged lengths and counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "formats/byte_io.h"
#include "model/host.h"
#include "native_test_support.h"

namespace {

CadLine Line(double x) {
    CadLine l;
    l.SetP0(x, 0, 0);
    l.SetP1(x, 1, 0);
    return l;
}

TEST(NativeBinary, EmptyDocumentLayout) {
    TestDoc doc;
    const std::string b = EncodeNativeBinary(doc.View());
    ASSERT_EQ(b.size(), 280u);
    EXPECT_EQ(b.substr(0, 14), std::string("ver3data=4.0b\n"));
    EXPECT_EQ(I32At(b, 14), 0);
    EXPECT_EQ(b[18], 1);
    std::vector<int32_t> lengths;
    for (size_t at : SectionStarts(b)) lengths.push_back(I32At(b, at));
    EXPECT_EQ(lengths, (std::vector<int32_t>{27, 91, 24, 28, 23, 68}));
    // Sub-block lengths of "[GROUP]": [SIZE] 32, [NAMES] 8, [ID] 8.
    const size_t group = 19 + 27 + 4 + 9;
    EXPECT_EQ(I32At(b, group + 8), 32);
    EXPECT_EQ(I32At(b, group + 8 + 32 + 9), 8);
    EXPECT_EQ(I32At(b, group + 8 + 32 + 9 + 8 + 6), 8);
    EXPECT_EQ(I32At(b, 280 - 68 + 4 + 12 + 17), 28);  // [ORIGIN_OFFSET]
}

// A catalogue that translates every text must not change what a file is.
struct EverythingTranslated : ModelHost {
    std::string Translate(const std::string& text) override { return "traducido " + text; }
};

TEST(NativeBinary, DispatchIgnoresTheCatalogue) {
    EverythingTranslated host;
    SetModelHost(&host);
    TestDoc doc;
    doc.lines.AddNew().SetP1(1, 1, 1);
    TestDoc back;
    const NativeReadResult r = back.Read(EncodeNativeBinary(doc.View()));
    SetModelHost(nullptr);
    EXPECT_TRUE(r.binary);
    EXPECT_EQ(back.lines.GetCount(), 1u);
}

TEST(NativeBinary, FullPrecisionAndOriginOffset) {
    TestDoc doc;
    doc.lines.Add(new CadLine(Line(0.1234567)));
    doc.originOffset = {5, 0, 0};
    const std::string b = EncodeNativeBinary(doc.View());
    double written;
    std::memcpy(&written, b.data() + b.find("[LINES]") + 7 + 4, 8);
    EXPECT_EQ(written, 0.1234567 + 5);
    TestDoc back;
    const NativeReadResult r = back.Read(b);
    EXPECT_TRUE(r.binary);
    EXPECT_TRUE(r.titleChanged);
    EXPECT_EQ(back.lines[0].p0.x, 0.1234567 + 5 - 5);
    EXPECT_EQ(back.originOffset.x, 5);
}

TEST(NativeBinary, CharacterSets) {
    TestDoc doc;
    doc.textures.push_back("C:\\tex\\m\xC3\xA1rmol.png");
    doc.names.AddNew() = GroupName{"Gr\xC3\xB6\xC3\x9F" "e", "\xE2\x82\xAC"};  // Größe, euro sign
    doc.textures.push_back("t\xE6\x9C\xA8.png");  // a character beyond ISO-8859-1
    const std::string b = EncodeNativeBinary(doc.View());
    EXPECT_NE(b.find(std::string("\x0B\0m\xC3\xA1rmol.png", 13)), std::string::npos);
    TestDoc back;
    back.Read(b, "/m");
    EXPECT_EQ(back.textures, (TexturePaths{"/m/m\xC3\xA1rmol.png", "/m/t\xE6\x9C\xA8.png"}));
    ASSERT_EQ(back.names.GetCount(), 2u);
    EXPECT_EQ(back.names[1].name, "Gr\xC3\xB6\xC3\x9F" "e");
    // Not in ISO-8859-1: the Latin STRING holds "?", the UTF-8 section the sign.
    EXPECT_NE(b.find(std::string("\x05\0Gr\xF6\xDF" "e\x01\0?", 10)), std::string::npos);
    EXPECT_EQ(back.names[1].description, "\xE2\x82\xAC");
}

TEST(NativeBinary, GroupRecordsIncludeSnapLines) {
    TestDoc doc;
    CadGroup& g = doc.groups.AGroup.AddNew();
    g.SetId(301);
    g.AddLine(Line(1));
    g.SetBasePoint({0, 0, 0});
    g.AddTriangle(CadTriangle());
    doc.links.AddNew() = GroupNameLink{0, 0};  // written, unlike in the text encoding
    TestDoc back;
    back.Read(EncodeNativeBinary(doc.View()));
    EXPECT_EQ(back.target.lineTotal, 2);
    EXPECT_EQ(back.target.triangleTotal, 1);
    ASSERT_EQ(back.groups.GetCount(), 1u);
    EXPECT_EQ(back.groups[0].id, 301);
    EXPECT_EQ(back.groups[0].lines.GetCount(), 1u);
    EXPECT_EQ(back.groups[0].snapLines.GetCount(), 1u);
    EXPECT_EQ(back.links.GetCount(), 1u);
}

TEST(NativeBinary, HeaderByteOtherThanOneIsRefused) {
    TestDoc doc;
    doc.lines.Add(new CadLine(Line(1)));
    std::string b = EncodeNativeBinary(doc.View());
    b[18] = 2;
    TestDoc back;
    back.textures.push_back("old.png");
    const NativeReadResult r = back.Read(b);
    EXPECT_EQ(r.message, "This version only loads files with one byte by character");
    EXPECT_TRUE(r.titleChanged);
    EXPECT_TRUE(back.textures.empty());
    EXPECT_EQ(back.lines.GetCount(), 0u);
    EXPECT_FALSE(r.EndStepsRun());  // the caller stops at the box
}

// Sections of names this build does not know are passed over and said once,
// with how many and the byte of the first.
TEST(NativeBinary, UnknownSectionIsSkippedByItsLength) {
    TestDoc doc;
    doc.originOffset = {2, 3, 4};
    const std::string b = EncodeNativeBinary(doc.View());
    const size_t settings = SectionStarts(b).back();
    ByteWriter extra;
    extra.I32(4 + 2 + 7 + 5 + 7);
    extra.I16(7), extra.Raw("[OTHER]"), extra.Raw("junk!"), extra.I16(5), extra.Raw("[END]");
    for (const int sections : {1, 2}) {
        std::string patched = b.substr(0, settings);
        for (int i = 0; i < sections; ++i) patched += extra.Bytes();
        patched += b.substr(settings);
        TestDoc back;
        const NativeReadResult r = back.Read(patched);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(back.originOffset.z, 4);
        EXPECT_EQ(r.unknownSections, sections);
        EXPECT_EQ(r.unknownSectionsAt, settings);
    }
    TestDoc plain;
    EXPECT_EQ(plain.Read(b).unknownSections, 0);
}

// Overwrites four bytes at an offset found from a marker.
std::string WithI32(std::string b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

// A damaged length or count costs at most what its section holds: a length
// that leads nowhere is read around (the section's end is where its content
// and "[END]" lead), and the records a section holds are read up to its
// count, which is said when it disagrees. Only a file cut short stops the
// read, keeping every whole record before the cut.
TEST(NativeBinary, DamagedLengthsAndCountsCostOnlyTheirSection) {
    TestDoc doc;
    doc.textures.push_back("a.png");
    doc.lines.Add(new CadLine(Line(1)));
    doc.lines.Add(new CadLine(Line(2)));
    doc.triangles.Add(new CadTriangle());
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    const size_t linesCount = s[2] + 4 + 9;
    const size_t triCount = s[3] + 4 + 13;
    const size_t textureCount = s[0] + 4 + 12;
    const size_t sizeLength = s[1] + 4 + 9 + 8;
    using Said = long NativeReadResult::*;
    struct Case {
        const char* what;
        std::string bytes;
        size_t textures, lines, triangles;
        Said said;  // null: reading stops there
        size_t at;  // where the damage is said
    } cases[] = {
        {"section length past the file", WithI32(b, s[2], 1 << 30), 1, 2, 1, &NativeReadResult::damagedLengths, s[2]},
        {"section length inside its tag", WithI32(b, s[2], 5), 1, 2, 1, &NativeReadResult::damagedLengths, s[2]},
        {"negative section length", WithI32(b, s[2], -8), 1, 2, 1, &NativeReadResult::damagedLengths, s[2]},
        {"part length too small", WithI32(b, sizeLength, 3), 1, 2, 1, &NativeReadResult::damagedLengths, s[1] + 13},
        {"line count beyond the section", WithI32(b, linesCount, 3), 1, 2, 1, &NativeReadResult::countMismatches,
         linesCount},
        {"line count short of the section", WithI32(b, linesCount, 1), 1, 1, 1, &NativeReadResult::countMismatches,
         linesCount},
        {"negative line count", WithI32(b, linesCount, -1), 1, 0, 1, &NativeReadResult::countMismatches, linesCount},
        {"huge triangle count", WithI32(b, triCount, INT32_MAX), 1, 2, 1, &NativeReadResult::countMismatches,
         triCount},
        {"texture count beyond the section", WithI32(b, textureCount, 1000), 1, 2, 1,
         &NativeReadResult::countMismatches, textureCount},
        {"truncated in the triangles", b.substr(0, s[3] + 100), 1, 2, 0, nullptr, 0},
        {"header only", b.substr(0, 14), 0, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoc back;
        const NativeReadResult r = back.Read(c.bytes);
        EXPECT_EQ(r.damaged, c.said == nullptr);
        EXPECT_EQ(back.textures.size(), c.textures);
        EXPECT_EQ(back.lines.GetCount(), c.lines);
        EXPECT_EQ(back.triangles.GetCount(), c.triangles);
        if (c.said == nullptr) continue;
        EXPECT_EQ(r.*c.said, 1);
        const size_t at = c.said == &NativeReadResult::damagedLengths ? r.damagedLengthsAt : r.countMismatchesAt;
        EXPECT_EQ(at, c.at);
    }
}

// A binary file cut right after its header, or after any whole section, has
// no damaged length to stop at: it says that it ends early, at its size.
TEST(NativeBinary, FileCutAtASectionEndSaysSo) {
    TestDoc doc;
    doc.lines.Add(new CadLine(Line(1)));
    doc.triangles.Add(new CadTriangle());
    doc.texts.AddNew().fontName = "f";
    const std::string b = EncodeNativeBinary(doc.View());
    TestDoc whole;
    EXPECT_FALSE(whole.Read(b).damaged);
    for (size_t at : SectionStarts(b)) {
        TestDoc back;
        const NativeReadResult r = back.Read(b.substr(0, at));
        EXPECT_TRUE(r.damaged) << at;
        EXPECT_TRUE(r.endedEarly) << at;
        EXPECT_EQ(r.damagedAt, at);
    }
    TestDoc header;
    EXPECT_TRUE(header.Read(b.substr(0, 19)).endedEarly);
    // Cut inside a record: the file ends there too, at the record's start.
    TestDoc cutInRecords;
    const size_t firstTriangle = SectionStarts(b)[3] + 4 + 13 + 4;
    const NativeReadResult r = cutInRecords.Read(b.substr(0, firstTriangle + 29));
    EXPECT_TRUE(r.damaged);
    EXPECT_TRUE(r.endedEarly);
    EXPECT_EQ(r.damagedAt, firstTriangle);
    EXPECT_EQ(cutInRecords.lines.GetCount(), 1u);
}

// A name longer than a Latin STRING holds is cut there and comes back whole
// from the UTF-8 section; every length read stays bounded.
TEST(NativeBinary, StringLengthsAreBounded) {
    TestDoc doc;
    doc.names.AddNew() = GroupName{std::string(300, 'n'), "d"};
    int truncated = 0;
    std::string b = EncodeNativeBinary(doc.View(), &truncated);
    EXPECT_EQ(truncated, 0);
    EXPECT_NE(b.find(std::string("\xFF\0", 2) + std::string(255, 'n') + std::string("\x01\0d", 3)), std::string::npos);
    TestDoc back;
    EXPECT_FALSE(back.Read(b).damaged);
    EXPECT_EQ(back.names[1].name, std::string(300, 'n'));
    // A length above the limit or negative is damage, never a long read: the
    // name rows are not read, and said so at their part.
    const size_t at = b.find(std::string(255, 'n')) - 2, part = b.find("[NAMES]") - 2;
    for (int16_t bad : {int16_t{256}, int16_t{-1}, int16_t{32767}}) {
        b[at] = static_cast<char>(bad & 0xFF);
        b[at + 1] = static_cast<char>((bad >> 8) & 0xFF);
        TestDoc again;
        const NativeReadResult r = again.Read(b);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.countMismatches, 0);
        ASSERT_EQ(r.passedOver.size(), 1u);
        EXPECT_EQ(r.passedOver[0].what, NativeReadResult::Passed::kNames);
        EXPECT_EQ(r.passedOver[0].at, part);
        EXPECT_EQ(again.names.GetCount(), 1u);
        EXPECT_EQ(again.originOffset.x, 0);
    }
}

// Texture names keep their UTF-8 bytes; a long one is cut between two
// characters, and a name of another program's 8-bit bytes (not UTF-8) is read
// as ISO-8859-1.
TEST(NativeBinary, TextureNamesKeepEveryCharacter) {
    TestDoc doc;
    std::string longName = std::string(254, 'a') + "\xC3\xA1" + "b.png";  // the 255th byte starts a character
    doc.textures.push_back("/t/" + longName);
    int truncated = 0;
    std::string b = EncodeNativeBinary(doc.View(), &truncated);
    EXPECT_EQ(truncated, 1);
    TestDoc back;
    EXPECT_FALSE(back.Read(b, "/m").damaged);
    EXPECT_EQ(back.textures, TexturePaths{"/m/" + std::string(254, 'a')});

    TestDoc latin;
    latin.textures.push_back("mXrmol.png");
    b = EncodeNativeBinary(latin.View());
    b[b.find("mXrmol") + 1] = '\xE1';
    TestDoc fromLatin;
    fromLatin.Read(b, "/m");
    EXPECT_EQ(fromLatin.textures, TexturePaths{"/m/m\xC3\xA1rmol.png"});
}

// A stored origin offset that is not a finite number is damage: it becomes 0
// and the coordinates stay as stored.
TEST(NativeBinary, OriginOffsetThatIsNoNumberIsSetToZero) {
    TestDoc doc;
    doc.lines.Add(new CadLine(Line(1)));
    doc.originOffset = {7, 0, 0};
    std::string b = EncodeNativeBinary(doc.View());
    const size_t x = b.size() - 7 - 24;  // the offset's three reals stand before "[END]"
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        std::memcpy(&b[x + 8], &bad, 8);
        TestDoc back;
        const NativeReadResult r = back.Read(b);
        EXPECT_EQ(r.offsetDropped, OffsetDropped::kNotANumber);
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(back.originOffset.x, 0);
        EXPECT_EQ(back.originOffset.y, 0);
        ASSERT_EQ(back.lines.GetCount(), 1u);
        EXPECT_EQ(back.lines[0].p0.x, 8);
    }
}

TEST(NativeBinary, TextBytesComeBackAsSignedBytesAndAreBounded) {
    TestDoc doc;
    CadText& t = doc.texts.AddNew();
    t.SetAttributes({0, 0, 0}, 300, 0, 2, 0, 1, {0, 0, 0});  // low byte 44: out of range
    t.text = std::u16string{0xE9, u't', 0xE9};
    t.fontName = "f";
    TestDoc back;
    back.Read(EncodeNativeBinary(doc.View()));
    ASSERT_EQ(back.texts.GetCount(), 1u);
    EXPECT_EQ(back.texts[0].justification, 9);
    EXPECT_TRUE(back.texts[0].text == (std::u16string{0xE9, u't', 0xE9}));
}

// ---- strings beyond ISO-8859-1 or longer than a Latin STRING ----

CadText& AddText(CadTextArray& texts, const std::u16string& content, const std::string& font) {
    CadText& t = texts.AddNew();
    t.SetAttributes({1, 2, 3}, 1, 0, 2, 0, 1, {1, 1, 1});
    t.SetFontName(font);
    t.Layout(content);
    return t;
}

// Cyrillic, Greek, CJK and the euro sign in names, descriptions, fonts and
// texts, top level and in a group, and a text longer than a Latin STRING.
struct WorldDoc : TestDoc {
    const std::u16string longText = std::u16string(290, u'x') + u"€";
    WorldDoc() {
        names.AddNew() = GroupName{"Дата", "Ωμέγα €"};
        names.AddNew() = GroupName{"Größe", "plain"};
        names.AddNew() = GroupName{std::string(300, 'n'), "漢字"};
        AddText(texts, u"Масса", "stdtext");
        AddText(texts, longText, "шрифт");
        CadGroup& g = groups.AGroup.AddNew();
        g.SetId(301);
        AddText(g.texts, u"漢字 €", "stdtext");
        AddText(texts, u"plain é", "stdtext");
    }
};

TEST(NativeBinary, Utf8SectionBringsBackEveryCharacter) {
    const WorldDoc doc;
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(TagAt(b, s[4]), "[TEXT]");
    EXPECT_EQ(TagAt(b, s[5]), "[UTF8]");
    EXPECT_EQ(TagAt(b, s[6]), "[SETTINGS]");
    TestDoc back;
    EXPECT_FALSE(back.Read(b).damaged);
    ASSERT_EQ(back.names.GetCount(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(back.names[i].name, doc.names[i].name) << i;
        EXPECT_EQ(back.names[i].description, doc.names[i].description) << i;
    }
    ASSERT_EQ(back.texts.GetCount(), 3u);
    EXPECT_TRUE(back.texts[0].text == u"Масса");
    EXPECT_TRUE(back.texts[1].text == doc.longText);
    EXPECT_EQ(back.texts[1].fontName, "шрифт");
    EXPECT_TRUE(back.texts[2].text == u"plain é");
    ASSERT_EQ(back.groups.GetCount(), 1u);
    ASSERT_EQ(back.groups[0].texts.GetCount(), 1u);
    EXPECT_TRUE(back.groups[0].texts[0].text == u"漢字 €");
    EXPECT_EQ(back.groups[0].texts[0].baseLine.p0.z, 3);

    // Without the section (an older build skips it) the Latin STRINGs read as
    // they always did: "?" for what ISO-8859-1 lacks, cut at 255.
    TestDoc older;
    EXPECT_FALSE(older.Read(b.substr(0, s[5]) + b.substr(s[6])).damaged);
    EXPECT_EQ(older.names[1].name, "????");
    EXPECT_EQ(older.names[1].description, "????? ?");
    EXPECT_EQ(older.names[2].name, "Größe");
    EXPECT_EQ(older.names[3].name, std::string(255, 'n'));
    EXPECT_TRUE(older.texts[0].text == u"?????");
    EXPECT_TRUE(older.texts[1].text == std::u16string(255, u'x'));
    EXPECT_EQ(older.texts[1].fontName, "?????");
    EXPECT_TRUE(older.groups[0].texts[0].text == u"?? ?");
}

// Insert reads into other arrays: the entries name the file's own records,
// never an earlier preview's.
TEST(NativeBinary, Utf8SectionOfAnInsertNamesTheFilesOwnRecords) {
    const WorldDoc doc;
    InsertDoc ins;
    ins.names.AddNew() = GroupName{"????", "????"};
    CadGroup& earlier = ins.groups.AGroup.AddNew();
    earlier.SetId(301);
    AddText(earlier.texts, u"?????", "stdtext");
    EXPECT_FALSE(ins.Read(EncodeNativeBinary(doc.View())).damaged);
    ASSERT_EQ(ins.names.GetCount(), 4u);
    EXPECT_EQ(ins.names[0].name, "????");
    EXPECT_EQ(ins.names[1].name, "Дата");
    EXPECT_EQ(ins.names[3].description, "漢字");
    EXPECT_TRUE(ins.groups[0].texts[0].text == u"?????");
    // The file's top-level texts arrive in a group of id 0, its group's in one of 301.
    ASSERT_EQ(ins.groups.GetCount(), 3u);
    EXPECT_TRUE(ins.groups[1].texts[0].text == u"Масса");
    EXPECT_TRUE(ins.groups[1].texts[1].text == doc.longText);
    EXPECT_TRUE(ins.groups[2].texts[0].text == u"漢字 €");
}

// A document whose strings ISO-8859-1 keeps is written as before, without
// the section.
TEST(NativeBinary, NoUtf8SectionWhenLatinKeepsEverything) {
    TestDoc doc;
    doc.names.AddNew() = GroupName{"Größe", std::string(255, 'd')};
    AddText(doc.texts, std::u16string(255, u'é'), "stdtext");
    const std::string b = EncodeNativeBinary(doc.View());
    EXPECT_EQ(SectionStarts(b).size(), 6u);
    EXPECT_EQ(b.find("[UTF8]"), std::string::npos);
}

// An entry of a damaged or foreign file lands only on a record whose Latin
// STRING is the one a writer gives for it; every entry that is not taken is
// counted, and lengths that leave the section are said while the rest of the
// file is read.
TEST(NativeBinary, Utf8EntriesThatDoNotFitTheirRecordAreLeftOut) {
    TestDoc doc;
    doc.names.AddNew() = GroupName{"Дата", "d"};
    AddText(doc.texts, u"Масса", "f");
    doc.originOffset = {0, 0, 4};
    const std::string b = EncodeNativeBinary(doc.View());
    const std::vector<size_t> s = SectionStarts(b);
    ASSERT_EQ(TagAt(b, s[5]), "[UTF8]");
    const auto with = [&](const std::string& section) { return b.substr(0, s[5]) + section + b.substr(s[6]); };
    const std::vector<Utf8Entry> foreign = {
        {9, 0, "Дата"},            // no such kind
        {3, 1, "Дата"},            // no such name
        {3, -1, "Дата"},           // nor that
        {3, 0, "\xD0\x94\xFF\xFE"},  // not UTF-8
        {3, 0, "Другое"},          // another Latin STRING: "??????"
        {4, 0, "д"},               // "?" is not "d"
        {1, 0, "Дата"},            // "????" is not "?????"
        {2, 0, "ф"},               // "?" is not "f"
        {1, 1, "Масса"},           // no such text
        {1, 0, "Масло"},           // fits: taken
    };
    TestDoc back;
    const NativeReadResult r = back.Read(with(Utf8Section(foreign)));
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(r.unusableStrings, 9);  // every entry but the one taken
    EXPECT_EQ(back.names[1].name, "????");
    EXPECT_EQ(back.names[1].description, "d");
    EXPECT_TRUE(back.texts[0].text == u"Масло");
    EXPECT_EQ(back.texts[0].fontName, "f");
    EXPECT_EQ(back.originOffset.z, 4);

    const int32_t five = 5, negative = INT32_MIN;
    const struct {
        const char* what;
        std::string section;
        const char* name;  // the entries read before the damage are whole
    } damaged[] = {
        {"length past the section", Utf8Section({{3, 0, "Дата", 1000}}), "????"},
        {"negative length", Utf8Section({{3, 0, "Дата", -1}}), "????"},
        {"count past the section", Utf8Section({{3, 0, "Дата"}}, &five), "Дата"},
        {"negative count", Utf8Section({}, &negative), "????"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        TestDoc again;
        const NativeReadResult r = again.Read(with(c.section));
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.unusableStrings, 1);
        EXPECT_EQ(again.names[1].name, c.name);
        EXPECT_EQ(again.originOffset.z, 4);  // the sections after it are read
    }
}

}  // namespace
