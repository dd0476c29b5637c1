// Test helpers for native model files: the owning test document, text fixtures
// and comparisons of the stored fields.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../native_doc.h"
#include "formats/safe_file.h"

inline std::u16string U16(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

// The bytes of a fixture file in the test data's native folder.
inline std::string Fixture(const char* name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(KV_TEST_DATA) + "/native/" + name, bytes)) << name;
    return bytes;
}

// Joins lines with CR LF, the way the text writer ends every line.
inline std::string CrLf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

// Compares every stored field exactly, or within tolerance tol when tol > 0.
void ExpectSameDocument(const TestDoc& a, const TestDoc& b, double tol);

// ---- the binary encoding's sections ----

// The little-endian int32 at an offset.
int32_t I32At(const std::string& b, size_t at);
// Start offsets of the sections of a binary file, found by their lengths.
std::vector<size_t> SectionStarts(const std::string& b);
// The tag of the section that starts there.
std::string TagAt(const std::string& b, size_t sectionStart);

// One entry of a "[UTF8]" section as stored.
struct Utf8Entry {
    uint8_t kind;
    int32_t index;
    std::string bytes;
    int32_t length = -2;  // -2: the length of the bytes
};
// The check entry a writer puts after the entry of that kind, index and bytes.
Utf8Entry CheckOf(uint8_t kind, int32_t index, const std::string& bytes);
// The section with the entries; a count of its own when given.
std::string Utf8Section(const std::vector<Utf8Entry>& entries, const int32_t* count = nullptr);
