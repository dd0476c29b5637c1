// Damaged and outsized native models as a user meets them through File > Open
// and Insert: the history's totals are what the document holds, each damage
// is said where it is, a long text is drawn in part and saved whole, and a
// font named beyond ISO-8859-1 is looked up by its own name; many long texts
// are drawn within what a file of their size may take, and stay so through
// the commands after Open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/native_format.h"
#include "formats/native_sink.h"
#include "mainwin/app_host.h"
#include "model/stroke_font.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::CountLines;
using kvtest::Script;
using kvtest::TempDir;

struct AppHostInForce {
    AppModelHost host;
    AppHostInForce() { SetModelHost(&host); }
    ~AppHostInForce() { SetModelHost(nullptr); }
};

// The history lines about path (those that start with it), without it.
std::vector<std::string> SaidAbout(const kvtest::Driver& d, const wxString& path) {
    std::vector<std::string> said;
    for (const wxString& line : d.History())
        if (line.StartsWith(path + ": ")) said.push_back(line.Mid(path.size() + 2).utf8_string());
    return said;
}

size_t AllTriangles(const CadTriangleArray& loose, const CadGroupArray& groups) {
    size_t n = loose.GetCount();
    for (size_t g = 0; g < groups.GetCount(); ++g) n += groups[g].triangles.GetCount();
    return n;
}

// A triangle row of the text encoding with its own numbers.
std::string TriangleRow(int i) {
    std::string row;
    for (int k = 0; k < 27; ++k) row += std::to_string(i) + "." + std::to_string(100000 + k) + ",";
    return row + "0,0.000000,0.000000,1.000000,0.000000,0.000000,1.000000,0";
}

std::string TextModel(const char* numtriangles, int rows, bool triangleTag) {
    std::string f = "ver3data=4.0\r\nnumlines=0\r\n" + std::string(numtriangles) + "\r\nnumtextures=0\r\n[LINES]\r\n[END]\r\n";
    if (triangleTag) f += "[TRIANGLES]\r\n";
    for (int i = 0; i < rows; ++i) f += TriangleRow(i) + "\r\n";
    return f + "[END]\r\n[TEXT]\r\n[END]\r\n[SETTINGS]\r\n[ORIGIN_OFFSET]\r\n0,0,0\r\n[END]\r\n";
}

// The binary encoding (or the text encoding) the program itself writes of a
// document that holds only the triangles and texts fill puts in.
template <class Fill>
std::string EncodedModel(Fill fill, bool asText = false) {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    GroupNameArray names;
    names.AddNew();
    GroupNameLinkArray links;
    TexturePaths textures;
    fill(triangles, texts);
    const NativeDocument doc{lines, triangles, texts, groups, names, links, textures, Point3{}};
    return asText ? EncodeNativeText(doc) : EncodeNativeBinary(doc);
}

// 72 triangles.
std::string BinaryModel() {
    return EncodedModel([](CadTriangleArray& triangles, CadTextArray&) {
        for (int i = 0; i < 72; ++i) triangles.AddNew().SetVertex1(i, 1, 0);
    });
}

const char* const kCut = ", where the file ends early; the rest of the model is missing";
const char* const kOneDamaged =
    "1 damaged record was not read: a value in it is missing, malformed, out of range or not finite";

}  // namespace

