// The repaint's overlays: the stippled selection outline, the axis icon at the
// origin or in the corner, the grips with the base and snap points, and the
// window-selection rectangle.
#include <GL/gl.h>

#include "model/vertex_sink.h"
#include "view/gl_app_area.h"
#include "view/scene_access.h"

using scene::At;

namespace {

// Appends one segment as two vertices, each after its own colour, so a kLines batch draws it and
// blends the two end colours along the segment.
void EmitSegment(VertexSink& sink, const Point3& c0, const Point3& p0, const Point3& c1, const Point3& p1) {
    sink.Color(c0);
    sink.Vertex(p0);
    sink.Color(c1);
    sink.Vertex(p1);
}

// Indexed by axis number as scene::Coord reads it: axis 0 (x) red, 1 (y) green, 2 (z) blue.
const Point3 kAxisColour[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

}  // namespace

// Outlines the selected entities, stippled, in one kLines batch. An entry whose index is out of
// range, or whose entity is no longer in a selected state, draws nothing. Lines, texts and the
// lines of groups need kShowLines. Triangle edges, including those of groups, need kShowTriangles
// and shade mode 0 or 2, so a group can appear in both loops.
void GLAppArea::SelectionPass(VertexSink& sink) {
    glLineStipple(1, 0x3333);
    glEnable(GL_LINE_STIPPLE);
    sink.Begin(SinkBatch::kLines);
    const int flags = DisplayFlags();
    // With kShowLines off the condition fails at once and no entry is visited.
    for (size_t i = 0; (flags & kShowLines) && i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kSelLine) {
            const CadLine* l = At(m_lines, item.index);
            if (l && IsSelectedState(l->state)) EmitSegment(sink, l->color0, l->p0, l->color1, l->p1);
        } else if (item.kind == kSelText) {
            const CadText* t = At(m_texts, item.index);
            if (!t || !IsSelectedState(t->state)) continue;
            // Every stroke of a text takes the single colour of its base line's first end.
            sink.Color(t->baseLine.color0);
            t->strokes.ForEach([&sink](const Point3& a, const Point3& b) {
                sink.Vertex(a);
                sink.Vertex(b);
            });
        } else if (item.kind == kSelGroup) {
            const CadGroup* g = At(m_groups, item.index);
            if (g && IsSelectedState(g->state)) g->DrawLines(sink);
        }
    }
    const bool edges = (flags & kShowTriangles) && (m_shadeMode == 0 || m_shadeMode == 2);
    for (size_t i = 0; edges && i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kSelTriangle) {
            const CadTriangle* t = At(m_triangles, item.index);
            if (!t || !IsSelectedState(t->state)) continue;
            // Edge k joins vertex k to vertex (k + 1) % 3, so k = 2 closes the triangle from
            // vertex 2 back to vertex 0.
            for (int k = 0; k < 3; ++k) EmitSegment(sink, t->Color(k), t->Vertex(k), t->Color((k + 1) % 3), t->Vertex((k + 1) % 3));
        } else if (item.kind == kSelGroup) {
            const CadGroup* g = At(m_groups, item.index);
            if (g && IsSelectedState(g->state)) g->DrawTriangleEdges(sink);
        }
    }
    // Stippling stays enabled until the batch ends and is switched off only afterwards.
    sink.End();
    glDisable(GL_LINE_STIPPLE);
}

// The working plane's two in-plane axes 4 pixels wide, its normal axis 1 pixel.
void GLAppArea::DrawAxes(VertexSink& sink, double length) {
    // AxesOf treats any plane outside 0..2 as plane 2, whose in-plane axes are x and y and whose
    // normal is z.
    const scene::PlaneAxes ax = scene::AxesOf(WorkPlaneValue());
    const Point3 origin{0, 0, 0};
    glLineWidth(4.0f);
    sink.Begin(SinkBatch::kLines);
    // Each axis has its own colour at both ends, so every axis line is a single solid colour.
    for (int axis : {ax.a, ax.b}) {
        Point3 end;
        scene::Coord(end, axis) = length;
        EmitSegment(sink, kAxisColour[axis], origin, kAxisColour[axis], end);
    }
    sink.End();
    glLineWidth(1.0f);
    // The normal axis goes in a separate batch, drawn after the width is back to 1, and the width
    // stays 1 for whatever is drawn next.
    sink.Begin(SinkBatch::kLines);
    Point3 end;
    scene::Coord(end, ax.n) = length;
    EmitSegment(sink, kAxisColour[ax.n], origin, kAxisColour[ax.n], end);
    sink.End();
}

