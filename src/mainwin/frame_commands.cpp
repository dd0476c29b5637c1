// Frame commands that open windows: program settings, group names, help, help
// online, about, the texture files and the viewport properties.
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "dialogs/about_box.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/help_htm.h"
#include "dialogs/prg_settings.h"
#include "dialogs/tex_form.h"
#include "engine/checked_format.h"
#include "mainwin/cad_form.h"
#include "mainwin/menu_items.h"
#include "modal/dialog_placement.h"
#include "modal/modal_seam.h"
#include "model/texture_ids.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"
#include "view/viewprop.h"

namespace {

// Shows the dialog modally on the seam, ignores its result and destroys it,
// then gives the keyboard back to the input line, as at start-up. Under a
// window manager a box that closes just before its dialog (the settings'
// restart box) can leave no window with the focus: the manager hands it to the
// dialog, which is gone before it takes it, and gives it to nothing else.
void ShowAndDestroy(CadForm& form, wxDialog* made) {
    {
        const placement::DialogOwner<wxDialog> dialog(made);
        placement::ShowModalPlaced(*dialog);
    }
    if (form.IsShown()) form.Raise();
    form.FocusInputLine();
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
    FocusInputLine();
}

// Without a browser the address is named, in the box and in the history, where
// it can be copied, so the user can open it elsewhere.
void CadForm::OnHelpOnline(wxCommandEvent&) {
    if (Modal().OpenBrowser(menus::kOnlineHelpAddress)) return;
    const wxString failed = wxGetTranslation("Failed to open URL") + ": " + menus::kOnlineHelpAddress;
    commands->Print(failed);
    Modal().MessageBox(failed, wxGetTranslation("Fatal error"), wxOK | wxICON_ERROR, this);
}

namespace {

// How many triangles, in the document and in an import waiting to be placed,
// stand on each entry of a list of count entries.
std::vector<long long> TextureUses(const CadForm& f, size_t count) {
    std::vector<long long> uses(count, 0);
    CountTextureUses(f.triangles, uses);
    CountTextureUses(f.groups, uses);
    CountTextureUses(f.previewTriangles, uses);
    CountTextureUses(f.previewGroups, uses);
    return uses;
}

// The new id of every old entry (0 for one that left the list); entry 0,
// no texture, stays 0.
std::vector<int32_t> NewIds(size_t oldCount, const std::vector<int32_t>& from) {
    std::vector<int32_t> newId(oldCount + 1, 0);
    for (size_t at = 0; at < from.size(); ++at)
        if (from[at] > 0 && static_cast<size_t>(from[at]) <= oldCount)
            newId[static_cast<size_t>(from[at])] = static_cast<int32_t>(at + 1);
    return newId;
}

bool Unchanged(const std::vector<int32_t>& newId) {
    for (size_t k = 1; k < newId.size(); ++k)
        if (newId[k] != static_cast<int32_t>(k)) return false;
    return true;
}

}  // namespace

// The editor starts in the document's folder (empty while the document has no
// file); on OK its entries replace the texture list in the order shown. The
// triangles follow their pictures through the edit: a removed picture's
// triangles (the dialog asked about them) lose their texture, the others take
// their picture's new number. The edit is an undo level of its own, whatever
// command waits. The renumbered arrays and the lines are made apart first;
// the level is taken, then they take their places by moves and swaps that
// need no memory, so no triangle ever names a picture past the list.
void CadForm::OnTextureFiles(wxCommandEvent&) {
    const wxString folder = fileName.GetFullPath().empty() ? wxString() : fileName.GetPath(wxPATH_GET_VOLUME);
    TextureList& list = commands->m_textureNames;
    texdialogs::TextureListEdit result;
    if (texdialogs::EditTextureFiles(this, wxGetTranslation("Set Texture Files"), list,
                                     TextureUses(*this, list.GetCount()), folder, result)) {
        // What became of the pictures kept outside the model's folder.
        wxString lines;
        for (const wxString& line : result.outside) lines += "\n" + line;
        const std::vector<int32_t> newId = NewIds(list.GetCount(), result.from);
        if (result.files != list || !Unchanged(newId)) {
            CadTriangleArray newTriangles = triangles, newPreviewTriangles = previewTriangles;
            CadGroupArray newGroups = groups, newPreviewGroups = previewGroups;
            TextureRenumbering done;
            RenumberTextures(newTriangles, newId, done);
            RenumberTextures(newGroups, newId, done);
            RenumberTextures(newPreviewTriangles, newId, done);
            RenumberTextures(newPreviewGroups, newId, done);
            TextureList files = result.files;
            if (done.untextured > 0)
                lines += "\n" + FormatCount("%d triangle on a removed picture is now drawn without texture",
                                            "%d triangles on removed pictures are now drawn without texture",
                                            done.untextured);
            if (done.renumbered > 0)
                lines += "\n" + FormatCount("%d triangle follows its picture to its new place in the list",
                                            "%d triangles follow their pictures to their new places in the list",
                                            done.renumbered);
            commands->SnapshotBeforeTextureEdit(newId, result.files);
            triangles = std::move(newTriangles);
            groups.AGroup = std::move(newGroups.AGroup);
            previewTriangles = std::move(newPreviewTriangles);
            previewGroups.AGroup = std::move(newPreviewGroups.AGroup);
            list.swap(files);
        }
        SayOnceDone([&] { commands->AppendText(lines); });
        ReloadViewportTextures();
    }
    OnRefreshViews(*nullEvent);
}

// Every open viewport, in list order, frees its texture names and loads the
// new list; one that runs out of memory on the way loads it at its next
// repaint.
void CadForm::ReloadViewportTextures() {
    for (GLApp* frame : viewports) {
        SayOnceDone([frame] {
            frame->m_canvas->DeleteTextures();
            frame->m_canvas->ReloadTextures();
        });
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
