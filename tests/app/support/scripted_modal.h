// Scripted answers for the modal seam: tests queue the answers a command will ask
// for; a modal interaction without a queued answer fails the test and cancels.
#pragma once

#include <deque>
#include <functional>

#include "modal/modal_seam.h"

namespace kvtest {

class ScriptedModal : public ModalSeam {
public:
    struct Message {
        wxString message, caption;
        long style;
        wxWindow* parent;
    };

    std::deque<int> messageAnswers;          // wxYES, wxNO, wxOK, ...
    std::deque<wxString> paths;              // file and directory dialogs; empty = cancel
    std::deque<wxColour> colours;            // colour dialog; an invalid colour = cancel
    std::deque<std::function<int(wxDialog&)>> dialogs;  // fill the dialog, return its result
    std::deque<bool> browserResults;
    std::vector<Message> shown;              // every message box, in order
    bool okBoxesAnswered = false;            // a box with OK alone, unscripted, is answered OK
    struct FileDialog {
        wxString wildcard;
        long style;
    };
    std::vector<FileDialog> fileDialogs;     // every file dialog shown, in order
    std::function<void()> pathTaken;         // called when a file dialog has its answer
    std::vector<wxColour> colourPresets;     // the colour each colour dialog started with
    std::deque<int> popupChoices;            // popup menus: the id chosen, wxID_NONE = closed
    struct PopupEntry {
        int id;
        wxString label, help;
        bool hasPicture;
    };
    std::vector<std::vector<PopupEntry>> popups;  // every popup menu shown, its entries in order

    int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) override;
    wxString FilePath(wxWindow* parent, const wxString& message, const wxString& folder, const wxString& file,
                      const wxString& wildcard, long style) override;
    wxString DirPath(wxWindow* parent, const wxString& message, const wxString& folder) override;
    bool Colour(wxWindow* parent, wxColour& colour) override;
    int ShowModal(wxDialog& dialog) override;
    bool OpenBrowser(const wxString& url) override;
    int PopupMenu(wxWindow* window, wxMenu& menu) override;
};

// The seam every test runs with; each Driver empties it when it starts.
ScriptedModal& Script();

}  // namespace kvtest
