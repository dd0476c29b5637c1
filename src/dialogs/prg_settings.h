// The program settings dialog: the program path and the language, both kept in
// the configuration store and read again at the next start.
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

class PrgSettings : public wxDialog {
public:
    enum { kLanguageComboId = 10000, kChangePathId = 10001 };

    // Builds the dialog from the store's current values without showing it; the
    // title given is replaced by the translated "Settings".
    PrgSettings(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PrgSettings() override;

    void OnLanguageChanged(wxCommandEvent& event);
    void OnChangeProgramPath(wxCommandEvent& event);
    // Writes both keys when anything changed, says a restart loads them, ends with 1.
    void OnOK(wxCommandEvent& event);
    // Writes nothing and ends with 0.
    void OnCancel(wxCommandEvent& event);

    // The language index OK writes for the combo box text: the list entry it
    // names, else the entry the dialog was built with.
    int ChosenLanguage() const;

    wxButton* cancelButton = nullptr;
    wxButton* changePathButton = nullptr;
    wxBoxSizer* buttonRow = nullptr;
    wxComboBox* languageCombo = nullptr;
    wxStaticText* languageLabel = nullptr;
    wxBoxSizer* languageRow = nullptr;
    wxButton* okButton = nullptr;
    wxStaticText* pathLabel = nullptr;  // the path being edited is kept only here
    wxBoxSizer* pathColumn = nullptr;
    wxBoxSizer* mainSizer = nullptr;
    wxArrayString languageNames;
    int changed = 0;

private:
    int shownLanguage_ = 0;  // the entry shown when the dialog was built

    wxDECLARE_EVENT_TABLE();
};
