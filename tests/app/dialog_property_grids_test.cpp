// The property grids: the triangle, line and group dialogs filled from one
// entity, their click-opened dialogs and click test, cells edited through the
// grid's own editors, and the C-locale numbers they show and read back.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <clocale>
#include <climits>
#include <string>

#include "dialogs/pick_tex.h"
#include "dialogs/proper_diag.h"
#include "dialogs/proper_group_diag.h"
#include "dialogs/proper_line_diag.h"
#include "dialogs/proper_txt_diag.h"
#include "dialogs/tex_form.h"
#include "dialogs/group_name_diag.h"
#include "support/dialog_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::Click;
using kvtest::NoEvent;
using kvtest::OpenCellEditor;
using kvtest::TypeInto;


bool IsHead(wxGrid& g, int row, int col) {
    return g.IsReadOnly(row, col) && g.GetCellBackgroundColour(row, col) == wxColour(0, 0, 255) &&
           g.GetCellTextColour(row, col) == *wxWHITE;
}

bool IsAxis(wxGrid& g, int row, int col) {
    return g.IsReadOnly(row, col) && g.GetCellBackgroundColour(row, col) == wxColour(192, 192, 192) &&
           g.GetCellTextColour(row, col) == *wxBLACK;
}

CadTriangle SampleTriangle() {
    CadTriangle t;
    t.vertex0 = {1, 2, 3};
    t.vertex1 = {4.5, -5, 6};
    t.vertex2 = {7, 8, 9.25};
    t.normal0 = {0, 0, 1};
    t.normal1 = {0, 1, 0};
    t.normal2 = {1, 0, 0};
    t.color0 = {0.5, 0.5, 0.5};
    t.color1 = {1, 1, 0};
    t.color2 = {0, 0, 1};
    t.uv0 = {0.25, 0.75};
    t.uv1 = {1, 0};
    t.uv2 = {0.5, 1};
    t.textureIndex = 2;
    return t;
}

wxArrayString ThreeTextures() {
    wxArrayString list;
    list.Add("/maps/a.png");
    list.Add("/elsewhere/maps/wood.png");
    list.Add("c.png");
    return list;
}

// ---- the triangle dialog ----

