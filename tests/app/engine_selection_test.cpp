// Selection services and commands, snap modes and words, the UCS icon command
// and undo over the snapshot ring, driven through the real main window.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/document_support.h"
#include "support/driver.h"
#include "support/scripted_modal.h"

namespace {

// Each line is vertical at x, so p0.x tells which line survives after deletions shift the array.
void AddLine(CadForm& f, double x) {
    CadLine& l = f.lines.AddNew();
    l.SetP0(x, 0, 0);
    l.SetP1(x, 1, 0);
}

using kvtest::Link;
CadGroup& AddGroup(CadForm& f, int id) { return kvtest::AddBareGroup(f, id); }
void Select(CadForm& f, int kind, int index) { kvtest::AddEntry(f, kind, index); }

// ---- delete selection ----

// Every link of a deleted group goes: a link left behind would name a later
// group that takes the freed id.
TEST(DeleteSelection, RemovesHighestIndicesFirstAndEveryNameLinkOfTheGroup) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 7; ++i) AddLine(f, i);
    AddGroup(f, 300);
    AddGroup(f, 301);
    // Group 300 is named by two links and group 301 by one; deleting group 300 must remove both of
    // its links and leave 301's.
    Link(f, 300, 1);
    Link(f, 301, 2);
    Link(f, 300, 3);
    Select(f, kSelLine, 2);
    Select(f, kSelGroup, 0);
    Select(f, kSelLine, 5);
    d.Engine().DeleteSelection();
    ASSERT_EQ(f.lines.GetCount(), 5u);
    const double kept[] = {0, 1, 3, 4, 6};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(f.lines[i].p0.x, kept[i]);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].id, 301);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 1u);
    EXPECT_EQ(f.groupNameLinks[0].groupId, 301);
    EXPECT_TRUE(f.selection.IsEmpty());
}

TEST(DeleteSelection, EntriesPastTheArraysOrOfNoKindEndCleanly) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, 0);
    // Index 9 is past the single line, kind 7 is no selection kind, and no triangle 0 exists, so
    // none of these entries deletes anything, yet the selection still empties.
    Select(f, kSelLine, 9);
    Select(f, 7, 0);
    Select(f, kSelTriangle, 0);
    d.Engine().DeleteSelection();
    EXPECT_EQ(f.lines.GetCount(), 1u);
    EXPECT_TRUE(f.selection.IsEmpty());
}

// An entry given twice deletes its record once, not the record that moves
// into its place; a large selection in no order deletes exactly what it names.
TEST(DeleteSelection, RepeatedEntriesAndALargeSelectionInAnyOrder) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 4; ++i) AddLine(f, i);
    Select(f, kSelLine, 1);
    // If the repeat removed index 1 a second time it would take the line at x 2 that had moved
    // there; x 2 remaining at index 1 shows only x 1 went.
    Select(f, kSelLine, 1);
    d.Engine().DeleteSelection();
    ASSERT_EQ(f.lines.GetCount(), 3u);
    EXPECT_EQ(f.lines[1].p0.x, 2);

    // Only the lines are reset; the earlier call already emptied the selection, and no groups
    // exist yet.
    f.lines.Empty();
    const int n = 3000;
    for (int i = 0; i < n; ++i) AddLine(f, i);
    for (int i = 0; i < 30; ++i) {
        AddGroup(f, 300 + i);
        // Groups 300 to 329 are each linked to their own name index, i + 1.
        Link(f, 300 + i, i + 1);
    }
    // Every third line and every other group, from the middle outwards.
    for (int k = 0; k < n / 2; ++k)
        for (int i : {n / 2 + k, n / 2 - 1 - k})
            if (i % 3 == 0) Select(f, kSelLine, i);
    // The odd group indices 29, 27 to 1 are selected (15 groups), leaving ids 300, 302 and so on
    // to 328.
    for (int i = 29; i >= 0; i -= 2) Select(f, kSelGroup, i);
    d.Engine().DeleteSelection();
    // 3000 - 3000 / 3 = 2000 lines remain, and none of them has an x divisible by three.
    ASSERT_EQ(f.lines.GetCount(), static_cast<size_t>(n - n / 3));
    for (size_t i = 0; i < f.lines.GetCount(); ++i) ASSERT_NE(static_cast<int>(f.lines[i].p0.x) % 3, 0) << i;
    ASSERT_EQ(f.groups.GetCount(), 15u);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(f.groups[i].id, 300 + 2 * static_cast<int>(i));
        // The surviving links stay in the same order as their groups.
        EXPECT_EQ(f.groupNameLinks[i].groupId, f.groups[i].id);
    }
    EXPECT_TRUE(f.selection.IsEmpty());
}

