// Whether two files hold the same bytes: how a picture is told from another
// picture of the same file name.
#pragma once

#include <string>

enum class FileComparison {
    kSame,              // the same bytes (or the same file)
    kDifferent,         // both read, and their sizes or bytes differ
    kFirstUnreadable,   // the first cannot be read as a regular file
    kSecondUnreadable,  // the first can, the second cannot
};

// Sizes first, then the bytes in pieces, stopping at the first difference. A
// named pipe or a device is unreadable here, and is never waited on.
FileComparison CompareFiles(const std::string& first, const std::string& second);
