// The memory limit of a test's child process, the refused allocation, and the
// child's start.
#include "support/memory_limit.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unwind.h>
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
#include <cstring>
#include <exception>
#include <initializer_list>
#include <fstream>
#include <new>
#include <sstream>
#include <typeinfo>

#include "model/memory_reserve.h"
#include "model/within_memory.h"

namespace {

// The refused allocation: which threads are watched (0 none, 1 the one named,
// 2 every other one), how many allocations they made, and the one refused
// (and whether every one after it is too).
std::atomic<int> g_watch{0};
pthread_t g_watchThread;
size_t g_refuseAt = 0;
kvtest::Shortage g_shortage;
std::atomic<size_t> g_counted{0};
std::atomic<bool> g_refused{false};
// The shortage ended (its failure was answered).
bool g_answered = false;
// The watched thread's own test work, neither counted nor refused.
thread_local bool t_paused = false;
// Whether a refusal that would fail inside the toolkit's own frames is
// spared, and the toolkit's functions it would have failed in (the one the
// program or the test called, and the plain C one it would have passed
// through, when any), as the symbol table names them.
bool g_spareToolkit = false;
const char* g_sparedIn = nullptr;
const char* g_sparedThrough = nullptr;
bool g_sparedEnds = false;
// The program's own function that would end it at a spared refusal, and
// the place in the binary.
const char* g_endsInProgram = nullptr;
uintptr_t g_endsAt = 0;
// Whether the refusal being decided is the first one (the one whose sparing
// makes the step go on as if nothing was refused).
bool g_first = false;

// Whether a failure is thrown through this thread's frames now, or handled
// in a catch of theirs.
bool FailureUnanswered() { return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr; }

// Counts an allocation of a watched thread: true for one to refuse.
bool RefuseThis() {
    const int watch = g_watch.load(std::memory_order_acquire);
    if (watch == 0 || t_paused) return false;
    const bool named = pthread_equal(pthread_self(), g_watchThread) != 0;
    if (named != (watch == 1)) return false;
    const size_t number = g_counted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (g_refuseAt == 0 || number < g_refuseAt || g_answered) return false;
    g_first = number == g_refuseAt;
    if (!g_first) {
        if (g_shortage.untilAnswered && !FailureUnanswered()) g_answered = true;
        if (g_answered || number - g_refuseAt >= g_shortage.allocations) return false;
    }
    g_refused.store(true, std::memory_order_relaxed);
    return true;
}

// Asks the installed new-handler for memory, as the heap's own operator new
// asks it when an allocation fails: true when it let some go, so that the
// allocation is made after all.
bool HandlerLetMemoryGo() {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return false;
    try {
        handler();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Holds(const char* object, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (std::strstr(object, name) != nullptr) return true;
    return false;
}

// The toolkit's libraries written in C, which a failure cannot pass through
// without leaving what they were doing half done.
bool PlainC(const char* object) {
    return Holds(object, {"libgtk", "libgdk", "libglib", "libgobject", "libgio", "libpango", "libcairo", "libatk",
                          "libffi", "libharfbuzz", "libfontconfig"});
}

bool Toolkit(const char* object) { return PlainC(object) || Holds(object, {"libwx_"}); }

bool Transparent(const char* object) {
    return Holds(object, {"libstdc++", "libasan", "libubsan", "libc.so", "libgcc"});
}

// ---- What a frame does with std::bad_alloc thrown through it ----
// Read from the frame's table of call sites, as the C++ runtime reads it
// when it looks for a handler: a frame passes the failure on, catches it,
// or ends the program (a call it was told could not throw).

enum class Handling { kPasses, kCatches, kEnds };

// A LEB128 number's seven-bit groups; shift ends past the last one, whose
// byte is left in last (its 0x40 bit is the sign of a signed number).
uintptr_t ReadLeb(const uint8_t*& p, unsigned& shift, uint8_t& last) {
    uintptr_t value = 0;
    shift = 0;
    do {
        last = *p++;
        value |= static_cast<uintptr_t>(last & 0x7f) << shift;
        shift += 7;
    } while (last & 0x80);
    return value;
}

uintptr_t ReadUleb(const uint8_t*& p) {
    unsigned shift;
    uint8_t last;
    return ReadLeb(p, shift, last);
}

intptr_t ReadSleb(const uint8_t*& p) {
    unsigned shift;
    uint8_t last;
    intptr_t value = static_cast<intptr_t>(ReadLeb(p, shift, last));
    if (shift < 8 * sizeof value && (last & 0x40)) value |= -(static_cast<intptr_t>(1) << shift);
    return value;
}

template <class T>
uintptr_t ReadFixed(const uint8_t*& p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return static_cast<uintptr_t>(value);
}

constexpr uint8_t kOmit = 0xff;

uintptr_t ReadEncoded(const uint8_t*& p, uint8_t encoding) {
    if (encoding == kOmit) return 0;
    const uint8_t* at = p;
    uintptr_t value = 0;
    switch (encoding & 0x0f) {
        case 0x00: value = ReadFixed<uintptr_t>(p); break;
        case 0x01: value = ReadUleb(p); break;
        case 0x02: value = ReadFixed<uint16_t>(p); break;
        case 0x03: value = ReadFixed<uint32_t>(p); break;
        case 0x04: value = ReadFixed<uint64_t>(p); break;
        case 0x09: value = static_cast<uintptr_t>(ReadSleb(p)); break;
        case 0x0a: value = static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>(ReadFixed<uint16_t>(p)))); break;
        case 0x0b: value = static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(ReadFixed<uint32_t>(p)))); break;
        case 0x0c: value = ReadFixed<uint64_t>(p); break;
        default: return 0;
    }
    if (value != 0 && (encoding & 0x70) == 0x10) value += reinterpret_cast<uintptr_t>(at);
    if (value != 0 && (encoding & 0x80)) value = *reinterpret_cast<const uintptr_t*>(value);
    return value;
}

