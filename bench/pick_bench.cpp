// Picks and window selections at scale, in a real viewport of 800 x 600:
// - repeated click picks (7 x 7 box) of a group of 200,000 and of 2,000,000
//   triangles, of 2,000,000 loose lines and of a group of 100,000 labels: the
//   heap in use before and after ten picks, and the median time of a pick
//   beside a plain loop that projects every point the pick reads; for the
//   200,000 triangles also the GL feedback pass the canvas picked with before,
//   and what each of its clicks kept;
// - window selections of everything (2,000,000 loose lines, 2,000,000 loose
//   triangles, 100,000 groups of 20 triangles) beside a plain loop over the
//   same records that projects their points and tests them against the
//   window;
// - a group of 100,000 six-character labels beside a group of 100,000 LINE
//   records on the same grid: a click that picks the group and a window
//   selection of everything, their times and what they keep of the document.
// Run under Xvfb (see docs/benchmarks.md). Usage: bench_pick [--rounds N]
// [--only triangles|lines|loose-triangles|groups|labels]
#include <GL/gl.h>
#include <GL/glu.h>
#include <malloc.h>
#include <wx/app.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "bench_viewport.h"
#include "bench_wx.h"
#include "mainwin/cad_form.h"
#include "model/host.h"
#include "model/screen.h"
#include "model/screen_pick.h"
#include "view/gl_app_area.h"
#include "view/gl_sink.h"

namespace {

class BenchHost : public ModelHost {
public:
    std::string ProgramPath() override { return KV_DATA_DIR; }
    void ShowMessage(const std::string& message, const std::string&, int) override {
        std::fprintf(stderr, "message: %s\n", message.c_str());
    }
};

int g_rounds = 5;
const char* g_only = nullptr;  // one part by name, or all of them

bool Runs(const char* part) { return g_only == nullptr || !std::strcmp(g_only, part); }

double HeapMb() {
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
}

double RssMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * 4096.0 / 1048576.0;
}

template <class F>
double MedianMs(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) ms.push_back(bench::Millis(f));
    return bench::Median(ms);
}

void EmptyDocument(CadForm& f) {
    f.selection.Empty();
    f.lines.Empty();
    f.triangles.Empty();
    f.texts.Empty();
    f.groups.AGroup.Empty();
}

CadTriangle Triangle(double x, double y, double size) {
    CadTriangle t;
    t.vertex0 = {x, y, 0};
    t.vertex1 = {x + size, y, 0};
    t.vertex2 = {x, y + size, 0};
    return t;
}

// count triangles in a square of side 2, row by row.
void FillTriangles(CadGroup& g, size_t count) {
    const size_t side = static_cast<size_t>(std::sqrt(static_cast<double>(count))) + 1;
    const double step = 2.0 / static_cast<double>(side);
    for (size_t i = 0; i < count; ++i)
        g.AddTriangle(Triangle(-1 + static_cast<double>(i % side) * step, -1 + static_cast<double>(i / side) * step,
                               step * 0.9));
}

// A grid of 1,000 to a row, 10 units apart: LINE records from (x, y) to
// (x + 5, y + 2), or labels "T00042" 2 units tall at (x, y).
void FillGrid(CadGroup& g, size_t count, bool labels) {
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 1000) * 10, y = static_cast<double>(i / 1000) * 10;
        if (labels) {
            CadText t;
            t.SetAttributes({x, y, 0}, 1, 0, 2, 0, 2, {1, 1, 1});
            t.SetFontName("stdtext");
            char label[16];
            std::snprintf(label, sizeof label, "T%05zu", i % 100000);
            t.Layout(Utf8ToText(label));
            g.AddText(t);
        } else {
            CadLine l;
            l.p0 = {x, y, 0};
            l.p1 = {x + 5, y + 2, 0};
            g.AddLine(l);
        }
    }
    g.SetBasePoint({0, 0, 0});
}

struct Viewport {
    CadForm* form;
    GLAppArea* canvas;
};

