// Grip commands that turn or scale the selection about the base point: grip
// rotate (a typed or picked angle in the working plane, a reference angle,
// copies until Enter) and grip scale (all axes or one, a reference length, one
// set of copies).
#include <cmath>

#include "commands/frame.h"
#include "commands/grip_frame.h"

using gripframe::GripFrame;

namespace {

// ---- grip rotate ----

const cmds::OptionLetter kRotateOptions[] = {{"c", "C", 1}, {"b", "B", 0}, {"r", "R", 0}};
enum { kRotateCopy = 0, kRotateBase = 1, kRotateReference = 2 };

// One turn in the working plane: the triple and the angle in degrees that is
// added to text angles.
struct PlaneTurn {
    RotationTriple triple;
    double degrees = 0;
};

// The turn of an in-plane direction; false for a direction of no length. The
// direction is scaled before it is squared, so a huge one turns as a small one
// of the same direction does.
bool TurnOfDirection(double a, double b, PlaneTurn& turn) {
    const Point3 d = ScaledDirection({a, b, 0});
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length == 0) return false;
    turn.triple = RotationTriple{d.x, d.y, length};
    turn.degrees = gripframe::DirectionDegrees(a, b);
    return true;
}

// The in-plane components of the current input: an absolute point less from,
// a typed vector as it stands.
void InPlaneDirection(const cmds& e, const Point3& from, int plane, double& a, double& b) {
    const cmdframe::PlaneAxes ax = cmdframe::AxesOf(plane);
    const Point3 p{e.m_cmdInput.x, e.m_cmdInput.y, e.m_cmdInput.z};
    a = cmdframe::Coord(p, ax.a);
    b = cmdframe::Coord(p, ax.b);
    if (e.m_cmdInput.kind == kInputAbsolute) {
        a -= cmdframe::Coord(from, ax.a);
        b -= cmdframe::Coord(from, ax.b);
    }
}

// What the points and normals of the working copies become under one turn
// about the base point b: b + the copy turned as a vector.
struct Turning {
    PlaneTurn turn;
    Point3 base;
    int plane;
    Point3 Point(const Point3& p) const {
        Point3 out = p;
        RotatePoint(p, turn.triple, base, plane + 10, out);
        return out;
    }
    Point3 Normal(const Point3& n) const {
        Point3 out = n;
        RotateNormal(n, turn.triple, plane, out);
        return out;
    }
    void Triangle(CadTriangle& t, const CadTriangle& w) const {
        for (int k = 0; k < 3; ++k) {
            t.Vertex(k) = Point(w.Vertex(k));
            t.Normal(k) = Normal(w.Normal(k));
        }
    }
    void Text(CadText& t, const CadText& w) const {
        gripframe::SetTextFrom(t, w, Point(w.baseLine.p0), w.mirrored, turn.degrees + w.angle, w.height);
    }
    void Group(CadGroup& g) const { g.Rotate(turn.triple, turn.degrees, base, plane + 10); }
};

// The working copies made again from the selection: each turned by the
// reference turn about the base point and held relative to it.
void RebuildTurned(GripFrame& grip, const Point3& base, int plane, const PlaneTurn& reference) {
    gripframe::CopyMap map;
    const RotationTriple t = reference.triple;
    map.point = [base, t, plane](const Point3& p) {
        const Point3 q = gripframe::Minus(p, base);
        Point3 out = q;
        RotatePoint(q, t, Point3{}, plane, out);
        return out;
    };
    map.normal = [t, plane](const Point3& n) {
        Point3 out = n;
        RotateNormal(n, t, plane, out);
        return out;
    };
    map.turnsTexts = true;
    map.textAngle = reference.degrees;
    const double degrees = reference.degrees;
    map.group = [base, t, degrees, plane](CadGroup& g) {
        g.Rotate(t, degrees, base, plane);
        g.TranslateBack(base);
    };
    grip.MakeWorkingCopies(map, gripframe::kHideUnlessCopying);
}

// The reference turn: by minus the reference angle, so that an angle given
// afterwards is measured from the reference direction.
PlaneTurn StoredReference(const cmds& e) {
    PlaneTurn turn;
    TurnOfDirection(e.m_refRotation[0], e.m_refRotation[1], turn);
    return turn;
}

// A new reference turn: stored, the working copies rebuilt with it, the band
// restarted from the base point, back to the main prompt.
void ApplyReference(cmds& e, GripFrame& grip, const PlaneTurn& reference) {
    e.m_refRotation[0] = reference.triple.c;
    e.m_refRotation[1] = reference.triple.s;
    RebuildTurned(grip, e.m_basePoint.p, e.CurrentPlane(), reference);
    e.StartBand(gripframe::InPlane(e.m_basePoint.p, e.CurrentPlane()), 1);
    e.BackToMainPrompt();
}

