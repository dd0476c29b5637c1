// Saves that fail part way. On every route a save takes (a new file renamed
// over the old one, a file with two hard links rewritten where it is, a file in
// a folder that refuses new files rewritten in place) and in both encodings,
// when a file size limit or a full filesystem stops the write, the old file
// stays byte for byte with its size and modification time, and the failure is
// said with its reason; where the room suffices, the new model is written.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "../native/native_test_support.h"
#include "../save_test_support.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"

namespace {

using savetest::AddTriangles;
using savetest::Content;
using savetest::Encoded;
using savetest::Folder;
using savetest::kNobody;
using savetest::kNogroup;
using savetest::Put;

enum class Route { kRename, kLinks, kInPlace };
constexpr Route kRoutes[] = {Route::kRename, Route::kLinks, Route::kInPlace};

const char* Name(Route route) {
    switch (route) {
        case Route::kRename: return "one name, renamed over";
        case Route::kLinks: return "two hard links, rewritten";
        case Route::kInPlace: return "folder refuses new files, rewritten in place";
    }
    return "";
}

// Puts the old model where the route finds it.
void PutOld(const Folder& folder, Route route, const std::string& old) {
    const std::string model = folder.File("model.kvr");
    Put(model, old);
    savetest::AgeFile(model);
    if (route == Route::kLinks) {
        ASSERT_EQ(link(model.c_str(), folder.File("other.kvr").c_str()), 0);
    }
    if (route != Route::kInPlace) return;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(model.c_str(), kNobody, kNogroup), 0);
    }
    chmod(folder.path.c_str(), geteuid() == 0 ? 0755 : 0555);  // the user may not add a file
}

// What a save in a child process gave: success, the error number, whether
// the message is the failed save's with the path, or the signal that killed it.
struct Outcome {
    bool ok = false;
    int error = 0;
    bool said = false;
    int signal = 0;
};

// Saves doc to path in a child process under a file size limit (0: none); the
// in-place route saves as the ordinary user.
Outcome SaveInChild(const std::string& path, bool binary, const TestDoc& doc, rlim_t limit, Route route) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const rlimit size{limit, limit};
        if (limit > 0 && setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(97);
        if (route == Route::kInPlace && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0))
            _exit(99);
        const NativeWriteResult r =
            binary ? SaveNativeBinaryFile(path, doc.View()) : SaveNativeTextFile(path, doc.View());
        const int out[3] = {r.ok, r.error, r.message == kSaveFailedMessage && r.messageArgument == path};
        _exit(write(channel[1], out, sizeof out) == sizeof out ? 0 : 96);
    }
    close(channel[1]);
    int in[3] = {};
    const bool told = read(channel[0], in, sizeof in) == sizeof in;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    if (told) outcome = {in[0] != 0, in[1], in[2] != 0, 0};
    return outcome;
}

// One save of one case with its checks: a failure must leave every name of the
// file as it was (and the folder's room and names), a success must write the
// new model for every name.
struct Expected {
    bool ok;
    int error;
};

void SaveAndCheck(const Folder& folder, Route route, bool binary, const TestDoc& doc, const std::string& old,
                  rlim_t limit, Expected expected) {
    const std::string model = folder.File("model.kvr");
    struct stat before {};
    ASSERT_EQ(stat(model.c_str(), &before), 0);
    const unsigned long long room = folder.Room();
    const size_t entries = folder.Entries();
    const Outcome outcome = SaveInChild(model, binary, doc, limit, route);
    ASSERT_EQ(outcome.signal, 0) << "the save was killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.ok, expected.ok);
    const std::string now = Encoded(doc, binary);
    if (expected.ok) {
        EXPECT_TRUE(Content(model) == now) << "the new model was not written";
    } else {
        EXPECT_EQ(outcome.error, expected.error) << SystemErrorText(outcome.error);
        EXPECT_TRUE(outcome.said);
        EXPECT_TRUE(Content(model) == old) << "the old model was changed";
        // Backup and sync tools see no change that never happened.
        const struct stat now = savetest::StatOf(model);
        EXPECT_TRUE(savetest::SameTime(now.st_mtim, before.st_mtim)) << "the modification time changed";
        EXPECT_EQ(now.st_size, before.st_size);
        // (Other programs write to a plain folder's disk meanwhile.)
        if (folder.Mounted()) {
            EXPECT_EQ(folder.Room(), room) << "the failed save kept room for itself";
        }
        EXPECT_EQ(folder.Entries(), entries);
    }
    struct stat after {};
    ASSERT_EQ(stat(model.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (route == Route::kLinks) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(Content(folder.File("other.kvr")) == (expected.ok ? now : old));
    }
}

class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        AddTriangles(small_, 300);
        AddTriangles(medium_, 1000);
        AddTriangles(large_, 2000);
    }
    TestDoc small_, medium_, large_;
};

