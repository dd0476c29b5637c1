// The menu bar, the accelerator table, the popups and the event bindings of the
// main window, all made from the item table, and the word family of handlers.
#include <wx/accel.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/toolbar.h>
#include <wx/menu.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <array>
#include <set>
#include <vector>

#include "mainwin/cad_form.h"
#include "mainwin/menu_items.h"
#include "modal/modal_seam.h"

using menus::Item;

namespace {

wxString Tr(const char* text) { return *text ? wxGetTranslation(text) : wxString(); }

// GTK 3 hides the pictures of menu items unless an item asks to show its own;
// the call is looked up at run time, so no GTK headers are needed.
void ShowPictureAlways(wxMenuItem* entry) {
#ifdef __WXGTK__
    using Setter = void (*)(void*, int);
    static const Setter setAlways =
        reinterpret_cast<Setter>(dlsym(RTLD_DEFAULT, "gtk_image_menu_item_set_always_show_image"));
    if (setAlways && entry->GetBitmap().IsOk() && entry->GetMenuItem()) setAlways(entry->GetMenuItem(), 1);
#else
    (void)entry;
#endif
}

// Appends an item and lets it show its picture.
void AppendItem(wxMenu* menu, wxMenuItem* entry) {
    menu->Append(entry);
    ShowPictureAlways(entry);
}

// A command item of a menu, with its picture when it has one.
wxMenuItem* MakeMenuItem(const CadForm& frame, wxMenu* menu, const Item& item) {
    auto* entry = new wxMenuItem(menu, item.id, Tr(item.label), Tr(item.help), wxITEM_NORMAL);
    if (item.picture) {
        const wxBitmap picture = frame.LoadPicture(item.picture);
        if (picture.IsOk()) entry->SetBitmap(picture);
    }
    return entry;
}

}  // namespace

wxBitmap CadForm::LoadPicture(const char* name) const {
    const wxString path = ImagePath(name);
    wxLogNull quiet;
    wxImage image;
    if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxBitmap();
    return wxBitmap(image);
}

// Submenus are filled before their entry is appended to the parent menu, so the
// rows are walked once per menu, children first.
wxMenuBar* CadForm::BuildMenuBar() {
    std::array<wxMenu*, menus::kMenuCount> built{};
    for (auto& menu : built) menu = new wxMenu;
    const Item* items = menus::Items();
    for (int place = menus::kTextureUv; place >= menus::kFile; --place) {
        wxMenu* menu = built[static_cast<size_t>(place)];
        for (size_t i = 0; i < menus::ItemCount(); ++i) {
            const Item& item = items[i];
            if (item.place != place) continue;
            if (item.kind == menus::kSeparator) menu->AppendSeparator();
            else if (item.kind == menus::kSubmenu)
                menu->Append(item.id, Tr(item.label), built[static_cast<size_t>(item.submenu)], wxString());
            else AppendItem(menu, MakeMenuItem(*this, menu, item));
        }
    }
    auto* bar = new wxMenuBar;
    for (size_t i = 0; i < menus::ItemCount(); ++i)
        if (items[i].place == menus::kMenuBar)
            bar->Append(built[static_cast<size_t>(items[i].submenu)], Tr(items[i].label));
    return bar;
}

void CadForm::InstallAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const Item& item = menus::Items()[i];
        if (item.place == menus::kAccelerators) entries.emplace_back(item.keyFlags, item.keyCode, item.id);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

// Every id with an action gets exactly one binding, whatever sends it (menu
// item, tool, accelerator or popup entry).
void CadForm::BindItems() {
    std::set<int> bound;
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const Item& item = menus::Items()[i];
        if (menus::ActionOf(item.id) != &item || !bound.insert(item.id).second) continue;
        Bind(wxEVT_MENU, &CadForm::OnItem, this, item.id);
    }
    Bind(wxEVT_MENU, &CadForm::OnItem, this, kExportTextId);
}

