// The look at the program, the checks and the children of the sweeps.
#include "support/sweep_support.h"

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <wx/dialog.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <unordered_set>

#include "mainwin/menu_items.h"
#include "model/fingerprint.h"
#include "support/memory_limit.h"
#include "support/wx_harness.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"

namespace kvtest {
namespace {

// Repaints of each viewport shown on the screen so far.
std::map<const wxObject*, size_t> g_paints;

// Counts only direct children that are GLApp frames, not marked closing and not being deleted. It
// adds to alive rather than resetting it, so Look can sum over the main window and its client
// window.
void CountFrames(wxWindow& parent, size_t& alive) {
    for (wxWindow* child : parent.GetChildren()) {
        auto* frame = dynamic_cast<GLApp*>(child);
        if (frame != nullptr && !frame->m_closing && !frame->IsBeingDeleted()) ++alive;
    }
}

// Hashes the slot just before m_undoIndex, which is the newest level saved; with no levels it
// gives 0.
uint64_t NewestLevel(const cmds& e) {
    if (e.m_undoCount == 0) return 0;
    const UndoSnapshot& level =
        e.m_undoRing[static_cast<size_t>((e.m_undoIndex + cmds::kUndoSlots - 1) % cmds::kUndoSlots)];
    Fingerprint print;
    print.Add(level.lines);
    print.Add(level.triangles);
    print.Add(level.texts);
    print.Add(level.groups);
    print.Add(level.names);
    print.Add(level.links);
    // Texture names are hashed by their UTF-8 bytes.
    for (const wxString& entry : level.textures) print.Add(entry.utf8_string());
    return print.Value();
}

// The viewports on the screen are drawn again, as the event loop draws them
// after the step: the drawing of what the step left must not fail, and the
// pictures of the list are then in their slots.
bool DrawnAgainWithEveryPicture(CadForm& f) {
    // Each canvas is paired with its paint count from before the refresh. A canvas is skipped when
    // it is null, was not registered by ShowViewports, or is not shown.
    std::vector<std::pair<GLAppArea*, size_t>> drawn;
    for (GLApp* frame : f.viewports) {
        GLAppArea* canvas = frame->m_canvas;
        const auto counted = g_paints.find(canvas);
        if (canvas == nullptr || counted == g_paints.end() || !canvas->IsShownOnScreen()) continue;
        drawn.emplace_back(canvas, counted->second);
        // The count moves only when the paint handler bound in ShowViewports actually runs.
        canvas->Refresh(false);
    }
    const auto allDrawn = [&drawn] {
        for (const auto& [canvas, paints] : drawn)
            if (g_paints[canvas] == paints) return false;
        return true;
    };
    // Pumps events for up to five seconds, sleeping 1 ms between passes, until every listed canvas
    // has painted at least once more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!allDrawn() && std::chrono::steady_clock::now() < deadline) {
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(allDrawn()) << "a viewport not drawn again";
    bool every = true;
    const TextureList& list = f.commands->m_textureNames;
    for (const auto& [canvas, paints] : drawn) {
        // glIsTexture asks the current context, so the canvas's own context must be current first.
        // A canvas whose context cannot be made current is not checked.
        if (!canvas->MakeCurrent()) continue;
        // Slot 0 is not checked; slots 1 through the list's size are, capped at kTextureSlots - 1.
        // For example, with 3 names listed, slots 1, 2 and 3 are checked. Once every is false, the
        // && skips the remaining glIsTexture calls.
        const size_t slots = std::min<size_t>(list.GetCount(), GLAppArea::kTextureSlots - 1);
        for (size_t slot = 1; slot <= slots; ++slot)
            every = every && glIsTexture(canvas->m_textureIds[slot]) == GL_TRUE;
    }
    return every;
}

}  // namespace

Seen Look(Driver& d) {
    CadForm& f = d.Frame();
    cmds& e = d.Engine();
    Seen s;
    s.document = f.DocumentFingerprint();
    s.file = f.fileName.GetFullPath();
    s.title = f.GetTitle();
    s.changed = f.DocumentChanged();
    s.undoCount = e.m_undoCount;
    s.undoIndex = e.m_undoIndex;
    s.newestLevel = NewestLevel(e);
    for (GLApp* frame : f.viewports) {
        s.viewports.push_back(frame);
        s.viewportTitles.push_back(frame->GetTitle());
        s.everyCanvas = s.everyCanvas && frame->m_canvas != nullptr;
    }
    s.everyPicture = DrawnAgainWithEveryPicture(f);
    s.active = f.GetActiveChild();
    CountFrames(f, s.framesAlive);
    // Viewport frames are counted both as direct children of the main window and as children of
    // its client window, into the same total.
    if (f.GetClientWindow() != nullptr) CountFrames(*f.GetClientWindow(), s.framesAlive);
    s.selection = f.selection.GetCount();
    Fingerprint entries;
    // Each entry packs its kind into the high 32 bits and its index into the low 32 bits. For
    // example, kind 2 with index 5 gives 0x0000000200000005, so both fields and their order change
    // the hash.
    for (size_t i = 0; i < f.selection.GetCount(); ++i)
        entries.Add(static_cast<uint64_t>(static_cast<uint32_t>(f.selection[i].kind)) << 32 |
                    static_cast<uint32_t>(f.selection[i].index));
    s.selectionPrint = entries.Value();
    // The count leaves out previewNameLinks, but the print below includes them.
    s.previews = f.previewLines.GetCount() + f.previewTriangles.GetCount() + f.previewTexts.GetCount() +
                 f.previewGroups.GetCount();
    Fingerprint previews;
    previews.Add(f.previewLines);
    previews.Add(f.previewTriangles);
    previews.Add(f.previewTexts);
    previews.Add(f.previewGroups);
    previews.Add(f.previewNameLinks);
    s.previewPrint = previews.Value();
    s.commandActive = e.m_commandActive;
    s.prompt = d.Prompt();
    s.workPlane = f.workPlane;
    // planeTool stays empty when the window has no toolbar.
    if (wxToolBar* toolbar = f.GetToolBar()) s.planeTool = toolbar->GetToolShortHelp(menus::kPlaneCycleId);
    return s;
}

// Gives the values Look would take with nothing selected: a count of 0 and the value of a
// Fingerprint with nothing added.
void ClearSelection(Seen& seen) {
    seen.selection = 0;
    seen.selectionPrint = Fingerprint().Value();
}

// EXPECT rather than ASSERT, so every differing field is reported in one run.
void ExpectSeen(const Seen& want, const Seen& got, bool sameFrames) {
    EXPECT_EQ(got.document, want.document);
    EXPECT_EQ(got.file, want.file);
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.changed, want.changed);
    EXPECT_EQ(got.undoCount, want.undoCount);
    EXPECT_EQ(got.undoIndex, want.undoIndex);
    EXPECT_EQ(got.newestLevel, want.newestLevel);
    if (sameFrames) {
        EXPECT_EQ(got.viewports, want.viewports);
        EXPECT_EQ(got.active, want.active);
    }
    EXPECT_EQ(got.viewportTitles, want.viewportTitles);
    EXPECT_EQ(got.framesAlive, want.framesAlive);
    // Compares got with itself: every live viewport frame must also be in the viewport list.
    EXPECT_EQ(got.framesAlive, got.viewports.size()) << "a viewport lost from the list";
    EXPECT_TRUE(got.everyCanvas);
    EXPECT_TRUE(got.everyPicture) << "a viewport left without a picture of the list";
    EXPECT_EQ(got.selection, want.selection);
    EXPECT_EQ(got.selectionPrint, want.selectionPrint);
    EXPECT_EQ(got.previews, want.previews);
    EXPECT_EQ(got.previewPrint, want.previewPrint);
    EXPECT_EQ(got.commandActive, want.commandActive);
    EXPECT_EQ(got.prompt, want.prompt);
    EXPECT_EQ(got.workPlane, want.workPlane);
    EXPECT_EQ(got.planeTool, want.planeTool);
}

