// The texture list editor (thumbnails, the folder rule of Add and Change, Remove,
// OK and Cancel, File > Texture files with the viewports' reload) and the
// texture selector, driven through their handlers and the scripted modal seam.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/tex_form.h"
#include "dialogs/texture_items.h"
#include "mainwin/menu_items.h"
#include "support/dialog_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/heap_support.h"
#include "support/memory_limit.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "support/wx_harness.h"

namespace {

using kvtest::NoEvent;

// Written uncompressed, with the compressor's least memory: the tests of long
// lists write a thousand.
void WritePng(const wxString& path, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), r, g, b);
    image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 0);
    image.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_MEM_LEVEL, 1);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
}

std::vector<wxString> ItemTexts(const wxListCtrl& list) {
    std::vector<wxString> texts;
    for (long i = 0; i < list.GetItemCount(); ++i) texts.push_back(list.GetItemText(i));
    return texts;
}

std::vector<wxString> Entries(const wxArrayString& files) { return {files.begin(), files.end()}; }

void SelectOnly(wxListCtrl& list, long item) {
    for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, wxLIST_STATE_SELECTED);
    if (item >= 0) list.SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

long Selected(const wxListCtrl& list) { return list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

int ImageOf(const wxListCtrl& list, long item) {
    wxListItem info;
    info.SetId(item);
    info.SetMask(wxLIST_MASK_IMAGE);
    list.GetItem(info);
    return info.GetImage();
}

// The colour at the middle of a thumbnail; none where it is transparent.
wxColour Middle(const wxBitmap& thumbnail) {
    const wxImage image = thumbnail.ConvertToImage();
    const int m = textureitems::kThumbnailSize / 2;
    if (image.HasMask() && image.GetRed(m, m) == image.GetMaskRed() && image.GetGreen(m, m) == image.GetMaskGreen() &&
        image.GetBlue(m, m) == image.GetMaskBlue())
        return wxNullColour;
    return wxColour(image.GetRed(m, m), image.GetGreen(m, m), image.GetBlue(m, m));
}

// The colour at the middle of a thumbnail of the image list, as the list shows
// it once it comes into view.
wxColour ThumbnailMiddle(textureitems::ThumbnailList& images, int index) { return Middle(images.Thumbnail(index)); }

// The same of the thumbnail the list holds now, read or not.
wxColour HeldMiddle(const wxImageList& images, int index) { return Middle(images.GetBitmap(index)); }

// A folder with red.png and blue.png, and a second folder with green.png.
struct TextureFolders {
    kvtest::TempDir model, other;
    TextureFolders() {
        WritePng(model.File("red.png"), 255, 0, 0);
        WritePng(model.File("blue.png"), 0, 0, 255);
        WritePng(other.File("green.png"), 0, 255, 0);
    }
};

// ---- the texture list editor ----

TEST(TexForm, ShowsEveryEntryByNameWithItsOwnThumbnailAndAGapForAnUnreadableFile) {
    TextureFolders f;
    WritePng(f.model.File("my-wood.png"), 128, 64, 0);
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    list.Add(f.model.path + "/missing.png");
    list.Add("/old/maps/my-wood.png");
    list.Add(f.other.File("green.png"));
    TexForm form(&d.Frame(), wxID_ANY, "Set Texture Files", &list, f.model.path);
    // Entries outside the model's folder are marked, and the note says why.
    EXPECT_EQ(ItemTexts(*form.list), (std::vector<wxString>{"#1-red.png", "#2-missing.png",
                                                            "#3-my-wood.png (in another folder)",
                                                            "#4-green.png (in another folder)"}));
    EXPECT_TRUE(form.outsideNote->IsShown());
    EXPECT_TRUE(form.outsideNote->GetLabel().StartsWith(
        "(in another folder): the picture is not in the model's folder " + f.model.path + ", "))
        << form.outsideNote->GetLabel();
    EXPECT_EQ(Entries(form.files), Entries(list));
    ASSERT_EQ(form.thumbnails->GetImageCount(), 4);
    for (long i = 0; i < 4; ++i) EXPECT_EQ(ImageOf(*form.list, i), i);
    EXPECT_EQ(ThumbnailMiddle(*form.thumbnails, 0), wxColour(255, 0, 0));
    EXPECT_FALSE(ThumbnailMiddle(*form.thumbnails, 1).IsOk());  // transparent, not a neighbour's picture
    EXPECT_FALSE(ThumbnailMiddle(*form.thumbnails, 2).IsOk());
    EXPECT_EQ(ThumbnailMiddle(*form.thumbnails, 3), wxColour(0, 255, 0));
    EXPECT_EQ(form.thumbnails->GetSize(), wxSize(64, 64));
    EXPECT_EQ(form.list->GetWindowStyle() & (wxLC_ICON | wxLC_SINGLE_SEL), wxLC_ICON | wxLC_SINGLE_SEL);
    EXPECT_EQ(form.addButton->GetId(), 90);
    EXPECT_EQ(form.removeButton->GetId(), 91);
    EXPECT_EQ(form.changeButton->GetId(), 92);
    EXPECT_EQ(form.addButton->GetLabel(), "Add...");
    EXPECT_EQ(form.changeButton->GetLabel(), "Change...");
    // OK puts an entry from elsewhere in the model's folder under its own name
    // when the folder has a file of that name (only the first "-" of an item
    // separates the number); one the folder does not have stays where it is.
    // Each is said.
    form.OnOK(NoEvent());
    EXPECT_EQ(form.GetReturnCode(), 1);
    EXPECT_EQ(Entries(form.files),
              (std::vector<wxString>{f.model.File("red.png"), f.model.File("missing.png"), f.model.File("my-wood.png"),
                                     f.other.File("green.png")}));
    EXPECT_EQ(form.outsideLines,
              (std::vector<wxString>{"Texture /old/maps/my-wood.png now names " + f.model.File("my-wood.png") +
                                         ", the file of the same name in the model's folder",
                                     "Texture " + f.other.File("green.png") +
                                         " is outside the model's folder and will not be found when the model is "
                                         "opened: copy it to " + f.model.path}));
    // The list it started from is never written.
    EXPECT_EQ(list[2], "/old/maps/my-wood.png");
}

TEST(TexForm, AddTakesOnlyFilesOfTheModelsFolder) {
    TextureFolders f;
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    TexForm form(&d.Frame(), wxID_ANY, "T", &list, f.model.path);
    kvtest::ScriptedModal& s = kvtest::Script();
    s.paths = {f.model.File("blue.png"), f.model.File("blue.png"), f.other.File("green.png"), ""};
    s.messageAnswers = {wxOK};
    for (int i = 0; i < 4; ++i) form.OnAdd(NoEvent());
    ASSERT_EQ(s.fileDialogs.size(), 4u);
    EXPECT_EQ(s.fileDialogs[0].wildcard, "Images files(*.*)|*.*");
    EXPECT_EQ(s.fileDialogs[0].style & wxFD_OPEN, wxFD_OPEN);
    // The same file twice gives two entries; the other folder is refused, a
    // cancelled dialog changes nothing.
    EXPECT_EQ(ItemTexts(*form.list), (std::vector<wxString>{"#1-red.png", "#2-blue.png", "#3-blue.png"}));
    EXPECT_EQ(Entries(form.files),
              (std::vector<wxString>{f.model.File("red.png"), f.model.File("blue.png"), f.model.File("blue.png")}));
    EXPECT_EQ(form.thumbnails->GetImageCount(), 3);
    EXPECT_EQ(ImageOf(*form.list, 2), 2);
    EXPECT_EQ(ThumbnailMiddle(*form.thumbnails, 2), wxColour(0, 0, 255));
    ASSERT_EQ(s.shown.size(), 1u);
    EXPECT_EQ(s.shown[0].message, "File must be in the directory " + f.model.path);
    EXPECT_EQ(s.shown[0].caption, "Error");
    EXPECT_EQ(s.shown[0].style & (wxOK | wxICON_ERROR), wxOK | wxICON_ERROR);
    // A folder given with its closing separator is the same folder.
    TexForm slashed(&d.Frame(), wxID_ANY, "T", &list, f.model.path + "/");
    s.paths = {f.model.File("blue.png")};
    slashed.OnAdd(NoEvent());
    EXPECT_EQ(Entries(slashed.files), (std::vector<wxString>{f.model.File("red.png"), f.model.File("blue.png")}));
}

// A model that was never saved has no folder: Add and Change are refused with
// the folder shown empty, and OK keeps every entry's own full path.
TEST(TexForm, WithoutAModelFolderAddAndChangeAreRefusedAndOkKeepsFullPaths) {
    TextureFolders f;
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    list.Add(f.other.File("green.png"));
    TexForm form(&d.Frame(), wxID_ANY, "T", &list, wxEmptyString);
    kvtest::ScriptedModal& s = kvtest::Script();
    s.paths = {f.model.File("blue.png"), f.model.File("blue.png")};
    s.messageAnswers = {wxOK, wxOK};
    form.OnAdd(NoEvent());
    SelectOnly(*form.list, 0);
    form.OnChange(NoEvent());
    ASSERT_EQ(s.shown.size(), 2u);
    EXPECT_EQ(s.shown[0].message, "File must be in the directory ");
    EXPECT_EQ(s.shown[1].message, "File must be in the directory ");
    EXPECT_EQ(ItemTexts(*form.list), (std::vector<wxString>{"#1-red.png", "#2-green.png"}));
    EXPECT_FALSE(form.outsideNote->IsShown());
    form.OnOK(NoEvent());
    EXPECT_EQ(Entries(form.files), Entries(list));
    EXPECT_TRUE(form.outsideLines.empty());
}

TEST(TexForm, RemoveRenumbersTheItemsAndKeepsEachThumbnailWithItsEntry) {
    TextureFolders f;
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    list.Add(f.other.File("green.png"));
    list.Add(f.model.File("blue.png"));
    TexForm form(&d.Frame(), wxID_ANY, "T", &list, f.model.path);
    SelectOnly(*form.list, -1);
    form.OnRemove(NoEvent());  // nothing selected: nothing happens
    EXPECT_EQ(form.files.size(), 3u);
    SelectOnly(*form.list, 1);
    form.OnRemove(NoEvent());
    EXPECT_EQ(ItemTexts(*form.list), (std::vector<wxString>{"#1-red.png", "#2-blue.png"}));
    EXPECT_EQ(Entries(form.files), (std::vector<wxString>{f.model.File("red.png"), f.model.File("blue.png")}));
    ASSERT_EQ(form.thumbnails->GetImageCount(), 2);
    EXPECT_EQ(ImageOf(*form.list, 1), 1);
    EXPECT_EQ(ThumbnailMiddle(*form.thumbnails, 1), wxColour(0, 0, 255));
    // The item that took the removed one's place is selected; when the last
    // one goes, the new last one is.
    EXPECT_EQ(Selected(*form.list), 1);
    form.OnRemove(NoEvent());
    EXPECT_EQ(ItemTexts(*form.list), std::vector<wxString>{"#1-red.png"});
    EXPECT_EQ(Selected(*form.list), 0);
    form.OnRemove(NoEvent());
    EXPECT_EQ(form.list->GetItemCount(), 0);
    form.OnOK(NoEvent());  // an empty list is a list too
    EXPECT_TRUE(form.files.empty());
    EXPECT_EQ(form.GetReturnCode(), 1);
}

// Before a picture that triangles stand on goes, the question says how many,
// in the number that count takes, in either language.
TEST(TexForm, TheQuestionBeforeRemovingAPictureTakesTheNumberOfItsTriangles) {
    TextureFolders f;
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    list.Add(f.model.File("blue.png"));
    const struct {
        bool spanish;
        long long uses;
        const char* question;
    } cases[] = {
        {false, 1, "The picture red.png is used by 1 triangle. Remove it? Its triangle will be drawn without texture."},
        {false, 2,
         "The picture red.png is used by 2 triangles. Remove it? Its triangles will be drawn without texture."},
        {true, 1, "La imagen red.png está en 1 triángulo. ¿Quitarla? Su triángulo se dibujará sin textura."},
        {true, 2, "La imagen red.png está en 2 triángulos. ¿Quitarla? Sus triángulos se dibujarán sin textura."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const std::unique_ptr<wxLocale> locale = kvtest::Interface(c.spanish);
        TexForm form(&d.Frame(), wxID_ANY, "T", &list, f.model.path);
        form.uses = {c.uses, 0};
        kvtest::ScriptedModal& s = kvtest::Script();
        s.shown.clear();
        s.messageAnswers = {wxNO};
        SelectOnly(*form.list, 0);
        form.OnRemove(NoEvent());
        ASSERT_EQ(s.shown.size(), 1u);
        EXPECT_EQ(s.shown[0].message, wxString::FromUTF8(c.question));
        EXPECT_EQ(form.list->GetItemCount(), 2);  // No keeps it
    }
}

TEST(TexForm, ChangeReplacesTheSelectedEntryOnlyForAFileOfTheFolder) {
    TextureFolders f;
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    list.Add(f.model.File("red.png"));
    TexForm form(&d.Frame(), wxID_ANY, "T", &list, f.model.path);
    kvtest::ScriptedModal& s = kvtest::Script();
    SelectOnly(*form.list, -1);
    form.OnChange(NoEvent());  // no item: no file dialog either
    EXPECT_TRUE(s.fileDialogs.empty());
    SelectOnly(*form.list, 1);
    s.paths = {f.other.File("green.png"), "", f.model.File("blue.png")};
    s.messageAnswers = {wxOK};
    form.OnChange(NoEvent());
    form.OnChange(NoEvent());
    EXPECT_EQ(ItemTexts(*form.list), (std::vector<wxString>{"#1-red.png", "#2-red.png"}));
    form.OnChange(NoEvent());
    EXPECT_EQ(ItemTexts(*form.list), (std::vector<wxString>{"#1-red.png", "#2-blue.png"}));
    EXPECT_EQ(Entries(form.files), (std::vector<wxString>{f.model.File("red.png"), f.model.File("blue.png")}));
    EXPECT_EQ(form.thumbnails->GetImageCount(), 2);
    EXPECT_EQ(ImageOf(*form.list, 1), 1);
    EXPECT_EQ(ThumbnailMiddle(*form.thumbnails, 0), wxColour(255, 0, 0));
    EXPECT_EQ(ThumbnailMiddle(*form.thumbnails, 1), wxColour(0, 0, 255));
    EXPECT_EQ(s.shown.size(), 1u);
    form.OnCancel(NoEvent());
    EXPECT_EQ(form.GetReturnCode(), 0);
}

// ---- File > Texture files ----

void ShowTexturedTriangle(kvtest::Driver& d) {
    CadTriangle& t = d.Frame().triangles.AddNew();
    t.vertex0 = {-0.8, -0.8, 0};
    t.vertex1 = {0.8, -0.8, 0};
    t.vertex2 = {0, 0.8, 0};
    t.normal0 = t.normal1 = t.normal2 = {0, 0, 1};
    t.uv1 = {1, 0};
    t.uv2 = {0.5, 1};
    t.textureIndex = 1;
}

// The colour the viewport shows now inside the textured triangle.
std::array<int, 3> TriangleColour(GLAppArea* c) {
    kvtest::RenderNow(c);
    double x, y;
    kvtest::WindowOf(c, {0, -0.5, 0}, x, y);
    return kvtest::PixelAt(c, static_cast<int>(x), static_cast<int>(y));
}

TEST(TextureFilesItem, OkTakesTheEditedListAndEveryViewportDrawsTheNewImages) {
    TextureFolders f;
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    d.Frame().ucsIconMode = kUcsOff;
    EXPECT_TRUE(d.Frame().GetMenuBar()->IsEnabled(menus::kTextureFilesId));
    d.Frame().fileName.Assign(f.model.File("ship.kvr"));
    d.Engine().m_textureNames.Add(f.other.File("green.png"));
    ShowTexturedTriangle(d);
    kvtest::ScriptedModal& s = kvtest::Script();
    wxString title;
    s.paths = {f.model.File("red.png")};
    s.dialogs = {[&](wxDialog& dialog) {
                     auto& form = dynamic_cast<TexForm&>(dialog);
                     title = form.GetTitle();
                     EXPECT_EQ(form.directory, f.model.path);
                     form.OnAdd(NoEvent());
                     form.OnCancel(NoEvent());
                     return form.GetReturnCode();
                 },
                 [&](wxDialog& dialog) {
                     auto& form = dynamic_cast<TexForm&>(dialog);
                     SelectOnly(*form.list, 0);
                     s.paths = {f.model.File("red.png")};
                     form.OnChange(NoEvent());  // the triangle stays on the entry
                     form.OnOK(NoEvent());
                     return form.GetReturnCode();
                 }};
    d.Frame().OnTextureFiles(*d.Frame().nullEvent);
    EXPECT_EQ(title, "Set Texture Files");
    EXPECT_EQ(Entries(d.Engine().m_textureNames), (std::vector<wxString>{f.other.File("green.png")}));
    d.Frame().OnTextureFiles(*d.Frame().nullEvent);
    EXPECT_TRUE(s.dialogs.empty());
    EXPECT_EQ(Entries(d.Engine().m_textureNames), (std::vector<wxString>{f.model.File("red.png")}));
    EXPECT_EQ(TriangleColour(c), (std::array<int, 3>{255, 0, 0}));
}

// After Save As into another folder the model's picture stays in the old one:
// the list marks it, OK keeps it (the triangle keeps showing it) and the
// history says it must be copied; a picture that is nowhere is named as not
// found. Once the picture is copied into the new folder, OK takes the copy, and
// Change of the entry to a file of the folder takes the mark away.
TEST(TextureFilesItem, AfterSaveAsIntoAnotherFolderTheListMarksThePicturesLeftBehind) {
    TextureFolders f;
    kvtest::TempDir moved;
    kvtest::Driver d;
    CadForm& frame = d.Frame();
    frame.fileName.Assign(f.model.File("ship.kvr"));
    d.Engine().m_textureNames.Add(f.model.File("red.png"));
    d.Engine().m_textureNames.Add("/nowhere/gone.png");
    GLAppArea* c = kvtest::ShowViewport(d);  // loads the list at its first repaint
    ASSERT_NE(c, nullptr);
    frame.ucsIconMode = kUcsOff;
    ShowTexturedTriangle(d);
    EXPECT_EQ(TriangleColour(c), (std::array<int, 3>{255, 0, 0}));
    kvtest::ScriptedModal& s = kvtest::Script();
    s.paths = {moved.File("ship.kvr")};
    frame.OnSaveAs(*frame.nullEvent);
    ASSERT_EQ(frame.fileName.GetFullPath(), moved.File("ship.kvr"));

    s.messageAnswers = {wxOK};  // gone.png cannot be read: said before the list
    std::vector<wxString> shown;
    bool noteShown = false;
    s.dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        EXPECT_EQ(form.directory, moved.path);
        shown = ItemTexts(*form.list);
        noteShown = form.outsideNote->IsShown();
        form.OnOK(NoEvent());
        return form.GetReturnCode();
    }};
    d.ClearHistory();
    kvtest::SendMenu(frame, menus::kTextureFilesId);
    EXPECT_EQ(shown, (std::vector<wxString>{"#1-red.png (in another folder)", "#2-gone.png (in another folder)"}));
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(d.History(), (std::vector<wxString>{"Texture " + f.model.File("red.png") +
                                                      " is outside the model's folder and will not be found when "
                                                      "the model is opened: copy it to " + moved.path,
                                                  "Texture file not found: /nowhere/gone.png"}));
    EXPECT_EQ(Entries(d.Engine().m_textureNames),
              (std::vector<wxString>{f.model.File("red.png"), "/nowhere/gone.png"}));
    EXPECT_EQ(TriangleColour(c), (std::array<int, 3>{255, 0, 0}));

    // The picture copied into the new folder: OK takes the copy, and says so
    // (another picture of that name is never taken: see the test below).
    ASSERT_TRUE(wxCopyFile(f.model.File("red.png"), moved.File("red.png")));
    s.messageAnswers = {wxOK};
    s.dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        form.OnOK(NoEvent());
        return form.GetReturnCode();
    }};
    d.ClearHistory();
    kvtest::SendMenu(frame, menus::kTextureFilesId);
    EXPECT_EQ(d.History(), (std::vector<wxString>{"Texture " + f.model.File("red.png") + " now names " +
                                                      moved.File("red.png") + ", the same picture in the model's folder",
                                                  "Texture file not found: /nowhere/gone.png"}));
    EXPECT_EQ(Entries(d.Engine().m_textureNames), (std::vector<wxString>{moved.File("red.png"), "/nowhere/gone.png"}));
    EXPECT_EQ(TriangleColour(c), (std::array<int, 3>{255, 0, 0}));

    // Change of the last marked entry to a file of the folder: no mark is left,
    // and the note goes.
    s.messageAnswers = {wxOK};
    s.paths = {moved.File("red.png")};
    s.dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        EXPECT_TRUE(form.outsideNote->IsShown());
        SelectOnly(*form.list, 1);
        form.OnChange(NoEvent());
        shown = ItemTexts(*form.list);
        noteShown = form.outsideNote->IsShown();
        form.OnCancel(NoEvent());
        return form.GetReturnCode();
    }};
    kvtest::SendMenu(frame, menus::kTextureFilesId);
    EXPECT_EQ(shown, (std::vector<wxString>{"#1-red.png", "#2-red.png"}));
    EXPECT_FALSE(noteShown);
}

