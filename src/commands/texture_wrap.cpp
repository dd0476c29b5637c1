// The wrap-texture command: a picked document triangle seeds the unfolding of
// the surface around it into the texture plane, with a remembered texture
// length and angle for the picked triangle's first edge.
#include "engine/cmds.h"
#include "model/texture_mapping.h"

namespace {

const cmds::OptionLetter kWrapOptions[] = {{"s", "S", 0}, {"r", "R", 0}};
enum { kOptionScale, kOptionRotation };

wxString WrapPrompt(const cmds& e) {
    return cmds::PromptTr("Warp texture [Scale<%lf>/Rotation<%lf>] select triangle:",
                          {e.m_wrapScale, e.m_wrapRotation});
}

// Why a pick of another kind unfolds nothing: the command works on the
// triangles outside groups only.
void TellPickIgnored(cmds& e, int kind) {
    const char* why = kind == kSelGroup ? "A group was picked: wraptex unfolds only triangles outside groups (explode the group first)"
                      : kind == kSelLine ? "A line was picked: wraptex unfolds triangles; pick a triangle outside groups"
                      : kind == kSelText ? "A text was picked: wraptex unfolds triangles; pick a triangle outside groups"
                                         : nullptr;
    if (why != nullptr) e.Print(cmds::Tr(why));
}

// A pick of a document triangle unfolds from it and ends the command; a
// triangle whose first edge cannot be laid out is refused and the command
// waits for another pick. A pick of another kind is refused with the reason,
// and the command waits too.
void TakePick(cmds& e) {
    const PickInput& pick = e.m_pickInput;
    if (pick.kind != kSelTriangle) {
        TellPickIgnored(e, pick.kind);
        return;
    }
    if (pick.index < 0 || e.m_triangles == nullptr || static_cast<size_t>(pick.index) >= e.m_triangles->GetCount())
        return;
    bool unfolded = false;
    const bool written = e.WriteDocument([&] {
        unfolded = WrapTexture(*e.m_triangles, static_cast<size_t>(pick.index), e.m_wrapScale, e.m_wrapRotation);
    });
    if (!written) return;
    if (!unfolded) {
        e.Print(cmds::Tr("**Error** the triangle cannot be unfolded"));
        return;
    }
    e.EndCommand();
}

}  // namespace

void cmds::CmdWrapTexture() {
    if (m_step == 0) {
        Print(Tr("--wraptex--"));
        ShowPrompt(WrapPrompt(*this));
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.enterCancels = rules.rightCancels = true;
    if (m_step == 1) {
        rules.options = kWrapOptions;
        rules.optionCount = sizeof kWrapOptions / sizeof kWrapOptions[0];
    }
    if (m_step == 3) rules.transparent = rules.snapWords = false;
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone: return;
        case kAnswerOption:
            if (answer.option == kOptionScale) {
                ShowPrompt(PromptTr("Scale <%lf>:", m_wrapScale));
                m_step = 3;
            } else {
                ShowPrompt(PromptTr("Rotation <%lf>:", m_wrapRotation));
                m_step = 2;
            }
            return;
        case kAnswerPick:
            if (m_step == 1) TakePick(*this);
            return;
        case kAnswerNumber:
            if (m_step == 1) break;
            (m_step == 2 ? m_wrapRotation : m_wrapScale) = m_cmdInput.x;
            ShowPrompt(WrapPrompt(*this));
            m_step = 1;
            return;
        case kAnswerPoint:
            if (m_step == 1) break;
            Print(Tr("Data reject"));
            return;
        default: break;
    }
    NoMatch();
}
