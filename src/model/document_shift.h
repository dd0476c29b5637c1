// Moving a whole document by one offset: what the origin offset does to the
// stored coordinates when a model file is opened or the origin is moved.
#pragma once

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
