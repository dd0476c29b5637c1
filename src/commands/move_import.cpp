// The move-import command: every point given places one more copy of the
// preview arrays (what an importer read) into the document, moved by that point,
// until Enter, Esc or the right button end it and the previews are emptied.
#include "engine/cmds.h"
#include "mainwin/message_gathering.h"

namespace {

Point3 Plus(const Point3& p, const Point3& d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }

}  // namespace

void cmds::CmdMoveImport() {
    if (m_step == 0) {
        Print(Tr("--Move Import--"));
        ShowPrompt(Tr("Move:"));
        m_copyMode = 1;
        m_previewMode = kPreviewMove;
        m_basePoint = {{0, 0, 0}, 1};
        m_placementCount = 0;
        SetMouseMode(kMousePoint);
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.enterCancels = rules.rightCancels = true;
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerNumber: Print(Tr("Data reject")); return;
        case kAnswerPoint: PlaceImport(InputPoint(&m_basePoint.p)); return;
        default: NoMatch(); return;
    }
}

// One placement: copies of the preview lines, groups (under fresh ids), texts
// and triangles, each moved by d. The previews stay for the next placement.
void cmds::PlaceImport(const Point3& d) {
    MessageGathering gathering;  // a missing font is reported once, not per text
    ++m_placementCount;
    for (size_t i = 0; i < m_previewLines->GetCount(); ++i) {
        CadLine& line = m_lines->AddNew();
        line = (*m_previewLines)[i];
        line.SetP0(Plus(line.p0, d));
        line.SetP1(Plus(line.p1, d));
    }
    for (size_t i = 0; i < m_previewGroups->GetCount(); ++i) {
        const CadGroup& preview = (*m_previewGroups)[i];
        CadGroup& group = DSGr->AGroup.AddNew();
        const int id = DSGr->FirstFreeId(300);
        group = preview;
        group.Translate(d);
        group.SetId(id);
        const int nameIndex = m_placementCount > 1 ? preview.GetNameIndex(*AGrx) : 0;
        if (nameIndex != 0) {
            GroupNameLink& link = AGrx->AddNew();
            link.groupId = id;
            link.nameIndex = nameIndex;
        }
    }
    for (size_t i = 0; i < m_previewTexts->GetCount(); ++i) {
        const CadText& preview = (*m_previewTexts)[i];
        CadText& text = m_texts->AddNew();
        text.SetAttributes(Plus(preview.baseLine.p0, d), preview.justification, preview.mirrored, preview.plane,
                           preview.angle, preview.height, preview.baseLine.color0);
        text.SetFontName(preview.fontName);
        text.Layout(preview.text);
    }
    for (size_t i = 0; i < m_previewTriangles->GetCount(); ++i) {
        CadTriangle& triangle = m_triangles->AddNew();
        triangle = (*m_previewTriangles)[i];
        triangle.SetVertex0(Plus(triangle.vertex0, d));
        triangle.SetVertex1(Plus(triangle.vertex1, d));
        triangle.SetVertex2(Plus(triangle.vertex2, d));
    }
}
