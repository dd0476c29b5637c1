// Construction of the command engine, its document references, and the
// dispatcher: RunWord, EndCommand and the engine's outputs (history lines,
// prompt, mouse mode) and inputs (typed or picked data, viewport picks).
#include "engine/cmds.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/events.h"
#include "model/memory_reserve.h"
#include "model/within_memory.h"

cmds::cmds(wxWindow* parent, wxWindowID id, const wxString& text, GroupNameArray* names,
           GroupNameLinkArray* links)
    : wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY),
      m_keywords(100),
      AGrn(names),
      AGrx(links) {
    CreatePropertyDialogs();
    BuildKeywordTable();
}

// The property dialogs are child windows and go with the control; the engine
// deletes nothing it only refers to.
cmds::~cmds() = default;

void cmds::SetDocument(const DocumentRefs& doc) {
    DSGr = doc.groups;
    ViewDocument(doc);
}

bool cmds::PropertyDialogIsModal() const {
    static constexpr int kOrder[] = {kTriangleDialog, kLineDialog, kTextDialog, kGroupDialog};
    for (int which : kOrder) {
        const wxDialog* dialog = m_propertyDialogs[which];
        if (dialog != nullptr && dialog->IsModal()) return true;
    }
    return false;
}

// At idle: decides whether word starts a command, answering the words that do not.
bool cmds::LookUpWord(const wxString& word) {
    wxString start = word;
    if (m_keywords.find(word) == m_keywords.end()) {
        if (word == "setCmdData") {
            Print(Tr("Command not found"));
            return false;
        }
        if (word == "setSelData") return false;
        if (!word.empty()) {
            Print(word);
            Print(Tr("Command not found"));
            return false;
        }
        start = m_lastCommand;  // Enter repeats the last command
    }
    const auto it = m_keywords.find(start);
    if (it == m_keywords.end()) {
        // Nothing to repeat yet.
        if (!start.empty()) {
            Print(start);
            Print(Tr("Command not found"));
        }
        return false;
    }
    m_lastCommand = start;
    m_dataWord = "BlankCommand";
    m_commandActive = 1;
    return true;
}

void cmds::AfterOutermostStep(bool finished) {
    const bool whole = finished && !stepdepth::TakeNotDone();
    if (!m_idleShown && !m_commandActive) RanWithinMemory([this] { ShowIdle(); });
    if (memoryreserve::TakeRanShort() && whole)
        RanWithinMemory([this] { Print(Tr("Memory ran short while this was done; save the drawing")); });
    memoryreserve::TakeBack();
}

// Running out of memory ends the command here, whichever step it reached,
// the word's lookup included; the program goes on. A word that starts no
// command yet names the command that ran out.
void cmds::RunWord(const wxString& word) {
    const bool starting = !m_commandActive && !word.empty();
    RunStep([&] { DispatchWord(word); }, [&] { EndOutOfMemory(starting ? word : m_lastCommand); });
}

void cmds::RunWordForStep(const wxString& word) {
    try {
        DispatchWord(word);
    } catch (const std::bad_alloc&) {
        EndRanOut();
        throw;
    }
}

void cmds::DispatchWord(const wxString& word) {
    if (PropertyDialogIsModal()) {
        Print(Tr("Command not found"));
        return;
    }
    if (m_commandActive) {
        m_dataWord = word;
    } else if (!LookUpWord(word)) {
        return;
    }
    const auto it = m_keywords.find(m_lastCommand);
    if (it == m_keywords.end()) return;
    if (TakesSnapshot(it->second)) SaveUndoSnapshot();
    RunCode(it->second);
    SettleSnapshot();
}

// The notes "setCmdData" and "setSelData" say that a viewport or the typed
// input stored a point or a pick; typed as a word, one would replay the last
// stored input. Such a word is answered as any word the engine does not know.
void cmds::RunTypedWord(const wxString& word) {
    if (word != "setCmdData" && word != "setSelData") {
        RunWord(word);
        return;
    }
    if (PropertyDialogIsModal()) {
        Print(Tr("Command not found"));
    } else if (m_commandActive) {
        m_dataWord = word;
        NoMatch();
    } else {
        Print(word);
        Print(Tr("Command not found"));
    }
}

void cmds::EndCommand() {
    EndCommandState();
    ShowIdle();
}

// Everything here needs no memory, so a command taken back when none is left
// never stays waiting at a step whose level is gone, nor leaves its previews
// or a selection entry naming a record not shown selected.
void cmds::EndCommandState() {
    if (m_gripDragActive) *m_gripDragActive = 0;
    m_rubberBand.kind = 0;
    m_rubberBand.secondOn = 0;
    m_step = 0;
    m_commandActive = 0;
    m_previewMode = kPreviewNone;
    m_texPreview = 0;
    m_basePoint.flag = 0;
    m_snapPoint.flag = 0;
    m_idleShown = false;
    TakeBackImportTextures();
    EmptyPreviews();
    ShowSelectionStates();
}

// What needs memory: memory that stays short may leave the prompt and the
// cursor as they were; the outermost step shows them again once it allows.
void cmds::ShowIdle() {
    SetMouseMode(kMouseSelect);
    SetPrompt(Tr("Command:"));
    m_dataWord = "BlankCommand";
    m_idleShown = true;
}

void cmds::Print(const wxString& text) { AppendText("\n" + text); }

