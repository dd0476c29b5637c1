// Selection services: deleting the selected entities, turning selected lines
// into snap lines, and adding entries to the selection.
#include "engine/cmds.h"

#include <unordered_set>
#include <vector>

namespace {

// The records of one kind that the selection names go in one pass; an entity
// named twice is still deleted once.
template <class Array>
void RemoveNamed(Array& array, const SelItemArray& selection, int kind) {
    const std::vector<char> flags = SelectedFlags(selection, kind, array.GetCount());
    if (!flags.empty()) array.RemoveFlagged(flags);
}

// Every link naming one of the groups about to go, so that no link is left
// for a group that is gone (nor for a later group that takes the free id).
void DropNameLinks(const CadGroupArray& groups, const std::vector<char>& doomed, GroupNameLinkArray& links) {
    std::unordered_set<int32_t> ids;
    for (size_t i = 0; i < doomed.size(); ++i)
        if (doomed[i]) ids.insert(groups[i].id);
    std::vector<char> flags(links.GetCount(), 0);
    for (size_t i = 0; i < links.GetCount(); ++i) flags[i] = ids.count(links[i].groupId) != 0;
    links.RemoveFlagged(flags);
}

}  // namespace

// Every named record goes in one pass per array, so a selection of many
// entities costs no more than a walk over the document. Entries past the end
// of their array (left over from an earlier document) or of no kind delete
// nothing; the selection is empty afterwards.
void cmds::DeleteSelection() {
    if (m_selection == nullptr || m_selection->IsEmpty()) return;
    const std::vector<char> groups = SelectedFlags(*m_selection, kSelGroup, DSGr->GetCount());
    if (!groups.empty()) {
        DropNameLinks(*DSGr, groups, *AGrx);
        DSGr->AGroup.RemoveFlagged(groups);
    }
    RemoveNamed(*m_lines, *m_selection, kSelLine);
    RemoveNamed(*m_triangles, *m_selection, kSelTriangle);
    RemoveNamed(*m_texts, *m_selection, kSelText);
    m_selection->Empty();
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
