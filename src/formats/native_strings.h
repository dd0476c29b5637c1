// Character sets of the binary encoding's strings: ASCII for tags, UTF-8 for
// texture file names (so a name keeps every character and its file is found
// again), ISO-8859-1 for names, texts and fonts, with the UTF-8 form of any
// such string that ISO-8859-1 cannot hold kept in a section of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Longest string a reader accepts; writers cut longer ones to it.
constexpr size_t kMaxBinaryString = 255;

// The section, after "[TEXT]", that a binary file holds only when some name,
// description, font name or text is not kept by its Latin STRING: for each
// such string its kind, its index among the file's records of that kind
// (texts and their fonts in the order of "[TEXT]", names and descriptions in
// the order of "[NAMES]") and its whole UTF-8 bytes. Older readers skip it by
// its length and keep the Latin strings.
inline constexpr const char* kUtf8StringsTag = "[UTF8]";
// Each string entry is followed by a check entry (kind kCheck, the same index,
// four bytes): the CRC-32 of the string entry as stored (kind, index, length
// and bytes), so that an entry whose kind, index or bytes changed, or that
// was moved to another record, is known. Readers that came before the checks
// pass over an entry of a kind they do not know, and take the strings as
// before; a section without check entries is one of theirs and is read as
// they read it.
enum class Utf8StringKind : uint8_t { kText = 1, kFontName = 2, kGroupName = 3, kDescription = 4, kCheck = 5 };
// The "[END]" STRING (its int16 length, then its bytes) that closes every
// section of a binary file.
inline constexpr std::string_view kSectionEndString("\x05\0[END]", 7);
// Kind (uint8), index (int32), length (int32): the bytes of an entry before
// its UTF-8 bytes.
constexpr size_t kUtf8EntryHead = 9;
constexpr size_t kUtf8CheckBytes = 4;

// CRC-32 (the polynomial of zlib and PNG) of bytes, continuing from crc.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);
// The check of a string entry: the CRC-32 of its head and bytes as stored.
uint32_t Utf8EntryCheck(uint8_t kind, int32_t index, std::string_view utf8);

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

// The Latin STRING a binary file holds for a name, description, font name or
// text: ISO-8859-1, "?" for a character beyond it, cut to kMaxBinaryString.
std::string LatinStringOf(const std::string& utf8);
std::string LatinStringOf(const std::u16string& text);
// Whether that Latin STRING gives the string back exactly (no character beyond
// ISO-8859-1, not longer than a reader takes). Allocates nothing.
bool LatinStringKeeps(const std::string& utf8);
bool LatinStringKeeps(const std::u16string& text);
