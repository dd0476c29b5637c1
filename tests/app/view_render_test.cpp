// Scene rendering read back from the canvas (wireframe line, selected fill,
// hidden lines, texture, move preview) and, through a recording sink, the
// previews' order and transforms.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cmath>

#include "model/recording_sink.h"
#include "support/driver.h"
#include "support/view_support.h"

namespace {

CadLine Line(Point3 a, Point3 b, Point3 colour) {
    CadLine l;
    l.p0 = a;
    l.p1 = b;
    l.color0 = l.color1 = colour;
    return l;
}

CadTriangle Triangle(Point3 a, Point3 b, Point3 c, Point3 colour) {
    CadTriangle t;
    t.vertex0 = a;
    t.vertex1 = b;
    t.vertex2 = c;
    t.color0 = t.color1 = t.color2 = colour;
    t.normal0 = t.normal1 = t.normal2 = {0, 0, 1};
    return t;
}

struct ViewRender : kvtest::ViewportTest {
    std::array<int, 3> At(Point3 p) {
        double x, y;
        kvtest::WindowOf(c, p, x, y);
        return kvtest::PixelAt(c, static_cast<int>(x), static_cast<int>(y));
    }
};

using Rgb = std::array<int, 3>;

TEST_F(ViewRender, RedLineInWireframeLandsOnItsProjection) {
    c->m_shadeMode = 0;
    d.Frame().lines.Add(new CadLine(Line({-0.5, 0.5, 0}, {0.5, 0.5, 0}, {1, 0, 0})));
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0, 0.5, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({0, 0.3, 0}), (Rgb{0, 0, 0}));
    // Hidden by the display flag.
    d.Frame().displayFlags = kShowTriangles;
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0, 0.5, 0}), (Rgb{0, 0, 0}));
}

TEST_F(ViewRender, SelectedTriangleInSmoothModeIsFilledAtEightTenths) {
    d.Frame().triangles.Add(new CadTriangle(Triangle({-0.8, -0.8, 0}, {0.8, -0.8, 0}, {0, 0.8, 0}, {0.6, 0.4, 0.2})));
    kvtest::RenderNow(c);
    const Rgb shown = At({0, 0, 0});
    d.Frame().triangles[0].state = kStateSelected;
    d.Frame().selection.Add(new SelItem{kSelTriangle, 0});
    kvtest::RenderNow(c);
    const Rgb selected = At({0, 0, 0});
    ASSERT_GT(shown[0], 100);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(selected[i], 0.8 * shown[i], 2.0) << i;
    // In wireframe the selected triangle is left to the stippled outline: no fill.
    c->m_shadeMode = 0;
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0, 0, 0}), (Rgb{0, 0, 0}));
}

TEST_F(ViewRender, HiddenLineHidesALineBehindATriangle) {
    d.Frame().triangles.Add(new CadTriangle(Triangle({-0.8, -0.8, 1}, {0.8, -0.8, 1}, {0, 0.8, 1}, {0, 0, 1})));
    d.Frame().lines.Add(new CadLine(Line({-0.9, 0, 0}, {0.9, 0, 0}, {1, 0, 0})));
    c->m_shadeMode = 0;
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0, 0, 0}), (Rgb{255, 0, 0}));
    c->m_shadeMode = 2;
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0, 0, 0}), (Rgb{0, 0, 0}));
    // Outside the triangle the line shows.
    EXPECT_EQ(At({0.88, 0, 0}), (Rgb{255, 0, 0}));
    // Back to smooth: filled front faces, no polygon offset for lines.
    c->m_shadeMode = 1;
    kvtest::RenderNow(c);
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_LINE);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
}

