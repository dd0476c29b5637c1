// Test helpers for native model files: the owning test document, text fixtures
// and comparisons of the stored fields.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "formats/safe_file.h"
#include "native_doc.h"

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