// Open of a text model cut inside a row, one whose "[TRIANGLES]" line is
// missing, one whose header counts far more than it holds, and a binary model
// cut inside its triangles: the totals are what the document holds, what the
// file counted is said beside them, and each damage where it is. Insert says
// the same of the file (it prints no totals).
TEST(NativeDamage, TotalsAreWhatTheDocumentHoldsAndDamageIsSaidWhereItIs) {
    TempDir dir;
    const std::string whole = TextModel("numtriangles=72", 72, true);
    const size_t row35 = whole.find(TriangleRow(34));
    const std::string binary = BinaryModel();
    const size_t records = binary.find("[TRIANGLES]") + 11 + 4;  // after the tag and the count
    const size_t cutRecord = records + 33 * kTriangleRecord;
    const struct {
        const char* name;
        std::string bytes;
        size_t triangles;
        std::vector<std::string> said;
    } cases[] = {
        {"cut-mid-row", whole.substr(0, row35 + 100), 34,
         {"reading stopped at line 42" + std::string(kCut), kOneDamaged, "34 of 72 triangles read"}},
        {"no-triangles-line", TextModel("numtriangles=72", 72, false), 0,
         {"73 lines outside every section were not read, the first at line 7", "0 of 72 triangles read"}},
        {"huge-count", TextModel("numtriangles=999999999", 72, true), 72, {"72 of 999999999 triangles read"}},
        {"binary-cut", binary.substr(0, cutRecord + 100), 33,
         {"reading stopped at byte " + std::to_string(cutRecord) + kCut, "33 of 72 triangles read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.File(wxString(c.name) + ".kvr");
        kvtest::WriteBytes(path, c.bytes);
        kvtest::OpenAndInsert(path, [&](kvtest::Driver& d, bool insert) {
            CadForm& f = d.Frame();
            EXPECT_EQ(SaidAbout(d, path), c.said);
            if (insert) {
                EXPECT_EQ(AllTriangles(f.previewTriangles, f.previewGroups), c.triangles);
                return;
            }
            EXPECT_EQ(AllTriangles(f.triangles, f.groups), c.triangles);
            EXPECT_EQ(CountLines(d, "Triangles Total=" + std::to_string(c.triangles)), 1u);
            EXPECT_EQ(CountLines(d, "Lines Total=0"), 1u);
            for (const wxString& line : d.History()) EXPECT_EQ(line.Find("Total=999999999"), wxNOT_FOUND) << line;
        });
    }
}

// An entry of the "[UTF8]" section moved to a text of the same Latin form
// ("???" typed as such) is not taken: both texts keep what the file holds for
// them, and the history says so.
TEST(NativeDamage, AMovedUtf8EntryIsSaidAndTakenByNoRecord) {
    std::string bytes = EncodedModel([](CadTriangleArray&, CadTextArray& texts) {
        for (const char16_t* content : {u"???", u"Дом"}) {
            CadText& t = texts.AddNew();
            t.SetFontName("stdtext");
            t.text = content;
        }
    });
    const std::string entry = std::string("\x01\x01\0\0\0\x06\0\0\0", 9) + "Дом";  // text 1, its 6 bytes
    const size_t at = bytes.find(entry);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = 0;  // now it names text 0
    TempDir dir;
    const wxString path = dir.File("moved.kvr");
    kvtest::WriteBytes(path, bytes);
    kvtest::OpenAndInsert(path, [&](kvtest::Driver& d, bool insert) {
        CadForm& f = d.Frame();
        EXPECT_EQ(SaidAbout(d, path),
                  std::vector<std::string>{"1 damaged entry of the [UTF8] section was not used: its text or name "
                                           "keeps the form with ? for characters beyond ISO-8859-1 (at byte " +
                                           std::to_string(at) + ")"});
        const CadTextArray& read = insert ? f.previewGroups[0].texts : f.texts;
        ASSERT_EQ(read.GetCount(), 2u);
        EXPECT_TRUE(read[0].text == u"???");
        EXPECT_TRUE(read[1].text == u"???");
    });
}

// A model of one text of two million characters opens with the text drawn in
// part (said once) and its content whole, and Save writes the content whole.
TEST(NativeDamage, ALongTextIsDrawnInPartAndSavedWhole) {
    AppHostInForce host;
    TempDir dir;
    const std::u16string content(2000000, u'W');
    std::string saved;
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        CadText& t = f.texts.AddNew();
        t.SetFontName("stdtext");
        t.Layout(content);
        Script().paths.push_back(dir.File("long.kvr"));
        f.OnSaveAs(*f.nullEvent);
        saved = kvtest::ReadBytes(dir.File("long.kvr"));
    }
    ASSERT_GT(saved.size(), content.size());
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Script().paths.push_back(dir.File("long.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.texts.GetCount(), 1u);
    EXPECT_TRUE(f.texts[0].text == content);
    EXPECT_TRUE(f.texts[0].laidOutInPart);
    CadText part;
    part.SetFontName("stdtext");
    part.Layout(std::u16string(kMaxLaidOutCharacters, u'W'));
    EXPECT_EQ(f.texts[0].strokes.GetCount(), part.strokes.GetCount());
    EXPECT_EQ(SaidAbout(d, dir.File("long.kvr")),
              std::vector<std::string>{"1 text is longer than 10000 characters: only its first 10000 are drawn, and "
                                       "the whole text is kept"});
    Script().paths.push_back(dir.File("again.kvr"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(kvtest::ReadBytes(dir.File("again.kvr")), saved);
}

namespace {

// The running program's host with a program path that holds the shipped font
// under its own name and under a Cyrillic one.
struct TwoFontsHost : AppModelHost {
    std::string folder;
    std::string ProgramPath() override { return folder; }
};

}  // namespace

// A text whose font is named beyond ISO-8859-1 keeps that name in the binary
// model's "[UTF8]" section; Open lays the text out with it, once, so with the
// font installed no box says a font is missing.
TEST(NativeDamage, AFontNamedBeyondLatinIsFoundWithoutABox) {
    TempDir dir;
    const std::string font = kvtest::ReadBytes(wxString(KV_DATA_DIR) + "/stdtext.fnt");
    ASSERT_FALSE(font.empty());
    kvtest::WriteBytes(dir.File("stdtext.fnt"), font);
    kvtest::WriteBytes(dir.File(wxString::FromUTF8("шрифт.fnt")), font);
    TwoFontsHost host;
    host.folder = dir.path.utf8_string();
    SetModelHost(&host);
    UseCurrentStrokeFont() = StrokeFont();
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        CadText& t = f.texts.AddNew();
        t.SetFontName("шрифт");
        t.Layout(u"Hi");
        ASSERT_GT(t.strokes.GetCount(), 0u);
        Script().paths.push_back(dir.File("font.kvr"));
        f.OnSaveAs(*f.nullEvent);
    }
    UseCurrentStrokeFont() = StrokeFont();
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Script().paths.push_back(dir.File("font.kvr"));
    f.OnOpen(*f.nullEvent);
    SetModelHost(nullptr);
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.texts.GetCount(), 1u);
    EXPECT_EQ(f.texts[0].fontName, "шрифт");
    EXPECT_GT(f.texts[0].strokes.GetCount(), 0u);
}

// Many long texts of the densest glyph: the read lays them out only until the
// strokes reach the allowance for a file of this size (the first four whole,
// the fifth in part, the sixth not at all), says so once, and keeps every
// content whole for the next Save.
TEST(NativeDamage, ManyLongTextsAreDrawnWithinTheFilesStrokeAllowance) {
    AppHostInForce host;
    TempDir dir;
    const std::u16string content(kMaxLaidOutCharacters, u'@');
    CadText one;
    one.SetFontName("stdtext");
    one.Layout(u"@");
    const size_t perCharacter = one.strokes.GetCount();
    ASSERT_GT(perCharacter * kMaxLaidOutCharacters * 4, NativeSink::kLeastTextStrokes / 2);
    ASSERT_LT(perCharacter * kMaxLaidOutCharacters * 4, NativeSink::kLeastTextStrokes);
    ASSERT_GT(perCharacter * kMaxLaidOutCharacters * 5, NativeSink::kLeastTextStrokes);
    std::string saved;
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        for (int i = 0; i < 6; ++i) {
            CadText& t = f.texts.AddNew();
            t.SetFontName("stdtext");
            t.SetPosition({0, 2.0 * i, 0});
            t.text = content;  // not laid out: only the content is saved
        }
        Script().paths.push_back(dir.File("dense.kvr"));
        f.OnSaveAs(*f.nullEvent);
        saved = kvtest::ReadBytes(dir.File("dense.kvr"));
    }
    ASSERT_LT(saved.size() * NativeSink::kTextStrokesPerFileByte, NativeSink::kLeastTextStrokes);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Script().paths.push_back(dir.File("dense.kvr"));
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.texts.GetCount(), 6u);
    size_t strokes = 0;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(f.texts[i].text == content);
        EXPECT_EQ(f.texts[i].laidOutInPart, i >= 4) << i;
        strokes += f.texts[i].strokes.GetCount();
    }
    EXPECT_EQ(f.texts[3].strokes.GetCount(), perCharacter * kMaxLaidOutCharacters);
    EXPECT_GT(f.texts[4].strokes.GetCount(), 0u);
    EXPECT_EQ(f.texts[5].strokes.GetCount(), 0u);
    EXPECT_LE(strokes, NativeSink::kLeastTextStrokes);
    EXPECT_EQ(SaidAbout(d, dir.File("dense.kvr")),
              std::vector<std::string>{"2 texts are drawn only in part or not at all: the file's texts would take far "
                                       "more memory than the file; each whole text is kept"});
    Script().paths.push_back(dir.File("again.kvr"));
    f.OnSaveAs(*f.nullEvent);
    EXPECT_EQ(kvtest::ReadBytes(dir.File("again.kvr")), saved);
}

