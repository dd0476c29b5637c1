// The properties command over lines, triangles, texts and groups (what OK writes,
// Cancel, mixed and empty selections, undo, a document unchanged by an untouched
// OK) and the text property dialog, driven through the dialogs' handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/group_name_diag.h"
#include "dialogs/proper_diag.h"
#include "dialogs/proper_group_diag.h"
#include "dialogs/proper_line_diag.h"
#include "dialogs/proper_txt_diag.h"
#include "dialogs/tex_form.h"
#include "dialogs/text_diag.h"
#include "engine/events.h"
#include "mainwin/menu_items.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::ChooseIn;
using kvtest::Click;
using kvtest::NoEvent;
using kvtest::Link;
using kvtest::Select;
using kvtest::TypeInto;

// Answers the next dialog: the edit runs on the dialog of the expected type,
// then OK (or Cancel); the title it was shown with is kept.
template <class Dialog, class Edit>
void Answer(wxString& title, bool ok, Edit edit) {
    kvtest::Script().dialogs.push_back([&title, ok, edit](wxDialog& shown) {
        auto* dialog = dynamic_cast<Dialog*>(&shown);
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) return 0;
        title = dialog->GetTitle();
        edit(*dialog);
        if (ok) dialog->OnOK(NoEvent());
        else dialog->OnCancel(NoEvent());
        return dialog->GetReturnCode();
    });
}

CadLine& AddLine(CadForm& f, double x) {
    CadLine& l = f.lines.AddNew();
    l.SetP0(x, 10 + x, 20 + x);
    l.SetP1(x + 1, 2, 3);
    l.SetColor0(0.5, 0.5, 0.5);
    l.SetColor1(0, 1, 0);
    return l;
}

CadText& AddText(CadForm& f, const char* content, double angle) {
    CadText& t = f.texts.AddNew();
    t.SetAttributes({1, 2, 0}, 1, 0, kPlaneXY, angle, 1.0, {1, 1, 1});
    t.SetFontName("stdtext");
    t.Layout(Utf8ToText(content));
    return t;
}

CadGroup& AddGroup(CadForm& f, int id, int texture) {
    CadGroup& g = f.groups.AGroup.AddNew();
    g.SetId(id);
    for (int i = 0; i < 2; ++i) {
        CadTriangle& t = g.triangles.AddNew();
        t.textureIndex = texture;
        t.vertex1 = {1, 0, 0};
        t.vertex2 = {0, 1, 0};
    }
    g.lines.AddNew().SetColor0(0, 0, 1);
    return g;
}

// The texture selector's answer: only the item of texture id `item` selected, then OK.
std::function<int(wxDialog&)> PickTexture(long item) {
    return [item](wxDialog& shown) {
        auto& selector = dynamic_cast<TexFormSel&>(shown);
        for (long i = 0; i < selector.list->GetItemCount(); ++i)
            selector.list->SetItemState(i, i == item ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        selector.OnOK(NoEvent());
        return selector.GetReturnCode();
    };
}

// The name picker's answer: entry `entry` of the group-name table, then OK.
std::function<int(wxDialog&)> PickName(int entry) {
    return [entry](wxDialog& shown) {
        auto& picker = dynamic_cast<ListGName&>(shown);
        picker.list->SetSelection(entry);
        picker.OnOK(NoEvent());
        return picker.GetReturnCode();
    };
}

// The document saved through File > Save As into a folder, then again through
// File > Save: the bytes of the file each time.
struct SavedFile {
    kvtest::TempDir dir;
    CadForm& f;
    explicit SavedFile(CadForm& frame) : f(frame) {
        kvtest::Script().paths.push_back(dir.File("model.kvr"));
        f.OnSaveAs(*f.nullEvent);
    }
    std::string Bytes() {
        f.OnSave(*f.nullEvent);
        return kvtest::ReadBytes(dir.File("model.kvr"));
    }
};

// ---- lines ----

TEST(PropertiesCommand, LinesTakeOnlyTheCellsThatChanged) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, 1);
    AddLine(f, 2);
    AddLine(f, 3);
    Select(f, kSelLine, 0);
    Select(f, kSelLine, 2);
    wxString title;
    kvtest::Script().colours = {wxColour(255, 0, 255)};
    Answer<ProperLineDiag>(title, true, [](ProperLineDiag& dialog) {
        wxGrid& g = *dialog.grid;
        EXPECT_EQ(g.GetCellValue(2, 1), "1.000000");  // the first line
        TypeInto(g, 2, 1, "7.5");
        TypeInto(g, 3, 1, "11");                    // 11.000000 typed as 11: changed
        TypeInto(g, 4, 1, "1,5");                   // not a number: nothing
        TypeInto(g, 6, 1, " 4");                    // a leading blank is fine
        TypeInto(g, 7, 1, "2 ");                    // a trailing one is not
        TypeInto(g, 8, 1, "");
        Click(dialog, 5, 1);
    });
    d.Word("properties");
    EXPECT_EQ(title, "2 Lines selected");
    for (size_t i : {0u, 2u}) {
        const CadLine& l = f.lines[i];
        const double x = i == 0 ? 1 : 3;
        EXPECT_EQ(l.p0.x, 7.5);
        EXPECT_EQ(l.p0.y, 11);
        EXPECT_EQ(l.p0.z, 20 + x);
        EXPECT_EQ(l.p1.x, 4);
        EXPECT_EQ(l.p1.y, 2);
        EXPECT_EQ(l.p1.z, 3);
        EXPECT_EQ(l.color0.x, 0.5);
        EXPECT_EQ(l.color1.x, 1);
        EXPECT_EQ(l.color1.z, 1);
        EXPECT_EQ(l.isSnapLine, 0);
    }
    EXPECT_EQ(f.lines[1].p0.x, 2);  // not selected
    EXPECT_EQ(d.History(), (std::vector<wxString>{"properties"}));
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.EventsOf(EVT_CAD_FOCUS_INPUT).size(), 1u);
    EXPECT_EQ(f.selection.GetCount(), 2u);
    EXPECT_EQ(f.lines[0].state & 0xF, kStateSelected);
    // One undo takes it all back.
    d.Word("undo");
    EXPECT_EQ(f.lines[0].p0.x, 1);
    EXPECT_EQ(f.lines[2].p1.x, 4);
    EXPECT_EQ(f.lines[2].color1.x, 0);
}

