// Whole-file reading with a size cap, and saving through a temporary file that
// replaces the target only after a complete, checked write.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Largest model file read into memory; anything bigger is refused as unreadable.
constexpr size_t kMaxModelFileBytes = size_t{1} << 30;

bool FileExists(const std::string& path);
// True when the path names a regular file (a folder or a device is none).
bool RegularFileExists(const std::string& path);
// The name under which a file of the folder (the current folder when empty)
// is found: name itself when it exists as written, else the name of a regular
// file that differs from it only in letter case (ASCII; the first such name in
// byte order), else empty. Tools that write uppercase names store them so.
std::string NameInFolderIgnoringCase(const std::string& folder, const std::string& name);
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = kMaxModelFileBytes);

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
bool ReadWholeFile(const std::string& path, FileBytes& bytes, size_t maxBytes = kMaxModelFileBytes);

// A regular file of at most maxBytes opened for reads at any offset, for
// readers that take a large file in pieces instead of holding it whole.
class FileSource {
public:
    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();
    bool Open(const std::string& path, size_t maxBytes = kMaxModelFileBytes);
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
                      size_t maxBytes = kMaxModelFileBytes);

// kNotWritable: the target exists but the user may not write it (it is left
// alone); kCreateFailed: no file could be made for the new content.
enum class SaveStep { kDone, kNotWritable, kCreateFailed, kWriteFailed };

// Writes the bytes to a new file in the target's folder, flushes and closes it,
// then renames it over the target (keeping an existing file's mode and owner).
// A symbolic link is followed to the end of its chain, also to a file that
// does not exist yet, which is then made there: the link stays a link. On any
// failure the temporary file is removed and an existing target is left as it
// was. A target with more than one hard link gets the new content copied into
// it from the complete temporary file, so every name sees it. An existing
// target that the user may write is rewritten in place instead when the folder
// refuses the new file or the new file could not take the old one's owner and
// group (a write that fails then leaves the file damaged).
SaveStep SaveFileAtomically(const std::string& path, std::string_view bytes);
// The same with the content produced piece by piece: produce hands each piece
// to its argument (which answers false once a write failed) and returns false
// when it could not produce the whole content; that fails the save as above.
using PieceWriter = std::function<bool(std::string_view)>;
SaveStep SaveFileAtomically(const std::string& path, const std::function<bool(const PieceWriter&)>& produce);