size_t EncodedSize(uint8_t encoding) {
    switch (encoding & 0x07) {
        case 0x02: return 2;
        case 0x03: return 4;
        case 0x04: return 8;
        default: return sizeof(uintptr_t);
    }
}

bool CatchesBadAlloc(const std::type_info* type) {
    return type == nullptr || *type == typeid(std::bad_alloc) || *type == typeid(std::exception);
}

Handling WhatFrameDoes(_Unwind_Context* context) {
    const auto* lsda = static_cast<const uint8_t*>(_Unwind_GetLanguageSpecificData(context));
    if (lsda == nullptr) return Handling::kPasses;
    int beforeInstruction = 0;
    uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (!beforeInstruction) --ip;
    const uintptr_t start = _Unwind_GetRegionStart(context);
    const uint8_t* p = lsda;
    const uint8_t landingEncoding = *p++;
    if (landingEncoding != kOmit) ReadEncoded(p, landingEncoding);
    const uint8_t typeEncoding = *p++;
    const uint8_t* types = nullptr;
    if (typeEncoding != kOmit) {
        const uintptr_t offset = ReadUleb(p);
        types = p + offset;
    }
    const uint8_t siteEncoding = *p++;
    const uintptr_t siteLength = ReadUleb(p);
    const uint8_t* actions = p + siteLength;
    while (p < actions) {
        const uintptr_t from = start + ReadEncoded(p, siteEncoding);
        const uintptr_t length = ReadEncoded(p, siteEncoding);
        const uintptr_t pad = ReadEncoded(p, siteEncoding);
        const uintptr_t action = ReadUleb(p);
        if (ip < from) break;
        if (ip >= from + length) continue;
        if (pad == 0 || action == 0) return Handling::kPasses;
        const uint8_t* record = actions + action - 1;
        for (;;) {
            const intptr_t filter = ReadSleb(record);
            const uint8_t* next = record;
            const intptr_t displacement = ReadSleb(record);
            if (filter > 0 && types != nullptr) {
                const uint8_t* entry = types - static_cast<size_t>(filter) * EncodedSize(typeEncoding);
                if (CatchesBadAlloc(reinterpret_cast<const std::type_info*>(ReadEncoded(entry, typeEncoding))))
                    return Handling::kCatches;
            } else if (filter < 0) {
                return Handling::kEnds;  // an exception specification that does not list it
            }
            if (displacement == 0) return Handling::kPasses;
            record = next + displacement;
        }
    }
    // A call the table has no site for is one that must not throw.
    return Handling::kEnds;
}