TEST(ProperDiag, ShowsTheTrianglesRowsAndValues) {
    kvtest::Driver d;
    const wxArrayString textures = ThreeTextures();
    ProperDiag dialog(&d.Engine(), wxID_ANY, "Properties", &textures, 1);
    wxGrid& g = *dialog.grid;
    ASSERT_EQ(g.GetNumberRows(), 12);
    ASSERT_EQ(g.GetNumberCols(), 6);
    dialog.SetTriangle(SampleTriangle());
    const struct {
        int row, col;
        const char* text;
    } cells[] = {
        {0, 0, "Point 1"}, {1, 0, "X"}, {3, 0, "Z"}, {4, 0, "Point 2"}, {8, 0, "Point 3"}, {11, 0, "Z"},
        {0, 1, "|  Color 1"}, {4, 1, "|  Color 2"}, {8, 1, "|  Color 3"},
        {1, 1, "1.000000"}, {2, 1, "2.000000"}, {3, 1, "3.000000"}, {5, 1, "4.500000"}, {6, 1, "-5.000000"},
        {11, 1, "9.250000"},
        {1, 2, "Texture ID"}, {3, 2, "Texture 1"}, {4, 2, "U"}, {5, 2, "V"}, {6, 2, "Texture 2"}, {9, 2, "Texture 3"},
        {0, 3, "wood.png"}, {1, 3, "2"}, {3, 3, "Pick 1"}, {6, 3, "Pick 2"}, {9, 3, "Pick 3"},
        {4, 3, "0.250000"}, {5, 3, "0.750000"}, {7, 3, "1.000000"}, {8, 3, "0.000000"}, {10, 3, "0.500000"},
        {11, 3, "1.000000"},
        {0, 4, "Normal 1"}, {4, 4, "Normal 2"}, {8, 4, "Normal 3"}, {9, 4, "X"},
        {3, 5, "1.000000"}, {6, 5, "1.000000"}, {9, 5, "1.000000"}, {10, 5, "0.000000"},
    };
    for (const auto& c : cells) EXPECT_EQ(g.GetCellValue(c.row, c.col), c.text) << c.row << "," << c.col;
    for (int row : {0, 4, 8}) {
        EXPECT_TRUE(IsHead(g, row, 0)) << row;
        EXPECT_TRUE(IsHead(g, row, 4)) << row;
        EXPECT_FALSE(g.IsReadOnly(row, 1)) << row;  // colour cells
    }
    for (int row : {1, 2, 3, 9, 10, 11}) EXPECT_TRUE(IsAxis(g, row, 0)) << row;
    for (int row : {4, 5, 7, 8, 10, 11}) EXPECT_TRUE(IsAxis(g, row, 2)) << row;
    for (int row : {3, 6, 9}) {
        EXPECT_TRUE(IsHead(g, row, 2)) << row;
        // The Pick cells look like head cells but are buttons: editable, left-aligned.
        EXPECT_FALSE(g.IsReadOnly(row, 3)) << row;
        EXPECT_EQ(g.GetCellBackgroundColour(row, 3), wxColour(0, 0, 255));
        int h = 0, v = 0;
        g.GetCellAlignment(row, 3, &h, &v);
        EXPECT_EQ(h, wxALIGN_LEFT);
    }
    EXPECT_TRUE(g.IsReadOnly(0, 3));
    EXPECT_FALSE(g.IsReadOnly(1, 3));
    EXPECT_TRUE(g.IsReadOnly(1, 2));
    EXPECT_EQ(g.GetCellBackgroundColour(1, 2), g.GetDefaultCellBackgroundColour());
    int h = 0, v = 0;
    g.GetCellAlignment(0, 1, &h, &v);
    EXPECT_EQ(h, wxALIGN_RIGHT);
    EXPECT_EQ(v, wxALIGN_CENTRE);
    // The set widths, or wider where this toolkit's font needs more for a label.
    EXPECT_GE(g.GetColSize(0), 50);
    EXPECT_GE(g.GetColSize(2), 70);
    EXPECT_GE(g.GetColSize(4), 50);
    EXPECT_EQ(dialog.color1->Color().x, 0.5);
    EXPECT_EQ(dialog.color2->Color().y, 1.0);
    EXPECT_EQ(dialog.color3->Color().z, 1.0);
    EXPECT_EQ(dialog.GetTitle(), "Properties");
    // The texture name cell: "0" for none, nothing for an id past the list.
    CadTriangle t = SampleTriangle();
    for (const auto& c : std::initializer_list<std::pair<int, const char*>>{{0, "0"}, {1, "a.png"}, {3, "c.png"},
                                                                           {5, ""}, {-1, ""}}) {
        t.textureIndex = c.first;
        dialog.SetTriangle(t);
        EXPECT_EQ(g.GetCellValue(0, 3), c.second) << c.first;
    }
    // A cell the fill does not write keeps what was typed into it.
    g.SetCellValue(2, 2, "note");
    dialog.SetTriangle(SampleTriangle());
    EXPECT_EQ(g.GetCellValue(2, 2), "note");
    // Mode 0 keeps the small grid and the fill leaves it alone.
    ProperDiag small(&d.Engine(), wxID_ANY, "Properties", &textures, 0);
    EXPECT_EQ(small.grid->GetNumberRows(), 8);
    EXPECT_EQ(small.grid->GetNumberCols(), 2);
    small.SetTriangle(SampleTriangle());
    EXPECT_EQ(small.grid->GetCellValue(1, 1), "");
}

