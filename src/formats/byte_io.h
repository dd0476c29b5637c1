// Little-endian primitives of the binary model encoding: writers that keep the
// bytes in a string, only count them, or pass them on in large pieces, and a
// reader that never passes its limit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace byteio {

constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

template <class U>
inline void StoreLe(char* to, U v) {
    if constexpr (kLittleEndianHost) {
        std::memcpy(to, &v, sizeof v);
    } else {
        for (size_t i = 0; i < sizeof v; ++i) to[i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
    }
}

template <class U>
inline U LoadLe(const char* from) {
    U v;
    if constexpr (kLittleEndianHost) {
        std::memcpy(&v, from, sizeof v);
    } else {
        uint64_t u = 0;
        for (size_t i = 0; i < sizeof v; ++i) u |= uint64_t{static_cast<uint8_t>(from[i])} << (8 * i);
        v = static_cast<U>(u);
    }
    return v;
}

inline void StoreF64(char* to, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    StoreLe(to, bits);
}

inline double LoadF64(const char* from) {
    const uint64_t bits = LoadLe<uint64_t>(from);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline float LoadF32(const char* from) {
    const uint32_t bits = LoadLe<uint32_t>(from);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The primitives on top of an output's Put(bytes, n) and Pos().
template <class Out>
class LittleEndianOut {
public:
    void U8(uint8_t v) { Self().Put(reinterpret_cast<const char*>(&v), 1); }
    void I16(int16_t v) { Put(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { Put(static_cast<uint32_t>(v)); }
    void F64(double v) {
        char b[8];
        StoreF64(b, v);
        Self().Put(b, 8);
    }
    void Raw(std::string_view bytes) { Self().Put(bytes.data(), bytes.size()); }

private:
    template <class U>
    void Put(U v) {
        char b[sizeof v];
        StoreLe(b, v);
        Self().Put(b, sizeof v);
    }
    Out& Self() { return static_cast<Out&>(*this); }
};

}  // namespace byteio

// Keeps every byte in a string.
class ByteWriter : public byteio::LittleEndianOut<ByteWriter> {
public:
    size_t Pos() const { return out_.size(); }
    const std::string& Bytes() const { return out_; }
    void Put(const char* bytes, size_t n) {
        if (n > 0) out_.append(bytes, n);
    }

private:
    std::string out_;
};

// Counts the bytes a writer would produce, producing none.
class ByteCounter : public byteio::LittleEndianOut<ByteCounter> {
public:
    size_t Pos() const { return count_; }
    void Put(const char*, size_t n) { count_ += n; }

private:
    size_t count_ = 0;
};

// Gathers bytes in one fixed block and hands each full block to a sink, so a
// large output goes out in a few bulk writes without ever being held whole.
class ByteStream : public byteio::LittleEndianOut<ByteStream> {
public:
    using Sink = std::function<bool(std::string_view)>;
    static constexpr size_t kBlockBytes = size_t{1} << 20;

    explicit ByteStream(Sink sink) : sink_(std::move(sink)), block_(new char[kBlockBytes]) {}

    size_t Pos() const { return passed_ + used_; }
    void Put(const char* bytes, size_t n) {
        if (n == 0) return;
        if (n <= kBlockBytes - used_) {
            std::memcpy(block_.get() + used_, bytes, n);
            used_ += n;
            return;
        }
        PutLarge(bytes, n);
    }
    // Room for n (at most kBlockBytes) bytes written in place, then Commit.
    char* Reserve(size_t n) {
        if (n > kBlockBytes - used_) Flush();
        return block_.get() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<size_t>(end - block_.get()); }
    // False once the sink refused a piece: nothing more reaches it.
    bool Ok() const { return ok_; }
    // Hands on what is gathered; false once the sink refused a piece.
    bool Flush() {
        if (used_ > 0) {
            ok_ = ok_ && sink_(std::string_view(block_.get(), used_));
            passed_ += used_;
            used_ = 0;
        }
        return ok_;
    }

private:
    void PutLarge(const char* bytes, size_t n) {
        Flush();
        if (n >= kBlockBytes) {
            ok_ = ok_ && sink_(std::string_view(bytes, n));
            passed_ += n;
            return;
        }
        std::memcpy(block_.get(), bytes, n);
        used_ = n;
    }

    Sink sink_;
    std::unique_ptr<char[]> block_;
    size_t used_ = 0;
    size_t passed_ = 0;
    bool ok_ = true;
};

// Text gathered in memory with the same Reserve/Commit/Raw as ByteStream (a
// piece of a file that a helper thread fills), kept from batch to batch so
// that its room is made only once.
class TextPiece {
public:
    char* Reserve(size_t n) {
        if (text_.size() - used_ < n) text_.resize(std::max(2 * text_.size(), used_ + n));
        return text_.data() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<size_t>(end - text_.data()); }
    void Raw(std::string_view s) {
        char* at = Reserve(s.size());
        std::memcpy(at, s.data(), s.size());
        Commit(at + s.size());
    }
    void Clear() { used_ = 0; }
    std::string_view View() const { return {text_.data(), used_}; }

private:
    std::string text_;
    size_t used_ = 0;
};

// Where a streaming reader gets its bytes: up to n bytes at an offset into a
// buffer, fewer only at the end (or when the source fails).
using ByteFetch = std::function<size_t(size_t offset, char* to, size_t n)>;

// Reads inside [pos, limit) of a buffer, or of a file of known size fetched in
// windows of kWindowBytes. A read that does not fit fails and moves nothing,
// so callers stop at the first failure. Positions count from the start of
// the whole input either way. In a fetched input, a view that Raw or Take
// returns lasts until the next read.
class ByteReader {
public:
    static constexpr size_t kWindowBytes = size_t{1} << 20;

    explicit ByteReader(std::string_view data) : data_(data), size_(data.size()), limit_(data.size()) {}
    ByteReader(size_t size, ByteFetch fetch)
        : size_(size), limit_(size), fetch_(std::move(fetch)), buffer_(new char[kWindowBytes]) {}

    size_t Pos() const { return pos_; }
    size_t Limit() const { return limit_; }
    size_t Left() const { return limit_ - pos_; }
    // Narrows or moves the window; refuses anything outside the buffer.
    bool SetLimit(size_t limit) {
        if (limit > size_ || limit < pos_) return false;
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
    bool U16(uint16_t& v) { return GetLe(v); }
    bool I32(int32_t& v) { return GetLe(v); }
    bool F32(float& v) {
        const char* at = Take(4);
        if (at == nullptr) return false;
        v = byteio::LoadF32(at);
        return true;
    }
    bool F64(double& v) {
        const char* at = Take(8);
        if (at == nullptr) return false;
        v = byteio::LoadF64(at);
        return true;
    }
    bool Raw(size_t n, std::string_view& out) {
        const char* at = Take(n);
        if (at == nullptr) return false;
        out = std::string_view(at, n);
        return true;
    }
    // n bytes at an offset of the whole input, outside the window: it is
    // neither moved nor refilled (for a few bytes far ahead). False when they
    // are not all there.
    bool PeekAt(size_t offset, char* to, size_t n) const {
        if (offset > size_ || n > size_ - offset) return false;
        if (!fetch_) {
            std::memcpy(to, data_.data() + offset, n);
            return true;
        }
        return fetch_(offset, to, n) == n;
    }
    // The next n bytes in place (null when they do not fit), for fixed-size records.
    const char* Take(size_t n) {
        if (n > Left() || !Have(n)) return nullptr;
        const char* at = data_.data() + (pos_ - base_);
        pos_ += n;
        return at;
    }

private:
    template <class T>
    bool GetLe(T& v) {
        const char* at = Take(sizeof(T));
        if (at == nullptr) return false;
        v = byteio::LoadLe<T>(at);
        return true;
    }
    // True when the n bytes from pos are in the window, fetching them if need be.
    bool Have(size_t n) {
        if (pos_ >= base_ && pos_ - base_ + n <= data_.size()) return true;
        if (!fetch_ || n > kWindowBytes) return false;
        size_t keep = 0;
        if (pos_ >= base_ && pos_ - base_ < data_.size()) {
            keep = data_.size() - (pos_ - base_);
            std::memmove(buffer_.get(), data_.data() + (pos_ - base_), keep);
        }
        const size_t want = std::min(kWindowBytes - keep, size_ - (pos_ + keep));
        const size_t got = want == 0 ? 0 : fetch_(pos_ + keep, buffer_.get() + keep, want);
        base_ = pos_;
        data_ = std::string_view(buffer_.get(), keep + std::min(got, want));
        return n <= data_.size();
    }

    std::string_view data_;  // the bytes from base_ on that are in memory
    size_t base_ = 0;
    size_t size_;
    size_t pos_ = 0;
    size_t limit_;
    ByteFetch fetch_;
    std::unique_ptr<char[]> buffer_;
};