// The frames from the allocation out to the innermost run of the program's
// that catches memory running out (or all of them, when none runs).
struct Walk {
    uintptr_t catching;
    bool throughC = false;
    bool ends = false;     // a frame would end the program
    bool settled = false;  // a frame catches the failure, or ends the program: the rest only names
    bool beyondToolkit = false;  // a frame of the program's or the test's met after the toolkit's
    const char* in = nullptr;
    const char* through = nullptr;
    const char* endsInProgram = nullptr;  // the program's frame that would end it
    uintptr_t endsAt = 0;                 // and where, in its object (a function without a global name)
};

_Unwind_Reason_Code WalkFrame(_Unwind_Context* context, void* argument) {
    Walk& walk = *static_cast<Walk*>(argument);
    if (walk.catching != 0 && _Unwind_GetCFA(context) > walk.catching) return _URC_END_OF_STACK;
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(_Unwind_GetIP(context)), &info) == 0 || info.dli_fname == nullptr)
        return _URC_NO_REASON;
    if (Transparent(info.dli_fname)) return _URC_NO_REASON;
    const Handling handling = walk.settled ? Handling::kPasses : WhatFrameDoes(context);
    if (!Toolkit(info.dli_fname)) {
        if (walk.in != nullptr) walk.beyondToolkit = true;
        // A catch of the program's answers the failure there: what the
        // frames beyond it do with a failure is not this one's way.
        if (handling == Handling::kCatches) walk.settled = true;
        // A function of the program's that may not throw ends it.
        if (handling == Handling::kEnds) {
            walk.ends = walk.settled = true;
            walk.endsInProgram = info.dli_sname;
            walk.endsAt = _Unwind_GetIP(context) - reinterpret_cast<uintptr_t>(info.dli_fbase);
        }
        return walk.settled && walk.beyondToolkit ? _URC_END_OF_STACK : _URC_NO_REASON;
    }
    if (!walk.beyondToolkit && info.dli_sname != nullptr) walk.in = info.dli_sname;
    // The toolkit's catch (around a window's own event) keeps the failure
    // from the program as surely as its C frames do; a frame of its that
    // may not throw ends the program.
    if (!walk.settled && (PlainC(info.dli_fname) || handling != Handling::kPasses)) {
        walk.throughC = true;
        walk.ends = handling == Handling::kEnds;
        walk.settled = handling != Handling::kPasses;
        if (walk.through == nullptr && info.dli_sname != nullptr) walk.through = info.dli_sname;
    }
    return walk.settled && walk.beyondToolkit ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// When sparing: true, and the allocation is made, when failing it would
// pass through the toolkit's plain C frames before the program catches it,
// or would reach no catch of the program's at all (the toolkit delivering
// the user's input, which the test stands for here).
bool SpareTheToolkit() {
    if (!g_spareToolkit) return false;
    Walk walk{reinterpret_cast<uintptr_t>(InnermostCatch())};
    _Unwind_Backtrace(&WalkFrame, &walk);
    if (!walk.throughC && !walk.ends && walk.catching != 0) return false;
    if (walk.endsAt != 0 && g_endsAt == 0) {
        g_endsInProgram = walk.endsInProgram;
        g_endsAt = walk.endsAt;
    }
    if (!g_first) return true;
    g_sparedIn = walk.in != nullptr ? walk.in : "(no function of the toolkit's)";
    g_sparedThrough = walk.through;
    g_sparedEnds = walk.ends;
    return true;
}

