// Test harness for GUI tests: starts wx once, turns wx asserts into test
// failures, and waits for a GL canvas to be realised before GL work.
#pragma once

#include <wx/glcanvas.h>

#include <functional>

namespace kvtest {

// Pumps events until the canvas can make the context current (GTK3 realises
// windows lazily), at most a few seconds. True when the context is current.
bool WaitUntilCurrent(wxGLCanvas* canvas, wxGLContext* context);

// Runs pending events once.
void PumpEvents();

// Pumps events for a short while, so what the X server delivers arrives.
void Settle();
// Real keys and clicks reach the program through the X server, which may take a
// while under load: pumps until done() holds (at most about five seconds), then settles.
void WaitFor(const std::function<bool()>& done);

}  // namespace kvtest
