// Finite records, and the check of what one write changed.
#include "model/finite.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <vector>

namespace {

template <class Array>
bool AllFinite(const Array& records) {
    for (size_t i = 0; i < records.GetCount(); ++i)
        if (!IsFinite(records[i])) return false;
    return true;
}

// A placement bounded within the doubles (bound, its ReachBound) holds
// finite points only, which spares reading them.
bool AllFinite(const TextStrokes& strokes, double bound) {
    if (std::isfinite(bound)) return true;
    bool finite = true;
    strokes.ForEach([&finite](const Point3& a, const Point3& b) { finite = finite && IsFinite(a) && IsFinite(b); });
    return finite;
}

double Reach(const Point3& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

double Reach(const TextEdge& edge) { return std::max(Reach(edge.p0), Reach(edge.p1)); }

bool IsFinite(const TextEdge& edge) { return IsFinite(edge.p0) && IsFinite(edge.p1); }

// Whether a text is finite, bound being its strokes' ReachBound.
bool IsFiniteWith(const CadText& text, double bound) {
    return std::isfinite(text.angle) && std::isfinite(text.height) && IsFinite(text.baseLine) &&
           IsFinite(text.topEdge) && IsFinite(text.bottomEdge) && IsFinite(text.gripPoint) &&
           AllFinite(text.strokes, bound);
}

template <class Array>
double ReachOf(const Array& records) {
    double reach = 0;
    for (size_t i = 0; i < records.GetCount(); ++i) reach = std::max(reach, Reach(records[i]));
    return reach;
}

double ReachOf(const TextStrokes& strokes) {
    double reach = 0;
    strokes.ForEach([&reach](const Point3& a, const Point3& b) { reach = std::max({reach, Reach(a), Reach(b)}); });
    return reach;
}

}  // namespace

double Reach(const CadLine& line) { return std::max(Reach(line.p0), Reach(line.p1)); }

double Reach(const CadTriangle& t) { return std::max({Reach(t.vertex0), Reach(t.vertex1), Reach(t.vertex2)}); }

double Reach(const CadText& text) {
    return std::max({Reach(text.baseLine), Reach(text.topEdge), Reach(text.bottomEdge), Reach(text.gripPoint),
                     ReachOf(text.strokes)});
}

namespace {

// Whether a record is finite, with reach raised to its Reach where that
// passes limit, else to no more than limit: what tells whether a record
// reaches past limit, and by how much, without reading a placed text's points
// when its placement alone keeps them within.
template <class Record>
bool FiniteReaching(const Record& record, double, double& reach) {
    reach = std::max(reach, Reach(record));
    return IsFinite(record);
}

// A text's placement is read once for both.
bool FiniteReaching(const CadText& text, double limit, double& reach) {
    const double bound = text.strokes.ReachBound();
    const double box =
        std::max({Reach(text.baseLine), Reach(text.topEdge), Reach(text.bottomEdge), Reach(text.gripPoint)});
    reach = std::max(reach, bound <= limit ? box : std::max(box, ReachOf(text.strokes)));
    return IsFiniteWith(text, bound);
}

}  // namespace

void CheckText(const CadText& text, TextsChecked& checked) {
    checked.finite = FiniteReaching(text, kMaxShownCoordinate, checked.reach) && checked.finite;
    ++checked.count;
}

double Reach(const CadGroup& group) {
    return std::max({Reach(group.basePoint), ReachOf(group.lines), ReachOf(group.snapLines),
                     ReachOf(group.triangles), ReachOf(group.texts)});
}

double DocumentReach(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                     const CadGroupArray& groups) {
    return std::max({ReachOf(lines), ReachOf(triangles), ReachOf(texts), ReachOf(groups)});
}

void RecordRounding::Add(const Point3& stored, const Point3& seen) {
    const double c[3] = {stored.x, stored.y, stored.z};
    const double v[3] = {std::fabs(seen.x), std::fabs(seen.y), std::fabs(seen.z)};
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(c[k])) continue;
        low_[k] = std::min(low_[k], c[k]);
        high_[k] = std::max(high_[k], c[k]);
        if (std::isfinite(v[k])) seen_ = std::max(seen_, v[k]);
        const double magnitude = std::fabs(c[k]);
        if (magnitude > 2 * v[k]) coarsest_ = std::max(coarsest_, magnitude);
    }
}

bool RecordRounding::Kept(double atLeast) const {
    double size = atLeast;
    for (int k = 0; k < 3; ++k)
        if (high_[k] > low_[k]) size = std::max(size, high_[k] - low_[k]);
    // One point: its seen coordinates' magnitude, and at least 1, since a
    // point at the origin has none to measure against.
    if (size == 0) size = std::max(seen_, 1.0);
    // Half the spacing of the coarsest coordinate: the most storing it moves it.
    return coarsest_ * (DBL_EPSILON / 2) <= kKeptFraction * size;
}

