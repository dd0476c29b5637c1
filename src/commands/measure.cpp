// Inquiry commands: the distance between two points, the area and perimeter of
// the polygon a group's lines form, and a text that shows a line's length.
#include <cmath>

#include "engine/checked_format.h"
#include "engine/cmds.h"

namespace {

// The document group or line a selection entry or pick names, or null when
// the index is out of range.
CadGroup* GroupAt(const cmds& e, int index) {
    if (e.DSGr == nullptr || index < 0 || static_cast<size_t>(index) >= e.DSGr->GetCount()) return nullptr;
    return &(*e.DSGr)[static_cast<size_t>(index)];
}

const CadLine* LineAt(const cmds& e, int index) {
    if (e.m_lines == nullptr || index < 0 || static_cast<size_t>(index) >= e.m_lines->GetCount()) return nullptr;
    return &(*e.m_lines)[static_cast<size_t>(index)];
}

// The single selection entry when it is of the kind, else null.
const SelItem* OnlyEntryOf(const cmds& e, int kind) {
    if (e.m_selection == nullptr || e.m_selection->GetCount() != 1) return nullptr;
    const SelItem& item = (*e.m_selection)[0];
    return item.kind == kind ? &item : nullptr;
}

// Chaining the lines leaves them in chain order and direction.
void MeasureGroup(cmds& e, CadGroup& group) {
    const int chained = group.ChainLines();
    if (chained >= 1) {
        const double area = group.PolygonArea();
        const double triangles = group.TrianglesArea();
        const double perimeter = group.Perimeter();
        e.Print(cmds::FormatTr("Area = %lf , Perimeter = %lf ,Triangles area = %lf", {area, perimeter, triangles}));
        return;
    }
    if (group.lines.GetCount() > 0) e.Print(cmds::Tr("Error, in polygon formation, check if It is closed"));
    e.Print(cmds::FormatTr("Triangles area = %lf", group.TrianglesArea()));
}

// dlen keeps its insertion point and the measured length here; the first
// height point is the rubber band's anchor.
enum { kInsertionX = 0, kMeasuredLength = 3 };

}  // namespace

// ---- dist ----

void cmds::CmdDistance() {
    if (m_step == 0) {
        Print(Tr("--Distance--"));
        ShowPrompt(Tr("Distance pickpoint 1:"));
        SetMouseMode(kMousePoint);
        m_step = 1;
        return;
    }
    const Answer answer = ReadAnswer(PointRules(m_step == 2));
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption: StepBackPoint(Tr("Distance pickpoint 1:")); return;
        case kAnswerPoint:
        case kAnswerNumber:
            if (m_step == 1) {
                StartBandAtInput(answer.kind, 1, Tr("Distance pickpoint 2 or [Undo]:"));
            } else if (answer.kind == kAnswerNumber) {
                Print(Tr("Data reject"));
            } else {
                const Point3& p = m_rubberBand.anchor;
                const bool relative = m_cmdInput.kind == kInputRelative;
                const double dx = m_cmdInput.x - (relative ? 0 : p.x);
                const double dy = m_cmdInput.y - (relative ? 0 : p.y);
                const double dz = m_cmdInput.z - (relative ? 0 : p.z);
                Print(FormatTr("Distance= %lf", Length({dx, dy, dz})));
                Print(FormatTr("dx= %lf, dy= %lf, dz= %lf", {dx, dy, dz}));
                EndCommand();
            }
            return;
        default: NoMatch(); return;
    }
}

// ---- area ----

