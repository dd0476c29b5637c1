// Texture slots of a canvas: loading one image with its alpha companion (or
// the green fallback) into a slot, deleting all slots, reloading the list.
#include "view/textures.h"

#include <GL/gl.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "view/gl_app_area.h"

namespace textures {

wxString AlphaCompanionPath(const wxString& path) {
    const int dot = path.Find('.', true);
    if (dot == wxNOT_FOUND) return "_alpha." + path;
    return path.Left(static_cast<size_t>(dot)) + "_alpha." + path.Mid(static_cast<size_t>(dot) + 1);
}

Texels BuildTexels(const wxImage& image, const wxImage* companion, bool& sizeMismatch) {
    Texels t;
    t.width = image.GetWidth();
    t.height = image.GetHeight();
    sizeMismatch = companion && (companion->GetWidth() != t.width || companion->GetHeight() != t.height);
    const unsigned char* alpha = (companion && !sizeMismatch) ? companion->GetData() : nullptr;
    const unsigned char* rgb = image.GetData();
    t.rgba.resize(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4);
    size_t out = 0;
    for (int row = t.height - 1; row >= 0; --row) {
        for (int col = 0; col < t.width; ++col) {
            const size_t in = (static_cast<size_t>(row) * static_cast<size_t>(t.width) + static_cast<size_t>(col)) * 3;
            t.rgba[out++] = rgb[in];
            t.rgba[out++] = rgb[in + 1];
            t.rgba[out++] = rgb[in + 2];
            t.rgba[out++] = alpha ? alpha[in] : 255;
        }
    }
    return t;
}

Texels FallbackTexels() {
    Texels t;
    t.width = kFallbackSize;
    t.height = kFallbackSize;
    t.rgba.reserve(static_cast<size_t>(kFallbackSize) * kFallbackSize * 4);
    for (int i = 0; i < kFallbackSize * kFallbackSize; ++i) t.rgba.insert(t.rgba.end(), {0, 255, 0, 255});
    return t;
}

bool LoadImageQuietly(const wxString& path, wxImage& image) {
    wxLogNull quiet;
    return wxFileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_ANY) && image.IsOk();
}

bool TextureImage(const wxArrayString& list, int id, wxImage& image) {
    if (id < 1 || static_cast<size_t>(id) > list.size()) return false;
    return LoadImageQuietly(list[static_cast<size_t>(id) - 1], image);
}

}  // namespace textures

// The caller has made this canvas's context current. A slot the table cannot
// hold is left alone, so a long texture list never writes past the table.
void GLAppArea::LoadTexture(const wxString& path, int slot) {
    if (slot <= 0 || slot >= kTextureSlots) return;
    wxImage image;
    wxImage companion;
    textures::Texels texels;
    if (textures::LoadImageQuietly(path, image)) {
        const bool hasCompanion = textures::LoadImageQuietly(textures::AlphaCompanionPath(path), companion);
        bool mismatch = false;
        texels = textures::BuildTexels(image, hasCompanion ? &companion : nullptr, mismatch);
        if (mismatch) PrintLine(wxGetTranslation("Alpha image size is diferent"));
    } else {
        texels = textures::FallbackTexels();
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    m_textureIds[static_cast<size_t>(slot)] = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texels.width, texels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
}

void GLAppArea::DeleteTextures() {
    if (!MakeCurrent()) {
        m_texturesPending = true;
        return;
    }
    glDeleteTextures(kTextureSlots, m_textureIds.data());
    m_textureIds[0] = 0;
}

// Before the first repaint the list is loaded by InitGL instead; a canvas that
// cannot take GL calls now reloads at its next repaint.
void GLAppArea::ReloadTextures() {
    if (!MakeCurrent()) {
        m_texturesPending = true;
        return;
    }
    if (m_glReady) LoadTextureList();
}

// The list counts as loaded only once every slot holds its picture: a load
// that runs out of memory on the way is made again at the next repaint.
void GLAppArea::LoadTextureList() {
    if (!m_textureNames) return;
    m_texturesPending = true;
    const size_t count = m_textureNames->GetCount();
    for (size_t i = 0; i < count && i + 1 < static_cast<size_t>(kTextureSlots); ++i)
        LoadTexture((*m_textureNames)[i], static_cast<int>(i) + 1);
    m_loadedTextures = *m_textureNames;
    m_texturesPending = false;
}

// Called at a repaint with the context current. A list that changed without a
// reload (an undo brings back the list of its snapshot) is loaded again too.
void GLAppArea::ApplyPendingTextures() {
    if (!m_texturesPending && (!m_textureNames || *m_textureNames == m_loadedTextures)) return;
    m_texturesPending = false;
    glDeleteTextures(kTextureSlots, m_textureIds.data());
    m_textureIds[0] = 0;
    LoadTextureList();
}
