// Unfolding a connected triangle surface into the texture plane from one
// picked triangle: the near-linear form the wrap command uses and the literal
// rescanning form kept as its reference.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "model/texture_mapping.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Pending-corner bits: corner k is pending while bit (1 << k) is set.
constexpr uint8_t kAllPending = 7;

bool OnePending(uint8_t mask) { return mask == 1 || mask == 2 || mask == 4; }

int PendingCorner(uint8_t mask) { return mask == 1 ? 0 : mask == 2 ? 1 : 2; }

bool Finite(const Uv& t) { return std::isfinite(t.u) && std::isfinite(t.v); }

// The seed of an unfolding: the picked triangle's first edge laid into texture
// space, and the texture units per model unit that every triangle then keeps.
struct Seed {
    Uv t0, t1;
    double w = 0;
};

bool MakeSeed(const CadTriangle& t, double scale, double rotationDegrees, Seed& seed) {
    const double radians = rotationDegrees * kPi / 180;
    const double length = Length(Sub(t.vertex1, t.vertex0));
    if (!(length > 0)) return false;
    seed.t0 = {0, 0};
    seed.t1 = {scale * std::cos(radians), scale * std::sin(radians)};
    seed.w = scale / length;
    return std::isfinite(seed.w) && Finite(seed.t1);
}

// Places the pending corner c of a triangle whose other two corners hold their
// texture coordinates: the texture triangle (Tb, Te, Tc) takes the model
// triangle's shape scaled by w, on the left of the direction from Tb to Te.
// Where that shape cannot be built the corner lands on the base corner.
void Complete(CadTriangle& t, int c, double w) {
    const int b = (c + 1) % 3;
    const int e = (b + 1) % 3;
    const Point3& pb = t.Vertex(b);
    const Point3& pe = t.Vertex(e);
    const Point3& pc = t.Vertex(c);
    const Uv tb = t.UvAt(b);
    const Uv te = t.UvAt(e);
    const Point3 d1 = Sub(pe, pb);
    const Point3 d2 = Sub(pc, pb);
    const double d1Length = Length(d1);
    const Uv edge{te.u - tb.u, te.v - tb.v};
    const double edgeLength = std::sqrt(edge.u * edge.u + edge.v * edge.v);
    Uv tc = tb;
    if (d1Length > 0 && edgeLength > 0) {
        const double along = (d1.x * d2.x + d1.y * d2.y + d1.z * d2.z) / d1Length;
        const double across = Length(Cross(d1, d2)) / d1Length;
        const Uv placed{tb.u + w * (along * edge.u - across * edge.v) / edgeLength,
                        tb.v + w * (along * edge.v + across * edge.u) / edgeLength};
        if (Finite(placed)) tc = placed;
    }
    t.UvAt(c) = tc;
}

// Starts an unfolding: masks all pending, the seed's first two corners placed
// and only its third pending. False when the seed cannot be laid out.
bool Begin(CadTriangleArray& triangles, size_t picked, double scale, double rotationDegrees,
           std::vector<uint8_t>& masks, double& w) {
    if (picked >= triangles.GetCount()) return false;
    Seed seed;
    if (!MakeSeed(triangles[picked], scale, rotationDegrees, seed)) return false;
    CadTriangle& p = triangles[picked];
    p.uv0 = seed.t0;
    p.uv1 = seed.t1;
    masks.assign(triangles.GetCount(), kAllPending);
    masks[picked] = 4;
    w = seed.w;
    return true;
}

// ---- the near-linear form ----

// Corners grouped by exact position. A corner with a NaN coordinate equals no
// position, not even its own, so it stays alone in a group nothing reaches.
struct PositionGroups {
    std::vector<uint32_t> corners;  // corner ids (3 * triangle + corner), sorted by position
    std::vector<uint32_t> groupOf;  // corner id -> its group
    std::vector<uint32_t> begin;    // group -> first slot in corners; one extra entry ends the last
    std::vector<uint8_t> matchable;
};

