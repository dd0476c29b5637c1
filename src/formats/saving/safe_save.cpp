// Saves that replace a file by a new one renamed over it, or rewrite it where
// it is, so that a failure leaves the old content; the outcome says which of
// nothing changed, saved but not confirmed, or possibly damaged happened.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/safe_file.h"
#include "formats/saving/save_calls.h"
#include "model/within_memory.h"

SaveCalls& SaveSystemCalls() {
    static SaveCalls calls{::write, ::pwrite, ::fsync, ::ftruncate, ::fallocate, ::rename, ::close, ::fsetxattr};
    return calls;
}

namespace {

const SaveCalls& Sys() { return SaveSystemCalls(); }

// Memory for produced content grows by at least this much at a time.
constexpr size_t kGrowthBytes = size_t{1} << 20;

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

// The signals by which a user or the system asks the program to end: Ctrl+C
// and Ctrl+\ in its terminal, a kill, a hang-up or a logout.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
volatile sig_atomic_t g_endingSignalArrived[kEndingSignalCount];
// Whether a hold is on, how many note handlers are running, and what each
// signal did before the hold.
std::atomic<bool> g_endingSignalsHeld{false};
std::atomic<int> g_notesRunning{0};
struct sigaction g_beforeTheHold[kEndingSignalCount];
// A signal handler may touch them only if they take no lock.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Another thread can take a signal while the hold is on and run this only
// once the hold has ended; the signal then does at once what it would have
// done without the hold.
void NoteEndingSignal(int signal) {
    g_notesRunning.fetch_add(1);
    for (size_t i = 0; i < kEndingSignalCount; ++i) {
        if (kEndingSignals[i] != signal) continue;
        if (g_endingSignalsHeld.load()) {
            g_endingSignalArrived[i] = 1;
        } else {
            sigaction(signal, &g_beforeTheHold[i], nullptr);
            raise(signal);  // blocked until this handler returns
        }
    }
    g_notesRunning.fetch_sub(1);
}

// Holds off the ending signals while a file is rewritten where it is, so that
// no interruption leaves a mix of old and new bytes; each that arrived takes
// effect, as it would have, once the hold ends. Blocking them in this thread
// alone would not do in a program with other threads (the system hands a
// signal to any thread that does not block it), so meanwhile any thread that
// receives one only notes it.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : kEndingSignals) sigaddset(&ending, signal);
        pthread_sigmask(SIG_BLOCK, &ending, &mask_);
        struct sigaction note {};
        note.sa_handler = NoteEndingSignal;
        note.sa_mask = ending;
        note.sa_flags = SA_RESTART;
        for (size_t i = 0; i < kEndingSignalCount; ++i) g_endingSignalArrived[i] = 0;
        g_endingSignalsHeld.store(true);
        for (size_t i = 0; i < kEndingSignalCount; ++i) {
            sigaction(kEndingSignals[i], &note, &old_[i]);
            g_beforeTheHold[i] = old_[i];
        }
    }
    ~EndingSignalsHeld() {
        // A note handler that began before this reads the flag has noted its
        // signal once the count is back to nought; one that begins after it
        // raises its signal itself.
        g_endingSignalsHeld.store(false);
        while (g_notesRunning.load() != 0) sched_yield();
        for (size_t i = 0; i < kEndingSignalCount; ++i) sigaction(kEndingSignals[i], &old_[i], nullptr);
        // Raised on this thread, which blocks them until its mask is restored.
        // One seen waiting may be taken by another thread only after the
        // flags are read here; raising it from what was seen as well keeps it
        // from being lost.
        for (size_t i = 0; i < kEndingSignalCount; ++i)
            if (g_endingSignalArrived[i] || seenWaiting_[i]) raise(kEndingSignals[i]);
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

    // Whether one of them has arrived that the program does not ignore: noted
    // by a thread, or waiting on one that blocks it.
    bool Arrived() const {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        for (size_t i = 0; i < kEndingSignalCount; ++i) {
            const bool ignored = (old_[i].sa_flags & SA_SIGINFO) == 0 && old_[i].sa_handler == SIG_IGN;
            const bool waiting = sigismember(&pending, kEndingSignals[i]) == 1;
            if (waiting) seenWaiting_[i] = true;
            if (!ignored && (g_endingSignalArrived[i] || waiting)) return true;
        }
        return false;
    }

private:
    mutable bool seenWaiting_[kEndingSignalCount] = {};
    sigset_t mask_;
    struct sigaction old_[kEndingSignalCount];
};

