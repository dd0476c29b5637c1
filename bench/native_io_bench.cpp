// Saving and opening a 1M-triangle document in both native encodings, each
// operation alternated with its baseline in every round of the same run:
// a save with a plain write of the very same bytes (both end with fsync,
// close and a rename, so they differ only in the encoding), an open with a
// plain read of the file into memory already touched and into fresh memory.
// A "whole process" open runs in a child process of its own beside a child
// that only reads the file, where both pay for every new page they write.
// Last, opens of binary models whose every triangle record lost a byte, and
// of ones that lost three bytes, at five sizes, beside the same models
// undamaged and a plain read.
// "--only warm" times only the warm binary open beside its plain read, of
// the model of triangles and of a model of 3,000,000 lines.
// Usage: bench_native_io [--rounds N] [--only binary|text|damaged|warm] [folder]
//        (default: 5 rounds, both encodings, a new folder under /tmp)
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tests/formats/native_doc.h"
#include "bench_process.h"
#include "bench_timing.h"
#include "formats/native_format.h"
#include "formats/ordered_work.h"
#include "formats/safe_file.h"
#include "scanned_surface.h"

namespace {

using Document = TestDoc;  // starts with the placeholder name, as after File > New

using bench::Cost;
using bench::CpuSeconds;
using bench::Series;
using bench::WholeProcess;

Cost Measure(const std::function<void()>& f) {
    const double cpu0 = CpuSeconds();
    Cost c;
    c.wall = bench::Seconds(f);
    c.cpu = CpuSeconds() - cpu0;
    return c;
}

// The plain write: the same bytes to a new file in the folder in 1 MB writes,
// fsync, close, rename over the target.
void PlainWrite(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".plain";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1u << 20));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (fd < 0 || done != bytes.size() || fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "plain write failed\n");
        std::exit(1);
    }
}

using bench::PlainReadFresh;
using bench::ReadInto;

size_t CountTriangles(const Document& doc) {
    size_t n = doc.triangles.GetCount();
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) n += doc.groups[g].triangles.GetCount();
    return n;
}

void Print(const char* what, const Cost& ours, const char* baseline, const Cost& base, size_t bytes,
           const char* target) {
    const double mb = bytes / (1024.0 * 1024.0);
    std::printf("%-26s %7.3f s wall = %6.1f MB/s, %7.3f s cpu | %-28s %7.3f s wall, %7.3f s cpu | "
                "ratio %5.2fx wall, %5.2fx cpu (%s)\n",
                what, ours.wall, mb / ours.wall, ours.cpu, baseline, base.wall, base.cpu, ours.wall / base.wall,
                ours.cpu / base.cpu, target);
}

struct Options {
    int rounds = 5;
    bool binary = true, text = true, damaged = true, warm = false;
    std::string folder;
};

