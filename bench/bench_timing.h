// Wall-clock time of one call, for the benchmarks that time whole runs.
#pragma once

#include <chrono>

namespace bench {

template <class F>
double Seconds(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
