// Building a group (lines, snap lines, base-point marker, triangles, texts),
// exploding it, its name links, and the id operations of the group container.
#include "model/group.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

const Point3 kMarkerColour{1, 1, 0};

CadLine MarkerAt(const Point3& point) {
    CadLine marker;
    marker.p0 = point;
    marker.p1 = point;
    marker.color0 = kMarkerColour;
    marker.color1 = kMarkerColour;
    marker.isSnapLine = 1;
    return marker;
}

template <class T>
void AppendCopies(OwningArray<T>& to, const OwningArray<T>& from) {
    for (size_t i = 0; i < from.GetCount(); ++i) to.Append(from[i]);
}

}  // namespace

CadGroup::~CadGroup() {
    triangles.Empty();
    lines.Empty();
    snapLines.Empty();
    texts.Empty();
}

void CadGroup::AddLine(const CadLine& line) {
    if (line.isSnapLine != 0) {
        AddSnapLine(line);
        return;
    }
    CadLine& added = lines.AddNew();
    added = line;
    added.state = 1;
}

void CadGroup::AddSnapLine(const CadLine& line) {
    // The automatic marker is replaced by the first explicit snap line.
    CadLine& target = (snapLinesFixed == 0 && !snapLines.IsEmpty()) ? snapLines.Last() : snapLines.AddNew();
    target = line;
    target.state = 1;
    snapLinesFixed = 1;
}

void CadGroup::SetBasePoint(const Point3& point) { AddSnapLine(MarkerAt(point)); }

void CadGroup::AddTriangle(const CadTriangle& triangle) {
    CadTriangle& added = triangles.AddNew();
    added = triangle;
    added.state = 1;
}

void CadGroup::AddText(const CadText& text) {
    CadText& added = texts.AddNew();
    added = text;
    added.state = 1;
}

void CadGroup::AppendGroup(const CadGroup& other) {
    AppendCopies(snapLines, other.snapLines);
    AppendCopies(lines, other.lines);
    AppendCopies(triangles, other.triangles);
    AppendCopies(texts, other.texts);
}

void CadGroup::UpdateBasePoint() {
    // Explicit snap lines keep the base point: no walk is needed.
    if (!snapLines.IsEmpty()) return UpdateBasePoint(LowestPoint());
    // Read through const arrays: a shared chunk is not copied to be read.
    const CadGroup& self = *this;
    LowestPoint lowest;
    for (size_t i = 0; i < self.lines.GetCount(); ++i) {
        lowest.Add(self.lines[i].p0);
        lowest.Add(self.lines[i].p1);
    }
    for (size_t i = 0; i < self.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) lowest.Add(self.triangles[i].Vertex(k));
    for (size_t i = 0; i < self.texts.GetCount(); ++i) {
        const CadText& t = self.texts[i];
        for (const Point3* p : {&t.topEdge.p0, &t.topEdge.p1, &t.bottomEdge.p0, &t.bottomEdge.p1}) lowest.Add(*p);
    }
    UpdateBasePoint(lowest);
}

// The box starts at the last record's first point, so a NaN there stays; the
// lowest of the rest, taken from infinity, lowers it exactly as lowering the
// box by every point in turn would.
void CadGroup::UpdateBasePoint(const LowestPoint& lowest) {
    if (!snapLines.IsEmpty()) {
        snapLinesFixed = 1;
        return;
    }
    const CadGroup& self = *this;
    LowestPoint box{Point3{}};
    if (!self.lines.IsEmpty()) {
        box.p = self.lines.Last().p0;
    } else if (!self.triangles.IsEmpty()) {
        box.p = self.triangles.Last().vertex0;
    } else if (!self.texts.IsEmpty()) {
        box.p = self.texts.Last().topEdge.p0;
    }
    box.Add(lowest.p);
    basePoint = box.p;
    snapLines.AddNew() = MarkerAt(box.p);
    snapLinesFixed = 0;
}

void CadGroup::Explode(CadLineArray& outLines, CadTriangleArray& outTriangles, CadTextArray& outTexts,
                       int withSnapLines) const {
    if (withSnapLines != 0) {
        for (size_t i = 0; i < snapLines.GetCount(); ++i) {
            // The zero-length base-point marker is no drawing line.
            if (!PointEquals(snapLines[i].p0, snapLines[i].p1)) outLines.Append(snapLines[i]);
        }
    }
    AppendCopies(outLines, lines);
    AppendCopies(outTriangles, triangles);
    AppendCopies(outTexts, texts);
}

int CadGroup::IsSnapPoint(const Point3& point) const {
    for (size_t i = 0; i < snapLines.GetCount(); ++i)
        if (snapLines[i].P0Equals(point) || snapLines[i].P1Equals(point)) return 1;
    return 0;
}

int CadGroup::GetNameIndex(const GroupNameLinkArray& links) const {
    for (size_t i = 0; i < links.GetCount(); ++i)
        if (links[i].groupId == id) return links[i].nameIndex;
    return 0;
}

// Every link of the id takes the index: a file may hold two for one group, and
// the name must read the same whichever of them a reader takes.
void CadGroup::SetNameIndex(GroupNameLinkArray& links, int index) const {
    if (index < 0) index = 0;  // a negative index would address no name
    const GroupNameLinkArray& read = links;  // only the links written are unshared
    bool linked = false;
    for (size_t i = 0; i < links.GetCount(); ++i) {
        if (read[i].groupId != id) continue;
        links[i].nameIndex = index;
        linked = true;
    }
    if (linked) return;
    GroupNameLink& link = links.AddNew();
    link.groupId = id;
    link.nameIndex = index;
}

int CadGroupArray::IndexOfId(int id) const {
    for (size_t i = 0; i < AGroup.GetCount(); ++i)
        if (AGroup[i].id == id) return static_cast<int>(i);
    return -1;
}

int CadGroupArray::FindOrCreate(int id) {
    const int found = IndexOfId(id);
    if (found >= 0) return found;
    AGroup.AddNew().SetId(id);
    return static_cast<int>(AGroup.GetCount() - 1);
}

// Sorting the ids once gives the same answer as rescanning the groups after
// every hit, without its quadratic cost on large imports.
int CadGroupArray::FirstFreeId(int start) const {
    std::vector<int> ids;
    ids.reserve(AGroup.GetCount());
    for (size_t i = 0; i < AGroup.GetCount(); ++i) ids.push_back(AGroup[i].id);
    std::sort(ids.begin(), ids.end());
    auto it = std::lower_bound(ids.begin(), ids.end(), start);
    long long candidate = start;
    for (; it != ids.end() && *it <= candidate; ++it)
        if (*it == candidate) ++candidate;
    if (candidate <= INT_MAX) return static_cast<int>(candidate);
    // Every id from start to the largest int is taken: the smallest free
    // positive id still keeps ids unique.
    return start > 1 ? FirstFreeId(1) : start;
}

void CadGroupArray::AddLine(const CadLine& line, int id) { AGroup[FindOrCreate(id)].AddLine(line); }

void CadGroupArray::AddTriangle(const CadTriangle& triangle, int id) {
    AGroup[FindOrCreate(id)].AddTriangle(triangle);
}

void CadGroupArray::AddText(const CadText& text, int id) { AGroup[FindOrCreate(id)].AddText(text); }
