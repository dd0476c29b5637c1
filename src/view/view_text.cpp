// Checked formatting of the viewports' numeric messages.
#include "view/view_text.h"

#include <wx/intl.h>

#include <charconv>

namespace viewtext {

namespace {

// Number of %d conversions, or -1 when the format holds any other conversion.
int IntConversions(const wxString& format) {
    // Counts conversions by scanning for '%': "%%" is skipped as a literal, a lone trailing '%' or
    // any character other than 'd' after it (a width or flag too, as in "%5d") gives -1. For
    // example, "%d of %d%%" gives 2.
    int count = 0;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 >= format.length()) return -1;
        const wxUniChar next = format[i + 1];
        if (next == '%') {
            ++i;
            continue;
        }
        if (next != 'd') return -1;
        ++count;
        ++i;
    }
    return count;
}

// Copies the format, putting the next value in place of each %d and one '%' in place of "%%"; a %d
// with no value left, or '%' before any other character, drops both characters, and a trailing '%'
// is copied as it is.
wxString Fill(const wxString& format, std::initializer_list<int> values) {
    wxString out;
    auto value = values.begin();
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] == '%' && i + 1 < format.length()) {
            if (format[i + 1] == 'd' && value != values.end()) out << *value++;
            else if (format[i + 1] == '%') out << '%';
            ++i;
            continue;
        }
        out << format[i];
    }
    return out;
}

void AppendFixed(wxString& out, double v) {
    char buffer[400];
    // Fixed notation with six decimals always writes '.', whatever the C or UI locale; result.ptr
    // marks the end of the written text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

}  // namespace

wxString FormatInts(const char* format, std::initializer_list<int> values) {
    const wxString original = wxString::FromUTF8(format);
    const wxString translated = wxGetTranslation(original);
    const int wanted = static_cast<int>(values.size());
    // The translation is taken only when its %d count equals the number of values; -1 from
    // IntConversions never matches, so such a catalogue entry falls back to the original.
    return Fill(IntConversions(translated) == wanted ? translated : original, values);
}

wxString Coordinates(double x, double y, double z) {
    wxString out = "X";
    AppendFixed(out, x);
    out << ",Y";
    AppendFixed(out, y);
    out << ",Z";
    AppendFixed(out, z);
    return out;
}

}  // namespace viewtext
