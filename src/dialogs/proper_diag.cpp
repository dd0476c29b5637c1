// The triangle property dialog: its grid, its fill and the dialogs its cells open.
#include "dialogs/proper_diag.h"

#include <wx/intl.h>

#include "dialogs/dialog_common.h"
#include "dialogs/pick_tex.h"
#include "dialogs/tex_form.h"
#include "dialogs/texture_items.h"
#include "view/textures.h"

namespace {

// The point picker shared by every ProperDiag. It starts as the real texture picker and
// SetPointPicker replaces it, so PickPoint can run without a real dialog.
ProperDiag::PointPicker& Picker() {
    static ProperDiag::PointPicker picker = texdialogs::PickTexturePoint;
    return picker;
}

const char* const kAxes[] = {"X", "Y", "Z"};

}  // namespace

// Out-of-class definitions of the class's constexpr arrays. Before C++17 an array that is indexed
// at run time, as these are, needs one.
constexpr int ProperDiag::kPointRow[3];
constexpr int ProperDiag::kUvRow[3];
constexpr int ProperDiag::kPickRow[3];

wxBEGIN_EVENT_TABLE(ProperDiag, wxDialog)
    EVT_BUTTON(wxID_OK, ProperDiag::OnOK)
    EVT_BUTTON(wxID_CANCEL, ProperDiag::OnCancel)
    EVT_GRID_CELL_LEFT_CLICK(ProperDiag::OnCellLeftClick)
    EVT_GRID_CELL_CHANGED(ProperDiag::OnCellChanged)
wxEND_EVENT_TABLE()

ProperDiag::ProperDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxArrayString* textureList,
                       int gridMode)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, propgrid::kDialogStyle, "dialog"),
      textures(textureList) {
    okButton = dialogs::MakeButton(this, wxID_OK, "OK");
    cancelButton = dialogs::MakeButton(this, wxID_CANCEL, "Cancel");
    // All three swatches start red. color3 is made even in mode 0, where no cell ever takes it.
    color1 = new CellColor;
    color2 = new CellColor;
    color3 = new CellColor;
    for (CellColor* swatch : {color1, color2, color3}) swatch->SetColor(1, 0, 0);
    // The two-point layout of mode 0: 8 rows by 2 columns. Each point gets a head row and X, Y and
    // Z rows, with the value column beside the labels.
    grid = propgrid::MakeGrid(this, 8, 2);
    grid->SetColSize(0, 50);
    for (int vertex = 0; vertex < 2; ++vertex) {
        const int row = kPointRow[vertex];
        propgrid::HeadLabel(*grid, row, 0, wxGetTranslation(vertex == 0 ? "Point 1" : "Point 2"));
        for (int a = 0; a < 3; ++a) propgrid::AxisLabel(*grid, row + 1 + a, 0, propgrid::Letter(kAxes[a]));
    }
    propgrid::ColourCell(*grid, 0, 1, wxGetTranslation("|  Color 1"), color1);
    propgrid::ColourCell(*grid, 4, 1, wxGetTranslation("|  Color 2"), color2);
    propgrid::LayOut(*this, *grid, *okButton, *cancelButton, wxSize(130, 200), wxSize(100, 200), wxSize(180, 230));
    mode = gridMode;
    // Any non-zero mode grows the grid for a triangle; mode 0 keeps the two-point grid, and
    // SetTriangle and cell clicks then do nothing.
    if (mode != 0) AddTriangleRows();
}

// The swatch left unowned when the dialog never became the renderer's owner.
ProperDiag::~ProperDiag() {
    // Only AddTriangleRows hands color3 to a cell, while color1 and color2 go to cells in every
    // mode. So only in mode 0 must this dialog release color3.
    if (mode == 0) color3->DecRef();
}

void ProperDiag::AddTriangleRows() {
    // Columns 2 to 5 hold the texture labels and values and the normal labels and values. Rows 8
    // to 11 hold point 3 and its X, Y and Z.
    grid->InsertCols(2, 4);
    grid->InsertRows(8, 4);
    propgrid::PlainLabel(*grid, 1, 2, wxGetTranslation("Texture ID"));
    // Cell (0,3) shows the texture name written by ShowTextureName; the editable id sits below it
    // in (1,3).
    grid->SetReadOnly(0, 3);
    static const char* const kTextureRows[] = {"Texture 1", "Texture 2", "Texture 3"};
    static const char* const kNormalRows[] = {"Normal 1", "Normal 2", "Normal 3"};
    static const char* const kPickNames[] = {"Pick 1", "Pick 2", "Pick 3"};
    for (int vertex = 0; vertex < 3; ++vertex) {
        const int pick = kPickRow[vertex];
        propgrid::HeadLabel(*grid, pick, 2, wxGetTranslation(kTextureRows[vertex]));
        propgrid::AxisLabel(*grid, pick + 1, 2, propgrid::Letter("U"));
        propgrid::AxisLabel(*grid, pick + 2, 2, propgrid::Letter("V"));
        const int row = kPointRow[vertex];
        propgrid::HeadLabel(*grid, row, 4, wxGetTranslation(kNormalRows[vertex]));
        for (int a = 0; a < 3; ++a) propgrid::AxisLabel(*grid, row + 1 + a, 4, propgrid::Letter(kAxes[a]));
        // Buttons drawn as cells: the head colours, editable, default alignment.
        grid->SetCellValue(pick, 3, wxGetTranslation(kPickNames[vertex]));
        grid->SetCellTextColour(pick, 3, *wxWHITE);
        grid->SetCellBackgroundColour(pick, 3, wxColour(0, 0, 255));
    }
    propgrid::ColourCell(*grid, 8, 1, wxGetTranslation("|  Color 3"), color3);
    propgrid::HeadLabel(*grid, 8, 0, wxGetTranslation("Point 3"));
    for (int a = 0; a < 3; ++a) propgrid::AxisLabel(*grid, 9 + a, 0, propgrid::Letter(kAxes[a]));
    grid->SetColSize(2, 70);
    grid->SetColSize(4, 50);
    grid->SetSize(450, 300);
    SetSize(450, 320);
    propgrid::ShowWholeGrid(*this, *grid, *okButton);
}