// Whether the refused allocation fails: not when the program's new-handler
// lets memory go for it, nor when it is spared.
bool Fails() {
    if (HandlerLetMemoryGo()) return false;
    const bool spared = SpareTheToolkit();
    if (std::getenv("KV_REFUSAL_TRACE") != nullptr) {
        std::fputs(spared ? "spared:\n" : "refused:\n", stderr);
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
    }
    return !spared;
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

bool Refuse(size_t n) {
    if (RefuseThis() && Fails()) return true;
    while (OverCeiling(n))
        if (!HandlerLetMemoryGo()) return true;
    return false;
}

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
    if (RefuseThis() && Fails()) throw std::bad_alloc();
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

RefusedAllocation::RefusedAllocation(size_t refused, Threads threads, Shortage shortage) {
    g_watchThread = pthread_self();
    g_refuseAt = refused;
    g_shortage = shortage;
    g_answered = false;
    g_counted.store(0, std::memory_order_relaxed);
    g_refused.store(false, std::memory_order_relaxed);
    g_sparedIn = g_sparedThrough = g_endsInProgram = nullptr;
    g_endsAt = 0;
    g_watch.store(threads == Threads::kThisOne ? 1 : 2, std::memory_order_release);
}

RefusedAllocation::~RefusedAllocation() {
    g_watch.store(0, std::memory_order_release);
    g_spareToolkit = false;
}

size_t RefusedAllocation::Counted() { return g_counted.load(std::memory_order_relaxed); }

bool RefusedAllocation::Refused() { return g_refused.load(std::memory_order_relaxed); }

namespace {

std::string Demangled(const char* symbol) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    const std::string text = status == 0 && demangled != nullptr ? demangled : symbol;
    std::free(demangled);
    return text;
}

}  // namespace

std::string RefusedAllocation::SparedIn() {
    if (g_sparedIn == nullptr) return std::string();
    std::string where = Demangled(g_sparedIn);
    if (g_sparedEnds) where += ", which would end the program";
    if (g_sparedThrough != nullptr && std::strcmp(g_sparedThrough, g_sparedIn) != 0)
        where += std::string(g_sparedEnds ? " at " : " (through ") + Demangled(g_sparedThrough) + (g_sparedEnds ? "" : ")");
    return where;
}

void RefusedAllocation::SpareTheToolkit(bool spare) { g_spareToolkit = spare; }

std::string RefusedAllocation::EndsInProgram() {
    if (g_endsAt == 0) return std::string();
    char at[32];
    std::snprintf(at, sizeof at, "+0x%zx", static_cast<size_t>(g_endsAt));
    return (g_endsInProgram != nullptr ? Demangled(g_endsInProgram) : std::string("(a function of no global name)")) +
           " at the binary's " + at;
}

RefusedAllocation::Pause::Pause() : was_(t_paused) { t_paused = true; }

RefusedAllocation::Pause::~Pause() { t_paused = was_; }

ReserveSpent::ReserveSpent() {
    memoryreserve::Install(0);
    memoryreserve::Spend();
}

ReserveSpent::~ReserveSpent() { memoryreserve::Install(); }

#if defined(__SANITIZE_ADDRESS__)

MemoryLimit::MemoryLimit(size_t headroom, bool) {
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
MemoryLimit::MemoryLimit(size_t headroom, bool beyondMapped) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return;
    oldSoft_ = limit.rlim_cur;
    malloc_trim(0);
    const size_t reusable = beyondMapped ? 0 : mallinfo2().fordblks;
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
