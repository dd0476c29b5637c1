// Screen-space queries of a canvas on the processor: the grip hit test, the
// object snap on a picked entity and the window selection.
#include <GL/gl.h>

#include <array>

#include "engine/checked_format.h"
#include "model/screen.h"
#include "view/gl_app_area.h"
#include "view/paint_breaks.h"
#include "view/scene_access.h"
#include "view/view_text.h"

using scene::At;
using scene::MutableAt;
using scene::ReadOnly;
using scene::Midpoint;

namespace {

// The grip test's box around the mouse, shared best depth and result.
struct GripProbe {
    // best and result are references, so each probe call and the group picker in HitGrip update
    // the same nearest depth and the same hit.
    const ViewMatrices& vm;
    int x, y, halfWidth, halfHeight;
    double& best;
    FlaggedPoint& result;
    void operator()(const Point3& p) const {
        const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, p);
        // Turns GL window y (up) into the mouse's y (down) before the box test.
        const double up = vm.viewport[3] - w.y;
        // The box is open: with x = 100 and halfWidth = 5 only 95 < w.x < 105 counts. Of the
        // points in the box, only one nearer than the best so far replaces the result.
        if (x - halfWidth < w.x && w.x < x + halfWidth && y - halfHeight < up && up < y + halfHeight &&
            w.depth < best) {
            best = w.depth;
            result = {p, 1};
        }
    }
};

// Squared pixel distance between a model point and the mouse.
double Distance2(const ViewMatrices& vm, const Point3& p, int x, int y) {
    // Mouse y is flipped into GL window y. Depth plays no part in the distance.
    const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, p);
    const double dx = w.x - x, dy = w.y - (vm.viewport[3] - y);
    return dx * dx + dy * dy;
}

const Point3& Nearer(const ViewMatrices& vm, const Point3& a, const Point3& b, int x, int y) {
    // On a tie the first point, a, is returned.
    return Distance2(vm, b, x, y) < Distance2(vm, a, x, y) ? b : a;
}

// Nearest point of segment a-b to the mouse in window space; a segment of no
// window length yields its first end.
Point3 NearestOnSegment(const ViewMatrices& vm, const Point3& a, const Point3& b, int x, int y) {
    // The direction is taken to window pixels by the linear part of m, with no perspective divide,
    // so the result matches ProjectToWindow only while m keeps w fixed, as an orthographic matrix
    // does.
    const WindowPoint wa = ProjectToWindow(vm.m, vm.viewport, a);
    const double* m = vm.m;
    const Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double dx = vm.viewport[2] / 2.0 * (m[0] * d.x + m[4] * d.y + m[8] * d.z);
    const double dy = vm.viewport[3] / 2.0 * (m[1] * d.x + m[5] * d.y + m[9] * d.z);
    const double length2 = dx * dx + dy * dy;
    double t = 0;
    // t projects the mouse offset from a's window point onto the window direction. For a direction
    // of (10, 0) pixels and the mouse 3 pixels to the right of a, t = 0.3.
    if (length2 > 0) t = ((x - wa.x) * dx + ((vm.viewport[3] - y) - wa.y) * dy) / length2;
    // Clamping t keeps the result between the two ends.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    // The mapping is linear, so the window t picks the same point along the model segment.
    return {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
}

// Which of three candidates the triangle rule picks, by their distances.
const Point3& TriangleRule(const std::array<Point3, 3>& c, const ViewMatrices& vm, int x, int y) {
    // Returns the nearest of the three. A tie between 0 and 1 gives c[0], and a tie of c[2] with
    // the nearest of the others gives c[2]. For example, d0 = 4, d1 = 9, d2 = 1 gives c[2].
    const double d0 = Distance2(vm, c[0], x, y), d1 = Distance2(vm, c[1], x, y), d2 = Distance2(vm, c[2], x, y);
    if (d1 < d0) return d1 < d2 ? c[1] : c[2];
    return d2 > d0 ? c[0] : c[2];
}

}  // namespace