namespace {

// Accepts texture indices from 0 through listed inclusive. For example, with 2 names listed, 0, 1
// and 2 pass, while -1 and 3 fail.
template <class Array>
void ExpectTexturesListed(const Array& triangles, size_t listed, const char* where) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const int32_t id = triangles[i].textureIndex;
        EXPECT_TRUE(id >= 0 && static_cast<size_t>(id) <= listed) << where << " triangle " << i << " texture " << id;
    }
}

// An unknown kind counts as 0, so the bounds check in ExpectNothingDangling fails for it.
size_t CountOf(const CadForm& f, int kind) {
    switch (kind) {
        case kSelLine: return f.lines.GetCount();
        case kSelTriangle: return f.triangles.GetCount();
        case kSelText: return f.texts.GetCount();
        case kSelGroup: return f.groups.GetCount();
        default: return 0;
    }
}

// Any kind other than line, triangle or text reads groups. It is reached only after CountOf's
// bounds check passed, which needs a known kind.
int32_t StateOf(const CadForm& f, int kind, size_t i) {
    switch (kind) {
        case kSelLine: return f.lines[i].state;
        case kSelTriangle: return f.triangles[i].state;
        case kSelText: return f.texts[i].state;
        default: return f.groups[i].state;
    }
}

}  // namespace

