// The hand-over every File > Insert importer ends with: the open dialog of the
// common shape, new preview groups, the "moveimport" word and the texture
// reload (or refresh) in every viewport.
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "mainwin/cad_form.h"
#include "mainwin/modal_seam.h"

wxString CadForm::AskImportPath(const char* filter) {
    return Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString,
                            wxGetTranslation(wxString::FromUTF8(filter)), wxFD_OPEN);
}

CadGroup& CadForm::AppendImportGroup() {
    CadGroup& group = previewGroups.AGroup.AddNew();
    group.SetId(previewGroups.FirstFreeId(300));
    return group;
}

// The word goes unchanged (not through the catalogue): a command that runs
// already takes it as an answer, and the preview then lives until it ends.
void CadForm::HandOverImport(ImportTextures textures) {
    commands->RunWord("moveimport");
    if (textures == ImportTextures::kReload) ReloadViewportTextures();
    else OnRefreshViews(*nullEvent);
}
