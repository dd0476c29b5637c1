// Drawings of many short texts: File > Insert > DXF of N six-character TEXT
// labels ("T00042", one per record) beside the same reader on N LINE records,
// and File > Open of the model those labels make, saved in both native
// encodings, beside the same LINE baseline. Every read runs in a child process
// of its own (whole-process time and peak memory) from a parent that holds
// nothing but the file names.
// Then, in this process, what a document of N such labels costs once it is
// open: an undo snapshot beside a record-by-record copy, the memory of the
// document and ten snapshots, reading every stroke (as a redraw or a pick
// does) beside the same strokes kept as points, and "oriset" of the document
// and its snapshots together.
// Usage: bench_text_import [--rounds N] [--counts N,N...] [--program-path DIR] [folder]
//        (default: 3 rounds, 100000 and 1000000 labels, the source tree's
//        fonts, a new folder under /tmp)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../tests/formats/native_doc.h"
#include "../tests/model/doc_dump.h"
#include "bench_process.h"
#include "bench_timing.h"
#include "grid_dxf.h"
#include "formats/dxf/dxf_file.h"
#include "model/document_shift.h"
#include "model/host.h"

namespace {

class BenchHost : public ModelHost {
public:
    std::string programPath;
    std::string ProgramPath() override { return programPath; }
    void ShowMessage(const std::string& message, const std::string&, int) override {
        std::fprintf(stderr, "message: %s\n", message.c_str());
    }
};

// As File > Insert > DXF: one new group at the origin.
CadGroup& ImportDxf(TestDoc& doc, const std::string& path) {
    CadGroup& group = doc.groups.AGroup.AddNew();
    group.SetId(300);
    group.SetBasePoint(Point3{0, 0, 0});
    DxfFile dxf;
    dxf.SetFileName(path);
    dxf.Import(group.triangles, group.lines, group.texts);
    return group;
}

size_t Records(const TestDoc& doc) {
    size_t n = doc.lines.GetCount() + doc.texts.GetCount();
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) n += doc.groups[g].lines.GetCount() + doc.groups[g].texts.GetCount();
    return n;
}

bench::Cost Run(int rounds, size_t count, const std::function<size_t()>& read) {
    bench::Series series;
    double peak = 0;
    for (int r = 0; r < rounds; ++r) {
        const bench::Cost c = bench::WholeProcess([&] {
            if (read() != count) {
                std::fprintf(stderr, "wrong count read\n");
                std::exit(1);
            }
        });
        series.Add(c);
        peak = std::max(peak, c.peakMb);
    }
    bench::Cost median = series.Median();
    median.peakMb = peak;
    return median;
}

void Print(const char* what, size_t count, const bench::Cost& c, const bench::Cost& base) {
    std::printf("%-28s %8.3f s wall %8.3f s cpu %8.1f MB peak (%5.0f B/label) | LINE records %7.3f s wall "
                "%7.3f s cpu %7.1f MB | ratio %5.2fx wall %5.2fx cpu | target <= 6x, <= %.0f MB\n",
                what, c.wall, c.cpu, c.peakMb, c.peakMb * 1048576.0 / static_cast<double>(count), base.wall,
                base.cpu, base.peakMb, c.wall / base.wall, c.cpu / base.cpu, 400.0 * static_cast<double>(count) / 1e5);
}

// Heap blocks in use, mapped ones included.
double HeapMb() {
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
}

// Every stroke's two ends, as a redraw reads them; the sum keeps the reads.
double ReadEveryStroke(const CadTextArray& texts) {
    double sum = 0;
    for (size_t i = 0; i < texts.GetCount(); ++i)
        texts[i].strokes.ForEach([&sum](const Point3& a, const Point3& b) { sum += a.x + b.y; });
    return sum;
}