// ---- snap lines ----

TEST(SnapLine, MarksOnlySelectedLinesAndKeepsTheSelection) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 3; ++i) AddLine(f, i);
    f.triangles.AddNew();
    AddGroup(f, 300);
    Select(f, kSelLine, 1);
    Select(f, kSelTriangle, 0);
    Select(f, kSelGroup, 0);
    d.Word("snapl");
    EXPECT_EQ(d.LastLine(), "--Snap line--");
    EXPECT_EQ(f.lines[0].isSnapLine, 0);
    EXPECT_EQ(f.lines[1].isSnapLine, 1);
    EXPECT_EQ(f.lines[2].isSnapLine, 0);
    EXPECT_EQ(f.selection.GetCount(), 3u);
    // The low four bits of state hold the selection state, which the command leaves as selected.
    EXPECT_EQ(f.lines[1].state & 0xF, kStateSelected);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    // Finishing the command took one snapshot, so the mark can be undone.
    EXPECT_EQ(d.Engine().m_undoCount, 1);
}

// ---- select by id and by name ----

TEST(SelectGroupById, AnswersEachKindOfId) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddGroup(f, 300);
    AddGroup(f, 301);
    Select(f, kSelGroup, 1);
    d.Word("selid");
    EXPECT_EQ(d.LastLine(), "--Select Group by ID--");
    EXPECT_EQ(d.Prompt(), "Select Group ID:");
    const struct {
        double id;
        const char* answer;
    } refused[] = {{0, "Group ID it's not valid"},   {-4, "Group ID it's not valid"},
                   {0.9, "Group ID it's not valid"}, {3e9, "Group ID it's not valid"},
                   {-3e9, "Group ID it's not valid"}, {1e300, "Group ID it's not valid"},
                   {302, "Group ID not found"},      {301.5, "Group ID was selected"}};
    for (const auto& r : refused) {
        d.Number(r.id);
        EXPECT_EQ(d.LastLine(), r.answer) << r.id;
        // After each refusal the command stays at step 1, waiting for another id.
        EXPECT_EQ(d.Engine().m_step, 1);
    }
    d.Point(1, 2, 0);
    EXPECT_EQ(d.LastLine(), "Data reject");
    d.Word("x");
    // Tail(2) returns the last two history lines: the echoed word and its rejection.
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"x", "**Secondary Command not found**"}));
    d.Pick(kSelGroup, 0, 1);
    EXPECT_EQ(d.LastLine(), "**Secondary Command not found**");
    // Clearing the history shows that a successful id prints nothing.
    d.ClearHistory();
    // 300.9 truncates to 300, whose group (index 0) is appended after the group already selected.
    d.Number(300.9);
    EXPECT_TRUE(d.History().empty());
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(f.selection.GetCount(), 2u);
    EXPECT_EQ(f.selection[1].kind, kSelGroup);
    EXPECT_EQ(f.selection[1].index, 0);
    EXPECT_EQ(f.groups[0].state & 0xF, kStateSelected);
}

TEST(SelectGroupById, CancelAndEnterEndIt) {
    // Both the cancel word and an empty Enter end the command the same way.
    for (const char* word : {"**Cancel**", ""}) {
        kvtest::Driver d;
        d.Word("selid");
        d.Word(word);
        EXPECT_EQ(d.LastLine(), "**Cancel**");
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(d.Prompt(), "Command:");
    }
}

