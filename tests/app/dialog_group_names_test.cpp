// The group-name table editor (rows, check cells, Add, Delete, OK keeping the
// links in line, Cancel), the name picker, Group > Names and "selname", driven
// through the dialogs' handlers and the scripted modal seam.
#include <gtest/gtest.h>
#include <wx/display.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/group_name_diag.h"
#include "mainwin/menu_items.h"
#include "modal/dialog_placement.h"
#include "support/dialog_support.h"
#include "support/driver.h"
#include "support/scripted_modal.h"
#include "support/wx_harness.h"

namespace {

using kvtest::Click;
using kvtest::NoEvent;

// A table of the placeholder and the given names ("d" + name as description).
void FillNames(GroupNameArray& names, std::initializer_list<const char*> list) {
    names.Empty();
    names.AddNew();
    for (const char* name : list) {
        GroupName& n = names.AddNew();
        n.name = name;
        n.description = std::string("d") + name;
    }
}

void FillLinks(GroupNameLinkArray& links, std::initializer_list<std::pair<int, int>> list) {
    links.Empty();
    for (const auto& l : list) {
        GroupNameLink& link = links.AddNew();
        link.groupId = l.first;
        link.nameIndex = l.second;
    }
}

// A table of the placeholder and count names "name1", "name2"..., each with
// the description "d" + name.
void FillMany(GroupNameArray& names, int count) {
    names.Empty();
    names.AddNew();
    for (int i = 1; i <= count; ++i) {
        GroupName& n = names.AddNew();
        n.name = "name" + std::to_string(i);
        n.description = "d" + n.name;
    }
}

std::vector<std::string> Names(const GroupNameArray& names) {
    std::vector<std::string> out;
    for (size_t i = 0; i < names.GetCount(); ++i) out.push_back(names[i].name);
    return out;
}

std::vector<std::pair<int, int>> Links(const GroupNameLinkArray& links) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < links.GetCount(); ++i) out.emplace_back(links[i].groupId, links[i].nameIndex);
    return out;
}


// A table of four names with links to each, to none, and two to the second.
struct NameTable {
    GroupNameArray names;
    GroupNameLinkArray links;
    NameTable() {
        FillNames(names, {"hull", "deck", "mast", "sail"});
        FillLinks(links, {{300, 1}, {301, 2}, {302, 0}, {303, 3}, {304, 4}, {305, 2}});
    }
};

TEST(GroupNameDiag, ShowsTheTableBelowTheHeadRowWithUncheckedRows) {
    kvtest::Driver d;
    NameTable t;
    GroupNameDiag dialog(&d.Frame(), wxID_ANY, "Group Names", &t.names, &t.links);
    wxGrid& g = *dialog.grid;
    ASSERT_EQ(g.GetNumberRows(), 5);
    ASSERT_EQ(g.GetNumberCols(), 3);
    EXPECT_EQ(g.GetCellValue(0, 1), "Name");
    EXPECT_EQ(g.GetCellValue(0, 2), "Description");
    EXPECT_EQ(g.GetCellBackgroundColour(0, 1), wxColour(0, 0, 255));
    EXPECT_EQ(g.GetCellTextColour(0, 2), *wxWHITE);
    EXPECT_TRUE(g.IsReadOnly(0, 1));
    EXPECT_EQ(g.GetCellValue(2, 1), "deck");
    EXPECT_EQ(g.GetCellValue(2, 2), "ddeck");
    for (int row = 1; row < 5; ++row) {
        EXPECT_EQ(g.GetCellValue(row, 0), "0");
        EXPECT_TRUE(g.IsReadOnly(row, 0));
        EXPECT_FALSE(g.IsReadOnly(row, 1));
        wxGridCellRenderer* renderer = g.GetCellRenderer(row, 0);
        EXPECT_NE(dynamic_cast<wxGridCellBoolRenderer*>(renderer), nullptr);
        renderer->DecRef();
    }
    EXPECT_EQ(g.GetColSize(0), 30);
    EXPECT_EQ(g.GetColSize(2), 300);
    EXPECT_EQ(dialog.addButton->GetId(), 99);
    EXPECT_EQ(dialog.deleteButton->GetId(), 100);
    // Clicks toggle a check cell; the head row and other columns stay.
    Click(dialog, 2, 0);
    EXPECT_EQ(g.GetCellValue(2, 0), "1");
    Click(dialog, 2, 0);
    EXPECT_EQ(g.GetCellValue(2, 0), "0");
    Click(dialog, 0, 0);
    Click(dialog, 3, 1);
    EXPECT_EQ(g.GetCellValue(0, 0), "");
    EXPECT_EQ(g.GetCellValue(3, 1), "mast");
    // A table of the placeholder alone: the head row alone, and OK keeps it so.
    GroupNameArray alone;
    alone.AddNew();
    GroupNameLinkArray none;
    GroupNameDiag empty(&d.Frame(), wxID_ANY, "Group Names", &alone, &none);
    EXPECT_EQ(empty.grid->GetNumberRows(), 1);
    empty.OnOK(NoEvent());
    EXPECT_EQ(empty.GetReturnCode(), 1);
    EXPECT_EQ(Names(alone), (std::vector<std::string>{""}));
}

