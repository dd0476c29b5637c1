// File > Insert > 3DS and File > Insert > MD2: each runs its reader into new
// preview groups and ends with the import hand-over.
#include "dialogs/dialog_common.h"
#include "dialogs/sel_frame.h"
#include "engine/checked_format.h"
#include "formats/3ds/file_3ds.h"
#include "formats/md2/md2_file.h"
#include "mainwin/cad_form.h"

namespace {

const char* const k3dsFilter = "3DS model(*.3ds)|*.3ds";
const char* const kMd2Filter = "MD2 model(*.md2)|*.md2";

}  // namespace

// A refused file has shown its box and built nothing: no placing starts.
void CadForm::OnInsert3ds(wxCommandEvent&) {
    const wxString path = AskImportPath(k3dsFilter);
    if (!path.empty()) ReadWithinMemory(path, [&] {
        SayIfUnreadable(path);
        Insert3ds(path);
    });
}

void CadForm::Insert3ds(const wxString& path) {
    File3ds reader;
    reader.SetOwner(ImportStatusLines());
    TexturePaths textures = TexturePathsOfList();
    if (reader.Load(path.utf8_string())) reader.BuildGroups(previewGroups, textures);
    HandOverImport(textures);
}

// Cancel in either dialog imports nothing; a file that is not an MD2 file, or
// a frame number outside the file's count, shows its box and adds nothing. A
// header with one damaged field is said at that field's byte and read as its
// other fields lay the file out. A file damaged or cut short says where
// reading stopped, in the history, and
// keeps the triangles made before that place (a file cut after the chosen
// frame, before its command list ends, builds the frame from its triangle list
// and says so); when there are none, nothing is placed.
void CadForm::OnInsertMd2(wxCommandEvent&) {
    const wxString path = AskImportPath(kMd2Filter);
    if (!path.empty()) ReadWithinMemory(path, [&] {
        SayIfUnreadable(path);
        InsertMd2(path);
    });
}

void CadForm::InsertMd2(const wxString& path) {
    Md2File md2;
    wxString frameText = "0";
    bool invert = false;
    {
        SelFrame dialog(this, wxID_ANY, cmds::Tr("Viewport Properties"), &frameText);
        if (dialogs::RunModal(dialog) != 1) return;
        invert = dialog.invertNormals->GetValue();
    }
    md2.frame = ReadFrameNumber(frameText.utf8_string());
    if (invert) md2.normalScale = -1.0;
    if (!md2.ReadHeader(path.utf8_string())) {
        ShowFatalBox(cmds::Tr(md2.error.c_str()));
        return;
    }
    // A damaged header is said once, before what follows from it; the frame's
    // reading may find it too.
    const bool headerSaid = md2.headerDamaged;
    if (headerSaid) commands->Print(wxString::FromUTF8(md2.HeaderLine()));
    if (md2.stop != Md2Stop::kWhole) {
        commands->Print(wxString::FromUTF8(md2.DamageLine()));
        return;
    }
    if (md2.frame >= md2.frameCount) {
        const char* format = "Frame must be lower than %d";
        ShowFatalBox(cmds::FormatTr(format, md2.frameCount));
        return;
    }
    if (md2.frame < 0) {
        ShowFatalBox(cmds::Tr("Frame must be 0 or more"));
        return;
    }
    CadGroup& group = AppendImportGroup();
    group.SetBasePoint(Point3{0, 0, 0});
    md2.LoadFrame(group.triangles);
    const bool stopped = md2.stop != Md2Stop::kWhole;
    if (md2.headerDamaged && !headerSaid) commands->Print(wxString::FromUTF8(md2.HeaderLine()));
    if (stopped) commands->Print(wxString::FromUTF8(md2.DamageLine()));
    // Not an MD2 file any more, or nothing of the frame could be read.
    if (!md2.error.empty() || (stopped && group.triangles.IsEmpty())) {
        previewGroups.AGroup.RemoveAt(previewGroups.GetCount() - 1);
        if (!md2.error.empty()) ShowFatalBox(cmds::Tr(md2.error.c_str()));
        return;
    }
    // One English text for every count, as the OBJ import says it.
    commands->Print(FormatCount("%d triangles loaded", "%d triangles loaded",
                                static_cast<long long>(group.triangles.GetCount())));
    HandOverImport();
}
