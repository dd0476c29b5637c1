// Open of models beyond 1 GiB, binary and text: Open's time against a plain
// read of the same file into fresh memory, and Open's peak memory against the
// memory of the document it builds. Each step runs in a child process of its
// own, so its peak is its own: one builds the document, notes its memory and
// saves it; then Open and the plain read alternate, each round in new
// processes. The files are removed at the end.
// Usage: bench_large_model [--rounds N] [--only binary|text] [folder]
//        (default: 2 rounds, both encodings, a new folder under /tmp)
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../tests/formats/native_doc.h"
#include "bench_process.h"
#include "bench_timing.h"
#include "formats/native_format.h"
#include "scanned_surface.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Bytes the heap holds now (small blocks and mapped large ones).
double HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// What a child process reports: its wall clock, its peak resident memory and
// a figure of its own through a pipe.
struct Run {
    double wall = 0;
    double peak = 0;  // bytes
    double figure = 0;
};

Run InChild(const std::function<double()>& f) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const double figure = f();
        if (write(fds[1], &figure, sizeof figure) != sizeof figure) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Run run;
    if (read(fds[0], &run.figure, sizeof run.figure) != sizeof run.figure) run.figure = -1;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || run.figure < 0) {
        std::fprintf(stderr, "child failed\n");
        std::exit(1);
    }
    return run;
}

void Encoding(const std::string& folder, bool binary, int rounds) {
    const char* name = binary ? "binary" : "text";
    const std::string path = folder + (binary ? "/large-binary.kvr" : "/large-text.kvr");
    // 272 bytes a triangle record; about 310 a text row of these numbers.
    const size_t triangles = binary ? 4800000 : 4200000;
    const Run made = InChild([&] {
        const double before = HeapBytes();
        TestDoc doc;
        bench::AddScannedSurface(doc, triangles, false);
        const double memory = HeapBytes() - before;
        const NativeWriteResult r =
            binary ? SaveNativeBinaryFile(path, doc.View()) : SaveNativeTextFile(path, doc.View());
        if (!r.ok) std::exit(1);
        return memory;
    });
    const size_t size = bench::FileSize(path);
    std::vector<double> opens, reads, peaks, documents;
    for (int r = 0; r < rounds; ++r) {
        const Run open = InChild([&] {
            const double before = HeapBytes();
            TestDoc* doc = new TestDoc;  // left to the process's end
            const NativeReadResult result = ReadNativeFile(path, folder, doc->target);
            size_t n = doc->triangles.GetCount();
            for (size_t g = 0; g < doc->groups.GetCount(); ++g) n += doc->groups[g].triangles.GetCount();
            if (result.status != NativeReadStatus::kRead || result.damaged || n != triangles) std::exit(1);
            return HeapBytes() - before;
        });
        const Run plain = InChild([&] {
            bench::PlainReadFresh(path);
            return 0.0;
        });
        opens.push_back(open.wall);
        reads.push_back(plain.wall);
        peaks.push_back(open.peak);
        documents.push_back(open.figure);
    }
    const double open = bench::Median(opens), read = bench::Median(reads);
    const double peak = bench::Median(peaks), document = bench::Median(documents);
    std::printf("%-6s %9.0f MB file, %zu triangles | Open %6.2f s, plain read %6.2f s: ratio %5.2fx | "
                "Open's peak %6.0f MB, document %6.0f MB (as built before saving %6.0f MB): ratio %4.2fx\n",
                name, size / kMiB, triangles, open, read, open / read, peak / kMiB, document / kMiB,
                made.figure / kMiB, peak / document);
    std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 2;
    bool binary = true, text = true;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc) {
            const std::string which = argv[++i];
            binary = which == "binary";
            text = which == "text";
        } else folder = a;
    }
    bool made = false;
    if (folder.empty()) {
        char tmpl[] = "/tmp/kv-large-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 1;
        folder = tmpl;
        made = true;
    }
    if (binary) Encoding(folder, true, rounds);
    if (text) Encoding(folder, false, rounds);
    if (made) rmdir(folder.c_str());
    return 0;
}
