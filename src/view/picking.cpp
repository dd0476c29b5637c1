// Picking in a canvas: on the processor, through the same walk of the
// document as a GL feedback pick with id colours (the depth-buffer picker
// answers when that buffer would have overflowed); the grip hit test, object
// snap and window selection are in snapping.cpp.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "model/screen.h"
#include "model/screen_pick.h"
#include "view/gl_app_area.h"
#include "view/gl_sink.h"
#include "view/scene_access.h"
#include "view/view_text.h"

using scene::At;
using scene::ReadOnly;

namespace {

// The feedback buffer a pick would fill, in values (see ScreenPick).
constexpr size_t kFeedbackSize = 8192;
constexpr int kDepthBoxLimit = 1024;

bool Drawable(int32_t state) { return (state & 0xF) != 0; }

// Id spaces of one pick, counted when it starts.
struct IdSpaces {
    uint32_t lines = 0, textsEnd = 0, triangles = 0;
};

}  // namespace

bool GLAppArea::DocumentEmpty() const {
    return !Wired() || (m_lines->GetCount() == 0 && m_triangles->GetCount() == 0 && m_texts->GetCount() == 0 &&
                        m_groups->GetCount() == 0);
}

void GLAppArea::LoadPickProjection(const ViewMatrices& vm, int x, int y, int boxWidth, int boxHeight,
                                   bool pickMatrix) {
    const int vh = vm.viewport[3] > 0 ? vm.viewport[3] : 1;
    const double s = m_viewScale;
    const double aspect = static_cast<double>(vm.viewport[2]) / vh;
    GLint vp[4] = {vm.viewport[0], vm.viewport[1], vm.viewport[2], vm.viewport[3]};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (pickMatrix) gluPickMatrix(x, vh - y, boxWidth, boxHeight, vp);
    glOrtho(-s * aspect, s * aspect, -s, s, m_zNear, m_zFar);
    glMatrixMode(GL_MODELVIEW);
}

// The model-view as the last repaint left it under the view's own
// orthographic projection, made by OpenGL as a pick makes it, so the
// processor sees the numbers OpenGL would have used.
ViewMatrices GLAppArea::PickMatrices() {
    ViewMatrices vm = ReadMatrices();
    LoadPickProjection(vm, 0, 0, 1, 1, false);
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, vm.projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    MultiplyMatrix4(vm.projection, vm.modelView, vm.m);
    return vm;
}

// Lines batch (lines = true) or triangles batch of the whole document, each
// entity in its id colour; an entity in state 0 keeps its id but is not sent,
// nor is a text whose box the sink misses.
void GLAppArea::SendPickGeometry(VertexSink& sink, bool lines, TextBoxMemo& memo) {
    const int flags = DisplayFlags();
    uint32_t id = 0;
    sink.Begin(lines ? SinkBatch::kLines : SinkBatch::kTriangles);
    if (lines && (flags & kShowLines)) {
        for (size_t i = 0; i < m_lines->GetCount(); ++i) {
            const CadLine& l = ReadOnly(m_lines)[i];
            sink.Color(PickIdColour(id++));
            if (!Drawable(l.state)) continue;
            sink.Vertex(l.p0);
            sink.Vertex(l.p1);
        }
        WalkTextsForPick(ReadOnly(m_texts), sink, &memo, [&sink, id](size_t i, const CadText& t) {
            if (!Drawable(t.state)) return;
            sink.Color(PickIdColour(id + static_cast<uint32_t>(i)));
            t.strokes.ForEach([&sink](const Point3& a, const Point3& b) {
                sink.Vertex(a);
                sink.Vertex(b);
            });
        });
        id += static_cast<uint32_t>(m_texts->GetCount());
    }
    if (!lines && (flags & kShowTriangles)) {
        for (size_t i = 0; i < m_triangles->GetCount(); ++i) {
            const CadTriangle& t = ReadOnly(m_triangles)[i];
            sink.Color(PickIdColour(id++));
            if (!Drawable(t.state)) continue;
            for (int k = 0; k < 3; ++k) sink.Vertex(t.Vertex(k));
        }
    }
    for (size_t i = 0; i < m_groups->GetCount() && !sink.Full(); ++i) {
        const CadGroup& g = ReadOnly(m_groups)[i];
        sink.Color(PickIdColour(id++));
        if (!Drawable(g.state)) continue;
        if (lines) g.DrawLinesForPick(sink, &memo);
        else g.DrawTrianglesForPick(sink);
    }
    sink.End();
}