void ProperDiag::SetTriangle(const CadTriangle& t) {
    // Mode 0 has none of the triangle's texture, normal or third-point cells to fill.
    if (mode == 0) return;
    // Filling the grid is not an edit, so earlier marks are cleared and only later user changes
    // are marked.
    edited.Clear();
    for (int vertex = 0; vertex < 3; ++vertex) {
        Swatch(vertex)->SetColor(t.Color(vertex));
        const int row = kPointRow[vertex];
        const Point3& p = t.Vertex(vertex);
        const Point3& n = t.Normal(vertex);
        // Held as arrays so one loop writes x, y and z into the three rows under the head.
        // Positions go in column 1, normals in column 5.
        const double pc[] = {p.x, p.y, p.z};
        const double nc[] = {n.x, n.y, n.z};
        for (int a = 0; a < 3; ++a) {
            grid->SetCellValue(row + 1 + a, 1, propgrid::Real(pc[a]));
            grid->SetCellValue(row + 1 + a, 5, propgrid::Real(nc[a]));
        }
        // U goes in the vertex's kUvRow row and V in the row below it, both in column 3, where
        // PickPoint writes them too.
        grid->SetCellValue(kUvRow[vertex], 3, propgrid::Real(t.UvAt(vertex).u));
        grid->SetCellValue(kUvRow[vertex] + 1, 3, propgrid::Real(t.UvAt(vertex).v));
    }
    grid->SetCellValue(1, 3, propgrid::Int(t.textureIndex));
    ShowTextureName(t.textureIndex);
}

// "0" for no texture, the entry's name for an id in the list, else nothing.
void ProperDiag::ShowTextureName(int id) {
    // The id is 1-based into the list. With 3 textures, id 2 names entry 1, while id 5 or -1
    // leaves the name cell empty.
    const size_t count = textures != nullptr ? textures->size() : 0;
    wxString name;
    if (id == 0) name = "0";
    else if (id > 0 && static_cast<size_t>(id) <= count) name = textureitems::NameOf((*textures)[static_cast<size_t>(id) - 1]);
    grid->SetCellValue(0, 3, name);
}

// Any vertex other than 0 or 1 gets color3.
CellColor* ProperDiag::Swatch(int vertex) const { return vertex == 0 ? color1 : vertex == 1 ? color2 : color3; }

void ProperDiag::OnOK(wxCommandEvent&) { propgrid::EndWithOk(*this, *grid); }

void ProperDiag::OnCancel(wxCommandEvent&) { dialogs::EndWith(*this, 0); }

// Records each cell the user edits in the grid itself; clicks that edit cells through dialogs mark
// their cells by hand below.
void ProperDiag::OnCellChanged(wxGridEvent& event) { edited.Mark(event.GetRow(), event.GetCol()); }

void ProperDiag::OnCellLeftClick(wxGridEvent& event) {
    // Skipped first so the grid still selects the cell and handles its own editing whatever this
    // handler does.
    event.Skip();
    const int row = event.GetRow(), col = event.GetCol();
    if (mode == 0 || !ClickInsideCell(*grid, event)) return;
    for (int vertex = 0; vertex < 3; ++vertex) {
        // A click on a point's head cell in column 1 opens the colour editor. The cell is marked
        // only when the editor reports a change.
        if (row == kPointRow[vertex] && col == 1 && propgrid::EditColour(this, *grid, *Swatch(vertex)))
            edited.Mark(row, col);
        if (row == kPickRow[vertex] && col == 3) PickPoint(vertex);
    }
    if (row == 1 && col == 3) {
        // A result of 0 means nothing was chosen; otherwise n - 1 becomes the id. For example, n =
        // 3 stores id 2 and shows its name.
        const int n = texdialogs::ChooseTexture(this, wxGetTranslation("Set Texture Files"), textures,
                                                propgrid::LeadingInt(grid->GetCellValue(1, 3)));
        if (n == 0) return;
        grid->SetCellValue(1, 3, propgrid::Int(static_cast<long long>(n) - 1));
        edited.Mark(1, 3);
        ShowTextureName(n - 1);
    }
}

// Opens the picker on the texture the id cell names, when it names a readable one.
void ProperDiag::PickPoint(int vertex) {
    const int id = propgrid::LeadingInt(grid->GetCellValue(1, 3));
    wxImage image;
    if (textures == nullptr || !textures::TextureImage(*textures, id, image)) return;
    // u and v start at 0 and reach the grid only when the picker reports a click on the image.
    double u = 0, v = 0;
    if (!Picker()(this, wxGetTranslation("Pick Tex"), image, u, v)) return;
    grid->SetCellValue(kUvRow[vertex], 3, propgrid::Real(u));
    grid->SetCellValue(kUvRow[vertex] + 1, 3, propgrid::Real(v));
    // Both cells are marked, since a pick sets U and V together.
    edited.Mark(kUvRow[vertex], 3);
    edited.Mark(kUvRow[vertex] + 1, 3);
}

void ProperDiag::SetPointPicker(PointPicker picker) {
    // An empty picker brings back the real one, so Picker() never holds an empty function when
    // PickPoint calls it.
    Picker() = picker ? std::move(picker) : PointPicker(texdialogs::PickTexturePoint);
}
