// The system calls through which a save changes files, gathered in one table
// so that a test can make any of them fail the way a disk, a quota or a
// network share does. The program itself never changes the table.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct SaveCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t n);
    ssize_t (*pwrite)(int fd, const void* bytes, size_t n, off_t offset);
    int (*fsync)(int fd);
    int (*ftruncate)(int fd, off_t size);
    int (*fallocate)(int fd, int mode, off_t offset, off_t length);
    int (*rename)(const char* from, const char* to);
    int (*close)(int fd);
    int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
};

// The calls every save makes: the system's own unless a test put others in.
SaveCalls& SaveSystemCalls();
