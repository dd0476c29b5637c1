// The repaint of a canvas: one-time GL set-up, the triangle pass (with the
// hidden-line depth pass), the line pass with previews, rubber bands and
// normals. Overlays (selection, icons, points, band) are in render_overlays.cpp.
#include <GL/gl.h>
#include <wx/dcclient.h>

#include <cmath>
#include <initializer_list>

#include "model/texture_mapping.h"
#include "model/vertex_sink.h"
#include "view/gl_app_area.h"
#include "view/gl_sink.h"
#include "view/scene_access.h"

using scene::At;
using scene::MutableAt;
using scene::ReadOnly;

// Runs once per context, on the first paint that can make the context current: it loads the
// texture list, then fixes the GL state every later pass relies on. Setting m_glReady keeps
// OnPaint from calling it again.
void GLAppArea::InitGL() {
    LoadTextureList();
    m_texturesPending = false;
    m_glReady = 1;
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    // LEQUAL lets a fragment at exactly the stored depth pass, so the hidden-line mode's second
    // triangle pass can draw over the depths its first pass wrote.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glPointSize(6.0f);
    glDisable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x3333);
    glLineWidth(1.0f);
    // The negative factor pulls offset lines toward the viewer. RenderScene enables it for lines
    // only in hidden-line mode, so edges win the depth test against their own filled faces.
    glPolygonOffset(-1.0f, 0.0f);
    glPolygonMode(GL_FRONT, GL_FILL);
    // Back faces start as outlines; ApplyShadeMode keeps them that way in every shade mode.
    glPolygonMode(GL_BACK, GL_LINE);
    glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);

    const GLfloat black[] = {0, 0, 0, 0};
    const GLfloat modelAmbient[] = {0.2f, 0.2f, 0.2f, 0};
    const GLfloat back[] = {1, 1, 1, 0};
    const GLfloat front[] = {0.5f, 0.5f, 0.5f, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, back);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, front);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Fragments with alpha below one half are discarded rather than blended.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.5f);

    const wxSize size = GetClientSize();
    // A zero-height client area is treated as one pixel high, as the pick code also does with the
    // viewport.
    const int h = size.y > 0 ? size.y : 1;
    glViewport(0, 0, size.x, h);
    LoadProjection(size.x, h);
    // The projection was just loaded for the current size, so the pending request is cleared.
    m_projectionPending = false;
}

void GLAppArea::OnPaint(wxPaintEvent&) {
    // The paint DC is made even when nothing gets drawn, as wx requires in a paint handler.
    wxPaintDC dc(this);
    // Without a current context the paint draws nothing and does not swap.
    if (!MakeCurrent()) return;
    if (!m_glReady) InitGL();
    ApplyPendingProjection();
    ApplyPendingTextures();
    RenderScene();
    SwapBuffers();
}

void GLAppArea::RenderScene() {
    GlSink sink;
    RenderScene(sink);
}

// The viewport is read before the passes because the window band and the corner icon are sized
// from it.
void GLAppArea::RenderScene(VertexSink& sink) {
    ApplyShadeMode();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // An unwired canvas is only cleared.
    if (!Wired()) return;
    glEnable(GL_LIGHTING);
    const Preview pv = ComputePreview();
    // Hidden-line mode (2) runs the triangle pass twice. The first pass fills faces with colour
    // writes off, leaving only depths. Polygons are then switched to offset outlines, so the
    // second pass draws just the edges not hidden behind a face.
    if (m_shadeMode == 2) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        TrianglePass(sink, pv, true);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    TrianglePass(sink, pv, false);
    LinePass(sink, pv);
    SelectionPass(sink);
    if (*m_ucsIconMode == kUcsOrigin) DrawAxes(sink, 0.5 * m_viewScale);
    PointPass(sink);
    if (m_bandActive) DrawWindowBand(sink, vp[2], vp[3]);
    if (*m_ucsIconMode == kUcsOn) DrawCornerIcon(sink, vp[2], vp[3]);
}

