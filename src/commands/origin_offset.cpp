// The origin offset command: one point becomes the document's origin, every
// entity moves against it and the offset grows by the same shift, so what the
// user sees and types stays where it was.
#include "commands/frame.h"
#include "engine/cmds.h"
#include "engine/message_gathering.h"
#include "model/document_shift.h"
#include "model/finite.h"

namespace {

// The undo ring keeps document coordinates too: its snapshots move with the
// document, so an undo after a new origin brings back geometry where the user
// saw it rather than shifted by the offset. They move together, so what the
// snapshots shared with the document they still share. A move that would
// round any record, in the document or in a snapshot, coarser than the
// rounding rule lets it (or that would leave the range of doubles) is refused
// whole: otherwise nothing, not even undo, could bring the drawing back.
ShiftVerdict ShiftDocumentAndUndo(cmds& e, const Point3& by) {
    std::vector<DocumentCopy> slots;
    for (UndoSnapshot& slot : e.m_undoRing) slots.push_back({&slot.lines, &slot.triangles, &slot.texts, &slot.groups});
    const ShiftVerdict verdict =
        CheckShift(*e.m_lines, *e.m_triangles, *e.m_texts, *e.DSGr, slots, by, *e.m_originOffset);
    if (verdict != ShiftVerdict::kKept) return verdict;
    MessageGathering gathering;  // a missing font is reported once, not per text
    return TranslateDocumentAndCopies(*e.m_lines, *e.m_triangles, *e.m_texts, *e.DSGr, slots, by)
               ? ShiftVerdict::kKept
               : ShiftVerdict::kNotFinite;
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
    if (shift.x != 0 || shift.y != 0 || shift.z != 0) {
        Point3& o = *m_originOffset;
        const Point3 offset{o.x + shift.x, o.y + shift.y, o.z + shift.z};
        const ShiftVerdict verdict =
            IsFinite(offset) ? ShiftDocumentAndUndo(*this, {-shift.x, -shift.y, -shift.z}) : ShiftVerdict::kNotFinite;
        if (verdict != ShiftVerdict::kKept) {
            Print(Tr("Data reject"));
            if (verdict == ShiftVerdict::kRoundedAway)
                Print(Tr("This origin offset would round the model's coordinates away"));
            return;
        }
        o = offset;
    }
    // Back to idle without EndCommand: bands, previews and entity states are
    // left as they are.
    m_commandActive = 0;
    m_dataWord = "BlankCommand";
    SetPrompt(Tr("Command:"));
    SetMouseMode(kMouseSelect);
    m_step = 0;
}
