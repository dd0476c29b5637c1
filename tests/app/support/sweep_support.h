// What the failed-allocation sweeps share: a look at everything a step may
// change of the program (the drawing, its file and title, the undo ring,
// the viewports, the selection, the previews, the command and its prompt),
// the checks that nothing left points at what is gone, and the children the
// points are swept in side by side.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mainwin/cad_form.h"
#include "support/driver.h"

class GLApp;

namespace kvtest {

// What a sweep compares of the program before and after a step.
struct Seen {
    uint64_t document = 0;  // records, group names and links, texture list, origin offset
    wxString file, title;
    bool changed = false;
    int undoCount = 0, undoIndex = 0;
    uint64_t newestLevel = 0;  // what undo would bring back
    std::vector<GLApp*> viewports;
    std::vector<wxString> viewportTitles;
    wxWindow* active = nullptr;
    size_t framesAlive = 0;  // viewport frames not closing, whether listed or not
    bool everyCanvas = true;
    // Every viewport on the screen, once drawn again, holds a live picture
    // in each slot of the texture list.
    bool everyPicture = true;
    size_t selection = 0, previews = 0;
    uint64_t selectionPrint = 0;  // the entries themselves
    uint64_t previewPrint = 0;    // the previews' records, names and links
    int commandActive = 0;
    wxString prompt;
    int workPlane = 0;
    wxString planeTool;  // the working-plane tool's help
};

// The look with no selection (a step that ended the running command first).
void ClearSelection(Seen& seen);

// Looks at the program; the viewports on the screen are drawn again first,
// as the event loop draws them after a step.
Seen Look(Driver& d);

// Everything alike; the viewports' frames too when sameFrames (a new frame
// may take the place in memory of one destroyed).
void ExpectSeen(const Seen& want, const Seen& got, bool sameFrames);

// Nothing points at what is gone: every selection entry names a record of
// its array that is selected, every triangle's texture a picture of the list,
// every name link a name of the table and a group of the drawing; and no
// dialog is left behind.
void ExpectNothingDangling(const CadForm& f);

// Shows the main window and waits until every viewport's context is ready,
// as on a screen, so that a change of the texture list loads the pictures at
// once; the viewports' repaints are counted.
void ShowViewports(CadForm& f);

// The history lines since the first `mark` of them.
std::vector<wxString> LinesSince(const Driver& d, size_t mark);
bool SaysNoMemory(const wxString& line);

// Runs the children of a sweep side by side (one environment each), each
// expected to pass its one test. A child whose leak checker crashed after
// its pass is run again, up to twice, as the test script runs such a test.
void SweepInChildren(const char* filter, const std::vector<std::vector<std::pair<std::string, std::string>>>& children,
                     int timeoutSeconds = 300);

}  // namespace kvtest
