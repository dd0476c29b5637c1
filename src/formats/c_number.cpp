// C-locale scanning and printing of the numbers in model file rows. The
// common forms (plain decimals as this program writes them) take exact fast
// paths; everything else goes to the C library's conversions, so every row
// reads and every number prints exactly as those conversions would.
#include "formats/c_number.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Runs a C library conversion on [s, end): the text up to the next comma (no
// number the conversions read holds one) copied so it ends in a NUL.
static_assert(kMaxFixed6Chars < 512);
template <class Convert>
size_t ConvertCopy(const char* s, const char* end, Convert convert) {
    const char* comma = static_cast<const char*>(std::memchr(s, ',', static_cast<size_t>(end - s)));
    const size_t n = static_cast<size_t>((comma ? comma : end) - s);
    // Room for the widest number a writer makes (a double's 309 integer
    // digits and six decimals), so no number of a saved file takes the heap.
    char small[512];
    std::string large;
    char* text = small;
    if (n >= sizeof small) {
        large.assign(s, n);
        text = large.data();
    } else {
        std::memcpy(small, s, n);
        small[n] = '\0';
    }
    char* stop = text;
    convert(text, &stop);
    return static_cast<size_t>(stop - text);
}

}  // namespace

// One number at the cursor: parse reads it from [start, end), returns how many
// characters it took and whether the value is acceptable. No number, or a
// refused one, stops the scanner for good.
template <class T, class Parse>
bool RowScanner::Take(T& out, Parse parse) {
    if (!ok_ || pos_ >= row_.size()) return ok_ = false;
    const char* start = row_.data() + pos_;
    T v{};
    size_t used = 0;
    if (!parse(start, row_.data() + row_.size(), v, used) || used == 0) return ok_ = false;
    pos_ += used;
    out = v;
    ++count_;
    return true;
}

bool RowScanner::Real(double& out) {
    return Take(out, [](const char* s, const char* end, double& v, size_t& used) {
        used = FastDecimal(s, end, v);
        if (used != 0) return true;
        used = ConvertCopy(s, end, [&v](const char* text, char** stop) { v = strtod_l(text, stop, CLocale()); });
        return true;
    });
}

bool RowScanner::Float(float& out) {
    return Take(out, [](const char* s, const char* end, float& v, size_t& used) {
        used = ConvertCopy(s, end, [&v](const char* text, char** stop) { v = strtof_l(text, stop, CLocale()); });
        return true;
    });
}

bool RowScanner::Int(int32_t& out) {
    return Take(out, [](const char* s, const char* end, int32_t& v, size_t& used) {
        long long n = 0;
        // Plain digits with an optional minus; blanks, a plus sign and the
        // rest go through the C library.
        const char* digits = (s < end && *s == '-') ? s + 1 : s;
        if (digits < end && IsDigit(*digits)) {
            const auto res = std::from_chars(s, end, n);
            if (res.ec != std::errc()) return false;
            used = static_cast<size_t>(res.ptr - s);
        } else {
            bool range = false;
            used = ConvertCopy(s, end, [&n, &range](const char* text, char** stop) {
                errno = 0;
                n = strtoll_l(text, stop, 10, CLocale());
                range = errno == ERANGE;
            });
            if (range) return false;
        }
        if (n < INT32_MIN || n > INT32_MAX) return false;
        v = static_cast<int32_t>(n);
        return true;
    });
}

bool RowScanner::Lit(const char* text) {
    if (!ok_) return false;
    if (text[0] == ',' && text[1] == '\0') {  // the separator of every row
        if (pos_ < row_.size() && row_[pos_] == ',') {
            ++pos_;
            return true;
        }
        return ok_ = false;
    }
    for (; *text; ++text, ++pos_) {
        if (pos_ >= row_.size() || row_[pos_] != *text) return ok_ = false;
    }
    return true;
}

// A row is mostly reals in the plain form this program writes: those are read
// in place, the usual ones a word at a time, anything else through Real and Int.
int RowScanner::Row(const char* kinds, double* reals, int32_t* ints) {
    const char* const begin = row_.data();
    const char* const end = begin + row_.size();
    for (const char* k = kinds; *k; ++k) {
        if (k != kinds && !Lit(",")) break;
        if (*k != 'r') {
            if (!Int(*ints++)) break;
            continue;
        }
        if (ok_ && pos_ < row_.size()) {
            const char* const s = begin + pos_;
            const bool negative = *s == '-';
            const char* const q = s + negative;
            double v = 0;
            const char* const r = end - q >= 16 ? ShortDecimal(q, end, v) : nullptr;
            size_t used = 0;
            if (r != nullptr && (r == end || *r == ',')) {
                *reals = negative ? -v : v;
                used = static_cast<size_t>(r - s);
            } else {
                used = FastDecimal(s, end, *reals);
            }
            if (used != 0) {
                pos_ += used;
                ++reals;
                ++count_;
                continue;
            }
        }
        if (!Real(*reals++)) break;
    }
    return count_;
}

