// The texture point picker: PickTex shows one texture image stretched over its
// client area above a readout row, and ends with 1 when the user clicks a
// point of it; PickTexPanel paints the image and turns mouse positions into
// texture coordinates (U 0 at the left column, 1 at the right; V 1 at the top
// row, 0 at the bottom) written straight into the caller's pair.
#pragma once

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// From the panel to its dialog, with id 0 and nothing in them: the values
// travel in the shared doubles.
wxDECLARE_EVENT(EVT_CAD_TEX_POINT_MOVED, wxCommandEvent);
wxDECLARE_EVENT(EVT_CAD_TEX_POINT_PICKED, wxCommandEvent);

class PickTexPanel : public wxPanel {
public:
    PickTexPanel() = default;
    // image, uv (U then V) and pixel (PxU then PxV) are not owned.
    PickTexPanel(wxWindow* parent, wxImage* image, double* uv, double* pixel);
    ~PickTexPanel() override;

    bool Create(wxWindow* parent, wxImage* image, double* uv, double* pixel);

    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    wxImage* image = nullptr;
    double* uv = nullptr;
    double* pixel = nullptr;

private:
    // U and V of a panel position over the shown image; an image one pixel
    // wide or high counts its single column or row as both edges' first one.
    void TexturePoint(int x, int y, double& u, double& v) const;
    void Send(wxEventType type);

    wxDECLARE_EVENT_TABLE();
};

class PickTex : public wxDialog {
public:
    // uv: the caller's two doubles, U then V; the image is copied.
    PickTex(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& image, double* uv);
    ~PickTex() override;

    void OnPointMoved(wxCommandEvent& event);
    void OnPointPicked(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    // Least height of the readouts below the image when the dialog opens.
    static constexpr int kBottomRowHeight = 21;

    wxStaticText* uvLabel = nullptr;
    wxTextCtrl* pxuField = nullptr;
    wxTextCtrl* pxvField = nullptr;
    wxBoxSizer* mainSizer = nullptr;
    // The readouts below the image: the U/V label over the line of the PxU and
    // PxV captions and fields.
    wxBoxSizer* bottomRow = nullptr;
    double* uv = nullptr;
    double pixel[2] = {0, 0};
    // The caller's image, never changed, and the copy scaled to the area the
    // panel covers; the images come before the panel that paints one of them.
    wxImage unscaledImage;
    wxImage shownImage;
    PickTexPanel panel;

private:
    wxDECLARE_EVENT_TABLE();
};

namespace texdialogs {

// Shows a texture point picker through the modal seam on a valid image: true,
// with (u, v) the clicked point, when the user clicked the image. u and v may
// hold the last hovered point otherwise.
bool PickTexturePoint(wxWindow* parent, const wxString& title, const wxImage& image, double& u, double& v);

}  // namespace texdialogs
