// Memory running out at every point of a step, one refused allocation at a
// time: File > Open of one model over another, File > Insert of it and of an
// OBJ, DXF, 3DS and MD2 file, File > New, Viewport > New Viewport and a
// command typed word by word, swept in child processes. After each point the
// step has either left everything as it was before it, with "Not enough
// memory to open PATH" (or "... to finish New", "... to finish array") as its
// line, or it is done whole and no line says otherwise: never a crash, a
// drawing mixed from two files, a viewport lost or left without its canvas,
// an import read in part or said damaged. And an OBJ export whose helper
// thread runs out of memory says "Cannot allocate memory", in the history
// alone.
#include <gtest/gtest.h>
#include <sched.h>
#include <wx/intl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../formats/3ds/build_3ds.h"
#include "../formats/md2/build_md2.h"
#include "dialogs/sel_frame.h"
#include "model/fingerprint.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/memory_limit.h"
#include "support/scripted_modal.h"
#include "support/sweep_support.h"
#include "support/wx_harness.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"

namespace {

using kvtest::ExpectSeen;
using kvtest::LinesSince;
using kvtest::Look;
using kvtest::RefusedAllocation;
using kvtest::SaysNoMemory;
using kvtest::Script;
using kvtest::Seen;
using kvtest::ShowViewports;
using kvtest::TempDir;

// The environment of a child: the folder of the models, and its share of the
// points of its step ("i/n": it tries point 1 + (i + k n) s for k = 0, 1,
// ... with s the stride).
const char kFolderChild[] = "KV_SWEEP_FOLDER";
const char kShareChild[] = "KV_SWEEP_SHARE";
// The step a child sweeps: a row's name below, or "array" (the command).
const char kStepChild[] = "KV_SWEEP_STEP";

// Children that sweep a step side by side, and the stride of their points:
// every other point is tried. Each step is a test of its own, which the test
// runner spreads over the processors.
constexpr int kChildren = 2;
constexpr size_t kStride = 2;

enum class Step { kOpen, kInsert, kInsertObj, kInsertDxf, kInsert3ds, kInsertMd2, kNew, kViewport };

struct StepRow {
    const char* name;
    Step step;
    const char* file;  // the file read, in the models' folder
};

const StepRow kDocumentSteps[] = {{"open", Step::kOpen, "new.kvr"},
                                  {"insert", Step::kInsert, "new.kvr"},
                                  {"new", Step::kNew, ""},
                                  {"viewport", Step::kViewport, ""}};

const StepRow kImportSteps[] = {{"insert OBJ", Step::kInsertObj, "in.obj"},
                                {"insert DXF", Step::kInsertDxf, "in.dxf"},
                                {"insert 3DS", Step::kInsert3ds, "in.3ds"},
                                {"insert MD2", Step::kInsertMd2, "in.md2"}};

bool IsInsert(Step step) { return step != Step::kOpen && step != Step::kNew && step != Step::kViewport; }

// The drawing each point starts from: old.kvr opened (its group names and
// links, its texture), a line drawn since (an undo level, and a change), two
// viewports with the first one active (shown on the screen when shown); for
// New, a selection as well.
void Prepare(kvtest::Driver& d, const wxString& folder, bool select, bool shown) {
    CadForm& f = d.Frame();
    if (f.DocumentChanged()) Script().messageAnswers.push_back(wxNO);
    Script().paths.push_back(folder + "/old.kvr");
    f.OnOpen(*f.nullEvent);
    kvtest::DrawLine(d, 7);
    f.OnNewViewport(*f.nullEvent);
    f.viewports.front()->Activate();
    if (select) {
        kvtest::Select(f, kSelLine, 0);
        kvtest::Select(f, kSelGroup, 0);
    }
    if (shown) ShowViewports(f);
    kvtest::PumpEvents();
}

// Runs the step with allocation number `point` of the main thread refused
// (none for 0), counted from the moment the step is asked for (Open's from
// the chosen file on); true when the refusal came.
bool RunStep(kvtest::Driver& d, const StepRow& row, const wxString& folder, size_t point,
             size_t* counted = nullptr) {
    CadForm& f = d.Frame();
    std::optional<RefusedAllocation> refusal;
    const auto arm = [&refusal, point] { refusal.emplace(point, RefusedAllocation::Threads::kThisOne); };
    if (f.DocumentChanged()) Script().messageAnswers.push_back(wxNO);
    const auto insert = [&](void (CadForm::*handler)(wxCommandEvent&)) {
        Script().paths.push_back(folder + "/" + row.file);
        Script().pathTaken = arm;
        (f.*handler)(*f.nullEvent);
    };
    bool escaped = false;
    try {
        switch (row.step) {
            case Step::kOpen:
                Script().paths.push_back(folder + "/" + row.file);
                Script().pathTaken = arm;
                f.OnOpen(*f.nullEvent);
                break;
            case Step::kInsert: insert(&CadForm::OnInsertNative); break;
            case Step::kInsertObj: insert(&CadForm::OnInsertObj); break;
            case Step::kInsertDxf: insert(&CadForm::OnInsertDxf); break;
            case Step::kInsert3ds: insert(&CadForm::OnInsert3ds); break;
            case Step::kInsertMd2:
                // Frame 1, its normals as the file has them.
                Script().dialogs.push_back([](wxDialog& dialog) {
                    auto& frame = dynamic_cast<SelFrame&>(dialog);
                    frame.frameField->SetValue("1");
                    kvtest::Press(frame, wxID_OK);
                    return frame.GetReturnCode();
                });
                insert(&CadForm::OnInsertMd2);
                break;
            case Step::kNew:
                arm();
                f.OnNew(*f.nullEvent);
                break;
            case Step::kViewport:
                arm();
                f.OnNewViewport(*f.nullEvent);
                break;
        }
    } catch (...) {
        escaped = true;
    }
    const bool refused = RefusedAllocation::Refused();
    if (counted != nullptr) *counted = RefusedAllocation::Counted();
    refusal.reset();
    Script().pathTaken = nullptr;
    EXPECT_FALSE(escaped) << "running out of memory escaped the step";
    for (const auto& box : Script().shown)
        if (box.caption == "Fatal error") ADD_FAILURE() << "a box: " << box.message;
    Script().messageAnswers.clear();
    Script().paths.clear();
    Script().dialogs.clear();
    Script().shown.clear();
    // Frames whose destruction waits for the idle time go.
    kvtest::PumpEvents();
    return refused;
}

// The line a step says when it runs out of memory, and whether a history
// holds the step done.
wxString Said(const StepRow& row, const wxString& folder) {
    switch (row.step) {
        case Step::kNew: return "Not enough memory to finish New";
        case Step::kViewport: return "Not enough memory to finish New Viewport";
        default: return "Not enough memory to open " + folder + "/" + row.file;
    }
}

// The step done whole: the state is the one it leaves when nothing runs out
// (done), and the history says so (an Insert's lines are those of its whole
// run, none said of damage that is not there); a line of memory running out
// may come only from the cancel that ends the running command before Open or
// New Viewport begins its own work.
void ExpectDone(Step step, const Seen& done, const Seen& got, const std::vector<wxString>& lines,
                const std::vector<wxString>& doneLines) {
    const bool keepsViewports = step == Step::kNew || IsInsert(step);
    ExpectSeen(done, got, keepsViewports);
    EXPECT_EQ(lines.empty() ? wxString() : lines.back(), doneLines.empty() ? wxString() : doneLines.back());
    if (IsInsert(step)) {
        EXPECT_EQ(lines, doneLines);
    }
    bool begun = keepsViewports;
    for (const wxString& line : lines) {
        begun = begun || line == "--Open File--" || (step == Step::kViewport && line == "--New Viewport--");
        EXPECT_FALSE(begun && SaysNoMemory(line)) << line;
    }
}

void Sweep(const StepRow& row, const wxString& folder, size_t share, size_t shares) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    const Step step = row.step;
    const bool select = step == Step::kNew;
    const wxString said = Said(row, folder);
    // The history lays out such a line once before the sweep, as a program
    // that has run a while has (the toolkit's first font matching starts a
    // thread of its own).
    f.commands->Print(said);
    // The Inserts of the other formats run with the viewports on the screen:
    // the pictures their files name are loaded as part of the Insert.
    const bool shown = IsInsert(step) && step != Step::kInsert;
    Prepare(d, folder, select, shown);
    size_t points = 0;
    const size_t doneMark = d.History().size();
    ASSERT_FALSE(RunStep(d, row, folder, 0, &points));
    const Seen done = Look(d);
    const std::vector<wxString> doneLines = LinesSince(d, doneMark);
    ASSERT_GT(points, 0u);
    if (IsInsert(step)) {
        ASSERT_EQ(done.commandActive, 1) << "the Insert does not start placing";
        ASSERT_GT(done.previews, 0u);
    }
    bool fresh = true;
    size_t refused = 0;
    for (size_t point = 1 + share * kStride; point <= points; point += shares * kStride) {
        SCOPED_TRACE("allocation " + std::to_string(point) + " of " + std::to_string(points) + " refused");
        if (fresh) Prepare(d, folder, select, shown);
        const Seen before = Look(d);
        const size_t mark = d.History().size();
        // A step that makes fewer allocations this time is done whole.
        refused += RunStep(d, row, folder, point) ? 1 : 0;
        const Seen after = Look(d);
        const std::vector<wxString> lines = LinesSince(d, mark);
        fresh = lines.empty() || lines.back() != said;
        if (!fresh) {
            Seen want = before;
            // Open and New Viewport end the running command first, and its
            // cancel clears the selection.
            if (step != Step::kNew) kvtest::ClearSelection(want);
            ExpectSeen(want, after, true);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1);
        } else {
            Seen want = done;
            if (step == Step::kNew || IsInsert(step)) {
                // New and Insert keep the viewports.
                want.viewports = before.viewports;
                want.active = before.active;
            } else if (step == Step::kViewport) {
                want = before;
                kvtest::ClearSelection(want);
                want.viewportTitles.push_back(wxString::Format("Viewport-%zu", before.viewports.size() + 1));
                want.framesAlive = before.framesAlive + 1;
            }
            ExpectDone(step, want, after, lines, doneLines);
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(refused, 0u);
    std::printf("%s: %zu of %zu allocations refused\n", row.name, refused, points);
}

// ---- The dispatcher ----

// An array of a selected line, typed word by word, with allocation `point`
// refused (and every one after it when andAfter), until the command ends
// (its last word, or memory running out); false when no allocation was
// refused.
bool RunArray(kvtest::Driver& d, size_t point, bool andAfter, bool& escaped) {
    escaped = false;
    const std::vector<wxString> words = {"array", "", "", ""};
    const RefusedAllocation refusal(point, RefusedAllocation::Threads::kThisOne, andAfter);
    for (const wxString& word : words) {
        try {
            d.Word(word);
        } catch (...) {
            escaped = true;
        }
        if (escaped || !d.Engine().m_commandActive) break;
    }
    return RefusedAllocation::Refused();
}

// The drawing each point starts from: a line selected and one drawn by the
// line command (an undo level).
void PrepareArray(kvtest::Driver& d) {
    CadForm& f = d.Frame();
    if (f.commands->m_commandActive) f.commands->CancelEverything();
    if (f.DocumentChanged()) Script().messageAnswers.push_back(wxNO);
    f.OnNew(*f.nullEvent);
    kvtest::AddLine(f, {1, 0, 0}, {2, 0, 0});
    kvtest::DrawLine(d, 5);
    kvtest::Select(f, kSelLine, 0);
    Script().messageAnswers.clear();
}

// Every word of the command runs out of memory at each of its allocations in
// turn, once or for good: the dispatcher catches it wherever it comes, the
// word's lookup included, and the drawing is the one before the command or the
// one after it, never a part of the copies. Memory that stays short may end
// the dispatcher's own answer (its line needs memory), but only once the
// drawing is whole again.
void SweepArray(size_t share, size_t shares) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    const wxString said = "Not enough memory to finish array";
    f.commands->Print(said);
    PrepareArray(d);
    const uint64_t before = f.DocumentFingerprint();
    const int undoCount = d.Engine().m_undoCount;
    bool escaped = false;
    RunArray(d, 0, false, escaped);
    const uint64_t done = f.DocumentFingerprint();
    ASSERT_NE(done, before);
    const size_t points = RefusedAllocation::Counted();
    size_t refused = 0;
    for (size_t point = 1 + share * kStride; point <= points; point += shares * kStride) {
        for (const bool andAfter : {false, true}) {
            SCOPED_TRACE("allocation " + std::to_string(point) + " of " + std::to_string(points) + " refused" +
                         (andAfter ? " and every one after" : ""));
            PrepareArray(d);
            const size_t mark = d.History().size();
            refused += RunArray(d, point, andAfter, escaped) ? 1 : 0;
            const uint64_t after = f.DocumentFingerprint();
            const std::vector<wxString> lines = LinesSince(d, mark);
            if (escaped) {
                EXPECT_TRUE(andAfter) << "running out of memory once escaped the dispatcher";
                EXPECT_TRUE(after == before || after == done);
            } else if (std::count(lines.begin(), lines.end(), said) == 1) {
                EXPECT_EQ(after, before);
                EXPECT_EQ(d.Engine().m_undoCount, undoCount);
                EXPECT_EQ(d.Engine().m_commandActive, 0);
                EXPECT_EQ(d.Prompt(), "Command:");
            } else if (andAfter && after == before) {
                // Memory that stays short may leave the line and the prompt
                // as they were, once the drawing is whole again and the
                // command has ended.
                EXPECT_EQ(d.Engine().m_undoCount, undoCount);
                EXPECT_EQ(d.Engine().m_commandActive, 0);
            } else {
                EXPECT_EQ(after, done);
                for (const wxString& line : lines) EXPECT_FALSE(SaysNoMemory(line)) << line;
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(refused, 0u);
    std::printf("%zu of %zu allocations refused\n", refused, 2 * points);
}

const char kArray[] = "array";

// Every step swept: the rows, then the command.
std::vector<std::string> StepNames() {
    std::vector<std::string> names;
    for (const StepRow& row : kDocumentSteps) names.emplace_back(row.name);
    for (const StepRow& row : kImportSteps) names.emplace_back(row.name);
    names.emplace_back(kArray);
    return names;
}

const StepRow* RowNamed(const std::string& name) {
    for (const StepRow& row : kDocumentSteps)
        if (name == row.name) return &row;
    for (const StepRow& row : kImportSteps)
        if (name == row.name) return &row;
    return nullptr;
}

TEST(OutOfMemorySweepChild, Steps) {
    const char* share = std::getenv(kShareChild);
    if (share == nullptr) return;
    // Memory ran short earlier: each refused allocation is one the program
    // has no reserve for.
    const kvtest::ReserveSpent spent;
    const wxString folder = wxString::FromUTF8(std::getenv(kFolderChild));
    size_t mine = 0, shares = 1;
    ASSERT_EQ(std::sscanf(share, "%zu/%zu", &mine, &shares), 2);
    const std::string step = std::getenv(kStepChild);
    SCOPED_TRACE(step);
    if (const StepRow* row = RowNamed(step)) {
        Sweep(*row, folder, mine, shares);
        return;
    }
    ASSERT_EQ(step, kArray);
    SweepArray(mine, shares);
}

// The two models: old.kvr in the binary encoding with a named group and a
// texture; new.kvr in the text encoding, other names and a texture its
// folder does not hold, a text of a letter the font lacks, an origin offset
// and a line count its lines do not reach, so that its Open has history lines
// of every kind to say.
void WriteModels(const wxString& folder) {
    kvtest::ProgramHost host;
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        kvtest::AddEveryKind(f);
        f.commands->m_textureNames.Add(folder + "/old.png");
        f.triangles[0].textureIndex = 1;
        Script().paths.push_back(folder + "/old.kvr");
        f.OnSaveAs(*f.nullEvent);
    }
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        kvtest::AddGroup(f, 300, {3, 3, 0}, "rim", false);
        kvtest::AddGroup(f, 302, {6, 3, 0}, "keel", false);
        kvtest::AddLine(f, {0, 0, 0}, {4, 4, 4}, false);
        kvtest::AddText(f, {1, 2, 0}, 0, false, "\xc3\xb1");
        kvtest::AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, false);
        f.commands->m_textureNames.Add(folder + "/gone.png");
        f.triangles[0].textureIndex = 1;
        f.originOffset = {1000, 0, 0};
        Script().paths.push_back(folder + "/new.kvr");
        f.OnExportNative(*f.nullEvent);
    }
    std::string text = kvtest::ReadBytes(folder + "/new.kvr");
    const size_t count = text.find("numlines=");
    ASSERT_NE(count, std::string::npos);
    const size_t end = text.find('\r', count);
    const int lines = std::atoi(text.substr(count + 9, end - count - 9).c_str());
    text.replace(count, end - count, "numlines=" + std::to_string(lines + 1));
    kvtest::WriteBytes(folder + "/new.kvr", text);
}

