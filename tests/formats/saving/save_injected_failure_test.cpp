// Saves whose system calls fail, one at a time, through the table of calls a
// save makes: every write, fsync, rename, ftruncate, fallocate and close of a
// save through a new file and of a rewrite in place, for a growing and a
// shrinking model in both encodings. After each the file holds the old model
// or the new one byte for byte, and the message says which; a failure that
// also stops the old content from being put back says the file may be
// damaged. A signal that asks the program to end in the middle of a rewrite
// takes effect once the file is whole.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "../save_test_support.h"
#include "formats/message_text.h"
#include "formats/saving/save_calls.h"
#include "save_injection.h"

namespace {

using savetest::Content;
using savetest::Encoded;
using savetest::Folder;
using savetest::Put;

using namespace saveinject;

enum class Route { kRename, kRewrite };

// The old model where the route finds it: one name, or two hard links (which
// a save rewrites in place).
std::string PutOld(const Folder& folder, Route route, const std::string& old) {
    const std::string model = folder.File("model.kvr");
    Put(model, old);
    savetest::AgeFile(model);
    if (route == Route::kRewrite) link(model.c_str(), folder.File("other.kvr").c_str());
    return model;
}

struct Case {
    Route route;
    bool growing, binary;
    std::string What() const {
        return std::string(route == Route::kRename ? "renamed over" : "rewritten in place") +
               (growing ? ", growing" : ", shrinking") + (binary ? ", binary" : ", text");
    }
};

class InjectedFailure : public ::testing::Test {
protected:
    void SetUp() override {
        savetest::AddTriangles(small_, 300);
        savetest::AddTriangles(large_, 1000);
    }
    const TestDoc& Saved(const Case& c) const { return c.growing ? large_ : small_; }
    std::string Old(const Case& c) const { return Encoded(c.growing ? small_ : large_, c.binary); }
    TestDoc small_, large_;
};

// The calls of one save that fails nowhere, by kind.
std::array<int, kCallKinds> CallsOf(const Case& c, const TestDoc& saved, const std::string& old) {
    Folder folder;
    const std::string model = PutOld(folder, c.route, old);
    const Injection counting =
        WithFailing(kWrite, 0, Mode::kOnce, [&] { EXPECT_TRUE(savetest::Save(model, saved, c.binary).ok); });
    EXPECT_EQ(Content(model), Encoded(saved, c.binary));
    return counting.counts;
}

// Which message the save gives when the chosen call alone fails: the last
// fsync of either route, and the close of the rewritten file, come once the
// file holds the whole new model; any other failure leaves the old one.
bool NotConfirmedAlone(const Case& c, Call kind, int at, const std::array<int, kCallKinds>& calls) {
    return (kind == kFsync && at == calls[kFsync]) || (c.route == Route::kRewrite && kind == kClose);
}

TEST_F(InjectedFailure, EveryFailingCallLeavesTheOldModelOrTheNewOneAndSaysWhich) {
    int damagedSeen = 0;
    for (Route route : {Route::kRename, Route::kRewrite}) {
        for (bool growing : {true, false}) {
            for (bool binary : {true, false}) {
                const Case c{route, growing, binary};
                const std::string old = Old(c), now = Encoded(Saved(c), binary);
                const std::array<int, kCallKinds> calls = CallsOf(c, Saved(c), old);
                // Each route makes the calls it is known by.
                EXPECT_GT(calls[route == Route::kRename ? kRename : kPwrite], 0) << c.What();
                EXPECT_GT(calls[kFsync], 0) << c.What();
                EXPECT_GT(calls[kClose], 0) << c.What();
                if (route == Route::kRewrite) {
                    EXPECT_EQ(calls[kFallocate], growing ? 1 : 0) << c.What();
                    EXPECT_EQ(calls[kFtruncate], growing ? 0 : 1) << c.What();
                }
                for (int kind = 0; kind < kCallKinds; ++kind) {
                    for (int at = 1; at <= calls[kind]; ++at) {
                        for (Mode mode : {Mode::kOnce, Mode::kOnceThenAll, Mode::kShortOnce, Mode::kShortThenAll}) {
                            const bool alone = mode == Mode::kOnce || mode == Mode::kShortOnce;
                            const bool halfWrite = mode == Mode::kShortOnce || mode == Mode::kShortThenAll;
                            if (halfWrite && kind != kWrite && kind != kPwrite) continue;
                            SCOPED_TRACE(c.What() + ", " + kCallNames[kind] + " " + std::to_string(at) + " of " +
                                         std::to_string(calls[kind]) + ", mode " +
                                         std::to_string(static_cast<int>(mode)));
                            Folder folder;
                            const std::string model = PutOld(folder, route, old);
                            const struct stat before = savetest::StatOf(model);
                            const size_t entries = folder.Entries();
                            NativeWriteResult r;
                            WithFailing(static_cast<Call>(kind), at, mode,
                                        [&] { r = savetest::Save(model, Saved(c), binary); });
                            const std::string content = Content(model);
                            EXPECT_EQ(r.messageArgument, model);
                            EXPECT_EQ(r.error, EIO);
                            EXPECT_EQ(folder.Entries(), entries) << "a temporary file was left behind";
                            if (route == Route::kRewrite) {
                                EXPECT_TRUE(Content(folder.File("other.kvr")) == content) << "the names differ";
                            }
                            if (r.message == kSaveDamagedMessage) {
                                ++damagedSeen;
                                EXPECT_FALSE(alone) << "a restore that could not fail was said to fail";
                                EXPECT_FALSE(r.ok);
                                EXPECT_EQ(r.restoreError, EIO);
                                continue;
                            }
                            const bool wrote = r.message == kSaveNotConfirmedMessage;
                            EXPECT_TRUE(wrote || r.message == kSaveFailedMessage) << r.message;
                            EXPECT_EQ(r.ok, wrote);
                            if (alone) {
                                EXPECT_EQ(wrote, NotConfirmedAlone(c, static_cast<Call>(kind), at, calls));
                            }
                            if (wrote) {
                                EXPECT_TRUE(content == now) << "said to be saved, but the new model is not there";
                                continue;
                            }
                            EXPECT_TRUE(content == old) << "said to be as it was, but the old model is not there";
                            const struct stat after = savetest::StatOf(model);
                            EXPECT_TRUE(savetest::SameTime(after.st_mtim, before.st_mtim)) << "its time changed";
                            EXPECT_EQ(after.st_ino, before.st_ino);
                        }
                    }
                }
            }
        }
    }
    // A shrinking model rewritten in place is whole in neither form between
    // its overwrite and its cut: a failure there that the put-back meets
    // again is the damaged case.
    EXPECT_GT(damagedSeen, 0);
}

// A rename that fails, and a folder that cannot be synced after the rename,
// in a save to a new name: no file, or the new file with the line that says
// it is not confirmed on the disk.
TEST_F(InjectedFailure, ASaveToANewNameIsMadeDurableOrSaysSo) {
    for (Call kind : {kRename, kFsync}) {
        SCOPED_TRACE(kCallNames[kind]);
        Folder folder;
        const std::string model = folder.File("new.kvr");
        NativeWriteResult r;
        // The folder's sync follows the file's.
        WithFailing(kind, kind == kFsync ? 2 : 1, Mode::kOnce, [&] { r = savetest::Save(model, large_, true); });
        EXPECT_EQ(r.ok, kind == kFsync);
        EXPECT_EQ(r.message, kind == kFsync ? kSaveNotConfirmedMessage : kSaveFailedMessage);
        EXPECT_EQ(RegularFileExists(model), kind == kFsync);
        EXPECT_EQ(folder.Entries(), kind == kFsync ? 3u : 2u);
    }
    // Without a failure the folder is synced after the rename.
    Folder folder;
    const Injection counting =
        WithFailing(kWrite, 0, Mode::kOnce, [&] { EXPECT_TRUE(savetest::Save(folder.File("new.kvr"), large_, true).ok); });
    EXPECT_EQ(counting.counts[kRename], 1);
    EXPECT_EQ(counting.counts[kFsync], 2);
}

// An extended attribute that the new file cannot take sends the save to the
// rewrite in place, which keeps the file with its attributes.
TEST_F(InjectedFailure, AnAttributeANewFileCannotTakeKeepsTheFileWhereItIs) {
    Folder folder;
    const std::string model = folder.File("model.kvr");
    Put(model, Encoded(small_, true));
    if (setxattr(model.c_str(), "user.project", "tower-B", 7, 0) != 0)
        GTEST_SKIP() << "the test's filesystem keeps no user attributes";
    const ino_t inode = savetest::StatOf(model).st_ino;
    WithFailing(kFsetxattr, 1, Mode::kOnce, [&] { EXPECT_TRUE(savetest::Save(model, large_, true).ok); });
    EXPECT_EQ(savetest::StatOf(model).st_ino, inode);
    EXPECT_EQ(Content(model), Encoded(large_, true));
    char value[16] = {};
    EXPECT_EQ(getxattr(model.c_str(), "user.project", value, sizeof value), 7);
    EXPECT_STREQ(value, "tower-B");
    EXPECT_EQ(folder.Entries(), 3u);
}

// ---- a signal in the middle of a rewrite ----

// Saves in a child process whose second write of the rewrite first asks the
// program to end (sent to the saving thread, or to the process while a second
// thread runs, which the system may pick to receive it); the signal that
// ended the child, or 0.
enum class Sender { kSavingThread, kProcessWithASecondThread };

Sender g_sender;

// Ends a child once the save has returned. A signal sent to the process may be
// taken by the second thread only after the save's hold has ended; it then
// ends the process from that thread a moment later, so the child waits for it
// before exiting (a signal that was lost makes it exit after the wait).
[[noreturn]] void ExitAfterTheSave(bool ok) {
    if (g_sender == Sender::kProcessWithASecondThread) sleep(5);
    _exit(ok ? 0 : 1);
}

int SaveInterruptedInChild(const std::string& path, const TestDoc& doc, Sender sender) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        g_sender = sender;
        pthread_t other{};
        if (sender == Sender::kProcessWithASecondThread &&
            pthread_create(&other, nullptr, [](void*) -> void* { for (;;) pause(); }, nullptr) != 0)
            _exit(97);
        g_system = SaveSystemCalls();
        SaveSystemCalls().pwrite = [](int fd, const void* b, size_t n, off_t at) {
            static int writes = 0;
            if (++writes == 2) {
                if (g_sender == Sender::kSavingThread) raise(SIGTERM);
                else kill(getpid(), SIGTERM);
            }
            return g_system.pwrite(fd, b, n, at);
        };
        const NativeWriteResult r = SaveNativeBinaryFile(path, doc.View());
        ExitAfterTheSave(r.ok);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status);
}

