// Character sets of the binary encoding's strings: ASCII for tags, UTF-8 for
// texture file names (so a name keeps every character and its file is found
// again), ISO-8859-1 for names, texts and fonts.
#pragma once

#include <string>
#include <string_view>

// Longest string a reader accepts; writers cut longer ones to it.
constexpr size_t kMaxBinaryString = 255;

// The length of a cut to at most max bytes of UTF-8 text that ends between
// two characters, never inside one.
size_t Utf8CutLength(std::string_view utf8, size_t max);
std::string Utf8ToLatin1(const std::string& utf8);
std::string TextToLatin1(const std::u16string& text);
// Bytes of either kind back to UTF-8 (bytes above 127 read as ISO-8859-1).
std::string Latin1ToUtf8(std::string_view bytes);
std::u16string Latin1ToText(std::string_view bytes);
// A texture name as stored: UTF-8 when its bytes are valid UTF-8, else one
// ISO-8859-1 character a byte (names written by other programs).
std::string FileNameToUtf8(std::string_view bytes);
