// File > Insert > DXF and File > Export > DXF: the dialogs, the new preview
// group an import fills, and the boxes an export has to show.
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "engine/checked_format.h"
#include "engine/message_gathering.h"
#include "formats/dxf_file.h"
#include "mainwin/cad_form.h"
#include "modal/modal_seam.h"

namespace {

const char* const kDxfFilter = "DXF model(*.dxf)|*.dxf";

}  // namespace

// The group is placed from the model origin, so its base point is there too.
// A file that could not be read (its box shown), or held nothing the reader
// takes, leaves no group: no placing starts.
void CadForm::OnInsertDxf(wxCommandEvent&) {
    const wxString path = AskImportPath(kDxfFilter);
    if (path.empty()) return;
    DxfFile dxf;
    dxf.SetFileName(path.utf8_string());
    dxf.SetOwner(ImportStatusLines());
    CadGroup& group = AppendImportGroup();
    {
        // A missing font is reported once, not once per text.
        MessageGathering gathering;
        dxf.Import(group.triangles, group.lines, group.texts);
    }
    if (group.triangles.IsEmpty() && group.lines.IsEmpty() && group.texts.IsEmpty())
        previewGroups.AGroup.RemoveAt(previewGroups.GetCount() - 1);
    else
        group.SetBasePoint(Point3{0, 0, 0});
    HandOverImport();
}

// The document's file name and the title stay as they are.
void CadForm::OnExportDxf(wxCommandEvent&) {
    const wxString chosen = Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString,
                                             wxGetTranslation(wxString::FromUTF8(kDxfFilter)), wxFD_SAVE);
    if (chosen.empty()) return;
    const std::string path = WithDxfExtension(chosen.utf8_string());
    DxfFile dxf;
    const DxfExportResult result = dxf.Export(path, triangles, lines, texts, groups, originOffset);
    for (const DxfExportResult::Message& m : result.messages) {
        ShowFatalBox(m.argument.empty() ? wxGetTranslation(wxString::FromUTF8(m.text))
                                        : FormatWithPath(m.text, m.argument));
    }
}
