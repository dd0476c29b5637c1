// Commands that build one new group from a few values: the regular polygon,
// the axis-aligned box and the subdivided sphere.
#include <climits>
#include <cmath>

#include "commands/frame.h"
#include "engine/cmds.h"

using cmdframe::AxesOf;
using cmdframe::Coord;

// The radius step of polygon and sphere. A zero or negative radius becomes 1,
// lying (as a typed radius does) along the working plane's first axis; a
// radius too long to be a number is refused (false).
bool cmds::ReadRadius(Point3& radiusVector, double& radius) {
    const int firstAxis = AxesOf(CurrentPlane()).a;
    bool reject = false;
    if (m_cmdInput.kind == kInputNumber) {
        radius = m_cmdInput.x;
        reject = !(radius > 0);
    } else {
        const Point3 p{m_cmdInput.x, m_cmdInput.y, m_cmdInput.z};
        const Point3& c = m_rubberBand.anchor;
        radiusVector = m_cmdInput.kind == kInputAbsolute ? Point3{p.x - c.x, p.y - c.y, p.z - c.z} : p;
        radius = Length(radiusVector);
        if (!AcceptLength(radius)) return false;
        if (radius != 0) {
            Print(FormatTr("radius=%0.3f", radius));
            return true;
        }
        // A zero relative vector takes radius 1 without a word.
        if (m_cmdInput.kind == kInputAbsolute) reject = true;
        radius = 1;
    }
    if (reject) {
        Print(Tr("Data reject, radius=1"));
        radius = 1;
    } else if (m_cmdInput.kind == kInputNumber) {
        Print(FormatTr("radius=%0.3f", radius));
    }
    radiusVector = {0, 0, 0};
    Coord(radiusVector, firstAxis) = radius;
    return true;
}

double cmds::DistanceFromAnchor() const {
    if (m_cmdInput.kind == kInputNumber) return m_cmdInput.x;
    const Point3 p{m_cmdInput.x, m_cmdInput.y, m_cmdInput.z};
    if (m_cmdInput.kind == kInputRelative) return Length(p);
    const Point3& b = m_rubberBand.anchor;
    return Length({p.x - b.x, p.y - b.y, p.z - b.z});
}

// Step 1 takes the centre, step 2 the radius and step 3 the count; a point at
// step 3 is ignored, as the count can only be typed.
void cmds::RunCentredSolid(const CentredSolid& solid) {
    if (m_step == 0) {
        BeginCommand(Tr("Specify center:"), kMousePoint);
        return;
    }
    StepRules rules;
    rules.rightCancels = m_step <= 2;
    const Answer answer = ReadAnswer(rules);
    if (answer.kind == kAnswerDone || answer.kind == kAnswerPick) return;
    const bool input = answer.kind == kAnswerPoint || answer.kind == kAnswerNumber;
    if (m_step == 1 && input) {
        StartBandAtInput(answer.kind, 1, Tr("Specify radius:"));
    } else if (m_step == 2 && input) {
        if ((this->*solid.takeRadius)()) m_step = 3;
    } else if (m_step == 3 && answer.kind == kAnswerNumber) {
        if ((this->*solid.takeCount)()) (this->*solid.build)();
    } else if (m_step == 3 && (answer.kind == kAnswerEnter || answer.kind == kAnswerRightButton)) {
        (this->*solid.build)();
    } else if (!(m_step == 3 && answer.kind == kAnswerPoint)) {
        NoMatch();
    }
}

// ---- polygon ----

void cmds::BuildPolygon() {
    const Point3 radius{m_workValues[0], m_workValues[1], m_workValues[2]};
    const bool built = WriteDocument([&] {
        CadGroup& group = BeginNewGroup();
        group.AddPolygon(m_rubberBand.anchor, radius, CurrentColour(), m_polygonSides, CurrentPlane());
        FinishNewGroup(group);
    });
    if (built) EndCommand();
}

bool cmds::TakePolygonRadius() {
    Point3 r;
    double length = 0;
    if (!ReadRadius(r, length)) return false;
    m_workValues[0] = r.x;
    m_workValues[1] = r.y;
    m_workValues[2] = r.z;
    m_rubberBand.kind = 0;
    ShowPrompt(PromptTr("Poly Segments<%0.2f>:", m_polygonSides));
    return true;
}