TEST(ProperDiag, ColourAndTextureCellsOpenTheirDialogsOnlyForAClickInsideTheCell) {
    kvtest::Driver d;
    const wxArrayString textures = ThreeTextures();
    ProperDiag dialog(&d.Engine(), wxID_ANY, "Properties", &textures, 1);
    dialog.SetTriangle(SampleTriangle());
    kvtest::ScriptedModal& s = kvtest::Script();
    // Offsets 0..2 from the left or top, or within the last three pixels: nothing opens.
    for (const auto& o : std::initializer_list<std::pair<int, int>>{{0, 5}, {2, 5}, {10, 0}, {10, 2}, {-1, 5},
                                                                   {-3, 5}, {10, -3}, {10, -1}})
        Click(dialog, 0, 1, o.first, o.second);
    Click(dialog, 1, 3, 1, 5);
    EXPECT_TRUE(s.colourPresets.empty());
    // Inside: the colour dialog starts at the swatch's bytes and its answer comes back / 255.
    s.colours = {wxColour(255, 128, 0), wxColour()};
    Click(dialog, 0, 1, 3, 3);
    ASSERT_EQ(s.colourPresets.size(), 1u);
    EXPECT_EQ(s.colourPresets[0], wxColour(127, 127, 127));
    EXPECT_EQ(dialog.color1->Color().x, 1.0);
    EXPECT_EQ(dialog.color1->Color().y, 128 / 255.0);
    EXPECT_EQ(dialog.color1->Color().z, 0.0);
    EXPECT_TRUE(dialog.edited.Has(0, 1));
    Click(dialog, 8, 1, -4, -4);  // cancelled: the swatch stays
    EXPECT_EQ(dialog.color3->Color().z, 1.0);
    EXPECT_FALSE(dialog.edited.Has(8, 1));
    EXPECT_EQ(dialog.grid->GetCellValue(8, 1), "|  Color 3");
    // The texture selector starts on the id in the cell; "#0" writes 0 and "0".
    int started = -1;
    s.dialogs = {[&](wxDialog& dlg) {
                     auto& sel = dynamic_cast<TexFormSel&>(dlg);
                     started = sel.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
                     EXPECT_EQ(sel.GetTitle(), "Set Texture Files");
                     sel.list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                     sel.OnOK(NoEvent());
                     return sel.GetReturnCode();
                 },
                 [](wxDialog& dlg) {
                     auto& sel = dynamic_cast<TexFormSel&>(dlg);
                     sel.OnCancel(NoEvent());
                     return sel.GetReturnCode();
                 },
                 [](wxDialog& dlg) {
                     auto& sel = dynamic_cast<TexFormSel&>(dlg);
                     sel.list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                     sel.OnOK(NoEvent());
                     return sel.GetReturnCode();
                 }};
    Click(dialog, 1, 3);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(dialog.grid->GetCellValue(1, 3), "3");
    EXPECT_EQ(dialog.grid->GetCellValue(0, 3), "c.png");
    Click(dialog, 1, 3);
    EXPECT_EQ(dialog.grid->GetCellValue(1, 3), "3");
    Click(dialog, 1, 3);
    EXPECT_EQ(dialog.grid->GetCellValue(1, 3), "0");
    EXPECT_EQ(dialog.grid->GetCellValue(0, 3), "0");
    EXPECT_TRUE(s.dialogs.empty());
    // After a new fill: OK on the id the cell already holds sets the cell; OK
    // with no item selected is no choice and leaves it unset.
    dialog.SetTriangle(SampleTriangle());
    EXPECT_FALSE(dialog.edited.Has(1, 3));
    EXPECT_FALSE(dialog.edited.Has(0, 1));
    s.dialogs = {[](wxDialog& dlg) {
                     auto& sel = dynamic_cast<TexFormSel&>(dlg);
                     sel.list->SetItemState(2, 0, wxLIST_STATE_SELECTED);
                     sel.OnOK(NoEvent());
                     return sel.GetReturnCode();
                 },
                 [](wxDialog& dlg) {
                     auto& sel = dynamic_cast<TexFormSel&>(dlg);
                     sel.OnOK(NoEvent());
                     return sel.GetReturnCode();
                 }};
    Click(dialog, 1, 3);
    EXPECT_FALSE(dialog.edited.Has(1, 3));
    Click(dialog, 1, 3);
    EXPECT_TRUE(dialog.edited.Has(1, 3));
    EXPECT_EQ(dialog.grid->GetCellValue(1, 3), "2");
    EXPECT_TRUE(s.dialogs.empty());
    // Without a texture (or one outside the list) the Pick cells open nothing.
    for (const char* id : {"0", "abc", "-2", "4"}) {
        dialog.grid->SetCellValue(1, 3, id);
        Click(dialog, 3, 3);
    }
    EXPECT_EQ(dialog.grid->GetCellValue(4, 3), "0.250000");
}

