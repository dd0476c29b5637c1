// Memory that runs out on purpose: a limit on what the process may take for a
// stretch of a test, run in a child process of its own so that nothing else
// meets it. Without a sanitizer the limit is the system's own address-space
// limit (RLIMIT_AS), less the free memory the heap holds mapped already;
// AddressSanitizer reserves terabytes of address space for itself, so in its
// build the test binary's operator new refuses (throws std::bad_alloc) an
// allocation that would take the heap past the limit. The same operator new,
// in every build, can also refuse one chosen allocation of chosen threads.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

class MemoryLimit {
public:
    // The process may take headroom bytes more than it holds now. With
    // beyondMapped, the address-space limit is headroom beyond what the
    // process maps now, the room the program itself measures, whatever the
    // heap holds free within it.
    explicit MemoryLimit(size_t headroom, bool beyondMapped = false);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
    // False when the limit could not be set.
    bool Set() const { return set_; }
    // True when the limit counts the heap's bytes alone (the sanitizer's
    // build): memory freed earlier counts as free, so one process can run
    // out of memory again and again. The address-space limit does not see
    // freed memory the heap keeps mapped, so there each run wants a fresh
    // process.
    static bool CountsTheHeap();

private:
    bool set_ = false;
    unsigned long long oldSoft_ = 0;
};

// How long memory stays short once the refused allocation came: for that
// one alone, for it and the allocations after it up to a count of them (a
// window), or for every one after it until the failure is answered (no
// failure is thrown through the thread's frames or handled in a catch of
// theirs any more: the step that ran out has been taken back by its guard,
// or a step inside it went on without what failed).
struct Shortage {
    size_t allocations = 1;
    bool untilAnswered = false;
    static Shortage Once() { return {}; }
    static Shortage ForGood() { return {static_cast<size_t>(-1), false}; }
    static Shortage Window(size_t allocations) { return {allocations, false}; }
    static Shortage UntilAnswered() { return {static_cast<size_t>(-1), true}; }
};

// One allocation refused on purpose, as memory running out at that very
// point would: while an object of this class lives, the test binary's
// operator new counts the allocations made on the threads it watches, and the
// one numbered `refused` (from 1; 0 refuses none, to count them) fails, and
// those after it too as long as the shortage lasts (memory that stays
// short). A failed allocation asks the installed new-handler for memory
// first, as the heap's own operator new does: when the handler lets some go
// (the program's reserve), the allocation is made after all; else it throws
// std::bad_alloc. Every other allocation is made as usual. Only one may live
// at a time.
class RefusedAllocation {
public:
    enum class Threads {
        kThisOne,  // the thread that makes the object
        kOthers,   // every thread but that one (helper threads)
    };
    RefusedAllocation(size_t refused, Threads threads, Shortage shortage = Shortage::Once());
    RefusedAllocation(size_t refused, Threads threads, bool andAfter)
        : RefusedAllocation(refused, threads, andAfter ? Shortage::ForGood() : Shortage::Once()) {}
    ~RefusedAllocation();
    RefusedAllocation(const RefusedAllocation&) = delete;
    RefusedAllocation& operator=(const RefusedAllocation&) = delete;
    // Allocations counted so far, the refused one included.
    static size_t Counted();
    // Whether the refused allocation came.
    static bool Refused();
    // Spares (makes) a refused allocation whose failure would pass through
    // the toolkit's own frames written in C, or be caught by the toolkit
    // around a window's own event, before the program catches it, or would
    // reach no catch of the program's at all: what those frames hold would
    // be left half done, where the program cannot answer for it.
    // Set while the object lives; off when it goes.
    static void SpareTheToolkit(bool spare);
    // The toolkit's function the spared refused allocation stood in (and
    // the C one it would have passed through); empty when it was not spared.
    static std::string SparedIn();
    // A refusal spared because failing it would end the program, where the
    // frame that would end it is the program's own (a function that may not
    // throw, a destructor): that function, or empty. Such a point is the
    // program's fault, not the toolkit's.
    static std::string EndsInProgram();

    // The test's own work between the steps it drives (reading what the
    // program said): while an object of this lives, the watched thread's
    // allocations are neither counted nor refused.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        bool was_;
    };
};

// The program's memory reserve spent, as after memory ran short, and not
// taken back while this lives (the reserve is held again after).
class ReserveSpent {
public:
    ReserveSpent();
    ~ReserveSpent();
    ReserveSpent(const ReserveSpent&) = delete;
    ReserveSpent& operator=(const ReserveSpent&) = delete;
};

// Runs one test of this binary (a gtest filter) in a new process with the
// environment variables given (name, value) set, so that a test doing nothing
// without them runs its body there. True when the child ended normally with
// status 0 within timeoutSeconds; its output in output.
bool RunTestInChild(const char* filter, const std::vector<std::pair<std::string, std::string>>& environment,
                    int timeoutSeconds, std::string& output);
// The same test in several children at once, one for each environment;
// whether each passed, and its output.
std::vector<bool> RunTestInChildren(const char* filter,
                                    const std::vector<std::vector<std::pair<std::string, std::string>>>& environments,
                                    int timeoutSeconds, std::vector<std::string>& outputs);

}  // namespace kvtest