void CadForm::OnItem(wxCommandEvent& event) {
    const Item* item = menus::ActionOf(event.GetId() == kExportTextId ? menus::kExportNativeId : event.GetId());
    if (item != nullptr) RunItem(*item, event);
}

// Every item runs under the one guard: its handler, or its word through the
// dispatcher (which ends the command it starts when memory runs out there).
void CadForm::RunItem(const Item& item, wxCommandEvent& event) {
    commands->RunStep(
        [&] {
            if (item.word) RunMenuWord(item.word);
            else (this->*item.handler)(event);
        },
        [&] { SayNotFinished(ItemStepName(item)); });
}

// What the history calls an item's step: its label without the mnemonic, the
// key and the dots, after the menu it stands in when that is Insert or Export.
// The tool and key that cycle the working plane name the menu of the planes.
wxString CadForm::ItemStepName(const Item& item) {
    if (item.id == menus::kPlaneCycleId) return Tr("Select Plane");
    wxString label = Tr(item.label).BeforeFirst('\t');
    label.Replace("&", "");
    if (label.EndsWith("...")) label.RemoveLast(3);
    if (item.place == menus::kInsert) return Tr("Insert") + " " + label;
    if (item.place == menus::kExport) return Tr("Export") + " " + label;
    return label;
}

void CadForm::SayNotFinished(const wxString& step) {
    commands->SayNotFinished(step);
    OnRefreshViews(*nullEvent);
}

void CadForm::RunMenuWord(const char* word) {
    commands->RunWord(wxGetTranslation(word));
    OnRefreshViews(*nullEvent);
}

// A popup lives only while it is shown; a chosen entry arrives as the menu
// command of its id, exactly as the menu item or tool with that id.
void CadForm::ShowPopup(int place) {
    wxMenu popup;
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const Item& item = menus::Items()[i];
        if (item.place != place) continue;
        AppendItem(&popup, MakeMenuItem(*this, &popup, item));
    }
    const int chosen = Modal().PopupMenu(this, popup);
    if (chosen == wxID_NONE) return;
    wxCommandEvent command(wxEVT_MENU, chosen);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

// Esc reaches the accelerator table also while a menu is open (the menu does
// not always get the keyboard); it then belongs to the menu, which closes, and
// the running command is left alone.
bool CadForm::CloseOpenMenu() {
#ifdef __WXGTK__
    using Query = int (*)(void*);
    using Action = void (*)(void*);
    using Lookup = void* (*)(void*);
    static const auto isVisible = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    static const auto cancel = reinterpret_cast<Action>(dlsym(RTLD_DEFAULT, "gtk_menu_shell_cancel"));
    static const auto attachedTo = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "gtk_menu_get_attach_widget"));
    static const auto parentOf = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "gtk_widget_get_parent"));
    if (!isVisible || !cancel || !attachedTo || !parentOf) return false;
    wxMenu* popup = ShownPopupMenu();
    if (popup && popup->m_menu && isVisible(popup->m_menu)) {
        cancel(popup->m_menu);
        return true;
    }
    wxMenuBar* bar = GetMenuBar();
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
        GtkWidget* menu = bar->GetMenu(i)->m_menu;
        if (!menu || !isVisible(menu)) continue;
        // The menu bar itself is cancelled: that closes the menu and any
        // submenu open from it, and leaves the bar inactive.
        void* title = attachedTo(menu);
        void* shell = title ? parentOf(title) : nullptr;
        cancel(shell ? shell : static_cast<void*>(menu));
        return true;
    }
#endif
    return false;
}

void CadForm::OnNormalsPopup(wxCommandEvent&) { ShowPopup(menus::kNormalsPopup); }
void CadForm::OnSnapPopup(wxCommandEvent&) { ShowPopup(menus::kSnapPopup); }
void CadForm::OnViewsPopup(wxCommandEvent&) { ShowPopup(menus::kViewsPopup); }
