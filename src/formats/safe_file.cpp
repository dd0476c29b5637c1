// POSIX implementation of bounded reads and temp-file-then-rename saves.
#include "formats/safe_file.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Size of the pieces a file is read or written in.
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

// Opens a regular file of at most maxBytes for reading; -1 otherwise. size is
// what the file holds now (it may still grow or shrink while it is read).
int OpenForReading(const std::string& path, size_t maxBytes, size_t& size) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
        close(fd);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

// Reads up to n bytes; the count read (short only at the end of the file), or
// -1 on an error.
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

// Reads the whole file into a buffer that grow(n) sizes to n bytes and whose
// start it returns; first sized from the file, grown only when the file grows
// while it is read. The cap holds regardless. The final size comes back.
template <class Grow>
bool ReadAll(const std::string& path, size_t maxBytes, Grow grow, size_t& total) {
    size_t size = 0;
    const int fd = OpenForReading(path, maxBytes, size);
    if (fd < 0) return false;
    // One byte more than the file holds tells its end from a file that grew.
    size_t capacity = size + 1;
    char* buffer = grow(capacity);
    total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ReadUpTo(fd, buffer + total, capacity - total);
        if (got < 0) {
            ok = false;
            break;
        }
        total += static_cast<size_t>(got);
        if (total < capacity) break;
        if (capacity > maxBytes) {
            ok = false;
            break;
        }
        capacity = std::min(maxBytes + 1, capacity * 2);
        buffer = grow(capacity);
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
    fd_ = OpenForReading(path, maxBytes, size_);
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
    const int fd = OpenForReading(path, maxBytes, size);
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
        if (total > maxBytes) {
            ok = false;
            break;
        }
        if (got == 0 || !take(std::string_view(buffer.get(), static_cast<size_t>(got)))) break;
    }
    close(fd);
    return ok;
}

namespace {

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// How many symbolic links the system follows in one path before it takes them
// for a loop (ELOOP).
constexpr int kMaxLinkHops = 40;

// The file a save writes: a symbolic link is followed to the end of its chain
// (a relative one from the folder that holds it), also when that end does not
// exist yet, so the link stays a link and the file appears where it points.
// A chain the system would not follow (more than 40 links, the folders' links
// on the way counted too) fails with ELOOP as opening it would. False with
// errno set.
bool ResolveTarget(const std::string& path, std::string& target) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && errno == ELOOP) return false;
    target = path;
    for (int hops = 0;; ++hops) {
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == kMaxLinkHops) {
            errno = ELOOP;
            return false;
        }
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return false;
        if (n == 0 || static_cast<size_t>(n) >= link.size()) {
            errno = EIO;  // the link changed while it was read
            return false;
        }
        const std::string to(link.data(), static_cast<size_t>(n));
        target = to[0] == '/' ? to : FolderOf(target) + "/" + to;
    }
}

// While a save runs, a write past the process's file size limit fails with
// EFBIG like any other failed write, instead of the signal killing the
// program in the middle of it.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &old_);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &old_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction old_ {};
};

