// Helpers for viewport tests: show the driver's main window, wait for the
// active canvas to be realised and initialised, draw a frame and read pixels.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "support/driver.h"
#include "view/gl_app_area.h"

namespace kvtest {

// Shows the main window and returns the active viewport's canvas once its
// context can be made current and its GL state is initialised; null on timeout.
GLAppArea* ShowViewport(Driver& driver);

// Draws the scene into the back buffer with the canvas's context current.
void RenderNow(GLAppArea* canvas);

// RGB of the back buffer at window pixel (x, y), y counted downwards.
std::array<int, 3> PixelAt(GLAppArea* canvas, int x, int y);

// Window position (x right, y down) of a model point in the canvas's current view.
void WindowOf(GLAppArea* canvas, const Point3& p, double& x, double& y);

// The window pixel of a model point, rounded.
wxPoint PixelOf(GLAppArea* canvas, const Point3& p);
// The pointer moved to a pixel with no button down, and a left click there
// (press and release), each handed to the canvas's handlers directly.
void MouseMove(GLAppArea* canvas, wxPoint at);
void LeftClick(GLAppArea* canvas, wxPoint at);
// The pointer moved next to the hot grip at a model point of the current view,
// and a click on the grip with the grip popup's entry chosen. A fatal failure
// when the grip did not take the pointer: call it under ASSERT_NO_FATAL_FAILURE.
void ClickGrip(Driver& driver, GLAppArea* canvas, const Point3& grip, int entry);

// A shown viewport without the UCS icon, so its pixels hold only what a test draws.
struct ViewportTest : ::testing::Test {
    Driver d;
    GLAppArea* c = nullptr;
    void SetUp() override {
        c = ShowViewport(d);
        ASSERT_NE(c, nullptr);
        d.Frame().ucsIconMode = kUcsOff;
    }
};

}  // namespace kvtest