// The lines, then the triangles, go to a processor-side pick box with the
// matrices OpenGL would have used; no GL render mode is entered, so no driver
// buffer grows with the document.
SelItem GLAppArea::PickByFeedback(int x, int y, int boxWidth, int boxHeight, int keepBackFaces) {
    SelItem pick;
    if (DocumentEmpty()) return pick;
    const int flags = DisplayFlags();
    IdSpaces ids;
    ids.lines = (flags & kShowLines) ? static_cast<uint32_t>(m_lines->GetCount()) : 0;
    ids.textsEnd = (flags & kShowLines) ? ids.lines + static_cast<uint32_t>(m_texts->GetCount()) : 0;
    ids.triangles = (flags & kShowTriangles) ? static_cast<uint32_t>(m_triangles->GetCount()) : 0;

    const ViewMatrices vm = PickMatrices();
    const int vh = vm.viewport[3] > 0 ? vm.viewport[3] : 1;
    ScreenPick sink(vm.m, vm.viewport, x, vh - y, boxWidth, boxHeight, keepBackFaces == 0, kFeedbackSize);
    // Holds this pick's box and the depth picker's (which is never wider).
    TextBoxMemo memo(PickBox(vm.m, vm.viewport, x, vh - y, std::max(boxWidth, 1), std::max(boxHeight, 1)));
    SendPickGeometry(sink, true, memo);
    if (!sink.Overflowed()) SendPickGeometry(sink, false, memo);
    if (sink.Overflowed()) {
        PrintLine(wxGetTranslation("que paso :("));
        memo.Replay();
        return PickByDepth(x, y, boxWidth, boxHeight, &memo);
    }
    if (!sink.Found()) return pick;
    const uint32_t id = sink.Id();
    if (sink.FromTriangle())
        pick = id < ids.triangles ? SelItem{kSelTriangle, static_cast<int32_t>(id)}
                                  : SelItem{kSelGroup, static_cast<int32_t>(id - ids.triangles)};
    else if (id < ids.lines) pick = {kSelLine, static_cast<int32_t>(id)};
    else if (id < ids.textsEnd) pick = {kSelText, static_cast<int32_t>(id - ids.lines)};
    else pick = {kSelGroup, static_cast<int32_t>(id - ids.textsEnd)};
    return pick;
}

