// The texture list editor and the texture selector.
#include "dialogs/tex_form.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dialogs/dialog_common.h"
#include "dialogs/texture_items.h"
#include "engine/checked_format.h"
#include "formats/saving/file_compare.h"
#include "modal/dialog_placement.h"
#include "modal/modal_seam.h"

namespace {

// The list dialogs can be made larger to show more thumbnails at once.
constexpr long kListDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

// Room the list leaves around and between its items, and for the scroll bar
// it shows when they do not all fit.
constexpr int kItemGap = 8;
constexpr int kListBorder = 8;

// Most columns and rows of thumbnails the list opens with.
constexpr int kOpenColumns = 5, kOpenRows = 3;

// Gives the list room for its first thumbnails with their text, up to five
// columns of up to three: the list fills each column top down before it
// starts the next, and scrolls sideways through the ones that do not fit.
// Only the items it opens with are measured, once the list, given a size,
// has placed its items.
void RoomForThumbnails(wxListCtrl& list) {
    const int count = list.GetItemCount();
    int width = textureitems::kThumbnailSize + kItemGap, height = textureitems::kThumbnailSize + 2 * list.GetCharHeight();
    const int rows = count <= 4 ? 1 : count <= 10 ? 2 : kOpenRows;
    const int columns = std::clamp((count + rows - 1) / rows, 3, kOpenColumns);
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, &list);
    const auto room = [&] {
        return wxSize(columns * (width + kItemGap) + 2 * kListBorder + scrollBar,
                      rows * (height + kItemGap) + 2 * kListBorder + scrollBar);
    };
    list.SetClientSize(room());
    textureitems::PlaceItems(list);
    for (long item = 0; item < std::min(count, kOpenColumns * kOpenRows); ++item) {
        wxRect rect;
        if (!list.GetItemRect(item, rect)) continue;
        width = std::max(width, rect.width);
        height = std::max(height, rect.height);
    }
    list.SetMinClientSize(room());
}

// The selected items, in item order.
std::vector<long> SelectedItems(const wxListCtrl& list) {
    std::vector<long> items;
    for (long item = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
         item = list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        items.push_back(item);
    return items;
}

// Buttons that share one row evenly, with no borders.
wxBoxSizer* ButtonRow(std::initializer_list<wxButton*> buttons) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : buttons) row->Add(button, 1, wxEXPAND);
    return row;
}

}  // namespace

// ---- TexForm ----

wxBEGIN_EVENT_TABLE(TexForm, wxDialog)
    EVT_BUTTON(wxID_OK, TexForm::OnOK)
    EVT_BUTTON(wxID_CANCEL, TexForm::OnCancel)
    EVT_BUTTON(TexForm::kAddId, TexForm::OnAdd)
    EVT_BUTTON(TexForm::kRemoveId, TexForm::OnRemove)
    EVT_BUTTON(TexForm::kChangeId, TexForm::OnChange)
wxEND_EVENT_TABLE()

TexForm::TexForm(wxWindow* parent, wxWindowID id, const wxString& title, const wxArrayString* sourceList,
                 const wxString& folder)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, kListDialogStyle, "dialog"),
      source(sourceList),
      directory(folder) {
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    addButton = dialogs::MakeButton(this, kAddId, "Add...");
    removeButton = dialogs::MakeButton(this, kRemoveId, "Remove");
    changeButton = dialogs::MakeButton(this, kChangeId, "Change...");
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_SINGLE_SEL,
                          wxDefaultValidator, "listCtrl");
    outsideNote = new wxStaticText(this, wxID_ANY,
                                   FormatWithPath("(in another folder): the picture is not in the model's folder %s, "
                                                  "where a saved model looks for it. OK takes the file of the same "
                                                  "name there when it holds the same picture, or when this one cannot "
                                                  "be read; the others stay where they are.",
                                                  directory.utf8_string()));
    mainSizer->Add(list, 1, wxEXPAND);
    // Shown only while an entry needs it: laying out the dialog again makes the
    // list place all its items again.
    outsideNote->Hide();
    mainSizer->Add(outsideNote, 0, wxEXPAND | wxALL, kListBorder);
    mainSizer->Add(ButtonRow({addButton, removeButton, changeButton}), 0, wxEXPAND);
    mainSizer->Add(ButtonRow({okButton, cancelButton}), 0, wxEXPAND);
    SetSizer(mainSizer);
    // Each file is only looked at here; its thumbnail is read when the list
    // first shows it.
    thumbnails = new textureitems::ThumbnailList;
    if (source != nullptr)
        for (const wxString& entry : *source) {
            files.Add(entry);
            from.push_back(static_cast<int32_t>(files.size()));
            if (Outside(files.size() - 1)) ++outsideCount_;
            if (!textureitems::LooksLikePicture(entry)) unreadable.Add(entry);
            thumbnails->AddEntry(entry);
        }
    thumbnails->ShowIn(*list);
    FillItems();
    RoomForThumbnails(*list);
    outsideNote->Wrap(list->GetMinClientSize().x);
    Fit();
}

