// The ordinary and transparent zoom, pan and rotate-view commands: prompts,
// mouse modes, switching families, zoom to everything and by a factor, and the
// return to the interrupted command.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/events.h"
#include "support/driver.h"
#include "support/view_support.h"

namespace {

// A command for code 1 that keeps to the handler protocol: cancels on
// "**Cancel**" when no transparent command runs, offers later words to the
// transparent router, and records the rest.
class HostCommand {
public:
    // Registers Run as the action for code 1; the destructor clears it again, so the action never
    // outlives this object.
    HostCommand() {
        cmds::SetCodeAction(1, [this](cmds& e) { Run(e); });
    }
    ~HostCommand() { cmds::SetCodeAction(1, nullptr); }
    // Words that reached the command after its first step and were not claimed by the transparent
    // router; the tests read it to see which input leaked through to the command.
    std::vector<wxString> seen;

private:
    // The first call prints the command word, stores the prompt in m_prompt and sets the point
    // mouse mode and move preview, so that a transparent command has a step, prompt and modes to
    // return to. Later calls offer each word to the transparent router first and record only what
    // it leaves.
    void Run(cmds& e) {
        // Gated on m_transparentMode so that an Esc during a transparent command ends only that
        // command; the next Esc, with the mode back at 0, cancels this one.
        if (e.m_transparentMode == 0 && e.m_dataWord == cmds::Tr("**Cancel**")) {
            e.Print(cmds::Tr("**Cancel**"));
            e.EndCommand();
            return;
        }
        if (e.m_step == 0) {
            e.Print(e.m_lastCommand);
            e.m_prompt = "pickpoint 2 or [Undo]:";
            e.SetPrompt(e.m_prompt);
            e.SetMouseMode(kMousePoint);
            e.m_previewMode = kPreviewMove;
            e.m_step = 1;
            return;
        }
        // A claimed word (a start such as "'z", or a factor during a transparent zoom) returns
        // here and is never recorded.
        if (e.HandleTransparentWord()) return;
        seen.push_back(e.m_dataWord);
    }
};

// Traces a transparent zoom: its prompt is appended in << >> to the stored one, each number sets a
// new factor without ending it, and an empty word restores the saved step, prompt, mouse mode and
// preview.
TEST(TransparentView, ZoomInsideACommandKeepsItsStepAndPrompt) {
    kvtest::Driver d;
    HostCommand host;
    d.Word("line");
    d.Word("'z");
    EXPECT_EQ(d.LastLine(), "zoom");
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:<<Zoom [All]:>>");
    EXPECT_EQ(d.Frame().mouseMode, kMouseZoom);
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewNone);
    // The first factor raises exactly one zoom-factor event.
    d.Number(2);
    ASSERT_EQ(d.EventsOf(EVT_CAD_ZOOM_FACTOR).size(), 1u);
    EXPECT_EQ(d.Frame().zoomFactor, 2.0);
    d.Number(3);
    EXPECT_EQ(d.Frame().zoomFactor, 3.0);
    EXPECT_EQ(d.Engine().m_transparentMode, kTransparentZoom);
    // The empty word is what ends the transparent zoom.
    d.Word("");
    EXPECT_EQ(d.Engine().m_transparentMode, 0);
    EXPECT_EQ(d.Engine().m_transparentStep, 0);
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Frame().mouseMode, kMousePoint);
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewMove);
    EXPECT_EQ(d.Engine().m_step, 1);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_TRUE(host.seen.empty());
    // A point reaches the command as the word "setCmdData".
    d.Point(1, 1, 0);
    EXPECT_EQ(host.seen, (std::vector<wxString>{"setCmdData"}));
}

TEST(TransparentView, ZoomAllLetterZoomsAndReturnsAtOnce) {
    // Both start forms, each with a lower- and upper-case letter; the echo is "a" either way.
    for (const char* start : {"'z", "'zoom"}) {
        for (const char* letter : {"a", "A"}) {
            kvtest::Driver d;
            HostCommand host;
            d.Word("line");
            // Drops the events raised by starting the command, so the count below holds only the
            // zoom-all.
            d.ClearEvents();
            d.Word(start);
            d.Word(letter);
            EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"zoom", "a"}));
            EXPECT_EQ(d.EventsOf(EVT_CAD_ZOOM_ALL).size(), 1u);
            EXPECT_EQ(d.Engine().m_transparentMode, 0);
            EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
            EXPECT_EQ(d.Engine().m_commandActive, 1);
        }
    }
}

