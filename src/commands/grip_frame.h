// The grip edit frame: what the commands started from a grip (move, stretch,
// mirror, rotate, scale, and those built on them) share around the engine.
//
// A grip command edits the current selection. At its start it copies the
// selected entities into the main window's four preview arrays ("working
// copies", one per valid selection entry of each kind, in selection order),
// held relative to a reference point R, and the viewports draw them under the
// transform of m_previewMode. The n-th working copy of a kind belongs to the
// n-th valid selection entry of that kind (see Selected). While the command
// runs the selected groups are usually hidden (whole state word 0) so that
// only their preview shows; cmds::EndCommand shows them again, empties the
// previews and clears the grip-drag flag, so a cancelled command leaves the
// document as it was.
//
// Typical use inside a handler (one GripFrame per handler call):
//
//   GripFrame grip(*this);
//   if (m_step == 0) {
//       grip.Start("--Grip-Move--", "Move [Base point/Copy]:", kPreviewMove, true);
//       grip.MakeWorkingCopies(gripframe::RelativeTo(m_cursorPoint.p), gripframe::kHideUnlessCopying);
//       return;
//   }
//   ... ReadAnswer with GripFrame::CancelRules() ...
//   grip.ForEachPair(m_lines, grip.Selection().lines, m_previewLines,
//                    [&](CadLine& line, const CadLine& w) { ... });
#pragma once

#include <algorithm>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/cmds.h"
#include "engine/message_gathering.h"
#include "model/free_ids.h"

namespace gripframe {

// The document entities that the selection names, by kind, as indices into the
// document arrays in selection order. Entries whose index names no entity (a
// stale entry after an erase or an undo) are left out, so nothing built on this
// ever reads past an array.
struct Selected {
    std::vector<size_t> lines, triangles, texts, groups;
};
Selected CollectSelection(const cmds& engine);

// How a working copy is made from its source entity. point maps positions
// (line ends, triangle corners, text insertion points); normal maps triangle
// normals (empty: copied as they are); textAngle is added to text angles when
// turnsTexts is set; group transforms the group copy, which starts as a
// member-wise copy of the source with deep-copied arrays.
struct CopyMap {
    std::function<Point3(const Point3&)> point;
    std::function<Point3(const Point3&)> normal;
    bool turnsTexts = false;
    double textAngle = 0;
    std::function<void(CadGroup&)> group;
    // Corners 1 and 2 of triangle copies exchanged (position, colour, normal,
    // texture coordinate), so a reflected triangle keeps its facing.
    bool exchangeCorners = false;
    // Only groups get working copies (the stretch draws the rest from the document).
    bool groupsOnly = false;
};

// The plain working copy: every position less r, groups moved back by r with
// their snap lines.
CopyMap RelativeTo(const Point3& r);

// What making working copies does to the selected groups afterwards.
enum GroupShow {
    kLeaveGroups,        // untouched
    kHideUnlessCopying,  // hidden (whole state word 0) without copy mode, shown as selected with it
};

Point3 Plus(const Point3& a, const Point3& b);
Point3 Minus(const Point3& a, const Point3& b);
// The point's two in-plane coordinates on the working plane, 0 on its normal axis.
Point3 InPlane(const Point3& p, int plane);

// The angle in degrees of an in-plane direction (a, b) of non-zero length:
// acos of a over the length, negated unless b is above 0, so it lies in
// [-180, 180]; rounding never takes the cosine out of acos's domain, and the
// length is taken without overflow, so a huge direction has its true angle.
double DirectionDegrees(double a, double b);
// The answer at a base-point step that goes back to the stored prompt at step
// back: a point sets the base point (a relative one moves it) and the band
// starts there, dropped onto the working plane when onPlane; a number is
// rejected; the right button cancels; anything else gets the no-match answer.
void BasePointAnswer(cmds& engine, const cmds::Answer& answer, int back, bool onPlane);

// Degrees turned into radians stay finite: a typed angle that does not is refused.
bool IsTurnableAngle(double degrees);

// A text set up from a source text: the given insertion point, mirror flag,
// angle and height, the source's justification, plane and colour, its font,
// then laid out with the source's string. out may be the source itself.
void SetTextFrom(CadText& out, const CadText& source, const Point3& insertion, int32_t mirrored, double angle,
                 double height);

// The move to an absolute target t, as a transform of the working copies (see
// GripFrame::TransformSelection): each entity or copy lands at its working
// copy + t, that is its source - R + t.
struct Moving {
    Point3 t;
    Point3 Point(const Point3& p) const { return Plus(p, t); }
    void Triangle(CadTriangle& tri, const CadTriangle& w) const {
        for (int k = 0; k < 3; ++k) tri.Vertex(k) = Point(w.Vertex(k));
    }
    void Text(CadText& text, const CadText& w) const {
        SetTextFrom(text, w, Point(w.baseLine.p0), w.mirrored, w.angle, w.height);
    }
    void Group(CadGroup& g) const { g.Translate(t); }
    // The same, the texts checked as they are moved.
    void Group(CadGroup& g, TextsChecked* checked) const { g.Translate(t, checked); }
};

// Whether a transform moves a group's texts checking them as it goes
// (Group(g, checked)), so that the write need not read them again.
template <class Xf, class = void>
struct ChecksGroupTexts : std::false_type {};
template <class Xf>
struct ChecksGroupTexts<Xf, std::void_t<decltype(std::declval<const Xf&>().Group(std::declval<CadGroup&>(),
                                                                                 std::declval<TextsChecked*>()))>>
    : std::true_type {};

// Appends copies of groups to the document under fresh ids: each copy takes the
// smallest id from 300 up that no document group bears at the moment it is
// added (earlier copies included), without a scan of every group per copy.
// With linkNames a copy of a group whose id has a name link gets a link of its
// own to the same name. One GroupCopier serves one batch of copies; nothing else
// may add groups while it lives.
class GroupCopier {
public:
    GroupCopier(CadGroupArray& groups, GroupNameLinkArray& links, bool linkNames);
    GroupCopier(const GroupCopier&) = delete;
    GroupCopier& operator=(const GroupCopier&) = delete;

