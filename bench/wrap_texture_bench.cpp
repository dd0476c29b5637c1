// Times the wrap unfolding on a 100,000-triangle strip beside the rescanning
// form on a 5,000-triangle strip (the largest it handles in seconds), and
// checks that both forms give the same coordinates on the smaller strip.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_timing.h"
#include "model/texture_mapping.h"

namespace {

// A strip bent out of its plane, two triangles per step, every inner edge
// shared and wound the same way, as the triangle-strip command makes them.
CadTriangleArray Strip(int triangles) {
    CadTriangleArray a;
    auto at = [](double x, double y) { return Point3{x, y, std::sin(x * 0.01)}; };
    for (int i = 0; static_cast<int>(a.GetCount()) < triangles; ++i) {
        CadTriangle& t = a.AddNew();
        t.vertex0 = at(i, 0);
        t.vertex1 = at(i + 1, 0);
        t.vertex2 = at(i, 1);
        if (static_cast<int>(a.GetCount()) == triangles) break;
        CadTriangle& u = a.AddNew();
        u.vertex0 = at(i + 1, 1);
        u.vertex1 = at(i, 1);
        u.vertex2 = at(i + 1, 0);
    }
    return a;
}

using bench::Seconds;

bool SameUv(const CadTriangleArray& a, const CadTriangleArray& b) {
    for (size_t i = 0; i < a.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::memcmp(&a[i].UvAt(k), &b[i].UvAt(k), sizeof(Uv)) != 0) return false;
    return true;
}

}  // namespace

int main() {
    // Picked in the middle, so the unfolding runs both ways along the strip.
    CadTriangleArray small = Strip(5000);
    CadTriangleArray smallReference = small;
    const double fastSmall = Seconds([&] { WrapTexture(small, 2500, 1, 30); });
    const double rescanning = Seconds([&] { WrapTextureRescanning(smallReference, 2500, 1, 30); });
    CadTriangleArray large = Strip(100000);
    const double fastLarge = Seconds([&] { WrapTexture(large, 50000, 1, 30); });

    std::printf("wrap texture, %zu triangles: rescanning %.3f s, near-linear %.4f s\n", small.GetCount(),
                rescanning, fastSmall);
    std::printf("wrap texture, %zu triangles: near-linear %.4f s\n", large.GetCount(), fastLarge);
    const bool same = SameUv(small, smallReference);
    std::printf("results identical bit for bit: %s\n", same ? "yes" : "NO");
    return same ? EXIT_SUCCESS : EXIT_FAILURE;
}
