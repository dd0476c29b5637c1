// import_probe: reads model files with exactly the readers File > Insert uses,
// without a window, and prints one tab-separated line per file:
//   path, triangles, lines, texts, groups, textures added, milliseconds,
//   the first message the user would see (or "-").
// Usage: import_probe FORMAT [--repeat N] [--limit SECONDS] [--program-path DIR] FILE...
// The program path (fonts for texts) defaults to /usr/share/Kelvaromesh.
// Each file is read in a child process with a time limit, so a file that would
// crash or hang a reader shows up as a line of its own ("crashed: ...",
// "timed out") and the probe goes on with the next file.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/3ds/file_3ds.h"
#include "formats/dxf/dxf_file.h"
#include "formats/md2/md2_file.h"
#include "formats/native_format.h"
#include "formats/native_sink.h"
#include "formats/obj/obj_file.h"
#include "model/host.h"

namespace {

// The preview arrays an importer fills, and the texture list it adds to.
struct ProbeDoc {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    TexturePaths textures;
};

// One read: what the user would see first, in the catalogue's own words.
struct ProbeRead {
    std::string message;
};

ProbeRead ReadKvr(const std::string& path, ProbeDoc& doc) {
    GroupNameArray names;
    GroupNameLinkArray links;
    Point3 unusedOffset;
    NativeInsertOptions options;
    NativeTarget target{doc.lines, doc.triangles, doc.texts, doc.groups, names, links, doc.textures, unusedOffset};
    target.insert = &options;
    const std::string folder = FolderOf(path);
    const NativeReadResult result = ReadNativeFile(path, folder.empty() ? "." : folder, target);
    ProbeRead read;
    read.message = result.message;
    if (read.message.empty() && result.damaged) read.message = "reading stopped at damage in the file";
    if (read.message.empty() && result.skippedRecords > 0)
        read.message = std::to_string(result.skippedRecords) + " damaged records were not read";
    if (read.message.empty() && result.moreRowsThanCounted)
        read.message = "the file holds more rows than its header counts";
    return read;
}

// One new group at the origin, as File > Insert > DXF makes it; the first
// status line (damage passed over, an early end) is what the history shows.
ProbeRead ReadDxf(const std::string& path, ProbeDoc& doc) {
    CadGroup& group = doc.groups.AGroup.AddNew();
    group.SetId(doc.groups.FirstFreeId(300));
    group.SetBasePoint(Point3{0, 0, 0});
    ProbeRead read;
    DxfFile dxf;
    dxf.SetFileName(path);
    dxf.SetOwner([&read](const std::string& line) {
        if (read.message.empty()) read.message = line;
    });
    dxf.Import(group.triangles, group.lines, group.texts);
    return read;
}

// The status lines go to the history; the probe shows the first one that is not
// the closing count, or that count when faces were left out.
ProbeRead ReadObj(const std::string& path, ProbeDoc& doc) {
    ProbeRead read;
    ObjFile obj;
    obj.SetOwner([&read](const std::string& line) {
        if (read.message.empty() && line.find(" triangles loaded") == std::string::npos) read.message = line;
    });
    obj.Import(path, doc.groups, doc.textures);
    if (read.message.empty() && obj.Counts().skippedFaces > 0)
        read.message = std::to_string(obj.Counts().skippedFaces) + " faces skipped";
    return read;
}

// As File > Insert > 3DS: the walk, then the groups; its boxes reach the host.
ProbeRead Read3ds(const std::string& path, ProbeDoc& doc) {
    File3ds reader;
    ProbeRead read;
    if (!reader.Load(path)) return read;
    const std::vector<std::string> lines = reader.DamageLines();
    reader.BuildGroups(doc.groups, doc.textures);
    if (!lines.empty()) read.message = lines.front();
    return read;
}

// As File > Insert > MD2 with frame 0 and the dialog's defaults.
ProbeRead ReadMd2(const std::string& path, ProbeDoc& doc) {
    Md2File md2;
    ProbeRead read;
    if (!md2.ReadHeader(path)) {
        read.message = md2.error;
    } else if (md2.stop != Md2Stop::kWhole) {
        read.message = md2.DamageLine();
    } else if (md2.frameCount <= 0) {
        read.message = "Frame must be lower than " + std::to_string(md2.frameCount);
    } else {
        CadGroup& group = doc.groups.AGroup.AddNew();
        group.SetId(kFirstGroupId);
        group.SetBasePoint(Point3{0, 0, 0});
        md2.LoadFrame(group.triangles);
        read.message = !md2.error.empty() ? md2.error : md2.headerDamaged ? md2.HeaderLine() : md2.DamageLine();
        // Nothing is placed when nothing of the frame could be read.
        if (!md2.error.empty() || (md2.stop != Md2Stop::kWhole && group.triangles.IsEmpty()))
            doc.groups.AGroup.Empty();
    }
    return read;
}

struct Format {
    const char* name;
    ProbeRead (*read)(const std::string& path, ProbeDoc& doc);
};

// One row per format as its reader arrives.
const Format kFormats[] = {
    {"kvr", ReadKvr},
    {"dxf", ReadDxf},
    {"obj", ReadObj},
    {"3ds", Read3ds},
    {"md2", ReadMd2},
};

// Keeps the first message box a reader would show.
class ProbeHost : public ModelHost {
public:
    std::string first;
    std::string programPath;
    std::string ProgramPath() override { return programPath; }
    void ShowMessage(const std::string& message, const std::string&, int) override {
        if (first.empty()) first = message;
    }
};

struct Counts {
    size_t triangles = 0, lines = 0, texts = 0, groups = 0, textures = 0;
};

Counts CountOf(const ProbeDoc& doc) {
    Counts c;
    c.triangles = doc.triangles.GetCount();
    c.lines = doc.lines.GetCount();
    c.texts = doc.texts.GetCount();
    c.groups = doc.groups.GetCount();
    for (size_t i = 0; i < doc.groups.GetCount(); ++i) {
        const CadGroup& g = doc.groups[i];
        c.triangles += g.triangles.GetCount();
        c.lines += g.lines.GetCount();
        c.texts += g.texts.GetCount();
    }
    c.textures = doc.textures.size();
    return c;
}

std::string OneLine(std::string s) {
    std::replace_if(s.begin(), s.end(), [](char ch) { return ch == '\t' || ch == '\n' || ch == '\r'; }, ' ');
    return s.empty() ? "-" : s;
}

// A read that runs out of memory says what Open and Insert say then.
ProbeRead ReadWithinMemory(const Format& format, const std::string& path, ProbeDoc& doc) {
    try {
        return format.read(path, doc);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return ProbeRead{"Not enough memory to open " + path};
}

// Reads the file `repeat` times (a fresh document each time) and returns the
// result line without the path.
std::string g_programPath = "/usr/share/Kelvaromesh";

std::string ProbeOnce(const Format& format, const std::string& path, int repeat) {
    ProbeHost host;
    host.programPath = g_programPath;
    SetModelHost(&host);
    std::vector<double> times;
    Counts counts;
    std::string message;
    for (int r = 0; r < repeat; ++r) {
        ProbeDoc doc;
        host.first.clear();
        const auto t0 = std::chrono::steady_clock::now();
        const ProbeRead read = ReadWithinMemory(format, path, doc);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        counts = CountOf(doc);
        message = !read.message.empty() ? read.message : host.first;
    }
    SetModelHost(nullptr);
    std::sort(times.begin(), times.end());
    char buf[256];
    std::snprintf(buf, sizeof buf, "%zu\t%zu\t%zu\t%zu\t%zu\t%.1f\t", counts.triangles, counts.lines, counts.texts,
                  counts.groups, counts.textures, times[times.size() / 2]);
    return buf + OneLine(message);
}

// Runs one probe in a child process; a crash or a hang becomes the line's message.
std::string ProbeIsolated(const Format& format, const std::string& path, int repeat, int limitSeconds) {
    int fds[2];
    if (pipe(fds) != 0) return "0\t0\t0\t0\t0\t0\tprobe: no pipe";
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return "0\t0\t0\t0\t0\t0\tprobe: no process";
    if (child == 0) {
        close(fds[0]);
        alarm(static_cast<unsigned>(limitSeconds));
        const std::string line = ProbeOnce(format, path, repeat);
        const ssize_t written = write(fds[1], line.data(), line.size());
        _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string line;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) line.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGALRM) return "0\t0\t0\t0\t0\t0\ttimed out";
        return std::string("0\t0\t0\t0\t0\t0\tcrashed: ") + strsignal(sig);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line.empty())
        return "0\t0\t0\t0\t0\t0\tcrashed: exit status " + std::to_string(WEXITSTATUS(status));
    return line;
}

int Usage() {
    std::fprintf(stderr, "usage: import_probe FORMAT [--repeat N] [--limit SECONDS] [--program-path DIR] FILE...\nformats:");
    for (const Format& f : kFormats) std::fprintf(stderr, " %s", f.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 1;
    int limit = 60;
    std::vector<std::string> words;  // the format, then the files
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--repeat" || arg == "--limit") && i + 1 < argc) {
            const int value = std::max(1, std::min(1000, std::atoi(argv[++i])));
            (arg == "--repeat" ? repeat : limit) = value;
        } else if (arg == "--program-path" && i + 1 < argc) {
            g_programPath = argv[++i];
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() < 2) return Usage();
    const Format* format = nullptr;
    for (const Format& f : kFormats)
        if (words[0] == f.name) format = &f;
    if (format == nullptr) return Usage();
    for (size_t i = 1; i < words.size(); ++i)
        std::printf("%s\t%s\n", OneLine(words[i]).c_str(), ProbeIsolated(*format, words[i], repeat, limit).c_str());
    return 0;
}
