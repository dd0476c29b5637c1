// The OpenGL vertex sink draws what a group emits: a coloured triangle and a
// textured one, read back from the frame buffer.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <GL/gl.h>

#include <cstdint>

#include "model/group.h"
#include "support/wx_harness.h"
#include "view/gl_sink.h"

namespace {

// A shown canvas with its own current context, torn down after the test.
class GlSinkTest : public testing::Test {
protected:
    // Makes the canvas context current before any GL call; an ASSERT failing here ends the test
    // before its body runs. The viewport uses the real client size, which can differ from the 120
    // by 120 asked for.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "sink", wxDefaultPosition, wxSize(120, 120));
        wxGLAttributes attrs;
        attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        canvas_ = new wxGLCanvas(frame_, attrs, wxID_ANY, wxDefaultPosition, wxSize(120, 120));
        context_ = new wxGLContext(canvas_);
        frame_->Show();
        ASSERT_TRUE(kvtest::WaitUntilCurrent(canvas_, context_));
        const wxSize size = canvas_->GetClientSize();
        width_ = size.x;
        height_ = size.y;
        glViewport(0, 0, width_, height_);
        // Identity projection and modelview map object coordinates straight to normalized device
        // coordinates, so the triangle's ±0.9 corners fall inside the viewport.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Clearing to black means a pixel the sink failed to draw reads 0, 0, 0, which matches
        // neither the red nor the blue expectation.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override {
        // The context is deleted before the frame is destroyed, and events are pumped so the
        // frame's destruction can complete before the next test.
        delete context_;
        if (frame_) frame_->Destroy();
        kvtest::PumpEvents();
    }

    void CentrePixel(unsigned char px[4]) {
        // glFinish completes drawing before the read. The back buffer is read because nothing
        // swaps buffers; for a 120 by 120 client this reads pixel (60, 60).
        glFinish();
        glReadBuffer(GL_BACK);
        glReadPixels(width_ / 2, height_ / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    }

    // A group holding one triangle that covers the centre of the viewport.
    static CadGroup CentreTriangle(const Point3& colour, int32_t texture) {
        CadGroup g;
        CadTriangle& t = g.triangles.AddNew();
        // The triangle contains the centre: at y = 0 its edges span x from -0.45 to 0.45.
        t.vertex0 = {-0.9, -0.9, 0};
        t.vertex1 = {0.9, -0.9, 0};
        t.vertex2 = {0, 0.9, 0};
        t.color0 = t.color1 = t.color2 = colour;
        t.normal0 = t.normal1 = t.normal2 = {0, 0, 1};
        t.textureIndex = texture;
        return g;
    }

    wxFrame* frame_ = nullptr;
    wxGLCanvas* canvas_ = nullptr;
    wxGLContext* context_ = nullptr;
    int width_ = 0, height_ = 0;
};

TEST_F(GlSinkTest, ColouredTriangleIsDrawn) {
    const CadGroup g = CentreTriangle({1, 0, 0}, 0);
    GlSink sink;
    // Texture index 0 with no names passes no texture for the sink to bind.
    int32_t bound = 0;
    sink.Begin(SinkBatch::kTriangles);
    g.DrawTriangles(sink, TextureSlots{&bound, nullptr, 0});
    sink.End();
    unsigned char px[4] = {0, 0, 0, 0};
    CentrePixel(px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlSinkTest, TexturedTriangleShowsItsTexture) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Nearest filtering without mipmaps keeps the one-level texture complete; the default
    // minification filter expects mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const unsigned char blue[4] = {0, 0, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_2D);

    // Index 1 maps to tex. A white vertex colour lets the blue texel show through, and bound must
    // become 1.
    const uint32_t names[2] = {0, tex};
    int32_t bound = 0;
    const CadGroup g = CentreTriangle({1, 1, 1}, 1);
    GlSink sink;
    sink.Begin(SinkBatch::kTriangles);
    g.DrawTriangles(sink, TextureSlots{&bound, names, 2});
    sink.End();
    unsigned char px[4] = {0, 0, 0, 0};
    CentrePixel(px);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Texturing is turned off again so later tests start without it.
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &tex);
}

}  // namespace
