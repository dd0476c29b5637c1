// The text property dialog: its grid with three choice cells, its fill and the
// dialogs its colour and content cells open.
#include "dialogs/proper_txt_diag.h"

#include <wx/intl.h>

#include "dialogs/dialog_common.h"
#include "dialogs/text_diag.h"

namespace {

// A position outside the list gives the empty text, for example position 9 of nine names or
// position −1.
wxString NameIn(const wxArrayString& names, int position) {
    if (position < 0 || static_cast<size_t>(position) >= names.size()) return wxString();
    return names[static_cast<size_t>(position)];
}

// The names are translated once, when the dialog is built. Their order is the value order the Name
// lookups rely on.
wxArrayString Translated(std::initializer_list<const char*> texts) {
    wxArrayString names;
    for (const char* text : texts) names.Add(wxGetTranslation(text));
    return names;
}

}  // namespace

// The content is converted through UTF-8 into the cell's text; CellContent below does the reverse
// for a cell.
wxString ContentText(const CadText& text) {
    const std::string utf8 = TextToUtf8(text.text);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::u16string CellContent(const wxString& cell) { return Utf8ToText(cell.utf8_string()); }

wxBEGIN_EVENT_TABLE(ProperTxtDiag, wxDialog)
    EVT_BUTTON(wxID_OK, ProperTxtDiag::OnOK)
    EVT_BUTTON(wxID_CANCEL, ProperTxtDiag::OnCancel)
    EVT_GRID_CELL_LEFT_CLICK(ProperTxtDiag::OnCellLeftClick)
    EVT_GRID_CELL_CHANGED(ProperTxtDiag::OnCellChanged)
wxEND_EVENT_TABLE()

ProperTxtDiag::ProperTxtDiag(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    color = new CellColor;
    color->SetColor(1, 0, 0);
    grid = propgrid::MakeGrid(this, 11, 2);
    grid->SetColSize(0, 60);
    grid->SetColSize(1, 100);
    propgrid::HeadLabel(*grid, kColorRow, 0, wxGetTranslation("Point"));
    propgrid::AxisLabel(*grid, kXRow, 0, propgrid::Letter("X"));
    propgrid::AxisLabel(*grid, kYRow, 0, propgrid::Letter("Y"));
    propgrid::AxisLabel(*grid, kZRow, 0, propgrid::Letter("Z"));
    static const char* const kHeads[] = {"Align", "Flip", "Plane", "Angle", "Height", "Text", "Font"};
    // The heads are indexed from kAlignRow, so rows 4 to 10 take the seven heads in order, "Align"
    // through "Font".
    for (int row = kAlignRow; row <= kFontRow; ++row)
        propgrid::HeadLabel(*grid, row, 0, wxGetTranslation(kHeads[row - kAlignRow]));
    propgrid::ColourCell(*grid, kColorRow, 1, wxGetTranslation("|   Color"), color);
    // The index in this list is the justification minus 1, so the order must match the stored
    // values.
    alignNames = Translated({"Top left", "Top center", "Top right", "Middle left", "Middle center", "Middle right",
                             "Bottom left", "Bottom center", "Bottom right"});
    flipNames = Translated({"False", "True"});
    planeNames = Translated({"YZ", "XZ", "XY"});
    // Only the listed names: no free text.
    grid->SetCellEditor(kAlignRow, 1, propgrid::ChoiceEditor(alignNames));
    grid->SetCellEditor(kFlipRow, 1, propgrid::ChoiceEditor(flipNames));
    grid->SetCellEditor(kPlaneRow, 1, propgrid::ChoiceEditor(planeNames));
    // Redraws the grid so the new editor and label attributes show.
    grid->ForceRefresh();
    propgrid::LayOut(*this, *grid, *okButton, *cancelButton, wxSize(130, 200), wxSize(100, 200), wxSize(180, 350));
}

ProperTxtDiag::~ProperTxtDiag() = default;

// The justification is 1-based: 1 gives "Top left", 9 gives "Bottom right", and 0 gives the empty
// text.
wxString ProperTxtDiag::AlignName(int justification) const { return NameIn(alignNames, justification - 1); }
wxString ProperTxtDiag::FlipName(int mirrored) const { return NameIn(flipNames, mirrored); }
wxString ProperTxtDiag::PlaneName(int plane) const { return NameIn(planeNames, plane); }

// The colour and the insertion point both come from the base line's first point, p0.
void ProperTxtDiag::SetText(const CadText& text) {
    edited.Clear();
    color->SetColor(text.baseLine.color0);
    grid->SetCellValue(kXRow, 1, propgrid::Real(text.baseLine.p0.x));
    grid->SetCellValue(kYRow, 1, propgrid::Real(text.baseLine.p0.y));
    grid->SetCellValue(kZRow, 1, propgrid::Real(text.baseLine.p0.z));
    grid->SetCellValue(kAlignRow, 1, AlignName(text.justification));
    grid->SetCellValue(kFlipRow, 1, FlipName(text.mirrored));
    grid->SetCellValue(kPlaneRow, 1, PlaneName(text.plane));
    grid->SetCellValue(kAngleRow, 1, propgrid::Real(text.angle));
    grid->SetCellValue(kHeightRow, 1, propgrid::Real(text.height));
    grid->SetCellValue(kTextRow, 1, ContentText(text));
    // The font name is held as UTF-8 bytes.
    grid->SetCellValue(kFontRow, 1, wxString::FromUTF8(text.fontName.data(), text.fontName.size()));
}

void ProperTxtDiag::OnOK(wxCommandEvent&) { propgrid::EndWithOk(*this, *grid); }

void ProperTxtDiag::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

void ProperTxtDiag::OnCellChanged(wxGridEvent& event) { edited.Mark(event.GetRow(), event.GetCol()); }

void ProperTxtDiag::OnCellLeftClick(wxGridEvent& event) {
    event.Skip();
    if (event.GetCol() != 1 || !ClickInsideCell(*grid, event)) return;
    // A colour is marked only when the colour dialog returns true. A click on the text row opens
    // the entry dialog instead.
    if (event.GetRow() == kColorRow && propgrid::EditColour(this, *grid, *color)) edited.Mark(kColorRow, 1);
    else if (event.GetRow() == kTextRow) EditContent();
}

// The entry dialog shows the content with real line breaks and hands it back
// in the stored form.
void ProperTxtDiag::EditContent() {
    wxString content = grid->GetCellValue(kTextRow, 1);
    // Each two-character sequence of backslash and n becomes a line break, so "a\nb" shows on two
    // lines.
    content.Replace("\\n", "\n");
    // When the entry dialog is cancelled, the cell stays as it was and is not marked.
    if (!EnterText(this, wxGetTranslation("Text"), content)) return;
    grid->SetCellValue(kTextRow, 1, content);
    edited.Mark(kTextRow, 1);
}
