// The move-import command: every point given places one more copy of the
// preview arrays (what an importer read) into the document, moved by that point,
// until Enter, Esc or the right button end it and the previews are emptied.
#include <unordered_map>

#include "engine/cmds.h"
#include "mainwin/message_gathering.h"
#include "model/free_ids.h"

namespace {

Point3 Plus(const Point3& p, const Point3& d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }

// Copies of the preview groups, moved by d, appended to the document's groups.
// Each copy takes the first free id from 300 once the copies before it are in
// place, which is the first free id above the one given last. From the second
// placement on a copy of a named preview group gets a link to that name.
void PlaceGroups(const CadGroupArray& previews, CadGroupArray& groups, GroupNameLinkArray& links, bool linkCopies,
                 const Point3& d) {
    FreeIdWalker freeIds(groups);
    // The name index of each group id is that of its first link (as
    // CadGroup::GetNameIndex finds it), without a walk of every link per group.
    std::unordered_map<int32_t, int32_t> nameOf;
    for (size_t i = 0; i < links.GetCount(); ++i) nameOf.emplace(links[i].groupId, links[i].nameIndex);
    int id = 299;
    for (size_t i = 0; i < previews.GetCount(); ++i) {
        const CadGroup& preview = previews[i];
        CadGroup& group = groups.AGroup.AddNew();
        id = freeIds.Next(id + 1);
        group = preview;
        group.Translate(d);
        group.SetId(id);
        const auto named = linkCopies ? nameOf.find(preview.id) : nameOf.end();
        const int32_t nameIndex = named == nameOf.end() ? 0 : named->second;
        if (nameIndex == 0) continue;
        GroupNameLink& link = links.AddNew();
        link.groupId = id;
        link.nameIndex = nameIndex;
        nameOf.emplace(id, nameIndex);
    }
}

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
    PlaceGroups(*m_previewGroups, *DSGr, *AGrx, m_placementCount > 1, d);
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