// Twenty texts of 10,000 "@" (a file of 200 KB), ten loose and ten in a
// group: Open draws them within the file's stroke allowance, and every layout
// after it keeps to what each text had (a new origin, a move of the group,
// undo, the copies an Insert places), so no command makes them take more
// strokes than Open did, and every content stays whole.
TEST(NativeDamage, TextsDrawnInPartStayWithinTheAllowanceThroughEveryLaterLayout) {
    AppHostInForce host;
    TempDir dir;
    const std::u16string content(kMaxLaidOutCharacters, u'@');
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        CadGroup& group = f.groups[static_cast<size_t>(f.groups.FindOrCreate(300))];
        for (int i = 0; i < 20; ++i) {
            CadText t;
            t.SetFontName("stdtext");
            t.SetPosition({0, 2.0 * i, 0});
            t.text = content;  // not laid out: only the content is saved
            (i < 10 ? f.texts : group.texts).Append(t);
        }
        Script().paths.push_back(dir.File("dense.kvr"));
        f.OnSaveAs(*f.nullEvent);
    }
    EXPECT_GE(kvtest::ReadBytes(dir.File("dense.kvr")).size(), 200000u);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    // Each text's strokes, loose ones first, and whether every content is whole.
    const auto eachText = [&f](const std::function<void(const CadText&)>& see) {
        const CadForm& read = f;
        for (size_t i = 0; i < read.texts.GetCount(); ++i) see(read.texts[i]);
        for (size_t g = 0; g < read.groups.GetCount(); ++g)
            for (size_t i = 0; i < read.groups[g].texts.GetCount(); ++i) see(read.groups[g].texts[i]);
    };
    const auto strokes = [&eachText] {
        std::vector<size_t> counts;
        eachText([&counts](const CadText& t) { counts.push_back(t.strokes.GetCount()); });
        return counts;
    };
    const auto whole = [&eachText, &content] {
        bool all = true;
        eachText([&](const CadText& t) { all = all && t.text == content; });
        return all;
    };
    Script().paths.push_back(dir.File("dense.kvr"));
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.texts.GetCount(), 10u);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    ASSERT_EQ(f.groups[0].texts.GetCount(), 10u);
    const std::vector<size_t> opened = strokes();
    size_t total = 0;
    for (size_t n : opened) total += n;
    EXPECT_LE(total, NativeSink::kLeastTextStrokes);
    EXPECT_GT(total, NativeSink::kLeastTextStrokes / 2);
    EXPECT_EQ(opened.back(), 0u);  // the last ones are not drawn at all
    EXPECT_TRUE(whole());

    d.Word("oriset");
    d.Relative(5, 0, 0);
    EXPECT_EQ(f.originOffset.x, 5);
    EXPECT_EQ(f.texts[0].baseLine.p0.x, -5);
    EXPECT_EQ(strokes(), opened);
    EXPECT_TRUE(whole());

    f.selection.Empty();
    f.selection.Add(new SelItem{kSelGroup, 0});
    d.Grip(0, 0, 0);
    d.Word("gripmove");
    d.Relative(1, 0, 0);
    EXPECT_EQ(f.groups[0].texts[0].baseLine.p0.x, -4);
    EXPECT_EQ(strokes(), opened);
    d.Word("u");
    EXPECT_EQ(f.groups[0].texts[0].baseLine.p0.x, -5);
    EXPECT_EQ(strokes(), opened);
    EXPECT_TRUE(whole());

    // The same file inserted and placed once: the copies take what Open gave.
    Script().messageAnswers.push_back(wxNO);  // the changed document is not saved
    f.OnNew(*f.nullEvent);
    Script().paths.push_back(dir.File("dense.kvr"));
    f.OnInsertNative(*f.nullEvent);
    d.Point(50, 0, 0);
    d.Word("");
    EXPECT_EQ(strokes(), opened);
    EXPECT_TRUE(whole());
}