TEST_F(ViewRender, TexturedTriangleShowsItsTexture) {
    const wxString path = wxFileName::CreateTempFileName("kvtex") + ".png";
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 255, 0, 255);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    d.Engine().m_textureNames.Add(path);
    c->DeleteTextures();
    c->ReloadTextures();
    CadTriangle t = Triangle({-0.8, -0.8, 0}, {0.8, -0.8, 0}, {0, 0.8, 0}, {1, 1, 1});
    t.textureIndex = 1;
    t.uv1 = {1, 0};
    t.uv2 = {0.5, 1};
    d.Frame().triangles.Add(new CadTriangle(t));
    // An index the slot table cannot hold draws untextured (white).
    t.textureIndex = 250;
    t.vertex0 = {-0.9, 0.85, 0};
    t.vertex1 = {-0.7, 0.85, 0};
    t.vertex2 = {-0.8, 0.95, 0};
    d.Frame().triangles.Add(new CadTriangle(t));
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0, 0, 0}), (Rgb{255, 0, 255}));
    EXPECT_EQ(At({-0.8, 0.88, 0}), (Rgb{255, 255, 255}));
    wxRemoveFile(path);
}

TEST_F(ViewRender, MovePreviewDrawsThePreviewAtTheCursor) {
    d.Frame().previewLines.Add(new CadLine(Line({0, 0, 0}, {0.2, 0, 0}, {0, 1, 0})));
    d.Engine().m_previewMode = kPreviewMove;
    d.Engine().m_basePoint = {{0, 0, 0}, 0};
    d.Engine().m_cursorPoint = {{0.3, 0.3, 0}, 0};
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0.4, 0.3, 0}), (Rgb{0, 255, 0}));
    EXPECT_EQ(At({0.1, 0, 0}), (Rgb{0, 0, 0}));
}

TEST_F(ViewRender, WindowBandIsBlackOnWhiteOnly) {
    c->m_bandActive = 1;
    const wxSize size = c->GetClientSize();
    c->m_band[0] = 10;
    c->m_band[1] = 10;
    c->m_band[2] = size.x - 20;
    c->m_band[3] = size.y - 20;
    c->m_backColor = {1, 1, 1};
    c->ResetProjection();
    kvtest::RenderNow(c);
    EXPECT_EQ(kvtest::PixelAt(c, 10, 10), (Rgb{0, 0, 0}));
    c->m_backColor = {1, 1, 0.99};
    c->ResetProjection();
    kvtest::RenderNow(c);
    EXPECT_EQ(kvtest::PixelAt(c, 10, 10), (Rgb{255, 255, 255}));
}

// Icon at the origin: the working plane's two axes thick, a quarter of the
// visible height long, in their axis colours.
TEST_F(ViewRender, OriginIconShowsThePlaneAxes) {
    d.Frame().ucsIconMode = kUcsOrigin;
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0.4, 0, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(At({0, 0.4, 0}), (Rgb{0, 255, 0}));
    EXPECT_EQ(At({0.6, 0, 0}), (Rgb{0, 0, 0}));  // 0.5 x the view scale long
    // On the YZ plane x is the thin normal axis: one pixel, not four.
    d.Frame().workPlane = kPlaneYZ;
    kvtest::RenderNow(c);
    EXPECT_EQ(At({0, 0.4, 0}), (Rgb{0, 255, 0}));
    double x, y;
    kvtest::WindowOf(c, {0.4, 0, 0}, x, y);
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy) red += kvtest::PixelAt(c, static_cast<int>(x), static_cast<int>(y) + dy)[0] == 255;
    EXPECT_EQ(red, 1);
}

// Corner icon: in the lower-left fifth, turning with the view, not moving with the pan.
TEST_F(ViewRender, CornerIconTurnsWithTheViewButIgnoresThePan) {
    d.Frame().ucsIconMode = kUcsOn;
    kvtest::RenderNow(c);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const int w5 = vp[2] / 5, h5 = vp[3] / 5;
    const int cx = w5 / 2, cy = vp[3] - h5 / 2;  // icon origin, y down
    const int unit = h5 / 2;                     // one model unit in pixels
    const wxPoint alongX(cx + unit / 2, cy), alongY(cx, cy - unit / 2);
    auto pixel = [&](wxPoint p) { return kvtest::PixelAt(c, p.x, p.y); };
    EXPECT_EQ(pixel(alongX), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(alongY), (Rgb{0, 255, 0}));
    EXPECT_EQ(At({0.2, 0, 0}), (Rgb{0, 0, 0}));  // nothing at the model origin

    c->MakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glTranslated(0.7, 0.4, 0);
    kvtest::RenderNow(c);
    EXPECT_EQ(pixel(alongX), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(alongY), (Rgb{0, 255, 0}));

    c->MakeCurrent();
    glRotated(90, 0, 0, 1);  // model x now points up
    kvtest::RenderNow(c);
    EXPECT_EQ(pixel(alongY), (Rgb{255, 0, 0}));
    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(after[2], vp[2]);  // the full viewport is back
    EXPECT_EQ(after[3], vp[3]);
}

