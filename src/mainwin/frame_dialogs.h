// Builders of the windows the frame's own commands open (program settings, group
// names, about, help, texture files). A dialog module registers its builder when
// it joins the program; while a builder is missing, the item that opens it stays
// disabled instead of pretending to work.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/toplevel.h>

#include <functional>

class CadForm;

namespace framedialogs {

enum Which { kSettings, kGroupNames, kAbout, kHelp, kCount };

// Builds the window for the frame with its translated title; the caller shows it
// (the help window is built without a parent and not shown modally).
using Builder = std::function<wxTopLevelWindow*(CadForm& frame, const wxString& title)>;

// The texture-list editor, shown modally on the frame with its title, the current
// list and the start folder; true on OK, with result holding the new entries.
using TextureFilesDialog = std::function<bool(CadForm& frame, const wxString& title, const wxArrayString& list,
                                              const wxString& folder, wxArrayString& result)>;

void SetBuilder(Which which, Builder builder);
const Builder& GetBuilder(Which which);
void SetTextureFilesDialog(TextureFilesDialog dialog);
const TextureFilesDialog& GetTextureFilesDialog();

}  // namespace framedialogs