// Each entity is drawn through a filter that keeps what may reach the pick
// box, and the box is read back only after an entity that drew something:
// what lies away from the mouse cannot change the box's depths, so the pick
// is the one a draw of every entity would give, at the cost of what lies near.
// An entity with many primitives near the box (a group of labels under the
// mouse) is read back after its first firstDraw of them, and after five
// times as many at each read that found nothing nearer. Once what it drew
// lowered the box's depths it leads the pick, and the rest of it is drawn
// only if a later entity draws there: only a later entity could still come
// nearer than it, and only against all of it. Drawing a primitive twice
// changes no depth, so the rest is drawn as a draw of the whole entity.
SelItem GLAppArea::PickByDepth(int x, int y, int boxWidth, int boxHeight, TextBoxMemo* memo, size_t firstDraw) {
    SelItem pick;
    if (DocumentEmpty()) return pick;
    // The read-back buffer holds 1024 values: a larger box is cut down to fit.
    boxWidth = std::clamp(boxWidth, 1, 32);
    boxHeight = std::clamp(boxHeight, 1, kDepthBoxLimit / boxWidth);
    firstDraw = std::max<size_t>(firstDraw, 1);
    const ViewMatrices near = PickMatrices();
    const PickBox box(near.m, near.viewport, x, (near.viewport[3] > 0 ? near.viewport[3] : 1) - y, boxWidth,
                      boxHeight);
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
    GlSink gl;
    PickBoxFilter sink(gl, box);
    // An entity's walk: what it sends, through the memo on its first walk only.
    using Walk = std::function<void(VertexSink&, TextBoxMemo*)>;
    // Reads the box back: true when the entity drew nearer than the best so far.
    const auto lowers = [&](int entityKind, size_t entityIndex) {
        glReadPixels(0, 0, boxWidth, boxHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths);
        bool lowered = false;
        for (int k = 0; k < boxWidth * boxHeight; ++k)
            if (depths[k] < best) {
                best = depths[k];
                pick = {entityKind, static_cast<int32_t>(entityIndex)};
                lowered = true;
            }
        return lowered;
    };
    // The entity drawn in part that leads the pick, until another draws.
    struct Waiting {
        int kind = 0;
        size_t index = 0;
        Walk walk;
    } waiting;
    sink.BeforeFirstPassed([&] {
        if (!waiting.walk) return;
        const Waiting rest = std::move(waiting);
        waiting = Waiting();
        PickBoxFilter whole(gl, box);
        rest.walk(whole, nullptr);
        lowers(rest.kind, rest.index);
    });
    // The entity being measured; whether what it drew so far lowered the box.
    int kind = 0;
    size_t index = 0;
    bool leads = false;
    sink.AtLimit([&](size_t passed) {
        leads = lowers(kind, index);
        return leads ? passed : passed + 4 * passed;
    });
    auto measure = [&](int entityKind, size_t entityIndex, auto&& walk) {
        kind = entityKind;
        index = entityIndex;
        leads = false;
        sink.Limit(firstDraw);
        walk(sink, memo);
        sink.Limit(SIZE_MAX);
        if (sink.TakePassed() == 0) return;
        if (leads) waiting = Waiting{kind, index, walk};
        else lowers(kind, index);
    };
    const int flags = DisplayFlags();
    for (size_t i = 0; (flags & kShowLines) && i < m_lines->GetCount(); ++i) {
        const CadLine& l = ReadOnly(m_lines)[i];
        if (!Drawable(l.state)) continue;
        measure(kSelLine, i, [&l](VertexSink& s, TextBoxMemo*) {
            s.Begin(SinkBatch::kLines);
            s.Vertex(l.p0);
            s.Vertex(l.p1);
            s.End();
        });
    }
    if (flags & kShowLines)
        WalkTextsForPick(ReadOnly(m_texts), sink, memo, [&](size_t i, const CadText& t) {
            if (!Drawable(t.state)) return;
            measure(kSelText, i, [&t](VertexSink& s, TextBoxMemo*) {
                s.Begin(SinkBatch::kLines);
                t.strokes.ForEach([&s](const Point3& a, const Point3& b) {
                    s.Vertex(a);
                    s.Vertex(b);
                });
                s.End();
            });
        });
    for (size_t i = 0; i < m_groups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_groups)[i];
        if (!Drawable(g.state)) continue;
        measure(kSelGroup, i, [&g](VertexSink& s, TextBoxMemo* m) {
            s.Begin(SinkBatch::kLines);
            g.DrawLinesForPick(s, m);
            s.End();
        });
    }
    for (size_t i = 0; i < m_groups->GetCount(); ++i) {
        const CadGroup& g = ReadOnly(m_groups)[i];
        if (!Drawable(g.state)) continue;
        measure(kSelGroup, i, [&g](VertexSink& s, TextBoxMemo*) {
            s.Begin(SinkBatch::kTriangles);
            g.DrawTrianglesForPick(s);
            s.End();
        });
    }
    for (size_t i = 0; (flags & kShowTriangles) && i < m_triangles->GetCount(); ++i) {
        const CadTriangle& t = ReadOnly(m_triangles)[i];
        if (!Drawable(t.state)) continue;
        measure(kSelTriangle, i, [&t](VertexSink& s, TextBoxMemo*) {
            s.Begin(SinkBatch::kTriangles);
            for (int k = 0; k < 3; ++k) s.Vertex(t.Vertex(k));
            s.End();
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
