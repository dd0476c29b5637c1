// Selection services and commands: deleting the selected entities, turning
// selected lines into snap lines, and selecting groups by id or by name.
#include "engine/cmds.h"

#include "dialogs/group_name_diag.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

// The entry of one kind with the largest index, and where it sits in the selection.
struct Highest {
    int index = -1;
    int position = -1;
};

template <class Array>
void RemoveRecord(Array& array, int index) {
    if (index >= 0) array.RemoveAt(static_cast<size_t>(index));
}

}  // namespace

// Deletes in passes, each taking the highest selected index of every kind, so
// the indices of the entries still waiting stay valid.
void cmds::DeleteSelection() {
    if (m_selection == nullptr || m_selection->IsEmpty()) return;
    while (!m_selection->IsEmpty()) {
        Highest found[kSelGroup + 1];
        for (size_t pos = 0; pos < m_selection->GetCount(); ++pos) {
            const SelItem& item = (*m_selection)[pos];
            if (item.kind < kSelLine || item.kind > kSelGroup) continue;
            Highest& h = found[item.kind];
            if (item.index > h.index) h = {item.index, static_cast<int>(pos)};
        }
        const int group = found[kSelGroup].index;
        if (group >= 0 && static_cast<size_t>(group) < DSGr->GetCount()) {
            const int id = (*DSGr)[static_cast<size_t>(group)].id;
            for (size_t i = 0; i < AGrx->GetCount(); ++i) {
                if ((*AGrx)[i].groupId == id) {
                    AGrx->RemoveAt(i);
                    break;
                }
            }
        }
        RemoveRecord(*m_lines, found[kSelLine].index);
        RemoveRecord(*m_triangles, found[kSelTriangle].index);
        RemoveRecord(*m_texts, found[kSelText].index);
        RemoveRecord(DSGr->AGroup, group);
        RemoveFoundEntries(found[kSelLine].position, found[kSelTriangle].position,
                           found[kSelText].position, found[kSelGroup].position);
    }
    ClearSelection();
}

// Removes up to four selection entries, the highest position first; -1 skips.
// Entries of an unknown kind are dropped too, so the passes always end.
void cmds::RemoveFoundEntries(int a, int b, int c, int d) {
    int positions[] = {a, b, c, d};
    std::sort(std::begin(positions), std::end(positions), std::greater<int>());
    bool removed = false;
    for (int pos : positions) {
        if (pos < 0) continue;
        m_selection->RemoveAt(static_cast<size_t>(pos));
        removed = true;
    }
    if (!removed) m_selection->Empty();
}

void cmds::CmdSnapLine() {
    Print(Tr("--Snap line--"));
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind != kSelLine || item.index < 0) continue;
        if (static_cast<size_t>(item.index) < m_lines->GetCount()) (*m_lines)[static_cast<size_t>(item.index)].isSnapLine = 1;
    }
    EndCommand();
}

bool cmds::IsSelected(int kind, int index) const {
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kind && item.index == index) return true;
    }
    return false;
}

void cmds::AddToSelection(int kind, int index) {
    SelItem& item = m_selection->AddNew();
    item.kind = kind;
    item.index = index;
}

// Every group whose name index is nameIndex and that is not selected yet joins
// the selection, in group order; index 0 stands for "no name".
void cmds::SelectGroupsNamed(int nameIndex) {
    for (size_t i = 0; i < DSGr->GetCount(); ++i) {
        const int index = static_cast<int>(i);
        if ((*DSGr)[i].GetNameIndex(*AGrx) == nameIndex && !IsSelected(kSelGroup, index))
            AddToSelection(kSelGroup, index);
    }
}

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
