// Whole-file reading with a size cap, and saves that replace or rewrite a file
// only once the whole new content is known to fit, so a failed save keeps it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Why a file cannot be read (besides the system's error numbers, errno): it
// is no regular file but a named pipe, a device or a socket, whose reading
// could wait for ever or never end; or it is larger than the memory the
// system has available now. SystemErrorText gives their words.
constexpr int kNotRegularFile = -1;
constexpr int kTooLargeForMemory = -2;

// The memory a read may take now, in bytes: the system's available memory and
// free swap (MemAvailable and SwapFree of /proc/meminfo), within the room the
// process's address-space limit leaves beside what it maps already, and the
// room its control group leaves: version 1 (the group's limit, the tighter of
// its own and the hierarchy's, less its usage without the inactive file
// cache; with swap as far as the memory-and-swap limit allows) or version 2
// (the tightest room of the group and each parent with a memory.max: that
// limit less memory.current without the file cache the kernel reclaims, plus
// free swap within the tightest memory.swap.max). SIZE_MAX when nothing can
// be told. The files are found under root ("/" for this machine), so tests
// can stand in for a machine with a tree of their own.
size_t AvailableMemory();
size_t AvailableMemoryUnder(const std::string& root);
// Files up to this size are read without looking at the system's files: the
// open costs no more than the read, and an allocation that fails all the same
// fails the command cleanly.
constexpr size_t kMemoryCheckAbove = size_t{64} << 20;
// The room for reading a file of fileBytes: kMemoryCheckAbove for a file no
// larger (taken to fit without looking), else AvailableMemory(). Reached
// through a gauge so that a test can stand in for a machine with less; the
// program itself never changes it.
size_t RoomForRead(size_t fileBytes);
using MemoryGauge = size_t (*)(size_t fileBytes);
MemoryGauge& AvailableMemoryGauge();

bool FileExists(const std::string& path);
// True when the path names a regular file (a folder or a device is none).
bool RegularFileExists(const std::string& path);
// True when the path names a named pipe, a device or a socket (neither a
// regular file nor a folder): what no save replaces or writes into.
bool SpecialFileExists(const std::string& path);
// True when the path names a regular file or a folder: what a save may look
// into before it replaces it (a pipe, a device or a socket is not read).
bool FileOrFolderExists(const std::string& path);
// The name under which a file of the folder (the current folder when empty)
// is found: name itself when it exists as written, else the name of a regular
// file that differs from it only in letter case (ASCII; the first such name in
// byte order), else empty. Tools that write uppercase names store them so.
std::string NameInFolderIgnoringCase(const std::string& folder, const std::string& name);
// The readers below take regular files alone, opened without waiting (a
// named pipe is refused, not waited on), and refuse one larger than maxBytes,
// which is by default the room the gauge gives for it when it is opened (a
// count read from a file is bounded by the file's size, so the file fitting
// in memory bounds every allocation it causes as well). A file of any size
// the memory holds is read; one that grows while it is read is read as far as
// the gauge, asked again for the size reached, allows. An allocation that
// fails throws std::bad_alloc to the command that asked for the read.
constexpr size_t kAvailableMemory = 0;
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = kAvailableMemory);
// The open under them: a regular file of at most maxBytes, opened without
// waiting on it, as a descriptor for blocking reads (the caller closes it);
// -1 with error set otherwise (errno's numbers, EISDIR for a folder,
// kNotRegularFile, or kTooLargeForMemory / EFBIG). size is what the file
// holds now (it may still grow or shrink while it is read).
int OpenForReading(const std::string& path, size_t maxBytes, size_t& size, int& error);

// A whole file in one buffer sized from the file (not zero-filled first).
class FileBytes {
public:
    std::string_view View() const { return {data_.get(), size_}; }
    size_t Size() const { return size_; }

private:
    friend bool ReadWholeFile(const std::string&, FileBytes&, size_t);
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};
bool ReadWholeFile(const std::string& path, FileBytes& bytes, size_t maxBytes = kAvailableMemory);

