// A drawing whose mesh stands in a block that File > Insert > DXF passes over
// (a polyface mesh: a POLYLINE with N VERTEX records of points and N of
// faces, then SEQEND, in the block section, and only an INSERT of it and one
// LINE among the entities): processor time of the reader on the drawing in
// memory, beside the walker the reader had before the record of each place
// and kind was decided in one table, rebuilt here as its loop over the same
// pairs (what it did with each record of a section other than the entities).
// Each round times both, alternated; the medians are printed with their
// ratio. With --instructions, each side also runs once under valgrind's
// callgrind, which counts the instructions of the read alone: a figure that,
// unlike a time, does not move with the machine's load.
// Usage: bench_dxf_block [--vertices N] [--rounds N] [--instructions] [--only reader|walker]
//        (default: 100000 vertices, 9 rounds; --only runs one side once)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "bench_timing.h"
#include "formats/dxf/dxf_file.h"
#include "formats/dxf/pairs.h"

namespace {

void Pair(std::string& out, int code, std::string_view value) {
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}

void Pair(std::string& out, int code, long value) { Pair(out, code, std::to_string(value)); }

// A grid of vertices and as many faces, as the drawings of other programs
// hold them: handles, layers and subclass markers in every record.
std::string MeshDrawing(long vertices) {
    std::string out;
    out.reserve(static_cast<size_t>(vertices) * 2 * 150 + 4096);
    out += "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
    out += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    out += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    out += "0\nBLOCK\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\nMesh\n70\n0\n10\n0\n20\n0\n30\n0\n3\nMesh\n";
    out += "0\nPOLYLINE\n5\n21\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyFaceMesh\n66\n1\n10\n0\n20\n0\n30\n0\n70\n64\n";
    Pair(out, 71, vertices);
    Pair(out, 72, vertices);
    long handle = 0x100;
    const auto start = [&out, &handle](const char* subclass) {
        out += "0\nVERTEX\n";
        char hex[24];
        std::snprintf(hex, sizeof hex, "%lX", handle++);
        Pair(out, 5, hex);
        out += "330\n21\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\n";
        out += subclass;
        out += '\n';
    };
    const long side = std::max(2L, static_cast<long>(std::sqrt(static_cast<double>(vertices))));
    for (long v = 0; v < vertices; ++v) {
        start("AcDbPolyFaceMeshVertex");
        char value[32];
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(v % side) * 0.25);
        Pair(out, 10, value);
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(v / side) * 0.25);
        Pair(out, 20, value);
        std::snprintf(value, sizeof value, "%.6f", 0.01 * static_cast<double>(v % 7));
        Pair(out, 30, value);
        Pair(out, 70, 192);
    }
    for (long f = 0; f < vertices; ++f) {
        start("AcDbFaceRecord");
        out += "10\n0\n20\n0\n30\n0\n70\n128\n";
        Pair(out, 71, f % vertices + 1);
        Pair(out, 72, (f + 1) % vertices + 1);
        Pair(out, 73, -((f + side) % vertices + 1));
    }
    out += "0\nSEQEND\n5\n22\n100\nAcDbEntity\n8\n0\n0\nENDBLK\n5\n23\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n";
    out += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    out += "0\nINSERT\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n2\nMesh\n10\n0\n20\n0\n30\n0\n";
    out += "0\nLINE\n5\n31\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
    out += "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n100\nAcDbDictionary\n0\nENDSEC\n0\nEOF\n";
    return out;
}

// The walker before the rewrite, on what this drawing holds: each record's
// name compared with SECTION, ENDSEC and EOF (and TEXT, for a text whose
// lines may go on), then, outside the entity section, passed over as a
// record its section holds (the ends of a table, a block and a vertex
// sequence may be empty), its table's name kept; records of the entity
// section passed over too (this drawing reads one LINE of them).
class WalkerBeforeRewrite {
public:
    explicit WalkerBeforeRewrite(std::string_view text) : pairs_(text) {}

    size_t Run() {
        have_ = pairs_.Next();
        while (have_) {
            if (pairs_.Code() != 0) {
                Section();
                continue;
            }
            const std::string_view kind = pairs_.Value();
            pairs_.TakeLinesMark();
            if (kind != "TEXT") pendingText_ = false;
            if (kind == "SECTION") {
                have_ = pairs_.Next();
            } else if (kind == "ENDSEC") {
                place_ = kOutside;
                have_ = pairs_.Next();
            } else if (kind == "EOF") {
                if (!pairs_.PairFollows()) break;
                have_ = pairs_.Next();
            } else {
                PassRecord(kind);
            }
        }
        return records_;
    }

private:
    enum Place { kOutside, kTables, kOther };

