// What the document may hold: only finite numbers, and from a write only
// points a view can show and that the origin offset does not round away. The
// tests of single records, and the check that a write (a command's result, a
// dialog's values) left nothing else behind, with the arrays as they were to
// put back when it did.
#pragma once

#include <cmath>
#include <vector>

#include "model/group.h"
#include "model/screen.h"

inline bool IsFinite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
inline bool IsFinite(const Uv& t) { return std::isfinite(t.u) && std::isfinite(t.v); }
// Ends and colours.
bool IsFinite(const CadLine& line);
// Corners, colours, normals and texture coordinates.
bool IsFinite(const CadTriangle& triangle);
// Angle, height, base line, box edges, grip point and strokes.
bool IsFinite(const CadText& text);
// Base point and every record the group holds.
bool IsFinite(const CadGroup& group);
// Every record of a document's arrays.
bool DocumentIsFinite(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                      const CadGroupArray& groups);

// The check a write's verdict makes of one text, added to checked: whether it
// is finite, and how far it reaches where that passes kMaxShownCoordinate.
void CheckText(const CadText& text, TextsChecked& checked);

// How far from the origin a record's points lie: the largest coordinate of any
// of them (colours, normals and texture coordinates are no points).
double Reach(const CadLine& line);
double Reach(const CadTriangle& triangle);
// Base line, box edges, grip point and strokes.
double Reach(const CadText& text);
// Base point and every record the group holds.
double Reach(const CadGroup& group);
double DocumentReach(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                     const CadGroupArray& groups);

// ---- What the origin offset may cost a coordinate ----
// The document stores what the user sees less the origin offset, so where the
// offset lies far from a drawing its stored doubles are coarse: 0.1 typed
// under an offset of 1e12 would be stored as -999999999999.9 to the nearest
// 1.2e-4, and come back as 0.0999755859375. One rule decides, for every write,
// every new origin and every offset a file brings, whether a record keeps what
// the user sees. Storing a coordinate c moves it by at most half its spacing,
// |c|·2^-53; each stored coordinate, seen as c plus the offset, is kept when
// - that move is at most kKeptFraction of the record's own size (its largest
//   extent along an axis; for a record that is one point, its largest seen
//   coordinate, and at least 1: a point at the origin has no magnitude to
//   measure against), or
// - |c| is at most twice the seen coordinate: the stored double is then as
//   fine as a double holding what is seen, which no offset can better.
// So scanned triangles 0.005 across take an offset of 3e4 (a move of at most
// 3.3e-12, where the program shows six decimals), while 1e12 would move them
// by up to 1.1e-4 and 1e17 would move a model 200 across by up to 11: both are
// refused. Each record is measured on its own, so a far record elsewhere
// never widens what a small one may lose. A line typed along x from 0.1 to
// 4.1 under an offset of 1e20 would become one point at the seen origin:
// refused as a point, since doubles there lie 16384 apart. A group's snap
// lines mark points of the group (its base point is a zero-length one at its
// lowest corner), so they are measured against the group's size when their
// own is smaller.
constexpr double kKeptFraction = 1e-6;

// The points of one record, as stored and as seen.
class RecordRounding {
public:
    void Add(const Point3& stored, const Point3& seen);
    // Whether every point added keeps what the user sees, measured against
    // the record's size or atLeast, whichever is larger. A coordinate that is
    // not finite is the finiteness check's matter and is passed over here.
    bool Kept(double atLeast = 0) const;

private:
    double low_[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high_[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double seen_ = 0;      // the largest seen coordinate
    double coarsest_ = 0;  // the largest stored coordinate more than twice what is seen
};

// Whether a record, seen under the offset, keeps its points: a line's ends, a
// triangle's corners, a text's base line, edges, grip point and strokes
// together (a text is one record).
bool KeepsPoints(const CadLine& line, const Point3& offset, double atLeast = 0);
bool KeepsPoints(const CadTriangle& triangle, const Point3& offset);
bool KeepsPoints(const CadText& text, const Point3& offset);
// The largest extent along an axis of a group's points as stored: its lines,
// snap lines and triangles, and its texts' boxes.
double GroupSize(const CadGroup& group);

// What a write left, in the order it is told: a record that is not finite,
// then one that the origin offset would round (RecordRounding), then a point
// beyond what a view shows.
enum class WriteVerdict { kTaken, kNotFinite, kRoundedAway, kBeyondView };

// The document's arrays as a write found them: copies share their chunks, so
// taking them costs a table per array, and the chunks the arrays no longer
// share with them afterwards hold all that the write changed or added. Only
// those records are tested, however large the document. Take the checkpoint
// before any reference into the arrays that the write will use, as with an
// undo snapshot: a reference taken earlier writes into the copy's chunk.
class WriteCheckpoint {
public:
    // offset: the origin offset the document is seen with.
    WriteCheckpoint(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts, CadGroupArray& groups,
                    GroupNameLinkArray* links, const Point3& offset = Point3{});
    WriteCheckpoint(const WriteCheckpoint&) = delete;
    WriteCheckpoint& operator=(const WriteCheckpoint&) = delete;

    // Whether every record the write changed or added is finite, keeps its
    // points under the origin offset, and lies where zoom to everything can
    // show it: no point farther from the origin than kMaxShownCoordinate,
    // unless the document reached as far before the write (a far drawing read
    // from a file stays editable). A record left as it was at its place is not
    // held against the write for its rounding.
    WriteVerdict Verdict() const;
    // A writer that checked the texts of an array with CheckText as it wrote
    // them (a group's moved texts) vouches for them, so that the verdict takes
    // that check rather than reading every text again; with an origin offset
    // they are still read for their rounding. Vouch for an array only once
    // nothing more of this write changes it: the verdict takes the latest
    // check for the array's texts as long as their count is the one checked.
    // A vouch for fewer than kLeastVouchedTexts is not kept: reading so few
    // costs less than finding the vouch among those of many groups.
    void Vouch(const CadTextArray& texts, const TextsChecked& checked);
    static constexpr size_t kLeastVouchedTexts = 64;
    bool WrittenIsAcceptable() const { return Verdict() == WriteVerdict::kTaken; }
    // The arrays (and the name links) as they were when the checkpoint was taken.
    void Restore();

private:
    CadLineArray& lines_;
    CadTriangleArray& triangles_;
    CadTextArray& texts_;
    CadGroupArray& groups_;
    GroupNameLinkArray* links_;
    const Point3 offset_;
    const CadLineArray linesBefore_;
    const CadTriangleArray trianglesBefore_;
    const CadTextArray textsBefore_;
    const CadGroupArray groupsBefore_;
    const GroupNameLinkArray linksBefore_;
    struct Vouched {
        const CadTextArray* texts;
        TextsChecked checked;
    };
    std::vector<Vouched> vouched_;
};
