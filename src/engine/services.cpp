// Engine services every command leans on: clearing the selection, the undo
// snapshot ring, the one way a command writes into the document, the ortho
// request, the show/hide
// toggles, and the dispatcher's actions for the codes that end at once.
#include "engine/cmds.h"

#include <vector>

#include "engine/checked_format.h"
#include "engine/events.h"
#include "model/finite.h"
#include "model/same_document.h"
#include "model/texture_ids.h"
#include "model/within_memory.h"

void cmds::ClearSelection() {
    if (m_selection == nullptr) return;
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (int32_t* state = StateOf(item.kind, item.index)) SetEntityState(*state, kStateNormal);
    }
    m_selection->Empty();
}

// Only the first word of a command takes its snapshot. A command that comes
// back to its first step takes one again; the one before stays only when
// something changed since.
void cmds::SaveUndoSnapshot() {
    if (m_step != 0) return;
    DropSnapshotIfSame();
    // The oldest level of a full ring is kept aside, to come back if this
    // command changes nothing.
    SelItemArray selection;
    if (m_selection) selection = *m_selection;
    m_displacedHeld = m_undoCount == kUndoSlots;
    if (m_displacedHeld) m_displacedSlot = std::move(m_undoRing[static_cast<size_t>(m_undoIndex)]);
    try {
        TakeSnapshot();
    } catch (...) {
        // No room for the level: the oldest one goes back to its place, by
        // moves.
        UndoSnapshot& slot = m_undoRing[static_cast<size_t>(m_undoIndex)];
        if (m_displacedHeld) slot = std::move(m_displacedSlot);
        else slot = UndoSnapshot();
        m_displacedHeld = false;
        m_displacedSlot = UndoSnapshot();
        throw;
    }
    m_levelSelection = std::move(selection);
    m_snapshotOpen = true;
}

void cmds::SnapshotBeforeTextureEdit(const std::vector<int32_t>& newId, const TextureList& files) {
    if (!m_commandActive) DropSnapshotIfSame();
    if (!m_snapshotOpen) {
        TakeSnapshot();
        return;
    }
    // The running command's level: the document before the command, which
    // stays as the level before the edit. Its copy (sharing its chunks) takes
    // the edit as the document will.
    const UndoSnapshot& level = m_undoRing[static_cast<size_t>((m_undoIndex + kUndoSlots - 1) % kUndoSlots)];
    UndoSnapshot edited = level;
    const size_t before = edited.textures.GetCount();  // the entries its triangles may stand on
    TextureRenumbering done;
    RenumberTextures(edited.triangles, newId, done);
    RenumberTextures(edited.groups, newId, done);
    edited.textures = files;
    // The waiting import's paths go with the import's level, as they go when
    // it places nothing; not while the level's triangles stand on one of them.
    size_t importOwn = ImportTexturesAtEnd(files);
    for (size_t k = 1; importOwn > 0 && k <= before && k < newId.size(); ++k)
        if (static_cast<size_t>(newId[k]) > files.GetCount() - importOwn) importOwn = 0;
    if (importOwn > 0) edited.textures.RemoveAt(files.GetCount() - importOwn, importOwn);
    // An edit of nothing but the waiting import's own pictures leaves the
    // level as it was: it has no level of its own, and goes with the import.
    if (done.untextured == 0 && done.renumbered == 0 && edited.textures == level.textures) return;
    // The level before the command is now kept for good: a level it had
    // displaced from a full ring is gone, and the copy may displace the next.
    m_displacedHeld = m_undoCount == kUndoSlots;
    m_displacedSlot = m_displacedHeld ? std::move(m_undoRing[static_cast<size_t>(m_undoIndex)]) : UndoSnapshot();
    m_undoRing[static_cast<size_t>(m_undoIndex)] = std::move(edited);
    m_undoIndex = (m_undoIndex + 1) % kUndoSlots;
    if (m_undoCount < kUndoSlots) ++m_undoCount;
}

