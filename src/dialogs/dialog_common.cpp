// Shared dialog helpers: modal ends, the seam call and buttons.
#include "dialogs/dialog_common.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "modal/dialog_placement.h"

namespace dialogs {

void EndWith(wxDialog& dialog, int code) {
    if (dialog.IsModal()) dialog.EndModal(code);
    else dialog.SetReturnCode(code);
}

int RunModal(wxDialog& dialog) {
    const int result = placement::ShowModalPlaced(dialog);
    // Cancel becomes 0, the same code the dialogs' own Cancel handlers pass to EndWith, so callers
    // get one value however the dialog was dismissed.
    return result == wxID_CANCEL ? 0 : result;
}

wxButton* MakeButton(wxWindow* parent, wxWindowID id, const char* label) {
    // The label is translated at each call, so a button takes the language active when its dialog
    // is built.
    return new wxButton(parent, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "button");
}

wxString ProgramPathSetting() {
    const wxConfigBase* config = wxConfigBase::Get();
    const wxString fallback = "/usr/share/Kelvaromesh";
    // Get can return null when no store exists; the fallback is then returned without reading.
    return config ? config->Read(kProgramPathKey, fallback) : fallback;
}

}  // namespace dialogs
