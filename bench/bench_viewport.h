// The program's main window as the benchmarks that draw and pick measure it:
// shown at 1100 x 1000 without the UCS icon, with its viewport current and
// ready to draw.
#pragma once

#include <wx/frame.h>

#include "bench_wx.h"
#include "mainwin/cad_form.h"
#include "view/gl_app_area.h"

namespace benchwx {

inline CadForm* ShowMainWindow() {
    auto* form = new CadForm(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1100, 1000), wxDEFAULT_FRAME_STYLE);
    form->Show();
    form->ucsIconMode = kUcsOff;
    return form;
}

// The window's active viewport once it has come up at least 600 pixels tall,
// made current and with its GL state set up; nullptr when it does not come up.
inline GLAppArea* ReadyViewport(CadForm& form) {
    GLAppArea* canvas = nullptr;
    for (int i = 0; i < 500 && !canvas; ++i) {
        Pump();
        canvas = form.ActiveCanvas();
        if (canvas && (!canvas->MakeCurrent() || canvas->GetClientSize().y < 600)) canvas = nullptr;
    }
    if (canvas && !canvas->m_glReady) canvas->InitGL();
    return canvas;
}

}  // namespace benchwx
