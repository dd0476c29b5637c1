// The slice command: the plane through three given points cuts every selected
// line, triangle and group. What lies on the side from which the points run
// counter-clockwise goes: entities wholly there are deleted, those across the
// plane are trimmed in place.
#include <utility>

#include "engine/cmds.h"
#include "model/slice.h"

namespace {

enum SliceStep { kStepFirst = 1, kStepSecond, kStepThird };

// The plane of the three corners. Points on one line, up to rounding, leave a
// cross product a few rounding errors long whose direction means nothing, so
// one that short beside the edges it comes from spans no plane either.
bool SpansPlane(const CadTriangle& t, PlaneEquation& plane) {
    if (t.GetPlane(plane) == 0) return false;
    const Point3 e1{t.vertex1.x - t.vertex0.x, t.vertex1.y - t.vertex0.y, t.vertex1.z - t.vertex0.z};
    const Point3 e2{t.vertex2.x - t.vertex0.x, t.vertex2.y - t.vertex0.y, t.vertex2.z - t.vertex0.z};
    const Point3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    return Length(n) > 1e-12 * Length(e1) * Length(e2);
}

// The document counts when the cut begins: an entry past them names nothing
// (the halves the cut appends are not named by any entry).
struct Counts {
    size_t lines, triangles, groups;
};

// Cuts the entity of one entry; true when nothing of it is left.
bool CutAway(cmds& e, const SelItem& item, const PlaneEquation& plane, const Counts& n) {
    if (item.index < 0) return false;
    const size_t at = static_cast<size_t>(item.index);
    switch (item.kind) {
        case kSelLine: return at < n.lines && (*e.m_lines)[at].ClipByPlane(plane) == -1;
        case kSelGroup: return at < n.groups && (*e.DSGr)[at].Slice(plane) == -1;
        case kSelTriangle: {
            if (at >= n.triangles) return false;
            Point3 values;
            const int code = (*e.m_triangles)[at].ClipByPlane(values, plane, e.m_sliceTriangle);
            if (code == -1) return true;
            if (IsQuadClip(code)) {
                const CadTriangle clipped = (*e.m_triangles)[at];
                e.m_triangles->AddNew().FromClipRemainder(values, plane, e.m_sliceTriangle, clipped, code);
            }
            return false;
        }
        default: return false;  // texts are not cut
    }
}

// Entries are examined from the last one; an entry whose entity goes is
// exchanged with the first entry not examined yet, which is examined next, so
// the front of the selection ends up naming exactly what is to be deleted. A
// cut whose new ends are not finite is refused: the document and the
// selection stay as they were, and so does the step.
void Cut(cmds& e, const PlaneEquation& plane) {
    SelItemArray& selection = *e.m_selection;
    const SelItemArray before = selection;
    const Counts n{e.m_lines->GetCount(), e.m_triangles->GetCount(), e.DSGr->GetCount()};
    size_t front = 0;
    const bool cut = e.WriteDocument([&] {
        for (size_t end = selection.GetCount(); end > front;) {
            if (CutAway(e, selection[end - 1], plane, n)) {
                std::swap(selection[end - 1], selection[front]);
                ++front;
            } else {
                --end;
            }
        }
    });
    if (!cut) {
        selection = before;
        return;
    }
    selection.RemoveAt(front, selection.GetCount() - front);
    e.DeleteSelection();
    e.EndCommand();
}

void TakePoint(cmds& e) {
    CadTriangle& points = e.m_sliceTriangle;
    if (e.m_step == kStepFirst) {
        points.vertex0 = e.InputPoint(nullptr);
        e.StartBand(points.vertex0, 1);
        e.ShowPrompt(cmds::Tr("pickpoint 2 or [Undo]:"));
    } else if (e.m_step == kStepSecond) {
        points.vertex1 = e.InputPoint(&points.vertex0);
        // P1's band becomes the second band; the first now runs from P2.
        e.m_rubberBand.secondAnchor = points.vertex0;
        e.m_rubberBand.secondOn = 1;
        e.m_bandColor2 = e.m_bandColor1;
        e.StartBand(points.vertex1, 1);
        e.ShowPrompt(cmds::Tr("Next point:"));
    } else {
        points.vertex2 = e.InputPoint(&points.vertex1);
        PlaneEquation plane;
        if (!SpansPlane(points, plane)) {
            e.Print(cmds::Tr("Error"));
            e.Print(cmds::Tr("The three points do not define a plane"));
            e.EndCommand();
            return;
        }
        Cut(e, plane);
        return;
    }
    ++e.m_step;
}

}  // namespace

void cmds::CmdSlice() {
    if (m_step == 0) {
        Print(Tr("--Slice--"));
        ShowPrompt(Tr("pickpoint 1:"));
        SetMouseMode(kMousePoint);
        m_step = kStepFirst;
        return;
    }
    StepRules rules;
    if (m_step != kStepFirst) {
        rules.options = &kUndoLetter;
        rules.optionCount = 1;
    }
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerEnter:  // Enter cancels too, echoed as the empty line it is
            Print(m_dataWord);
            EndCommand();
            return;
        case kAnswerOption: StepBackPoint(Tr("pickpoint 1:"), Tr("pickpoint 2 or [Undo]:")); return;
        case kAnswerNumber: Print(Tr("Data reject")); return;
        case kAnswerPoint: TakePoint(*this); return;
        default: NoMatch(); return;
    }
}
