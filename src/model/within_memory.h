// The one way a step is run that may run out of memory and be answered for:
// the caller takes back what it must and says so, and the program goes on.
#pragma once

#include <new>
#include <utility>

// How deep the steps the user asked for, each answering for memory that runs
// out in it, stand inside one another: 0 while none runs. The outermost one
// says what happened; an inner one's failure is its caller's too. A modal
// dialog's loop starts afresh: what its handlers run is outermost there.
namespace stepdepth {

inline int& Current() {
    static thread_local int depth = 0;
    return depth;
}

class Scope {
public:
    Scope() { ++Current(); }
    ~Scope() { --Current(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool Outermost() const { return Current() == 1; }
};

// Whether a step was said not done (taken back, or a save that failed for
// want of memory) since the outermost step began: that step is then not
// said done with memory short, whatever its own end. One line for one
// outcome.
inline bool& SaidNotDone() {
    static thread_local bool said = false;
    return said;
}

inline void NoteNotDone() { SaidNotDone() = true; }

// The note taken (and cleared).
inline bool TakeNotDone() {
    const bool said = SaidNotDone();
    SaidNotDone() = false;
    return said;
}

class Afresh {
public:
    Afresh() : outer_(Current()), notDone_(TakeNotDone()) { Current() = 0; }
    ~Afresh() {
        Current() = outer_;
        SaidNotDone() = notDone_;
    }
    Afresh(const Afresh&) = delete;
    Afresh& operator=(const Afresh&) = delete;

private:
    int outer_;
    bool notDone_;
};

}  // namespace stepdepth

// Where, on this thread's stack, the innermost of the runs below stands: a
// failure thrown from deeper is answered there. The tests read it to tell a
// failure that would pass through the toolkit's own frames on its way (what
// those frames hold then is left half done) from one that reaches the
// program first.
inline const void*& InnermostCatch() {
    static thread_local const void* frame = nullptr;
    return frame;
}

// Runs step and tells whether it ran to its end: false when memory ran out
// on the way (an allocation that failed: std::bad_alloc, and what derives
// from it). Any other exception goes on to the caller; a container asked to
// grow past its limit (std::length_error) is a fault of the program's, not
// a shortage. It is a step of its own: a window's event handled inside it
// leaves its failure to it.
template <class Step>
bool RanWithinMemory(Step&& step) {
    const stepdepth::Scope scope;
    struct Catching {
        const void* outer = InnermostCatch();
        explicit Catching(const void* frame) { InnermostCatch() = frame; }
        ~Catching() { InnermostCatch() = outer; }
    } catching(__builtin_frame_address(0));
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::bad_alloc&) {
    }
    return false;
}

