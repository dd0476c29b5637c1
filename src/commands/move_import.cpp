// The move-import command: every point given places one more copy of the
// preview arrays (what an importer read) into the document, moved by that point,
// until Enter, Esc or the right button end it and the previews are emptied.
#include <unordered_map>

#include "commands/grip_frame.h"
#include "engine/cmds.h"
#include "engine/message_gathering.h"
#include "model/free_ids.h"

namespace {

Point3 Plus(const Point3& p, const Point3& d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }

// Copies of the preview groups, moved by d, appended to the document's groups.
// Each copy takes the first free id from 300 once the copies before it are in
// place, which is the first free id above the one given last. A copy of a
// named preview group gets a link to that name under its own id; the name
// comes from the previews' own table, never from whatever the document's
// links say about an id that a preview group happens to bear. A name index
// past the document's table names nothing and makes no link.
void PlaceGroups(const CadGroupArray& previews, const GroupNameLinkArray* previewNames, size_t nameCount,
                 CadGroupArray& groups, GroupNameLinkArray& links, const Point3& d) {
    FreeIdWalker freeIds(groups);
    // The first link of an id counts, as CadGroup::GetNameIndex finds it.
    std::unordered_map<int32_t, int32_t> nameOf;
    if (previewNames)
        for (size_t i = 0; i < previewNames->GetCount(); ++i)
            nameOf.emplace((*previewNames)[i].groupId, (*previewNames)[i].nameIndex);
    int id = 299;
    for (size_t i = 0; i < previews.GetCount(); ++i) {
        const CadGroup& preview = previews[i];
        CadGroup& group = groups.AGroup.AddNew();
        id = freeIds.Next(id + 1);
        group = preview;
        group.Translate(d);
        group.SetId(id);
        const auto named = nameOf.find(preview.id);
        if (named == nameOf.end() || named->second <= 0 || static_cast<size_t>(named->second) >= nameCount) continue;
        GroupNameLink& link = links.AddNew();
        link.groupId = id;
        link.nameIndex = named->second;
    }
}

}  // namespace

void cmds::CmdMoveImport() {
    if (m_step == 0) {
        Print(Tr("--Move Import--"));
        ShowPrompt(Tr("Move:"));
        m_copyMode = 1;
        m_placementCount = 0;
        m_previewMode = kPreviewMove;
        // Only the point: its set flag would draw a base-point dot at the origin.
        m_basePoint.p = Point3{0, 0, 0};
        SetMouseMode(kMousePoint);
        m_step = 1;
        return;
    }
    if (ReadPointOnly()) {
        const Point3 d = InputPoint(&m_basePoint.p);
        // A placement refused as not finite places nothing and is not counted.
        if (WriteDocument([&] { PlaceImport(d); })) ++m_placementCount;
    }
}

// One placement: copies of the preview lines, groups (under fresh ids), texts
// and triangles, each moved by d. The previews stay for the next placement.
void cmds::PlaceImport(const Point3& d) {
    MessageGathering gathering;  // a missing font is reported once, not per text
    for (size_t i = 0; i < m_previewLines->GetCount(); ++i) {
        CadLine& line = m_lines->AddNew();
        line = (*m_previewLines)[i];
        line.SetP0(Plus(line.p0, d));
        line.SetP1(Plus(line.p1, d));
    }
    PlaceGroups(*m_previewGroups, m_previewNameLinks, AGrn ? AGrn->GetCount() : 0, *DSGr, *AGrx, d);
    for (size_t i = 0; i < m_previewTexts->GetCount(); ++i) {
        const CadText& preview = (*m_previewTexts)[i];
        gripframe::SetTextFrom(m_texts->AddNew(), preview, Plus(preview.baseLine.p0, d), preview.mirrored,
                               preview.angle, preview.height);
    }
    for (size_t i = 0; i < m_previewTriangles->GetCount(); ++i) {
        CadTriangle& triangle = m_triangles->AddNew();
        triangle = (*m_previewTriangles)[i];
        triangle.SetVertex0(Plus(triangle.vertex0, d));
        triangle.SetVertex1(Plus(triangle.vertex1, d));
        triangle.SetVertex2(Plus(triangle.vertex2, d));
    }
}

void cmds::HoldImportTextures(size_t from) {
    m_importTextures.Clear();
    if (!m_commandActive) return;  // nothing waits for a placement
    std::vector<wxString> own;
    for (size_t i = from; i < m_textureNames.GetCount(); ++i) own.push_back(m_textureNames[i]);
    AppendEntries(m_importTextures, own);
}

// An import that placed nothing leaves the list as it found it. When the list
// no longer ends with the import's paths (the texture list was edited while
// the import waited), it is left as the user made it.
void cmds::TakeBackImportTextures() {
    if (m_importTextures.IsEmpty()) return;
    const size_t n = m_placementCount == 0 ? ImportTexturesAtEnd(m_textureNames) : 0;
    if (n > 0) m_textureNames.RemoveAt(m_textureNames.GetCount() - n, n);
    m_importTextures.Clear();
}

size_t cmds::ImportTexturesAtEnd(const TextureList& list) const {
    const size_t n = m_importTextures.GetCount();
    const size_t count = list.GetCount();
    if (n == 0 || count < n) return 0;
    for (size_t i = 0; i < n; ++i)
        if (list[count - n + i] != m_importTextures[i]) return 0;
    return n;
}