namespace {

// The value times 10^6 rounded to the nearest integer, ties to even, as the
// exact decimal expansion rounds; false when it cannot be done exactly here
// (not finite, or 10^6 times it reaches 2^50). The product is formed exactly
// as the unevaluated sum s + e: the value split into a 39-bit and a 14-bit part
// times 15625 gives two exact products, their sum and its rounding error are
// exact (two-sum), and times 64 is exact.
//
// The sign of ((s - whole) - 0.5) + e is that of the exact s + e - whole - 1/2:
// when s - whole lies near one half it is a multiple of ulp(s) no finer than
// 2^-54, so subtracting 0.5 is exact, and a rounded sum of two doubles is zero
// only when the exact sum is; far from one half, e (at most half an ulp of s)
// cannot change the sign.
bool ScaledMillionths(double a, uint64_t& out) {
    if (!(a < 1e9)) return false;  // also NaN
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    bits &= ~((uint64_t{1} << 14) - 1);
    double high;
    std::memcpy(&high, &bits, sizeof high);
    const double low = a - high;
    const double p1 = high * 15625.0, p2 = low * 15625.0;
    const double sum = p1 + p2;
    const double back = sum - p1;
    const double err = (p1 - (sum - back)) + (p2 - back);
    const double s = sum * 64.0, e = err * 64.0;
    const double whole = std::floor(s);
    // s < 2^50, so whole and s - whole are exact; the comparison with one half
    // is exact in sign (see above).
    const double c = ((s - whole) - 0.5) + e;
    uint64_t r = static_cast<uint64_t>(whole);
    if (c > 0 || (c == 0 && (r & 1) != 0)) ++r;
    out = r;
    return true;
}

// "00" to "99", two characters each, for writing digits two at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WritePair(char* to, uint32_t v) {
    std::memcpy(to, kPairs + 2 * v, 2);
    return to + 2;
}

char* WriteDigits(char* to, uint64_t v) {
    if (v < 10) {
        *to = static_cast<char>('0' + v);
        return to + 1;
    }
    if (v < 100) return WritePair(to, static_cast<uint32_t>(v));
    char buf[20];
    char* at = buf + sizeof buf;
    while (v >= 100) {
        at -= 2;
        std::memcpy(at, kPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        at -= 2;
        std::memcpy(at, kPairs + 2 * v, 2);
    } else {
        *--at = static_cast<char>('0' + v);
    }
    const size_t n = static_cast<size_t>(buf + sizeof buf - at);
    std::memcpy(to, at, n);
    return to + n;
}

// The value (non-negative, below 10^9) times 10^6 rounded to the nearest
// integer, ties to even. The rounded product p is within half an ulp of the
// exact one, at most p * 2^-53; only when its fraction lies that close to one
// half can the two round apart, and the exact form settles those.
// The usual case takes no branch on the fraction, whose side of one half is
// as good as random.
uint64_t Millionths(double a) {
    const double p = a * 1e6;
    const uint64_t whole = static_cast<uint64_t>(p);  // p < 2^50: exact
    const double fraction = p - static_cast<double>(whole);
    const double doubt = p * 0x1p-52;
    if (__builtin_expect(std::fabs(fraction - 0.5) <= doubt, 0)) {
        uint64_t exact = 0;
        ScaledMillionths(a, exact);
        return exact;
    }
    return whole + (fraction > 0.5);
}

}  // namespace

char* WriteFixed6(char* to, double value) {
    const double a = std::fabs(value);
    if (a < 1e9) {  // false for NaN too
        const uint64_t scaled = Millionths(a);
        if (std::signbit(value)) *to++ = '-';
        to = WriteDigits(to, scaled / 1000000);
        *to = '.';
        const uint32_t frac = static_cast<uint32_t>(scaled % 1000000);
        const uint32_t low = frac % 10000;
        WritePair(to + 1, frac / 10000);
        WritePair(to + 3, low / 100);
        WritePair(to + 5, low % 100);
        return to + 7;
    }
    return std::to_chars(to, to + kMaxFixed6Chars, value, std::chars_format::fixed, 6).ptr;
}

char* WriteInt(char* to, long long value) { return std::to_chars(to, to + kMaxIntChars, value).ptr; }

void AppendFixed6(std::string& out, double value) {
    char buf[kMaxFixed6Chars];
    out.append(buf, WriteFixed6(buf, value));
}

void AppendInt(std::string& out, long long value) {
    char buf[kMaxIntChars];
    out.append(buf, WriteInt(buf, value));
}

int LeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT_MAX} + 1);
    if (negative) value = -value;
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}
