// Loader of ".fnt" stroke fonts and the process-wide current font. The file is
// untrusted: rows are scanned field by field in the C locale, a row that does not
// yield every field is skipped, and a code outside 0..255 changes nothing.
#include "model/stroke_font.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "model/host.h"
#include "model/text.h"

StrokeFont* CurrentStrokeFont = nullptr;

StrokeFont& UseCurrentStrokeFont() {
    if (!CurrentStrokeFont) CurrentStrokeFont = new StrokeFont();
    return *CurrentStrokeFont;
}

namespace {

// A font file is a few hundred kilobytes; anything far larger is not one, and
// reading it whole (or endlessly, for a device) must not exhaust memory.
constexpr std::size_t kMaxFontFileBytes = 64u << 20;

enum class ReadResult { kOk, kOpenFailed, kTooLarge };

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
    // Folders, pipes and devices are no font files (a pipe would block, a
    // device might never end).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return ReadResult::kOpenFailed;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::kOpenFailed;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxFontFileBytes) return ReadResult::kTooLarge;
    }
    if (in.bad()) return ReadResult::kOpenFailed;
    return ReadResult::kOk;
}

// UTF-16 files (recognised by their byte-order mark) become UTF-8; a UTF-8
// mark is dropped; anything else is taken as it is.
std::string DecodeText(const std::string& bytes) {
    auto starts = [&](std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; };
    if (starts("\xEF\xBB\xBF")) return bytes.substr(3);
    const bool le = starts("\xFF\xFE");
    if (!le && !starts("\xFE\xFF")) return bytes;
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[le ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[le ? i + 1 : i]);
        units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return TextToUtf8(units);
}

// Splits at "\n", "\r\n" or "\r"; a final line end does not start another line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Field scanner with the conventions of a C scanf in the C locale: numbers skip
// leading white space, literals must match exactly, trailing text is ignored.
class RowScanner {
public:
    explicit RowScanner(std::string_view row) : rest_(row) {}

    bool Literal(std::string_view lit) {
        if (rest_.substr(0, lit.size()) != lit) return false;
        rest_.remove_prefix(lit.size());
        return true;
    }
    // Glyph values must be finite (an infinite or NaN point would poison every
    // box and zoom computed from the text); the unused version number need not.
    bool Real(double& out, bool finiteOnly = true) {
        if (!SignedStart()) return false;
        double v = 0;
        auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), v);
        if (ec != std::errc() || (finiteOnly && !std::isfinite(v))) return false;
        out = negate_ ? -v : v;
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        return true;
    }
    bool Integer(int& out) {
        if (!SignedStart()) return false;
        long long v = 0;
        auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), v);
        if (ec != std::errc() || v > 0x7FFFFFFF) return false;
        out = static_cast<int>(negate_ ? -v : v);
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        return true;
    }

private:
    // Skips white space and one optional sign; from_chars then sees digits only.
    bool SignedStart() {
        while (!rest_.empty() && (rest_[0] == ' ' || (rest_[0] >= '\t' && rest_[0] <= '\r'))) rest_.remove_prefix(1);
        negate_ = false;
        if (!rest_.empty() && (rest_[0] == '+' || rest_[0] == '-')) {
            negate_ = rest_[0] == '-';
            rest_.remove_prefix(1);
        }
        return !rest_.empty() && rest_[0] != '+' && rest_[0] != '-';
    }

    std::string_view rest_;
    bool negate_ = false;
};

bool FirstLineIsFont(std::string_view line) {
    if (line.empty()) return true;
    RowScanner scan(line);
    double version = 0;
    return scan.Literal("ver3data=") && scan.Real(version, false);
}

FontGlyph* GlyphFor(StrokeFont& font, int code) {
    if (code < 0 || code > 255) return nullptr;
    return &font.glyphs[static_cast<std::size_t>(code)];
}

// x, y, z, x, y, z, six ignored colour values, snap flag, character code.
void ApplyLinesRow(StrokeFont& font, std::string_view row) {
    RowScanner scan(row);
    double v[12];
    for (int i = 0; i < 12; ++i)
        if ((i > 0 && !scan.Literal(",")) || !scan.Real(v[i])) return;
    int flag = 0, code = 0;
    if (!scan.Literal(",") || !scan.Integer(flag) || !scan.Literal(",") || !scan.Integer(code)) return;
    FontGlyph* glyph = GlyphFor(font, code);
    if (flag != 0 || !glyph) return;
    glyph->inFont = true;
    CadLine& seg = glyph->strokes.AddNew();
    seg.SetP0(v[0], v[1], v[2]);
    seg.SetP1(v[3], v[4], v[5]);
}

