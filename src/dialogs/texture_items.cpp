// Names, folders, item texts and thumbnails of texture-list entries.
#include "dialogs/texture_items.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/checked_format.h"
#include "formats/safe_file.h"
#include "formats/saving/file_compare.h"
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

wxBitmap BlankThumbnail() {
    wxImage image(1, 1);
    image.SetRGB(0, 0, 250, 250, 250);
    image.Rescale(kThumbnailSize, kThumbnailSize, wxIMAGE_QUALITY_NORMAL);
    return wxBitmap(image);
}

// The handlers tell their kinds from the first bytes; these are more than any
// of them looks at.
bool LooksLikePicture(const wxString& path) {
    FileSource file;
    if (!file.Open(path.utf8_string(), SIZE_MAX)) return false;
    char head[512];
    const size_t n = file.ReadAt(0, head, sizeof head);
    if (n == 0) return false;
    wxMemoryInputStream stream(head, n);
    wxLogNull quiet;
    return wxImage::CanRead(stream);
}

// ---- ThumbnailList ----

ThumbnailList::ThumbnailList() : wxImageList(kThumbnailSize, kThumbnailSize, true), unread_(EmptyThumbnail()) {}

void ThumbnailList::AddEntry(const wxString& path) {
    Add(unread_);
    entries_.push_back({path, State::kUnread, 0});
}

int ThumbnailList::AddMade(const wxString& path, const wxBitmap& thumbnail) {
    AddEntry(path);
    const int index = static_cast<int>(entries_.size()) - 1;
    Set(index, State::kGiven, thumbnail);
    return index;
}

void ThumbnailList::ReplaceMade(int index, const wxString& path, const wxBitmap& thumbnail) {
    if (!Valid(index)) return;
    entries_[static_cast<size_t>(index)].path = path;
    Set(index, State::kGiven, thumbnail);
}

void ThumbnailList::RemoveEntry(int index) {
    if (!Valid(index)) return;
    if (entries_[static_cast<size_t>(index)].state == State::kRead) --read_;
    entries_.erase(entries_.begin() + index);
    Remove(index);
}

wxBitmap ThumbnailList::Thumbnail(int index) {
    if (!Valid(index)) return wxNullBitmap;
    Entry& entry = entries_[static_cast<size_t>(index)];
    entry.seen = ++looks_;
    if (entry.state == State::kUnread) Read(index);
    return GetBitmap(index);
}

// The list's own windows are painted (the generic list control draws its items
// in a child window); the images are looked up at the time of each repaint, so
// the handler never outlives them.
void ThumbnailList::ShowIn(wxListCtrl& list) {
    list.AssignImageList(this, wxIMAGE_LIST_NORMAL);
    wxListCtrl* shown = &list;
    const auto beforePaint = [shown](wxPaintEvent& event) {
        if (auto* images = dynamic_cast<ThumbnailList*>(shown->GetImageList(wxIMAGE_LIST_NORMAL)))
            images->ReadInView(*shown);
        event.Skip();
    };
    list.Bind(wxEVT_PAINT, beforePaint);
    for (wxWindow* child : list.GetChildren()) child->Bind(wxEVT_PAINT, beforePaint);
}

// What the list does in its idle time: places its items when they wait for it.
void PlaceItems(wxListCtrl& list) { list.OnInternalIdle(); }

namespace {

// The least item in [0, count) for which past(item) holds, count when none
// does; past must hold for every item after one for which it holds.
template <class Past>
long FirstItem(long count, Past past) {
    long low = 0, high = count;
    while (low < high) {
        const long middle = low + (high - low) / 2;
        if (past(middle)) high = middle;
        else low = middle + 1;
    }
    return low;
}

}  // namespace

// The list places its items in columns, each filled top down before the next
// one to its right, so the left edges of the items' places grow with their
// indices: a search finds the column at the view's left edge (the columns
// before it end before it starts), and the look ends at the first item right
// of the view. Each look at a place is one of a list placed beforehand.
void ThumbnailList::ReadInView(wxListCtrl& list) {
    const wxRect view(list.GetClientSize());
    const long count = list.GetItemCount();
    if (view.IsEmpty() || count == 0) return;
    PlaceItems(list);
    ++looks_;
    const auto left = [&list](long item) {
        wxRect place;
        return list.GetItemRect(item, place, wxLIST_RECT_BOUNDS) ? place.x : INT_MAX;
    };
    const long atEdge = std::max(0L, FirstItem(count, [&](long item) { return left(item) > view.x; }) - 1);
    const int column = left(atEdge);
    for (long item = FirstItem(atEdge, [&](long i) { return left(i) >= column; }); item < count; ++item) {
        if (left(item) > view.GetRight()) break;
        wxRect place;
        if (!list.GetItemRect(item, place, wxLIST_RECT_ICON) || !view.Intersects(place)) continue;
        wxListItem info;
        info.SetId(item);
        info.SetMask(wxLIST_MASK_IMAGE);
        if (!list.GetItem(info) || !Valid(info.GetImage())) continue;
        Entry& entry = entries_[static_cast<size_t>(info.GetImage())];
        entry.seen = looks_;
        if (entry.state == State::kUnread) Read(info.GetImage());
    }
}

// A file that cannot be read keeps the transparent square, and is not tried
// again at every repaint.
void ThumbnailList::Read(int index) {
    wxBitmap thumbnail;
    const bool read = ReadThumbnail(entries_[static_cast<size_t>(index)].path, thumbnail);
    Set(index, State::kRead, read ? thumbnail : unread_);
    if (read_ > kMostRead) LetOldestGo();
}

void ThumbnailList::Set(int index, State state, const wxBitmap& thumbnail) {
    Entry& entry = entries_[static_cast<size_t>(index)];
    if (entry.state == State::kRead) --read_;
    if (state == State::kRead) ++read_;
    entry.state = state;
    Replace(index, thumbnail);
}

// One pass over the entries each time half of kMostRead more have been read.
void ThumbnailList::LetOldestGo() {
    std::vector<std::pair<uint64_t, size_t>> held;
    held.reserve(read_);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].state == State::kRead) held.emplace_back(entries_[i].seen, i);
    const size_t keep = kMostRead / 2;
    if (held.size() <= keep) return;
    const auto newest = held.end() - static_cast<std::ptrdiff_t>(keep);
    std::nth_element(held.begin(), newest, held.end());
    for (auto it = held.begin(); it != newest; ++it) Set(static_cast<int>(it->second), State::kUnread, unread_);
}

}  // namespace textureitems
