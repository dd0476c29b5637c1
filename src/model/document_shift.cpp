// Moving a whole document by one offset (see document_shift.h).
#include "model/document_shift.h"

#include <cstdint>
#include <unordered_set>

#include "model/finite.h"

namespace {

Point3 Moved(const Point3& p, const Point3& by) { return {p.x + by.x, p.y + by.y, p.z + by.z}; }

// A line record or a side of a text's box.
template <class Line>
void MoveLine(Line& l, const Point3& by) {
    l.p0 = Moved(l.p0, by);
    l.p1 = Moved(l.p1, by);
}

void MoveTriangle(CadTriangle& t, const Point3& by) {
    t.SetVertex0(Moved(t.vertex0, by));
    t.SetVertex1(Moved(t.vertex1, by));
    t.SetVertex2(Moved(t.vertex2, by));
}

void MoveLines(CadLineArray& lines, const Point3& by) {
    for (size_t i = 0; i < lines.GetCount(); ++i) MoveLine(lines[i], by);
}

void MoveTriangles(CadTriangleArray& triangles, const Point3& by) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) MoveTriangle(triangles[i], by);
}

// Which chunks of each kind of array became which while copies were moved. A
// group's lines and snap lines (and a text's strokes made record by record)
// move as loose lines do, so all lines share one map; texts move alike
// wherever they are, and so do the blocks of their laid-out strokes.
// Whether every position moved so far stays finite is kept as the records are
// moved, so each distinct chunk is tested once, where it is moved.
struct Moves {
    explicit Moves(const Point3& offset) : by(offset) {}
    Point3 by;
    bool finite = true;
    CadLineArray::ChunkMap lines;
    CadTriangleArray::ChunkMap triangles;
    CadTextArray::ChunkMap texts;
    TextStrokes::ChangeMap strokes;
    OwningArray<CadGroup>::ChunkMap groups;
};

void MoveLinesAlike(CadLineArray& lines, Moves& m) {
    lines.ChangeAlike(m.lines, [&m](CadLine& l) {
        MoveLine(l, m.by);
        m.finite = m.finite && IsFinite(l.p0) && IsFinite(l.p1);
    });
}

void MoveTrianglesAlike(CadTriangleArray& triangles, Moves& m) {
    triangles.ChangeAlike(m.triangles, [&m](CadTriangle& t) {
        MoveTriangle(t, m.by);
        m.finite = m.finite && IsFinite(t.vertex0) && IsFinite(t.vertex1) && IsFinite(t.vertex2);
    });
}

void MoveLaidOutTextsAlike(CadTextArray& texts, Moves& m) {
    texts.ChangeAlike(m.texts, [&m](CadText& t) {
        MoveLine(t.baseLine, m.by);
        MoveLine(t.topEdge, m.by);
        MoveLine(t.bottomEdge, m.by);
        t.gripPoint = Moved(t.gripPoint, m.by);
        m.finite = m.finite && IsFinite(t.baseLine.p0) && IsFinite(t.baseLine.p1) && IsFinite(t.topEdge.p0) &&
                   IsFinite(t.topEdge.p1) && IsFinite(t.bottomEdge.p0) && IsFinite(t.bottomEdge.p1) &&
                   IsFinite(t.gripPoint);
        m.finite = t.strokes.ShiftAlike(m.strokes, m.lines, m.by) && m.finite;
    });
}

void MoveCopyAlike(const DocumentCopy& copy, Moves& m) {
    MoveLinesAlike(*copy.lines, m);
    MoveTrianglesAlike(*copy.triangles, m);
    MoveLaidOutTextsAlike(*copy.texts, m);
    copy.groups->AGroup.ChangeAlike(m.groups, [&m](CadGroup& group) {
        MoveLinesAlike(group.snapLines, m);
        MoveLinesAlike(group.lines, m);
        MoveTrianglesAlike(group.triangles, m);
        MoveLaidOutTextsAlike(group.texts, m);
    });
}