// Tests the grips that PointPass draws and returns the nearest in depth that falls inside the box.
// Lines and texts need kShowLines, triangles need kShowTriangles, and groups are tested under any
// flags. Without wiring the default FlaggedPoint comes back unchanged.
FlaggedPoint GLAppArea::HitGrip(int x, int y, int halfWidth, int halfHeight) {
    FlaggedPoint result;
    if (!Wired()) return result;
    // Starting at depth 1.0 rejects any point at or beyond the far end of the depth range.
    double best = 1.0;
    const ViewMatrices vm = ReadMatrices();
    const GripProbe probe{vm, x, y, halfWidth, halfHeight, best, result};
    const int flags = DisplayFlags();
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kSelGroup) {
            if (const CadGroup* g = At(m_groups, item.index))
                g->PickSnapPointInBox(x, y, halfWidth, halfHeight, best, result, vm.viewport, vm.m);
        } else if (item.kind == kSelLine && (flags & kShowLines)) {
            if (const CadLine* l = At(m_lines, item.index))
                for (const Point3& p : {l->p0, l->p1, Midpoint(l->p0, l->p1)}) probe(p);
        } else if (item.kind == kSelText && (flags & kShowLines)) {
            if (const CadText* t = At(m_texts, item.index))
                for (const Point3& p : {t->topEdge.p0, t->topEdge.p1, t->bottomEdge.p0, t->bottomEdge.p1, t->gripPoint})
                    probe(p);
        } else if (item.kind == kSelTriangle && (flags & kShowTriangles)) {
            if (const CadTriangle* t = At(m_triangles, item.index))
                for (const Point3& p : {t->vertex0, t->vertex1, t->vertex2, Midpoint(t->vertex0, t->vertex1),
                                        Midpoint(t->vertex2, t->vertex0), Midpoint(t->vertex2, t->vertex1)})
                    probe(p);
        }
    }
    return result;
}

// The flag is cleared first, so a stale entry, an unknown kind or a mode other than end, mid or
// nearest leaves no snap point. A group snaps only in end mode.
void GLAppArea::SnapToEntity(int kind, int index, int x, int y) {
    if (!Wired()) return;
    FlaggedPoint& snap = *m_snapPoint;
    snap.flag = 0;
    const int mode = *m_snapMode;
    const ViewMatrices vm = ReadMatrices();
    auto found = [&](const Point3& p) { snap = {p, 1}; };
    if (kind == kSelLine) {
        const CadLine* l = At(m_lines, index);
        if (!l) return;
        // End picks the line end nearer the mouse in window pixels, p0 on a tie.
        if (mode == kSnapEnd) found(Nearer(vm, l->p0, l->p1, x, y));
        else if (mode == kSnapMid) found(Midpoint(l->p0, l->p1));
        else if (mode == kSnapNearest) found(NearestOnSegment(vm, l->p0, l->p1, x, y));
    } else if (kind == kSelTriangle) {
        const CadTriangle* t = At(m_triangles, index);
        if (!t) return;
        const Point3 &v0 = t->vertex0, &v1 = t->vertex1, &v2 = t->vertex2;
        // End and mid pick the nearest vertex or edge midpoint through TriangleRule.
        if (mode == kSnapEnd) found(TriangleRule({v0, v1, v2}, vm, x, y));
        else if (mode == kSnapMid) found(TriangleRule({Midpoint(v0, v1), Midpoint(v0, v2), Midpoint(v1, v2)}, vm, x, y));
        else if (mode == kSnapNearest) {
            // Nearest takes the closest of the three edges' nearest points. A later edge replaces
            // an earlier one only when strictly closer.
            Point3 best = NearestOnSegment(vm, v0, v1, x, y);
            for (const Point3& p : {NearestOnSegment(vm, v0, v2, x, y), NearestOnSegment(vm, v1, v2, x, y)})
                if (Distance2(vm, p, x, y) < Distance2(vm, best, x, y)) best = p;
            found(best);
        }
    } else if (kind == kSelText) {
        const CadText* t = At(m_texts, index);
        if (!t) return;
        // End uses only the bottom edge's ends. Mid takes the midpoint of the line from topEdge.p0
        // to bottomEdge.p1.
        if (mode == kSnapEnd) found(Nearer(vm, t->bottomEdge.p0, t->bottomEdge.p1, x, y));
        else if (mode == kSnapMid) found(Midpoint(t->topEdge.p0, t->bottomEdge.p1));
        // Nearest on a text: the nearest point of its bottom edge (the baseline).
        else if (mode == kSnapNearest) found(NearestOnSegment(vm, t->bottomEdge.p0, t->bottomEdge.p1, x, y));
    } else if (kind == kSelGroup && mode == kSnapEnd) {
        // The group writes its own point and flag into the shared snap point.
        if (const CadGroup* g = At(m_groups, index)) g->NearestSnapPoint(x, y, snap, vm.viewport, vm.m);
    }
}

namespace {

// Goes through MutableAt, the non-const path. It gives null for an unknown kind or an index
// outside its array.
int32_t* StateWord(GLAppArea& c, int kind, int index) {
    switch (kind) {
        case kSelLine: { CadLine* l = MutableAt(c.m_lines, index); return l ? &l->state : nullptr; }
        case kSelTriangle: { CadTriangle* t = MutableAt(c.m_triangles, index); return t ? &t->state : nullptr; }
        case kSelText: { CadText* t = MutableAt(c.m_texts, index); return t ? &t->state : nullptr; }
        case kSelGroup: { CadGroup* g = MutableAt(c.m_groups, index); return g ? &g->state : nullptr; }
        default: return nullptr;
    }
}

}  // namespace

int32_t* GLAppArea::EntityStateOf(int kind, int index) { return StateWord(*this, kind, index); }

