// The history lines of the import and export commands that say what they read
// or wrote: counts of triangles, lines and texts with the catalogue's plural
// forms, the file written, and what a DXF import passed over.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>
#include <vector>

#include "model/group.h"
#include "model/text.h"

namespace filemessages {

// What a file holds: triangles, lines and, when withTexts, texts.
struct Counts {
    long long triangles = 0;
    long long lines = 0;
    long long texts = 0;
    bool withTexts = false;
};

// Everything a model file or a DXF drawing holds of lines, triangles and
// texts, top level and in groups (snap lines aside).
Counts DocumentCounts(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                      const CadGroupArray& groups);
// "3 triangles, 1 line written to PATH" (with ", 2 texts" before " written"
// when the counts take texts).
wxString Written(const Counts& counts, const wxString& path);
// What a save that was not simply done says in its box and in the history:
// the untranslated message with the path in its first "%s" and, when error is
// not 0, the system's reason for it (in the interface's language) in its
// second; a message with a third "%s" takes the reason restoreError's. A
// model too large for the binary encoding takes in the second "%s" the most
// records its section holds (mostRecords) instead.
wxString SaveFailed(const std::string& message, const std::string& path, int error, int restoreError = 0,
                    long long mostRecords = 0);
// What Open and Insert say of a file they cannot open for reading: its path
// and the system's reason, in the interface's language.
wxString OpenFailed(const std::string& path, int error);
// What an OBJ export, which writes the groups' triangles alone and no material
// library, left out: "Left out: 6 triangles outside groups, 2 lines, 1 text
// (only the triangles of groups are written)", naming only the kinds it left
// some of, and the pictures of the written triangles that show one ("the
// pictures of 4 triangles"); empty when it left out nothing.
wxString ObjLeftOut(long long looseTriangles, long long lines, long long texts, long long pictures);
// "3 triangles, 1 line, 2 texts loaded".
wxString Loaded(const Counts& counts);
// The line of a DXF import that read nothing, naming the kinds of entity it
// passed over; more names than were kept end in ", ...".
wxString NothingReadable(const std::vector<std::string>& skippedKinds, bool moreKinds);
// The line of a DXF import that read something yet passed over other kinds.
wxString SkippedKinds(const std::vector<std::string>& skippedKinds, bool moreKinds);

// The line that says how many texts hold characters their font has no glyph
// for (each drawn as a "?"): said once by whatever brings texts in.
wxString MissingGlyphs(long long texts);
// How many texts, loose and in the groups, hold such characters.
long long TextsMissingGlyphs(const CadTextArray& texts, const CadGroupArray& groups);

// The line that says how many texts are longer than a text lays out, so only
// their first kMaxLaidOutCharacters characters are drawn (the content is kept).
wxString LaidOutInPart(long long texts);
// How many texts, loose and in the groups, are drawn only in part.
long long TextsLaidOutInPart(const CadTextArray& texts, const CadGroupArray& groups);
// The line that says how many texts a read drew only in part, or not at all,
// because the texts before them had used up the strokes it lays out for a
// file of its size (the content is kept).
wxString BeyondStrokeAllowance(long long texts);

// What a model file's reading kept against the file's own total of lines or
// triangles (its header's, or its sections' counts): "34 of 72 triangles
// read" when it kept fewer, "3 triangles read; the file counts 1" when more.
wxString ReadOfTotal(long long read, long long total, bool triangles);

// A saved model keeps only the file names of its textures and looks for them in
// its own folder when it is opened: one line for each texture kept elsewhere
// that the folder has no file of that name for, naming where to copy it; for
// each whose name the folder gives another picture, naming the picture the
// model will show; and for each that shares its name with another picture
// kept elsewhere, which both would show.
std::vector<wxString> TexturesLeftOutside(const wxArrayString& textures, const wxString& modelFolder);

}  // namespace filemessages
