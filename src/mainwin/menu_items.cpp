// The rows of the main window's command items. A row that carries a word or a
// handler gives its id its action; the other rows of that id only show it.
#include "mainwin/menu_items.h"

#include <wx/accel.h>
#include <wx/defs.h>

#include "mainwin/cad_form.h"

namespace menus {

// Defined here with external linkage to match the header's extern declaration, so one definition
// serves every user of that declaration.
const char* const kOnlineHelpAddress = "https://kelvaromesh.example.org/help/";

namespace {

// A null member-function pointer. A row holding it and a null word carries no action, and ActionOf
// passes over that row to find the row of the same id that does.
constexpr FrameHandler kNone = nullptr;

// Row whose action is an engine keyword, stored as written, leading apostrophe included. The
// helpers are constexpr, so the table's initializers are constant expressions and the array is
// filled before any dynamic initializer could read it.
constexpr Item Word(Place place, int id, const char* label, const char* help, const char* picture,
                    const char* word) {
    // Positional aggregate initialization: the braces follow Item's field order (place, kind, id,
    // label, help, picture, word, handler, submenu, keyFlags, keyCode). A reordered or new field
    // in Item must be matched in every helper and in the rows written out in full. submenu is
    // kMenuBar only as filler, since a command row opens no menu, and the key fields stay zero.
    return {place, kCommand, id, label, help, picture, word, kNone, kMenuBar, 0, 0};
}
// Row whose action is a frame handler; word stays null, so the handler is the row's only action.
constexpr Item Call(Place place, int id, const char* label, const char* help, const char* picture,
                    FrameHandler handler) {
    return {place, kCommand, id, label, help, picture, nullptr, handler, kMenuBar, 0, 0};
}
// A row that shows an id whose action another row carries.
constexpr Item Same(Place place, int id, const char* label, const char* help, const char* picture) {
    // It carries neither word nor handler, so its item does something only if another row of the
    // same id is a Word or Call row. For example, toolbar Open uses id 11, and ActionOf(11)
    // returns the File row with OnOpen.
    return {place, kCommand, id, label, help, picture, nullptr, kNone, kMenuBar, 0, 0};
}
// Id -1 marks no command. Toolbar rows are counted by position with separators included, so adding
// or removing any row ahead of the swatch moves it off kColorToolPosition: Open 0, Save 1,
// separator 2, seven drawing tools 3 to 9, separator 10, Undo 11, Color 12.
constexpr Item Sep(Place place) { return {place, kSeparator, -1, "", "", nullptr, nullptr, kNone, kMenuBar, 0, 0}; }
// place is the menu that shows the entry and submenu is the menu it opens, so Sub(kFile, "Insert",
// kSubmenuId, kInsert) puts Insert under File, listing the kInsert rows. Submenu entries share
// kSubmenuId (Predefined Views has kViewsSubmenuId), so their id names no action and ActionOf
// skips kind kSubmenu.
constexpr Item Sub(Place place, const char* label, int id, Place submenu) {
    return {place, kSubmenu, id, label, "", nullptr, nullptr, kNone, submenu, 0, 0};
}
// Accelerator row with no label and no action of its own; its id reaches the action through
// another row. For example, Key(wxACCEL_NORMAL, WXK_DELETE, 46) runs the Modify row whose word is
// erase. The Escape row is written in full because it carries OnCancel itself under kCancelId,
// which no menu row has.
constexpr Item Key(int flags, int key, int id) {
    return {kAccelerators, kCommand, id, "", "", nullptr, nullptr, kNone, kMenuBar, flags, key};
}

// Id 14 has no row: no item, tool or key sends it (the frame binds it to the export).
const Item kItems[] = {
    // The menu bar, left to right.
    Sub(kMenuBar, "&File", kSubmenuId, kFile),
    Sub(kMenuBar, "&Draw", kSubmenuId, kDraw),
    Sub(kMenuBar, "&View", kSubmenuId, kView),
    Sub(kMenuBar, "&Viewport", kSubmenuId, kViewport),
    Sub(kMenuBar, "&Modify", kSubmenuId, kModify),
    Sub(kMenuBar, "&Dim", kSubmenuId, kDim),
    Sub(kMenuBar, "&Group", kSubmenuId, kGroup),
    Sub(kMenuBar, "&Help", kSubmenuId, kHelp),

    Call(kFile, 15, "New", "New file", "doclose", &CadForm::OnNew),
    Call(kFile, 11, "Open...", "Open file", "fileopen", &CadForm::OnOpen),
    Call(kFile, 12, "Save...", "Save file", "filesave", &CadForm::OnSave),
    Call(kFile, 13, "Save As...", "Save as", "filesaveas", &CadForm::OnSaveAs),
    Call(kFile, kTextureFilesId, "Texture files", "Texture files", "texdocs", &CadForm::OnTextureFiles),
    Sep(kFile),
    Sub(kFile, "Insert", kSubmenuId, kInsert),
    Sub(kFile, "Export", kSubmenuId, kExport),
    Sep(kFile),
    Call(kFile, kSettingsId, "&Program Settings...", "", nullptr, &CadForm::OnProgramSettings),
    Sep(kFile),
    Call(kFile, kQuitId, "Quit\tCtrl-Q", "Quit", "fileclose", &CadForm::OnQuit),

    Call(kInsert, 7, "KVR", "", nullptr, &CadForm::OnInsertNative),
    Call(kInsert, 3, "MD2", "", nullptr, &CadForm::OnInsertMd2),
    Call(kInsert, 4, "DXF", "", nullptr, &CadForm::OnInsertDxf),
    Call(kInsert, 5, "OBJ", "", nullptr, &CadForm::OnInsertObj),
    Call(kInsert, 6, "3DS", "", nullptr, &CadForm::OnInsert3ds),

    Call(kExport, kExportNativeId, "KVR", "", nullptr, &CadForm::OnExportNative),
    Call(kExport, 9, "DXF", "", nullptr, &CadForm::OnExportDxf),
    Call(kExport, 10, "OBJ", "", nullptr, &CadForm::OnExportObj),

    Word(kDraw, 16, "&Line", "Draw Line", "trails", "line"),
    Word(kDraw, 18, "&Triangle", "Draw Triangle", "triangles", "triangle"),
    Word(kDraw, 17, "&Polygon", "Draw Polygon", "polygon", "polygon"),
    Word(kDraw, 19, "Recta&ngle", "Draw Rectangle", "rectang", "rect"),
    Word(kDraw, 20, "&Box", "Draw Box", "box", "box"),
    Word(kDraw, 21, "&Sphere", "Draw Sphere", "sphere", "sphere"),
    Word(kDraw, 93, "&Text", "Draw Text", "text", "text"),
    Word(kDraw, 26, "&Array", "Draw Array", "array", "array"),
    Word(kDraw, 27, "&Revolve", "Draw Revolve", "revolve", "revolve"),
    Word(kDraw, 28, "&Extrude", "Draw Extrude", "extrude", "extrude"),

    Word(kView, 29, "&Zoom", "View Zoom", "viewmag2", "'zoom"),
    Word(kView, 30, "&Pan", "View Pan", "pan", "'pan"),
    Word(kView, 31, "&Rotate View", "Rotate View", "rotateview", "'rotateview"),
    Sep(kView),
    Sub(kView, "Show/Hide", kSubmenuId, kShowHide),
    Sep(kView),
    Sub(kView, "Predefined Views", kViewsSubmenuId, kPredefinedViews),
    Sep(kView),
    Word(kView, 36, "&Distance", "Distance", "dist", "dist"),
    Word(kView, 37, "&Area", "Area", "area", "area"),

    Word(kShowHide, 103, "Triangles\tCtrl-T", "", nullptr, "'str"),
    Word(kShowHide, 104, "Lines\tCtrl-L", "", nullptr, "'sln"),

    Call(kPredefinedViews, 32, "&Top", "Top", "vtop", &CadForm::OnViewTop),
    Call(kPredefinedViews, 33, "&Right", "Right", "vright", &CadForm::OnViewRight),
    Call(kPredefinedViews, 34, "&Front", "Front", "vfront", &CadForm::OnViewFront),
    Call(kPredefinedViews, 35, "&Isometric", "Isometric", "visometric", &CadForm::OnViewIsometric),

    Call(kViewport, kNewViewportId, "&New Viewport", "New Viewport", "filenew", &CadForm::OnNewViewport),
    Call(kViewport, kViewportPropertiesId, "&Viewport Properties", "Viewport Properties", "vwprop",
         &CadForm::OnViewportProperties),
    Call(kViewport, 41, "&Close Viewport", "Close Viewport", "viclose", &CadForm::OnCloseViewport),
    Sep(kViewport),
    Word(kViewport, 42, "Ori&gin Offset", "Origin Offset", "oriset", "oriset"),
    Word(kViewport, 43, "&Ucsicon", "Ucsicon", "ucsicon", "ucsicon"),

    Word(kModify, 44, "&Undo", "Undo", "undo", "undo"),
    Sep(kModify),
    Word(kModify, 45, "&Properties", "Properties", "vopts", "properties"),
    Word(kModify, 46, "&Erase\tDel", "Erase", "erase", "erase"),
    Word(kModify, 47, "&Rotate 3d", "Rotate 3d", "rotate3d", "rotate3d"),
    Sep(kModify),
    Word(kModify, 53, "&Snap\tF9", "Snap", "snap", "'snap"),
    Word(kModify, 105, "Snap&Line", "SnapLine", "snap", "snapl"),
    Word(kModify, 49, "&Fillet", "Fillet", "fillet", "fillet"),
    Word(kModify, 50, "&Offset", "Offset", "offset", "offset"),
    Word(kModify, 51, "&Extend", "Extend", "extend", "extend"),
    Word(kModify, 52, "E&xplode", "Explode", "explode", "explode"),
    Word(kModify, 54, "Sl&ice", "Slice", "slice", "slice"),
    Sep(kModify),
    Call(kModify, 55, "&Ortho\tF8", "Ortho", "ortho", &CadForm::OnToggleOrtho),
    Sep(kModify),
    Sub(kModify, "Select Plane", kSubmenuId, kSelectPlane),
    Sep(kModify),
    Sub(kModify, "Texture UV", kSubmenuId, kTextureUv),
    Sep(kModify),
    Word(kModify, 64, "&Flip", "Flip triangles", "flip", "flip"),
    Word(kModify, 65, "S&witch", "Switch", "switch", "switch"),
    Word(kModify, 66, "&Normals Triangle", "Normals Triangle", "trinorm", "trinormals"),
    Word(kModify, 67, "&Mean normals", "Mean normals", "mnormals", "mnormals"),

    Call(kSelectPlane, 57, "XY", "XY", "plxy", &CadForm::OnPlaneXY),
    Call(kSelectPlane, 58, "YZ", "YZ", "plyz", &CadForm::OnPlaneYZ),
    Call(kSelectPlane, 59, "XZ", "XZ", "plxz", &CadForm::OnPlaneXZ),

    Word(kTextureUv, 60, "Project", "Project", "texxyz", "tex"),
    Word(kTextureUv, 61, "Spherical", "Spherical", "spherical", "texsp"),
    Word(kTextureUv, 63, "XYZ to UV", "XYZ to UV", "texxyzuv", "texyz"),
    Word(kTextureUv, 62, "Wrap", "Wrap texture", "texwrap", "wraptex"),

    Word(kDim, 23, "&Line Length", "", nullptr, "dlen"),

    Word(kGroup, 97, "&Group\tCtrl-G", "Group", "group", "g"),
    Call(kGroup, kGroupNamesId, "&Names", "Names", "names", &CadForm::OnGroupNames),
    Word(kGroup, 101, "&Select by ID", "Select by ID", "selid", "selid"),
    Word(kGroup, 102, "S&elect by Name", "Select by Name", "selname", "selname"),

    Call(kHelp, kHelpId, "&Help", "", nullptr, &CadForm::OnHelp),
    Call(kHelp, kHelpOnlineId, "Help &Online", "", nullptr, &CadForm::OnHelpOnline),
    Call(kHelp, kAboutId, "&About", "", nullptr, &CadForm::OnAbout),

    // The toolbar, position by position (separators count).
    Same(kToolbar, 11, "Open", "Open", "fileopen"),
    Same(kToolbar, 12, "Save", "Save", "filesave"),
    Sep(kToolbar),
    Same(kToolbar, 16, "Line", "Line", "trails"),
    Same(kToolbar, 18, "Triangle", "Triangle", "triangles"),
    Same(kToolbar, 17, "Polygon", "Polygon", "polygon"),
    Same(kToolbar, 20, "Box", "Box", "box"),
    Same(kToolbar, 26, "Array", "Array", "array"),
    Same(kToolbar, 27, "Revolve", "Revolve", "revolve"),
    Same(kToolbar, 28, "Extrude", "Extrude", "extrude"),
    Sep(kToolbar),
    Same(kToolbar, 44, "Undo", "Undo", "undo"),
    {kToolbar, kSwatch, kColorId, "Color", "Color", nullptr, nullptr, &CadForm::OnColor, kMenuBar, 0, 0},
    Same(kToolbar, 45, "Properties", "Properties", "vopts"),
    Same(kToolbar, 46, "Erase", "Erase", "erase"),
    Call(kToolbar, kSnapPopupId, "Snap", "Snap", "snapche", &CadForm::OnSnapPopup),
    Same(kToolbar, 54, "Slice", "Slice", "slice"),
    Call(kToolbar, kPlaneCycleId, "Plane XY", "Plane XY (F12)", "plxy", &CadForm::OnPlaneCycle),
    Call(kToolbar, kNormalsPopupId, "Normals", "Normals", "norms", &CadForm::OnNormalsPopup),
    Sep(kToolbar),
    Same(kToolbar, 29, "Zoom", "Zoom", "viewmag2"),
    Same(kToolbar, 30, "Pan", "Pan", "pan"),
    Same(kToolbar, 31, "Rotate View", "Rotate View", "rotateview"),
    Call(kToolbar, kViewsPopupId, "Views", "Views", "views", &CadForm::OnViewsPopup),
    Same(kToolbar, 36, "Distance", "Distance", "dist"),
    Sep(kToolbar),
    Same(kToolbar, kNewViewportId, "New Viewport", "New Viewport", "filenew"),
    Same(kToolbar, kViewportPropertiesId, "Viewport Properties", "Viewport Properties", "vwprop"),
    Sep(kToolbar),

    // The frame's accelerator table, in order.
    {kAccelerators, kCommand, kCancelId, "", "", nullptr, nullptr, &CadForm::OnCancel, kMenuBar, wxACCEL_NORMAL,
     WXK_ESCAPE},
    Key(wxACCEL_NORMAL, WXK_DELETE, 46),
    Key(wxACCEL_NORMAL, WXK_F12, kPlaneCycleId),
    Key(wxACCEL_CTRL, 'Q', kQuitId),
    Key(wxACCEL_NORMAL, WXK_F9, 53),
    Key(wxACCEL_NORMAL, WXK_F8, 55),

    // The toolbar popups; they reuse the ids of the Modify and view items.
    Same(kNormalsPopup, 64, "&Flip", "Flip", "flip"),
    Same(kNormalsPopup, 65, "&Switch", "Switch", "switch"),
    Same(kNormalsPopup, 66, "&Normal Triangle", "Normal Triangle", "trinorm"),
    Same(kNormalsPopup, 67, "&Mean Normals", "Mean Normals", "mnormals"),
    Call(kSnapPopup, 107, "&EndPoint", "End Point", "snapend", &CadForm::OnSnapEndpoint),
    Call(kSnapPopup, 108, "&MidPoint", "MidPoint", "snapmid", &CadForm::OnSnapMidpoint),
    Call(kSnapPopup, 111, "&Nearest", "Nearest", "snapnea", &CadForm::OnSnapNearest),
    Same(kViewsPopup, 32, "&Top", "Top", "vtop"),
    Same(kViewsPopup, 33, "&Right", "Right", "vright"),
    Same(kViewsPopup, 34, "&Front", "Front", "vfront"),
    Same(kViewsPopup, 35, "&Isometric", "Isometric", "visometric"),
};

}  // namespace

// The array decays to a pointer to its first row; callers stop at ItemCount(), since the table has
// no end marker.
const Item* Items() { return kItems; }
// Worked out at compile time from the array's size, so a new row needs no count kept by hand.
size_t ItemCount() { return sizeof kItems / sizeof kItems[0]; }

// Linear scan in table order that returns the first row carrying an action, so the menu-bar rows,
// listed first, win over later rows of the same id. A swatch row counts: kColorId resolves to the
// toolbar row with OnColor.
const Item* ActionOf(int id) {
    // Separators are excluded by kind, so ActionOf(-1) finds nothing even though every separator
    // has id -1.
    for (const Item& item : kItems)
        if (item.kind != kSeparator && item.kind != kSubmenu && item.id == id &&
            (item.word != nullptr || item.handler != nullptr))
            return &item;
    // Reached for an id no row carries: 14, which has no row at all, or kSubmenuId, whose every
    // row is a submenu entry.
    return nullptr;
}

}  // namespace menus
