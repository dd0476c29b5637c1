// Commands that draw loose lines: the line chain (with Undo, Close and the
// ortho distance) and the rectangle in the working plane.
#include "commands/frame.h"
#include "engine/cmds.h"

using cmdframe::AxesOf;
using cmdframe::Coord;

namespace {

const cmds::OptionLetter kLineOptions[] = {{"u", "U", 0}, {"c", "C", 0}};
enum { kOptionUndo = 0, kOptionClose = 1 };

// The first point of the chain and its colour live in the work values.
Point3 WorkPoint(const double* v) { return {v[0], v[1], v[2]}; }
void SetWorkPoint(double* v, const Point3& p) {
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}

CadLine& AppendLine(CadLineArray& lines, const Point3& p0, const Point3& c0, const Point3& p1, const Point3& c1) {
    CadLine& line = lines.AddNew();
    line.SetP0(p0);
    line.SetColor0(c0);
    line.SetP1(p1);
    line.SetColor1(c1);
    return line;
}

// The end of an ortho distance d from the last point L: along the in-plane
// axis on which the cursor lies farther from L (a tie takes the second axis),
// at the cursor's height above the plane.
Point3 OrthoEnd(const Point3& last, const Point3& cursor, double d, int plane) {
    const cmdframe::PlaneAxes ax = AxesOf(plane);
    const double da = Coord(cursor, ax.a) - Coord(last, ax.a);
    const double db = Coord(cursor, ax.b) - Coord(last, ax.b);
    Point3 end = last;
    if (da * da > db * db) Coord(end, ax.a) = Coord(last, ax.a) + (da > 0 ? d : -d);
    else Coord(end, ax.b) = Coord(last, ax.b) + (db > 0 ? d : -d);
    Coord(end, ax.n) = Coord(cursor, ax.n);
    return end;
}

}  // namespace

// One line from the last point to the input; false (and "Data reject") for a
// distance while ortho is off, or for an end that is not finite.
bool cmds::AddChainLine() {
    const Point3 last = m_rubberBand.anchor;
    Point3 end;
    if (m_cmdInput.kind == kInputNumber) {
        if (m_ortho == nullptr || *m_ortho == 0) {
            Print(Tr("Data reject"));
            return false;
        }
        end = OrthoEnd(last, m_cursorPoint.p, m_cmdInput.x, CurrentPlane());
    } else {
        end = InputPoint(&last);
    }
    if (!WriteDocument([&] { AppendLine(*m_lines, last, m_bandColor1, end, CurrentColour()); })) return false;
    m_rubberBand.anchor = end;
    m_bandColor1 = CurrentColour();
    return true;
}

// Undo from step 3 on: the line made last goes, and its start is the last point again.
void cmds::StepBackChain() {
    if (!m_lines->IsEmpty()) {
        m_rubberBand.anchor = m_lines->Last().p0;
        m_bandColor1 = m_lines->Last().color0;
        m_lines->RemoveAt(m_lines->GetCount() - 1);
    }
    --m_step;
}

void cmds::CmdLine() {
    if (m_step == 0) {
        BeginCommand(Tr("pickpoint 1:"), kMousePoint);
        return;
    }
    StepRules rules = PointRules(m_step == 2);
    if (m_step >= 3) {
        rules.options = kLineOptions;
        rules.optionCount = 2;
    }
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption:
            if (m_step == 2) {
                StepBackPoint(Tr("pickpoint 1:"));
                return;
            }
            Print(m_dataWord);
            if (answer.option == kOptionUndo) {
                StepBackChain();
            } else if (WriteDocument([&] {
                           AppendLine(*m_lines, m_rubberBand.anchor, m_bandColor1, WorkPoint(m_workValues),
                                      WorkPoint(m_workValues + 3));
                       })) {
                EndCommand();
            }
            return;
        case kAnswerPoint:
        case kAnswerNumber:
            if (m_step == 1) {
                if (!StartBandAtInput(answer.kind, 1, Tr("pickpoint 2 or [Undo]:"))) return;
                SetWorkPoint(m_workValues, m_rubberBand.anchor);
                SetWorkPoint(m_workValues + 3, m_bandColor1);
                return;
            }
            if (!AddChainLine()) return;
            if (m_step == 2) ShowPrompt(Tr("Next point or [Close/Undo]:"));
            ++m_step;
            return;
        default: NoMatch(); return;
    }
}

// ---- rectangle ----

// The four sides from the first corner A to the second corner given by the
// input, in the plane through A parallel to the working plane; false when
// they were refused (not finite).
bool cmds::AddRectangle(const Point3& first) {
    const cmdframe::PlaneAxes ax = AxesOf(CurrentPlane());
    Point3 second = first;
    if (m_cmdInput.kind == kInputNumber) {
        const double side = std::abs(m_cmdInput.x);
        Coord(second, ax.a) += side;
        Coord(second, ax.b) += side;
    } else {
        const Point3 p{m_cmdInput.x, m_cmdInput.y, m_cmdInput.z};
        const bool relative = m_cmdInput.kind == kInputRelative;
        Coord(second, ax.a) = (relative ? Coord(first, ax.a) : 0) + Coord(p, ax.a);
        Coord(second, ax.b) = (relative ? Coord(first, ax.b) : 0) + Coord(p, ax.b);
    }
    Point3 k1 = first, k2 = first;
    Coord(k1, ax.a) = Coord(second, ax.a);
    Coord(k2, ax.b) = Coord(second, ax.b);
    const Point3 c = CurrentColour();
    return WriteDocument([&] {
        AppendLine(*m_lines, first, c, k1, c);
        AppendLine(*m_lines, k1, c, second, c);
        AppendLine(*m_lines, first, c, k2, c);
        AppendLine(*m_lines, k2, c, second, c);
    });
}

void cmds::CmdRectangle() {
    if (m_step == 0) {
        BeginCommand(Tr("Specify first corner:"), kMousePoint);
        return;
    }
    StepRules rules;
    rules.rightCancels = true;
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerPoint:
        case kAnswerNumber:
            if (m_step == 1) {
                StartBandAtInput(answer.kind, 2, Tr("Specify second corner:"));
                return;
            }
            if (AddRectangle(m_rubberBand.anchor)) EndCommand();
            return;
        default: NoMatch(); return;
    }
}