void ExpectNothingDangling(const CadForm& f) {
    for (size_t i = 0; i < f.selection.GetCount(); ++i) {
        const SelItem& item = f.selection[i];
        const size_t count = CountOf(f, item.kind);
        // ASSERT returns from the function at the first out-of-range entry, so StateOf is never
        // given an index outside its array.
        ASSERT_TRUE(item.index >= 0 && static_cast<size_t>(item.index) < count)
            << "selection entry " << i << " (kind " << item.kind << ", index " << item.index << ") names nothing";
        EXPECT_TRUE(IsSelectedState(StateOf(f, item.kind, static_cast<size_t>(item.index))))
            << "selection entry " << i << " names a record not shown selected";
    }
    const size_t listed = f.commands->m_textureNames.GetCount();
    ExpectTexturesListed(f.triangles, listed, "loose");
    for (size_t g = 0; g < f.groups.GetCount(); ++g) ExpectTexturesListed(f.groups[g].triangles, listed, "group");
    ExpectTexturesListed(f.previewTriangles, listed, "preview");
    for (size_t g = 0; g < f.previewGroups.GetCount(); ++g)
        ExpectTexturesListed(f.previewGroups[g].triangles, listed, "preview group");
    std::unordered_set<int32_t> ids;
    // The live group ids, against which each name link's group is checked.
    for (size_t g = 0; g < f.groups.GetCount(); ++g) ids.insert(f.groups[g].id);
    for (size_t i = 0; i < f.groupNameLinks.GetCount(); ++i) {
        const GroupNameLink& link = f.groupNameLinks[i];
        EXPECT_TRUE(link.nameIndex >= 0 && static_cast<size_t>(link.nameIndex) < f.groupNames.GetCount())
            << "link " << i << " names entry " << link.nameIndex << " of " << f.groupNames.GetCount();
        EXPECT_TRUE(ids.count(link.groupId) != 0) << "link " << i << " of group " << link.groupId << ", gone";
    }
    // No dialog is left behind (the engine's property dialogs stay, hidden,
    // between their showings).
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog == nullptr || dialog->IsBeingDeleted()) continue;
        const auto& kept = f.commands->m_propertyDialogs;
        // Property dialogs the engine keeps are allowed only while hidden; any other dialog not
        // being deleted is a failure.
        if (std::find(kept.begin(), kept.end(), dialog) != kept.end()) {
            EXPECT_FALSE(dialog->IsShown()) << "a property dialog left shown";
            continue;
        }
        ADD_FAILURE() << "a dialog left behind: " << dialog->GetTitle();
    }
    for (size_t i = 0; i < f.previewNameLinks.GetCount(); ++i) {
        const int32_t entry = f.previewNameLinks[i].nameIndex;
        EXPECT_TRUE(entry >= 0 && static_cast<size_t>(entry) < f.groupNames.GetCount())
            << "preview link " << i << " names entry " << entry;
    }
}

void ShowViewports(CadForm& f) {
    f.Show();
    // Counts are cleared before registering, so only the canvases of this call are tracked by
    // DrawnAgainWithEveryPicture.
    g_paints.clear();
    for (GLApp* frame : f.viewports) {
        GLAppArea* canvas = frame->m_canvas;
        g_paints[canvas] = 0;
        canvas->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
            const auto counted = g_paints.find(event.GetEventObject());
            if (counted != g_paints.end()) ++counted->second;
            // Skip lets the canvas's own paint handler still run after the count.
            event.Skip();
        });
        // WaitFor gives up after about five seconds, so the ASSERT that follows reports a canvas
        // that never became ready.
        WaitFor([canvas] { return canvas->GetClientSize().y > 10 && canvas->MakeCurrent(); });
        ASSERT_TRUE(canvas->MakeCurrent());
        if (!canvas->m_glReady) canvas->InitGL();
    }
}

std::vector<wxString> LinesSince(const Driver& d, size_t mark) {
    const std::vector<wxString> all = d.History();
    // A mark past the history's end is clamped to its size, giving an empty result.
    return std::vector<wxString>(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
}

bool SaysNoMemory(const wxString& line) { return line.StartsWith("Not enough memory to "); }

namespace {

// Whether a child passed its sweep and then said nothing either way about
// leaks: the leak checker's own tracer crashed while it stopped the child's
// threads at exit (seen in a few runs of a hundred with viewports on the
// screen), so the heap was never looked at.
bool LeakCheckerCrashedAfterAPass(const std::string& output) {
    // All four markers are required: one passed test, no failed line, the tracer's signal and
    // LeakSanitizer's fatal error.
    return output.find("[  PASSED  ] 1 test") != std::string::npos &&
           output.find("[  FAILED  ]") == std::string::npos &&
           output.find("Tracer caught signal") != std::string::npos &&
           output.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

}  // namespace

void SweepInChildren(const char* filter, const std::vector<std::vector<std::pair<std::string, std::string>>>& children,
                     int timeoutSeconds) {
    std::vector<std::vector<std::pair<std::string, std::string>>> running = children;
    // At most three rounds. Only children flagged in a round run again, and round < 2 makes
    // failures in the third round be reported.
    for (int round = 0; round < 3 && !running.empty(); ++round) {
        std::vector<std::string> outputs;
        const std::vector<bool> passed = RunTestInChildren(filter, running, timeoutSeconds, outputs);
        std::vector<std::vector<std::pair<std::string, std::string>>> again;
        for (size_t i = 0; i < passed.size(); ++i) {
            if (!passed[i] && round < 2 && LeakCheckerCrashedAfterAPass(outputs[i])) {
                std::printf("a child passed, then its leak checker crashed: it runs again\n");
                again.push_back(running[i]);
                continue;
            }
            EXPECT_TRUE(passed[i]) << outputs[i];
            // Also requires the passed line, so a child that exits well without running its test
            // still fails.
            EXPECT_NE(outputs[i].find("[  PASSED  ] 1 test"), std::string::npos) << outputs[i];
        }
        running = std::move(again);
    }
}

}  // namespace kvtest