// ---- triangles ----

TEST(PropertiesCommand, TrianglesTakeVerticesNormalsUvsTextureAndColours) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 2; ++i) {
        CadTriangle& t = f.triangles.AddNew();
        t.vertex0 = {double(i), 0, 0};
        t.normal2 = {0, 0, double(i)};
        t.uv1 = {0.5, double(i)};
        t.textureIndex = i;
    }
    Select(f, kSelTriangle, 1);
    Select(f, kSelTriangle, 0);
    wxString title;
    kvtest::Script().colours = {wxColour(0, 0, 0)};
    Answer<ProperDiag>(title, true, [](ProperDiag& dialog) {
        wxGrid& g = *dialog.grid;
        EXPECT_EQ(g.GetCellValue(1, 1), "1.000000");  // the first entry names triangle 1
        TypeInto(g, 2, 1, "-2.5");   // point 1 y
        TypeInto(g, 11, 5, "0.5");   // normal 3 z
        TypeInto(g, 7, 3, "0.25");   // u of vertex 2
        TypeInto(g, 1, 3, "3");      // texture id
        Click(dialog, 4, 1);         // colour 2
    });
    d.Word("proper");
    EXPECT_EQ(title, "2 Triangles selected");
    for (size_t i : {0u, 1u}) {
        const CadTriangle& t = f.triangles[i];
        EXPECT_EQ(t.vertex0.x, double(i));
        EXPECT_EQ(t.vertex0.y, -2.5);
        EXPECT_EQ(t.normal2.z, 0.5);
        EXPECT_EQ(t.uv1.u, 0.25);
        EXPECT_EQ(t.uv1.v, double(i));
        EXPECT_EQ(t.textureIndex, 3);
        EXPECT_EQ(t.color1.x, 0);
        EXPECT_EQ(t.color0.x, 1);
    }
    EXPECT_EQ(d.History().front(), "proper");
    d.Word("undo");
    for (size_t i : {0u, 1u}) {
        EXPECT_EQ(f.triangles[i].vertex0.y, 0);
        EXPECT_EQ(f.triangles[i].textureIndex, int(i));
        EXPECT_EQ(f.triangles[i].color1.x, 1);
    }
}

// ---- texts ----

