// The texture-coordinate commands on the selection: planar projection with its
// live preview (tex), spherical coordinates from the normals (texsp) and one
// position coordinate copied into u or v (texyz).
#include <initializer_list>

#include "commands/grip_frame.h"
#include "engine/checked_format.h"
#include "model/texture_mapping.h"

namespace {

// Each "%s" of a format (outside "%%") becomes a control character naming its
// place, so that the number conversions can be checked and filled alone.
int MarkTexts(wxString& format) {
    wxString out;
    int count = 0;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] == '%' && i + 1 < format.length() && (format[i + 1] == 's' || format[i + 1] == '%')) {
            if (format[i + 1] == 's') out += wxUniChar(1 + count++);
            else out += "%%";
            ++i;
        } else {
            out += format[i];
        }
    }
    format = out;
    return count;
}

// The translated format with its "%s" filled by the letters and its number
// conversions by the values, in order; a translation with another number of
// "%s", or other number conversions, gives way to the original format.
wxString FormatLetters(const char* format, std::initializer_list<wxString> letters,
                       std::initializer_list<double> values) {
    wxString original = wxString::FromUTF8(format);
    wxString chosen = cmds::Tr(format);
    const int texts = MarkTexts(original);
    if (MarkTexts(chosen) != texts) chosen = original;
    wxString out = FormatNumbers(chosen, original.utf8_string().c_str(), values, NumberForm::kShort);
    int place = 0;
    for (const wxString& letter : letters) out.Replace(wxString(wxUniChar(1 + place++)), letter);
    return out;
}

const char* const kAxisLetters[] = {"X", "Y", "Z"};
const char* const kAxisEchoes[] = {"x", "y", "z"};
const char* const kTargetLetters[] = {"U", "V"};
const char* const kTargetEchoes[] = {"u", "v"};

const cmds::OptionLetter kAxisOptions[] = {{"x", "X", 0}, {"y", "Y", 0}, {"z", "Z", 0}};
const cmds::OptionLetter kScaleOptions[] = {{"p", "P", 0}, {"u", "U", 0}, {"v", "V", 0}};
enum { kOptionPlane, kOptionU, kOptionV };
const cmds::OptionLetter kXyzOptions[] = {
    {"x", "X", 0}, {"y", "Y", 0}, {"z", "Z", 0}, {"u", "U", 0}, {"v", "V", 0}};
const cmds::OptionLetter kSpherifyOptions[] = {{"s", "S", 0}};

template <size_t N>
void Offer(cmds::StepRules& rules, const cmds::OptionLetter (&options)[N]) {
    rules.options = options;
    rules.optionCount = N;
}

// ---- tex: the plane of a run is the preview's plane, m_previewAxes ----

wxString PlanePrompt(const cmds& e) {
    return FormatLetters("Texture Proyect Plane [X/Y/Z]<%s>:", {cmds::Tr(kAxisLetters[e.m_previewAxes])}, {});
}

wxString ScalePrompt(const cmds& e) {
    return FormatLetters("Texture Scale [Plane<%s>/U<%.2f>/V<%.2lf>]:", {cmds::Tr(kAxisLetters[e.m_previewAxes])},
                              {e.m_texScaleU, e.m_texScaleV});
}

// From the plane step to the scale step: the preview starts following the cursor.
void ToScaleStep(cmds& e) {
    e.ShowPrompt(ScalePrompt(e));
    e.m_texPreview = 1;
    e.SetMouseMode(kMousePoint);
    e.m_step = 2;
}

// The offset is the point's in-plane pair, paired as the corners are. Texture
// coordinates that are not finite (a huge scale) are refused, and the step stays.
void Project(cmds& e, const Point3& offset) {
    const int plane = e.m_previewAxes;
    const Uv o = ProjectedPair(offset, plane);
    const gripframe::Selected s = gripframe::CollectSelection(e);
    const bool projected = e.WriteDocument([&] {
        for (size_t i : s.groups) (*e.DSGr)[i].ProjectTexture(o.u, o.v, e.m_texScaleU, e.m_texScaleV, plane);
        for (size_t i : s.triangles)
            ProjectTriangleTexture((*e.m_triangles)[i], o.u, o.v, e.m_texScaleU, e.m_texScaleV, plane);
    });
    if (projected) e.EndCommand();
}

void PlaneStep(cmds& e, const cmds::Answer& answer) {
    switch (answer.kind) {
        case cmds::kAnswerDone:
        case cmds::kAnswerPick: return;
        case cmds::kAnswerOption:
            e.Print(cmds::Tr(kAxisEchoes[answer.option]));
            e.m_previewAxes = answer.option;
            ToScaleStep(e);
            return;
        case cmds::kAnswerEnter:
        case cmds::kAnswerRightButton: ToScaleStep(e); return;
        default: e.NoMatch(); return;
    }
}

void ScaleStep(cmds& e, const cmds::Answer& answer) {
    switch (answer.kind) {
        case cmds::kAnswerDone:
        case cmds::kAnswerPick: return;
        case cmds::kAnswerOption:
            if (answer.option == kOptionPlane) {
                e.ShowPrompt(PlanePrompt(e));
                e.m_step = 1;
            } else if (answer.option == kOptionU) {
                e.ShowPrompt(cmds::PromptTr("Texture Scale U<%.2lf>:", e.m_texScaleU));
                e.m_step = 3;
            } else {
                e.ShowPrompt(cmds::PromptTr("Texture Scale V<%.2lf>:", e.m_texScaleV));
                e.m_step = 4;
            }
            return;
        case cmds::kAnswerPoint: Project(e, {e.m_cmdInput.x, e.m_cmdInput.y, e.m_cmdInput.z}); return;
        case cmds::kAnswerEnter:
        case cmds::kAnswerRightButton: Project(e, {}); return;
        case cmds::kAnswerNumber: e.Print(cmds::Tr("Data reject")); return;
        default: e.NoMatch(); return;
    }
}

