// Whole-group moves, rotations, mirrors, scales and the flip and switch of the
// corner order. Snap lines, lines, triangles, texts are visited in that order.
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/finite.h"
#include "model/group.h"
#include "model/group_corner.h"
#include "model/parallel.h"

namespace {

// Applies op(point) in place to both ends of every line.
template <class Op>
void EachLineEnd(CadLineArray& lines, Op op) {
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        op(lines[i].p0);
        op(lines[i].p1);
    }
}

template <class Op>
void EachCorner(CadTriangleArray& triangles, Op op) {
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) op(triangles[i].Vertex(k));
}

// Point operations of the geometry layer write into a separate point; these
// adapters turn them into in-place edits.
auto Offsetting(const Point3& offset) {
    return [offset](Point3& p) {
        Point3 out;
        OffsetPoint(p, offset, out);
        p = out;
    };
}

auto Rotating(const RotationTriple& r, const Point3& centre, int kind) {
    return [r, centre, kind](Point3& p) {
        Point3 out = p;
        RotatePoint(p, r, centre, kind, out);
        p = out;
    };
}

auto Mirroring(const MirrorAxis& axis, const Point3& offset, int plane) {
    return [axis, offset, plane](Point3& p) {
        Point3 out;
        MirrorPoint(p, axis, offset, plane, out);
        p = out;
    };
}

auto Scaling(const Point3& base, double factor, int mask) {
    return [base, factor, mask](Point3& p) {
        Point3 out;
        ScalePoint(p, base, factor, mask, out);
        p = out;
    };
}

bool IsRotationKind(int kind) { return (kind >= 0 && kind <= 2) || (kind >= 10 && kind <= 12); }

// Brings an angle into [0, 360). fmod instead of repeated subtraction, so a huge
// angle cannot stall the loop; a non-finite angle becomes 0.
double NormalisedDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0;  // a tiny negative angle rounds up to 360
    return r;
}

Point3 Negated(const Point3& p) { return {-p.x, -p.y, -p.z}; }

// From how many texts a move shares them out over the cores: below it,
// starting threads would cost more than they give.
constexpr size_t kShareOutTexts = 4096;

// Moves every text t (at index i) of texts to the insertion point at(t, i),
// as MoveTo does, having let penEnd(t, i) move its pen end first, and with
// checked checks each text as it is written. Texts keeping their placement
// are moved chunk by chunk on several threads when there are many; one that
// must be laid out again (its font is not the one in use, so a layout may
// load it and say so) stops its chunk's thread there, and the rest of that
// chunk is moved on this thread afterwards, in order.
template <class At, class PenEnd>
void MoveTexts(CadTextArray& texts, At at, PenEnd penEnd, TextsChecked* checked) {
    const size_t count = texts.GetCount();
    if (count == 0) return;
    const unsigned helpers = count >= kShareOutTexts ? HelperThreads() : 0;
    texts.OwnChunks(helpers);
    struct ChunkMoved {
        size_t stop = SIZE_MAX;  // the first text left to the calling thread
        TextsChecked checked;
    };
    std::vector<ChunkMoved> parts(texts.ChunkCount());
    ShareOut(parts.size(), helpers, [&](size_t k) {
        // The chunks' outcomes lie side by side: each is written once, when done.
        ChunkMoved part;
        texts.ForEachInChunk(k, [&](CadText& t, size_t i) {
            if (!t.MoveLaidOut(at(t, i))) {
                part.stop = i;
                return false;
            }
            if (checked) CheckText(t, part.checked);
            return true;
        });
        parts[k] = part;
    });
    for (size_t k = 0; k < parts.size(); ++k) {
        ChunkMoved& part = parts[k];
        if (part.stop != SIZE_MAX)
            texts.ForEachInChunk(k, [&](CadText& t, size_t i) {
                if (i < part.stop) return true;
                const Point3 to = at(t, i);
                penEnd(t, i);
                t.MoveTo(to);
                if (checked) CheckText(t, part.checked);
                return true;
            });
        if (checked) checked->Add(part.checked);
    }
}

}  // namespace

void CadGroup::Translate(const Point3& offset, TextsChecked* checked) {
    auto move = Offsetting(offset);
    EachLineEnd(snapLines, move);
    EachLineEnd(lines, move);
    EachCorner(triangles, move);
    MoveTexts(
        texts,
        [&move](const CadText& t, size_t) {
            Point3 at = t.baseLine.p0;
            move(at);
            return at;
        },
        // Kept so when the font cannot be loaded.
        [&move](CadText& t, size_t) { move(t.baseLine.p1); }, checked);
}