TEST(PropertiesCommand, TextsTakeTheChoicesAndAreLaidOutAgain) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddText(f, "ab", 0);
    AddText(f, "cd", 30);
    AddText(f, "ef", 60);
    for (int i = 0; i < 3; ++i) Select(f, kSelText, i);
    const size_t strokes = f.texts[1].strokes.GetCount();
    ASSERT_GT(strokes, 0u);
    f.texts[1].strokes.Empty();  // comes back with the layout
    wxString title;
    Answer<ProperTxtDiag>(title, true, [](ProperTxtDiag& dialog) {
        wxGrid& g = *dialog.grid;
        EXPECT_EQ(g.GetCellValue(ProperTxtDiag::kAlignRow, 1), "Top left");
        ChooseIn(g, ProperTxtDiag::kAlignRow, 1, "Bottom right");
        ChooseIn(g, ProperTxtDiag::kPlaneRow, 1, "XZ");
        TypeInto(g, ProperTxtDiag::kHeightRow, 1, "2");
    });
    d.Word("properties");
    EXPECT_EQ(title, "3 Text selected");
    for (size_t i = 0; i < 3; ++i) {
        const CadText& t = f.texts[i];
        EXPECT_EQ(t.justification, 9);
        EXPECT_EQ(t.plane, kPlaneXZ);
        EXPECT_EQ(t.height, 2);
        EXPECT_EQ(t.angle, 30.0 * double(i));
        EXPECT_EQ(t.mirrored, 0);
    }
    EXPECT_EQ(TextToUtf8(f.texts[2].text), "ef");
    EXPECT_EQ(f.texts[1].strokes.GetCount(), strokes);
    // Content, font and the mirror flag; a two-line content keeps its stored form.
    Answer<ProperTxtDiag>(title, true, [](ProperTxtDiag& dialog) {
        wxGrid& g = *dialog.grid;
        TypeInto(g, ProperTxtDiag::kTextRow, 1, "one\\ntwo");
        ChooseIn(g, ProperTxtDiag::kFlipRow, 1, "True");
    });
    d.Word("properties");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(TextToUtf8(f.texts[i].text), "one\\ntwo");
        EXPECT_EQ(f.texts[i].mirrored, 1);
        EXPECT_EQ(f.texts[i].lineCount, 2);
    }
    // Even an OK that changes nothing lays every text out again.
    f.texts[0].strokes.Empty();
    Answer<ProperTxtDiag>(title, true, [](ProperTxtDiag&) {});
    d.Word("properties");
    EXPECT_GT(f.texts[0].strokes.GetCount(), 0u);
    // The untouched OK changed nothing of the model and left no undo level:
    // one undo takes back the content and mirror change.
    d.Word("undo");
    EXPECT_EQ(TextToUtf8(f.texts[2].text), "ef");
    EXPECT_EQ(f.texts[2].mirrored, 0);
    EXPECT_EQ(f.texts[2].justification, 9);
    EXPECT_EQ(f.texts[2].lineCount, 1);
    // The first text's own plane chosen again in its list reaches a text on another.
    f.texts[1].plane = kPlaneYZ;
    f.selection.Empty();
    for (int i = 0; i < 3; ++i) Select(f, kSelText, i);
    Answer<ProperTxtDiag>(title, true, [](ProperTxtDiag& dialog) {
        ChooseIn(*dialog.grid, ProperTxtDiag::kPlaneRow, 1, "XZ");
    });
    d.Word("properties");
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.texts[i].plane, kPlaneXZ) << i;
}

// ---- groups ----

