// The triangle property dialog: one triangle's vertices, colours, normals,
// texture id and texture coordinates in a grid, with the colour dialog, the
// texture selector and the texture point picker behind some of its cells.
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/image.h>

#include <cstdint>
#include <functional>

#include "dialogs/property_grid.h"
#include "model/geometry.h"

class ProperDiag : public wxDialog {
public:
    // textures: the engine's texture list, read only. mode: non-zero for the
    // full triangle grid (the engine always passes 1).
    ProperDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxArrayString* textures, int mode);
    ~ProperDiag() override;

    // Fills the value cells and the swatches from one triangle (mode 1 only).
    void SetTriangle(const CadTriangle& triangle);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    // An edit the user ended in a cell's editor: the cell is set.
    void OnCellChanged(wxGridEvent& event);

    // The picker a Pick cell opens on the texture image: true, with the clicked
    // texture coordinate, when a point of the image was picked. The texture point
    // picker (PickTex) unless a test puts its own; an empty one restores it.
    using PointPicker = std::function<bool(wxWindow* parent, const wxString& title, const wxImage& image,
                                           double& u, double& v)>;
    static void SetPointPicker(PointPicker picker);

    // The cells of each vertex: its position in column 1 from row kPointRow[i] + 1,
    // its normal in column 5 alike, its u and v in column 3 from kUvRow[i].
    static constexpr int kPointRow[3] = {0, 4, 8};
    static constexpr int kUvRow[3] = {4, 7, 10};
    static constexpr int kPickRow[3] = {3, 6, 9};

    wxGrid* grid = nullptr;
    // The cells the user set since the last fill.
    propgrid::EditedCells edited;
    const wxArrayString* textures = nullptr;
    int32_t mode = 0;
    CellColor* color1 = nullptr;
    CellColor* color2 = nullptr;
    CellColor* color3 = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    void AddTriangleRows();
    void ShowTextureName(int id);
    void PickPoint(int vertex);
    CellColor* Swatch(int vertex) const;

    wxDECLARE_EVENT_TABLE();
};
