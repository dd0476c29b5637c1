// Filling one value into a translated message without trusting the catalogue's
// conversions.
#include "formats/message_text.h"

#include <algorithm>

#include "formats/safe_file.h"
#include "model/host.h"

namespace {

// True when the format holds exactly one conversion and it is the named one.
bool HasOnly(const std::string& format, std::string_view conversion) {
    int found = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i >= format.size()) return false;
        if (format[i] == '%') continue;
        if (format.compare(i, conversion.size(), conversion) != 0) return false;
        i += conversion.size() - 1;
        ++found;
    }
    return found == 1;
}

// The format with value in its one conversion; the untranslated form stands in
// for a format whose conversion is not the named one.
std::string Fill(std::string format, const std::string& untranslated, std::string_view conversion,
                 const std::string& value) {
    if (!HasOnly(format, conversion)) format = untranslated;
    if (!HasOnly(format, conversion)) return format;
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
        } else if (format[++i] == '%') {
            out += '%';
        } else {
            out += value;
            i += conversion.size() - 1;
        }
    }
    return out;
}

}  // namespace

std::string FillMessage(const std::string& untranslated, std::string_view conversion, const std::string& value) {
    return Fill(GetModelHost().Translate(untranslated), untranslated, conversion, value);
}

std::vector<std::string> TextureNotFoundLines(const std::vector<std::string>& paths) {
    std::vector<std::string> lines, told;
    for (const std::string& path : paths) {
        if (path.empty() || RegularFileExists(path)) continue;
        if (std::find(told.begin(), told.end(), path) != told.end()) continue;
        told.push_back(path);
        lines.push_back(FillMessage("Texture file not found: %s", "s", path));
    }
    return lines;
}

std::string FillCountMessage(const char* singular, const char* plural, std::string_view conversion, long long count) {
    const unsigned long n = count < 0 ? 0ul : static_cast<unsigned long>(count);
    const std::string english = count == 1 ? singular : plural;
    return Fill(GetModelHost().TranslatePlural(singular, plural, n), english, conversion, std::to_string(count));
}

void ShowPathError(const char* untranslated, const std::string& path) {
    ModelHost& host = GetModelHost();
    host.ShowMessage(FillMessage(untranslated, "s", path), host.Translate("Fatal error"), kMsgOk | kMsgIconError);
}