// A regular file of at most maxBytes (the memory available, as above) opened
// for reads at any offset, for readers that take a large file in pieces
// instead of holding it whole.
class FileSource {
public:
    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();
    bool Open(const std::string& path, size_t maxBytes = kAvailableMemory);
    // The size when opened.
    size_t Size() const { return size_; }
    // Up to n bytes at offset; fewer only at the end of the file or on an error.
    size_t ReadAt(size_t offset, char* to, size_t n) const;

private:
    int fd_ = -1;
    size_t size_ = 0;
};

// Calls take(piece) for successive pieces of a regular file of at most maxBytes
// until take returns false or the file ends; false when the file cannot be
// read that way (missing, not a regular file, too large, a read error).
bool ReadFileInPieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                      size_t maxBytes = kAvailableMemory);

// Why the readers above would refuse the file (0 when they would open it):
// the system's error number, kNotRegularFile or kTooLargeForMemory. What Open
// and Insert say of a file before they read it.
int OpenForReadingError(const std::string& path);

// Reads up to n bytes from fd, going on after an interrupted read; the count
// read (short only at the end of the file), or -1 on an error.
ssize_t ReadUpTo(int fd, char* to, size_t n);

// How a save ended. These three leave an existing target as it was:
// kNotWritable, the target exists but the user may not write it; kCreateFailed,
// no file could be made for the new content; kWriteFailed, the new content
// could not be written in full. kNotConfirmed: the file holds the whole new
// content, but the system reported a failure when asked to put it (or the
// folder's new name for it) on the disk. kDamaged: a rewrite in place failed
// and the old content could not be put back whole either.
enum class SaveStep { kDone, kNotWritable, kCreateFailed, kWriteFailed, kNotConfirmed, kDamaged };

// With the system's error number of the step that failed (errno; 0 after
// success) and, for kDamaged, that of the step that failed to put the old
// content back.
struct SaveOutcome {
    SaveStep step = SaveStep::kDone;
    int error = 0;
    int restoreError = 0;
    bool Done() const { return step == SaveStep::kDone; }
    // The file holds the new content, confirmed on the disk or not.
    bool Saved() const { return step == SaveStep::kDone || step == SaveStep::kNotConfirmed; }
};

// Saves the bytes so that a failure, wherever it comes, leaves an existing
// target exactly as it was, and says which of the outcomes above it met.
// A target that is a named pipe, a device or a socket (also at the end of a
// symbolic link) is refused before any file is opened or made: kNotWritable
// with kNotRegularFile, as a reader refuses it. A folder is refused with
// EISDIR.
// Usually they go to a new file in the target's folder that takes the old
// file's owner, group, extended attributes (access lists and security label
// included) and mode bits, is flushed to the disk, renamed over the target,
// and the folder flushed after it. A symbolic link is followed to the end of
// its chain as the system follows it (40 links at most), also to a file that
// does not exist yet, which is then made there with the mode the process's
// umask and the folder's default access list give a new file: the link stays
// a link.
// The file itself is rewritten instead when it has more than one hard link (so
// every name sees the new content), when the folder refuses a new file, or
// when a new file could not take the old one's owner, group, attributes or
// mode. The complete content is then produced in memory first, room for the
// file's growth is asked for, the growth is written before any old byte is
// overwritten, the old bytes that get overwritten are kept in memory and put
// back if a step fails, and a shorter file is cut only after its whole new
// content is on the disk. From the first write until the file is whole again
// (new, or old put back) the signals that end the program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) are held and take effect after. A save refused there leaves
// the file's size and times as they were too. A write beyond the process's
// file size limit fails with EFBIG.
SaveOutcome SaveFileAtomically(const std::string& path, std::string_view bytes);
// The same with the content produced piece by piece: produce hands each piece
// to its argument (which answers false once a write failed) and returns false
// when it could not produce the whole content; that fails the save as above.
// produce is called once.
using PieceWriter = std::function<bool(std::string_view)>;
SaveOutcome SaveFileAtomically(const std::string& path, const std::function<bool(const PieceWriter&)>& produce);
