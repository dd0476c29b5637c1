// Picking in a canvas: by GL feedback with id colours (depth-buffer fallback),
// the grip hit test, object snap on a picked entity and window selection.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/screen.h"
#include "view/gl_app_area.h"
#include "view/gl_sink.h"
#include "view/scene_access.h"
#include "view/view_text.h"

using scene::At;
using scene::ReadOnly;

namespace {

constexpr GLsizei kFeedbackSize = 8192;
constexpr int kDepthBoxLimit = 1024;
constexpr int kFeedbackVertex = 7;  // x, y, z, r, g, b, a of GL_3D_COLOR

bool Drawable(int32_t state) { return (state & 0xF) != 0; }

Point3 IdColour(uint32_t id) {
    return {static_cast<float>(id >> 16) / 255.0f, static_cast<float>((id >> 8) & 255) / 255.0f,
            static_cast<float>(id & 255) / 255.0f};
}

uint32_t DecodeId(const GLfloat* rgb) {
    auto channel = [](GLfloat c) { return static_cast<uint32_t>(std::lround(255.0f * c)) & 255u; };
    return (channel(rgb[0]) * 256u + channel(rgb[1])) * 256u + channel(rgb[2]);
}

// Id spaces of one pick, counted when it starts.
struct IdSpaces {
    uint32_t lines = 0, textsEnd = 0, triangles = 0;
};

}  // namespace

bool GLAppArea::DocumentEmpty() const {
    return !Wired() || (m_lines->GetCount() == 0 && m_triangles->GetCount() == 0 && m_texts->GetCount() == 0 &&
                        m_groups->GetCount() == 0);
}

void GLAppArea::LoadPickProjection(const ViewMatrices& vm, int x, int y, int boxWidth, int boxHeight, bool) {
    const int vh = vm.viewport[3] > 0 ? vm.viewport[3] : 1;
    const double s = m_viewScale;
    const double aspect = static_cast<double>(vm.viewport[2]) / vh;
    GLint vp[4] = {vm.viewport[0], vm.viewport[1], vm.viewport[2], vm.viewport[3]};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(x, vh - y, boxWidth, boxHeight, vp);
    glOrtho(-s * aspect, s * aspect, -s, s, m_zNear, m_zFar);
    glMatrixMode(GL_MODELVIEW);
}

// Lines batch (lines = true) or triangles batch of the whole document, each
// entity in its id colour; an entity in state 0 keeps its id but is not sent.
void GLAppArea::SendPickGeometry(VertexSink& sink, bool lines) {
    const int flags = DisplayFlags();
    uint32_t id = 0;
    sink.Begin(lines ? SinkBatch::kLines : SinkBatch::kTriangles);
    if (lines && (flags & kShowLines)) {
        for (size_t i = 0; i < m_lines->GetCount(); ++i) {
            const CadLine& l = ReadOnly(m_lines)[i];
            sink.Color(IdColour(id++));
            if (!Drawable(l.state)) continue;
            sink.Vertex(l.p0);
            sink.Vertex(l.p1);
        }
        for (size_t i = 0; i < m_texts->GetCount(); ++i) {
            const CadText& t = ReadOnly(m_texts)[i];
            sink.Color(IdColour(id++));
            if (!Drawable(t.state)) continue;
            t.strokes.ForEach([&sink](const Point3& a, const Point3& b) {
                sink.Vertex(a);
                sink.Vertex(b);
            });
        }
    }
    if (!lines && (flags & kShowTriangles)) {
        for (size_t i = 0; i < m_triangles->GetCount(); ++i) {
            const CadTriangle& t = ReadOnly(m_triangles)[i];
            sink.Color(IdColour(id++));
            if (!Drawable(t.state)) continue;
            for (int k = 0; k < 3; ++k) sink.Vertex(t.Vertex(k));
        }
    }
    for (size_t i = 0; i < m_groups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_groups)[i];
        sink.Color(IdColour(id++));
        if (!Drawable(g.state)) continue;
        if (lines) g.DrawLinesForPick(sink);
        else g.DrawTrianglesForPick(sink);
    }
    sink.End();
}