bool cmds::TakePolygonSides() {
    // Every side is a line of its own: a count without bound would allocate without bound.
    if (!(m_cmdInput.x <= kMaxPolygonSides)) {
        Print(FormatTr("Too many segments, at most %d", kMaxPolygonSides));
        return false;
    }
    m_polygonSides = m_cmdInput.x;
    ShowPrompt(PromptTr("Poly Segments<%0.2f>:", m_polygonSides));
    return true;
}

void cmds::CmdPolygon() {
    static constexpr CentredSolid kPolygon{&cmds::TakePolygonRadius, &cmds::TakePolygonSides,
                                           &cmds::BuildPolygon};
    if (m_step == 0) m_polygonSides = 8.0;
    RunCentredSolid(kPolygon);
}

// ---- box ----

void cmds::BuildBox() {
    const bool built = WriteDocument([&] {
        CadGroup& group = BeginNewGroup();
        group.AddBox(m_rubberBand.anchor, CurrentColour(), m_boxLength, m_boxWidth, m_boxHeight);
        FinishNewGroup(group);
    });
    if (built) EndCommand();
}

void cmds::CmdBox() {
    if (m_step == 0) {
        BeginCommand(Tr("Box Position:"), kMousePoint);
        return;
    }
    StepRules rules;
    rules.rightCancels = m_step == 1;
    const Answer answer = ReadAnswer(rules);
    if (answer.kind == kAnswerDone || answer.kind == kAnswerPick) return;
    const bool input = answer.kind == kAnswerPoint || answer.kind == kAnswerNumber;
    const bool keep = m_step >= 2 && (answer.kind == kAnswerEnter || answer.kind == kAnswerRightButton);
    if (m_step == 1 && input) {
        StartBandAtInput(answer.kind, 1, PromptTr("Box (Length):<%lf>", m_boxLength));
    } else if ((m_step == 2 || m_step == 3 || m_step == 4) && (input || keep)) {
        // A size measured between points too far apart to be a number is refused.
        const double size = input ? DistanceFromAnchor() : 0;
        if (input && !AcceptLength(size)) return;
        if (m_step == 2) {
            if (input) m_boxLength = size;
            ShowPrompt(PromptTr("Box (Width):<%lf>", m_boxWidth));
            m_step = 3;
        } else if (m_step == 3) {
            if (input) m_boxWidth = size;
            ShowPrompt(input ? Tr("Box (Height):<1>") : PromptTr("Box (Height):<%lf>", m_boxHeight));
            m_step = 4;
        } else {
            m_boxHeight = input ? size : 1.0;
            BuildBox();
        }
    } else {
        NoMatch();
    }
}

// ---- sphere ----

void cmds::BuildSphere() {
    const bool built = WriteDocument([&] {
        CadGroup& group = BeginNewGroup();
        group.AddSphere(m_rubberBand.anchor, m_workValues[0], CurrentColour(), m_sphereDetail);
        FinishNewGroup(group);
    });
    if (built) EndCommand();
}

bool cmds::TakeSphereRadius() {
    Point3 unused;
    if (!ReadRadius(unused, m_workValues[0])) return false;
    m_rubberBand.kind = 0;
    ShowPrompt(PromptTr("Sphere Detail Level<%d>:", m_sphereDetail));
    return true;
}

bool cmds::TakeSphereDetail() {
    // Each level multiplies the triangles by four; the level is also an int.
    const double level = std::trunc(m_cmdInput.x);
    if (!(level <= kMaxSphereDetail) || level < INT_MIN) {
        Print(FormatTr("Detail level out of range, at most %d", kMaxSphereDetail));
        return false;
    }
    m_sphereDetail = static_cast<int>(level);
    ShowPrompt(PromptTr("Sphere Detail Level<%d>:", m_sphereDetail));
    return true;
}

void cmds::CmdSphere() {
    static constexpr CentredSolid kSphere{&cmds::TakeSphereRadius, &cmds::TakeSphereDetail, &cmds::BuildSphere};
    RunCentredSolid(kSphere);
}
