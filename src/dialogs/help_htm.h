// The help window: a top-level frame of its own, without a parent, that shows
// the quick reference page of the program path in the toolkit's HTML view.
#pragma once

#include <wx/frame.h>
#include <wx/html/htmlwin.h>

// The HTML view of the help window; links are followed inside it.
class HelpHtmPanel : public wxHtmlWindow {
public:
    explicit HelpHtmPanel(wxWindow* parent);
    ~HelpHtmPanel() override;
};

class HelpHtm : public wxFrame {
public:
    // Builds the window and loads the page without showing it. A missing page
    // leaves the view empty; the window opens all the same.
    HelpHtm(wxWindow* parent, wxWindowID id, const wxString& title);
    ~HelpHtm() override;

    void OnClose(wxCloseEvent& event);

    // The page file: the program path, "/" and the page name of the language.
    static wxString PagePath();

    HelpHtmPanel* page = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
