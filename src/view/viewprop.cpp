// The viewport properties dialog. Its numbers are shown and read in the C locale,
// so a Spanish interface never turns "0.5" into 0.
#include "view/viewprop.h"

#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include <charconv>

#include "engine/point_entry.h"
#include "modal/dialog_placement.h"
#include "modal/modal_seam.h"

namespace {

constexpr int kBackColorButtonId = 10000;

// Maps a 0..1 channel to a byte, truncating: 0.5 gives 127. Written as !(value > 0) so NaN and
// negatives give 0.
unsigned char ToByte(double value) {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<unsigned char>(value * 255);
}

wxColour ColourOf(const Point3& c) { return wxColour(ToByte(c.x), ToByte(c.y), ToByte(c.z), 255); }

wxStaticText* Label(wxWindow* parent, const char* text) {
    return new wxStaticText(parent, wxID_ANY, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, 0,
                            "staticText");
}

// The validator binds the field to *value: TransferDataToWindow fills the field from it and
// TransferDataFromWindow writes it back; wxFILTER_NUMERIC limits what can be typed.
wxTextCtrl* NumberField(wxWindow* parent, wxString* value) {
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          wxTextValidator(wxFILTER_NUMERIC, value), "text");
}

}  // namespace

wxBEGIN_EVENT_TABLE(Viewprop, wxDialog)
    EVT_BUTTON(wxID_OK, Viewprop::OnOK)
    EVT_BUTTON(wxID_CANCEL, Viewprop::OnCancel)
    EVT_BUTTON(kBackColorButtonId, Viewprop::OnBackgroundColor)
wxEND_EVENT_TABLE()

Viewprop::Viewprop(wxWindow* parent, wxWindowID id, const wxString& title, wxString* values, int shadeMode,
                   const Point3* backColor)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER, "dialog") {
    // A null backColor leaves the default black.
    if (backColor) m_backColor = *backColor;
    // values[1] and values[2] are the near and far planes; they are kept so that OnOK can put them
    // back after a refused pair.
    m_openedNear = values[1];
    m_openedFar = values[2];
    BuildControls(values);
    // BuildControls must run first, because it creates the button; LayOut needs every control in
    // place.
    m_backColorButton->SetBackgroundColour(ColourOf(m_backColor));
    LayOut();
    // An out-of-range shadeMode leaves the radio box on its first entry.
    if (shadeMode >= 0 && shadeMode < static_cast<int>(m_shadeModeBox->GetCount())) m_shadeModeBox->SetSelection(shadeMode);
}

Viewprop::~Viewprop() = default;