// Two pictures named a.png from two folders, and a third a.png in the model's
// folder: OK points no entry at a picture other than its own. An entry of the
// same bytes as the folder's file takes that file; another stays where it is,
// its triangle keeps its picture, and the history says which picture the
// model will show after it is saved and opened again. Without an a.png in the
// folder both stay, and the second is said to share its name with the first.
TEST(TextureFilesItem, OkPointsNoEntryAtAnotherPictureOfTheSameName) {
    kvtest::TempDir model, one, two;
    WritePng(model.File("a.png"), 255, 0, 0);
    WritePng(one.File("a.png"), 0, 0, 255);
    WritePng(two.File("a.png"), 0, 255, 0);
    kvtest::Driver d;
    CadForm& frame = d.Frame();
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    frame.ucsIconMode = kUcsOff;
    frame.fileName.Assign(model.File("ship.kvr"));
    ShowTexturedTriangle(d);
    const auto pressOk = [&] {
        kvtest::Script().dialogs = {[&](wxDialog& dialog) {
            auto& form = dynamic_cast<TexForm&>(dialog);
            form.OnOK(NoEvent());
            return form.GetReturnCode();
        }};
        d.ClearHistory();
        kvtest::SendMenu(frame, menus::kTextureFilesId);
    };
    const wxString inOne = one.File("a.png"), inTwo = two.File("a.png"), inModel = model.File("a.png");
    const auto stays = [&](const wxString& entry) {
        return "Texture " + entry + " stays where it is: the model's folder holds another picture of the same name, " +
               inModel +
               ", which the model will show after it is saved and opened again; to keep this picture, copy it there "
               "under a name of its own and choose that file in File > Texture files";
    };
    const std::array<int, 3> blue{0, 0, 255}, green{0, 255, 0};
    const struct {
        const char* folderHolds;  // a.png in the model's folder: red, one's bytes, or none
        int triangleOn;           // the entry the triangle shows
        std::array<int, 3> seen;
        std::vector<wxString> entries, history;
    } cases[] = {
        {"red", 2, green, {inOne, inTwo}, {stays(inOne), stays(inTwo)}},
        {"one's", 1, blue, {inModel, inTwo},
         {"Texture " + inOne + " now names " + inModel + ", the same picture in the model's folder", stays(inTwo)}},
        {"none", 2, green, {inOne, inTwo},
         {"Texture " + inOne +
              " is outside the model's folder and will not be found when the model is opened: copy it to " + model.path,
          "Texture " + inTwo + " has the same name as texture " + inOne +
              " but is another picture: a model keeps only the name, so after Open both show the file of that name "
              "in " + model.path + "; copy this picture there under a name of its own and choose that file in File > "
              "Texture files"}},
    };
    for (const auto& k : cases) {
        const std::string holds = k.folderHolds;
        if (holds == "one's") {
            ASSERT_TRUE(wxCopyFile(inOne, inModel));
        } else if (holds == "none") {
            ASSERT_TRUE(wxRemoveFile(inModel));
        }
        d.Engine().m_textureNames.Clear();
        d.Engine().m_textureNames.Add(inOne);
        d.Engine().m_textureNames.Add(inTwo);
        frame.triangles[0].textureIndex = k.triangleOn;
        c->DeleteTextures();
        c->ReloadTextures();
        EXPECT_EQ(TriangleColour(c), k.seen) << holds;
        pressOk();
        EXPECT_EQ(d.History(), k.history) << holds;
        EXPECT_EQ(Entries(d.Engine().m_textureNames), k.entries) << holds;
        // The triangle shows the picture it showed before OK.
        EXPECT_EQ(TriangleColour(c), k.seen) << holds;
    }
}