void cmds::SetPrompt(const wxString& text) { cadevents::SendToParent(this, EVT_CAD_SET_PROMPT, text); }

void cmds::SetMouseMode(int mode) { cadevents::SendToParent(this, EVT_CAD_SET_MOUSE_MODE, mode); }

// A point that leaves the range of doubles once the offset is taken off (a
// typed -1e308 under an offset of 1e308) has no place in the document: it is
// refused before any command sees it.
void cmds::SetCmdData(const CmdInput& input, const wxString& word) {
    m_typedInput = input;
    m_cmdInput = input;
    if (input.kind == kInputAbsolute && m_originOffset != nullptr) {
        m_cmdInput.x -= m_originOffset->x;
        m_cmdInput.y -= m_originOffset->y;
        m_cmdInput.z -= m_originOffset->z;
        if (!std::isfinite(m_cmdInput.x) || !std::isfinite(m_cmdInput.y) || !std::isfinite(m_cmdInput.z)) {
            Print(Tr("Data reject"));
            return;
        }
    }
    RunWord(word);
}

void cmds::SetSelData(const PickInput& pick, const wxString& word) {
    m_pickInput = pick;
    RunWord(word);
}

// The state word of a document entity named by a selection entry, or null when
// the entry names nothing (an index past the end is never followed).
int32_t* cmds::StateOf(int kind, int index) {
    if (index < 0) return nullptr;
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
        case kSelLine: return (m_lines && i < m_lines->GetCount()) ? &(*m_lines)[i].state : nullptr;
        case kSelTriangle:
            return (m_triangles && i < m_triangles->GetCount()) ? &(*m_triangles)[i].state : nullptr;
        case kSelText: return (m_texts && i < m_texts->GetCount()) ? &(*m_texts)[i].state : nullptr;
        case kSelGroup:
            return (DSGr && i < DSGr->AGroup.GetCount()) ? &DSGr->AGroup[i].state : nullptr;
        default: return nullptr;
    }
}

namespace {

// Sets every state word of the array to `normal`, or to `selected` where the
// flags say so, writing only the words that differ: the arrays share chunks
// with the undo snapshots, and a write copies a shared chunk.
template <class Array>
void SetStates(Array* array, const std::vector<char>* flags, int32_t normal, int32_t selected) {
    if (array == nullptr) return;
    const Array& read = *array;
    for (size_t i = 0; i < read.GetCount(); ++i) {
        const int32_t want = (flags != nullptr && (*flags)[i]) ? selected : normal;
        if (read[i].state != want) (*array)[i].state = want;
    }
}

}  // namespace

namespace {

// Whether every record of the array holds the state the selection gives it
// (selected where one of its count entries of the kind names it, normal
// elsewhere), read without allocating. The selection names each record once.
template <class Array>
bool StatesAgree(const Array* array, const SelItemArray* selection, int kind, int32_t normal, int32_t selected) {
    if (array == nullptr) return true;
    const Array& read = *array;
    const size_t count = read.GetCount();
    size_t shownSelected = 0;
    for (size_t i = 0; i < count; ++i) {
        const int32_t state = read[i].state;
        if (state == selected) ++shownSelected;
        else if (state != normal) return false;
    }
    size_t named = 0;
    for (size_t pos = 0; selection != nullptr && pos < selection->GetCount(); ++pos) {
        const SelItem& item = (*selection)[pos];
        if (item.kind != kind || item.index < 0 || static_cast<size_t>(item.index) >= count) continue;
        if (read[static_cast<size_t>(item.index)].state != selected) return false;
        ++named;
    }
    return named == shownSelected;
}

}  // namespace

// Every entity normal, then every selected one selected: the same words as
// setting all to 1 and then the selected ones to 2, in one pass that leaves
// untouched what already holds its value. Where every word holds its value
// already (a command taken back: its level's records and the selection they
// were taken with), nothing is allocated.
void cmds::ShowSelectionStates() {
    const int32_t selected = WithEntityState(kStateNormal, kStateSelected);
    const auto show = [this, selected](auto* array, int kind) {
        if (array == nullptr) return;
        const auto& read = *array;
        if (StatesAgree(&read, m_selection, kind, kStateNormal, selected)) return;
        const std::vector<char> flags =
            m_selection ? SelectedFlags(*m_selection, kind, array->GetCount()) : std::vector<char>();
        SetStates(array, flags.empty() ? nullptr : &flags, kStateNormal, selected);
    };
    show(m_lines, kSelLine);
    show(m_triangles, kSelTriangle);
    show(m_texts, kSelText);
    if (DSGr) show(&DSGr->AGroup, kSelGroup);
}

void cmds::ShowUnselected(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                          CadGroupArray& groups) {
    const int32_t selected = WithEntityState(kStateNormal, kStateSelected);
    SetStates(&lines, nullptr, kStateNormal, selected);
    SetStates(&triangles, nullptr, kStateNormal, selected);
    SetStates(&texts, nullptr, kStateNormal, selected);
    SetStates(&groups.AGroup, nullptr, kStateNormal, selected);
}

void cmds::EmptyPreviews() {
    if (m_previewLines) m_previewLines->Empty();
    if (m_previewTriangles) m_previewTriangles->Empty();
    if (m_previewTexts) m_previewTexts->Empty();
    if (m_previewGroups) m_previewGroups->AGroup.Empty();
    if (m_previewNameLinks) m_previewNameLinks->Empty();
}