// The number of the failure that errno holds; EIO for a write that wrote
// nothing without one.
int LastError() { return errno != 0 ? errno : EIO; }

SaveOutcome Failed(int error) { return {SaveStep::kWriteFailed, error, 0}; }

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = Sys().write(fd, bytes.data() + done, bytes.size() - done);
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
        const ssize_t w = Sys().pwrite(fd, bytes + done, n - done, static_cast<off_t>(offset + done));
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

// A named pipe, a device or a socket: no save replaces one or writes into it
// (a folder is refused by its open, EISDIR).
bool NeitherFileNorFolder(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode); }

// Gives the new file the old one's owner and group; false when the system
// refuses (an ordinary user saving a file that another user owns).
bool KeepOwner(int fd, const Existing& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid == old.st.st_uid && now.st_gid == old.st.st_gid) return true;
    return fchown(fd, old.st.st_uid, old.st.st_gid) == 0;
}

bool ModeIs(int fd, mode_t mode) {
    struct stat now;
    return fstat(fd, &now) == 0 && (now.st_mode & 07777) == (mode & 07777);
}

// A list the system fills into a buffer after it was asked for its size,
// asked again when it grew in between (ERANGE); ask(buffer, size) is the call.
template <class Ask>
bool AskSized(std::vector<char>& out, Ask ask) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ask(nullptr, 0);
        if (size < 0) return false;
        out.resize(static_cast<size_t>(size));
        if (size == 0) return true;
        const ssize_t got = ask(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

// The names of a file's extended attributes, each ended by a zero byte; none
// on a filesystem that keeps none.
bool AttributeNames(int fd, std::vector<char>& names) {
    if (AskSized(names, [fd](char* to, size_t n) { return flistxattr(fd, to, n); })) return true;
    names.clear();
    return errno == ENOTSUP;
}

bool AttributeValue(int fd, const char* name, std::vector<char>& value) {
    return AskSized(value, [fd, name](char* to, size_t n) { return fgetxattr(fd, name, to, n); });
}

// Calls each(name) for the names of a list in turn until one returns false;
// false then.
template <class Each>
bool EachName(const std::vector<char>& names, Each each) {
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const size_t length = strnlen(name, names.size() - at);
        if (length > 0 && !each(name)) return false;
        at += length + 1;
    }
    return true;
}

bool Listed(const std::vector<char>& names, const char* wanted) {
    return !EachName(names, [wanted](const char* name) { return std::strcmp(name, wanted) != 0; });
}

// The new file takes every extended attribute of the old one: its access
// lists, user attributes and security label. One the new file has already
// with the same value (a label the system gave it) is left alone; one the old
// file lacks (an access list inherited from the folder) is taken away. False
// when any of that fails.
bool CopyAttributes(int from, int to) {
    std::vector<char> oldNames, newNames, value, present;
    if (!AttributeNames(from, oldNames) || !AttributeNames(to, newNames)) return false;
    const bool copied = EachName(oldNames, [&](const char* name) {
        if (!AttributeValue(from, name, value)) return false;
        if (Listed(newNames, name) && AttributeValue(to, name, present) && present == value) return true;
        return Sys().fsetxattr(to, name, value.data(), value.size(), 0) == 0;
    });
    return copied && EachName(newNames, [&](const char* name) {
        return Listed(oldNames, name) || fremovexattr(to, name) == 0 || errno == ENODATA;
    });
}

