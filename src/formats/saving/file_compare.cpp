// Byte comparison of two regular files.
#include "formats/saving/file_compare.h"

#include "formats/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kPieceBytes = size_t{1} << 16;

// An open regular file, closed when it goes.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) {
        // Pipes are refused, not waited on; a file of any size is compared.
        size_t size = 0;
        int error = 0;
        fd_ = OpenForReading(path, SIZE_MAX, size, error);
        struct stat st;
        if (fd_ >= 0 && fstat(fd_, &st) != 0) {
            close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) return;
        device_ = st.st_dev;
        inode_ = st.st_ino;
        size_ = st.st_size;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    bool SameFileAs(const OpenFile& other) const { return device_ == other.device_ && inode_ == other.inode_; }
    off_t Size() const { return size_; }
    // Fills to with up to n bytes, fewer only at the end; -1 on an error.
    ssize_t Read(char* to, size_t n) const { return ReadUpTo(fd_, to, n); }

private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t size_ = 0;
};

}  // namespace

FileComparison CompareFiles(const std::string& first, const std::string& second) {
    const OpenFile a(first);
    if (!a.Ok()) return FileComparison::kFirstUnreadable;
    const OpenFile b(second);
    if (!b.Ok()) return FileComparison::kSecondUnreadable;
    if (a.SameFileAs(b)) return FileComparison::kSame;
    if (a.Size() != b.Size()) return FileComparison::kDifferent;
    std::vector<char> pieces(2 * kPieceBytes);
    char* const x = pieces.data();
    char* const y = x + kPieceBytes;
    for (;;) {
        const ssize_t n = a.Read(x, kPieceBytes);
        if (n < 0) return FileComparison::kFirstUnreadable;
        const ssize_t m = b.Read(y, kPieceBytes);
        if (m < 0) return FileComparison::kSecondUnreadable;
        // A file that changed its length while read differs from the other.
        if (n != m || std::memcmp(x, y, static_cast<size_t>(n)) != 0) return FileComparison::kDifferent;
        if (static_cast<size_t>(n) < kPieceBytes) return FileComparison::kSame;
    }
}
