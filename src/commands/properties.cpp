// The properties command: the selection's kind picks one of the four property
// dialogs, the first selected entity fills it, and on OK every cell the user
// changed is written into every selected entity of that kind.
#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "commands/grip_frame.h"
#include "dialogs/dialog_common.h"
#include "dialogs/proper_diag.h"
#include "dialogs/proper_group_diag.h"
#include "dialogs/proper_line_diag.h"
#include "dialogs/proper_txt_diag.h"
#include "engine/checked_format.h"
#include "engine/cmds.h"
#include "engine/events.h"
#include "modal/modal_seam.h"

namespace {

// The kind of every entry, kSelNone for an empty selection, -1 for a mixed one.
int KindOf(const SelItemArray& selection) {
    int kind = kSelNone;
    for (size_t i = 0; i < selection.GetCount(); ++i) {
        if (i == 0) kind = selection[i].kind;
        else if (selection[i].kind != kind) return -1;
    }
    return kind;
}

// One real of the first entity against its cell; on a change the value goes
// into that field of every selected entity.
template <class T, class Field>
void ApplyReal(wxGrid& grid, int row, int col, std::vector<T*>& all, Field field) {
    double value = 0;
    if (!propgrid::ChangedReal(grid, row, col, field(*all.front()), value)) return;
    for (T* entity : all) field(*entity) = value;
}

template <class T, class Field>
void ApplyInt(wxGrid& grid, int row, int col, std::vector<T*>& all, Field field) {
    int32_t value = 0;
    if (!propgrid::ChangedInt(grid, row, col, field(*all.front()), value)) return;
    for (T* entity : all) field(*entity) = value;
}

template <class T, class Field>
void ApplyColour(const CellColor& swatch, std::vector<T*>& all, Field field) {
    if (!propgrid::ChangedColour(swatch, field(*all.front()))) return;
    for (T* entity : all) field(*entity) = swatch.Color();
}

// The x, y and z cells below a row, against a point of the entities.
template <class T, class Field>
void ApplyPoint(wxGrid& grid, int firstRow, int col, std::vector<T*>& all, Field point) {
    ApplyReal(grid, firstRow, col, all, [&](T& e) -> double& { return point(e).x; });
    ApplyReal(grid, firstRow + 1, col, all, [&](T& e) -> double& { return point(e).y; });
    ApplyReal(grid, firstRow + 2, col, all, [&](T& e) -> double& { return point(e).z; });
}

template <class T>
std::vector<T*> Records(OwningArray<T>& array, const std::vector<size_t>& indices) {
    std::vector<T*> records;
    records.reserve(indices.size());
    for (size_t i : indices) records.push_back(&array[i]);
    return records;
}

void ApplyLines(ProperLineDiag& d, std::vector<CadLine*> lines) {
    wxGrid& g = *d.grid;
    ApplyColour(*d.color1, lines, [](CadLine& l) -> Point3& { return l.color0; });
    ApplyColour(*d.color2, lines, [](CadLine& l) -> Point3& { return l.color1; });
    ApplyInt(g, 0, 1, lines, [](CadLine& l) -> int32_t& { return l.isSnapLine; });
    ApplyPoint(g, ProperLineDiag::kEndRow[0] + 1, 1, lines, [](CadLine& l) -> Point3& { return l.p0; });
    ApplyPoint(g, ProperLineDiag::kEndRow[1] + 1, 1, lines, [](CadLine& l) -> Point3& { return l.p1; });
}

void ApplyTriangles(ProperDiag& d, std::vector<CadTriangle*> triangles) {
    wxGrid& g = *d.grid;
    CellColor* swatches[] = {d.color1, d.color2, d.color3};
    for (int v = 0; v < 3; ++v)
        ApplyColour(*swatches[v], triangles, [v](CadTriangle& t) -> Point3& { return t.Color(v); });
    for (int v = 0; v < 3; ++v)
        ApplyPoint(g, ProperDiag::kPointRow[v] + 1, 1, triangles, [v](CadTriangle& t) -> Point3& { return t.Vertex(v); });
    for (int v = 0; v < 3; ++v)
        ApplyPoint(g, ProperDiag::kPointRow[v] + 1, 5, triangles, [v](CadTriangle& t) -> Point3& { return t.Normal(v); });
    for (int v = 0; v < 3; ++v) {
        const int row = ProperDiag::kUvRow[v];
        ApplyReal(g, row, 3, triangles, [v](CadTriangle& t) -> double& { return t.UvAt(v).u; });
        ApplyReal(g, row + 1, 3, triangles, [v](CadTriangle& t) -> double& { return t.UvAt(v).v; });
    }
    ApplyInt(g, 1, 3, triangles, [](CadTriangle& t) -> int32_t& { return t.textureIndex; });
}

// A choice cell against the name of the first text's value: on a change, the
// position of the chosen name goes into every text.
void ApplyChoice(wxGrid& grid, int row, const wxArrayString& names, const wxString& shown, int offset,
                 std::vector<CadText*>& texts, int32_t CadText::*field) {
    const wxString cell = grid.GetCellValue(row, 1);
    if (cell == shown) return;
    const int at = names.Index(cell);
    if (at == wxNOT_FOUND) return;
    for (CadText* text : texts) text->*field = at + offset;
}

void ApplyTexts(ProperTxtDiag& d, std::vector<CadText*> texts) {
    wxGrid& g = *d.grid;
    CadText& first = *texts.front();
    ApplyColour(*d.color, texts, [](CadText& t) -> Point3& { return t.baseLine.color0; });
    ApplyPoint(g, ProperTxtDiag::kXRow, 1, texts, [](CadText& t) -> Point3& { return t.baseLine.p0; });
    ApplyChoice(g, ProperTxtDiag::kAlignRow, d.alignNames, d.AlignName(first.justification), 1, texts,
                &CadText::justification);
    ApplyChoice(g, ProperTxtDiag::kFlipRow, d.flipNames, d.FlipName(first.mirrored), 0, texts, &CadText::mirrored);
    ApplyChoice(g, ProperTxtDiag::kPlaneRow, d.planeNames, d.PlaneName(first.plane), 0, texts, &CadText::plane);
    ApplyReal(g, ProperTxtDiag::kAngleRow, 1, texts, [](CadText& t) -> double& { return t.angle; });
    ApplyReal(g, ProperTxtDiag::kHeightRow, 1, texts, [](CadText& t) -> double& { return t.height; });
    const wxString content = g.GetCellValue(ProperTxtDiag::kTextRow, 1);
    if (content != ContentText(first)) {
        const std::u16string value = CellContent(content);
        for (CadText* text : texts) text->text = value;
    }
    const wxString font = g.GetCellValue(ProperTxtDiag::kFontRow, 1);
    if (font != wxString::FromUTF8(first.fontName.data(), first.fontName.size())) {
        const std::string value = font.utf8_string();
        for (CadText* text : texts) text->fontName = value;
    }
    // Every selected text is laid out again from its own values, changed or not.
    for (CadText* text : texts) {
        text->SetAttributes(text->baseLine.p0, text->justification, text->mirrored, text->plane, text->angle,
                            text->height, text->baseLine.color0);
        text->Layout(std::u16string(text->text));
    }
}

// The group takes the new id and every name link of the old one follows it.
// A link already keyed by the new id named no group (the id was free): it goes,
// so it cannot name the group instead. Undo restores the links with the ids.
void MoveGroupId(CadGroup& group, int32_t id, GroupNameLinkArray& links) {
    const int32_t old = group.id;
    group.SetId(id);
    GroupNameLinkArray kept;
    for (size_t i = 0; i < links.GetCount(); ++i) {
        const GroupNameLink& link = links[i];
        if (link.groupId == id) continue;
        GroupNameLink& copy = kept.AddNew();
        copy = link;
        if (copy.groupId == old) copy.groupId = id;
    }
    links = std::move(kept);
}

// A modal note about a refused group id: no parent window, caption "Message".
void TellAboutId(const char* message) {
    Modal().MessageBox(cmds::Tr(message), "Message", wxOK | wxICON_INFORMATION, nullptr);
}

// Texture, name, colour, id and show flags, in that order. Only what the user
// changed is written: an untouched texture or show cell leaves every group its
// own, and a new id takes the group's name links along.
void ApplyGroups(cmds& c, ProperGroupDiag& d, const std::vector<size_t>& indices) {
    wxGrid& g = *d.grid;
    std::vector<CadGroup*> all = Records(c.DSGr->AGroup, indices);
    CadGroup& first = *all.front();
    int32_t value = 0;
    const wxString texture = g.GetCellValue(ProperGroupDiag::kTextureRow, 1);
    if (texture != "<>" && texture != ProperGroupDiag::TextureText(first) && propgrid::ParseInt(texture, value))
        for (CadGroup* group : all) group->SetTextureIndex(value);
    GroupNameLinkArray& links = *c.AGrx;
    if (g.GetCellValue(ProperGroupDiag::kNameRow, 1) != d.NameAt(first.GetNameIndex(links)))
        for (CadGroup* group : all) group->SetNameIndex(links, d.nameIndex);
    if (d.colorChanged) {
        d.colorChanged = 0;
        const Point3 colour = d.color->Color();
        for (CadGroup* group : all) group->SetColor(colour.x, colour.y, colour.z);
    }
    const wxString id = g.GetCellValue(ProperGroupDiag::kIdRow, 1);
    if (id != propgrid::Int(first.id) && propgrid::ParseInt(id, value)) {
        if (all.size() > 1) TellAboutId("ID can't be changed for multiples groups");
        else if (c.DSGr->IndexOfId(value) >= 0) TellAboutId("ID number It's not free");
        else if (value <= 0) TellAboutId("ID number must be greater than 0");
        else MoveGroupId(first, value, links);
    }
    for (const auto& show : ProperGroupDiag::kShowRows) {
        const wxString cell = g.GetCellValue(show.row, ProperGroupDiag::kShowCol);
        if (cell == ProperGroupDiag::ShowText(first, show.bit) || !propgrid::ParseInt(cell, value)) continue;
        for (CadGroup* group : all) group->displayMask = value != 0 ? (group->displayMask | show.bit)
                                                                     : (group->displayMask & ~show.bit);
    }
}

// Fills the kind's dialog from the first entity it names, shows it, and on OK
// applies it to every entity the selection names.
void ShowProperties(cmds& c, int kind) {
    // One English title for every count; the catalogue gives the plural forms.
    static const struct {
        int dialog;
        CountedText title;
    } kKinds[] = {{cmds::kLineDialog, Counted("%d Lines selected", "%d Lines selected")},
                  {cmds::kTriangleDialog, Counted("%d Triangles selected", "%d Triangles selected")},
                  {cmds::kTextDialog, Counted("%d Text selected", "%d Text selected")},
                  {cmds::kGroupDialog, Counted("%d Group selected", "%d Group selected")}};
    if (kind < kSelLine || kind > kSelGroup) return;
    wxDialog* dialog = c.m_propertyDialogs[kKinds[kind - 1].dialog];
    // Entries past the end of their array (left from an earlier document) are passed over.
    const gripframe::Selected selected = gripframe::CollectSelection(c);
    const std::vector<size_t>* const kByKind[] = {&selected.lines, &selected.triangles, &selected.texts,
                                                  &selected.groups};
    const std::vector<size_t>& indices = *kByKind[kind - 1];
    if (dialog == nullptr || indices.empty()) return;
    dialog->SetTitle(FormatCount(kKinds[kind - 1].title, static_cast<long long>(c.m_selection->GetCount())));
    const CadLineArray& lines = *c.m_lines;
    const CadTriangleArray& triangles = *c.m_triangles;
    const CadTextArray& texts = *c.m_texts;
    const CadGroupArray& groups = *c.DSGr;
    switch (kind) {
        case kSelLine: static_cast<ProperLineDiag*>(dialog)->SetLine(lines[indices.front()]); break;
        case kSelTriangle: static_cast<ProperDiag*>(dialog)->SetTriangle(triangles[indices.front()]); break;
        case kSelText: static_cast<ProperTxtDiag*>(dialog)->SetText(texts[indices.front()]); break;
        default: static_cast<ProperGroupDiag*>(dialog)->SetGroup(groups[indices.front()]); break;
    }
    if (dialogs::RunModal(*dialog) == 0) return;
    switch (kind) {
        case kSelLine: ApplyLines(*static_cast<ProperLineDiag*>(dialog), Records(*c.m_lines, indices)); break;
        case kSelTriangle: ApplyTriangles(*static_cast<ProperDiag*>(dialog), Records(*c.m_triangles, indices)); break;
        case kSelText: ApplyTexts(*static_cast<ProperTxtDiag*>(dialog), Records(*c.m_texts, indices)); break;
        default: ApplyGroups(c, *static_cast<ProperGroupDiag*>(dialog), indices); break;
    }
}
}  // namespace

