// The help window.
#include "dialogs/help_htm.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/htmlfilt.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <string>

#include "dialogs/dialog_common.h"

namespace {

// The view renders a page only when the system's MIME table calls it
// text/html; some tables name ".htm" application/xhtml+xml, and the view then
// shows the page's source, tags and all. This filter takes every ".htm" and
// ".html" page, and every XHTML one, as the HTML it is.
class HtmlPageFilter : public wxHtmlFilter {
public:
    bool CanRead(const wxFSFile& file) const override {
        return IsPageName(file.GetLocation()) || file.GetMimeType().Lower().StartsWith("application/xhtml");
    }

    // UTF-8 (plain ASCII included); a page in another encoding reads as Latin-1.
    wxString ReadFile(const wxFSFile& file) const override {
        wxInputStream* in = file.GetStream();
        if (in == nullptr) return wxString();
        wxMemoryOutputStream bytes;
        in->Read(bytes);
        const size_t size = bytes.GetLength();
        if (size == 0) return wxString();
        std::string raw(size, '\0');
        bytes.CopyTo(&raw[0], size);
        const wxString text = wxString::FromUTF8(raw.data(), raw.size());
        return text.empty() ? wxString(raw.data(), wxConvISO8859_1, raw.size()) : text;
    }

private:
    // ".htm" or ".html" ends the location's last part, before any anchor.
    static bool IsPageName(const wxString& location) {
        const wxString path = location.BeforeFirst('#');
        const wxString name = path.AfterLast('/');
        const wxString extension = name.Contains(".") ? name.AfterLast('.').Lower() : wxString();
        return extension == "htm" || extension == "html";
    }
};

// One filter for every view of the program; the toolkit frees it at exit.
void AddPageFilterOnce() {
    static bool added = false;
    if (added) return;
    wxHtmlWindow::AddFilter(new HtmlPageFilter);
    added = true;
}

}  // namespace

HelpHtmPanel::HelpHtmPanel(wxWindow* parent)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow") {}

HelpHtmPanel::~HelpHtmPanel() = default;

wxBEGIN_EVENT_TABLE(HelpHtm, wxFrame)
    EVT_CLOSE(HelpHtm::OnClose)
wxEND_EVENT_TABLE()

HelpHtm::HelpHtm(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame") {
    AddPageFilterOnce();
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