// The new file made like the old one: owner and group first (a change of
// owner clears set-id bits), then the extended attributes, then the mode bits,
// which also set an access list's owner, mask and other entries to what they
// were (the old file's group bits are its mask). False when the new file
// could not be made so: it must not take the old one's place then.
bool TakeOver(int fd, int oldFd, const Existing& old) {
    return KeepOwner(fd, old) && CopyAttributes(oldFd, fd) && fchmod(fd, old.st.st_mode & 07777) == 0 &&
           ModeIs(fd, old.st.st_mode);
}

// An open file closed when it goes out of scope.
struct OpenFile {
    int fd = -1;
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { Close(); }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int Release() {
        const int released = fd;
        fd = -1;
        return released;
    }
};

// The existing target opened for reading and writing, so a rewrite can keep
// the bytes it overwrites; write-only (readable false) when the user may not
// read it. Opening it changes nothing yet: it is opened without waiting and
// without becoming the program's terminal, in case it was swapped for a pipe
// or a device since it was looked at; what was opened is looked at again
// (old then describes the file held open) and refused unless it is a regular
// file. 0, or the reason it cannot be saved over (errno's number or
// kNotRegularFile).
int OpenExisting(const std::string& target, OpenFile& file, bool& readable, Existing& old) {
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    file.fd = open(target.c_str(), O_RDWR | kFlags);
    readable = file.fd >= 0;
    if (file.fd < 0 && errno == EACCES) file.fd = open(target.c_str(), O_WRONLY | kFlags);
    if (file.fd < 0) return LastError();
    if (fstat(file.fd, &old.st) != 0) return LastError();
    return S_ISREG(old.st.st_mode) ? 0 : kNotRegularFile;
}

// Six letters and digits that differ from one call to the next and from one
// process to another.
std::string UniqueSuffix() {
    static std::atomic<unsigned long long> calls{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(now.tv_sec) << 30) ^
                           (static_cast<unsigned long long>(getpid()) << 40);
    x += ++calls * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, 'a');
    for (char& c : suffix) {
        c = kLetters[x % 62];
        x /= 62;
    }
    return suffix;
}

// The new file of a save, in the target's folder under a name no other file
// has; removed again unless it took the target's place.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() { Remove(); }
    // Made with the mode given, which the umask and the folder's default access
    // list narrow as for any new file; false with errno set.
    bool Make(const std::string& folder, mode_t mode) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = folder + "/.kvr-save-" + UniqueSuffix();
            fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    const std::string& Name() const { return name_; }
    // False with errno set when the system reports a failure; closed anyway.
    bool Close() {
        const int closing = fd;
        fd = -1;
        return Sys().close(closing) == 0;
    }
    // It has taken the target's place.
    void Placed() { name_.clear(); }
    void Remove() {
        if (fd >= 0) close(fd);
        fd = -1;
        if (!name_.empty()) unlink(name_.c_str());
        name_.clear();
    }
    int fd = -1;

private:
    std::string name_;
};

// Runs produce; memory running out while it produces the content (an
// allocation that fails) fails the save like any step that fails, with
// ENOMEM, before the file takes its place. Any other error goes on to the
// caller, and the file is left as it was.
bool Produce(const std::function<bool(const PieceWriter&)>& produce, const PieceWriter& write, int& error) {
    bool produced = false;
    if (RanWithinMemory([&] { produced = produce(write); })) return produced;
    error = ENOMEM;
    return false;
}

// Streams the content into an open file; error is the failed write's number
// (EIO when the content could not be produced, ENOMEM when there was no
// memory to produce it, EINTR when a signal asked the program to end
// meanwhile, which stops the writing).
bool WriteContent(int fd, const std::function<bool(const PieceWriter&)>& produce, const EndingSignalsHeld& held,
                  int& error) {
    bool written = true;
    int producing = 0;
    const bool produced = Produce(produce, [fd, &held, &written, &error](std::string_view piece) {
        if (written && held.Arrived()) {
            written = false;
            error = EINTR;
        } else if (written && !WriteAll(fd, piece)) {
            written = false;
            error = LastError();
        }
        return written;
    }, producing);
    if (written && !produced) error = producing != 0 ? producing : EIO;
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
            !Hold(std::max(size_ + piece.size(), std::max(capacity_ * 2, kGrowthBytes))))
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
    int producing = 0;
    const bool produced = Produce(produce, [&content, &held](std::string_view piece) {
        held = held && content.Append(piece);
        return held;
    }, producing);
    if (!held) error = ENOMEM;
    else if (!produced) error = producing != 0 ? producing : EIO;
    return produced && held;
}

