// Undo snapshots of a 1M-triangle document: the time one snapshot takes and
// the memory of document plus ring after ten commands that each change one
// small group, with chunks shared by the snapshots, beside the same work done
// with record-by-record copies (how snapshots were taken before), in one run.
// Then a new origin ("oriset" "@1,0,0") after ten commands on a 200k-triangle
// document: document plus ring when the document and the snapshots move
// together, beside each snapshot moved on its own (how the ring moved before).
// Last, what the end of a command adds to tell whether it changed anything:
// the comparison of the 1M document with its snapshot, beside one pass over
// the whole document (its fingerprint).
#include <malloc.h>

#include <array>
#include <cstdio>
#include <vector>

#include "../tests/model/doc_dump.h"
#include "bench_timing.h"
#include "model/document_shift.h"
#include "model/fingerprint.h"
#include "model/group.h"
#include "model/same_document.h"

namespace {

using Document = docdump::Geometry;

// What the engine's undo slot holds and what a snapshot assigns.
using Ring = std::array<Document, 10>;

void Snapshot(Ring& ring, int& index, const Document& doc) {
    ring[static_cast<size_t>(index)] = doc;
    index = (index + 1) % 10;
}

CadTriangle Triangle(double x, double y) {
    CadTriangle t;
    t.vertex0 = {x, y, 0};
    t.vertex1 = {x + 1, y, 0};
    t.vertex2 = {x, y + 1, 0};
    t.normal0 = t.normal1 = t.normal2 = {0, 0, 1};
    return t;
}

// Of the 1M-triangle document, 500k loose triangles, 20k loose lines, 500
// groups of 1000 triangles (an imported level), and 100 small groups of 12
// triangles and 4 lines (what a user then draws and edits); the 200k document
// is the same at a fifth (100 large groups), with the same 100 small ones.
constexpr int kSmallGroups = 100;

void Build(Document& doc, int fifths) {
    const int largeGroups = 100 * fifths;
    for (int i = 0; i < 100000 * fifths; ++i) doc.triangles.Append(Triangle(i % 1000, i / 1000));
    for (int i = 0; i < 4000 * fifths; ++i) {
        CadLine& l = doc.lines.AddNew();
        l.SetP0(i, 0, 0);
        l.SetP1(i, 1, 0);
    }
    for (int g = 0; g < largeGroups + kSmallGroups; ++g) {
        CadGroup& group = doc.groups.AGroup.AddNew();
        group.SetId(300 + g);
        const int n = g < largeGroups ? 1000 : 12;
        for (int i = 0; i < n; ++i) group.AddTriangle(Triangle(g, i));
        for (int i = 0; g >= largeGroups && i < 4; ++i) {
            CadLine l;
            l.SetP1(g, i, 1);
            group.AddLine(l);
        }
        group.UpdateBasePoint();
    }
}

// What EndCommand does to every entity after a command: state 1, written only
// where it differs.
template <class Array>
void NormalStates(Array& array) {
    const Array& read = array;
    for (size_t i = 0; i < read.GetCount(); ++i)
        if (read[i].state != 1) array[i].state = 1;
}

void EndCommand(Document& doc) {
    NormalStates(doc.lines);
    NormalStates(doc.triangles);
    NormalStates(doc.texts);
    NormalStates(doc.groups.AGroup);
}

// Heap blocks in use, mapped ones (an array's large chunk table) included.
size_t HeapInUse() {
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Ten commands, each after its snapshot: move one small group, then the
// engine's end.
void TenCommands(Document& doc, Ring& ring, int largeGroups, std::vector<double>& times) {
    int index = 0;
    for (int k = 0; k < 10; ++k) {
        times.push_back(bench::Millis([&] { Snapshot(ring, index, doc); }));
        doc.groups[static_cast<size_t>(largeGroups + 7 * k)].Translate({1, 2, 0});
        EndCommand(doc);
    }
}

struct Figures {
    double snapshotMs;      // median of the ten snapshots
    double stepMs;          // the step after the ten commands
    size_t documentBytes;   // heap the document holds
    size_t afterTenBytes;   // document plus ring after ten small commands
    size_t afterStepBytes;  // the same after that step
};

// The document at fifths of 1M triangles, ten small commands with their
// snapshots, then one step on document and ring, timed; the heap is measured
// after each.
template <class Step>
Figures RunRing(int fifths, Step step) {
    const size_t before = HeapInUse();
    Figures f{};
    {
        Document doc;
        Build(doc, fifths);
        f.documentBytes = HeapInUse() - before;
        Ring ring;
        std::vector<double> times;
        TenCommands(doc, ring, 100 * fifths, times);
        f.afterTenBytes = HeapInUse() - before;
        f.snapshotMs = bench::Median(times);
        f.stepMs = bench::Millis([&] { step(doc, ring); });
        f.afterStepBytes = HeapInUse() - before;
    }
    return f;
}

// The 1M document; the step restores the last slot (an undo).
Figures Measure(bool deepCopies) {
    owning_array_detail::g_deepCopies = deepCopies;
    const Figures f = RunRing(5, [](Document& doc, Ring& ring) { doc = ring[9]; });
    owning_array_detail::g_deepCopies = false;
    return f;
}

// The 200k document; the step is "oriset" "@1,0,0": the document moves by
// (-1, 0, 0) and the ring with it, together or each snapshot on its own.
Figures MeasureNewOrigin(bool together) {
    return RunRing(1, [together](Document& doc, Ring& ring) {
        const Point3 by{-1, 0, 0};
        if (together) {
            std::vector<DocumentCopy> copies;
            for (Document& slot : ring) copies.push_back({&slot.lines, &slot.triangles, &slot.texts, &slot.groups});
            // As the command does: the rounding of every record is checked first.
            if (CheckShift(doc.lines, doc.triangles, doc.texts, doc.groups, copies, by, Point3{}) !=
                ShiftVerdict::kKept) {
                std::printf("  the move was refused: nothing measured\n");
                return;
            }
            TranslateDocumentAndCopies(doc.lines, doc.triangles, doc.texts, doc.groups, copies, by);
            return;
        }
        TranslateDocument(doc.lines, doc.triangles, doc.texts, doc.groups, by);
        for (Document& slot : ring) TranslateDocumentCopy(slot.lines, slot.triangles, slot.texts, slot.groups, by);
    });
}

void PrintNewOrigin() {
    const Figures together = MeasureNewOrigin(true);
    const Figures alone = MeasureNewOrigin(false);
    const double mb = 1024.0 * 1024.0;
    const double doc = static_cast<double>(together.documentBytes);
    std::printf("new origin (oriset @1,0,0) after ten commands; document: 200000 triangles, 4000 lines, 200 groups; "
                "heap %.1f MB\n", doc / mb);
    std::printf("  before the move: document + ring %.1f MB = %.3fx the document\n", together.afterTenBytes / mb,
                together.afterTenBytes / doc);
    std::printf("  moved together:  document + ring %.1f MB = %.3fx the document (target <= 1.1x), %.1f ms\n",
                together.afterStepBytes / mb, together.afterStepBytes / doc, together.stepMs);
    std::printf("  each snapshot on its own: %.1f MB = %.3fx the document, %.1f ms\n", alone.afterStepBytes / mb,
                static_cast<double>(alone.afterStepBytes) / alone.documentBytes, alone.stepMs);
}

bool SameDocument(const Document& doc, const Document& slot) {
    return SameRecords(doc.lines, slot.lines) && SameRecords(doc.triangles, slot.triangles) &&
           SameRecords(doc.texts, slot.texts) && SameRecords(doc.groups, slot.groups);
}

// Median of five comparisons of the document with a snapshot taken before a
// command that did what touch() does.
template <class Touch>
double CompareAfter(Touch touch, bool& same) {
    Document doc;
    Build(doc, 5);
    const Document slot = doc;
    touch(doc);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) times.push_back(bench::Millis([&] { same = SameDocument(doc, slot); }));
    return bench::Median(times);
}

void PrintCommandEnd() {
    bool same = false;
    std::printf("end of a command on the 1M document, telling whether it changed anything (median of 5):\n");
    const double untouched = CompareAfter([](Document&) {}, same);
    std::printf("  nothing touched: %.3f ms (%s)\n", untouched, same ? "same" : "changed");
    const double selected = CompareAfter(
        [](Document& doc) {
            // A window pick and a cancel: every 50th loose triangle selected,
            // then back; every chunk of the loose triangles is written.
            for (size_t i = 0; i < 10000; ++i) doc.triangles[i * 50].state = 2;
            EndCommand(doc);
        },
        same);
    std::printf("  10,000 of the 500,000 loose triangles selected and given back (all their chunks written): %.3f ms (%s)\n", selected,
                same ? "same" : "changed");
    const double moved =
        CompareAfter([](Document& doc) { doc.groups[550].Translate({1, 2, 0}); }, same);
    std::printf("  one small group moved: %.3f ms (%s)\n", moved, same ? "same" : "changed");
    Document doc;
    Build(doc, 5);
    uint64_t value = 0;
    const double pass = bench::Millis([&] {
        Fingerprint f;
        f.Add(doc.lines);
        f.Add(doc.triangles);
        f.Add(doc.texts);
        f.Add(doc.groups);
        value = f.Value();
    });
    std::printf("  baseline, one pass over the whole document (fingerprint %016llx): %.1f ms\n",
                static_cast<unsigned long long>(value), pass);
}

}  // namespace

int main() {
    const Figures shared = Measure(false);
    const Figures deep = Measure(true);
    const double mb = 1024.0 * 1024.0;
    std::printf("document: 1000000 triangles, 20000 lines, 600 groups; heap %.1f MB\n", shared.documentBytes / mb);
    std::printf("snapshot (median of 10): shared chunks %.3f ms, record copies %.1f ms (target <= 10 ms)\n",
                shared.snapshotMs, deep.snapshotMs);
    std::printf("undo (restore one slot): shared chunks %.3f ms, record copies %.1f ms\n", shared.stepMs,
                deep.stepMs);
    std::printf("document + ring after ten commands each moving one small group:\n");
    std::printf("  shared chunks %.1f MB = %.3fx the document (target <= 1.3x)\n", shared.afterTenBytes / mb,
                static_cast<double>(shared.afterTenBytes) / shared.documentBytes);
    std::printf("  record copies %.1f MB = %.3fx the document\n", deep.afterTenBytes / mb,
                static_cast<double>(deep.afterTenBytes) / deep.documentBytes);
    PrintNewOrigin();
    PrintCommandEnd();
    return 0;
}
