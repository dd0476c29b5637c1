// Group drawing: the group's triangles, lines, text strokes, normals and grips
// emitted through a vertex sink, optionally under a command's preview transform.
// One triangle walk and one line walk serve every member; each member only
// picks a position transform, a colour rule and a corner order. Nothing here
// allocates: each transformed position is computed into one local and emitted.
#include <cstddef>

#include "model/group.h"
#include "model/screen_pick.h"
#include "model/texture_mapping.h"
#include "model/vertex_sink.h"

namespace {

// ---- position transforms: out = f(p) ----

struct AsStored {
    void operator()(const Point3& p, Point3& out) const { out = p; }
};

struct Offset {
    Point3 offset;
    void operator()(const Point3& p, Point3& out) const { OffsetPoint(p, offset, out); }
};

// Rotation about the working plane's normal axis through the origin, then moved by the centre.
struct Rotated {
    RotationTriple triple;
    Point3 centre;
    int kind;
    void operator()(const Point3& p, Point3& out) const {
        out = p;  // a plane outside 0..2 leaves the point where it is
        RotatePoint(p, triple, centre, kind, out);
    }
};

struct Mirrored {
    MirrorAxis axis;
    Point3 base;
    int plane;
    void operator()(const Point3& p, Point3& out) const { MirrorPoint(p, axis, base, plane, out); }
};

struct Scaled {
    Point3 base;
    double factor;
    int mask;
    void operator()(const Point3& p, Point3& out) const { ScalePoint(p, base, factor, mask, out); }
};

// ---- text rules: the transform of one text's strokes ----

// Strokes follow the same transform as the lines.
template <class Xf>
struct SameAsLines {
    const Xf& xf;
    const Xf& operator()(const CadText&) const { return xf; }
};

// Under a scale that is not uniform on all axes a text keeps its size and
// moves with its insertion point, as the model operation leaves it.
struct TextStrokesScaled {
    Scaled xf;
    bool moveOnly;
    Point3 shift;
    void operator()(const Point3& p, Point3& out) const {
        if (moveOnly)
            OffsetPoint(p, shift, out);
        else
            xf(p, out);
    }
};

struct ScaledText {
    const Scaled& xf;
    TextStrokesScaled operator()(const CadText& text) const {
        if (xf.mask == kScaleAll) return {xf, false, {}};
        const Point3& at = text.baseLine.p0;
        Point3 moved;
        xf(at, moved);
        return {xf, true, {moved.x - at.x, moved.y - at.y, moved.z - at.z}};
    }
};

// ---- corner order ----

constexpr int kForward[3] = {0, 1, 2};
constexpr int kMirroredOrder[3] = {0, 2, 1};  // keeps the facing of a mirrored triangle

// ---- the two walks ----

// Triangle walk: flag 2, texture rebinding, three corners per triangle.
template <class Corner>
void WalkTriangles(const CadGroup& g, VertexSink& sink, const TextureSlots& slots,
                   const int (&order)[3], const Corner& corner) {
    if ((g.displayMask & kShowTriangles) == 0) return;
    for (size_t i = 0; i < g.triangles.GetCount(); ++i) {
        const CadTriangle& t = g.triangles[i];
        RebindForTriangle(sink, slots, t.textureIndex);
        for (int k : order) corner(t, k);
    }
}

// Corner with its stored texture coordinate, normal, colour times tint and
// transformed position.
template <class Xf>
struct ShadedCorner {
    VertexSink& sink;
    const Xf& xf;
    double tint;
    void operator()(const CadTriangle& t, int k) const {
        const Uv& uv = t.UvAt(k);
        sink.TexCoord(static_cast<float>(uv.u), static_cast<float>(uv.v));
        sink.Normal(t.Normal(k));
        const Point3& c = t.Color(k);
        sink.Color(Point3{c.x * tint, c.y * tint, c.z * tint});
        Point3 p;
        xf(t.Vertex(k), p);
        sink.Vertex(p);
    }
};

template <class Xf>
void DrawShaded(const CadGroup& g, VertexSink& sink, const TextureSlots& slots, const Xf& xf,
                const int (&order)[3] = kForward, double tint = 1.0) {
    WalkTriangles(g, sink, slots, order, ShadedCorner<Xf>{sink, xf, tint});
}

// Line walk: flag 1 the lines, flag 4 the text strokes in the text colour.
// withColour false emits positions only (picking). A pick's walk (pick true)
// passes over a text whose box the sink misses without working its strokes
// out, and shares what it learns of the boxes through memo.
template <class Xf, class TextRule>
void WalkLines(const CadGroup& g, VertexSink& sink, const Xf& xf, const TextRule& textRule,
               bool withColour, bool pick = false, TextBoxMemo* memo = nullptr) {
    Point3 p;
    if (g.displayMask & kShowLines) {
        for (size_t i = 0; i < g.lines.GetCount(); ++i) {
            const CadLine& l = g.lines[i];
            if (withColour) sink.Color(l.color0);
            xf(l.p0, p);
            sink.Vertex(p);
            if (withColour) sink.Color(l.color1);
            xf(l.p1, p);
            sink.Vertex(p);
        }
    }
    if ((g.displayMask & kShowTexts) == 0) return;
    auto draw = [&](size_t, const CadText& text) {
        if (withColour) sink.Color(text.baseLine.color0);
        const auto& strokeXf = textRule(text);
        text.strokes.ForEach([&](const Point3& a, const Point3& b) {
            strokeXf(a, p);
            sink.Vertex(p);
            strokeXf(b, p);
            sink.Vertex(p);
        });
    };
    if (pick) {
        WalkTextsForPick(g.texts, sink, memo, draw);
        return;
    }
    for (size_t i = 0; i < g.texts.GetCount(); ++i) draw(i, g.texts[i]);
}

template <class Xf>
void DrawLineFamily(const CadGroup& g, VertexSink& sink, const Xf& xf) {
    WalkLines(g, sink, xf, SameAsLines<Xf>{xf}, true);
}

// Texture coordinate of the projection preview: two coordinates picked by the
// axes selector, each scaled and shifted by the origin.
struct ProjectedCorner {
    VertexSink& sink;
    Uv offset;  // the origin's pair
    double scaleU, scaleV;
    int plane;
    void operator()(const CadTriangle& t, int k) const {
        const Point3& v = t.Vertex(k);
        sink.Color(t.Color(k));
        sink.Normal(t.Normal(k));
        const Uv uv = ProjectedUv(v, offset, scaleU, scaleV, plane);
        sink.TexCoord(static_cast<float>(uv.u), static_cast<float>(uv.v));
        sink.Vertex(v);
    }
};

}  // namespace

