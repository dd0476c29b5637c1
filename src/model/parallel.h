// Work shared out over the cores: how many threads may help the calling one,
// and a loop over independent parts that they take in turn.
#pragma once

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// How many threads besides the calling one may share out work: one fewer
// than the cores this process may run on (taskset, a container's limit), at
// most seven.
inline unsigned HelperThreads() {
    unsigned cores = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return cores <= 1 ? 0 : std::min(cores - 1, 7u);
}

// Calls work(part) once for every part in [0, parts), on the calling thread
// and on up to helpers more, each taking the next part not yet taken; returns
// when every part is done. Parts must touch nothing another part touches.
// When work throws (memory running out), the parts not yet taken are left
// undone and the first exception is thrown again here, on the calling thread,
// once every thread has stopped. Helpers the system cannot start leave the
// parts to the threads there are.
template <class Work>
void ShareOut(size_t parts, unsigned helpers, Work work) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    const auto take = [&] {
        for (size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
            try {
                work(part);
            } catch (...) {
                if (!failed.exchange(true)) error = std::current_exception();
                next.store(parts, std::memory_order_relaxed);
                return;
            }
        }
    };
    std::vector<std::thread> threads;
    const size_t wanted = parts == 0 ? 0 : std::min<size_t>(helpers, parts - 1);
    try {
        threads.reserve(wanted);
        for (size_t k = 0; k < wanted; ++k) threads.emplace_back(take);
    } catch (...) {
        // No room for another thread (or its stack): fewer take part.
    }
    take();
    for (std::thread& t : threads) t.join();
    if (error) std::rethrow_exception(error);
}
