// Texts standing in the three working planes as a drawing holds them: the
// extrusion direction of each plane, the object coordinate system the format
// derives from it, and the text angle measured in that system.
#include <cmath>

#include "formats/dxf/dxf_file.h"

namespace {

Point3 Unit(const Point3& v) {
    const double n = Length(v);
    return {v.x / n, v.y / n, v.z / n};
}

// Each plane's normal, the direction a text in it is read from: along +X for
// YZ, along -Y for XZ, along +Z for XY.
const Point3 kNormals[3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};

}  // namespace

Point3 PlaneExtrusion(int32_t plane) { return kNormals[plane == 0 || plane == 1 ? plane : 2]; }

// The format's arbitrary axis rule: the x axis is world Y or world Z crossed
// with the normal, whichever of the two is not nearly parallel to it.
OcsAxes OcsOf(const Point3& extrusion) {
    const Point3 z = Unit(extrusion);
    constexpr double kNear = 1.0 / 64;
    const Point3 world = std::fabs(z.x) < kNear && std::fabs(z.y) < kNear ? Point3{0, 1, 0} : Point3{0, 0, 1};
    const Point3 x = Unit(Cross(world, z));
    return {x, Cross(z, x), z};
}

Point3 ToOcs(const OcsAxes& ocs, const Point3& p) {
    const auto dot = [&p](const Point3& a) { return a.x * p.x + a.y * p.y + a.z * p.z; };
    return {dot(ocs.x), dot(ocs.y), dot(ocs.z)};
}

Point3 FromOcs(const OcsAxes& ocs, const Point3& p) {
    return {p.x * ocs.x.x + p.y * ocs.y.x + p.z * ocs.z.x, p.x * ocs.x.y + p.y * ocs.y.y + p.z * ocs.z.y,
            p.x * ocs.x.z + p.y * ocs.y.z + p.z * ocs.z.z};
}

// In the XZ plane the layout swaps cosine and sine, so the text runs along
// (sin a, 0, cos a): at 90 - a in the plane's own system.
double OcsTextAngle(int32_t plane, double angle) { return plane == 1 ? 90 - angle : angle; }

int32_t PlaneOfExtrusion(const Point3& extrusion) {
    const double n = Length(extrusion);
    if (!(n > 0) || !std::isfinite(n)) return 2;
    const Point3 z = Unit(extrusion);
    for (int32_t plane = 0; plane < 2; ++plane) {
        const Point3& want = kNormals[plane];
        if (std::fabs(z.x - want.x) < 1e-9 && std::fabs(z.y - want.y) < 1e-9 && std::fabs(z.z - want.z) < 1e-9)
            return plane;
    }
    return 2;
}