// The document's lines and triangles, loose or in groups, move exactly as a
// copy's do, so a copy's chunk that the document held becomes the document's
// moved chunk. So do its texts: the document lays them out again at their new
// place, and a copy that held the very texts the document held takes them as
// laid out, so an undo brings back each text the undone command left alone
// as the user saw it, and the copies cost nothing of their own for it. Texts
// only a copy holds move as they are (MoveLaidOutTextsAlike).
void NoteDocumentMoves(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                       const CadGroupArray& groups, const CadLineArray& linesBefore,
                       const CadTriangleArray& trianglesBefore, const CadTextArray& textsBefore,
                       const CadGroupArray& groupsBefore, Moves& m) {
    lines.NoteChangedFrom(linesBefore, m.lines);
    triangles.NoteChangedFrom(trianglesBefore, m.triangles);
    texts.NoteChangedFrom(textsBefore, m.texts);
    for (size_t g = 0; g < groups.GetCount(); ++g) {
        const CadGroup& after = groups[g];
        const CadGroup& before = groupsBefore[g];
        after.snapLines.NoteChangedFrom(before.snapLines, m.lines);
        after.lines.NoteChangedFrom(before.lines, m.lines);
        after.triangles.NoteChangedFrom(before.triangles, m.triangles);
        after.texts.NoteChangedFrom(before.texts, m.texts);
    }
}

// A stored copy's arrays moved apart from it until the whole move is known to
// be finite.
struct MovedCopy {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    void Take(const DocumentCopy& copy) {
        lines = *copy.lines;
        triangles = *copy.triangles;
        texts = *copy.texts;
        groups = *copy.groups;
    }
    DocumentCopy Arrays() { return {&lines, &triangles, &texts, &groups}; }
    void PutInto(const DocumentCopy& copy) {
        *copy.lines = std::move(lines);
        *copy.triangles = std::move(triangles);
        *copy.texts = std::move(texts);
        *copy.groups = std::move(groups);
    }
};

// Each record's points as a shift would store them and as the user sees them
// (the same before and after), tested record by record with the rounding rule.
class ShiftCheck {
public:
    ShiftCheck(const Point3& by, const Point3& seenWith) : by_(by), seenWith_(seenWith) {}

    void Line(const CadLine& l) {
        RecordRounding r;
        AddLine(r, l);
        Take(r);
    }
    // A group's snap line that its own size does not keep is measured against
    // the group's, measured once for all its snap lines (groupSize < 0 until then).
    void SnapLine(const CadLine& l, const CadGroup& group, double& groupSize) {
        RecordRounding r;
        AddLine(r, l);
        if (!kept_ || r.Kept()) return;
        if (groupSize < 0) groupSize = GroupSize(group);
        kept_ = r.Kept(groupSize);
    }
    void Triangle(const CadTriangle& t) {
        RecordRounding r;
        for (int c = 0; c < 3; ++c) Add(r, t.Vertex(c));
        Take(r);
    }
    // A text is one record with its strokes; strokes that an earlier text
    // shared with it were tested with that one, the same text in another copy.
    void Text(const CadText& t, std::unordered_set<const void*>& seen) {
        RecordRounding r;
        AddLine(r, t.baseLine);
        for (const TextEdge* l : {&t.topEdge, &t.bottomEdge}) AddLine(r, *l);
        Add(r, t.gripPoint);
        t.strokes.ForEachUnseen(seen, [&](const Point3& a, const Point3& b) {
            Add(r, a);
            Add(r, b);
        });
        Take(r);
    }
    ShiftVerdict Verdict() const {
        if (!finite_) return ShiftVerdict::kNotFinite;
        return kept_ ? ShiftVerdict::kKept : ShiftVerdict::kRoundedAway;
    }

private:
    void Add(RecordRounding& r, const Point3& p) {
        const Point3 stored = Moved(p, by_);
        finite_ = finite_ && IsFinite(stored);
        r.Add(stored, Moved(p, seenWith_));
    }
    // A line record or a side of a text's box.
    template <class Line>
    void AddLine(RecordRounding& r, const Line& l) {
        Add(r, l.p0);
        Add(r, l.p1);
    }
    void Take(const RecordRounding& r) { kept_ = kept_ && r.Kept(); }

    Point3 by_;
    Point3 seenWith_;
    bool finite_ = true;
    bool kept_ = true;
};

