// Frame commands that open windows or leave the program: quit, program settings,
// group names, help, help online, about, the texture files and the viewport
// properties.
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <memory>

#include "mainwin/cad_form.h"
#include "mainwin/frame_dialogs.h"
#include "mainwin/menu_items.h"
#include "mainwin/modal_seam.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"
#include "view/viewprop.h"

namespace {

// Builds the dialog, shows it modally on the seam, ignores its result and
// destroys it. Nothing happens while the dialog is not in the program.
void ShowFrameDialog(CadForm& frame, framedialogs::Which which, const char* title) {
    const framedialogs::Builder& build = framedialogs::GetBuilder(which);
    if (!build) return;
    wxTopLevelWindow* window = build(frame, wxGetTranslation(title));
    if (window == nullptr) return;
    if (auto* dialog = dynamic_cast<wxDialog*>(window)) Modal().ShowModal(*dialog);
    window->Destroy();
}

}  // namespace

// Closes at once: the close cannot be vetoed and nothing asks to save.
void CadForm::OnQuit(wxCommandEvent&) { Close(true); }

void CadForm::OnProgramSettings(wxCommandEvent&) { ShowFrameDialog(*this, framedialogs::kSettings, "Settings"); }

void CadForm::OnGroupNames(wxCommandEvent&) { ShowFrameDialog(*this, framedialogs::kGroupNames, "Group Names"); }

void CadForm::OnAbout(wxCommandEvent&) { ShowFrameDialog(*this, framedialogs::kAbout, "About"); }

// The help window has no parent: it stays open, and keeps the program running,
// after the main window closes. Each Help opens one more.
void CadForm::OnHelp(wxCommandEvent&) {
    const framedialogs::Builder& build = framedialogs::GetBuilder(framedialogs::kHelp);
    if (!build) return;
    if (wxTopLevelWindow* window = build(*this, wxGetTranslation("Help"))) window->Show();
    commandInput->SetFocus();
}

void CadForm::OnHelpOnline(wxCommandEvent&) {
    if (Modal().OpenBrowser(menus::kOnlineHelpAddress)) return;
    Modal().MessageBox(wxGetTranslation("Failed to open URL"), wxGetTranslation("Fatal error"), wxOK | wxICON_ERROR,
                       this);
}

// The editor starts in the document's folder (empty while the document has no
// file); on OK its entries replace the texture list in the order shown, and
// texture indices keep pointing at whatever entry now stands at their place.
void CadForm::OnTextureFiles(wxCommandEvent&) {
    const framedialogs::TextureFilesDialog& dialog = framedialogs::GetTextureFilesDialog();
    if (!dialog) return;
    const wxString folder = fileName.GetFullPath().empty() ? wxString() : fileName.GetPath(wxPATH_GET_VOLUME);
    wxArrayString result;
    if (dialog(*this, wxGetTranslation("Set Texture Files"), commands->m_textureNames, folder, result)) {
        commands->m_textureNames.Empty();
        for (const wxString& entry : result) commands->m_textureNames.Add(entry);
        ReloadViewportTextures();
    }
    OnRefreshViews(*nullEvent);
}

// Every open viewport, in list order, frees its texture names and loads the new list.
void CadForm::ReloadViewportTextures() {
    for (GLApp* frame : viewports) {
        frame->m_canvas->DeleteTextures();
        frame->m_canvas->ReloadTextures();
        frame->m_canvas->Refresh(false);
    }
}

// Edits the active viewport's own display settings; the other viewports keep theirs.
void CadForm::OnViewportProperties(wxCommandEvent&) {
    GLAppArea* canvas = ActiveCanvas();
    if (canvas == nullptr) return;
    ViewSettings settings;
    settings.normalSize = canvas->m_normalSize;
    settings.zNear = canvas->m_zNear;
    settings.zFar = canvas->m_zFar;
    settings.showNormals = canvas->m_showNormals;
    settings.shadeMode = canvas->m_shadeMode;
    settings.backColor = canvas->m_backColor;
    if (!viewprop::Edit(this, settings)) return;
    canvas->m_normalSize = settings.normalSize;
    canvas->m_zNear = settings.zNear;
    canvas->m_zFar = settings.zFar;
    canvas->m_showNormals = settings.showNormals;
    canvas->m_shadeMode = settings.shadeMode;
    canvas->m_backColor = settings.backColor;
    canvas->ResetProjection();
}