// Three pictures, triangles on the first and the third (loose and in a group):
// removing the first asks how many triangles use it (No keeps it), then they
// are drawn without texture while the third's triangles keep their picture
// under its new number; the history says how many changed, and "u" brings the
// list and the triangles back together.
TEST(TextureFilesItem, RemovingAPictureMovesNoTriangleOntoAnother) {
    TextureFolders f;
    WritePng(f.model.File("green.png"), 0, 255, 0);
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    CadForm& frame = d.Frame();
    frame.ucsIconMode = kUcsOff;
    frame.fileName.Assign(f.model.File("house.kvr"));
    for (const char* name : {"red.png", "green.png", "blue.png"}) d.Engine().m_textureNames.Add(f.model.File(name));
    ShowTexturedTriangle(d);  // the roof, on blue
    frame.triangles[0].textureIndex = 3;
    CadTriangle wall = frame.triangles[0];  // out of sight, beside the roof
    for (int k = 0; k < 3; ++k) wall.Vertex(k).x += 100;
    wall.textureIndex = 1;
    frame.triangles.Append(wall);
    CadGroup& group = frame.groups[static_cast<size_t>(frame.groups.FindOrCreate(300))];
    group.AddTriangle(wall);
    wall.textureIndex = 3;
    group.AddTriangle(wall);
    // A drawn line, so the ring holds a level from before the edit too.
    d.Word("line");
    d.Point(5, 5, 0);
    d.Point(6, 5, 0);
    d.Word("");
    d.ClearHistory();

    kvtest::ScriptedModal& s = kvtest::Script();
    s.messageAnswers = {wxNO, wxYES};
    s.dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        SelectOnly(*form.list, 0);
        form.OnRemove(NoEvent());
        EXPECT_EQ(form.list->GetItemCount(), 3);  // kept
        SelectOnly(*form.list, 0);
        form.OnRemove(NoEvent());
        EXPECT_EQ(ItemTexts(*form.list), (std::vector<wxString>{"#1-green.png", "#2-blue.png"}));
        form.OnOK(NoEvent());
        return form.GetReturnCode();
    }};
    kvtest::SendMenu(frame, menus::kTextureFilesId);
    ASSERT_EQ(s.shown.size(), 2u);
    EXPECT_EQ(s.shown[0].message,
              "The picture red.png is used by 2 triangles. Remove it? Its triangles will be drawn without texture.");
    EXPECT_EQ(s.shown[0].caption, "Warning");
    EXPECT_EQ(s.shown[0].style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    EXPECT_EQ(Entries(d.Engine().m_textureNames),
              (std::vector<wxString>{f.model.File("green.png"), f.model.File("blue.png")}));
    const CadForm& read = frame;
    EXPECT_EQ(read.triangles[0].textureIndex, 2);
    EXPECT_EQ(read.triangles[1].textureIndex, 0);
    EXPECT_EQ(read.groups[0].triangles[0].textureIndex, 0);
    EXPECT_EQ(read.groups[0].triangles[1].textureIndex, 2);
    EXPECT_EQ(d.History(), (std::vector<wxString>{"2 triangles on removed pictures are now drawn without texture",
                                                  "2 triangles follow their pictures to their new places in the list"}));
    // The roof still shows its own picture.
    EXPECT_EQ(TriangleColour(c), (std::array<int, 3>{0, 0, 255}));

    // The edit is one undo level; the line's level before it holds its own list.
    d.Word("u");
    EXPECT_EQ(d.Engine().m_textureNames.GetCount(), 3u);
    EXPECT_EQ(read.triangles[0].textureIndex, 3);
    EXPECT_EQ(read.triangles[1].textureIndex, 1);
    EXPECT_EQ(read.groups[0].triangles[0].textureIndex, 1);
    EXPECT_EQ(read.lines.GetCount(), 1u);
    d.Word("u");
    EXPECT_EQ(read.lines.GetCount(), 0u);
    EXPECT_EQ(d.Engine().m_textureNames[2], f.model.File("blue.png"));
    EXPECT_EQ(read.triangles[0].textureIndex, 3);
}

