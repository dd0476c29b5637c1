// Opens the two dialogs that list a record of the document per row, as the
// program shows them, at counts a large model has: File > Texture files with
// 10,000 pictures of 16 x 16 pixels, beside a bare icon list of the same items
// and reading the thumbnails that are in view, with the heap and the resident
// memory before, while it is open and after it closes; then Remove near the
// end, in the middle and at the start and Change, each with the list drawn
// again, beside the same edits made as the dialog made them before (Remove
// emptied and filled the list again); and Group > Names with 100,000 names,
// beside a bare grid holding the same rows as plain text. Run under Xvfb (see
// docs/benchmarks.md).
#include <malloc.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_process.h"
#include "bench_timing.h"
#include "bench_wx.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/tex_form.h"
#include "dialogs/texture_items.h"
#include "modal/dialog_placement.h"
#include "modal/modal_seam.h"

namespace {

// Shows the window and pumps events until painted() holds: the window is on
// the screen and drawn, as a user first sees it. A bounded number of pumps,
// for a loaded machine.
template <class Painted>
void ShowUntilPainted(wxWindow& window, Painted painted) {
    window.Show();
    for (int i = 0; i < 2000 && !painted(); ++i) {
        benchwx::Pump();
        wxMilliSleep(1);
    }
}

// Counts the paints of a window and of its children.
// The handlers hold the count with the counter, so that a window drawn after
// the counter is gone writes to nothing that is gone.
struct PaintCount {
    std::shared_ptr<int> seen = std::make_shared<int>(0);
    int Paints() const { return *seen; }
    void Follow(wxWindow& window) {
        window.Bind(wxEVT_PAINT, [seen = seen](wxPaintEvent& event) {
            ++*seen;
            event.Skip();
        });
        for (wxWindow* child : window.GetChildren()) Follow(*child);
    }
};

// Heap in use, in MB: what the allocator hands out and has not had back.
double HeapMb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double ResidentMb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    if (status != nullptr) std::fclose(status);
    return static_cast<double>(kb) / 1024.0;
}

// Lets destroyed windows go, as the event loop's idle time does.
void Idle() {
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessIdle();
        benchwx::Pump();
    }
}

// ---- Group > Names ----

void FillNames(GroupNameArray& names, size_t count) {
    names.AddNew();
    char text[32];
    for (size_t i = 1; i <= count; ++i) {
        GroupName& n = names.AddNew();
        std::snprintf(text, sizeof text, "part%06zu", i);
        n.name = text;
        n.description = std::string("description of ") + text;
    }
}

struct Opened {
    double ms = 0;
    wxRect rect;
};

// The time from making a dialog until it is first painted, and where it
// showed.
template <class Make>
Opened OpenUntilPainted(Make make) {
    Opened o;
    wxDialog* dialog = nullptr;
    PaintCount count;
    o.ms = bench::Millis([&] {
        dialog = make();
        count.Follow(*dialog);
        ShowUntilPainted(*dialog, [&] { return count.Paints() > 0; });
    });
    o.rect = dialog->GetRect();
    dialog->Destroy();
    Idle();
    return o;
}

Opened OpenNames(wxWindow& parent, GroupNameArray& names, GroupNameLinkArray& links) {
    return OpenUntilPainted([&] {
        auto* dialog = new GroupNameDiag(&parent, wxID_ANY, "Group Names", &names, &links);
        placement::FitToContents(*dialog);
        placement::CentreOver(*dialog, &parent);
        return dialog;
    });
}