// A typed reference angle A: a turn by -A, exact at the quarter turns.
PlaneTurn ReferenceOfAngle(double degrees) {
    PlaneTurn turn;
    turn.triple = cmdframe::DegreesToTriple(degrees);
    turn.triple.s = -turn.triple.s;
    turn.degrees = -degrees;
    return turn;
}

// Steps 3 and 4 of grip rotate: the reference as a typed angle, or as the
// direction from a first point to a second.
void TakeRotateReference(cmds& e, GripFrame& grip, cmds::AnswerKind kind) {
    if (kind == cmds::kAnswerNumber) {
        if (!gripframe::IsTurnableAngle(e.m_cmdInput.x)) {
            e.Print(cmds::Tr("Data reject"));
            return;
        }
        ApplyReference(e, grip, ReferenceOfAngle(e.m_cmdInput.x));
        return;
    }
    const Point3 p = e.InputPoint(&e.m_basePoint.p);
    if (e.m_step == 3) {
        e.m_refPoint = gripframe::InPlane(p, e.CurrentPlane());
        e.StartBand(e.m_refPoint, 1);
        e.m_step = 4;
        return;
    }
    const cmdframe::PlaneAxes ax = cmdframe::AxesOf(e.CurrentPlane());
    const double a = cmdframe::Coord(p, ax.a) - cmdframe::Coord(e.m_refPoint, ax.a);
    const double b = cmdframe::Coord(p, ax.b) - cmdframe::Coord(e.m_refPoint, ax.b);
    PlaneTurn reference;
    if (TurnOfDirection(a, -b, reference)) ApplyReference(e, grip, reference);
}

// Step 1 of grip rotate: the angle, then copies (the command stays) or the
// selection turned (the command ends).
void TakeRotateAngle(cmds& e, GripFrame& grip, cmds::AnswerKind kind) {
    PlaneTurn turn;
    if (kind == cmds::kAnswerNumber) {
        if (!gripframe::IsTurnableAngle(e.m_cmdInput.x)) {
            e.Print(cmds::Tr("Data reject"));
            return;
        }
        turn.triple = cmdframe::DegreesToTriple(e.m_cmdInput.x);
        turn.degrees = e.m_cmdInput.x;
    } else {
        double a = 0, b = 0;
        InPlaneDirection(e, e.m_basePoint.p, e.CurrentPlane(), a, b);
        if (!TurnOfDirection(a, b, turn)) return;
    }
    const Turning r{turn, e.m_basePoint.p, e.CurrentPlane()};
    if (e.m_copyMode) {
        grip.PlaceCopies(r);
        return;
    }
    if (grip.TransformSelection(r)) e.EndCommand();
}

// ---- grip scale ----

const cmds::OptionLetter kScaleOptions[] = {{"c", "C", 1}, {"r", "R", 0}, {"x", "X", 0},
                                            {"y", "Y", 0}, {"z", "Z", 0}, {"a", "A", 1}};
enum { kScaleCopy = 0, kScaleReference = 1, kScaleFirstAxis = 2 };

// The axis options in option order: message, main prompt, axis mask.
const struct {
    const char* message;
    const char* prompt;
    int mask;
} kScaleAxes[] = {
    {"Scale in X", "Scale [Copy/Reference/X/Y/Z/All](X):", kScaleX},
    {"Scale in Y", "Scale [Copy/Reference/X/Y/Z/All](Y):", kScaleY},
    {"Scale in Z", "Scale [Copy/Reference/X/Y/Z/All](Z):", kScaleZ},
    {"Scale in all axes", "Scale [Copy/Reference/X/Y/Z/All](All):", kScaleAll},
};

Point3 XyOf(const Point3& p) { return {p.x, p.y, 0}; }

struct Scaling {
    Point3 base;
    double factor;
    int mask;
    Point3 Point(const Point3& p) const {
        Point3 out;
        ScalePoint(p, base, factor, mask, out);
        return out;
    }
    void Triangle(CadTriangle& t, const CadTriangle& w) const {
        for (int k = 0; k < 3; ++k) t.Vertex(k) = Point(w.Vertex(k));
        t.ComputeFaceNormal();
    }
    // A text's height follows the factor whatever the mask.
    void Text(CadText& t, const CadText& w) const {
        gripframe::SetTextFrom(t, w, Point(w.baseLine.p0), w.mirrored, w.angle, factor * w.height);
    }
    void Group(CadGroup& g) const { g.Scale(base, factor, mask); }
};

