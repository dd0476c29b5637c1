// The one table of the main window's command items: every menu entry, toolbar
// position, accelerator key and popup entry, with its id, label, help text,
// picture and action (a command keyword or a frame handler). The menu bar, the
// toolbar, the accelerator table, the popups and the event bindings are all made
// from it (menus.cpp, toolbar.cpp).
#pragma once

#include <cstddef>

class CadForm;
class wxCommandEvent;

namespace menus {

using FrameHandler = void (CadForm::*)(wxCommandEvent&);

// Where a row appears. The first eight are the menu bar's menus in bar order,
// then the six submenus, then the bar itself, the toolbar, the accelerator
// table and the three toolbar popups.
enum Place : int {
    kFile, kDraw, kView, kViewport, kModify, kDim, kGroup, kHelp,
    kInsert, kExport, kShowHide, kPredefinedViews, kSelectPlane, kTextureUv,
    kMenuBar, kToolbar, kAccelerators, kNormalsPopup, kSnapPopup, kViewsPopup,
};
constexpr int kMenuCount = 14;

enum Kind : int { kCommand, kSeparator, kSubmenu, kSwatch };

struct Item {
    Place place;
    Kind kind;
    int id;
    const char* label;    // menu label, tool label, submenu or menu title
    const char* help;     // status-bar help; a tool's tooltip
    const char* picture;  // image name below the program path's "images" folder, or null
    const char* word;     // keyword sent to the engine, or null
    FrameHandler handler; // frame handler, or null
    Place submenu;        // the menu a submenu entry opens
    int keyFlags;         // accelerator modifiers
    int keyCode;          // accelerator key
};

// Rows in table order (menu items in menu order, tools in position order).
const Item* Items();
size_t ItemCount();

// The row that carries the action of an id (a word or a handler); null when no
// row does.
const Item* ActionOf(int id);

// The command ids of the frame that more than one Part refers to.
enum Id : int {
    kQuitId = 0, kSettingsId = 1, kAboutId = 2, kExportNativeId = 8,
    kNewViewportId = 39, kViewportPropertiesId = 40, kPlaneCycleId = 56, kCancelId = 68,
    kColorId = 69, kNormalsPopupId = 70, kSnapPopupId = 71, kViewsPopupId = 72, kHelpId = 94,
    kHelpOnlineId = 95, kGroupNamesId = 98, kTextureFilesId = 106, kSubmenuId = 10000,
    kViewsSubmenuId = 10001,
};

// Fixed toolbar positions that handlers rebuild.
constexpr int kColorToolPosition = 12;
constexpr int kPlaneToolPosition = 17;
constexpr int kToolbarPositions = 29;

// The address Help > Help Online opens.
extern const char* const kOnlineHelpAddress;

}  // namespace menus
