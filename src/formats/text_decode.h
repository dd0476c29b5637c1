// Turns the bytes of a text model file into UTF-8 and walks it line by line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// A byte-order mark selects UTF-8, UTF-16 or UTF-32 (either order) and is
// skipped; without one the bytes are UTF-8 up to the first two consecutive zero
// bytes (which is where a binary model file's header line ends). Returns false
// for bytes that are not valid in the chosen encoding.
bool DecodeModelText(std::string_view bytes, std::string& utf8);
// The same without copying UTF-8: text views the bytes themselves when they
// are UTF-8 (with or without a mark), else storage, which holds the decoding.
// cutShort, when given, tells whether two zero bytes ended the text before the
// end of the bytes.
bool DecodeModelText(std::string_view bytes, std::string& storage, std::string_view& text,
                     bool* cutShort = nullptr);

// Where the text of bytes starting this way begins when they are UTF-8 (3
// after a UTF-8 mark, else 0), or npos when a mark says UTF-16 or UTF-32.
size_t Utf8Start(std::string_view bytes);

// Strict UTF-8 scan fed piece by piece, ending at the first two consecutive
// zero bytes as the decoding does.
class Utf8Scan {
public:
    // Scans the next piece; false once the answer is known (the text ended or
    // a byte is invalid), so later pieces need not be read.
    bool Feed(std::string_view piece);
    // True when everything fed up to the end of the text is valid UTF-8 (a
    // sequence cut off by the end of the input is not).
    bool Valid() const { return !bad_ && (ended_ || need_ == 0); }
    // The same when more bytes may follow.
    bool ValidSoFar() const { return !bad_; }
    // Bytes of text before the two zero bytes, or all bytes fed.
    size_t TextLength() const { return length_; }
    // True when two zero bytes ended the text.
    bool Ended() const { return ended_; }

private:
    bool Slow(unsigned char b);

    size_t length_ = 0;
    int need_ = 0;  // continuation bytes still expected
    unsigned char low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
    bool zero_ = false;  // the last byte was a zero byte
    bool ended_ = false;
    bool bad_ = false;
};

// Whether a file whose bytes are fed piece by piece would decode as text
// (the answer DecodeModelText gives on the whole), without holding it whole
// when it is UTF-8, and asking for no more once the answer is known.
class ModelTextCheck {
public:
    bool Feed(std::string_view piece);
    bool Finish();
    // The answer for a file whose first bytes only were fed: they are valid
    // text (a character cut off by the end of what was fed counts as valid).
    bool FinishStart() const { return mode_ != Mode::kWhole && scan_.ValidSoFar(); }
    // True when the file is decoded whole (UTF-16 or UTF-32).
    bool NeedsWhole() const { return mode_ == Mode::kWhole; }

private:
    void Decide();

    enum class Mode { kUndecided, kUtf8, kWhole } mode_ = Mode::kUndecided;
    std::string head_;   // the first bytes, until the byte-order mark is known
    std::string whole_;  // UTF-16 and UTF-32 files are decoded whole
    Utf8Scan scan_;
};

// True when every byte belongs to a valid UTF-8 sequence (zero bytes included).
bool IsValidUtf8(std::string_view bytes);

// Forward-only walk over lines ending at CR LF, LF or CR, of a text in memory
// or of one fetched piece by piece (a fetch gives up to n bytes of the text at
// an offset). A final line break does not start another (empty) line.
class LineCursor {
public:
    using Source = std::function<size_t(size_t offset, char* to, size_t n)>;

    explicit LineCursor(std::string_view text) : window_(text), length_(text.size()) {}
    LineCursor(size_t length, Source fetch) : length_(length), fetch_(std::move(fetch)) {}
    // Takes the next line; false once every line has been taken.
    bool Next(std::string& line);
    // The same as a view, valid until the next call (in memory: while the text is).
    bool Next(std::string_view& line);
    bool AtEnd() const { return base_ + pos_ >= length_; }
    // True when the line taken last was the text's last and no line break
    // ended it: a file cut inside that line.
    bool LastLineUnended() const { return unended_; }

private:
    bool MoreToFetch() const { return base_ + window_.size() < length_; }
    void Refill();

    std::string_view window_;  // the text from base_ on that is in memory
    size_t base_ = 0;
    size_t pos_ = 0;  // within the window
    size_t length_;
    Source fetch_;
    std::string buffer_;
    size_t lf_ = 0;         // the next LF at or after pos_ in the window, or its size
    bool lfKnown_ = false;  // lf_ holds for this window
    bool unended_ = false;
};
