// The check the normal-averaging benchmarks make of their two forms: the
// same corner normals, bit for bit.
#pragma once

#include <cstring>

#include "model/group.h"

namespace bench {

// Counts first, so a group with fewer triangles is never read past its end.
inline bool SameNormals(const CadGroup& a, const CadGroup& b) {
    if (a.triangles.GetCount() != b.triangles.GetCount()) return false;
    for (size_t i = 0; i < a.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::memcmp(&a.triangles[i].Normal(k), &b.triangles[i].Normal(k), sizeof(Point3)) != 0)
                return false;
    return true;
}

}  // namespace bench
