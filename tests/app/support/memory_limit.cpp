// The memory limit of a test's child process and the child's start.
#include "support/memory_limit.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace {

// The heap bytes the process may hold; 0 for no limit.
std::atomic<size_t> g_ceiling{0};

bool OverCeiling(size_t n) {
    const size_t ceiling = g_ceiling.load(std::memory_order_relaxed);
    return ceiling != 0 && (n > ceiling || __sanitizer_get_current_allocated_bytes() > ceiling - n);
}

// The sanitizer's own operator of that name, which this one stands before.
template <class Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void* operator new(std::size_t n) {
    static const auto next = Next<void* (*)(std::size_t)>("_Znwm");
    if (OverCeiling(n)) throw std::bad_alloc();
    return next(n);
}

void* operator new[](std::size_t n) {
    static const auto next = Next<void* (*)(std::size_t)>("_Znam");
    if (OverCeiling(n)) throw std::bad_alloc();
    return next(n);
}

void* operator new(std::size_t n, const std::nothrow_t& tag) noexcept {
    static const auto next = Next<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnwmRKSt9nothrow_t");
    return OverCeiling(n) ? nullptr : next(n, tag);
}

void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    static const auto next = Next<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnamRKSt9nothrow_t");
    return OverCeiling(n) ? nullptr : next(n, tag);
}

void* operator new(std::size_t n, std::align_val_t align) {
    static const auto next = Next<void* (*)(std::size_t, std::align_val_t)>("_ZnwmSt11align_val_t");
    if (OverCeiling(n)) throw std::bad_alloc();
    return next(n, align);
}

void* operator new[](std::size_t n, std::align_val_t align) {
    static const auto next = Next<void* (*)(std::size_t, std::align_val_t)>("_ZnamSt11align_val_t");
    if (OverCeiling(n)) throw std::bad_alloc();
    return next(n, align);
}

#endif

namespace kvtest {

#if defined(__SANITIZE_ADDRESS__)

MemoryLimit::MemoryLimit(size_t headroom) {
    g_ceiling.store(__sanitizer_get_current_allocated_bytes() + headroom, std::memory_order_relaxed);
    set_ = true;
}

MemoryLimit::~MemoryLimit() { g_ceiling.store(0, std::memory_order_relaxed); }

bool MemoryLimit::CountsTheHeap() { return true; }

#else

namespace {

// What the process maps now: the first field of statm, in pages.
unsigned long long MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

}  // namespace

// The heap's free memory is mapped already, so the limit leaves room for the
// headroom less what the heap can hand out again (given back first where it
// can be).
MemoryLimit::MemoryLimit(size_t headroom) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return;
    oldSoft_ = limit.rlim_cur;
    malloc_trim(0);
    const size_t reusable = mallinfo2().fordblks;
    if (reusable >= headroom) return;
    limit.rlim_cur = MappedBytes() + headroom - reusable;
    set_ = limit.rlim_cur <= limit.rlim_max && setrlimit(RLIMIT_AS, &limit) == 0;
}

bool MemoryLimit::CountsTheHeap() { return false; }

MemoryLimit::~MemoryLimit() {
    struct rlimit limit {};
    if (!set_ || getrlimit(RLIMIT_AS, &limit) != 0) return;
    limit.rlim_cur = oldSoft_;
    setrlimit(RLIMIT_AS, &limit);
}

#endif

bool RunTestInChild(const char* filter, const std::vector<std::pair<std::string, std::string>>& environment,
                    int timeoutSeconds, std::string& output) {
    char outputTemplate[] = "/tmp/kv-child-XXXXXX";
    const int out = mkstemp(outputTemplate);
    if (out < 0) return false;
    const std::string filterArgument = std::string("--gtest_filter=") + filter;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A child whose test was stopped (a time limit) goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out, 1);
        dup2(out, 2);
        for (const auto& variable : environment) setenv(variable.first.c_str(), variable.second.c_str(), 1);
        char name[] = "app_tests";
        char* argv[] = {name, const_cast<char*>(filterArgument.c_str()), nullptr};
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    close(out);
    int status = 0;
    bool ended = false;
    for (int tick = 0; child > 0 && tick < timeoutSeconds * 20 && !ended; ++tick) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) usleep(50000);
    }
    if (child > 0 && !ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::ifstream in(outputTemplate);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    unlink(outputTemplate);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kvtest
