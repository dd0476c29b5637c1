// Moving a whole document by one offset (see document_shift.h).
#include "model/document_shift.h"

namespace {

Point3 Moved(const Point3& p, const Point3& by) { return {p.x + by.x, p.y + by.y, p.z + by.z}; }

void MoveLine(CadLine& l, const Point3& by) {
    l.SetP0(Moved(l.p0, by));
    l.SetP1(Moved(l.p1, by));
}

void MoveLines(CadLineArray& lines, const Point3& by) {
    for (size_t i = 0; i < lines.GetCount(); ++i) MoveLine(lines[i], by);
}

void MoveTriangles(CadTriangleArray& triangles, const Point3& by) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        CadTriangle& t = triangles[i];
        t.SetVertex0(Moved(t.vertex0, by));
        t.SetVertex1(Moved(t.vertex1, by));
        t.SetVertex2(Moved(t.vertex2, by));
    }
}

void MoveLaidOutTexts(CadTextArray& texts, const Point3& by) {
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        CadText& t = texts[i];
        MoveLine(t.baseLine, by);
        MoveLine(t.topEdge, by);
        MoveLine(t.bottomEdge, by);
        t.gripPoint = Moved(t.gripPoint, by);
        MoveLines(t.strokes, by);
    }
}

}  // namespace

void TranslateDocument(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                       CadGroupArray& groups, const Point3& offset) {
    MoveLines(lines, offset);
    MoveTriangles(triangles, offset);
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        CadText& t = texts[i];
        t.SetPosition(Moved(t.baseLine.p0, offset));
        t.Layout(std::u16string(t.text));
    }
    for (size_t g = 0; g < groups.GetCount(); ++g) groups[g].Translate(offset);
}

void TranslateDocumentCopy(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                           CadGroupArray& groups, const Point3& offset) {
    MoveLines(lines, offset);
    MoveTriangles(triangles, offset);
    MoveLaidOutTexts(texts, offset);
    for (size_t g = 0; g < groups.GetCount(); ++g) {
        CadGroup& group = groups[g];
        MoveLines(group.snapLines, offset);
        MoveLines(group.lines, offset);
        MoveTriangles(group.triangles, offset);
        MoveLaidOutTexts(group.texts, offset);
    }
}
