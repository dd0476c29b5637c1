// Timing of whole processes for the benchmarks that compare readers cold: a
// child process runs the work and exits, so it pays for every new page it
// writes, its start and its exit, as a program that opens one file does.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench_timing.h"

namespace bench {

// Wall-clock and processor (user and system) seconds of one run: on a shared
// machine the processor time is what the work costs, the wall clock also
// counts waits for a free core and for the disk.
struct Cost {
    double wall = 0;
    double cpu = 0;
    double peakMb = 0;  // whole-process runs: the child's peak resident memory
};

inline double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The whole life of a child process that runs f and exits without freeing
// anything: wall clock from fork to its end, processor time of the child as
// the system counted it (its start, its page faults and its exit included).
inline Cost WholeProcess(const std::function<void()>& f) {
    std::fflush(stdout);
    Cost c;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        f();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    c.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    c.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child failed\n");
        std::exit(1);
    }
    return c;
}

// Medians of every timing of one operation.
struct Series {
    std::vector<double> wall, cpu;
    void Add(const Cost& c) { wall.push_back(c.wall), cpu.push_back(c.cpu); }
    Cost Median() const { return {bench::Median(wall), bench::Median(cpu)}; }
};

// The plain read: the whole file with one read into a buffer of its size.
inline void ReadInto(const std::string& path, char* buffer, size_t size) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    while (fd >= 0 && done < size) {
        const ssize_t n = read(fd, buffer + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (fd < 0 || done != size) {
        std::fprintf(stderr, "plain read failed\n");
        std::exit(1);
    }
    close(fd);
}

inline size_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// Into fresh memory: a mapping of its own, so every page is a new one
// whatever the heap holds.
inline void PlainReadFresh(const std::string& path) {
    const size_t size = FileSize(path);
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::exit(1);
    ReadInto(path, static_cast<char*>(map), size);
    munmap(map, size);
}

}  // namespace bench
