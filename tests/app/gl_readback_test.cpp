// Proves the OpenGL path works in this environment: a canvas with its own
// context clears to a colour and reads that colour back.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <GL/gl.h>

#include "support/wx_harness.h"

namespace {

TEST(GLReadback, ClearColourReadsBack) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "gl", wxDefaultPosition, wxSize(200, 150));
    wxGLAttributes attrs;
    attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    ASSERT_TRUE(wxGLCanvas::IsDisplaySupported(attrs));
    auto* canvas = new wxGLCanvas(frame, attrs, wxID_ANY, wxDefaultPosition, wxSize(200, 150));
    auto* context = new wxGLContext(canvas);
    frame->Show();
    ASSERT_TRUE(kvtest::WaitUntilCurrent(canvas, context));

    const wxSize size = canvas->GetClientSize();
    glViewport(0, 0, size.x, size.y);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    unsigned char px[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(size.x / 2, size.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    delete context;
    frame->Destroy();
    kvtest::PumpEvents();
}

}  // namespace
