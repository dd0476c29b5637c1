// The rotate 3D command: the selection, or a copy of it, turned about an axis
// parallel to X, Y or Z through a base point, by a typed angle or by the
// direction of a point from the rubber band's anchor.
#include <cmath>

#include "commands/frame.h"
#include "commands/grip_frame.h"

namespace {

const cmds::OptionLetter kRotate3dOptions[] = {
    {"c", "C", 0}, {"x", "X", 0}, {"y", "Y", 0}, {"z", "Z", 0}, {"b", "B", 0}};
enum { kOptionCopy = 0, kOptionX = 1, kOptionBase = 4 };

const char* const kAnglePrompts[] = {
    "Rotate 3d Angle [Base point/Copy/X/Y/Z]<X>:",
    "Rotate 3d Angle [Base point/Copy/X/Y/Z]<Y>:",
    "Rotate 3d Angle [Base point/Copy/X/Y/Z]<Z>:",
};
const char* const kAxisNames[] = {"X", "Y", "Z"};

// One turn about the axis through the centre.
struct AxisTurn {
    RotationTriple triple;
    double degrees;
    Point3 centre;
    int axis;
    Point3 Point(const Point3& p) const {
        Point3 out = p;
        RotatePoint(p, triple, centre, axis, out);
        return out;
    }
    void Triangle(CadTriangle& t, const CadTriangle& source) const {
        for (int k = 0; k < 3; ++k) {
            t.Vertex(k) = Point(source.Vertex(k));
            Point3 n = source.Normal(k);
            RotateNormal(source.Normal(k), triple, axis, n);
            t.Normal(k) = n;
        }
    }
    // A loose text keeps its angle: only its insertion point turns.
    void Text(CadText& t, const CadText& source) const {
        gripframe::SetTextFrom(t, source, Point(source.baseLine.p0), source.mirrored, source.angle, source.height);
    }
    void Group(CadGroup& g) const { g.Rotate(triple, degrees, centre, axis); }
};

void TurnInPlace(cmds& e, const gripframe::Selected& s, const AxisTurn& r) {
    for (size_t i : s.lines) {
        CadLine& line = (*e.m_lines)[i];
        line.SetP0(r.Point(line.p0));
        line.SetP1(r.Point(line.p1));
    }
    for (size_t i : s.triangles) r.Triangle((*e.m_triangles)[i], (*e.m_triangles)[i]);
    for (size_t i : s.texts) r.Text((*e.m_texts)[i], (*e.m_texts)[i]);
    for (size_t i : s.groups) r.Group((*e.DSGr)[i]);
}

// Turned copies appended to the document; group copies take fresh ids and no name.
void TurnCopies(cmds& e, const gripframe::Selected& s, const AxisTurn& r) {
    for (size_t i : s.lines) {
        CadLine& copy = e.m_lines->AddNew();
        const CadLine& line = (*e.m_lines)[i];
        copy.SetP0(r.Point(line.p0));
        copy.SetP1(r.Point(line.p1));
        copy.SetColor0(line.color0);
        copy.SetColor1(line.color1);
        copy.isSnapLine = line.isSnapLine;
    }
    for (size_t i : s.triangles) {
        CadTriangle& copy = e.m_triangles->AddNew();
        copy = (*e.m_triangles)[i];
        copy.state = kStateNormal;
        r.Triangle(copy, (*e.m_triangles)[i]);
    }
    for (size_t i : s.texts) r.Text(e.m_texts->AddNew(), (*e.m_texts)[i]);
    gripframe::GroupCopier groups(*e.DSGr, *e.AGrx, false);
    for (size_t i : s.groups) groups.Add((*e.DSGr)[i], [&r](CadGroup& g) { r.Group(g); });
}

// The turn of the current input: a typed angle, or the direction of a point
// from the band's anchor (of a vector as it stands) in x and y. False when
// there is nothing to turn by; rejected is set for an angle too large to use.
bool ReadTurn(const cmds& e, RotationTriple& triple, double& degrees, bool& rejected) {
    const CmdInput& in = e.m_cmdInput;
    if (in.kind == kInputNumber) {
        rejected = !gripframe::IsTurnableAngle(in.x);
        triple = cmdframe::DegreesToTriple(in.x);
        degrees = in.x;
        return !rejected;
    }
    double dx = in.x, dy = in.y;
    if (in.kind == kInputAbsolute) {
        dx -= e.m_rubberBand.anchor.x;
        dy -= e.m_rubberBand.anchor.y;
    }
    // Scaled before it is squared, so a huge direction turns as a small one does.
    const Point3 direction = ScaledDirection({dx, dy, 0});
    const double d = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (d == 0) return false;
    triple = RotationTriple{direction.x, direction.y, d};
    degrees = gripframe::DirectionDegrees(dx, dy);
    return true;
}

}  // namespace

void cmds::CmdRotate3d() {
    MessageGathering gathering;  // a missing font is reported once, not per text
    if (m_step == 0) {
        Print(Tr("--Rotate3d--"));
        m_copyMode = 0;
        m_basePoint.p = Point3{};
        const int plane = CurrentPlane();
        m_rotateAxis = plane >= 0 && plane <= 2 ? plane : 2;
        StartBand(Point3{}, 1);
        ShowPrompt(Tr(kAnglePrompts[m_rotateAxis]));
        SetMouseMode(kMousePoint);
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.enterCancels = true;
    if (m_step == 1) {
        rules.options = kRotate3dOptions;
        rules.optionCount = sizeof kRotate3dOptions / sizeof kRotate3dOptions[0];
    }
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption:
            if (answer.option == kOptionCopy) {
                m_copyMode = 1;
                Print(Tr("Copy"));
            } else if (answer.option == kOptionBase) {
                Print(Tr("Base point"));
                SetPrompt(Tr("Rotate (Base point):"));
                m_rubberBand.kind = 0;
                m_step = 2;
            } else {
                m_rotateAxis = answer.option - kOptionX;
                ShowPrompt(Tr(kAnglePrompts[m_rotateAxis]));
                Print(Tr(kAxisNames[m_rotateAxis]));
            }
            return;
        case kAnswerNumber:
        case kAnswerPoint: {
            if (m_step == 2) {
                if (!TakeBasePoint(answer.kind)) return;
                StartBand({m_basePoint.p.x, m_basePoint.p.y, 0}, 1);
                BackToMainPrompt();
                return;
            }
            RotationTriple triple;
            double degrees = 0;
            bool rejected = false;
            if (ReadTurn(*this, triple, degrees, rejected)) {
                const gripframe::Selected s = gripframe::CollectSelection(*this);
                const AxisTurn r{triple, degrees, m_basePoint.p, m_rotateAxis};
                const bool turned = WriteDocument([&] {
                    if (m_copyMode) TurnCopies(*this, s, r);
                    else TurnInPlace(*this, s, r);
                });
                if (!turned) return;
            } else if (rejected) {
                Print(Tr("Data reject"));
                return;
            }
            EndCommand();
            return;
        }
        default: NoMatch(); return;
    }
}
