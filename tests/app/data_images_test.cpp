// Loads the program-path pictures the way the main window does: every PNG as
// an image, the five cursors with their mask colour and hot spot, the about
// picture with its mask.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dir.h>
#include <wx/image.h>

namespace {

const wxString kImages = wxString(KV_DATA_DIR) + "/images/";

void NeedPngHandler() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

TEST(DataImages, EveryPictureLoadsAsPng) {
    NeedPngHandler();
    wxArrayString files;
    wxDir::GetAllFiles(kImages, &files, "*.png", wxDIR_FILES);
    ASSERT_GE(files.size(), 60u);
    for (const wxString& f : files) {
        wxImage image;
        EXPECT_TRUE(image.LoadFile(f, wxBITMAP_TYPE_PNG)) << f;
        EXPECT_TRUE(wxBitmap(image).IsOk()) << f;
    }
}

TEST(DataImages, ToolAndMenuPicturesAreSixteenSquare) {
    NeedPngHandler();
    for (const char* name : {"fileopen", "filesave", "trails", "plxy", "plyz", "plxz", "snapche", "norms",
                             "views", "vtop", "snapend"}) {
        wxImage image(kImages + name + ".png", wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk()) << name;
        EXPECT_EQ(image.GetSize(), wxSize(16, 16)) << name;
    }
}

TEST(DataImages, CursorsBuildWithMaskAndHotSpot) {
    NeedPngHandler();
    for (const char* name : {"crossi", "crosseli", "zoomi", "pani", "rotatei"}) {
        wxImage image(kImages + name + ".png", wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk()) << name;
        EXPECT_EQ(image.GetSize(), wxSize(32, 32)) << name;
        image.SetMaskColour(230, 230, 230);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 16);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 16);
        // The corner is background: transparent through the mask as well as the alpha.
        EXPECT_TRUE(image.IsTransparent(0, 0)) << name;
        wxCursor cursor(image);
        EXPECT_TRUE(cursor.IsOk()) << name;
    }
}

TEST(DataImages, AboutPictureIsMaskedOutsideItsTile) {
    NeedPngHandler();
    wxImage image(kImages + "kelva.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    image.SetMaskColour(230, 230, 230);
    EXPECT_TRUE(image.IsTransparent(0, 0));
    EXPECT_FALSE(image.IsTransparent(image.GetWidth() / 2, image.GetHeight() / 2));
    EXPECT_TRUE(wxBitmap(image).IsOk());
}

}  // namespace
