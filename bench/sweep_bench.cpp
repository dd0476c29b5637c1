// Times the extrude and revolve commands, run through the engine as a user
// runs them, on 100k selected lines and on a group of 100k lines, beside the
// model calls alone that build the same triangles, and the model calls beside
// a flat loop that appends the same triangles, already made, to the program's
// own chunked array, with memory already touched for both; and the deletion of
// the selection beside the one-at-a-time form it replaced, measured in the
// same run. Run under Xvfb (see docs/benchmarks.md).
#include <malloc.h>
#include <wx/app.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "bench_timing.h"
#include "bench_wx.h"
#include "engine/cmds.h"
#include "mainwin/cad_form.h"

namespace {

constexpr size_t kLines = 100000;

// A closed wavy outline cut into its lines, shuffled and half of them
// reversed, away from the Y axis so that revolving it makes a surface.
void AddOutline(CadLineArray& lines) {
    auto corner = [](size_t k) {
        const double t = 2 * 3.141592653589793 * static_cast<double>(k % kLines) / kLines;
        const double r = 2 + 0.5 * std::sin(9 * t);
        return Point3{5 + r * std::cos(t), r * std::sin(t), 0};
    };
    std::mt19937 rng(5);
    const size_t first = lines.GetCount();
    for (size_t k = 0; k < kLines; ++k) {
        CadLine& l = lines.AddNew();
        l.p0 = corner(k);
        l.p1 = corner(k + 1);
        l.color0 = {1, 0, 0};
        l.color1 = {0, 0, 1};
        if (rng() % 2) l.SwapEnds();
    }
    for (size_t i = kLines; i > 2; --i) std::swap(lines[first + i - 1], lines[first + 1 + rng() % (i - 1)]);
}

using bench::Seconds;

// A document of loose selected lines, or of one selected group holding them.
void Prepare(CadForm& form, bool inGroup) {
    form.commands->ClearSelection();
    form.lines.Empty();
    form.groups.AGroup.Empty();
    form.triangles.Empty();
    if (inGroup) {
        CadGroup& g = form.groups.AGroup.AddNew();
        g.SetId(300);
        AddOutline(g.lines);
        form.selection.Add(new SelItem{kSelGroup, 0});
    } else {
        AddOutline(form.lines);
        for (size_t i = 0; i < kLines; ++i) form.selection.Add(new SelItem{kSelLine, static_cast<int32_t>(i)});
    }
}

// The model calls the commands make: a group's lines together, loose lines
// one at a time with the turns worked out once (the group's lines are
// consumed, so it takes a copy).
void ModelCalls(const CadGroup& outline, bool revolve, bool inGroup, CadGroup& built) {
    CadGroup source = outline;
    if (inGroup && revolve) built.RevolveLines(source, {0, 0, 0}, 8, 360, 1);
    else if (inGroup) built.ExtrudeLines(source, 1, kPlaneXY);
    const CadLineArray& lines = source.lines;
    RevolveTurns turns(8, 360);
    for (size_t i = 0; !inGroup && i < lines.GetCount(); ++i) {
        int counter = static_cast<int>(i);
        if (revolve) built.RevolveLine(lines[i], {0, 0, 0}, turns, counter, 1);
        else built.ExtrudeLine(lines[i], 1, static_cast<int>(i % 2), kPlaneXY);
    }
}

double ModelOnly(bool revolve, bool inGroup) {
    CadGroup outline;
    AddOutline(outline.lines);
    CadGroup built;
    return Seconds([&] { ModelCalls(outline, revolve, inGroup, built); });
}

// The model calls beside the flat loop, alternated over rounds after an
// untimed one, so both write memory the heap already holds; medians in ms.
void BesideFlatLoop(bool revolve, bool inGroup) {
    CadGroup outline;
    AddOutline(outline.lines);
    std::vector<CadTriangle> made;
    {
        CadGroup built;
        ModelCalls(outline, revolve, inGroup, built);
        const CadTriangleArray& t = built.triangles;
        made.reserve(t.GetCount());
        for (size_t i = 0; i < t.GetCount(); ++i) made.push_back(t[i]);
    }
    std::vector<double> model, flat;
    for (int round = 0; round < 8; ++round) {
        double ms;
        {
            CadGroup built;
            ms = bench::Millis([&] { ModelCalls(outline, revolve, inGroup, built); });
        }
        if (round > 0) model.push_back(ms);
        {
            CadTriangleArray out;
            ms = bench::Millis([&] {
                for (const CadTriangle& t : made) out.Append(t);
            });
        }
        if (round > 0) flat.push_back(ms);
    }
    const double m = bench::Median(model), f = bench::Median(flat);
    std::printf("%-7s %zu %-13s model calls %.1f ms   flat loop %.1f ms   %.2fx (target <= 1.3x; %zu triangles)\n",
                revolve ? "revolve" : "extrude", kLines, inGroup ? "grouped lines" : "loose lines", m, f, m / f,
                made.size());
}

// The deletion the commands end with: n selected lines, every other line of
// a document of 2n, beside the form it replaced, which removed the named
// records one at a time from the highest index down (each removal moves the
// records behind it, so it runs on fewer lines).
void MeasureDeletion(CadForm& form, size_t n, bool oneAtATime) {
    form.commands->ClearSelection();
    form.lines.Empty();
    for (size_t i = 0; i < 2 * n; ++i) {
        form.lines.AddNew().p0 = {static_cast<double>(i), 0, 0};
        if (i % 2 == 0) form.selection.Add(new SelItem{kSelLine, static_cast<int32_t>(i)});
    }
    const double seconds = Seconds([&] {
        if (!oneAtATime) return form.commands->DeleteSelection();
        for (size_t k = form.selection.GetCount(); k-- > 0;)
            form.lines.RemoveAt(static_cast<size_t>(form.selection[k].index));
        form.selection.Empty();
    });
    std::printf("delete  %zu of %zu lines: %s %.3f s\n", n, 2 * n, oneAtATime ? "one at a time" : "one pass     ",
                seconds);
}

bool Measure(CadForm& form, bool revolve, bool inGroup) {
    Prepare(form, inGroup);
    cmds& engine = *form.commands;
    const double command = Seconds([&] {
        if (revolve) {
            engine.RunWord("revolve");
            engine.RunWord("");
            engine.RunWord("y");
            engine.RunWord("");
        } else {
            engine.RunWord("extrude");
            engine.RunWord("");
        }
    });
    const size_t made = form.groups.GetCount() == 1 ? form.groups[0].triangles.GetCount() : 0;
    const double model = ModelOnly(revolve, inGroup);
    std::printf("%-7s %zu %-13s command %.3f s   model calls alone %.3f s   (%zu triangles)\n",
                revolve ? "revolve" : "extrude", kLines, inGroup ? "grouped lines" : "loose lines", command,
                model, made);
    return made > 0 && form.lines.IsEmpty() && engine.m_commandActive == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!benchwx::Start(argc, argv)) return 2;
    auto* form = new CadForm(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
    bool ok = true;
    for (bool inGroup : {false, true})
        for (bool revolve : {false, true}) ok = Measure(*form, revolve, inGroup) && ok;
    // From here on freed memory stays with the heap, so the model calls and
    // the flat loop both write memory already touched.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    for (bool inGroup : {false, true})
        for (bool revolve : {false, true}) BesideFlatLoop(revolve, inGroup);
    MeasureDeletion(*form, kLines, false);
    MeasureDeletion(*form, 20000, false);
    MeasureDeletion(*form, 20000, true);
    form->Destroy();
    benchwx::Finish();
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
