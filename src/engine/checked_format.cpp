// Checked formatting of translated messages: numbers rendered in the C locale
// into a format with the expected conversions, and a path into a format with one
// "%s". A faulty translation never misreads its arguments: it falls back to the
// untranslated text.
#include "engine/checked_format.h"

#include <wx/intl.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One conversion of a format: where it starts and ends, and how to render it.
struct Conversion {
    size_t begin = 0, end = 0;
    char kind = 0;  // 'f' or 'd'
    bool zeroPad = false;
    int width = 0;
    int precision = 6;
};

// Finds every conversion; false when the format holds one we do not render.
bool Scan(const std::string& f, std::vector<Conversion>& out) {
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        Conversion c;
        c.begin = i++;
        for (; i < f.size() && std::string("-+ #0").find(f[i]) != std::string::npos; ++i) c.zeroPad |= f[i] == '0';
        for (; i < f.size() && f[i] >= '0' && f[i] <= '9' && c.width < 100; ++i) c.width = c.width * 10 + (f[i] - '0');
        if (i < f.size() && f[i] == '.') {
            c.precision = 0;
            for (++i; i < f.size() && f[i] >= '0' && f[i] <= '9' && c.precision < 30; ++i)
                c.precision = c.precision * 10 + (f[i] - '0');
        }
        if (i < f.size() && f[i] == 'l') ++i;
        if (i >= f.size() || (f[i] != 'f' && f[i] != 'd')) return false;
        c.kind = f[i];
        c.end = i + 1;
        out.push_back(c);
    }
    return true;
}

constexpr int kShortDigits = 15;

// Whether a value is shown in exponent form in the short form: too large for
// 15 digits. A value too small for the decimals is found by its fixed text.
bool ShortInExponent(double value) { return std::isfinite(value) && std::fabs(value) >= 1e15; }

// A non-zero value whose fixed text shows no digit but 0 ("0.000000" for
// 5e-7, "-0.000000" for -5e-7): the decimals lost all of it. Decided on the
// text itself, since a value at half the last decimal rounds either way.
bool ShowsNothingOf(double value, const char* begin, const char* end) {
    return value != 0 && std::isfinite(value) && std::find_if(begin, end, [](char c) {
                                                     return c >= '1' && c <= '9';
                                                 }) == end;
}

// The decimals of the short form: as many as asked while the digits stay 15.
int ShortDecimals(double value, int precision) {
    const double a = std::fabs(value);
    int whole = 0;
    for (double power = 1; power <= a && whole < kShortDigits; power *= 10) ++whole;
    return std::min(precision, kShortDigits - whole);
}

std::string Render(const Conversion& c, double value, NumberForm form) {
    char buf[512];
    char* const end = buf + sizeof buf;
    std::to_chars_result r{};
    const bool shortForm = form == NumberForm::kShort;
    if (c.kind == 'd') {
        const double t = std::trunc(value);
        const long long n = (t >= static_cast<double>(LLONG_MIN) && t <= 9.2e18) ? static_cast<long long>(t) : 0;
        r = std::to_chars(buf, end, n);
    } else if (shortForm && ShortInExponent(value)) {
        r = std::to_chars(buf, end, value, std::chars_format::general, kShortDigits);
    } else {
        const int decimals = shortForm ? ShortDecimals(value, c.precision) : c.precision;
        r = std::to_chars(buf, end, value, std::chars_format::fixed, decimals);
        if (shortForm && r.ec == std::errc() && ShowsNothingOf(value, buf, r.ptr))
            r = std::to_chars(buf, end, value, std::chars_format::general, kShortDigits);
    }
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
    if (static_cast<int>(s.size()) < c.width) {
        const size_t pad = static_cast<size_t>(c.width) - s.size();
        const bool sign = !s.empty() && s[0] == '-';
        if (c.zeroPad) s.insert(sign ? 1 : 0, pad, '0');
        else s.insert(0, pad, ' ');
    }
    return s;
}

std::string Apply(const std::string& f, const std::vector<Conversion>& cs, const double* values, NumberForm form) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (next < cs.size() && i == cs[next].begin) {
            out += Render(cs[next], values[next], form);
            i = cs[next].end - 1;
            ++next;
        } else {
            out += f[i];
            if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') ++i;
        }
    }
    return out;
}

