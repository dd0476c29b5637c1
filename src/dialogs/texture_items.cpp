// Names, folders, item texts and thumbnails of texture-list entries.
#include "dialogs/texture_items.h"

#include <wx/image.h>

#include "view/textures.h"

namespace textureitems {

namespace {

size_t LastSeparator(const wxString& path) { return path.find_last_of('/'); }

bool IsSeparator(wxUniChar c) { return c == '/'; }

// Fully masked: the list draws nothing where the picture would be.
wxBitmap EmptyThumbnail() {
    wxImage image(kThumbnailSize, kThumbnailSize);
    const unsigned char mask = 1;
    unsigned char* data = image.GetData();
    for (int i = 0; i < kThumbnailSize * kThumbnailSize * 3; ++i) data[i] = mask;
    image.SetMaskColour(mask, mask, mask);
    return wxBitmap(image);
}

}  // namespace

wxString NameOf(const wxString& entry) {
    const size_t at = LastSeparator(entry);
    return at == wxString::npos ? entry : entry.substr(at + 1);
}

wxString FolderOf(const wxString& path) {
    const size_t at = LastSeparator(path);
    return at == wxString::npos ? wxString() : path.substr(0, at);
}

wxString JoinFolder(const wxString& folder, const wxString& name) {
    if (!folder.empty() && IsSeparator(folder.Last())) return folder + name;
    return folder + "/" + name;
}

bool InFolder(const wxString& path, const wxString& folder) {
    if (folder.empty()) return false;
    wxString bare(folder);
    while (!bare.empty() && IsSeparator(bare.Last())) bare.RemoveLast();
    return FolderOf(path) == bare;
}

wxString ItemText(int number, const wxString& entry) { return wxString::Format("#%d-%s", number, NameOf(entry)); }

// Loaded quietly: the toolkit's own report would name no dialog; the callers
// say what they have to.
bool ReadThumbnail(const wxString& path, wxBitmap& thumbnail) {
    wxImage image;
    if (!textures::LoadImageQuietly(path, image)) {
        thumbnail = EmptyThumbnail();
        return false;
    }
    image.Rescale(kThumbnailSize, kThumbnailSize, wxIMAGE_QUALITY_NORMAL);
    thumbnail = wxBitmap(image);
    return true;
}

wxBitmap Thumbnail(const wxString& path) {
    wxBitmap thumbnail;
    ReadThumbnail(path, thumbnail);
    return thumbnail;
}

wxBitmap BlankThumbnail() {
    wxImage image(1, 1);
    image.SetRGB(0, 0, 250, 250, 250);
    image.Rescale(kThumbnailSize, kThumbnailSize, wxIMAGE_QUALITY_NORMAL);
    return wxBitmap(image);
}

}  // namespace textureitems
