// The text command through the real main window, its height steps and cancel
// words, with the text entry dialog answered by script; and the dialog itself,
// scripted and in a real modal loop.
#include <gtest/gtest.h>

#include <wx/evtloop.h>

#include <clocale>
#include <functional>
#include <string>

#include "dialogs/text_diag.h"
#include "mainwin/my_app.h"
#include "model/stroke_font.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/scripted_modal.h"
#include "../model/test_support.h"

namespace {

// Types the content into the dialog and presses OK (or Cancel); seen records
// the title and what the field showed first.
std::function<int(wxDialog&)> Typing(const wxString& content, bool ok = true, wxString* seen = nullptr) {
    return [=](wxDialog& dialog) {
        auto& t = dynamic_cast<TextDiag&>(dialog);
        // Builds "title|label|field" before typing, so "Text|Text|" means the title and label both
        // read Text and the field opened empty.
        if (seen) *seen = t.GetTitle() + "|" + t.label->GetLabel() + "|" + t.editor->GetValue();
        // ChangeValue replaces the field's text without sending a text-changed event, and the
        // dialog reads it only when the button is pressed.
        t.editor->ChangeValue(content);
        kvtest::Press(t, ok ? wxID_OK : wxID_CANCEL);
        // The return code after the press is what the script hands back as the dialog's result: 1
        // for OK, 0 for Cancel.
        return t.GetReturnCode();
    };
}

struct TextCommand : ::testing::Test {
    kvtest::Driver d;
    // Bound to the driver's main window; it works because d is declared and built first.
    CadForm& f = d.Frame();
    kvtest::ProgramHost host;
    // The current stroke font is shared, so each test starts from a freshly assigned StrokeFont
    // and nothing another test left behind.
    void SetUp() override { UseCurrentStrokeFont() = StrokeFont(); }
    // "text" at a point, then whatever the height step gets.
    void Start(double x = 0, double y = 0) {
        d.Word("text");
        // After these two steps the command waits at the height prompt.
        d.Point(x, y, 0);
    }
};

TEST_F(TextCommand, PointEnterAndOkPlaceATextInTheStandardFont) {
    f.currentColor = {1, 0, 0};
    wxString seen;
    kvtest::Script().dialogs.push_back(Typing("Hi", true, &seen));
    d.Word("text");
    EXPECT_EQ(d.Prompt(), "Specify point:");
    EXPECT_EQ(f.mouseMode, kMousePoint);
    d.Point(2, 3, 0);
    EXPECT_EQ(d.Prompt(), "Height<1.000000>:");
    // Enter at the height step keeps the default 1 and opens the text dialog, which the queued
    // script answers.
    d.Word("");
    EXPECT_EQ(seen, "Text|Text|");
    // Only the command word is echoed; neither the point nor the Enter adds a history line.
    EXPECT_EQ(d.History(), (std::vector<wxString>{"text"}));
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_TRUE(kvtest::Script().shown.empty());
    ASSERT_EQ(f.texts.GetCount(), 1u);
    const CadText& t = f.texts[0];
    EXPECT_TRUE(t.text == u"Hi");
    EXPECT_EQ(t.fontName, "stdtext");
    EXPECT_EQ(t.justification, 1);
    EXPECT_EQ(t.mirrored, 0);
    EXPECT_EQ(t.plane, kPlaneXY);
    EXPECT_EQ(t.angle, 0);
    EXPECT_EQ(t.height, 1);
    // The baseline starts at the picked point and takes the frame's current colour.
    EXPECT_TRUE(Same(t.baseLine.p0, {2, 3, 0}));
    EXPECT_TRUE(Same(t.baseLine.color0, {1, 0, 0}));
    // Laid out in the shipped font: the glyphs' strokes, advancing by their widths.
    const StrokeFont& font = *CurrentStrokeFont;
    EXPECT_EQ(font.name, "stdtext");
    const FontGlyph& h = font.glyphs['H'];
    const FontGlyph& i = font.glyphs['i'];
    ASSERT_GT(h.strokes.GetCount(), 0u);
    EXPECT_EQ(t.strokes.GetCount(), h.strokes.GetCount() + i.strokes.GetCount());
    // The end of the baseline is the start plus each glyph's advance at height 1: 2 + advance('H')
    // + advance('i').
    EXPECT_DOUBLE_EQ(t.baseLine.p1.x, 2 + h.advance + i.advance);
    d.Word("undo");
    EXPECT_EQ(f.texts.GetCount(), 0u);
}

TEST_F(TextCommand, TypedZeroDrawsHeightOneAndRemembersZero) {
    kvtest::Script().dialogs = {Typing("a"), Typing("b")};
    Start();
    // A typed 0 draws at height 1 but stores 0 as the remembered height; Enter on the next run
    // then draws at that stored 0.
    d.Number(0);
    ASSERT_EQ(f.texts.GetCount(), 1u);
    EXPECT_EQ(f.texts[0].height, 1);
    EXPECT_EQ(d.Engine().m_textHeight, 0);
    Start();
    EXPECT_EQ(d.Prompt(), "Height<0.000000>:");
    d.Word("");
    ASSERT_EQ(f.texts.GetCount(), 2u);
    EXPECT_EQ(f.texts[1].height, 0);
    // A negative height is taken as it is.
    kvtest::Script().dialogs = {Typing("c")};
    Start();
    // Nothing clamps a negative height, either in the drawn text or in the remembered value.
    d.Number(-2.5);
    EXPECT_EQ(f.texts[2].height, -2.5);
    EXPECT_EQ(d.Engine().m_textHeight, -2.5);
}

TEST_F(TextCommand, HeightFromTwoPointsIsRemembered) {
    const struct {
        const char* what;
        std::function<void(kvtest::Driver&)> first, second;
        double height;
    } cases[] = {
        {"two points", [](kvtest::Driver& d) { d.Point(1, 1, 0); }, [](kvtest::Driver& d) { d.Point(1, 4, 0); }, 3},
        {"from the base point", [](kvtest::Driver& d) { d.Relative(0, 0, 0); },
         [](kvtest::Driver& d) { d.Relative(0, 2, 0); }, 2},
        {"no distance", [](kvtest::Driver& d) { d.Point(1, 1, 0); }, [](kvtest::Driver& d) { d.Point(1, 1, 0); }, 1},
        {"a typed number", [](kvtest::Driver& d) { d.Point(1, 1, 0); }, [](kvtest::Driver& d) { d.Number(0); }, 1},
    };
    for (const auto& c : cases) {
        // A set base point is needed by the Relative case; each case resets it, along with a
        // remembered height of 7 that the case must overwrite.
        d.Engine().m_basePoint = {{10, 0, 0}, 1};
        d.Engine().m_textHeight = 7;
        kvtest::Script().dialogs = {Typing("x")};
        Start();
        c.first(d);
        // The first height point starts a rubber band (kind 1) anchored at that point.
        EXPECT_EQ(d.Engine().m_rubberBand.kind, 1) << c.what;
        EXPECT_EQ(d.Prompt(), "Height<7.000000>:") << c.what;
        c.second(d);
        EXPECT_EQ(d.Engine().m_commandActive, 0) << c.what;
        // Worked values: (1,1)→(1,4) gives 3; two equal points give 1, not 0; a typed 0 after a
        // point also gives 1.
        EXPECT_EQ(f.texts.Last().height, c.height) << c.what;
        EXPECT_EQ(d.Engine().m_textHeight, c.height) << c.what;
    }
    // The anchor still holds the last case's first point, (1,1,0).
    EXPECT_TRUE(Same(d.Engine().m_rubberBand.anchor, {1, 1, 0}));
}

TEST_F(TextCommand, EnterRightButtonAndCancelInTheDialogEndWithoutAText) {
    d.Word("text");
    d.Number(4);
    // A number at the point step is refused, and the command keeps waiting for a point.
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Pick(kSelLine, 0, 1);
    d.Word("box");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"box", "**Secondary Command not found**"}));
    // Enter at the point step ends the command, and the last history line is left as it was.
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    // The right button cancels at every step.
    for (int steps = 0; steps < 3; ++steps) {
        d.Word("text");
        if (steps >= 1) d.Point(0, 0, 0);
        if (steps >= 2) d.Point(0, 1, 0);
        d.RightButton();
        EXPECT_EQ(d.LastLine(), "**Cancel**") << steps;
        EXPECT_EQ(d.Engine().m_commandActive, 0) << steps;
    }
    // Enter at the second height point ends silently.
    d.ClearHistory();
    Start();
    d.Point(0, 1, 0);
    // Enter after the first height point ends silently: no history line is added, and the rubber
    // band is cleared to kind 0.
    d.Word("");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"text"}));
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0);
    // Cancel in the dialog: no text, and the run gives back the undo level it
    // took when it started.
    kvtest::Script().dialogs = {Typing("never", false)};
    Start();
    // Read after Start, so the count already includes the undo level that this run took.
    const int undos = d.Engine().m_undoCount;
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.texts.GetCount(), 0u);
    EXPECT_EQ(undos - 1, d.Engine().m_undoCount);
    EXPECT_GT(undos, 0);
}

