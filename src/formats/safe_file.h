// Whole-file reading with a size cap, and saving through a temporary file that
// replaces the target only after a complete, checked write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Largest model file read into memory; anything bigger is refused as unreadable.
constexpr size_t kMaxModelFileBytes = size_t{1} << 30;

bool FileExists(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = kMaxModelFileBytes);

enum class SaveStep { kDone, kCreateFailed, kWriteFailed };

// Writes the bytes to a new file in the target's folder, flushes and closes it,
// then renames it over the target (keeping an existing file's permissions and
// following a symbolic link to the file it names). On any failure the temporary
// file is removed and an existing target is left as it was.
SaveStep SaveFileAtomically(const std::string& path, std::string_view bytes);
