// File > Insert > DXF and File > Export > DXF: the dialogs, the new preview
// group an import fills, and the boxes an export has to show.
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "engine/checked_format.h"
#include "engine/message_gathering.h"
#include "formats/dxf/dxf_file.h"
#include "mainwin/cad_form.h"
#include "mainwin/file_messages.h"
#include "modal/modal_seam.h"

namespace {

const char* const kDxfFilter = "DXF model(*.dxf)|*.dxf";

}  // namespace

namespace {

// What the import read, or why it read nothing, and what it passed over.
void ReportDxfImport(cmds& history, const CadGroup& group, const DxfImportReport& report) {
    if (!report.read) return;  // the box said why
    filemessages::Counts counts;
    counts.triangles = static_cast<long long>(group.triangles.GetCount());
    counts.lines = static_cast<long long>(group.lines.GetCount());
    counts.texts = static_cast<long long>(group.texts.GetCount());
    const bool moreKinds = report.moreKinds;
    if (counts.triangles + counts.lines + counts.texts == 0) {
        history.Print(filemessages::NothingReadable(report.skippedKinds, moreKinds));
        return;
    }
    history.Print(filemessages::Loaded(counts));
    if (!report.skippedKinds.empty()) history.Print(filemessages::SkippedKinds(report.skippedKinds, moreKinds));
    const long long missingGlyphs = filemessages::TextsMissingGlyphs(group.texts, CadGroupArray());
    if (missingGlyphs > 0) history.Print(filemessages::MissingGlyphs(missingGlyphs));
}

}  // namespace

// The group is placed from the model origin, so its base point is there too.
// A file that could not be read (its box shown), or held nothing the reader
// takes, leaves no group: no placing starts.
void CadForm::OnInsertDxf(wxCommandEvent&) {
    const wxString path = AskImportPath(kDxfFilter);
    if (!path.empty()) ReadWithinMemory(path, [&] {
        SayIfUnreadable(path);
        InsertDxf(path);
    });
}

void CadForm::InsertDxf(const wxString& path) {
    DxfFile dxf;
    dxf.SetFileName(path.utf8_string());
    dxf.SetOwner(ImportStatusLines());
    CadGroup& group = AppendImportGroup();
    DxfImportReport report;
    {
        // A missing font is reported once, not once per text.
        MessageGathering gathering;
        dxf.Import(group.triangles, group.lines, group.texts, &report);
    }
    ReportDxfImport(*commands, group, report);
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
    if (!MayWriteOver(path)) return;
    DxfFile dxf;
    DxfExportResult result;
    if (!WriteWithinMemory(path, [&] {
            result = dxf.Export(path, triangles, lines, texts, groups, originOffset);
            return true;
        }))
        return;
    const auto tell = [&] {
        for (const DxfExportResult::Message& m : result.messages) {
            if (m.argument.empty()) {
                ShowFatalBox(wxGetTranslation(wxString::FromUTF8(m.text)));
                continue;
            }
            // A message that names the file says why it was not written, or
            // that the system could not confirm it.
            TellSaveFailed(m.text, m.argument, m.error, m.restoreError);
        }
    };
    if (!result.written) {
        tell();
        return;
    }
    // Once the file is written nothing may say otherwise: what finds no
    // memory to be said is left unsaid.
    SayOnceDone(tell);
    SayOnceDone([&] {
        filemessages::Counts counts;
        counts.triangles = result.triangles;
        counts.lines = result.lines;
        counts.texts = result.texts;
        counts.withTexts = true;
        commands->Print(filemessages::Written(counts, wxString::FromUTF8(path)));
    });
}
