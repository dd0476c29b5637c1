// Test harness for GUI tests: starts wx once, turns wx asserts into test
// failures, and waits for a GL canvas to be realised before GL work.
#pragma once

#include <wx/glcanvas.h>

namespace kvtest {

// Pumps events until the canvas can make the context current (GTK3 realises
// windows lazily), at most a few seconds. True when the context is current.
bool WaitUntilCurrent(wxGLCanvas* canvas, wxGLContext* context);

// Runs pending events once.
void PumpEvents();

}  // namespace kvtest
