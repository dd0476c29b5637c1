// Locale-independent number reading and writing for model files: rows are
// scanned the way "%lf"/"%d"/"%f" conversions scan them, always in the C locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/byte_io.h"

// Scans a row left to right like a scanf format made of numbers and literal
// text. Once a step fails every later step fails too, so a row that stops
// early leaves the remaining outputs untouched; Count() says how many numbers
// were stored.
class RowScanner {
public:
    explicit RowScanner(std::string_view row) : row_(row) {}

    bool Real(double& out);    // "%lf": optional blanks, any C-locale real
    bool Float(float& out);    // "%f"
    bool Int(int32_t& out);    // "%d": optional blanks, sign, digits; must fit
    bool Lit(const char* text);  // literal text, matched exactly

    // Reals and integers separated by single commas, e.g. "rrrddd".
    int Row(const char* kinds, double* reals, int32_t* ints);

    int Count() const { return count_; }
    bool Ok() const { return ok_; }
    // True when every step so far matched and nothing but blanks follows.
    bool Complete() const {
        if (!ok_) return false;
        for (size_t i = pos_; i < row_.size(); ++i)
            if (row_[i] != ' ' && row_[i] != '\t') return false;
        return true;
    }

private:
    template <class T, class Parse>
    bool Take(T& out, Parse parse);

    std::string_view row_;
    size_t pos_ = 0;
    bool ok_ = true;
    int count_ = 0;
};

// Exact powers of ten as doubles, 10^0 to 10^22 (the largest exactly representable).
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// How many of the eight bytes at p are leading digits (p + 8 must be
// readable), and, when fewer than eight, their value; eight bytes are looked at
// in one word rather than one byte at a time. Little-endian hosts only.
inline unsigned LeadingDigits(const char* p, uint64_t& value) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t y = w ^ 0x3030303030303030u;  // digits become 0..9
    const uint64_t nonDigit = (((y & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | y) & 0x8080808080808080u;
    if (nonDigit == 0) return 8;
    const unsigned n = static_cast<unsigned>(__builtin_ctzll(nonDigit)) / 8;
    if (n == 0) {
        value = 0;
        return 0;
    }
    // The digits moved to the top bytes, zeros before them, then combined in
    // pairs, fours and eights.
    uint64_t d = y << (8 * (8 - n));
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
    value = (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
    return n;
}

inline constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// A plain decimal ("-12.345", "7", ".5", "3."): digits and at most one point,
// no exponent. When its digits form an integer below 2^53 and it has at most
// 22 decimals, integer / 10^decimals is one correctly rounded division of two
// exact values, the very number strtod gives. Returns the length read, 0 when
// the text is not such a number (the caller then converts another way).
// Inline, as the OBJ reader calls it for every field off its own quick path.
inline size_t FastDecimal(const char* s, const char* end, double& out) {
    const auto isDigit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
    const char* p = s;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    // A number of more digits than fit is left to the slow way at once, not
    // scanned to its end first (a coordinate far from the origin has hundreds).
    for (; p < end && isDigit(*p) && digits <= 19; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    if (digits > 19) return 0;
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p) && digits <= 19; ++p, ++digits, ++decimals)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (digits == 0 || digits > 19 || decimals > 22) return 0;
    if (p < end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')) return 0;
    if (mantissa > (uint64_t{1} << 53)) return 0;
    const double v = static_cast<double>(mantissa) / kPow10[decimals];
    out = negative ? -v : v;
    return static_cast<size_t>(p - s);
}

// The usual number of a model file, unsigned: up to seven digits, then
// optionally a point and up to seven decimals, at least one digit in all; the
// decimals are read as one word. Memory up to q + 16 must be readable, but
// nothing past end is taken. Returns the end of the number, or nullptr when
// the text at q is not of that form (the caller reads it another way, for
// example with FastDecimal, which gives the same value for this form: one
// correctly rounded division of two exact values).
inline const char* ShortDecimal(const char* q, const char* end, double& out) {
    if (!byteio::kLittleEndianHost) return nullptr;
    uint64_t whole = 0, part = 0;
    const char* r = q;
    for (; r < end && static_cast<unsigned>(*r - '0') < 10 && r - q < 8; ++r)
        whole = whole * 10 + static_cast<unsigned>(*r - '0');
    const auto n = static_cast<unsigned>(r - q);
    unsigned f = 0;
    if (n < 8 && r < end && *r == '.') {
        f = LeadingDigits(r + 1, part);
        r += 1 + f;
    }
    if (n >= 8 || f >= 8 || n + f == 0 || r > end) return nullptr;
    out = static_cast<double>(whole * kPow10Int[f] + part) / kPow10[f];
    return r;
}

// The whole number a text starts with: leading blanks and a sign, then digits
// as far as they go; no digits give 0, and a number beyond int saturates.
int LeadingInt(std::string_view text);

// "%lf" and "%d" as written to model files (six decimals, point separator).
void AppendFixed6(std::string& out, double value);
void AppendInt(std::string& out, long long value);
// The same into a buffer with room for kMaxFixed6Chars (kMaxIntChars); each
// returns the end of what it wrote.
constexpr size_t kMaxFixed6Chars = 400;  // the widest double has 309 integer digits
constexpr size_t kMaxIntChars = 24;
char* WriteFixed6(char* to, double value);
char* WriteInt(char* to, long long value);