void Encoding(const Document& doc, const std::string& folder, bool binary, int rounds) {
    const char* name = binary ? "binary" : "text";
    const std::string path = folder + (binary ? "/model-binary.kvr" : "/model-text.kvr");
    const std::string bytes = binary ? EncodeNativeBinary(doc.View()) : EncodeNativeText(doc.View());
    const auto save = [&] {
        const NativeWriteResult r =
            binary ? SaveNativeBinaryFile(path, doc.View()) : SaveNativeTextFile(path, doc.View());
        if (!r.ok) std::exit(1);
    };
    save();  // the file exists from here on, as when a user saves again
    size_t triangles = 0;
    const auto openInto = [&](Document& back) {
        ReadNativeFile(path, folder, back.target);
        triangles = CountTriangles(back);
    };

    // Whole processes first, from a heap that holds no freed memory.
    malloc_trim(0);
    Series coldOpen, coldRead;
    for (int r = 0; r < std::max(3, rounds / 2); ++r) {
        coldOpen.Add(WholeProcess([&] {
            Document* back = new Document;  // left to the process's end
            openInto(*back);
            if (triangles != 1000000) std::exit(1);
        }));
        coldRead.Add(WholeProcess([&] { PlainReadFresh(path); }));
    }

    // From here on freed memory stays with the heap, so a repeated open
    // writes memory already touched, as the touched plain read does.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::unique_ptr<char[]> touched(new char[bytes.size()]);
    std::memset(touched.get(), 1, bytes.size());
    Series saves, writes, opens, readsTouched, readsFresh;
    {
        Document warmUp;
        openInto(warmUp);
    }
    for (int r = 0; r < rounds; ++r) {
        saves.Add(Measure(save));
        writes.Add(Measure([&] { PlainWrite(path, bytes); }));
        Document back;
        opens.Add(Measure([&] { openInto(back); }));
        readsTouched.Add(Measure([&] { ReadInto(path, touched.get(), bytes.size()); }));
        readsFresh.Add(Measure([&] { PlainReadFresh(path); }));
    }
    std::printf("%s file: %.1f MB, %zu triangles read back, %d rounds, %u helper threads beside the calling one\n",
                name, bytes.size() / (1024.0 * 1024.0), triangles, rounds, HelperThreads());
    const char* saveTarget = binary ? "target >= 400 MB/s and <= 1.1x" : "target <= 1.5x";
    Print((std::string(name) + " save").c_str(), saves.Median(), "plain write", writes.Median(), bytes.size(),
          saveTarget);
    Print((std::string(name) + " open, warm").c_str(), opens.Median(), "plain read, touched memory",
          readsTouched.Median(), bytes.size(), binary ? "" : "target <= 8x");
    Print((std::string(name) + " open, warm").c_str(), opens.Median(), "plain read, fresh memory",
          readsFresh.Median(), bytes.size(), binary ? "target >= 400 MB/s and <= 1.5x" : "");
    Print((std::string(name) + " open, whole process").c_str(), coldOpen.Median(), "whole-process plain read",
          coldRead.Median(), bytes.size(), binary ? "" : "target <= 1.3x");
    unlink(path.c_str());
}

// The bytes of a binary model with the byte at each of the given places of
// its triangle records lost (record index, byte of the record); every record
// when every is set.
std::string LoseTriangleBytes(const std::string& sound, const std::vector<size_t>& records, bool every,
                              size_t& count) {
    const size_t tag = sound.find("[TRIANGLES]");
    const size_t first = tag + 11 + 4;
    count = static_cast<size_t>(static_cast<uint8_t>(sound[tag + 11])) |
            static_cast<size_t>(static_cast<uint8_t>(sound[tag + 12])) << 8 |
            static_cast<size_t>(static_cast<uint8_t>(sound[tag + 13])) << 16 |
            static_cast<size_t>(static_cast<uint8_t>(sound[tag + 14])) << 24;
    std::vector<size_t> lost;
    if (every) {
        for (size_t i = 0; i < count; ++i) lost.push_back(first + i * kTriangleRecord + 100);
    } else {
        for (const size_t r : records) lost.push_back(first + r * kTriangleRecord + 100);
    }
    std::string damaged;
    damaged.reserve(sound.size());
    size_t from = 0;
    for (const size_t at : lost) {
        damaged.append(sound, from, at - from);
        from = at + 1;
    }
    damaged.append(sound, from, std::string::npos);
    return damaged;
}