void GLAppArea::ApplyShadeMode() {
    // Polygon state changes only when the mode does. This also undoes the line offset and the
    // both-sides line mode that hidden-line mode leaves set. Mode 0 outlines fronts (wireframe),
    // any other mode fills them.
    if (m_shadeMode == m_appliedShadeMode) return;
    glPolygonMode(GL_FRONT, m_shadeMode == 0 ? GL_LINE : GL_FILL);
    glPolygonMode(GL_BACK, GL_LINE);
    glDisable(GL_POLYGON_OFFSET_LINE);
    m_appliedShadeMode = m_shadeMode;
}

// The transform the running command previews, from the cursor and base point.
// Zero directions (mirror, rotate) and a zero reference length (scale) draw
// nothing or an unscaled preview instead of dividing by zero.
GLAppArea::Preview GLAppArea::ComputePreview() const {
    Preview pv;
    pv.mode = *m_previewMode;
    pv.base = m_basePoint->p;
    pv.plane = WorkPlaneValue();
    pv.mask = *m_previewAxes;
    const Point3& cursor = m_cursorPoint->p;
    const bool ortho = *m_orthoMode != 0;
    pv.offset = cursor;
    // With ortho on, the move offset is forced onto an axis through the base point.
    if (ortho) scene::OrthoPoint(pv.offset, pv.base, pv.plane);

    // The scale factor always measures in x and y, whatever the work plane: base (0,0), cursor
    // (3,4) and a reference of 2 give 5 / 2 = 2.5.
    double dx = cursor.x - pv.base.x, dy = cursor.y - pv.base.y;
    if (ortho) scene::OrthoDirection(dx, dy);
    const double reference = m_previewScale[0];
    pv.factor = reference != 0 ? std::sqrt(dx * dx + dy * dy) / reference : 1.0;

    const scene::PlaneAxes ax = scene::AxesOf(pv.plane);
    // Mirror and rotate measure in the work plane's own two axes.
    double da = scene::Coord(cursor, ax.a) - scene::Coord(pv.base, ax.a);
    double db = scene::Coord(cursor, ax.b) - scene::Coord(pv.base, ax.b);
    if (ortho) scene::OrthoDirection(da, db);
    const double length2 = da * da + db * db;
    // A cursor on the base point gives length2 = 0; mirrorOk and rotateOk then stop those previews
    // from being drawn.
    pv.mirrorOk = length2 != 0;
    pv.axis = MirrorAxis{da, db, 0, length2};
    const double m = std::sqrt(length2);
    pv.rotateOk = m != 0;
    // For a = 3, b = 4 the triple is (3, 4, 5), the direction and its length.
    pv.triple = RotationTriple{da, db, m};
    return pv;
}

