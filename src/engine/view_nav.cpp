// View navigation: the ordinary zoom, pan and rotate-view commands, the same
// three run transparently inside another command, and the two typed view
// actions (zoom to everything, zoom by a factor) sent to the active viewport.
#include "engine/cmds.h"

#include "engine/events.h"

namespace {

// The three view families; the values double as transparent modes.
enum Family { kNoFamily = 0, kZoom = kTransparentZoom, kPan = kTransparentPan, kRotate = kTransparentRotate };

struct FamilyWord {
    const char* word;
    int count;  // -1: plain catalogue lookup; else the counted lookup with this count
};

struct FamilyRow {
    Family family;
    FamilyWord words[4];
    int mouseMode;
    const char* ordinaryPrompt;
    const char* banner;
    const char* startSuffix;
    const char* switchSuffix;
    Family ordinaryOrder[2];     // families an ordinary command switches to, in test order
    Family transparentOrder[3];  // families tested by a transparent command, in order
};

const FamilyRow kFamilies[] = {
    {kZoom, {{"z", 1}, {"zoom", -1}, {"'z", -1}, {"'zoom", -1}}, kMouseZoom, "Zoom [All]:", "zoom",
     "<<Zoom [All]:>>", "<<ZOOM:>>", {kPan, kRotate}, {kPan, kZoom, kRotate}},
    {kPan, {{"p", 0}, {"pan", -1}, {"'p", -1}, {"'pan", -1}}, kMousePan, "Pan:", "pan", "<<PAN:>>",
     "<<PAN:>>", {kZoom, kRotate}, {kZoom, kPan, kRotate}},
    {kRotate, {{"rtv", -1}, {"rotateview", -1}, {"'rtv", -1}, {"'rotateview", -1}}, kMouseRotate,
     "Rotate View:", "rotateview", "<<ROTATE VIEW:>>", "<<ROTATE VIEW:>>", {kZoom, kPan}, {kPan, kRotate, kZoom}},
};

const FamilyRow& RowOf(Family family) { return kFamilies[family - 1]; }

wxString Translated(const FamilyWord& w) { return w.count < 0 ? cmds::Tr(w.word) : cmds::TrCount(w.word, w.count); }

bool InFamily(const wxString& word, Family family) {
    for (const FamilyWord& w : RowOf(family).words)
        if (word == Translated(w)) return true;
    return false;
}

// The first family of the list that the word belongs to.
template <size_t N>
Family FamilyAmong(const wxString& word, const Family (&order)[N]) {
    for (Family f : order)
        if (InFamily(word, f)) return f;
    return kNoFamily;
}

bool IsZoomAllLetter(const wxString& word) { return word == cmds::TrCount("a", 1) || word == cmds::TrCount("A", 1); }

// The keyword an ordinary view command runs to hand over to another family.
wxString HandOverKeyword(Family from, Family to) {
    if (to == kPan) return from == kRotate ? cmds::TrCount("p", 0) : cmds::Tr("pan");
    if (to == kRotate) return cmds::Tr("rotateview");
    return cmds::Tr("z");
}

}  // namespace

void cmds::ZoomAll() { cadevents::SendToParent(this, EVT_CAD_ZOOM_ALL); }

void cmds::SetZoomFactor(double factor) {
    if (m_zoomFactor) *m_zoomFactor = factor;
    cadevents::SendToParent(this, EVT_CAD_ZOOM_FACTOR);
}

// Offers a word of a running command to the transparent view commands and the
// apostrophe toggles; only the apostrophe forms start anything here.
int cmds::HandleTransparentWord() {
    if (m_transparentMode >= kTransparentZoom && m_transparentMode <= kTransparentRotate) {
        RunTransparentMode();
        return 1;
    }
    static const struct {
        const char* word;
        int mode;
    } kStarters[] = {{"'z", kZoom}, {"'zoom", kZoom}, {"'p", kPan}, {"'pan", kPan}, {"'rtv", kRotate}, {"'rotateview", kRotate}};
    for (const auto& s : kStarters) {
        if (m_dataWord == Tr(s.word)) {
            m_transparentMode = s.mode;
            RunTransparentMode();
            return 1;
        }
    }
    if (m_dataWord == Tr("'str")) CmdToggleTriangles();
    else if (m_dataWord == Tr("'sln")) CmdToggleLines();
    else if (m_dataWord == Tr("'ortho")) ToggleOrtho();
    else return 0;
    return 1;
}