TEST(GroupNameDiag, OkRebuildsTheTableAndTheLinksFollowTheirNames) {
    kvtest::Driver d;
    const struct {
        const char* what;
        std::vector<int> emptied;  // rows whose name is emptied
        std::vector<int> checked;  // rows checked, then Delete
        std::vector<std::string> names;
        std::vector<std::pair<int, int>> links;
    } cases[] = {
        {"rename only", {}, {}, {"", "hull", "keel", "mast", "sail"},
         {{300, 1}, {301, 2}, {302, 0}, {303, 3}, {304, 4}, {305, 2}}},
        {"empty row 2", {2}, {}, {"", "hull", "mast", "sail"}, {{300, 1}, {302, 0}, {303, 2}, {304, 3}}},
        {"empty rows 2 and 3", {2, 3}, {}, {"", "hull", "sail"}, {{300, 1}, {302, 0}, {304, 2}}},
        {"delete rows 2 and 3", {}, {2, 3}, {"", "hull", "sail"}, {{300, 1}, {302, 0}, {304, 2}}},
        {"delete row 1, empty row 4", {4}, {1}, {"", "keel", "mast"}, {{301, 1}, {302, 0}, {303, 2}, {305, 1}}},
    };
    for (const auto& c : cases) {
        NameTable t;
        GroupNameDiag dialog(&d.Frame(), wxID_ANY, "Group Names", &t.names, &t.links);
        dialog.grid->SetCellValue(2, 1, "keel");
        for (int row : c.emptied) dialog.grid->SetCellValue(row, 1, "");
        for (int row : c.checked) Click(dialog, row, 0);
        if (!c.checked.empty()) dialog.OnDelete(NoEvent());
        EXPECT_EQ(dialog.grid->GetNumberRows(), 5 - static_cast<int>(c.checked.size())) << c.what;
        dialog.OnOK(NoEvent());
        EXPECT_EQ(dialog.GetReturnCode(), 1);
        EXPECT_EQ(Names(t.names), c.names) << c.what;
        EXPECT_EQ(Links(t.links), c.links) << c.what;
    }
}

TEST(GroupNameDiag, AddedRowsAreNewNamesAndCancelChangesNothing) {
    kvtest::Driver d;
    NameTable t;
    {
        GroupNameDiag dialog(&d.Frame(), wxID_ANY, "Group Names", &t.names, &t.links);
        dialog.OnAdd(NoEvent());
        dialog.OnAdd(NoEvent());
        ASSERT_EQ(dialog.grid->GetNumberRows(), 7);
        EXPECT_EQ(dialog.grid->GetCellValue(6, 0), "0");
        EXPECT_TRUE(dialog.grid->IsReadOnly(6, 0));
        dialog.grid->SetCellValue(6, 1, " ");  // blanks are a name
        dialog.grid->SetCellValue(6, 2, "spare");
        Click(dialog, 1, 0);
        dialog.OnDelete(NoEvent());
        dialog.OnCancel(NoEvent());
        EXPECT_EQ(dialog.GetReturnCode(), 0);
    }
    EXPECT_EQ(Names(t.names), (std::vector<std::string>{"", "hull", "deck", "mast", "sail"}));
    EXPECT_EQ(t.links.GetCount(), 6u);
    GroupNameDiag dialog(&d.Frame(), wxID_ANY, "Group Names", &t.names, &t.links);
    dialog.OnAdd(NoEvent());
    dialog.OnAdd(NoEvent());
    dialog.grid->SetCellValue(6, 1, " ");
    dialog.grid->SetCellValue(6, 2, "spare");
    dialog.OnOK(NoEvent());
    EXPECT_EQ(Names(t.names), (std::vector<std::string>{"", "hull", "deck", "mast", "sail", " "}));
    EXPECT_EQ(t.names[5].description, "spare");
    EXPECT_EQ(Links(t.links), (std::vector<std::pair<int, int>>{{300, 1}, {301, 2}, {302, 0}, {303, 3}, {304, 4},
                                                                {305, 2}}));
}

