// libFuzzer entry for the binary reader: the input follows a fixed header line
// and reserved word, starting at the character-size byte, so every input
// reaches the section reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes("ver3data=4.0b\n\0\0\0\0", 18);
    bytes.append(reinterpret_cast<const char*>(data), size);
    ReadBothWays(bytes);
    return 0;
}