// One damaged line or byte as File > Open and Insert meet it: a "[UTF8]" tag
// damaged one byte away from its own, a section of a name this build does not
// know, a "[TRIANGLES]" tag one byte from its own where that section stands,
// a text split inside its content after a comma, and two triangle rows whose
// line end was lost. Each is said once, and the strings and the split text
// come back whole.
TEST(NativeDamage, EachDamagedLineOrHeadIsSaidOnce) {
    TempDir dir;
    // A text longer than the 255 bytes of its Latin STRING is kept whole in
    // the "[UTF8]" section.
    const std::u16string longText(300, u'x');
    const std::string strings = EncodedModel([&longText](CadTriangleArray&, CadTextArray& texts) {
        CadText& t = texts.AddNew();
        t.SetFontName("stdtext");
        t.text = longText;
    });
    const size_t utf8 = strings.find("[UTF8]") - 6;
    std::string renamed = strings;
    renamed[utf8 + 10] = '9';  // "[UTF9]"
    const size_t settings = strings.find("[SETTINGS]") - 6;
    const std::string other = strings.substr(0, settings) + std::string("\x14\0\0\0\x07\0[OTHER]\x05\0[END]", 20) +
                              strings.substr(settings);
    std::string split = EncodedModel(
        [](CadTriangleArray&, CadTextArray& texts) {
            for (const char16_t* content : {u"a,b", u"two"}) {
                CadText& t = texts.AddNew();
                t.SetFontName("stdtext");
                t.text = content;
            }
        },
        true);
    split.insert(split.find("\r\na,b,") + 4, "\r\n");  // a line break after the text's comma
    std::string tag = BinaryModel();
    const size_t triangles = tag.find("[TRIANGLES]") - 6;
    tag[triangles + 11] = 'n';  // "[TRIAnGLES]"
    std::string text = TextModel("numtriangles=72", 72, true);
    const size_t row11 = text.find(TriangleRow(10)) + TriangleRow(10).size();
    text.erase(row11, 2);  // the line end after row 11
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> said;
        const std::u16string firstText;  // empty: not looked at
    } cases[] = {
        {"tag.kvr", renamed,
         {"the tag or length of the [UTF8] section is damaged (at byte " + std::to_string(utf8) +
          "); the section was found by its place and its contents"},
         longText},
        {"other.kvr", other,
         {"1 section of a name this program does not know was passed over (at byte " + std::to_string(settings) + ")"},
         longText},
        {"triangles.kvr", tag,
         {"1 section whose tag is damaged was read as the section every file has in its place (at byte " +
          std::to_string(triangles) + ")"},
         u""},
        {"split.kvr", split, {"1 row that a line break had split was read whole, its parts joined"}, u"a,b"},
        {"rows.kvr", text,
         {"at least 1 damaged record was not read: a value in it is missing, malformed, out of range or not finite, "
          "or a line end between two rows is lost",
          "70 of 72 triangles read"},
         u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.File(c.name);
        kvtest::WriteBytes(path, c.bytes);
        kvtest::OpenAndInsert(path, [&](kvtest::Driver& d, bool insert) {
            CadForm& f = d.Frame();
            EXPECT_EQ(SaidAbout(d, path), c.said);
            if (c.firstText.empty()) return;
            const CadTextArray& texts = insert ? f.previewGroups[0].texts : f.texts;
            ASSERT_GE(texts.GetCount(), 1u);
            EXPECT_TRUE(texts[0].text == c.firstText);
        });
    }
}

