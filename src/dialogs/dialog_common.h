// Small pieces every dialog of the program shares: ending a dialog whether or
// not it runs its own modal loop, showing one through the modal seam, and its
// buttons.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/string.h>

namespace dialogs {

// Ends the modal loop with code, or, for a dialog a test answers without a loop
// of its own, leaves code as the dialog's return code.
void EndWith(wxDialog& dialog, int code);

// Shows the dialog modally through the modal seam, sized from its contents and
// centred on its owner, and returns its result; the toolkit's Cancel id (a
// dialog closed without its handlers) counts as 0.
int RunModal(wxDialog& dialog);

// A button with its translated label, window name "button".
wxButton* MakeButton(wxWindow* parent, wxWindowID id, const char* label);

// Where the configuration store keeps the program path and the language
// (0 English, 1 Spanish).
inline constexpr const char* kProgramPathKey = "/MainWindow/ProgramPath";
inline constexpr const char* kLanguageKey = "/MainWindow/Language";

// The program path as the configuration store holds it now (its default when
// the key or the store is missing); windows that read it when built follow a
// change made in the settings dialog without a restart.
wxString ProgramPathSetting();

}  // namespace dialogs
