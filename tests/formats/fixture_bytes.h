// Little-endian pieces of binary fixture files, and a fixture written to a
// temporary file, shared by the 3DS and MD2 builders, their tests and the bench.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace fixbytes {

inline std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

inline std::string U32(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }

inline std::string F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return U32(bits);
}

// Writes the bytes to a new file under /tmp and returns its path; empty when
// that failed. The caller removes it.
inline std::string WriteTempFile(const std::string& bytes) {
    char name[] = "/tmp/kvfixtureXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return std::string();
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!ok) unlink(name);
    return ok ? std::string(name) : std::string();
}

}  // namespace fixbytes