TEST(PropertiesCommand, GroupsTakeOnlyWhatTheUserChanged) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddGroup(f, 300, 3);
    AddGroup(f, 301, 5);
    f.groups[1].displayMask = kShowLines;
    f.groupNames.AddNew().name = "hull";
    Select(f, kSelGroup, 0);
    Select(f, kSelGroup, 1);
    // Untouched: each group keeps its own texture and show flags.
    wxString title;
    Answer<ProperGroupDiag>(title, true, [](ProperGroupDiag&) {});
    d.Word("properties");
    EXPECT_EQ(title, "2 Group selected");
    EXPECT_EQ(f.groups[0].triangles[0].textureIndex, 3);
    EXPECT_EQ(f.groups[1].triangles[1].textureIndex, 5);
    EXPECT_EQ(f.groups[1].displayMask, kShowLines);
    EXPECT_EQ(f.groups[0].displayMask, kShowAll);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);
    // Texture, a show flag, the colour and the name, changed: every group takes
    // them; an id cannot change for two groups.
    kvtest::ScriptedModal& s = kvtest::Script();
    s.colours = {wxColour(255, 0, 0)};
    s.messageAnswers = {wxOK};
    Answer<ProperGroupDiag>(title, true, [&](ProperGroupDiag& dialog) {
        wxGrid& g = *dialog.grid;
        TypeInto(g, ProperGroupDiag::kTextureRow, 1, "2");
        Click(dialog, 3, ProperGroupDiag::kShowCol);  // texts off
        Click(dialog, ProperGroupDiag::kColorRow, 1);
        TypeInto(g, ProperGroupDiag::kIdRow, 1, "400");
        s.dialogs.push_front(PickName(1));
        Click(dialog, ProperGroupDiag::kNameRow, 1);
    });
    d.Word("properties");
    EXPECT_TRUE(s.dialogs.empty());
    for (size_t i : {0u, 1u}) {
        const CadGroup& g = f.groups[i];
        EXPECT_EQ(g.triangles[0].textureIndex, 2);
        EXPECT_EQ(g.displayMask & kShowTexts, 0);
        EXPECT_EQ(g.lines[0].color0.x, 1);
        EXPECT_EQ(g.GetNameIndex(f.groupNameLinks), 1);
        EXPECT_EQ(g.id, 300 + int(i));
    }
    EXPECT_EQ(f.groups[0].displayMask, kShowAll & ~kShowTexts);
    EXPECT_EQ(f.groups[1].displayMask, kShowLines);
    ASSERT_EQ(s.shown.size(), 1u);
    EXPECT_EQ(s.shown[0].message, "ID can't be changed for multiples groups");
    EXPECT_EQ(s.shown[0].caption, "Message");
    EXPECT_EQ(s.shown[0].style & wxICON_INFORMATION, wxICON_INFORMATION);
    const int colourChanged = dynamic_cast<ProperGroupDiag*>(d.Engine().m_propertyDialogs[cmds::kGroupDialog])
                                  ->colorChanged;
    EXPECT_EQ(colourChanged, 0);
    // Undo gives each group its own texture, show flags and colour back, and
    // the names and links as they were before the command.
    d.Word("undo");
    EXPECT_EQ(f.groups[0].triangles[0].textureIndex, 3);
    EXPECT_EQ(f.groups[1].triangles[1].textureIndex, 5);
    EXPECT_EQ(f.groups[0].displayMask, kShowAll);
    EXPECT_EQ(f.groups[1].displayMask, kShowLines);
    EXPECT_EQ(f.groups[0].lines[0].color0.z, 1);
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);
}

TEST(PropertiesCommand, AGroupsIdChangesOnlyToAFreeIdAboveZeroAndItsNameLinksFollow) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddGroup(f, 300, 0);
    AddGroup(f, 301, 0);
    f.groupNames.AddNew().name = "hull";
    f.groupNames.AddNew().name = "deck";
    Link(f, 300, 1);
    // A link left keyed by an id no group has: it must not name the group
    // that takes that id.
    Link(f, 450, 2);
    Select(f, kSelGroup, 0);
    kvtest::ScriptedModal& s = kvtest::Script();
    const struct {
        const char* typed;
        const char* message;
        int id;
    } cases[] = {{"0300", "ID number It's not free", 300}, {"301", "ID number It's not free", 300},
                 {"0", "ID number must be greater than 0", 300}, {"-5", "ID number must be greater than 0", 300},
                 {"12x", nullptr, 300}, {"450", nullptr, 450}};
    for (const auto& c : cases) {
        s.shown.clear();
        if (c.message) s.messageAnswers = {wxOK};
        wxString title;
        const wxString typed = c.typed;
        Answer<ProperGroupDiag>(title, true, [typed](ProperGroupDiag& dialog) {
            TypeInto(*dialog.grid, ProperGroupDiag::kIdRow, 1, typed);
        });
        d.Word("properties");
        EXPECT_EQ(f.groups[0].id, c.id) << c.typed;
        ASSERT_EQ(s.shown.size(), c.message ? 1u : 0u) << c.typed;
        if (c.message) {
            EXPECT_EQ(s.shown[0].message, c.message);
        }
    }
    ASSERT_EQ(f.groupNameLinks.GetCount(), 1u);
    EXPECT_EQ(f.groupNameLinks[0].groupId, 450);
    EXPECT_EQ(f.groups[0].GetNameIndex(f.groupNameLinks), 1);
    // Undo gives the group its old id back, and its name with it.
    d.Word("undo");
    EXPECT_EQ(f.groups[0].id, 300);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 1u);
    EXPECT_EQ(f.groupNameLinks[0].groupId, 300);
    EXPECT_EQ(f.groups[0].GetNameIndex(f.groupNameLinks), 1);
    // An undo of a command that moved no id moves no link.
    d.Word("undo");
    EXPECT_EQ(f.groupNameLinks[0].groupId, 300);
}

// ---- every kind ----

