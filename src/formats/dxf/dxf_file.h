// DXF drawings: the reader behind File > Insert > DXF (LINE, 3DFACE, MTEXT,
// TEXT and LWPOLYLINE from the entity section), the writer behind File > Export
// > DXF (LINE, 3DFACE and TEXT records between the two templates of the program
// path) and the colour-number table both share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native_format.h"
#include "model/geometry.h"
#include "model/group.h"
#include "model/text.h"

// Rows 0..256 of the colour-number table; 0 and 256 (by block, by layer) are white.
constexpr int kAciRows = 257;
extern const std::array<Point3, kAciRows> AciPalette;

// The palette row a colour number from a file selects. Numbers outside 0..256
// have no row and read as white, like an entity that gives no number.
const Point3& AciColor(int32_t number);
// The colour number written for an entity colour (components 0..1): the
// nearest row among 1..255, the lowest on a tie. Row 0 would tell a reader
// "by block", so it is never chosen. A grey (black included) takes the nearest
// grey row, so it never turns into a dark colour of some hue.
int AciNumberOf(const Point3& color);

// How the bytes of a drawing were turned into text.
enum class DxfEncoding {
    kUtf8,             // UTF-8 (or a byte-order mark's encoding)
    kDeclaredCodePage, // Windows-1252, which the header names ($DWGCODEPAGE ANSI_1252)
    kLatin1Guess,      // neither: read as ISO-8859-1, which the user is told
};
// A drawing of a release before AC1021 whose header names Windows-1252 is in
// that code page; otherwise UTF-8 when the bytes are valid UTF-8, then the
// code page the header names, then ISO-8859-1.
DxfEncoding DecodeDxfBytes(std::string_view bytes, std::string& utf8);
// True when the header of a drawing's bytes names the Windows-1252 code page.
bool DeclaresAnsi1252(std::string_view bytes);
// The same answer for bytes fed piece by piece, none of which it holds (for a
// file that need not be read whole).
class Ansi1252Declaration {
public:
    // Takes the next piece; false once the answer is known.
    bool Feed(std::string_view piece);
    // The answer when the bytes fed so far are the whole file.
    bool Declares() const;

private:
    enum class Step { kScan, kName, kNameEnd, kCode, kValue, kDone };
    size_t Scan(std::string_view piece, size_t from);
    bool Take(char c);
    void Note(char c);
    void Settle();

    Step step_ = Step::kScan;
    bool lineStart_ = true;  // only blanks since the last line break (or the start)
    size_t matched_ = 0;     // bytes of the variable's name matched; 1 once the code's "3" is seen
    std::string value_;      // the value's line after its leading blanks, as far as it can matter
    bool declares_ = false;
};
std::string Cp1252ToUtf8(std::string_view bytes);
// Appends text in Windows-1252, each character the code page lacks written as
// the escape "\U+XXXX" (one per UTF-16 unit).
void AppendCp1252(std::string& out, std::u16string_view text);
// The same for the value of a text, where a backslash that begins "\U+" and
// four hex digits is written as an escape too, so the reader takes no escape
// from what was typed.
void AppendCp1252Text(std::string& out, std::u16string_view text);
// Replaces each escape "\U+XXXX" by the character it names (a pair of escapes
// for a character beyond U+FFFF). In an MTEXT a doubled backslash is a
// backslash and starts no escape.
void DecodeUnicodeEscapes(std::u16string& text, bool mtext);

// The object coordinate system of an extrusion direction: its axes in world
// coordinates.
struct OcsAxes {
    Point3 x, y, z;
};
OcsAxes OcsOf(const Point3& extrusion);
Point3 ToOcs(const OcsAxes& ocs, const Point3& world);
Point3 FromOcs(const OcsAxes& ocs, const Point3& local);
// The extrusion direction of texts in a working plane (0 YZ, 1 XZ, 2 XY).
Point3 PlaneExtrusion(int32_t plane);
// The working plane whose texts have this extrusion direction; 2 (XY) for
// any other direction.
int32_t PlaneOfExtrusion(const Point3& extrusion);
// A text's angle in the object coordinate system of its plane (it is its own
// inverse).
double OcsTextAngle(int32_t plane, double angle);

// The comment the export writes before the TEXT records of a text of several
// lines, and its reading: the number of records that are the lines of one
// text. Other programs drop comments when they save a drawing, so only the
// program's own exports have their lines joined again.
void AppendTextLinesMark(std::string& out, int32_t lines);
bool ReadTextLinesMark(std::string_view comment, int32_t& lines);

