// Bounded reads of whole files and of files in pieces (the saves are in
// saving/safe_save.cpp).
#include "formats/safe_file.h"

#include <dirent.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Size of the pieces a file is read in.
constexpr size_t kPieceBytes = size_t{1} << 20;
}  // namespace

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool RegularFileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SpecialFileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool FileOrFolderExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

namespace {

bool SameIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(x) != lower(y)) return false;
    }
    return a[i] == '\0' && i == b.size();
}

}  // namespace

std::string NameInFolderIgnoringCase(const std::string& folder, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::string();
    const std::string base = folder.empty() ? std::string(".") : folder;
    if (RegularFileExists(base + "/" + name)) return name;
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) return std::string();
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        if (!SameIgnoringCase(entry->d_name, name) || (!found.empty() && found <= entry->d_name)) continue;
        if (RegularFileExists(base + "/" + entry->d_name)) found = entry->d_name;
    }
    closedir(dir);
    return found;
}

namespace {

// How far a file may grow while it is read: as far as the memory (or
// maxBytes) allowed when it was opened, and no further than doubling can
// reach; a file that passes that is measured again against the memory, for the
// size it has reached, so a file taken without looking at the system's files
// stops where the memory ends too.
class Growth {
public:
    Growth() = default;
    Growth(size_t maxBytes, size_t allowed, size_t size)
        : maxBytes_(maxBytes), limit_(Capped(std::max(allowed, size))) {}
    bool Allows(size_t bytes) {
        if (bytes <= limit_) return true;
        if (maxBytes_ != kAvailableMemory) return false;
        const size_t room = Capped(AvailableMemoryGauge()(bytes));
        if (room <= limit_) return false;
        limit_ = room;
        return bytes <= limit_;
    }
    size_t Limit() const { return limit_; }

private:
    static size_t Capped(size_t n) { return std::min(n, SIZE_MAX / 4); }
    size_t maxBytes_ = 0;
    size_t limit_ = 0;
};

size_t SizeOf(const struct stat& st) {
    return static_cast<size_t>(std::min<unsigned long long>(static_cast<unsigned long long>(st.st_size), SIZE_MAX));
}

size_t MemoryLimit(size_t maxBytes, size_t size) {
    return maxBytes == kAvailableMemory ? AvailableMemoryGauge()(size) : maxBytes;
}

// A descriptor closed however its reading ends.
class Closing {
public:
    explicit Closing(int fd) : fd_(fd) {}
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;
    ~Closing() { close(fd_); }

private:
    int fd_;
};

// OpenForReading, with how far the file may grow while it is read.
int OpenGrowing(const std::string& path, size_t maxBytes, size_t& size, Growth& growth, int& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno != 0 ? errno : EIO;
        return -1;
    }
    struct stat st;
    size_t allowed = 0;
    if (fstat(fd, &st) != 0) error = errno != 0 ? errno : EIO;
    else if (S_ISDIR(st.st_mode)) error = EISDIR;
    else if (!S_ISREG(st.st_mode)) error = kNotRegularFile;
    else if (static_cast<unsigned long long>(st.st_size) > (allowed = MemoryLimit(maxBytes, SizeOf(st))))
        error = maxBytes == kAvailableMemory ? kTooLargeForMemory : EFBIG;
    // Reads of a regular file wait for the disk as usual.
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno != 0 ? errno : EIO;
    else error = 0;
    if (error != 0) {
        close(fd);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    growth = Growth(maxBytes, allowed, size);
    return fd;
}

int OpenGrowing(const std::string& path, size_t maxBytes, size_t& size, Growth& growth) {
    int error = 0;
    return OpenGrowing(path, maxBytes, size, growth, error);
}

}  // namespace

int OpenForReading(const std::string& path, size_t maxBytes, size_t& size, int& error) {
    Growth growth;
    return OpenGrowing(path, maxBytes, size, growth, error);
}

ssize_t ReadUpTo(int fd, char* to, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = read(fd, to + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

namespace {

// Reads the whole file into a buffer that grow(n) sizes to n bytes and whose
// start it returns; first sized from the file, grown only when the file grows
// while it is read. The cap holds regardless. The final size comes back. An
// allocation that fails leaves by its exception, the file closed.
template <class Grow>
bool ReadAll(const std::string& path, size_t maxBytes, Grow grow, size_t& total) {
    size_t size = 0;
    Growth growth;
    const int fd = OpenGrowing(path, maxBytes, size, growth);
    if (fd < 0) return false;
    const Closing closing(fd);
    // One byte more than the file holds tells its end from a file that grew.
    size_t capacity = size + 1;
    total = 0;
    char* buffer = grow(capacity);
    for (;;) {
        const ssize_t got = ReadUpTo(fd, buffer + total, capacity - total);
        if (got < 0) return false;
        total += static_cast<size_t>(got);
        if (total < capacity) return true;
        if (!growth.Allows(capacity)) return false;
        capacity = std::min(growth.Limit() + 1, capacity * 2);
        buffer = grow(capacity);
    }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    size_t total = 0;
    const bool ok = ReadAll(path, maxBytes, [&bytes](size_t n) {
        bytes.resize(n);
        return bytes.data();
    }, total);
    bytes.resize(ok ? total : 0);
    return ok;
}

bool ReadWholeFile(const std::string& path, FileBytes& bytes, size_t maxBytes) {
    size_t total = 0;
    size_t held = 0;
    const bool ok = ReadAll(path, maxBytes, [&bytes, &held, &total](size_t n) {
        std::unique_ptr<char[]> grown(new char[n]);
        if (held > 0) std::memcpy(grown.get(), bytes.data_.get(), std::min(held, total));
        bytes.data_ = std::move(grown);
        held = n;
        return bytes.data_.get();
    }, total);
    bytes.size_ = ok ? total : 0;
    if (!ok) bytes.data_.reset();
    return ok;
}

FileSource::~FileSource() {
    if (fd_ >= 0) close(fd_);
}

bool FileSource::Open(const std::string& path, size_t maxBytes) {
    if (fd_ >= 0) close(fd_);
    Growth growth;
    fd_ = OpenGrowing(path, maxBytes, size_, growth);
    return fd_ >= 0;
}

size_t FileSource::ReadAt(size_t offset, char* to, size_t n) const {
    size_t done = 0;
    while (fd_ >= 0 && done < n) {
        const ssize_t got = pread(fd_, to + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool ReadFileInPieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                      size_t maxBytes) {
    size_t size = 0;
    Growth growth;
    const int fd = OpenGrowing(path, maxBytes, size, growth);
    if (fd < 0) return false;
    const Closing closing(fd);
    std::unique_ptr<char[]> buffer(new char[kPieceBytes]);
    size_t total = 0;
    for (;;) {
        const ssize_t got = ReadUpTo(fd, buffer.get(), kPieceBytes);
        if (got < 0) return false;
        total += static_cast<size_t>(got);
        if (!growth.Allows(total)) return false;
        if (got == 0 || !take(std::string_view(buffer.get(), static_cast<size_t>(got)))) return true;
    }
}

int OpenForReadingError(const std::string& path) {
    size_t size = 0;
    int error = 0;
    const int fd = OpenForReading(path, kAvailableMemory, size, error);
    if (fd >= 0) close(fd);
    return error;
}