TEST(SelectGroupByName, WithoutAChoiceEndsSilently) {
    kvtest::Driver d;
    AddGroup(d.Frame(), 300);
    // The scripted handler answers the name dialog with 0; the emptied queue proves the dialog was
    // shown and that its answer was consumed.
    kvtest::Script().dialogs = {[](wxDialog&) { return 0; }};
    d.Word("selname");
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    EXPECT_EQ(d.History(), (std::vector<wxString>{"--Select Group by Name--"}));
    EXPECT_TRUE(d.Frame().selection.IsEmpty());
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_step, 0);
}

TEST(SelectGroupByName, RowZeroTakesTheUnnamedGroupsOnce) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddGroup(f, 300);
    AddGroup(f, 301);
    AddGroup(f, 302);
    Link(f, 301, 2);
    Select(f, kSelGroup, 2);
    // Row 0 picks the groups without a name link, 300 and 302; 302 is already selected, so only
    // index 0 is added.
    d.Engine().SelectGroupsNamed(0);
    ASSERT_EQ(f.selection.GetCount(), 2u);
    EXPECT_EQ(f.selection[1].index, 0);
    // Row 2 picks the group linked to name 2, which is 301 at index 1.
    d.Engine().SelectGroupsNamed(2);
    ASSERT_EQ(f.selection.GetCount(), 3u);
    EXPECT_EQ(f.selection[2].index, 1);
}

// ---- snap modes ----

TEST(SnapWords, NamedModesBecomeTheLastModeAndSnapTogglesBackToIt) {
    kvtest::Driver d;
    cmds& e = d.Engine();
    const struct {
        const char* word;
        int mode;
        const char* message;
    } steps[] = {{"nea", 5, "nearest of"}, {"MID", 2, "mid of"}, {"end", 1, "end of"}, {"NEA", 5, "nearest of"}};
    for (const auto& s : steps) {
        e.m_dataWord = s.word;
        EXPECT_EQ(e.HandleSnapWord(), 1);
        EXPECT_EQ(e.m_snapMode, s.mode);
        EXPECT_EQ(e.m_lastSnapMode, s.mode);
        EXPECT_EQ(d.LastLine(), s.message);
    }
    // When snapping is on, 'snap through HandleSnapWord turns it off.
    e.m_dataWord = "'snap";
    EXPECT_EQ(e.HandleSnapWord(), 1);
    EXPECT_EQ(d.LastLine(), "--Snap OFF--");
    EXPECT_EQ(e.m_snapMode, 0);
    // The command switches end-point snapping on whatever was chosen last.
    d.Word("snap");
    EXPECT_EQ(d.LastLine(), "--Snap ON (endpoint)--");
    EXPECT_EQ(e.m_snapMode, 1);
    EXPECT_EQ(e.m_lastSnapMode, 5);
    EXPECT_EQ(e.m_commandActive, 0);
    d.Word("'snap");
    EXPECT_EQ(d.LastLine(), "--Snap OFF--");
    e.m_dataWord = "'snap";
    // While snapping is off, 'snap restores the last mode, 5 (nearest), not the end-point mode the
    // command set.
    EXPECT_EQ(e.HandleSnapWord(), 1);
    EXPECT_EQ(d.LastLine(), "--Snap ON (nearest)--");
    for (const char* other : {"End", "snap", "ne", ""}) {
        e.m_dataWord = other;
        // These spellings return 0, and the loop after them shows they left the mode unchanged.
        EXPECT_EQ(e.HandleSnapWord(), 0) << other;
    }
    EXPECT_EQ(e.m_snapMode, 5);
}

// ---- UCS icon ----