// The files of the other formats' Inserts: an OBJ whose material (in its
// .mtl) maps a picture beside it, a DXF drawing of a line, a 3DFACE and a
// TEXT, a 3DS square of a material mapping the same picture, and an MD2 model
// of three frames.
void WriteImports(const wxString& folder) {
    wxImage picture(4, 4);
    picture.SetRGB(wxRect(0, 0, 4, 4), 200, 80, 40);
    ASSERT_TRUE(picture.SaveFile(folder + "/brick.png", wxBITMAP_TYPE_PNG));
    kvtest::WriteBytes(folder + "/in.mtl", "newmtl brick\nKd 0.8 0.3 0.2\nmap_Kd brick.png\n");
    kvtest::WriteBytes(folder + "/in.obj",
                       "mtllib in.mtl\ng wall\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                       "vt 0 1\nvn 0 0 1\nusemtl brick\nf 1/1/1 2/2/1 3/3/1 4/4/1\n");
    kvtest::WriteBytes(folder + "/in.dxf",
                       "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n62\n1\n10\n1\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n"
                       "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n"
                       "23\n1\n33\n0\n"
                       "0\nTEXT\n10\n0\n20\n3\n30\n0\n40\n1\n1\nhi\n"
                       "0\nENDSEC\n0\nEOF\n");
    kvtest::WriteBytes(folder + "/in.3ds", fix3ds::File(fix3ds::Material("brick", "brick.png") +
                                                         fix3ds::MeshObject(fix3ds::Square("square", 0, "brick"))));
    kvtest::WriteBytes(folder + "/in.md2", fixmd2::Sample());
}

// Open, the Insert of every format, New, New Viewport and a command: each
// step a test of its own, or a test for each part of its points where they
// are many, whose points children sweep side by side.
struct StepPart {
    std::string step;
    int part, parts;
};

const std::map<std::string, int>& PartsTable() {
    static const std::map<std::string, int> parts = {{"open", 5},       {"insert", 3},     {"new", 2},
                                                     {"viewport", 2},   {"insert OBJ", 8}, {"insert DXF", 3},
                                                     {"insert 3DS", 9}, {"insert MD2", 5}};
    return parts;
}

int PartsOf(const std::string& step) {
    const auto found = PartsTable().find(step);
    return found == PartsTable().end() ? 1 : found->second;
}

TEST(OutOfMemorySweepParts, EachNamesAStep) {
    const std::vector<std::string> steps = StepNames();
    for (const auto& [name, parts] : PartsTable()) {
        EXPECT_NE(std::find(steps.begin(), steps.end(), name), steps.end()) << name;
        EXPECT_GT(parts, 1) << name;
    }
}

class OutOfMemorySweep : public ::testing::TestWithParam<StepPart> {};

TEST_P(OutOfMemorySweep, TheStepLeavesOneWholeDrawingAtEveryPoint) {
    const StepPart& param = GetParam();
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteModels(dir.path));
    ASSERT_NO_FATAL_FAILURE(WriteImports(dir.path));
    std::vector<std::vector<std::pair<std::string, std::string>>> children;
    const int shares = kChildren * param.parts;
    for (int i = 0; i < kChildren; ++i)
        children.push_back({{kFolderChild, dir.path.utf8_string()},
                            {kShareChild, std::to_string(param.part * kChildren + i) + "/" + std::to_string(shares)},
                            {kStepChild, param.step},
                            {"KV_REFUSING_ALLOCATIONS", "1"}});
    kvtest::SweepInChildren("OutOfMemorySweepChild.Steps", children, 280);
}

