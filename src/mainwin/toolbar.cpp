// The main window's toolbar, made from the item table, and the two tools that
// follow the state they show: the colour swatch and the working-plane tool.
#include <wx/image.h>
#include <wx/toolbar.h>

#include "mainwin/cad_form.h"
#include "mainwin/menu_items.h"
#include "modal/modal_seam.h"

using menus::Item;

namespace {

constexpr int kToolSize = 16;

wxString Tr(const char* text) { return *text ? wxGetTranslation(text) : wxString(); }

// A tool keeps its place when its picture is missing: it shows an empty square.
wxBitmap ToolPicture(const wxBitmap& picture) {
    if (picture.IsOk()) return picture;
    wxImage blank(kToolSize, kToolSize);
    blank.SetRGB(wxRect(0, 0, kToolSize, kToolSize), 230, 230, 230);
    return wxBitmap(blank);
}

wxBitmap Swatch(const wxColour& colour) {
    wxImage image(kToolSize, kToolSize);
    image.SetRGB(wxRect(0, 0, kToolSize, kToolSize), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// A colour component 0..1 as 0..255, truncated toward zero (0.5 gives 127).
unsigned char ToByte(double value) {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<unsigned char>(value * 255);
}

// The working plane's picture and texts, by plane value (YZ, XZ, XY).
struct PlaneTool {
    const char* picture;
    const char* shortHelp;
    const char* longHelp;
};
constexpr PlaneTool kPlaneTools[] = {
    {"plyz", "Plane YZ", "Plane YZ (F12)"},
    {"plxz", "Plane XZ", "Plane XZ (F12)"},
    {"plxy", "Plane XY", "Plane XY (F12)"},
};

}  // namespace

void CadForm::BuildToolbar() {
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxNO_BORDER, wxID_ANY, "toolbar");
    toolbar->SetToolBitmapSize(wxSize(kToolSize, kToolSize));
    for (size_t i = 0; i < menus::ItemCount(); ++i) {
        const Item& item = menus::Items()[i];
        if (item.place != menus::kToolbar) continue;
        if (item.kind == menus::kSeparator) {
            toolbar->AddSeparator();
        } else {
            // The swatch starts at its own colour, not at the current colour.
            const wxBitmap picture =
                item.kind == menus::kSwatch ? Swatch(wxColour(128, 128, 255)) : ToolPicture(LoadPicture(item.picture));
            toolbar->AddTool(item.id, Tr(item.label), picture, wxNullBitmap, wxITEM_NORMAL, Tr(item.help),
                             wxString());
        }
    }
    toolbar->Realize();
}

// After the first change the tool has no label and "(F12)" moves from the
// tooltip to the status-bar help. The tool is changed where it stands at its
// own position, never taken out. Running out of memory
// on the way leaves it in its place, and what it says it is as it was: the
// toolkit keeps a help text before it shows it, and a text's room after it
// held the new one holds the old one again, so putting it back needs no
// memory.
void CadForm::ShowWorkPlaneTool() {
    wxToolBar* toolbar = GetToolBar();
    wxToolBarToolBase* tool = toolbar != nullptr ? toolbar->FindById(menus::kPlaneCycleId) : nullptr;
    if (tool == nullptr) return;
    const PlaneTool& plane = kPlaneTools[workPlane >= 0 && workPlane <= 2 ? workPlane : 2];
    const wxBitmapBundle picture(ToolPicture(LoadPicture(plane.picture)));
    const wxString shortHelp = Tr(plane.shortHelp), longHelp = Tr(plane.longHelp);
    const wxString oldShortHelp = tool->GetShortHelp(), oldLongHelp = tool->GetLongHelp();
    if (!tool->GetLabel().empty()) tool->SetLabel(wxString());
    try {
        toolbar->SetToolShortHelp(menus::kPlaneCycleId, shortHelp);
        toolbar->SetToolLongHelp(menus::kPlaneCycleId, longHelp);
        toolbar->SetToolNormalBitmap(menus::kPlaneCycleId, picture);
    } catch (...) {
        tool->SetShortHelp(oldShortHelp);
        tool->SetLongHelp(oldLongHelp);
        throw;
    }
}

void CadForm::ShowColorSwatch(const wxColour& colour) {
    wxToolBar* toolbar = GetToolBar();
    if (toolbar == nullptr) return;
    toolbar->DeleteTool(menus::kColorId);
    toolbar->InsertTool(menus::kColorToolPosition, menus::kColorId, wxString(), Swatch(colour), wxNullBitmap,
                        wxITEM_NORMAL, wxGetTranslation("Color"), wxGetTranslation("Color"));
    toolbar->Realize();
}

// The dialog starts at the current colour, each component truncated to 0..255;
// a chosen colour applies to the entities made from now on.
void CadForm::OnColor(wxCommandEvent&) {
    wxColour colour(ToByte(currentColor.x), ToByte(currentColor.y), ToByte(currentColor.z), 255);
    if (!Modal().Colour(this, colour)) return;
    currentColor = {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0};
    ShowColorSwatch(colour);
}
