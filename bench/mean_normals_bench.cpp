// Times the position-hashed MeanNormals on a 100k-triangle mesh, beside the
// direct corner-by-corner form on a 5k mesh (the largest it handles in seconds).
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench_timing.h"
#include "model/group.h"
#include "model/group_normals.h"
#include "same_normals.h"

namespace {

// A height field of n x n quads, two triangles each, every inner corner shared
// by six triangles; face normals as a modeller would have them after import.
CadGroup GridMesh(int n) {
    CadGroup g;
    auto height = [](int i, int j) { return std::sin(i * 0.37) * std::cos(j * 0.23); };
    auto at = [&](int i, int j) { return Point3{double(i), double(j), height(i, j)}; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            CadTriangle& a = g.triangles.AddNew();
            a.vertex0 = at(i, j);
            a.vertex1 = at(i + 1, j);
            a.vertex2 = at(i + 1, j + 1);
            a.ComputeFaceNormal();
            CadTriangle& b = g.triangles.AddNew();
            b.vertex0 = at(i, j);
            b.vertex1 = at(i + 1, j + 1);
            b.vertex2 = at(i, j + 1);
            b.ComputeFaceNormal();
        }
    }
    return g;
}

using bench::Seconds;

}  // namespace

int main() {
    CadGroup small = GridMesh(50);  // 5000 triangles
    CadGroup smallDirect = small;
    const double fastSmall = Seconds([&] { small.MeanNormals(); });
    const double direct = Seconds([&] { MeanNormalsPairwise(smallDirect); });
    CadGroup large = GridMesh(224);  // 100352 triangles
    const double fastLarge = Seconds([&] { large.MeanNormals(); });

    std::printf("MeanNormals, %zu triangles: pairwise %.3f s, hashed %.4f s\n", small.triangles.GetCount(),
                direct, fastSmall);
    std::printf("MeanNormals, %zu triangles: hashed %.4f s\n", large.triangles.GetCount(), fastLarge);
    const bool same = bench::SameNormals(small, smallDirect);
    std::printf("results identical bit for bit: %s\n", same ? "yes" : "NO");
    return same ? EXIT_SUCCESS : EXIT_FAILURE;
}
