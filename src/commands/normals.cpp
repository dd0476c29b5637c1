// Commands that change the orientation data of the selected entities in place:
// flip, switch, face normals and mean normals. Each works in its first call and
// leaves the selection as it was.
#include <vector>

#include "commands/selected.h"
#include "engine/cmds.h"
#include "model/group_corner.h"
#include "model/group_normals.h"

namespace {

// What one command does to each kind; a null member passes that kind over.
struct SelectionEdit {
    void (*line)(CadLine&);
    void (*triangle)(CadTriangle&);
    void (*group)(CadGroup&);
};

void EditSelection(cmds& c, const char* banner, const SelectionEdit& edit) {
    c.Print(cmds::Tr(banner));
    for (size_t i = 0; i < c.m_selection->GetCount(); ++i) {
        const SelItem& item = (*c.m_selection)[i];
        if (CadLine* line = selected::Line(c, item); line && edit.line) edit.line(*line);
        if (CadTriangle* triangle = selected::Triangle(c, item); triangle && edit.triangle) edit.triangle(*triangle);
        if (CadGroup* group = selected::Group(c, item); group && edit.group) edit.group(*group);
    }
    c.EndCommand();
}

void SwapLineEnds(CadLine& line) { line.SwapEnds(); }
void FaceNormal(CadTriangle& triangle) { triangle.ComputeFaceNormal(); }
void FlipGroup(CadGroup& group) { group.Flip(); }
void SwitchGroup(CadGroup& group) { group.Switch(); }
void FaceNormals(CadGroup& group) { group.ComputeFaceNormals(); }

}  // namespace

void cmds::CmdFlip() { EditSelection(*this, "---Flip---", {&SwapLineEnds, &FlipTriangle, &FlipGroup}); }

void cmds::CmdSwitch() { EditSelection(*this, "--Switch--", {&SwapLineEnds, &SwitchTriangle, &SwitchGroup}); }

void cmds::CmdTriNormals() { EditSelection(*this, "--Trinormals--", {nullptr, &FaceNormal, &FaceNormals}); }

// Selected loose triangles are smoothed among themselves only, each selected
// group within itself only. A triangle selected twice counts twice, as every
// selection entry does. Where the normals at one position cancel out, the
// corners there keep the normals they had.
void cmds::CmdMeanNormals() {
    Print(Tr("---Mean Normals---"));
    std::vector<CadTriangle*> loose;
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (CadTriangle* triangle = selected::Triangle(*this, item)) loose.push_back(triangle);
        if (CadGroup* group = selected::Group(*this, item)) group->MeanNormals();
    }
    MeanNormalsOf(loose);
    EndCommand();
}
