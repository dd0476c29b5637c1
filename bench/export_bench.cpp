// Export > OBJ and Export > DXF of 2,000,000 triangles in one group, each
// beside a plain write of the very bytes it writes (1 MB writes, fsync, close
// and a rename over the target, as the export's own save ends), alternated in
// every round. Every export replaces the file of the round before, as when a
// user exports again.
// The times are taken in the benchmark's own process, as the program runs an
// export; the memory in a child process of its own, which reports how far its
// resident memory rose above where it started, the document already built,
// against the document's own heap.
// Two models: a mesh whose corners share positions, normals and texture
// coordinates as a smooth surface does, and a soup whose every value differs
// (the most distinct values an OBJ file can have).
// Usage: bench_export [--rounds N] [--triangles N] [--model mesh|soup] [--format obj|dxf] [folder]
//        (default: 5 rounds, 2,000,000 triangles, both models and formats, a new folder under /tmp)
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "formats/dxf/dxf_file.h"
#include "formats/obj/obj_file.h"
#include "formats/safe_file.h"
#include "model/host.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

struct Host : ModelHost {
    std::string ProgramPath() override { return KV_DATA_DIR; }
    void ShowMessage(const std::string& message, const std::string&, int) override {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
};

struct Document {
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    CadGroupArray groups;
    Point3 offset{100, -50, 0.5};
};

// A smooth surface of quads split in two: every inner position, normal and
// texture coordinate is shared by the six triangles around it.
void AddMesh(CadGroup& group, size_t triangles) {
    const size_t side = static_cast<size_t>(std::sqrt(static_cast<double>(triangles / 2)));
    const auto height = [](double x, double y) { return std::sin(x * 0.05) * std::cos(y * 0.07) * 3; };
    const auto corner = [&](size_t i, size_t j, CadTriangle& t, int k) {
        const double x = static_cast<double>(i) * 0.25, y = static_cast<double>(j) * 0.25, z = height(x, y);
        const double dx = (height(x + 0.01, y) - z) / 0.01, dy = (height(x, y + 0.01) - z) / 0.01;
        const double length = std::sqrt(dx * dx + dy * dy + 1);
        t.Vertex(k) = {x, y, z};
        t.Normal(k) = {-dx / length, -dy / length, 1 / length};
        t.UvAt(k) = {static_cast<double>(i) / side, static_cast<double>(j) / side};
    };
    size_t made = 0;
    for (size_t j = 0; j < side && made < triangles; ++j) {
        for (size_t i = 0; i < side && made < triangles; ++i) {
            CadTriangle a, b;
            corner(i, j, a, 0), corner(i + 1, j, a, 1), corner(i + 1, j + 1, a, 2);
            corner(i, j, b, 0), corner(i + 1, j + 1, b, 1), corner(i, j + 1, b, 2);
            a.SetColor0(0.2, 0.5, 0.9), b.SetColor0(0.9, 0.5, 0.2);
            group.AddTriangle(a);
            group.AddTriangle(b);
            made += 2;
        }
    }
}

// Every coordinate, normal and texture coordinate a different double.
void AddSoup(CadGroup& group, size_t triangles) {
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (size_t i = 0; i < triangles; ++i) {
        CadTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.Vertex(c) = {static_cast<double>(i % 1000) + next() * 10, static_cast<double>(i / 1000) + next() * 10,
                           next() * 50 - 25};
            t.Normal(c) = {next() - 0.5, next() - 0.5, 0.7};
            t.UvAt(c) = {next(), next()};
            t.Color(c) = {next(), 0.5, 1};
        }
        group.AddTriangle(t);
    }
}

double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// A run in a child process: its wall clock and the rise of its resident
// memory above what it held when it began.
struct Run {
    double seconds = 0;
    double riseBytes = 0;
};

