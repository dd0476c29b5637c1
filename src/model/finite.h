// What the document may hold: only finite numbers. The tests of single records,
// and the check that a write (a command's result, a dialog's values) left
// nothing else behind, with the arrays as they were to put back when it did.
#pragma once

#include <cmath>

#include "model/group.h"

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

    // Whether every record the write changed or added is finite.
    bool WrittenIsFinite() const;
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
