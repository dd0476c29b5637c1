// Surfaces swept from lines: revolve turns the selected lines (and the lines of
// the selected groups) about an axis through a base point, extrude moves them
// along the working plane's normal; either builds one new group from them and
// deletes the whole selection.
#include <cmath>

#include "commands/frame.h"
#include "commands/grip_frame.h"
#include "commands/selected.h"

namespace {

enum RevolveStep { kStepAngle = 1, kStepSegments, kStepBase };
enum ExtrudeStep { kStepOptions = 1, kStepHeight };

const cmds::OptionLetter kSegmentOptions[] = {{"a", "A", 0}, {"b", "B", 0}, {"x", "X", 0},
                                              {"y", "Y", 0}, {"z", "Z", 0}};
enum { kOptionAngle, kOptionBase, kOptionX, kOptionY, kOptionZ };
const cmds::OptionLetter kHeightOption[] = {{"h", "H", 0}};

// The segments prompt of the current axis: reached from the angle step the
// count shows one decimal, after an axis option two.
wxString SegmentsPrompt(const cmds& e, bool afterAxis) {
    static const char* const kPlain[3] = {"Revolve Segments [Angle<%.3f>/Basepoint/X/Y/Z]<X>:<%.1f>",
                                          "Revolve Segments [Angle<%.3f>/Basepoint/X/Y/Z]<Y>:<%.1f>",
                                          "Revolve Segments [Angle<%.3f>/Basepoint/X/Y/Z]<Z>:<%.1f>"};
    static const char* const kAxis[3] = {"Revolve Segments [Angle<%0.3f>/Basepoint/X/Y/Z]<X>:<%0.2f>",
                                         "Revolve Segments [Angle<%0.3f>/Basepoint/X/Y/Z]<Y>:<%0.2f>",
                                         "Revolve Segments [Angle<%0.3f>/Basepoint/X/Y/Z]<Z>:<%0.2f>"};
    const int axis = e.m_revolveAxis >= 0 && e.m_revolveAxis <= 2 ? e.m_revolveAxis : 2;
    return cmds::PromptTr((afterAxis ? kAxis : kPlain)[axis], {e.m_revolveAngle, e.m_revolveSegments});
}

// Lines the revolve would sweep: the selected lines and those of the selected groups.
double SweptLineCount(const gripframe::Selected& s, const cmds& e) {
    double count = static_cast<double>(s.lines.size());
    const CadGroupArray& groups = *e.DSGr;
    for (size_t i : s.groups) count += static_cast<double>(groups[i].lines.GetCount());
    return count;
}

// What the sweep can build from; otherwise says why (the selection is deleted
// when the group is built, so nothing may be left out of it silently).
bool RevolveIsBuildable(cmds& e, double segments) {
    if (!(segments >= 1 && segments <= kMaxRevolveSegments)) {
        e.Print(cmds::FormatTr("Segments must be from 1 to %d", kMaxRevolveSegments));
        return false;
    }
    if (!std::isfinite(e.m_revolveAngle)) {
        e.Print(cmds::Tr("Data reject"));
        return false;
    }
    const double triangles = 2 * std::floor(segments) * SweptLineCount(gripframe::CollectSelection(e), e);
    if (triangles > kMaxRevolveTriangles) {
        e.Print(cmds::FormatTr("Too many triangles, at most %d", kMaxRevolveTriangles));
        return false;
    }
    return true;
}

// Every line entry is swept on its own and every group entry's lines together;
// the counter goes up once more after every entry, so the diagonals of the
// quads of successive lines keep alternating. Stale entries leave first: one
// that came to name the new group would have it deleted with the selection.
// A surface that is not finite (a base point far from the lines) is refused
// whole: the selection stays and so does the step.
bool BuildRevolve(cmds& e) {
    selected::DropStaleEntries(e);
    const Point3 base = e.m_basePoint.p;
    const bool built = e.WriteDocument([&] {
        CadGroup& group = e.BeginNewGroup();
        e.FinishNewGroup(group);
        const CadLineArray& lines = *e.m_lines;
        RevolveTurns turns(e.m_revolveSegments, e.m_revolveAngle);
        int counter = 0;
        for (size_t i = 0; i < e.m_selection->GetCount(); ++i) {
            const SelItem item = (*e.m_selection)[i];
            const size_t at = static_cast<size_t>(item.index);
            if (item.kind == kSelLine) {
                const CadLine line = lines[at];
                group.RevolveLine(line, base, turns, counter, e.m_revolveAxis);
            } else if (item.kind == kSelGroup) {
                group.RevolveLines((*e.DSGr)[at], base, e.m_revolveSegments, e.m_revolveAngle, e.m_revolveAxis);
            }
            ++counter;
        }
        group.SetBasePoint(base);
    });
    if (!built) return false;
    e.DeleteSelection();
    e.EndCommand();
    return true;
}

void AngleStep(cmds& e, const cmds::Answer& answer) {
    if (answer.kind == cmds::kAnswerNumber) e.m_revolveAngle = e.m_cmdInput.x;
    else if (answer.kind != cmds::kAnswerEnter && answer.kind != cmds::kAnswerRightButton) return e.NoMatch();
    e.ShowPrompt(SegmentsPrompt(e, false));
    e.m_step = kStepSegments;
}

void SegmentsStep(cmds& e, const cmds::Answer& answer) {
    switch (answer.kind) {
        case cmds::kAnswerOption:
            if (answer.option == kOptionAngle) {
                e.ShowPrompt(cmds::PromptTr("Revolve Angle<%0.3f>:", e.m_revolveAngle));
                e.m_step = kStepAngle;
            } else if (answer.option == kOptionBase) {
                e.Print(cmds::Tr("Base point"));
                e.SetPrompt(cmds::Tr("Revolve (Base point):"));
                e.m_rubberBand.kind = 0;
                e.SetMouseMode(kMousePoint);
                e.m_step = kStepBase;
            } else {
                static const char* const kLetters[3] = {"X", "Y", "Z"};
                e.m_revolveAxis = answer.option - kOptionX;
                e.ShowPrompt(SegmentsPrompt(e, true));
                e.Print(kLetters[e.m_revolveAxis]);
            }
            return;
        case cmds::kAnswerNumber: {
            if (!RevolveIsBuildable(e, e.m_cmdInput.x)) return;
            // A count whose surface is refused is not kept.
            const double kept = e.m_revolveSegments;
            e.m_revolveSegments = e.m_cmdInput.x;
            e.ShowPrompt(cmds::PromptTr("Revolve Segments [Angle<%0.3f>]:<%0.2f>",
                                        {e.m_revolveAngle, e.m_revolveSegments}));
            if (BuildRevolve(e)) return;
            e.m_revolveSegments = kept;
            e.ShowPrompt(SegmentsPrompt(e, false));
            return;
        }
        case cmds::kAnswerEnter:
        case cmds::kAnswerRightButton:
            if (RevolveIsBuildable(e, e.m_revolveSegments)) BuildRevolve(e);
            return;
        case cmds::kAnswerPoint:
            e.Print(cmds::Tr("--Error--(Only console data)"));
            return e.NoMatch();
        default: e.NoMatch(); return;
    }
}

// The band then starts at the base point dropped onto the working plane.
void BaseStep(cmds& e, const cmds::Answer& answer) { gripframe::BasePointAnswer(e, answer, kStepSegments, true); }

// ---- extrude ----

wxString ExtrudePrompt(const cmds& e) { return cmds::PromptTr("Extrude [Height<%lf>]", e.m_extrudeHeight); }

// Each line entry at selection position i is extruded with the parity of i,
// each group entry's lines together; nothing is built from a selection that
// names nothing.
void BuildExtrude(cmds& e) {
    selected::DropStaleEntries(e);
    if (e.m_selection->IsEmpty()) return e.EndCommand();
    const int axis = e.CurrentPlane();
    const bool built = e.WriteDocument([&] {
        CadGroup& group = e.BeginNewGroup();
        e.FinishNewGroup(group);
        const CadLineArray& lines = *e.m_lines;
        for (size_t i = 0; i < e.m_selection->GetCount(); ++i) {
            const SelItem item = (*e.m_selection)[i];
            const size_t at = static_cast<size_t>(item.index);
            if (item.kind == kSelLine) {
                const CadLine line = lines[at];
                group.ExtrudeLine(line, e.m_extrudeHeight, static_cast<int>(i % 2), axis);
            } else if (item.kind == kSelGroup) {
                group.ExtrudeLines((*e.DSGr)[at], e.m_extrudeHeight, axis);
            }
        }
        group.UpdateBasePoint();
    });
    if (!built) return;
    e.DeleteSelection();
    e.EndCommand();
}

}  // namespace