// ---- recording sink: what the passes emit ----

std::vector<Point3> VerticesOfColour(const RecordingSink& sink, Point3 colour) {
    std::vector<Point3> out;
    Point3 current;
    for (const SinkEvent& e : sink.Events()) {
        if (e.kind == SinkEvent::kColor) current = e.value;
        if (e.kind == SinkEvent::kVertex && PointEquals(current, colour)) out.push_back(e.value);
    }
    return out;
}

TEST_F(ViewRender, MovePreviewWithOrthoKeepsTheLargerMove) {
    const Point3 green{0, 1, 0};
    d.Frame().previewLines.Add(new CadLine(Line({0, 0, 0}, {1, 0, 0}, green)));
    d.Frame().previewTriangles.Add(new CadTriangle(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, green)));
    d.Engine().m_previewMode = kPreviewMove;
    d.Engine().m_basePoint = {{1, 1, 0}, 1};
    d.Frame().orthoMode = 1;
    const struct {
        Point3 cursor;
        Point3 offset;
    } cases[] = {{{4, 2, 0}, {4, 1, 0}}, {{2, 4, 0}, {1, 4, 0}}, {{3, 3, 0}, {1, 3, 0}}};
    for (const auto& k : cases) {
        d.Engine().m_cursorPoint = {k.cursor, 0};
        RecordingSink sink;
        c->MakeCurrent();
        c->RenderScene(sink);
        const std::vector<Point3> v = VerticesOfColour(sink, green);
        ASSERT_EQ(v.size(), 5u);  // three triangle corners, then the two line ends
        EXPECT_TRUE(PointEquals(v[0], k.offset));
        EXPECT_TRUE(PointEquals(v[2], Point3{k.offset.x, k.offset.y + 1, 0}));
        EXPECT_TRUE(PointEquals(v[4], Point3{k.offset.x + 1, k.offset.y, 0}));
    }
}

TEST_F(ViewRender, PreviewPassesRunTrianglesThenLinesInPreviewOrder) {
    const Point3 red{1, 0, 0}, blue{0, 0, 1};
    d.Frame().previewTriangles.Add(new CadTriangle(Triangle({1, 0, 0}, {2, 0, 0}, {1, 1, 0}, red)));
    d.Frame().previewLines.Add(new CadLine(Line({1, 0, 0}, {0, 1, 0}, blue)));
    d.Engine().m_basePoint = {{0, 0, 0}, 0};
    // Rotate by 90 degrees: the cursor straight up from the base on XY.
    d.Engine().m_previewMode = kPreviewRotate;
    d.Engine().m_cursorPoint = {{0, 2, 0}, 0};
    RecordingSink sink;
    c->MakeCurrent();
    c->RenderScene(sink);
    const std::vector<Point3> tri = VerticesOfColour(sink, red);
    const std::vector<Point3> line = VerticesOfColour(sink, blue);
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_NEAR(tri[0].x, 0, 1e-12);
    EXPECT_NEAR(tri[0].y, 1, 1e-12);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[1].x, -1, 1e-12);
    // The triangle batch comes before the line batch.
    const std::string trace = sink.Trace();
    EXPECT_LT(trace.find('V'), trace.rfind("BC"));

    // Mirror across the y axis keeps the corner order 0, 1, 2 for loose triangles.
    d.Engine().m_previewMode = kPreviewMirror;
    sink.Clear();
    c->RenderScene(sink);
    const std::vector<Point3> mirrored = VerticesOfColour(sink, red);
    ASSERT_EQ(mirrored.size(), 3u);
    EXPECT_NEAR(mirrored[0].x, -1, 1e-12);
    EXPECT_NEAR(mirrored[1].x, -2, 1e-12);

    // Zero direction: neither mirror nor rotate draws anything.
    d.Engine().m_cursorPoint = {{0, 0, 5}, 0};
    for (int mode : {kPreviewMirror, kPreviewRotate}) {
        d.Engine().m_previewMode = mode;
        sink.Clear();
        c->RenderScene(sink);
        EXPECT_TRUE(VerticesOfColour(sink, red).empty());
        EXPECT_TRUE(VerticesOfColour(sink, blue).empty());
    }
}