TEST(PropertiesCommand, MixedAndEmptySelectionsShowNothingAndCancelWritesNothing) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, 1);
    f.triangles.AddNew();
    d.Word("properties");  // nothing selected: only the echo
    EXPECT_EQ(d.History(), (std::vector<wxString>{"properties"}));
    Select(f, kSelLine, 0);
    Select(f, kSelTriangle, 0);
    d.ClearHistory();
    d.ClearEvents();
    d.Word("properties");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"properties", "Only the same object type"}));
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(d.EventsOf(EVT_CAD_FOCUS_INPUT).size(), 1u);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    // Cancel: nothing written, the engine idle, the focus back on the input line.
    f.selection.Empty();
    Select(f, kSelLine, 0);
    wxString title;
    kvtest::Script().colours = {wxColour(0, 0, 0)};
    Answer<ProperLineDiag>(title, false, [](ProperLineDiag& dialog) {
        TypeInto(*dialog.grid, 2, 1, "99");
        Click(dialog, 1, 1);
        EXPECT_EQ(dialog.color1->Color().x, 0.0);
    });
    d.ClearEvents();
    d.Word("properties");
    EXPECT_EQ(f.lines[0].p0.x, 1);
    EXPECT_EQ(f.lines[0].color0.x, 0.5);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.EventsOf(EVT_CAD_FOCUS_INPUT).size(), 1u);
    // A selection entry left from an earlier document names nothing.
    f.selection.Empty();
    kvtest::AddEntry(f, kSelLine, 7);
    d.Word("properties");
    EXPECT_TRUE(kvtest::Script().dialogs.empty());
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// Every entity of a kind selected, each unlike the first in some field, and
// OK pressed without touching anything: the file saved afterwards is the file
// saved before, byte for byte, for each of the four dialogs.
TEST(PropertiesCommand, AnUntouchedOkLeavesTheSavedDocumentAsItWas) {
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, 1);
    f.lines[0].SetP1(1.0 / 3, 0.1, 1e-7);
    AddLine(f, 2).isSnapLine = 1;
    for (int i = 0; i < 3; ++i) {
        CadTriangle& t = f.triangles.AddNew();
        t.vertex1 = {0.1 * i, 0.2, 2.0 / 3};
        t.uv2 = {1.0 / 7, 0.3 * i};
        t.textureIndex = i == 0 ? 1 : 2;
        t.color0 = {i * 0.25, 0, 1};
    }
    AddText(f, "one\\ntwo", 1.0 / 9);
    AddText(f, "three", 45).justification = 5;
    AddGroup(f, 300, 3);
    AddGroup(f, 301, 5).displayMask = kShowLines;
    f.groups[1].triangles[1].textureIndex = 1;  // "<>" were it first
    f.groupNames.AddNew().name = "hull";
    f.groupNames.AddNew().name = "deck";
    // A file written elsewhere may link one id to two names; the readers keep both.
    Link(f, 300, 1);
    Link(f, 300, 2);
    Link(f, 301, 2);
    d.Engine().m_textureNames.Add("/t/a.png");
    d.Engine().m_textureNames.Add("/t/b.png");
    SavedFile file(f);
    const std::string before = file.Bytes();
    ASSERT_FALSE(before.empty());
    const struct {
        int kind;
        size_t count;
    } kinds[] = {{kSelLine, 2}, {kSelTriangle, 3}, {kSelText, 2}, {kSelGroup, 2}, {kSelGroup, 1}};
    for (const auto& k : kinds) {
        f.selection.Empty();
        for (size_t i = 0; i < k.count; ++i) Select(f, k.kind, i);
        kvtest::Script().dialogs.push_back([](wxDialog& shown) {
            kvtest::Press(shown, wxID_OK);
            return shown.GetReturnCode();
        });
        d.Word("properties");
        EXPECT_TRUE(kvtest::Script().dialogs.empty()) << k.kind;
        const std::string after = file.Bytes();
        const size_t differ = std::mismatch(after.begin(), after.end(), before.begin(), before.end()).first -
                              after.begin();
        EXPECT_TRUE(after == before) << "kind " << k.kind << ", " << k.count << " selected: first differing byte "
                                     << differ << " of " << before.size();
    }
    ASSERT_EQ(f.groupNameLinks.GetCount(), 3u);
    EXPECT_EQ(f.groupNameLinks[0].nameIndex, 1);
    EXPECT_EQ(f.groupNameLinks[1].nameIndex, 2);
}