// The number of the failure that errno holds; EIO for a write that wrote
// nothing without one.
int LastError() { return errno != 0 ? errno : EIO; }

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes n bytes at offset; done counts what was written, also on a failure.
bool WriteAllAt(int fd, const char* bytes, size_t n, size_t offset, size_t& done) {
    done = 0;
    while (done < n) {
        const ssize_t w = pwrite(fd, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = EIO;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

bool ReadAllAt(int fd, char* to, size_t n, size_t offset) {
    for (size_t done = 0; done < n;) {
        const ssize_t got = pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = EIO;  // the file got shorter meanwhile
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// What a save keeps of the file it replaces.
struct Existing {
    bool exists = false;
    struct stat st {};
};

Existing Examine(const std::string& target) {
    Existing e;
    e.exists = stat(target.c_str(), &e.st) == 0;
    return e;
}

mode_t ModeForNewFile(const Existing& old) {
    if (old.exists) return old.st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the new file the old one's owner and group; false when the system
// refuses (an ordinary user saving a file that another user owns).
bool KeepOwner(int fd, const Existing& old) {
    if (!old.exists) return true;
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid == old.st.st_uid && now.st_gid == old.st.st_gid) return true;
    return fchown(fd, old.st.st_uid, old.st.st_gid) == 0;
}

// An open file closed when it goes out of scope.
struct OpenFile {
    int fd = -1;
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { Close(); }
    bool Close() {
        const bool ok = fd < 0 || close(fd) == 0;
        fd = -1;
        return ok;
    }
};

// The existing target opened for reading and writing, so a rewrite can keep
// the bytes it overwrites; write-only (readable false) when the user may not
// read it. Opening it changes nothing yet.
bool OpenExisting(const std::string& target, OpenFile& file, bool& readable) {
    file.fd = open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    readable = file.fd >= 0;
    if (file.fd < 0 && errno == EACCES) file.fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return file.fd >= 0;
}

// Streams the content into an open file; error is the failed write's number
// (EIO when the content could not be produced).
bool WriteContent(int fd, const std::function<bool(const PieceWriter&)>& produce, int& error) {
    bool written = true;
    const bool produced = produce([fd, &written, &error](std::string_view piece) {
        if (written && !WriteAll(fd, piece)) {
            written = false;
            error = LastError();
        }
        return written;
    });
    if (written && !produced) error = EIO;
    return produced && written;
}

// Memory that grows without throwing: a growth that fails is ENOMEM for the
// save, which then has touched nothing.
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { std::free(data_); }
    const char* Data() const { return data_; }
    char* Data() { return data_; }
    size_t Size() const { return size_; }
    bool Resize(size_t n) {
        if (!Hold(n)) return false;
        size_ = n;
        return true;
    }
    bool Append(std::string_view piece) {
        if (piece.empty()) return true;
        if (piece.size() > capacity_ - size_ &&
            !Hold(std::max(size_ + piece.size(), std::max(capacity_ * 2, kPieceBytes))))
            return false;
        std::memcpy(data_ + size_, piece.data(), piece.size());
        size_ += piece.size();
        return true;
    }

private:
    bool Hold(size_t n) {
        if (n <= capacity_) return true;
        void* grown = std::realloc(data_, n);
        if (grown == nullptr) return false;
        data_ = static_cast<char*>(grown);
        capacity_ = n;
        return true;
    }
    char* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

bool ProduceInMemory(const std::function<bool(const PieceWriter&)>& produce, Buffer& content, int& error) {
    bool held = true;
    const bool produced = produce([&content, &held](std::string_view piece) {
        held = held && content.Append(piece);
        return held;
    });
    if (!held) error = ENOMEM;
    else if (!produced) error = EIO;
    return produced && held;
}

// Reserves room for size bytes in the file without changing its size or any
// byte, so that a full disk or quota refuses the save before anything is
// overwritten. A filesystem that keeps no reservations is no failure: the
// rewrite writes the file's growth first and keeps the old bytes aside anyway.
// (The system call, not posix_fallocate, which would write zeros in their place.)
bool Reserve(int fd, size_t size, int& error) {
    if (size == 0) return true;
    for (;;) {
        if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return true;
        error = errno;
        return false;
    }
}

// A file rewritten where it is, with the old bytes that get overwritten kept in
// memory until the new content is on the disk.
class Rewrite {
public:
    Rewrite(int fd, const Buffer& content) : fd_(fd), content_(content) {}

    SaveOutcome Run() {
        struct stat st;
        if (fstat(fd_, &st) != 0) return Failed(errno);
        oldSize_ = static_cast<size_t>(st.st_size);
        const size_t newSize = content_.Size();
        int error = 0;
        if (!Reserve(fd_, newSize, error)) return Released(error);
        const size_t kept = std::min(oldSize_, newSize);
        if (!old_.Resize(kept)) return Released(ENOMEM);
        if (!ReadAllAt(fd_, old_.Data(), kept, 0)) return Released(LastError());
        // The growth goes first: until the old bytes are overwritten, cutting
        // the file back to its old size is all a failure has to undo.
        size_t done = 0;
        if (newSize > oldSize_ &&
            !WriteAllAt(fd_, content_.Data() + oldSize_, newSize - oldSize_, oldSize_, done))
            return Released(LastError());
        if (!WriteAllAt(fd_, content_.Data(), kept, 0, overwritten_)) return Restored(LastError());
        if (fsync(fd_) != 0) return Restored(errno);
        // Cut only once the whole new content is on the disk.
        if (newSize < oldSize_ && ftruncate(fd_, static_cast<off_t>(newSize)) != 0) return Restored(errno);
        if (newSize < oldSize_ && fsync(fd_) != 0) return Failed(errno);
        return {};
    }

private:
    static SaveOutcome Failed(int error) { return {SaveStep::kWriteFailed, error}; }

    // The file back at its old size, with what was reserved beyond it freed.
    SaveOutcome Released(int error) {
        const size_t newSize = content_.Size();
        if (ftruncate(fd_, static_cast<off_t>(oldSize_)) == 0 && newSize > oldSize_)
            fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(oldSize_),
                      static_cast<off_t>(newSize - oldSize_));
        return Failed(error);
    }

    // The old bytes written back over what was overwritten: those places were
    // just written, so they take the old bytes without needing more room.
    SaveOutcome Restored(int error) {
        size_t done = 0;
        WriteAllAt(fd_, old_.Data(), overwritten_, 0, done);
        const SaveOutcome failed = Released(error);
        fsync(fd_);
        return failed;
    }

    int fd_;
    const Buffer& content_;
    Buffer old_;
    size_t oldSize_ = 0;
    size_t overwritten_ = 0;
};

// The file itself rewritten: for a file with more than one name (a rename would
// give the new content to this name alone), a file in a folder where no new
// file can be made, and one whose owner a new file could not keep. Mode, owner
// and links stay as they are; the content is complete before the file is
// touched, and a failure leaves the file as it was.
SaveOutcome SaveInPlace(OpenFile& file, bool readable, const std::function<bool(const PieceWriter&)>& produce) {
    // Without the old bytes nothing could be put back.
    if (!readable) return {SaveStep::kNotWritable, EACCES};
    Buffer content;
    int error = 0;
    if (!ProduceInMemory(produce, content, error)) return {SaveStep::kWriteFailed, error};
    SaveOutcome outcome = Rewrite(file.fd, content).Run();
    if (!file.Close() && outcome.Done()) outcome = {SaveStep::kWriteFailed, LastError()};
    return outcome;
}

// The usual save: the content goes whole to a new file in the target's folder,
// which replaces the target by a rename only after it is on the disk.
SaveOutcome SaveThroughNewFile(int fd, const char* tmpName, const std::string& target, const Existing& old,
                               const std::function<bool(const PieceWriter&)>& produce) {
    int error = 0;
    bool ok = fchmod(fd, ModeForNewFile(old)) == 0;
    if (!ok) error = errno;
    ok = ok && WriteContent(fd, produce, error);
    if (ok && fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(tmpName, target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) unlink(tmpName);
    return ok ? SaveOutcome{} : SaveOutcome{SaveStep::kWriteFailed, error};
}

}  // namespace

SaveOutcome SaveFileAtomically(const std::string& path, const std::function<bool(const PieceWriter&)>& produce) {
    const FileSizeSignalIgnored signalIgnored;
    std::string target;
    if (!ResolveTarget(path, target)) return {SaveStep::kCreateFailed, LastError()};
    const Existing old = Examine(target);
    // A file the user may not write is not replaced, though the folder would
    // allow a rename over it.
    OpenFile existing;
    bool readable = false;
    if (old.exists && !OpenExisting(target, existing, readable)) return {SaveStep::kNotWritable, LastError()};
    if (old.exists && old.st.st_nlink > 1) return SaveInPlace(existing, readable, produce);
    std::string tmpl = FolderOf(target) + "/.kvr-save-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return old.exists ? SaveInPlace(existing, readable, produce)
                                  : SaveOutcome{SaveStep::kCreateFailed, LastError()};
    // The owner goes first: changing it clears set-id bits of the mode.
    if (!KeepOwner(fd, old)) {
        close(fd);
        unlink(name.data());
        return SaveInPlace(existing, readable, produce);
    }
    existing.Close();
    return SaveThroughNewFile(fd, name.data(), target, old, produce);
}

SaveOutcome SaveFileAtomically(const std::string& path, std::string_view bytes) {
    return SaveFileAtomically(path, [bytes](const PieceWriter& write) { return write(bytes); });
}
