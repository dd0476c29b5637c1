// The origin offset command: one point becomes the document's origin, every
// entity moves against it and the offset grows by the same shift, so what the
// user sees and types stays where it was.
#include <cstdint>
#include <vector>

#include "commands/frame.h"
#include "engine/checked_format.h"
#include "engine/cmds.h"
#include "engine/message_gathering.h"
#include "model/document_shift.h"
#include "model/finite.h"

namespace {

// The outcome of a shift, and when only the undo history refused it, how many
// undos back the nearest level holding the refused record lies.
struct ShiftOutcome {
    ShiftVerdict verdict = ShiftVerdict::kKept;
    int levelsBack = 0;
};

// The undo ring keeps document coordinates too: its snapshots move with the
// document, so an undo after a new origin brings back geometry where the user
// saw it rather than shifted by the offset. They move together, so what the
// snapshots shared with the document they still share. A move that would
// round any record, in the document or in a snapshot, coarser than the
// rounding rule lets it (or that would leave the range of doubles) is refused
// whole: otherwise nothing, not even undo, could bring the drawing back. The
// levels are read newest first, so a record that several hold is blamed on
// the nearest; a slot no undo can reach any more is emptied, not moved.
ShiftOutcome ShiftDocumentAndUndo(cmds& e, const Point3& by) {
    std::vector<DocumentCopy> levels;
    for (int back = 1; back <= cmds::kUndoSlots; ++back) {
        const int at = (e.m_undoIndex + cmds::kUndoSlots - back) % cmds::kUndoSlots;
        UndoSnapshot& slot = e.m_undoRing[static_cast<size_t>(at)];
        if (back <= e.m_undoCount) levels.push_back({&slot.lines, &slot.triangles, &slot.texts, &slot.groups});
        else slot = UndoSnapshot();
    }
    ShiftOutcome outcome;
    size_t refusing = SIZE_MAX;
    outcome.verdict = CheckShift(*e.m_lines, *e.m_triangles, *e.m_texts, *e.DSGr, levels, by, *e.m_originOffset,
                                 &refusing);
    if (outcome.verdict != ShiftVerdict::kKept) {
        if (refusing != SIZE_MAX) outcome.levelsBack = static_cast<int>(refusing) + 1;
        return outcome;
    }
    MessageGathering gathering;  // a missing font is reported once, not per text
    if (!TranslateDocumentAndCopies(*e.m_lines, *e.m_triangles, *e.m_texts, *e.DSGr, levels, by))
        outcome.verdict = ShiftVerdict::kNotFinite;
    return outcome;
}

// "Data reject", and why when the offset would round a record away: the
// drawing's own, or only one that an undo would bring back.
void SayRefused(cmds& e, const ShiftOutcome& outcome) {
    e.Print(cmds::Tr("Data reject"));
    if (outcome.verdict != ShiftVerdict::kRoundedAway) return;
    if (outcome.levelsBack == 0) {
        e.Print(cmds::Tr("This origin offset would round the model's coordinates away"));
        return;
    }
    e.Print(FormatCount("This origin offset would round away a record held in the undo history, %d undo level "
                        "back; to take it, save and open again, which starts a new undo history",
                        "This origin offset would round away a record held in the undo history, %d undo levels "
                        "back; to take it, save and open again, which starts a new undo history",
                        outcome.levelsBack));
}

}  // namespace

void cmds::CmdOriginOffset() {
    if (m_step == 0) {
        Print(Tr("--Origin Offset--"));
        const Point3& o = *m_originOffset;
        ShowPrompt(PromptTr("<Current offset %lf,%lf,%lf> pickpoint:", {o.x, o.y, o.z}));
        SetMouseMode(kMousePoint);
        m_step = 1;
        return;
    }
    if (!ReadPointOnly()) return;
    // An absolute point arrives less the current offset, so either kind is the
    // shift itself.
    const Point3 shift{m_cmdInput.x, m_cmdInput.y, m_cmdInput.z};
    // Back to idle without EndCommand (bands, previews and entity states are
    // left as they are), before the shift: the shift puts its moved document
    // and levels in place last, by moves, and nothing needs memory after it,
    // so a shift said not made was not made.
    m_commandActive = 0;
    m_dataWord = "BlankCommand";
    SetPrompt(Tr("Command:"));
    SetMouseMode(kMouseSelect);
    m_step = 0;
    if (shift.x == 0 && shift.y == 0 && shift.z == 0) return;
    Point3& o = *m_originOffset;
    const Point3 offset{o.x + shift.x, o.y + shift.y, o.z + shift.z};
    ShiftOutcome outcome;
    if (IsFinite(offset)) outcome = ShiftDocumentAndUndo(*this, {-shift.x, -shift.y, -shift.z});
    else outcome.verdict = ShiftVerdict::kNotFinite;
    if (outcome.verdict == ShiftVerdict::kKept) {
        o = offset;
        return;
    }
    // Refused: the command waits at its point again.
    m_commandActive = 1;
    m_step = 1;
    ShowPrompt(m_prompt);
    SetMouseMode(kMousePoint);
    SayRefused(*this, outcome);
}