namespace {

// One corner of a loose triangle: texture coordinate, normal, colour, position.
inline void Corner(VertexSink& sink, const CadTriangle& t, int k, double tint, const Point3& p) {
    const Uv& uv = t.UvAt(k);
    sink.TexCoord(static_cast<float>(uv.u), static_cast<float>(uv.v));
    sink.Normal(t.Normal(k));
    const Point3& c = t.Color(k);
    // A tint of 1.0 keeps the stored colour; 0.8 darkens each channel of a selected triangle to
    // 80%.
    sink.Color(tint == 1.0 ? c : Point3{c.x * tint, c.y * tint, c.z * tint});
    sink.Vertex(p);
}

template <class Xf>
void EmitTriangle(VertexSink& sink, const TextureSlots& slots, const CadTriangle& t, double tint, const Xf& xf) {
    // The texture is rebound per triangle, so a texture change breaks the batch, as TrianglePass
    // notes.
    RebindForTriangle(sink, slots, t.textureIndex);
    Point3 p;
    for (int k = 0; k < 3; ++k) {
        xf(t.Vertex(k), p);
        Corner(sink, t, k, tint, p);
    }
}

struct Stored {
    // Identity transform, for entities drawn where they are stored.
    void operator()(const Point3& v, Point3& out) const { out = v; }
};

// The previews' position transforms over loose entities.
struct PreviewXf {
    // Base, offset, axis and triple are held by reference, so the object must not outlive the
    // Preview it was built from.
    const int mode;
    const Point3& base;
    const Point3& offset;
    double factor;
    int mask;
    const MirrorAxis& axis;
    const RotationTriple& triple;
    int plane;
    void operator()(const Point3& v, Point3& out) const {
        switch (mode) {
            case kPreviewMove: OffsetPoint(v, offset, out); break;
            case kPreviewScale: ScalePoint(v, base, factor, mask, out); break;
            case kPreviewMirror: MirrorPoint(v, axis, base, plane, out); break;
            // Rotate starts from a copy of the point before RotatePoint writes into it.
            case kPreviewRotate: out = v; RotatePoint(v, triple, base, plane + 10, out); break;
            default: out = v; break;
        }
    }
};

}  // namespace

// A triangle pass: one batch, broken only by texture changes. tintSelected is
// true in smooth mode and in the hidden-line depth pass.
void GLAppArea::TrianglePass(VertexSink& sink, const Preview& pv, bool depthOnly) {
    // Selected triangles are drawn, tinted, only in smooth mode and in the hidden-line depth pass,
    // where they still hide the lines behind them. In other modes this pass skips them.
    const bool tintSelected = m_shadeMode == 1 || (m_shadeMode == 2 && depthOnly);
    const TextureSlots slots = Slots();
    sink.Begin(SinkBatch::kTriangles);
    DrawLooseTriangles(sink, slots, tintSelected);
    DrawGroupTriangles(sink, slots, tintSelected, pv.mode);
    if (*m_texPreview == 1) DrawTexturePreview(sink, slots);
    DrawTrianglePreview(sink, slots, pv);
    sink.End();
}

void GLAppArea::DrawLooseTriangles(VertexSink& sink, const TextureSlots& slots, bool tintSelected) {
    if (!(DisplayFlags() & kShowTriangles)) return;
    for (size_t i = 0; i < m_triangles->GetCount(); ++i) {
        const CadTriangle& t = ReadOnly(m_triangles)[i];
        // A triangle that is neither shown nor selected, such as one the stretch preview set to
        // state 0, is skipped.
        if (IsShownState(t.state)) EmitTriangle(sink, slots, t, 1.0, Stored{});
        else if (IsSelectedState(t.state) && tintSelected) EmitTriangle(sink, slots, t, 0.8, Stored{});
    }
}

// A stretch preview draws the selected groups itself in DrawStretchTriangles, so they are not
// tinted here as well.
void GLAppArea::DrawGroupTriangles(VertexSink& sink, const TextureSlots& slots, bool tintSelected, int previewMode) {
    for (size_t i = 0; i < m_groups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_groups)[i];
        if (IsShownState(g.state)) g.DrawTriangles(sink, slots);
        else if (IsSelectedState(g.state) && tintSelected && previewMode != kPreviewStretch)
            g.DrawTrianglesTinted(sink, slots, 0.8);
    }
}

