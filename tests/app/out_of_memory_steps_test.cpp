// Memory running out at every point of the steps that change the drawing or
// its file, one table of them taken as a user takes them (menu items, keys,
// typed words and answers, dialogs): the saves and exports, undo of each kind,
// the origin offset, the texture list, the group names and the properties
// dialogs, closing a viewport, the commands that act on the selection, the
// working-plane key and the about box. Each row is swept one refused
// allocation at a time in a child process, in four ways, each a test of its
// own: with the memory reserve spent; with it held (every other point); and
// with memory that stays short and the undo ring full, the reserve let go at
// the point and a window of allocations after it refused, and, the reserve
// spent, refused until the failure is answered. Each point ends with
// everything as it was before the step and one line that says so (under a
// window that lasted past it, the line may find no memory), or with the step
// done whole and no line that says otherwise; the undo ring, the command,
// its prompt and previews are those of that outcome, and nothing is left
// pointing at what is gone. With the reserve in place, the refused
// allocation is made from it: the step is done whole and the history says
// that memory ran short, never of a step taken back. Nothing ends the
// program in its own frames or shows a box.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/group_name_diag.h"
#include "dialogs/proper_line_diag.h"
#include "dialogs/tex_form.h"
#include "mainwin/menu_items.h"
#include "model/fingerprint.h"
#include "model/memory_reserve.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/memory_limit.h"
#include "support/scripted_modal.h"
#include "support/sweep_support.h"
#include "support/wx_harness.h"
#include "view/gl_app.h"

