// The properties command: the selection's kind picks one of the four property
// dialogs, the first selected entity fills it, and on OK every cell the user
// set in it is written into every selected entity of that kind.
#include <wx/msgdlg.h>

#include <algorithm>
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
#include "mainwin/file_messages.h"
#include "modal/modal_seam.h"
#include "model/finite.h"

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

// A dialog's grid with the cells the user set in this showing.
struct Edits {
    const wxGrid& grid;
    const propgrid::EditedCells& edited;
};

// A real cell the user set goes into that field of every selected entity; a
// cell left alone, or one that does not parse, changes nothing.
template <class T, class Field>
void ApplyReal(const Edits& e, int row, int col, std::vector<T*>& all, Field field) {
    double value = 0;
    if (!e.edited.Real(e.grid, row, col, value)) return;
    for (T* entity : all) field(*entity) = value;
}

template <class T, class Field>
void ApplyInt(const Edits& e, int row, int col, std::vector<T*>& all, Field field) {
    int32_t value = 0;
    if (!e.edited.Int(e.grid, row, col, value)) return;
    for (T* entity : all) field(*entity) = value;
}

// A colour cell whose colour dialog ended with OK: its swatch goes into every entity.
template <class T, class Field>
void ApplyColour(const Edits& e, int row, int col, const CellColor& swatch, std::vector<T*>& all, Field field) {
    if (!e.edited.Has(row, col)) return;
    for (T* entity : all) field(*entity) = swatch.Color();
}

// The x, y and z cells below a row, against a point of the entities.
template <class T, class Field>
void ApplyPoint(const Edits& e, int firstRow, int col, std::vector<T*>& all, Field point) {
    ApplyReal(e, firstRow, col, all, [&](T& t) -> double& { return point(t).x; });
    ApplyReal(e, firstRow + 1, col, all, [&](T& t) -> double& { return point(t).y; });
    ApplyReal(e, firstRow + 2, col, all, [&](T& t) -> double& { return point(t).z; });
}

template <class T>
std::vector<T*> Records(OwningArray<T>& array, const std::vector<size_t>& indices) {
    std::vector<T*> records;
    records.reserve(indices.size());
    for (size_t i : indices) records.push_back(&array[i]);
    return records;
}

void ApplyLines(ProperLineDiag& d, std::vector<CadLine*> lines) {
    const Edits e{*d.grid, d.edited};
    const int* ends = ProperLineDiag::kEndRow;
    ApplyColour(e, ends[0], 1, *d.color1, lines, [](CadLine& l) -> Point3& { return l.color0; });
    ApplyColour(e, ends[1], 1, *d.color2, lines, [](CadLine& l) -> Point3& { return l.color1; });
    ApplyInt(e, 0, 1, lines, [](CadLine& l) -> int32_t& { return l.isSnapLine; });
    ApplyPoint(e, ends[0] + 1, 1, lines, [](CadLine& l) -> Point3& { return l.p0; });
    ApplyPoint(e, ends[1] + 1, 1, lines, [](CadLine& l) -> Point3& { return l.p1; });
}

void ApplyTriangles(ProperDiag& d, std::vector<CadTriangle*> triangles) {
    const Edits e{*d.grid, d.edited};
    CellColor* swatches[] = {d.color1, d.color2, d.color3};
    for (int v = 0; v < 3; ++v) {
        const int row = ProperDiag::kPointRow[v];
        ApplyColour(e, row, 1, *swatches[v], triangles, [v](CadTriangle& t) -> Point3& { return t.Color(v); });
    }
    for (int v = 0; v < 3; ++v)
        ApplyPoint(e, ProperDiag::kPointRow[v] + 1, 1, triangles, [v](CadTriangle& t) -> Point3& { return t.Vertex(v); });
    for (int v = 0; v < 3; ++v)
        ApplyPoint(e, ProperDiag::kPointRow[v] + 1, 5, triangles, [v](CadTriangle& t) -> Point3& { return t.Normal(v); });
    for (int v = 0; v < 3; ++v) {
        const int row = ProperDiag::kUvRow[v];
        ApplyReal(e, row, 3, triangles, [v](CadTriangle& t) -> double& { return t.UvAt(v).u; });
        ApplyReal(e, row + 1, 3, triangles, [v](CadTriangle& t) -> double& { return t.UvAt(v).v; });
    }
    ApplyInt(e, 1, 3, triangles, [](CadTriangle& t) -> int32_t& { return t.textureIndex; });
}

// A choice cell the user set: the position of the chosen name goes into every text.
void ApplyChoice(const Edits& e, int row, const wxArrayString& names, int offset, std::vector<CadText*>& texts,
                 int32_t CadText::*field) {
    if (!e.edited.Has(row, 1)) return;
    const int at = names.Index(e.grid.GetCellValue(row, 1));
    if (at == wxNOT_FOUND) return;
    for (CadText* text : texts) text->*field = at + offset;
}

// A text whose strokes would not be finite at the values typed (a height of
// 1e308) gets its old insertion point, angle and height back, as a value that
// cannot be read leaves the old one; if it still is not, the whole old text.
// True when one was put back.
bool KeepFiniteTexts(const std::vector<CadText*>& texts, const std::vector<CadText>& before) {
    bool putBack = false;
    for (size_t k = 0; k < texts.size(); ++k) {
        CadText& text = *texts[k];
        if (IsFinite(text)) continue;
        putBack = true;
        const CadText& old = before[k];
        text.SetAttributes(old.baseLine.p0, text.justification, text.mirrored, text.plane, old.angle, old.height,
                           text.baseLine.color0);
        text.Layout(std::u16string(text.text));
        if (!IsFinite(text)) text = old;
    }
    return putBack;
}