// A link that names no entry of the table (from a damaged file) is never
// followed: OK drops it instead of carrying it on to a name it never had.
TEST(GroupNameDiag, LinksOutsideTheTableAreDroppedOnOk) {
    kvtest::Driver d;
    NameTable t;
    FillLinks(t.links, {{300, 9}, {301, -1}, {302, 4}, {303, 5}, {304, 0}});
    GroupNameDiag dialog(&d.Frame(), wxID_ANY, "Group Names", &t.names, &t.links);
    dialog.OnOK(NoEvent());
    EXPECT_EQ(Links(t.links), (std::vector<std::pair<int, int>>{{302, 4}, {304, 0}}));
}

// Group > Names on a table of thousands of names, as a user opens it: the
// dialog stands whole in the screen's client area, centred on the main
// window, with its four buttons on the screen, and the grid scrolls to the
// last name instead of growing to hold every row.
TEST(GroupNameDiag, ThousandsOfNamesOpenOnTheScreenWithTheButtonsInReach) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.SetSize(150, 100, 900, 700);
    f.Show();
    kvtest::Settle();
    FillMany(f.groupNames, 2000);
    bool looked = false;
    kvtest::Script().dialogs = {[&](wxDialog& dialog) {
        auto& names = dynamic_cast<GroupNameDiag&>(dialog);
        names.Show();
        kvtest::Settle();
        const wxRect screen = wxDisplay(static_cast<unsigned>(wxDisplay::GetFromWindow(&f))).GetClientArea();
        const wxRect rect = names.GetRect(), owner = f.GetRect();
        EXPECT_TRUE(screen.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        EXPECT_NEAR(rect.x + rect.width / 2.0, owner.x + owner.width / 2.0, 1);
        EXPECT_NEAR(rect.y + rect.height / 2.0, owner.y + owner.height / 2.0, 1);
        const wxRect client(names.GetClientSize());
        for (wxButton* button : {names.okButton, names.cancelButton, names.addButton, names.deleteButton}) {
            EXPECT_TRUE(screen.Contains(button->GetScreenRect())) << button->GetLabel();
            EXPECT_TRUE(client.Contains(button->GetRect())) << button->GetLabel();
        }
        wxGrid& g = *names.grid;
        EXPECT_EQ(g.GetNumberRows(), 2001);
        EXPECT_TRUE(g.IsVisible(1, 1));
        EXPECT_FALSE(g.IsVisible(2000, 1));
        g.MakeCellVisible(2000, 1);
        EXPECT_TRUE(g.IsVisible(2000, 1));
        EXPECT_EQ(g.GetCellValue(2000, 1), "name2000");
        names.Hide();
        looked = true;
        return 0;
    }};
    d.Menu(menus::kGroupNamesId);
    EXPECT_TRUE(looked);
}

// The width of a text as a cell of the grid draws it.
int CellTextWidth(wxGrid& grid, const wxString& text) {
    const wxFont font = grid.GetDefaultCellFont();
    int width = 0, height = 0;
    grid.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    return width;
}

// A cell draws its text from 2 pixels inside its left edge, and the grid line
// takes its last pixel: a text shows whole in a column 3 pixels wider than it.
constexpr int kCellInsets = 3;

