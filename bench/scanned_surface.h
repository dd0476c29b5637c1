// The triangles of the native-file benchmarks: coordinates and normals with the
// spread of a scanned surface, every value a different double, so neither
// encoding meets only short numbers.
#pragma once

#include <cstddef>

#include "../tests/formats/native_doc.h"

namespace bench {

// Adds 1000 groups and the triangles, half loose and half spread over the
// groups; textured: every seventh triangle takes the document's first texture.
inline void AddScannedSurface(TestDoc& doc, size_t triangles, bool textured) {
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (int g = 0; g < 1000; ++g) doc.groups.AGroup.AddNew().SetId(300 + g);
    for (size_t i = 0; i < triangles; ++i) {
        CadTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.Vertex(c) = {static_cast<double>(i % 1000) + next() * 10, static_cast<double>(i / 1000) + next() * 10,
                           next() * 50 - 25};
            t.Normal(c) = {next() - 0.5, next() - 0.5, 0.7};
            t.Color(c) = {next(), 0.5, 1};
            t.UvAt(c) = {next(), next()};
        }
        if (textured) t.textureIndex = i % 7 == 0 ? 1 : 0;
        if (i % 2 == 0) doc.triangles.Append(t);
        else doc.groups[i % 1000].AddTriangle(t);
    }
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) doc.groups[g].UpdateBasePoint();
}

}  // namespace bench
