// Byte-order-mark detection, strict UTF-8/16/32 validation and line splitting.
#include "formats/text_decode.h"

#include <algorithm>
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

bool DecodeUtf8(std::string_view s, std::string& out) {
    Utf8Scan scan;
    scan.Feed(s);
    if (!scan.Valid()) return false;
    out.assign(s.data(), scan.TextLength());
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

size_t Utf8Start(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return 3;
    if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv))
        return std::string_view::npos;
    return 0;
}

bool DecodeModelText(std::string_view bytes, std::string& utf8) {
    using namespace std::string_view_literals;
    utf8.clear();
    if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return DecodeUtf8(bytes.substr(3), utf8);
    // UTF-32LE's mark begins with UTF-16LE's, so it is tested first.
    if (StartsWith(bytes, "\xFF\xFE\0\0"sv)) return DecodeUtf32(bytes.substr(4), false, utf8);
    if (StartsWith(bytes, "\0\0\xFE\xFF"sv)) return DecodeUtf32(bytes.substr(4), true, utf8);
    if (StartsWith(bytes, "\xFF\xFE"sv)) return DecodeUtf16(bytes.substr(2), false, utf8);
    if (StartsWith(bytes, "\xFE\xFF"sv)) return DecodeUtf16(bytes.substr(2), true, utf8);
    return DecodeUtf8(bytes, utf8);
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

bool DecodeModelText(std::string_view bytes, std::string& storage, std::string_view& text, bool* cutShort) {
    storage.clear();
    if (cutShort) *cutShort = false;
    const size_t start = Utf8Start(bytes);
    if (start == std::string_view::npos) {
        if (!DecodeModelText(bytes, storage)) return false;
        text = storage;
        return true;
    }
    Utf8Scan scan;
    scan.Feed(bytes.substr(start));
    if (cutShort) *cutShort = scan.Ended();
    if (!scan.Valid()) return false;
    text = bytes.substr(start, scan.TextLength());
    return true;
}

namespace {

// Non-zero when one of the eight bytes is zero or above 0x7F (and for some
// bytes that are neither, which the byte-by-byte path then settles).
uint64_t NotPlainAscii(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return (v | (v - 0x0101010101010101ull)) & 0x8080808080808080ull;
}

bool PlainAscii(const char* p) { return NotPlainAscii(p) == 0; }

// The same test on 32 bytes at once, the bulk of a model file's text.
bool PlainAscii32(const char* p) {
    return (NotPlainAscii(p) | NotPlainAscii(p + 8) | NotPlainAscii(p + 16) | NotPlainAscii(p + 24)) == 0;
}

}  // namespace

bool Utf8Scan::Feed(std::string_view piece) {
    if (ended_ || bad_) return false;
    const char* p = piece.data();
    const size_t n = piece.size();
    size_t i = 0;
    while (i < n) {
        if (need_ == 0 && n - i >= 32 && PlainAscii32(p + i)) {
            i += 32;
            length_ += 32;
            zero_ = false;
            continue;
        }
        if (need_ == 0 && n - i >= 8 && PlainAscii(p + i)) {
            i += 8;
            length_ += 8;
            zero_ = false;
            continue;
        }
        if (!Slow(static_cast<unsigned char>(p[i]))) return false;
        ++i;
    }
    return true;
}

// One byte: continuation bytes in the range the lead byte allows (which rules
// out overlong forms, surrogates and code points above U+10FFFF), and the
// text's end at a second zero byte in a row.
bool Utf8Scan::Slow(unsigned char b) {
    if (need_ > 0) {
        if (b < low_ || b > high_) {
            bad_ = true;
            return false;
        }
        --need_;
        low_ = 0x80, high_ = 0xBF;
        ++length_;
        return true;
    }
    if (b == 0) {
        if (zero_) {
            --length_;  // the first zero byte is not text either
            ended_ = true;
            return false;
        }
        zero_ = true;
        ++length_;
        return true;
    }
    zero_ = false;
    ++length_;
    if (b < 0x80) return true;
    if (b >= 0xC2 && b <= 0xDF) {
        need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need_ = 2;
        if (b == 0xE0) low_ = 0xA0;
        if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need_ = 3;
        if (b == 0xF0) low_ = 0x90;
        if (b == 0xF4) high_ = 0x8F;
    } else {
        bad_ = true;
        return false;
    }
    return true;
}

bool ModelTextCheck::Feed(std::string_view piece) {
    if (mode_ == Mode::kUndecided) {
        const size_t take = std::min(piece.size(), 4 - head_.size());
        head_.append(piece.data(), take);
        piece.remove_prefix(take);
        if (head_.size() < 4) return true;
        Decide();
    }
    if (mode_ == Mode::kWhole) {
        whole_.append(piece.data(), piece.size());
        return true;
    }
    return scan_.Feed(piece);
}

void ModelTextCheck::Decide() {
    const size_t start = Utf8Start(head_);
    if (start == std::string_view::npos) {
        mode_ = Mode::kWhole;
        whole_ = head_;
        return;
    }
    mode_ = Mode::kUtf8;
    scan_.Feed(std::string_view(head_).substr(start));
}

bool ModelTextCheck::Finish() {
    if (mode_ == Mode::kUndecided) Decide();
    if (mode_ == Mode::kWhole) {
        std::string decoded;
        return DecodeModelText(whole_, decoded);
    }
    return scan_.Valid();
}

bool LineCursor::Next(std::string& line) {
    std::string_view view;
    if (!Next(view)) return false;
    line.assign(view.data(), view.size());
    return true;
}

namespace {

// The first c in data[from, to), or to when there is none.
size_t Find(const char* data, size_t from, size_t to, char c) {
    if (from >= to) return to;
    const void* found = std::memchr(data + from, c, to - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - data) : to;
}

}  // namespace

// The nearest line break is found with one memchr for each kind of break,
// each bounded so that no byte is searched twice: the next LF is remembered
// until a line passes it, and a CR is sought only in front of that LF.
bool LineCursor::Next(std::string_view& line) {
    if (AtEnd()) return false;
    for (;;) {
        const char* data = window_.data();
        const size_t size = window_.size();
        if (!lfKnown_ || lf_ < pos_) {
            lf_ = Find(data, pos_, size, '\n');
            lfKnown_ = true;
        }
        const size_t stop = Find(data, pos_, lf_, '\r');
        // A CR at the window's edge may be the first half of a CR LF.
        const bool split = stop < size && data[stop] == '\r' && stop + 1 == size && MoreToFetch();
        if (stop < size && !split) {
            line = window_.substr(pos_, stop - pos_);
            const bool crlf = data[stop] == '\r' && stop + 1 < size && data[stop + 1] == '\n';
            pos_ = stop + (crlf ? 2 : 1);
            return true;
        }
        if (!MoreToFetch()) {
            line = window_.substr(pos_);
            pos_ = size;
            unended_ = true;
            return true;
        }
        Refill();
    }
}

// Keeps the unfinished line, grows the buffer when that line fills it, and
// fetches what follows.
void LineCursor::Refill() {
    constexpr size_t kPiece = size_t{1} << 20;
    const std::string_view rest = window_.substr(pos_);
    const size_t keep = rest.size();
    const size_t capacity = std::max(kPiece, buffer_.size() < keep + kPiece / 2 ? 2 * (keep + kPiece / 2) : buffer_.size());
    if (buffer_.size() < capacity) {
        std::string grown(capacity, '\0');
        if (keep > 0) std::memcpy(grown.data(), rest.data(), keep);
        buffer_.swap(grown);
    } else if (keep > 0) {
        std::memmove(buffer_.data(), rest.data(), keep);
    }
    base_ += pos_;
    pos_ = 0;
    lfKnown_ = false;
    const size_t want = std::min(buffer_.size() - keep, length_ - (base_ + keep));
    const size_t got = fetch_ ? std::min(want, fetch_(base_ + keep, buffer_.data() + keep, want)) : 0;
    window_ = std::string_view(buffer_.data(), keep + got);
    // A source that ends early ends the text there.
    if (got < want) length_ = base_ + window_.size();
}