// A picture that cannot be read is said: the files of the list when it opens
// (one box before the dialog, on the main window), a file chosen with Add at
// once (on the dialog). The entries stay, without a picture.
TEST(TextureFilesItem, AnUnreadablePictureIsSaid) {
    TextureFolders f;
    kvtest::WriteBytes(f.model.File("broken.png"), "not a picture");
    kvtest::Driver d;
    CadForm& frame = d.Frame();
    frame.fileName.Assign(f.model.File("ship.kvr"));
    for (const char* name : {"red.png", "missing.png", "broken.png"}) d.Engine().m_textureNames.Add(f.model.File(name));
    kvtest::ScriptedModal& s = kvtest::Script();
    s.messageAnswers = {wxOK, wxOK};
    s.paths = {f.model.File("broken.png")};
    wxWindow* dialogWindow = nullptr;
    s.dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        dialogWindow = &form;
        EXPECT_EQ(s.shown.size(), 1u);
        form.OnAdd(NoEvent());
        EXPECT_EQ(ItemTexts(*form.list),
                  (std::vector<wxString>{"#1-red.png", "#2-missing.png", "#3-broken.png", "#4-broken.png"}));
        form.OnOK(NoEvent());
        return form.GetReturnCode();
    }};
    kvtest::SendMenu(frame, menus::kTextureFilesId);
    ASSERT_EQ(s.shown.size(), 2u);
    EXPECT_EQ(s.shown[0].message, "Cannot read the picture file " + f.model.File("missing.png") +
                                      "\nCannot read the picture file " + f.model.File("broken.png"));
    EXPECT_EQ(s.shown[0].caption, "Error");
    EXPECT_EQ(s.shown[0].style & (wxOK | wxICON_ERROR), wxOK | wxICON_ERROR);
    EXPECT_EQ(s.shown[0].parent, &frame);
    EXPECT_EQ(s.shown[1].message, "Cannot read the picture file " + f.model.File("broken.png"));
    EXPECT_EQ(s.shown[1].parent, dialogWindow);
    EXPECT_EQ(d.Engine().m_textureNames.GetCount(), 4u);
}

