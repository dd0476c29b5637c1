// The memory Export > OBJ and Export > DXF hold beside the document they
// write: every allocation of this program is counted (operator new is
// replaced here, which is why these tests have a program of their own), and
// the most held at once during an export, above what was held before it,
// stays within a tenth of the document, for a new file and for one that
// replaces the export before it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "formats/dxf/dxf_file.h"
#include "formats/obj/obj_file.h"
#include "model/host.h"

namespace {

std::atomic<size_t> g_live{0}, g_peak{0};
constexpr size_t kHeader = 16;  // keeps the alignment new gives

void* Counted(size_t n) {
    void* block = std::malloc(n + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<size_t*>(block) = n;
    const size_t live = g_live.fetch_add(n) + n;
    size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void Uncounted(void* p) {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - kHeader;
    g_live.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

void* CountedOrThrow(size_t n) {
    void* p = Counted(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t n) { return CountedOrThrow(n); }
void* operator new[](size_t n) { return CountedOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncounted(p); }

namespace {

struct Host : ModelHost {
    std::string ProgramPath() override { return KV_PROGRAM_DATA; }
    void ShowMessage(const std::string& message, const std::string& caption, int) override {
        ADD_FAILURE() << caption << ": " << message;
    }
};

// A smooth surface of quads split in two, whose corners share values with
// their neighbours, and a soup whose every value differs: the two ends of
// what a group's tables hold.
struct Document {
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    CadGroupArray groups;
    Point3 offset{10, -20, 0.5};

    Document(size_t side, size_t soup) {
        CadGroup& mesh = groups.AGroup.AddNew();
        mesh.SetId(300);
        const auto corner = [side](size_t i, size_t j, CadTriangle& t, int k) {
            const double x = static_cast<double>(i) * 0.25, y = static_cast<double>(j) * 0.25;
            t.Vertex(k) = {x, y, std::sin(x) * std::cos(y)};
            t.Normal(k) = {std::cos(x), std::sin(y), 1};
            t.UvAt(k) = {static_cast<double>(i) / side, static_cast<double>(j) / side};
        };
        for (size_t j = 0; j < side; ++j)
            for (size_t i = 0; i < side; ++i) {
                CadTriangle a, b;
                corner(i, j, a, 0), corner(i + 1, j, a, 1), corner(i + 1, j + 1, a, 2);
                corner(i, j, b, 0), corner(i + 1, j + 1, b, 1), corner(i, j + 1, b, 2);
                mesh.AddTriangle(a);
                mesh.AddTriangle(b);
            }
        CadGroup& scattered = groups.AGroup.AddNew();
        scattered.SetId(301);
        for (size_t i = 0; i < soup; ++i) {
            CadTriangle t;
            for (int k = 0; k < 3; ++k) {
                const double d = static_cast<double>(3 * i + static_cast<size_t>(k));
                t.Vertex(k) = {d, d * 0.5, -d};
                t.Normal(k) = {1, d, 0};
                t.UvAt(k) = {d * 1e-6, 1};
            }
            scattered.AddTriangle(t);
            if (i % 8 == 0) triangles.Append(t);
        }
        for (size_t i = 0; i < soup / 8; ++i) {
            CadLine l;
            l.SetP0({static_cast<double>(i), 0, 0}), l.SetP1({0, static_cast<double>(i), 1});
            lines.Append(l);
        }
    }
};

class ExportMemory : public ::testing::Test {
protected:
    void SetUp() override {
        SetModelHost(&host_);
        char pattern[] = "/tmp/kv-export-memory-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    void TearDown() override {
        SetModelHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // The most held at once while export() ran, beyond what was held before.
    template <class Export>
    static size_t Rise(Export exportTo) {
        const size_t before = g_live.load();
        g_peak.store(before);
        exportTo();
        return g_peak.load() - before;
    }

    Host host_;
    std::string folder_;
};

TEST_F(ExportMemory, ObjAndDxfHoldLessThanATenthOfTheDocument) {
    const size_t before = g_live.load();
    const Document* doc = new Document(288, 48000);
    const size_t document = g_live.load() - before;
    const std::string obj = folder_ + "/model.obj", dxf = folder_ + "/model.dxf";
    const auto writeObj = [&] { EXPECT_TRUE(ObjFile().Export(obj, doc->groups, doc->offset)); };
    const auto writeDxf = [&] {
        EXPECT_TRUE(DxfFile().Export(dxf, doc->triangles, doc->lines, doc->texts, doc->groups, doc->offset).written);
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {{"OBJ, a new file", writeObj},
                 {"OBJ, replacing the last export", writeObj},
                 {"DXF, a new file", writeDxf},
                 {"DXF, replacing the last export", writeDxf}};
    for (const auto& c : cases) {
        const size_t rise = Rise(c.run);
        std::printf("%s: %.1f MB beside a document of %.1f MB (%.3fx)\n", c.what, rise / 1048576.0,
                    document / 1048576.0, 1 + static_cast<double>(rise) / static_cast<double>(document));
        EXPECT_LE(rise, document / 10) << c.what;
    }
    EXPECT_GT(std::filesystem::file_size(obj), document / 4);
    EXPECT_GT(std::filesystem::file_size(dxf), document / 4);
    delete doc;
}

}  // namespace
