// The array command: copies of the selection turned about the working plane's
// normal axis through a centre (polar form), or placed in equal steps along a
// vector (rectangular form). Typed, or started from a grip, whose point is
// then the centre.
#include <cmath>

#include "commands/frame.h"
#include "commands/grip_frame.h"
#include "engine/message_gathering.h"

using gripframe::Plus;

namespace {

// The most items one answer may ask for: every item copies the whole
// selection, so a mistyped count must not run on until memory is gone.
constexpr int kMaxArrayItems = 10000;
// The most records one array may build, counting every line, triangle and
// text of a copied group: a few items of a large selection are as many copies
// as many items of a small one.
constexpr int kMaxArrayRecords = 2000000;

enum ArrayStep { kStepForm = 1, kStepAngle, kStepSegments, kStepPolarBase, kStepVector, kStepItems, kStepRectBase };

const cmds::OptionLetter kFormOptions[] = {{"r", "R", 0}, {"p", "P", 0}};
enum { kOptionRectangular, kOptionPolar };
const cmds::OptionLetter kSegmentOptions[] = {{"a", "A", 0}, {"b", "B", 0}};
enum { kOptionAngle, kOptionPolarBase };
const cmds::OptionLetter kRectOptions[] = {{"i", "I", 0}, {"b", "B", 0}};
enum { kOptionItems, kOptionRectBase };

// Only "**Cancel**" cancels; the steps that wait for a point also take the
// transparent and snap words, the others neither.
cmds::StepRules RulesOf(int step) {
    cmds::StepRules rules;
    rules.transparent = rules.snapWords =
        step == kStepAngle || step == kStepPolarBase || step == kStepVector || step == kStepRectBase;
    const cmds::OptionLetter* options = step == kStepForm       ? kFormOptions
                                        : step == kStepSegments ? kSegmentOptions
                                        : step == kStepVector   ? kRectOptions
                                                                : nullptr;
    rules.options = options;
    rules.optionCount = options ? 2 : 0;
    return rules;
}

wxString AnglePrompt(const cmds& e) { return cmds::PromptTr("Array Angle<%0.2f>:", e.m_arrayAngle); }

wxString SegmentsPrompt(const cmds& e) {
    return cmds::PromptTr("Array Segments [Angle<%0.2f>/Basepoint]:<%0.2f>", {e.m_arrayAngle, e.m_arrayItems});
}

wxString RectPrompt(const cmds& e) {
    return cmds::PromptTr("Array Rectangular [Base point/Items<%d>]:", e.m_arrayRectItems);
}

void TooManyItems(cmds& e) { e.Print(cmds::FormatTr("Too many items, at most %d", kMaxArrayItems)); }

// Records one copy of each group holds, lines, snap lines, triangles and texts.
double GroupRecords(const CadGroup& g) {
    return static_cast<double>(g.lines.GetCount() + g.snapLines.GetCount() + g.triangles.GetCount() +
                               g.texts.GetCount() + 1);
}

// Whether copies sets of what one set holds stay within the bound; otherwise
// says how many records they would be, and nothing is built.
bool WithinBound(cmds& e, double copies, double perCopy) {
    const double records = copies * perCopy;
    if (records <= kMaxArrayRecords) return true;
    e.Print(cmds::FormatTr("Array too large: %.0f entities to make, at most %d",
                           {records, static_cast<double>(kMaxArrayRecords)}));
    return false;
}

// ---- polar ----

void PolarSetUp(cmds& e) {
    e.ShowPrompt(AnglePrompt(e));
    e.StartBand(e.m_basePoint.p, 1);
    e.m_arrayPolar = 1;
    e.m_step = kStepAngle;
}

// Item k of N is turned by k A / N degrees about the centre, for k = 1, 2, ...
// while k < N; the copies of item k come before those of item k + 1. Texts
// outside groups get no copy, group copies no name link.
void AddPolarCopies(cmds& e, const gripframe::Selected& s) {
    const int kind = e.CurrentPlane();
    const Point3 c = e.m_basePoint.p;
    gripframe::GroupCopier groups(*e.DSGr, *e.AGrx, false);
    // Sources read through const arrays: the document's chunks stay shared
    // with the undo snapshot until something writes to them.
    const CadLineArray& lines = *e.m_lines;
    const CadTriangleArray& triangles = *e.m_triangles;
    const CadGroupArray& documentGroups = *e.DSGr;
    for (int k = 1; e.m_arrayItems > k; ++k) {
        const double degrees = (k * e.m_arrayAngle) / e.m_arrayItems;
        const RotationTriple r = cmdframe::DegreesToTriple(degrees);
        for (size_t i : s.lines) {
            const CadLine source = lines[i];
            CadLine& line = e.m_lines->AddNew();
            line = source;
            line.state = kStateNormal;
            source.RotateP0(r, c, kind, line.p0);
            source.RotateP1(r, c, kind, line.p1);
        }
        for (size_t i : s.triangles) {
            const CadTriangle source = triangles[i];
            CadTriangle& t = e.m_triangles->AddNew();
            t = source;
            t.state = kStateNormal;
            for (int v = 0; v < 3; ++v) {
                RotatePoint(source.Vertex(v), r, c, kind, t.Vertex(v));
                RotateNormal(source.Normal(v), r, kind, t.Normal(v));
            }
        }
        for (size_t i : s.groups)
            groups.Add(documentGroups[i], [&](CadGroup& g) { g.Rotate(r, degrees, c, kind); });
    }
}

// The polar copies when they are few enough and finite; false, with the
// reason printed and nothing built, when not.
bool PolarCopies(cmds& e) {
    MessageGathering gathering;  // a missing font is reported once, not per text
    const gripframe::Selected s = gripframe::CollectSelection(e);
    const CadGroupArray& groups = *e.DSGr;
    double perCopy = static_cast<double>(s.lines.size() + s.triangles.size());
    for (size_t i : s.groups) perCopy += GroupRecords(groups[i]);
    const double copies = e.m_arrayItems > 1 ? std::ceil(e.m_arrayItems) - 1 : 0;
    if (!WithinBound(e, copies, perCopy)) return false;
    return e.WriteDocument([&] { AddPolarCopies(e, s); });
}

// ---- rectangular ----

// The selection moved by minus the base point, into the previews that the
// viewports draw at the cursor.
void FillPreviews(cmds& e) {
    gripframe::GripFrame(e).MakeWorkingCopies(gripframe::RelativeTo(e.m_basePoint.p), gripframe::kLeaveGroups);
}

void RectSetUp(cmds& e) {
    e.m_previewMode = kPreviewMove;
    FillPreviews(e);
    e.m_arrayPolar = 0;
    e.ShowPrompt(RectPrompt(e));
    e.SetMouseMode(kMousePoint);
    e.m_step = kStepVector;
}

// Pass i (from 1) places every selected entity at its own place + i times the
// step, group copies under fresh ids with the name of their source; the
// selection is cleared afterwards.
void RectCopies(cmds& e, Point3 first, const Point3& step) {
    double perCopy = static_cast<double>(e.m_previewLines->GetCount() + e.m_previewTexts->GetCount() +
                                         e.m_previewTriangles->GetCount());
    const CadGroupArray& previews = *e.m_previewGroups;
    for (size_t i = 0; i < previews.GetCount(); ++i) perCopy += GroupRecords(previews[i]);
    if (!WithinBound(e, e.m_arrayRectItems, perCopy)) return;
    gripframe::GripFrame grip(e);  // its gathering reports a missing font once for all passes
    const bool written = e.WriteDocument([&] {
        gripframe::GroupCopier groups = grip.GroupCopies(true);
        for (int pass = 0; pass < e.m_arrayRectItems; ++pass) {
            grip.AddCopies(gripframe::Moving{first}, groups);
            first = Plus(first, step);
        }
    });
    if (!written) return;
    e.ClearSelection();
    e.EndCommand();
}

// ---- the steps ----

void FormStep(cmds& e, const cmds::Answer& answer) {
    const bool enter = answer.kind == cmds::kAnswerEnter || answer.kind == cmds::kAnswerRightButton;
    if (answer.kind == cmds::kAnswerOption) {
        if (answer.option == kOptionRectangular) RectSetUp(e);
        else PolarSetUp(e);
    } else if (enter) {
        if (e.m_arrayPolar == 1) PolarSetUp(e);
        else RectSetUp(e);
    } else {
        e.NoMatch();
    }
}

// An angle too large to turn into radians is refused, as the grip commands refuse it.
void AngleStep(cmds& e, const cmds::Answer& answer) {
    if (answer.kind == cmds::kAnswerNumber) {
        if (!gripframe::IsTurnableAngle(e.m_cmdInput.x)) return e.Print(cmds::Tr("Data reject"));
        e.m_arrayAngle = e.m_cmdInput.x;
    } else if (answer.kind != cmds::kAnswerEnter && answer.kind != cmds::kAnswerRightButton) return e.NoMatch();
    e.ShowPrompt(SegmentsPrompt(e));
    e.m_step = kStepSegments;
}

void SegmentsStep(cmds& e, const cmds::Answer& answer) {
    switch (answer.kind) {
        case cmds::kAnswerOption:
            if (answer.option == kOptionAngle) {
                e.ShowPrompt(AnglePrompt(e));
                e.m_step = kStepAngle;
            } else {
                e.Print(cmds::Tr("Base point"));
                e.SetPrompt(cmds::Tr("Array (Base point):"));
                e.m_rubberBand.kind = 0;
                e.SetMouseMode(kMousePoint);
                e.m_step = kStepPolarBase;
            }
            return;
        case cmds::kAnswerNumber: {
            // Compared as a double: a huge answer is refused before it is used.
            if (!(e.m_cmdInput.x <= kMaxArrayItems)) return TooManyItems(e);
            // A count whose copies are refused is not kept: the step stays as it was.
            const double kept = e.m_arrayItems;
            e.m_arrayItems = e.m_cmdInput.x;
            e.ShowPrompt(cmds::PromptTr("Array Segments [Angle<%0.2f>]:<%0.2f>", {e.m_arrayAngle, e.m_arrayItems}));
            if (!PolarCopies(e)) {
                e.m_arrayItems = kept;
                e.ShowPrompt(SegmentsPrompt(e));
                return;
            }
            e.EndCommand();
            return;
        }
        case cmds::kAnswerEnter:
        case cmds::kAnswerRightButton:
            if (PolarCopies(e)) e.EndCommand();
            return;
        default: e.NoMatch(); return;
    }
}

void PolarBaseStep(cmds& e, const cmds::Answer& answer) {
    gripframe::BasePointAnswer(e, answer, kStepSegments, false);
}

void VectorStep(cmds& e, const cmds::Answer& answer) {
    switch (answer.kind) {
        case cmds::kAnswerOption:
            if (answer.option == kOptionItems) {
                e.Print(cmds::Tr("Items"));
                e.SetPrompt(cmds::Tr("Num. of Items:"));
                e.m_step = kStepItems;
            } else {
                e.Print(cmds::Tr("Base point"));
                e.SetPrompt(cmds::Tr("Array Rectangular (set base point):"));
                gripframe::GripFrame(e).EmptyWorkingCopies();
                e.m_step = kStepRectBase;
            }
            return;
        case cmds::kAnswerPoint: {
            const Point3 v{e.m_cmdInput.x, e.m_cmdInput.y, e.m_cmdInput.z};
            if (e.m_cmdInput.kind == kInputRelative) RectCopies(e, Plus(e.m_basePoint.p, v), v);
            else RectCopies(e, v, gripframe::Minus(v, e.m_basePoint.p));
            return;
        }
        case cmds::kAnswerNumber: e.Print(cmds::Tr("Data reject")); return;
        default: e.NoMatch(); return;
    }
}

// The count is truncated toward zero; a negative one and a point are ignored
// without a word, a count above the bound is refused before it becomes an int.
void ItemsStep(cmds& e, const cmds::Answer& answer) {
    if (answer.kind == cmds::kAnswerPoint) return;
    if (answer.kind != cmds::kAnswerNumber) return e.NoMatch();
    const double n = std::trunc(e.m_cmdInput.x);
    if (n > kMaxArrayItems) return TooManyItems(e);
    if (!(n >= 0)) return;
    e.m_arrayRectItems = static_cast<int>(n);
    e.ShowPrompt(RectPrompt(e));
    e.m_step = kStepVector;
}

void RectBaseStep(cmds& e, const cmds::Answer& answer) {
    if (answer.kind == cmds::kAnswerNumber) return e.Print(cmds::Tr("Data reject"));
    if (answer.kind != cmds::kAnswerPoint) return e.NoMatch();
    e.m_basePoint.p = e.InputPoint(&e.m_basePoint.p);
    FillPreviews(e);
    e.SetPrompt(e.m_prompt);
    e.m_step = kStepVector;
}

}  // namespace

void cmds::CmdArray() {
    if (m_step == 0) {
        Print(Tr("--Array--"));
        ShowPrompt(Tr(m_arrayPolar == 1 ? "Array [Rectangular/Polar]<Polar>:" : "Array [Rectangular/Polar]<Rectangular>:"));
        // A grip click sets the centre; typed, the array turns about the origin.
        if (m_basePoint.flag == 0) m_basePoint.p = Point3{0, 0, 0};
        m_step = kStepForm;
        return;
    }
    const Answer answer = ReadAnswer(RulesOf(m_step));
    if (answer.kind == kAnswerDone || answer.kind == kAnswerPick) return;
    static void (*const kSteps[])(cmds&, const Answer&) = {FormStep,   AngleStep, SegmentsStep, PolarBaseStep,
                                                            VectorStep, ItemsStep, RectBaseStep};
    if (m_step >= kStepForm && m_step <= kStepRectBase) kSteps[m_step - kStepForm](*this, answer);
}
