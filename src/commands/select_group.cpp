// Selecting groups: by a typed id, or by a name picked from the group-name table.
#include <climits>
#include <cmath>

#include "dialogs/group_name_diag.h"
#include "engine/cmds.h"

// The name list answers with the chosen row plus 1, or 0 when nothing was chosen.
int cmds::AskGroupNameRow() { return groupnames::PickName(this, Tr("Select Group Name"), AGrn); }

void cmds::CmdSelectGroupByName() {
    Print(Tr("--Select Group by Name--"));
    m_step = 1;
    const int row = AskGroupNameRow();
    if (row != 0) SelectGroupsNamed(row - 1);
    EndCommand();
}

void cmds::CmdSelectGroupById() {
    if (m_dataWord == Tr("**Cancel**") || m_dataWord.empty()) {
        Print(Tr("**Cancel**"));
        EndCommand();
        return;
    }
    if (m_step == 0) {
        Print(Tr("--Select Group by ID--"));
        m_prompt = Tr("Select Group ID:");
        SetPrompt(m_prompt);
        m_step = 1;
        return;
    }
    if (m_dataWord == "setSelData") return;
    if (m_dataWord != "setCmdData") {
        NoMatch();
        return;
    }
    if (m_cmdInput.kind != kInputNumber) {
        Print(Tr("Data reject"));
        return;
    }
    AcceptGroupId(m_cmdInput.x);
}

// A typed id is truncated toward zero; a value that no int can hold is refused
// like any other invalid id rather than converted.
void cmds::AcceptGroupId(double typed) {
    const double id = std::trunc(typed);
    if (!(id > 0) || id > INT_MAX) {
        Print(Tr("Group ID it's not valid"));
        return;
    }
    const int index = DSGr->IndexOfId(static_cast<int>(id));
    if (index < 0) {
        Print(Tr("Group ID not found"));
        return;
    }
    if (IsSelected(kSelGroup, index)) {
        Print(Tr("Group ID was selected"));
        return;
    }
    AddToSelection(kSelGroup, index);
    EndCommand();
}
