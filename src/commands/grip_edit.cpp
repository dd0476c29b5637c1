// Grip commands that carry the selection from its grip: grip move (moved or
// copied from the base point to a target), grip stretch (only what lies on the
// grip follows the target) and grip mirror (reflected across a line through the
// base point in the working plane, again and again until Enter).
#include <cmath>

#include "commands/frame.h"
#include "commands/grip_frame.h"

using gripframe::GripFrame;
using gripframe::Moving;
using gripframe::Plus;
using gripframe::Selected;

namespace {

const cmds::OptionLetter kBaseCopyOptions[] = {{"b", "B", 0}, {"c", "C", 0}};
const cmds::OptionLetter kCopyOption[] = {{"c", "C", 0}};
enum { kOptionBase = 0, kOptionCopy = 1 };

// The options of step 1 of grip move and grip mirror; at step 2 the letters
// are words the step does not know.
cmds::StepRules BaseCopyRules(int step) {
    return GripFrame::CancelRules(step == 1 ? kBaseCopyOptions : nullptr, step == 1 ? 2 : 0);
}

// Copy, or the detour to a new base point with the command's own prompt.
void TakeBaseCopyOption(GripFrame& grip, int option, const char* basePrompt) {
    if (option == kOptionCopy) grip.OptionCopy("copy");
    else grip.OptionBasePoint(basePrompt);
}

// ---- grip move ----

// A typed vector moves every entity by itself; the working copies play no
// part, but a working group, whose records are its own, takes in its group
// moved, so the group's records are not copied once more.
void MoveSelectionBy(cmds& e, GripFrame& grip, const Point3& v) {
    const Selected& s = grip.Selection();
    OwningArray<CadGroup>& copies = e.m_previewGroups->AGroup;
    const CadGroupArray& groups = *e.DSGr;
    for (size_t k = 0; k < s.groups.size(); ++k) {
        const size_t i = s.groups[k];
        TextsChecked checked;
        if (k < copies.GetCount()) {
            CadGroup moved = std::move(copies[k]);
            if (moved.TranslatedFrom(groups[i], v, &checked)) {
                CadGroup& g = (*e.DSGr)[i];
                g = std::move(moved);
                e.VouchWrittenTexts(g.texts, checked);
                continue;
            }
        }
        CadGroup& g = (*e.DSGr)[i];
        g.Translate(v, &checked);
        e.VouchWrittenTexts(g.texts, checked);
    }
    for (size_t i : s.lines) {
        CadLine& line = (*e.m_lines)[i];
        line.SetP0(Plus(line.p0, v));
        line.SetP1(Plus(line.p1, v));
    }
    for (size_t i : s.texts) {
        CadText& text = (*e.m_texts)[i];
        text.MoveTo(Plus(text.baseLine.p0, v));
    }
    for (size_t i : s.triangles) {
        CadTriangle& t = (*e.m_triangles)[i];
        for (int k = 0; k < 3; ++k) t.Vertex(k) = Plus(t.Vertex(k), v);
    }
}

// ---- grip stretch ----

Point3 Stretched(const Point3& p, const Point3& b, const Point3& t) { return PointEquals(p, b) ? t : p; }

void StretchSelection(cmds& e, GripFrame& grip, const Point3& b, const Point3& t) {
    const Selected& s = grip.Selection();
    for (size_t i : s.lines) {
        CadLine& line = (*e.m_lines)[i];
        if (line.P0Equals(b)) line.SetP0(t);
        if (line.P1Equals(b)) line.SetP1(t);
    }
    for (size_t i : s.triangles) {
        CadTriangle& tri = (*e.m_triangles)[i];
        for (int k = 0; k < 3; ++k) tri.Vertex(k) = Stretched(tri.Vertex(k), b, t);
        tri.ComputeFaceNormal();
    }
    for (size_t i : s.groups) {
        CadGroup& g = (*e.DSGr)[i];
        if (!g.IsSnapPoint(b)) continue;
        g.TranslateBack(b);
        g.Translate(t);
    }
}

// Every selected line and triangle gets a copy (stretched where it touched the
// grip), groups only when a snap line ends on the grip, texts none.
void StretchCopies(cmds& e, GripFrame& grip, const Point3& b, const Point3& t) {
    const Selected& s = grip.Selection();
    for (size_t i : s.lines) {
        CadLine& copy = e.m_lines->AddNew();
        const CadLine& line = (*e.m_lines)[i];
        copy.SetP0(Stretched(line.p0, b, t));
        copy.SetP1(Stretched(line.p1, b, t));
        copy.SetColor0(line.color0);
        copy.SetColor1(line.color1);
        copy.isSnapLine = line.isSnapLine;
    }
    gripframe::GroupCopier groups = grip.GroupCopies(true);
    for (size_t i : s.groups) {
        if (!(*e.DSGr)[i].IsSnapPoint(b)) continue;
        groups.Add((*e.DSGr)[i], [&](CadGroup& g) {
            g.TranslateBack(b);
            g.Translate(t);
        });
    }
    for (size_t i : s.triangles) {
        CadTriangle& copy = e.m_triangles->AddNew();
        const CadTriangle& tri = (*e.m_triangles)[i];
        for (int k = 0; k < 3; ++k) copy.Vertex(k) = Stretched(tri.Vertex(k), b, t);
        copy.ComputeFaceNormal();
        for (int k = 0; k < 3; ++k) {
            copy.UvAt(k) = tri.UvAt(k);
            copy.Color(k) = tri.Color(k);
        }
        copy.textureIndex = tri.textureIndex;
    }
}

// ---- grip mirror ----

struct MirrorLine {
    MirrorAxis axis;
    double degrees = 0;  // angle of the line in the working plane
};

// The mirror line of the current input; false for a typed angle whose
// direction cannot be computed (too large to turn into radians).
bool ReadMirrorLine(const cmds& e, int plane, MirrorLine& line) {
    const CmdInput& in = e.m_cmdInput;
    if (in.kind == kInputNumber) {
        if (!gripframe::IsTurnableAngle(in.x)) return false;
        const RotationTriple turn = cmdframe::DegreesToTriple(in.x);
        line.axis = MirrorAxis{turn.c, turn.s, 0, 1};
        line.degrees = in.x;
        return true;
    }
    const cmdframe::PlaneAxes ax = cmdframe::AxesOf(plane);
    const Point3 p{in.x, in.y, in.z};
    double a = cmdframe::Coord(p, ax.a), b = cmdframe::Coord(p, ax.b);
    if (in.kind == kInputAbsolute) {
        a -= cmdframe::Coord(e.m_basePoint.p, ax.a);
        b -= cmdframe::Coord(e.m_basePoint.p, ax.b);
    }
    // Scaled before it is squared: a second point far away gives the line a
    // near one in the same direction gives.
    const Point3 d = ScaledDirection({a, b, 0});
    const double sq = d.x * d.x + d.y * d.y;
    line.axis = MirrorAxis{d.x, d.y, 0, sq};
    line.degrees = sq != 0 ? gripframe::DirectionDegrees(d.x, d.y) : 0;
    return true;
}

// 2K + 180 - angle, brought into [0, 360) by whole turns; fmod keeps a huge
// typed K from stalling and is exact.
double MirroredTextAngle(double axisDegrees, double angle) {
    double r = std::fmod(2 * axisDegrees + 180 - angle, 360.0);
    if (!std::isfinite(r)) return 0;
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0;
    return r;
}

// The reflections of one mirror input.
struct Reflection {
    const MirrorLine& line;
    Point3 base;
    int plane;
    Point3 Point(const Point3& p) const {
        Point3 out;
        MirrorPoint(p, line.axis, base, plane, out);
        return out;
    }
    void Triangle(CadTriangle& t, const CadTriangle& w) const {
        for (int k = 0; k < 3; ++k) {
            t.Vertex(k) = Point(w.Vertex(k));
            MirrorNormal(w.Normal(k), line.axis, plane, t.Normal(k));
            t.UvAt(k) = w.UvAt(k);
            t.Color(k) = w.Color(k);
        }
        t.textureIndex = w.textureIndex;
    }
    void Text(CadText& t, const CadText& w) const {
        gripframe::SetTextFrom(t, w, Point(w.baseLine.p0), w.mirrored == 0 ? 1 : 0,
                               MirroredTextAngle(line.degrees, w.angle), w.height);
    }
    void Group(CadGroup& g) const { g.Mirror(line.axis, line.degrees, base, plane); }
};

// The working copies of grip move, relative to r.
void MakeMoveCopies(cmds& e, GripFrame& grip, const Point3& r) {
    e.m_workingCopiesFrom = r;
    grip.MakeWorkingCopies(gripframe::RelativeTo(r), gripframe::kHideUnlessCopying);
}

}  // namespace