// Created hidden, once, when the engine is built; each keeps its cells until
// the properties command fills it again. They are child windows of the engine
// and go with it.
void cmds::CreatePropertyDialogs() {
    m_propertyDialogs.fill(nullptr);
    m_propertyDialogs[kLineDialog] = new ProperLineDiag(this, wxID_ANY, "Properties");
    m_propertyDialogs[kGroupDialog] = new ProperGroupDiag(this, wxID_ANY, "Properties", &m_textureNames, AGrn, AGrx);
    m_propertyDialogs[kTriangleDialog] = new ProperDiag(this, wxID_ANY, "Properties", &m_textureNames, 1);
    m_propertyDialogs[kTextDialog] = new ProperTxtDiag(this, wxID_ANY, "Properties");
}

void cmds::CmdProperties() {
    const bool cancelWord = m_dataWord == Tr("**Cancel**") || m_dataWord.empty() || m_dataWord == "MouseRButton";
    if (cancelWord && m_transparentMode == kTransparentNone) {
        CancelCommand();
        return;
    }
    if (m_step != 0) {
        if (m_dataWord != "setSelData") NoMatch();
        return;
    }
    Print(m_lastCommand);
    const int kind = KindOf(*m_selection);
    if (kind == -1) Print(Tr("Only the same object type"));
    else if (kind != kSelNone) ShowProperties(*this, kind);
    EndCommand();
    cadevents::SendToParent(this, EVT_CAD_FOCUS_INPUT);
}