// Steps 3 (U) and 4 (V): a number is the new scale; Enter keeps it, and so
// does the right button at the U step only.
void ScaleValueStep(cmds& e, const cmds::Answer& answer) {
    const bool u = e.m_step == 3;
    switch (answer.kind) {
        case cmds::kAnswerDone:
        case cmds::kAnswerPick: return;
        case cmds::kAnswerNumber:
            (u ? e.m_texScaleU : e.m_texScaleV) = e.m_cmdInput.x;
            e.m_previewScale[u ? 0 : 1] = e.m_cmdInput.x;
            break;
        case cmds::kAnswerPoint: e.Print(cmds::Tr("Data reject")); return;
        case cmds::kAnswerEnter: break;
        case cmds::kAnswerRightButton:
            if (u) break;
            e.NoMatch();
            return;
        default: e.NoMatch(); return;
    }
    e.ShowPrompt(ScalePrompt(e));
    e.m_step = 2;
}

// ---- texsp and texyz ----

wxString SpherifyPrompt(const cmds& e) {
    return cmds::PromptTr("Texture Spherify [Scale<%lf>]:", e.m_texSpherifyScale);
}

bool Spherify(cmds& e) {
    const gripframe::Selected s = gripframe::CollectSelection(e);
    return e.WriteDocument([&] {
        for (size_t i : s.triangles) SpherifyTriangleTexture((*e.m_triangles)[i], e.m_texSpherifyScale);
        for (size_t i : s.groups) (*e.DSGr)[i].SpherifyTexture(e.m_texSpherifyScale);
    });
}

wxString XyzPrompt(const cmds& e) {
    return FormatLetters("Texture [X/Y/Z/U/V]<%s->%s>:",
                              {cmds::Tr(kAxisLetters[e.m_texyzAxis]), cmds::Tr(kTargetLetters[e.m_texyzTarget])}, {});
}

void CopyXyzToUv(cmds& e) {
    const gripframe::Selected s = gripframe::CollectSelection(e);
    for (size_t i : s.triangles) TriangleTextureXyzToUv((*e.m_triangles)[i], e.m_texyzTarget, e.m_texyzAxis);
    for (size_t i : s.groups) (*e.DSGr)[i].TextureXyzToUv(e.m_texyzTarget, e.m_texyzAxis);
}

}  // namespace

void cmds::CmdTexProject() {
    if (m_step == 0) {
        Print(Tr("--Proyect Texture--"));
        // The working plane's value is the index of its normal axis.
        const int plane = CurrentPlane();
        m_previewAxes = plane >= 0 && plane <= 2 ? plane : kPlaneXY;
        m_previewScale[0] = m_texScaleU;
        m_previewScale[1] = m_texScaleV;
        ShowPrompt(PlanePrompt(*this));
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.snapWords = m_step != 1;
    if (m_step == 1) Offer(rules, kAxisOptions);
    if (m_step == 2) Offer(rules, kScaleOptions);
    const Answer answer = ReadAnswer(rules);
    if (m_step == 1) PlaneStep(*this, answer);
    else if (m_step == 2) ScaleStep(*this, answer);
    else ScaleValueStep(*this, answer);
}

void cmds::CmdTexSpherify() {
    if (m_step == 0) {
        Print(Tr("--Texture Spherify--"));
        ShowPrompt(SpherifyPrompt(*this));
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.rightCancels = true;
    if (m_step == 1) Offer(rules, kSpherifyOptions);
    else rules.transparent = rules.snapWords = false;
    const Answer answer = ReadAnswer(rules);
    if (answer.kind == kAnswerDone) return;
    if (m_step == 1) {
        if (answer.kind == kAnswerOption) {
            ShowPrompt(PromptTr("Scale <%lf>:", m_texSpherifyScale));
            m_step = 3;
            return;
        }
        // Enter computes; anything else leaves without a word and without a change.
        if (answer.kind == kAnswerEnter && !Spherify(*this)) return;
        EndCommand();
        return;
    }
    switch (answer.kind) {
        case kAnswerNumber:
            m_texSpherifyScale = m_cmdInput.x;
            ShowPrompt(SpherifyPrompt(*this));
            m_step = 1;
            return;
        case kAnswerPoint: Print(Tr("Data reject")); return;
        case kAnswerPick: return;
        default: NoMatch(); return;
    }
}

void cmds::CmdTexXyzToUv() {
    if (m_step == 0) {
        Print(m_lastCommand);
        Print(Tr("--Texture XYZ to UV--"));
        ShowPrompt(XyzPrompt(*this));
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.snapWords = false;
    Offer(rules, kXyzOptions);
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerOption:
            if (answer.option < 3) {
                m_texyzAxis = answer.option;
                if (answer.option != 2) Print(Tr(kAxisEchoes[answer.option]));  // Z has no echo
            } else {
                m_texyzTarget = answer.option - 3;
                Print(Tr(kTargetEchoes[m_texyzTarget]));
            }
            ShowPrompt(XyzPrompt(*this));
            return;
        case kAnswerEnter:
        case kAnswerRightButton:
            CopyXyzToUv(*this);
            EndCommand();
            return;
        default: NoMatch(); return;
    }
}
