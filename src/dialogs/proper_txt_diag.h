// The text property dialog: one text's insertion point, colour, justification,
// mirror flag, plane, angle, height, content and font in a grid, with the colour
// dialog and the text entry dialog behind two of its cells.
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>

#include "dialogs/property_grid.h"
#include "model/text.h"

class ProperTxtDiag : public wxDialog {
public:
    // The value cells of column 1, by row.
    enum { kColorRow, kXRow, kYRow, kZRow, kAlignRow, kFlipRow, kPlaneRow, kAngleRow, kHeightRow, kTextRow, kFontRow };

    ProperTxtDiag(wxWindow* parent, wxWindowID id, const wxString& title);
    ~ProperTxtDiag() override;

    // Fills the value cells and the swatch from one text.
    void SetText(const CadText& text);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    // An edit the user ended in a cell's editor: the cell is set.
    void OnCellChanged(wxGridEvent& event);

    // The name a choice cell shows for a value: justification 1..9, mirror flag
    // 0..1, plane 0..2. A value outside its list shows as the empty text.
    wxString AlignName(int justification) const;
    wxString FlipName(int mirrored) const;
    wxString PlaneName(int plane) const;

    wxGrid* grid = nullptr;
    // The cells the user set since the last fill.
    propgrid::EditedCells edited;
    wxArrayString alignNames;
    wxArrayString flipNames;
    wxArrayString planeNames;
    CellColor* color = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    void EditContent();

    wxDECLARE_EVENT_TABLE();
};

// A text's content as the dialog shows it, and the content a cell text stands for.
wxString ContentText(const CadText& text);
std::u16string CellContent(const wxString& cell);
