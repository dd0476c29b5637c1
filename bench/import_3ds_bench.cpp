// Times File > Insert > 3DS (read, walk, groups, averaged normals) on a 50,000-face
// mesh, beside the same import with the corner-by-corner normals on 5,000 faces.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/formats/3ds/build_3ds.h"
#include "bench_timing.h"
#include "formats/3ds/file_3ds.h"
#include "model/group_normals.h"
#include "same_normals.h"

namespace {

// A height field of n x n quads, two faces each, corners shared between faces.
std::string GridFile(int n) {
    fix3ds::Mesh m;
    m.name = "terrain";
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            m.vertices.push_back({{float(i), float(j), float(std::sin(i * 0.37) * std::cos(j * 0.23))}});
    auto at = [n](int i, int j) { return static_cast<uint16_t>(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            m.faces.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            m.faces.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    return fix3ds::File(fix3ds::MeshObject(m));
}

std::string WriteTemp(const std::string& bytes) {
    const std::string path = fixbytes::WriteTempFile(bytes);
    if (path.empty()) std::exit(1);
    return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One Insert's reading: Load and BuildGroups. With pairwise set, the face
// normals are then averaged again by the corner-by-corner form, as an import
// built on it would do (the hashed pass it repeats costs a few milliseconds).
double ImportOnce(const std::string& path, CadGroupArray& groups, bool pairwise) {
    const auto start = std::chrono::steady_clock::now();
    File3ds reader;
    TexturePaths textures;
    if (!reader.Load(path) || !reader.BuildGroups(groups, textures)) std::exit(1);
    if (pairwise) {
        CadGroup& g = groups[groups.GetCount() - 1];
        for (size_t i = 0; i < g.triangles.GetCount(); ++i) g.triangles[i].ComputeFaceNormal();
        MeanNormalsPairwise(g);
    }
    return Seconds(start);
}

double Median(const std::string& path, int runs, bool pairwise, CadGroupArray* keep = nullptr) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        CadGroupArray groups;
        times.push_back(ImportOnce(path, groups, pairwise));
        if (keep && r == 0) *keep = groups;
    }
    return bench::Median(times);
}

}  // namespace

int main() {
    const std::string large = WriteTemp(GridFile(159));  // 50562 faces
    const std::string small = WriteTemp(GridFile(50));   // 5000 faces
    CadGroupArray hashedSmall, pairwiseSmall;
    const double smallHashed = Median(small, 5, false, &hashedSmall);
    const double smallPairwise = Median(small, 1, true, &pairwiseSmall);
    const double largeHashed = Median(large, 5, false);
    std::remove(large.c_str());
    std::remove(small.c_str());

    std::printf("3DS import, 5000 faces: pairwise normals %.3f s, hashed normals %.4f s\n", smallPairwise,
                smallHashed);
    std::printf("3DS import, 50562 faces: hashed normals %.4f s (pairwise form, quadratic: about %.0f s)\n",
                largeHashed, smallPairwise * (50562.0 / 5000) * (50562.0 / 5000));
    const bool same = bench::SameNormals(hashedSmall[0], pairwiseSmall[0]);
    std::printf("normals identical bit for bit on 5000 faces: %s\n", same ? "yes" : "NO");
    return same ? EXIT_SUCCESS : EXIT_FAILURE;
}