bool CadGroup::TranslatedFrom(const CadGroup& source, const Point3& offset, TextsChecked* checked) {
    if (snapLines.GetCount() != source.snapLines.GetCount() || lines.GetCount() != source.lines.GetCount() ||
        triangles.GetCount() != source.triangles.GetCount() || texts.GetCount() != source.texts.GetCount())
        return false;
    auto move = Offsetting(offset);
    const auto moved = [&move](Point3 p) {
        move(p);
        return p;
    };
    for (CadLineArray* own : {&snapLines, &lines}) {
        const CadLineArray& from = own == &lines ? source.lines : source.snapLines;
        for (size_t i = 0; i < own->GetCount(); ++i) {
            (*own)[i].p0 = moved(from[i].p0);
            (*own)[i].p1 = moved(from[i].p1);
        }
    }
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        for (int k = 0; k < 3; ++k) triangles[i].Vertex(k) = moved(source.triangles[i].Vertex(k));
    const CadTextArray& from = source.texts;
    MoveTexts(
        texts, [&](const CadText&, size_t i) { return moved(from[i].baseLine.p0); },
        [&](CadText& t, size_t i) { t.baseLine.p1 = moved(from[i].baseLine.p1); }, checked);
    state = source.state;
    id = source.id;
    displayMask = source.displayMask;
    snapLinesFixed = source.snapLinesFixed;
    basePoint = source.basePoint;
    return true;
}

// Moves a preview copy by minus the offset; texts move their drawn strokes
// instead of being laid out again (and keep their placement, read moved).
void CadGroup::TranslateBack(const Point3& offset) {
    EachLineEnd(snapLines, Offsetting(Negated(offset)));
    TranslateBackNoSnap(offset);
}

void CadGroup::TranslateBackNoSnap(const Point3& offset) {
    const Point3 back = Negated(offset);
    auto move = Offsetting(back);
    EachLineEnd(lines, move);
    EachCorner(triangles, move);
    // A grip command's working copy of many texts is made here: their chunks
    // are copied and moved on several threads.
    const unsigned helpers = texts.GetCount() >= kShareOutTexts ? HelperThreads() : 0;
    texts.OwnChunks(helpers);
    ShareOut(texts.ChunkCount(), helpers, [&](size_t k) {
        texts.ForEachInChunk(k, [&](CadText& t, size_t) {
            move(t.baseLine.p0);
            t.strokes.Shift(back);
            return true;
        });
    });
}

// A kind that names no rotation leaves the whole group as it was, texts
// included, rather than turning only the text angles.
void CadGroup::Rotate(const RotationTriple& r, double degrees, const Point3& centre, int kind) {
    if (!IsRotationKind(kind)) return;
    auto turn = Rotating(r, centre, kind);
    EachLineEnd(snapLines, turn);
    EachLineEnd(lines, turn);
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        CadTriangle& t = triangles[i];
        for (int k = 0; k < 3; ++k) {
            turn(t.Vertex(k));
            Point3 n = t.Normal(k);
            RotateNormal(t.Normal(k), r, kind % 10, n);
            t.Normal(k) = n;
        }
    }
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        turn(texts[i].baseLine.p0);
        texts[i].angle += degrees;
        texts[i].Regenerate();
    }
}

void CadGroup::Mirror(const MirrorAxis& axis, double axisDegrees, const Point3& offset, int plane) {
    auto reflect = Mirroring(axis, offset, plane);
    EachLineEnd(snapLines, reflect);
    EachLineEnd(lines, reflect);
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        CadTriangle& t = triangles[i];
        SwapCorners(t, 1, 2);  // keeps the reflected triangle facing outwards
        for (int k = 0; k < 3; ++k) reflect(t.Vertex(k));
    }
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        CadText& x = texts[i];
        Point3 insertion = x.baseLine.p0;
        reflect(insertion);
        const double angle = NormalisedDegrees(2 * axisDegrees + 180 - x.angle);
        x.SetAttributes(insertion, x.justification, x.mirrored == 0 ? 1 : 0, x.plane, angle, x.height,
                        x.baseLine.color0);
        x.Regenerate();
    }
}

void CadGroup::Scale(const Point3& base, double factor, int mask) {
    auto scale = Scaling(base, factor, mask);
    EachLineEnd(snapLines, scale);
    EachLineEnd(lines, scale);
    EachCorner(triangles, scale);
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        scale(texts[i].baseLine.p0);
        if (mask == kScaleAll) texts[i].height *= factor;
        texts[i].Regenerate();
    }
}

void CadGroup::Flip() {
    for (size_t i = 0; i < lines.GetCount(); ++i) lines[i].SwapEnds();
    for (size_t i = 0; i < triangles.GetCount(); ++i) FlipTriangle(triangles[i]);
}

void CadGroup::Switch() {
    for (size_t i = 0; i < lines.GetCount(); ++i) lines[i].SwapEnds();
    for (size_t i = 0; i < triangles.GetCount(); ++i) SwitchTriangle(triangles[i]);
}