namespace {

// A drawing of three lines, a triangle and a text, one of whose lines is in a
// named group that has a snap line too, a texture and an origin offset of
// (2, 0, 0), in either encoding.
std::string GroupedModel(bool asText) {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    GroupNameArray names;
    names.AddNew();
    names.AddNew() = GroupName{"walls", "north"};
    GroupNameLinkArray links;
    links.AddNew() = GroupNameLink{300, 1};
    TexturePaths textures{"/m/wood.png"};
    for (int i = 0; i < 2; ++i) lines.AddNew().SetP1(i, 1, 0);
    triangles.AddNew().SetVertex1(1, 1, 0);
    CadText& t = texts.AddNew();
    t.SetFontName("stdtext");
    t.text = u"Hi";
    CadGroup& g = groups.AGroup.AddNew();
    g.SetId(300);
    CadLine member;
    member.SetP1(5, 5, 0);
    g.AddLine(member);
    CadLine snap;
    snap.SetP1(6, 6, 0);
    snap.isSnapLine = 1;
    g.AddLine(snap);
    const NativeDocument doc{lines, triangles, texts, groups, names, links, textures, Point3{2, 0, 0}};
    return asText ? EncodeNativeText(doc) : EncodeNativeBinary(doc);
}

// The line (from 1) of a text file that holds the nth copy (from 0) of a
// whole line.
size_t LineOf(const std::string& text, const std::string& line, int nth = 0) {
    size_t at = 0;
    for (int i = 0; i <= nth; ++i) at = text.find("\r\n" + line + "\r\n", i == 0 ? 0 : at + 1);
    return static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 2, '\n')) + 1;
}