Run InChild(const std::function<bool()>& work) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak at the present size
        const long before = StatusKb("VmRSS:");
        Run run;
        bool ok = false;
        run.seconds = bench::Seconds([&] { ok = work(); });
        run.riseBytes = static_cast<double>(StatusKb("VmHWM:") - before) * 1024.0;
        if (!ok || write(fds[1], &run, sizeof run) != sizeof run) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Run run;
    const bool got = read(fds[0], &run, sizeof run) == sizeof run;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child failed\n");
        std::exit(1);
    }
    return run;
}

// The plain write: the same bytes to a new file in 1 MB writes, fsync, close,
// rename over the target.
bool PlainWrite(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".new";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, size_t{1} << 20));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return fd >= 0 && done == bytes.size() && fsync(fd) == 0 && close(fd) == 0 &&
           rename(tmp.c_str(), path.c_str()) == 0;
}

bool Export(const Document& doc, const std::string& path, bool obj) {
    if (obj) return ObjFile().Export(path, doc.groups, doc.offset);
    return DxfFile().Export(path, doc.triangles, doc.lines, doc.texts, doc.groups, doc.offset).written;
}

void Format(const Document& doc, double document, const char* model, bool obj, const std::string& folder,
            int rounds) {
    const char* name = obj ? "OBJ" : "DXF";
    const std::string path = folder + (obj ? "/export.obj" : "/export.dxf");
    const std::string plainPath = folder + "/plain";
    if (!Export(doc, path, obj)) std::exit(1);  // the file exists from here on
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) std::exit(1);
    // The memory first, from a heap that holds no memory freed by earlier exports.
    malloc_trim(0);
    const double rise = InChild([&] { return Export(doc, path, obj); }).riseBytes;
    const double plainRise = InChild([&] { return PlainWrite(plainPath, bytes); }).riseBytes;
    std::vector<double> exports, writes;
    for (int r = 0; r < rounds; ++r) {
        exports.push_back(bench::Seconds([&] {
            if (!Export(doc, path, obj)) std::exit(1);
        }));
        writes.push_back(bench::Seconds([&] {
            if (!PlainWrite(plainPath, bytes)) std::exit(1);
        }));
    }
    const double ours = bench::Median(exports), plain = bench::Median(writes);
    std::printf("%s export, %s: %7.1f MB file | export %6.3f s (%6.1f MB/s), plain write %6.3f s: ratio %5.2fx "
                "(spread %5.2fx-%5.2fx) | memory above the document %6.1f MB (plain write %5.1f MB), document "
                "%6.1f MB: peak %5.3fx the document\n",
                name, model, bytes.size() / kMiB, ours, bytes.size() / kMiB / ours, plain, ours / plain,
                *std::min_element(exports.begin(), exports.end()) / plain,
                *std::max_element(exports.begin(), exports.end()) / plain, rise / kMiB,
                plainRise / kMiB, document / kMiB, (document + rise) / document);
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    size_t triangles = 2000000;
    std::string model, format, folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--triangles" && i + 1 < argc) triangles = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--model" && i + 1 < argc) model = argv[++i];
        else if (a == "--format" && i + 1 < argc) format = argv[++i];
        else folder = a;
    }
    const bool ownFolder = folder.empty();
    if (ownFolder) {
        char tmpl[] = "/tmp/kv-export-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 1;
        folder = tmpl;
    }
    Host host;
    SetModelHost(&host);
    for (const char* kind : {"mesh", "soup"}) {
        if (!model.empty() && model != kind) continue;
        const double before = HeapInUse();
        Document doc;
        CadGroup& group = doc.groups.AGroup.AddNew();
        group.SetId(300);
        if (std::strcmp(kind, "mesh") == 0) AddMesh(group, triangles);
        else AddSoup(group, triangles);
        const double document = HeapInUse() - before;
        for (const bool obj : {true, false})
            if (format.empty() || format == (obj ? "obj" : "dxf")) Format(doc, document, kind, obj, folder, rounds);
    }
    SetModelHost(nullptr);
    if (ownFolder) rmdir(folder.c_str());
    return 0;
}
