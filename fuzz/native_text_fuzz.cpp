// libFuzzer entry for the text reader: the input is a whole file, so decoding,
// the first-line dispatch and every text version are reached.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadBothWays(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