// The bare widget: a grid of the same rows as plain text, no attributes, in a
// dialog of the same size.
Opened OpenBareGrid(wxWindow& parent, const GroupNameArray& names) {
    return OpenUntilPainted([&] {
        auto* dialog = new wxDialog(&parent, wxID_ANY, "Bare grid", wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        auto* grid = new wxGrid(dialog, wxID_ANY);
        grid->CreateGrid(static_cast<int>(names.GetCount()), 3);
        for (size_t i = 1; i < names.GetCount(); ++i) {
            const int row = static_cast<int>(i);
            grid->SetCellValue(row, 1, wxString::FromUTF8(names[i].name));
            grid->SetCellValue(row, 2, wxString::FromUTF8(names[i].description));
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        dialog->SetSizer(sizer);
        dialog->SetSize(450, 250);
        dialog->CentreOnParent();
        return dialog;
    });
}

void MeasureNames(wxWindow& parent, size_t count, int rounds) {
    GroupNameArray names;
    GroupNameLinkArray links;
    FillNames(names, count);
    std::vector<double> ours, bare;
    Opened last;
    for (int round = 0; round < rounds; ++round) {
        last = OpenNames(parent, names, links);
        ours.push_back(last.ms);
        bare.push_back(OpenBareGrid(parent, names).ms);
    }
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const double o = bench::Median(ours), b = bench::Median(bare);
    std::printf("Group > Names, %zu names: open %.1f ms (median of %d)   bare grid of the same rows %.1f ms   %.2fx\n",
                count, o, rounds, b, o / b);
    std::printf("  dialog %dx%d at %d,%d on a screen client area of %dx%d\n", last.rect.width, last.rect.height,
                last.rect.x, last.rect.y, screen.width, screen.height);
}

// ---- File > Texture files ----

// count pictures of 16 x 16 pixels, each of its own colour.
wxArrayString WritePictures(const wxString& folder, size_t count) {
    wxArrayString files;
    wxImage image(16, 16);
    for (size_t i = 0; i < count; ++i) {
        image.SetRGB(wxRect(0, 0, 16, 16), static_cast<unsigned char>(i), static_cast<unsigned char>(i / 256),
                     static_cast<unsigned char>(i * 7));
        const wxString path = wxString::Format("%s/t%05zu.png", folder, i);
        if (!image.SaveFile(path, wxBITMAP_TYPE_PNG)) {
            std::fprintf(stderr, "cannot write %s\n", static_cast<const char*>(path.utf8_str()));
            std::exit(1);
        }
        files.Add(path);
    }
    return files;
}

// The items whose place lies in the list's visible area.
long ItemsInView(wxListCtrl& list) {
    const wxRect client(list.GetClientSize());
    long shown = 0;
    for (long item = 0; item < list.GetItemCount(); ++item) {
        wxRect rect;
        if (list.GetItemRect(item, rect) && client.Intersects(rect)) ++shown;
    }
    return shown;
}

struct TextureRun {
    double ms = 0;
    double heapBefore = 0, heapOpen = 0, heapAfter = 0;
    double residentBefore = 0, residentOpen = 0, residentAfter = 0;
    wxSize size;
    long inView = 0;
    size_t made = 0;  // thumbnails read
};

TextureRun OpenTextures(wxWindow& parent, const wxArrayString& files, const wxString& folder) {
    TextureRun r;
    Idle();
    r.heapBefore = HeapMb();
    r.residentBefore = ResidentMb();
    TexForm* form = nullptr;
    PaintCount count;
    r.ms = bench::Millis([&] {
        form = new TexForm(&parent, wxID_ANY, "Set Texture Files", &files, folder);
        placement::FitToContents(*form);
        placement::CentreOver(*form, &parent);
        count.Follow(*form);
        ShowUntilPainted(*form, [&] { return count.Paints() > 1; });
    });
    benchwx::Pump();
    r.heapOpen = HeapMb();
    r.residentOpen = ResidentMb();
    r.inView = ItemsInView(*form->list);
    r.made = form->thumbnails->ReadCount();
    r.size = form->GetSize();
    form->Destroy();
    Idle();
    r.heapAfter = HeapMb();
    r.residentAfter = ResidentMb();
    return r;
}

// The bare widget: a list in icon view of the same items, every one showing
// one shared 64 x 64 picture, in a dialog of the size of the texture list's.
wxDialog* MakeBareList(wxWindow& parent, const wxArrayString& files, const wxSize& size, wxListCtrl*& list) {
    auto* dialog = new wxDialog(&parent, wxID_ANY, "Bare list", wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    list = new wxListCtrl(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_SINGLE_SEL);
    auto* images = new wxImageList(textureitems::kThumbnailSize, textureitems::kThumbnailSize, true);
    images->Add(wxBitmap(textureitems::kThumbnailSize, textureitems::kThumbnailSize));
    list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
    for (size_t i = 0; i < files.size(); ++i)
        list->InsertItem(static_cast<long>(i), textureitems::ItemText(static_cast<int>(i + 1), files[i]), 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    dialog->SetSizer(sizer);
    dialog->SetSize(size);
    dialog->CentreOnParent();
    return dialog;
}

// Opening the bare list, to its first paint.
double OpenBareList(wxWindow& parent, const wxArrayString& files, const wxSize& size) {
    wxDialog* dialog = nullptr;
    PaintCount count;
    const double ms = bench::Millis([&] {
        wxListCtrl* list = nullptr;
        dialog = MakeBareList(parent, files, size, list);
        count.Follow(*dialog);
        ShowUntilPainted(*dialog, [&] { return count.Paints() > 1; });
    });
    dialog->Destroy();
    Idle();
    return ms;
}

// Reading the thumbnails of the items in view, and nothing else.
double ReadInView(const wxArrayString& files, long inView) {
    return bench::Millis([&] {
        for (long i = 0; i < inView && static_cast<size_t>(i) < files.size(); ++i) {
            wxBitmap thumbnail;
            textureitems::ReadThumbnail(files[static_cast<size_t>(i)], thumbnail);
        }
    });
}

// The list drawn again after an edit, as the main loop draws it: a repaint,
// the idle time (where the list places its items if nothing asked it to
// before) and a repaint.
void Redraw(wxWindow& dialog) {
    dialog.Update();
    wxTheApp->ProcessIdle();
    dialog.Update();
}

// The first item in the list's visible area, found from the items' places.
long FirstInView(wxListCtrl& list) {
    const wxRect client(list.GetClientSize());
    for (long item = 0; item < list.GetItemCount(); ++item) {
        wxRect rect;
        if (list.GetItemRect(item, rect) && client.Intersects(rect)) return item;
    }
    return -1;
}

void SelectOnly(wxListCtrl& list, long item) {
    const long selected = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0) list.SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    list.SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Answers the file dialog of Change with the file given; the edits measured
// ask nothing else.
class ChosenFile : public ModalSeam {
public:
    wxString path;
    wxString FilePath(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                      long) override {
        return path;
    }
};

// Remove as the texture list did it before: the entry taken out, then the list
// emptied and filled again with an item per entry, and placed at once; true
// when the note of pictures kept elsewhere would show.
bool RemoveRefilling(TexForm& form) {
    const long item = form.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0) return false;
    const size_t at = static_cast<size_t>(item);
    form.from.erase(form.from.begin() + static_cast<std::ptrdiff_t>(at));
    form.files.RemoveAt(at);
    form.thumbnails->RemoveEntry(static_cast<int>(item));
    form.list->DeleteAllItems();
    bool outside = false;
    for (size_t i = 0; i < form.files.size(); ++i) {
        const long n = static_cast<long>(i);
        form.list->InsertItem(n, textureitems::ItemText(static_cast<int>(i + 1), form.files[i]), static_cast<int>(n));
        outside = outside || !textureitems::InFolder(form.files[i], form.directory);
    }
    textureitems::PlaceItems(*form.list);
    return outside;
}

// Change as the texture list did it before: the text and thumbnail of the
// item set in place, where the list keeps the room of its former label; the
// same result.
bool ChangeInPlace(TexForm& form, const wxString& path) {
    const long item = form.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0) return false;
    const size_t at = static_cast<size_t>(item);
    form.files[at] = textureitems::JoinFolder(form.directory, textureitems::NameOf(path));
    wxBitmap thumbnail;
    textureitems::ReadThumbnail(path, thumbnail);
    form.thumbnails->ReplaceMade(static_cast<int>(item), path, thumbnail);
    form.list->SetItem(item, 0, textureitems::ItemText(static_cast<int>(item + 1), form.files[at]),
                       static_cast<int>(item));
    bool outside = false;
    for (const wxString& file : form.files) outside = outside || !textureitems::InFolder(file, form.directory);
    return outside;
}

// A texture list of the pictures, placed and shown as the modal seam shows it,
// and drawn.
TexForm* ShowTextureList(wxWindow& parent, const wxArrayString& files, const wxString& folder) {
    auto* form = new TexForm(&parent, wxID_ANY, "Set Texture Files", &files, folder);
    placement::FitToContents(*form);
    placement::CentreOver(*form, &parent);
    PaintCount shown;
    shown.Follow(*form);
    ShowUntilPainted(*form, [&] { return shown.Paints() > 1; });
    return form;
}

// Pumps events until the list has gone a second and a half without a paint,
// at most ten seconds: a second after the list scrolls, the toolkit's scroll
// bar starts to fade out, and each step of that draws the list again.
void UntilQuiet(PaintCount& count) {
    int quiet = 0;
    for (int i = 0; i < 1000 && quiet < 150; ++i) {
        const int before = count.Paints();
        benchwx::Pump();
        wxMilliSleep(10);
        quiet = count.Paints() == before ? quiet + 1 : 0;
    }
}

// One side of a comparison: a texture list, the edit it makes, and what the
// edits took.
template <class Edit>
struct Side {
    TexForm& form;  // shown
    Edit edit;
    PaintCount count;
    std::vector<double> edits, times, processor;  // the edit; with the redraw; the processor until quiet
    int paints = 0;                        // the list's paints from the last edit until quiet
    long viewBefore = -1, viewAfter = -1;  // the first item in view before and after the last edit

    Side(TexForm& f, Edit e) : form(f), edit(e) { count.Follow(form); }

    // The list scrolled to the item and the item selected, and the window left
    // until quiet (not timed), then the edit and the redraw (timed), and the
    // processor time until the window is quiet again.
    void EditAt(long item, int round) {
        form.list->EnsureVisible(item);
        SelectOnly(*form.list, item);
        Redraw(form);
        UntilQuiet(count);
        viewBefore = FirstInView(*form.list);
        const int before = count.Paints();
        const double start = bench::CpuSeconds();
        times.push_back(bench::Millis([&] {
            edits.push_back(bench::Millis([&] { edit(round); }));
            Redraw(form);
        }));
        UntilQuiet(count);
        processor.push_back((bench::CpuSeconds() - start) * 1e3);
        paints = count.Paints() - before;
        viewAfter = FirstInView(*form.list);
    }
    double EditMs() const { return bench::Median(edits); }
    double Ms() const { return bench::Median(times); }
    double Processor() const { return bench::Median(processor); }
};

// The same edit at the same item of both lists, a round of each in turn, so
// that a change of the machine's load falls on both alike; the one that goes
// first changes from round to round, since the first of a pair was seen to
// draw slower.
template <class Ours, class Before>
void Compare(Side<Ours>& ours, Side<Before>& before, long item, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) ours.EditAt(item, round);
        before.EditAt(item, round);
        if (round % 2 != 0) ours.EditAt(item, round);
    }
}