void PrintOpenDocument(size_t count) {
    using Document = docdump::Geometry;
    using Ring = std::array<Document, 10>;
    const double before = HeapMb();
    Document doc;
    for (size_t i = 0; i < count; ++i) {
        CadText& t = doc.texts.AddNew();
        t.SetAttributes({static_cast<double>(i % 1000) * 10, static_cast<double>(i / 1000) * 10, 0}, 1, 0, 2, 0, 2,
                        {1, 1, 1});
        t.SetFontName("stdtext");
        char label[16];
        std::snprintf(label, sizeof label, "T%05zu", i % 100000);
        t.Layout(Utf8ToText(label));
    }
    const double docMb = HeapMb() - before;
    // Ten commands, each after its snapshot, each laying one text out anew.
    const auto tenCommands = [&](Ring& ring) {
        std::vector<double> times;
        for (size_t k = 0; k < 10; ++k) {
            times.push_back(bench::Millis([&] { ring[k] = doc; }));
            doc.texts[k * 97].Layout(u"edited");
        }
        return bench::Median(times);
    };
    double sharedMs = 0, copyMs = 0, ringMb = 0;
    {
        Ring ring;
        sharedMs = tenCommands(ring);
        ringMb = HeapMb() - before;
    }
    {
        owning_array_detail::g_deepCopies = true;
        Ring ring;
        copyMs = tenCommands(ring);
        owning_array_detail::g_deepCopies = false;
    }
    std::printf("%zu labels open: document %.1f MB (%.0f B/label)\n", count, docMb,
                docMb * 1048576.0 / static_cast<double>(count));
    std::printf("  undo snapshot (median of 10): shared %.3f ms | record-by-record copy %.1f ms (%.4f of it)\n",
                sharedMs, copyMs, sharedMs / copyMs);
    std::printf("  document + ten snapshots after ten one-text edits: %.1f MB = %.3fx the document\n", ringMb,
                ringMb / docMb);
    std::vector<double> placed, points;
    double sum = 0;
    for (int r = 0; r < 5; ++r) placed.push_back(bench::Millis([&] { sum += ReadEveryStroke(doc.texts); }));
    {
        CadTextArray asPoints = doc.texts;
        for (size_t i = 0; i < asPoints.GetCount(); ++i) asPoints[i].strokes.ChangePoints([](Point3&) {});
        for (int r = 0; r < 5; ++r) points.push_back(bench::Millis([&] { sum += ReadEveryStroke(asPoints); }));
    }
    Ring ring;
    for (Document& slot : ring) slot = doc;
    std::vector<DocumentCopy> copies;
    for (Document& slot : ring) copies.push_back({&slot.lines, &slot.triangles, &slot.texts, &slot.groups});
    const double orisetMs = bench::Millis([&] {
        if (!TranslateDocumentAndCopies(doc.lines, doc.triangles, doc.texts, doc.groups, copies, {-1, 0, 0}))
            std::exit(1);
    });
    const double orisetMb = HeapMb() - before;
    std::printf("  reading every stroke (median of 5): as placed %.1f ms | kept as points %.1f ms (%.2fx)%s\n",
                bench::Median(placed), bench::Median(points), bench::Median(placed) / bench::Median(points),
                sum == 0 ? " " : "");
    std::printf("  oriset @1,0,0 of the document and ten snapshots: %.1f ms; then %.1f MB = %.3fx the document\n",
                orisetMs, orisetMb, orisetMb / docMb);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::vector<size_t> counts = {100000, 1000000};
    BenchHost host;
    host.programPath = KV_DATA_DIR;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--counts") && i + 1 < argc) {
            counts.clear();
            for (const char* p = argv[++i]; *p != 0;) {
                char* end = nullptr;
                counts.push_back(std::strtoull(p, &end, 10));
                p = *end == ',' ? end + 1 : end;
                if (end == p && *p != 0) return 2;
            }
        } else if (!std::strcmp(argv[i], "--program-path") && i + 1 < argc) {
            host.programPath = argv[++i];
        } else {
            folder = argv[i];
        }
    }
    const bool ownFolder = folder.empty();
    if (ownFolder) {
        char tmpl[] = "/tmp/kv-text-import-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 1;
        folder = tmpl;
    }
    SetModelHost(&host);
    for (const size_t count : counts) {
        const std::string n = std::to_string(count);
        const std::string texts = folder + "/texts-" + n + ".dxf", lines = folder + "/lines-" + n + ".dxf";
        const std::string binary = folder + "/texts-" + n + "-binary.kvr", text = folder + "/texts-" + n + "-text.kvr";
        benchdxf::WriteGrid(texts, count, true);
        benchdxf::WriteGrid(lines, count, false);
        // The native files are saved by a child, so the parent stays small.
        bench::WholeProcess([&] {
            TestDoc doc;
            ImportDxf(doc, texts);
            if (!SaveNativeBinaryFile(binary, doc.View()).ok || !SaveNativeTextFile(text, doc.View()).ok) std::exit(1);
        });
        const int r = count > 200000 ? 1 : rounds;
        const bench::Cost base = Run(r, count, [&] {
            TestDoc doc;
            ImportDxf(doc, lines);
            return Records(doc);
        });
        const bench::Cost dxf = Run(r, count, [&] {
            TestDoc doc;
            ImportDxf(doc, texts);
            return Records(doc);
        });
        const auto open = [&](const std::string& path) {
            return Run(r, count, [&] {
                TestDoc doc;
                ReadNativeFile(path, folder, doc.target);
                return Records(doc);
            });
        };
        const bench::Cost openBinary = open(binary), openText = open(text);
        std::printf("%zu labels (%.1f MB DXF; LINE file %.1f MB), %d rounds, medians; peak of the rounds\n", count,
                    static_cast<double>(bench::FileSize(texts)) / 1048576.0,
                    static_cast<double>(bench::FileSize(lines)) / 1048576.0, r);
        Print("DXF import, whole process", count, dxf, base);
        Print("binary open, whole process", count, openBinary, base);
        Print("text open, whole process", count, openText, base);
        std::fflush(stdout);
        for (const std::string& path : {texts, lines, binary, text}) unlink(path.c_str());
    }
    if (!counts.empty()) PrintOpenDocument(counts.front());
    SetModelHost(nullptr);
    if (ownFolder) rmdir(folder.c_str());
    return 0;
}