    // Appends a copy of source (which may be a document group), lets transform
    // change it, then gives it its id and state 1 and, when asked, its name link.
    void Add(const CadGroup& source, const std::function<void(CadGroup&)>& transform);

private:
    CadGroupArray& groups_;
    GroupNameLinkArray& links_;
    bool linkNames_;
    FreeIdWalker freeIds_;
    int lastId_ = kFirstGroupId - 1;
    // The name index of each group id: that of its first link, as
    // CadGroup::GetNameIndex finds it.
    std::unordered_map<int32_t, int32_t> nameOf_;
};

// The grip frame's steps over one engine, for one handler call.
class GripFrame {
public:
    explicit GripFrame(cmds& engine) : e_(engine) {}

    // Step 0: prints the banner, stores and shows the first prompt, copy mode
    // 0, the preview mode, the grip-drag flag (1 for the commands that drag a
    // target from the grip), step 1 and the point-picking mouse mode. Banner
    // and prompt are untranslated; they are translated here.
    void Start(const char* banner, const char* prompt, int previewMode, bool gripDrag);

    // The grip-drag flag the viewports read to pin ortho picks to the base point.
    void SetGripDrag(int on);

    // The cancel words of the grip commands: "**Cancel**", Enter and the right
    // button at every step, unless a transparent view command runs.
    static cmds::StepRules CancelRules(const cmds::OptionLetter* options, size_t count);

    const Selected& Selection();

    // Empties the previews and fills them with a working copy of every valid
    // selection entry, then treats the selected groups as asked.
    void MakeWorkingCopies(const CopyMap& map, GroupShow show);
    void EmptyWorkingCopies();

    // Selected groups hidden (whole state word 0), or shown as selected again
    // (low four bits 2, upper bits kept); ShowForCopyMode picks by copy mode.
    void HideSelectedGroups();
    void ShowSelectedGroups();
    void ShowForCopyMode();

    // Option Copy: copy mode 1, the echo printed (translated), the selected
    // groups shown as selected. The step stays.
    void OptionCopy(const char* echo);
    // Option Base point: the grip-drag flag and the rubber band off, prints
    // "Base point", shows prompt (translated, not stored, so a transparent
    // command that ends meanwhile brings back the main prompt), empties the
    // working copies, shows the selected groups, step 2.
    void OptionBasePoint(const char* prompt);
    // Option Reference: the same detour with the echo "Reference" to step 3;
    // keepCopies leaves the working copies (and so the preview) in place.
    void OptionReference(const char* prompt, bool keepCopies);

    // The target of the current point input: the absolute point, or the base
    // point plus the typed vector.
    Point3 Target() const;

    // Calls f(entity, workingCopy) for every valid selected entity of one kind
    // and its working copy, in selection order; stops where either runs out.
    template <class T, class F>
    void ForEachPair(OwningArray<T>* document, const std::vector<size_t>& indices, OwningArray<T>* copies, F f) {
        if (document == nullptr || copies == nullptr) return;
        const size_t n = std::min(indices.size(), copies->GetCount());
        for (size_t k = 0; k < n; ++k) f((*document)[indices[k]], static_cast<const T&>((*copies)[k]));
    }

