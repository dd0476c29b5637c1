// Characters the stroke font has no glyph for, as a user meets them: drawn as
// "?" and said once in the history by whatever brought the texts in (Open,
// Insert of a native file or a DXF drawing, the text command, the text
// properties), with how many texts hold them; and a content longer than a
// text draws, said by the text command and the properties as Open says it.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/proper_txt_diag.h"
#include "dialogs/text_diag.h"
#include "mainwin/my_app.h"
#include "model/stroke_font.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::CountLines;
using kvtest::Script;
using kvtest::TempDir;

const char* const kTitle = "\xD0\x9D\xD0\xB0\xD0\xB8\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5";  // Наименование
const char* const kOm = "\xD0\xBE\xD0\xBC";  // ом

const wxString kOneText = "1 text holds characters that its font has no glyph for; each is drawn as ?";
const wxString kTwoTexts = "2 texts hold characters that their font has no glyph for; each is drawn as ?";

// The text as it stands, laid out again with other content: what a user would
// see had the file held that content.
std::vector<double> DrawnAs(const CadText& text, const char* content) {
    CadText other = text;
    other.Layout(Utf8ToText(content));
    std::vector<double> ends;
    for (size_t i = 0; i < other.strokes.GetCount(); ++i)
        for (const Point3& p : {other.strokes[i].p0, other.strokes[i].p1}) ends.insert(ends.end(), {p.x, p.y, p.z});
    return ends;
}

std::vector<double> Drawn(const CadText& text) { return DrawnAs(text, TextToUtf8(text.text).c_str()); }

// The text command at the origin, typed into its entry dialog.
void PlaceText(kvtest::Driver& d, const wxString& typed) {
    Script().dialogs.push_back([typed](wxDialog& dialog) {
        auto& entry = dynamic_cast<TextDiag&>(dialog);
        entry.editor->ChangeValue(typed);
        kvtest::Press(entry, wxID_OK);
        return entry.GetReturnCode();
    });
    d.Word("text");
    d.Point(0, 0, 0);
    d.Word("");
}

struct MissingGlyphs : ::testing::Test {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    TempDir dir;
    void SetUp() override { UseCurrentStrokeFont() = StrokeFont(); }
};

// A model with the title at the top level, "ом" in a group and a text the font
// draws whole, saved as text, opened and inserted: one line each time, naming
// the two texts, and the title drawn as question marks.
TEST_F(MissingGlyphs, OpenAndInsertOfANativeFileSayItOnce) {
    kvtest::AddText(f, {0, 0, 0}, 0, false, kTitle);
    kvtest::AddText(f, {0, 2, 0}, 0, false, "Name");
    kvtest::AddGroup(f, 300, {5, 0, 0}, nullptr, false);
    f.groups[0].texts[0].Layout(Utf8ToText(kOm));
    Script().paths.push_back(dir.File("titles.kvr"));
    f.OnExportNative(*f.nullEvent);
    ASSERT_TRUE(wxFileExists(dir.File("titles.kvr")));
    d.ClearHistory();

    Script().paths.push_back(dir.File("titles.kvr"));
    f.OnOpen(*f.nullEvent);
    const wxString line = dir.File("titles.kvr") + ": " + kTwoTexts;
    EXPECT_EQ(CountLines(d, line), 1u);
    EXPECT_TRUE(Script().shown.empty());
    ASSERT_EQ(f.texts.GetCount(), 2u);
    EXPECT_EQ(Drawn(f.texts[0]), DrawnAs(f.texts[0], "????????????"));
    EXPECT_NE(Drawn(f.texts[0]), DrawnAs(f.texts[0], "08<5=>20=85"));
    EXPECT_EQ(f.texts[0].missingGlyphs, 12);
    EXPECT_EQ(f.texts[1].missingGlyphs, 0);

    Script().paths.push_back(dir.File("titles.kvr"));
    f.OnInsertNative(*f.nullEvent);
    EXPECT_EQ(CountLines(d, line), 2u);
    size_t inserted = f.previewTexts.GetCount();
    for (size_t g = 0; g < f.previewGroups.GetCount(); ++g) inserted += f.previewGroups[g].texts.GetCount();
    EXPECT_EQ(inserted, 3u);
}

// A drawing titled in Cyrillic, a TEXT and an MTEXT the font cannot draw whole
// and one it can: one line after what was loaded.
TEST_F(MissingGlyphs, InsertOfADxfDrawingSaysItOnce) {
    const std::string drawing = std::string("0\nSECTION\n2\nENTITIES\n") +
                                "0\nTEXT\n10\n0\n20\n3\n30\n0\n40\n1\n1\n" + kTitle + "\n" +
                                "0\nMTEXT\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" + kOm + "\n" +
                                "0\nTEXT\n10\n0\n20\n6\n30\n0\n40\n1\n1\nhi\n" + "0\nENDSEC\n0\nEOF\n";
    kvtest::WriteBytes(dir.File("title.dxf"), drawing);
    Script().paths.push_back(dir.File("title.dxf"));
    f.OnInsertDxf(*f.nullEvent);
    ASSERT_EQ(f.previewGroups.GetCount(), 1u);
    const CadTextArray& texts = f.previewGroups[0].texts;
    ASSERT_EQ(texts.GetCount(), 3u);
    EXPECT_EQ(Drawn(texts[0]), DrawnAs(texts[0], "????????????"));
    EXPECT_EQ(CountLines(d, kTwoTexts), 1u);
    EXPECT_TRUE(Script().shown.empty());
}