// The pick through GL feedback, as the canvas made it before (lines, then
// triangles, of the groups only: what these documents hold).
int FeedbackPick(GLAppArea* c, const CadForm& f, int x, int y) {
    std::vector<GLfloat> buffer(8192);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glFeedbackBuffer(8192, GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glEnable(GL_CULL_FACE);
    const double s = c->m_viewScale, aspect = static_cast<double>(vp[2]) / vp[3];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(x, vp[3] - y, 7, 7, vp);
    glOrtho(-s * aspect, s * aspect, -s, s, c->m_zNear, c->m_zFar);
    glMatrixMode(GL_MODELVIEW);
    GlSink sink;
    for (bool lines : {true, false}) {
        sink.Begin(lines ? SinkBatch::kLines : SinkBatch::kTriangles);
        for (size_t g = 0; g < f.groups.GetCount(); ++g) {
            sink.Color(PickIdColour(static_cast<uint32_t>(g)));
            if (lines) f.groups[g].DrawLinesForPick(sink);
            else f.groups[g].DrawTrianglesForPick(sink);
        }
        sink.End();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_CULL_FACE);
    return glRenderMode(GL_RENDER);
}

// The least any pick of these records does: every point projected.
double ProjectEveryPoint(GLAppArea* c, const CadForm& f) {
    c->MakeCurrent();
    const ViewMatrices vm = GLAppArea::ReadMatrices();
    double sum = 0;
    auto add = [&](const Point3& p) { sum += ProjectToWindow(vm.m, vm.viewport, p).depth; };
    for (size_t i = 0; i < f.lines.GetCount(); ++i) {
        add(f.lines[i].p0);
        add(f.lines[i].p1);
    }
    for (size_t i = 0; i < f.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) add(f.triangles[i].Vertex(k));
    for (size_t g = 0; g < f.groups.GetCount(); ++g) {
        const CadGroup& group = f.groups[g];
        for (size_t i = 0; i < group.lines.GetCount(); ++i) {
            add(group.lines[i].p0);
            add(group.lines[i].p1);
        }
        for (size_t i = 0; i < group.triangles.GetCount(); ++i)
            for (int k = 0; k < 3; ++k) add(group.triangles[i].Vertex(k));
    }
    return sum;
}

// Picks at the window point of p: the median time and the heap and resident
// memory before and after ten of them.
void Picks(const Viewport& v, const char* what, const Point3& p) {
    GLAppArea* c = v.canvas;
    c->MakeCurrent();
    const ViewMatrices vm = GLAppArea::ReadMatrices();
    const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, p);
    const int x = static_cast<int>(w.x), y = static_cast<int>(vm.viewport[3] - w.y);
    SelItem pick = c->PickByFeedback(x, y, 7, 7, 0);
    const double heap0 = HeapMb(), rss0 = RssMb();
    for (int i = 0; i < 10; ++i) pick = c->PickByFeedback(x, y, 7, 7, 0);
    const double heap1 = HeapMb(), rss1 = RssMb();
    const double ms = MedianMs(g_rounds, [&] { pick = c->PickByFeedback(x, y, 7, 7, 0); });
    const bool overflow = v.form->commands->GetValue().EndsWith("que paso :(");
    double sum = 0;
    const double plain = MedianMs(g_rounds, [&] { sum += ProjectEveryPoint(c, *v.form); });
    std::printf("%-34s pick (kind %d%s) %8.2f ms | every point projected %8.2f ms (%.2fx) | ten picks: heap %.1f -> "
                "%.1f MB, resident %.1f -> %.1f MB%s\n",
                what, pick.kind, overflow ? ", overflow" : "", ms, plain, ms / plain, heap0, heap1, rss0, rss1,
                sum == 0.5 ? " " : "");
}

void FeedbackPicks(const Viewport& v, const char* what) {
    GLAppArea* c = v.canvas;
    c->MakeCurrent();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    FeedbackPick(c, *v.form, vp[2] / 2, vp[3] / 2);
    const double heap0 = HeapMb();
    const double ms = MedianMs(3, [&] { FeedbackPick(c, *v.form, vp[2] / 2, vp[3] / 2); });
    const double heap1 = HeapMb();
    std::printf("%-34s GL feedback pass (the former pick) %8.2f ms, keeping %.1f MB a click\n", what, ms,
                (heap1 - heap0) / 3);
}

// The window of the whole canvas.
void SelectEverything(GLAppArea* c) {
    c->MakeCurrent();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    c->m_band[0] = 0;
    c->m_band[1] = 0;
    c->m_band[2] = vp[2];
    c->m_band[3] = vp[3];
    c->SelectWindow();
}