// The file's growth is written first, then its old bytes are overwritten: a
// signal that ended the program between the two would leave the old model
// with the new one's tail. It ends the program once the new model is whole.
TEST_F(InjectedFailure, ASignalDuringTheRewriteTakesEffectOnceTheFileIsWhole) {
    for (Sender sender : {Sender::kSavingThread, Sender::kProcessWithASecondThread}) {
        SCOPED_TRACE(static_cast<int>(sender));
        Folder folder;
        const std::string model = PutOld(folder, Route::kRewrite, Encoded(small_, true));
        EXPECT_EQ(SaveInterruptedInChild(model, large_, sender), SIGTERM);
        EXPECT_TRUE(Content(model) == Encoded(large_, true)) << "the file is a mix of the old and the new model";
        EXPECT_TRUE(Content(folder.File("other.kvr")) == Encoded(large_, true));
    }
}

// ---- a signal in the middle of a save through a new file ----

// The call of the ordinary route in which the signal comes, and whether the
// file then holds the new model: the rename has begun, or is done.
struct SignalStep {
    Call kind;
    int at;
    bool newModel;
};

SignalStep g_step;
int g_stepCalls = 0;

void SignalIfDue(Call kind) {
    if (kind != g_step.kind || ++g_stepCalls != g_step.at) return;
    if (g_sender == Sender::kSavingThread) raise(SIGTERM);
    else kill(getpid(), SIGTERM);
}

