// Open and every Insert refuse a file that is no regular file (a named pipe,
// a folder) or that is larger than the memory available before they read it:
// the history says "Could not open PATH: REASON" in the interface's language,
// the reader's box shows, and nothing is read or placed. A named pipe is
// refused at once; those commands run in a child process with a time limit,
// so a reader that waits on the pipe fails the test instead of stopping the
// suite.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "../formats/memory_available.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::CountLines;
using kvtest::Interface;
using kvtest::Script;
using kvtest::TempDir;

struct Command {
    const char* extension;
    void (CadForm::*run)(wxCommandEvent&);
};

const Command kCommands[] = {
    {".kvr", &CadForm::OnOpen},      {".kvr", &CadForm::OnInsertNative}, {".obj", &CadForm::OnInsertObj},
    {".dxf", &CadForm::OnInsertDxf}, {".3ds", &CadForm::OnInsert3ds},    {".md2", &CadForm::OnInsertMd2},
};

// Runs each command on the file that make(extension) puts in place, in both
// languages; each says reason (English, Spanish) once in the history, shows
// one fatal box and reads nothing.
void ExpectRefused(const std::function<wxString(const TempDir&, const char*)>& make, const char* english,
                   const char* spanish) {
    kvtest::ProgramHost host;
    for (bool inSpanish : {false, true}) {
        const std::unique_ptr<wxLocale> locale = Interface(inSpanish);
        for (const Command& c : kCommands) {
            SCOPED_TRACE(std::string(inSpanish ? "es " : "en ") + c.extension +
                         (c.run == &CadForm::OnOpen ? " open" : " insert"));
            TempDir dir;
            const wxString path = make(dir, c.extension);
            kvtest::Driver d;
            CadForm& f = d.Frame();
            Script().paths.push_back(path);
            Script().messageAnswers.push_back(wxOK);
            if (c.run == &CadForm::OnInsertMd2) {
                Script().dialogs.push_back([](wxDialog& frame) {
                    kvtest::Press(frame, wxID_OK);
                    return frame.GetReturnCode();
                });
            }
            (f.*c.run)(*f.nullEvent);
            const wxString said = (inSpanish ? "No se pudo abrir " : "Could not open ") + path + ": " +
                                  wxString::FromUTF8(inSpanish ? spanish : english);
            EXPECT_EQ(CountLines(d, said), 1u);
            ASSERT_EQ(Script().shown.size(), 1u);
            EXPECT_EQ(Script().shown[0].caption, inSpanish ? "Error fatal" : "Fatal error");
            EXPECT_EQ(f.previewGroups.GetCount(), 0u);
            EXPECT_EQ(f.lines.GetCount() + f.triangles.GetCount() + f.groups.GetCount(), 0u);
            EXPECT_EQ(d.Prompt(), wxGetTranslation("Command:"));
            EXPECT_EQ(f.GetTitle(), "Kelvaro");
        }
    }
}

const char kModel[] = "ver3data=4.0\r\nnumlines=1\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n"
                      "0,0,0,1,1,1,1,0,0,1,0,0,0,0\r\n[END]\r\n";

TEST(RefusedFile, AFolderIsRefusedWithItsReasonByOpenAndEveryInsert) {
    ExpectRefused(
        [](const TempDir& dir, const char* extension) {
            const wxString path = dir.File(wxString("folder") + extension);
            wxMkdir(path);
            return path;
        },
        "Is a directory", "Es una carpeta");
}

// A model one byte larger than the memory available.
TEST(RefusedFile, AFileLargerThanTheMemoryAvailableIsRefusedWithItsReasonByOpenAndEveryInsert) {
    const memtest::MemoryAvailable memory(sizeof kModel - 2);
    ExpectRefused(
        [](const TempDir& dir, const char* extension) {
            const wxString path = dir.File(wxString("model") + extension);
            kvtest::WriteBytes(path, kModel);
            return path;
        },
        "Larger than the memory available", "Mayor que la memoria disponible");
}

const char kPipeChild[] = "KV_REFUSED_PIPE_CHILD";

// The commands on a named pipe; run only in the child process that the test
// below starts (elsewhere it does nothing).
TEST(RefusedFile, NamedPipeInTheChildProcess) {
    if (std::getenv(kPipeChild) == nullptr) return;
    ExpectRefused(
        [](const TempDir& dir, const char* extension) {
            const wxString path = dir.File(wxString("pipe") + extension);
            EXPECT_EQ(mkfifo(path.utf8_string().c_str(), 0600), 0);
            return path;
        },
        "Not a regular file: a named pipe, a device or a socket",
        "No es un archivo normal: una tubería con nombre, un dispositivo o un socket");
}

TEST(RefusedFile, ANamedPipeIsRefusedAtOnceByOpenAndEveryInsert) {
    TempDir dir;
    const std::string output = dir.File("child.txt").utf8_string();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv(kPipeChild, "1", 1);
        char name[] = "app_tests";
        char filter[] = "--gtest_filter=RefusedFile.NamedPipeInTheChildProcess";
        char* argv[] = {name, filter, nullptr};
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // Far more than the child needs to start and run; a reader that waits on
    // the pipe waits for ever.
    int status = 0;
    bool ended = false;
    for (int tick = 0; tick < 1800 && !ended; ++tick) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) usleep(50000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "a command waited on the named pipe";
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadBytes(wxString::FromUTF8(output));
}

}  // namespace
