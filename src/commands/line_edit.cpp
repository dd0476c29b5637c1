// Commands that edit loose lines in place or copy them: fillet (two lines
// meet at their crossing), extend (a line grows to the nearest boundary) and
// offset (a parallel copy on the side of a point, in planes parallel to XY).
#include <cmath>

#include "commands/frame.h"
#include "engine/cmds.h"

using cmdframe::AxesOf;
using cmdframe::Coord;
using cmdframe::PlaneAxes;

namespace {

CadLine* LineAt(const cmds& e, int index) {
    if (e.m_lines == nullptr || index < 0 || static_cast<size_t>(index) >= e.m_lines->GetCount()) return nullptr;
    return &(*e.m_lines)[static_cast<size_t>(index)];
}

// The document line that selection entry i names, or null when the entry is
// another kind (a window selection may have put one there) or names nothing.
CadLine* LineOfEntry(const cmds& e, size_t i) {
    if (e.m_selection == nullptr || e.m_lines == nullptr || i >= e.m_selection->GetCount()) return nullptr;
    const SelItem& item = (*e.m_selection)[i];
    return item.kind == kSelLine ? LineAt(e, item.index) : nullptr;
}

PlaneAxes PlaneOf(const cmds& e) { return AxesOf(e.CurrentPlane()); }

// Both lines lie in one plane parallel to the working plane (exact test).
bool SamePlane(const CadLine& a, const CadLine& b, int n) {
    const double h = Coord(a.p0, n);
    return Coord(a.p1, n) == h && Coord(b.p0, n) == h && Coord(b.p1, n) == h;
}

// Where line a meets line b in the working plane: ta along a (0 at a.p0, 1 at
// a.p1), tb along b, and the point itself at the height of a.p0. False for
// parallel or zero-length lines and for a crossing too far away to represent.
struct Crossing {
    double ta = 0, tb = 0;
    Point3 at;
};

bool Cross(const CadLine& a, const CadLine& b, const PlaneAxes& ax, Crossing& out) {
    const double ua = Coord(a.p1, ax.a) - Coord(a.p0, ax.a), ub = Coord(a.p1, ax.b) - Coord(a.p0, ax.b);
    const double va = Coord(b.p1, ax.a) - Coord(b.p0, ax.a), vb = Coord(b.p1, ax.b) - Coord(b.p0, ax.b);
    const double ra = Coord(b.p0, ax.a) - Coord(a.p0, ax.a), rb = Coord(b.p0, ax.b) - Coord(a.p0, ax.b);
    const double det = va * ub - ua * vb;
    if (det == 0) return false;
    out.ta = (rb * va - ra * vb) / det;
    out.tb = (ua * rb - ub * ra) / det;
    out.at = a.p0;
    Coord(out.at, ax.a) = Coord(a.p0, ax.a) + out.ta * ua;
    Coord(out.at, ax.b) = Coord(a.p0, ax.b) + out.ta * ub;
    return std::isfinite(out.ta) && std::isfinite(out.tb) && std::isfinite(out.at.x) && std::isfinite(out.at.y) &&
           std::isfinite(out.at.z);
}

Point3 PickedPoint(const PickInput& pick) { return {pick.x, pick.y, pick.z}; }

// 0 at p0, 1 at p1, and along the segment its parameter.
double PickPosition(const CadLine& line, const Point3& pick) {
    double d0 = 0, d1 = 0;
    line.EndDistance(d0, 1, pick);
    line.EndDistance(d1, 2, pick);
    return d0 / (d0 + d1);
}

double Distance(const Point3& a, const Point3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The end on the far side of the crossing from the pick moves to it.
void TrimTo(CadLine& line, double t, double pickPosition, const Point3& at) {
    if (t < pickPosition) line.SetP0(at);
    else line.SetP1(at);
}

// Fillet keeps the first line's pick position and index here.
enum { kFirstPosition = 0, kFirstLine = 1 };

}  // namespace

// ---- fillet ----

void cmds::CmdFillet() {
    if (m_step == 0) {
        BeginCommand(Tr("Select Lines:"), kMouseSelect);
        ClearSelection();
        m_pickCount = 0;
        return;
    }
    const Answer answer = ReadAnswer(StepRules());
    if (answer.kind == kAnswerDone) return;
    if (answer.kind != kAnswerPick) {
        NoMatch();
        return;
    }
    if (m_pickInput.selected == 0) {
        if (m_pickCount > 0) --m_pickCount;
        return;
    }
    // The line taken is the one the pick named (the viewport has appended it
    // to the selection); a window selection may have put other kinds or lines
    // before it, so no selection entry is read in its place.
    CadLine* line = m_pickInput.kind == kSelLine ? LineAt(*this, m_pickInput.index) : nullptr;
    CadLine* first = m_pickCount == 0 ? line : LineAt(*this, static_cast<int>(m_workValues[kFirstLine]));
    if (line == nullptr || first == nullptr) {
        Print(Tr("No lines selected"));
        CancelCommand();
        return;
    }
    const double position = PickPosition(*line, PickedPoint(m_pickInput));
    if (m_pickCount == 0) {
        m_workValues[kFirstPosition] = position;
        m_workValues[kFirstLine] = m_pickInput.index;
        m_pickCount = 1;
        return;
    }
    m_pickCount = 2;
    const PlaneAxes ax = PlaneOf(*this);
    Crossing c;
    if (!SamePlane(*first, *line, ax.n)) {
        Print(Tr("Lines must be in the same Plane"));
    } else if (!Cross(*first, *line, ax, c)) {
        Print(Tr("Lines don't intersect"));
    } else {
        TrimTo(*first, c.ta, m_workValues[kFirstPosition], c.at);
        TrimTo(*line, c.tb, position, c.at);
    }
    EndCommand();
}

// ---- extend ----

namespace {

// The crossing the object line grows to: one inside a boundary segment beats
// any on a boundary's extension, then the nearest to the pick, then the
// earliest entry.
struct ExtendChoice {
    bool found = false;
    bool inside = false;
    double distance = 0;
    Point3 at;

