// Mean normals: every corner gets the normalised sum of the normals of all the
// group's corners at exactly its position, found through a hash of positions.
#include "model/group_normals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// A position as a hash key. -0.0 is stored as 0.0 so that the two, which
// compare equal, also land in the same bucket.
struct PositionKey {
    double x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PositionHash {
    static uint64_t Bits(double d) {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    }
    size_t operator()(const PositionKey& k) const {
        uint64_t h = Bits(k.x) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ Bits(k.y)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ Bits(k.z)) * 0x94D049BB133111EBull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

bool HasNan(const Point3& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

void AddTo(Point3& sum, const Point3& n) {
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
}

}  // namespace

// Sums are built corner by corner in list order, the order in which the
// direct procedure adds them, so both give the same bits. A corner with a NaN
// coordinate matches no position, its own included, and keeps its normal. Every
// sum is taken before any normal is written, so a triangle listed twice counts
// twice and still ends with one value per corner.
void MeanNormalsOf(const std::vector<CadTriangle*>& list) {
    const size_t corners = list.size() * 3;
    std::unordered_map<PositionKey, int32_t, PositionHash> classOf;
    classOf.reserve(corners);
    std::vector<int32_t> cornerClass(corners, -1);
    std::vector<Point3> sums;
    for (size_t c = 0; c < corners; ++c) {
        const CadTriangle& t = *list[c / 3];
        const Point3& p = t.Vertex(static_cast<int>(c % 3));
        if (HasNan(p)) continue;
        const PositionKey key{p.x + 0.0, p.y + 0.0, p.z + 0.0};
        auto found = classOf.try_emplace(key, static_cast<int32_t>(sums.size()));
        if (found.second) sums.push_back(Point3{});
        cornerClass[c] = found.first->second;
        AddTo(sums[static_cast<size_t>(cornerClass[c])], t.Normal(static_cast<int>(c % 3)));
    }
    std::vector<char> usable(sums.size());
    for (size_t s = 0; s < sums.size(); ++s) usable[s] = NormaliseNormalSum(sums[s], sums[s]);
    for (size_t c = 0; c < corners; ++c) {
        const int32_t cls = cornerClass[c];
        if (cls >= 0 && usable[static_cast<size_t>(cls)])
            list[c / 3]->Normal(static_cast<int>(c % 3)) = sums[static_cast<size_t>(cls)];
    }
}

void CadGroup::MeanNormals() {
    std::vector<CadTriangle*> list(triangles.GetCount());
    for (size_t i = 0; i < list.size(); ++i) list[i] = &triangles[i];
    MeanNormalsOf(list);
}

namespace {

struct Note {
    int k;
    size_t j;
    int m;
};

// One pass of the direct procedure: triangle i collects every unassigned corner
// at one of its three positions.
void PairwisePass(CadTriangleArray& tris, size_t i, std::vector<char>& assigned) {
    const Point3 pos[3] = {tris[i].vertex0, tris[i].vertex1, tris[i].vertex2};
    Point3 sums[3];
    std::vector<Note> notes;
    for (size_t j = 0; j < tris.GetCount(); ++j) {
        for (int m = 0; m < 3; ++m) {
            if (assigned[j * 3 + static_cast<size_t>(m)]) continue;
            bool matched = false;
            for (int k = 0; k < 3; ++k) {
                if (!PointEquals(pos[k], tris[j].Vertex(m))) continue;
                AddTo(sums[k], tris[j].Normal(m));
                notes.push_back({k, j, m});
                matched = true;
            }
            if (matched) assigned[j * 3 + static_cast<size_t>(m)] = 1;
        }
    }
    bool usable[3];
    for (int k = 0; k < 3; ++k) usable[k] = NormaliseNormalSum(sums[k], sums[k]);
    for (const Note& n : notes)
        if (usable[n.k]) tris[n.j].Normal(n.m) = sums[n.k];
}

}  // namespace

void MeanNormalsPairwise(CadGroup& group) {
    std::vector<char> assigned(group.triangles.GetCount() * 3, 0);
    for (size_t i = 0; i < group.triangles.GetCount(); ++i) PairwisePass(group.triangles, i, assigned);
}