// Saves in a child process in which the signal comes as the step's call
// begins; the signal that ended the child, or 100 plus its exit status.
int SaveSignalledInChild(const std::string& path, const TestDoc& doc, bool binary, SignalStep step, Sender sender) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        g_sender = sender;
        g_step = step;
        pthread_t other{};
        if (sender == Sender::kProcessWithASecondThread &&
            pthread_create(&other, nullptr, [](void*) -> void* { for (;;) pause(); }, nullptr) != 0)
            _exit(97);
        g_system = SaveSystemCalls();
        SaveCalls& calls = SaveSystemCalls();
        calls.write = [](int fd, const void* b, size_t n) {
            SignalIfDue(kWrite);
            return g_system.write(fd, b, n);
        };
        calls.fsync = [](int fd) {
            SignalIfDue(kFsync);
            return g_system.fsync(fd);
        };
        calls.close = [](int fd) {
            SignalIfDue(kClose);
            return g_system.close(fd);
        };
        calls.rename = [](const char* from, const char* to) {
            SignalIfDue(kRename);
            return g_system.rename(from, to);
        };
        const NativeWriteResult r = savetest::Save(path, doc, binary);
        ExitAfterTheSave(r.ok);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status);
}

// Whatever step of the save a signal that ends the program comes at, no new
// file is left beside the model, and the model is the old one or the new one
// whole: the first and a later write of the content, the flush of the new
// file, its close, the rename over the model and the flush of the folder.
TEST_F(InjectedFailure, ASignalAtAnyStepOfASaveThroughANewFileLeavesNoNewFile) {
    const SignalStep steps[] = {{kWrite, 1, false}, {kWrite, 2, false}, {kFsync, 1, false},
                                {kClose, 1, false}, {kRename, 1, true}, {kFsync, 2, true}};
    // More than one piece of content, so the content takes more than one write.
    TestDoc saved;
    savetest::AddTriangles(saved, 5000);
    for (bool binary : {true, false}) {
        const std::string oldBytes = Encoded(small_, binary), newBytes = Encoded(saved, binary);
        ASSERT_GT(newBytes.size(), size_t{1} << 20);
        for (const SignalStep& step : steps) {
            for (Sender sender : {Sender::kSavingThread, Sender::kProcessWithASecondThread}) {
                SCOPED_TRACE(std::string(binary ? "binary, " : "text, ") + kCallNames[step.kind] + " " +
                             std::to_string(step.at) + (sender == Sender::kSavingThread ? ", thread" : ", process"));
                Folder folder;
                const std::string model = PutOld(folder, Route::kRename, oldBytes);
                EXPECT_EQ(SaveSignalledInChild(model, saved, binary, step, sender), SIGTERM);
                EXPECT_EQ(folder.Entries(), 3u) << "a new file was left beside the model";  // ".", ".." and the model
                // A signal sent to the process reaches the other thread when the
                // scheduler runs it, which may be after the rename: then the save
                // has finished first, and the new model is as whole as the old.
                const std::string content = Content(model);
                if (step.newModel) EXPECT_TRUE(content == newBytes);
                else if (sender == Sender::kSavingThread) EXPECT_TRUE(content == oldBytes);
                else EXPECT_TRUE(content == oldBytes || content == newBytes);
            }
        }
    }
}

}  // namespace