namespace {

using kvtest::Driver;
using kvtest::RefusedAllocation;
using kvtest::Script;
using kvtest::Seen;

const char kFolderChild[] = "KV_STEPS_FOLDER";
const char kShareChild[] = "KV_STEPS_SHARE";
const char kModeChild[] = "KV_STEPS_MODE";
// Children per row and way: the rows and ways are tests of their own, which
// the test runner spreads over the processors.
constexpr int kChildren = 1;

// The ways a row is swept.
enum class Way {
    kSpent,     // one allocation refused, the reserve spent
    kHeld,      // one allocation refused, the reserve in place
    kWindow,    // the reserve goes at the point, and a window of allocations after it is refused; the ring full
    kAnswered,  // refused until the failure is answered, the reserve spent, the ring full
};
constexpr Way kWays[] = {Way::kSpent, Way::kHeld, Way::kWindow, Way::kAnswered};
// A window of several allocations: long enough to reach past a failure into
// the guard that takes the step back.
constexpr size_t kWindow = 8;

const char* NameOf(Way way) {
    switch (way) {
        case Way::kSpent: return "reserve_spent";
        case Way::kHeld: return "reserve_held";
        case Way::kWindow: return "short_for_a_window";
        default: return "short_until_answered";
    }
}

bool Lasting(Way way) { return way == Way::kWindow || way == Way::kAnswered; }

const char kRanShort[] = "Memory ran short while this was done; save the drawing";

// Where a step starts from and what it is.
struct Fixture {
    Driver& d;
    wxString folder;
    wxString File(const char* name) const { return folder + "/" + name; }
};

// A dialog answered by pressing its buttons as a user clicks them.
void Answer(const std::function<void(wxDialog&)>& use) {
    Script().dialogs.push_back([use](wxDialog& dialog) {
        use(dialog);
        return dialog.GetReturnCode();
    });
}

// The file dialog's answer, and Yes to replacing the file there.
std::function<void(Fixture&)> SaveTo(const char* file) {
    return [file](Fixture& x) {
        Script().paths.push_back(x.File(file));
        Script().messageAnswers.push_back(wxYES);
    };
}

// The rows: the selection a step starts with, what stands ready before it
// (a command waiting for its last answer), the step, the file it writes and
// the names its line may give it.
struct Row {
    const char* name;
    const char* selects;  // l line, t triangle, x text, g group (the first of each)
    std::function<void(Fixture&)> ready;
    // The step: a menu item, tool or key (0 none), then what step does,
    // then the entries typed into the input line, each ended by Enter,
    // until the command they started has ended (an entry after that would
    // start another).
    int item;
    std::function<void(Fixture&)> step;
    std::vector<const char*> typed;
    const char* file;  // written by the step, in the folder
    std::vector<const char*> names;
};

void Select(CadForm& f, const char* kinds) {
    for (const char* k = kinds; *k; ++k) {
        const int kind = *k == 'l' ? kSelLine : *k == 't' ? kSelTriangle : *k == 'x' ? kSelText : kSelGroup;
        kvtest::Select(f, kind, 0);
    }
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"save", "", nullptr, 12, nullptr, {}, "old.kvr", {"Save"}},
        {"save as", "", nullptr, 13, SaveTo("as.kvr"), {}, "as.kvr", {"Save As"}},
        {"export KVR", "", nullptr, menus::kExportNativeId, SaveTo("ex.kvr"), {}, "ex.kvr", {"Export KVR"}},
        {"export OBJ", "", nullptr, 10, SaveTo("ex.obj"), {}, "ex.obj", {"Export OBJ"}},
        {"export DXF", "", nullptr, 9, SaveTo("ex.dxf"), {}, "ex.dxf", {"Export DXF"}},
        {"undo typed", "l", nullptr, 0, nullptr, {"u"}, nullptr, {"u"}},
        {"undo of an insert", "",
         [](Fixture& x) {
             Script().paths.push_back(x.File("new.kvr"));
             x.d.Frame().OnInsertNative(*x.d.Frame().nullEvent);
             x.d.Point(20, 0, 0);
             x.d.Word("");
         },
         44, nullptr, {}, nullptr, {"undo", "Undo"}},
        {"undo of a grip move", "lg",
         [](Fixture& x) {
             x.d.Grip(1, 0, 0);
             x.d.Word("gripmove");
             x.d.Point(4, 4, 0);
         },
         44, nullptr, {}, nullptr, {"undo", "Undo"}},
        {"oriset typed", "", nullptr, 0, nullptr, {"oriset", "5,5,0"}, nullptr, {"oriset"}},
        {"oriset by the menu", "", nullptr, 42, nullptr, {"@5,5,0"}, nullptr, {"oriset", "Origin Offset"}},
        {"texture files", "", nullptr, menus::kTextureFilesId,
         [](Fixture& x) {
             Script().paths.push_back(x.File("brick.png"));
             Script().messageAnswers.push_back(wxYES);  // the removed picture's triangles lose it
             Answer([](wxDialog& shown) {
                 auto& dialog = dynamic_cast<TexForm&>(shown);
                 kvtest::Press(dialog, TexForm::kAddId);
                 for (long i = 0; i < dialog.list->GetItemCount(); ++i)
                     dialog.list->SetItemState(i, i == 0 ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
                 kvtest::Press(dialog, TexForm::kRemoveId);
                 kvtest::Press(dialog, wxID_OK);
             });
         },
         {}, nullptr, {"Texture files"}},
        {"group names", "", nullptr, menus::kGroupNamesId,
         [](Fixture&) {
             Answer([](wxDialog& shown) {
                 auto& dialog = dynamic_cast<GroupNameDiag&>(shown);
                 dialog.grid->SetCellValue(1, 1, "");  // the first name goes, and its links
                 kvtest::Press(dialog, GroupNameDiag::kAddId);
                 dialog.grid->SetCellValue(dialog.grid->GetNumberRows() - 1, 1, "rim");
                 kvtest::Press(dialog, wxID_OK);
             });
         },
         {}, nullptr, {"Names"}},
        {"properties", "l", nullptr, 0,
         [](Fixture&) {
             Answer([](wxDialog& shown) {
                 auto& dialog = dynamic_cast<ProperLineDiag&>(shown);
                 kvtest::TypeInto(*dialog.grid, 2, 1, "7.5");
                 kvtest::Press(dialog, wxID_OK);
             });
         },
         {"properties"}, nullptr, {"properties"}},
        {"close viewport", "", nullptr, 41, nullptr, {}, nullptr, {"Close Viewport"}},
        {"a typed answer of a waiting revolve", "l",
         [](Fixture& x) {
             x.d.Word("revolve");
             x.d.Word("");
         },
         0, nullptr, {""}, nullptr, {"revolve"}},
        {"a typed answer of a waiting erase", "",
         [](Fixture& x) {
             x.d.Word("erase");
             x.d.Pick(kSelLine, 0, 1);
         },
         0, nullptr, {""}, nullptr, {"erase"}},
        {"erase", "lxg", nullptr, 46, nullptr, {}, nullptr, {"erase", "Erase"}},
        {"group", "ltx", nullptr, 97, nullptr, {}, nullptr, {"g", "Group"}},
        {"explode", "xg", nullptr, 0, nullptr, {"explode"}, nullptr, {"explode"}},
        {"revolve", "l", nullptr, 0, nullptr, {"revolve", "", ""}, nullptr, {"revolve"}},
        {"extrude", "l", nullptr, 0, nullptr, {"extrude", ""}, nullptr, {"extrude"}},
        {"slice", "g", nullptr, 0, nullptr, {"slice", "0,0,0.5", "1,0,0.5", "0,1,0.5"}, nullptr, {"slice"}},
        {"working plane key", "", nullptr, menus::kPlaneCycleId, nullptr, {}, nullptr, {"Select Plane"}},
        {"about", "", nullptr, menus::kAboutId,
         [](Fixture&) { Answer([](wxDialog& shown) { kvtest::Press(shown, wxID_OK); }); }, {}, nullptr,
         {"About"}},
    };
    return rows;
}

