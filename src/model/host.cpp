// The model's host pointer and the built-in host used until the program (or a
// test) installs its own.
#include "model/host.h"

#include <string>

namespace {
ModelHost g_defaultHost;

// Where the one "%s" of a format stands; npos when the format holds another
// conversion or not exactly one "%s" ("%%" is a percent sign).
size_t OnlyNamePlace(const std::string& format) {
    size_t place = std::string::npos;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        if (i + 1 >= format.size() || format[i + 1] != 's' || place != std::string::npos) return std::string::npos;
        place = i++;
    }
    return place;
}

// The format with the name in place of its "%s" and "%%" made "%".
std::string Fill(const std::string& format, size_t place, const std::string& name) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (i == place) {
            out += name;
            ++i;
        } else {
            out += format[i];
            if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') ++i;
        }
    }
    return out;
}
ModelHost* g_host = &g_defaultHost;
}  // namespace

void SetModelHost(ModelHost* host) { g_host = host ? host : &g_defaultHost; }

ModelHost& GetModelHost() { return *g_host; }

void ShowFatalError(const char* message) {
    ModelHost& host = GetModelHost();
    host.ShowMessage(host.Translate(message), host.Translate("Fatal error"), kMsgOk | kMsgIconError);
}

void ShowNamedMessage(const char* format, const std::string& name, const char* caption, int style) {
    ModelHost& host = GetModelHost();
    std::string chosen = host.Translate(format);
    size_t place = OnlyNamePlace(chosen);
    if (place == std::string::npos) {
        chosen = format;
        place = OnlyNamePlace(chosen);
    }
    const std::string message = place == std::string::npos ? chosen : Fill(chosen, place, name);
    host.ShowMessage(message, host.Translate(caption), style);
}
