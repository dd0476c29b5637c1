// Halving a group of N triangles with CadGroup::Slice, beside a flat one-pass
// slicer over a plain vector doing the same cuts, for N from 25k to 200k; the
// growth exponent between the ends says whether the slice stays linear.
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "model/group.h"
#include "model/slice.h"

namespace {

// A strip of N triangles along x with alternating orientation, so the plane
// x = mid removes half, keeps half and cuts the few that straddle it.
CadGroup Strip(int n) {
    CadGroup g;
    for (int i = 0; i < n; ++i) {
        CadTriangle t;
        const double x = i * 0.5;
        t.vertex0 = {x, 0, 0};
        t.vertex1 = {x + 1, (i & 1) ? 1.0 : 0.0, 0};
        t.vertex2 = {x + 0.3, 1, 0.2};
        t.normal0 = t.normal1 = t.normal2 = {0, 0, 1};
        t.color1 = {0.2, 0.4, 0.6};
        g.AddTriangle(t);
    }
    g.UpdateBasePoint();
    return g;
}

PlaneEquation Halving(int n) { return {1, 0, 0, -n * 0.25 - 0.1}; }

// The baseline: the same cuts on a plain vector, survivors compacted in one
// pass, remainders appended.
size_t FlatSlice(std::vector<CadTriangle>& tris, const PlaneEquation& plane) {
    CadTriangle spare;
    std::vector<CadTriangle> extra;
    size_t kept = 0;
    for (size_t i = 0; i < tris.size(); ++i) {
        Point3 values;
        const int code = tris[i].ClipByPlane(values, plane, spare);
        if (code == -1) continue;
        if (IsQuadClip(code)) {
            extra.emplace_back();
            extra.back().FromClipRemainder(values, plane, spare, tris[i], code);
        }
        tris[kept++] = tris[i];
    }
    tris.resize(kept);
    tris.insert(tris.end(), extra.begin(), extra.end());
    return tris.size();
}

// Median over runs of the mean of kRepeats calls, so that a sample is long
// enough to rise above the machine's noise.
constexpr int kRepeats = 8;

template <class F>
double Median(int runs, F f) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        double sum = 0;
        for (int k = 0; k < kRepeats; ++k) sum += f();
        t.push_back(sum / kRepeats);
    }
    return bench::Median(t);
}

}  // namespace

int main() {
    // Freed memory stays with the heap, so no timed call pays for giving it
    // back to the system (a trim) or for pages new to the process (the small
    // sizes swung 2.5x-6.7x when it did).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // An untimed round first, so the first size measured does not also pay
    // for the heap and caches warming up.
    {
        CadGroup warm = Strip(200000);
        warm.Slice(Halving(200000));
    }
    const int sizes[] = {25000, 50000, 100000, 200000};
    double sharedMs[4], ownMs[4], flatMs[4];
    for (int s = 0; s < 4; ++s) {
        const int n = sizes[s];
        const CadGroup source = Strip(n);
        const PlaneEquation plane = Halving(n);
        size_t left = 0;
        // As the slice command meets it: the group's chunks shared with the
        // undo snapshot taken when the command started.
        sharedMs[s] = Median(9, [&] {
            CadGroup g = source;
            const double ms = bench::Millis([&] { g.Slice(plane); });
            left = g.triangles.GetCount();
            return ms;
        });
        // A group that shares nothing.
        ownMs[s] = Median(9, [&] {
            CadGroup g = source;
            for (size_t i = 0; i < g.triangles.GetCount(); ++i) g.triangles[i].state = 1;
            return bench::Millis([&] { g.Slice(plane); });
        });
        flatMs[s] = Median(9, [&] {
            std::vector<CadTriangle> tris;
            const CadTriangleArray& from = source.triangles;
            for (size_t i = 0; i < from.GetCount(); ++i) tris.push_back(from[i]);
            return bench::Millis([&] { FlatSlice(tris, plane); });
        });
        std::printf("%6d triangles -> %6zu: Slice %.2f ms (chunks shared with a snapshot), %.2f ms (own chunks); "
                    "flat one-pass %.2f ms; ratio %.2fx / %.2fx (target <= 2x)\n",
                    n, left, sharedMs[s], ownMs[s], flatMs[s], sharedMs[s] / flatMs[s], ownMs[s] / flatMs[s]);
    }
    const double span = std::log(8.0);
    std::printf("growth exponent 25k -> 200k: Slice %.2f (shared), %.2f (own); flat %.2f (target near 1)\n",
                std::log(sharedMs[3] / sharedMs[0]) / span, std::log(ownMs[3] / ownMs[0]) / span,
                std::log(flatMs[3] / flatMs[0]) / span);
    return 0;
}