// Every record's points projected and tested against the whole canvas: the
// plain loop a window selection is measured against. With a list, the
// records inside are also appended to it, as any loop that keeps its answer
// does (on a machine where new memory is dear, that is most of the cost).
size_t PlainWindowLoop(GLAppArea* c, const CadForm& f, std::vector<SelItem>* kept = nullptr) {
    c->MakeCurrent();
    const ViewMatrices vm = GLAppArea::ReadMatrices();
    const double w = vm.viewport[2], h = vm.viewport[3];
    auto inside = [&](const Point3& p) {
        const WindowPoint q = ProjectToWindow(vm.m, vm.viewport, p);
        return 0 < q.x && q.x < w - 1 && 0 < h - q.y && h - q.y < h - 1;
    };
    size_t n = 0;
    auto keep = [&](int kind, size_t index) {
        ++n;
        if (kept) kept->push_back(SelItem{kind, static_cast<int32_t>(index)});
    };
    for (size_t i = 0; i < f.lines.GetCount(); ++i)
        if (inside(f.lines[i].p0) && inside(f.lines[i].p1)) keep(kSelLine, i);
    for (size_t i = 0; i < f.triangles.GetCount(); ++i) {
        const CadTriangle& t = f.triangles[i];
        if (inside(t.vertex0) && inside(t.vertex1) && inside(t.vertex2)) keep(kSelTriangle, i);
    }
    for (size_t g = 0; g < f.groups.GetCount(); ++g) {
        const CadGroup& group = f.groups[g];
        bool all = true;
        for (size_t i = 0; i < group.lines.GetCount(); ++i) all = all && inside(group.lines[i].p0) && inside(group.lines[i].p1);
        for (size_t i = 0; i < group.triangles.GetCount(); ++i)
            for (int k = 0; k < 3; ++k) all = all && inside(group.triangles[i].Vertex(k));
        for (size_t i = 0; i < group.texts.GetCount(); ++i) {
            const CadText& t = group.texts[i];
            all = all && inside(t.topEdge.p0) && inside(t.topEdge.p1) && inside(t.bottomEdge.p0) &&
                  inside(t.bottomEdge.p1);
        }
        if (all) keep(kSelGroup, g);
    }
    return n;
}

void WindowSelection(const Viewport& v, const char* what, double* outMs = nullptr) {
    CadForm& f = *v.form;
    std::vector<double> ms;
    size_t selected = 0;
    // A repaint first: the heap the first one takes (Mesa's) is not the selection's.
    v.canvas->Refresh();
    v.canvas->Update();
    benchwx::Pump();
    const double heap0 = HeapMb();
    for (int r = 0; r < 3; ++r) {
        f.commands->ClearSelection();
        ms.push_back(bench::Millis([&] { SelectEverything(v.canvas); }));
        selected = f.selection.GetCount();
    }
    f.commands->ClearSelection();
    f.selection.Empty();
    const double heap1 = HeapMb();
    size_t counted = 0;
    const double plain = MedianMs(3, [&] { counted = PlainWindowLoop(v.canvas, f); });
    const double keeping = MedianMs(3, [&] {
        std::vector<SelItem> kept;
        PlainWindowLoop(v.canvas, f, &kept);
    });
    const double t = bench::Median(ms);
    if (outMs) *outMs = t;
    std::printf("%-34s window selection %7.1f ms (%zu selected) | plain loop %6.1f ms (%zu): %.2fx | plain loop "
                "keeping its answer %6.1f ms: %.2fx | heap after %+.1f MB\n",
                what, t, selected, plain, counted, t / plain, keeping, t / keeping, heap1 - heap0);
}

void Ready(const Viewport& v) {
    v.canvas->ZoomAll();
    v.canvas->MakeCurrent();
}

void TriangleGroups(const Viewport& v) {
    CadForm& f = *v.form;
    for (size_t count : {size_t{200000}, size_t{2000000}}) {
        EmptyDocument(f);
        CadGroup& g = f.groups.AGroup.AddNew();
        g.SetId(300);
        FillTriangles(g, count);
        g.SetBasePoint({-1, -1, 0});
        Ready(v);
        // Zoomed in enough that a 7 x 7 box holds a few dozen triangles, not
        // more than the feedback buffer would have taken.
        v.canvas->ZoomByFactor(4);
        v.canvas->MakeCurrent();
        const std::string what = "group of " + std::to_string(count) + " triangles";
        Picks(v, what.c_str(), {0.0005, 0.0005, 0});
        if (count == 200000) FeedbackPicks(v, what.c_str());
    }
}

void LooseLines(const Viewport& v) {
    CadForm& f = *v.form;
    EmptyDocument(f);
    const size_t count = 2000000, side = 1415;
    const double step = 2.0 / side;
    for (size_t i = 0; i < count; ++i) {
        CadLine& l = f.lines.AddNew();
        const double x = -1 + static_cast<double>(i % side) * step, y = -1 + static_cast<double>(i / side) * step;
        l.p0 = {x, y, 0};
        l.p1 = {x + step * 0.8, y + step * 0.5, 0};
    }
    Ready(v);
    Picks(v, "2,000,000 loose lines", {0.0005, 0.0005, 0});
    WindowSelection(v, "2,000,000 loose lines");
}

