// The program settings dialog.
#include "dialogs/prg_settings.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "dialogs/dialog_common.h"
#include "modal/modal_seam.h"

namespace {

// Resizable and kept above other windows; no minimise or maximise box is asked for.
constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxSTAY_ON_TOP;

// Each item gets a 5-pixel border on every side, no share of spare room (proportion 0), and is
// centred across its sizer's direction.
wxSizerFlags ItemFlags() { return wxSizerFlags(0).Border(wxALL, 5).Centre(); }

}  // namespace

wxBEGIN_EVENT_TABLE(PrgSettings, wxDialog)
    EVT_BUTTON(wxID_OK, PrgSettings::OnOK)
    EVT_BUTTON(wxID_CANCEL, PrgSettings::OnCancel)
    EVT_BUTTON(PrgSettings::kChangePathId, PrgSettings::OnChangeProgramPath)
    EVT_TEXT(PrgSettings::kLanguageComboId, PrgSettings::OnLanguageChanged)
wxEND_EVENT_TABLE()

PrgSettings::PrgSettings(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, kDialogStyle, "dialog") {
    wxConfigBase* config = wxConfigBase::Get();
    mainSizer = new wxBoxSizer(wxVERTICAL);
    pathColumn = new wxBoxSizer(wxVERTICAL);
    mainSizer->Add(pathColumn, ItemFlags());
    // The path is shown as it is: an "&" in it is no mnemonic.
    pathLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    pathLabel->SetLabelText(dialogs::ProgramPathSetting());
    pathColumn->Add(pathLabel, ItemFlags());
    changePathButton = dialogs::MakeButton(this, kChangePathId, "Change Program Path...");
    pathColumn->Add(changePathButton, ItemFlags());

    languageRow = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(languageRow, ItemFlags());
    languageLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("Language:"), wxDefaultPosition,
                                     wxDefaultSize, 0, "staticText");
    languageRow->Add(languageLabel, ItemFlags());
    languageNames.Add(wxGetTranslation("English"));
    languageNames.Add(wxGetTranslation("Spanish"));
    // Any stored value other than 1 shows entry 0: a missing key, 0, or a stray value such as 7
    // all give English. So shownLanguage_ always indexes languageNames.
    const long stored = config ? config->ReadLong(dialogs::kLanguageKey, 0) : 0;
    shownLanguage_ = stored == 1 ? 1 : 0;
    // With style 0 the combo box text stays editable, so the user may type any text;
    // ChosenLanguage turns that text back into an index.
    languageCombo = new wxComboBox(this, kLanguageComboId, languageNames[shownLanguage_], wxDefaultPosition,
                                   wxDefaultSize, languageNames, 0, wxDefaultValidator, "comboBox");
    languageRow->Add(languageCombo, ItemFlags());

    buttonRow = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(buttonRow, ItemFlags());
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    buttonRow->Add(okButton, ItemFlags());
    buttonRow->Add(cancelButton, ItemFlags());

    SetTitle(wxGetTranslation("Settings"));
    SetSizer(mainSizer);
    // Sets the dialog's minimum size from what the sizers need, so it cannot shrink below the
    // longest line.
    mainSizer->SetSizeHints(this);
    SetAutoLayout(true);
    Layout();
    Fit();
    Centre(wxBOTH);
    // Filling the combo box may have reported a text change: building is no change.
    changed = 0;
}

PrgSettings::~PrgSettings() = default;

// Any text change marks the dialog changed, even one back to the language it opened with. OK then
// writes both keys again and shows the restart notice.
void PrgSettings::OnLanguageChanged(wxCommandEvent&) { changed = 1; }

void PrgSettings::OnChangeProgramPath(wxCommandEvent&) {
    // An empty result, as from a cancelled chooser, leaves the label and changed as they were.
    const wxString folder = Modal().DirPath(this, wxGetTranslation("Choose a directory"), wxEmptyString);
    if (folder.empty()) return;
    pathLabel->SetLabelText(folder);
    changed = 1;
    // The new path may be longer than the old one, so the minimum size is worked out again from
    // the sizers.
    mainSizer->SetSizeHints(this);
}

// A text that names no entry exactly may still name one but for case and
// surrounding blanks; anything else keeps the language the dialog showed, so
// the stored value always indexes an entry.
int PrgSettings::ChosenLanguage() const {
    // Exact match first. For example, " spanish " matches nothing exactly; trimmed it compares
    // equal to "Spanish" ignoring case, giving 1. "French" matches neither way and falls back to
    // shownLanguage_.
    const wxString text = languageCombo->GetValue();
    for (size_t i = 0; i < languageNames.GetCount(); ++i)
        if (text == languageNames[i]) return static_cast<int>(i);
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    for (size_t i = 0; i < languageNames.GetCount(); ++i)
        if (trimmed.CmpNoCase(languageNames[i]) == 0) return static_cast<int>(i);
    return shownLanguage_;
}

void PrgSettings::OnOK(wxCommandEvent&) {
    // With nothing changed, nothing is written and no notice appears, yet the dialog still ends
    // with 1.
    if (changed != 0) {
        // Without a configuration store, nothing is written but the restart notice is still shown.
        if (wxConfigBase* config = wxConfigBase::Get()) {
            config->Write(dialogs::kLanguageKey, static_cast<long>(ChosenLanguage()));
            // The label holds either the stored path or the folder picked last, so this writes the
            // path that is shown.
            config->Write(dialogs::kProgramPathKey, pathLabel->GetLabelText());
            // Written through at once, so a later crash cannot lose the choice.
            config->Flush();
        }
        Modal().MessageBox(wxGetTranslation("Restart for load the changes"), wxGetTranslation("Information"),
                           wxOK | wxICON_INFORMATION, this);
    }
    dialogs::EndWith(*this, 1);
}

void PrgSettings::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }
