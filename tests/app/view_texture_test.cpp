// Texture slots: the alpha companion's name, RGBA upload with the companion's
// red channel as alpha, the size mismatch message, the green fallback and the
// bounds of the slot table.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <vector>

#include "dialogs/tex_form.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "view/gl_app.h"
#include "view/textures.h"

namespace {

// The cases put "_alpha" before the last dot anywhere in the path, even a dot in a directory name
// such as "/t.d/wood", and not only before a dot in the file name.
TEST(ViewTexture, AlphaCompanionName) {
    const struct {
        const char* path;
        const char* companion;
    } cases[] = {
        {"/t/wood.png", "/t/wood_alpha.png"},
        {"/t/a.b/wood.tar.png", "/t/a.b/wood.tar_alpha.png"},
        {"/t.d/wood", "/t_alpha.d/wood"},
        {"wood", "_alpha.wood"},
    };
    for (const auto& c : cases) EXPECT_EQ(textures::AlphaCompanionPath(c.path), c.companion) << c.path;
}

// A 2 x 2 image: rows top to bottom (red, green), (blue, white).
wxImage Quad() {
    wxImage image(2, 2);
    image.SetRGB(0, 0, 255, 0, 0);
    image.SetRGB(1, 0, 0, 255, 0);
    image.SetRGB(0, 1, 0, 0, 255);
    image.SetRGB(1, 1, 255, 255, 255);
    return image;
}

// Adds copies of path to the document's texture list and loads the whole list again.
void LoadList(kvtest::Driver& d, GLAppArea* c, const wxString& path, int copies = 1) {
    // Paths are appended to whatever the list already holds, and the whole list is deleted and
    // reloaded; the tests read the first path back from slot 1, while slot 0 stays empty.
    for (int i = 0; i < copies; ++i) d.Engine().m_textureNames.Add(path);
    c->DeleteTextures();
    c->ReloadTextures();
}

// Binds the slot's texture name and reads mip level 0 back as RGBA bytes, four per texel; w and h
// return the size read from the texture itself.
std::vector<unsigned char> SlotTexels(GLAppArea* c, int slot, int& w, int& h) {
    c->MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, c->m_textureIds[static_cast<size_t>(slot)]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
    // Rows are packed with no padding, so the w * h * 4 buffer matches exactly what glGetTexImage
    // writes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Leaves no texture bound for the next render.
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

TEST(ViewTexture, CompanionRedBecomesAlphaRowsBottomUp) {
    kvtest::TempDir dir;
    const wxString image = dir.path + "/a.png";
    ASSERT_TRUE(Quad().SaveFile(image, wxBITMAP_TYPE_PNG));
    // Only the companion's red channel counts: these reds 10, 20, 30 and 200 become the alpha
    // bytes in the expected data.
    wxImage alpha(2, 2);
    alpha.SetRGB(0, 0, 10, 0, 0);
    alpha.SetRGB(1, 0, 20, 0, 0);
    alpha.SetRGB(0, 1, 30, 0, 0);
    alpha.SetRGB(1, 1, 200, 0, 0);
    ASSERT_TRUE(alpha.SaveFile(dir.path + "/a_alpha.png", wxBITMAP_TYPE_PNG));

    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    LoadList(d, c, image);
    ASSERT_NE(c->m_textureIds[1], 0u);
    int w = 0, h = 0;
    const std::vector<unsigned char> px = SlotTexels(c, 1, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    // First texel row is the image's bottom row: blue (alpha 30), white (alpha 200).
    const std::vector<unsigned char> expected = {0, 0, 255, 30, 255, 255, 255, 200,
                                                 255, 0, 0, 10, 0, 255, 0, 20};
    EXPECT_EQ(px, expected);
}

TEST(ViewTexture, CompanionOfOtherSizeIsReportedAndIgnored) {
    kvtest::TempDir dir;
    const wxString image = dir.path + "/b.png";
    ASSERT_TRUE(Quad().SaveFile(image, wxBITMAP_TYPE_PNG));
    // The companion is 3 x 2 against a 2 x 2 image; the reported line is compared character for
    // character.
    ASSERT_TRUE(wxImage(3, 2).SaveFile(dir.path + "/b_alpha.png", wxBITMAP_TYPE_PNG));
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    LoadList(d, c, image);
    EXPECT_EQ(d.LastLine(), "Alpha image size is diferent");
    int w = 0, h = 0;
    const std::vector<unsigned char> px = SlotTexels(c, 1, w, h);
    ASSERT_EQ(px.size(), 16u);
    // Every fourth byte is alpha: with the companion rejected, the upload is fully opaque.
    for (size_t i = 3; i < px.size(); i += 4) EXPECT_EQ(px[i], 255);
}

TEST(ViewTexture, MissingImageIsOpaqueGreen) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    // A path that cannot be read still gets a texture in its slot: a 32 x 32 fallback.
    LoadList(d, c, "/nonexistent/nothing.png");
    int w = 0, h = 0;
    const std::vector<unsigned char> px = SlotTexels(c, 1, w, h);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 32);
    // Steps over whole RGBA texels, so the check covers every texel of the fallback.
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 0);
        ASSERT_EQ(px[i + 1], 255);
        ASSERT_EQ(px[i + 2], 0);
        ASSERT_EQ(px[i + 3], 255);
    }
}