// The files the sweep starts each point from.
struct Files {
    std::vector<std::pair<wxString, std::string>> bytes;
    void Keep(const wxString& path) { bytes.emplace_back(path, kvtest::ReadBytes(path)); }
    void PutBack() const {
        for (const auto& [path, content] : bytes) kvtest::WriteBytes(path, content);
    }
};

// What a point starts from, kept once it is made, so that the next point
// can start there again without making it anew (a viewport takes long to
// make): the document as opened and as it stands, the selection, the undo
// ring and the viewports.
struct Start {
    UndoSnapshot opened, drawn;
    Point3 offset;
    SelItemArray selection;
    std::array<UndoSnapshot, cmds::kUndoSlots> ring;
    int undoIndex = 0, undoCount = 0;
    wxString file;
    std::vector<GLApp*> viewports;
    bool fullRing = false;
};

UndoSnapshot DocumentOf(const CadForm& f) {
    UndoSnapshot s;
    s.lines = f.lines;
    s.triangles = f.triangles;
    s.texts = f.texts;
    s.groups = f.groups;
    s.names = f.groupNames;
    s.links = f.groupNameLinks;
    s.textures = f.commands->m_textureNames;
    return s;
}

void PutDocument(CadForm& f, const UndoSnapshot& s) {
    f.lines = s.lines;
    f.triangles = s.triangles;
    f.texts = s.texts;
    f.groups = s.groups;
    f.groupNames = s.names;
    f.groupNameLinks = s.links;
    f.commands->m_textureNames = s.textures;
}

void Settle(Fixture& x, const Row& row) {
    if (row.ready) row.ready(x);
    Script().messageAnswers.clear();
    Script().paths.clear();
    Script().dialogs.clear();
    Script().shown.clear();
    Script().okBoxesAnswered = true;
    kvtest::PumpEvents();
}