void cmds::CmdRevolve() {
    if (m_step == 0) {
        Print(Tr("--Revolve--"));
        ShowPrompt(PromptTr("Revolve Angle<%.3f>:", m_revolveAngle));
        // The working plane's normal axis: YZ turns about X, XZ about Y, XY about Z.
        m_revolveAxis = CurrentPlane();
        m_basePoint.p = Point3{0, 0, 0};
        StartBand(m_basePoint.p, 1);
        m_step = kStepAngle;
        return;
    }
    StepRules rules;
    rules.rightCancels = m_step == kStepBase;
    if (m_step == kStepSegments) {
        rules.options = kSegmentOptions;
        rules.optionCount = 5;
    }
    const Answer answer = ReadAnswer(rules);
    if (answer.kind == kAnswerDone || answer.kind == kAnswerPick) return;
    if (m_step == kStepAngle) AngleStep(*this, answer);
    else if (m_step == kStepSegments) SegmentsStep(*this, answer);
    else BaseStep(*this, answer);
}

void cmds::CmdExtrude() {
    if (m_step == 0) {
        Print(Tr("Extrude"));
        ShowPrompt(ExtrudePrompt(*this));
        m_step = kStepOptions;
        return;
    }
    // The option prompt is shown again at every word of its step (not over the
    // prompt of a transparent view command that runs meanwhile).
    if (m_step == kStepOptions && m_transparentMode == kTransparentNone) ShowPrompt(ExtrudePrompt(*this));
    StepRules rules;
    rules.snapWords = false;
    if (m_step == kStepOptions) {
        rules.options = kHeightOption;
        rules.optionCount = 1;
    }
    const Answer answer = ReadAnswer(rules);
    if (answer.kind == kAnswerDone || answer.kind == kAnswerPick) return;
    const bool enter = answer.kind == kAnswerEnter || answer.kind == kAnswerRightButton;
    if (m_step == kStepOptions) {
        if (answer.kind == kAnswerOption) {
            Print(Tr("Height"));
            SetPrompt(Tr("Extrude (Height):"));
            m_step = kStepHeight;
        } else if (enter) {
            BuildExtrude(*this);
        } else {
            NoMatch();
        }
        return;
    }
    if (answer.kind == kAnswerNumber) m_extrudeHeight = m_cmdInput.x;
    else if (!enter) return NoMatch();
    ShowPrompt(ExtrudePrompt(*this));
    m_step = kStepOptions;
}
