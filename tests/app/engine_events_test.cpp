// The custom command events: distinct types, id 0, delivered synchronously up the
// parent chain to the main window with their payload.
#include <gtest/gtest.h>

#include <set>
#include <wx/panel.h>

#include "engine/events.h"
#include "support/driver.h"

namespace {

// A std::set drops duplicates, so a size of eleven shows the eleven constants are pairwise
// distinct, and the zero count shows none of them equals wxEVT_NULL.
TEST(CadEvents, ElevenDistinctTypes) {
    const std::set<wxEventType> types = {EVT_CAD_PRINT_LINE,   EVT_CAD_SET_MOUSE_MODE, EVT_CAD_SET_PROMPT,
                                         EVT_CAD_ZOOM_FACTOR,  EVT_CAD_ZOOM_ALL,       EVT_CAD_VIEW_WORD,
                                         EVT_CAD_STATUS_TEXT,  EVT_CAD_REFRESH_VIEWS,  EVT_CAD_COMMAND_LINE,
                                         EVT_CAD_FOCUS_INPUT,  EVT_CAD_TOGGLE_ORTHO};
    EXPECT_EQ(types.size(), 11u);
    EXPECT_EQ(types.count(wxEVT_NULL), 0u);
}

// No event loop runs between each engine call and its check, so the frame's prompt and mouse mode
// can only match if the events were handled inside the call.
TEST(CadEvents, EngineEventsReachTheFrameBeforeTheCallReturns) {
    kvtest::Driver d;
    d.Engine().SetPrompt("Radius:");
    EXPECT_EQ(d.Prompt(), "Radius:");
    d.Engine().SetMouseMode(kMousePan);
    EXPECT_EQ(d.Frame().mouseMode, kMousePan);
    // EventsOf returns the recorded events of one type; exactly one each shows a single engine
    // call sends its event once, carrying the text or the integer it was given.
    const auto prompts = d.EventsOf(EVT_CAD_SET_PROMPT);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Radius:");
    const auto modes = d.EventsOf(EVT_CAD_SET_MOUSE_MODE);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].value, kMousePan);
}

TEST(CadEvents, AWindowDeepInTheFrameReachesItsRelay) {
    kvtest::Driver d;
    // The two nested panels put the sender two parents below the frame, so the event has to climb
    // the chain; the frame, as their parent, destroys them with itself.
    auto* outer = new wxPanel(&d.Frame());
    auto* inner = new wxPanel(outer);
    cadevents::SendToParent(inner, EVT_CAD_PRINT_LINE, wxString("3 objects selected"));
    EXPECT_EQ(d.LastLine(), "3 objects selected");
    int seenId = -1;
    // seenId starts at -1 so that an unread handler cannot be mistaken for one that saw id 0.
    d.Frame().Bind(EVT_CAD_STATUS_TEXT, [&](wxCommandEvent& ev) { seenId = ev.GetId(); });
    cadevents::SendToParent(inner, EVT_CAD_STATUS_TEXT, wxString("1, 2, 3"));
    EXPECT_EQ(seenId, 0);
    EXPECT_EQ(d.EventsOf(EVT_CAD_STATUS_TEXT).back().text, "1, 2, 3");
    // Sent with no payload argument, the refresh event still arrives, and arrives once.
    cadevents::SendToParent(inner, EVT_CAD_REFRESH_VIEWS);
    EXPECT_EQ(d.EventsOf(EVT_CAD_REFRESH_VIEWS).size(), 1u);
}

// There is nothing to observe for a null owner; the test passes as long as neither call crashes.
TEST(CadEvents, ANullOwnerSendsNothing) {
    cadevents::SendToWindow(nullptr, EVT_CAD_PRINT_LINE, "lost");
    cadevents::SendToParent(nullptr, EVT_CAD_FOCUS_INPUT);
    SUCCEED();
}

}  // namespace
