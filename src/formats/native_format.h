// The native model file (.kvr): its text encoding (written as version 4.0, read
// in versions 1.0 to 4.0), its binary encoding "ver3data=4.0b", the first-line
// dispatch between them and the origin offset. Nothing here shows a window:
// every outcome comes back as a result for the application to report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/geometry.h"
#include "model/group.h"
#include "model/selection.h"
#include "model/text.h"

// Full texture image paths; entry i is texture id i + 1.
using TexturePaths = std::vector<std::string>;

// Receives a reader's progress lines; the main window prints them in its history.
using StatusFn = std::function<void(const std::string& line)>;

// The part of a reader that passes its progress lines on to an owner.
class StatusSender {
public:
    void SetOwner(StatusFn owner) { owner_ = std::move(owner); }
    // Sends one translated line to the owner (nothing without one).
    void SendStatus(const std::string& text) const {
        if (owner_) owner_(text);
    }

private:
    StatusFn owner_;
};

// What a read of a native file into preview arrays (File > Insert) does
// differently from File > Open.
struct NativeInsertOptions {
    // In: the id of the single group that a version 2.0 file is read into.
    int32_t version2GroupId = kFirstGroupId;
    // Out: the texture map of a version 3.0 or 4.0 file; entry 0 is 0, entry i
    // the 1-based list index that the file's i-th texture row received.
    std::vector<int32_t> textureMap;
};

// The collections one read fills. File > Open passes the document (emptied
// beforehand, with the placeholder name entry 0 in place); File > Insert passes
// the preview arrays, the file's own name and link tables and insert options.
struct NativeTarget {
    CadLineArray& lines;
    CadTriangleArray& triangles;
    CadTextArray& texts;
    CadGroupArray& groups;
    GroupNameArray& names;
    GroupNameLinkArray& links;
    TexturePaths& textures;
    Point3& originOffset;
    long lineTotal = 0;      // the file's line total, echoed by the caller
    long triangleTotal = 0;  // the file's triangle total
    NativeInsertOptions* insert = nullptr;  // null for File > Open
};

// The document a writer saves.
struct NativeDocument {
    const CadLineArray& lines;
    const CadTriangleArray& triangles;
    const CadTextArray& texts;
    const CadGroupArray& groups;
    const GroupNameArray& names;  // entry 0 is the placeholder and is not written
    const GroupNameLinkArray& links;
    const TexturePaths& textures;
    Point3 originOffset;
};

enum class NativeReadStatus {
    kRead,            // a known version or the binary encoding was read
    kNotDecoded,      // cannot open or decode: box, and the caller stops here
    kNoVersion,       // first line is not "ver3data=" and a number: box, the caller stops
    kEmptyFirstLine,  // nothing read: box, the caller stops
    kUnknownVersion,  // a version this program does not read: box, the caller stops
};

// Why a stored origin offset was dropped: it is set to 0 and the coordinates
// stay as the file holds them, which is what the user saw under it.
enum class OffsetDropped : uint8_t {
    kNo,
    kNotANumber,      // it is not a finite number
    kOutOfRange,      // subtracting it would take a coordinate beyond the doubles
    kRoundsAway,      // subtracting it would round the model's coordinates away (RecordRounding)
};

