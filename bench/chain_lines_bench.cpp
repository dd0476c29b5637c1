// Times the hashed CadGroup::ChainLines on 100k lines beside the scan form it
// replaced, on the same shuffled outlines, and checks that both give the same
// chain. The scan form runs on 20k lines by default (it grows with the square
// of the count); "--scan-all" runs it on the 100k set too.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "bench_timing.h"
#include "model/line_chain.h"

namespace {

// A closed outline of n corners around a wavy circle, cut into its n lines,
// shuffled (the first line stays first) and every other line on average
// reversed: the order a drawing may hold its lines in.
CadGroup ShuffledOutline(size_t n, unsigned seed) {
    CadGroup g;
    auto corner = [n](size_t k) {
        const double t = 2 * 3.141592653589793 * static_cast<double>(k % n) / static_cast<double>(n);
        const double r = 10 + std::sin(7 * t);
        return Point3{r * std::cos(t), r * std::sin(t), 0};
    };
    std::mt19937 rng(seed);
    for (size_t k = 0; k < n; ++k) {
        CadLine& l = g.lines.AddNew();
        l.p0 = corner(k);
        l.p1 = corner(k + 1);
        l.color0 = {1, 0, 0};
        l.color1 = {0, 0, 1};
        if (k > 0 && rng() % 2) l.SwapEnds();
    }
    for (size_t i = n; i > 2; --i) std::swap(g.lines[i - 1], g.lines[1 + rng() % (i - 1)]);
    return g;
}

using bench::Seconds;

bool SameLines(const CadLineArray& a, const CadLineArray& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (size_t i = 0; i < a.GetCount(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(CadLine)) != 0) return false;
    return true;
}

// Chains one set both ways; false when the results differ.
bool Compare(size_t n, bool scan) {
    CadGroup fast = ShuffledOutline(n, 11);
    CadLineArray scanned = fast.lines;
    int fastResult = 0, scanResult = 0;
    const double fastTime = Seconds([&] { fastResult = fast.ChainLines(); });
    std::printf("ChainLines, %zu lines: hashed %.4f s", n, fastTime);
    if (!scan) {
        std::printf(" (chained %d)\n", fastResult);
        return fastResult == static_cast<int>(n);
    }
    const double scanTime = Seconds([&] { scanResult = ChainLinesByScan(scanned); });
    const bool same = fastResult == scanResult && SameLines(fast.lines, scanned);
    std::printf(", scan %.3f s (%.0fx); same chain: %s\n", scanTime, scanTime / fastTime, same ? "yes" : "NO");
    return same && fastResult == static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv) {
    const bool scanAll = argc > 1 && std::strcmp(argv[1], "--scan-all") == 0;
    bool ok = Compare(20000, true);
    ok = Compare(100000, scanAll) && ok;
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
