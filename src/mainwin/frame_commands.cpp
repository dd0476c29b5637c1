// Frame commands that open windows: program settings, group names, help, help
// online, about, the texture files and the viewport properties.
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "dialogs/about_box.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/help_htm.h"
#include "dialogs/prg_settings.h"
#include "dialogs/tex_form.h"
#include "mainwin/cad_form.h"
#include "mainwin/menu_items.h"
#include "modal/dialog_placement.h"
#include "modal/modal_seam.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"
#include "view/viewprop.h"

namespace {

// Shows the dialog modally on the seam, ignores its result and destroys it,
// then gives the keyboard back to the input line, as at start-up. Under a
// window manager a box that closes just before its dialog (the settings'
// restart box) can leave no window with the focus: the manager hands it to the
// dialog, which is gone before it takes it, and gives it to nothing else.
void ShowAndDestroy(CadForm& form, wxDialog* dialog) {
    placement::ShowModalPlaced(*dialog);
    dialog->Destroy();
    if (form.IsShown()) form.Raise();
    form.commandInput->SetFocus();
}

}  // namespace

void CadForm::OnProgramSettings(wxCommandEvent&) {
    ShowAndDestroy(*this, new PrgSettings(this, wxID_ANY, wxGetTranslation("Settings")));
}

// An import waiting at "Move:" names its groups through its own links into the
// same table: they follow the edit as the document's links do.
void CadForm::OnGroupNames(wxCommandEvent&) {
    auto* dialog = new GroupNameDiag(this, wxID_ANY, wxGetTranslation("Group Names"), &groupNames, &groupNameLinks);
    dialog->otherLinks = &previewNameLinks;
    ShowAndDestroy(*this, dialog);
}

void CadForm::OnAbout(wxCommandEvent&) { ShowAndDestroy(*this, new About(this, wxID_ANY, wxGetTranslation("About"))); }

// The help window has no parent: it stays open, and keeps the program running,
// after the main window closes. Each Help opens one more, over the main window.
void CadForm::OnHelp(wxCommandEvent&) {
    auto* help = new HelpHtm(nullptr, wxID_ANY, wxGetTranslation("Help"));
    placement::CentreOver(*help, this);
    help->Show();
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
    const wxString folder = fileName.GetFullPath().empty() ? wxString() : fileName.GetPath(wxPATH_GET_VOLUME);
    wxArrayString result;
    if (texdialogs::EditTextureFiles(this, wxGetTranslation("Set Texture Files"), commands->m_textureNames, folder,
                                     result)) {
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
