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

bool RowScanner::Real(double& out) {
    if (!ok_ || pos_ >= row_.size()) return ok_ = false;
    const char* start = row_.c_str() + pos_;
    char* end = nullptr;
    const double v = strtod_l(start, &end, CLocale());
    if (end == start) return ok_ = false;
    pos_ += static_cast<size_t>(end - start);
    out = v;
    ++count_;
    return true;
}

bool RowScanner::Float(float& out) {
    if (!ok_ || pos_ >= row_.size()) return ok_ = false;
    const char* start = row_.c_str() + pos_;
    char* end = nullptr;
    const float v = strtof_l(start, &end, CLocale());
    if (end == start) return ok_ = false;
    pos_ += static_cast<size_t>(end - start);
    out = v;
    ++count_;
    return true;
}

bool RowScanner::Int(int32_t& out) {
    if (!ok_ || pos_ >= row_.size()) return ok_ = false;
    const char* start = row_.c_str() + pos_;
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll_l(start, &end, 10, CLocale());
    if (end == start || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return ok_ = false;
    pos_ += static_cast<size_t>(end - start);
    out = static_cast<int32_t>(v);
    ++count_;
    return true;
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
