// The help window.
#include "dialogs/help_htm.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "dialogs/dialog_common.h"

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
