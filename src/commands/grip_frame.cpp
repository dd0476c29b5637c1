// The grip edit frame: the valid selection by kind, working copies in the
// preview arrays, the states of the selected groups, the options Copy and Base
// point, and group copies under fresh ids with their name links.
#include "commands/grip_frame.h"

#include <cmath>

#include "commands/frame.h"
#include "model/group_corner.h"

namespace gripframe {

namespace {

// Pushes the index only when the array exists and the index lies in [0, count), so a negative or
// stale entry is dropped rather than kept as a hole.
template <class Array>
void Collect(const SelItem& item, const Array* array, std::vector<size_t>& out) {
    if (array != nullptr && item.index >= 0 && static_cast<size_t>(item.index) < array->GetCount())
        out.push_back(static_cast<size_t>(item.index));
}

// A fresh line with both ends passed through map.point; colours and the snap flag are copied, and
// any other field keeps the CadLine default.
CadLine LineCopy(const CadLine& source, const CopyMap& map) {
    CadLine line;
    line.SetP0(map.point(source.p0));
    line.SetP1(map.point(source.p1));
    line.SetColor0(source.color0);
    line.SetColor1(source.color1);
    line.isSnapLine = source.isSnapLine;
    return line;
}

// Without map.normal the normals are copied unchanged, even when map.point moves the corners.
void TriangleCopy(CadTriangle& out, const CadTriangle& source, const CopyMap& map) {
    for (int k = 0; k < 3; ++k) {
        out.Vertex(k) = map.point(source.Vertex(k));
        out.Normal(k) = map.normal ? map.normal(source.Normal(k)) : source.Normal(k);
        out.Color(k) = source.Color(k);
        out.UvAt(k) = source.UvAt(k);
    }
    out.textureIndex = source.textureIndex;
    // The exchange comes after the loop has filled all three corners; done before it, the loop
    // would overwrite the exchanged values.
    if (map.exchangeCorners) SwapCorners(out, 1, 2);
}

}  // namespace

// A null selection gives an empty Selected. A null group array makes every group entry drop out
// through Collect, and entries of any other kind are ignored.
Selected CollectSelection(const cmds& engine) {
    Selected s;
    const SelItemArray* selection = engine.m_selection;
    if (selection == nullptr) return s;
    const CadGroupArray* groups = engine.DSGr;
    for (size_t i = 0; i < selection->GetCount(); ++i) {
        const SelItem& item = (*selection)[i];
        switch (item.kind) {
            case kSelLine: Collect(item, engine.m_lines, s.lines); break;
            case kSelTriangle: Collect(item, engine.m_triangles, s.triangles); break;
            case kSelText: Collect(item, engine.m_texts, s.texts); break;
            case kSelGroup: Collect(item, groups ? &groups->AGroup : nullptr, s.groups); break;
            default: break;
        }
    }
    return s;
}

Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The coordinate on the plane's normal axis is zeroed and the other two kept; when that axis is z,
// (3, 4, 5) becomes (3, 4, 0).
Point3 InPlane(const Point3& p, int plane) {
    Point3 out = p;
    cmdframe::Coord(out, cmdframe::AxesOf(plane).n) = 0;
    return out;
}

void BasePointAnswer(cmds& e, const cmds::Answer& answer, int back, bool onPlane) {
    switch (answer.kind) {
        case cmds::kAnswerPoint: {
            // The current base point is passed as the origin, so a relative answer moves the base
            // point from where it stood.
            e.m_basePoint.p = e.InputPoint(&e.m_basePoint.p);
            e.StartBand(onPlane ? InPlane(e.m_basePoint.p, e.CurrentPlane()) : e.m_basePoint.p, 1);
            e.SetPrompt(e.m_prompt);
            e.SetMouseMode(kMouseSelect);
            // Only a point answer leaves the base-point step; the number, right-button and
            // no-match answers keep m_step unchanged.
            e.m_step = back;
            return;
        }
        case cmds::kAnswerNumber: e.Print(cmds::Tr("Data reject")); return;
        case cmds::kAnswerRightButton: e.CancelCommand(); return;
        default: e.NoMatch(); return;
    }
}

double DirectionDegrees(double a, double b) {
    const Point3 d = ScaledDirection({a, b, 0});
    // The cosine is d.x over d's length, so only the direction counts. The clamp keeps a rounded
    // ratio such as 1.0000000000000002 valid for acos. For (1, -1) the cosine is about 0.707, acos
    // gives 45, and since b is not above 0 the result is -45.
    const double cosine = std::max(-1.0, std::min(1.0, d.x / std::sqrt(d.x * d.x + d.y * d.y)));
    const double degrees = std::acos(cosine) * 180 / 3.141592653589793;
    // b equal to 0 counts as not above 0, so (-1, 0) gives -180 rather than 180.
    return b > 0 ? degrees : -degrees;
}

// The product degrees * pi is formed first. An infinite or NaN angle fails, and so does a finite
// one large enough that this product overflows.
bool IsTurnableAngle(double degrees) { return std::isfinite(degrees * 3.141592653589793 / 180); }

CopyMap RelativeTo(const Point3& r) {
    CopyMap map;
    // r is captured by value, so the map stays usable after the caller's point is gone.
    map.point = [r](const Point3& p) { return Minus(p, r); };
    map.group = [r](CadGroup& g) { g.TranslateBack(r); };
    return map;
}

void SetTextFrom(CadText& out, const CadText& source, const Point3& insertion, int32_t mirrored, double angle,
                 double height) {
    // Copied first: out may be the source. A copy is drawn within what its
    // source may take.
    const std::u16string content = source.text;
    const std::string font = source.fontName;
    const std::size_t allowance = source.strokeAllowance;
    out.SetAttributes(insertion, source.justification, mirrored, source.plane, angle, height,
                      source.baseLine.color0);
    out.SetFontName(font);
    out.strokeAllowance = allowance;
    // Layout runs last, so it works with the font and stroke allowance set just above.
    out.Layout(content);
}

// ---- group copies ----

GroupCopier::GroupCopier(CadGroupArray& groups, GroupNameLinkArray& links, bool linkNames)
    : groups_(groups), links_(links), linkNames_(linkNames), freeIds_(groups) {
    // Without name links the map stays empty and Add never looks at it.
    if (!linkNames_) return;
    // emplace does not replace an existing key, so when an id has several links, the first one in
    // the array decides its name.
    for (size_t i = 0; i < links_.GetCount(); ++i) nameOf_.emplace(links_[i].groupId, links_[i].nameIndex);
}

// The id is taken as if sought while the copy, already appended, carried no id
// of its own: the walker knows the ids from before the batch and those it gave.
void GroupCopier::Add(const CadGroup& source, const std::function<void(CadGroup&)>& transform) {
    const int32_t sourceId = source.id;
    CadGroup& group = groups_.AGroup.AddNew();
    group = source;
    if (transform) transform(group);
    // The search starts just past the last id given, so ids rise through a batch. With document
    // ids 300, 301 and 303, the first copy gets 302 and the next one 304.
    lastId_ = freeIds_.Next(lastId_ + 1);
    group.SetId(lastId_);
    // A copy never inherits its source's hidden or selected state.
    group.state = kStateNormal;
    if (!linkNames_) return;
    const auto named = nameOf_.find(sourceId);
    // A name index of 0 gets no link, in the same way as a group with no link at all.
    if (named == nameOf_.end() || named->second == 0) return;
    GroupNameLink& link = links_.AddNew();
    link.groupId = lastId_;
    link.nameIndex = named->second;
    // This records the copy's own name, so that a later source bearing this id also finds it.
    nameOf_.emplace(lastId_, named->second);
}

// ---- the frame's steps ----

void GripFrame::Start(const char* banner, const char* prompt, int previewMode, bool gripDrag) {
    e_.Print(cmds::Tr(banner));
    e_.ShowPrompt(cmds::Tr(prompt));
    // Every grip command starts outside copy mode, whatever the previous one left behind.
    e_.m_copyMode = 0;
    e_.m_previewMode = previewMode;
    if (gripDrag) SetGripDrag(1);
    e_.m_step = 1;
    e_.SetMouseMode(kMousePoint);
}

void GripFrame::SetGripDrag(int on) {
    // With no flag to write to, the call does nothing.
    if (e_.m_gripDragActive) *e_.m_gripDragActive = on;
}

cmds::StepRules GripFrame::CancelRules(const cmds::OptionLetter* options, size_t count) {
    cmds::StepRules rules;
    rules.enterCancels = rules.rightCancels = true;
    // Only the pointer is stored, so the options array must outlive the rules that refer to it.
    rules.options = options;
    rules.optionCount = count;
    return rules;
}

const Selected& GripFrame::Selection() {
    // The selection is collected once per GripFrame. Later changes to the selection during the
    // same handler call go unseen, so indices stay aligned with the working copies.
    if (!collected_) {
        selected_ = CollectSelection(e_);
        collected_ = true;
    }
    return selected_;
}

void GripFrame::EmptyWorkingCopies() {
    if (e_.m_previewLines) e_.m_previewLines->Empty();
    if (e_.m_previewTriangles) e_.m_previewTriangles->Empty();
    if (e_.m_previewTexts) e_.m_previewTexts->Empty();
    if (e_.m_previewGroups) e_.m_previewGroups->AGroup.Empty();
}

void GripFrame::MakeWorkingCopies(const CopyMap& map, GroupShow show) {
    // Emptying first makes the n-th copy of each kind match the n-th entry of Selected, which
    // ForEachPair depends on.
    EmptyWorkingCopies();
    const Selected& s = Selection();
    // Read through const arrays: the document's chunks stay shared with the
    // undo snapshot until something writes to them.
    const CadLineArray& lines = *e_.m_lines;
    const CadTriangleArray& triangles = *e_.m_triangles;
    const CadTextArray& texts = *e_.m_texts;
    const CadGroupArray& groups = *e_.DSGr;
    if (!map.groupsOnly) {
        for (size_t i : s.lines) e_.m_previewLines->AddNew() = LineCopy(lines[i], map);
        for (size_t i : s.triangles) TriangleCopy(e_.m_previewTriangles->AddNew(), triangles[i], map);
        for (size_t i : s.texts) {
            const CadText& source = texts[i];
            // The mirror flag and height stay as they are; only the angle can be turned, and only
            // when turnsTexts is set.
            const double angle = map.turnsTexts ? source.angle + map.textAngle : source.angle;
            SetTextFrom(e_.m_previewTexts->AddNew(), source, map.point(source.baseLine.p0), source.mirrored, angle,
                        source.height);
        }
    }
    // Groups are copied even when groupsOnly is set; without map.group a copy stays where its
    // source is.
    for (size_t i : s.groups) {
        CadGroup& copy = e_.m_previewGroups->AGroup.AddNew();
        copy = groups[i];
        if (map.group) map.group(copy);
    }
    if (show == kHideUnlessCopying) ShowForCopyMode();
}

void GripFrame::HideSelectedGroups() {
    // Hiding overwrites the whole state word, while showing goes through SetEntityState, which
    // keeps the upper bits.
    for (size_t i : Selection().groups) (*e_.DSGr)[i].state = kStateHidden;
}

void GripFrame::ShowSelectedGroups() {
    for (size_t i : Selection().groups) SetEntityState((*e_.DSGr)[i].state, kStateSelected);
}

void GripFrame::ShowForCopyMode() {
    if (e_.m_copyMode == 0) HideSelectedGroups();
    else ShowSelectedGroups();
}

void GripFrame::OptionCopy(const char* echo) {
    e_.m_copyMode = 1;
    e_.Print(cmds::Tr(echo));
    ShowSelectedGroups();
}

void GripFrame::Detour(const char* echo, const char* prompt, bool emptyCopies, int step) {
    SetGripDrag(0);
    // A rubber band of kind 0 stops drawing during the detour; BasePointAnswer starts a new one.
    e_.m_rubberBand.kind = 0;
    e_.Print(cmds::Tr(echo));
    e_.SetPrompt(cmds::Tr(prompt));
    if (emptyCopies) EmptyWorkingCopies();
    ShowSelectedGroups();
    e_.m_step = step;
}

void GripFrame::OptionBasePoint(const char* prompt) { Detour("Base point", prompt, true, 2); }

// A request to keep the copies becomes emptyCopies false, so the detour leaves the working copies
// in place and the preview still draws them.
void GripFrame::OptionReference(const char* prompt, bool keepCopies) { Detour("Reference", prompt, !keepCopies, 3); }

// The base point is passed as the origin for a relative answer, the same way BasePointAnswer does
// it.
Point3 GripFrame::Target() const { return e_.InputPoint(&e_.m_basePoint.p); }

}  // namespace gripframe