// Copies share their chunks with the document: a table per array.
void cmds::TakeSnapshot() {
    UndoSnapshot& slot = m_undoRing[static_cast<size_t>(m_undoIndex)];
    slot.lines = *m_lines;
    slot.triangles = *m_triangles;
    slot.texts = *m_texts;
    slot.groups = *DSGr;
    if (AGrn) slot.names = *AGrn;
    if (AGrx) slot.links = *AGrx;
    slot.textures = m_textureNames;
    m_undoIndex = (m_undoIndex + 1) % kUndoSlots;
    if (m_undoCount < kUndoSlots) ++m_undoCount;
}

// Nothing that is not a finite number may enter the document, nor a point
// that zoom to everything could not show, nor one that the origin offset
// would round away from what the user typed or picked. Every command writes
// its result through here: what the write changed or added is tested, and a
// result with an infinity or a NaN anywhere (a coordinate, a normal, a texture
// coordinate, a text's height or strokes), a record stored too coarsely for
// its size under the offset, or a point beyond the view's reach (a typed size
// that puts one there) is taken back whole.
bool cmds::WriteDocument(const std::function<void()>& write) {
    WriteCheckpoint before(*m_lines, *m_triangles, *m_texts, *DSGr, AGrx,
                           m_originOffset ? *m_originOffset : Point3{});
    struct Open {
        WriteCheckpoint*& slot;
        WriteCheckpoint* outer;
        ~Open() { slot = outer; }
    } open{m_openWrite, m_openWrite};
    m_openWrite = &before;
    write();
    m_openWrite = open.outer;
    const WriteVerdict verdict = before.Verdict();
    if (verdict == WriteVerdict::kTaken) return true;
    before.Restore();
    Print(Tr("Data reject"));
    if (verdict == WriteVerdict::kRoundedAway)
        Print(Tr("The origin offset would round these coordinates away"));
    return false;
}

void cmds::VouchWrittenTexts(const CadTextArray& texts, const TextsChecked& checked) {
    if (m_openWrite) m_openWrite->Vouch(texts, checked);
}

void cmds::ClearUndo() {
    for (UndoSnapshot& slot : m_undoRing) slot = UndoSnapshot();
    m_undoIndex = 0;
    m_undoCount = 0;
    m_snapshotOpen = m_displacedHeld = false;
    m_displacedSlot = UndoSnapshot();
    m_levelSelection.Empty();
}

// Called whenever a command may have ended: the open snapshot is settled once
// no command runs.
void cmds::SettleSnapshot() {
    if (!m_commandActive) DropSnapshotIfSame();
}

// A dropped slot is emptied (or gets back the level it displaced), so the
// chunks it shared are the document's alone again and the next write copies
// none of them.
void cmds::DropSnapshotIfSame() {
    if (!m_snapshotOpen) return;
    const int last = (m_undoIndex + kUndoSlots - 1) % kUndoSlots;
    UndoSnapshot& slot = m_undoRing[static_cast<size_t>(last)];
    // Compared while the level is still open, so that a comparison that ran
    // out of memory leaves it to be taken back.
    const bool same = DocumentSameAs(slot);
    m_snapshotOpen = false;
    m_levelSelection.Empty();
    if (same) {
        if (m_displacedHeld) slot = std::move(m_displacedSlot);
        else slot = UndoSnapshot();
        m_undoIndex = last;
        if (!m_displacedHeld) --m_undoCount;
    }
    m_displacedHeld = false;
    m_displacedSlot = UndoSnapshot();
}

// Moves only: the arrays hand their chunk tables over and the texture lists
// swap, so this runs when no memory is left.
void cmds::TakeBackOpenLevel() {
    if (!m_snapshotOpen) return;
    m_snapshotOpen = false;
    const int last = (m_undoIndex + kUndoSlots - 1) % kUndoSlots;
    UndoSnapshot& slot = m_undoRing[static_cast<size_t>(last)];
    *m_lines = std::move(slot.lines);
    *m_triangles = std::move(slot.triangles);
    *m_texts = std::move(slot.texts);
    DSGr->AGroup = std::move(slot.groups.AGroup);
    if (AGrn) *AGrn = std::move(slot.names);
    if (AGrx) *AGrx = std::move(slot.links);
    m_textureNames.swap(slot.textures);
    if (m_selection) *m_selection = std::move(m_levelSelection);
    if (m_displacedHeld) slot = std::move(m_displacedSlot);
    else slot = UndoSnapshot();
    m_undoIndex = last;
    if (!m_displacedHeld) --m_undoCount;
    m_displacedHeld = false;
    m_displacedSlot = UndoSnapshot();
}