// advance, character code.
void ApplySpaceRow(StrokeFont& font, std::string_view row) {
    RowScanner scan(row);
    double advance = 0;
    int code = 0;
    if (!scan.Real(advance) || !scan.Literal(",") || !scan.Integer(code)) return;
    if (FontGlyph* glyph = GlyphFor(font, code)) {
        glyph->advance = advance;
        glyph->inFont = true;
    }
}

using RowHandler = void (*)(StrokeFont&, std::string_view);

struct Section {
    std::string_view header;
    RowHandler apply;
};
constexpr Section kSections[] = {
    {"[LINES]", ApplyLinesRow},
    {"[SPACE]", ApplySpaceRow},
};

void ApplyBody(StrokeFont& font, const std::vector<std::string_view>& lines) {
    RowHandler inSection = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (inSection) {
            if (line == "[END]") inSection = nullptr;
            else inSection(font, line);
            continue;
        }
        for (const Section& s : kSections)
            if (line == s.header) inSection = s.apply;
    }
}

}  // namespace

namespace {

// Fonts live at the root of the program path. A font name comes from model and
// DXF files, so one that could climb out of that folder ("../x", "a/b") never
// names a font and is not handed to the file system.
bool IsPlainFontName(const std::string& fontName) {
    return fontName.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

FontLoad StrokeFont::Open(const std::string& fontName) {
    if (fontName == name) return FontLoad::kLoaded;
    if (!IsPlainFontName(fontName)) return FontLoad::kMissing;
    const std::string path = GetModelHost().ProgramPath() + "/" + fontName + ".fnt";
    std::string bytes;
    const ReadResult read = ReadWholeFile(path, bytes);
    if (read == ReadResult::kOpenFailed) return FontLoad::kMissing;
    if (read == ReadResult::kTooLarge || !LoadBytes(fontName, bytes)) return FontLoad::kNotAFont;
    return FontLoad::kLoaded;
}

int StrokeFont::Load(const std::string& fontName) {
    switch (Open(fontName)) {
        case FontLoad::kLoaded: return 1;
        case FontLoad::kMissing: ShowFatalError("Open failed"); return 0;
        case FontLoad::kNotAFont: ShowFatalError("File is not a Font"); return 0;
    }
    return 0;
}

bool UseTextFont(const std::string& fontName) {
    StrokeFont& font = UseCurrentStrokeFont();
    if (font.Open(fontName) == FontLoad::kLoaded) return true;
    ModelHost& host = GetModelHost();
    const std::string fallback = host.Translate("stdtext");
    if (fontName != fallback && font.Open(fallback) == FontLoad::kLoaded) {
        ShowNamedMessage("Font %s is missing; its texts are drawn with the default font", fontName, "Warning",
                         kMsgOk | kMsgIconWarning);
        return true;
    }
    ShowNamedMessage("Font %s is missing; its texts cannot be drawn", fontName, "Fatal error",
                     kMsgOk | kMsgIconError);
    return false;
}

bool StrokeFont::LoadBytes(const std::string& fontName, const std::string& bytes) {
    const std::string text = DecodeText(bytes);
    const std::vector<std::string_view> lines = SplitLines(text);
    if (!FirstLineIsFont(lines.empty() ? std::string_view() : lines[0])) return false;
    name = fontName;
    for (FontGlyph& g : glyphs) {
        g.strokes.Empty();
        g.triangles.Empty();
        g.inFont = false;
    }
    ApplyBody(*this, lines);
    // New runs, not the old ones rewritten: texts laid out with the font that
    // was loaded before keep drawing with its glyphs.
    auto runs = std::make_shared<GlyphRuns>();
    for (const FontGlyph& g : glyphs) runs->Add(g.strokes, g.advance);
    runs_ = std::move(runs);
    return true;
}

DrawnGlyph StrokeFont::GlyphOf(char32_t code) const {
    if (code < glyphs.size() && glyphs[code].inFont)
        return {&glyphs[code].strokes, glyphs[code].advance, false, static_cast<uint32_t>(code)};
    const FontGlyph& question = glyphs['?'];
    if (question.inFont) return {&question.strokes, question.advance, true, '?'};
    static const CadLineArray kNothing;
    return {&kNothing, glyphs[' '].advance, true, ' '};
}

char32_t CharacterAt(std::u16string_view text, std::size_t i, std::size_t& units) {
    const char32_t unit = text[i];
    units = 1;
    if (unit < 0xD800 || unit > 0xDBFF || i + 1 >= text.size()) return unit;
    const char32_t low = text[i + 1];
    if (low < 0xDC00 || low > 0xDFFF) return unit;
    units = 2;
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}