double GroupSize(const CadGroup& group) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const auto add = [&](const Point3& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], c[k]);
            high[k] = std::max(high[k], c[k]);
        }
    };
    for (const CadLineArray* lines : {&group.lines, &group.snapLines})
        for (size_t i = 0; i < lines->GetCount(); ++i) {
            add((*lines)[i].p0);
            add((*lines)[i].p1);
        }
    for (size_t i = 0; i < group.triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) add(group.triangles[i].Vertex(k));
    for (size_t i = 0; i < group.texts.GetCount(); ++i)
        for (const TextEdge* l : {&group.texts[i].topEdge, &group.texts[i].bottomEdge}) {
            add(l->p0);
            add(l->p1);
        }
    double size = 0;
    for (int k = 0; k < 3; ++k)
        if (high[k] > low[k] && std::isfinite(high[k] - low[k])) size = std::max(size, high[k] - low[k]);
    return size;
}

namespace {

Point3 Seen(const Point3& p, const Point3& offset) { return {p.x + offset.x, p.y + offset.y, p.z + offset.z}; }

void AddPoint(RecordRounding& r, const Point3& p, const Point3& offset) { r.Add(p, Seen(p, offset)); }

// A line record or a side of a text's box.
template <class Line>
void AddLine(RecordRounding& r, const Line& l, const Point3& offset) {
    AddPoint(r, l.p0, offset);
    AddPoint(r, l.p1, offset);
}

bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

template <class Line>
bool SamePoints(const Line& a, const Line& b) {
    return SamePoint(a.p0, b.p0) && SamePoint(a.p1, b.p1);
}

bool SamePoints(const CadTriangle& a, const CadTriangle& b) {
    return SamePoint(a.vertex0, b.vertex0) && SamePoint(a.vertex1, b.vertex1) && SamePoint(a.vertex2, b.vertex2);
}

bool SamePoints(const CadText& a, const CadText& b) {
    if (!SamePoints(a.baseLine, b.baseLine) || !SamePoints(a.topEdge, b.topEdge) ||
        !SamePoints(a.bottomEdge, b.bottomEdge) || !SamePoint(a.gripPoint, b.gripPoint) ||
        a.strokes.GetCount() != b.strokes.GetCount())
        return false;
    // Strokes are walked rather than indexed: a moved text's stroke is found
    // by a walk of its own.
    std::vector<Point3> ends;
    ends.reserve(2 * a.strokes.GetCount());
    a.strokes.ForEach([&ends](const Point3& p0, const Point3& p1) {
        ends.push_back(p0);
        ends.push_back(p1);
    });
    size_t k = 0;
    bool same = true;
    b.strokes.ForEach([&](const Point3& p0, const Point3& p1) {
        same = same && SamePoint(ends[k], p0) && SamePoint(ends[k + 1], p1);
        k += 2;
    });
    return same;
}

}  // namespace

bool KeepsPoints(const CadLine& line, const Point3& offset, double atLeast) {
    RecordRounding r;
    AddLine(r, line, offset);
    return r.Kept(atLeast);
}

bool KeepsPoints(const CadTriangle& t, const Point3& offset) {
    RecordRounding r;
    for (int k = 0; k < 3; ++k) AddPoint(r, t.Vertex(k), offset);
    return r.Kept();
}

