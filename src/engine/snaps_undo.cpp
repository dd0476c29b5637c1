// Object-snap words, the snap-mode entry point and the snap command, the UCS icon command, the undo
// command over the snapshot ring, and the no-match answer every step shares.
#include "engine/cmds.h"

#include <unordered_set>

namespace {

// After an undo a copy's group may be gone while its name link stays; the next
// group given that id would then inherit the name. Such links go with their
// group: they are dropped from the level before it comes back.
void DropLinksOfMissingGroups(const CadGroupArray& groups, GroupNameLinkArray& links) {
    std::unordered_set<int32_t> ids;
    ids.reserve(groups.GetCount());
    for (size_t i = 0; i < groups.GetCount(); ++i) ids.insert(groups[i].id);
    // Read through const access: the links share their records with the undo
    // ring, and a read through the other would copy them.
    const GroupNameLinkArray& read = links;
    size_t dangling = 0;
    for (size_t i = 0; i < read.GetCount(); ++i) dangling += ids.count(read[i].groupId) == 0;
    if (dangling == 0) return;
    GroupNameLinkArray kept;
    for (size_t i = 0; i < read.GetCount(); ++i)
        if (ids.count(read[i].groupId) != 0) kept.Append(read[i]);
    links = std::move(kept);
}

const char* SnapOnMessage(int mode) {
    switch (mode) {
        case kSnapMid: return "--Snap ON (midpoint)--";
        case kSnapNearest: return "--Snap ON (nearest)--";
        default: return "--Snap ON (endpoint)--";
    }
}

// Snapping off when it is on, else on in onMode; the message names the new state.
void ToggleSnap(cmds& c, int onMode) {
    const bool off = c.m_snapMode != kSnapOff;
    c.m_snapMode = off ? kSnapOff : onMode;
    c.Print(cmds::Tr(off ? "--Snap OFF--" : SnapOnMessage(onMode)));
}

// The words that choose a snap mode by name, with the mode and its message.
struct SnapWord {
    const char* lower;
    const char* upper;
    int mode;
    const char* message;
};
constexpr SnapWord kSnapWords[] = {
    {"end", "END", kSnapEnd, "end of"},
    {"mid", "MID", kSnapMid, "mid of"},
    {"nea", "NEA", kSnapNearest, "nearest of"},
};

}  // namespace

void cmds::NoMatch() {
    Print(m_dataWord);
    Print(Tr("**Secondary Command not found**"));
}

// A mode chosen through the main window's snap items; a mode
// without a message of its own is set silently.
void cmds::SetSnapMode(int mode) {
    m_lastSnapMode = mode;
    m_snapMode = mode;
    if (mode == kSnapEnd || mode == kSnapMid || mode == kSnapNearest) Print(Tr(SnapOnMessage(mode)));
}

int cmds::HandleSnapWord() {
    if (m_dataWord == Tr("'snap")) {
        ToggleSnap(*this, m_lastSnapMode);
        return 1;
    }
    for (const SnapWord& w : kSnapWords) {
        if (m_dataWord == Tr(w.lower) || m_dataWord == Tr(w.upper)) {
            m_snapMode = w.mode;
            m_lastSnapMode = w.mode;
            Print(Tr(w.message));
            return 1;
        }
    }
    return 0;
}

// The command always switches end-point snapping on; the word "'snap" inside a
// command brings back the last chosen mode instead.
void cmds::CmdSnap() {
    ToggleSnap(*this, kSnapEnd);
    EndCommand();
}

namespace {

struct UcsAnswer {
    const char* letter;
    int count;
    int mode;
};
constexpr UcsAnswer kUcsAnswers[] = {
    {"i", 0, kUcsOrigin}, {"I", 0, kUcsOrigin}, {"o", 0, kUcsOn},
    {"O", 0, kUcsOn},     {"f", 1, kUcsOff},    {"F", 0, kUcsOff},
};

const char* UcsPrompt(int mode) {
    if (mode == kUcsOff) return "UCS icon [On/oFf/orIgin]<oFf>:";
    if (mode == kUcsOn) return "UCS icon [On/oFf/orIgin]<On>:";
    return "UCS icon [On/oFf/orIgin]<orIgin>:";
}

}  // namespace

void cmds::CmdUcsIcon() {
    if (m_dataWord == Tr("**Cancel**") || m_dataWord == "MouseRButton") {
        Print(Tr("**Cancel**"));
        EndCommand();
        return;
    }
    if (m_step == 0) {
        Print(m_lastCommand);
        m_prompt = Tr(UcsPrompt(*m_ucsIconMode));
        SetPrompt(m_prompt);
        m_step = 1;
        return;
    }
    if (m_dataWord == "setSelData") return;
    for (const UcsAnswer& a : kUcsAnswers) {
        if (m_dataWord == TrCount(a.letter, a.count)) {
            *m_ucsIconMode = a.mode;
            EndCommand();
            return;
        }
    }
    NoMatch();
}

// Everything that needs memory is done before the level comes back: its
// links of groups it does not hold go, its records are shown unselected (the
// selection goes with the arrays it indexes) and the command ends. Then the
// level leaves the ring, moved in whole, which needs no memory: the document
// is never left half undone, and an undo said not done was not done.
void cmds::CmdUndo() {
    Print(Tr("--UNDO--"));
    if (m_undoCount == 0) {
        Print(Tr("**Max Undo level reached**"));
        EndCommand();
        return;
    }
    const int at = (m_undoIndex + kUndoSlots - 1) % kUndoSlots;
    UndoSnapshot& slot = m_undoRing[static_cast<size_t>(at)];
    if (AGrx) DropLinksOfMissingGroups(slot.groups, slot.links);
    ShowUnselected(slot.lines, slot.triangles, slot.texts, slot.groups);
    EndCommand();
    m_undoIndex = at;
    *m_lines = std::move(slot.lines);
    *m_triangles = std::move(slot.triangles);
    *m_texts = std::move(slot.texts);
    DSGr->AGroup = std::move(slot.groups.AGroup);
    if (AGrn) *AGrn = std::move(slot.names);
    if (AGrx) *AGrx = std::move(slot.links);
    // The viewports see the list change at their next repaint and reload.
    m_textureNames.swap(slot.textures);
    slot.textures.Clear();
    --m_undoCount;
    m_selection->Empty();
}
