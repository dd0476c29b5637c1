// Builders of small documents in the driver's main window (lines, triangles,
// texts, named groups, selected or not) and a dump of the whole document with
// exact numbers, so tests compare two states of a document in one expectation.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include <vector>

#include "mainwin/app_host.h"
#include "mainwin/cad_form.h"
#include "model/host.h"
#include "support/driver.h"

namespace kvtest {

// The program's model host in force while it lives (fonts from the configured
// program path, model messages through the modal seam), so texts get strokes.
struct ProgramHost {
    AppModelHost host;
    ProgramHost() { SetModelHost(&host); }
    ~ProgramHost() { SetModelHost(nullptr); }
};

// A test with the program's model host and a fresh main window.
struct DocumentTest : ::testing::Test {
    ProgramHost host;
    Driver d;
    CadForm& f = d.Frame();
};

// Appends an entity to the document and returns its index; selected ones join
// the selection (in call order) with the selected state, as a click leaves them.
size_t AddLine(CadForm& f, Point3 p0, Point3 p1, bool selected = true);
size_t AddTriangle(CadForm& f, Point3 v0, Point3 v1, Point3 v2, bool selected = true);
// A text in the stroke font every text of the program uses.
size_t AddText(CadForm& f, Point3 insertion, double angle, bool selected = true, const char* content = "AB");
// A group holding one line, one triangle and one text around the given point,
// with a zero-length snap line at its base point; a name gives it a name link.
size_t AddGroup(CadForm& f, int id, Point3 at, const char* name = nullptr, bool selected = true);
void Select(CadForm& f, int kind, size_t index);
// A group with only its id; a selection entry appended as it is (it may name
// nothing, as entries left from an earlier document do); a group-name link.
CadGroup& AddBareGroup(CadForm& f, int id);
void AddEntry(CadForm& f, int kind, int index);
void Link(CadForm& f, int groupId, int nameIndex);

// Every kind around the point (1, 0, 0): a line, a triangle, a text and a
// group named "hub" selected, one more line and group not selected.
void AddEveryKind(CadForm& f);

// Feeds a command's answers: "P" the point (3, 3, 0), "P0" the point (1, 0, 4),
// "R" the vector (1, 1, 0), "N" the number 20, anything else as a word.
void Feed(Driver& d, const std::vector<const char*>& answers);
// After a cancel: the engine idle with nothing previewed and the document
// (states and selection included) as before.
void ExpectCancelled(Driver& d, const std::string& before, const std::string& trace);
// The last two history lines of the no-match answer to a word.
std::vector<wxString> Secondary(const wxString& word);

// Every record of the document (lines, triangles, texts with their strokes,
// groups with their arrays, names and links; with withStates the entity states
// and the selection too) with every double written exactly (hexadecimal).
std::string DocumentText(const CadForm& f, bool withStates = true);
// The same for the four preview arrays.
std::string PreviewText(const CadForm& f);

}  // namespace kvtest