bool KeepsPoints(const CadText& text, const Point3& offset) {
    RecordRounding r;
    AddLine(r, text.baseLine, offset);
    for (const TextEdge* l : {&text.topEdge, &text.bottomEdge}) AddLine(r, *l, offset);
    AddPoint(r, text.gripPoint, offset);
    text.strokes.ForEach([&](const Point3& a, const Point3& b) {
        AddPoint(r, a, offset);
        AddPoint(r, b, offset);
    });
    return r.Kept();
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

bool IsFinite(const CadText& text) { return IsFiniteWith(text, text.strokes.ReachBound()); }

bool IsFinite(const CadGroup& group) {
    return IsFinite(group.basePoint) && AllFinite(group.lines) && AllFinite(group.snapLines) &&
           AllFinite(group.triangles) && AllFinite(group.texts);
}

bool DocumentIsFinite(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                      const CadGroupArray& groups) {
    return AllFinite(lines) && AllFinite(triangles) && AllFinite(texts) && AllFinite(groups);
}

WriteCheckpoint::WriteCheckpoint(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                                 CadGroupArray& groups, GroupNameLinkArray* links, const Point3& offset)
    : lines_(lines),
      triangles_(triangles),
      texts_(texts),
      groups_(groups),
      links_(links),
      offset_(offset),
      linesBefore_(lines),
      trianglesBefore_(triangles),
      textsBefore_(texts),
      groupsBefore_(groups),
      linksBefore_(links ? *links : GroupNameLinkArray()) {}

// Only chunks the write made or made its own are read: a chunk the document
// held before held finite records. A group in a changed chunk is compared with
// the group that stood at its place, whose arrays its own still share where
// the write left them alone; a group added is compared with an empty one, so
// it is read whole. The document as it was is read only when what the write
// made lies beyond the view's reach. A record the rounding rule refuses is
// compared with the record that stood at its place, so a write beside a record
// that was already there is not refused for that record.
WriteVerdict WriteCheckpoint::Verdict() const {
    double reach = 0;
    bool rounded = false;
    // With no offset every coordinate is stored as it is seen: nothing to round.
    const bool noOffset = offset_.x == 0 && offset_.y == 0 && offset_.z == 0;
    const auto take = [&](const auto& record, const auto* before, size_t i) {
        if (!FiniteReaching(record, kMaxShownCoordinate, reach)) return false;
        if (!rounded && !noOffset && !KeepsPoints(record, offset_))
            rounded = i >= before->GetCount() || !SamePoints(record, (*before)[i]);
        return true;
    };
    const auto inArray = [&take](const auto* before) {
        return [&take, before](const auto& record, size_t i) { return take(record, before, i); };
    };
    // A group's snap line that its own size does not keep is measured against
    // the group's, measured once for all its snap lines (groupSize < 0 until then).
    const auto snapLinesOf = [&](const CadGroup& g, const CadLineArray* before, double& groupSize) {
        return [&, before](const CadLine& l, size_t i) {
            reach = std::max(reach, Reach(l));
            if (!IsFinite(l)) return false;
            if (rounded || noOffset || KeepsPoints(l, offset_)) return true;
            if (groupSize < 0) groupSize = GroupSize(g);
            if (!KeepsPoints(l, offset_, groupSize))
                rounded = i >= before->GetCount() || !SamePoints(l, (*before)[i]);
            return true;
        };
    };
    // Texts a writer checked as it wrote them are not read again but for
    // their rounding. A move of many groups vouches for each: they are looked
    // up in order of their arrays, the latest vouch for an array last among
    // its own, not by a pass over every vouch for each group.
    std::vector<Vouched> vouched(vouched_);
    const auto byArray = [](const Vouched& a, const Vouched& b) {
        return std::less<const CadTextArray*>()(a.texts, b.texts);
    };
    std::stable_sort(vouched.begin(), vouched.end(), byArray);
    const auto textsIn = [&](const CadTextArray& texts, const CadTextArray& before) {
        const auto after = std::upper_bound(vouched.begin(), vouched.end(), Vouched{&texts, {}}, byArray);
        if (noOffset && after != vouched.begin()) {
            const Vouched& v = *(after - 1);
            if (v.texts == &texts && v.checked.count == texts.GetCount()) {
                reach = std::max(reach, v.checked.reach);
                return v.checked.finite;
            }
        }
        return texts.AllChangedFrom(before, inArray(&before));
    };
    if (!lines_.AllChangedFrom(linesBefore_, inArray(&linesBefore_)) ||
        !triangles_.AllChangedFrom(trianglesBefore_, inArray(&trianglesBefore_)) ||
        !textsIn(texts_, textsBefore_))
        return WriteVerdict::kNotFinite;
    const CadGroup none{};  // what a group added is compared with: nothing
    const bool finite = groups_.AGroup.AllChangedFrom(groupsBefore_.AGroup, [&](const CadGroup& g, size_t i) {
        const CadGroup& before = i < groupsBefore_.GetCount() ? groupsBefore_[i] : none;
        reach = std::max(reach, Reach(g.basePoint));
        double groupSize = -1;
        return IsFinite(g.basePoint) && g.lines.AllChangedFrom(before.lines, inArray(&before.lines)) &&
               g.snapLines.AllChangedFrom(before.snapLines, snapLinesOf(g, &before.snapLines, groupSize)) &&
               g.triangles.AllChangedFrom(before.triangles, inArray(&before.triangles)) &&
               textsIn(g.texts, before.texts);
    });
    if (!finite) return WriteVerdict::kNotFinite;
    if (rounded) return WriteVerdict::kRoundedAway;
    if (reach <= kMaxShownCoordinate ||
        reach <= DocumentReach(linesBefore_, trianglesBefore_, textsBefore_, groupsBefore_))
        return WriteVerdict::kTaken;
    return WriteVerdict::kBeyondView;
}

void WriteCheckpoint::Vouch(const CadTextArray& texts, const TextsChecked& checked) {
    if (checked.count >= kLeastVouchedTexts) vouched_.push_back({&texts, checked});
}

void WriteCheckpoint::Restore() {
    lines_ = linesBefore_;
    triangles_ = trianglesBefore_;
    texts_ = textsBefore_;
    groups_ = groupsBefore_;
    if (links_) *links_ = linksBefore_;
}