// Opens the bytes as a file of that name in the folder; no box is shown.
wxString OpenWithoutBox(kvtest::Driver& d, const TempDir& dir, const char* name, const std::string& bytes) {
    const wxString path = dir.File(name);
    kvtest::WriteBytes(path, bytes);
    CadForm& f = d.Frame();
    Script().paths.push_back(path);
    f.OnOpen(*f.nullEvent);
    EXPECT_TRUE(Script().shown.empty());
    return path;
}

}  // namespace

// A byte lost among the line records of a binary file costs the record it
// fell in, and the history says so with the section's byte and the totals.
TEST(NativeDamage, AByteLostAmongTheLinesCostsTheLineItFellIn) {
    TempDir dir;
    std::string binary = GroupedModel(false);
    const size_t records = binary.find("[LINES]") + 7 + 4;
    binary.erase(records + 104 + 30, 1);  // a byte of the second line's end point
    kvtest::Driver d;
    CadForm& f = d.Frame();
    const wxString path = OpenWithoutBox(d, dir, "lost.kvr", binary);
    EXPECT_EQ(SaidAbout(d, path),
              (std::vector<std::string>{kOneDamaged,
                                        "1 section of lines or triangles lost or gained a byte among its records; the "
                                        "records before and after it were read (at byte " +
                                            std::to_string(records + 104) + ")",
                                        "2 of 3 lines read"}));
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p1.x, 0);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].lines.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].snapLines.GetCount(), 1u);
    EXPECT_EQ(f.triangles.GetCount(), 1u);
    EXPECT_EQ(f.texts.GetCount(), 1u);
    EXPECT_EQ(f.originOffset.x, 2);
}