void cmds::CmdGripMove() {
    GripFrame grip(*this);
    if (m_step == 0) {
        grip.Start("--Grip-Move--", "Move [Base point/Copy]:", kPreviewMove, true);
        MakeMoveCopies(*this, grip, m_cursorPoint.p);
        return;
    }
    const Answer answer = ReadAnswer(BaseCopyRules(m_step));
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption: TakeBaseCopyOption(grip, answer.option, "Move (set base point):"); return;
        case kAnswerNumber:
        case kAnswerPoint:
            if (m_step == 2) {
                grip.SetGripDrag(1);
                if (!TakeBasePoint(answer.kind)) return;
                MakeMoveCopies(*this, grip, m_basePoint.p);
                BackToMainPrompt();
            } else if (answer.kind == kAnswerNumber) {
                Print(Tr("Data reject"));
            } else if (m_copyMode) {
                grip.PlaceCopies(Moving{grip.Target()});
            } else {
                const Point3 v{m_cmdInput.x, m_cmdInput.y, m_cmdInput.z};
                const bool moved = m_cmdInput.kind == kInputRelative
                                       ? WriteDocument([&] { MoveSelectionBy(*this, grip, v); })
                                       : grip.TransformSelection(Moving{grip.Target()}, true);
                if (moved) {
                    EndCommand();
                    return;
                }
                // Refused: the working groups went into the move, so they are made
                // again from the selected groups, as shown before they were hidden.
                grip.ShowSelectedGroups();
                MakeMoveCopies(*this, grip, m_workingCopiesFrom);
            }
            return;
        default: NoMatch(); return;
    }
}