// The factor of the current input: its x-y distance from the band's anchor
// (a vector's own x-y length, a number as it stands) over the reference length.
double ScaleFactor(const cmds& e) {
    const CmdInput& in = e.m_cmdInput;
    const double reference = e.m_previewScale[0];
    if (in.kind == kInputNumber) return in.x / reference;
    double dx = in.x, dy = in.y;
    if (in.kind == kInputAbsolute) {
        dx -= e.m_rubberBand.anchor.x;
        dy -= e.m_rubberBand.anchor.y;
    }
    return Length({dx, dy, 0}) / reference;
}

// Steps 3 and 4 of grip scale: a first reference point, then a second point or
// a length; a length of 0 counts as 1.
void TakeScaleReference(cmds& e, GripFrame& grip, cmds::AnswerKind kind) {
    double length = e.m_cmdInput.x;
    if (kind != cmds::kAnswerNumber) {
        const Point3 p = e.InputPoint(&e.m_basePoint.p);
        if (e.m_step == 3) {
            e.m_refPoint = p;
            e.StartBand(p, 1);
            e.m_step = 4;
            return;
        }
        length = Length(gripframe::Minus(p, e.m_refPoint));
    }
    if (!e.AcceptLength(length)) return;
    e.m_previewScale[0] = length == 0 ? 1.0 : length;
    e.StartBand(XyOf(e.m_basePoint.p), 1);
    grip.ShowForCopyMode();
    e.BackToMainPrompt();
}

}  // namespace

void cmds::CmdGripRotate() {
    GripFrame grip(*this);
    if (m_step == 0) {
        grip.Start("--Grip-Rotate--", "Rotate [Base point/Copy/Reference]:", kPreviewRotate, false);
        m_refPoint = Point3{};
        m_refRotation[0] = 1;
        m_refRotation[1] = 0;
        grip.MakeWorkingCopies(gripframe::RelativeTo(m_cursorPoint.p), gripframe::kHideUnlessCopying);
        StartBand(gripframe::InPlane(m_cursorPoint.p, CurrentPlane()), 1);
        return;
    }
    const bool options = m_step == 1;  // the letters are no answer at the later steps
    const Answer answer = ReadAnswer(GripFrame::CancelRules(options ? kRotateOptions : nullptr, options ? 3 : 0));
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption:
            if (answer.option == kRotateCopy) grip.OptionCopy("Copy");
            else if (answer.option == kRotateBase) grip.OptionBasePoint("Rotate (Base point):");
            else grip.OptionReference("Rotate (Reference):", false);
            return;
        case kAnswerNumber:
        case kAnswerPoint:
            if (m_step == 1) {
                TakeRotateAngle(*this, grip, answer.kind);
            } else if (m_step >= 3) {
                TakeRotateReference(*this, grip, answer.kind);
            } else if (TakeBasePoint(answer.kind)) {
                ApplyReference(*this, grip, StoredReference(*this));
            }
            return;
        default: NoMatch(); return;
    }
}

void cmds::CmdGripScale() {
    GripFrame grip(*this);
    if (m_step == 0) {
        grip.Start("--Grip-Scale--", "Scale [Copy/Reference/X/Y/Z/All](All):", kPreviewScale, false);
        m_previewAxes = kScaleAll;
        m_previewScale[0] = 1.0;
        // Exact copies: nothing is subtracted, the scale works about the base point.
        grip.MakeWorkingCopies(gripframe::RelativeTo(Point3{}), gripframe::kHideUnlessCopying);
        StartBand(XyOf(m_cursorPoint.p), 1);
        return;
    }
    // Enter and the right button end the command without "**Cancel**": Enter
    // leaves an empty history line, the right button none.
    StepRules rules;
    if (m_step == 1) {
        rules.options = kScaleOptions;
        rules.optionCount = sizeof kScaleOptions / sizeof kScaleOptions[0];
    }
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerEnter:
            Print(wxEmptyString);
            EndCommand();
            return;
        case kAnswerRightButton: EndCommand(); return;
        case kAnswerOption:
            if (answer.option == kScaleCopy) {
                grip.OptionCopy("Copy");
            } else if (answer.option == kScaleReference) {
                grip.OptionReference("Scale (Reference):", true);
            } else {
                const auto& axis = kScaleAxes[answer.option - kScaleFirstAxis];
                Print(Tr(axis.message));
                ShowPrompt(Tr(axis.prompt));
                m_previewAxes = axis.mask;
            }
            return;
        case kAnswerNumber:
        case kAnswerPoint: {
            if (m_step != 1) {
                TakeScaleReference(*this, grip, answer.kind);
                return;
            }
            const Scaling r{m_basePoint.p, ScaleFactor(*this), m_previewAxes};
            if (m_copyMode ? grip.PlaceCopies(r) : grip.TransformSelection(r)) EndCommand();
            return;
        }
        default: NoMatch(); return;
    }
}