// Group > Names as a user opens it: the name column holds the widest of the
// names whole (ten characters, where the column used to cut the last, and
// wider ones of fewer characters than others), the
// description column the longest description, and a longer name typed in
// widens its column; each is shown whole.
TEST(GroupNamesItem, TheColumnsShowTheirLongestTextsWhole) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    f.SetSize(150, 100, 900, 700);
    f.Show();
    kvtest::Settle();
    f.groupNames.Empty();
    f.groupNames.AddNew();
    for (int i = 1; i <= 300; ++i) {
        GroupName& n = f.groupNames.AddNew();
        // The widest name is not the one of the most characters.
        n.name = i == 77        ? "MWMWMWMWMWMW"
                 : i % 10 == 0 ? "iiiiiiiiiiiiiiiiiiii"
                               : wxString::Format("name%06d", i).utf8_string();
        n.description = i == 250 ? "the description of this group is longer than a column of three hundred pixels"
                                 : "short";
    }
    bool looked = false;
    kvtest::Script().dialogs = {[&](wxDialog& dialog) {
        auto& names = dynamic_cast<GroupNameDiag&>(dialog);
        wxGrid& g = *names.grid;
        int widestName = 0;
        for (int row = 1; row < g.GetNumberRows(); ++row)
            widestName = std::max(widestName, CellTextWidth(g, g.GetCellValue(row, 1)));
        EXPECT_EQ(widestName, CellTextWidth(g, "MWMWMWMWMWMW"));
        EXPECT_GT(widestName, CellTextWidth(g, "iiiiiiiiiiiiiiiiiiii"));
        EXPECT_GT(widestName, CellTextWidth(g, "name000123"));
        EXPECT_GE(g.GetColSize(1), widestName + kCellInsets) << widestName;
        EXPECT_GE(g.GetColSize(2), CellTextWidth(g, g.GetCellValue(250, 2)) + kCellInsets);
        EXPECT_EQ(g.GetColSize(0), 30);
        names.Show();
        kvtest::Settle();
        g.MakeCellVisible(123, 1);
        EXPECT_TRUE(g.IsVisible(123, 1, true));
        EXPECT_TRUE(g.IsVisible(123, 2, true));
        const wxString typed = "a name typed much longer than the others";
        g.MakeCellVisible(5, 1);
        kvtest::TypeInto(g, 5, 1, typed);
        EXPECT_GE(g.GetColSize(1), CellTextWidth(g, typed) + kCellInsets);
        names.Hide();
        looked = true;
        return 0;
    }};
    d.Menu(menus::kGroupNamesId);
    EXPECT_TRUE(looked);
}

// What is typed, checked, deleted and added far down a long table, through
// the grid's own editors as a user does it, is what OK keeps, and the links
// follow their names.
TEST(GroupNameDiag, EditsFarDownALongTableComeBackOnOk) {
    kvtest::Driver d;
    GroupNameArray names;
    FillMany(names, 2000);
    GroupNameLinkArray links;
    FillLinks(links, {{300, 1999}, {301, 2000}, {302, 1998}, {303, 5}, {304, 4}, {305, 0}});
    auto* dialog = new GroupNameDiag(&d.Frame(), wxID_ANY, "Group Names", &names, &links);
    placement::FitToContents(*dialog);
    dialog->Show();
    kvtest::Settle();
    wxGrid& g = *dialog->grid;
    g.MakeCellVisible(1999, 1);
    kvtest::TypeInto(g, 1999, 1, "renamed");
    kvtest::TypeInto(g, 1998, 2, "typed far down");
    for (int row : {2, 4, 2000}) Click(*dialog, row, 0);
    dialog->OnDelete(NoEvent());
    ASSERT_EQ(g.GetNumberRows(), 1998);
    EXPECT_EQ(g.GetCellValue(1997, 1), "renamed");
    EXPECT_EQ(g.GetCellValue(1997, 0), "0");
    // Add puts the new row in view with the cursor on its name.
    g.MakeCellVisible(1, 1);
    dialog->OnAdd(NoEvent());
    ASSERT_EQ(g.GetNumberRows(), 1999);
    EXPECT_TRUE(g.IsVisible(1998, 1));
    EXPECT_EQ(g.GetGridCursorRow(), 1998);
    EXPECT_EQ(g.GetGridCursorCol(), 1);
    kvtest::TypeInto(g, 1998, 1, "added");
    dialog->OnOK(NoEvent());
    EXPECT_EQ(dialog->GetReturnCode(), 1);
    dialog->Destroy();
    ASSERT_EQ(names.GetCount(), 1999u);
    EXPECT_EQ(names[1].name, "name1");
    EXPECT_EQ(names[2].name, "name3");
    EXPECT_EQ(names[3].name, "name5");
    EXPECT_EQ(names[1996].name, "name1998");
    EXPECT_EQ(names[1996].description, "typed far down");
    EXPECT_EQ(names[1997].name, "renamed");
    EXPECT_EQ(names[1997].description, "dname1999");
    EXPECT_EQ(names[1998].name, "added");
    EXPECT_EQ(names[1998].description, "");
    EXPECT_EQ(Links(links), (std::vector<std::pair<int, int>>{{300, 1997}, {302, 1996}, {303, 3}, {305, 0}}));
}