// False when the filesystem's own count of free blocks shows that a file
// growing from oldSize to newSize bytes cannot fit (the blocks of its growth
// alone, the filesystem's bookkeeping aside). A filesystem that keeps no
// count is taken at its word when the room is reserved.
bool GrowthMayFit(int fd, size_t oldSize, size_t newSize) {
    struct statvfs vfs {};
    if (fstatvfs(fd, &vfs) != 0 || vfs.f_blocks == 0 || vfs.f_bsize == 0 || vfs.f_frsize == 0) return true;
    const auto blocks = [&vfs](size_t bytes) { return (bytes + vfs.f_bsize - 1) / vfs.f_bsize; };
    const unsigned long long needed = static_cast<unsigned long long>(blocks(newSize) - blocks(oldSize)) * vfs.f_bsize;
    // The blocks kept for the administrator serve root alone.
    const unsigned long long free =
        static_cast<unsigned long long>(geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail) * vfs.f_frsize;
    return needed <= free;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A file rewritten where it is, with the old bytes that get overwritten kept
// in memory until the new content is on the disk.
class Rewrite {
public:
    Rewrite(int fd, const Buffer& content) : fd_(fd), content_(content), newSize_(content.Size()) {}

    SaveOutcome Run() {
        if (fstat(fd_, &before_) != 0) return Failed(errno);
        oldSize_ = static_cast<size_t>(before_.st_size);
        int error = 0;
        if (!Reserve(error)) return Unchanged(error);
        const size_t kept = std::min(oldSize_, newSize_);
        if (!old_.Resize(kept)) return Unchanged(ENOMEM);
        if (!ReadAllAt(fd_, old_.Data(), kept, 0)) return Unchanged(LastError());
        const EndingSignalsHeld held;
        // The growth goes first: until an old byte is overwritten, cutting the
        // file back is all a failure has to undo.
        size_t grown = 0;
        if (newSize_ > oldSize_ &&
            !WriteAllAt(fd_, content_.Data() + oldSize_, newSize_ - oldSize_, oldSize_, grown))
            return Unchanged(LastError());
        if (!WriteAllAt(fd_, content_.Data(), kept, 0, overwritten_)) return PutBack(LastError());
        if (newSize_ < oldSize_) {
            // Cut only once the whole new content is on the disk.
            if (Sys().fsync(fd_) != 0) return PutBack(errno);
            if (Sys().ftruncate(fd_, static_cast<off_t>(newSize_)) != 0) return PutBack(errno);
        }
        // The file holds the whole new content from here on.
        if (Sys().fsync(fd_) != 0) return {SaveStep::kNotConfirmed, errno, 0};
        return {};
    }

private:
    static SaveOutcome Damaged(int error, int restoreError) { return {SaveStep::kDamaged, error, restoreError}; }

    // Room for the file's growth, asked for before any byte changes so that a
    // full disk or a quota refuses the save here: first from the filesystem's
    // count of free blocks, which touches nothing, then by reserving it past
    // the file's end (size and bytes stay, though some filesystems count that
    // as a change of the file: Unchanged puts its times back). A filesystem
    // that keeps no reservations is no failure: the growth is written first.
    // (The system call, not posix_fallocate, which would write zeros instead.)
    bool Reserve(int& error) {
        if (newSize_ <= oldSize_) return true;
        if (!GrowthMayFit(fd_, oldSize_, newSize_)) {
            error = ENOSPC;
            return false;
        }
        const auto at = static_cast<off_t>(oldSize_), length = static_cast<off_t>(newSize_ - oldSize_);
        for (;;) {
            if (Sys().fallocate(fd_, FALLOC_FL_KEEP_SIZE, at, length) == 0) return true;
            if (errno == EINTR) continue;
            if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return true;
            error = errno;
            return false;
        }
    }

    // No old byte overwritten yet: what the reservation or the growth added
    // past the old end is cut back, and the file's times go back to what they
    // were, so a refused save leaves the file as it found it.
    SaveOutcome Unchanged(int error) {
        int cutError = 0;
        if (!CutBack(cutError)) return Damaged(error, cutError);
        RestoreTimes();
        return Failed(error);
    }

    // Old bytes were overwritten: they are written back, the growth is cut
    // off and the file synced, which makes it the old file again. Those places
    // were just written, so they take the old bytes without more room.
    SaveOutcome PutBack(int error) {
        if (overwritten_ == 0) return Unchanged(error);
        size_t done = 0;
        if (!WriteAllAt(fd_, old_.Data(), overwritten_, 0, done)) return Damaged(error, LastError());
        int cutError = 0;
        if (!CutBack(cutError)) return Damaged(error, cutError);
        if (Sys().fsync(fd_) != 0) return Damaged(error, errno);
        RestoreTimes();
        return Failed(error);
    }

    // The file back at its old size with the blocks reserved past its end
    // given back (a cut to the same size frees them on most filesystems, the
    // hole punched there on the others); nothing when nothing was added.
    // False only when the size could not be put back.
    bool CutBack(int& error) {
        struct stat now;
        if (fstat(fd_, &now) != 0) {
            error = errno;
            return false;
        }
        const bool sameSize = now.st_size == before_.st_size;
        if (sameSize && now.st_blocks <= before_.st_blocks) return true;
        if (Sys().ftruncate(fd_, static_cast<off_t>(oldSize_)) != 0) {
            error = errno;
            return sameSize;
        }
        if (newSize_ > oldSize_)
            Sys().fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(oldSize_),
                            static_cast<off_t>(newSize_ - oldSize_));
        return true;
    }

    // The times the file had, where a step changed them (a reservation or a
    // cut counts as a change on most filesystems). Only the owner may set
    // them; the change time, which the system keeps, cannot go back.
    void RestoreTimes() {
        struct stat now;
        if (fstat(fd_, &now) != 0 || SameTime(now.st_mtim, before_.st_mtim)) return;
        const timespec times[2] = {before_.st_atim, before_.st_mtim};
        futimens(fd_, times);
    }

    int fd_;
    const Buffer& content_;
    size_t newSize_;
    struct stat before_ {};
    Buffer old_;
    size_t oldSize_ = 0;
    size_t overwritten_ = 0;
};