bool HasNan(const Point3& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// -0 and +0 are the same position: < and == treat them alike.
bool Before(const Point3& a, const Point3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

PositionGroups GroupPositions(const CadTriangleArray& triangles) {
    const size_t n = triangles.GetCount() * 3;
    std::vector<Point3> at(n);
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) at[3 * i + static_cast<size_t>(k)] = triangles[i].Vertex(k);
    PositionGroups g;
    g.corners.resize(n);
    for (size_t i = 0; i < n; ++i) g.corners[i] = static_cast<uint32_t>(i);
    // NaN corners go last, each a group of its own.
    const auto nanStart = std::stable_partition(g.corners.begin(), g.corners.end(),
                                                [&at](uint32_t c) { return !HasNan(at[c]); });
    std::sort(g.corners.begin(), nanStart, [&at](uint32_t a, uint32_t b) { return Before(at[a], at[b]); });
    const size_t ordered = static_cast<size_t>(nanStart - g.corners.begin());
    g.groupOf.resize(n);
    for (size_t s = 0; s < n; ++s) {
        const bool joins = s > 0 && s < ordered && PointEquals(at[g.corners[s]], at[g.corners[s - 1]]);
        if (!joins) {
            g.begin.push_back(static_cast<uint32_t>(s));
            g.matchable.push_back(s < ordered ? 1 : 0);
        }
        g.groupOf[g.corners[s]] = static_cast<uint32_t>(g.begin.size() - 1);
    }
    g.begin.push_back(static_cast<uint32_t>(n));
    return g;
}

}  // namespace

// Every pending corner at one position is reached by the first completed
// triangle that has a corner there, so each position is spread once and then
// closed; the lowest completable index comes from a min-heap.
bool WrapTexture(CadTriangleArray& triangles, size_t picked, double scale, double rotationDegrees) {
    std::vector<uint8_t> masks;
    double w = 0;
    if (!Begin(triangles, picked, scale, rotationDegrees, masks, w)) return false;
    PositionGroups groups = GroupPositions(triangles);
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
    ready.push(picked);
    while (!ready.empty()) {
        const size_t i = ready.top();
        ready.pop();
        if (!OnePending(masks[i])) continue;  // completed meanwhile by spreading alone
        CadTriangle& done = triangles[i];
        Complete(done, PendingCorner(masks[i]), w);
        masks[i] = 0;
        // Last corner first: where two corners of the completed triangle
        // coincide, the later one's coordinates win, and its position closes.
        for (int m = 2; m >= 0; --m) {
            const uint32_t group = groups.groupOf[3 * i + static_cast<size_t>(m)];
            if (!groups.matchable[group]) continue;
            groups.matchable[group] = 0;
            const Uv value = done.UvAt(m);
            for (uint32_t s = groups.begin[group]; s < groups.begin[group + 1]; ++s) {
                const size_t j = groups.corners[s] / 3;
                const uint8_t bit = static_cast<uint8_t>(1u << (groups.corners[s] % 3));
                if ((masks[j] & bit) == 0) continue;
                triangles[j].UvAt(static_cast<int>(groups.corners[s] % 3)) = value;
                masks[j] = static_cast<uint8_t>(masks[j] & ~bit);
                if (OnePending(masks[j])) ready.push(j);
            }
        }
    }
    return true;
}

bool WrapTextureRescanning(CadTriangleArray& triangles, size_t picked, double scale, double rotationDegrees) {
    std::vector<uint8_t> masks;
    double w = 0;
    if (!Begin(triangles, picked, scale, rotationDegrees, masks, w)) return false;
    size_t i = 0;
    while (i < masks.size()) {
        if (!OnePending(masks[i])) {
            ++i;
            continue;
        }
        Complete(triangles[i], PendingCorner(masks[i]), w);
        masks[i] = 0;
        const CadTriangle& done = triangles[i];
        const Point3 q[3] = {done.vertex0, done.vertex1, done.vertex2};
        const Uv t[3] = {done.uv0, done.uv1, done.uv2};
        for (size_t j = 0; j < masks.size(); ++j) {
            for (int k = 0; k < 3; ++k) {
                const uint8_t bit = static_cast<uint8_t>(1u << k);
                if ((masks[j] & bit) == 0) continue;
                CadTriangle& other = triangles[j];
                for (int m = 0; m < 3; ++m) {
                    if (!PointEquals(other.Vertex(k), q[m])) continue;
                    other.UvAt(k) = t[m];
                    masks[j] = static_cast<uint8_t>(masks[j] & ~bit);
                }
            }
        }
        i = 0;
    }
    return true;
}