// What the user sets in the dialog reaches every selected entity, also when it
// equals the first one's own value: a texture chosen in the selector, a
// coordinate typed again, a colour picked in the colour dialog. What the user
// leaves alone stays each entity's own.
TEST(PropertiesCommand, TheFirstTrianglesOwnValuesSetInTheDialogReachEveryTriangle) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    d.Engine().m_textureNames.Add("/t/a.png");
    d.Engine().m_textureNames.Add("/t/b.png");
    const int textures[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
        CadTriangle& t = f.triangles.AddNew();
        t.textureIndex = textures[i];
        t.vertex0 = {double(i), 10.0 + i, 0};
        t.color1 = {i == 0 ? 1.0 : 0.0, 0, 0};
        t.uv0 = {0.5, 0.1 * i};
    }
    for (size_t i = 0; i < 3; ++i) Select(f, kSelTriangle, i);
    kvtest::ScriptedModal& s = kvtest::Script();
    s.colours = {wxColour(255, 0, 0)};
    wxString title;
    Answer<ProperDiag>(title, true, [&s](ProperDiag& dialog) {
        EXPECT_EQ(dialog.grid->GetCellValue(1, 3), "1");
        s.dialogs.push_back(PickTexture(1));
        Click(dialog, 1, 3);                        // the selector: texture 1 again
        TypeInto(*dialog.grid, 1, 1, "0.000000");  // point 1 x, as it stands
        Click(dialog, 4, 1);                        // colour 2: the first one's red
    });
    d.Word("properties");
    EXPECT_EQ(title, "3 Triangles selected");
    EXPECT_TRUE(s.dialogs.empty());
    for (size_t i = 0; i < 3; ++i) {
        const CadTriangle& t = f.triangles[i];
        EXPECT_EQ(t.textureIndex, 1) << i;
        EXPECT_EQ(t.vertex0.x, 0) << i;
        EXPECT_EQ(t.color1.x, 1) << i;
        EXPECT_EQ(t.vertex0.y, 10.0 + double(i)) << i;  // left alone
        EXPECT_EQ(t.uv0.v, 0.1 * double(i)) << i;
    }
    // One undo gives each its own again.
    d.Word("undo");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.triangles[i].textureIndex, textures[i]) << i;
        EXPECT_EQ(f.triangles[i].vertex0.x, double(i)) << i;
    }
}

// The same for groups: the first group's texture chosen in the selector and
// its show flag clicked off and on again reach every selected group; a show
// flag the user did not click stays each group's own.
TEST(PropertiesCommand, TheFirstGroupsTextureAndShowFlagSetInTheDialogReachEveryGroup) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (int i = 0; i < 3; ++i) d.Engine().m_textureNames.Add(wxString::Format("/t/%d.png", i));
    AddGroup(f, 300, 3);
    AddGroup(f, 301, 5).displayMask = kShowAll & ~kShowLines;
    AddGroup(f, 302, 5).displayMask = kShowAll & ~(kShowLines | kShowTriangles);
    f.groups[2].triangles[0].textureIndex = 2;  // its triangles differ
    for (size_t i = 0; i < 3; ++i) Select(f, kSelGroup, i);
    kvtest::ScriptedModal& s = kvtest::Script();
    wxString title;
    Answer<ProperGroupDiag>(title, true, [&s](ProperGroupDiag& dialog) {
        EXPECT_EQ(dialog.grid->GetCellValue(ProperGroupDiag::kTextureRow, 1), "3");
        s.dialogs.push_back(PickTexture(3));
        Click(dialog, ProperGroupDiag::kTextureRow, 1);
        Click(dialog, 1, ProperGroupDiag::kShowCol);  // lines off ...
        Click(dialog, 1, ProperGroupDiag::kShowCol);  // ... and on again, as the first group has them
        EXPECT_EQ(dialog.grid->GetCellValue(1, ProperGroupDiag::kShowCol), "1");
    });
    d.Word("properties");
    EXPECT_EQ(title, "3 Group selected");
    EXPECT_TRUE(s.dialogs.empty());
    for (size_t i = 0; i < 3; ++i) {
        const CadGroup& g = f.groups[i];
        for (size_t t = 0; t < g.triangles.GetCount(); ++t) EXPECT_EQ(g.triangles[t].textureIndex, 3) << i;
        EXPECT_NE(g.displayMask & kShowLines, 0) << i;
    }
    EXPECT_NE(f.groups[1].displayMask & kShowTriangles, 0);
    EXPECT_EQ(f.groups[2].displayMask & kShowTriangles, 0);  // not clicked: its own
    EXPECT_EQ(f.groupNameLinks.GetCount(), 0u);
}

