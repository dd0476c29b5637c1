// Test helpers for damaged native files: a model with a record of every kind,
// what a damaged file's read kept of the sound file's records, kind by kind,
// and where the read said its damage.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "../native_doc.h"

// The kinds of records a file holds, by the section (or part) that holds them.
enum class Held { kTextures, kNames, kLinks, kLines, kTriangles, kTexts, kOffset, kCount };
constexpr int kHeldKinds = static_cast<int>(Held::kCount);

// What a damage to the tag of a section or part may cost: the records that
// section or part holds.
std::set<Held> HeldBy(const std::string& tag);

// A model with two textures, three named groups (lines, a snap line, triangles
// and texts; one name the text encoding quotes), a group without snap lines,
// top-level records of every kind and an origin offset; with strings beyond ISO-8859-1 (a binary file then has a
// "[UTF8]" section) when asked.
TestDoc EveryRecordKind(bool wideStrings);

// Every record of a document as the file stores it (coordinates with the
// offset added back), kind by kind. latin: names, descriptions, texts and
// font names in the form a binary file's Latin STRINGs keep (what is left of
// them when the "[UTF8]" section is lost). Snap lines a group made itself
// (its base-point marker) are no record.
struct HeldRecords {
    std::multiset<std::string> of[kHeldKinds];
};
HeldRecords RecordsOf(const TestDoc& doc, bool latin);
// The same with each triangle's texture named by its file, or "-" when the
// read's texture list (kept) does not hold that file: a triangle whose
// texture went with a damaged "[TEXTURES]" section keeps all the rest.
HeldRecords RecordsOf(const TestDoc& doc, bool latin, const TexturePaths& kept);

// What a read kept of the sound read's records: those it holds that the
// sound read does not (records the file never held), and, kind by kind,
// those of the sound read it lacks.
struct Kept {
    long neverHeld = 0;
    long lost[kHeldKinds] = {};
    // Records lost of kinds not in `allowed`.
    long LostBeyond(const std::set<Held>& allowed) const;
    long Lost() const;
};
Kept Compare(const HeldRecords& sound, const HeldRecords& got);

// A section of a binary file: its tag, its first byte, the first byte after
// its tag STRING, and the first byte after it.
struct SectionSpan {
    std::string tag;
    size_t at, content, end;
};
std::vector<SectionSpan> SectionSpans(const std::string& b);

// Where a read said its damages (bytes or lines), and whether it said any,
// with a place or without one (a count of records against the file's own).
struct Said {
    std::vector<size_t> at;
    bool any = false;
    // Some damage is said at a place in [from, to].
    bool Within(size_t from, size_t to) const;
};
Said SaidOf(const NativeReadResult& r);