// Texture coordinates projected from the cursor point on the chosen plane.
void GLAppArea::DrawTexturePreview(VertexSink& sink, const TextureSlots& slots) {
    const Point3& origin = m_cursorPoint->p;
    const int axes = *m_previewAxes;
    // Paired as the stored projection pairs them.
    const Uv offset = ProjectedPair(origin, axes);
    // Each selected triangle takes new texture coordinates from its vertices, scaled by the two
    // preview scales; selection entries naming a missing triangle are skipped.
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kSelTriangle && (DisplayFlags() & kShowTriangles)) {
            const CadTriangle* t = At(m_triangles, item.index);
            if (!t) continue;
            RebindForTriangle(sink, slots, t->textureIndex);
            for (int k = 0; k < 3; ++k) {
                const Point3& v = t->Vertex(k);
                sink.Color(t->Color(k));
                sink.Normal(t->Normal(k));
                const Uv uv = ProjectedUv(v, offset, m_previewScale[0], m_previewScale[1], axes);
                sink.TexCoord(static_cast<float>(uv.u), static_cast<float>(uv.v));
                sink.Vertex(v);
            }
        } else if (item.kind == kSelGroup) {
            if (const CadGroup* g = At(m_groups, item.index))
                g->DrawTrianglesProjectedUv(sink, origin, m_previewScale[0], m_previewScale[1], axes, slots);
        }
    }
}

void GLAppArea::DrawTrianglePreview(VertexSink& sink, const TextureSlots& slots, const Preview& pv) {
    if (pv.mode == kPreviewStretch) {
        DrawStretchTriangles(sink, slots, pv);
        return;
    }
    if (pv.mode == kPreviewMirror && !pv.mirrorOk) return;
    if (pv.mode == kPreviewRotate && !pv.rotateOk) return;
    // Only modes from kPreviewMirror to kPreviewRotate, in the enumeration's order, go on; any
    // other mode draws no preview.
    if (pv.mode < kPreviewMirror || pv.mode > kPreviewRotate) return;
    const PreviewXf xf{pv.mode, pv.base, pv.offset, pv.factor, pv.mask, pv.axis, pv.triple, pv.plane};
    if (DisplayFlags() & kShowTriangles)
        for (size_t i = 0; i < m_previewTriangles->GetCount(); ++i)
            EmitTriangle(sink, slots, ReadOnly(m_previewTriangles)[i], 1.0, xf);
    for (size_t i = 0; i < m_previewGroups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_previewGroups)[i];
        switch (pv.mode) {
            case kPreviewMove: g.DrawTrianglesOffset(sink, pv.offset, slots); break;
            case kPreviewScale: g.DrawTrianglesScaled(sink, pv.base, pv.factor, pv.mask, slots); break;
            case kPreviewMirror: g.DrawTrianglesMirrored(sink, pv.axis, pv.base, pv.plane, slots); break;
            case kPreviewRotate: g.DrawTrianglesRotated(sink, pv.triple, pv.base, pv.plane, slots); break;
            default: break;
        }
    }
}

// Corners on the base point follow the cursor; the stretched entity is then
// drawn only here (state 0). Groups pair with the preview groups by their rank
// among the selection entries that name a group, as the stretch made them; a
// selected group without a preview group at its rank is left as it is.
void GLAppArea::DrawStretchTriangles(VertexSink& sink, const TextureSlots& slots, const Preview& pv) {
    if (!(DisplayFlags() & kShowTriangles)) return;
    int k = 0;
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kSelTriangle) {
            CadTriangle* t = MutableAt(m_triangles, item.index);
            if (!t) continue;
            const Point3& base = pv.base;
            const Point3& offset = pv.offset;
            EmitTriangle(sink, slots, *t, 1.0, [&](const Point3& v, Point3& out) {
                // Only corners equal to the base point move to the offset; the rest stay put.
                out = PointEquals(v, base) ? offset : v;
            });
            // State 0 makes the loose-triangle draw skip the stored triangle from the next
            // triangle pass on, so only the stretched copy shows.
            t->state = 0;
        } else if (item.kind == kSelGroup) {
            CadGroup* g = MutableAt(m_groups, item.index);
            if (!g) continue;
            const CadGroup* preview = At(m_previewGroups, k++);
            if (!preview) continue;
            // A group moves whole, to the offset, only when the base point is one of its snap
            // points. Otherwise it is marked selected and drawn tinted in its place.
            if (preview->IsSnapPoint(pv.base)) {
                preview->DrawTrianglesOffset(sink, pv.offset, slots);
                g->state = 0;
            } else {
                g->state = kStateSelected;
                g->DrawTrianglesTinted(sink, slots, 0.8);
            }
        }
    }
}