// Typed characters the font cannot draw: said when the text is made; a text
// the font draws whole says nothing.
TEST_F(MissingGlyphs, TheTextCommandSaysItForTheTextItMakes) {
    for (const char* typed : {kOm, "abc"}) PlaceText(d, wxString::FromUTF8(typed));
    ASSERT_EQ(f.texts.GetCount(), 2u);
    EXPECT_EQ(Drawn(f.texts[0]), DrawnAs(f.texts[0], "??"));
    EXPECT_EQ(CountLines(d, kOneText), 1u);
    EXPECT_EQ(d.History(), (std::vector<wxString>{"text", kOneText, "text"}));
}

// A content typed in the properties that the font cannot draw whole is said
// once for all the texts edited; other edits say nothing.
TEST_F(MissingGlyphs, TheTextPropertiesSayItWhenTheContentChanges) {
    kvtest::AddText(f, {0, 0, 0}, 0, true, kOm);
    kvtest::AddText(f, {0, 2, 0}, 0, true, "ab");
    const auto edit = [](std::function<void(ProperTxtDiag&)> change) {
        Script().dialogs.push_back([change](wxDialog& shown) {
            auto& dialog = dynamic_cast<ProperTxtDiag&>(shown);
            change(dialog);
            dialog.OnOK(kvtest::NoEvent());
            return dialog.GetReturnCode();
        });
    };
    edit([](ProperTxtDiag& dialog) { kvtest::TypeInto(*dialog.grid, ProperTxtDiag::kHeightRow, 1, "2"); });
    d.Word("properties");
    EXPECT_EQ(CountLines(d, kOneText) + CountLines(d, kTwoTexts), 0u);
    edit([](ProperTxtDiag& dialog) {
        kvtest::TypeInto(*dialog.grid, ProperTxtDiag::kTextRow, 1, wxString::FromUTF8(kTitle));
    });
    d.Word("properties");
    EXPECT_EQ(CountLines(d, kTwoTexts), 1u);
    EXPECT_TRUE(Script().dialogs.empty());
}

// A content typed or pasted longer than a text draws: the text command and a
// properties edit that make one say the line Open says of such a text, in
// English and in Spanish; a short text and an edit that leaves the content
// alone say nothing.
TEST(LongTexts, TheTextCommandAndThePropertiesSayATextIsDrawnInPart) {
    const struct {
        int language;  // 0 English, 1 Spanish
        const char* line;
    } cases[] = {
        {0, "1 text is longer than 10000 characters: only its first 10000 are drawn, and the whole text is kept"},
        {1, "1 texto tiene más de 10000 caracteres: solo se dibujan los primeros 10000, y se conserva el texto "
            "entero"},
    };
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    const wxString pasted(kMaxLaidOutCharacters + 1, 'a');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        wxLocale locale;
        if (c.language != 0) MyApp::SetUpTranslation(locale, c.language, KV_DATA_DIR);
        kvtest::ProgramHost host;
        kvtest::Driver d;
        CadForm& f = d.Frame();
        const wxString line = wxString::FromUTF8(c.line);
        for (const wxString& typed : {wxString("abc"), pasted}) PlaceText(d, typed);
        ASSERT_EQ(f.texts.GetCount(), 2u);
        EXPECT_EQ(f.texts[1].text.size(), kMaxLaidOutCharacters + 1);
        EXPECT_TRUE(f.texts[1].laidOutInPart);
        EXPECT_EQ(CountLines(d, line), 1u);
        EXPECT_EQ(d.LastLine(), line);

        const auto edit = [&](size_t index, int row, const wxString& value) {
            f.selection.Empty();
            kvtest::Select(f, kSelText, index);
            Script().dialogs.push_back([row, value](wxDialog& shown) {
                auto& dialog = dynamic_cast<ProperTxtDiag&>(shown);
                kvtest::TypeInto(*dialog.grid, row, 1, value);
                dialog.OnOK(kvtest::NoEvent());
                return dialog.GetReturnCode();
            });
            d.Word("properties");
        };
        edit(1, ProperTxtDiag::kHeightRow, "2");
        EXPECT_EQ(CountLines(d, line), 1u);
        edit(0, ProperTxtDiag::kTextRow, pasted);
        EXPECT_EQ(f.texts[0].text.size(), kMaxLaidOutCharacters + 1);
        EXPECT_EQ(CountLines(d, line), 2u);
        EXPECT_TRUE(Script().dialogs.empty());
        std::setlocale(LC_NUMERIC, numeric.c_str());
    }
    std::setlocale(LC_NUMERIC, numeric.c_str());
}

}  // namespace
