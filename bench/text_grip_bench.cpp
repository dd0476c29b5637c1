// Grip edits and the origin offset on a drawing of N six-character TEXT
// labels, beside the same steps on N LINE records, in the same run. Each
// drawing is read as File > Insert > DXF reads it, placed at the origin as
// one group ("moveimport", a point, Enter) and picked (selected as a click
// leaves it), in a shown viewport; then, round after round:
//   - a click on the group's grip, to the moment its popup would show (a
//     repaint the click asked for is painted first), and the popup's Move
//     (the grip move's working copies);
//   - a repaint with the working copies following the pointer, and one of
//     the drawing alone, selected (both read every stroke; llvmpipe draws);
//   - a click at a target (the move), and "undo";
//   - "gripmove" typed with a relative point, and "undo".
// One more round without repaints (the GL driver keeps memory of its own)
// gives the heap in use (mallinfo2, nothing trimmed) after each step, beside
// where it stood before the grip click, in multiples of the drawing's own
// memory. Last, ten small commands and "oriset" @1,0,0: its time, and the
// document with its ten undo levels afterwards.
// Usage: bench_text_grip [--rounds N] [--count N]   (under Xvfb; default 5
//        rounds of 100000 records)
#include <GL/gl.h>
#include <malloc.h>
#include <unistd.h>
#include <wx/app.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "grid_dxf.h"
#include "bench_viewport.h"
#include "bench_wx.h"
#include "engine/cmds.h"
#include "formats/dxf/dxf_file.h"
#include "mainwin/cad_form.h"
#include "modal/modal_seam.h"
#include "model/host.h"
#include "model/screen.h"
#include "view/gl_app_area.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchHost : public ModelHost {
public:
    std::string ProgramPath() override { return KV_DATA_DIR; }
    void ShowMessage(const std::string& message, const std::string&, int) override {
        std::fprintf(stderr, "message: %s\n", message.c_str());
    }
};

// The grip popup answered with Move, noting when it would show: the toolkit
// paints a repaint waiting when a popup opens before it draws the popup.
class MoveChosen : public ModalSeam {
public:
    Clock::time_point asked;
    int PopupMenu(wxWindow* window, wxMenu&) override {
        window->Update();
        glFinish();
        asked = Clock::now();
        return 79;
    }
};

// Heap blocks in use, mapped ones included; nothing is given back to the
// system first, so the steps after it find the heap as the program would.
double HeapMb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
}

wxMouseEvent Mouse(wxEventType type, wxPoint at, bool left) {
    wxMouseEvent e(type);
    e.m_x = at.x;
    e.m_y = at.y;
    e.m_leftDown = left;
    return e;
}

wxPoint PixelOf(GLAppArea* c, const Point3& p) {
    c->MakeCurrent();
    const ViewMatrices vm = GLAppArea::ReadMatrices();
    const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, p);
    return {static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(vm.viewport[3] - w.y))};
}

void Move(GLAppArea* c, wxPoint at) {
    wxMouseEvent m = Mouse(wxEVT_MOTION, at, false);
    c->OnMotion(m);
}

void Click(GLAppArea* c, wxPoint at) {
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, at, true);
    c->OnLeftDown(down);
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, at, false);
    c->OnLeftUp(up);
}

double Repaint(GLAppArea* c) {
    c->MakeCurrent();
    return bench::Millis([&] {
        c->RenderScene();
        glFinish();
    });
}

// One step's times over the rounds, and the heap after it in the round
// without repaints, beside where it stood before the grip click.
struct Step {
    explicit Step(const char* name) : what(name) {}
    const char* what;
    std::vector<double> ms;
    double grownMb = 0;
};

struct Steps {
    Step click{"grip click, to its menu"}, copies{"Move: the working copies"}, preview{"repaint, preview following"},
        moved{"click at the target: moved"}, selected{"repaint, the drawing selected"},
        undoMove{"undo of the move"}, typed{"typed gripmove @10,0,0"}, undoTyped{"undo of it"};
    std::vector<const Step*> All() const {
        return {&click, &copies, &preview, &moved, &selected, &undoMove, &typed, &undoTyped};
    }
};

