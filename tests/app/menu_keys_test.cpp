// Real key presses through the X server: each shortcut acts exactly once, whether
// it comes from the frame's accelerator table, a menu label or the input line.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cmath>

#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "support/wx_harness.h"

namespace {

using kvtest::CountLines;
using kvtest::Script;
using kvtest::Settle;
using kvtest::WaitFor;

// The main window shown, in front, with the keyboard in its input line.
bool ReadyForKeys(kvtest::Driver& d) {
    if (kvtest::ShowViewport(d) == nullptr) return false;
    d.Frame().Raise();
    d.Frame().commandInput->SetFocus();
    Settle();
    return true;
}

TEST(Keys, F8EscAndTheLabelShortcutsActOncePerPress) {
    kvtest::Driver d;
    ASSERT_TRUE(ReadyForKeys(d));
    d.ClearHistory();
    wxUIActionSimulator keys;
    keys.Char(WXK_F8);
    WaitFor([&] { return d.Frame().orthoMode == 1; });
    EXPECT_EQ(d.Frame().orthoMode, 1);
    EXPECT_EQ(CountLines(d, "'ortho"), 1u);
    keys.Char('t', wxMOD_CONTROL);
    WaitFor([&] { return (d.Frame().displayFlags & kShowTriangles) == 0; });
    EXPECT_EQ(d.Frame().displayFlags, kShowAll & ~kShowTriangles);
    keys.Char('l', wxMOD_CONTROL);
    WaitFor([&] { return (d.Frame().displayFlags & kShowLines) == 0; });
    EXPECT_EQ(d.Frame().displayFlags & kShowLines, 0);
    keys.Char(WXK_ESCAPE);
    WaitFor([&] { return CountLines(d, "**Cancel**") > 0; });
    EXPECT_EQ(CountLines(d, "**Cancel**"), 1u);
}

// A click on a line selects it, Delete erases it, and one undo typed into the
// input line brings it back.
TEST(Keys, ClickedLineGoesWithDeleteAndComesBackWithOneUndo) {
    kvtest::Driver d;
    GLAppArea* canvas = kvtest::ShowViewport(d);
    ASSERT_NE(canvas, nullptr);
    CadForm& f = d.Frame();
    CadLine& line = f.lines.AddNew();
    line.SetP0(-0.5, 0.1, 0);
    line.SetP1(0.5, 0.1, 0);
    line.SetColor0(1, 1, 1);
    line.SetColor1(1, 1, 1);
    f.Raise();
    Settle();
    kvtest::RenderNow(canvas);
    double x, y;
    kvtest::WindowOf(canvas, {0.1, 0.1, 0}, x, y);
    const wxPoint at = canvas->ClientToScreen(wxPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
    wxUIActionSimulator input;
    input.MouseMove(at);
    Settle();
    input.MouseClick();
    WaitFor([&] { return f.selection.GetCount() == 1; });
    ASSERT_EQ(f.selection.GetCount(), 1u);
    EXPECT_EQ(f.selection[0].kind, kSelLine);
    input.Char(WXK_DELETE);
    WaitFor([&] { return f.lines.IsEmpty(); });
    EXPECT_TRUE(f.lines.IsEmpty());
    EXPECT_EQ(CountLines(d, "erase"), 1u);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    f.commandInput->SetFocus();
    Settle();
    input.Text("undo");
    input.Char(WXK_RETURN);
    WaitFor([&] { return f.lines.GetCount() == 1; });
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p0.x, -0.5);
    EXPECT_EQ(CountLines(d, "--UNDO--"), 1u);
}

}  // namespace

namespace {

// Counts the menus the frame has seen open and close.
struct MenuWatch {
    int opened = 0, closed = 0;
    explicit MenuWatch(wxFrame& frame) {
        frame.Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) { ++opened; e.Skip(); });
        frame.Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& e) { ++closed; e.Skip(); });
    }
};

