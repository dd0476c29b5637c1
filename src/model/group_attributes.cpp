// Group attribute edits: colours, texture index, face normals, the spherical,
// planar and coordinate texture mappings, and per-point colour/normal/uv edits.
#include <algorithm>
#include <cmath>

#include "model/group.h"
#include "model/texture_mapping.h"

namespace {

constexpr double kPi = 3.141592653589793;

// asin of a ratio that rounding (or a degenerate normal) may have pushed just
// outside [-1, 1]; keeps NaN out of the texture coordinates.
double SafeAsin(double ratio) {
    if (std::isnan(ratio)) return 0;
    return std::asin(std::clamp(ratio, -1.0, 1.0));
}

// u runs from 0 at -Y through 0.25 at +X and 0.5 at +Y to 1 at -Y; the first
// corner decides its side of the seam with a slightly larger threshold.
double SphereU(const Point3& n, int corner) {
    const double r = std::sqrt(n.x * n.x + n.y * n.y);
    if (r == 0) return 0.5;
    const double t = (2 * SafeAsin(n.y / r) / kPi + 1) / 4;
    const double threshold = corner == 0 ? 0.0000001 : 0;
    return n.x < threshold ? 1 - t : t;
}

double SphereV(const Point3& n) {
    const double h = std::sqrt(std::max(n.x * n.x, n.y * n.y) + n.z * n.z);
    if (h == 0) return 0.5;
    return (2 * SafeAsin(n.z / h) / kPi + 1) / 2;
}

double Coordinate(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

void SpherifyTriangleTexture(CadTriangle& t, double scale) {
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = SphereU(t.Normal(k), k);
        v[k] = SphereV(t.Normal(k));
    }
    // A triangle straddling the seam at -Y takes the side its normals face.
    const bool facesPlusX = t.normal0.x + t.normal1.x + t.normal2.x >= 0;
    for (int k = 0; k < 3; ++k) {
        if (facesPlusX && u[k] > 0.95) u[k] = 0;
        if (!facesPlusX && u[k] < 0.05) u[k] = 1;
        t.UvAt(k) = {u[k] * scale, v[k] * scale};
    }
}

void ProjectTriangleTexture(CadTriangle& t, double offsetU, double offsetV, double scaleU, double scaleV, int axis) {
    if (axis < 0 || axis > 2) return;
    for (int k = 0; k < 3; ++k) t.UvAt(k) = ProjectedUv(t.Vertex(k), {offsetU, offsetV}, scaleU, scaleV, axis);
}

void TriangleTextureXyzToUv(CadTriangle& t, int uvComponent, int coordinate) {
    if (uvComponent < 0 || uvComponent > 1 || coordinate < 0 || coordinate > 2) return;
    for (int k = 0; k < 3; ++k) {
        double& target = uvComponent == 0 ? t.UvAt(k).u : t.UvAt(k).v;
        target = Coordinate(t.Vertex(k), coordinate);
    }
}

void CadGroup::ComputeFaceNormals() {
    for (size_t i = 0; i < triangles.GetCount(); ++i) triangles[i].ComputeFaceNormal();
}

void CadGroup::SpherifyTexture(double scale) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) SpherifyTriangleTexture(triangles[i], scale);
}

void CadGroup::ProjectTexture(double offsetU, double offsetV, double scaleU, double scaleV, int axis) {
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        ProjectTriangleTexture(triangles[i], offsetU, offsetV, scaleU, scaleV, axis);
}

void CadGroup::TextureXyzToUv(int uvComponent, int coordinate) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) TriangleTextureXyzToUv(triangles[i], uvComponent, coordinate);
}

void CadGroup::SetColor(double r, double g, double b) {
    const Point3 c{r, g, b};
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        lines[i].color0 = c;
        lines[i].color1 = c;
    }
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) triangles[i].Color(k) = c;
    for (size_t i = 0; i < texts.GetCount(); ++i) texts[i].baseLine.color0 = c;
}

void CadGroup::SetTextureIndex(int index) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) triangles[i].textureIndex = index;
}

void CadGroup::SetPointUv(const Uv& uv, const Point3& point) {
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            if (PointEquals(triangles[i].Vertex(k), point)) triangles[i].UvAt(k) = uv;
}

void CadGroup::SetPointNormal(const Point3& normal, const Point3& point) {
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            if (PointEquals(triangles[i].Vertex(k), point)) triangles[i].Normal(k) = normal;
}

void CadGroup::SetPointColor(const Point3& colour, const Point3& point) {
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        if (lines[i].P0Equals(point)) lines[i].color0 = colour;
        if (lines[i].P1Equals(point)) lines[i].color1 = colour;
    }
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            if (PointEquals(triangles[i].Vertex(k), point)) triangles[i].Color(k) = colour;
}
