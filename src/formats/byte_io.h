// Little-endian primitives of the binary model encoding: a growing writer that
// can patch lengths in place, and a reader that never passes its limit.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ByteWriter {
public:
    size_t Pos() const { return out_.size(); }
    const std::string& Bytes() const { return out_; }

    void U8(uint8_t v) { out_ += static_cast<char>(v); }
    void I16(int16_t v) { PutLe(static_cast<uint16_t>(v), 2); }
    void I32(int32_t v) { PutLe(static_cast<uint32_t>(v), 4); }
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        PutLe(bits, 8);
    }
    void Raw(std::string_view bytes) { out_.append(bytes.data(), bytes.size()); }
    // Overwrites four bytes written earlier (a length placeholder).
    void PatchI32(size_t at, int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }

private:
    void PutLe(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string out_;
};

// Reads inside [pos, limit) of a buffer. A read that does not fit fails and
// moves nothing, so callers stop at the first failure.
class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data), limit_(data.size()) {}

    size_t Pos() const { return pos_; }
    size_t Limit() const { return limit_; }
    size_t Left() const { return limit_ - pos_; }
    // Narrows or moves the window; refuses anything outside the buffer.
    bool SetLimit(size_t limit) {
        if (limit > data_.size() || limit < pos_) return false;
        limit_ = limit;
        return true;
    }
    bool Seek(size_t pos) {
        if (pos > limit_) return false;
        pos_ = pos;
        return true;
    }

    bool U8(uint8_t& v) { return GetLe(v); }
    bool I8(int8_t& v) { return GetLe(v); }
    bool I16(int16_t& v) { return GetLe(v); }
    bool I32(int32_t& v) { return GetLe(v); }
    bool F64(double& v) {
        uint64_t bits;
        if (!GetLe(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool Raw(size_t n, std::string_view& out) {
        if (n > Left()) return false;
        out = data_.substr(pos_, n);
        pos_ += n;
        return true;
    }

private:
    template <class T>
    bool GetLe(T& v) {
        if (sizeof(T) > Left()) return false;
        uint64_t u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u |= uint64_t{static_cast<uint8_t>(data_[pos_ + i])} << (8 * i);
        pos_ += sizeof(T);
        v = static_cast<T>(u);
        return true;
    }

    std::string_view data_;
    size_t pos_ = 0;
    size_t limit_;
};