void CadGroup::DrawTriangles(VertexSink& sink, const TextureSlots& slots) const {
    DrawShaded(*this, sink, slots, AsStored{});
}

void CadGroup::DrawTrianglesTinted(VertexSink& sink, const TextureSlots& slots, double factor) const {
    DrawShaded(*this, sink, slots, AsStored{}, kForward, factor);
}

void CadGroup::DrawTrianglesOffset(VertexSink& sink, const Point3& offset, const TextureSlots& slots) const {
    DrawShaded(*this, sink, slots, Offset{offset});
}

void CadGroup::DrawTrianglesRotated(VertexSink& sink, const RotationTriple& triple, const Point3& centre,
                                    int plane, const TextureSlots& slots) const {
    DrawShaded(*this, sink, slots, Rotated{triple, centre, plane + 10});
}

void CadGroup::DrawTrianglesMirrored(VertexSink& sink, const MirrorAxis& axis, const Point3& base, int plane,
                                     const TextureSlots& slots) const {
    DrawShaded(*this, sink, slots, Mirrored{axis, base, plane}, kMirroredOrder);
}

void CadGroup::DrawTrianglesScaled(VertexSink& sink, const Point3& base, double factor, int mask,
                                   const TextureSlots& slots) const {
    DrawShaded(*this, sink, slots, Scaled{base, factor, mask});
}

void CadGroup::DrawTrianglesProjectedUv(VertexSink& sink, const Point3& origin, double scaleU, double scaleV,
                                        int axes, const TextureSlots& slots) const {
    // Paired as the stored projection pairs them: the preview shows the
    // coordinates the command will write.
    const ProjectedCorner corner{sink, ProjectedPair(origin, axes), scaleU, scaleV, axes};
    WalkTriangles(*this, sink, slots, kForward, corner);
}

void CadGroup::DrawTrianglesForPick(VertexSink& sink) const {
    if ((displayMask & kShowTriangles) == 0) return;
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        sink.Vertex(t.vertex0);
        sink.Vertex(t.vertex1);
        sink.Vertex(t.vertex2);
    }
}

void CadGroup::DrawLines(VertexSink& sink) const { DrawLineFamily(*this, sink, AsStored{}); }

void CadGroup::DrawLinesOffset(VertexSink& sink, const Point3& offset) const {
    DrawLineFamily(*this, sink, Offset{offset});
}

void CadGroup::DrawLinesRotated(VertexSink& sink, const RotationTriple& triple, const Point3& centre,
                                int plane) const {
    DrawLineFamily(*this, sink, Rotated{triple, centre, plane + 10});
}

void CadGroup::DrawLinesMirrored(VertexSink& sink, const MirrorAxis& axis, const Point3& base, int plane) const {
    DrawLineFamily(*this, sink, Mirrored{axis, base, plane});
}

void CadGroup::DrawLinesScaled(VertexSink& sink, const Point3& base, double factor, int mask) const {
    const Scaled xf{base, factor, mask};
    WalkLines(*this, sink, xf, ScaledText{xf}, true);
}

void CadGroup::DrawLinesForPick(VertexSink& sink, TextBoxMemo* memo) const {
    const AsStored xf;
    WalkLines(*this, sink, xf, SameAsLines<AsStored>{xf}, false, true, memo);
}

void CadGroup::DrawTriangleEdges(VertexSink& sink) const {
    if ((displayMask & kShowTriangles) == 0) return;
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        for (int k : kForward) {
            const int next = (k + 1) % 3;
            sink.Color(t.Color(k));
            sink.Vertex(t.Vertex(k));
            sink.Color(t.Color(next));
            sink.Vertex(t.Vertex(next));
        }
    }
}

void CadGroup::DrawNormals(VertexSink& sink, double length) const {
    if ((displayMask & kShowTriangles) == 0) return;
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        for (int k : kForward) {
            const Point3& v = t.Vertex(k);
            const Point3& n = t.Normal(k);
            sink.Vertex(v);
            sink.Vertex(Point3{v.x + length * n.x, v.y + length * n.y, v.z + length * n.z});
        }
    }
}

void CadGroup::DrawGripPoints(VertexSink& sink) const {
    if (displayMask == 0) return;
    for (size_t i = 0; i < snapLines.GetCount(); ++i) {
        sink.Vertex(snapLines[i].p0);
        sink.Vertex(snapLines[i].p1);
    }
}