template <class Ours, class Before>
void PrintSides(const Side<Ours>& o, const Side<Before>& b, bool view) {
    std::printf("%.1f ms, drawn again %.1f ms, processor until quiet %.1f ms (%d paints)", o.EditMs(), o.Ms(),
                o.Processor(), o.paints);
    if (view) std::printf(", first item in view #%ld before, #%ld after", o.viewBefore + 1, o.viewAfter + 1);
    std::printf("\n    before: %.1f ms, %.1f ms, %.1f ms (%d paints)", b.EditMs(), b.Ms(), b.Processor(), b.paints);
    if (view) std::printf(", #%ld before, #%ld after", b.viewBefore + 1, b.viewAfter + 1);
    std::printf("   %.2fx / %.2fx / %.2fx\n", o.EditMs() / b.EditMs(), o.Ms() / b.Ms(), o.Processor() / b.Processor());
}

// The same change made to the bare list: the first item deleted and the texts
// of the rest set to their new numbers, drawn the same way.
double BareRemoveFirst(wxWindow& parent, const wxArrayString& files, const wxSize& size, int rounds) {
    wxListCtrl* list = nullptr;
    wxDialog* dialog = MakeBareList(parent, files, size, list);
    PaintCount shown;
    shown.Follow(*dialog);
    ShowUntilPainted(*dialog, [&] { return shown.Paints() > 1; });
    std::vector<double> times;
    for (int round = 1; round <= rounds; ++round) {
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Redraw(*dialog);
        times.push_back(bench::Millis([&] {
            list->DeleteItem(0);
            for (long item = 0; item < list->GetItemCount(); ++item)
                list->SetItemText(item, textureitems::ItemText(static_cast<int>(item + 1), files[item + round]));
            Redraw(*dialog);
        }));
    }
    dialog->Destroy();
    Idle();
    return bench::Median(times);
}