// Every entity the window frames is appended, then the entries that repeat
// an earlier one go in one pass, so the work grows with the entities tested
// and the selection, not with their product; the entries appended name
// distinct entities, so a selection that was empty needs no such pass. The
// windows repaint now and then while it runs.
void GLAppArea::SelectWindow() {
    if (!Wired()) return;
    int bx = m_band[0], by = m_band[1], bw = m_band[2], bh = m_band[3];
    // A drag to the left or upward gives a negative size. With bx = 50 and bw = -20 this becomes
    // bx = 30, bw = 20.
    if (bw < 0) { bx += bw; bw = -bw; }
    if (bh < 0) { by += bh; bh = -bh; }
    const ViewMatrices vm = ReadMatrices();
    const int vh = vm.viewport[3];
    // Each entry already selected is subtracted here and each entry left at the end is added back,
    // so the final counts are the entities newly selected of each kind. For example, 3 lines
    // before and 5 after report 2.
    std::array<int, 5> counter{};
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const int kind = ReadOnly(m_selection)[i].kind;
        if (kind >= kSelLine && kind <= kSelGroup) --counter[static_cast<size_t>(kind)];
    }
    // The test is strict and stops short of the last row and column, so a point counts only
    // strictly inside the band's edge pixels. With bx = 10 and bw = 5, only 10 < wx < 14 counts.
    auto insideUp = [&](double wx, double down) { return bx < wx && wx < bx + bw - 1 && by < down && down < by + bh - 1; };
    auto inside = [&](const Point3& p) {
        const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, p);
        return insideUp(w.x, vh - w.y);
    };
    // Every framed entity is appended and marked selected, even one already in the selection. The
    // repeat is removed afterwards.
    auto add = [&](int kind, size_t index) {
        m_selection->Append(SelItem{kind, static_cast<int32_t>(index)});
        if (int32_t* state = EntityStateOf(kind, static_cast<int>(index))) SetEntityState(*state, kStateSelected);
    };
    // Read before any append, since the appends below change it.
    const bool wasEmpty = m_selection->IsEmpty();
    PaintBreaks breaks(this, m_paintBreakSeconds);
    const int flags = DisplayFlags();
    for (size_t i = 0; (flags & kShowLines) && i < m_lines->GetCount(); ++i, breaks.Tick())
        if (inside(ReadOnly(m_lines)[i].p0) && inside(ReadOnly(m_lines)[i].p1)) add(kSelLine, i);
    // Texts follow the line flag and need all four corners of their box inside.
    for (size_t i = 0; (flags & kShowLines) && i < m_texts->GetCount(); ++i, breaks.Tick()) {
        const CadText& t = ReadOnly(m_texts)[i];
        if (inside(t.topEdge.p0) && inside(t.topEdge.p1) && inside(t.bottomEdge.p0) && inside(t.bottomEdge.p1))
            add(kSelText, i);
    }
    for (size_t i = 0; (flags & kShowTriangles) && i < m_triangles->GetCount(); ++i, breaks.Tick()) {
        const CadTriangle& t = ReadOnly(m_triangles)[i];
        if (inside(t.vertex0) && inside(t.vertex1) && inside(t.vertex2)) add(kSelTriangle, i);
    }
    // Groups are tested under any display flags. A group whose ScreenBounds gives false is
    // skipped, and both corners of its bounds must be inside.
    for (size_t i = 0; i < m_groups->GetCount(); ++i, breaks.Tick()) {
        double lo[2], hi[2];
        if (ReadOnly(m_groups)[i].ScreenBounds(lo, hi, vm.m, vm.viewport) && insideUp(lo[0], vh - lo[1]) &&
            insideUp(hi[0], vh - hi[1]))
            add(kSelGroup, i);
    }
    // Indexed by kind in the same way as counter, with slot 0 unused.
    const size_t counts[5] = {0, m_lines->GetCount(), m_triangles->GetCount(), m_texts->GetCount(),
                              m_groups->GetCount()};
    if (!wasEmpty) RemoveRepeatedEntries(*m_selection, counts);
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const int kind = ReadOnly(m_selection)[i].kind;
        if (kind >= kSelLine && kind <= kSelGroup) ++counter[static_cast<size_t>(kind)];
    }
    // One English text for every count; the catalogue gives the plural forms.
    static const CountedText messages[] = {Counted("Selected %d line(s)", "Selected %d line(s)"),
                                           Counted("Selected %d triangle(s)", "Selected %d triangle(s)"),
                                           Counted("Selected %d text(s)", "Selected %d text(s)"),
                                           Counted("Selected %d group(s)", "Selected %d group(s)")};
    // One line is printed for each kind whose count changed, and none when the window framed
    // nothing new.
    for (int kind = kSelLine; kind <= kSelGroup; ++kind)
        if (const int count = counter[static_cast<size_t>(kind)]; count != 0)
            PrintLine(FormatCount(messages[kind - kSelLine], count));
}