// Grips of every selection entry, whatever its state or the display flags, go in one point batch.
// Depth testing is off, so grips show through surfaces, and it is switched back on after the
// batch.
void GLAppArea::PointPass(VertexSink& sink) {
    sink.Color({0, 0, 1});
    glDisable(GL_DEPTH_TEST);
    sink.Begin(SinkBatch::kPoints);
    for (size_t i = 0; i < m_selection->GetCount(); ++i) {
        const SelItem& item = (*m_selection)[i];
        if (item.kind == kSelLine) {
            if (const CadLine* l = At(m_lines, item.index))
                for (const Point3& p : {l->p0, l->p1, scene::Midpoint(l->p0, l->p1)}) sink.Vertex(p);
        } else if (item.kind == kSelTriangle) {
            // A triangle's grips are its three vertices and the midpoints of its three edges.
            if (const CadTriangle* t = At(m_triangles, item.index))
                for (const Point3& p : {t->vertex0, t->vertex1, t->vertex2, scene::Midpoint(t->vertex0, t->vertex1),
                                        scene::Midpoint(t->vertex1, t->vertex2), scene::Midpoint(t->vertex0, t->vertex2)})
                    sink.Vertex(p);
        } else if (item.kind == kSelText) {
            // A text's grips are the four corners of its box plus its grip point.
            if (const CadText* t = At(m_texts, item.index))
                for (const Point3& p : {t->topEdge.p0, t->topEdge.p1, t->bottomEdge.p0, t->bottomEdge.p1, t->gripPoint})
                    sink.Vertex(p);
        } else if (item.kind == kSelGroup) {
            if (const CadGroup* g = At(m_groups, item.index)) g->DrawGripPoints(sink);
        }
    }
    // The base point (red) and the snap point (yellow) are drawn after the grips, so they lie over
    // any grip at the same place. The snap point appears only while a snap mode is set.
    if (m_basePoint->flag) {
        sink.Color({1, 0, 0});
        sink.Vertex(m_basePoint->p);
    }
    if (*m_snapMode != 0 && m_snapPoint->flag) {
        sink.Color({1, 1, 0});
        sink.Vertex(m_snapPoint->p);
    }
    sink.End();
    glEnable(GL_DEPTH_TEST);
}

// Drawn in window pixels (y down) through identity matrices.
void GLAppArea::DrawWindowBand(VertexSink&, int w, int h) {
    // Clamping the size to 1 keeps the division by w and h below from dividing by zero.
    if (w <= 0) w = 1;
    if (h <= 0) h = 1;
    // Black on a pure white background, white on any other.
    const bool white = m_backColor.x == 1 && m_backColor.y == 1 && m_backColor.z == 1;
    glColor3d(white ? 0 : 1, white ? 0 : 1, white ? 0 : 1);
    // GL_ALWAYS keeps scene depths from hiding the band. The function ends by setting GL_LEQUAL.
    glDepthFunc(GL_ALWAYS);
    glLineStipple(1, 0x3333);
    glEnable(GL_LINE_STIPPLE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const int x = m_band[0], y = m_band[1], bw = m_band[2], bh = m_band[3];
    // Edges are inclusive, so the far column is x + bw - 1: with x = 10 and bw = 5 the band spans
    // columns 10 to 14. The fifth corner repeats the first to close the strip.
    const int px[5][2] = {{x, y}, {x, y + bh - 1}, {x + bw - 1, y + bh - 1}, {x + bw - 1, y}, {x, y}};
    // One strip, so the stipple runs on around the corners; through pixel centres,
    // so each edge lands on the row or column it names whatever the canvas size.
    glBegin(GL_LINE_STRIP);
    // Maps a pixel centre to normalized coordinates, with y flipped from window-down to GL-up. For
    // example, w = 100 puts column 0 at 2 * 0.5 / 100 - 1 = -0.99.
    for (const auto& p : px) glVertex3d(2.0 * (p[0] + 0.5) / w - 1, 1 - 2.0 * (p[1] + 0.5) / h, 0);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_LINE_STIPPLE);
    glDepthFunc(GL_LEQUAL);
}

// In the lower-left fifth: turns with the view, ignores the pan.
void GLAppArea::DrawCornerIcon(VertexSink& sink, int w, int h) {
    // hh keeps the aspect division from dividing by zero. The viewport itself still uses the raw
    // h.
    const int hh = h > 0 ? h : 1;
    glViewport(0, 0, w / 5, h / 5);
    // The depth buffer is cleared so that scene depths cannot hide the icon.
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double aspect = static_cast<double>(w) / hh;
    // The depth range of -2 to 2 holds axes of length 1 in any orientation.
    glOrtho(-aspect, aspect, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    // Zeroing the translation column drops the pan and keeps the rotation of the current
    // model-view matrix.
    mv[12] = mv[13] = mv[14] = 0;
    glLoadMatrixd(mv);
    DrawAxes(sink, 1.0);
    glLineWidth(1.0f);
    // The full viewport is restored before the matrices are popped. Model-view is left as the
    // current mode.
    glViewport(0, 0, w, h);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