struct Drawing {
    double documentMb = 0;  // the placed group alone
    Steps steps;
    double orisetMs = 0, orisetMb = 0;
};

void Fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

// The drawing read and placed as one group at the origin, then picked.
void Place(CadForm& f, const std::string& path, Drawing& d) {
    cmds& e = *f.commands;
    const double before = HeapMb();
    CadGroup& group = f.previewGroups.AGroup.AddNew();
    group.SetId(300);
    DxfFile dxf;
    dxf.SetFileName(path);
    dxf.Import(group.triangles, group.lines, group.texts);
    group.SetBasePoint(Point3{0, 0, 0});
    e.RunWord("moveimport");
    e.SetCmdData({kInputAbsolute, 0, 0, 0}, "setCmdData");
    e.RunWord("");
    if (f.groups.GetCount() != 1) Fail("the drawing was not placed");
    d.documentMb = HeapMb() - before;
}

void Pick(CadForm& f) {
    f.selection.Empty();
    f.selection.Add(new SelItem{kSelGroup, 0});
    SetEntityState(f.groups[0].state, kStateSelected);
}

// One round of the steps; with repaints, their times, else the heap after
// each step beside where it stood before the click.
void Round(CadForm& f, GLAppArea* c, MoveChosen& seam, Steps& s, bool repaints) {
    cmds& e = *f.commands;
    double before = 0;
    const auto take = [&](Step& step, double ms) {
        if (repaints) step.ms.push_back(ms);
        else step.grownMb = HeapMb() - before;
    };
    const auto repaint = [&](Step& step) {
        if (repaints) take(step, Repaint(c));
    };
    Pick(f);
    const wxPoint grip = PixelOf(c, {0, 0, 0});
    const wxPoint target = PixelOf(c, {5003, 507, 0});
    benchwx::Pump();
    Move(c, grip + wxPoint(2, -2));  // the grip takes the pointer
    if (e.m_cursorPoint.flag != 1) Fail("the grip did not take the pointer");
    c->Update();  // the hover's repaint, before the button goes down
    before = HeapMb();
    const Clock::time_point pressed = Clock::now();
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, grip, true);
    c->OnLeftDown(down);
    const Clock::time_point started = Clock::now();
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, grip, false);
    c->OnLeftUp(up);
    if (e.m_commandActive != 1) Fail("the grip move did not start");
    take(s.click, std::chrono::duration<double, std::milli>(seam.asked - pressed).count());
    take(s.copies, std::chrono::duration<double, std::milli>(started - seam.asked).count());
    benchwx::Pump();
    Move(c, target);
    repaint(s.preview);
    const double x = f.groups[0].snapLines[0].p0.x;
    take(s.moved, bench::Millis([&] { Click(c, target); }));
    if (e.m_commandActive != 0 || f.groups[0].snapLines[0].p0.x == x) Fail("the selection did not move");
    repaint(s.selected);
    take(s.undoMove, bench::Millis([&] { e.RunWord("undo"); }));
    if (f.groups[0].snapLines[0].p0.x != x) Fail("undo did not bring the drawing back");
    Pick(f);
    take(s.typed, bench::Millis([&] {
        e.RunWord("gripmove");
        e.SetCmdData({kInputRelative, 10, 0, 0}, "setCmdData");
    }));
    if (e.m_commandActive != 0 || f.groups[0].snapLines[0].p0.x != x + 10) Fail("the typed move did not move");
    take(s.undoTyped, bench::Millis([&] { e.RunWord("undo"); }));
    if (f.groups[0].snapLines[0].p0.x != x) Fail("undo did not bring the drawing back");
}

