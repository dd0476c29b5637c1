// Byte-order-mark detection, strict UTF-8/16/32 validation and line splitting.
#include "formats/text_decode.h"

#include <cstdint>
#include <cstring>

#include "model/utf8.h"

namespace {

bool IsScalar(uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Length of the valid UTF-8 sequence at s[i], 0 when it is not valid.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    return (cp >= kMin[n] && IsScalar(cp)) ? n : 0;
}

bool DecodeUtf8(std::string_view s, std::string& out, bool* cutShort) {
    size_t end = s.size();
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0) { end = i; break; }
    }
    if (cutShort) *cutShort = end < s.size();
    s = s.substr(0, end);
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    out.assign(s.data(), s.size());
    return true;
}

uint32_t Unit(std::string_view s, size_t i, size_t width, bool big) {
    uint32_t v = 0;
    for (size_t k = 0; k < width; ++k) {
        const uint32_t byte = static_cast<uint8_t>(s[i + (big ? k : width - 1 - k)]);
        v = (v << 8) | byte;
    }
    return v;
}

bool DecodeUtf16(std::string_view s, bool big, std::string& out) {
    if (s.size() % 2 != 0) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        uint32_t cp = Unit(s, i, 2, big);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 4 > s.size()) return false;
            const uint32_t lo = Unit(s, i + 2, 2, big);
            if (lo < 0xDC00 || lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

bool DecodeUtf32(std::string_view s, bool big, std::string& out) {
    if (s.size() % 4 != 0) return false;
    for (size_t i = 0; i < s.size(); i += 4) {
        const uint32_t cp = Unit(s, i, 4, big);
        if (!IsScalar(cp)) return false;
        AppendUtf8(out, cp);
    }
    return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool DecodeModelText(std::string_view bytes, std::string& utf8, bool* cutShort) {
    using namespace std::string_view_literals;
    utf8.clear();
    if (cutShort) *cutShort = false;
    if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return DecodeUtf8(bytes.substr(3), utf8, cutShort);
    // UTF-32LE's mark begins with UTF-16LE's, so it is tested first.
    if (StartsWith(bytes, "\xFF\xFE\0\0"sv)) return DecodeUtf32(bytes.substr(4), false, utf8);
    if (StartsWith(bytes, "\0\0\xFE\xFF"sv)) return DecodeUtf32(bytes.substr(4), true, utf8);
    if (StartsWith(bytes, "\xFF\xFE"sv)) return DecodeUtf16(bytes.substr(2), false, utf8);
    if (StartsWith(bytes, "\xFE\xFF"sv)) return DecodeUtf16(bytes.substr(2), true, utf8);
    return DecodeUtf8(bytes, utf8, cutShort);
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Runs of ASCII, the bulk of any model file, are checked 32 bytes at a time.
        if (i + 32 <= s.size()) {
            uint64_t word[4];
            std::memcpy(word, s.data() + i, 32);
            if (((word[0] | word[1] | word[2] | word[3]) & 0x8080808080808080ULL) == 0) {
                i += 32;
                continue;
            }
        }
        const size_t n = Utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool LineCursor::Next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    const size_t stop = text_.find_first_of("\r\n", pos_);
    const size_t end = stop == std::string_view::npos ? text_.size() : stop;
    line.assign(text_.data() + pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size()) {
        const bool crlf = text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n';
        pos_ += crlf ? 2 : 1;
    }
    return true;
}
