// import_obj: writes a grid OBJ of about a million triangles with positions,
// texture coordinates and normals (about 100 MB) and prints the median
// processor time of File > Insert's reader building the full document, beside
// tinyobjloader and assimp loading the same file in the same run, with a warm
// heap and as whole processes that pay for all their new memory (beside a
// whole-process plain read of the file), and the reader's peak memory against
// the size of the document it built.
// Usage: import_obj [--grid N] [--runs N] [--cold N] [--keep PATH]
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <malloc.h>
#include <sys/wait.h>
#include <tiny_obj_loader.h>
#include <unistd.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_process.h"
#include "bench_timing.h"
#include "formats/c_number.h"
#include "formats/obj/obj_file.h"

namespace {

// A wavy n x n grid: (n + 1)^2 corners, 2 n^2 triangles, every corner its own
// texture coordinate and normal.
void WriteGrid(const std::string& path, int n) {
    std::string out;
    out.reserve(static_cast<size_t>(n + 1) * (n + 1) * 90 + static_cast<size_t>(n) * n * 130);
    const auto row = [&out](const char* tag, std::initializer_list<double> values) {
        out += tag;
        for (double v : values) {
            out += ' ';
            AppendFixed6(out, v);
        }
        out += '\n';
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) row("v", {i * 0.01, j * 0.01, 0.05 * std::sin(i * 0.1) * std::cos(j * 0.1)});
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) row("vt", {double(i) / n, double(j) / n});
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double a = -0.5 * std::cos(i * 0.1) * std::cos(j * 0.1), b = 0.5 * std::sin(i * 0.1) * std::sin(j * 0.1);
            const double len = std::sqrt(a * a + b * b + 1);
            row("vn", {a / len, b / len, 1 / len});
        }
    const auto corner = [&out](long k) {
        out += ' ';
        for (int r = 0; r < 3; ++r) {
            if (r) out += '/';
            AppendInt(out, k);
        }
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const long a = static_cast<long>(j) * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
            out += 'f', corner(a), corner(b), corner(d), out += '\n';
            out += 'f', corner(a), corner(d), corner(c), out += '\n';
        }
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

// Processor time of this process (user and system) in milliseconds: the loads
// are single-threaded, and on a shared machine the processor time is what a
// load costs, where the wall clock also counts the waits for a free core.
double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whole-process loads: each loader in a child process of its own, from fork
// to exit, so that every reader pays for every new page it writes (the heap of
// the parent holds no freed memory of this size); a round runs every loader
// once and a child that only reads the file into fresh memory, in turn, so the
// machine's changes of speed fall on all alike. Medians over the rounds.
template <size_t N>
void ColdRounds(int rounds, const std::function<size_t()> (&loads)[N], const std::string& path,
                bench::Cost (&median)[N], bench::Cost& plainRead) {
    bench::Series series[N], read;
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < N; ++k)
            series[k].Add(bench::WholeProcess([&] {
                if (loads[k]() == 0) std::exit(1);
            }));
        read.Add(bench::WholeProcess([&] { bench::PlainReadFresh(path); }));
    }
    for (size_t k = 0; k < N; ++k) median[k] = series[k].Median();
    plainRead = read.Median();
}

// Median processor milliseconds of each loader over runs rounds, after one
// round that warms the heap up; a round calls every loader once, in turn, so
// that the shared machine's changes of speed from one minute to the next fall
// on every loader alike. A load returns the triangle count read.
template <size_t N>
void TimeRounds(int runs, const std::function<size_t()> (&loads)[N], double (&median)[N], size_t (&triangles)[N]) {
    for (const auto& load : loads) load();
    std::vector<double> ms[N];
    for (int r = 0; r < runs; ++r)
        for (size_t k = 0; k < N; ++k) {
            const double t0 = CpuMs();
            triangles[k] = loads[k]();
            ms[k].push_back(CpuMs() - t0);
        }
    for (size_t k = 0; k < N; ++k) median[k] = bench::Median(ms[k]);
}

