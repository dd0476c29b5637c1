// Harness implementation and the test binary's main: wx is started before the
// tests run (unless the tests are only being listed) and cleaned up after.
#include "support/wx_harness.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "mainwin/guarded_app.h"
#include "model/memory_reserve.h"
#include "modal/modal_seam.h"
#include "support/scripted_modal.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kvtest {

void PumpEvents() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

void Settle() {
    for (int i = 0; i < 40; ++i) {
        PumpEvents();
        wxMilliSleep(5);
    }
}

void WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        PumpEvents();
        wxMilliSleep(5);
    }
    Settle();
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

// LeakSanitizer asks for this when it starts: fontconfig keeps its caches and
// Mesa's software driver its screen state for the life of the process. A child
// process that refuses allocations inside the toolkit and the GL driver's
// compiler (out_of_memory_sweep_test.cpp) lets what they leak then go too:
// neither lets go of what it held when one of its allocations fails. The
// toolkit's allocations include the handler its header makes inline for a
// Bind before its library, which then runs out, takes it. Nothing of ours is
// suppressed.
extern "C" const char* __lsan_default_suppressions() {
    if (std::getenv("KV_REFUSING_ALLOCATIONS") != nullptr)
        return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:libwx_\nleak:libLLVM\n"
               "leak:wxNewEventFunctor\nleak:libcairo.so\nleak:libpixman\n";
    return "leak:libfontconfig.so\nleak:swrast_dri.so\n";
}

namespace {

// An exception that reaches wx's event handling is answered as the
// program's own application answers it, through the scripted seam.
class TestApp : public GuardedApp {
public:
    bool OnInit() override {
        memoryreserve::Install();
        return true;
    }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assert at " << file << ":" << line << " in " << func << ": " << cond << " "
                  << msg;
}

}  // namespace

int main(int argc, char** argv) {
    // Mesa's software driver would start two pools of rasterising threads per
    // process. The tests draw small viewports and run side by side, so those
    // threads buy nothing, and every thread alive at exit is one more for the
    // leak checker to stop: its tracer has crashed stopping them, once in a
    // few thousand runs, failing a test that had passed. A value set by the
    // caller is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp());
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start wx (is there a display? run under xvfb-run -a)\n");
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // A configuration of the test's own whose program path is the assembled data tree.
    const wxString configFile = wxFileName::CreateTempFileName("kvtest-config");
    auto* config = new wxFileConfig("Kelvaromesh", "Kelvaromesh", configFile, wxEmptyString,
                                    wxCONFIG_USE_LOCAL_FILE);
    config->Write("/MainWindow/ProgramPath", KV_DATA_DIR);
    delete wxConfigBase::Set(config);
    SetModalSeam(&kvtest::Script());
    const int rc = RUN_ALL_TESTS();
    SetModalSeam(nullptr);
    delete wxConfigBase::Set(nullptr);
    wxRemoveFile(configFile);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
