// Filling one value into a translated message without trusting the catalogue's
// conversions.
#include "formats/message_text.h"

#include "model/host.h"

namespace {

// True when the format holds exactly one conversion and it is the named one.
bool HasOnly(const std::string& format, char conversion) {
    int found = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i >= format.size()) return false;
        if (format[i] == '%') continue;
        if (format[i] != conversion) return false;
        ++found;
    }
    return found == 1;
}

}  // namespace

std::string FillMessage(const std::string& untranslated, char conversion, const std::string& value) {
    std::string format = GetModelHost().Translate(untranslated);
    if (!HasOnly(format, conversion)) format = untranslated;
    if (!HasOnly(format, conversion)) return format;
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%') {
            ++i;
            out += format[i] == '%' ? std::string("%") : value;
        } else {
            out += format[i];
        }
    }
    return out;
}

void ShowPathError(const char* untranslated, const std::string& path) {
    ModelHost& host = GetModelHost();
    host.ShowMessage(FillMessage(untranslated, 's', path), host.Translate("Fatal error"), kMsgOk | kMsgIconError);
}