// The file itself rewritten: for a file with more than one name (a rename would
// give the new content to this name alone), a file in a folder where no new
// file can be made, and one whose owner, attributes or mode a new file could
// not keep. Mode, owner, attributes and links stay as they are; the content is
// complete before the file is touched.
SaveOutcome SaveInPlace(OpenFile& file, bool readable, const std::function<bool(const PieceWriter&)>& produce) {
    // Without the old bytes nothing could be put back.
    if (!readable) return {SaveStep::kNotWritable, EACCES, 0};
    Buffer content;
    int error = 0;
    if (!ProduceInMemory(produce, content, error)) return Failed(error);
    SaveOutcome outcome = Rewrite(file.fd, content).Run();
    // A close can report a write-back that failed (network filesystems); the
    // content is in place all the same.
    if (Sys().close(file.Release()) != 0 && outcome.Done()) outcome = {SaveStep::kNotConfirmed, LastError(), 0};
    return outcome;
}

// Makes a rename in the folder durable: until the folder is on the disk, a
// crash could bring the old file back under its name or lose a new name. A
// filesystem that cannot sync a folder (EINVAL) keeps nothing to sync there.
bool SyncFolder(const std::string& folder, int& error) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    const bool synced = Sys().fsync(fd) == 0 || errno == EINVAL;
    error = synced ? 0 : LastError();
    close(fd);
    return synced;
}

