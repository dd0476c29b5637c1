// Scripted modal answers; running out of answers is a test failure.
#include "support/scripted_modal.h"

#include <gtest/gtest.h>

namespace kvtest {

namespace {
// Pops the oldest queued answer into out. On an empty queue it records a non-fatal failure naming
// the modal, leaves out as it was and returns false, so the caller's preset default becomes the
// answer.
template <class T>
bool Take(std::deque<T>& queue, T& out, const char* what) {
    if (queue.empty()) {
        ADD_FAILURE() << "unscripted modal " << what;
        return false;
    }
    out = queue.front();
    queue.pop_front();
    return true;
}
}  // namespace

// A function-local static, so every caller shares the one instance, built on first use.
ScriptedModal& Script() {
    static ScriptedModal script;
    return script;
}

int ScriptedModal::MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    shown.push_back({message, caption, style, parent});
    // The answer an unscripted box gives after its failure is recorded.
    int answer = wxCANCEL;
    // An unscripted box without Yes/No buttons is answered wxOK with no failure, but only when
    // okBoxesAnswered is set; a Yes/No box always needs a queued answer.
    if (messageAnswers.empty() && (style & wxYES_NO) == 0 && okBoxesAnswered) return wxOK;
    Take(messageAnswers, answer, "message box");
    return answer;
}

wxString ScriptedModal::FilePath(wxWindow*, const wxString&, const wxString&, const wxString&,
                                 const wxString& wildcard, long style) {
    fileDialogs.push_back({wildcard, style});
    wxString path;
    Take(paths, path, "file dialog");
    // The hook runs after the path has been popped, so it sees the queue already shortened.
    if (pathTaken) pathTaken();
    return path;
}

wxString ScriptedModal::DirPath(wxWindow*, const wxString&, const wxString&) {
    wxString path;
    Take(paths, path, "directory dialog");
    return path;
}

bool ScriptedModal::Colour(wxWindow*, wxColour& colour) {
    colourPresets.push_back(colour);
    wxColour answer;
    // An invalid queued colour cancels just as a missing one does, and in both cases the caller's
    // colour is left unchanged.
    if (!Take(colours, answer, "colour dialog") || !answer.IsOk()) return false;
    colour = answer;
    return true;
}

int ScriptedModal::ShowModal(wxDialog& dialog) {
    std::function<int(wxDialog&)> answer;
    // With no queued filler, the dialog is not shown and the answer is cancel.
    if (!Take(dialogs, answer, "dialog")) return wxID_CANCEL;
    return answer(dialog);
}

bool ScriptedModal::OpenBrowser(const wxString&) {
    bool ok = false;
    Take(browserResults, ok, "browser");
    return ok;
}

int ScriptedModal::PopupMenu(wxWindow*, wxMenu& menu) {
    std::vector<PopupEntry> entries;
    for (const wxMenuItem* item : menu.GetMenuItems())
        entries.push_back({item->GetId(), item->GetItemLabel(), item->GetHelp(), item->GetBitmap().IsOk()});
    popups.push_back(entries);
    int choice = wxID_NONE;
    Take(popupChoices, choice, "popup menu");
    return choice;
}

}  // namespace kvtest