// Remove near the end, in the middle and at the start of the texture list of
// the pictures, and Change to a name of the same width and to a longer one,
// each as the dialog does it and as it did before, in two lists shown side by
// side and drawn; beside them the removal of the first item from a bare list.
void MeasureEdits(wxWindow& parent, const wxArrayString& files, const wxString& folder, int rounds) {
    const long count = static_cast<long>(files.size());
    rounds = static_cast<int>(std::min<long>(count / 4, rounds));
    if (rounds <= 0) return;
    wxCommandEvent click(wxEVT_BUTTON);
    TexForm* ours = ShowTextureList(parent, files, folder);
    TexForm* before = ShowTextureList(parent, files, folder);
    const wxRect screen = wxDisplay(0u).GetClientArea();
    ours->Move(screen.x, screen.y);
    before->Move(screen.x + screen.width / 2, screen.y);
    const wxSize size = ours->GetSize();
    std::printf("Texture files, %ld pictures: the edit, then with the list drawn again, and the processor time until "
                "it is quiet (medians of %d), beside the code before (Remove emptied the list and filled it again)\n",
                count, rounds);
    const struct {
        const char* where;
        long item;
    } places[] = {{"near the end", count - 10}, {"in the middle", count / 2}, {"at the start", 0}};
    for (const auto& place : places) {
        Side o(*ours, [&](int) { ours->OnRemove(click); });
        Side b(*before, [&](int) { (void)RemoveRefilling(*before); });
        Compare(o, b, place.item, rounds);
        std::printf("  Remove %s (#%ld): ", place.where, place.item + 1);
        PrintSides(o, b, true);
    }
    // Names of the same width, and a longer one: the digits are equally wide.
    const wxString same[] = {folder + "/c00001.png", folder + "/c00002.png"};
    const wxString longer[] = {folder + "/a_picture_with_a_longer_name_1.png", folder + "/c00003.png"};
    wxImage image(16, 16);
    for (const wxString& path : {same[0], same[1], longer[0], longer[1]}) image.SaveFile(path, wxBITMAP_TYPE_PNG);
    ChosenFile chosen;
    SetModalSeam(&chosen);
    const struct {
        const char* what;
        const wxString* names;
    } changes[] = {{"to a name of the same width", same}, {"to a name of another width", longer}};
    for (const auto& change : changes) {
        Side o(*ours, [&](int round) {
            chosen.path = change.names[round % 2];
            ours->OnChange(click);
        });
        Side b(*before, [&](int round) { (void)ChangeInPlace(*before, change.names[round % 2]); });
        Compare(o, b, count / 2, rounds);
        std::printf("  Change %s (#%ld): ", change.what, count / 2 + 1);
        PrintSides(o, b, false);
    }
    SetModalSeam(nullptr);
    ours->Destroy();
    before->Destroy();
    Idle();
    std::printf("  bare list in icon view, the first item deleted and the rest numbered again: %.1f ms\n",
                BareRemoveFirst(parent, files, size, rounds));
}

