// Where the rows of a native file go: shared by the text and binary readers so
// both route entities, textures, names and links alike for Open and Insert, and
// both bound every index read from the file before anything uses it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/native_format.h"
#include "formats/native_strings.h"
#include "formats/native_utf8_entries.h"
#include "model/finite.h"

class NativeSink {
public:
    // version: 1, 2, 3 or 4 (the binary encoding is 4); fileBytes, the size of
    // the file read, sets how many text strokes the read lays out.
    NativeSink(NativeTarget& target, const std::string& folder, int version, size_t fileBytes);

    // One character of a stroke font draws up to about fifty strokes of some
    // hundred bytes each, so a file of many long texts of dense characters
    // would take thousands of times its size. A read lays its texts out until
    // they hold this many strokes, or this many for each byte of the file
    // when that is more (half again what a file of nothing but short labels
    // needs); the texts after that are drawn in part or not at all.
    static constexpr size_t kLeastTextStrokes = 2000000;
    static constexpr size_t kTextStrokesPerFileByte = 3;
    long TextsBeyondStrokeAllowance() const { return textsBeyondAllowance_; }

    // Open empties the texture list when the rows start; Insert only adds.
    void Begin();
    // A line, triangle or text with a number that is not finite is left out
    // and counted (Skipped); each returns whether the record was kept.
    bool Line(CadLine& line, int32_t groupId);
    // A line whose numbers the reader has found finite: built in its place
    // where it goes to the drawing's own lines, through its group otherwise
    // (a group's snap line may take the place of the group's marker).
    template <class Make>
    bool SoundLine(int32_t groupId, Make make) {
        groupId = RoutedGroup(groupId);
        if (groupId == 0 && !ToGroups()) target_.lines.AppendMade(make);
        else GroupFor(groupId).AddLine(make());
        return true;
    }
    // The record make() returns is built in its place in the array its group
    // id routes it to (no record made on the side and copied in), then its
    // texture index is mapped for an Insert and noted for the bounds check.
    // A reader that has already found every number of the record finite says
    // so, and the record is not looked at again.
    template <class Make>
    bool Triangle(int32_t groupId, Make make, bool knownFinite = false) {
        groupId = RoutedGroup(groupId);
        const bool topLevel = groupId == 0 && !ToGroups();
        const size_t groupsBefore = target_.groups.GetCount();
        CadTriangleArray& into = topLevel ? target_.triangles : GroupFor(groupId).triangles;
        CadTriangle& t = into.AppendMade(make);
        // A number that is not finite makes the record damaged: it is left out.
        if (!knownFinite && !IsFinite(t)) {
            LeaveOutLastTriangle(into, groupsBefore);
            return false;
        }
        if (!topLevel) t.state = 1;  // a group member's state
        MapTextureIndex(t.textureIndex);
        return true;
    }
    // Clamps justification and plane into range, then sets the text up and lays
    // it out, once, with its whole strings: a binary file's "[UTF8]" entries
    // (UseUtf8Entries) replace its content and font name first when they are
    // its own.
    bool Text(CadText& text, const Point3& insertion, int32_t justification, int32_t mirrored,
              int32_t plane, double angle, double height, const Point3& colour,
              std::string fontName, int32_t groupId);
    // A row that does not hold its record's values: left out and counted.
    // mayHoldMore says its line may have held more than one row (two rows
    // whose line end was lost), so the count is a least.
    void DamagedRecord(bool mayHoldMore = false) {
        Skip();
        skippedMayBeMore_ = skippedMayBeMore_ || mayHoldMore;
    }
    // Called where a texture section starts (versions 2.0 to 4.0).
    void TextureSection();
    void Texture(const std::string& row);
    void Name(const std::string& name, const std::string& description);
    // The whole strings of a binary file, read before its names and texts.
    Utf8Entries& Utf8() { return utf8_; }
    void Link(int32_t groupId, int32_t nameIndex);
    // Bounds texture and name indices, sets every group's base point and, for
    // Open, subtracts the origin offset. complete says the read went to the
    // file's end: then a "[UTF8]" entry that named no record is counted too.
    void Finish(bool complete = true);

    bool Inserting() const { return target_.insert != nullptr; }
    // Some record of this read went to the group with that id.
    bool MadeGroup(int32_t id) const { return groupIndex_.count(id) != 0; }
    // Whether, and why, Finish set the file's origin offset to 0.
    OffsetDropped OffsetDroppedBy() const { return offsetDropped_; }
    // Records left out as damaged, and whether some line left out may have
    // held more than one.
    long Skipped() const { return skipped_; }
    bool SkippedMayBeMore() const { return skippedMayBeMore_; }
    NativeTarget& Target() { return target_; }

private:
    void Skip() { ++skipped_; }
    bool ToGroups() const;
    // The first group with the id, appended when there is none (what the group
    // container's find-or-create does, kept in a map so that a file with many
    // groups costs linear time); an Insert looks only among the groups it made.
    CadGroup& GroupFor(int32_t id);
    int32_t RoutedGroup(int32_t groupId) const;
    void LeaveOutLastTriangle(CadTriangleArray& into, size_t groupsBefore);
    void MapTextureIndex(int32_t& k);
    // The whole string of a field read as Latin, when the "[UTF8]" section
    // has an entry of its own for it.
    void WholeString(Utf8StringKind kind, size_t index, std::string& field);
    void BoundTextureIndices();
    void BoundNameIndices();

    NativeTarget& target_;
    std::string folder_;
    int version_;
    size_t texturesBefore_;
    size_t linksBefore_;
    Utf8Entries utf8_;
    size_t textsRead_ = 0, namesRead_ = 0;  // records of this read, left-out texts included
    long skipped_ = 0;
    bool skippedMayBeMore_ = false;
    size_t strokesLeft_;  // of the allowance for the texts still to come
    long textsBeyondAllowance_ = 0;
    std::unordered_map<int32_t, size_t> groupIndex_;
    // The group the last routed row went to: a file's rows of one group come
    // one after another, so most rows find their group here.
    static constexpr size_t kNoGroup = SIZE_MAX;
    int32_t lastGroupId_ = 0;
    size_t lastGroup_ = kNoGroup;
    std::unordered_map<std::string, size_t> textureIndex_;  // Insert's merge: path -> last 1-based index
    OffsetDropped offsetDropped_ = OffsetDropped::kNo;
    // The lowest and highest texture index a triangle row gave.
    int32_t lowestTexture_ = 0, highestTexture_ = 0;
};

// A kind of damage a read says once: how many, and where the first few stand
// (bytes of a binary file, lines of a text file), in the order met.
struct DamageTally {
    long count = 0;
    std::vector<size_t> places;
    void Add(size_t where) {
        ++count;
        if (places.size() < NativeReadResult::kMostPlacesSaid) places.push_back(where);
    }
    // Where the first stands; 0 when there is none.
    size_t At() const { return places.empty() ? 0 : places.front(); }
};

// The line, among the size rows of a text file's group section, that says the
// file quotes group names holding a comma.
inline constexpr const char* kQuotedNamesTag = "[QUOTED_NAMES]";

// Texture rows keep only a bare file name: the part after the last '/' or '\'.
std::string BareFileName(const std::string& path);
// The folder part of a path, before its last '/' or '\' (empty when it has
// none; the separator itself for a file in the root folder).
std::string FolderOf(const std::string& path);
// A name joined to a folder with one '/' (the name alone for an empty folder).
std::string PathInFolder(const std::string& folder, const std::string& name);