TEST(ListGName, ShowsEveryEntryAndEndsWithTheChosenLinePlusOne) {
    kvtest::Driver d;
    GroupNameArray names;
    FillNames(names, {"hull", "deck"});
    ListGName picker(&d.Frame(), wxID_ANY, "Select Group Name", &names);
    ASSERT_EQ(picker.list->GetCount(), 3u);
    EXPECT_EQ(picker.list->GetString(0), "");
    EXPECT_EQ(picker.list->GetString(2), "deck");
    EXPECT_EQ(picker.list->GetName(), "listBox");
    const struct {
        int line;
        int result;
    } cases[] = {{2, 3}, {0, 1}, {wxNOT_FOUND, 0}};
    for (const auto& c : cases) {
        picker.list->SetSelection(c.line);
        picker.OnOK(NoEvent());
        EXPECT_EQ(picker.GetReturnCode(), c.result) << c.line;
    }
    picker.list->SetSelection(1);
    picker.OnCancel(NoEvent());
    EXPECT_EQ(picker.GetReturnCode(), 0);
}

TEST(GroupNamesItem, TheMenuItemEditsTheDocumentsTableAndLinks) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    EXPECT_TRUE(f.GetMenuBar()->IsEnabled(menus::kGroupNamesId));
    FillNames(f.groupNames, {"hull", "deck"});
    FillLinks(f.groupNameLinks, {{300, 1}, {301, 2}});
    wxString title;
    kvtest::Script().dialogs = {[&](wxDialog& dialog) {
        auto& names = dynamic_cast<GroupNameDiag&>(dialog);
        title = names.GetTitle();
        names.grid->SetCellValue(1, 1, "");
        names.OnOK(NoEvent());
        return names.GetReturnCode();
    }};
    wxCommandEvent event(wxEVT_MENU, menus::kGroupNamesId);
    f.GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    EXPECT_EQ(title, "Group Names");
    EXPECT_EQ(Names(f.groupNames), (std::vector<std::string>{"", "deck"}));
    EXPECT_EQ(Links(f.groupNameLinks), (std::vector<std::pair<int, int>>{{301, 1}}));
}

TEST(GroupNamesItem, SelnameSelectsTheGroupsOfThePickedName) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int id : {300, 301, 302, 303}) f.groups.AGroup.AddNew().SetId(id);
    FillNames(f.groupNames, {"hull", "deck"});
    FillLinks(f.groupNameLinks, {{301, 2}, {303, 2}, {300, 1}});
    wxString title;
    std::vector<wxString> lines;
    kvtest::Script().dialogs = {[&](wxDialog& dialog) {
        auto& picker = dynamic_cast<ListGName&>(dialog);
        title = picker.GetTitle();
        for (unsigned i = 0; i < picker.list->GetCount(); ++i) lines.push_back(picker.list->GetString(i));
        picker.list->SetSelection(2);
        picker.OnOK(NoEvent());
        return picker.GetReturnCode();
    }};
    d.Word("selname");
    EXPECT_EQ(title, "Select Group Name");
    EXPECT_EQ(lines, (std::vector<wxString>{"", "hull", "deck"}));
    ASSERT_EQ(f.selection.GetCount(), 2u);
    EXPECT_EQ(f.selection[0].index, 1);
    EXPECT_EQ(f.selection[1].index, 3);
    EXPECT_EQ(f.groups[1].state & 0xF, kStateSelected);
    EXPECT_EQ(f.groups[0].state & 0xF, kStateNormal);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

}  // namespace