namespace {

template <class Xf>
void EmitLine(VertexSink& sink, const CadLine& l, const Xf& xf) {
    Point3 p;
    // Each endpoint takes its own colour, so a line can shade from one end to the other.
    sink.Color(l.color0);
    xf(l.p0, p);
    sink.Vertex(p);
    sink.Color(l.color1);
    xf(l.p1, p);
    sink.Vertex(p);
}

template <class Xf>
void EmitText(VertexSink& sink, const CadText& t, const Xf& xf) {
    // Every stroke of a text takes its base line's first colour.
    sink.Color(t.baseLine.color0);
    Point3 p;
    t.strokes.ForEach([&](const Point3& a, const Point3& b) {
        xf(a, p);
        sink.Vertex(p);
        xf(b, p);
        sink.Vertex(p);
    });
}

}  // namespace

void GLAppArea::LinePass(VertexSink& sink, const Preview& pv) {
    // Lines are drawn untextured and unlit, in their own colours; m_boundTexture is kept in step
    // with the unbinding.
    glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    glDisable(GL_LIGHTING);
    sink.Begin(SinkBatch::kLines);
    const bool lines = DisplayFlags() & kShowLines;
    const CadLineArray& docLines = ReadOnly(m_lines);
    const CadGroupArray& groups = ReadOnly(m_groups);
    const CadTextArray& texts = ReadOnly(m_texts);
    if (lines)
        for (size_t i = 0; i < docLines.GetCount(); ++i)
            if (IsShownState(docLines[i].state)) EmitLine(sink, docLines[i], Stored{});
    // Groups draw their lines whatever the kShowLines flag, as in the triangle pass.
    for (size_t i = 0; i < groups.GetCount(); ++i)
        if (IsShownState(groups[i].state)) groups[i].DrawLines(sink);
    if (lines)
        for (size_t i = 0; i < texts.GetCount(); ++i)
            if (IsShownState(texts[i].state)) EmitText(sink, texts[i], Stored{});
    DrawLinePreview(sink, pv);
    DrawRubberBands(sink);
    // White is set for the normals; it is the colour the normal segments are drawn in.
    sink.Color({1, 1, 1});
    if (m_showNormals) DrawNormals(sink);
    sink.End();
}

void GLAppArea::DrawLinePreview(VertexSink& sink, const Preview& pv) {
    if (pv.mode == kPreviewStretch) {
        DrawStretchLines(sink, pv);
        return;
    }
    if (pv.mode == kPreviewMirror && !pv.mirrorOk) return;
    if (pv.mode == kPreviewRotate && !pv.rotateOk) return;
    if (pv.mode < kPreviewMirror || pv.mode > kPreviewRotate) return;
    const PreviewXf xf{pv.mode, pv.base, pv.offset, pv.factor, pv.mask, pv.axis, pv.triple, pv.plane};
    // Preview texts scale on all three axes whatever the mask.
    const PreviewXf textXf{pv.mode, pv.base, pv.offset, pv.factor, kScaleAll, pv.axis, pv.triple, pv.plane};
    if (DisplayFlags() & kShowLines) {
        for (size_t i = 0; i < m_previewLines->GetCount(); ++i) EmitLine(sink, ReadOnly(m_previewLines)[i], xf);
        for (size_t i = 0; i < m_previewTexts->GetCount(); ++i) EmitText(sink, ReadOnly(m_previewTexts)[i], textXf);
    }
    for (size_t i = 0; i < m_previewGroups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_previewGroups)[i];
        switch (pv.mode) {
            case kPreviewMove: g.DrawLinesOffset(sink, pv.offset); break;
            case kPreviewScale: g.DrawLinesScaled(sink, pv.base, pv.factor, pv.mask); break;
            case kPreviewMirror: g.DrawLinesMirrored(sink, pv.axis, pv.base, pv.plane); break;
            case kPreviewRotate: g.DrawLinesRotated(sink, pv.triple, pv.base, pv.plane); break;
            default: break;
        }
    }
}

