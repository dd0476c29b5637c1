// Start and end of wx for the benchmarks that drive the real main window: an
// application that opens nothing of its own and an in-memory configuration, so a
// run writes no settings.
#pragma once

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdio>

namespace benchwx {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// False, after saying why, when wx cannot start (no display).
inline bool Start(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (run under xvfb-run -a)\n");
        return false;
    }
    wxTheApp->CallOnInit();
    delete wxConfigBase::Set(new wxFileConfig(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0));
    return true;
}

// Hands out the events waiting, a few times over, as the main loop would
// between a user's steps.
inline void Pump() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

// Lets the destroyed windows go, then ends wx.
inline void Finish() {
    wxTheApp->ProcessIdle();
    delete wxConfigBase::Set(nullptr);
    wxEntryCleanup();
}

}  // namespace benchwx