// Read through const arrays, so no chunk is copied.
void CheckArrays(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                 const CadGroupArray& groups, ShiftCheck& check, std::unordered_set<const void*>& seen) {
    const auto line = [&check](const CadLine& l) { check.Line(l); };
    const auto triangle = [&check](const CadTriangle& t) { check.Triangle(t); };
    const auto text = [&check, &seen](const CadText& t) { check.Text(t, seen); };
    lines.ForEachUnseen(seen, line);
    triangles.ForEachUnseen(seen, triangle);
    texts.ForEachUnseen(seen, text);
    groups.AGroup.ForEachUnseen(seen, [&](const CadGroup& g) {
        double groupSize = -1;
        g.snapLines.ForEachUnseen(seen, [&](const CadLine& l) { check.SnapLine(l, g, groupSize); });
        g.lines.ForEachUnseen(seen, line);
        g.triangles.ForEachUnseen(seen, triangle);
        g.texts.ForEachUnseen(seen, text);
    });
}

}  // namespace

ShiftVerdict CheckShift(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                        const CadGroupArray& groups, const std::vector<DocumentCopy>& copies, const Point3& by,
                        const Point3& seenWith, size_t* refusingCopy) {
    if (refusingCopy) *refusingCopy = SIZE_MAX;
    ShiftCheck check(by, seenWith);
    std::unordered_set<const void*> seen;
    CheckArrays(lines, triangles, texts, groups, check, seen);
    bool documentKept = check.Verdict() == ShiftVerdict::kKept;
    for (size_t k = 0; k < copies.size() && check.Verdict() != ShiftVerdict::kNotFinite; ++k) {
        const DocumentCopy& copy = copies[k];
        CheckArrays(*copy.lines, *copy.triangles, *copy.texts, *copy.groups, check, seen);
        if (documentKept && check.Verdict() != ShiftVerdict::kKept) {
            documentKept = false;
            if (refusingCopy) *refusingCopy = k;
        }
    }
    return check.Verdict();
}

void TranslateDocument(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                       CadGroupArray& groups, const Point3& offset) {
    MoveLines(lines, offset);
    MoveTriangles(triangles, offset);
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        CadText& t = texts[i];
        t.MoveTo(Moved(t.baseLine.p0, offset));
    }
    for (size_t g = 0; g < groups.GetCount(); ++g) groups[g].Translate(offset);
}

void TranslateDocumentCopy(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                           CadGroupArray& groups, const Point3& offset) {
    Moves m(offset);
    MoveCopyAlike({&lines, &triangles, &texts, &groups}, m);
}

// Everything is moved into copies of the arrays, which share their chunks, and
// tested as it is moved; only a move that is finite throughout takes their
// place, so a refused one leaves nothing changed, the ring included.
bool TranslateDocumentAndCopies(CadLineArray& lines, CadTriangleArray& triangles, CadTextArray& texts,
                                CadGroupArray& groups, const std::vector<DocumentCopy>& copies,
                                const Point3& offset) {
    if (!IsFinite(offset)) return false;
    Moves m(offset);
    CadLineArray movedLines = lines;
    CadTriangleArray movedTriangles = triangles;
    CadTextArray movedTexts = texts;
    CadGroupArray movedGroups = groups;
    TranslateDocument(movedLines, movedTriangles, movedTexts, movedGroups, offset);
    // The document's texts are laid out again and its groups translate
    // themselves, so the moved document is tested whole once.
    if (!DocumentIsFinite(movedLines, movedTriangles, movedTexts, movedGroups)) return false;
    // The arrays as they were name the chunks the document held.
    if (!copies.empty())
        NoteDocumentMoves(movedLines, movedTriangles, movedTexts, movedGroups, lines, triangles, texts, groups, m);
    std::vector<MovedCopy> moved(copies.size());
    for (size_t k = 0; k < copies.size(); ++k) {
        moved[k].Take(copies[k]);
        MoveCopyAlike(moved[k].Arrays(), m);
        if (!m.finite) return false;
    }
    lines = std::move(movedLines);
    triangles = std::move(movedTriangles);
    texts = std::move(movedTexts);
    groups = std::move(movedGroups);
    for (size_t k = 0; k < copies.size(); ++k) moved[k].PutInto(copies[k]);
    return true;
}
