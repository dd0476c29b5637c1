// Conversions between the program's strings and one-byte file strings.
#include "formats/native_strings.h"

#include <array>
#include <cstdint>

#include "formats/byte_io.h"
#include "formats/text_decode.h"

namespace {

// Next code point of UTF-8 text; a byte that starts no valid sequence counts
// as one character of its own (returned as 0xFFFD).
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
             : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = n == 1 ? c : (c & (0x7F >> n));
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += n;
    return cp;
}

template <class Map>
std::string EachCodePoint(const std::string& utf8, Map map) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) out += map(NextCodePoint(utf8, i));
    return out;
}

// The table of the reflected polynomial 0xEDB88320, one entry per byte value.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
    static const std::array<uint32_t, 256> kTable = MakeCrcTable();
    crc = ~crc;
    for (const char ch : bytes) crc = kTable[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Utf8EntryCheck(uint8_t kind, int32_t index, std::string_view utf8) {
    char head[kUtf8EntryHead];
    head[0] = static_cast<char>(kind);
    byteio::StoreLe(head + 1, static_cast<uint32_t>(index));
    byteio::StoreLe(head + 5, static_cast<uint32_t>(utf8.size()));
    return Crc32(utf8, Crc32(std::string_view(head, sizeof head)));
}

size_t Utf8CutLength(std::string_view utf8, size_t max) {
    if (utf8.size() <= max) return utf8.size();
    size_t n = max;
    // Back over continuation bytes to the start of the character the cut hits.
    while (n > 0 && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::string Utf8ToLatin1(const std::string& utf8) {
    return EachCodePoint(utf8, [](uint32_t cp) { return cp <= 0xFF ? static_cast<char>(cp) : '?'; });
}

std::string TextToLatin1(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (pair) ++i;
        out += u <= 0xFF ? static_cast<char>(u) : '?';
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string FileNameToUtf8(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Latin1ToUtf8(bytes);
}

// Only the first kMaxBinaryString characters are looked at: a string may be
// millions of characters long.
std::string LatinStringOf(const std::string& utf8) {
    std::string latin;
    for (size_t i = 0; i < utf8.size() && latin.size() < kMaxBinaryString;) {
        const uint32_t cp = NextCodePoint(utf8, i);
        latin += cp <= 0xFF ? static_cast<char>(cp) : '?';
    }
    return latin;
}

std::string LatinStringOf(const std::u16string& text) {
    std::string latin = TextToLatin1(text);
    if (latin.size() > kMaxBinaryString) latin.resize(kMaxBinaryString);
    return latin;
}

// An invalid byte reads as U+FFFD, which is beyond ISO-8859-1 too.
bool LatinStringKeeps(const std::string& utf8) {
    size_t characters = 0;
    for (size_t i = 0; i < utf8.size(); ++characters)
        if (characters == kMaxBinaryString || NextCodePoint(utf8, i) > 0xFF) return false;
    return true;
}

bool LatinStringKeeps(const std::u16string& text) {
    if (text.size() > kMaxBinaryString) return false;
    for (const char16_t u : text)
        if (u > 0xFF) return false;
    return true;
}

std::u16string Latin1ToText(std::string_view bytes) {
    std::u16string out;
    for (const char ch : bytes) out += static_cast<char16_t>(static_cast<uint8_t>(ch));
    return out;
}