// Three bytes lost at once, one in the texture's name, one among the lines
// and one in the triangle: each costs only its own section's records, the
// drawing keeps the rest, and each damage is said at its byte, the two of a
// kind on one line.
TEST(NativeDamage, SeveralDamagesAreEachSaidAtTheirByte) {
    TempDir dir;
    std::string binary = GroupedModel(false);
    const size_t texture = binary.find("wood.png");
    const size_t lines = binary.find("[LINES]") + 7 + 4, triangles = binary.find("[TRIANGLES]") + 11 + 4;
    binary.erase(triangles + 50, 1);
    binary.erase(lines + 104 + 30, 1);
    binary.erase(texture + 2, 1);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    const wxString path = OpenWithoutBox(d, dir, "three.kvr", binary);
    // The bytes of the damaged file, where the bytes lost before each stand.
    const std::string first = std::to_string(lines + 104 - 1), second = std::to_string(triangles - 2);
    EXPECT_EQ(SaidAbout(d, path),
              (std::vector<std::string>{
                  "2 damaged records were not read: a value in them is missing, malformed, out of range or not finite",
                  "the textures section (at byte 19) was not read",
                  "2 sections of lines or triangles lost or gained a byte among their records; the records before and "
                  "after it were read (at bytes " + first + ", " + second + ")",
                  "2 of 3 lines read", "0 of 1 triangle read"}));
    EXPECT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.texts.GetCount(), 1u);
    EXPECT_EQ(f.originOffset.x, 2);
}

