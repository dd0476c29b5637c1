// The byte comparison that tells a picture from another picture of the same
// name: sizes, bytes beyond the first piece, the same file under two names,
// and files that cannot be read (a named pipe is not waited on).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../save_test_support.h"
#include "formats/saving/file_compare.h"

namespace {

using savetest::Folder;
using savetest::Put;

TEST(CompareFiles, TellsTheSameBytesFromOthersAndSaysWhichFileCannotBeRead) {
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    // Longer than one piece of the comparison, so the last byte is read in a later one.
    const std::string big(200000, 'p');
    std::string bigLastDiffers = big;
    bigLastDiffers.back() = 'q';
    Put(dir.File("a"), big);
    Put(dir.File("a-copy"), big);
    Put(dir.File("a-last"), bigLastDiffers);
    Put(dir.File("a-longer"), big + "p");
    Put(dir.File("piece"), std::string(size_t{1} << 16, 'x'));
    Put(dir.File("piece-copy"), std::string(size_t{1} << 16, 'x'));
    Put(dir.File("empty"), "");
    Put(dir.File("empty-too"), "");
    ASSERT_EQ(link(dir.File("a").c_str(), dir.File("a-link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
    const struct {
        const char* first;
        const char* second;
        FileComparison expected;
    } cases[] = {
        {"a", "a", FileComparison::kSame},
        {"a", "a-copy", FileComparison::kSame},
        {"a", "a-link", FileComparison::kSame},
        {"piece", "piece-copy", FileComparison::kSame},
        {"empty", "empty-too", FileComparison::kSame},
        {"a", "a-last", FileComparison::kDifferent},
        {"a", "a-longer", FileComparison::kDifferent},
        {"a-longer", "a", FileComparison::kDifferent},
        {"empty", "a", FileComparison::kDifferent},
        {"missing", "a", FileComparison::kFirstUnreadable},
        {"a", "missing", FileComparison::kSecondUnreadable},
        {"pipe", "a", FileComparison::kFirstUnreadable},
        {"a", "pipe", FileComparison::kSecondUnreadable},
        {"folder", "a", FileComparison::kFirstUnreadable},
        {"missing", "missing", FileComparison::kFirstUnreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareFiles(dir.File(c.first), dir.File(c.second)), c.expected) << c.first << " / " << c.second;
}

}  // namespace
