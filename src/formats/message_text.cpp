// Filling values into a translated message without trusting the catalogue's
// conversions, and the system's words for the errors a save meets.
#include "formats/message_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "formats/safe_file.h"
#include "model/host.h"

namespace {

// True when the format holds exactly count conversions, each the named one.
bool HasOnly(const std::string& format, std::string_view conversion, size_t count = 1) {
    size_t found = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // A lone "%" at the end refuses the format, so Fill, which runs only on formats this
        // accepts, never reads past the end at format[++i].
        if (++i >= format.size()) return false;
        if (format[i] == '%') continue;
        // Any other conversion refuses the whole format: with conversion "s", "%s of %s" passes
        // for count 2, but "%d of %s" fails at its "%d".
        if (format.compare(i, conversion.size(), conversion) != 0) return false;
        // The loop's ++i then steps past the conversion's last letter, so "ld" moves i one place
        // further than "s".
        i += conversion.size() - 1;
        ++found;
    }
    return found == count;
}

// The format with the values in its conversions, in order; the untranslated
// form stands in for a format whose conversions are not that many of the named kind.
std::string Fill(std::string format, const std::string& untranslated, std::string_view conversion,
                 std::initializer_list<std::string> values) {
    // The translation is tried first, then the untranslated text. If neither fits, the
    // untranslated text comes back unfilled, with its "%" signs as they stand.
    if (!HasOnly(format, conversion, values.size())) format = untranslated;
    if (!HasOnly(format, conversion, values.size())) return format;
    std::string out;
    auto next = values.begin();
    // HasOnly has passed for this format, so every "%" has a letter after it and the conversions
    // number exactly values.size(). next therefore never runs past the last value.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
        } else if (format[++i] == '%') {
            out += '%';
        } else {
            out += *next++;
            i += conversion.size() - 1;
        }
    }
    return out;
}

// The system's errors that a save meets, in the words of the C library in
// English; each has its entry in the catalogue.
const std::pair<int, const char*> kSystemErrors[] = {
    {EACCES, "Permission denied"},
    {EPERM, "Operation not permitted"},
    {ENOSPC, "No space left on device"},
    {EDQUOT, "Disk quota exceeded"},
    {EFBIG, "File too large"},
    {EROFS, "Read-only file system"},
    {EIO, "Input/output error"},
    {ELOOP, "Too many levels of symbolic links"},
    {ENAMETOOLONG, "File name too long"},
    {ENOENT, "No such file or directory"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {ETXTBSY, "Text file busy"},
    {ENOMEM, "Cannot allocate memory"},
    {EMFILE, "Too many open files"},
    {ENFILE, "Too many open files in system"},
    {EBUSY, "Device or resource busy"},
    {ESTALE, "Stale file handle"},
    {ENXIO, "No such device or address"},
    {EINVAL, "Invalid argument"},
    {EINTR, "Interrupted system call"},
    // Why a reader refuses a file before reading it.
    {kNotRegularFile, "Not a regular file: a named pipe, a device or a socket"},
    {kTooLargeForMemory, "Larger than the memory available"},
};

}  // namespace

std::string FillMessage(const std::string& untranslated, std::string_view conversion, const std::string& value) {
    return Fill(GetModelHost().Translate(untranslated), untranslated, conversion, {value});
}

std::string FillMessage(const std::string& untranslated, std::string_view conversion, const std::string& first,
                        const std::string& second) {
    return Fill(GetModelHost().Translate(untranslated), untranslated, conversion, {first, second});
}

std::string PlacesText(const std::vector<size_t>& places) {
    std::string list;
    // Places {19, 233, 871} give "19, 233, 871". No places give an empty text.
    for (const size_t place : places) list += (list.empty() ? "" : ", ") + std::to_string(place);
    return list;
}

std::string DamagedAt(const char* one, const char* several, const std::vector<size_t>& places, size_t count) {
    // The one-place form serves a count of at most 1 or fewer than two places given, and an empty
    // list names place 0. For example, count 3 with places {19} gives the one message with 19,
    // then " (and at 2 more places)".
    if (count <= 1 || places.size() <= 1) {
        std::string line = FillMessage(one, "d", std::to_string(places.empty() ? 0 : places.front()));
        if (count > 1)
            line += FillCountMessage(" (and at %d more place)", " (and at %d more places)", "d",
                                     static_cast<long long>(count - 1));
        return line;
    }
    std::string line = FillMessage(several, "s", PlacesText(places));
    // For example, places {19, 233} with count 5 give "19, 233" in the several message, then "
    // (and at 3 more places)".
    if (count > places.size())
        line += FillCountMessage(" (and at %d more place)", " (and at %d more places)", "d",
                                 static_cast<long long>(count - places.size()));
    return line;
}

std::string FileLine(const std::string& path, const std::string& text) {
    return path.empty() ? text : path + ": " + text;
}

std::string SystemErrorText(int error) {
    // The table is searched first so that the text matches a catalogue entry. strerror_r's result
    // is turned into a std::string, so it is the form that returns text, and that text may lie in
    // buffer or elsewhere.
    for (const auto& [number, text] : kSystemErrors)
        if (number == error) return text;
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

const char* SaveOutcomeMessage(const SaveOutcome& outcome) {
    switch (outcome.step) {
        // A done save has no message. Any step not named here gets the failed message.
        case SaveStep::kDone: return "";
        case SaveStep::kNotConfirmed: return kSaveNotConfirmedMessage;
        case SaveStep::kDamaged: return kSaveDamagedMessage;
        default: return kSaveFailedMessage;
    }
}

std::string SaveOutcomeText(const std::string& path, const SaveOutcome& outcome) {
    ModelHost& host = GetModelHost();
    const char* message = SaveOutcomeMessage(outcome);
    const std::string reason = host.Translate(SystemErrorText(outcome.error));
    // Only the damaged message has a third "%s", for the reason the old content could not be put
    // back. The others take the path and one reason.
    if (outcome.step == SaveStep::kDamaged)
        return Fill(host.Translate(message), message, "s",
                    {path, reason, host.Translate(SystemErrorText(outcome.restoreError))});
    return Fill(host.Translate(message), message, "s", {path, reason});
}

std::vector<std::string> TextureNotFoundLines(const std::vector<std::string>& paths) {
    std::vector<std::string> lines, told;
    for (const std::string& path : paths) {
        // Empty paths and paths that name a regular file add no line. told keeps a repeated path
        // to its first line, searched linearly.
        if (path.empty() || RegularFileExists(path)) continue;
        if (std::find(told.begin(), told.end(), path) != told.end()) continue;
        told.push_back(path);
        lines.push_back(FillMessage("Texture file not found: %s", "s", path));
    }
    return lines;
}

std::string FillCountMessage(const char* singular, const char* plural, std::string_view conversion, long long count) {
    // A negative count picks the catalogue form as 0 but is still written as its own number. The
    // English fallback is singular only for exactly 1.
    const unsigned long n = count < 0 ? 0ul : static_cast<unsigned long>(count);
    const std::string english = count == 1 ? singular : plural;
    return Fill(GetModelHost().TranslatePlural(singular, plural, n), english, conversion, {std::to_string(count)});
}

void ShowPathError(const char* untranslated, const std::string& path) {
    ModelHost& host = GetModelHost();
    // Both the message and the "Fatal error" title go through the host's catalogue.
    host.ShowMessage(FillMessage(untranslated, "s", path), host.Translate("Fatal error"), kMsgOk | kMsgIconError);
}
