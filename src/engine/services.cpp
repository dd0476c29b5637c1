// Engine services every command leans on: clearing the selection, the undo
// snapshot ring, the ortho request, the show/hide
// toggles, and the dispatcher's actions for the codes that end at once.
#include "engine/cmds.h"

#include "engine/events.h"

void cmds::ClearSelection() {
    if (m_selection == nullptr) return;
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (int32_t* state = StateOf(item.kind, item.index)) SetEntityState(*state, kStateNormal);
    }
    m_selection->Empty();
}

void cmds::SaveUndoSnapshot() {
    if (m_step != 0) return;
    UndoSnapshot& slot = m_undoRing[static_cast<size_t>(m_undoIndex)];
    slot.lines = *m_lines;
    slot.triangles = *m_triangles;
    slot.texts = *m_texts;
    slot.groups = *DSGr;
    slot.movedGroupIds.clear();
    m_undoIndex = (m_undoIndex + 1) % kUndoSlots;
    if (m_undoCount < kUndoSlots) ++m_undoCount;
}

void cmds::NoteGroupIdMove(int32_t from, int32_t to) {
    if (m_undoCount == 0) return;
    m_undoRing[static_cast<size_t>((m_undoIndex + kUndoSlots - 1) % kUndoSlots)].movedGroupIds.emplace_back(from, to);
}

void cmds::ToggleOrtho() { cadevents::SendToParent(this, EVT_CAD_TOGGLE_ORTHO); }

void cmds::CmdToggleLines() {
    *m_displayFlags ^= (kShowLines | kShowTexts | kShowExtra);
    Print(Tr("'sln"));
    CopyDisplayFlagsToGroups();
}

void cmds::CmdToggleTriangles() {
    *m_displayFlags ^= kShowTriangles;
    Print(Tr("'str"));
    CopyDisplayFlagsToGroups();
}

void cmds::CopyDisplayFlagsToGroups() {
    for (size_t i = 0; i < DSGr->AGroup.GetCount(); ++i) DSGr->AGroup[i].displayMask = *m_displayFlags;
}

void cmds::RunCancelKeyword() {
    ClearSelection();
    Print(Tr("**Cancel**"));
    EndCommand();
}

void cmds::RunRightButtonKeyword() { EndCommand(); }

void cmds::RunToggleTrianglesKeyword() {
    CmdToggleTriangles();
    m_commandActive = 0;
    m_dataWord = "BlankCommand";
}

void cmds::RunToggleLinesKeyword() {
    CmdToggleLines();
    m_commandActive = 0;
    m_dataWord = "BlankCommand";
}

void cmds::RunOrthoKeyword() {
    ToggleOrtho();
    m_commandActive = 0;
    m_dataWord = "BlankCommand";
}

void cmds::RunClearKeyword() {
    ChangeValue(wxEmptyString);
    m_commandActive = 0;
    m_dataWord = "BlankCommand";
}