// The drawing each point starts from: old.kvr opened (named groups and
// links, a texture), a line drawn since (an undo level, and a change), or
// with fullRing as many more as fill the undo ring, two viewports with the
// first active, the working plane XY, the row's selection; then whatever
// the row readies. idle: the look before that.
Seen Prepare(Fixture& x, const Row& row, const Files& files, Start& start, Seen* idle, bool fullRing) {
    CadForm& f = x.d.Frame();
    if (f.commands->m_commandActive) f.commands->CancelEverything();
    files.PutBack();
    if (f.DocumentChanged()) Script().messageAnswers.push_back(wxNO);
    Script().paths.push_back(x.File("old.kvr"));
    f.OnOpen(*f.nullEvent);
    start.opened = DocumentOf(f);
    kvtest::DrawLine(x.d, 7);
    for (int i = 0; fullRing && i < cmds::kUndoSlots; ++i) kvtest::DrawLine(x.d, 8 + i);
    start.fullRing = fullRing;
    f.OnNewViewport(*f.nullEvent);
    f.viewports.front()->Activate();
    f.OnPlaneXY(*f.nullEvent);
    Select(f, row.selects);
    kvtest::PumpEvents();
    start.drawn = DocumentOf(f);
    start.offset = f.originOffset;
    start.selection = f.selection;
    start.ring = x.d.Engine().m_undoRing;
    start.undoIndex = x.d.Engine().m_undoIndex;
    start.undoCount = x.d.Engine().m_undoCount;
    start.file = f.fileName.GetFullPath();
    start.viewports.assign(f.viewports.begin(), f.viewports.end());
    if (idle != nullptr) *idle = kvtest::Look(x.d);
    Settle(x, row);
    return kvtest::Look(x.d);
}

// The same start made again from what was kept, where the viewports are
// those it had.
Seen PrepareAgain(Fixture& x, const Row& row, const Files& files, Start& start) {
    CadForm& f = x.d.Frame();
    if (std::vector<GLApp*>(f.viewports.begin(), f.viewports.end()) != start.viewports)
        return Prepare(x, row, files, start, nullptr, start.fullRing);
    cmds& e = x.d.Engine();
    if (e.m_commandActive) e.CancelEverything();
    // A point whose memory stayed short may have left the idle prompt and
    // cursor unshown.
    e.SetPrompt(cmds::Tr("Command:"));
    e.SetMouseMode(kMouseSelect);
    e.m_idleShown = true;
    files.PutBack();
    f.commandInput->ChangeValue(wxEmptyString);
    PutDocument(f, start.opened);
    f.originOffset = start.offset;
    f.MarkDocumentUnchanged();
    PutDocument(f, start.drawn);
    f.selection = start.selection;
    e.m_undoRing = start.ring;
    e.m_undoIndex = start.undoIndex;
    e.m_undoCount = start.undoCount;
    e.m_snapshotOpen = e.m_displacedHeld = false;
    e.m_displacedSlot = UndoSnapshot();
    e.m_levelSelection.Empty();
    f.fileName.Assign(start.file);
    f.ShowFileInTitle();
    f.OnPlaneXY(*f.nullEvent);
    Settle(x, row);
    return kvtest::Look(x.d);
}

// The line that says the step was not done, when the history has one: "Not
// enough memory to finish NAME", or a save's "Could not save PATH: Cannot
// allocate memory".
bool SaysNotDone(const wxString& line) {
    return kvtest::SaysNoMemory(line) || (line.StartsWith("Could not save ") && line.EndsWith(": Cannot allocate memory"));
}

struct Outcome {
    Seen seen;
    std::vector<wxString> lines;
    std::string file;  // the row's file after the step
    bool refused = false;
    size_t counted = 0;
    std::vector<wxString> boxes;
    // The toolkit's function the refused allocation stood in, spared
    // because its failure would have passed through the toolkit's own frames
    // (or reached no catch of the program's): what those frames hold would
    // be left half done.
    std::string inToolkit;
    // A spared refusal whose failure would have ended the program in one of
    // its own frames.
    std::string endsInProgram;
};

kvtest::Shortage ShortageOf(Way way) {
    switch (way) {
        case Way::kWindow: return kvtest::Shortage::Window(kWindow);
        case Way::kAnswered: return kvtest::Shortage::UntilAnswered();
        default: return kvtest::Shortage::Once();
    }
}

