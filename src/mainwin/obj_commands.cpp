// File > Insert > OBJ and File > Export > OBJ: the dialogs, the reader's status
// lines into the history, the new textures into the engine's list, and the
// hand-over to the move-import command.
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "formats/obj/obj_file.h"
#include "mainwin/cad_form.h"
#include "mainwin/file_messages.h"
#include "modal/modal_seam.h"

namespace {

const char* const kObjFilter = "OBJ model(*.obj)|*.obj";

}  // namespace

// A file that could not be read has shown its box and added nothing: no
// placing starts.
void CadForm::OnInsertObj(wxCommandEvent&) {
    const wxString path = AskImportPath(kObjFilter);
    if (!path.empty()) ReadWithinMemory(path, [&] {
        SayIfUnreadable(path);
        InsertObj(path);
    });
}

void CadForm::InsertObj(const wxString& path) {
    ObjFile obj;
    obj.SetOwner(ImportStatusLines());
    TexturePaths textures = TexturePathsOfList();
    obj.Import(path.utf8_string(), previewGroups, textures);
    HandOverImport(textures);
}

// Writes the groups' triangles; the document, its file name and the title stay.
void CadForm::OnExportObj(wxCommandEvent&) {
    const wxString path = Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString,
                                           wxGetTranslation(wxString::FromUTF8(kObjFilter)), wxFD_SAVE);
    if (path.empty()) return;
    const std::string written = WithObjExtension(path.utf8_string());
    if (!MayWriteOver(written)) return;
    // What the export says once the file is written is made first: nothing
    // that needs memory is left for after.
    const wxString lines = ObjWrittenLines(wxString::FromUTF8(written));
    ObjFile obj;
    // A failure's line joins the history beside its box.
    obj.SetOwner([this](const std::string& line) { commands->Print(wxString::FromUTF8(line)); });
    if (!WriteWithinMemory(written, [&] { return obj.Export(written, groups, originOffset); })) return;
    SayOnceDone([&] { commands->AppendText(lines); });
}

// Only the groups' triangles go into the file, without their pictures; what
// stayed out is said. A triangle shows a picture when its texture id names
// an entry of the list. Read through const access: a count must not copy
// chunks the undo ring shares.
wxString CadForm::ObjWrittenLines(const wxString& written) const {
    const CadGroupArray& all = groups;
    const long long listed = static_cast<long long>(commands->m_textureNames.GetCount());
    filemessages::Counts counts;
    long long lineCount = static_cast<long long>(lines.GetCount());
    long long textCount = static_cast<long long>(texts.GetCount());
    long long pictured = 0;
    for (size_t g = 0; g < all.GetCount(); ++g) {
        const CadTriangleArray& groupTriangles = all[g].triangles;
        counts.triangles += static_cast<long long>(groupTriangles.GetCount());
        lineCount += static_cast<long long>(all[g].lines.GetCount());
        textCount += static_cast<long long>(all[g].texts.GetCount());
        for (size_t t = 0; t < groupTriangles.GetCount(); ++t)
            pictured += groupTriangles[t].textureIndex >= 1 && groupTriangles[t].textureIndex <= listed ? 1 : 0;
    }
    wxString lines = "\n" + filemessages::Written(counts, written);
    const wxString leftOut =
        filemessages::ObjLeftOut(static_cast<long long>(triangles.GetCount()), lineCount, textCount, pictured);
    if (!leftOut.empty()) lines += "\n" + leftOut;
    return lines;
}