TexForm::~TexForm() = default;

// One item per entry, numbered from 1, showing the thumbnail at its own place.
void TexForm::FillItems() {
    for (size_t i = 0; i < files.size(); ++i) {
        const int n = static_cast<int>(i);
        list->InsertItem(n, ItemLabel(i), n);
    }
    ShowOutsideNote();
}

void TexForm::Renumber(size_t first) {
    const size_t count = std::min(files.size(), static_cast<size_t>(list->GetItemCount()));
    for (size_t i = first; i < count; ++i) list->SetItem(static_cast<long>(i), 0, ItemLabel(i), static_cast<int>(i));
}

constexpr long kMarks = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;

void TexForm::SelectAndShow(long item) {
    list->SetItemState(item, kMarks, kMarks);
    list->EnsureVisible(item);
}

void TexForm::ClearMarks(long item) {
    list->SetItemState(item, 0, kMarks);
    const long focused = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (focused >= 0) list->SetItemState(focused, 0, kMarks);
}

bool TexForm::Outside(size_t i) const { return !directory.empty() && !textureitems::InFolder(files[i], directory); }

wxString TexForm::ItemLabel(size_t i) const {
    const wxString text = textureitems::ItemText(static_cast<int>(i + 1), files[i]);
    return Outside(i) ? text + wxGetTranslation(" (in another folder)") : text;
}

void TexForm::ShowOutsideNote() {
    const bool any = outsideCount_ > 0;
    if (outsideNote->IsShown() == any) return;
    outsideNote->Show(any);
    Layout();
}

// An entry kept outside the model's folder takes the file of its name in the
// folder only where that shows the same picture: the same bytes, or a picture
// of its own that cannot be read. Another picture of that name leaves the
// entry where it is, and the line says which picture the model will show once
// saved and opened again; so does one that shares its name with another
// picture kept elsewhere. Each entry kept outside is said. A model that has no
// folder yet keeps every entry's own full path: there is no folder to put the
// name in.
void TexForm::OnOK(wxCommandEvent&) {
    outsideLines.clear();
    textureitems::SameNames sameNames;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!Outside(i)) continue;
        wxString& entry = files[i];
        const wxString name = textureitems::NameOf(entry);
        const wxString inFolder = textureitems::JoinFolder(directory, name);
        if (wxFileName::FileExists(inFolder)) {
            const FileComparison how = CompareFiles(entry.utf8_string(), inFolder.utf8_string());
            if (how == FileComparison::kSame)
                outsideLines.push_back(
                    FormatWithTexts("Texture %s now names %s, the same picture in the model's folder", {entry, inFolder}));
            else if (how == FileComparison::kFirstUnreadable)
                outsideLines.push_back(FormatWithTexts(
                    "Texture %s now names %s, the file of the same name in the model's folder", {entry, inFolder}));
            else
                outsideLines.push_back(FormatWithTexts(
                    "Texture %s stays where it is: the model's folder holds another picture of the same name, %s, "
                    "which the model will show after it is saved and opened again; to keep this picture, copy it "
                    "there under a name of its own and choose that file in File > Texture files",
                    {entry, inFolder}));
            if (how == FileComparison::kSame || how == FileComparison::kFirstUnreadable) entry = inFolder;
        } else if (!wxFileName::FileExists(entry)) {
            outsideLines.push_back(FormatWithPath("Texture file not found: %s", entry.utf8_string()));
        } else if (const wxString other = sameNames.OtherPicture(name, entry); !other.empty()) {
            outsideLines.push_back(textureitems::SameNameLine(entry, other, directory));
        } else {
            outsideLines.push_back(FormatWithTexts("Texture %s is outside the model's folder and will not be found "
                                                   "when the model is opened: copy it to %s",
                                                   {entry, directory}));
        }
    }
    dialogs::EndWith(*this, 1);
}