TEST(ProperDiag, APickCellWritesThePickedPointOfTheTexture) {
    kvtest::Driver d;
    kvtest::TempDir dir;
    const wxString path = dir.File("pick.png");
    wxImage image(4, 4);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    wxArrayString textures;
    textures.Add(path);
    textures.Add(path + ".missing.png");
    ProperDiag dialog(&d.Engine(), wxID_ANY, "Properties", &textures, 1);
    dialog.SetTriangle(SampleTriangle());
    int opened = 0;
    wxString title;
    ProperDiag::SetPointPicker([&](wxWindow*, const wxString& t, const wxImage& img, double& u, double& v) {
        ++opened;
        title = t;
        EXPECT_EQ(img.GetWidth(), 4);
        u = 0.125;
        v = 0.5;
        return opened == 1;
    });
    dialog.grid->SetCellValue(1, 3, "1");
    Click(dialog, 6, 3);
    EXPECT_EQ(dialog.grid->GetCellValue(7, 3), "0.125000");
    EXPECT_EQ(dialog.grid->GetCellValue(8, 3), "0.500000");
    EXPECT_TRUE(dialog.edited.Has(7, 3));
    EXPECT_TRUE(dialog.edited.Has(8, 3));
    Click(dialog, 9, 3);  // closed without a pick
    EXPECT_EQ(dialog.grid->GetCellValue(10, 3), "0.500000");
    EXPECT_FALSE(dialog.edited.Has(10, 3));
    dialog.grid->SetCellValue(1, 3, "2");  // an image that does not load opens nothing
    Click(dialog, 3, 3);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(title, "Pick Tex");

    // Without a test's picker the cell opens the texture point picker itself.
    ProperDiag::SetPointPicker({});
    dialog.grid->SetCellValue(1, 3, "1");
    kvtest::Script().dialogs.push_back([](wxDialog& shown) {
        auto& pick = dynamic_cast<PickTex&>(shown);
        wxMouseEvent down(wxEVT_LEFT_DOWN);  // the top-left pixel: u 0, v 1
        pick.panel.GetEventHandler()->ProcessEvent(down);
        return pick.GetReturnCode();
    });
    Click(dialog, 3, 3);
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    EXPECT_EQ(dialog.grid->GetCellValue(4, 3), "0.000000");
    EXPECT_EQ(dialog.grid->GetCellValue(5, 3), "1.000000");
}

// ---- the line dialog ----

TEST(ProperLineDiag, ShowsTheLineAndItsSnapCellTakesWholeNumbersOnly) {
    kvtest::Driver d;
    ProperLineDiag dialog(&d.Engine(), wxID_ANY, "Properties");
    wxGrid& g = *dialog.grid;
    ASSERT_EQ(g.GetNumberRows(), 9);
    ASSERT_EQ(g.GetNumberCols(), 2);
    CadLine line;
    line.SetP0(0, 0, 0);
    line.SetP1(1, 2.5, -3);
    line.SetColor0(1, 1, 1);
    line.SetColor1(0, 0.5, 0);
    line.isSnapLine = 1;
    dialog.SetLine(line);
    const char* const labels[] = {"Snap", "Point 1", "X", "Y", "Z", "Point 2", "X", "Y", "Z"};
    const char* const values[] = {"1", "|  Color 1", "0.000000", "0.000000", "0.000000", "|  Color 2",
                                  "1.000000", "2.500000", "-3.000000"};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(g.GetCellValue(row, 0), labels[row]);
        EXPECT_EQ(g.GetCellValue(row, 1), values[row]);
        EXPECT_TRUE(row == 0 || row == 1 || row == 5 ? IsHead(g, row, 0) : IsAxis(g, row, 0)) << row;
        EXPECT_FALSE(g.IsReadOnly(row, 1)) << row;
    }
    EXPECT_GE(g.GetColSize(0), 80);
    EXPECT_EQ(dialog.color2->Color().y, 0.5);
    line.isSnapLine = 0;
    dialog.SetLine(line);
    EXPECT_EQ(g.GetCellValue(0, 1), "0");
    // Through the cell's own editor: 2.5 is thrown away, 7 stays.
    TypeInto(g, 0, 1, "2.5");
    EXPECT_EQ(g.GetCellValue(0, 1), "0");
    TypeInto(g, 0, 1, "7");
    EXPECT_EQ(g.GetCellValue(0, 1), "7");
    // White ends open the colour dialog at white; a cancel leaves the swatch.
    line.SetColor0(1, 1, 1);
    dialog.SetLine(line);
    kvtest::Script().colours = {wxColour()};
    Click(dialog, 1, 1);
    ASSERT_EQ(kvtest::Script().colourPresets.size(), 1u);
    EXPECT_EQ(kvtest::Script().colourPresets[0], wxColour(255, 255, 255));
    EXPECT_EQ(dialog.color1->Color().x, 1.0);
    Click(dialog, 5, 1, 1, 5);  // the border zone opens nothing
    EXPECT_EQ(kvtest::Script().colourPresets.size(), 1u);
    // OK while a cell is still being edited keeps what was typed.
    wxTextCtrl* control = OpenCellEditor(g, 2, 1);
    ASSERT_NE(control, nullptr);
    control->SetValue("5.5");
    dialog.OnOK(NoEvent());
    EXPECT_FALSE(g.IsCellEditControlEnabled());
    EXPECT_EQ(g.GetCellValue(2, 1), "5.5");
    EXPECT_EQ(dialog.GetReturnCode(), 1);
}

