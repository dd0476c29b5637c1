// Moving a whole document by one offset: what the origin offset does to the
// stored coordinates when a model file is opened or the origin is moved, and
// to the undo snapshots that hold copies of the document.
#pragma once

#include <cstddef>
#include <vector>

#include "model/group.h"

// Adds the offset to both ends of every top-level line, the corners of every
// top-level triangle and the insertion point of every top-level text (laid out
// again with its own content), and translates every group by it. Colours,
// normals and texture coordinates stay as they are.
void TranslateDocument(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                       CadGroupArray& groups, const Point3& offset);

// The same for a stored copy of a document (an undo snapshot): texts move their
// laid-out strokes, edges and grip point with them instead of being laid out
// again, so no font is read; group base points stay, as a translate leaves them.
void TranslateDocumentCopy(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                           CadGroupArray& groups, const Point3& offset);

// The four arrays of one stored copy.
struct DocumentCopy {
    CadLineArray* lines;
    CadTriangleArray* triangles;
    CadTextArray* texts;
    CadGroupArray* groups;
};

// What moving a document and its copies would do to what the user sees.
enum class ShiftVerdict { kKept, kNotFinite, kRoundedAway };

// Whether moving the document and the copies by `by`, while the origin offset
// they are seen with (seenWith) takes the opposite move, keeps every record's
// points by the rounding rule of RecordRounding (finite.h): each record is
// measured against its own size, so a far record in the document or in one
// copy widens nothing for the rest. kNotFinite when a moved coordinate would
// leave the doubles. Nothing to move is kept under any finite shift. Reads
// each record that copies share with the document, or with an earlier copy,
// once: with the first that holds it. The document is read first, then the
// copies in their order; when the document's own records were kept and a
// copy's record was refused, *refusingCopy (when given) is the index of the
// first copy that held one, else it is SIZE_MAX.
ShiftVerdict CheckShift(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                        const CadGroupArray& groups, const std::vector<DocumentCopy>& copies, const Point3& by,
                        const Point3& seenWith, size_t* refusingCopy = nullptr);

// TranslateDocument on the document and TranslateDocumentCopy on every copy,
// with the same result, but what the copies shared with the document and with
// each other stays shared: each chunk of records is moved once and every array
// that held it takes the moved one, so moving ten snapshots of a large model
// costs what they hold apart from the document, not ten copies of it. Texts
// a copy shared with the document are the one exception: the copy takes the
// document's, laid out again, rather than its strokes moved. When a position
// anywhere would not be finite afterwards (or the offset is not), nothing is
// changed and false is returned.
bool TranslateDocumentAndCopies(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                                CadGroupArray& groups, const std::vector<DocumentCopy>& copies,
                                const Point3& offset);
