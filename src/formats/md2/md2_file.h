// The MD2 reader of File > Insert: the 68-byte header, then the triangles of one
// animation frame decoded from the model's GL command list, or from its
// triangle list when the file ends before the command list does. Counts and
// offsets are checked against the file before anything is read through them; a
// header field that alone disagrees with the others is said and worked out
// from them; a frame that meets damage or the file's end keeps the triangles
// made before it and says where reading stopped.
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

// How the reading of a frame ended.
enum class Md2Stop {
    kWhole,           // every byte the frame needs was there and sound
    kDamaged,         // at damage, at damagedAt
    kEndsEarly,       // at the file's end, damagedAt, before the frame's last byte
    kEndsAfterFrame,  // the frame was read whole; the file ends at damagedAt, before later frames
    // The file ends at damagedAt before its command list does, and the frame
    // was built from the triangle list instead:
    kFromTriangleList,       // whole
    kTriangleListEndsEarly,  // up to the file's end, damagedAt, inside the triangle list
    kTriangleListDamaged,    // up to the damaged value at damagedAt
};

class Md2File {
public:
    static constexpr size_t kHeaderBytes = 68;
    static constexpr int32_t kMagic = 0x32504449;  // "IDP2"
    static constexpr int32_t kVersion = 8;

    Md2File() = default;

    // 1 after reading the header of an MD2 file, as far as the file holds it
    // (stop says whether it is cut or damaged, and then nothing can be read);
    // 0 with error set otherwise ("Open failed" when the file does not open).
    int ReadHeader(const std::string& path);
    // Appends the triangles of frame `frame` (0 up to the frame count) and
    // returns 1; stop says whether reading stopped before the frame's end, the
    // triangles made before that place being kept, and whether they came from
    // the triangle list because the file ends before its command list does
    // (the command list is the source whenever all of it is in the file).
    // Returns 0 with nothing appended when the file does not open again
    // (error empty), is not an MD2 file (error set), or the frame is outside
    // the count.
    int LoadFrame(CadTriangleArray& triangles);

    // The same on bytes already in memory.
    int ReadHeaderBytes(std::string_view bytes);
    int LoadFrameBytes(std::string_view bytes, CadTriangleArray& triangles);

    double normalScale = 1.0;  // -1 inverts every normal
    std::string fileName;      // the file ReadHeader read; the lines below begin with it
    int frame = 0;
    int frameCount = 0;
    Md2Header header;
    // Untranslated text of the "Fatal error" box for a refused file; empty when none.
    std::string error;
    Md2Stop stop = Md2Stop::kWhole;
    // The byte where reading stopped: the damaged value, or the file's end.
    size_t damagedAt = 0;
    // The size of the file whose header was read last.
    size_t fileSize = 0;

    // True when the header's values disagree with one another or the file
    // while the file is not cut short (it holds the bytes the header's end
    // offset names): the field at headerDamagedAt. Where that field alone
    // disagrees, its value was worked out from the other fields and the file
    // was read with it.
    bool headerDamaged = false;
    size_t headerDamagedAt = 0;

    // The history line that says where reading stopped, translated, after
    // the file's path (bytes read from memory have none); empty after a whole
    // read.
    std::string DamageLine() const;
    // The history line of a damaged header, the same way; empty when none.
    std::string HeaderLine() const;

private:
    // The header at the start of head, the first head.size() bytes of a file
    // of fileSize bytes.
    int CheckHeader(std::string_view head, size_t fileSize);
    // Whether every word of the command list, or the first entry of the
    // triangle list, lies in a file of size bytes.
    bool CommandListInFile(size_t size) const;
    bool TriangleListInFile(size_t size) const;
    void StopAt(Md2Stop why, size_t at);

    // The file is shorter than the header's end offset says.
    bool cutShort_ = false;
};

// The frame number as typed, read the way LeadingInt reads it.
inline int ReadFrameNumber(const std::string& text) { return LeadingInt(text); }