void cmds::CmdGripStretch() {
    GripFrame grip(*this);
    if (m_step == 0) {
        grip.Start("--Grip-Stretch--", "Stretch [Copy]:", kPreviewStretch, true);
        // Group copies keep their snap lines where they are, so the viewports
        // can test them against the grip and move only the rest with the cursor.
        gripframe::CopyMap map;
        map.groupsOnly = true;
        const Point3 r = m_cursorPoint.p;
        map.group = [r](CadGroup& g) { g.TranslateBackNoSnap(r); };
        grip.MakeWorkingCopies(map, gripframe::kLeaveGroups);
        return;
    }
    const Answer answer = ReadAnswer(GripFrame::CancelRules(kCopyOption, 1));
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption: grip.OptionCopy("copy"); return;
        case kAnswerNumber: Print(Tr("Data reject")); return;
        case kAnswerPoint: {
            m_basePoint.flag = 0;
            const Point3 target = grip.Target();
            const bool stretched = WriteDocument([&] {
                if (m_copyMode) StretchCopies(*this, grip, m_basePoint.p, target);
                else StretchSelection(*this, grip, m_basePoint.p, target);
            });
            if (stretched) EndCommand();
            return;
        }
        default: NoMatch(); return;
    }
}

void cmds::CmdGripMirror() {
    GripFrame grip(*this);
    // Working copies relative to r, triangles with corners 1 and 2 exchanged,
    // and the band from r's place in the working plane.
    auto remake = [&](const Point3& r) {
        gripframe::CopyMap map = gripframe::RelativeTo(r);
        map.exchangeCorners = true;
        grip.MakeWorkingCopies(map, gripframe::kHideUnlessCopying);
        StartBand(gripframe::InPlane(r, CurrentPlane()), 1);
    };
    if (m_step == 0) {
        grip.Start("--Grip-Mirror--", "Mirror [Base point/Copy]:", kPreviewMirror, false);
        remake(m_cursorPoint.p);
        return;
    }
    const Answer answer = ReadAnswer(BaseCopyRules(m_step));
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption: TakeBaseCopyOption(grip, answer.option, "Mirror (set base point):"); return;
        case kAnswerNumber:
        case kAnswerPoint: {
            if (m_step == 2) {
                if (!TakeBasePoint(answer.kind)) return;
                remake(m_basePoint.p);
                BackToMainPrompt();
                return;
            }
            MirrorLine line;
            if (!ReadMirrorLine(*this, CurrentPlane(), line)) {
                Print(Tr("Data reject"));
                return;
            }
            m_basePoint.flag = 0;
            if (line.axis.q == 0) return;  // no direction: nothing to reflect across
            const Reflection r{line, m_basePoint.p, CurrentPlane()};
            if (m_copyMode) grip.PlaceCopies(r);
            else grip.TransformSelection(r);
            return;
        }
        default: NoMatch(); return;
    }
}