TEST_F(TextCommand, MultiLineEntryIsStoredWithBackslashN) {
    kvtest::Script().dialogs = {Typing("ab\ncd\n")};
    Start();
    d.Word("");
    ASSERT_EQ(f.texts.GetCount(), 1u);
    // Each real line break is stored as the two characters backslash and n, and the trailing break
    // still counts as a third line.
    EXPECT_TRUE(f.texts[0].text == u"ab\\ncd\\n");
    EXPECT_EQ(f.texts[0].lineCount, 3);
}

// In Spanish the prompts and the title are translated, the height keeps the C
// locale and the font is still the shipped one.
TEST(TextCommandSpanish, PromptsTitleAndFont) {
    // Saved so that the process-wide numeric locale can be put back for later tests.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
        // A Spanish numeric locale uses a decimal comma, yet the prompt still prints 1.000000 and
        // 1.5 is read as 1.5.
        std::setlocale(LC_NUMERIC, "es_ES.UTF-8");
        kvtest::Driver d;
        kvtest::ProgramHost host;
        wxString seen;
        kvtest::Script().dialogs = {Typing("a", true, &seen)};
        d.Word("text");
        EXPECT_EQ(d.Prompt(), "Precise el punto:");
        d.Point(0, 0, 0);
        EXPECT_EQ(d.Prompt(), "Altura<1.000000>:");
        d.Number(1.5);
        EXPECT_EQ(seen, "Texto|Texto|");
        ASSERT_EQ(d.Frame().texts.GetCount(), 1u);
        EXPECT_EQ(d.Frame().texts[0].fontName, "stdtext");
        EXPECT_EQ(d.Frame().texts[0].height, 1.5);
        EXPECT_GT(d.Frame().texts[0].strokes.GetCount(), 0u);
        // Put back while the wxLocale still exists, then again below once it has been destroyed.
        std::setlocale(LC_NUMERIC, before.c_str());
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}