// A group whose id has two name links: OK without touching anything keeps both
// as they are; a name chosen in the picker goes into both, so every reader of
// the links, and the dialog itself, shows the chosen name.
TEST(PropertiesCommand, AGroupWithTwoNameLinksKeepsThemUntilTheUserChoosesAName) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddGroup(f, 300, 0);
    f.groupNames.AddNew().name = "hull";
    f.groupNames.AddNew().name = "deck";
    Link(f, 300, 1);
    Link(f, 300, 2);
    Select(f, kSelGroup, 0);
    wxString title;
    wxString shown;
    Answer<ProperGroupDiag>(title, true, [&shown](ProperGroupDiag& dialog) {
        shown = dialog.grid->GetCellValue(ProperGroupDiag::kNameRow, 1);
    });
    d.Word("properties");
    EXPECT_EQ(shown, "deck");  // the later link
    ASSERT_EQ(f.groupNameLinks.GetCount(), 2u);
    EXPECT_EQ(f.groupNameLinks[0].nameIndex, 1);
    EXPECT_EQ(f.groupNameLinks[1].nameIndex, 2);
    // "hull" chosen in the name picker.
    kvtest::ScriptedModal& s = kvtest::Script();
    Answer<ProperGroupDiag>(title, true, [&s](ProperGroupDiag& dialog) {
        s.dialogs.push_back(PickName(1));
        Click(dialog, ProperGroupDiag::kNameRow, 1);
    });
    d.Word("properties");
    EXPECT_TRUE(s.dialogs.empty());
    ASSERT_EQ(f.groupNameLinks.GetCount(), 2u);
    EXPECT_EQ(f.groupNameLinks[0].nameIndex, 1);
    EXPECT_EQ(f.groupNameLinks[1].nameIndex, 1);
    EXPECT_EQ(f.groups[0].GetNameIndex(f.groupNameLinks), 1);
    Answer<ProperGroupDiag>(title, false, [&shown](ProperGroupDiag& dialog) {
        shown = dialog.grid->GetCellValue(ProperGroupDiag::kNameRow, 1);
    });
    d.Word("properties");
    EXPECT_EQ(shown, "hull");
}

TEST(PropertiesCommand, KeywordsAndTheMenuItemRunIt) {
    kvtest::Driver d;
    EXPECT_TRUE(d.Frame().GetMenuBar()->IsEnabled(45));
    d.Menu(45);
    EXPECT_EQ(d.History(), (std::vector<wxString>{"properties"}));
    d.Word("proper");
    EXPECT_EQ(d.LastLine(), "proper");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
}

// The title counts the selection in the language's plural forms; the English
// titles stay as they are for every count.
TEST(PropertiesCommand, TitlesCountInTheCataloguesPluralForms) {
    struct Case {
        long language;
        int groups;
        const char* title;
    };
    for (const Case& c : {Case{1, 1, "1 grupo seleccionado"}, Case{1, 2, "2 grupos seleccionados"},
                          Case{0, 1, "1 Group selected"}, Case{0, 2, "2 Group selected"}}) {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, c.language, KV_DATA_DIR);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        for (int i = 0; i < c.groups; ++i) {
            AddGroup(f, 300 + i, 0);
            Select(f, kSelGroup, f.groups.GetCount() - 1);
        }
        wxString title;
        Answer<ProperGroupDiag>(title, false, [](ProperGroupDiag&) {});
        d.Word("properties");
        EXPECT_EQ(title, wxString::FromUTF8(c.title));
    }
}

// ---- the text property dialog ----

