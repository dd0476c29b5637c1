// What the document may hold: only finite numbers, and from a write only
// points a view can show. The tests of single records, and the check that a
// write (a command's result, a dialog's values) left nothing else behind, with
// the arrays as they were to put back when it did.
#pragma once

#include <cmath>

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

// The document's arrays as a write found them: copies share their chunks, so
// taking them costs a table per array, and the chunks the arrays no longer
// share with them afterwards hold all that the write changed or added. Only
// those records are tested, however large the document. Take the checkpoint
// before any reference into the arrays that the write will use, as with an
// undo snapshot: a reference taken earlier writes into the copy's chunk.
class WriteCheckpoint {
public:
    WriteCheckpoint(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts, CadGroupArray& groups,
                    GroupNameLinkArray* links);
    WriteCheckpoint(const WriteCheckpoint&) = delete;
    WriteCheckpoint& operator=(const WriteCheckpoint&) = delete;

    // Whether every record the write changed or added is finite and lies where
    // zoom to everything can show it: no point farther from the origin than
    // kMaxShownCoordinate, unless the document reached as far before the write
    // (a far drawing read from a file stays editable).
    bool WrittenIsAcceptable() const;
    // The arrays (and the name links) as they were when the checkpoint was taken.
    void Restore();

private:
    CadLineArray& lines_;
    CadTriangleArray& triangles_;
    CadTextArray& texts_;
    CadGroupArray& groups_;
    GroupNameLinkArray* links_;
    const CadLineArray linesBefore_;
    const CadTriangleArray trianglesBefore_;
    const CadTextArray textsBefore_;
    const CadGroupArray groupsBefore_;
    const GroupNameLinkArray linksBefore_;
};
