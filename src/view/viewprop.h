// The viewport properties dialog: shade mode, background colour, normals display
// and size, near and far clipping planes of one viewport, and the round trip that
// fills it from a viewport's settings and writes them back on OK.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>

#include "model/geometry.h"

class Viewprop : public wxDialog {
public:
    // values: normal size, near plane, far plane, bound to the three fields and
    // written by OK; the colour is copied and read back from m_backColor.
    Viewprop(wxWindow* parent, wxWindowID id, const wxString& title, wxString* values, int shadeMode,
             const Point3* backColor);
    ~Viewprop() override;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnBackgroundColor(wxCommandEvent& event);

    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxTextCtrl* m_farText = nullptr;
    wxTextCtrl* m_nearText = nullptr;
    wxCheckBox* m_showNormalsCheck = nullptr;
    wxTextCtrl* m_normalSizeText = nullptr;
    wxRadioBox* m_shadeModeBox = nullptr;
    wxButton* m_backColorButton = nullptr;
    Point3 m_backColor{0, 0, 0};
    wxBoxSizer* m_topSizer = nullptr;
    wxBoxSizer* m_buttonSizer = nullptr;

private:
    void BuildControls(wxString* values);
    void LayOut();

    // The planes as the dialog opened with them, put back when OK finds the
    // planes typed over them out of order.
    wxString m_openedNear, m_openedFar;

    wxDECLARE_EVENT_TABLE();
};

// The display settings of one viewport that the dialog edits.
struct ViewSettings {
    double normalSize = 0.5;
    double zNear = -1000.0;
    double zFar = 1000.0;
    int32_t showNormals = 0;
    int32_t shadeMode = 1;
    Point3 backColor{0, 0, 0};
};

namespace viewprop {
// A number as the dialog shows it: six decimals, "." whatever the locale.
wxString FormatNumber(double value);
// The longest leading number of a text, "." as the decimal point; 0 when none.
double ReadNumber(const wxString& text);
// Shows the dialog on the settings; true and the settings changed on OK.
bool Edit(wxWindow* parent, ViewSettings& settings);
}  // namespace viewprop