void LooseTriangles(const Viewport& v) {
    CadForm& f = *v.form;
    EmptyDocument(f);
    const size_t count = 2000000, side = 1415;
    const double step = 2.0 / side;
    for (size_t i = 0; i < count; ++i)
        f.triangles.Append(Triangle(-1 + static_cast<double>(i % side) * step,
                                    -1 + static_cast<double>(i / side) * step, step * 0.9));
    Ready(v);
    WindowSelection(v, "2,000,000 loose triangles");
}

void ManyGroups(const Viewport& v) {
    CadForm& f = *v.form;
    EmptyDocument(f);
    const size_t groups = 100000, side = 317;
    const double step = 2.0 / side;
    for (size_t i = 0; i < groups; ++i) {
        CadGroup& g = f.groups.AGroup.AddNew();
        g.SetId(static_cast<int>(300 + i));
        const double x = -1 + static_cast<double>(i % side) * step, y = -1 + static_cast<double>(i / side) * step;
        for (int k = 0; k < 20; ++k) g.AddTriangle(Triangle(x + k * step / 25, y, step / 30));
        g.SetBasePoint({x, y, 0});
    }
    Ready(v);
    WindowSelection(v, "100,000 groups of 20 triangles");
}

// 100,000 labels against 100,000 LINE records, each kind as one group on the
// same grid; both clicked on the same record.
void LabelsAgainstLines(const Viewport& v) {
    CadForm& f = *v.form;
    double pickMs[2] = {0, 0}, windowMs[2] = {0, 0}, docMb[2] = {0, 0}, keptMb[2] = {0, 0};
    for (int labels = 0; labels < 2; ++labels) {
        EmptyDocument(f);
        const double before = HeapMb();
        CadGroup& g = f.groups.AGroup.AddNew();
        g.SetId(300);
        FillGrid(g, 100000, labels != 0);
        docMb[labels] = HeapMb() - before;
        Ready(v);
        GLAppArea* c = v.canvas;
        const ViewMatrices vm = GLAppArea::ReadMatrices();
        const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, {50 * 10 + 0.6, 50 * 10 + 1, 0});
        const int x = static_cast<int>(w.x), y = static_cast<int>(vm.viewport[3] - w.y);
        SelItem pick = c->PickByFeedback(x, y, 7, 7, 0);
        const double heap0 = HeapMb();
        pickMs[labels] = MedianMs(g_rounds, [&] { pick = c->PickByFeedback(x, y, 7, 7, 0); });
        std::vector<double> ms;
        for (int r = 0; r < 3; ++r) {
            f.commands->ClearSelection();
            ms.push_back(bench::Millis([&] { SelectEverything(c); }));
        }
        windowMs[labels] = bench::Median(ms);
        f.commands->ClearSelection();
        keptMb[labels] = HeapMb() - heap0;
        std::printf("group of 100,000 %-17s pick (kind %d) %8.3f ms | window selection %8.3f ms | document %.1f MB, "
                    "kept after the picks and selections %+.2f MB\n",
                    labels ? "labels" : "LINE records", pick.kind, pickMs[labels], windowMs[labels], docMb[labels],
                    keptMb[labels]);
    }
    std::printf("labels / LINE records: pick %.2fx, window selection %.2fx (target 3x); kept %.2f%% of the labels' "
                "document (target 10%%)\n",
                pickMs[1] / pickMs[0], windowMs[1] / windowMs[0], 100 * keptMb[1] / docMb[1]);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) g_rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) g_only = argv[++i];
    if (!benchwx::Start(argc, argv)) return 2;
    BenchHost host;
    SetModelHost(&host);
    CadForm* form = benchwx::ShowMainWindow();
    GLAppArea* canvas = benchwx::ReadyViewport(*form);
    if (!canvas) {
        std::fprintf(stderr, "the viewport did not come up at 800 x 600\n");
        return 1;
    }
    wxSizeEvent size(wxSize(800, 600));
    canvas->OnSize(size);
    const Viewport v{form, canvas};
    if (Runs("triangles")) TriangleGroups(v);
    if (Runs("lines")) LooseLines(v);
    if (Runs("loose-triangles")) LooseTriangles(v);
    if (Runs("groups")) ManyGroups(v);
    if (Runs("labels")) LabelsAgainstLines(v);
    EmptyDocument(*form);
    form->Destroy();
    benchwx::Finish();
    SetModelHost(nullptr);
    return 0;
}