// A backslash is a character of a file name here, not a separator: a file of
// the model's folder named with one is taken, shown and kept under its whole
// name, and the viewports draw its picture.
TEST(TextureFilesItem, AFileOfTheModelsFolderWhoseNameHoldsABackslashIsTaken) {
    TextureFolders f;
    const wxString odd = f.model.File("maps\\red.png");
    WritePng(odd, 255, 0, 0);
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    d.Frame().ucsIconMode = kUcsOff;
    d.Frame().fileName.Assign(f.model.File("ship.kvr"));
    d.Engine().m_textureNames.Add(f.other.File("green.png"));
    ShowTexturedTriangle(d);
    kvtest::ScriptedModal& s = kvtest::Script();
    s.paths = {odd};
    s.dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        SelectOnly(*form.list, 0);
        form.OnChange(NoEvent());
        EXPECT_EQ(ItemTexts(*form.list), std::vector<wxString>{"#1-maps\\red.png"});
        EXPECT_EQ(ThumbnailMiddle(*form.thumbnails, 0), wxColour(255, 0, 0));
        form.OnOK(NoEvent());
        return form.GetReturnCode();
    }};
    kvtest::SendMenu(d.Frame(), menus::kTextureFilesId);
    EXPECT_TRUE(s.shown.empty());
    EXPECT_EQ(Entries(d.Engine().m_textureNames), std::vector<wxString>{odd});
    EXPECT_EQ(TriangleColour(c), (std::array<int, 3>{255, 0, 0}));
}

// What a user sees: the list draws each entry's own picture, read from its file.
TEST(TextureFilesItem, TheListShowsOneThumbnailPerEntryDrawnFromItsFile) {
    TextureFolders f;
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    list.Add(f.model.File("blue.png"));
    auto* form = new TexForm(&d.Frame(), wxID_ANY, "T", &list, f.model.path);
    form->SetSize(400, 300);
    form->Show();
    // The list is read off the screen, where it stands only once the X server
    // has mapped and painted it: under load that takes more than one pump.
    long red = 0, blue = 0;
    kvtest::WaitFor([&] {
        form->list->Update();
        const wxSize size = form->list->GetClientSize();
        if (size.x <= 0 || size.y <= 0) return false;
        wxBitmap shot(size);
        {
            wxMemoryDC memory(shot);
            wxClientDC screen(form->list);
            memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        }
        const wxImage image = shot.ConvertToImage();
        red = blue = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                red += r == 255 && g == 0 && b == 0;
                blue += r == 0 && g == 0 && b == 255;
            }
        return red > 64 * 60 && blue > 64 * 60;
    });
    // One 64 x 64 picture of each colour (a selection highlight may cover a few pixels).
    EXPECT_GT(red, 64 * 60);
    EXPECT_LE(red, 64 * 64);
    EXPECT_GT(blue, 64 * 60);
    EXPECT_LE(blue, 64 * 64);
    form->Destroy();
}

// ---- many pictures ----

// The colour of picture i of ManyPictures.
wxColour PictureColour(long i) {
    return wxColour(static_cast<unsigned char>(i % 251), static_cast<unsigned char>(i / 251), 90);
}

// count pictures of 8 x 8 pixels in the folder, each of its own colour.
wxArrayString ManyPictures(const kvtest::TempDir& dir, long count) {
    wxArrayString files;
    for (long i = 0; i < count; ++i) {
        const wxColour c = PictureColour(i);
        const wxString path = dir.File(wxString::Format("p%04ld.png", i));
        WritePng(path, c.Red(), c.Green(), c.Blue());
        files.Add(path);
    }
    return files;
}

// The items whose thumbnail lies, wholly or in part, in the list's visible area.
std::vector<long> ItemsInView(const wxListCtrl& list) {
    const wxRect view(list.GetClientSize());
    std::vector<long> items;
    for (long item = 0; item < list.GetItemCount(); ++item) {
        wxRect place;
        if (list.GetItemRect(item, place, wxLIST_RECT_ICON) && view.Intersects(place)) items.push_back(item);
    }
    return items;
}

// Pumps events until done() holds, at most about five seconds. Unlike
// kvtest::WaitFor it stops there: after the list scrolls, the toolkit's
// scroll bar fades out over a second, and each step of that draws every item
// of the list again.
void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        kvtest::PumpEvents();
        wxMilliSleep(5);
    }
}

// Shows the list and waits until it has been drawn with item in view.
void ShowWithItemInView(TexForm& form, long item) {
    form.Show();
    form.list->EnsureVisible(item);
    PumpUntil([&] { return HeldMiddle(*form.thumbnails, static_cast<int>(item)).IsOk(); });
}

// A model saved in a folder of count pictures, its texture list.
struct ManyPicturesModel {
    kvtest::TempDir dir;
    kvtest::Driver d;
    explicit ManyPicturesModel(long count) {
        d.Frame().fileName.Assign(dir.File("model.kvr"));
        d.Engine().m_textureNames = ManyPictures(dir, count);
    }
};

// File > Texture files, the dialog looked at by look() and closed with
// nothing taken; no box is shown.
void LookAtTextureFiles(kvtest::Driver& d, const std::function<void(TexForm&)>& look) {
    bool looked = false;
    kvtest::Script().dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        look(form);
        form.Hide();
        looked = true;
        return 0;
    }};
    d.Menu(menus::kTextureFilesId);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(kvtest::Script().shown.empty());
}

