// Test helpers for native model files: a document that owns every collection a
// read fills or a writer saves, and comparisons of the stored fields.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "formats/native_format.h"

struct TestDoc {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    GroupNameArray names;
    GroupNameLinkArray links;
    TexturePaths textures;
    Point3 originOffset;
    NativeTarget target{lines, triangles, texts, groups, names, links, textures, originOffset};

    // A document as File > New leaves it: only the placeholder name.
    TestDoc() { names.AddNew(); }
    NativeDocument View() const {
        return {lines, triangles, texts, groups, names, links, textures, originOffset};
    }
    NativeReadResult Read(std::string_view bytes, const std::string& folder = "/models") {
        return ReadNativeBytes(bytes, folder, target);
    }
};

inline std::u16string U16(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

// Joins lines with CR LF, the way the text writer ends every line.
inline std::string CrLf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

// Compares every stored field exactly, or within tolerance tol when tol > 0.
void ExpectSameDocument(const TestDoc& a, const TestDoc& b, double tol);