void cmds::CmdArea() {
    if (m_step == 0) {
        Print(Tr("--Area--"));
        const SelItem* only = OnlyEntryOf(*this, kSelGroup);
        if (CadGroup* group = only ? GroupAt(*this, only->index) : nullptr) {
            MeasureGroup(*this, *group);
            EndCommand();
            return;
        }
        ClearSelection();
        ShowPrompt(Tr("Select Group with polygon:"));
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.enterCancels = rules.rightCancels = true;
    const Answer answer = ReadAnswer(rules);
    if (answer.kind == kAnswerDone) return;
    if (answer.kind != kAnswerPick) {
        NoMatch();
        return;
    }
    // A click on a group measures it whether it selected or deselected it.
    CadGroup* group = m_pickInput.kind == kSelGroup ? GroupAt(*this, m_pickInput.index) : nullptr;
    if (group == nullptr) {
        Print(Tr("No Group Selected"));
        CancelCommand();
        return;
    }
    MeasureGroup(*this, *group);
    EndCommand();
}

// ---- dlen ----

namespace {

// The length with six decimals, in the working plane, top-left justified;
// false when the text at that height is not finite and was refused.
bool BuildLengthText(cmds& e) {
    const Point3 at{e.m_workValues[kInsertionX], e.m_workValues[kInsertionX + 1], e.m_workValues[kInsertionX + 2]};
    const wxString shown = FormatNumber("%lf", "%lf", e.m_workValues[kMeasuredLength]);
    const bool built = e.WriteDocument([&] {
        CadText& text = e.m_texts->AddNew();
        text.SetAttributes(at, 1, 0, e.CurrentPlane(), 0, e.m_textHeight, e.CurrentColour());
        text.SetFontName(cmds::Tr("stdtext").utf8_string());
        text.Layout(Utf8ToText(shown.utf8_string()));
    });
    if (!built) return false;
    e.EndCommand();
    e.ClearSelection();
    return true;
}

// Step 2 takes the insertion point, step 3 a height or the first of two height
// points, step 4 the second height point or a height. Relative height points
// start from the engine's base point; a height of 0 means 1.
void TakeDimLengthInput(cmds& e, cmds::AnswerKind kind) {
    const Point3 typed{e.m_cmdInput.x, e.m_cmdInput.y, e.m_cmdInput.z};
    const bool relative = e.m_cmdInput.kind == kInputRelative;
    const Point3& base = e.m_basePoint.p;
    const Point3 point = relative ? Point3{base.x + typed.x, base.y + typed.y, base.z + typed.z} : typed;
    if (e.m_step == 2) {
        if (kind == cmds::kAnswerNumber) {
            e.Print(cmds::Tr("Data reject"));
            return;
        }
        e.m_workValues[kInsertionX] = typed.x;
        e.m_workValues[kInsertionX + 1] = typed.y;
        e.m_workValues[kInsertionX + 2] = typed.z;
        e.ShowPrompt(cmds::PromptTr("Height<%lf>:", e.m_textHeight));
        e.m_step = 3;
        return;
    }
    double height = e.m_cmdInput.x;
    if (kind == cmds::kAnswerPoint && e.m_step == 3) {
        e.StartBand(point, 1);
        e.m_step = 4;
        return;
    }
    if (kind == cmds::kAnswerPoint) {
        height = Length(Sub(e.m_rubberBand.anchor, point));
        if (!e.AcceptLength(height)) return;
    }
    // The height is remembered once its text is in place.
    const double kept = e.m_textHeight;
    const int band = e.m_rubberBand.kind;
    e.m_rubberBand.kind = 0;
    e.m_textHeight = height == 0 ? 1 : height;
    if (!BuildLengthText(e)) {
        e.m_textHeight = kept;
        e.m_rubberBand.kind = band;
    }
}

// The measured line's length is kept, so nothing refers to the line afterwards.
void TakeMeasuredLine(cmds& e, const CadLine& line) {
    e.m_workValues[kMeasuredLength] = Length(Sub(line.p1, line.p0));
    e.ShowPrompt(cmds::Tr("Specify point:"));
    e.SetMouseMode(kMousePoint);
    e.m_step = 2;
}

}  // namespace

void cmds::CmdDimLength() {
    if (m_step == 0) {
        Print(m_lastCommand);
        const SelItem* only = OnlyEntryOf(*this, kSelLine);
        if (const CadLine* line = only ? LineAt(*this, only->index) : nullptr) {
            TakeMeasuredLine(*this, *line);
            return;
        }
        ClearSelection();
        ShowPrompt(Tr("Select Line:"));
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.rightCancels = true;
    const Answer answer = ReadAnswer(rules);
    if (answer.kind == kAnswerDone) return;
    if (m_step == 1) {
        if (answer.kind != kAnswerPick) {
            NoMatch();
        } else if (m_pickInput.selected != 0) {
            const CadLine* line = m_pickInput.kind == kSelLine ? LineAt(*this, m_pickInput.index) : nullptr;
            if (line != nullptr) {
                TakeMeasuredLine(*this, *line);
            } else {
                Print(Tr("No line selected"));
                CancelCommand();
            }
        }
        return;
    }
    switch (answer.kind) {
        case kAnswerPick: return;
        case kAnswerEnter:
            if (m_step == 3) BuildLengthText(*this);
            else EndCommand();
            return;
        case kAnswerNumber:
        case kAnswerPoint: TakeDimLengthInput(*this, answer.kind); return;
        default: NoMatch(); return;
    }
}

