// The character sets of DXF drawings: the Windows-1252 code page that a drawing
// of this version names in its header, the "\U+XXXX" escapes that carry the
// characters a code page lacks, and the choice of decoding for a file's bytes.
#include <cstdint>
#include <cstring>

#include "formats/dxf/dxf_file.h"
#include "formats/native_strings.h"
#include "formats/text_decode.h"
#include "model/utf8.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves open
// stand for the control character of the same number, as Windows reads them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252Char(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b; }

// The byte that stands for a character in Windows-1252, or -1 when it has none.
int Cp1252Byte(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == unit && (unit < 0x80 || unit > 0x9F)) return 0x80 + i;
    return -1;
}

bool IsHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

unsigned HexValue(char16_t c) {
    if (c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// True when "\U+" and four hex digits stand at i, whatever character they name.
bool StartsEscape(std::u16string_view s, size_t i) {
    if (i + 7 > s.size() || s[i] != '\\' || s[i + 1] != 'U' || s[i + 2] != '+') return false;
    for (size_t k = i + 3; k < i + 7; ++k)
        if (!IsHexDigit(s[k])) return false;
    return true;
}

// The unit named by the escape "\U+XXXX" at i, or 0 when there is none there.
char16_t EscapeAt(std::u16string_view s, size_t i) {
    if (!StartsEscape(s, i)) return 0;
    unsigned value = 0;
    for (size_t k = i + 3; k < i + 7; ++k) value = value * 16 + HexValue(s[k]);
    return static_cast<char16_t>(value);
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::string_view TrimLine(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The line of bytes that starts at from; from moves past it.
std::string_view TakeLine(std::string_view bytes, size_t& from) {
    const size_t end = std::min(bytes.find('\n', from), bytes.size());
    const std::string_view line = bytes.substr(from, end - from);
    from = end < bytes.size() ? end + 1 : end;
    return line;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const uint8_t b = static_cast<uint8_t>(ch);
        if (b < 0x80) out += ch;
        else AppendUtf8(out, Cp1252Char(b));
    }
    return out;
}

namespace {

void AppendEscape(std::string& out, char16_t unit) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

}  // namespace

void AppendCp1252(std::string& out, std::u16string_view text) {
    for (const char16_t unit : text) {
        const int byte = Cp1252Byte(unit);
        if (byte >= 0) out += static_cast<char>(byte);
        else AppendEscape(out, unit);
    }
}

// A backslash that would start such an escape is itself written as one, so
// that "\U+0041" typed in a text is read back as typed, not as "A".
void AppendCp1252Text(std::string& out, std::u16string_view text) {
    size_t from = 0;
    for (size_t at = text.find(u"\\U+"); at != std::u16string_view::npos; at = text.find(u"\\U+", at + 1)) {
        if (!StartsEscape(text, at)) continue;
        AppendCp1252(out, text.substr(from, at - from));
        AppendEscape(out, u'\\');
        from = at + 1;
    }
    AppendCp1252(out, text.substr(from));
}

namespace {

// The value of a header variable: a code 9 line that names it, then its own
// code and value lines; empty when the file names none. The variables stand
// near the start of the file, before any entity.
std::string_view HeaderValue(std::string_view bytes, std::string_view name, std::string_view code) {
    for (size_t at = bytes.find(name); at != std::string_view::npos; at = bytes.find(name, at + 1)) {
        size_t start = at;
        while (start > 0 && (bytes[start - 1] == ' ' || bytes[start - 1] == '\t')) --start;
        if (start > 0 && bytes[start - 1] != '\n' && bytes[start - 1] != '\r') continue;  // it ends a longer line
        size_t from = at;
        if (TrimLine(TakeLine(bytes, from)) != name) continue;
        if (TrimLine(TakeLine(bytes, from)) != code) continue;
        return TrimLine(TakeLine(bytes, from));
    }
    return {};
}

// True for a drawing whose header names a release before AC1021, the first
// whose texts are UTF-8; false when it names none.
bool OlderThanUtf8(std::string_view bytes) {
    const std::string_view version = HeaderValue(bytes, "$ACADVER", "1");
    if (version.size() < 3 || version.size() > 8 || version.substr(0, 2) != "AC") return false;
    int release = 0;
    for (const char c : version.substr(2)) {
        if (c < '0' || c > '9') return false;
        release = release * 10 + (c - '0');
    }
    return release < 1021;
}

}  // namespace

bool DeclaresAnsi1252(std::string_view bytes) {
    return SameLetters(HeaderValue(bytes, "$DWGCODEPAGE", "3"), "ANSI_1252");
}

// The rule of HeaderValue, byte by byte: the variable's name where only blanks
// stand between it and a line break (or the start), then on its line only
// blanks and carriage returns; the next line "3" between such; and the line
// after holds the value. The first name so placed gives the answer, whatever
// its value; a name that fails is passed over, and the bytes looked at so far
// cannot start another (none is a "$").
namespace {

constexpr std::string_view kCodePageName = "$DWGCODEPAGE";
constexpr size_t kCodePageValueBytes = 9;  // "ANSI_1252"

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool LineBreak(char c) { return c == '\n' || c == '\r'; }

}  // namespace

void Ansi1252Declaration::Note(char c) {
    if (LineBreak(c)) lineStart_ = true;
    else if (!Blank(c)) lineStart_ = false;
}

// Skips to the next "$" and tells whether it starts a line; lineStart_ holds
// for the place where the piece begins.
size_t Ansi1252Declaration::Scan(std::string_view piece, size_t from) {
    const void* found = std::memchr(piece.data() + from, '$', piece.size() - from);
    const size_t at = found ? static_cast<size_t>(static_cast<const char*>(found) - piece.data()) : piece.size();
    size_t before = at;
    while (before > from && Blank(piece[before - 1])) --before;
    if (before > from) lineStart_ = LineBreak(piece[before - 1]);
    if (at == piece.size()) return at;
    if (lineStart_) {
        step_ = Step::kName;
        matched_ = 1;
    }
    lineStart_ = false;
    return at + 1;
}

// One byte after a name began; false when the name fails there, and the byte
// is to be scanned again.
bool Ansi1252Declaration::Take(char c) {
    switch (step_) {
        case Step::kName:
            if (c != kCodePageName[matched_]) break;
            if (++matched_ == kCodePageName.size()) step_ = Step::kNameEnd;
            Note(c);
            return true;
        case Step::kNameEnd:
            if (c == '\n') step_ = Step::kCode, matched_ = 0;
            else if (!Blank(c) && c != '\r') break;
            Note(c);
            return true;
        case Step::kCode:
            if (c == '\n' && matched_ == 1) step_ = Step::kValue, value_.clear();
            else if (c == '3' && matched_ == 0) matched_ = 1;
            else if (!Blank(c) && c != '\r') break;
            Note(c);
            return true;
        case Step::kValue:
            if (c == '\n') {
                Settle();
            } else if (value_.size() < kCodePageValueBytes) {
                if (!value_.empty() || !(Blank(c) || c == '\r')) value_ += c;
            } else if (!Blank(c) && c != '\r') {
                step_ = Step::kDone;  // longer than the value sought
                declares_ = false;
            }
            return true;
        default:
            return true;
    }
    step_ = Step::kScan;
    return false;
}

void Ansi1252Declaration::Settle() {
    declares_ = SameLetters(TrimLine(value_), "ANSI_1252");
    step_ = Step::kDone;
}

bool Ansi1252Declaration::Feed(std::string_view piece) {
    size_t i = 0;
    while (i < piece.size() && step_ != Step::kDone) {
        if (step_ == Step::kScan) i = Scan(piece, i);
        else if (Take(piece[i])) ++i;
    }
    return step_ != Step::kDone;
}

bool Ansi1252Declaration::Declares() const {
    if (step_ == Step::kValue) return SameLetters(TrimLine(value_), "ANSI_1252");
    return step_ == Step::kDone && declares_;
}

// A drawing older than AC1021 that names its code page is read in it, however
// its bytes look (Windows-1252 text can form valid UTF-8); a byte-order mark
// says what the file is whatever its header says. Other drawings are UTF-8
// when they can be, then in the code page they name, then a guess.
DxfEncoding DecodeDxfBytes(std::string_view bytes, std::string& utf8) {
    const bool declared = DeclaresAnsi1252(bytes);
    if (declared && Utf8Start(bytes) == 0 && OlderThanUtf8(bytes)) {
        utf8 = Cp1252ToUtf8(bytes);
        return DxfEncoding::kDeclaredCodePage;
    }
    if (DecodeModelText(bytes, utf8)) return DxfEncoding::kUtf8;
    if (declared) {
        utf8 = Cp1252ToUtf8(bytes);
        return DxfEncoding::kDeclaredCodePage;
    }
    utf8 = Latin1ToUtf8(bytes);
    return DxfEncoding::kLatin1Guess;
}

// Characters below U+0020 would act as line ends or worse inside a text, and a
// lone half of a surrogate pair names no character: such escapes stay as written.
void DecodeUnicodeEscapes(std::u16string& text, bool mtext) {
    if (text.find(u"\\U+") == std::u16string::npos) return;
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (mtext && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out.append(text, i, 2);  // an escaped backslash starts no escape
            i += 2;
            continue;
        }
        const char16_t unit = EscapeAt(text, i);
        if (IsHigh(unit) && IsLow(EscapeAt(text, i + 7))) {
            out += unit;
            out += EscapeAt(text, i + 7);
            i += 14;
        } else if (unit >= 0x20 && !IsHigh(unit) && !IsLow(unit)) {
            out += unit;
            i += 7;
        } else {
            out += text[i++];
        }
    }
    text.swap(out);
}