    // The section's name, its first pair.
    void Section() {
        if (pairs_.Code() == 2) place_ = pairs_.Value() == "TABLES" ? kTables : kOther;
        have_ = pairs_.Next();
    }

    void PassRecord(std::string_view kind) {
        ++records_;
        const bool fits = place_ != kTables || kind == "TABLE" || kind == "ENDTAB" || table_.empty() || kind == table_;
        const bool table = place_ == kTables && kind == "TABLE";
        const bool mayBeEmpty = kind == "ENDTAB" || kind == "ENDBLK" || kind == "SEQEND";
        const size_t line = pairs_.ValueLine();
        if (!fits) pairs_.MarkDamage();
        if (table) table_.clear();
        have_ = pairs_.Next();
        if (fits && !mayBeEmpty && have_ && pairs_.Code() == 0 && !pairs_.PassedDamage()) pairs_.MarkDamageAt(line);
        for (; have_ && pairs_.Code() != 0; have_ = pairs_.Next())
            if (table && pairs_.Code() == 2 && table_.empty()) table_.assign(pairs_.Value());
    }

    dxfpairs::PairReader pairs_;
    bool have_ = false;
    Place place_ = kOutside;
    std::string table_;
    size_t records_ = 0;
    bool pendingText_ = false;
};

double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The reader as Insert runs it on the decoded text: one LINE, no damage.
__attribute__((noinline)) void ReadOnce(const std::string& text) {
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    DxfImportReport kinds;
    const DxfReadReport report = ImportDxfText(text, triangles, lines, texts, &kinds);
    if (lines.GetCount() != 1 || report.damagedPlaces != 0 || report.endedEarly || kinds.skippedKinds.size() != 1) {
        std::fprintf(stderr, "the reader read the drawing wrong\n");
        std::exit(1);
    }
}

__attribute__((noinline)) void WalkOnce(const std::string& text, long vertices) {
    if (WalkerBeforeRewrite(text).Run() < static_cast<size_t>(2 * vertices)) {
        std::fprintf(stderr, "the walker missed records\n");
        std::exit(1);
    }
}

// The instructions one side runs, counted by callgrind in a run of this
// program of its own (-1 when valgrind cannot be run).
long long Instructions(const char* side, const char* function, long vertices) {
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*" +
                                std::string(function) + "*' /proc/" + std::to_string(getpid()) + "/exe --only " +
                                side + " --vertices " + std::to_string(vertices) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    long long count = -1;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const char* at = std::strstr(line, "Collected : ");
        if (at != nullptr) count = std::atoll(at + std::strlen("Collected : "));
    }
    return pclose(pipe) == 0 ? count : -1;
}

}  // namespace

int main(int argc, char** argv) {
    long vertices = 100000;
    int rounds = 9;
    std::string only;
    bool instructions = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--vertices") && i + 1 < argc) vertices = std::max(4L, std::atol(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else if (!std::strcmp(argv[i], "--instructions")) instructions = true;
        else {
            std::fprintf(stderr, "usage: %s [--vertices N] [--rounds N] [--instructions] [--only reader|walker]\n",
                         argv[0]);
            return 2;
        }
    }
    const std::string text = MeshDrawing(vertices);
    if (only == "reader") {
        ReadOnce(text);
        return 0;
    }
    if (only == "walker") {
        WalkOnce(text, vertices);
        return 0;
    }
    ReadOnce(text);  // warm the heap and the caches
    WalkOnce(text, vertices);
    std::vector<double> reader, walker;
    for (int r = 0; r < rounds; ++r) {
        double t0 = CpuMs();
        ReadOnce(text);
        reader.push_back(CpuMs() - t0);
        t0 = CpuMs();
        WalkOnce(text, vertices);
        walker.push_back(CpuMs() - t0);
    }
    const double ours = bench::Median(reader), base = bench::Median(walker);
    std::printf("DXF import, a block of %ld vertex and %ld face records passed over (%.1f MB): reader %.2f ms | "
                "walker before the rewrite %.2f ms | ratio %.3fx (target <= 1x), medians of %d rounds\n",
                vertices, vertices, static_cast<double>(text.size()) / 1048576.0, ours, base, ours / base, rounds);
    if (instructions) {
        const long long read = Instructions("reader", "ReadOnce", vertices);
        const long long walk = Instructions("walker", "WalkOnce", vertices);
        if (read < 0 || walk < 0) {
            std::fprintf(stderr, "valgrind could not count the instructions\n");
            return 1;
        }
        std::printf("  instructions (callgrind): reader %lld | walker before the rewrite %lld | ratio %.4fx\n", read,
                    walk, static_cast<double>(read) / static_cast<double>(walk));
    }
    return 0;
}
