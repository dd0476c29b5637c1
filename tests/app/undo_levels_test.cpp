// Undo levels as a user meets them: a command that ends without changing the
// model (cancelled before it took anything, or refused with a message) leaves
// no level, so "u" always takes back a change, and a full ring keeps its
// oldest level through such a command.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

// A line drawn with the line command, from a to b.
void Draw(kvtest::Driver& d, Point3 a, Point3 b) {
    d.Word("line");
    d.Point(a.x, a.y, a.z);
    d.Point(b.x, b.y, b.z);
    d.Word("");
}

// A click in select mode on an unselected line, as the viewport makes it.
void PickLine(kvtest::Driver& d, int index, Point3 at) {
    d.Frame().selection.AddNew() = {kSelLine, index};
    d.Pick(kSelLine, index, 1, at.x, at.y, at.z);
}

// Two parallel lines, each drawn by its own command: whatever changes nothing
// in between, one "u" takes the second line, the next the first, and then
// there is nothing left to undo.
TEST(UndoLevels, ACommandThatChangesNothingLeavesNoLevel) {
    kvtest::TempDir dir;
    kvtest::WriteBytes(dir.File("tri.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const struct {
        const char* name;
        std::function<void(kvtest::Driver&)> run;
        const char* lastLine;
    } cases[] = {
        {"erase cancelled before it took anything",
         [](kvtest::Driver& d) {
             d.Word("erase");
             d.Esc();
         },
         "**Cancel**"},
        {"erase cancelled after a pick",
         [](kvtest::Driver& d) {
             d.Word("erase");
             PickLine(d, 0, {1, 0, 0});
             d.Esc();
         },
         "**Cancel**"},
        {"fillet of lines that never meet",
         [](kvtest::Driver& d) {
             d.Word("fillet");
             PickLine(d, 0, {1, 0, 0});
             PickLine(d, 1, {1, 2, 0});
         },
         "Lines don't intersect"},
        {"box cancelled at its first prompt",
         [](kvtest::Driver& d) {
             d.Word("box");
             d.Esc();
         },
         "**Cancel**"},
        {"a line taken back with the command's own Undo",
         [](kvtest::Driver& d) {
             d.Word("line");
             d.Point(0, 5, 0);
             d.Point(1, 5, 0);
             d.Word("u");
             d.Word("");
         },
         nullptr},
        {"a transparent zoom inside a cancelled rectangle",
         [](kvtest::Driver& d) {
             d.Word("rect");
             d.Point(0, 5, 0);
             d.Word("'z");
             d.Word("a");
             d.Esc();
         },
         "**Cancel**"},
        {"grip move cancelled",
         [](kvtest::Driver& d) {
             PickLine(d, 0, {0, 0, 0});
             d.Grip(0, 0, 0);
             d.Word("gripmove");
             d.Esc();
         },
         "**Cancel**"},
        {"an OBJ inserted and never placed",
         [&dir](kvtest::Driver& d) {
             kvtest::Script().paths.push_back(dir.File("tri.obj"));
             d.Frame().OnInsertObj(*d.Frame().nullEvent);
             d.Word("");
         },
         nullptr},
    };
    for (const auto& c : cases) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        Draw(d, {0, 0, 0}, {10, 0, 0});
        Draw(d, {0, 2, 0}, {10, 2, 0});
        const std::string drawn = kvtest::DocumentText(f, false);
        c.run(d);
        if (c.lastLine) {
            EXPECT_EQ(d.LastLine(), c.lastLine) << c.name;
        }
        EXPECT_EQ(d.Engine().m_commandActive, 0) << c.name;
        EXPECT_EQ(kvtest::DocumentText(f, false), drawn) << c.name;
        d.Word("u");
        EXPECT_EQ(d.LastLine(), "--UNDO--") << c.name;
        ASSERT_EQ(f.lines.GetCount(), 1u) << c.name;  // the second line went
        EXPECT_EQ(f.lines[0].p1.y, 0) << c.name;
        d.Word("u");
        EXPECT_EQ(f.lines.GetCount(), 0u) << c.name;
        d.Word("u");
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"--UNDO--", "**Max Undo level reached**"})) << c.name;
    }
}

// A fillet that trims two lines, then one that fails: "u" takes back the
// first fillet, not the failure.
TEST(UndoLevels, AFailedFilletLeavesTheFilletBeforeItToUndo) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    Draw(d, {0, 0, 0}, {10, 0, 0});
    Draw(d, {5, -5, 0}, {5, 5, 0});
    Draw(d, {0, 8, 0}, {10, 8, 0});
    const std::string beforeFillet = kvtest::DocumentText(f, false);
    d.Word("fillet");
    PickLine(d, 0, {2, 0, 0});
    PickLine(d, 1, {5, 3, 0});
    ASSERT_EQ(f.lines[0].p1.x, 5);  // trimmed at the crossing
    d.Word("fillet");
    PickLine(d, 0, {2, 0, 0});
    PickLine(d, 2, {2, 8, 0});
    EXPECT_EQ(d.LastLine(), "Lines don't intersect");
    d.Word("u");
    EXPECT_EQ(kvtest::DocumentText(f, false), beforeFillet);
    d.Word("u");
    EXPECT_EQ(f.lines.GetCount(), 2u);  // then the third line's command
}

// Eleven lines fill the ring with ten levels. A command that changes nothing
// takes the place of the oldest only while it runs: the ten undos all still
// take back a line.
TEST(UndoLevels, AFullRingKeepsItsOldestLevelThroughACommandThatChangesNothing) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 11; ++i) Draw(d, {0, static_cast<double>(i), 0}, {1, static_cast<double>(i), 0});
    d.Word("erase");
    d.Esc();
    d.Word("fillet");
    PickLine(d, 0, {0.5, 0, 0});
    PickLine(d, 1, {0.5, 1, 0});
    EXPECT_EQ(d.LastLine(), "Lines don't intersect");
    for (int k = 1; k <= 10; ++k) {
        d.Word("u");
        ASSERT_EQ(f.lines.GetCount(), static_cast<size_t>(11 - k)) << k;
    }
    d.Word("u");
    EXPECT_EQ(d.LastLine(), "**Max Undo level reached**");
    EXPECT_EQ(f.lines.GetCount(), 1u);
}

}  // namespace