// File > Texture files on a list of many pictures, as a user sees it: the
// thumbnails of the items in view are read, each its own picture, and the
// others are not read until the list is scrolled to them.
TEST(TextureFilesItem, ManyPicturesReadOnlyTheThumbnailsInView) {
    constexpr long kCount = 600;
    ManyPicturesModel m(kCount);
    LookAtTextureFiles(m.d, [&](TexForm& form) {
        ShowWithItemInView(form, 0);
        const std::vector<long> first = ItemsInView(*form.list);
        EXPECT_FALSE(first.empty());
        EXPECT_LT(first.size(), 100u);
        for (long item : first) EXPECT_EQ(HeldMiddle(*form.thumbnails, item), PictureColour(item)) << item;
        EXPECT_LE(form.thumbnails->ReadCount(), 2 * first.size());
        EXPECT_FALSE(HeldMiddle(*form.thumbnails, kCount - 1).IsOk());  // not read yet
        ShowWithItemInView(form, kCount - 1);
        for (long item : ItemsInView(*form.list)) EXPECT_EQ(HeldMiddle(*form.thumbnails, item), PictureColour(item));
        EXPECT_LT(form.thumbnails->ReadCount(), static_cast<size_t>(kCount / 4));
        // Removing an entry keeps each read thumbnail with its entry.
        SelectOnly(*form.list, kCount - 2);
        form.OnRemove(NoEvent());
        EXPECT_EQ(HeldMiddle(*form.thumbnails, kCount - 2), PictureColour(kCount - 1));
    });
}

// While the list of many pictures is open the heap holds about the thumbnails
// in view, not one per picture, and once the dialog has closed it is back
// where it was, after the list was scrolled from end to end.
TEST(TextureFilesItem, TheHeapHoldsTheThumbnailsInViewAndIsBackAfterTheListCloses) {
    constexpr long kCount = 1000;
    // A thumbnail takes at least its 64 x 64 pixels of three bytes.
    constexpr size_t kThumbnailBytes = 3 * textureitems::kThumbnailSize * textureitems::kThumbnailSize;
    ManyPicturesModel m(kCount);
    const auto openAndScroll = [&](std::vector<long> items, size_t* open) {
        LookAtTextureFiles(m.d, [&](TexForm& form) {
            for (long item : items) ShowWithItemInView(form, item);
            if (open != nullptr) *open = kvtest::HeapInUse();
        });
        kvtest::Settle();
        wxTheApp->ProcessIdle();
    };
    openAndScroll({0}, nullptr);  // what the first showing of such a list sets up for good
    const size_t before = kvtest::HeapInUse();
    size_t open = 0;
    openAndScroll({0}, &open);
    EXPECT_LT(open - before, kCount * kThumbnailBytes / 4) << open - before;
    const size_t closed = kvtest::HeapInUse();
    openAndScroll({kCount / 2, kCount - 1, kCount / 4, 0}, nullptr);
    const size_t scrolled = kvtest::HeapInUse();
    EXPECT_LT(static_cast<long long>(closed) - static_cast<long long>(before), 512 * 1024) << closed - before;
    EXPECT_LT(static_cast<long long>(scrolled) - static_cast<long long>(before), 512 * 1024) << scrolled - before;
}

// Shows the list scrolled to item and waits until it has been drawn there
// again, the way a user sees it after an edit; true when item's thumbnail is
// its entry's picture then.
bool DrawnWithItemInView(TexForm& form, long item, const wxColour& picture) {
    form.list->EnsureVisible(item);
    PumpUntil([&] {
        form.Update();
        return HeldMiddle(*form.thumbnails, static_cast<int>(item)) == picture;
    });
    return HeldMiddle(*form.thumbnails, static_cast<int>(item)) == picture;
}

// Every item in view shows the picture of its entry: picture(item).
template <class Picture>
void ExpectInViewShow(const wxListCtrl& list, const wxImageList& images, Picture picture) {
    const std::vector<long> items = ItemsInView(list);
    EXPECT_FALSE(items.empty());
    for (long item : items) EXPECT_EQ(HeldMiddle(images, item), picture(item)) << item;
}

// The items of the list's first column.
long ItemsPerColumn(const wxListCtrl& list) {
    wxRect first, place;
    if (!list.GetItemRect(0, first)) return 0;
    long items = 1;
    while (items < list.GetItemCount() && list.GetItemRect(items, place) && place.x == first.x) ++items;
    return items;
}