struct NativeReadResult {
    NativeReadStatus status = NativeReadStatus::kRead;
    // Untranslated text of a "Fatal error" box to show, empty when none.
    std::string message;
    // True when the window title becomes "Kelvaro--" and the document's path.
    bool titleChanged = false;
    bool binary = false;
    float version = 0;
    // True when reading stopped early at damage in the file (a count, length or
    // index that does not fit); what was read before stays in the target.
    bool damaged = false;
    // Where reading stopped when damaged: a line of the text encoding (from 1)
    // or a byte offset of the binary encoding.
    size_t damagedAt = 0;
    // True when the damage is the file's end: it stops before its content
    // does (a cut file); damagedAt is then its last line or its size.
    bool endedEarly = false;
    // Whether, and why, the stored origin offset was set to 0; everything
    // else was read.
    OffsetDropped offsetDropped = OffsetDropped::kNo;
    // Line, triangle and text records left out as damaged: a number in them
    // (or in a text's layout) is not finite, or a row of the text encoding
    // does not hold exactly its values; reading went on.
    long skippedRecords = 0;
    // True when a line left out may have held more than one row (a line end
    // lost between two rows), so skippedRecords is a least.
    bool skippedAtLeast = false;
    // True when a section of the text encoding holds more sound line or
    // triangle rows than the header's total of them; all were read.
    bool moreRowsThanCounted = false;
    // The line and triangle records the read kept, counted as the file's own
    // totals count them: the text encoding leaves the snap lines of groups
    // out, the binary encoding counts every line record.
    long linesRead = 0;
    long trianglesRead = 0;
    // The file's own totals (the text header's lines, the binary sections'
    // counts); -1 when the file gives none.
    long lineTotal = -1;
    long triangleTotal = -1;
    // Rows of the text encoding that a line break had split, read whole by
    // joining their parts.
    long joinedRows = 0;
    // Lines of the text encoding that stand outside every section (the line
    // that opens their section is missing), passed over; the first one's line.
    long strayLines = 0;
    size_t strayAt = 0;
    // Entries of a binary file's "[UTF8]" section that could not be used
    // (damaged, moved, or naming no record): their records keep the Latin
    // form. The byte where the first of them stands.
    long unusableStrings = 0;
    size_t unusableStringsAt = 0;
    // True when the "[UTF8]" section's tag or length is damaged: it was found
    // where a writer puts it, by what it holds; the byte where it starts.
    bool stringsHeadDamaged = false;
    size_t stringsAt = 0;
    // Sections of a binary file with a name this build does not know, or a
    // tag that cannot be read, passed over by their lengths; the byte where
    // the first starts.
    long unknownSections = 0;
    size_t unknownSectionsAt = 0;
    // Sections whose tag is one byte from the tag of the section a writer puts
    // where they stand, or is another section's whole while what they hold
    // is of the section in their place, read as that section; where the first
    // starts (a byte of the binary encoding, a line of the text encoding).
    long damagedTags = 0;
    size_t damagedTagsAt = 0;
    // The same of the tags inside a section ("[SIZE]", "[NAMES]", "[ID]",
    // "[ORIGIN_OFFSET]"), read as the tag a writer puts in their place.
    long damagedPartTags = 0;
    size_t damagedPartTagsAt = 0;
    // Closing "[END]"s one byte from a writer's, read as the end of their
    // section; where the first stands.
    long damagedEnds = 0;
    size_t damagedEndsAt = 0;
    // Binary: lengths of sections, or of the parts of one, that do not lead
    // to their end; the end was found a byte either side of where they lead,
    // or by what the section holds. The byte where the first section or part
    // starts.
    long damagedLengths = 0;
    size_t damagedLengthsAt = 0;
    // Sections (or parts of one) passed over, so nothing was read of them,
    // whose content fits neither their tag nor the section a writer puts in
    // their place and whose place does not say what they held either; where
    // the first starts.
    long unfitSections = 0;
    size_t unfitSectionsAt = 0;
    // Binary: sections and parts of them passed over, named by what a writer
    // puts where they stand (each said on its own line, the first
    // kMostPlacesSaid; any more are counted among the unfit sections).
    enum class Passed : uint8_t {
        kTextures, kGroups, kLines, kTriangles, kTexts, kSettings, kSizeRows, kNames, kLinks, kOffset
    };
    struct PassedOver {
        Passed what;
        size_t at;
    };
    std::vector<PassedOver> passedOver;
    // Binary: sections whose count disagrees with the records they hold; the
    // whole records there were read, up to the count; the byte of the first
    // count.
    long countMismatches = 0;
    size_t countMismatchesAt = 0;
    // Binary: line and triangle sections whose records are short or long of
    // whole ones, or stand off their places between bytes lost and gained
    // among them: each record was read where the ways of least cost place it,
    // and those it cannot be told of left out and counted among the damaged
    // records; the byte of the first not read where it stands.
    long shiftedSections = 0;
    size_t shiftedSectionsAt = 0;
    // Binary: rows of the group sizes that the records show damaged (an id
    // no record of the file has while the row counts members, one listed
    // twice, or a row where a writer puts 0): every record kept its group;
    // the byte of the first such row.
    long damagedSizeRows = 0;
    size_t damagedSizeRowsAt = 0;
    // Binary: the bytes where the damages of each kind above stand, in file
    // order, the first kMostPlacesSaid of them (the first is also in the
    // kind's own ...At), so several damages are each said at their byte.
    static constexpr size_t kMostPlacesSaid = 8;
    struct Places {
        std::vector<size_t> unknownSections, damagedTags, damagedPartTags, damagedEnds, damagedLengths,
            unfitSections, countMismatches, shiftedSections, damagedSizeRows;
    } places;
    // Texts drawn only in part, or not at all, because the strokes of the
    // texts before them had used up what the read lays out for a file of its
    // size (NativeSink's stroke allowance); their content is whole.
    long textsBeyondStrokeAllowance = 0;
    // True when the file is one this program reads and the caller goes on
    // (Open replaces the document, Insert hands over). After a box the caller
    // stops and leaves everything as it was.
    bool EndStepsRun() const { return message.empty(); }
};