// False when a text kept old values because the new ones would not be finite.
bool ApplyTexts(ProperTxtDiag& d, std::vector<CadText*> texts) {
    std::vector<CadText> before;
    before.reserve(texts.size());
    for (const CadText* text : texts) before.push_back(*text);
    const Edits e{*d.grid, d.edited};
    ApplyColour(e, ProperTxtDiag::kColorRow, 1, *d.color, texts, [](CadText& t) -> Point3& { return t.baseLine.color0; });
    ApplyPoint(e, ProperTxtDiag::kXRow, 1, texts, [](CadText& t) -> Point3& { return t.baseLine.p0; });
    ApplyChoice(e, ProperTxtDiag::kAlignRow, d.alignNames, 1, texts, &CadText::justification);
    ApplyChoice(e, ProperTxtDiag::kFlipRow, d.flipNames, 0, texts, &CadText::mirrored);
    ApplyChoice(e, ProperTxtDiag::kPlaneRow, d.planeNames, 0, texts, &CadText::plane);
    ApplyReal(e, ProperTxtDiag::kAngleRow, 1, texts, [](CadText& t) -> double& { return t.angle; });
    ApplyReal(e, ProperTxtDiag::kHeightRow, 1, texts, [](CadText& t) -> double& { return t.height; });
    if (d.edited.Has(ProperTxtDiag::kTextRow, 1)) {
        const std::u16string value = CellContent(d.grid->GetCellValue(ProperTxtDiag::kTextRow, 1));
        // A new content is the user's own: it is not held to what a read gave the old one.
        for (CadText* text : texts) {
            if (text->text != value) text->strokeAllowance = SIZE_MAX;
            text->text = value;
        }
    }
    if (d.edited.Has(ProperTxtDiag::kFontRow, 1)) {
        const std::string value = d.grid->GetCellValue(ProperTxtDiag::kFontRow, 1).utf8_string();
        for (CadText* text : texts) text->fontName = value;
    }
    // Every selected text is laid out again from its own values, changed or not.
    for (CadText* text : texts) {
        text->SetAttributes(text->baseLine.p0, text->justification, text->mirrored, text->plane, text->angle,
                            text->height, text->baseLine.color0);
        text->Layout(std::u16string(text->text));
    }
    return !KeepFiniteTexts(texts, before);
}

// A content or font typed in the dialog that the font cannot draw whole shows
// "?" marks, and a content typed or pasted longer than a text draws is cut
// off: the history says why, once for all the texts edited.
void TellHowTextsAreDrawn(cmds& c, const ProperTxtDiag& d, const std::vector<CadText*>& texts) {
    const bool content = d.edited.Has(ProperTxtDiag::kTextRow, 1);
    if (!content && !d.edited.Has(ProperTxtDiag::kFontRow, 1)) return;
    const auto count = std::count_if(texts.begin(), texts.end(), [](const CadText* t) { return t->missingGlyphs > 0; });
    if (count > 0) c.Print(filemessages::MissingGlyphs(count));
    if (!content) return;
    const auto tooLong =
        std::count_if(texts.begin(), texts.end(), [](const CadText* t) { return LongerThanLaidOut(t->text); });
    if (tooLong > 0) c.Print(filemessages::LaidOutInPart(tooLong));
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
// set in this showing is written, into every selected group, whether or not it
// equals the first group's; a new id takes the group's name links along.
void ApplyGroups(cmds& c, ProperGroupDiag& d, const std::vector<size_t>& indices) {
    const wxGrid& g = *d.grid;
    const propgrid::EditedCells& edited = d.edited;
    std::vector<CadGroup*> all = Records(c.DSGr->AGroup, indices);
    int32_t value = 0;
    if (edited.Int(g, ProperGroupDiag::kTextureRow, 1, value))
        for (CadGroup* group : all) group->SetTextureIndex(value);
    GroupNameLinkArray& links = *c.AGrx;
    if (edited.Has(ProperGroupDiag::kNameRow, 1))
        for (CadGroup* group : all) group->SetNameIndex(links, d.nameIndex);
    if (d.colorChanged) {
        d.colorChanged = 0;
        const Point3 colour = d.color->Color();
        for (CadGroup* group : all) group->SetColor(colour.x, colour.y, colour.z);
    }
    if (edited.Int(g, ProperGroupDiag::kIdRow, 1, value)) {
        if (all.size() > 1) TellAboutId("ID can't be changed for multiples groups");
        else if (c.DSGr->IndexOfId(value) >= 0) TellAboutId("ID number It's not free");
        else if (value <= 0) TellAboutId("ID number must be greater than 0");
        else MoveGroupId(*all.front(), value, links);
    }
    for (const auto& show : ProperGroupDiag::kShowRows) {
        if (!edited.Int(g, show.row, ProperGroupDiag::kShowCol, value)) continue;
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
        case kSelText: {
            auto& textDialog = *static_cast<ProperTxtDiag*>(dialog);
            const std::vector<CadText*> edited = Records(*c.m_texts, indices);
            if (!ApplyTexts(textDialog, edited)) c.Print(cmds::Tr("Data reject"));
            TellHowTextsAreDrawn(c, textDialog, edited);
            break;
        }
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