// Entries past the end of their arrays (the command had selected what it
// made) go; the others stay selected. Nothing is allocated where none goes,
// nor for the entries that go.
void cmds::DropSelectionOfNothing() {
    if (m_selection == nullptr) return;
    const SelItemArray& selection = *m_selection;
    const auto names = [this](const SelItem& item) {
        const CadLineArray* lines = m_lines;
        const CadTriangleArray* triangles = m_triangles;
        const CadTextArray* texts = m_texts;
        size_t count = 0;
        switch (item.kind) {
            case kSelLine: count = lines ? lines->GetCount() : 0; break;
            case kSelTriangle: count = triangles ? triangles->GetCount() : 0; break;
            case kSelText: count = texts ? texts->GetCount() : 0; break;
            case kSelGroup: count = DSGr ? DSGr->GetCount() : 0; break;
            default: break;
        }
        return item.index >= 0 && static_cast<size_t>(item.index) < count;
    };
    size_t keep = 0;
    while (keep < selection.GetCount() && names(selection[keep])) ++keep;
    if (keep == selection.GetCount()) return;
    m_selection->RemoveWhere(selection.GetCount(), [&names](size_t, const SelItem& item) { return !names(item); });
}

// The document first, which needs no memory; then the command's end and its
// line, which need a little, freed by the work the command let go.
void cmds::EndOutOfMemory(const wxString& command) {
    EndRanOut();
    SayNotFinished(command);
}

void cmds::SayNotFinished(const wxString& step) {
    Print(FormatWithPath("Not enough memory to finish %s", step.utf8_string()));
}

// Every part that needs no memory comes before any that may: the level, the
// command's state, the previews and the selection states; then the entries
// that name nothing, the prompt and the cursor, each tried on its own.
void cmds::EndRanOut() {
    TakeBackOpenLevel();
    m_transparentMode = kTransparentNone;
    m_transparentStep = 0;
    // Only a selection shown otherwise than its entries say (none, where a
    // level was taken back) needs memory here.
    RanWithinMemory([this] { EndCommandState(); });
    RanWithinMemory([this] { DropSelectionOfNothing(); });
    RanWithinMemory([this] { ShowIdle(); });
}

// What an undo would bring back, compared cheaply first; the arrays cost only
// the chunks the command no longer shares with the snapshot.
bool cmds::DocumentSameAs(const UndoSnapshot& slot) const {
    if (m_textureNames != slot.textures) return false;
    if (AGrn && !SameRecords(*AGrn, slot.names)) return false;
    if (AGrx && !SameRecords(*AGrx, slot.links)) return false;
    return SameRecords(*m_lines, slot.lines) && SameRecords(*m_triangles, slot.triangles) &&
           SameRecords(*m_texts, slot.texts) && SameRecords(*DSGr, slot.groups);
}

// One "**Cancel**" inside a transparent zoom, pan or rotate ends only that; the
// command under it needs one more. A command that still runs after that is
// ended without asking it. It is the first part of a larger step (Open, a
// new viewport): running out of memory in it ends the command and is the
// step's, which goes no further.
void cmds::CancelEverything() {
    const wxString cancel = Tr("**Cancel**");
    RunWordForStep(cancel);
    if (m_commandActive) RunWordForStep(cancel);
    if (!m_commandActive) return;
    m_transparentMode = kTransparentNone;
    m_transparentStep = 0;
    CancelCommand();
    SettleSnapshot();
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
    // Only groups whose mask differs are written, so a toggle copies no group
    // that already shows what it asks.
    const CadGroupArray& groups = *DSGr;
    for (size_t i = 0; i < groups.GetCount(); ++i)
        if (groups[i].displayMask != *m_displayFlags) DSGr->AGroup[i].displayMask = *m_displayFlags;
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
