// The texture point picker and its image panel: painting the stretched image,
// the U/V and 0..255 readouts on mouse motion, and the click that ends it.
#include "dialogs/pick_tex.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "dialogs/dialog_common.h"
#include "modal/dialog_placement.h"
#include "modal/modal_seam.h"

wxDEFINE_EVENT(EVT_CAD_TEX_POINT_MOVED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CAD_TEX_POINT_PICKED, wxCommandEvent);

namespace {

// The distance in pixels from the first to the last column (row); a single
// column or row spans nothing, and dividing by 1 then keeps the readout finite.
double Span(int pixels) { return pixels > 1 ? pixels - 1 : 1; }

wxString Fixed6(double value) { return wxString::FromCDouble(value, 6); }

}  // namespace

// ---- PickTexPanel ----

wxBEGIN_EVENT_TABLE(PickTexPanel, wxPanel)
    EVT_PAINT(PickTexPanel::OnPaint)
    EVT_MOTION(PickTexPanel::OnMotion)
    EVT_LEFT_DOWN(PickTexPanel::OnLeftDown)
    EVT_ERASE_BACKGROUND(PickTexPanel::OnEraseBackground)
wxEND_EVENT_TABLE()

PickTexPanel::PickTexPanel(wxWindow* parent, wxImage* shown, double* pair, double* readout) {
    Create(parent, shown, pair, readout);
}

PickTexPanel::~PickTexPanel() = default;

bool PickTexPanel::Create(wxWindow* parent, wxImage* shown, double* pair, double* readout) {
    if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"))
        return false;
    image = shown;
    uv = pair;
    pixel = readout;
    if (image != nullptr && image->IsOk()) SetClientSize(image->GetWidth(), image->GetHeight());
    return true;
}

void PickTexPanel::TexturePoint(int x, int y, double& u, double& v) const {
    u = x / Span(image->GetWidth());
    v = 1 - y / Span(image->GetHeight());
}

void PickTexPanel::Send(wxEventType type) {
    wxCommandEvent event(type, 0);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void PickTexPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (image != nullptr && image->IsOk()) dc.DrawBitmap(wxBitmap(*image, -1), 0, 0, false);
}

void PickTexPanel::OnMotion(wxMouseEvent& event) {
    if (image == nullptr || !image->IsOk() || uv == nullptr || pixel == nullptr) return;
    const int x = event.GetX(), y = event.GetY();
    TexturePoint(x, y, uv[0], uv[1]);
    pixel[0] = 255.0 * x / Span(image->GetWidth());
    pixel[1] = 255.0 * (image->GetHeight() - 1 - y) / Span(image->GetHeight());
    Send(EVT_CAD_TEX_POINT_MOVED);
}

void PickTexPanel::OnLeftDown(wxMouseEvent& event) {
    if (image == nullptr || !image->IsOk() || uv == nullptr) return;
    TexturePoint(event.GetX(), event.GetY(), uv[0], uv[1]);
    Send(EVT_CAD_TEX_POINT_PICKED);
}

// The image painted over the whole panel covers it; erasing first would flicker.
void PickTexPanel::OnEraseBackground(wxEraseEvent&) {}

// ---- PickTex ----

wxBEGIN_EVENT_TABLE(PickTex, wxDialog)
    EVT_COMMAND(wxID_ANY, EVT_CAD_TEX_POINT_MOVED, PickTex::OnPointMoved)
    EVT_COMMAND(wxID_ANY, EVT_CAD_TEX_POINT_PICKED, PickTex::OnPointPicked)
    EVT_SIZE(PickTex::OnSize)
wxEND_EVENT_TABLE()