// A drawing of three lines (one in a group that has a snap line too) opens
// with "Lines Total=3" from either encoding. One damaged byte of a tag, of a
// tag inside a section, of a closing "[END]" or of a length, in either
// encoding, is said once at its byte or line (in Spanish too) and costs
// nothing: the drawing is the one the sound file gives.
TEST(NativeDamage, ADamagedTagEndOrLengthIsSaidAtItsPlaceAndCostsNothing) {
    TempDir dir;
    const std::string binary = GroupedModel(false), text = GroupedModel(true);
    const size_t triangles = binary.find("[TRIANGLES]") - 6, names = binary.find("[NAMES]") - 2;
    const size_t groupEnd = binary.find("[LINES]") - 6 - 7, lines = binary.find("[LINES]") - 6;
    const size_t linesEnd = binary.find("[TRIANGLES]") - 6 - 7;
    const auto deleted = [](std::string s, size_t at) { return s.erase(at, 1); };
    const auto changed = [](std::string s, size_t at, char c) {
        s[at] = c;
        return s;
    };
    const auto replaced = [](std::string s, const std::string& line, const std::string& with, int nth = 0) {
        size_t at = 0;
        for (int i = 0; i <= nth; ++i) at = s.find("\r\n" + line + "\r\n", i == 0 ? 0 : at + 1);
        return s.replace(at + 2, line.size(), with);
    };
    const std::string by = " (at byte ", on = " (at line ";
    const struct {
        const char* name;
        std::string bytes;
        std::string said;
        const char* spanish;  // the same in Spanish, when looked at
    } cases[] = {
        {"sound.kvr", binary, "", nullptr},
        {"sound-text.kvr", text, "", nullptr},
        {"triangles.kvr", deleted(binary, triangles + 9),
         "1 section whose tag is damaged was read as the section every file has in its place" + by +
             std::to_string(triangles) + ")",
         nullptr},
        {"names.kvr", changed(binary, names + 4, 'm'),
         "1 tag inside a section is damaged and was read as the tag every file has in its place" + by +
             std::to_string(names) + ")",
         "1 etiqueta dentro de una sección está dañada y se leyó como la etiqueta que todo archivo tiene en su "
         "lugar (en el byte "},
        {"group-end.kvr", changed(binary, groupEnd + 4, 'n'),
         "1 [END] that closes a section is damaged and was read as the section's end" + by +
             std::to_string(groupEnd) + ")",
         nullptr},
        {"lines-length.kvr", deleted(binary, lines + 1),
         "1 length of a section or of a part of one is damaged; where it ends was found by what it holds" + by +
             std::to_string(lines) + ")",
         nullptr},
        {"names-text.kvr", replaced(text, "[NAMES]", "[NAMS]"),
         "1 tag inside a section is damaged and was read as the tag every file has in its place" + on +
             std::to_string(LineOf(text, "[NAMES]")) + ")",
         nullptr},
        {"textures-end.kvr", replaced(text, "[END]", "[ENDD]"),
         "1 [END] that closes a section is damaged and was read as the section's end" + on +
             std::to_string(LineOf(text, "[END]")) + ")",
         "1 marca [END] que cierra una sección está dañada y se leyó como el final de la sección (en la línea "},
        {"offset-text.kvr", replaced(text, "[ORIGIN_OFFSET]", "ORIGIN_OFFSET]"),
         "1 tag inside a section is damaged and was read as the tag every file has in its place" + on +
             std::to_string(LineOf(text, "[ORIGIN_OFFSET]")) + ")",
         nullptr},
        {"lines-text.kvr", replaced(text, "[LINES]", "[LINEs]"),
         "1 section whose tag is damaged was read as the section every file has in its place" + on +
             std::to_string(LineOf(text, "[LINES]")) + ")",
         nullptr},
        // A line break in place of a tag's byte splits it over two lines; one
        // before a tag leaves a blank line, which is no damage.
        {"names-split.kvr", replaced(text, "[NAMES]", "[NA\rES]"),
         "1 tag inside a section is damaged and was read as the tag every file has in its place" + on +
             std::to_string(LineOf(text, "[NAMES]")) + ")",
         nullptr},
        {"offset-blank.kvr", replaced(text, "[ORIGIN_OFFSET]", "\r[ORIGIN_OFFSET]"), "", nullptr},
        // A byte put before the lines' "[END]": the last line is whole without it.
        {"lines-byte.kvr", binary.substr(0, linesEnd) + '\xA5' + binary.substr(linesEnd),
         "1 section of lines or triangles lost or gained a byte among its records; the records before and after it "
         "were read" + by + std::to_string(linesEnd - 104) + ")",
         "1 sección de líneas o triángulos perdió o ganó un byte entre sus registros; se leyeron los registros de "
         "antes y de después de él (en el byte "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.File(c.name);
        kvtest::WriteBytes(path, c.bytes);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Script().paths.push_back(path);
        f.OnOpen(*f.nullEvent);
        EXPECT_TRUE(Script().shown.empty());
        EXPECT_EQ(SaidAbout(d, path), c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
        EXPECT_EQ(CountLines(d, "Lines Total=3"), 1u);
        EXPECT_EQ(CountLines(d, "Triangles Total=1"), 1u);
        EXPECT_EQ(f.lines.GetCount(), 2u);
        ASSERT_EQ(f.groups.GetCount(), 1u);
        EXPECT_EQ(f.groups[0].lines.GetCount(), 1u);
        EXPECT_EQ(f.groups[0].snapLines.GetCount(), 1u);
        EXPECT_EQ(f.groups[0].snapLines[0].p1.x, 6);
        ASSERT_EQ(f.groupNames.GetCount(), 2u);
        EXPECT_EQ(f.groupNames[1].name, "walls");
        ASSERT_EQ(f.groupNameLinks.GetCount(), 1u);
        EXPECT_EQ(f.originOffset.x, 2);
        ASSERT_EQ(f.texts.GetCount(), 1u);
        EXPECT_EQ(kvtest::ReadBytes(path), c.bytes);  // Open never writes
        if (c.spanish == nullptr) continue;
        const auto locale = kvtest::Interface(true);
        kvtest::Driver es;
        CadForm& fs = es.Frame();
        Script().paths.push_back(path);
        fs.OnOpen(*fs.nullEvent);
        const std::vector<std::string> said = SaidAbout(es, path);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind(c.spanish, 0), 0u) << said[0];
    }
}