// ---- the group dialog ----

CadGroup SampleGroup(int id, int32_t mask, std::initializer_list<int> textures) {
    CadGroup g;
    g.SetId(id);
    g.displayMask = mask;
    for (int i = 0; i < 3; ++i) g.lines.AddNew();
    for (int i = 0; i < 4; ++i) g.snapLines.AddNew();
    for (int t : textures) g.triangles.AddNew().textureIndex = t;
    return g;
}

struct GroupDialogTest : ::testing::Test {
    kvtest::Driver d;
    wxArrayString textures = ThreeTextures();
    GroupNameArray names;
    GroupNameLinkArray links;
    ProperGroupDiag* dialog = nullptr;
    void SetUp() override {
        names.AddNew();
        names.AddNew().name = "hull";
        names.AddNew().name = "deck";
        dialog = new ProperGroupDiag(&d.Engine(), wxID_ANY, "Properties", &textures, &names, &links);
    }
    void TearDown() override { dialog->Destroy(); }
    void AddLink(int id, int index) {
        GroupNameLink& l = links.AddNew();
        l.groupId = id;
        l.nameIndex = index;
    }
};

TEST_F(GroupDialogTest, ShowsCountsShowFlagsTextureIdAndName) {
    wxGrid& g = *dialog->grid;
    ASSERT_EQ(g.GetNumberRows(), 10);
    ASSERT_EQ(g.GetNumberCols(), 3);
    AddLink(300, 2);
    dialog->SetGroup(SampleGroup(300, 15, {1, 1}));
    const struct {
        int row, col;
        const char* text;
    } cells[] = {{1, 1, "3"}, {2, 1, "2"}, {3, 1, "0"}, {5, 1, "4"}, {6, 1, "1"}, {7, 1, "Color"}, {8, 1, "300"},
                 {9, 1, "deck"}, {1, 2, "1"}, {2, 2, "1"}, {3, 2, "1"}, {0, 2, "Show"}, {1, 0, "Lines"},
                 {5, 0, "Snaplines"}, {6, 0, "Set Texture"}, {9, 0, "Group name"}, {4, 0, ""}};
    for (const auto& c : cells) EXPECT_EQ(g.GetCellValue(c.row, c.col), c.text) << c.row << "," << c.col;
    EXPECT_EQ(dialog->nameIndex, 2);
    EXPECT_TRUE(IsAxis(g, 4, 0));
    EXPECT_TRUE(IsHead(g, 8, 0));
    EXPECT_TRUE(IsHead(g, 0, 2));
    for (int row = 1; row <= 5; ++row) EXPECT_TRUE(g.IsReadOnly(row, 1)) << row;
    for (int row : {6, 7, 8, 9}) EXPECT_FALSE(g.IsReadOnly(row, 1)) << row;
    for (int row : {1, 2, 3, 5, 9}) EXPECT_TRUE(g.IsReadOnly(row, 2)) << row;
    EXPECT_FALSE(g.IsReadOnly(4, 2));
    EXPECT_GE(g.GetColSize(0), 100);
    EXPECT_GE(g.GetColSize(2), 50);
    // Texture cell: "<>" when the triangles differ, 0 without triangles; mask 5
    // shows lines and texts only; no link: no name.
    dialog->SetGroup(SampleGroup(301, 5, {1, 2}));
    EXPECT_EQ(g.GetCellValue(6, 1), "<>");
    EXPECT_EQ(g.GetCellValue(1, 2), "1");
    EXPECT_EQ(g.GetCellValue(2, 2), "0");
    EXPECT_EQ(g.GetCellValue(3, 2), "1");
    EXPECT_EQ(g.GetCellValue(9, 1), "");
    EXPECT_EQ(dialog->nameIndex, 0);
    dialog->SetGroup(SampleGroup(301, 15, {}));
    EXPECT_EQ(g.GetCellValue(6, 1), "0");
    // Two links: the later wins; a link that names no entry shows no name.
    AddLink(301, 1);
    AddLink(301, 2);
    dialog->SetGroup(SampleGroup(301, 15, {}));
    EXPECT_EQ(g.GetCellValue(9, 1), "deck");
    AddLink(302, 7);
    AddLink(303, -4);
    for (int id : {302, 303}) {
        dialog->SetGroup(SampleGroup(id, 15, {}));
        EXPECT_EQ(g.GetCellValue(9, 1), "") << id;
        EXPECT_EQ(dialog->nameIndex, 0) << id;
    }
    // (4, 2) keeps what was typed into it.
    g.SetCellValue(4, 2, "typed");
    dialog->SetGroup(SampleGroup(300, 15, {}));
    EXPECT_EQ(g.GetCellValue(4, 2), "typed");
}

