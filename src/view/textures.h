// Texture image preparation for the canvases' texture slots: the quiet image
// read, the alpha companion's name and the RGBA texel buffer handed to OpenGL.
#pragma once

#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/string.h>

#include <vector>

namespace textures {

// Side of the opaque green image used for a texture that cannot be loaded.
constexpr int kFallbackSize = 32;

// "wood.png" -> "wood_alpha.png": the part before the last '.' (searched over
// the whole path), "_alpha.", then the part after it. Without any '.', the
// companion is "_alpha." followed by the whole path.
wxString AlphaCompanionPath(const wxString& path);

// RGBA texels, rows from the image's last row up to its first, so that texture
// coordinate (0, 0) is the image's lower-left corner.
struct Texels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// Alpha comes from the companion's red channel when the companion is given and
// has the image's size, else 255. sizeMismatch tells that a companion was
// given but had another size.
Texels BuildTexels(const wxImage& image, const wxImage* companion, bool& sizeMismatch);

// 32 x 32 opaque green.
Texels FallbackTexels();

// Reads an image of any type the toolkit knows; a missing or unreadable file
// gives false, quietly.
bool LoadImageQuietly(const wxString& path, wxImage& image);

// The image of entry id (1-based) of a texture list, read as above; an id that
// names no entry counts as an image that cannot be read.
bool TextureImage(const wxArrayString& list, int id, wxImage& image);

}  // namespace textures