std::vector<StepPart> EveryStepPart() {
    std::vector<StepPart> all;
    for (const std::string& step : StepNames())
        for (int part = 0, parts = PartsOf(step); part < parts; ++part) all.push_back({step, part, parts});
    return all;
}

// The test's name: the step's, its blanks made underscores, and the part's
// when there are several.
std::string NameOfStep(const ::testing::TestParamInfo<StepPart>& info) {
    std::string name = info.param.step;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    if (info.param.parts > 1) name += "_part" + std::to_string(info.param.part + 1) + "of" + std::to_string(info.param.parts);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Steps, OutOfMemorySweep, ::testing::ValuesIn(EveryStepPart()), NameOfStep);

// ---- A helper thread of the OBJ export ----

// Many triangles of distinct corners in one group, so that helper threads
// format the file's lines in pieces.
void AddLargeGroup(CadForm& f) {
    CadGroup& group = f.groups.AGroup.AddNew();
    group.SetId(300);
    for (int i = 0; i < 60000; ++i) {
        CadTriangle t;
        t.SetVertex0({i * 0.5, 1, 0});
        t.SetVertex1({i * 0.5 + 0.25, 2, 0});
        t.SetVertex2({i * 0.5, 3, 0.125});
        t.SetNormal0(0, 0, 1);
        t.SetNormal1(0, 1, 0);
        t.SetNormal2(1, 0, 0);
        t.SetUv1(i * 0.001, 0.5);
        group.AddTriangle(t);
    }
}

