// What the readers take: a model saved beyond 1 GiB opens whole; a named
// pipe, a device or a folder is refused at once, without waiting on it; a
// file larger than the memory available is refused before it is read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>

#include "formats/message_text.h"
#include "formats/native_format.h"
#include "formats/safe_file.h"
#include "memory_available.h"
#include "native_doc.h"
#include "save_test_support.h"

namespace {

using savetest::Folder;

// A line whose six coordinates take 308 characters each in the text encoding
// (six decimals kept), so that a model of few lines, small in memory, makes a
// text file of more than 1 GiB.
CadLine FarLine(int i) {
    CadLine l;
    l.p0 = {1e300, -1e300 + i * 1e285, 1e300};
    l.p1 = {-1e300, 1e300, -1e300 - i * 1e285};
    l.color0 = {0.25, 0.5, 0.75};
    l.color1 = {1, 0, 0.5};
    return l;
}

off_t SizeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_size;
}

TEST(ModelFileSize, ATextModelSavedBeyondOneGibibyteOpensWhole) {
    constexpr int kLines = 600000;
    Folder folder;
    const std::string path = folder.File("far.kvr");

    {
        TestDoc saved;
        for (int i = 0; i < kLines; ++i) saved.lines.Append(FarLine(i));
        ASSERT_TRUE(SaveNativeTextFile(path, saved.View()).ok);
    }
    ASSERT_GT(SizeOf(path), off_t{1} << 30);
    TestDoc opened;
    const NativeReadResult result = ReadNativeFile(path, folder.path, opened.target);
    EXPECT_EQ(result.status, NativeReadStatus::kRead) << result.message;
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(result.linesRead, kLines);
    ASSERT_EQ(opened.lines.GetCount(), static_cast<size_t>(kLines));
    for (int i : {0, 1, kLines / 2, kLines - 1}) {
        const CadLine want = FarLine(i);
        EXPECT_EQ(opened.lines[i].p0.y, want.p0.y) << i;
        EXPECT_EQ(opened.lines[i].p1.z, want.p1.z) << i;
    }
}

// Files that are no regular file, each with what the readers say of it.
struct NotAFile {
    const char* what;
    int error;
};

// Opens every way a reader opens a file; false when any took it.
bool AnyReaderTakes(const std::string& path) {
    std::string bytes;
    FileBytes whole;
    FileSource source;
    TestDoc doc;
    const bool native = ReadNativeFile(path, "/models", doc.target).status != NativeReadStatus::kNotDecoded;
    return ReadWholeFile(path, bytes) || ReadWholeFile(path, whole) || source.Open(path) ||
           ReadFileInPieces(path, [](std::string_view) { return true; }) || native;
}

// Run in a child process that an alarm ends: a reader that waits on the pipe
// fails the test instead of stopping the suite.
TEST(FileRefusal, APipeADeviceOrAFolderIsRefusedWithoutWaiting) {
    Folder folder;
    const std::string pipe = folder.File("pipe.kvr");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const NotAFile cases[] = {{"pipe.kvr", kNotRegularFile}, {"/dev/null", kNotRegularFile}, {"", EISDIR}};
    for (const NotAFile& c : cases) {
        const std::string path = c.what[0] == '/' ? c.what : folder.File(c.what);
        SCOPED_TRACE(path);
        EXPECT_EXIT(
            {
                alarm(20);
                const bool taken = AnyReaderTakes(path);
                const int error = OpenForReadingError(path);
                std::_Exit(!taken && error == c.error ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    EXPECT_EQ(SystemErrorText(kNotRegularFile), "Not a regular file: a named pipe, a device or a socket");
    EXPECT_EQ(SystemErrorText(EISDIR), "Is a directory");
}

using memtest::MemoryAvailable;

TEST(FileRefusal, AFileLargerThanTheMemoryAvailableIsRefusedBeforeItIsRead) {
    Folder folder;
    const std::string path = folder.File("model.kvr");
    TestDoc doc;
    doc.lines.Append(FarLine(0));
    ASSERT_TRUE(SaveNativeTextFile(path, doc.View()).ok);
    const size_t size = static_cast<size_t>(SizeOf(path));
    {
        const MemoryAvailable memory(size - 1);
        EXPECT_FALSE(AnyReaderTakes(path));
        EXPECT_EQ(OpenForReadingError(path), kTooLargeForMemory);
    }
    {
        const MemoryAvailable memory(size);
        EXPECT_EQ(OpenForReadingError(path), 0);
        TestDoc opened;
        EXPECT_EQ(ReadNativeFile(path, folder.path, opened.target).linesRead, 1);
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes.size(), size);
    }
    EXPECT_EQ(SystemErrorText(kTooLargeForMemory), "Larger than the memory available");
    // The machine's own figure: some memory, never nothing.
    EXPECT_GT(AvailableMemory(), 0u);
}

}  // namespace
