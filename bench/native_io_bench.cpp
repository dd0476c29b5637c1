// Saving and opening a 1M-triangle document in both native encodings, beside
// a plain write and a plain read of the very same bytes in the same folder
// and the same run. Both the saves and the plain writes end with fsync, close
// and a rename, so the baseline differs from a save only in the encoding.
// Usage: bench_native_io [folder]   (default: a new folder under /tmp)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/formats/native_doc.h"
#include "bench_timing.h"
#include "formats/native_format.h"
#include "formats/safe_file.h"

namespace {

using Document = TestDoc;  // starts with the placeholder name, as after File > New

// Coordinates and normals with the spread of a scanned surface: every value
// a different double, so neither encoding meets only short numbers.
void Build(Document& doc) {
    doc.textures.push_back("/textures/stone.png");
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (int g = 0; g < 1000; ++g) {
        CadGroup& group = doc.groups.AGroup.AddNew();
        group.SetId(300 + g);
    }
    for (int i = 0; i < 1000000; ++i) {
        CadTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.Vertex(c) = {i % 1000 + next() * 10, i / 1000 + next() * 10, next() * 50 - 25};
            t.Normal(c) = {next() - 0.5, next() - 0.5, 0.7};
            t.Color(c) = {next(), 0.5, 1};
            t.UvAt(c) = {next(), next()};
        }
        t.textureIndex = i % 7 == 0 ? 1 : 0;
        if (i % 2 == 0) doc.triangles.Append(t);
        else doc.groups[static_cast<size_t>(i % 1000)].AddTriangle(t);
    }
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) doc.groups[g].UpdateBasePoint();
}

template <class F>
double Median(int runs, F f) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) t.push_back(bench::Seconds(f));
    return bench::Median(t);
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

// The plain read: the whole file into one buffer of its size, which is what
// holding the file's content in memory costs at the least.
size_t PlainRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) std::exit(1);
    const size_t size = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new char[size]);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, buffer.get() + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    return done;
}

struct Row {
    const char* what;
    double seconds;
    double baseline;
};

void Print(const Row& r, size_t bytes, const char* target) {
    const double mb = bytes / (1024.0 * 1024.0);
    std::printf("%-12s %7.3f s = %7.1f MB/s; plain %7.3f s = %7.1f MB/s; ratio %.2fx (%s)\n", r.what, r.seconds,
                mb / r.seconds, r.baseline, mb / r.baseline, r.seconds / r.baseline, target);
}

void Encoding(const Document& doc, const std::string& folder, bool binary) {
    const std::string path = folder + (binary ? "/model-binary.kvr" : "/model-text.kvr");
    const std::string bytes = binary ? EncodeNativeBinary(doc.View()) : EncodeNativeText(doc.View());
    const auto save = [&] {
        const NativeWriteResult r =
            binary ? SaveNativeBinaryFile(path, doc.View()) : SaveNativeTextFile(path, doc.View());
        if (!r.ok) std::exit(1);
    };
    save();  // the file exists from here on, as when a user saves again
    const Row saved{binary ? "binary save" : "text save", Median(3, save), Median(3, [&] { PlainWrite(path, bytes); })};
    size_t triangles = 0;
    const auto openFile = [&] {
        Document back;
        ReadNativeFile(path, folder, back.target);
        triangles = back.triangles.GetCount();
        for (size_t g = 0; g < back.groups.GetCount(); ++g) triangles += back.groups[g].triangles.GetCount();
    };
    const Row opened{binary ? "binary open" : "text open", Median(3, openFile), Median(3, [&] { PlainRead(path); })};
    std::printf("%s file: %.1f MB, %zu triangles read back\n", binary ? "binary" : "text",
                bytes.size() / (1024.0 * 1024.0), triangles);
    Print(saved, bytes.size(), binary ? "target >= 400 MB/s and <= 1.5x" : "target <= 3x");
    Print(opened, bytes.size(), binary ? "target >= 400 MB/s and <= 1.5x" : "target <= 3x");
    unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        char tmpl[] = "/tmp/kv-native-io-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return 1;
        folder = tmpl;
    }
    Document doc;
    Build(doc);
    Encoding(doc, folder, true);
    Encoding(doc, folder, false);
    if (argc <= 1) rmdir(folder.c_str());
    return 0;
}
