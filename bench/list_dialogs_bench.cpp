// Opens the two dialogs that list a record of the document per row, as the
// program shows them, at counts a large model has: File > Texture files with
// 10,000 pictures of 16 x 16 pixels, beside a bare icon list of the same items
// and reading the thumbnails that are in view, with the heap and the resident
// memory before, while it is open and after it closes, then Remove and the
// list drawn again beside the same change to the bare list; and Group > Names
// with 100,000 names, beside a bare grid holding the same rows as plain text.
// Run under Xvfb (see docs/benchmarks.md).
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

#include "bench_timing.h"
#include "bench_wx.h"
#include "dialogs/group_name_diag.h"
#include "dialogs/tex_form.h"
#include "dialogs/texture_items.h"
#include "modal/dialog_placement.h"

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

struct Removals {
    double ms = 0;  // the median of a removal and the redraw after it
    int paints = 0;  // the list's paints during the last one
};

// Removes the first item rounds times with remove(), each followed by the
// redraw, on a dialog shown and drawn; the first item is the one whose removal
// renumbers every other.
template <class Remove>
Removals RemoveFirst(wxDialog& dialog, wxListCtrl& list, int rounds, Remove remove) {
    PaintCount count;
    count.Follow(list);
    Removals r;
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Redraw(dialog);
        const int before = count.Paints();
        times.push_back(bench::Millis([&] {
            remove();
            Redraw(dialog);
        }));
        r.paints = count.Paints() - before;
    }
    r.ms = bench::Median(times);
    return r;
}

// Remove in the texture list of the pictures, and the same change made to a
// bare list in icon view of the same items (the item goes, those after it are
// numbered again), each in a dialog of the same size, shown and drawn.
void MeasureRemove(wxWindow& parent, const wxArrayString& files, const wxString& folder, int rounds) {
    rounds = static_cast<int>(std::min(files.size(), static_cast<size_t>(rounds)));
    if (rounds <= 0) return;
    auto* form = new TexForm(&parent, wxID_ANY, "Set Texture Files", &files, folder);
    placement::FitToContents(*form);
    placement::CentreOver(*form, &parent);
    PaintCount shown;
    shown.Follow(*form);
    ShowUntilPainted(*form, [&] { return shown.Paints() > 1; });
    wxCommandEvent click(wxEVT_BUTTON, TexForm::kRemoveId);
    const Removals ours = RemoveFirst(*form, *form->list, rounds, [&] { form->OnRemove(click); });
    const wxSize size = form->GetSize();
    form->Destroy();
    Idle();

    wxListCtrl* list = nullptr;
    wxDialog* dialog = MakeBareList(parent, files, size, list);
    PaintCount bareShown;
    bareShown.Follow(*dialog);
    ShowUntilPainted(*dialog, [&] { return bareShown.Paints() > 1; });
    size_t removed = 0;
    const Removals bare = RemoveFirst(*dialog, *list, rounds, [&] {
        list->DeleteItem(0);
        ++removed;
        for (long item = 0; item < list->GetItemCount(); ++item)
            list->SetItemText(item, textureitems::ItemText(static_cast<int>(item + 1), files[item + removed]));
    });
    dialog->Destroy();
    Idle();
    std::printf("Texture files, %zu pictures: Remove of the first and the list drawn again %.1f ms (median of %d; "
                "%d paints of the list)   bare list, the same change %.1f ms (%d paints)   %.2fx\n",
                files.size(), ours.ms, rounds, ours.paints, bare.ms, bare.paints, ours.ms / bare.ms);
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
    if (removals > 0) MeasureRemove(parent, files, folder, removals);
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
