// How the texture dialogs show texture-list entries: the entry's name and
// folder (cut at the last "/"), the item text and the 64 x 64 thumbnails.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <vector>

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
// The plain light grey square that stands for "no texture".
wxBitmap BlankThumbnail();
// Whether the file opens as a regular file and begins as a picture of a kind
// the image handlers know: what can be said of a picture without reading it
// whole. A named pipe or a device is never waited on.
bool LooksLikePicture(const wxString& path);

// The list control places its items only in its idle time, and until then
// places every item again (measuring every label) at each look at one item's
// place: this places them now, once. A list whose items are placed already is
// left as it is.
void PlaceItems(wxListCtrl& list);

// The thumbnails of a list of pictures, each read from its file only when it
// comes into view in the list control that shows it, or when asked for: a list
// of thousands opens at once and holds the pictures that were shown, not all
// of them. The others share one transparent square. When more than kMostRead
// thumbnails read so are held, those seen longest ago go back to the square,
// to be read again when they come back into view. The list control owns it
// and frees them all with it.
class ThumbnailList : public wxImageList {
public:
    static constexpr size_t kMostRead = 2048;

    ThumbnailList();

    // Hands the thumbnails to the list as its normal-size images, and has them
    // read as they come into view: just before each repaint of the list.
    void ShowIn(wxListCtrl& list);

    // A new last entry, read when it first comes into view.
    void AddEntry(const wxString& path);
    // A new last entry, or entry index replaced, with the thumbnail given,
    // which stays for as long as the entry.
    int AddMade(const wxString& path, const wxBitmap& thumbnail);
    void ReplaceMade(int index, const wxString& path, const wxBitmap& thumbnail);
    void RemoveEntry(int index);
    // The thumbnail of the entry, read now when it is not held.
    wxBitmap Thumbnail(int index);
    // How many thumbnails read from their files are held now.
    size_t ReadCount() const { return read_; }

    // Reads the thumbnails of the list's items that lie in its visible area:
    // the list is placed first (PlaceItems), then only the places of the
    // items about the view are looked at.
    void ReadInView(wxListCtrl& list);

private:
    enum class State : unsigned char { kUnread, kRead, kGiven };
    struct Entry {
        wxString path;
        State state = State::kUnread;
        uint64_t seen = 0;  // the last look that showed it or asked for it
    };
    bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < entries_.size(); }
    void Read(int index);
    void Set(int index, State state, const wxBitmap& thumbnail);
    // Lets the thumbnails seen longest ago go until half of kMostRead are held;
    // the ones of the latest look stay.
    void LetOldestGo();

    std::vector<Entry> entries_;
    wxBitmap unread_;
    size_t read_ = 0;
    uint64_t looks_ = 0;  // repaints of the list and requests, counted
};

}  // namespace textureitems