// Ten small commands (a line each), then "oriset" by one unit: the document
// and ten undo levels, nine of them sharing the drawing with it.
void OriginOffset(CadForm& f, Drawing& d, double base) {
    cmds& e = *f.commands;
    for (int k = 0; k < 10; ++k) {
        e.RunWord("line");
        e.SetCmdData({kInputAbsolute, static_cast<double>(k), -50, 0}, "setCmdData");
        e.SetCmdData({kInputAbsolute, static_cast<double>(k), -60, 0}, "setCmdData");
        e.RunWord("");
    }
    const double x = f.groups[0].snapLines[0].p0.x;
    d.orisetMs = bench::Millis([&] {
        e.RunWord("oriset");
        e.SetCmdData({kInputRelative, 1, 0, 0}, "setCmdData");
    });
    if (f.groups[0].snapLines[0].p0.x != x - 1 || e.m_undoCount != 10) Fail("oriset did not move the drawing");
    d.orisetMb = HeapMb() - base;
}

void Measure(CadForm& f, GLAppArea* c, MoveChosen& seam, const std::string& path, int rounds, Drawing& d) {
    const double base = HeapMb();
    Place(f, path, d);
    const double placed = HeapMb();
    c->ZoomAll();
    Repaint(c);
    for (int r = 0; r < rounds; ++r) Round(f, c, seam, d.steps, true);
    Round(f, c, seam, d.steps, false);
    // What the repaints left with the GL driver is no part of the document.
    OriginOffset(f, d, base + (HeapMb() - placed));
    f.commands->ClearSelection();
    f.commands->ClearUndo();
    f.groups.AGroup.Empty();
    f.lines.Empty();
    f.originOffset = Point3{};
}

void Print(size_t count, const Drawing& labels, const Drawing& lines, int rounds) {
    std::printf("%zu labels: the drawing %.1f MB | %zu LINE records: %.1f MB; medians of %d rounds (first round); "
                "the heap after each step beside before the click\n",
                count, labels.documentMb, count, lines.documentMb, rounds);
    const std::vector<const Step*> mine = labels.steps.All(), theirs = lines.steps.All();
    for (size_t k = 0; k < mine.size(); ++k) {
        const Step& a = *mine[k];
        const Step& b = *theirs[k];
        const double ma = bench::Median(a.ms), mb = bench::Median(b.ms);
        std::printf("  %-30s %8.2f ms (%8.2f) | LINE %7.2f ms (%7.2f) | %6.2fx", a.what, ma, a.ms.front(), mb,
                    b.ms.front(), mb > 0 ? ma / mb : 0.0);
        if (std::strncmp(a.what, "repaint", 7) != 0)
            std::printf(" | heap %+.3fx the drawing (LINE %+.3fx)", a.grownMb / labels.documentMb,
                        b.grownMb / lines.documentMb);
        std::printf("\n");
    }
    std::printf("  oriset @1,0,0 with ten undo levels %8.2f ms | LINE %7.2f ms | %6.2fx | then the document and its "
                "undo levels %.3fx the drawing (LINE %.3fx)\n",
                labels.orisetMs, lines.orisetMs, labels.orisetMs / lines.orisetMs, labels.orisetMb / labels.documentMb,
                lines.orisetMb / lines.documentMb);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    size_t count = 100000;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--count") && i + 1 < argc) count = std::strtoull(argv[++i], nullptr, 10);
    }
    if (!benchwx::Start(argc, argv)) return 2;
    BenchHost host;
    SetModelHost(&host);
    MoveChosen seam;
    SetModalSeam(&seam);
    CadForm* form = benchwx::ShowMainWindow();
    GLAppArea* canvas = benchwx::ReadyViewport(*form);
    if (!canvas) Fail("the viewport did not come up");
    char folder[] = "/tmp/kv-text-grip-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string texts = std::string(folder) + "/texts.dxf", lines = std::string(folder) + "/lines.dxf";
    benchdxf::WriteGrid(texts, count, true);
    benchdxf::WriteGrid(lines, count, false);
    Drawing labelDrawing, lineDrawing;
    Measure(*form, canvas, seam, lines, rounds, lineDrawing);
    Measure(*form, canvas, seam, texts, rounds, labelDrawing);
    Print(count, labelDrawing, lineDrawing, rounds);
    std::remove(texts.c_str());
    std::remove(lines.c_str());
    rmdir(folder);
    form->Destroy();
    SetModalSeam(nullptr);
    SetModelHost(nullptr);
    benchwx::Finish();
    return 0;
}