void cmds::RunTransparentMode() {
    switch (m_transparentMode) {
        case kTransparentZoom: TransparentZoom(); break;
        case kTransparentPan: TransparentPan(); break;
        default: TransparentRotateView(); break;
    }
}

void cmds::TransparentZoom() { RunTransparent(kZoom); }
void cmds::TransparentPan() { RunTransparent(kPan); }
void cmds::TransparentRotateView() { RunTransparent(kRotate); }

void cmds::EndTransparent() {
    m_transparentMode = kTransparentNone;
    m_previewMode = m_savedPreviewMode;
    SetMouseMode(m_savedMouseMode);
    SetPrompt(m_prompt);
    m_transparentStep = 0;
}

// One word for the transparent view command of the family; the interrupted
// command's step, points, bands and stored prompt are never touched.
void cmds::RunTransparent(int family) {
    const FamilyRow& row = RowOf(static_cast<Family>(family));
    if (m_dataWord == Tr("**Cancel**") || m_dataWord.empty()) {
        EndTransparent();
        return;
    }
    if (m_transparentStep == 0) {
        m_savedPreviewMode = m_previewMode;
        m_savedMouseMode = *m_mouseMode;
        // The stretch preview hides what it draws itself; with the preview off
        // the selection shows as it is until the preview comes back.
        if (m_previewMode == kPreviewStretch) ShowSelectionStates();
        m_previewMode = kPreviewNone;
        Print(Tr(row.banner));
        SetPrompt(m_prompt + Tr(row.startSuffix));
        SetMouseMode(row.mouseMode);
        m_transparentStep = 1;
        return;
    }
    const Family other = FamilyAmong(m_dataWord, row.transparentOrder);
    if (other == row.family) return;
    if (other != kNoFamily) {
        const FamilyRow& to = RowOf(other);
        m_transparentMode = other;
        SetPrompt(m_prompt + Tr(to.switchSuffix));
        SetMouseMode(to.mouseMode);
        return;
    }
    if (row.family == kZoom && ZoomWord()) return;
    if (m_dataWord == "setSelData") return;
    NoMatch();
}

// The zoom-only answers, shared by the ordinary and the transparent zoom:
// "a" zooms to everything (and ends), a number zooms by that factor.
bool cmds::ZoomWord() {
    if (IsZoomAllLetter(m_dataWord)) {
        Print(TrCount("a", 1));
        ZoomAll();
        if (m_transparentMode != kTransparentNone) EndTransparent();
        else EndCommand();
        return true;
    }
    if (m_dataWord == "setCmdData" && m_cmdInput.kind == kInputNumber) {
        SetZoomFactor(m_cmdInput.x);
        return true;
    }
    return false;
}

void cmds::CmdZoom() { RunViewCommand(kZoom); }
void cmds::CmdPan() { RunViewCommand(kPan); }
void cmds::CmdRotateView() { RunViewCommand(kRotate); }

// One word for an ordinary view command; its prompt is shown, not stored, so
// the prompt a transparent command restores stays the interrupted command's.
void cmds::RunViewCommand(int family) {
    const FamilyRow& row = RowOf(static_cast<Family>(family));
    if (m_dataWord == Tr("**Cancel**") || m_dataWord.empty()) {
        EndCommand();
        return;
    }
    if (m_step == 0) {
        Print(m_lastCommand);
        SetPrompt(Tr(row.ordinaryPrompt));
        SetMouseMode(row.mouseMode);
        m_step = 1;
        return;
    }
    const Family other = FamilyAmong(m_dataWord, row.ordinaryOrder);
    if (other != kNoFamily) {
        m_commandActive = 0;
        m_step = 0;
        m_dataWord = "BlankCommand";
        RunWord(HandOverKeyword(row.family, other));
        return;
    }
    if (row.family == kZoom && ZoomWord()) return;
    if (m_dataWord == "setSelData") return;
    NoMatch();
}
