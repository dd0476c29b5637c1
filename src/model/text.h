// The text entity: content, font, placement and the strokes, box edges and grip
// point generated from a stroke font; also the clean-up of imported MTEXT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/geometry.h"
#include "model/selection.h"
#include "model/text_strokes.h"

// A side of a text's box. Only its two ends mean anything, and every walk
// over the document reads each text whole, so a text keeps just those.
struct TextEdge {
    Point3 p0;
    Point3 p1;

    // The line record from p0 to p1, the rest as a new line has it.
    explicit operator CadLine() const {
        CadLine line;
        line.p0 = p0;
        line.p1 = p1;
        return line;
    }
};

// Two consecutive units backslash and 'n' in a content mark a line break; each
// other character (a surrogate pair is one) is drawn with its glyph in the
// text's font, or with the font's placeholder when the font has none for it.
class CadText {
public:
    // Stores the placement in one call; nothing is laid out.
    void SetAttributes(const Point3& insertion, int32_t justification, int32_t mirrored, int32_t plane,
                       double angle, double height, const Point3& color);
    void SetPosition(const Point3& insertion);
    void SetFontName(const std::string& name);

    // Replaces the content and regenerates strokes, baseLine.p1, both edges, the
    // grip point and lineCount, within the text's own strokeAllowance. When the
    // font cannot be loaded the failure is shown and only text and lineCount
    // change.
    void Layout(const std::u16string& content);
    // The same, drawing no more than allowance strokes (nor more than the
    // text's strokeAllowance): the characters are drawn up to the first whose
    // glyph would go beyond it, and an allowance that held characters back
    // becomes the text's strokeAllowance. True when the allowance, not
    // kMaxLaidOutCharacters, left characters undrawn.
    bool LayoutWithin(const std::u16string& content, std::size_t allowance);
    // Lays the text out again from its own content (after a transform).
    void Regenerate();
    // SetPosition and Regenerate in one: where nothing else changed since the
    // text was laid out, its glyphs keep their placement, read from the new
    // insertion point, and give the very points a layout there would give.
    void MoveTo(const Point3& insertion);
    // MoveTo where it keeps the placement; false, with nothing changed, where
    // the text must be laid out again. It reads the font in use but changes
    // nothing besides this text, so threads may move different texts at once.
    bool MoveLaidOut(const Point3& insertion);
    // Rewrites an MTEXT content into this program's syntax in place and, when
    // referenceWidth / height > 1, wraps it using this text's font.
    void ConvertMText(std::u16string& content, double height, double referenceWidth);

    std::u16string text;
    std::string fontName;
    double angle = 0;   // degrees
    double height = 1;  // glyph scale and unit of the line pitch
    CadLine baseLine;   // p0 insertion point, color0 text colour, p1 pen end
    TextEdge topEdge;
    TextEdge bottomEdge;
    Point3 gripPoint;
    int32_t justification = 1;  // 1..9, rows top/middle/bottom, columns left/centre/right
    int32_t mirrored = 0;
    int32_t plane = 2;  // 0 YZ, 1 XZ, 2 XY
    CadTriangleArray triangles;  // always empty
    TextStrokes strokes;
    int32_t lineCount = 1;
    // Generated: how many characters the font has no glyph for (each drawn as
    // the placeholder), so that whoever brings the text in can say so.
    int32_t missingGlyphs = 0;
    // Generated: only the first characters of the content are drawn, since it
    // is longer than kMaxLaidOutCharacters or a stroke allowance held the rest
    // back (the content itself is kept whole).
    bool laidOutInPart = false;
    // Generated: the most strokes the text is drawn with, once a read's stroke
    // allowance held some of its characters back (SIZE_MAX, none, until
    // then). Every later layout keeps to it, so a text moved, turned, copied,
    // edited or undone never takes more strokes than the read gave it; a new
    // content from the user starts without one.
    std::size_t strokeAllowance = SIZE_MAX;
    int32_t state = 1;
};

// The most characters of one text that are laid out (a line break and a
// surrogate pair count as one each). Every character drawn costs a few stroke
// records, so a long content (a file may hold millions of characters in one
// text) would otherwise take far more memory than the file; the rest of the
// content is kept and saved, only not drawn.
inline constexpr std::size_t kMaxLaidOutCharacters = 10000;

// True when a content holds more characters than kMaxLaidOutCharacters, so
// that only its first ones are drawn.
bool LongerThanLaidOut(std::u16string_view text);

// Cosine and sine of a text's angle in degrees, exact at the quarter turns
// (0, 90, 180, 270); the layout writes along (c, s) in the XY plane.
void TextDirection(double degrees, double& c, double& s);

// True when the units at i and i + 1 are a line break (backslash, then 'n').
bool IsLineBreakAt(std::u16string_view text, std::size_t i);

// A walk over texts reads each one's placement, which lies apart from it.
inline void FetchAhead(const CadText& text) { text.strokes.PrefetchPlacement(); }

using CadTextArray = OwningArray<CadText>;

// Conversions between file/UI text (UTF-8) and text content (UTF-16 units).
// Invalid UTF-8 bytes become U+FFFD; unpaired surrogates are written as U+FFFD.
std::u16string Utf8ToText(const std::string& utf8);
std::string TextToUtf8(const std::u16string& text);
