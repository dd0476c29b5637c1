// C-locale scanning and printing of the numbers in model file rows.
#include "formats/c_number.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

// One number at the cursor: parse reads it from start, sets end past it and
// says whether the value is acceptable. No number, or a refused one, stops the
// scanner for good.
template <class T, class Parse>
bool RowScanner::Take(T& out, Parse parse) {
    if (!ok_ || pos_ >= row_.size()) return ok_ = false;
    const char* start = row_.c_str() + pos_;
    char* end = nullptr;
    T v{};
    if (!parse(start, &end, v) || end == start) return ok_ = false;
    pos_ += static_cast<size_t>(end - start);
    out = v;
    ++count_;
    return true;
}

bool RowScanner::Real(double& out) {
    return Take(out, [](const char* s, char** end, double& v) {
        v = strtod_l(s, end, CLocale());
        return true;
    });
}

bool RowScanner::Float(float& out) {
    return Take(out, [](const char* s, char** end, float& v) {
        v = strtof_l(s, end, CLocale());
        return true;
    });
}

bool RowScanner::Int(int32_t& out) {
    return Take(out, [](const char* s, char** end, int32_t& v) {
        errno = 0;
        const long long n = strtoll_l(s, end, 10, CLocale());
        if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
        v = static_cast<int32_t>(n);
        return true;
    });
}

bool RowScanner::Lit(const char* text) {
    if (!ok_) return false;
    for (; *text; ++text, ++pos_) {
        if (pos_ >= row_.size() || row_[pos_] != *text) return ok_ = false;
    }
    return true;
}

int RowScanner::Row(const char* kinds, double* reals, int32_t* ints) {
    for (const char* k = kinds; *k; ++k) {
        if (k != kinds && !Lit(",")) break;
        if (*k == 'r' ? !Real(*reals++) : !Int(*ints++)) break;
    }
    return count_;
}

void AppendFixed6(std::string& out, double value) {
    char buf[400];  // the widest double in fixed notation has 309 integer digits
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    out.append(buf, res.ptr);
}

void AppendInt(std::string& out, long long value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}
