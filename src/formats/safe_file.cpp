// POSIX implementation of bounded reads and temp-file-then-rename saves.
#include "formats/safe_file.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

// How many symbolic links a save follows before it takes them for a loop, as
// the system does when it opens a path.
constexpr int kMaxLinkHops = 40;

// The file a save writes: a symbolic link is followed to the end of its chain
// (a relative one from the folder that holds it), also when that end does not
// exist yet, so the link stays a link and the file appears where it points.
// False for a chain that loops or cannot be read.
bool ResolveTarget(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return false;
        const std::string to(link.data(), static_cast<size_t>(n));
        target = to[0] == '/' ? to : FolderOf(target) + "/" + to;
    }
    return false;
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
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

// Streams the content into an open file descriptor and flushes it to the disk.
bool WriteContent(int fd, const std::function<bool(const PieceWriter&)>& produce, size_t& total) {
    bool written = true;
    total = 0;
    const bool produced = produce([fd, &written, &total](std::string_view piece) {
        written = written && WriteAll(fd, piece);
        total += piece.size();
        return written;
    });
    return produced && written;
}

// The file itself rewritten: for a file the user may write in a folder where
// no new file can be made, or whose owner a new file could not keep. Mode,
// owner and links stay as they are, but a failed write leaves the file damaged.
SaveStep SaveInPlace(int fd, const std::function<bool(const PieceWriter&)>& produce) {
    size_t total = 0;
    bool ok = lseek(fd, 0, SEEK_SET) == 0 && WriteContent(fd, produce, total);
    ok = ok && ftruncate(fd, static_cast<off_t>(total)) == 0 && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    return ok ? SaveStep::kDone : SaveStep::kWriteFailed;
}

// Copies the first n bytes of one file over the start of another.
bool CopyInto(int from, int to, size_t n) {
    if (lseek(from, 0, SEEK_SET) != 0 || lseek(to, 0, SEEK_SET) != 0) return false;
    std::unique_ptr<char[]> buffer(new char[kPieceBytes]);
    for (size_t done = 0; done < n;) {
        const ssize_t got = ReadUpTo(from, buffer.get(), std::min(kPieceBytes, n - done));
        if (got <= 0 || !WriteAll(to, std::string_view(buffer.get(), static_cast<size_t>(got)))) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// A file with more than one name is rewritten where it is, so that every name
// sees the new model (a rename would give the new content to this name alone).
// The content goes whole to the temporary file first, so a failed or cut-short
// write leaves the file as it was; only a failure while copying it over the
// file (a full disk, when the model grew) can leave the file damaged.
SaveStep SaveThroughCopy(int tmp, const char* tmpName, int target,
                         const std::function<bool(const PieceWriter&)>& produce) {
    size_t total = 0;
    bool ok = WriteContent(tmp, produce, total);
    ok = ok && CopyInto(tmp, target, total) && ftruncate(target, static_cast<off_t>(total)) == 0 && fsync(target) == 0;
    close(tmp);
    unlink(tmpName);
    ok = (close(target) == 0) && ok;
    return ok ? SaveStep::kDone : SaveStep::kWriteFailed;
}

}  // namespace

SaveStep SaveFileAtomically(const std::string& path, const std::function<bool(const PieceWriter&)>& produce) {
    std::string target;
    if (!ResolveTarget(path, target)) return SaveStep::kCreateFailed;
    const Existing old = Examine(target);
    // A file the user may not write is not replaced, though the folder would
    // allow a rename over it. Opening it for writing changes nothing yet.
    int inPlace = -1;
    if (old.exists) {
        inPlace = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (inPlace < 0) return SaveStep::kNotWritable;
    }
    std::string tmpl = FolderOf(target) + "/.kvr-save-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return inPlace >= 0 ? SaveInPlace(inPlace, produce) : SaveStep::kCreateFailed;
    if (old.exists && old.st.st_nlink > 1) return SaveThroughCopy(fd, name.data(), inPlace, produce);
    // The owner goes first: changing it clears set-id bits of the mode.
    if (!KeepOwner(fd, old)) {
        close(fd);
        unlink(name.data());
        return SaveInPlace(inPlace, produce);
    }
    if (inPlace >= 0) close(inPlace);
    size_t total = 0;
    bool ok = fchmod(fd, ModeForNewFile(old)) == 0;
    ok = ok && WriteContent(fd, produce, total) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(name.data(), target.c_str()) == 0;
    if (!ok) unlink(name.data());
    return ok ? SaveStep::kDone : SaveStep::kWriteFailed;
}

SaveStep SaveFileAtomically(const std::string& path, std::string_view bytes) {
    return SaveFileAtomically(path, [bytes](const PieceWriter& write) { return write(bytes); });
}
