// libFuzzer entry for the MD2 reader: the input is a whole file; its header is
// read, then its first frame and (with inverted normals) its last, each with
// the lines the history would show. A value that is not finite in a triangle
// stops the run, since it would enter the document.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/md2/md2_file.h"

namespace {

void CheckFinite(const CadTriangleArray& triangles) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        for (int k = 0; k < 3; ++k) {
            const double values[] = {t.Vertex(k).x, t.Vertex(k).y, t.Vertex(k).z, t.Normal(k).x, t.Normal(k).y,
                                     t.Normal(k).z, t.UvAt(k).u,   t.UvAt(k).v};
            for (double v : values)
                if (!std::isfinite(v)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Md2File md2;
    if (!md2.ReadHeaderBytes(bytes) || md2.frameCount <= 0) return 0;
    CadTriangleArray first;
    md2.LoadFrameBytes(bytes, first);
    CheckFinite(first);
    md2.DamageLine();
    md2.HeaderLine();
    md2.frame = md2.frameCount - 1;
    md2.normalScale = -1.0;
    CadTriangleArray last;
    md2.LoadFrameBytes(bytes, last);
    CheckFinite(last);
    md2.DamageLine();
    md2.HeaderLine();
    return 0;
}