size_t OurImport(const std::string& path) {
    CadGroupArray groups;
    TexturePaths textures;
    ObjFile obj;
    obj.Import(path, groups, textures);
    return static_cast<size_t>(obj.Counts().triangles);
}

size_t TinyObj(const std::string& path) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str())) return 0;
    size_t n = 0;
    for (const auto& s : shapes) n += s.mesh.num_face_vertices.size();
    return n;
}

size_t AssimpLoad(const std::string& path) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr) return 0;
    size_t n = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) n += scene->mMeshes[m]->mNumFaces;
    return n;
}

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// In a fresh child: the heap the built document holds (records, arrays, groups)
// and how far the resident size rose above where it started while reading.
void MeasureMemory(const std::string& path) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child != 0) {
        int status = 0;
        waitpid(child, &status, 0);
        return;
    }
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak at the present size
    const long rssBefore = StatusKb("VmRSS:");
    const size_t heapBefore = HeapInUse();
    CadGroupArray groups;
    TexturePaths textures;
    ObjFile().Import(path, groups, textures);
    const double document = static_cast<double>(HeapInUse() - heapBefore) / (1 << 20);
    const double peak = static_cast<double>(StatusKb("VmHWM:") - rssBefore) / 1024;
    std::printf("memory: document %.1f MB, peak rise while reading %.1f MB (%.2fx; target at most 1.5x)\n", document,
                peak, peak / document);
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    int grid = 708, runs = 5, coldRuns = 3;
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--grid")) grid = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--cold")) coldRuns = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--keep")) keep = argv[i + 1];
    }
    char tmpl[] = "/tmp/kv-import-obj-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) return 1;
    close(fd);
    const std::string path = keep.empty() ? tmpl : keep;
    WriteGrid(path, grid);
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    std::printf("grid OBJ: %d x %d, %.1f MB, %ld triangles\n", grid, grid, double(probe.tellg()) / (1 << 20),
                2L * grid * grid);

    MeasureMemory(path);
    const std::function<size_t()> loads[3] = {[&] { return OurImport(path); }, [&] { return TinyObj(path); },
                                              [&] { return AssimpLoad(path); }};
    bench::Cost cold[3], coldRead;
    ColdRounds(coldRuns, loads, path, cold, coldRead);
    // From here on freed memory stays with the heap for every loader alike, so
    // the repeated runs measure the work of reading and building rather than
    // the cost of the system handing out new pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    size_t counts[3] = {0, 0, 0};
    double warm[3];
    TimeRounds(runs, loads, warm, counts);
    const char* names[3] = {"Insert reader (full document)", "tinyobjloader", "assimp"};
    const char* targets[3] = {"", "target at least 2.5x", "target at least 5x"};
    std::printf("warm: median processor time of %d loads each, heap already holding the memory\n", runs);
    std::printf("%-30s %12s %10s\n", "", "warm cpu ms", "triangles");
    for (int k = 0; k < 3; ++k) {
        std::printf("%-30s %12.1f %10zu", names[k], warm[k], counts[k]);
        if (k > 0) std::printf("  %.2fx ours (%s)", warm[k] / warm[0], targets[k]);
        std::printf("\n");
    }
    std::printf("cold: whole processes, median of %d rounds, every reader writing new memory\n", coldRuns);
    std::printf("%-30s %12s %12s\n", "", "wall ms", "cpu ms");
    for (int k = 0; k < 3; ++k) {
        std::printf("%-30s %12.1f %12.1f", names[k], cold[k].wall * 1e3, cold[k].cpu * 1e3);
        if (k > 0) std::printf("  %.2fx ours wall, %.2fx ours cpu", cold[k].wall / cold[0].wall, cold[k].cpu / cold[0].cpu);
        std::printf("\n");
    }
    std::printf("%-30s %12.1f %12.1f  ours %.2fx wall, %.2fx cpu\n", "plain read into fresh memory",
                coldRead.wall * 1e3, coldRead.cpu * 1e3, cold[0].wall / coldRead.wall, cold[0].cpu / coldRead.cpu);
    if (keep.empty()) std::remove(path.c_str());
    return 0;
}