// Opens of binary models whose every triangle record lost one byte, and of
// ones that lost a byte in each of three records (at a tenth, a half and nine
// tenths of their triangles, so their records are placed around the bytes
// from the first on), at 15, 30, 60, 120 and 240 MB, each beside the open of
// the same model undamaged and a plain read of the damaged file into fresh
// memory: a damaged read takes time in proportion to the file, as a sound one
// does.
void DamagedOpens(const std::string& folder, int rounds) {
    const std::string path = folder + "/model-damaged.kvr", soundPath = folder + "/model-sound.kvr";
    std::printf("binary files whose triangle records lost bytes, %d rounds\n", rounds);
    // Freed memory stays with the heap, so each open after the first writes
    // memory already touched.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    for (const bool every : {true, false}) {
        for (const size_t megabytes : {15, 30, 60, 120, 240}) {
            Document doc;
            doc.textures.push_back("/textures/stone.png");
            bench::AddScannedSurface(doc, megabytes * 1024 * 1024 / kTriangleRecord, true);
            const std::string sound = EncodeNativeBinary(doc.View());
            size_t count = CountTriangles(doc);
            const std::vector<size_t> three = {count / 10, count / 2, count * 9 / 10};
            const std::string damaged = LoseTriangleBytes(sound, three, every, count);
            PlainWrite(path, damaged);
            PlainWrite(soundPath, sound);
            Series opens, soundOpens, reads;
            size_t triangles = 0;
            for (int r = 0; r < rounds; ++r) {
                Document back, soundBack;
                opens.Add(Measure([&] { ReadNativeFile(path, folder, back.target); }));
                triangles = CountTriangles(back);
                soundOpens.Add(Measure([&] { ReadNativeFile(soundPath, folder, soundBack.target); }));
                reads.Add(Measure([&] { PlainReadFresh(path); }));
            }
            const double mb = damaged.size() / (1024.0 * 1024.0);
            const Cost o = opens.Median(), so = soundOpens.Median(), pr = reads.Median();
            std::printf("%6.1f MB, %zu of %zu triangles damaged, %zu read: open %7.3f s = %7.1f MB/s (%5.1f ms per MB) | "
                        "sound open %7.3f s (%5.2fx) | plain read, fresh memory %7.3f s (%5.2fx)\n",
                        mb, every ? count : three.size(), count, triangles, o.wall, mb / o.wall, 1000 * o.wall / mb,
                        so.wall, o.wall / so.wall, pr.wall, o.wall / pr.wall);
            unlink(path.c_str());
            unlink(soundPath.c_str());
        }
    }
}

// 3,000,000 lines of distinct points and colours, each record checked and
// taken as a triangle's is.
void AddLines(Document& doc) {
    for (int i = 0; i < 3000000; ++i) {
        CadLine& l = doc.lines.AddNew();
        l.p0 = {i * 0.001 + 1, (i % 977) * 0.01 + 1, 2.5};
        l.p1 = {i * 0.001 + 1.5, (i % 613) * 0.02 + 1, 3.5};
        l.color0 = {0.25, 0.5, (i % 7) / 7.0};
        l.color1 = {1, 0.125, 0.75};
    }
}

// Only the warm binary open beside the plain read into touched memory, each
// round one of each: the reader's own time on a sound file, for runs beside
// another build in the same sitting.
void WarmOpens(const Document& doc, const std::string& folder, int rounds, const char* what) {
    const std::string path = folder + "/model-binary.kvr";
    const std::string bytes = EncodeNativeBinary(doc.View());
    PlainWrite(path, bytes);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::unique_ptr<char[]> touched(new char[bytes.size()]);
    std::memset(touched.get(), 1, bytes.size());
    {
        Document warmUp;
        ReadNativeFile(path, folder, warmUp.target);
    }
    Series opens, reads;
    for (int r = 0; r < rounds; ++r) {
        Document back;
        opens.Add(Measure([&] { ReadNativeFile(path, folder, back.target); }));
        reads.Add(Measure([&] { ReadInto(path, touched.get(), bytes.size()); }));
    }
    Print(what, opens.Median(), "plain read, touched memory", reads.Median(), bytes.size(), "");
    unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            const std::string only = argv[++i];
            options.binary = only == "binary";
            options.text = only == "text";
            options.damaged = only == "damaged";
            options.warm = only == "warm";
        } else {
            options.folder = argv[i];
        }
    }
    const bool ownFolder = options.folder.empty();
    if (ownFolder) {
        char tmpl[] = "/tmp/kv-native-io-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 1;
        options.folder = tmpl;
    }
    Document doc;
    doc.textures.push_back("/textures/stone.png");
    bench::AddScannedSurface(doc, 1000000, true);
    if (options.warm) {
        WarmOpens(doc, options.folder, options.rounds, "binary open, warm");
        Document lines;
        AddLines(lines);
        WarmOpens(lines, options.folder, options.rounds, "binary open, 3M lines, warm");
    }
    if (options.binary) Encoding(doc, options.folder, true, options.rounds);
    if (options.text) Encoding(doc, options.folder, false, options.rounds);
    if (options.damaged) DamagedOpens(options.folder, options.rounds);
    if (ownFolder) rmdir(options.folder.c_str());
    return 0;
}