bool SameKinds(const std::vector<Conversion>& a, const std::vector<Conversion>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind) return false;
    return true;
}

// The kinds of a format's conversions in order ("%%" aside): "s" for each
// "%s", "d" for each "%d", "?" for the first of any other.
std::string PlainKinds(const wxString& format) {
    std::string kinds;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] != '%') continue;
        if (++i >= format.length()) return kinds + "?";
        const wxUniChar next = format[i];
        if (next == '%') continue;
        if (next != 's' && next != 'd') return kinds + "?";
        kinds += next == 's' ? 's' : 'd';
    }
    return kinds;
}

// The number of "%s" of a format, or -1 when it holds any other conversion
// ("%%" aside).
int TextConversions(const wxString& format) {
    const std::string kinds = PlainKinds(format);
    return kinds.find_first_not_of('s') == std::string::npos ? static_cast<int>(kinds.size()) : -1;
}

// The format with each "%s" replaced by the next text and each "%d" by the
// number; its conversions are known to be only those, as many as given.
wxString Fill(const wxString& format, std::initializer_list<wxString> texts, const wxString& number) {
    wxString out;
    auto next = texts.begin();
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] == '%' && i + 1 < format.length()) {
            const wxUniChar kind = format[++i];
            out += kind == 's' ? *next++ : kind == 'd' ? number : wxString("%");
        } else {
            out += format[i];
        }
    }
    return out;
}

// What the catalogue's plural rule is given for a count.
unsigned CatalogueCount(long long count) {
    return count < 0 ? 0u : count > static_cast<long long>(UINT_MAX) ? UINT_MAX : static_cast<unsigned>(count);
}

}  // namespace

wxString FormatNumber(const wxString& format, const char* fallback, double value, NumberForm form) {
    return FormatNumbers(format, fallback, {value}, form);
}

wxString FormatNumbers(const wxString& format, const char* fallback, std::initializer_list<double> values,
                       NumberForm form) {
    const std::string base(fallback);
    std::vector<Conversion> expected;
    Scan(base, expected);
    std::string chosen = format.utf8_string();
    std::vector<Conversion> found;
    if (!Scan(chosen, found) || !SameKinds(found, expected)) {
        chosen = base;
        found = expected;
    }
    if (found.size() != values.size()) return wxString::FromUTF8(chosen);
    return wxString::FromUTF8(Apply(chosen, found, values.begin(), form));
}


wxString FormatCount(const char* singular, const char* plural, long long count) {
    const wxString format =
        wxGetTranslation(wxString::FromUTF8(singular), wxString::FromUTF8(plural), CatalogueCount(count));
    return FormatNumber(format, count == 1 ? singular : plural, static_cast<double>(count));
}

wxString FormatCount(const char* singular, const char* plural, long long count,
                     std::initializer_list<wxString> texts) {
    const wxString english = wxString::FromUTF8(count == 1 ? singular : plural);
    const std::string kinds = PlainKinds(english);
    wxString format =
        wxGetTranslation(wxString::FromUTF8(singular), wxString::FromUTF8(plural), CatalogueCount(count));
    if (PlainKinds(format) != kinds) format = english;
    if (std::count(kinds.begin(), kinds.end(), 'd') != 1 ||
        std::count(kinds.begin(), kinds.end(), 's') != static_cast<std::ptrdiff_t>(texts.size()))
        return format;
    return Fill(format, texts, wxString::Format("%lld", count));
}

// A translated message with one "%s" filled by a path. A translation whose
// conversions differ from the original's falls back to the original text.
wxString FormatWithPath(const std::string& untranslated, const std::string& argument) {
    return FormatWithTexts(untranslated, {wxString::FromUTF8(argument)});
}

wxString FormatWithTexts(const std::string& untranslated, std::initializer_list<wxString> arguments) {
    const int wanted = static_cast<int>(arguments.size());
    wxString format = wxGetTranslation(wxString::FromUTF8(untranslated));
    if (TextConversions(format) != wanted) format = wxString::FromUTF8(untranslated);
    if (TextConversions(format) != wanted) return format;
    return Fill(format, arguments, wxString());
}