Outcome Run(Fixture& x, const Row& row, size_t point, Way way) {
    Outcome out;
    const size_t mark = x.d.History().size();
    bool escaped = false;
    std::vector<wxString> typed;
    for (const char* entry : row.typed) typed.push_back(wxString::FromUTF8(entry));
    if (row.step) row.step(x);
    {
        const RefusedAllocation refusal(point, RefusedAllocation::Threads::kThisOne, ShortageOf(way));
        RefusedAllocation::SpareTheToolkit(true);
        try {
            // Once the refused allocation has come, the user reads what the
            // program said (reading is no step of the program's: nothing of
            // it is refused) and types nothing after a line that says a step
            // was not done.
            const auto saidNotDone = [&x, mark] {
                if (!RefusedAllocation::Refused()) return false;
                const RefusedAllocation::Pause reading;
                const std::vector<wxString> lines = kvtest::LinesSince(x.d, mark);
                return std::any_of(lines.begin(), lines.end(), SaysNotDone);
            };
            // Nor into a command that ended meanwhile, or that the item was to
            // start and did not (taken back, where memory stayed too short for
            // its line).
            if (row.item != 0) {
                x.d.Menu(row.item);
                if (!x.d.Engine().m_commandActive) typed.clear();
            }
            for (const wxString& entry : typed) {
                if (saidNotDone()) break;
                const bool waiting = x.d.Engine().m_commandActive != 0;
                x.d.Type(entry);
                if (saidNotDone() || (waiting && !x.d.Engine().m_commandActive)) break;
                x.d.Enter();
                if (!x.d.Engine().m_commandActive) break;
            }
        } catch (...) {
            escaped = true;
        }
        out.refused = RefusedAllocation::Refused();
        out.counted = RefusedAllocation::Counted();
        out.inToolkit = RefusedAllocation::SparedIn();
        out.endsInProgram = RefusedAllocation::EndsInProgram();
    }
    EXPECT_FALSE(escaped) << "running out of memory escaped the step";
    // The boxes that say something went wrong (the questions a step asks are
    // answered by the script).
    for (const auto& box : Script().shown)
        if (box.caption == "Fatal error") out.boxes.push_back(box.message);
    Script().messageAnswers.clear();
    Script().paths.clear();
    Script().dialogs.clear();
    Script().shown.clear();
    // Frames whose destruction waits for the idle time go.
    kvtest::PumpEvents();
    out.seen = kvtest::Look(x.d);
    out.lines = kvtest::LinesSince(x.d, mark);
    if (row.file != nullptr) out.file = kvtest::ReadBytes(x.File(row.file));
    kvtest::ExpectNothingDangling(x.d.Frame());
    return out;
}


bool NamesTheStep(const Row& row, const Fixture& x, const wxString& line) {
    if (row.file != nullptr && line == "Could not save " + x.File(row.file) + ": Cannot allocate memory") return true;
    // A relay of the input line that could not read what was typed.
    if (!row.typed.empty() && line == "Not enough memory to finish the typed input") return true;
    for (const char* name : row.names)
        if (line == wxString("Not enough memory to finish ") + name) return true;
    return false;
}

bool Same(const Seen& a, const Seen& b) {
    return a.document == b.document && a.file == b.file && a.title == b.title && a.changed == b.changed &&
           a.undoCount == b.undoCount && a.undoIndex == b.undoIndex && a.newestLevel == b.newestLevel &&
           a.viewports == b.viewports && a.viewportTitles == b.viewportTitles && a.selectionPrint == b.selectionPrint &&
           a.previewPrint == b.previewPrint && a.commandActive == b.commandActive && a.prompt == b.prompt &&
           a.workPlane == b.workPlane && a.planeTool == b.planeTool;
}

int Failures() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }

// The look a point is held to, where memory that stayed short may have left
// the prompt as it was before the step (no memory to show another); and,
// for a window that lasted past the step's end (nothing said of it), as the
// step showed it last.
Seen WithPromptLeft(Seen want, const Seen& got, const Seen& before, Way way, bool said) {
    if ((Lasting(way) && got.prompt == before.prompt) || (way == Way::kWindow && !said)) want.prompt = got.prompt;
    return want;
}