// Switches between pan, zoom and rotate view inside one transparent run. Each prompt is built from
// the stored m_prompt rather than from the previous transparent prompt, so suffixes never stack,
// and the final "a" from the switched zoom ends the run.
TEST(TransparentView, SwitchingFamiliesKeepsTheSavedStateAndTheStoredPrompt) {
    kvtest::Driver d;
    HostCommand host;
    d.Word("line");
    d.Word("'p");
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:<<PAN:>>");
    EXPECT_EQ(d.Frame().mouseMode, kMousePan);
    d.Word("z");
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:<<ZOOM:>>");
    EXPECT_EQ(d.Frame().mouseMode, kMouseZoom);
    d.Number(3);  // a zoom reached by switching takes factors too
    EXPECT_EQ(d.Frame().zoomFactor, 3.0);
    d.Word("rtv");
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:<<ROTATE VIEW:>>");
    EXPECT_EQ(d.Frame().mouseMode, kMouseRotate);
    // Restarting pan by its transparent word while rotating switches back to pan rather than
    // nesting.
    d.Word("'pan");
    EXPECT_EQ(d.Engine().m_transparentMode, kTransparentPan);
    d.Word("zoom");
    d.Word("a");  // ends it from the switched zoom
    EXPECT_EQ(d.Engine().m_transparentMode, 0);
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Engine().m_prompt, "pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Frame().mouseMode, kMousePoint);
    EXPECT_EQ(d.Engine().m_previewMode, kPreviewMove);
    // Only the start prints a banner; switches print nothing.
    EXPECT_EQ(d.History(), (std::vector<wxString>{"line", "pan", "a"}));
}

TEST(TransparentView, PanIgnoresItsOwnFamilyAndAnswersEverythingElse) {
    kvtest::Driver d;
    HostCommand host;
    d.Word("line");
    d.Word("'p");
    // Counted after the banner: neither pan's own words nor a pick add any line.
    const size_t lines = d.History().size();
    d.Word("pan");
    d.Word("'p");
    d.Pick(kSelLine, 0, 1);
    EXPECT_EQ(d.History().size(), lines);
    // Saved so the loop can show that "'str" is answered as not found here rather than toggling a
    // flag.
    const int flags = d.Frame().displayFlags;
    for (const char* word : {"line", "'str", "a"}) {
        d.Word(word);
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{word, "**Secondary Command not found**"}));
    }
    d.Point(1, 2, 3);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"setCmdData", "**Secondary Command not found**"}));
    EXPECT_EQ(d.Frame().displayFlags, flags);
    // Esc ends only the pan; the second one cancels the command.
    d.Esc();
    EXPECT_EQ(d.Engine().m_transparentMode, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.Esc();
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_TRUE(host.seen.empty());
}

TEST(TransparentView, TogglesActWithoutDisturbingTheCommand) {
    kvtest::Driver d;
    HostCommand host;
    d.Word("line");
    d.Word("'str");
    // Flag states are checked after each toggle; the echoes show all three went through while the
    // command's step, prompt and mouse mode stayed put.
    EXPECT_EQ(d.Frame().displayFlags, kShowAll ^ kShowTriangles);
    d.Word("'sln");
    EXPECT_EQ(d.Frame().displayFlags, 0);
    d.Word("'ortho");
    EXPECT_EQ(d.Frame().orthoMode, 1);
    EXPECT_EQ(d.Tail(3), (std::vector<wxString>{"'str", "'sln", "'ortho"}));
    EXPECT_EQ(d.Engine().m_step, 1);
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
    EXPECT_EQ(d.Frame().mouseMode, kMousePoint);
    // Plain view words are the command's own answers.
    d.Word("z");
    EXPECT_EQ(host.seen, (std::vector<wxString>{"z"}));
}

TEST(ViewCommands, StartWithTheirPromptsAndMouseModes) {
    const struct {
        const char* word;
        const char* prompt;
        int mouse;
    } cases[] = {{"z", "Zoom [All]:", kMouseZoom},      {"'zoom", "Zoom [All]:", kMouseZoom},
                 {"pan", "Pan:", kMousePan},            {"'p", "Pan:", kMousePan},
                 {"rtv", "Rotate View:", kMouseRotate}, {"'rotateview", "Rotate View:", kMouseRotate}};
    // Each start echoes the word as typed, shows its prompt without storing it in m_prompt, and an
    // empty word ends it silently back at "Command:" with the select mouse mode.
    for (const auto& c : cases) {
        kvtest::Driver d;
        d.Word(c.word);
        EXPECT_EQ(d.History(), (std::vector<wxString>{c.word}));
        EXPECT_EQ(d.Prompt(), c.prompt);
        EXPECT_EQ(d.Frame().mouseMode, c.mouse);
        EXPECT_TRUE(d.Engine().m_prompt.empty());  // shown only
        d.Word("");
        EXPECT_EQ(d.History().size(), 1u);
        EXPECT_EQ(d.Prompt(), "Command:");
        EXPECT_EQ(d.Frame().mouseMode, kMouseSelect);
        EXPECT_EQ(d.Engine().m_commandActive, 0);
    }
}