void GLAppArea::DrawStretchLines(VertexSink& sink, const Preview& pv) {
    // Works like DrawStretchTriangles, with the same rank pairing of groups. A group that does not
    // move is only marked selected here; its lines are not drawn by this method.
    if (!(DisplayFlags() & kShowLines)) return;
    int k = 0;
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kSelLine) {
            CadLine* l = MutableAt(m_lines, item.index);
            if (!l) continue;
            const Point3& base = pv.base;
            const Point3& offset = pv.offset;
            EmitLine(sink, *l, [&](const Point3& v, Point3& out) { out = PointEquals(v, base) ? offset : v; });
            l->state = 0;
        } else if (item.kind == kSelGroup) {
            CadGroup* g = MutableAt(m_groups, item.index);
            if (!g) continue;
            const CadGroup* preview = At(m_previewGroups, k++);
            if (!preview) continue;
            if (preview->IsSnapPoint(pv.base)) {
                preview->DrawLinesOffset(sink, pv.offset);
                g->state = 0;
            } else {
                g->state = kStateSelected;
            }
        }
    }
}

void GLAppArea::DrawRubberBands(VertexSink& sink) {
    const RubberBand& band = *m_rubberBand;
    Point3 cursor = m_cursorPoint->p;
    // Kind 2 is a rectangle in the work plane. With axes x and y, anchor (0,0) and cursor (3,2),
    // corner a = (3,0) and b = (0,2), and the eight vertices make the edges anchor-a, a-cursor,
    // anchor-b and b-cursor.
    if (band.kind == 2) {
        const scene::PlaneAxes ax = scene::AxesOf(WorkPlaneValue());
        Point3 a = band.anchor, b = band.anchor;
        scene::Coord(a, ax.a) = scene::Coord(cursor, ax.a);
        scene::Coord(b, ax.b) = scene::Coord(cursor, ax.b);
        sink.Color(*m_currentColor);
        for (const Point3* p : std::initializer_list<const Point3*>{&band.anchor, &a, &a, &cursor, &band.anchor, &b, &b, &cursor}) sink.Vertex(*p);
    } else if (band.kind != 0) {
        if (*m_orthoMode) scene::OrthoPoint(cursor, band.anchor, WorkPlaneValue());
        sink.Color(*m_bandColor1);
        sink.Vertex(band.anchor);
        sink.Color(*m_currentColor);
        sink.Vertex(cursor);
    }
    // The second segment is drawn alongside any band kind, even kind 0.
    if (band.secondOn) {
        sink.Color(*m_bandColor1);
        sink.Vertex(band.anchor);
        sink.Color(*m_bandColor2);
        sink.Vertex(band.secondAnchor);
    }
}

// Every loose triangle, whatever its state and the display flags.
void GLAppArea::DrawNormals(VertexSink& sink) {
    const double size = m_normalSize;
    for (size_t i = 0; i < m_triangles->GetCount(); ++i) {
        const CadTriangle& t = ReadOnly(m_triangles)[i];
        for (int k = 0; k < 3; ++k) {
            const Point3& v = t.Vertex(k);
            const Point3& n = t.Normal(k);
            sink.Vertex(v);
            // The segment runs from the vertex along its normal, scaled by size; its length is
            // size times the normal's own length.
            sink.Vertex({v.x + size * n.x, v.y + size * n.y, v.z + size * n.z});
        }
    }
    for (size_t i = 0; i < m_groups->GetCount(); ++i) ReadOnly(m_groups)[i].DrawNormals(sink, size);
}
