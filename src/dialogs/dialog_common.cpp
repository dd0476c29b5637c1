// Shared dialog helpers: modal ends, the seam call and checked one-text messages.
#include "dialogs/dialog_common.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "mainwin/modal_seam.h"

namespace dialogs {

void EndWith(wxDialog& dialog, int code) {
    if (dialog.IsModal()) dialog.EndModal(code);
    else dialog.SetReturnCode(code);
}

int RunModal(wxDialog& dialog) {
    const int result = Modal().ShowModal(dialog);
    return result == wxID_CANCEL ? 0 : result;
}

namespace {

// True when the format has exactly one conversion and it is "%s".
bool TakesOneText(const wxString& format) {
    int texts = 0;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 >= format.length()) return false;
        const wxUniChar next = format[i + 1];
        if (next == 's') ++texts;
        else if (next != '%') return false;
        ++i;
    }
    return texts == 1;
}

wxString Fill(const wxString& format, const wxString& argument) {
    wxString out;
    for (size_t i = 0; i < format.length(); ++i) {
        if (format[i] == '%' && i + 1 < format.length()) {
            out += format[i + 1] == 's' ? argument : wxString('%');
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

wxString FormatText(const char* format, const wxString& argument) {
    const wxString translated = wxGetTranslation(wxString::FromUTF8(format));
    return Fill(TakesOneText(translated) ? translated : wxString::FromUTF8(format), argument);
}

wxString ProgramPathSetting() {
    const wxConfigBase* config = wxConfigBase::Get();
    const wxString fallback = "/usr/share/Kelvaromesh";
    return config ? config->Read("/MainWindow/ProgramPath", fallback) : fallback;
}

}  // namespace dialogs