TEST(UcsIcon, PromptShowsTheModeAndLettersSetIt) {
    const struct {
        int before;
        const char* prompt;
        const char* answer;
        int after;
    } cases[] = {{0, "UCS icon [On/oFf/orIgin]<oFf>:", "I", 2},
                 {1, "UCS icon [On/oFf/orIgin]<On>:", "f", 0},
                 {2, "UCS icon [On/oFf/orIgin]<orIgin>:", "o", 1},
                 {2, "UCS icon [On/oFf/orIgin]<orIgin>:", "F", 0}};
    for (const auto& c : cases) {
        // A fresh driver per case keeps one answer from carrying into the next case.
        kvtest::Driver d;
        d.Frame().ucsIconMode = c.before;
        d.Word("ucsicon");
        EXPECT_EQ(d.LastLine(), "ucsicon");
        EXPECT_EQ(d.Prompt(), c.prompt);
        EXPECT_EQ(d.Frame().mouseMode, kMouseSelect);
        d.Word(c.answer);
        EXPECT_EQ(d.Frame().ucsIconMode, c.after) << c.answer;
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(d.Prompt(), "Command:");
    }
}

TEST(UcsIcon, EnterIsNoAnswerAndTheRightButtonCancels) {
    kvtest::Driver d;
    d.Word("ucsicon");
    d.Word("");
    // Enter is no answer here, and the pick that follows leaves the command active.
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"", "**Secondary Command not found**"}));
    d.Pick(kSelLine, 0, 1);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    d.RightButton();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    // Cancelling leaves the mode of a fresh frame, kUcsOrigin.
    EXPECT_EQ(d.Frame().ucsIconMode, kUcsOrigin);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// ---- undo ----

TEST(Undo, WithoutASnapshotReportsTheLimit) {
    kvtest::Driver d;
    AddLine(d.Frame(), 0);
    d.Word("u");
    // With no snapshot taken, undo only reports the limit, and the line stays.
    EXPECT_EQ(d.History(), (std::vector<wxString>{"--UNDO--", "**Max Undo level reached**"}));
    EXPECT_EQ(d.Frame().lines.GetCount(), 1u);
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

TEST(Undo, TenUndosAfterElevenSnapshotsThenTheLimit) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 11; ++i) {
        // A command that changes the model: its snapshot holds i lines.
        d.Word("line");
        d.Point(i, 0, 0);
        d.Point(i, 1, 0);
        d.Word("");
    }
    // Undo k restores 11 - k lines, and the last of them sits at x 10 - k; for example, k = 1
    // leaves 10 lines ending at x 9.
    for (int k = 1; k <= 10; ++k) {
        d.Word("undo");
        ASSERT_EQ(f.lines.GetCount(), static_cast<size_t>(11 - k)) << k;
        EXPECT_EQ(f.lines.Last().p0.x, 10 - k);
    }
    // The eleventh undo, which would restore the snapshot with 0 lines, is refused.
    d.Word("undo");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--UNDO--", "**Max Undo level reached**"}));
    EXPECT_EQ(f.lines.GetCount(), 1u);
}

TEST(Undo, RestoresAllFourArraysAndEmptiesTheSelection) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, 0);
    AddGroup(f, 300).AddTriangle(CadTriangle());
    Select(f, kSelLine, 0);
    // snapl's snapshot holds the model as it was before the line was marked; everything changed
    // after it is then overwritten.
    d.Word("snapl");
    f.lines.Empty();
    f.triangles.AddNew();
    f.texts.AddNew();
    f.groups[0].SetId(999);
    Select(f, kSelLine, 5);
    d.Word("u");
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].isSnapLine, 0);  // as before the snap-line command
    // The restored line is not selected, although it was selected when snapl ran.
    EXPECT_EQ(f.lines[0].state, kStateNormal);
    EXPECT_EQ(f.triangles.GetCount(), 0u);
    EXPECT_EQ(f.texts.GetCount(), 0u);
    ASSERT_EQ(f.groups.GetCount(), 1u);
    EXPECT_EQ(f.groups[0].id, 300);
    // The group's own content and its id come back from the snapshot as well.
    EXPECT_EQ(f.groups[0].triangles.GetCount(), 1u);
    EXPECT_TRUE(f.selection.IsEmpty());
}

}  // namespace