// Sweeps one row, its share of the points, one of the ways.
void SweepRow(Fixture& x, const Row& row, const Files& files, size_t share, size_t shares, Way way) {
    // The window starts where the reserve goes: the refused allocation is made
    // from it, and the ones after it find none.
    const bool reserveHeld = way == Way::kHeld || way == Way::kWindow;
    Seen idle;
    Start start;
    Seen ready = Prepare(x, row, files, start, &idle, Lasting(way));
    const std::string fileBefore = row.file != nullptr ? kvtest::ReadBytes(x.File(row.file)) : std::string();
    const Outcome done = Run(x, row, 0, Way::kSpent);
    ASSERT_GT(done.counted, 0u);
    for (const wxString& line : done.lines) ASSERT_FALSE(SaysNotDone(line)) << line;
    ASSERT_TRUE(done.boxes.empty()) << done.boxes.front();
    size_t refused = 0;
    bool fresh = true;
    const int failuresBefore = Failures();
    // The points a failure would fall inside the toolkit's own frames at, by
    // the toolkit's function.
    std::map<std::string, size_t> inToolkit;
    const char* only = std::getenv("KV_STEPS_POINT");
    for (size_t point = 1 + share; point <= done.counted; point += shares) {
        // With the reserve held every point ends alike (done, and said that
        // memory ran short): every other point of the share is enough.
        if (way == Way::kHeld && (point - 1) / shares % 2 != 0) continue;
        if (only != nullptr && ("," + std::string(only) + ",").find("," + std::to_string(point) + ",") == std::string::npos)
            continue;
        SCOPED_TRACE("allocation " + std::to_string(point) + " of " + std::to_string(done.counted) + " refused");
        if (fresh) ready = PrepareAgain(x, row, files, start);
        const std::optional<kvtest::ReserveSpent> spent =
            reserveHeld ? std::nullopt : std::make_optional<kvtest::ReserveSpent>();
        if (reserveHeld) {
            ASSERT_TRUE(memoryreserve::Held());
        }
        const Outcome got = Run(x, row, point, way);
        refused += got.refused ? 1 : 0;
        // A command ends as cancelled: the drawing as before it began.
        const Seen& before = row.ready && ready.commandActive ? idle : ready;
        EXPECT_TRUE(got.boxes.empty()) << "a box: " << got.boxes.front();
        EXPECT_EQ(got.endsInProgram, "") << "the program would end in its own frame";
        const auto notDone = std::find_if(got.lines.begin(), got.lines.end(), SaysNotDone);
        // Without a line, only what the step left tells a step taken back from
        // one done (whose lines memory that stayed short may have left unsaid).
        const bool said = notDone != got.lines.end();
        const bool looksBefore = Same(WithPromptLeft(before, got.seen, ready, way, said), got.seen) &&
                                 (row.file == nullptr || got.file == fileBefore);
        const bool looksDone = Same(WithPromptLeft(done.seen, got.seen, ready, way, said), got.seen) &&
                               (row.file == nullptr || got.file == done.file);
        const bool asBefore = notDone == got.lines.end() && Lasting(way) && looksBefore && !looksDone;
        if (!got.inToolkit.empty() && !Lasting(way)) {
            // Listed, and made: the step is done.
            ++inToolkit[got.inToolkit];
            EXPECT_FALSE(reserveHeld);
            EXPECT_EQ(notDone, got.lines.end()) << *notDone;
            kvtest::ExpectSeen(done.seen, got.seen, false);
        } else if (notDone != got.lines.end() || asBefore) {
            if (!got.inToolkit.empty()) ++inToolkit[got.inToolkit];
            EXPECT_NE(way, Way::kHeld) << "with the reserve in place: " << *notDone;
            // Its line may find no memory only while memory stays short.
            EXPECT_TRUE(notDone != got.lines.end() || way == Way::kWindow) << "taken back, and nothing said";
            if (notDone != got.lines.end()) {
                EXPECT_TRUE(NamesTheStep(row, x, *notDone)) << *notDone;
                EXPECT_EQ(std::count_if(got.lines.begin(), got.lines.end(), SaysNotDone), 1);
            }
            EXPECT_EQ(std::count(got.lines.begin(), got.lines.end(), kRanShort), 0) << "taken back, and said done";
            kvtest::ExpectSeen(WithPromptLeft(before, got.seen, ready, way, said), got.seen, true);
            if (row.file != nullptr) {
                EXPECT_TRUE(got.file == fileBefore) << "the file changed";
            }
        } else {
            if (!got.inToolkit.empty()) ++inToolkit[got.inToolkit];
            kvtest::ExpectSeen(WithPromptLeft(done.seen, got.seen, ready, way, said), got.seen, false);
            if (row.file != nullptr) {
                EXPECT_TRUE(got.file == done.file) << "the file is not the one written: " << got.file.size() << " bytes, "
                                                   << done.file.size() << " written whole";
            }
            // Said once the step is done, where the reserve went for it (under a
            // window that lasted to its end, memory may have been too short).
            const auto ranShort = std::count(got.lines.begin(), got.lines.end(), kRanShort);
            if (way == Way::kWindow) {
                EXPECT_LE(ranShort, 1);
            } else {
                EXPECT_EQ(ranShort, way == Way::kHeld && got.refused ? 1 : 0);
            }
        }
        fresh = !Same(got.seen, ready);
        if (Failures() > failuresBefore) {
            for (const wxString& line : got.lines) std::printf("  said: %s\n", line.utf8_string().c_str());
            break;
        }
    }
    std::printf("%s, %s: %zu of %zu allocations refused\n", row.name, NameOf(way), refused, done.counted);
    for (const auto& [where, count] : inToolkit)
        std::printf("  %zu of them inside the toolkit's own frames, in %s\n", count, where.c_str());
}

