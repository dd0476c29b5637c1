// Failures injected into a save through its table of system calls: the calls
// are counted by kind, and the chosen one fails with EIO as a disk or a network
// share makes it fail, alone or with every later call of the save.
#pragma once

#include <unistd.h>

#include <array>
#include <cerrno>

#include "formats/saving/save_calls.h"

namespace saveinject {

enum Call { kWrite, kPwrite, kFsync, kFtruncate, kFallocate, kRename, kClose, kFsetxattr, kCallKinds };
inline const char* const kCallNames[kCallKinds] = {"write",     "pwrite", "fsync", "ftruncate",
                                                   "fallocate", "rename", "close", "fsetxattr"};

// How the chosen call fails: alone, or with every later call of the save
// failing too (so that putting the old content back fails); either at once,
// or (a write) after writing half of its bytes, the next write failing.
enum class Mode { kOnce, kOnceThenAll, kShortOnce, kShortThenAll };

struct Injection {
    std::array<int, kCallKinds> counts{};
    Call kind = kWrite;
    int at = 0;  // the failing call of its kind, from 1; 0: none fails
    Mode mode = Mode::kOnce;
    bool failing = false;  // every later call fails
    bool nextWriteFails = false;

    // What the call does: 0 runs it, -1 fails it without running it, 1 runs
    // it and reports a failure (an fsync that wrote but lost a page, a
    // reservation that took some blocks before it ran out, a close, which
    // always closes), 2 writes half of it.
    int Decide(Call call) {
        const int n = ++counts[call];
        const bool writes = call == kWrite || call == kPwrite;
        if (failing || (nextWriteFails && writes)) {
            nextWriteFails = false;
            return Fail(call);
        }
        if (call != kind || n != at) return 0;
        const bool thenAll = mode == Mode::kOnceThenAll || mode == Mode::kShortThenAll;
        failing = thenAll;
        if (writes && (mode == Mode::kShortOnce || mode == Mode::kShortThenAll)) {
            nextWriteFails = !thenAll;
            return 2;
        }
        return Fail(call);
    }
    static int Fail(Call call) { return call == kFsync || call == kFallocate || call == kClose ? 1 : -1; }
};

inline Injection* g_injection = nullptr;
// The calls in force before the injection, which it passes the calls on to.
inline SaveCalls g_system;

template <class Run>
int Through(Call call, Run run) {
    const int decided = g_injection != nullptr ? g_injection->Decide(call) : 0;
    if (decided == 0) return run();
    if (decided == 1) run();
    errno = EIO;
    return -1;
}

template <class Run>
ssize_t WriteThrough(Call call, size_t n, Run run) {
    const int decided = g_injection != nullptr ? g_injection->Decide(call) : 0;
    if (decided == 0) return run(n);
    if (decided == 2 && n > 1) return run(n / 2);
    errno = EIO;
    return -1;
}

inline ssize_t Write(int fd, const void* b, size_t n) {
    return WriteThrough(kWrite, n, [&](size_t m) { return g_system.write(fd, b, m); });
}
inline ssize_t Pwrite(int fd, const void* b, size_t n, off_t at) {
    return WriteThrough(kPwrite, n, [&](size_t m) { return g_system.pwrite(fd, b, m, at); });
}
inline int Fsync(int fd) {
    return Through(kFsync, [&] { return g_system.fsync(fd); });
}
inline int Ftruncate(int fd, off_t size) {
    return Through(kFtruncate, [&] { return g_system.ftruncate(fd, size); });
}
inline int Fallocate(int fd, int mode, off_t at, off_t length) {
    return Through(kFallocate, [&] { return g_system.fallocate(fd, mode, at, length); });
}
inline int Rename(const char* from, const char* to) {
    return Through(kRename, [&] { return g_system.rename(from, to); });
}
inline int Close(int fd) {
    return Through(kClose, [&] { return g_system.close(fd); });
}
inline int Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return Through(kFsetxattr, [&] { return g_system.fsetxattr(fd, name, value, size, flags); });
}

// The saves' calls go through the injection while this lives.
class Injected {
public:
    explicit Injected(Injection& injection) {
        g_system = SaveSystemCalls();
        g_injection = &injection;
        SaveSystemCalls() = {Write, Pwrite, Fsync, Ftruncate, Fallocate, Rename, Close, Fsetxattr};
    }
    ~Injected() {
        SaveSystemCalls() = g_system;
        g_injection = nullptr;
    }
    Injected(const Injected&) = delete;
    Injected& operator=(const Injected&) = delete;
};

// Runs run with the at-th call of the kind failing as mode says; the calls
// it made, counted.
template <class Run>
Injection WithFailing(Call kind, int at, Mode mode, Run run) {
    Injection injection;
    injection.kind = kind;
    injection.at = at;
    injection.mode = mode;
    const Injected injected(injection);
    run();
    return injection;
}

}  // namespace saveinject
