// The click pick, worked out on the processor, chooses what OpenGL's feedback
// pick chooses: random documents of loose lines, triangles and texts and of
// groups holding them, seen from random turns of the view, are clicked near
// their entities, and each pick is compared with a feedback pass over the same
// walk (the way the canvas picked before); so is the overflow that hands the
// click to the depth picker, and the depth picker, which draws only what lies
// near the mouse, with a draw of every entity.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/screen.h"
#include "model/screen_pick.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/view_support.h"
#include "view/gl_sink.h"

namespace {

struct FeedbackAnswer {
    SelItem pick;
    bool overflow = false;
};

bool Drawable(int32_t state) { return (state & 0xF) != 0; }

// The document's lines batch or triangles batch in id colours, as the canvas sends it.
void SendDocument(const CadForm& f, VertexSink& sink, bool lines) {
    const int flags = f.displayFlags;
    uint32_t id = 0;
    sink.Begin(lines ? SinkBatch::kLines : SinkBatch::kTriangles);
    if (lines && (flags & kShowLines)) {
        for (size_t i = 0; i < f.lines.GetCount(); ++i) {
            const CadLine& l = f.lines[i];
            sink.Color(PickIdColour(id++));
            if (!Drawable(l.state)) continue;
            sink.Vertex(l.p0);
            sink.Vertex(l.p1);
        }
        for (size_t i = 0; i < f.texts.GetCount(); ++i) {
            const CadText& t = f.texts[i];
            sink.Color(PickIdColour(id++));
            if (!Drawable(t.state)) continue;
            t.strokes.ForEach([&sink](const Point3& a, const Point3& b) {
                sink.Vertex(a);
                sink.Vertex(b);
            });
        }
    }
    if (!lines && (flags & kShowTriangles)) {
        for (size_t i = 0; i < f.triangles.GetCount(); ++i) {
            const CadTriangle& t = f.triangles[i];
            sink.Color(PickIdColour(id++));
            if (!Drawable(t.state)) continue;
            for (int k = 0; k < 3; ++k) sink.Vertex(t.Vertex(k));
        }
    }
    for (size_t i = 0; i < f.groups.GetCount(); ++i) {
        const CadGroup& g = f.groups[i];
        sink.Color(PickIdColour(id++));
        if (!Drawable(g.state)) continue;
        if (lines) g.DrawLinesForPick(sink);
        else g.DrawTrianglesForPick(sink);
    }
    sink.End();
}

// The canvas's projection narrowed to the w x h box at (x, y), pushed as
// the canvas's pick pushed it (pop it with the projection matrix).
void PushPickProjection(GLAppArea* c, GLint vp[4], int x, int y, int w, int h) {
    const double s = c->m_viewScale, aspect = static_cast<double>(vp[2]) / vp[3];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(x, vp[3] - y, w, h, vp);
    glOrtho(-s * aspect, s * aspect, -s, s, c->m_zNear, c->m_zFar);
    glMatrixMode(GL_MODELVIEW);
}

// The pick through OpenGL's feedback render mode, as the canvas made it
// before it picked on the processor.
FeedbackAnswer FeedbackPick(GLAppArea* c, const CadForm& f, int x, int y, int w, int h, bool keepBackFaces) {
    constexpr GLsizei kSize = 8192;
    std::vector<GLfloat> buffer(kSize);
    c->MakeCurrent();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glFeedbackBuffer(kSize, GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    if (!keepBackFaces) glEnable(GL_CULL_FACE);
    glPushAttrib(GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    PushPickProjection(c, vp, x, y, w, h);
    GlSink sink;
    SendDocument(f, sink, true);
    SendDocument(f, sink, false);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint count = glRenderMode(GL_RENDER);
    glPopAttrib();
    glDisable(GL_CULL_FACE);
    FeedbackAnswer answer;
    if (count < 0) {
        answer.overflow = true;
        return answer;
    }
    const uint32_t lines = (f.displayFlags & kShowLines) ? static_cast<uint32_t>(f.lines.GetCount()) : 0;
    const uint32_t textsEnd = (f.displayFlags & kShowLines) ? lines + static_cast<uint32_t>(f.texts.GetCount()) : 0;
    const uint32_t triangles = (f.displayFlags & kShowTriangles) ? static_cast<uint32_t>(f.triangles.GetCount()) : 0;
    GLfloat best = 1.0f;
    for (GLint i = 0; i < count;) {
        const GLint token = static_cast<GLint>(buffer[static_cast<size_t>(i)]);
        const bool polygon = token == GL_POLYGON_TOKEN;
        const GLint vertices = polygon ? static_cast<GLint>(buffer[static_cast<size_t>(i) + 1]) : 2;
        const GLint first = polygon ? i + 2 : i + 1;
        i = first + vertices * 7;
        const GLfloat* rgb = &buffer[static_cast<size_t>(first) + 3];
        const uint32_t id = PickIdOf({rgb[0], rgb[1], rgb[2]});
        SelItem entity;
        if (polygon) entity = id < triangles ? SelItem{kSelTriangle, static_cast<int32_t>(id)}
                                             : SelItem{kSelGroup, static_cast<int32_t>(id - triangles)};
        else if (id < lines) entity = {kSelLine, static_cast<int32_t>(id)};
        else if (id < textsEnd) entity = {kSelText, static_cast<int32_t>(id - lines)};
        else entity = {kSelGroup, static_cast<int32_t>(id - textsEnd)};
        for (GLint v = 0; v < vertices; ++v) {
            const GLfloat depth = buffer[static_cast<size_t>(first + v * 7 + 2)];
            if (depth <= best) {
                best = depth;
                answer.pick = entity;
            }
        }
    }
    return answer;
}

// Flat documents put every point at one of two heights, so that records of
// different entities meet at exactly one depth and the later one must win.
// The depth-buffer pick as the canvas made it before: every entity drawn in
// its own batch into a box-sized viewport, the box read back after each.
SelItem DepthPick(GLAppArea* c, const CadForm& f, int x, int y, int w, int h) {
    c->MakeCurrent();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    PushPickProjection(c, vp, x, y, w, h);
    glViewport(0, 0, w, h);
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    std::vector<GLfloat> depths(static_cast<size_t>(w * h));
    GLfloat best = 1.0f;
    SelItem pick;
    GlSink sink;
    auto measure = [&](int kind, size_t index, SinkBatch batch, auto&& draw) {
        sink.Begin(batch);
        draw();
        sink.End();
        glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        for (GLfloat d : depths)
            if (d < best) {
                best = d;
                pick = {kind, static_cast<int32_t>(index)};
            }
    };
    const int flags = f.displayFlags;
    for (size_t i = 0; (flags & kShowLines) && i < f.lines.GetCount(); ++i)
        if (Drawable(f.lines[i].state))
            measure(kSelLine, i, SinkBatch::kLines, [&] {
                sink.Vertex(f.lines[i].p0);
                sink.Vertex(f.lines[i].p1);
            });
    for (size_t i = 0; (flags & kShowLines) && i < f.texts.GetCount(); ++i)
        if (Drawable(f.texts[i].state))
            measure(kSelText, i, SinkBatch::kLines, [&] {
                f.texts[i].strokes.ForEach([&](const Point3& a, const Point3& b) {
                    sink.Vertex(a);
                    sink.Vertex(b);
                });
            });
    for (size_t i = 0; i < f.groups.GetCount(); ++i)
        if (Drawable(f.groups[i].state))
            measure(kSelGroup, i, SinkBatch::kLines, [&] { f.groups[i].DrawLinesForPick(sink); });
    for (size_t i = 0; i < f.groups.GetCount(); ++i)
        if (Drawable(f.groups[i].state))
            measure(kSelGroup, i, SinkBatch::kTriangles, [&] { f.groups[i].DrawTrianglesForPick(sink); });
    for (size_t i = 0; (flags & kShowTriangles) && i < f.triangles.GetCount(); ++i)
        if (Drawable(f.triangles[i].state))
            measure(kSelTriangle, i, SinkBatch::kTriangles, [&] {
                for (int k = 0; k < 3; ++k) sink.Vertex(f.triangles[i].Vertex(k));
            });
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPopAttrib();
    glViewport(0, 0, vp[2], vp[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return pick;
}

struct RandomDocument {
    std::mt19937 rng;
    bool flat = false;
    explicit RandomDocument(unsigned seed) : rng(seed) {}
    double Coord(double span = 1.0) { return std::uniform_real_distribution<double>(-span, span)(rng); }
    double Height() { return flat ? 0.25 * std::uniform_int_distribution<int>(0, 1)(rng) : Coord(); }
    Point3 Near(const Point3& p, double r) { return {p.x + Coord(r), p.y + Coord(r), flat ? p.z : p.z + Coord(r)}; }
    Point3 Somewhere() { return {Coord(), Coord(), Height()}; }
    CadLine Line() {
        CadLine l;
        l.p0 = Somewhere();
        l.p1 = Near(l.p0, 0.6);
        return l;
    }
    CadTriangle Triangle() {
        CadTriangle t;
        t.vertex0 = Somewhere();
        const double size = std::uniform_int_distribution<int>(0, 4)(rng) == 0 ? 3.0 : 0.4;
        t.vertex1 = Near(t.vertex0, size);
        t.vertex2 = Near(t.vertex0, size);
        return t;
    }
    CadText Text() {
        CadText t;
        t.SetAttributes(Somewhere(), std::uniform_int_distribution<int>(1, 9)(rng), 0,
                        flat ? 2 : std::uniform_int_distribution<int>(0, 2)(rng), Coord(180), 0.05 + Coord(0.04) + 0.04,
                        {1, 1, 1});
        t.SetFontName("stdtext");
        t.Layout(std::uniform_int_distribution<int>(0, 1)(rng) ? u"Pick" : u"ab\\ncd");
        return t;
    }
    void Fill(CadForm& f) {
        const int count = std::uniform_int_distribution<int>(3, 12)(rng);
        for (int i = 0; i < count; ++i) f.lines.Append(Line());
        for (int i = 0; i < count; ++i) f.triangles.Append(Triangle());
        for (int i = 0; i < count / 3; ++i) f.texts.Append(Text());
        for (int g = 0; g < 3; ++g) {
            CadGroup& group = f.groups.AGroup.AddNew();
            group.SetId(300 + g);
            for (int i = 0; i < count; ++i) group.AddLine(Line());
            for (int i = 0; i < count; ++i) group.AddTriangle(Triangle());
            group.AddText(Text());
        }
    }
    // A point of some entity, where clicks land.
    Point3 Target(const CadForm& f) {
        std::vector<Point3> points;
        for (size_t i = 0; i < f.lines.GetCount(); ++i) points.push_back(f.lines[i].p1);
        for (size_t i = 0; i < f.triangles.GetCount(); ++i) {
            const CadTriangle& t = f.triangles[i];
            points.push_back({(t.vertex0.x + t.vertex1.x + t.vertex2.x) / 3, (t.vertex0.y + t.vertex1.y + t.vertex2.y) / 3,
                              (t.vertex0.z + t.vertex1.z + t.vertex2.z) / 3});
        }
        for (size_t i = 0; i < f.texts.GetCount(); ++i) points.push_back(f.texts[i].baseLine.p0);
        return points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(rng)];
    }
};

struct PickFeedback : kvtest::ViewportTest {
    kvtest::ProgramHost host;  // the stroke font for the texts
    // Turns about the view's vertical and horizontal axes, or (flat) about
    // the line of sight only, which keeps every depth a function of z alone.
    void Turn(double a, double b, double scale, bool flat = false) {
        c->MakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(a, 0, flat ? 0 : 1, flat ? 1 : 0);
        if (!flat) glRotated(b, 1, 0, 0);
        c->m_viewScale = scale;
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        c->LoadProjection(vp[2], vp[3]);
        kvtest::RenderNow(c);
    }
    // The document emptied and filled with a new random scene (every third
    // one flat).
    CadForm& NewScene(RandomDocument& random, int scene) {
        CadForm& f = d.Frame();
        f.lines.Empty();
        f.triangles.Empty();
        f.texts.Empty();
        f.groups.AGroup.Empty();
        random.flat = scene % 3 == 1;
        random.Fill(f);
        return f;
    }
    // A pixel a few pixels off one of the document's entities.
    wxPoint NearSomething(RandomDocument& random, const CadForm& f) {
        return kvtest::PixelOf(c, random.Target(f)) +
               wxPoint(static_cast<int>(random.Coord(4)), static_cast<int>(random.Coord(4)));
    }
    void ExpectSame(int x, int y, int box, bool keepBack, const char* what) {
        const FeedbackAnswer gl = FeedbackPick(c, d.Frame(), x, y, box, box, keepBack);
        d.ClearHistory();
        const SelItem ours = c->PickByFeedback(x, y, box, box, keepBack ? 1 : 0);
        const bool overflow = !d.History().empty() && d.LastLine() == "que paso :(";
        ASSERT_EQ(overflow, gl.overflow) << what << " at " << x << "," << y;
        if (overflow) return;
        EXPECT_EQ(ours.kind, gl.pick.kind) << what << " at " << x << "," << y << " box " << box;
        EXPECT_EQ(ours.index, gl.pick.index) << what << " at " << x << "," << y << " box " << box;
    }
};

TEST_F(PickFeedback, RandomDocumentsAndViewsPickWhatTheFeedbackPassPicked) {
    RandomDocument random(20240611);
    int hits = 0;
    for (int scene = 0; scene < 30; ++scene) {
        CadForm& f = NewScene(random, scene);
        if (scene % 4 == 3) f.displayFlags = scene % 8 == 3 ? kShowTriangles : (kShowAll & ~kShowTriangles);
        else f.displayFlags = kShowAll;
        if (scene % 5 == 2) f.lines[0].state = 0;
        if (scene % 5 == 3) f.groups[1].displayMask = kShowLines;
        Turn(random.Coord(180), random.Coord(90), 0.8 + random.Coord(0.5), random.flat);
        for (int click = 0; click < 40; ++click) {
            const wxPoint at = NearSomething(random, f);
            const int box = click % 2 ? 7 : 10;
            const bool keepBack = click % 3 == 0;
            ExpectSame(at.x, at.y, box, keepBack, "random");
            if (HasFatalFailure()) return;
            hits += c->PickByFeedback(at.x, at.y, box, box, keepBack).kind != 0;
        }
    }
    EXPECT_GT(hits, 500);  // the clicks mostly landed on something
}

// The depth picker draws only what lies near the mouse, and picks what
// drawing every entity picked.
TEST_F(PickFeedback, DepthPickerPicksWhatDrawingEveryEntityPicked) {
    RandomDocument random(17);
    int hits = 0;
    for (int scene = 0; scene < 12; ++scene) {
        CadForm& f = NewScene(random, scene);
        f.displayFlags = scene % 4 == 3 ? kShowTriangles : kShowAll;
        Turn(random.Coord(180), random.Coord(90), 0.8 + random.Coord(0.5), random.flat);
        for (int click = 0; click < 30; ++click) {
            const wxPoint at = NearSomething(random, f);
            const int box = click % 2 ? 7 : 10;
            const SelItem drawn = DepthPick(c, f, at.x, at.y, box, box);
            // Read back after the first primitive, or few, of each entity:
            // an entity that leads from there is finished only when a later
            // one draws, and the pick is still the same.
            for (size_t firstDraw : {size_t{1}, size_t{3}, size_t{256}}) {
                const SelItem ours = c->PickByDepth(at.x, at.y, box, box, nullptr, firstDraw);
                EXPECT_EQ(ours.kind, drawn.kind) << scene << " at " << at.x << "," << at.y << " first " << firstDraw;
                EXPECT_EQ(ours.index, drawn.index) << scene << " at " << at.x << "," << at.y << " first " << firstDraw;
            }
            hits += drawn.kind != 0;
        }
    }
    EXPECT_GT(hits, 200);
}

// The depth picker reads an entity back after its first primitive near the
// box: one that lowered nothing there is drawn on; one that leads is drawn
// whole once a later entity draws near the box, nearer or farther than it.
TEST_F(PickFeedback, AnEntityReadBackInPartPicksWhatAWholeDrawPicks) {
    Turn(0, 0, 1.0);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const double pixel = 2.0 / vp[3];
    const auto across = [](double y, double z) {
        CadLine l;
        l.p0 = {-0.5, y, z};
        l.p1 = {0.5, y, z};
        return l;
    };
    const CadLine beside = across(4 * pixel, 0);  // half a pixel beyond a 7 x 7 box: passed on, clipped away
    enum Triangle { kNone, kBeside, kOver };
    struct Case {
        const char* what;
        std::vector<CadLine> group;
        Triangle triangle;  // a loose triangle: none, beside the box (passed on, clipped), over it
        double triangleZ;
        int expected;
    } cases[] = {
        {"a first line beside the box, then one through it", {beside, across(0, 0)}, kNone, 0, kSelGroup},
        {"the group leads, a triangle behind it", {across(0, 0), across(0, 0.1)}, kOver, -0.5, kSelGroup},
        {"the group leads, a triangle in front", {across(0, 0), across(0, 0.1)}, kOver, 0.5, kSelTriangle},
        {"the triangle in front of the group's first line only", {across(0, 0), across(0, 0.3)}, kOver, 0.2, kSelGroup},
        {"a triangle beside the box after the group", {across(0, 0), across(0, 0.1)}, kBeside, 0.5, kSelGroup},
    };
    for (const Case& k : cases) {
        CadForm& f = d.Frame();
        f.lines.Empty();
        f.triangles.Empty();
        f.texts.Empty();
        f.groups.AGroup.Empty();
        CadGroup& g = f.groups.AGroup.AddNew();
        g.SetId(300);
        for (const CadLine& l : k.group) g.AddLine(l);
        if (k.triangle != kNone) {
            const double low = k.triangle == kBeside ? 3.9 * pixel : -0.5;
            CadTriangle t;
            t.vertex0 = {-0.5, low, k.triangleZ};
            t.vertex1 = {0.5, low, k.triangleZ};
            t.vertex2 = {0, low + 0.5, k.triangleZ};
            f.triangles.Append(t);
        }
        kvtest::RenderNow(c);
        const wxPoint at = kvtest::PixelOf(c, {0, 0, 0});
        const SelItem drawn = DepthPick(c, f, at.x, at.y, 7, 7);
        EXPECT_EQ(drawn.kind, k.expected) << k.what;
        for (size_t firstDraw : {size_t{1}, size_t{2}}) {
            const SelItem ours = c->PickByDepth(at.x, at.y, 7, 7, nullptr, firstDraw);
            EXPECT_EQ(ours.kind, drawn.kind) << k.what << ", first " << firstDraw;
            EXPECT_EQ(ours.index, drawn.index) << k.what << ", first " << firstDraw;
        }
    }
}

// A click on many texts overflows part-way through them, and the depth picker
// that answers is told which texts the feedback walk found near before that
// point, and reads an entity back before all of it is drawn: it picks what
// it picks when it reads every text's box itself and draws each entity
// whole, wherever the overflow came (in the document's texts, in a group's,
// in the triangles after them) and whichever texts or groups are hidden.
TEST_F(PickFeedback, AnOverflowingClickPicksWhatTheWholeDepthWalkPicks) {
    RandomDocument random(4242);
    int overflows = 0, texts = 0, groups = 0;
    for (int scene = 0; scene < 12; ++scene) {
        CadForm& f = NewScene(random, scene);
        f.displayFlags = kShowAll;
        const int loose = scene % 3 == 0 ? 120 : 6, grouped = scene % 3 == 1 ? 120 : 4;
        auto dense = [&random] {
            CadText t = random.Text();
            t.SetAttributes({random.Coord(0.01), random.Coord(0.01), random.Coord(0.01)}, 1, 0, 2, random.Coord(180),
                            0.04, {1, 1, 1});
            t.Layout(u"Pick");
            return t;
        };
        for (int i = 0; i < loose; ++i) f.texts.Append(dense());
        for (size_t g = 0; g < f.groups.GetCount(); ++g)
            for (int i = 0; i < grouped; ++i) f.groups[g].AddText(dense());
        if (scene % 4 == 1) f.texts[2].state = 0;
        if (scene % 4 == 2) f.groups[0].state = 0;
        if (scene % 4 == 3) f.groups[1].displayMask = kShowLines | kShowTriangles;
        if (scene % 3 == 2)  // the overflow comes in the triangles pass
            for (int i = 0; i < 200; ++i) {
                CadTriangle t;
                t.vertex0 = {-0.9, -0.9, random.Coord()};
                t.vertex1 = {0.9, -0.9, t.vertex0.z};
                t.vertex2 = {0, 0.9, t.vertex0.z};
                f.triangles.Append(t);
            }
        Turn(random.Coord(180), random.Coord(60), 1.0);
        for (int click = 0; click < 15; ++click) {
            const wxPoint at = kvtest::PixelOf(c, {0, 0, 0}) +
                               wxPoint(static_cast<int>(random.Coord(6)), static_cast<int>(random.Coord(6)));
            const int box = click % 2 ? 7 : 10;
            d.ClearHistory();
            const SelItem ours = c->PickByFeedback(at.x, at.y, box, box, 0);
            if (d.History().empty() || d.LastLine() != "que paso :(") continue;
            ++overflows;
            const SelItem whole = c->PickByDepth(at.x, at.y, box, box, nullptr, SIZE_MAX);
            EXPECT_EQ(ours.kind, whole.kind) << scene << " at " << at.x << "," << at.y;
            EXPECT_EQ(ours.index, whole.index) << scene << " at " << at.x << "," << at.y;
            texts += ours.kind == kSelText;
            groups += ours.kind == kSelGroup;
        }
    }
    EXPECT_GT(overflows, 100);
    EXPECT_GT(texts, 10);
    EXPECT_GT(groups, 10);
}

// Cases whose answer no rounding decides, so that the feedback pass itself
// shows it: the viewport is 512 x 512, the view scale 1 and the model-view
// a translation, so a model unit is 256 pixels, and the 8 x 8 box and every
// corner land where single precision holds them exactly, in Mesa's pass as
// in ours. A triangle that only touches the box, along a side or at a
// corner, is handed back with back faces kept (Shift) and not with them
// culled; one whose middle corner lies 4e-12, 4e-9 or 4e-7 off the line of
// the other two, and on it once rounded to single precision, is handed back
// as that line with back faces kept, and not with them culled; one covering
// a quarter pixel of the box is a front face or a back face, and one a
// quarter pixel beside it is never handed back.
TEST_F(PickFeedback, TrianglesTouchingTheBoxOrOnOneLineOnceRoundedPickWhatTheFeedbackPassPicks) {
    enum Answer { kNever, kWithShift, kFrontFace };
    struct Case {
        std::string what;
        Point3 centre;   // at the box's centre
        Point3 a, b, c;  // from the centre, in pixels, counter-clockwise (or on one line)
        Answer answer;
    };
    std::vector<Case> cases = {
        {"an edge along the right side", {}, {4, -20, 0}, {20, 0, 0}, {4, 20, 0}, kWithShift},
        {"an edge along the left side", {}, {-4, -20, 0}, {-4, 20, 0}, {-20, 0, 0}, kWithShift},
        {"an edge along the top side", {}, {-20, 4, 0}, {20, 4, 0}, {0, 20, 0}, kWithShift},
        {"an edge along the bottom side", {}, {-20, -4, 0}, {0, -20, 0}, {20, -4, 0}, kWithShift},
        {"an edge along part of the top side", {}, {-2, 4, 0.25}, {2, 4, -0.25}, {0, 12, 0}, kWithShift},
        {"a corner on the top right corner", {}, {4, 4, 0}, {20, 4, 0}, {4, 20, 0}, kWithShift},
        {"a corner on the top left corner", {}, {-4, 4, 0}, {-4, 20, 0}, {-20, 4, 0}, kWithShift},
        {"a corner on the bottom left corner", {}, {-4, -4, 0}, {-20, -4, 0}, {-4, -20, 0}, kWithShift},
        {"a corner on the bottom right corner", {}, {4, -4, 0}, {4, -20, 0}, {20, -4, 0}, kWithShift},
        {"a corner on a corner, pointing at it", {}, {4, 4, 0}, {20, 12, 0}, {12, 20, 0}, kWithShift},
        {"a corner on the right side", {}, {4, 0, 0}, {20, -8, 0}, {20, 8, 0}, kWithShift},
        {"an edge a quarter pixel in", {}, {3.75, -20, 0}, {20, 0, 0}, {3.75, 20, 0}, kFrontFace},
        {"a corner a quarter pixel in", {}, {3.75, 3.75, 0}, {20, 3.75, 0}, {3.75, 20, 0}, kFrontFace},
        {"an edge a quarter pixel beside it", {}, {4.25, -20, 0}, {20, 0, 0}, {4.25, 20, 0}, kNever},
        {"a corner a quarter pixel beside it", {}, {4.25, 4.25, 0}, {20, 4.25, 0}, {4.25, 20, 0}, kNever},
    };
    // Four units (1024 pixels) along the axes and aslant, about (12, 12),
    // where single precision's step is 2^-20 (9.5e-7); the middle corner off
    // the line towards one side.
    for (const Point3& chord : {Point3{4, 0, 0}, Point3{0, 4, 0}, Point3{4, 4, 0}, Point3{4, -2, 0}})
        for (double off : {4e-12, 4e-9, 4e-7}) {
            const double length = std::hypot(chord.x, chord.y);
            std::ostringstream what;
            what << "a corner " << off << " off the line along " << chord.x << "," << chord.y;
            cases.push_back({what.str(), {12, 12, 0}, {-chord.x * 128, -chord.y * 128, 0},
                             {-chord.y / length * off * 256, chord.x / length * off * 256, 0},
                             {chord.x * 128, chord.y * 128, 0}, kWithShift});
        }

    c->MakeCurrent();
    GLint saved[4];
    glGetIntegerv(GL_VIEWPORT, saved);
    glViewport(0, 0, 512, 512);
    c->m_viewScale = 1;
    c->LoadProjection(512, 512);
    CadForm& f = d.Frame();
    f.lines.Empty();
    f.texts.Empty();
    f.groups.AGroup.Empty();
    for (const Case& k : cases) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(-k.centre.x, -k.centre.y, -k.centre.z);
        // Pixels from the centre to model units.
        auto model = [&k](const Point3& p) {
            return Point3{k.centre.x + p.x / 256, k.centre.y + p.y / 256, k.centre.z + p.z};
        };
        for (bool reversed : {false, true}) {
            f.triangles.Empty();
            CadTriangle t;
            t.vertex0 = model(k.a);
            t.vertex1 = model(reversed ? k.c : k.b);
            t.vertex2 = model(reversed ? k.b : k.c);
            f.triangles.Append(t);
            for (bool keepBack : {false, true}) {
                SCOPED_TRACE(testing::Message() << k.what << (reversed ? ", wound back" : "")
                                                << (keepBack ? ", Shift" : ""));
                const bool expected =
                    keepBack ? k.answer != kNever : k.answer == kFrontFace && !reversed;
                const FeedbackAnswer gl = FeedbackPick(c, f, 256, 256, 8, 8, keepBack);
                ASSERT_FALSE(gl.overflow);
                EXPECT_EQ(gl.pick.kind, expected ? kSelTriangle : 0) << "the feedback pass";
                EXPECT_EQ(c->PickByFeedback(256, 256, 8, 8, keepBack ? 1 : 0).kind, expected ? kSelTriangle : 0);
            }
        }
    }
    glViewport(saved[0], saved[1], saved[2], saved[3]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    c->LoadProjection(saved[2], saved[3]);
}

// Around the feedback buffer's size: lines through the box take 15 values
// each, triangles covering it (clipped to a square, two records) 46, and
// triangles inside it 23; the overflow comes where it came before.
TEST_F(PickFeedback, OverflowComesWhereTheFeedbackBufferWouldHaveOverflowed) {
    struct Case {
        int lines, bigTriangles, smallTriangles;
    } cases[] = {{546, 0, 0}, {547, 0, 0}, {0, 178, 0}, {0, 179, 0}, {0, 0, 356}, {0, 0, 357},
                 {300, 80, 1}, {300, 80, 2}, {1, 0, 355}, {2, 0, 355}};
    Turn(0, 0, 1.0);
    for (const Case& k : cases) {
        CadForm& f = d.Frame();
        f.lines.Empty();
        f.triangles.Empty();
        for (int i = 0; i < k.lines; ++i) {
            const double a = i * 3.14159 / 1000;
            CadLine l;
            l.p0 = {-std::cos(a), -std::sin(a), 0.001 * i};
            l.p1 = {std::cos(a), std::sin(a), 0.001 * i};
            f.lines.Append(l);
        }
        for (int i = 0; i < k.bigTriangles + k.smallTriangles; ++i) {
            const double r = i < k.bigTriangles ? 0.9 : 0.002;
            CadTriangle t;
            t.vertex0 = {-r, -r, 0.001 * i};
            t.vertex1 = {r, -r, 0.001 * i};
            t.vertex2 = {0, r, 0.001 * i};
            f.triangles.Append(t);
        }
        kvtest::RenderNow(c);
        const wxPoint centre = kvtest::PixelOf(c, {0, 0, 0});
        ExpectSame(centre.x, centre.y, 7, false, "dense");
    }
}

}  // namespace