void MeasureTextures(wxWindow& parent, size_t count, int rounds, int removals) {
    wxString folder = wxFileName::CreateTempFileName("kvbench");
    wxRemoveFile(folder);
    wxMkdir(folder);
    const wxArrayString files = WritePictures(folder, count);
    std::vector<double> ours, bare, inView, looks;
    TextureRun first, last;
    for (int round = 0; round < rounds; ++round) {
        last = OpenTextures(parent, files, folder);
        if (round == 0) first = last;
        ours.push_back(last.ms);
        bare.push_back(OpenBareList(parent, files, last.size));
        inView.push_back(ReadInView(files, last.inView));
        looks.push_back(bench::Millis([&] {
            for (const wxString& file : files) textureitems::LooksLikePicture(file);
        }));
    }
    const double o = bench::Median(ours), b = bench::Median(bare), v = bench::Median(inView);
    std::printf("Texture files, %zu pictures of 16 x 16: open %.1f ms (median of %d)   bare list of the same items %.1f ms "
                "+ reading the %ld thumbnails in view %.1f ms = %.1f ms   %.2fx\n",
                count, o, rounds, b, last.inView, v, b + v, o / (b + v));
    std::printf("  of which looking at the head of each file %.1f ms; thumbnails read when it opened: %zu\n",
                bench::Median(looks), last.made);
    std::printf("  heap in use %.1f MB before, %.1f MB open (+%.1f), %.1f MB after close (+%.1f)\n", last.heapBefore,
                last.heapOpen, last.heapOpen - last.heapBefore, last.heapAfter, last.heapAfter - last.heapBefore);
    // The first opening: later ones find the pages the first one touched.
    std::printf("  resident, first opening: %.1f MB before, %.1f MB open (+%.1f), %.1f MB after close (+%.1f)\n",
                first.residentBefore, first.residentOpen, first.residentOpen - first.residentBefore,
                first.residentAfter, first.residentAfter - first.residentBefore);
    if (removals > 0) MeasureEdits(parent, files, folder, removals);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace

int main(int argc, char** argv) {
    if (!benchwx::Start(argc, argv)) return 2;
    wxInitAllImageHandlers();
    size_t names = 100000, pictures = 10000;
    int rounds = 3, removals = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--names") == 0) names = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--pictures") == 0) pictures = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--removals") == 0) removals = std::atoi(argv[i + 1]);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(100, 100), wxSize(900, 700));
    frame->Show();
    benchwx::Pump();
    // The pictures first, so that the process's resident memory is not yet
    // that of the 100,000 names.
    if (pictures > 0) MeasureTextures(*frame, pictures, rounds, removals);
    if (names > 0) MeasureNames(*frame, names, rounds);
    frame->Destroy();
    benchwx::Finish();
    return EXIT_SUCCESS;
}
