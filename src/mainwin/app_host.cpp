// Fills the model host with the configuration, the modal seam and the catalogue.
#include "mainwin/app_host.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <climits>

#include "dialogs/dialog_common.h"
#include "modal/modal_seam.h"

// Returns the configured program path setting converted to UTF-8, the encoding every string handed
// to the model side uses.
std::string AppModelHost::ProgramPath() {
    return dialogs::ProgramPathSetting().utf8_string();
}

void AppModelHost::ShowMessage(const std::string& message, const std::string& caption, int style) {
    // The box always has a single OK button; each of the three icon bits in style adds its toolkit
    // icon, and no bit means no icon.
    long wxStyle = wxOK;
    if (style & kMsgIconError) wxStyle |= wxICON_ERROR;
    if (style & kMsgIconWarning) wxStyle |= wxICON_WARNING;
    if (style & kMsgIconInformation) wxStyle |= wxICON_INFORMATION;
    Modal().MessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption), wxStyle, nullptr);
}

std::string AppModelHost::Translate(const std::string& text) {
    return wxGetTranslation(wxString::FromUTF8(text)).utf8_string();
}

std::string AppModelHost::TranslatePlural(const std::string& singular, const std::string& plural, unsigned long n) {
    // The toolkit's plural lookup takes an unsigned count, so a larger n is clamped rather than
    // wrapped: with a 64-bit long, 5000000000 becomes 4294967295, not 705032704.
    const unsigned count = n > UINT_MAX ? UINT_MAX : static_cast<unsigned>(n);
    return wxGetTranslation(wxString::FromUTF8(singular), wxString::FromUTF8(plural), count).utf8_string();
}