void Viewprop::BuildControls(wxString* values) {
    m_okButton = new wxButton(this, wxID_OK, wxGetTranslation("OK"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    m_cancelButton = new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "button");
    // The fields keep pointers into the caller's array, so it must outlive the dialog's last
    // TransferDataFromWindow; Edit keeps it on its stack for that.
    m_normalSizeText = NumberField(this, &values[0]);
    m_nearText = NumberField(this, &values[1]);
    m_farText = NumberField(this, &values[2]);
    m_backColorButton = new wxButton(this, kBackColorButtonId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "button");
    m_showNormalsCheck = new wxCheckBox(this, wxID_ANY, wxGetTranslation("Show Normals"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "check");
    // The order here sets the shadeMode index: 0 Wireframe, 1 Smooth, 2 Hide.
    const wxString modes[] = {wxGetTranslation("Wireframe"), wxGetTranslation("Smooth"), wxGetTranslation("Hide")};
    m_shadeModeBox = new wxRadioBox(this, wxID_ANY, wxGetTranslation("Shade Mode"), wxDefaultPosition, wxDefaultSize,
                                    3, modes, 1, wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
}

void Viewprop::LayOut() {
    m_topSizer = new wxBoxSizer(wxVERTICAL);
    m_buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    // Two rows of two: the labels on the first row, their fields beneath them on the second.
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    auto* backRow = new wxBoxSizer(wxHORIZONTAL);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    backRow->Add(Label(this, "BackGround Color"), 0, wxALIGN_CENTER_VERTICAL);
    backRow->Add(m_backColorButton, 0, wxEXPAND);
    backRow->AddStretchSpacer(1);
    sizeRow->AddStretchSpacer(1);
    sizeRow->Add(Label(this, "Normal size"), 0, wxALIGN_CENTER_VERTICAL);
    sizeRow->Add(m_normalSizeText, 0, wxALIGN_CENTER_VERTICAL);
    sizeRow->AddStretchSpacer(1);
    grid->Add(Label(this, "Near depth clipping plane"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    grid->Add(Label(this, "Far depth clipping plane"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_nearText, 0, wxEXPAND | wxRIGHT, 10);
    grid->Add(m_farText, 0, wxEXPAND);
    m_buttonSizer->AddStretchSpacer(1);
    m_buttonSizer->Add(m_okButton, 0, wxEXPAND);
    m_buttonSizer->Add(m_cancelButton, 0, wxEXPAND);
    m_topSizer->Add(m_shadeModeBox, 0, wxEXPAND | wxALL, 10);
    m_topSizer->AddStretchSpacer(1);
    m_topSizer->Add(backRow, 0, wxEXPAND | wxALL, 10);
    m_topSizer->AddStretchSpacer(1);
    m_topSizer->Add(m_showNormalsCheck, 0, wxEXPAND | wxLEFT, 10);
    m_topSizer->Add(sizeRow, 0, wxEXPAND);
    m_topSizer->Add(grid, 0, wxEXPAND | wxALL, 10);
    m_topSizer->Add(m_buttonSizer, 0, wxEXPAND | wxALL, 10);
    // true deletes any earlier sizer; SetSizeHints makes the fitted size the minimum, and Fit then
    // sizes the dialog before centring it.
    SetSizer(m_topSizer, true);
    m_topSizer->SetSizeHints(this);
    SetAutoLayout(true);
    Layout();
    m_topSizer->Fit(this);
    Centre(wxBOTH);
}

// OK copies the fields into their strings; an odd text reads as its leading
// number. The projection needs a near plane strictly before the far one (the
// graphics library refuses equal planes, and reversed ones turn the depth test
// around): other planes are refused with a message, the fields get back the
// planes the dialog opened with, and the dialog stays open.
void Viewprop::OnOK(wxCommandEvent&) {
    // Both texts are read as their leading numbers, so near "5" with far "5abc" is refused (5 >=
    // 5), and near "1x" with far "2" passes.
    if (viewprop::ReadNumber(m_nearText->GetValue()) >= viewprop::ReadNumber(m_farText->GetValue())) {
        Modal().MessageBox(wxGetTranslation("The near clipping plane must be less than the far clipping plane"),
                           wxGetTranslation("Viewport Properties"), wxOK | wxICON_WARNING, this);
        // ChangeValue sends no text-change event; both planes are restored, not only the one that
        // was out of order.
        m_nearText->ChangeValue(m_openedNear);
        m_farText->ChangeValue(m_openedFar);
        return;
    }
    // Runs only after the check, so a refused pair never reaches the bound strings.
    TransferDataFromWindow();
    // Edit counts any result other than 0 and wxID_CANCEL as OK, so 1 here means OK; a dialog that
    // is not modal only records the code.
    if (IsModal()) EndModal(1);
    else SetReturnCode(1);
}

void Viewprop::OnCancel(wxCommandEvent&) {
    if (IsModal()) EndModal(0);
    else SetReturnCode(0);
}

// The picker starts on the current colour; when it is cancelled, m_backColor and the button stay
// as they were.
void Viewprop::OnBackgroundColor(wxCommandEvent&) {
    wxColour colour = ColourOf(m_backColor);
    if (!Modal().Colour(this, colour)) return;
    // Bytes go back to 0..1; ToByte truncates, so 127 gives 127/255 ≈ 0.498, which maps back to
    // 127.
    m_backColor = {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0};
    m_backColorButton->SetBackgroundColour(colour);
}

namespace viewprop {

wxString FormatNumber(double value) {
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    // If the conversion fails, the text falls back to zero with six decimals.
    if (result.ec != std::errc()) return "0.000000";
    return wxString(text, static_cast<size_t>(result.ptr - text));
}

// The text is passed to the shared point-entry parser as UTF-8.
double ReadNumber(const wxString& text) { return pointentry::ReadNumber(text.utf8_string()); }

bool Edit(wxWindow* parent, ViewSettings& settings) {
    // The three strings are bound to the dialog's fields and read back from them after OK, so the
    // array has to stay alive until the end of this function.
    wxString values[3] = {FormatNumber(settings.normalSize), FormatNumber(settings.zNear), FormatNumber(settings.zFar)};
    const placement::DialogOwner<Viewprop> dialog(new Viewprop(
        parent, wxID_ANY, wxGetTranslation("Viewport Properties"), values, settings.shadeMode, &settings.backColor));
    // The check box is set here and not through the constructor. TransferDataToWindow then fills
    // the three fields from the strings, because they are created empty.
    dialog->m_showNormalsCheck->SetValue(settings.showNormals != 0);
    dialog->TransferDataToWindow();
    const int result = placement::ShowModalPlaced(*dialog);
    const bool ok = result != 0 && result != wxID_CANCEL;
    // On cancel, settings stay exactly as they came in, including the background colour the dialog
    // may have changed.
    if (ok) {
        // These strings hold what OnOK's TransferDataFromWindow copied out of the fields, read in
        // the C locale.
        settings.normalSize = ReadNumber(values[0]);
        settings.zNear = ReadNumber(values[1]);
        settings.zFar = ReadNumber(values[2]);
        settings.showNormals = dialog->m_showNormalsCheck->GetValue() ? 1 : 0;
        // The radio box's index follows the order of the modes array: 0 Wireframe, 1 Smooth, 2
        // Hide.
        settings.shadeMode = dialog->m_shadeModeBox->GetSelection();
        settings.backColor = dialog->m_backColor;
    }
    return ok;
}

}  // namespace viewprop