TEST_F(ViewRender, ScalePreviewMeasuresXAndYWhateverThePlane) {
    const Point3 red{1, 0, 0};
    d.Frame().previewTriangles.Add(new CadTriangle(Triangle({2, 2, 2}, {3, 2, 2}, {2, 3, 2}, red)));
    d.Frame().workPlane = kPlaneYZ;
    d.Engine().m_previewMode = kPreviewScale;
    d.Engine().m_previewScale[0] = 2;
    d.Engine().m_previewAxes = kScaleX;
    d.Engine().m_basePoint = {{1, 1, 1}, 0};
    d.Engine().m_cursorPoint = {{4, 5, 1}, 0};  // |(3, 4)| = 5, factor 2.5
    RecordingSink sink;
    c->MakeCurrent();
    c->RenderScene(sink);
    const std::vector<Point3> v = VerticesOfColour(sink, red);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_DOUBLE_EQ(v[0].x, 1 + 2.5 * 1);
    EXPECT_DOUBLE_EQ(v[0].y, 2);
    // A zero reference length draws the preview unscaled instead of dividing by zero.
    d.Engine().m_previewScale[0] = 0;
    sink.Clear();
    c->RenderScene(sink);
    EXPECT_DOUBLE_EQ(VerticesOfColour(sink, red)[0].x, 2);
}

TEST_F(ViewRender, StretchMovesCornersOnTheBasePointAndHidesTheOriginal) {
    const Point3 red{1, 0, 0};
    d.Frame().triangles.Add(new CadTriangle(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, red)));
    d.Frame().triangles[0].state = kStateSelected;
    d.Frame().selection.Add(new SelItem{kSelTriangle, 0});
    // A selected group without a preview group at its place, and stale entries.
    CadLine l = Line({0, 0, 0}, {1, 1, 0}, {0, 1, 0});
    d.Frame().groups.AddLine(l, 300);
    d.Frame().selection.Add(new SelItem{kSelGroup, 0});
    d.Frame().selection.Add(new SelItem{kSelLine, 7});
    d.Frame().selection.Add(new SelItem{kSelGroup, 9});
    d.Engine().m_previewMode = kPreviewStretch;
    d.Engine().m_basePoint = {{1, 0, 0}, 1};
    d.Engine().m_cursorPoint = {{2, 0.5, 0}, 0};
    RecordingSink sink;
    c->MakeCurrent();
    c->RenderScene(sink);
    const std::vector<Point3> v = VerticesOfColour(sink, red);
    ASSERT_GE(v.size(), 3u);
    EXPECT_TRUE(PointEquals(v[1], Point3{2, 0.5, 0}));
    EXPECT_EQ(d.Frame().triangles[0].state, 0);
}

// Normals: white segments of the viewport's normal size from every corner of
// every loose triangle, hidden, shown or selected, display flags aside; then
// the groups' triangles.
TEST_F(ViewRender, NormalsAreDrawnForEveryLooseTriangleWhateverItsState) {
    const Point3 red{1, 0, 0}, white{1, 1, 1};
    for (int32_t state : {kStateHidden, kStateNormal, kStateSelected}) {
        d.Frame().triangles.Add(new CadTriangle(Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, red)));
        d.Frame().triangles.Last().state = state;
    }
    d.Frame().groups.AddTriangle(Triangle({5, 0, 0}, {6, 0, 0}, {5, 1, 0}, red), 300);
    d.Frame().displayFlags = kShowLines;
    c->m_showNormals = 1;
    c->m_normalSize = 0.25;
    RecordingSink sink;
    c->MakeCurrent();
    c->RenderScene(sink);
    const std::vector<Point3> v = VerticesOfColour(sink, white);
    ASSERT_EQ(v.size(), 4u * 6u);
    for (size_t i = 0; i < v.size(); i += 2) {
        EXPECT_DOUBLE_EQ(v[i + 1].z - v[i].z, 0.25) << i;
        EXPECT_EQ(v[i + 1].x, v[i].x) << i;
    }
    EXPECT_EQ(v[18].x, 5.0);
    c->m_showNormals = 0;
    sink.Clear();
    c->RenderScene(sink);
    EXPECT_TRUE(VerticesOfColour(sink, white).empty());
}