// A file size limit stops the write of the new file, of the file's growth, or
// of its first bytes when the old file is already past the limit; the program
// is not killed by it. The folder is a plain one, and a filesystem that keeps
// no reservations (ramfs) when the system lets the test mount one.
TEST_F(SaveFailure, FileSizeLimitLeavesTheOldFile) {
    const struct Row {
        const char* what;
        const TestDoc& old;
        const TestDoc& saved;
        double limit;  // times the new content's size
        Expected expected;
    } rows[] = {
        {"the new model outgrows the limit", small_, large_, 0.7, {false, EFBIG}},
        {"the old model is already past the limit", large_, medium_, 0.5, {false, EFBIG}},
        {"the limit leaves room", small_, large_, 2.0, {true, 0}},
    };
    for (const char* type : {static_cast<const char*>(nullptr), "ramfs"}) {
        for (const Row& row : rows) {
            for (Route route : kRoutes) {
                for (bool binary : {true, false}) {
                    SCOPED_TRACE(std::string(type ? type : "plain folder") + ", " + row.what + ", " + Name(route) +
                                 (binary ? ", binary" : ", text"));
                    Folder folder(type);
                    if (type != nullptr && !folder.Mounted()) continue;
                    const std::string old = EncodeNativeText(row.old.View());
                    const std::string now = Encoded(row.saved, binary);
                    PutOld(folder, route, old);
                    const auto limit = static_cast<rlim_t>(row.limit * static_cast<double>(now.size()));
                    if (!row.expected.ok) {
                        ASSERT_LT(limit, now.size());
                    }
                    if (row.old.triangles.GetCount() > row.saved.triangles.GetCount()) {
                        ASSERT_LT(limit, old.size());
                    }
                    SaveAndCheck(folder, route, binary, row.saved, old, limit, row.expected);
                }
            }
        }
    }
}

// A full filesystem (a tmpfs of 1 MiB): no room for the new model at all; room
// for it only where the old file is (the growth fits, a second whole copy does
// not, so only the routes that rewrite the file can save); room for one whole
// copy of it but not for that copy and the file's growth together; room for a
// smaller model.
TEST_F(SaveFailure, FullFilesystemLeavesTheOldFile) {
    {
        Folder probe("tmpfs", "size=1m,mode=0755");
        if (!probe.Mounted()) GTEST_SKIP() << "the system does not let the test mount a tmpfs";
    }
    const struct Row {
        const char* what;
        const TestDoc& saved;
        // The room left beside the old model, from the old and new sizes.
        std::function<size_t(size_t, size_t)> room;
        bool renameFits, rewriteFits;
    } rows[] = {
        {"no room for the new model", large_, [](size_t old, size_t now) { return (now - old) / 2; }, false, false},
        {"room where the file is", large_, [](size_t old, size_t now) { return now - old + (64 << 10); }, false,
         true},
        // A whole copy of the new model fits beside the old one, but not
        // that copy and the file's growth together.
        {"room for one copy of the new model", large_, [](size_t, size_t now) { return now + (48 << 10); }, true,
         true},
        {"room for a smaller model", small_, [](size_t, size_t now) { return now + (64 << 10); }, true, true},
    };
    for (const Row& row : rows) {
        for (Route route : kRoutes) {
            for (bool binary : {true, false}) {
                SCOPED_TRACE(std::string(row.what) + ", " + Name(route) + (binary ? ", binary" : ", text"));
                Folder folder("tmpfs", "size=1m,mode=0755");
                ASSERT_TRUE(folder.Mounted());
                const std::string old = EncodeNativeText(medium_.View());
                const std::string now = Encoded(row.saved, binary);
                PutOld(folder, route, old);
                const size_t room = row.room(old.size(), now.size());
                if (!row.renameFits) {
                    ASSERT_LT(room, now.size());
                }
                folder.LeaveRoom(room);
                const bool fits = route == Route::kRename ? row.renameFits : row.rewriteFits;
                SaveAndCheck(folder, route, binary, row.saved, old, 0, {fits, ENOSPC});
            }
        }
    }
}

// Memory that runs out while a save produces its content (an allocation that
// fails), after a first piece was written: the save fails with ENOMEM before
// the file takes the new content, on the route through a new file and on the
// one that rewrites the file where it is, and leaves the old file and no other
// behind. A container asked to grow past its limit is no shortage but a
// fault: the error goes on to the caller, and leaves the same.
TEST(SaveOutOfMemory, ContentThatRunsOutOfMemoryLeavesTheOldFile) {
    for (const Route route : {Route::kRename, Route::kLinks}) {
        for (const bool memory : {true, false}) {
            SCOPED_TRACE(Name(route));
            Folder folder;
            const std::string model = folder.File("model.kvr");
            PutOld(folder, route, "the old model");
            const struct stat before = savetest::StatOf(model);
            const size_t entries = folder.Entries();
            const auto save = [&] {
                return SaveFileAtomically(model, [memory](const PieceWriter& write) {
                    write("the first piece of the new model");
                    if (memory) throw std::bad_alloc();
                    throw std::length_error("vector::reserve");
                    return true;
                });
            };
            if (memory) {
                const SaveOutcome outcome = save();
                EXPECT_EQ(outcome.step, SaveStep::kWriteFailed);
                EXPECT_EQ(outcome.error, ENOMEM);
                EXPECT_EQ(SaveOutcomeText(model, outcome), "Could not save " + model + ": Cannot allocate memory");
            } else {
                EXPECT_THROW(save(), std::length_error);
            }
            EXPECT_EQ(Content(model), "the old model");
            EXPECT_TRUE(savetest::SameTime(savetest::StatOf(model).st_mtim, before.st_mtim));
            EXPECT_EQ(folder.Entries(), entries);
        }
    }
}

}  // namespace