TEST(Keys, EscWithAnOpenMenuClosesTheMenuAndLeavesTheCommand) {
    kvtest::Driver d;
    ASSERT_TRUE(ReadyForKeys(d));
    MenuWatch watch(d.Frame());
    d.Word("line");
    d.Point(0, 0, 0);
    const wxString prompt = d.Prompt();
    d.ClearHistory();
    const wxRect bar = d.Frame().GetMenuBar()->GetScreenRect();
    wxUIActionSimulator input;
    input.MouseMove(bar.x + 15, bar.y + bar.height / 2);
    Settle();
    input.MouseClick();
    WaitFor([&] { return watch.opened > 0; });
    ASSERT_GT(watch.opened, 0);
    input.Char(WXK_ESCAPE);
    WaitFor([&] { return watch.closed > 0; });
    EXPECT_EQ(watch.closed, watch.opened);
    EXPECT_EQ(CountLines(d, "**Cancel**"), 0u);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Prompt(), prompt);
    // With the menu gone, Esc cancels the command again.
    input.Char(WXK_ESCAPE);
    WaitFor([&] { return CountLines(d, "**Cancel**") > 0; });
    EXPECT_EQ(CountLines(d, "**Cancel**"), 1u);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

}  // namespace

namespace {

// Ctrl+Q pressed on the keyboard: a changed document asks first (No quits; Yes
// without a file asks for one, and a cancelled Save As keeps the program
// open); an unchanged one quits without a word.
TEST(Keys, CtrlQAsksBeforeLeavingAChangedDocument) {
    const struct {
        const char* name;
        bool changed;
        int answer;
        bool quits;
    } cases[] = {
        {"changed, no", true, wxNO, true},
        {"changed, yes, save as cancelled", true, wxYES, false},
        {"unchanged", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::Driver d;
        ASSERT_TRUE(ReadyForKeys(d));
        if (c.changed) {
            kvtest::AddLine(d.Frame(), {0, 0, 0}, {1, 0, 0}, false);
            Script().messageAnswers.push_back(c.answer);
        }
        if (c.answer == wxYES) Script().paths.push_back(wxString());
        wxUIActionSimulator keys;
        keys.Char('q', wxMOD_CONTROL);
        WaitFor([&] { return d.Closed() || !Script().shown.empty(); });
        EXPECT_EQ(d.Closed(), c.quits);
        ASSERT_EQ(Script().shown.size(), c.changed ? 1u : 0u);
        if (c.changed) {
            EXPECT_EQ(Script().shown[0].message, "Do you want to save your file?");
        }
        EXPECT_EQ(Script().fileDialogs.size(), c.answer == wxYES ? 1u : 0u);
        if (!c.quits) {
            EXPECT_EQ(d.Frame().lines.GetCount(), 1u);
        }
    }
}

// Delete in an input line that holds text edits the text and leaves the
// selection; on an empty line, or with the keyboard in a viewport, it erases.
TEST(Keys, DeleteInTheInputLineEditsItsText) {
    kvtest::Driver d;
    GLAppArea* canvas = kvtest::ShowViewport(d);
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(ReadyForKeys(d));
    CadForm& f = d.Frame();
    kvtest::AddLine(f, {0, 0, 0}, {1, 0, 0});
    kvtest::AddLine(f, {0, 1, 0}, {1, 1, 0});
    wxUIActionSimulator keys;
    keys.Text("lime");
    WaitFor([&] { return f.commandInput->GetValue() == "lime"; });
    ASSERT_EQ(f.commandInput->GetValue(), "lime");
    f.commandInput->SetInsertionPoint(2);
    keys.Char(WXK_DELETE);
    WaitFor([&] { return f.commandInput->GetValue() != "lime"; });
    EXPECT_EQ(f.commandInput->GetValue(), "lie");
    EXPECT_EQ(f.lines.GetCount(), 2u);
    EXPECT_EQ(f.selection.GetCount(), 2u);
    EXPECT_EQ(CountLines(d, "erase"), 0u);

    // The keyboard in the viewport: Delete erases, the typed text stays.
    canvas->SetFocus();
    Settle();
    keys.Char(WXK_DELETE);
    WaitFor([&] { return f.lines.IsEmpty(); });
    EXPECT_TRUE(f.lines.IsEmpty());
    EXPECT_EQ(f.commandInput->GetValue(), "lie");

    // An empty input line: Delete erases.
    d.Word("undo");
    ASSERT_EQ(f.lines.GetCount(), 2u);
    kvtest::Select(f, kSelLine, 0);
    f.commandInput->SetFocus();
    f.commandInput->ChangeValue("");
    Settle();
    keys.Char(WXK_DELETE);
    WaitFor([&] { return f.lines.GetCount() == 1u; });
    EXPECT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(CountLines(d, "erase"), 2u);
}

}  // namespace