void TexForm::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

wxString TexForm::AskFileInDirectory() {
    const wxString path = Modal().FilePath(this, wxEmptyString, wxEmptyString, wxEmptyString,
                                           wxGetTranslation("Images files(*.*)|*.*"), wxFD_OPEN);
    if (path.empty()) return wxString();
    if (textureitems::InFolder(path, directory)) return path;
    Modal().MessageBox(FormatWithPath("File must be in the directory %s", directory.utf8_string()), wxGetTranslation("Error"),
                       wxOK | wxICON_ERROR, this);
    return wxString();
}

void TexForm::ReportUnreadable(wxWindow* parent, const wxArrayString& files) {
    if (files.IsEmpty()) return;
    wxString message;
    for (const wxString& file : files) {
        if (!message.empty()) message += "\n";
        message += FormatWithPath("Cannot read the picture file %s", file.utf8_string());
    }
    Modal().MessageBox(message, wxGetTranslation("Error"), wxOK | wxICON_ERROR, parent);
}

// The entry keeps its place without a thumbnail, as an unreadable entry of
// the list does.
wxBitmap TexForm::ChosenThumbnail(const wxString& path) {
    wxBitmap thumbnail;
    if (!textureitems::ReadThumbnail(path, thumbnail)) ReportUnreadable(this, wxArrayString(1, &path));
    return thumbnail;
}

void TexForm::OnAdd(wxCommandEvent&) {
    const wxString path = AskFileInDirectory();
    if (path.empty()) return;
    const wxString entry = textureitems::JoinFolder(directory, textureitems::NameOf(path));
    const int image = thumbnails->AddMade(path, ChosenThumbnail(path));
    files.Add(entry);
    from.push_back(0);
    const int n = static_cast<int>(files.size());
    list->InsertItem(n - 1, textureitems::ItemText(n, entry), image);
    textureitems::PlaceItems(*list);
}

std::vector<int32_t> TexForm::Origins() const {
    if (from.size() == files.size()) return from;
    std::vector<int32_t> places(files.size());
    for (size_t i = 0; i < places.size(); ++i) places[i] = static_cast<int32_t>(i + 1);
    return places;
}

// Triangles are never moved onto another picture: the ones on a removed entry
// are drawn without texture, so the user says so first.
bool TexForm::MayRemove(size_t at) {
    const int32_t entry = at < from.size() ? from[at] : 0;
    if (entry <= 0 || static_cast<size_t>(entry) > uses.size()) return true;
    const long long count = uses[static_cast<size_t>(entry) - 1];
    if (count <= 0) return true;
    const wxString question =
        FormatCount("The picture %s is used by %d triangle. Remove it? Its triangle will be drawn without texture.",
                    "The picture %s is used by %d triangles. Remove it? Its triangles will be drawn without texture.",
                    count, {textureitems::NameOf(files[at])});
    return Modal().MessageBox(question, wxGetTranslation("Warning"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) ==
           wxYES;
}

// The removed item goes and only the items after it are numbered again, each
// keeping the thumbnail of its entry: the list stays where the user was, the
// item that took the removed one's place (the new last one when the last
// went) selected and in view.
void TexForm::OnRemove(wxCommandEvent&) {
    const std::vector<long> chosen = SelectedItems(*list);
    long first = -1;
    // From the last, so that the places of the others stay as they were.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        const size_t at = static_cast<size_t>(*it);
        if (at >= files.size() || !MayRemove(at)) continue;
        if (Outside(at)) --outsideCount_;
        if (from.size() == files.size()) from.erase(from.begin() + static_cast<std::ptrdiff_t>(at));
        files.RemoveAt(at);
        thumbnails->RemoveEntry(static_cast<int>(*it));
        ClearMarks(*it);
        list->DeleteItem(*it);
        first = *it;
    }
    if (first < 0) return;
    Renumber(static_cast<size_t>(first));
    textureitems::PlaceItems(*list);
    ShowOutsideNote();
    const long count = list->GetItemCount();
    if (count > 0) SelectAndShow(std::min(first, count - 1));
}