TEST(ViewTexture, ListLongerThanTheTableFillsOnlyItsSlots) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    // With 120 entries only slots 1 to 99 receive textures; slot 0 stays unused and later entries
    // are dropped.
    LoadList(d, c, "/nonexistent/x.png", 120);
    EXPECT_EQ(c->m_textureIds[0], 0u);
    EXPECT_NE(c->m_textureIds[99], 0u);
    // Slots outside the table are refused.
    c->LoadTexture("/nonexistent/x.png", 100);
    c->LoadTexture("/nonexistent/x.png", -1);
    c->LoadTexture("/nonexistent/x.png", 0);
    EXPECT_EQ(c->m_textureIds[0], 0u);
}

TEST(ViewTexture, ReloadAfterShrinkKeepsFirstSlots) {
    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    LoadList(d, c, "/nonexistent/x.png", 3);
    // The list shrinks from three entries to two, so the reload must release the old slot 3 as
    // well as refill slots 1 and 2.
    d.Engine().m_textureNames.RemoveAt(2);
    c->DeleteTextures();
    c->ReloadTextures();
    c->MakeCurrent();
    EXPECT_TRUE(glIsTexture(c->m_textureIds[1]));
    EXPECT_TRUE(glIsTexture(c->m_textureIds[2]));
    EXPECT_FALSE(glIsTexture(c->m_textureIds[3]));
}

// Texels whose companion red is below half are not drawn: the triangle shows
// holes where its alpha companion is dark.
TEST(ViewTexture, DarkCompanionLeavesHolesInTheTriangle) {
    kvtest::TempDir dir;
    const wxString image = dir.File("h.png");
    wxImage white(2, 1);
    white.SetRGB(wxRect(0, 0, 2, 1), 255, 255, 255);
    ASSERT_TRUE(white.SaveFile(image, wxBITMAP_TYPE_PNG));
    wxImage alpha(2, 1);
    // Green and blue are set to 255 to show that only red decides the alpha.
    alpha.SetRGB(0, 0, 0, 255, 255);  // left half: red 0, a hole
    alpha.SetRGB(1, 0, 255, 0, 0);    // right half: opaque
    ASSERT_TRUE(alpha.SaveFile(dir.File("h_alpha.png"), wxBITMAP_TYPE_PNG));

    kvtest::Driver d;
    GLAppArea* c = kvtest::ShowViewport(d);
    ASSERT_NE(c, nullptr);
    // Turns the UCS icon off so it cannot cover the sampled pixels.
    d.Frame().ucsIconMode = kUcsOff;
    LoadList(d, c, image);
    CadTriangle t;
    t.vertex0 = {-0.8, -0.8, 0};
    t.vertex1 = {0.8, -0.8, 0};
    t.vertex2 = {0, 0.8, 0};
    t.color0 = t.color1 = t.color2 = {1, 1, 1};
    t.normal0 = t.normal1 = t.normal2 = {0, 0, 1};
    // U runs from 0 at the left base corner to 1 at the right one, so the left half of the
    // triangle samples the left texel and the right half the right texel.
    t.uv0 = {0, 0};
    t.uv1 = {1, 0};
    t.uv2 = {0.5, 1};
    t.textureIndex = 1;
    d.Frame().triangles.Add(new CadTriangle(t));
    kvtest::RenderNow(c);
    double x, y;
    // At (-0.4, -0.6) the barycentric weights are 0.6875, 0.1875 and 0.125, which gives u = 0.1875
    // + 0.5 * 0.125 = 0.25, the left texel's centre; black means no fragment was drawn over the
    // cleared background. Likewise, (0.4, -0.6) gives u = 0.75.
    kvtest::WindowOf(c, {-0.4, -0.6, 0}, x, y);
    EXPECT_EQ(kvtest::PixelAt(c, static_cast<int>(x), static_cast<int>(y)), (std::array<int, 3>{0, 0, 0}));
    kvtest::WindowOf(c, {0.4, -0.6, 0}, x, y);
    EXPECT_EQ(kvtest::PixelAt(c, static_cast<int>(x), static_cast<int>(y)), (std::array<int, 3>{255, 255, 255}));
}

// A list change reaches every viewport: each loads the images into its own
// context, so every canvas ends with texture names valid in its own context.
TEST(ViewTexture, ListChangeReloadsEveryViewportInItsOwnContext) {
    kvtest::Driver d;
    ASSERT_NE(kvtest::ShowViewport(d), nullptr);
    // Two more viewports are opened, three in all, each with its own canvas.
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    d.Frame().OnNewViewport(*d.Frame().nullEvent);
    ASSERT_EQ(d.Frame().viewports.size(), 3u);
    // The scripted dialog swaps in a two-path list and returns 1 to accept, so OnTextureFiles
    // stores both paths and triggers the reload.
    kvtest::Script().dialogs.push_back([](wxDialog& dialog) {
        auto& form = dynamic_cast<TexForm&>(dialog);
        form.files.Clear();
        form.files.Add("/nonexistent/a.png");
        form.files.Add("/nonexistent/b.png");
        return 1;
    });
    d.Frame().OnTextureFiles(*d.Frame().nullEvent);
    ASSERT_EQ(d.Engine().m_textureNames.size(), 2u);
    int checked = 0;
    for (GLApp* frame : d.Frame().viewports) {
        GLAppArea* c = frame->m_canvas;
        kvtest::RenderNow(c);  // a canvas that could not load yet loads at its repaint
        // A canvas whose context cannot be made current is skipped, but the count must still reach
        // three, so every canvas has to pass the texture checks.
        if (!c->MakeCurrent()) continue;
        ++checked;
        EXPECT_TRUE(glIsTexture(c->m_textureIds[1]));
        EXPECT_TRUE(glIsTexture(c->m_textureIds[2]));
        EXPECT_FALSE(glIsTexture(c->m_textureIds[3]));
    }
    EXPECT_EQ(checked, 3);
}

}  // namespace