    // Group copies for the engine's document, with or without name links.
    GroupCopier GroupCopies(bool linkNames) { return GroupCopier(*e_.DSGr, *e_.AGrx, linkNames); }

    // A command's transform xf of the working copies offers:
    //   Point3 Point(const Point3&)                    line ends
    //   void Triangle(CadTriangle& t, const CadTriangle& w)   t from w (what it changes)
    //   void Text(CadText& t, const CadText& w)        t set up and laid out from w
    //   void Group(CadGroup& g)                        g, a copy of w, transformed
    // TransformSelection makes every valid selected entity its working copy
    // transformed (groups then show normally until the command ends);
    // PlaceCopies appends one transformed set of new entities made from the
    // working copies, group copies under fresh ids with their names. Both
    // write through cmds::WriteDocument: false when the result was refused
    // (not finite) and the document left as it was.
    // With lastUse (the command ends once the selection is transformed) each
    // working group is taken into its group rather than copied: its records,
    // its own since it was made, are transformed where they stand. It is then
    // gone from the previews, also when the result is refused.
    template <class Xf>
    bool TransformSelection(const Xf& xf, bool lastUse = false) {
        return e_.WriteDocument([&] {
            const Selected& s = Selection();
            ForEachPair(e_.m_lines, s.lines, e_.m_previewLines, [&xf](CadLine& line, const CadLine& w) {
                line.SetP0(xf.Point(w.p0));
                line.SetP1(xf.Point(w.p1));
            });
            const auto transformed = [this, &xf](CadGroup& g) {
                if constexpr (ChecksGroupTexts<Xf>::value) {
                    TextsChecked checked;
                    xf.Group(g, &checked);
                    e_.VouchWrittenTexts(g.texts, checked);
                } else {
                    xf.Group(g);
                }
                g.state = kStateNormal;
            };
            if (lastUse) {
                OwningArray<CadGroup>& copies = e_.m_previewGroups->AGroup;
                const size_t n = std::min(s.groups.size(), copies.GetCount());
                for (size_t k = 0; k < n; ++k) {
                    CadGroup& g = (*e_.DSGr)[s.groups[k]];
                    g = std::move(copies[k]);
                    transformed(g);
                }
            } else {
                ForEachPair(&e_.DSGr->AGroup, s.groups, &e_.m_previewGroups->AGroup,
                            [&transformed](CadGroup& g, const CadGroup& w) {
                                g = w;
                                transformed(g);
                            });
            }
            ForEachPair(e_.m_texts, s.texts, e_.m_previewTexts,
                        [&xf](CadText& t, const CadText& w) { xf.Text(t, w); });
            ForEachPair(e_.m_triangles, s.triangles, e_.m_previewTriangles,
                        [&xf](CadTriangle& t, const CadTriangle& w) { xf.Triangle(t, w); });
        });
    }
    template <class Xf>
    bool PlaceCopies(const Xf& xf) {
        return e_.WriteDocument([&] {
            GroupCopier groups = GroupCopies(true);
            AddCopies(xf, groups);
        });
    }
    // One set of copies as PlaceCopies makes it, inside a write of the caller's
    // own: a caller placing several sets in one write passes one copier for
    // all of them, so the document's group ids are gathered once, not per set.
    template <class Xf>
    void AddCopies(const Xf& xf, GroupCopier& groups) {
        for (size_t i = 0; i < e_.m_previewLines->GetCount(); ++i) {
            CadLine& line = e_.m_lines->AddNew();
            line = (*e_.m_previewLines)[i];
            line.SetP0(xf.Point(line.p0));
            line.SetP1(xf.Point(line.p1));
        }
        for (size_t i = 0; i < e_.m_previewGroups->GetCount(); ++i)
            groups.Add((*e_.m_previewGroups)[i], [&xf](CadGroup& g) { xf.Group(g); });
        for (size_t i = 0; i < e_.m_previewTexts->GetCount(); ++i)
            xf.Text(e_.m_texts->AddNew(), (*e_.m_previewTexts)[i]);
        for (size_t i = 0; i < e_.m_previewTriangles->GetCount(); ++i) {
            CadTriangle& t = e_.m_triangles->AddNew();
            t = (*e_.m_previewTriangles)[i];
            xf.Triangle(t, (*e_.m_previewTriangles)[i]);
        }
    }

private:
    void Detour(const char* echo, const char* prompt, bool emptyCopies, int step);

    cmds& e_;
    Selected selected_;
    bool collected_ = false;
    // A font missing for many texts is reported once per call, not per text.
    MessageGathering gathering_;
};

}  // namespace gripframe
