// The text command: an insertion point, a height (typed, measured between two
// points, or the remembered one), then the content typed in the text entry
// dialog; the new text is laid out in the standard stroke font.
#include <cmath>

#include "dialogs/text_diag.h"
#include "engine/cmds.h"
#include "mainwin/file_messages.h"

namespace {

// A height of exactly 0 would draw nothing; the text takes 1 instead.
double UsableHeight(double height) { return height == 0 ? 1.0 : height; }

Point3 InsertionPoint(const cmds& c) { return {c.m_workValues[0], c.m_workValues[1], c.m_workValues[2]}; }

// Asks for the content and, on OK, appends the text; the command ends either
// way, unless the text laid out at that height is not finite: then it is
// refused and the command stays at its step (false).
bool PlaceText(cmds& c, double height) {
    wxString content;
    if (EnterText(&c, cmds::Tr("Text"), content)) {
        bool missingGlyphs = false, tooLong = false;
        const bool placed = c.WriteDocument([&] {
            CadText& text = c.m_texts->AddNew();
            text.SetAttributes(InsertionPoint(c), 1, 0, c.CurrentPlane(), 0.0, height, c.CurrentColour());
            text.SetFontName(cmds::Tr("stdtext").utf8_string());
            text.Layout(Utf8ToText(content.utf8_string()));
            missingGlyphs = text.missingGlyphs > 0;
            tooLong = LongerThanLaidOut(text.text);
        });
        if (!placed) return false;
        // Typed characters the font cannot draw show as "?", and a content
        // typed or pasted longer than a text draws is cut off: the user is told why.
        if (missingGlyphs) c.Print(filemessages::MissingGlyphs(1));
        if (tooLong) c.Print(filemessages::LaidOutInPart(1));
    }
    c.EndCommand();
    return true;
}

void ShowHeightPrompt(cmds& c) { c.ShowPrompt(cmds::PromptTr("Height<%lf>:", c.m_textHeight)); }

// The point a height input stands for: an absolute point as it is, a relative
// one from the engine's base point.
Point3 HeightPoint(const cmds& c) {
    Point3 p{c.m_cmdInput.x, c.m_cmdInput.y, c.m_cmdInput.z};
    if (c.m_cmdInput.kind == kInputRelative) p = {c.m_basePoint.p.x + p.x, c.m_basePoint.p.y + p.y, c.m_basePoint.p.z + p.z};
    return p;
}

void TakeInsertionPoint(cmds& c, cmds::AnswerKind kind) {
    if (kind == cmds::kAnswerNumber) {
        c.Print(cmds::Tr("Data reject"));
        return;
    }
    const Point3 p = c.InputPoint(nullptr);
    c.m_workValues[0] = p.x;
    c.m_workValues[1] = p.y;
    c.m_workValues[2] = p.z;
    ShowHeightPrompt(c);
    c.m_step = 2;
}

// A typed height is remembered as typed, 0 included, once its text is placed.
void TakeHeight(cmds& c, cmds::AnswerKind kind) {
    if (kind == cmds::kAnswerEnter) {
        PlaceText(c, c.m_textHeight);
    } else if (kind == cmds::kAnswerNumber) {
        const double kept = c.m_textHeight;
        c.m_textHeight = c.m_cmdInput.x;
        ShowHeightPrompt(c);
        if (!PlaceText(c, UsableHeight(c.m_cmdInput.x))) {
            c.m_textHeight = kept;
            ShowHeightPrompt(c);
        }
    } else {
        c.StartBand(HeightPoint(c), 1);
        c.m_step = 3;
    }
}

// The second height point, or a typed height: what is used is remembered once
// its text is placed. Points too far apart to measure are refused.
void TakeSecondHeightPoint(cmds& c, cmds::AnswerKind kind) {
    if (kind == cmds::kAnswerEnter) {
        c.EndCommand();
        return;
    }
    double height = c.m_cmdInput.x;
    if (kind == cmds::kAnswerPoint) {
        height = Length(Sub(HeightPoint(c), c.m_rubberBand.anchor));
        if (!c.AcceptLength(height)) return;
    }
    const double kept = c.m_textHeight;
    const int band = c.m_rubberBand.kind;
    c.m_rubberBand.kind = 0;
    c.m_textHeight = UsableHeight(height);
    ShowHeightPrompt(c);
    if (!PlaceText(c, c.m_textHeight)) {
        c.m_textHeight = kept;
        c.m_rubberBand.kind = band;
        ShowHeightPrompt(c);
    }
}

}  // namespace

// The cancel word and the right button cancel at every step; Enter ends the
// command at the point steps and takes the remembered height at the height step.
void cmds::CmdText() {
    if (m_step == 0) {
        BeginCommand(Tr("Specify point:"), kMousePoint);
        return;
    }
    StepRules rules;
    rules.rightCancels = true;
    const Answer answer = ReadAnswer(rules);
    const bool input = answer.kind == kAnswerPoint || answer.kind == kAnswerNumber;
    if (answer.kind == kAnswerDone || answer.kind == kAnswerPick) return;
    if (m_step == 1 && answer.kind == kAnswerEnter) EndCommand();
    else if (m_step == 1 && input) TakeInsertionPoint(*this, answer.kind);
    else if (m_step == 2 && (input || answer.kind == kAnswerEnter)) TakeHeight(*this, answer.kind);
    else if (m_step == 3 && (input || answer.kind == kAnswerEnter)) TakeSecondHeightPoint(*this, answer.kind);
    else NoMatch();
}
