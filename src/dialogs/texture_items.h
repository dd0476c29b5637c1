// How the texture dialogs show texture-list entries: the entry's name and
// folder (cut at the last "/"), the item text and the 64 x 64 thumbnails.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

#include <map>

namespace textureitems {

constexpr int kThumbnailSize = 64;

// Entries are paths of this system, whose only separator is "/": a backslash is
// a character of a file name here (the readers turn the separators of foreign
// files into "/" before a path reaches the list).
// The text after the last "/"; the whole entry when it holds none.
wxString NameOf(const wxString& entry);
// The text before the last "/"; empty when it holds none.
wxString FolderOf(const wxString& path);
// An entry in the folder: the folder, "/" and the name (no doubled separator
// when the folder already ends with one).
wxString JoinFolder(const wxString& folder, const wxString& name);
// True when the file lies directly in the folder (exact comparison, letter
// case counts; a separator ending the folder does not count). An empty folder,
// a document that has no folder yet, holds nothing.
bool InFolder(const wxString& path, const wxString& folder);
// "#number-name", the item text of an entry.
wxString ItemText(int number, const wxString& entry);

// A model keeps only the file names of its pictures, so two entries of one name
// kept outside the model's folder can show two pictures only until the model is
// saved and opened again. Fed the entries in list order, says which earlier
// entry of the same name holds another picture.
class SameNames {
public:
    // The entry that stands for this name (the first given under it whose file
    // reads) when its file and entry's both read and differ; empty otherwise.
    wxString OtherPicture(const wxString& name, const wxString& entry);

private:
    std::map<wxString, wxString> first_;
};

// What Save and Texture files say of an entry that SameNames found sharing its
// name with another picture: after Open both show the file of that name in
// the model's folder, so this one needs a name of its own there.
wxString SameNameLine(const wxString& entry, const wxString& other, const wxString& modelFolder);

// The file read as an image of any known format and scaled to 64 x 64. A file
// that cannot be read gives a thumbnail that is transparent all over, so that
// the thumbnails keep their places beside the entries, and false.
bool ReadThumbnail(const wxString& path, wxBitmap& thumbnail);
// The same, when the caller has nothing to say about an unreadable file.
wxBitmap Thumbnail(const wxString& path);
// The plain light grey square that stands for "no texture".
wxBitmap BlankThumbnail();

}  // namespace textureitems