TEST(OutOfMemoryStepsChild, Steps) {
    const char* share = std::getenv(kShareChild);
    if (share == nullptr) return;
    // What the child said stays said should it end, and where it ended is
    // told.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::set_terminate([] {
        std::fputs("the program ended (std::terminate) here:\n", stderr);
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
        std::abort();
    });
    size_t mine = 0, shares = 1;
    ASSERT_EQ(std::sscanf(share, "%zu/%zu", &mine, &shares), 2);
    // The files in a folder of this child's own: the saves replace them.
    const wxString shared = wxString::FromUTF8(std::getenv(kFolderChild));
    const wxString folder = shared + "/child" + std::to_string(mine);
    ASSERT_TRUE(wxMkdir(folder));
    for (const char* name : {"old.kvr", "new.kvr", "old.png", "brick.png", "as.kvr", "ex.kvr", "ex.obj", "ex.dxf"})
        ASSERT_TRUE(wxCopyFile(shared + "/" + name, folder + "/" + name));
    kvtest::ProgramHost host;
    Driver d;
    Fixture x{d, folder};
    Files files;
    for (const char* name : {"old.kvr", "as.kvr", "ex.kvr", "ex.obj", "ex.dxf"}) files.Keep(x.File(name));
    // The history lays out such lines once before the sweep, as a program
    // that has run a while has.
    d.Engine().Print("Not enough memory to finish Save");
    d.Engine().Print(kRanShort);
    const char* only = std::getenv("KV_STEPS_ROW");
    const char* mode = std::getenv(kModeChild);
    for (const Row& row : Rows()) {
        if (only != nullptr && std::string(only) != row.name) continue;
        for (const Way way : kWays) {
            if (mode != nullptr && std::string(mode) != NameOf(way)) continue;
            SCOPED_TRACE(std::string(row.name) + ", " + NameOf(way));
            const int before = Failures();
            SweepRow(x, row, files, mine, shares, way);
            if (Failures() > before) break;
        }
    }
    if (std::getenv("KV_STEPS_SHOW") != nullptr) ADD_FAILURE() << "shown: the children's lines";
}