// Reads a native file of any version or encoding. folder is the chosen file's
// folder without a trailing separator; texture rows are joined to it.
NativeReadResult ReadNativeFile(const std::string& path, const std::string& folder, NativeTarget& target);
// The same from bytes already in memory (the file's whole content).
NativeReadResult ReadNativeBytes(std::string_view bytes, const std::string& folder, NativeTarget& target);

// Subtracts a non-zero origin offset from every top-level entity and group of
// the target (the file stores the coordinates that the user sees). An offset
// that is not finite, one that some coordinate cannot take without leaving
// the doubles, or one that would store a record too coarsely for its size
// (the rounding rule of RecordRounding) is dropped: the coordinates stay as
// the user saw them, with no offset, so what shows is the same. Returns why
// it was dropped, so the user is told.
OffsetDropped ApplyOriginOffset(NativeTarget& target);

// The encodings as bytes. The binary encoding is empty for a document too
// large for its 32-bit lengths and counts. It keeps every name, description,
// font name and text whole; truncatedStrings counts the texture file names it
// cuts to the 255 bytes a reader accepts (longer than any file name the
// system allows, so they name no file that could be found again).
std::string EncodeNativeText(const NativeDocument& doc);
std::string EncodeNativeBinary(const NativeDocument& doc, int* truncatedStrings = nullptr);

struct SaveOutcome;

struct NativeWriteResult {
    // The file holds the new model (also when the message says that the system
    // could not confirm it is on the disk).
    bool ok = false;
    // The file could be opened for writing (a binary save prints "--Save--"
    // from then on, even when the write then fails).
    bool opened = false;
    // Untranslated "Fatal error" text and its first %s argument, the path
    // (empty when none).
    std::string message;
    std::string messageArgument;
    // The system's error numbers when the message is a save's outcome
    // (kSaveFailedMessage, kSaveNotConfirmedMessage, kSaveDamagedMessage),
    // whose next %s are their reasons (SystemErrorText); 0 otherwise.
    int error = 0, restoreError = 0;
    // For the messages of a model too large for the binary encoding
    // (kBinaryTooManyTriangles, kBinaryTooManyLines): the most records its
    // section holds, the message's second %s. 0 otherwise.
    long long mostRecords = 0;
    // Makes room for what Take writes, before the save: once a file has
    // taken the old one's place, its outcome is taken without memory.
    void Prepare(const std::string& path);
    // Takes a save's outcome: ok, and the message for any but a plain success.
    void Take(const SaveOutcome& outcome);
};

// File > Export > KVR: text version 4.0 ("Open file failed %s" when an existing
// file cannot be read as text, else the message of the save's outcome).
NativeWriteResult SaveNativeTextFile(const std::string& path, const NativeDocument& doc);
// File > Save: the binary encoding (the message of the save's outcome). A
// document too large for the encoding's 32-bit lengths is refused before any
// file is touched, with the message of the section that cannot hold it.
NativeWriteResult SaveNativeBinaryFile(const std::string& path, const NativeDocument& doc);

// Why a document was not saved in the binary encoding: one section would be
// longer than its 32-bit length field, the triangles', the lines' (the most
// records either holds follow the path), or another (texts, groups, names).
inline constexpr char kBinaryTooManyTriangles[] =
    "%s was not saved: the binary model file holds at most %s triangles in one section; File > Export > KVR keeps "
    "the whole model in the text encoding";
inline constexpr char kBinaryTooManyLines[] =
    "%s was not saved: the binary model file holds at most %s lines in one section; File > Export > KVR keeps the "
    "whole model in the text encoding";
inline constexpr char kBinarySectionTooLong[] =
    "%s was not saved: a section of the model is longer than the binary model file holds; File > Export > KVR "
    "keeps the whole model in the text encoding";
// The most line or triangle records the binary encoding's section holds.
size_t MostBinaryLines();
size_t MostBinaryTriangles();

// The name Save As and Export give a chosen path: ".kvr" is appended unless
// the text after the path's last "." is exactly "kvr" (so "model.KVR" and a
// folder "a.kvr" holding "model" both get it).
std::string WithNativeExtension(const std::string& path);

// The untranslated first line of a binary file. A file format never depends on
// the translation catalogue, so the dispatch compares with this text as is.
inline constexpr std::string_view kBinaryFirstLine = "ver3data=4.0b";

// Bytes of one line and one triangle record of the binary encoding.
inline constexpr size_t kLineRecord = 104;
inline constexpr size_t kTriangleRecord = 272;
