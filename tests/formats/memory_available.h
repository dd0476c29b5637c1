// The memory available to reads, as the gauge gives it, standing at a number
// of bytes for a stretch of a test: a machine with less than this one has.
#pragma once

#include <cstddef>

#include "formats/safe_file.h"

namespace memtest {

class MemoryAvailable {
public:
    explicit MemoryAvailable(size_t bytes) : machine_(AvailableMemoryGauge()) {
        Bytes() = bytes;
        AvailableMemoryGauge() = [](size_t) { return Bytes(); };
    }
    ~MemoryAvailable() { AvailableMemoryGauge() = machine_; }
    MemoryAvailable(const MemoryAvailable&) = delete;
    MemoryAvailable& operator=(const MemoryAvailable&) = delete;

private:
    static size_t& Bytes() {
        static size_t bytes = 0;
        return bytes;
    }
    MemoryGauge machine_;
};

}  // namespace memtest