TEST(ProperTxtDiag, ShowsTheTextsCellsAndRefusesValuesOutsideItsLists) {
    kvtest::Driver d;
    ProperTxtDiag dialog(&d.Engine(), wxID_ANY, "Properties");
    wxGrid& g = *dialog.grid;
    ASSERT_EQ(g.GetNumberRows(), 11);
    ASSERT_EQ(g.GetNumberCols(), 2);
    CadText text;
    text.SetAttributes({1.5, -2, 0}, 9, 1, kPlaneXY, 90, 2.5, {0, 1, 0});
    text.text = Utf8ToText("one\\ntwo");
    text.fontName = "stdtext";
    dialog.SetText(text);
    const char* const labels[] = {"Point", "X", "Y", "Z", "Align", "Flip", "Plane", "Angle", "Height", "Text", "Font"};
    const char* const values[] = {"|   Color", "1.500000", "-2.000000", "0.000000", "Bottom right", "True", "XY",
                                  "90.000000", "2.500000", "one\\ntwo", "stdtext"};
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(g.GetCellValue(row, 0), labels[row]);
        EXPECT_EQ(g.GetCellValue(row, 1), values[row]);
        EXPECT_TRUE(g.IsReadOnly(row, 0));
    }
    EXPECT_EQ(g.GetCellBackgroundColour(1, 0), wxColour(192, 192, 192));
    EXPECT_EQ(g.GetCellBackgroundColour(4, 0), wxColour(0, 0, 255));
    EXPECT_EQ(dialog.color->Color().y, 1.0);
    for (int row : {ProperTxtDiag::kAlignRow, ProperTxtDiag::kFlipRow, ProperTxtDiag::kPlaneRow}) {
        wxGridCellEditor* editor = g.GetCellEditor(row, 1);
        EXPECT_NE(dynamic_cast<wxGridCellChoiceEditor*>(editor), nullptr) << row;
        editor->DecRef();
    }
    EXPECT_EQ(dialog.alignNames.size(), 9u);
    EXPECT_EQ(dialog.AlignName(1), "Top left");
    // A damaged record's justification, mirror flag or plane shows as nothing.
    text.justification = 0;
    text.mirrored = 2;
    text.plane = -1;
    dialog.SetText(text);
    EXPECT_EQ(g.GetCellValue(ProperTxtDiag::kAlignRow, 1), "");
    EXPECT_EQ(g.GetCellValue(ProperTxtDiag::kFlipRow, 1), "");
    EXPECT_EQ(g.GetCellValue(ProperTxtDiag::kPlaneRow, 1), "");
    text.justification = 10;
    text.plane = 3;
    dialog.SetText(text);
    EXPECT_EQ(g.GetCellValue(ProperTxtDiag::kAlignRow, 1), "");
    EXPECT_EQ(g.GetCellValue(ProperTxtDiag::kPlaneRow, 1), "");
}

TEST(ProperTxtDiag, TheContentCellOpensTheTextEntryWithRealLineBreaks) {
    kvtest::Driver d;
    ProperTxtDiag dialog(&d.Engine(), wxID_ANY, "Properties");
    CadText text;
    text.SetAttributes({0, 0, 0}, 1, 0, kPlaneXY, 0, 1, {1, 0, 0});
    text.text = Utf8ToText("one\\ntwo");
    dialog.SetText(text);
    // The entry dialog shows real line breaks; a third line typed there comes
    // back in the stored form, Cancel keeps the cell.
    std::vector<wxString> seen;
    auto answer = [&seen](bool ok) {
        kvtest::Script().dialogs.push_back([&seen, ok](wxDialog& shown) {
            auto& entry = dynamic_cast<TextDiag&>(shown);
            seen.push_back(entry.GetTitle() + "|" + entry.editor->GetValue());
            entry.editor->ChangeValue(entry.editor->GetValue() + "\nthree");
            kvtest::Press(entry, ok ? wxID_OK : wxID_CANCEL);
            return entry.GetReturnCode();
        });
    };
    answer(true);
    Click(dialog, ProperTxtDiag::kTextRow, 1, 1, 5);  // the border zone: nothing
    Click(dialog, ProperTxtDiag::kTextRow, 1, -2, 5);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(dialog.edited.Has(ProperTxtDiag::kTextRow, 1));
    Click(dialog, ProperTxtDiag::kTextRow, 1);
    EXPECT_TRUE(dialog.edited.Has(ProperTxtDiag::kTextRow, 1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Text|one\ntwo");
    EXPECT_EQ(dialog.grid->GetCellValue(ProperTxtDiag::kTextRow, 1), "one\\ntwo\\nthree");
    answer(false);
    Click(dialog, ProperTxtDiag::kTextRow, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "Text|one\ntwo\nthree");
    EXPECT_EQ(dialog.grid->GetCellValue(ProperTxtDiag::kTextRow, 1), "one\\ntwo\\nthree");
    // The colour cell: a cancelled colour dialog leaves the swatch; the text stays.
    kvtest::Script().colours = {wxColour(), wxColour(0, 0, 255)};
    Click(dialog, 0, 1);
    EXPECT_EQ(dialog.color->Color().x, 1.0);
    Click(dialog, 0, 1);
    EXPECT_EQ(dialog.color->Color().z, 1.0);
    EXPECT_EQ(kvtest::Script().colourPresets[0], wxColour(255, 0, 0));
    EXPECT_EQ(dialog.grid->GetCellValue(0, 1), "|   Color");
    dialog.OnCancel(NoEvent());
    EXPECT_EQ(dialog.GetReturnCode(), 0);
}

}  // namespace