// How wide the label of the item is drawn on the screen: the span of the
// pixels under its thumbnail, within its place, that differ from the list's
// background.
int DrawnLabelWidth(wxListCtrl& list, long item) {
    list.Update();
    const wxSize size = list.GetClientSize();
    wxRect place;
    if (size.x <= 0 || size.y <= 0 || !list.GetItemRect(item, place)) return 0;
    wxBitmap shot(size);
    {
        wxMemoryDC memory(shot);
        wxClientDC screen(&list);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    place.Intersect(wxRect(size));
    if (place.IsEmpty()) return 0;
    const int corner[3] = {image.GetRed(place.x, place.y), image.GetGreen(place.x, place.y),
                           image.GetBlue(place.x, place.y)};
    int left = INT_MAX, right = -1;
    for (int y = place.y + textureitems::kThumbnailSize + 6; y <= place.GetBottom(); ++y)
        for (int x = place.x; x <= place.GetRight(); ++x) {
            const int difference = std::abs(image.GetRed(x, y) - corner[0]) +
                                   std::abs(image.GetGreen(x, y) - corner[1]) +
                                   std::abs(image.GetBlue(x, y) - corner[2]);
            if (difference < 60) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    return right < 0 ? 0 : right - left + 1;
}

// Waits until the list has been drawn with every item in view showing the
// picture of its entry: picture(item).
template <class Picture>
void WaitUntilInViewShow(TexForm& form, Picture picture) {
    PumpUntil([&] {
        form.Update();
        for (long item : ItemsInView(*form.list))
            if (HeldMiddle(*form.thumbnails, static_cast<int>(item)) != picture(item)) return false;
        return true;
    });
    ExpectInViewShow(*form.list, *form.thumbnails, picture);
}

// A list of a few hundred pictures keeps its place through Remove and Change.
// Scrolled to its end, the last picture removed: the list stays at its end,
// the new last one selected. A picture in the middle of the view removed: the
// one after it takes its place, selected, and the view stays. Each thumbnail
// in view is its entry's own. Change to a name of the same width, then to a
// name of 40 characters: the item stays selected and in view, and the long
// name is drawn whole under its thumbnail.
void RemoveAndChangeInView(TexForm& form, long count, const std::vector<wxString>& changes) {
    wxListCtrl& list = *form.list;
    form.SetSize(700, 500);
    ShowWithItemInView(form, count - 1);
    const std::vector<long> atEnd = ItemsInView(list);
    const long rows = ItemsPerColumn(list);
    ASSERT_GT(rows, 1);
    ASSERT_GT(atEnd.front(), count / 2);
    ASSERT_EQ(atEnd.back(), count - 1);

    SelectOnly(list, count - 1);
    form.OnRemove(NoEvent());
    WaitUntilInViewShow(form, [](long item) { return PictureColour(item); });
    const std::vector<long> afterLast = ItemsInView(list);
    ASSERT_FALSE(afterLast.empty());
    // At most the one column that emptied is gone from the view.
    EXPECT_LE(std::abs(afterLast.front() - atEnd.front()), rows) << afterLast.front() << " " << atEnd.front();
    EXPECT_EQ(Selected(list), count - 2);
    EXPECT_EQ(afterLast.back(), count - 2);

    const long middle = afterLast[afterLast.size() / 2];
    SelectOnly(list, middle);
    form.OnRemove(NoEvent());
    WaitUntilInViewShow(form, [middle](long item) { return PictureColour(item < middle ? item : item + 1); });
    const std::vector<long> afterMiddle = ItemsInView(list);
    EXPECT_LE(std::abs(afterMiddle.front() - afterLast.front()), rows);
    EXPECT_EQ(Selected(list), middle);
    EXPECT_NE(std::find(afterMiddle.begin(), afterMiddle.end(), middle), afterMiddle.end());
    EXPECT_EQ(list.GetItemText(middle), wxString::Format("#%ld-p%04ld.png", middle + 1, middle + 1));

    for (const wxString& name : changes) {
        SCOPED_TRACE(name);
        form.OnChange(NoEvent());
        const wxString label = wxString::Format("#%ld-", middle + 1) + name;
        EXPECT_EQ(list.GetItemText(middle), label);
        EXPECT_EQ(Selected(list), middle);
        const std::vector<long> inView = ItemsInView(list);
        EXPECT_NE(std::find(inView.begin(), inView.end(), middle), inView.end());
        // Drawn without the selection's highlight, the label is its text alone.
        SelectOnly(list, -1);
        const int textWidth = list.GetTextExtent(label).x;
        int drawn = 0;
        PumpUntil([&] { return (drawn = DrawnLabelWidth(list, middle)) >= textWidth - 8; });
        EXPECT_GE(drawn, textWidth - 8) << textWidth;
        SelectOnly(list, middle);
    }
}

TEST(TextureFilesItem, RemoveAndChangeLeaveTheListWhereTheUserWas) {
    constexpr long kCount = 300;
    ManyPicturesModel m(kCount);
    const wxString longName = "the_wooden_floor_of_the_long_gallery.png";
    ASSERT_EQ(longName.length(), 40u);
    WritePng(m.dir.File(longName), 40, 50, 60);
    kvtest::Script().paths = {m.dir.File("p0007.png"), m.dir.File(longName)};
    LookAtTextureFiles(m.d, [&](TexForm& form) {
        RemoveAndChangeInView(form, kCount, {"p0007.png", longName});
        const long changed = Selected(*form.list);
        PumpUntil([&] {
            form.Update();
            return HeldMiddle(*form.thumbnails, static_cast<int>(changed)).IsOk();
        });
        EXPECT_EQ(HeldMiddle(*form.thumbnails, static_cast<int>(changed)), wxColour(40, 50, 60));
    });
}

constexpr const char* kLongListChild = "KV_TEXTURE_LONG_LIST_CHILD";
// Enough that a list placing every item again for each item a repaint looks
// at takes some twenty seconds a repaint, which the edits below together take
// far past the children's time limit.
constexpr long kLongList = 1000;
constexpr int kLongListSeconds = 60;

// Runs one of the children below in a process of its own, which the time
// limit ends.
void PassesInChild(const char* filter) {
    std::string output;
    EXPECT_TRUE(kvtest::RunTestInChild(filter, {{kLongListChild, "1"}}, kLongListSeconds, output)) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The texture selector shown with a list of a thousand pictures and
// scrolled far down: the thumbnails in view are drawn, each its own picture,
// and OK hands back the item chosen there.
TEST(TextureFilesChild, TheSelectorOfALongListIsDrawnAtOnce) {
    if (std::getenv(kLongListChild) == nullptr) return;
    ManyPicturesModel m(kLongList);
    constexpr long kChosen = kLongList - 20;
    kvtest::Script().dialogs = {[&](wxDialog& dialog) {
        auto& sel = dynamic_cast<TexFormSel&>(dialog);
        sel.SetSize(700, 500);
        sel.Show();
        sel.list->EnsureVisible(kChosen);
        PumpUntil([&] {
            sel.Update();
            return HeldMiddle(*sel.thumbnails, kChosen) == PictureColour(kChosen - 1);
        });
        ExpectInViewShow(*sel.list, *sel.thumbnails, [](long item) { return PictureColour(item - 1); });
        SelectOnly(*sel.list, kChosen);
        sel.OnOK(NoEvent());
        return sel.GetReturnCode();
    }};
    EXPECT_EQ(texdialogs::ChooseTexture(&m.d.Frame(), "T", &m.d.Engine().m_textureNames, 5), kChosen + 1);
}

// File > Texture files on a list of a thousand pictures, each edit followed
// by a repaint of the dialog: a picture a triangle uses removed (Yes), one far
// down removed, one added and one far down changed. After each the list shows
// the place of the edit, each thumbnail in view its entry's own.
TEST(TextureFilesChild, EditsOfALongListAreDrawnAtOnce) {
    if (std::getenv(kLongListChild) == nullptr) return;
    ManyPicturesModel m(kLongList);
    kvtest::Driver& d = m.d;
    CadForm& frame = d.Frame();
    ShowTexturedTriangle(d);
    frame.triangles[0].textureIndex = 5;
    CadTriangle farDown = frame.triangles[0];
    farDown.textureIndex = kLongList - 5;
    frame.triangles.Append(farDown);
    const wxString added = m.dir.File("added.png"), changed = m.dir.File("changed.png");
    WritePng(added, 10, 20, 30);
    WritePng(changed, 40, 50, 60);
    kvtest::ScriptedModal& s = kvtest::Script();
    s.messageAnswers = {wxYES};
    s.paths = {added, changed};
    const auto inView = [](const wxListCtrl& list, long item) {
        const std::vector<long> items = ItemsInView(list);
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    s.dialogs = {[&](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        form.SetSize(700, 500);
        ShowWithItemInView(form, 0);
        // Entry 5, under the first triangle: asked, and removed.
        SelectOnly(*form.list, 4);
        form.OnRemove(NoEvent());
        EXPECT_EQ(Selected(*form.list), 4);
        EXPECT_TRUE(inView(*form.list, 4));
        EXPECT_TRUE(DrawnWithItemInView(form, 4, PictureColour(5)));
        ExpectInViewShow(*form.list, *form.thumbnails,
                         [](long item) { return PictureColour(item < 4 ? item : item + 1); });
        // One far down, past the other triangle's picture.
        form.list->EnsureVisible(kLongList - 4);
        SelectOnly(*form.list, kLongList - 4);
        form.OnRemove(NoEvent());
        EXPECT_EQ(Selected(*form.list), kLongList - 4);
        EXPECT_TRUE(inView(*form.list, kLongList - 4));
        EXPECT_TRUE(DrawnWithItemInView(form, kLongList - 4, PictureColour(kLongList - 2)));
        ExpectInViewShow(*form.list, *form.thumbnails, [&](long item) {
            return PictureColour(item < 4 ? item : item < kLongList - 4 ? item + 1 : item + 2);
        });
        form.OnAdd(NoEvent());
        const long last = form.list->GetItemCount() - 1;
        EXPECT_EQ(last, kLongList - 2);
        EXPECT_TRUE(DrawnWithItemInView(form, last, wxColour(10, 20, 30)));
        SelectOnly(*form.list, kLongList - 10);
        form.OnChange(NoEvent());
        EXPECT_EQ(Selected(*form.list), kLongList - 10);
        EXPECT_TRUE(inView(*form.list, kLongList - 10));
        EXPECT_TRUE(DrawnWithItemInView(form, kLongList - 10, wxColour(40, 50, 60)));
        form.OnOK(NoEvent());
        return form.GetReturnCode();
    }};
    d.Menu(menus::kTextureFilesId);
    EXPECT_TRUE(s.dialogs.empty());
    ASSERT_EQ(s.shown.size(), 1u);
    EXPECT_EQ(s.shown[0].message,
              "The picture p0004.png is used by 1 triangle. Remove it? Its triangle will be drawn without texture.");
    const TextureList& names = d.Engine().m_textureNames;
    ASSERT_EQ(names.GetCount(), static_cast<size_t>(kLongList - 1));
    EXPECT_EQ(names[kLongList - 2], added);
    EXPECT_EQ(names[kLongList - 10], changed);
    EXPECT_EQ(frame.triangles[0].textureIndex, 0);
    EXPECT_EQ(frame.triangles[1].textureIndex, kLongList - 6);
}

// The children take a few seconds each, mostly the toolkit placing and
// drawing every item of the list and the pictures written; where a repaint had
// the list place every item again for each item it looked at, each edit took
// most of a minute.
TEST(TextureFilesItem, TheSelectorOfAThousandPicturesIsDrawnAtOnce) {
    PassesInChild("TextureFilesChild.TheSelectorOfALongListIsDrawnAtOnce");
}

TEST(TextureFilesItem, EditsOfAListOfAThousandPicturesAreDrawnAtOnce) {
    PassesInChild("TextureFilesChild.EditsOfALongListAreDrawnAtOnce");
}

// A list asked for more thumbnails than it holds at most lets those seen
// longest ago go back to the transparent square, and reads one again when it
// is asked for; the ones asked for last keep their pictures, and so does a
// thumbnail given to it (the selector's "no texture").
TEST(ThumbnailList, HoldsAtMostItsBoundAndReadsAgainWhatItLetGo) {
    TextureFolders f;
    const wxString files[] = {f.model.File("red.png"), f.model.File("blue.png"), f.other.File("green.png")};
    const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 0, 255), wxColour(0, 255, 0)};
    kvtest::Driver d;
    auto* list = new wxListCtrl(&d.Frame(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON);
    auto* thumbnails = new textureitems::ThumbnailList;
    thumbnails->ShowIn(*list);
    thumbnails->AddMade(wxEmptyString, textureitems::BlankThumbnail());
    const int count = static_cast<int>(textureitems::ThumbnailList::kMostRead) + 100;
    for (int i = 1; i <= count; ++i) thumbnails->AddEntry(files[i % 3]);
    size_t most = 0;
    for (int i = 1; i <= count; ++i) {
        EXPECT_EQ(Middle(thumbnails->Thumbnail(i)), colours[i % 3]) << i;
        most = std::max(most, thumbnails->ReadCount());
    }
    EXPECT_EQ(most, textureitems::ThumbnailList::kMostRead);
    EXPECT_LT(thumbnails->ReadCount(), textureitems::ThumbnailList::kMostRead);
    EXPECT_EQ(HeldMiddle(*thumbnails, count), colours[count % 3]);
    EXPECT_FALSE(HeldMiddle(*thumbnails, 1).IsOk());
    EXPECT_EQ(ThumbnailMiddle(*thumbnails, 1), colours[1]);
    EXPECT_EQ(HeldMiddle(*thumbnails, 0), wxColour(250, 250, 250));
    list->Destroy();
}

// ---- the texture selector ----

TEST(TexFormSel, ItemsStandForTextureIdsAndOkHandsBackTheChosenIdPlusOne) {
    TextureFolders f;
    kvtest::Driver d;
    wxArrayString list;
    list.Add(f.model.File("red.png"));
    list.Add(f.other.File("green.png"));
    list.Add(f.model.path + "/gone.png");
    TexFormSel sel(&d.Frame(), wxID_ANY, "Set Texture Files", &list, 2);
    EXPECT_EQ(ItemTexts(*sel.list), (std::vector<wxString>{"#0", "#1-red.png", "#2-green.png", "#3-gone.png"}));
    EXPECT_EQ(sel.list->GetWindowStyle() & wxLC_AUTOARRANGE, wxLC_AUTOARRANGE);
    ASSERT_EQ(sel.thumbnails->GetImageCount(), 4);
    EXPECT_EQ(ThumbnailMiddle(*sel.thumbnails, 0), wxColour(250, 250, 250));
    EXPECT_EQ(ThumbnailMiddle(*sel.thumbnails, 2), wxColour(0, 255, 0));
    EXPECT_FALSE(ThumbnailMiddle(*sel.thumbnails, 3).IsOk());
    EXPECT_EQ(Selected(*sel.list), 2);
    SelectOnly(*sel.list, 3);
    sel.OnOK(NoEvent());
    EXPECT_EQ(sel.GetReturnCode(), 4);
    SelectOnly(*sel.list, 0);
    sel.OnOK(NoEvent());
    EXPECT_EQ(sel.GetReturnCode(), 1);  // "#0": no texture
    SelectOnly(*sel.list, 2);
    sel.OnCancel(NoEvent());
    EXPECT_EQ(sel.GetReturnCode(), 0);
}

TEST(TexFormSel, WithoutASelectionOkKeepsTheCurrentIdAndAnIdOutsideTheListSelectsNothing) {
    kvtest::Driver d;
    wxArrayString empty;
    {
        TexFormSel sel(&d.Frame(), wxID_ANY, "T", &empty, 0);
        EXPECT_EQ(ItemTexts(*sel.list), (std::vector<wxString>{"#0"}));
        EXPECT_EQ(Selected(*sel.list), 0);
        sel.OnOK(NoEvent());
        EXPECT_EQ(sel.GetReturnCode(), 1);
    }
    const struct {
        int current;
        int result;
    } cases[] = {{0, 1}, {5, 6}, {-1, 0}, {-7, -6}, {INT_MAX, 0}};
    for (const auto& c : cases) {
        TexFormSel sel(&d.Frame(), wxID_ANY, "T", &empty, c.current);
        SelectOnly(*sel.list, -1);
        sel.OnOK(NoEvent());
        EXPECT_EQ(sel.GetReturnCode(), c.result) << c.current;
    }
    for (int current : {-1, 1, 5, INT_MIN}) {
        TexFormSel sel(&d.Frame(), wxID_ANY, "T", &empty, current);
        EXPECT_EQ(Selected(*sel.list), -1) << current;
    }
    // Through the seam: a dialog closed without its handlers counts as nothing
    // chosen, and so does OK with no item selected, whatever id it hands back.
    kvtest::Script().dialogs = {[](wxDialog&) { return static_cast<int>(wxID_CANCEL); },
                                [](wxDialog& dialog) {
                                    dynamic_cast<TexFormSel&>(dialog).OnOK(NoEvent());
                                    return dialog.GetReturnCode();
                                },
                                [](wxDialog& dialog) {
                                    auto& sel = dynamic_cast<TexFormSel&>(dialog);
                                    SelectOnly(*sel.list, -1);
                                    sel.OnOK(NoEvent());
                                    EXPECT_EQ(sel.GetReturnCode(), 1);
                                    return sel.GetReturnCode();
                                }};
    EXPECT_EQ(texdialogs::ChooseTexture(&d.Frame(), "T", &empty, 0), 0);
    EXPECT_EQ(texdialogs::ChooseTexture(&d.Frame(), "T", &empty, 0), 1);
    EXPECT_EQ(texdialogs::ChooseTexture(&d.Frame(), "T", &empty, 0), 0);
}

}  // namespace
