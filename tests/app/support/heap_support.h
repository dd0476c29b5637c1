// The heap in use, from the allocator's own statistics: AddressSanitizer's
// when the tests are built with it (it takes over every allocation), glibc's
// otherwise. For tests that check what a window keeps after it closes.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TEST_ASAN 1
#endif
#endif

#ifdef KV_TEST_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kvtest {

// Bytes handed out by the allocator and not yet given back.
inline size_t HeapInUse() {
#ifdef KV_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace kvtest
