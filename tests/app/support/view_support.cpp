// Viewport test helpers: realisation wait, direct rendering and read-back,
// pointer moves and clicks.
#include "support/view_support.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "model/screen.h"
#include "support/scripted_modal.h"
#include "support/wx_harness.h"

namespace kvtest {

// Polls for up to ten seconds with 10 ms sleeps, rereading ActiveCanvas on each pass. The canvas
// must be taller than 10 pixels and able to make its context current before InitGL is run once.
GLAppArea* ShowViewport(Driver& driver) {
    driver.Frame().Show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        PumpEvents();
        GLAppArea* canvas = driver.Frame().ActiveCanvas();
        if (canvas && canvas->GetClientSize().y > 10 && canvas->MakeCurrent()) {
            if (!canvas->m_glReady) canvas->InitGL();
            return canvas;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

void RenderNow(GLAppArea* canvas) {
    // Does nothing when the context cannot be made current.
    if (!canvas->MakeCurrent()) return;
    if (!canvas->m_glReady) canvas->InitGL();
    canvas->RenderScene();
    // glFinish waits for the drawing to complete, so later reads of the back buffer see it.
    glFinish();
}

std::array<int, 3> PixelAt(GLAppArea* canvas, int x, int y) {
    canvas->MakeCurrent();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    unsigned char px[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count up from the bottom. For example, with a viewport height of 100, window y 0
    // reads row 99. Alpha is dropped.
    glReadPixels(x, vp[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

void WindowOf(GLAppArea* canvas, const Point3& p, double& x, double& y) {
    canvas->MakeCurrent();
    const ViewMatrices vm = GLAppArea::ReadMatrices();
    const WindowPoint w = ProjectToWindow(vm.m, vm.viewport, p);
    x = w.x;
    // Flips the projected y so it counts downwards, as window pixels do.
    y = vm.viewport[3] - w.y;
}

wxPoint PixelOf(GLAppArea* canvas, const Point3& p) {
    double x = 0, y = 0;
    WindowOf(canvas, p, x, y);
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

namespace {
wxMouseEvent MouseEvent(wxEventType type, wxPoint at, bool left) {
    wxMouseEvent e(type);
    e.m_x = at.x;
    e.m_y = at.y;
    e.m_leftDown = left;
    return e;
}
}  // namespace

void MouseMove(GLAppArea* canvas, wxPoint at) {
    wxMouseEvent e = MouseEvent(wxEVT_MOTION, at, false);
    canvas->OnMotion(e);
}

void LeftClick(GLAppArea* canvas, wxPoint at) {
    RenderNow(canvas);
    wxMouseEvent down = MouseEvent(wxEVT_LEFT_DOWN, at, true);
    canvas->OnLeftDown(down);
    wxMouseEvent up = MouseEvent(wxEVT_LEFT_UP, at, false);
    canvas->OnLeftUp(up);
}

void ClickGrip(Driver& driver, GLAppArea* canvas, const Point3& grip, int entry) {
    RenderNow(canvas);
    const wxPoint at = PixelOf(canvas, grip);
    // The pointer lands 2 px right of and 2 px above the grip; the assertion checks that the grip
    // took the pointer. The popup choice is queued before the click so the scripted seam can
    // answer the grip popup.
    MouseMove(canvas, at + wxPoint(2, -2));  // the grip pulls the pointer onto itself
    ASSERT_EQ(driver.Engine().m_cursorPoint.flag, 1);
    Script().popupChoices.push_back(entry);
    LeftClick(canvas, at);
}

}  // namespace kvtest
