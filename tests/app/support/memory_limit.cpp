// The memory limit of a test's child process, the refused allocation, and the
// child's start.
#include "support/memory_limit.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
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

namespace {

// The refused allocation: which threads are watched (0 none, 1 the one named,
// 2 every other one), how many allocations they made, and the one refused
// (and whether every one after it is too).
std::atomic<int> g_watch{0};
pthread_t g_watchThread;
size_t g_refuseAt = 0;
bool g_refuseAfter = false;
std::atomic<size_t> g_counted{0};
std::atomic<bool> g_refused{false};

// Counts an allocation of a watched thread: true for the one to refuse.
bool RefuseThis() {
    const int watch = g_watch.load(std::memory_order_acquire);
    if (watch == 0) return false;
    const bool named = pthread_equal(pthread_self(), g_watchThread) != 0;
    if (named != (watch == 1)) return false;
    const size_t number = g_counted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (g_refuseAt == 0 || number < g_refuseAt || (number > g_refuseAt && !g_refuseAfter)) return false;
    g_refused.store(true, std::memory_order_relaxed);
    return true;
}

}  // namespace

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

bool Refuse(size_t n) { return RefuseThis() || OverCeiling(n); }

// The sanitizer's own operator of that name, which this one stands before.
template <class Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void* operator new(std::size_t n) {
    static const auto next = Next<void* (*)(std::size_t)>("_Znwm");
    if (Refuse(n)) throw std::bad_alloc();
    return next(n);
}

void* operator new[](std::size_t n) {
    static const auto next = Next<void* (*)(std::size_t)>("_Znam");
    if (Refuse(n)) throw std::bad_alloc();
    return next(n);
}

void* operator new(std::size_t n, const std::nothrow_t& tag) noexcept {
    static const auto next = Next<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnwmRKSt9nothrow_t");
    return Refuse(n) ? nullptr : next(n, tag);
}

void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    static const auto next = Next<void* (*)(std::size_t, const std::nothrow_t&)>("_ZnamRKSt9nothrow_t");
    return Refuse(n) ? nullptr : next(n, tag);
}

void* operator new(std::size_t n, std::align_val_t align) {
    static const auto next = Next<void* (*)(std::size_t, std::align_val_t)>("_ZnwmSt11align_val_t");
    if (Refuse(n)) throw std::bad_alloc();
    return next(n, align);
}

void* operator new[](std::size_t n, std::align_val_t align) {
    static const auto next = Next<void* (*)(std::size_t, std::align_val_t)>("_ZnamSt11align_val_t");
    if (Refuse(n)) throw std::bad_alloc();
    return next(n, align);
}

#else

// The standard library's operator new, with the refusal before it: the heap's
// own allocation, which its operator delete frees. (Its array and nothrow
// forms call this one.)
void* operator new(std::size_t n) {
    if (RefuseThis()) throw std::bad_alloc();
    for (;;) {
        if (void* block = std::malloc(n == 0 ? 1 : n)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t n) { return ::operator new(n); }

#endif

namespace kvtest {

RefusedAllocation::RefusedAllocation(size_t refused, Threads threads, bool andAfter) {
    g_watchThread = pthread_self();
    g_refuseAt = refused;
    g_refuseAfter = andAfter;
    g_counted.store(0, std::memory_order_relaxed);
    g_refused.store(false, std::memory_order_relaxed);
    g_watch.store(threads == Threads::kThisOne ? 1 : 2, std::memory_order_release);
}

RefusedAllocation::~RefusedAllocation() { g_watch.store(0, std::memory_order_release); }

size_t RefusedAllocation::Counted() { return g_counted.load(std::memory_order_relaxed); }

bool RefusedAllocation::Refused() { return g_refused.load(std::memory_order_relaxed); }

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

namespace {

struct Child {
    pid_t pid = -1;
    std::string outputPath;
    int status = 0;
    bool ended = false;
};

Child StartChild(const std::string& filterArgument,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
    Child started;
    char outputTemplate[] = "/tmp/kv-child-XXXXXX";
    const int out = mkstemp(outputTemplate);
    if (out < 0) return started;
    started.outputPath = outputTemplate;
    std::fflush(nullptr);
    started.pid = fork();
    if (started.pid == 0) {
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
    return started;
}

}  // namespace

std::vector<bool> RunTestInChildren(const char* filter,
                                    const std::vector<std::vector<std::pair<std::string, std::string>>>& environments,
                                    int timeoutSeconds, std::vector<std::string>& outputs) {
    const std::string filterArgument = std::string("--gtest_filter=") + filter;
    std::vector<Child> children;
    for (const auto& environment : environments) children.push_back(StartChild(filterArgument, environment));
    for (int tick = 0; tick < timeoutSeconds * 20; ++tick) {
        bool running = false;
        for (Child& child : children) {
            if (child.pid > 0 && !child.ended) child.ended = waitpid(child.pid, &child.status, WNOHANG) == child.pid;
            running = running || (child.pid > 0 && !child.ended);
        }
        if (!running) break;
        usleep(50000);
    }
    std::vector<bool> passed;
    outputs.clear();
    for (Child& child : children) {
        if (child.pid > 0 && !child.ended) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &child.status, 0);
        }
        std::ifstream in(child.outputPath);
        std::stringstream text;
        text << in.rdbuf();
        outputs.push_back(text.str());
        if (!child.outputPath.empty()) unlink(child.outputPath.c_str());
        passed.push_back(child.ended && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
    }
    return passed;
}

bool RunTestInChild(const char* filter, const std::vector<std::pair<std::string, std::string>>& environment,
                    int timeoutSeconds, std::string& output) {
    std::vector<std::string> outputs;
    const bool passed = RunTestInChildren(filter, {environment}, timeoutSeconds, outputs)[0];
    output = outputs[0];
    return passed;
}

}  // namespace kvtest
