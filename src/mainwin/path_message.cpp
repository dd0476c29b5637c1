// Messages that name a file: a translated format with one "%s" filled by the
// path, checked so that a faulty translation can never misread its arguments.
#include "mainwin/path_message.h"

#include <wx/intl.h>

namespace {

// True when a format holds exactly one "%s" and no other conversion ("%%" aside).
bool HasOnePathConversion(const wxString& format) {
    int found = 0;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 >= format.length()) return false;
        const wxUniChar next = format[i + 1];
        ++i;
        if (next == '%') continue;
        if (next != 's') return false;
        ++found;
    }
    return found == 1;
}

}  // namespace

// A translated message with one "%s" filled by a path. A translation whose
// conversions differ from the original's falls back to the original text.
wxString FormatWithPath(const std::string& untranslated, const std::string& argument) {
    wxString format = wxGetTranslation(wxString::FromUTF8(untranslated));
    if (!HasOnePathConversion(format)) format = wxString::FromUTF8(untranslated);
    if (!HasOnePathConversion(format)) return format;
    wxString out;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] == '%' && i + 1 < format.length()) {
            out += format[i + 1] == 's' ? wxString::FromUTF8(argument) : wxString("%");
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