// The usual save: the content goes whole to a new file, which replaces the
// target by a rename only once it is on the disk. The new file never outlives
// the save: the signals that end the program are held from before it is made
// until it is renamed or removed, and one that arrives before the rename
// stops the save, which removes it; the signal then takes effect. inPlace
// says that no new file could take the old one's place (nothing was
// written), so the file is to be rewritten where it is.
SaveOutcome SaveThroughNewFile(const std::string& target, const Existing& old, OpenFile& existing,
                               const std::function<bool(const PieceWriter&)>& produce, bool& inPlace) {
    // Declared first, so it ends last: the new file is gone before a held
    // signal takes effect.
    const EndingSignalsHeld held;
    // A file made for an old one starts private and takes the old one's
    // attributes and mode; one for a new name gets what any new file gets.
    NewFile file;
    if (!file.Make(FolderOf(target), old.exists ? 0600 : 0666)) {
        inPlace = old.exists;
        return {SaveStep::kCreateFailed, LastError(), 0};
    }
    if (old.exists && !TakeOver(file.fd, existing.fd, old)) {
        inPlace = true;
        return {};
    }
    existing.Close();
    int error = 0;
    if (!WriteContent(file.fd, produce, held, error)) return Failed(error);
    // A write by an ordinary user clears set-id bits: they are given back.
    if (old.exists && !ModeIs(file.fd, old.st.st_mode) && fchmod(file.fd, old.st.st_mode & 07777) != 0)
        return Failed(errno);
    if (held.Arrived()) return Failed(EINTR);
    if (Sys().fsync(file.fd) != 0) return Failed(errno);
    if (held.Arrived()) return Failed(EINTR);
    if (!file.Close()) return Failed(LastError());
    if (held.Arrived()) return Failed(EINTR);
    // The target may have become a pipe, a device or a socket since the save
    // looked at it: the rename would put the new file in its place.
    if (SpecialFileExists(target)) return Failed(kNotRegularFile);
    // Once the file has taken the old one's place, the save is done: what
    // follows needs no memory, so nothing can say otherwise.
    const std::string folder = FolderOf(target);
    if (Sys().rename(file.Name().c_str(), target.c_str()) != 0) return Failed(errno);
    file.Placed();
    if (!SyncFolder(folder, error)) return {SaveStep::kNotConfirmed, error, 0};
    return {};
}

}  // namespace

SaveOutcome SaveFileAtomically(const std::string& path, const std::function<bool(const PieceWriter&)>& produce) {
    const FileSizeSignalIgnored signalIgnored;
    std::string target;
    if (!ResolveTarget(path, target)) return {SaveStep::kCreateFailed, LastError(), 0};
    Existing old = Examine(target);
    // A pipe, a device or a socket is refused before anything is opened or
    // made: opening one may act on it (a tape rewinds), and the rename would
    // put a file in its place, which every program writing to it would then
    // fill.
    if (old.exists && NeitherFileNorFolder(old.st)) return {SaveStep::kNotWritable, kNotRegularFile, 0};
    // A file the user may not write is not replaced, though the folder would
    // allow a rename over it.
    OpenFile existing;
    bool readable = false;
    if (old.exists) {
        const int error = OpenExisting(target, existing, readable, old);
        if (error != 0) return {SaveStep::kNotWritable, error, 0};
    }
    if (old.exists && old.st.st_nlink > 1) return SaveInPlace(existing, readable, produce);
    bool inPlace = false;
    const SaveOutcome outcome = SaveThroughNewFile(target, old, existing, produce, inPlace);
    return inPlace ? SaveInPlace(existing, readable, produce) : outcome;
}

SaveOutcome SaveFileAtomically(const std::string& path, std::string_view bytes) {
    return SaveFileAtomically(path, [bytes](const PieceWriter& write) { return write(bytes); });
}
