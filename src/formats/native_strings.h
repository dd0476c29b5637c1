// Character sets of the binary encoding's strings: ASCII for tags and texture
// names (other characters become '_'), ISO-8859-1 for names, texts and fonts.
#pragma once

#include <string>
#include <string_view>

// Longest string a reader accepts; writers cut longer ones to it.
constexpr size_t kMaxBinaryString = 255;

std::string Utf8ToAsciiBytes(const std::string& utf8);
std::string Utf8ToLatin1(const std::string& utf8);
std::string TextToLatin1(const std::u16string& text);
// Bytes of either kind back to UTF-8 (bytes above 127 read as ISO-8859-1).
std::string Latin1ToUtf8(std::string_view bytes);
std::u16string Latin1ToText(std::string_view bytes);
