// Names, folders, item texts and thumbnails of texture-list entries.
#include "dialogs/texture_items.h"

#include <wx/image.h>

#include "engine/checked_format.h"
#include "formats/file_compare.h"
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

wxString SameNames::OtherPicture(const wxString& name, const wxString& entry) {
    const auto [at, first] = first_.emplace(name, entry);
    if (first || at->second == entry) return wxString();
    const FileComparison how = CompareFiles(at->second.utf8_string(), entry.utf8_string());
    // A picture that cannot be read shows nothing to tell apart: the next
    // entry of the name stands for the name instead.
    if (how == FileComparison::kFirstUnreadable) at->second = entry;
    return how == FileComparison::kDifferent ? at->second : wxString();
}

wxString SameNameLine(const wxString& entry, const wxString& other, const wxString& modelFolder) {
    return FormatWithTexts("Texture %s has the same name as texture %s but is another picture: a model keeps only "
                           "the name, so after Open both show the file of that name in %s; copy this picture there "
                           "under a name of its own and choose that file in File > Texture files",
                           {entry, other, modelFolder});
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
