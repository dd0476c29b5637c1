// Small pieces every dialog of the program shares: ending a dialog whether or
// not it runs its own modal loop, showing one through the modal seam, and a
// translated message that takes one text argument.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

namespace dialogs {

// Ends the modal loop with code, or, for a dialog a test answers without a loop
// of its own, leaves code as the dialog's return code.
void EndWith(wxDialog& dialog, int code);

// Shows the dialog modally through the modal seam and returns its result; the
// toolkit's Cancel id (a dialog closed without its handlers) counts as 0.
int RunModal(wxDialog& dialog);

// The translation of format with its one "%s" replaced by argument; a
// translation that does not hold exactly one "%s" (and otherwise only "%%")
// falls back to the untranslated format.
wxString FormatText(const char* format, const wxString& argument);

// The program path as the configuration store holds it now (its default when
// the key or the store is missing); windows that read it when built follow a
// change made in the settings dialog without a restart.
wxString ProgramPathSetting();

}  // namespace dialogs
