// The MD2 reader of File > Insert: the 68-byte header, then the triangles of one
// animation frame decoded from the model's GL command list. Counts and offsets
// are checked against the file before anything is read through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/c_number.h"
#include "model/selection.h"

constexpr int kMd2NormalCount = 162;
// The format's vertex normal table; a frame vertex names its normal by index.
extern const double kMd2Normals[kMd2NormalCount][3];

// The 17 little-endian integers at the start of an MD2 file.
struct Md2Header {
    int32_t magic = 0, version = 0, skinWidth = 0, skinHeight = 0, frameSize = 0, skinCount = 0,
            vertexCount = 0, uvCount = 0, triangleCount = 0, commandCount = 0, frameCount = 0,
            skinsOffset = 0, uvsOffset = 0, trianglesOffset = 0, framesOffset = 0, commandsOffset = 0,
            endOffset = 0;
};

class Md2File {
public:
    static constexpr size_t kHeaderBytes = 68;
    static constexpr int32_t kMagic = 0x32504449;  // "IDP2"
    static constexpr int32_t kVersion = 8;

    Md2File() = default;

    // 1 after reading and checking the header; 0 with error set otherwise
    // ("Open failed" when the file does not open).
    int ReadHeader(const std::string& path);
    // Appends the triangles of frame `frame` and returns 1. Returns 0 with
    // nothing appended when the file does not open again (error empty) or when
    // the frame or its command list is damaged (error set).
    int LoadFrame(CadTriangleArray& triangles);

    // The same on bytes already in memory.
    int ReadHeaderBytes(std::string_view bytes);
    int LoadFrameBytes(std::string_view bytes, CadTriangleArray& triangles);

    double normalScale = 1.0;  // -1 inverts every normal
    std::string fileName;
    int frame = 0;
    int frameCount = 0;
    Md2Header header;
    // Untranslated text of the "Fatal error" box for a refused file; empty when none.
    std::string error;

private:
    // The header at the start of head, checked against a file of fileSize bytes.
    int CheckHeader(std::string_view head, size_t fileSize);
};

// The frame number as typed, read the way LeadingInt reads it.
inline int ReadFrameNumber(const std::string& text) { return LeadingInt(text); }
