// The help window and the registration that puts it behind Help > Help.
#include "dialogs/help_htm.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "dialogs/dialog_common.h"
#include "mainwin/cad_form.h"
#include "mainwin/frame_dialogs.h"

HelpHtmPanel::HelpHtmPanel(wxWindow* parent)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow") {}

HelpHtmPanel::~HelpHtmPanel() = default;

wxBEGIN_EVENT_TABLE(HelpHtm, wxFrame)
    EVT_CLOSE(HelpHtm::OnClose)
wxEND_EVENT_TABLE()

HelpHtm::HelpHtm(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame") {
    page = new HelpHtmPanel(this);
    // The view's borders and fonts may be set in the store; nothing here writes them.
    if (wxConfigBase* config = wxConfigBase::Get()) page->ReadCustomization(config, wxEmptyString);
    {
        // The toolkit would report a missing page in a box of its own.
        wxLogNull quiet;
        const wxString path = PagePath();
        if (wxFileName::FileExists(path)) page->LoadFile(wxFileName(path));
    }
    SetClientSize(480, 600);
}

HelpHtm::~HelpHtm() = default;

void HelpHtm::OnClose(wxCloseEvent&) { Destroy(); }

wxString HelpHtm::PagePath() {
    return dialogs::ProgramPathSetting() + "/" + wxGetTranslation("qref.htm");
}

// ---- Help > Help ----

namespace {

// Without a parent: the window outlives the main window and keeps the program
// running until it is closed.
wxTopLevelWindow* BuildHelp(CadForm&, const wxString& title) { return new HelpHtm(nullptr, wxID_ANY, title); }

struct Registration {
    Registration() { framedialogs::SetBuilder(framedialogs::kHelp, BuildHelp); }
} registration;

}  // namespace
