// The triangle strip command: two points make the first edge, every further
// point one triangle with its face normal, the colours of the moment and fixed
// texture coordinates; consecutive triangles face the same side.
#include "engine/cmds.h"

// The triangle of step m_step (3, 4, ...) from the template edge to the
// input; false when it was refused (not finite) and nothing moved on.
bool cmds::AddStripTriangle() {
    CadTriangle t;
    t.SetVertex0(m_stripTriangle.vertex0);
    t.SetVertex1(m_stripTriangle.vertex1);
    t.SetColor0(m_stripTriangle.color0);
    t.SetColor1(m_stripTriangle.color1);
    t.SetColor2(CurrentColour());
    const Point3 last = m_rubberBand.anchor;
    t.SetVertex2(InputPoint(&last));
    t.ComputeFaceNormal();
    const bool odd = m_step % 2 == 1;
    if (odd) {
        t.SetUv0(0.0, 0.0);
        t.SetUv1(1.0, 0.0);
        t.SetUv2(0.0, 1.0);
    } else {
        t.SetUv0(0.0, 1.0);
        t.SetUv1(1.0, 0.0);
        t.SetUv2(1.0, 1.0);
    }
    if (!WriteDocument([&] { m_triangles->AddNew() = t; })) return false;
    m_rubberBand.secondAnchor = last;
    m_bandColor2 = m_bandColor1;
    m_bandColor1 = CurrentColour();
    m_rubberBand.anchor = t.vertex2;
    if (odd) {
        m_stripTriangle.vertex0 = t.vertex2;
        m_stripTriangle.color0 = t.color2;
    } else {
        m_stripTriangle.vertex1 = t.vertex2;
        m_stripTriangle.color1 = t.color2;
    }
    return true;
}

void cmds::CmdTriangle() {
    if (m_step == 0) {
        BeginCommand(Tr("pickpoint 1:"), kMousePoint);
        return;
    }
    const Answer answer = ReadAnswer(PointRules(m_step == 2 || m_step == 3));
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerNumber: Print(Tr("Data reject")); return;
        case kAnswerOption: StepBackPoint(Tr("pickpoint 1:"), Tr("pickpoint 2 or [Undo]:")); return;
        case kAnswerPoint:
            if (m_step == 1) {
                const Point3 first = InputPoint(nullptr);
                StartBand(first, 1);
                m_stripTriangle.vertex0 = first;
                m_stripTriangle.color0 = CurrentColour();
                ShowPrompt(Tr("pickpoint 2 or [Undo]:"));
            } else if (m_step == 2) {
                const Point3 last = m_rubberBand.anchor;
                m_rubberBand.secondAnchor = last;
                m_bandColor2 = m_bandColor1;
                m_bandColor1 = CurrentColour();
                m_rubberBand.anchor = InputPoint(&last);
                m_stripTriangle.vertex1 = m_rubberBand.anchor;
                m_rubberBand.secondOn = 1;
                m_stripTriangle.color1 = CurrentColour();
                ShowPrompt(Tr("pickpoint 2 or [Undo]:"));
            } else {
                if (!AddStripTriangle()) return;
                ShowPrompt(Tr("Next point:"));
            }
            ++m_step;
            return;
        default: NoMatch(); return;
    }
}
