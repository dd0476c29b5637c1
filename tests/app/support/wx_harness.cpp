// Harness implementation and the test binary's main: wx is started before the
// tests run (unless the tests are only being listed) and cleaned up after.
#include "support/wx_harness.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

namespace kvtest {

void PumpEvents() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

bool WaitUntilCurrent(wxGLCanvas* canvas, wxGLContext* context) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        PumpEvents();
        if (canvas->IsShownOnScreen() && canvas->SetCurrent(*context)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace kvtest

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assert at " << file << ":" << line << " in " << func << ": " << cond << " "
                  << msg;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp());
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start wx (is there a display? run under xvfb-run -a)\n");
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    wxTheApp->CallOnInit();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
