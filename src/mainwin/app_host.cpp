// Fills the model host with the configuration, the modal seam and the catalogue.
#include "mainwin/app_host.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "mainwin/modal_seam.h"

std::string AppModelHost::ProgramPath() {
    return wxConfigBase::Get()->Read("/MainWindow/ProgramPath", "/usr/share/Kelvaromesh").utf8_string();
}

void AppModelHost::ShowMessage(const std::string& message, const std::string& caption, int style) {
    long wxStyle = wxOK;
    if (style & kMsgIconError) wxStyle |= wxICON_ERROR;
    if (style & kMsgIconWarning) wxStyle |= wxICON_WARNING;
    if (style & kMsgIconInformation) wxStyle |= wxICON_INFORMATION;
    Modal().MessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption), wxStyle, nullptr);
}

std::string AppModelHost::Translate(const std::string& text) {
    return wxGetTranslation(wxString::FromUTF8(text)).utf8_string();
}