// Switching echoes a fixed word per family whatever was typed: "p" echoes "pan", "zoom" echoes
// "z", "'rtv" and "rtv" echo "rotateview"; the command stays active at step 1 throughout.
TEST(ViewCommands, SwitchToEachOtherByTheirKeywords) {
    kvtest::Driver d;
    d.Word("zoom");
    d.Word("p");
    EXPECT_EQ(d.LastLine(), "pan");
    EXPECT_EQ(d.Prompt(), "Pan:");
    EXPECT_EQ(d.Engine().m_lastCommand, "pan");
    d.Word("zoom");
    EXPECT_EQ(d.LastLine(), "z");
    EXPECT_EQ(d.Prompt(), "Zoom [All]:");
    d.Word("'rtv");
    EXPECT_EQ(d.LastLine(), "rotateview");
    EXPECT_EQ(d.Frame().mouseMode, kMouseRotate);
    d.Word("pan");
    EXPECT_EQ(d.LastLine(), "p");
    d.Word("rtv");
    EXPECT_EQ(d.LastLine(), "rotateview");
    EXPECT_EQ(d.Engine().m_step, 1);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
}

TEST(ViewCommands, ZoomTakesFactorsAndAllAndAnswersTheRest) {
    kvtest::Driver d;
    d.Word("z");
    d.Number(4);
    EXPECT_EQ(d.Frame().zoomFactor, 4.0);
    EXPECT_EQ(d.EventsOf(EVT_CAD_ZOOM_FACTOR).size(), 1u);
    // In a plain zoom a point and the zoom word itself are both answered as not found.
    d.Point(1, 1, 0);
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"setCmdData", "**Secondary Command not found**"}));
    d.Word("zoom");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"zoom", "**Secondary Command not found**"}));
    // Upper-case "A" is echoed as "a", zooms to everything and ends the command.
    d.Word("A");
    EXPECT_EQ(d.LastLine(), "a");
    EXPECT_EQ(d.EventsOf(EVT_CAD_ZOOM_ALL).size(), 1u);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Prompt(), "Command:");
}

TEST(ViewCommands, PanAnswersItsOwnWordAndTheCancelEndsSilently) {
    kvtest::Driver d;
    d.Word("p");
    d.Word("pan");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"pan", "**Secondary Command not found**"}));
    d.Word("a");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"a", "**Secondary Command not found**"}));
    const size_t lines = d.History().size();
    // Esc ends a plain pan without printing a line.
    d.Esc();
    EXPECT_EQ(d.History().size(), lines);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

}  // namespace

namespace {

// With a viewport open the typed view actions reach its canvas.
TEST(ViewNavigation, TypedFactorsAndZoomAllActOnTheActiveViewport) {
    kvtest::Driver d;
    // Asserted because the checks below dereference the canvas.
    GLAppArea* canvas = kvtest::ShowViewport(d);
    ASSERT_NE(canvas, nullptr);
    const double start = canvas->m_viewScale;
    d.Word("z");
    d.Number(2);
    // A factor of 2 halves the viewport's scale, e.g. 1.0 becomes 0.5.
    EXPECT_DOUBLE_EQ(canvas->m_viewScale, start / 2);
    d.Number(0);  // the viewport keeps its scale
    EXPECT_DOUBLE_EQ(canvas->m_viewScale, start / 2);
    d.Word("");
    // A 100-unit line gives zoom-all something much larger than the view, so the scale grows more
    // than tenfold.
    CadLine& l = d.Frame().lines.AddNew();
    l.SetP0(0, 0, 0);
    l.SetP1(100, 0, 0);
    d.Word("line");
    // The first point moves the command to step 2; the transparent zoom-all must hand that step
    // back unchanged.
    d.Point(0, 0, 0);
    d.Word("'z");
    d.Word("a");
    EXPECT_GT(canvas->m_viewScale, 10 * start);
    EXPECT_EQ(d.Engine().m_step, 2);
    EXPECT_EQ(d.Prompt(), "pickpoint 2 or [Undo]:");
}

}  // namespace
