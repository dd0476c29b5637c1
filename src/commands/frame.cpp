// The modelling command frame: one reading of a word at a command's later
// steps (cancel words, transparent and snap words, option letters, input
// kinds), the start of a command, prompts, point resolution and new groups.
#include "commands/frame.h"

#include <cmath>

#include "engine/checked_format.h"
#include "engine/cmds.h"

namespace cmdframe {

PlaneAxes AxesOf(int plane) {
    if (plane == kPlaneYZ) return {1, 2, 0};
    if (plane == kPlaneXZ) return {2, 0, 1};
    return {0, 1, 2};
}

double& Coord(Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
double Coord(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

RotationTriple DegreesToTriple(double degrees) {
    if (degrees == 90) return {0, 1, 1};
    if (degrees == 180) return {-1, 0, 1};
    if (degrees == 270) return {0, -1, 1};
    const double radians = degrees * 3.141592653589793 / 180;
    return {std::cos(radians), std::sin(radians), 1};
}

}  // namespace cmdframe

// ---- the frame's members of the engine ----

wxString cmds::FormatTr(const char* format, double value) {
    return FormatNumber(Tr(format), format, value);
}

wxString cmds::FormatTr(const char* format, std::initializer_list<double> values) {
    return FormatNumbers(Tr(format), format, values);
}

wxString cmds::PromptTr(const char* format, double value) {
    return FormatNumber(Tr(format), format, value, NumberForm::kShort);
}

wxString cmds::PromptTr(const char* format, std::initializer_list<double> values) {
    return FormatNumbers(Tr(format), format, values, NumberForm::kShort);
}

void cmds::ShowPrompt(const wxString& prompt) {
    m_prompt = prompt;
    SetPrompt(m_prompt);
}

void cmds::BeginCommand(const wxString& prompt, int mouseMode) {
    Print(m_lastCommand);
    ShowPrompt(prompt);
    SetMouseMode(mouseMode);
    m_step = 1;
}

void cmds::CancelCommand() {
    Print(Tr("**Cancel**"));
    EndCommand();
}

bool cmds::IsOption(const OptionLetter& option) const {
    return m_dataWord == TrCount(option.lower, option.count) || m_dataWord == TrCount(option.upper, option.count);
}

cmds::Answer cmds::ReadAnswer(const StepRules& rules) {
    Answer answer;
    const bool quiet = m_transparentMode == kTransparentNone;
    const bool cancels = m_dataWord == Tr("**Cancel**") || (rules.enterCancels && m_dataWord.empty()) ||
                         (rules.rightCancels && m_dataWord == "MouseRButton");
    if (quiet && cancels) {
        CancelCommand();
        return answer;
    }
    if (rules.transparent && HandleTransparentWord()) return answer;
    if (rules.snapWords && HandleSnapWord()) return answer;
    for (size_t i = 0; i < rules.optionCount; ++i) {
        if (IsOption(rules.options[i])) {
            answer.kind = kAnswerOption;
            answer.option = static_cast<int>(i);
            return answer;
        }
    }
    if (m_dataWord == "setCmdData") answer.kind = m_cmdInput.kind == kInputNumber ? kAnswerNumber : kAnswerPoint;
    else if (m_dataWord == "setSelData") answer.kind = kAnswerPick;
    else if (m_dataWord.empty()) answer.kind = kAnswerEnter;
    else if (m_dataWord == "MouseRButton") answer.kind = kAnswerRightButton;
    else answer.kind = kAnswerOther;
    return answer;
}

// An absolute point as it stands; a relative one added to the last point, or
// taken unchanged when the command has no last point yet.
Point3 cmds::InputPoint(const Point3* last) const {
    Point3 p{m_cmdInput.x, m_cmdInput.y, m_cmdInput.z};
    if (m_cmdInput.kind == kInputRelative && last != nullptr) p = {last->x + p.x, last->y + p.y, last->z + p.z};
    return p;
}

Point3 cmds::CurrentColour() const { return m_drawColour ? *m_drawColour : Point3{0.5, 0.5, 1.0}; }

int cmds::CurrentPlane() const { return m_workPlane ? *m_workPlane : kPlaneXY; }

void cmds::StartBand(const Point3& anchor, int kind) {
    m_rubberBand.anchor = anchor;
    m_rubberBand.kind = kind;
    m_bandColor1 = CurrentColour();
}

// A bare distance has no point to be measured from yet, so the first point of
// a banded command refuses it.
bool cmds::StartBandAtInput(AnswerKind kind, int bandKind, const wxString& nextPrompt) {
    if (kind == kAnswerNumber) {
        Print(Tr("Data reject"));
        return false;
    }
    StartBand(InputPoint(nullptr), bandKind);
    ShowPrompt(nextPrompt);
    m_step = 2;
    return true;
}

CadGroup& cmds::BeginNewGroup() { return DSGr->AGroup.AddNew(); }

// The id is sought while the new group, already in the array, still has id 0.
void cmds::FinishNewGroup(CadGroup& group) {
    if (group.id == 0) group.SetId(DSGr->FirstFreeId(300));
}

bool cmds::ReadPointOnly() {
    StepRules rules;
    rules.enterCancels = rules.rightCancels = true;
    switch (ReadAnswer(rules).kind) {
        case kAnswerDone:
        case kAnswerPick: return false;
        case kAnswerNumber: Print(Tr("Data reject")); return false;
        case kAnswerPoint: return true;
        default: NoMatch(); return false;
    }
}

const cmds::OptionLetter cmds::kUndoLetter{"u", "U", 0};

cmds::StepRules cmds::PointRules(bool undo) {
    StepRules rules;
    rules.enterCancels = rules.rightCancels = true;
    if (undo) {
        rules.options = &kUndoLetter;
        rules.optionCount = 1;
    }
    return rules;
}

// The second band, while on, runs from the first point; the first band runs
// from the latest point, so stepping back hands the first band the second's
// anchor and colour.
void cmds::StepBackPoint(const wxString& firstPrompt, const wxString& secondPrompt) {
    Print(m_dataWord);
    if (m_step == 2) {
        m_rubberBand.kind = 0;
        ShowPrompt(firstPrompt);
    } else {
        m_rubberBand.secondOn = 0;
        m_rubberBand.anchor = m_rubberBand.secondAnchor;
        m_bandColor1 = m_bandColor2;
        ShowPrompt(secondPrompt);
    }
    --m_step;
}

bool cmds::TakeBasePoint(AnswerKind kind) {
    if (kind != kAnswerPoint) {
        Print(Tr("Data reject"));
        return false;
    }
    m_basePoint.p = InputPoint(&m_basePoint.p);
    return true;
}

void cmds::BackToMainPrompt() {
    SetPrompt(m_prompt);
    m_step = 1;
}

bool cmds::AcceptLength(double length) {
    if (std::isfinite(length)) return true;
    Print(Tr("Data reject"));
    return false;
}
