// Whether the document changed since it was last saved, opened or made new, the
// question asked before such a document is replaced or left, and quitting: File
// > Quit, Ctrl+Q and the close box all go through the window's close request.
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "mainwin/cad_form.h"
#include "modal/modal_seam.h"
#include "model/fingerprint.h"

uint64_t CadForm::DocumentFingerprint() const {
    const TexturePaths textures = TexturePathsOfList();
    return FingerprintOf({lines, triangles, texts, groups, groupNames, groupNameLinks, textures, originOffset});
}

uint64_t CadForm::FingerprintOf(const NativeDocument& document) {
    Fingerprint print;
    print.Add(document.lines);
    print.Add(document.triangles);
    print.Add(document.texts);
    print.Add(document.groups);
    print.Add(document.names);
    print.Add(document.links);
    print.Add(document.textures);
    print.Add(document.originOffset);
    return print.Value();
}

void CadForm::MarkDocumentUnchanged() { unchangedFingerprint_ = DocumentFingerprint(); }

bool CadForm::DocumentChanged() const { return DocumentFingerprint() != unchangedFingerprint_; }

// Yes saves (asking for a name when the document has none) and lets the caller
// go on only when the file was written; No goes on; Cancel, offered when the
// caller can still stay, goes nowhere. Yes is the default, so a hurried Enter
// keeps the work.
bool CadForm::SaveChangesFirst(bool canCancel) {
    if (!DocumentChanged()) return true;
    const long style = wxYES_NO | (canCancel ? wxCANCEL : 0) | wxICON_QUESTION;
    const int answer = Modal().MessageBox(wxGetTranslation("Do you want to save your file?"),
                                          wxGetTranslation("Warning"), style, this);
    if (answer == wxNO) return true;
    if (answer != wxYES) return !canCancel;
    return SaveDocument();
}

void CadForm::OnQuit(wxCommandEvent&) { Close(false); }

// The close box, File > Quit and Ctrl+Q alike. When the toolkit lets the
// window stay (it does not when the session ends), a cancelled question or a
// save that did not happen keeps it open.
void CadForm::OnCloseWindow(wxCloseEvent& event) {
    const bool canStay = event.CanVeto();
    if (!SaveChangesFirst(canStay) && canStay) {
        event.Veto();
        return;
    }
    Destroy();
}
