// Stroke fonts: the glyph and font records, the one font object the process
// shares, and the loader of the ".fnt" font file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/selection.h"
#include "model/text_strokes.h"

// One character of a stroke font. Segments are in glyph units (multiplied by
// the text height when laid out); only p0 and p1 of each line mean anything.
struct FontGlyph {
    double advance = 1.0;
    CadTriangleArray triangles;  // always empty
    CadLineArray strokes;
    // The loaded font file gave the character a segment or an advance: the font
    // has a glyph for it. Without one the entry is only a left-over advance.
    bool inFont = false;
};

// What a text draws for one character: the character's own glyph, or, for a
// character the font has no glyph for, the placeholder.
struct DrawnGlyph {
    const CadLineArray* strokes;  // in glyph units, never null
    double advance;
    bool missing;  // the placeholder stands for a character the font cannot draw
    uint32_t index;  // of the glyph drawn in the font's glyphs and runs
};

enum class FontLoad { kLoaded, kMissing, kNotAFont };

class StrokeFont {
public:
    // Makes the font of that name current without telling anyone: kLoaded when
    // it is current after the call, kMissing when its file cannot be opened (or
    // the name could name a file outside the fonts' folder), kNotAFont when the
    // file holds no font. A failed load leaves the font unchanged.
    FontLoad Open(const std::string& fontName);
    // Makes the font of that name current. Returns 1 when it is loaded after the
    // call (at once, without reading, if it already was), 0 after a failure that
    // has been shown in a message box; a failed load leaves the font unchanged.
    int Load(const std::string& fontName);
    // Replaces the glyphs with those of a font file's bytes, read under that
    // name; false (font unchanged, nothing shown) when the bytes are no font.
    bool LoadBytes(const std::string& fontName, const std::string& bytes);

    // The glyph a character code draws. A character the font has no glyph for
    // (every code above 0xFF among them) draws the font's "?" instead, or, in a
    // font without one, nothing but the advance of a space: never the glyph of
    // another character.
    DrawnGlyph GlyphOf(char32_t code) const;

    // The glyphs as runs of points, made anew whenever a font file's glyphs
    // are loaded (null before that).
    const std::shared_ptr<const GlyphRuns>& Runs() const { return runs_; }

    std::string name;  // empty until a file has been loaded
    std::array<FontGlyph, 256> glyphs;  // indexed by character code

private:
    std::shared_ptr<const GlyphRuns> runs_;
};

// The single font of the process; nullptr until something needs it, never freed.
extern StrokeFont* CurrentStrokeFont;
// Creates CurrentStrokeFont if it does not exist yet and returns it.
StrokeFont& UseCurrentStrokeFont();

// The character that starts at unit i of a text (i below the text's size): a
// surrogate pair is one character of two units, any other unit, an unpaired
// surrogate too, one of its own. units receives how many units it takes.
char32_t CharacterAt(std::u16string_view text, std::size_t i, std::size_t& units);

// Makes a text's font current for laying the text out. A font that cannot be
// loaded gives way to the default font ("stdtext", through the catalogue), and
// a message names the missing font and says that its texts are drawn with the
// default font. False, after a message, when not even the default font loads.
bool UseTextFont(const std::string& fontName);