TEST_F(GroupDialogTest, CellClicksToggleShowFlagsAndOpenTheTextureColourAndNameDialogs) {
    wxGrid& g = *dialog->grid;
    dialog->SetGroup(SampleGroup(300, 5, {3, 3}));
    // A click anywhere in a show cell, its border zone included, toggles it.
    Click(*dialog, 1, 2, 0, 0);
    Click(*dialog, 2, 2, -1, -1);
    EXPECT_EQ(g.GetCellValue(1, 2), "0");
    EXPECT_EQ(g.GetCellValue(2, 2), "1");
    Click(*dialog, 1, 2);
    EXPECT_EQ(g.GetCellValue(1, 2), "1");
    // Toggled back to what it showed, the cell is still the user's setting.
    EXPECT_TRUE(dialog->edited.Has(1, 2));
    EXPECT_FALSE(dialog->edited.Has(3, 2));
    kvtest::ScriptedModal& s = kvtest::Script();
    int started = -1;
    s.dialogs = {[&](wxDialog& dlg) {
                     auto& sel = dynamic_cast<TexFormSel&>(dlg);
                     started = sel.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
                     sel.list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                     sel.OnOK(NoEvent());
                     return sel.GetReturnCode();
                 },
                 [&](wxDialog& dlg) {
                     auto& picker = dynamic_cast<ListGName&>(dlg);
                     EXPECT_EQ(picker.GetTitle(), "Select Group Name");
                     picker.list->SetSelection(1);
                     picker.OnOK(NoEvent());
                     return picker.GetReturnCode();
                 },
                 [&](wxDialog& dlg) {
                     auto& picker = dynamic_cast<ListGName&>(dlg);
                     picker.list->SetSelection(0);
                     picker.OnOK(NoEvent());
                     return picker.GetReturnCode();
                 },
                 [&](wxDialog& dlg) {
                     dynamic_cast<ListGName&>(dlg).OnCancel(NoEvent());
                     return dlg.GetReturnCode();
                 }};
    Click(*dialog, 6, 1);
    EXPECT_EQ(started, 0);  // "#0", whatever the cell holds
    EXPECT_EQ(g.GetCellValue(6, 1), "2");
    EXPECT_TRUE(dialog->edited.Has(6, 1));
    EXPECT_FALSE(dialog->edited.Has(9, 1));
    Click(*dialog, 9, 1);
    EXPECT_EQ(dialog->nameIndex, 1);
    EXPECT_EQ(g.GetCellValue(9, 1), "hull");
    EXPECT_TRUE(dialog->edited.Has(9, 1));
    Click(*dialog, 9, 1);  // the placeholder: no name
    EXPECT_EQ(dialog->nameIndex, 0);
    EXPECT_EQ(g.GetCellValue(9, 1), "");
    Click(*dialog, 9, 1);  // cancelled: nothing changes
    EXPECT_EQ(dialog->nameIndex, 0);
    EXPECT_TRUE(s.dialogs.empty());
    // A fresh fill: a cancelled name picker, and a texture selector left with
    // no item selected, set nothing.
    dialog->SetGroup(SampleGroup(300, 5, {3, 3}));
    EXPECT_FALSE(dialog->edited.Has(1, 2));
    s.dialogs = {[](wxDialog& dlg) {
                     auto& sel = dynamic_cast<TexFormSel&>(dlg);
                     sel.list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
                     sel.OnOK(NoEvent());
                     return sel.GetReturnCode();
                 },
                 [](wxDialog& dlg) {
                     dynamic_cast<ListGName&>(dlg).OnCancel(NoEvent());
                     return dlg.GetReturnCode();
                 }};
    Click(*dialog, 6, 1);
    Click(*dialog, 9, 1);
    EXPECT_TRUE(s.dialogs.empty());
    EXPECT_EQ(g.GetCellValue(6, 1), "3");
    EXPECT_FALSE(dialog->edited.Has(6, 1));
    EXPECT_FALSE(dialog->edited.Has(9, 1));
    // Colour: a cancelled dialog leaves the flag, black with OK sets it, Cancel clears it.
    s.colours = {wxColour(), wxColour(0, 0, 0)};
    Click(*dialog, 7, 1);
    EXPECT_EQ(dialog->colorChanged, 0);
    Click(*dialog, 7, 1);
    EXPECT_EQ(dialog->colorChanged, 1);
    EXPECT_EQ(s.colourPresets[0], wxColour(0, 0, 0));
    dialog->OnCancel(NoEvent());
    EXPECT_EQ(dialog->GetReturnCode(), 0);
    EXPECT_EQ(dialog->colorChanged, 0);
    dialog->OnOK(NoEvent());
    EXPECT_EQ(dialog->GetReturnCode(), 1);
}

