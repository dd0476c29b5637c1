// Turns the bytes of a text model file into UTF-8 and walks it line by line.
#pragma once

#include <string>
#include <string_view>

// A byte-order mark selects UTF-8, UTF-16 or UTF-32 (either order) and is
// skipped; without one the bytes are UTF-8 up to the first two consecutive zero
// bytes (which is where a binary model file's header line ends). Returns false
// for bytes that are not valid in the chosen encoding. cutShort, when given,
// tells whether two zero bytes ended the text before the end of the bytes.
bool DecodeModelText(std::string_view bytes, std::string& utf8, bool* cutShort = nullptr);

// True when every byte belongs to a valid UTF-8 sequence (zero bytes included).
bool IsValidUtf8(std::string_view bytes);

// Forward-only walk over lines ending at CR LF, LF or CR. A final line break
// does not start another (empty) line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    // Takes the next line; false once every line has been taken.
    bool Next(std::string& line);
    bool AtEnd() const { return pos_ >= text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};
