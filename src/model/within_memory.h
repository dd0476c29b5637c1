// The one way a step is run that may run out of memory and be answered for:
// the caller takes back what it must and says so, and the program goes on.
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

// Runs step and tells whether it ran to its end: false when memory ran out
// on the way (an allocation that failed, or a container that would have
// grown past its limit). Any other exception goes on to the caller.
template <class Step>
bool RanWithinMemory(Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}