// ---- reading the cells back ----

TEST(PropertyCells, NumbersAreReadWholeInTheCLocale) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } reals[] = {{"2", true, 2},         {" 1.5", true, 1.5},  {"+0.25", true, 0.25}, {"-3e2", true, -300},
                 {"", false, 0},         {"1,5", false, 0},    {"2x", false, 0},      {"2 ", false, 0},
                 {"nan", false, 0},      {"inf", false, 0},    {"1e999", false, 0},   {"0x10", false, 0},
                 {"--1", false, 0},      {".", false, 0}};
    for (const auto& c : reals) {
        double v = -7;
        EXPECT_EQ(propgrid::ParseReal(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } ints[] = {{"300", true, 300}, {"0300", true, 300}, {" -4", true, -4}, {"+5", true, 5},
                {"2.0", false, 0},  {"", false, 0},      {"7 ", false, 0},  {"2147483648", false, 0}};
    for (const auto& c : ints) {
        int32_t v = -7;
        EXPECT_EQ(propgrid::ParseInt(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
    EXPECT_EQ(propgrid::LeadingInt("12abc"), 12);
    EXPECT_EQ(propgrid::LeadingInt(" -3"), -3);
    EXPECT_EQ(propgrid::LeadingInt("abc"), 0);
    EXPECT_EQ(propgrid::LeadingInt("99999999999999999999"), INT_MAX);
    EXPECT_EQ(propgrid::LeadingInt("-99999999999999999999"), INT_MIN);
    EXPECT_EQ(propgrid::ColourByte(0.5), 127);
    EXPECT_EQ(propgrid::ColourByte(2.0), 254);
    EXPECT_EQ(propgrid::ColourByte(1e300), 0);
}

// Under a Spanish locale the cells still show and read a decimal point; a
// cell edited through its editor comes back as set, one holding text that is
// not a number comes back as nothing to write.
TEST(PropertyCells, EditedCellsComeBackSetAndSpanishNeverTurnsThePointIntoAComma) {
    kvtest::Driver d;
    {
        struct SpanishNumbers {
            std::string before = std::setlocale(LC_NUMERIC, nullptr);
            SpanishNumbers() { std::setlocale(LC_NUMERIC, "es_ES.UTF-8"); }
            ~SpanishNumbers() { std::setlocale(LC_NUMERIC, before.c_str()); }
        } spanish;
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ProperLineDiag dialog(&d.Engine(), wxID_ANY, "Properties");
        wxGrid& g = *dialog.grid;
        CadLine line;
        line.SetP0(1.5, 2, 3);
        line.SetP1(4, 5, 6);
        dialog.SetLine(line);
        EXPECT_EQ(g.GetCellValue(2, 1), "1.500000");
        TypeInto(g, 2, 1, "2.25");
        TypeInto(g, 3, 1, "2,25");
        TypeInto(g, 4, 1, "3");  // same value, other text: set
        TypeInto(g, 0, 1, "1");
        const propgrid::EditedCells& e = dialog.edited;
        double value = 0;
        EXPECT_TRUE(e.Real(g, 2, 1, value));
        EXPECT_EQ(value, 2.25);
        value = 99;
        EXPECT_TRUE(e.Has(3, 1));
        EXPECT_FALSE(e.Real(g, 3, 1, value));
        EXPECT_EQ(value, 99);
        EXPECT_TRUE(e.Real(g, 4, 1, value));
        EXPECT_EQ(value, 3);
        EXPECT_FALSE(e.Real(g, 6, 1, value));  // untouched
        EXPECT_FALSE(e.Has(6, 1));
        int32_t snap = 0;
        EXPECT_TRUE(e.Int(g, 0, 1, snap));
        EXPECT_EQ(snap, 1);
    }
}

// A cell counts as set by what the user did in it, not by how its text
// compares: an edit ending on the text it showed sets it, opening its editor
// and leaving it untouched does not, and the next fill forgets every mark.
TEST(PropertyCells, ACellIsSetByTheUsersEditEvenWhenItsTextStaysTheSame) {
    kvtest::Driver d;
    ProperLineDiag dialog(&d.Engine(), wxID_ANY, "Properties");
    wxGrid& g = *dialog.grid;
    CadLine line;
    line.SetP0(1, 2, 3);
    line.isSnapLine = 1;
    dialog.SetLine(line);
    const propgrid::EditedCells& e = dialog.edited;
    TypeInto(g, 2, 1, "1.000000");  // typed again as it stands
    EXPECT_TRUE(e.Has(2, 1));
    OpenCellEditor(g, 3, 1);  // opened and left alone
    g.DisableCellEditControl();
    EXPECT_FALSE(e.Has(3, 1));
    TypeInto(g, 0, 1, "1");  // the whole-number cell typed again
    EXPECT_TRUE(e.Has(0, 1));
    dialog.SetLine(line);
    EXPECT_FALSE(e.Has(0, 1));
    TypeInto(g, 0, 1, "2.5");  // refused by its editor: not set
    EXPECT_FALSE(e.Has(0, 1));
    EXPECT_EQ(g.GetCellValue(0, 1), "1");
    // The colour cells: a cancelled colour dialog sets nothing, OK on the same
    // colour sets the cell.
    kvtest::Script().colours = {wxColour(), wxColour(0, 0, 0)};
    Click(dialog, 1, 1);
    EXPECT_FALSE(e.Has(1, 1));
    Click(dialog, 1, 1);
    EXPECT_TRUE(e.Has(1, 1));
    EXPECT_FALSE(e.Has(5, 1));
    // The text dialog's choice cells: the entry already shown, chosen again.
    ProperTxtDiag texts(&d.Engine(), wxID_ANY, "Properties");
    CadText text;
    text.SetAttributes({0, 0, 0}, 1, 0, kPlaneXY, 0, 1, {1, 0, 0});
    texts.SetText(text);
    kvtest::ChooseIn(*texts.grid, ProperTxtDiag::kAlignRow, 1, "Top left");
    EXPECT_TRUE(texts.edited.Has(ProperTxtDiag::kAlignRow, 1));
    EXPECT_EQ(texts.grid->GetCellValue(ProperTxtDiag::kAlignRow, 1), "Top left");
    OpenCellEditor(*texts.grid, ProperTxtDiag::kPlaneRow, 1);
    texts.grid->DisableCellEditControl();
    EXPECT_FALSE(texts.edited.Has(ProperTxtDiag::kPlaneRow, 1));
}

TEST(PropertyCells, TheEngineHoldsItsDialogsHiddenUnderTheHistory) {
    kvtest::Driver d;
    cmds& e = d.Engine();
    EXPECT_NE(dynamic_cast<ProperLineDiag*>(e.m_propertyDialogs[cmds::kLineDialog]), nullptr);
    EXPECT_NE(dynamic_cast<ProperGroupDiag*>(e.m_propertyDialogs[cmds::kGroupDialog]), nullptr);
    auto* triangles = dynamic_cast<ProperDiag*>(e.m_propertyDialogs[cmds::kTriangleDialog]);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->mode, 1);
    EXPECT_EQ(triangles->textures, &e.m_textureNames);
    auto* groups = dynamic_cast<ProperGroupDiag*>(e.m_propertyDialogs[cmds::kGroupDialog]);
    EXPECT_EQ(groups->groupNames, &d.Frame().groupNames);
    EXPECT_EQ(groups->groupNameLinks, &d.Frame().groupNameLinks);
    for (wxDialog* dialog : e.m_propertyDialogs) {
        if (dialog == nullptr) continue;
        EXPECT_EQ(dialog->GetParent(), &e);
        EXPECT_EQ(dialog->GetTitle(), "Properties");
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_FALSE(dialog->IsModal());
    }
}

}  // namespace