// What the reading of a drawing met besides its entities.
struct DxfReadReport {
    // The places a message names at most.
    static constexpr size_t kMostPlacesSaid = 8;
    size_t damagedLine = 0;    // the first line (from 1) where damage was found; 0 when none
    size_t damagedPlaces = 0;  // places where damage was found and passed over
    std::vector<size_t> places;  // the lines of the first of them (the lowest, rising), kMostPlacesSaid at most
    bool endedEarly = false;   // the file ends without its EOF record
};

// What an export had to report: untranslated "Fatal error" texts, each with
// the path its "%s" takes (empty for a text without one), in order.
struct DxfExportResult {
    struct Message {
        std::string text;
        std::string argument;  // the path for the first %s, when the text names one
        // A save's outcome message: the system's error numbers, its reasons
        // (restoreError for kSaveDamagedMessage only).
        int error = 0, restoreError = 0;
    };
    std::vector<Message> messages;
    bool written = false;  // the file now holds the export (also when not confirmed)
    // The entities whose records it holds (none without the header template).
    long long triangles = 0, lines = 0, texts = 0;
};

// What an import passed over: the kinds of entity of the entity section that
// the reader does not read (curves, blocks, ...), each named once in the order
// first met, and how many entities they were.
struct DxfImportReport {
    // No more kinds than this are named; the count goes on.
    static constexpr size_t kMaxNamedKinds = 12;
    bool read = false;  // the file was read and decoded
    std::vector<std::string> skippedKinds;
    bool moreKinds = false;  // kinds past the named ones were met too
    long long skippedEntities = 0;
};

class DxfFile : public StatusSender {
public:
    DxfFile() = default;

    int SetFileName(const std::string& path) {
        fileName = path;
        return 1;
    }

    // Appends what the file at fileName holds to the three arrays. The bytes
    // are decoded as DecodeDxfBytes says; a guess of ISO-8859-1 is told in an
    // information box, and a file that cannot be read shows "Open failed". Boxes go through the model host; damage that was passed over and
    // a file that ends early are told in status lines. The report, when given,
    // tells which kinds of entity were passed over.
    void Import(CadTriangleArray& triangles, CadLineArray& lines, CadTextArray& texts,
                DxfImportReport* report = nullptr);
    const DxfReadReport& Report() const { return report_; }

    // Writes the header template, one record per line, triangle and text
    // (top level, then every group) and the footer template. Coordinates are
    // written with the origin offset added.
    DxfExportResult Export(const std::string& path, const CadTriangleArray& triangles, const CadLineArray& lines,
                           const CadTextArray& texts, const CadGroupArray& groups, const Point3& originOffset);

    std::string fileName;

private:
    DxfReadReport report_;
};

// The import of a file's decoded text (UTF-8), shared by Import and the fuzzer.
DxfReadReport ImportDxfText(std::string_view text, CadTriangleArray& triangles, CadLineArray& lines,
                            CadTextArray& texts, DxfImportReport* report = nullptr);

struct DxfTextFrame;

// The records of one export: the handle counter, the origin offset and the
// stream the file's bytes go to, every line ended with CR LF.
class DxfWriter {
public:
    DxfWriter(const Point3& originOffset, ByteStream& out) : offset_(originOffset), out_(out) {}

    // inGroup selects the group form of the records (blanks before some codes).
    void Line(const CadLine& line, bool inGroup);
    void Face(const CadTriangle& triangle, bool inGroup);
    void Text(const CadText& text);
    // Copies every line of a template's decoded text; the header template
    // gets the code page variable.
    void CopyLines(std::string_view text, bool header);
    // False once a write of the stream failed: nothing more is written.
    bool Ok() const { return out_.Ok(); }

private:
    // The colour number of a colour; entities in a row mostly share one.
    int ColorNumber(const Point3& color);
    void Pair(const char* code, std::string_view value);
    void Real(const char* code, double value);
    // A point as it is written, and a document point with the origin offset added.
    void WritePoint(const char* const codes[3], const Point3& p);
    char* Point(char* to, const char* const codes[3], const Point3& p) const;
    char* Start(char* to, const char* kind, int colorNumber, bool groupLayer, bool groupColor, const char* subclass);
    void TextRecord(std::u16string_view piece, const DxfTextFrame& frame, const Point3& first,
                    const Point3* held, int column, const CadText& text);

    Point3 offset_;
    ByteStream& out_;
    int64_t handle_ = 0xE5;
    std::string scratch_;
    std::u16string shownPiece_;  // a text line as it is written
    std::string pieceBytes_;      // the same in the file's code page
    Point3 lastColor_;
    int lastNumber_ = -1;
};

// ".dxf" is appended unless the text after the path's last "." is exactly "dxf".
std::string WithDxfExtension(const std::string& path);