// ---- the dialog ----

struct TextDialog : ::testing::Test {
    kvtest::Driver d;
    wxString text = "kept";
    // The dialog writes its result into text, which starts as "kept" so that an unchanged string
    // can be seen.
    TextDiag* dialog = new TextDiag(&d.Frame(), wxID_ANY, "Title", &text);
    // Top-level windows are released with Destroy, not delete.
    void TearDown() override { dialog->Destroy(); }
    int Press(const wxString& typed, int id) {
        // Loads the stored string into the field first; the typed value then replaces it.
        dialog->TransferDataToWindow();
        dialog->editor->ChangeValue(typed);
        kvtest::Press(*dialog, id);
        return dialog->GetReturnCode();
    }
};

TEST_F(TextDialog, OkHandsBackLineBreaksAsBackslashN) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"one\ntwo\nthree", "one\\ntwo\\nthree"},
        {"end\n", "end\\n"},
        {"", ""},
        {"a\\nb", "a\\nb"},  // typed backslash-n stays, so it breaks the stored text too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Press(c.typed, wxID_OK), 1) << c.typed;
        EXPECT_EQ(text, c.stored) << c.typed;
        // No real line break is left in the stored string in any case.
        EXPECT_EQ(text.Find('\n'), wxNOT_FOUND);
    }
    EXPECT_EQ(WithStoredLineBreaks("x\n\ny"), "x\\n\\ny");
}

TEST_F(TextDialog, CancelLeavesTheStringAndLayoutFollowsTheDescription) {
    // Cancel returns 0 and does not write back to the string.
    EXPECT_EQ(Press("typed", wxID_CANCEL), 0);
    EXPECT_EQ(text, "kept");
    // A string with real line breaks shows as several lines.
    text = "one\ntwo\nthree";
    // Loading turns the stored text into the field's lines: three real breaks-separated parts give
    // three lines.
    dialog->TransferDataToWindow();
    EXPECT_EQ(dialog->editor->GetNumberOfLines(), 3);
    EXPECT_EQ(dialog->GetTitle(), "Title");
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->editor->GetName(), "text");
    EXPECT_TRUE(dialog->editor->IsMultiLine());
    EXPECT_TRUE(dialog->editor->HasFlag(wxHSCROLL));
    EXPECT_TRUE(dialog->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->okButton->GetId(), wxID_OK);
    EXPECT_EQ(dialog->cancelButton->GetId(), wxID_CANCEL);
    // It cannot be made smaller than what it holds.
    const wxSize least = dialog->GetMinSize();
    EXPECT_GE(least.x, 200);
    EXPECT_GE(least.y, 100);
}

// The real modal loop: OK ends it with 1, Cancel, Escape and the close box with 0.
TEST_F(TextDialog, RealModalLoopEndsWithOneOrZero) {
    const struct {
        const char* what;
        std::function<void(TextDiag&)> act;
        int result;
        const char* text;
    } cases[] = {
        {"ok", [](TextDiag& t) {
             kvtest::Press(t, wxID_OK);
         }, 1, "a\\nb"},
        {"cancel", [](TextDiag& t) {
             kvtest::Press(t, wxID_CANCEL);
         }, 0, "kept"},
        {"escape", [](TextDiag& t) {
             // Escape is sent as a char-hook event, the way a key pressed on the dialog arrives,
             // not as a button press.
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(&t);
             t.ProcessWindowEvent(key);
         }, 0, "kept"},
        {"close box", [](TextDiag& t) { t.Close(); }, 0, "kept"},
    };
    for (const auto& c : cases) {
        // Reset each time, because the ok case overwrites the string.
        text = "kept";
        // ShowModal blocks in its own event loop; CallAfter queues the typing and the action so
        // that they run inside that loop and end it.
        dialog->CallAfter([this, &c] {
            dialog->editor->ChangeValue("a\nb");
            c.act(*dialog);
        });
        EXPECT_EQ(dialog->ShowModal(), c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

}  // namespace
