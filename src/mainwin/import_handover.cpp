// The hand-over every File > Insert importer ends with: the open dialog of the
// common shape, new preview groups, the reader's status lines and texture list,
// the "moveimport" word and the texture reload (or refresh) in every viewport.
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "engine/events.h"
#include "mainwin/cad_form.h"
#include "modal/modal_seam.h"

wxString CadForm::AskImportPath(const char* filter) {
    return Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString,
                            wxGetTranslation(wxString::FromUTF8(filter)), wxFD_OPEN);
}

CadGroup& CadForm::AppendImportGroup() {
    CadGroup& group = previewGroups.AGroup.AddNew();
    group.SetId(previewGroups.FirstFreeId(300));
    return group;
}

std::function<void(const std::string&)> CadForm::ImportStatusLines() {
    return [this](const std::string& line) {
        cadevents::SendToWindow(this, EVT_CAD_PRINT_LINE, wxString::FromUTF8(line));
    };
}

TexturePaths CadForm::TexturePathsOfList() const {
    const TextureList& list = commands->m_textureNames;
    TexturePaths paths;
    paths.reserve(list.GetCount());
    for (const wxString& entry : list) paths.push_back(entry.utf8_string());
    return paths;
}

void CadForm::AddImportedTextures(const TexturePaths& paths) {
    TextureList& list = commands->m_textureNames;
    for (size_t i = list.GetCount(); i < paths.size(); ++i) list.Add(wxString::FromUTF8(paths[i]));
}

// The word goes unchanged (not through the catalogue): a command that runs
// already takes it as an answer, and the preview then lives until it ends.
void CadForm::HandOverImport(ImportTextures textures) {
    commands->RunWord("moveimport");
    if (textures == ImportTextures::kReload) ReloadViewportTextures();
    else OnRefreshViews(*nullEvent);
}
