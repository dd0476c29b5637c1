// Finite records, and the check of what one write changed.
#include "model/finite.h"

#include <algorithm>

namespace {

template <class Array>
bool AllFinite(const Array& records) {
    for (size_t i = 0; i < records.GetCount(); ++i)
        if (!IsFinite(records[i])) return false;
    return true;
}

double Reach(const Point3& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

template <class Array>
double ReachOf(const Array& records) {
    double reach = 0;
    for (size_t i = 0; i < records.GetCount(); ++i) reach = std::max(reach, Reach(records[i]));
    return reach;
}

}  // namespace

double Reach(const CadLine& line) { return std::max(Reach(line.p0), Reach(line.p1)); }

double Reach(const CadTriangle& t) { return std::max({Reach(t.vertex0), Reach(t.vertex1), Reach(t.vertex2)}); }

double Reach(const CadText& text) {
    return std::max({Reach(text.baseLine), Reach(text.topEdge), Reach(text.bottomEdge), Reach(text.gripPoint),
                     ReachOf(text.strokes)});
}

double Reach(const CadGroup& group) {
    return std::max({Reach(group.basePoint), ReachOf(group.lines), ReachOf(group.snapLines),
                     ReachOf(group.triangles), ReachOf(group.texts)});
}

double DocumentReach(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                     const CadGroupArray& groups) {
    return std::max({ReachOf(lines), ReachOf(triangles), ReachOf(texts), ReachOf(groups)});
}

bool IsFinite(const CadLine& line) {
    return IsFinite(line.p0) && IsFinite(line.p1) && IsFinite(line.color0) && IsFinite(line.color1);
}

bool IsFinite(const CadTriangle& t) {
    for (int k = 0; k < 3; ++k)
        if (!IsFinite(t.Vertex(k)) || !IsFinite(t.Color(k)) || !IsFinite(t.Normal(k)) || !IsFinite(t.UvAt(k)))
            return false;
    return true;
}

bool IsFinite(const CadText& text) {
    return std::isfinite(text.angle) && std::isfinite(text.height) && IsFinite(text.baseLine) &&
           IsFinite(text.topEdge) && IsFinite(text.bottomEdge) && IsFinite(text.gripPoint) &&
           AllFinite(text.strokes);
}

bool IsFinite(const CadGroup& group) {
    return IsFinite(group.basePoint) && AllFinite(group.lines) && AllFinite(group.snapLines) &&
           AllFinite(group.triangles) && AllFinite(group.texts);
}

bool DocumentIsFinite(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                      const CadGroupArray& groups) {
    return AllFinite(lines) && AllFinite(triangles) && AllFinite(texts) && AllFinite(groups);
}

WriteCheckpoint::WriteCheckpoint(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                                 CadGroupArray& groups, GroupNameLinkArray* links)
    : lines_(lines),
      triangles_(triangles),
      texts_(texts),
      groups_(groups),
      links_(links),
      linesBefore_(lines),
      trianglesBefore_(triangles),
      textsBefore_(texts),
      groupsBefore_(groups),
      linksBefore_(links ? *links : GroupNameLinkArray()) {}

// Only chunks the write made or made its own are read: a chunk the document
// held before held finite records. A group in a changed chunk is compared with
// the group that stood at its place, whose arrays its own still share where
// the write left them alone; a group added is read whole. The document as it
// was is read only when what the write made lies beyond the view's reach.
bool WriteCheckpoint::WrittenIsAcceptable() const {
    double reach = 0;
    const auto take = [&reach](const auto& record) {
        reach = std::max(reach, Reach(record));
        return IsFinite(record);
    };
    const auto line = [&take](const CadLine& l, size_t) { return take(l); };
    const auto triangle = [&take](const CadTriangle& t, size_t) { return take(t); };
    const auto text = [&take](const CadText& t, size_t) { return take(t); };
    if (!lines_.AllChangedFrom(linesBefore_, line) || !triangles_.AllChangedFrom(trianglesBefore_, triangle) ||
        !texts_.AllChangedFrom(textsBefore_, text))
        return false;
    const bool finite = groups_.AGroup.AllChangedFrom(groupsBefore_.AGroup, [&](const CadGroup& g, size_t i) {
        if (i >= groupsBefore_.GetCount()) return take(g);
        const CadGroup& before = groupsBefore_[i];
        reach = std::max(reach, Reach(g.basePoint));
        return IsFinite(g.basePoint) && g.lines.AllChangedFrom(before.lines, line) &&
               g.snapLines.AllChangedFrom(before.snapLines, line) &&
               g.triangles.AllChangedFrom(before.triangles, triangle) && g.texts.AllChangedFrom(before.texts, text);
    });
    if (!finite) return false;
    return reach <= kMaxShownCoordinate ||
           reach <= DocumentReach(linesBefore_, trianglesBefore_, textsBefore_, groupsBefore_);
}

void WriteCheckpoint::Restore() {
    lines_ = linesBefore_;
    triangles_ = trianglesBefore_;
    texts_ = textsBefore_;
    groups_ = groupsBefore_;
    if (links_) *links_ = linksBefore_;
}