PickTex::PickTex(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& image, double* pair)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "dialog") {
    shownImage = image.Copy();
    panel.Create(this, &shownImage, pair, pixel);
    uv = pair;
    SetCursor(wxCursor(wxCURSOR_CROSS));
    uvLabel = new wxStaticText(this, wxID_ANY, "U0,V0", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    auto* pxuCaption = new wxStaticText(this, wxID_ANY, "PxU", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    auto* pxvCaption = new wxStaticText(this, wxID_ANY, "PxV", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    pxuField = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxTE_READONLY,
                              wxDefaultValidator, "text");
    pxvField = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxTE_READONLY,
                              wxDefaultValidator, "text");
    // The label and the fields keep room for the longest reading each shows,
    // so a reading never runs over its neighbours.
    uvLabel->SetMinSize(wxSize(uvLabel->GetTextExtent("U" + Fixed6(1) + ",V" + Fixed6(1)).x + 4, -1));
    for (wxTextCtrl* field : {pxuField, pxvField})
        field->SetMinSize(wxSize(field->GetSizeFromTextSize(field->GetTextExtent(Fixed6(255)).x).x, -1));
    unscaledImage = image.Copy();
    mainSizer = new wxBoxSizer(wxVERTICAL);
    // The readouts stand on two lines below the image, the U/V reading over the
    // 0..255 pair, so that they fit under a picture as narrow as either line.
    bottomRow = new wxBoxSizer(wxVERTICAL);
    auto* pixelRow = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->AddStretchSpacer(1);
    mainSizer->Add(bottomRow, 0, wxEXPAND);
    bottomRow->Add(uvLabel, 0, wxEXPAND);
    bottomRow->Add(pixelRow, 0, wxEXPAND);
    // Centred only: the toolkit refuses a vertical stretch beside a vertical centring.
    pixelRow->Add(pxuCaption, 0, wxALIGN_CENTER_VERTICAL);
    pixelRow->Add(pxuField, 1, wxEXPAND);
    pixelRow->Add(pxvCaption, 0, wxALIGN_CENTER_VERTICAL);
    pixelRow->Add(pxvField, 1, wxEXPAND);
    SetSizer(mainSizer);
    // The dialog opens at the picture's size above the readouts; a picture
    // narrower than the readouts (or than the title bar needs) is stretched to
    // their width, and the dialog cannot be made narrower than they are. The
    // text fields may stand taller than the classic 21 pixels; the image keeps
    // its own height above them either way.
    const wxSize readouts = bottomRow->GetMinSize();
    const int row = std::max(kBottomRowHeight, readouts.GetHeight());
    const int least = std::max(readouts.GetWidth(), placement::TitleWidth(*this));
    SetMinClientSize(wxSize(least, row + 1));
    SetClientSize(std::max(image.GetWidth(), least), image.GetHeight() + row);
}

// The panel is a member: it leaves the dialog's children before the dialog
// destroys the rest of them.
PickTex::~PickTex() = default;

void PickTex::OnPointMoved(wxCommandEvent&) {
    if (uv == nullptr) return;
    uvLabel->SetLabel("U" + Fixed6(uv[0]) + ",V" + Fixed6(uv[1]));
    pxuField->ChangeValue(Fixed6(pixel[0]));
    pxvField->ChangeValue(Fixed6(pixel[1]));
}

void PickTex::OnPointPicked(wxCommandEvent&) { dialogs::EndWith(*this, 1); }

// Every rescale starts from the unscaled image, so resizing loses nothing and
// U and V always span the whole picture; the image keeps at least one pixel
// each way however small the dialog becomes.
void PickTex::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (mainSizer == nullptr || !unscaledImage.IsOk()) return;
    Layout();
    const wxSize client = GetClientSize();
    const int rowHeight = bottomRow->GetSize().GetHeight();
    const int width = std::max(1, client.GetWidth());
    const int height = std::max(1, client.GetHeight() - rowHeight);
    shownImage = unscaledImage.Scale(width, height, wxIMAGE_QUALITY_NORMAL);
    panel.SetClientSize(width, height);
    Refresh(false);
}

namespace texdialogs {

bool PickTexturePoint(wxWindow* parent, const wxString& title, const wxImage& image, double& u, double& v) {
    double pair[2] = {u, v};
    int result = 0;
    {
        const placement::DialogOwner<PickTex> dialog(new PickTex(parent, wxID_ANY, title, image, pair));
        // Centred on its window; its size is the picture's, which the user stretches.
        placement::CentreOver(*dialog, parent);
        result = placement::ShowModalAfresh(*dialog);
    }
    u = pair[0];
    v = pair[1];
    return result == 1;
}

}  // namespace texdialogs