// The models: old.kvr in the binary encoding with every kind of record, a
// named group and a texture; new.kvr to insert; the files the saves replace
// and a picture to add to the texture list.
void WriteFiles(const wxString& folder) {
    kvtest::ProgramHost host;
    wxImage picture(4, 4);
    picture.SetRGB(wxRect(0, 0, 4, 4), 200, 80, 40);
    ASSERT_TRUE(picture.SaveFile(folder + "/brick.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(picture.SaveFile(folder + "/old.png", wxBITMAP_TYPE_PNG));
    {
        Driver d;
        CadForm& f = d.Frame();
        kvtest::AddEveryKind(f);
        f.commands->m_textureNames.Add(folder + "/old.png");
        f.triangles[0].textureIndex = 1;
        f.groups[0].triangles[0].textureIndex = 1;
        Script().paths.push_back(folder + "/old.kvr");
        f.OnSaveAs(*f.nullEvent);
    }
    {
        Driver d;
        CadForm& f = d.Frame();
        kvtest::AddGroup(d.Frame(), 300, {3, 3, 0}, "rim", false);
        kvtest::AddLine(f, {0, 0, 0}, {4, 4, 4}, false);
        Script().paths.push_back(folder + "/new.kvr");
        f.OnSaveAs(*f.nullEvent);
    }
    for (const char* name : {"as.kvr", "ex.kvr", "ex.obj", "ex.dxf"}) kvtest::WriteBytes(folder + "/" + name, "old\n");
}

// One test for each row and way, and for a row of many points, or whose
// points each start the drawing afresh, for each part of its points, so that
// the runner spreads them over the processors; every point of every row is
// tried in each run.
struct RowPart {
    size_t row;
    Way way;
    int part, parts;
};

const std::map<std::string, int>& PartsTable() {
    static const std::map<std::string, int> parts = {
        {"texture files", 5},
        {"group names", 2},
        {"properties", 2},
        {"oriset typed", 2},
        {"oriset by the menu", 2},
        {"a typed answer of a waiting revolve", 2},
        {"a typed answer of a waiting erase", 2},
        {"erase", 3},
        {"group", 3},
        {"explode", 2},
        {"revolve", 3},
        {"extrude", 2},
        {"slice", 2},
        {"working plane key", 2},
        {"about", 2}};
    return parts;
}

int PartsOf(const Row& row) {
    const auto found = PartsTable().find(row.name);
    return found == PartsTable().end() ? 1 : found->second;
}

TEST(OutOfMemoryStepParts, EachNamesARowOfTheTable) {
    for (const auto& [name, parts] : PartsTable()) {
        EXPECT_TRUE(std::any_of(Rows().begin(), Rows().end(), [&name](const Row& row) { return name == row.name; }))
            << name;
        EXPECT_GT(parts, 1) << name;
    }
}

class OutOfMemoryStepSweep : public ::testing::TestWithParam<RowPart> {};

TEST_P(OutOfMemoryStepSweep, EveryPointIsTakenBackOrDoneWholeAndSaidTruly) {
    const RowPart& param = GetParam();
    const Row& row = Rows()[param.row];
    kvtest::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteFiles(dir.path));
    std::vector<std::vector<std::pair<std::string, std::string>>> children;
    const char* count = std::getenv("KV_STEPS_CHILDREN");
    const int each = count != nullptr ? std::atoi(count) : kChildren;
    const int shares = each * param.parts;
    for (int i = 0; i < each; ++i)
        children.push_back({{kFolderChild, dir.path.utf8_string()},
                            {kShareChild, std::to_string(param.part * each + i) + "/" + std::to_string(shares)},
                            {"KV_STEPS_ROW", row.name},
                            {kModeChild, NameOf(param.way)},
                            {"KV_REFUSING_ALLOCATIONS", "1"}});
    kvtest::SweepInChildren("OutOfMemoryStepsChild.Steps", children, 280);
}

std::vector<RowPart> EveryRowPart() {
    std::vector<RowPart> all;
    for (size_t row = 0; row < Rows().size(); ++row)
        for (const Way way : kWays)
            for (int part = 0, parts = PartsOf(Rows()[row]); part < parts; ++part) all.push_back({row, way, part, parts});
    return all;
}

// The test's name: the row's, its blanks made underscores, the way's, and
// the part's when there are several.
std::string NameOfParam(const ::testing::TestParamInfo<RowPart>& info) {
    std::string name = Rows()[info.param.row].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    name += std::string("_") + NameOf(info.param.way);
    if (info.param.parts > 1) name += "_part" + std::to_string(info.param.part + 1) + "of" + std::to_string(info.param.parts);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, OutOfMemoryStepSweep, ::testing::ValuesIn(EveryRowPart()), NameOfParam);

}  // namespace