// The list gives an item's label its room only when it places its items: a
// label of another width comes in a new item in the same place, which the list
// places, so that it shows whole; one of the same width is set in place.
void TexForm::OnChange(wxCommandEvent&) {
    const std::vector<long> chosen = SelectedItems(*list);
    const long target = chosen.empty() ? -1 : chosen.back();
    if (target < 0 || static_cast<size_t>(target) >= files.size()) return;
    const wxString path = AskFileInDirectory();
    if (path.empty()) return;
    const size_t at = static_cast<size_t>(target);
    const int image = static_cast<int>(target);
    const wxString before = list->GetItemText(target);
    if (Outside(at)) --outsideCount_;
    files[at] = textureitems::JoinFolder(directory, textureitems::NameOf(path));
    if (Outside(at)) ++outsideCount_;
    thumbnails->ReplaceMade(image, path, ChosenThumbnail(path));
    const wxString label = ItemLabel(at);
    if (list->GetTextExtent(label).x == list->GetTextExtent(before).x) {
        list->SetItem(target, 0, label, image);
    } else {
        ClearMarks(target);
        list->DeleteItem(target);
        list->InsertItem(target, label, image);
        textureitems::PlaceItems(*list);
    }
    ShowOutsideNote();
    SelectAndShow(target);
}

// ---- TexFormSel ----

wxBEGIN_EVENT_TABLE(TexFormSel, wxDialog)
    EVT_BUTTON(wxID_OK, TexFormSel::OnOK)
    EVT_BUTTON(wxID_CANCEL, TexFormSel::OnCancel)
wxEND_EVENT_TABLE()

TexFormSel::TexFormSel(wxWindow* parent, wxWindowID id, const wxString& title, const wxArrayString* textureList,
                       int currentId)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, kListDialogStyle, "dialog"),
      selectedId(currentId),
      textures(textureList) {
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxLC_ICON | wxLC_AUTOARRANGE | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    mainSizer->Add(list, 1, wxEXPAND);
    mainSizer->Add(ButtonRow({okButton, cancelButton}), 0, wxEXPAND);
    SetSizer(mainSizer);
    thumbnails = new textureitems::ThumbnailList;
    thumbnails->AddMade(wxEmptyString, textureitems::BlankThumbnail());
    const size_t count = textures != nullptr ? textures->size() : 0;
    for (size_t k = 0; k < count; ++k) thumbnails->AddEntry((*textures)[k]);
    thumbnails->ShowIn(*list);
    list->InsertItem(0, "#0", 0);
    for (size_t k = 1; k <= count; ++k) {
        const int n = static_cast<int>(k);
        list->InsertItem(n, textureitems::ItemText(n, (*textures)[k - 1]), n);
    }
    // An id outside the list (negative, or past its end) selects nothing.
    if (currentId >= 0 && static_cast<size_t>(currentId) <= count)
        list->SetItemState(currentId, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    RoomForThumbnails(*list);
    Fit();
}

TexFormSel::~TexFormSel() = default;

void TexFormSel::OnOK(wxCommandEvent&) {
    for (long item = list->GetItemCount() - 1; item >= 0; --item) {
        if (list->GetItemState(item, wxLIST_STATE_SELECTED) == 0) continue;
        selectedId = static_cast<int32_t>(item);
        break;
    }
    // An id that has no successor cannot be handed back: the caller keeps its own.
    dialogs::EndWith(*this, selectedId < INT32_MAX ? selectedId + 1 : 0);
}

void TexFormSel::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

namespace texdialogs {

int ChooseTexture(wxWindow* parent, const wxString& title, const wxArrayString* textures, int currentId) {
    const placement::DialogOwner<TexFormSel> dialog(new TexFormSel(parent, wxID_ANY, title, textures, currentId));
    int result = dialogs::RunModal(*dialog);
    // OK with no item selected hands back the id the caller gave: no choice was made.
    if (dialog->list->GetSelectedItemCount() == 0) result = 0;
    return result;
}

bool EditTextureFiles(wxWindow* parent, const wxString& title, const wxArrayString& current,
                      const std::vector<long long>& uses, const wxString& folder, TextureListEdit& result) {
    const placement::DialogOwner<TexForm> dialog(new TexForm(parent, wxID_ANY, title, &current, folder));
    dialog->uses = uses;
    TexForm::ReportUnreadable(parent, dialog->unreadable);
    const bool ok = dialogs::RunModal(*dialog) != 0;
    if (ok) {
        result.files = dialog->files;
        result.from = dialog->Origins();
        result.outside = dialog->outsideLines;
    }
    return ok;
}

}  // namespace texdialogs