    void Offer(const Crossing& c, const Point3& pick) {
        const bool in = c.tb >= 0 && c.tb <= 1;
        const double d = Distance(pick, c.at);
        if (found && (inside && !in)) return;
        if (found && in == inside && !(d < distance)) return;
        found = true;
        inside = in;
        distance = d;
        at = c.at;
    }
};

}  // namespace

void cmds::CmdExtend() {
    if (m_step == 0) {
        BeginCommand(Tr("Select Boundary edge(s):"), kMouseSelect);
        ClearSelection();
        return;
    }
    const Answer answer = ReadAnswer(StepRules());
    if (answer.kind == kAnswerDone) return;
    if (m_step == 1) {
        if (answer.kind == kAnswerPick) return;  // the viewport collects the boundaries
        if (answer.kind == kAnswerEnter || answer.kind == kAnswerRightButton) {
            ShowPrompt(Tr("Select object to extend:"));
            m_step = 2;
            return;
        }
        NoMatch();
        return;
    }
    if (answer.kind != kAnswerPick) {
        NoMatch();
        return;
    }
    if (m_pickInput.selected == 0) return;  // a dropped boundary no longer counts
    if (m_selection->GetCount() < 2) {
        Print(Tr("No Boundary selected"));
        CancelCommand();
        return;
    }
    const size_t last = m_selection->GetCount() - 1;
    CadLine* line = m_pickInput.kind == kSelLine ? LineOfEntry(*this, last) : nullptr;
    if (line == nullptr) {
        Print(Tr("No lines selected"));
        CancelCommand();
        return;
    }
    const Point3 pick = PickedPoint(m_pickInput);
    double d0 = 0, d1 = 0;
    line->EndDistance(d0, 1, pick);
    line->EndDistance(d1, 2, pick);
    const PlaneAxes ax = PlaneOf(*this);
    ExtendChoice choice;
    for (size_t i = 0; i < last; ++i) {
        const CadLine* boundary = LineOfEntry(*this, i);
        Crossing c;
        if (boundary == nullptr || !SamePlane(*line, *boundary, ax.n) || !Cross(*line, *boundary, ax, c)) continue;
        if ((c.ta > 1 && d0 > d1) || (c.ta < 0 && d1 > d0)) choice.Offer(c, pick);
    }
    if (!choice.found) {
        Print(Tr("Can't extend"));
        SetEntityState(line->state, kStateNormal);
        m_selection->RemoveAt(last);
        return;
    }
    if (d1 > d0) line->SetP0(choice.at);
    else line->SetP1(choice.at);
}

// ---- offset ----

namespace {

// The first of two distance points lives in the work values; m_pickCount
// tells whether it has been given.
Point3 WorkPoint(const double* v) { return {v[0], v[1], v[2]}; }

// The offset of a line with equal z toward the side of c, at distance |d|; false
// when the line has no direction in the XY plane.
bool OffsetToward(const CadLine& line, const Point3& c, double d, Point3& offset) {
    const double dx = line.p1.x - line.p0.x, dy = line.p1.y - line.p0.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) return false;
    const Point3 left{-dy / length * d, dx / length * d, 0};
    const Point3 right{dy / length * d, -dx / length * d, 0};
    const Point3 testLeft{line.p0.x + left.x, line.p0.y + left.y, line.p0.z};
    const Point3 testRight{line.p0.x + right.x, line.p0.y + right.y, line.p0.z};
    offset = Distance(c, testRight) > Distance(c, testLeft) ? left : right;
    return true;
}

// A typed distance, Enter for the last one, or two points whose x-y distance
// it becomes (a result of 0 means 1).
void TakeOffsetDistance(cmds& e, cmds::AnswerKind kind) {
    if (kind == cmds::kAnswerPick) return;
    if (kind == cmds::kAnswerPoint && e.m_pickCount == 0) {
        e.m_workValues[0] = e.m_cmdInput.x;
        e.m_workValues[1] = e.m_cmdInput.y;
        e.m_workValues[2] = e.m_cmdInput.z;
        e.m_pickCount = 1;
        e.m_rubberBand.anchor = WorkPoint(e.m_workValues);
        e.m_rubberBand.kind = 1;
        return;
    }
    if (kind == cmds::kAnswerPoint) {
        const Point3 first = WorkPoint(e.m_workValues);
        const bool relative = e.m_cmdInput.kind == kInputRelative;
        const double distance =
            std::hypot(e.m_cmdInput.x - (relative ? 0 : first.x), e.m_cmdInput.y - (relative ? 0 : first.y));
        if (!e.AcceptLength(distance)) return;
        e.m_offsetDistance = distance == 0 ? 1.0 : distance;
        e.m_rubberBand.kind = 0;
    } else if (kind == cmds::kAnswerNumber) {
        e.m_offsetDistance = e.m_cmdInput.x;
    } else if (kind != cmds::kAnswerEnter && kind != cmds::kAnswerRightButton) {
        e.NoMatch();
        return;
    }
    e.ShowPrompt(cmds::Tr("Select side:"));
    e.m_step = 3;
}

// The side point: a copy of the line named by the first selection entry, then
// the next line is picked.
void TakeOffsetSide(cmds& e, cmds::AnswerKind kind) {
    if (kind == cmds::kAnswerPick) return;
    if (kind == cmds::kAnswerNumber) {
        e.Print(cmds::Tr("data format not valid"));
        return;
    }
    const CadLine* line = kind == cmds::kAnswerPoint ? LineOfEntry(e, 0) : nullptr;
    if (line == nullptr) {
        e.NoMatch();
        return;
    }
    if (line->p0.z != line->p1.z) {
        e.Print(cmds::Tr("Line must be in the same Plane XY"));
        return;
    }
    Point3 offset;
    if (!OffsetToward(*line, {e.m_cmdInput.x, e.m_cmdInput.y, e.m_cmdInput.z}, e.m_offsetDistance, offset)) {
        e.Print(cmds::Tr("Line has no length in Plane XY"));
        return;
    }
    CadLine copy;
    line->OffsetP0(offset, copy.p0);
    line->OffsetP1(offset, copy.p1);
    copy.SetColor0(line->color0);
    copy.SetColor1(line->color1);
    if (!e.WriteDocument([&] { e.m_lines->AddNew() = copy; })) return;
    e.m_rubberBand.kind = 0;
    e.ClearSelection();
    e.ShowPrompt(cmds::Tr("Select Item:"));
    e.SetMouseMode(kMouseSelect);
    e.m_step = 4;
}

}  // namespace

void cmds::CmdOffset() {
    const wxString distancePrompt = PromptTr("Select offset distance <%lf>:", m_offsetDistance);
    if (m_step == 0) {
        Print(Tr("offset"));
        m_pickCount = 0;
        if (m_selection->GetCount() == 1) {
            ShowPrompt(distancePrompt);
            SetMouseMode(kMousePoint);
            m_step = 2;
        } else {
            ClearSelection();
            ShowPrompt(Tr("Select Item:"));
            m_step = 1;
        }
        return;
    }
    const Answer answer = ReadAnswer(StepRules());
    if (answer.kind == kAnswerDone) return;
    switch (m_step) {
        case 1:
        case 4:
            if (answer.kind != kAnswerPick) {
                NoMatch();
                return;
            }
            ShowPrompt(m_step == 1 ? distancePrompt : Tr("Select side:"));
            SetMouseMode(kMousePoint);
            m_step = m_step == 1 ? 2 : 3;
            return;
        case 2: TakeOffsetDistance(*this, answer.kind); return;
        default: TakeOffsetSide(*this, answer.kind); return;
    }
}

