// Bounded reads of whole files and of files in pieces (the saves are in
// safe_save.cpp).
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

// A number from a line "Key:   1234 kB" of /proc/meminfo, in bytes.
bool MeminfoValue(std::string_view text, std::string_view key, unsigned long long& bytes) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') continue;
        unsigned long long kb = 0;
        bool digits = false;
        for (char c : line.substr(key.size() + 1)) {
            if (c >= '0' && c <= '9') {
                kb = kb * 10 + static_cast<unsigned long long>(c - '0');
                digits = true;
            } else if (digits) {
                break;
            }
        }
        bytes = kb * 1024;
        return digits;
    }
    return false;
}

// A small file of the system's (/proc, /sys) read whole; empty when unreadable.
std::string SystemFile(const char* path) {
    std::string text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || text.size() > (size_t{1} << 20)) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

// What the process's control group (version 2) may still take; SIZE_MAX
// without a limit.
size_t ControlGroupRoom() {
    const std::string groups = SystemFile("/proc/self/cgroup");
    const size_t at = groups.find("0::");
    if (at == std::string::npos) return SIZE_MAX;
    const size_t end = groups.find('\n', at);
    const std::string folder = "/sys/fs/cgroup" + groups.substr(at + 3, end == std::string::npos ? end : end - at - 3);
    const std::string max = SystemFile((folder + "/memory.max").c_str());
    const std::string current = SystemFile((folder + "/memory.current").c_str());
    if (max.empty() || max.compare(0, 3, "max") == 0 || current.empty()) return SIZE_MAX;
    const unsigned long long limit = std::strtoull(max.c_str(), nullptr, 10);
    const unsigned long long used = std::strtoull(current.c_str(), nullptr, 10);
    return limit > used ? static_cast<size_t>(limit - used) : 0;
}

size_t MemoryLimit(size_t maxBytes) { return maxBytes == kAvailableMemory ? AvailableMemoryGauge()() : maxBytes; }

// OpenForReading; growth receives how far the file may grow while it is read:
// as far as the memory (or maxBytes) allows, and no further than doubling can
// reach.
int OpenGrowing(const std::string& path, size_t maxBytes, size_t& size, size_t& growth, int& error) {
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
    else if (static_cast<unsigned long long>(st.st_size) > (allowed = MemoryLimit(maxBytes)))
        error = maxBytes == kAvailableMemory ? kTooLargeForMemory : EFBIG;
    // Reads of a regular file wait for the disk as usual.
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno != 0 ? errno : EIO;
    else error = 0;
    if (error != 0) {
        close(fd);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    growth = std::min(std::max(allowed, size), SIZE_MAX / 4);
    return fd;
}

int OpenGrowing(const std::string& path, size_t maxBytes, size_t& size, size_t& growth) {
    int error = 0;
    return OpenGrowing(path, maxBytes, size, growth, error);
}

}  // namespace

int OpenForReading(const std::string& path, size_t maxBytes, size_t& size, int& error) {
    size_t growth = 0;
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
// while it is read. The cap holds regardless. The final size comes back.
template <class Grow>
bool ReadAll(const std::string& path, size_t maxBytes, Grow grow, size_t& total) {
    size_t size = 0, growth = 0;
    const int fd = OpenGrowing(path, maxBytes, size, growth);
    if (fd < 0) return false;
    // One byte more than the file holds tells its end from a file that grew.
    size_t capacity = size + 1;
    total = 0;
    char* buffer = nullptr;
    bool ok = true;
    try {
        buffer = grow(capacity);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    while (ok) {
        const ssize_t got = ReadUpTo(fd, buffer + total, capacity - total);
        if (got < 0) {
            ok = false;
            break;
        }
        total += static_cast<size_t>(got);
        if (total < capacity) break;
        if (capacity > growth) {
            ok = false;
            break;
        }
        capacity = std::min(growth + 1, capacity * 2);
        try {
            buffer = grow(capacity);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    close(fd);
    return ok;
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
    size_t growth = 0;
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
    size_t size = 0, growth = 0;
    const int fd = OpenGrowing(path, maxBytes, size, growth);
    if (fd < 0) return false;
    std::unique_ptr<char[]> buffer(new char[kPieceBytes]);
    size_t total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ReadUpTo(fd, buffer.get(), kPieceBytes);
        if (got < 0) {
            ok = false;
            break;
        }
        total += static_cast<size_t>(got);
        if (total > growth) {
            ok = false;
            break;
        }
        if (got == 0 || !take(std::string_view(buffer.get(), static_cast<size_t>(got)))) break;
    }
    close(fd);
    return ok;
}

int OpenForReadingError(const std::string& path) {
    size_t size = 0;
    int error = 0;
    const int fd = OpenForReading(path, kAvailableMemory, size, error);
    if (fd >= 0) close(fd);
    return error;
}

size_t AvailableMemory() {
    const std::string meminfo = SystemFile("/proc/meminfo");
    unsigned long long available = 0, swap = 0;
    if (!MeminfoValue(meminfo, "MemAvailable", available)) return SIZE_MAX;
    MeminfoValue(meminfo, "SwapFree", swap);
    return std::min(static_cast<size_t>(available + swap), ControlGroupRoom());
}

MemoryGauge& AvailableMemoryGauge() {
    static MemoryGauge gauge = AvailableMemory;
    return gauge;
}
