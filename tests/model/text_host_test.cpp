// The built-in model host: harmless defaults until the program installs its own.
#include <gtest/gtest.h>

#include "model/host.h"
#include "model/stroke_font.h"
#include "model/text.h"

namespace {

// Stands in for the program's host: it records each message as message|caption|style and wraps
// translated strings in angle brackets, so the test sees which strings went through Translate.
struct Recorder : ModelHost {
    std::string ProgramPath() override { return "/some/where"; }
    void ShowMessage(const std::string& m, const std::string& c, int style) override {
        last = m + "|" + c + "|" + std::to_string(style);
    }
    std::string Translate(const std::string& t) override { return "<" + t + ">"; }
    std::string last;
};

// Until a host is installed, ShowFatalError shows nothing; afterwards both message and caption are
// translated, with the ok-and-error-icon style. Setting nullptr restores the default.
TEST(ModelHost, DefaultIsHarmlessAndReplaceable) {
    EXPECT_EQ(GetModelHost().ProgramPath(), "");
    ShowFatalError("Open failed");  // dropped
    Recorder r;
    SetModelHost(&r);
    ShowFatalError("Open failed");
    EXPECT_EQ(r.last, "<Open failed>|<Fatal error>|" + std::to_string(kMsgOk | kMsgIconError));
    SetModelHost(nullptr);
    EXPECT_EQ(GetModelHost().ProgramPath(), "");
}

// Changing the copy's stroke must leave the original's unchanged.
TEST(CadText, CopiesDeep) {
    CadTextArray a;
    a.AddNew().strokes.AddNew().SetP0(1, 2, 3);
    CadTextArray b = a;
    b[0].strokes[0].SetP0(0, 0, 0);
    EXPECT_EQ(a[0].strokes[0].p0.x, 1);
    EXPECT_EQ(a[0].state, 1);
}

}  // namespace