SelItem GLAppArea::PickByFeedback(int x, int y, int boxWidth, int boxHeight, int keepBackFaces) {
    SelItem pick;
    if (DocumentEmpty()) return pick;
    const int flags = DisplayFlags();
    IdSpaces ids;
    ids.lines = (flags & kShowLines) ? static_cast<uint32_t>(m_lines->GetCount()) : 0;
    ids.textsEnd = (flags & kShowLines) ? ids.lines + static_cast<uint32_t>(m_texts->GetCount()) : 0;
    ids.triangles = (flags & kShowTriangles) ? static_cast<uint32_t>(m_triangles->GetCount()) : 0;

    std::vector<GLfloat> buffer(kFeedbackSize);
    glFeedbackBuffer(kFeedbackSize, GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    if (!keepBackFaces) glEnable(GL_CULL_FACE);
    // Id colours must reach the buffer unlit, whatever state the context is in.
    glPushAttrib(GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const ViewMatrices vm = ReadMatrices();
    LoadPickProjection(vm, x, y, boxWidth, boxHeight, true);
    GlSink sink;
    SendPickGeometry(sink, true);
    SendPickGeometry(sink, false);
    glViewport(0, 0, vm.viewport[2], vm.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint count = glRenderMode(GL_RENDER);
    glPopAttrib();
    glDisable(GL_CULL_FACE);
    if (count < 0) {
        PrintLine(wxGetTranslation("que paso :("));
        return PickByDepth(x, y, boxWidth, boxHeight);
    }

    // Records are walked only up to the count GL reported; an unknown token
    // or a record running past the count ends the walk.
    const GLint used = std::min<GLint>(count, kFeedbackSize);
    GLfloat best = 1.0f;
    GLint i = 0;
    while (i < used) {
        const GLint token = static_cast<GLint>(buffer[static_cast<size_t>(i)]);
        GLint vertices = 0, first = 0;
        bool polygon = false;
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            vertices = 2;
            first = i + 1;
        } else if (token == GL_POLYGON_TOKEN && i + 1 < used) {
            vertices = static_cast<GLint>(buffer[static_cast<size_t>(i) + 1]);
            first = i + 2;
            polygon = true;
        } else {
            break;
        }
        if (vertices < 0 || first + vertices * kFeedbackVertex > used) break;
        i = first + vertices * kFeedbackVertex;
        if (vertices == 0) continue;
        const uint32_t id = DecodeId(&buffer[static_cast<size_t>(first) + 3]);
        SelItem entity;
        if (polygon) entity = id < ids.triangles ? SelItem{kSelTriangle, static_cast<int32_t>(id)}
                                                  : SelItem{kSelGroup, static_cast<int32_t>(id - ids.triangles)};
        else if (id < ids.lines) entity = {kSelLine, static_cast<int32_t>(id)};
        else if (id < ids.textsEnd) entity = {kSelText, static_cast<int32_t>(id - ids.lines)};
        else entity = {kSelGroup, static_cast<int32_t>(id - ids.textsEnd)};
        for (GLint v = 0; v < vertices; ++v) {
            const GLfloat depth = buffer[static_cast<size_t>(first + v * kFeedbackVertex + 2)];
            if (depth <= best) {
                best = depth;
                pick = entity;
            }
        }
    }
    return pick;
}

SelItem GLAppArea::PickByDepth(int x, int y, int boxWidth, int boxHeight) {
    SelItem pick;
    if (DocumentEmpty()) return pick;
    // The read-back buffer holds 1024 values: a larger box is cut down to fit.
    boxWidth = std::clamp(boxWidth, 1, 32);
    boxHeight = std::clamp(boxHeight, 1, kDepthBoxLimit / boxWidth);
    const ViewMatrices vm = ReadMatrices();
    LoadPickProjection(vm, x, y, boxWidth, boxHeight, true);
    glViewport(0, 0, boxWidth, boxHeight);
    // Triangles cover the box whatever the view's shade mode: a wireframe or
    // hidden-line view would otherwise offer only their edges to the pick.
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    GLfloat depths[kDepthBoxLimit];
    GLfloat best = 1.0f;
    GlSink sink;
    auto measure = [&](int kind, size_t index, auto&& draw) {
        draw();
        glReadPixels(0, 0, boxWidth, boxHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths);
        for (int k = 0; k < boxWidth * boxHeight; ++k)
            if (depths[k] < best) {
                best = depths[k];
                pick = {kind, static_cast<int32_t>(index)};
            }
    };
    auto segment = [&](const Point3& a, const Point3& b) {
        sink.Vertex(a);
        sink.Vertex(b);
    };
    const int flags = DisplayFlags();
    for (size_t i = 0; (flags & kShowLines) && i < m_lines->GetCount(); ++i) {
        const CadLine& l = ReadOnly(m_lines)[i];
        if (!Drawable(l.state)) continue;
        measure(kSelLine, i, [&] { sink.Begin(SinkBatch::kLines); segment(l.p0, l.p1); sink.End(); });
    }
    for (size_t i = 0; (flags & kShowLines) && i < m_texts->GetCount(); ++i) {
        const CadText& t = ReadOnly(m_texts)[i];
        if (!Drawable(t.state)) continue;
        measure(kSelText, i, [&] {
            sink.Begin(SinkBatch::kLines);
            t.strokes.ForEach([&segment](const Point3& a, const Point3& b) { segment(a, b); });
            sink.End();
        });
    }
    for (size_t i = 0; i < m_groups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_groups)[i];
        if (!Drawable(g.state)) continue;
        measure(kSelGroup, i, [&] { sink.Begin(SinkBatch::kLines); g.DrawLinesForPick(sink); sink.End(); });
    }
    for (size_t i = 0; i < m_groups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_groups)[i];
        if (!Drawable(g.state)) continue;
        measure(kSelGroup, i, [&] { sink.Begin(SinkBatch::kTriangles); g.DrawTrianglesForPick(sink); sink.End(); });
    }
    for (size_t i = 0; (flags & kShowTriangles) && i < m_triangles->GetCount(); ++i) {
        const CadTriangle& t = ReadOnly(m_triangles)[i];
        if (!Drawable(t.state)) continue;
        measure(kSelTriangle, i, [&] {
            sink.Begin(SinkBatch::kTriangles);
            for (int k = 0; k < 3; ++k) sink.Vertex(t.Vertex(k));
            sink.End();
        });
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPopAttrib();
    glViewport(0, 0, vm.viewport[2], vm.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return pick;
}
