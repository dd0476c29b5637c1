// Commands that remove the selection or change how it is structured: erase,
// explode (with or without the snap lines of groups) and gathering into a group.
#include "commands/selected.h"
#include "engine/cmds.h"

namespace {

// Acts on the selection; false when there was nothing to act on, so the
// command waits for a selection.
using SelectionAction = bool (*)(cmds& c);

bool Erase(cmds& c) {
    c.DeleteSelection();
    c.EndCommand();
    return true;
}

void AddTextStrokes(CadLineArray& lines, const CadText& text) {
    text.strokes.ForEach([&](const Point3& a, const Point3& b) {
        CadLine& line = lines.AddNew();
        line.SetP0(a);
        line.SetP1(b);
        line.SetColor0(text.baseLine.color0);
        line.SetColor1(text.baseLine.color0);
    });
}

// Gathers what the selection names into a new group and deletes the originals.
// A selected group hands over its content and its id; with several, the last
// one in selection order gives the id.
bool Gather(cmds& c) {
    selected::ForgetStaleEntries(c);
    bool any = false;
    for (size_t i = 0; i < c.m_selection->GetCount() && !any; ++i) any = (*c.m_selection)[i].kind != kSelNone;
    if (!any) {
        c.m_selection->Empty();
        return false;
    }
    CadGroup& group = c.BeginNewGroup();
    c.FinishNewGroup(group);
    const cmds& read = c;  // the sources are only read
    for (size_t i = 0; i < c.m_selection->GetCount(); ++i) {
        const SelItem& item = (*c.m_selection)[i];
        if (const CadLine* line = selected::Line(read, item)) group.AddLine(*line);
        if (const CadTriangle* triangle = selected::Triangle(read, item)) group.AddTriangle(*triangle);
        if (const CadText* text = selected::Text(read, item)) group.AddText(*text);
        if (const CadGroup* source = selected::Group(read, item)) {
            group.AppendGroup(*source);
            group.SetId(source->id);
        }
    }
    group.UpdateBasePoint();
    c.DeleteSelection();
    c.EndCommand();
    return true;
}

// Erase and group: with a selection they act at once; without one they ask for
// objects (the viewports stay in select mode) and act on Enter or the right
// button. Only the cancel word cancels.
void RunOnSelection(cmds& c, const char* banner, SelectionAction act) {
    if (c.m_step == 0) {
        c.Print(cmds::Tr(banner));
        if (!c.m_selection->IsEmpty() && act(c)) return;
        c.ShowPrompt(cmds::Tr("Select objects:"));
        c.m_step = 1;
        return;
    }
    cmds::StepRules rules;
    rules.snapWords = false;
    const cmds::Answer answer = c.ReadAnswer(rules);
    switch (answer.kind) {
        case cmds::kAnswerDone:
        case cmds::kAnswerPick: return;
        case cmds::kAnswerEnter:
        case cmds::kAnswerRightButton: act(c); return;
        default: c.NoMatch();
    }
}

// Texts become lines of their strokes in the text colour, groups give their
// content back to the document; both are then deleted. Selected lines and
// triangles stay as they are and leave the selection.
void Explode(cmds& c, const char* banner, int withSnapLines) {
    c.Print(cmds::Tr(banner));
    selected::ForgetStaleEntries(c);
    const cmds& read = c;  // the texts and groups are only read
    for (size_t i = 0; i < c.m_selection->GetCount(); ++i) {
        SelItem& item = (*c.m_selection)[i];
        if (const CadText* text = selected::Text(read, item)) {
            AddTextStrokes(*c.m_lines, *text);
        } else if (const CadGroup* group = selected::Group(read, item)) {
            group->Explode(*c.m_lines, *c.m_triangles, *c.m_texts, withSnapLines);
        } else {
            item.kind = kSelNone;
        }
    }
    c.DeleteSelection();
    c.EndCommand();
}

}  // namespace

void cmds::CmdErase() { RunOnSelection(*this, "erase", &Erase); }

void cmds::CmdGroup() { RunOnSelection(*this, "--Group--", &Gather); }

void cmds::CmdExplode() { Explode(*this, "---Explode---", 1); }

void cmds::CmdExplodeNoSnapLines() { Explode(*this, "---Explode without snap lines---", 0); }