TEST_F(ViewRender, RubberRectangleSpansAnchorAndCursorEvenWithOrtho) {
    d.Engine().m_rubberBand.kind = 2;
    d.Engine().m_rubberBand.anchor = {1, 1, 0};
    d.Engine().m_cursorPoint = {{3, 4, 0}, 0};
    d.Frame().orthoMode = 1;
    d.Frame().currentColor = {0.25, 0.5, 0.75};
    RecordingSink sink;
    c->MakeCurrent();
    c->RenderScene(sink);
    const std::vector<Point3> v = VerticesOfColour(sink, d.Frame().currentColor);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_TRUE(PointEquals(v[1], Point3{3, 1, 0}));
    EXPECT_TRUE(PointEquals(v[3], Point3{3, 4, 0}));
    EXPECT_TRUE(PointEquals(v[5], Point3{1, 4, 0}));
}

TEST_F(ViewRender, TextureProjectionPreviewComputesCoordinatesFromTheCursor) {
    d.Frame().triangles.Add(new CadTriangle(Triangle({1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {1, 1, 1})));
    d.Frame().triangles[0].state = kStateSelected;
    d.Frame().selection.Add(new SelItem{kSelTriangle, 0});
    d.Engine().m_texPreview = 1;
    d.Engine().m_previewAxes = 2;
    d.Engine().m_previewScale[0] = 2;
    d.Engine().m_previewScale[1] = 0.5;
    d.Engine().m_cursorPoint = {{1, 1, 0}, 0};
    RecordingSink sink;
    c->MakeCurrent();
    c->RenderScene(sink);
    std::vector<std::pair<float, float>> uv;
    for (const SinkEvent& e : sink.Events())
        if (e.kind == SinkEvent::kTexCoord) uv.emplace_back(e.s, e.t);
    // Smooth mode draws the selected triangle tinted first, then the preview.
    ASSERT_EQ(uv.size(), 6u);
    EXPECT_FLOAT_EQ(uv[3].first, 2 * 1 - 1);
    EXPECT_FLOAT_EQ(uv[3].second, 0.5f * 2 - 1);
    EXPECT_FLOAT_EQ(uv[4].first, 2 * 4 - 1);
    EXPECT_FLOAT_EQ(uv[5].second, 0.5f * 5 - 1);
}

// Plane Y in the tex command: the preview with the cursor on the offset point
// shows exactly the pairs the command then writes, U from x and V from z.
TEST_F(ViewRender, TextureProjectionPreviewOnPlaneYMatchesTheProjectedResult) {
    d.Frame().triangles.Add(new CadTriangle(Triangle({1, 2, 3}, {4, 2, 7}, {1, 5, 3}, {1, 1, 1})));
    d.Frame().triangles[0].state = kStateSelected;
    d.Frame().selection.Add(new SelItem{kSelTriangle, 0});
    d.Word("tex");
    d.Word("y");
    d.Word("u");
    d.Number(2);
    d.CursorMove(0.5, 9, 0.25);
    RecordingSink sink;
    c->MakeCurrent();
    c->RenderScene(sink);
    std::vector<std::pair<float, float>> preview;
    for (const SinkEvent& e : sink.Events())
        if (e.kind == SinkEvent::kTexCoord) preview.emplace_back(e.s, e.t);
    ASSERT_EQ(preview.size(), 6u);
    d.Point(0.5, 9, 0.25);
    const CadTriangle& t = d.Frame().triangles[0];
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(preview[3 + k].first, static_cast<float>(t.UvAt(k).u)) << k;
        EXPECT_FLOAT_EQ(preview[3 + k].second, static_cast<float>(t.UvAt(k).v)) << k;
    }
    EXPECT_DOUBLE_EQ(t.uv1.u, 2 * 4 - 0.5);
    EXPECT_DOUBLE_EQ(t.uv1.v, 7 - 0.25);
}

}  // namespace