TEST(OutOfMemoryThreads, AnObjExportWhoseHelperThreadRunsOutOfMemorySaysSoAndKeepsTheFile) {
    // One helper thread, as on two cores: it alone formats the pieces.
    cpu_set_t allowed, two;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one core: the export runs on one thread";
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &two);
        ++taken;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    kvtest::ProgramHost host;
    const kvtest::ReserveSpent spent;
    TempDir dir;
    const wxString path = dir.File("kept.obj");
    kvtest::WriteBytes(path, "v 0 0 0\n");
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLargeGroup(f);
    // The helper makes its first allocation when it formats the first piece
    // of a slot; should the writing thread have taken every such piece, the
    // export is tried again.
    bool refused = false;
    for (int attempt = 0; attempt < 10 && !refused; ++attempt) {
        Script().paths.push_back(path);
        Script().messageAnswers.push_back(wxYES);  // replace the file
        Script().shown.clear();
        {
            const RefusedAllocation refusal(1, RefusedAllocation::Threads::kOthers);
            f.OnExportObj(*f.nullEvent);
            refused = RefusedAllocation::Refused();
        }
        Script().messageAnswers.clear();
        if (!refused) kvtest::WriteBytes(path, "v 0 0 0\n");
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    ASSERT_TRUE(refused) << "no helper thread allocated";
    // Said in the history alone: a save that ran out of memory shows no box.
    const wxString said = "Could not save " + path + ": Cannot allocate memory";
    EXPECT_EQ(d.LastLine(), said);
    for (const auto& shown : Script().shown) std::printf("shown: %s\n", shown.message.utf8_string().c_str());
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].caption, "Warning");
    EXPECT_EQ(kvtest::ReadBytes(path), "v 0 0 0\n");
}

}  // namespace
