// Builds MD2 files byte by byte for the reader's tests, the app tests and the
// fuzz seeds: header, frames of packed vertices, a GL command list of strips
// and fans and, in the usual layout, a skin name and the texture-coordinate and
// triangle lists of the same mesh. No test framework here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../fixture_bytes.h"

namespace fixmd2 {

using fixbytes::F32;
using fixbytes::I32;

struct Vertex {
    uint8_t x, y, z, normal;
};

struct Frame {
    float scale[3];
    float translate[3];
    std::vector<Vertex> vertices;
};

struct CommandVertex {
    float s, t;
    int32_t index;
};

struct Command {
    bool fan;
    std::vector<CommandVertex> vertices;
};

// Header fields in file order, for tests that break one of them.
enum Field { kMagic, kVersion, kSkinW, kSkinH, kFrameSize, kSkins, kVertices, kUvs, kTris, kCommands, kFrames,
             kSkinsAt, kUvsAt, kTrisAt, kFramesAt, kCommandsAt, kEndAt };

// Where the parts of a file lie after its 68-byte header.
enum class Layout {
    kFramesThenList,  // the frames, then the command list; no texture-coordinate or triangle list
    kListFirst,       // the command list, then the frames
    // As the format's own tools write a file: one skin name of 64 bytes, the
    // texture coordinates, the triangles, the frames, then the command list.
    kUsual,
    kTrianglesLast,   // as kUsual with the triangles after the frames, before the command list
};

constexpr int32_t kSkinSize = 64;  // the skin's width and height in pixels
constexpr int32_t kSkinNameBytes = 64;

// The command list's coordinate of skin pixel p: its centre, as the format's
// writers make it.
constexpr float Texel(int p) { return (static_cast<float>(p) + 0.5f) / kSkinSize; }

// The triangle list of the same mesh as the commands: one texture coordinate
// per command vertex (s and t in skin pixels, the pixel whose centre the
// command's coordinate is) and each triangle of a strip or fan with the corner
// order the command has, which the reader exchanges as it exchanges the
// command list's corners.
struct Lists {
    std::string uvs, triangles;
    int32_t uvCount = 0, triangleCount = 0;
};

inline Lists ListsOf(const std::vector<Command>& commands) {
    Lists out;
    for (const Command& c : commands) {
        const int32_t first = out.uvCount;
        for (const CommandVertex& v : c.vertices) {
            out.uvs += fixbytes::U16(static_cast<uint16_t>(static_cast<int16_t>(v.s * kSkinSize))) +
                       fixbytes::U16(static_cast<uint16_t>(static_cast<int16_t>(v.t * kSkinSize)));
            ++out.uvCount;
        }
        for (size_t k = 2; k < c.vertices.size(); ++k) {
            size_t a = k - 2, b = k - 1;
            if (c.fan) a = 0;
            else if (k % 2 == 1) std::swap(a, b);
            for (size_t corner : {a, b, k})
                out.triangles += fixbytes::U16(static_cast<uint16_t>(c.vertices[corner].index));
            for (size_t corner : {a, b, k}) out.triangles += fixbytes::U16(static_cast<uint16_t>(first + corner));
            ++out.triangleCount;
        }
    }
    return out;
}

inline std::string Build(const std::vector<Frame>& frames, const std::vector<Command>& commands,
                         bool closingZero = true, Layout layout = Layout::kFramesThenList) {
    const int32_t vertexCount = frames.empty() ? 0 : static_cast<int32_t>(frames[0].vertices.size());
    const int32_t frameSize = 40 + 4 * vertexCount;
    std::string list;
    int32_t words = 0;
    for (const Command& c : commands) {
        const int32_t n = static_cast<int32_t>(c.vertices.size());
        list += I32(c.fan ? -n : n);
        ++words;
        for (const CommandVertex& v : c.vertices) {
            list += F32(v.s) + F32(v.t) + I32(v.index);
            words += 3;
        }
    }
    if (closingZero) {
        list += I32(0);
        ++words;
    }
    std::string frameBytes;
    for (const Frame& fr : frames) {
        for (float s : fr.scale) frameBytes += F32(s);
        for (float t : fr.translate) frameBytes += F32(t);
        frameBytes += std::string("frame") + std::string(11, '\0');
        for (const Vertex& v : fr.vertices)
            frameBytes += std::string{static_cast<char>(v.x), static_cast<char>(v.y), static_cast<char>(v.z),
                                      static_cast<char>(v.normal)};
    }
    const bool usual = layout == Layout::kUsual || layout == Layout::kTrianglesLast;
    const Lists lists = usual ? ListsOf(commands) : Lists();
    const std::string skin = usual ? "skin.pcx" + std::string(kSkinNameBytes - 8, '\0') : std::string();
    // The parts in file order, each with the header field of its offset.
    std::vector<std::pair<Field, const std::string*>> parts;
    if (layout == Layout::kListFirst) parts = {{kCommandsAt, &list}, {kFramesAt, &frameBytes}};
    else if (layout == Layout::kFramesThenList) parts = {{kFramesAt, &frameBytes}, {kCommandsAt, &list}};
    else if (layout == Layout::kUsual)
        parts = {{kSkinsAt, &skin}, {kUvsAt, &lists.uvs}, {kTrisAt, &lists.triangles}, {kFramesAt, &frameBytes},
                 {kCommandsAt, &list}};
    else
        parts = {{kSkinsAt, &skin}, {kUvsAt, &lists.uvs}, {kFramesAt, &frameBytes}, {kTrisAt, &lists.triangles},
                 {kCommandsAt, &list}};
    int32_t fields[17] = {0x32504449, 8, kSkinSize, kSkinSize, frameSize, usual ? 1 : 0, vertexCount,
                          lists.uvCount, lists.triangleCount, words, static_cast<int32_t>(frames.size()),
                          68, 68, 68, 68, 68, 68};
    std::string body;
    for (const auto& [field, bytes] : parts) {
        fields[field] = 68 + static_cast<int32_t>(body.size());
        body += *bytes;
    }
    fields[kEndAt] = 68 + static_cast<int32_t>(body.size());
    std::string out;
    for (int32_t f : fields) out += I32(f);
    return out + body;
}

// Overwrites one header field.
inline void SetField(std::string& file, Field field, int32_t value) { file.replace(4 * field, 4, I32(value)); }

// Three frames of five vertices, a strip of four and a fan of four whose
// texture coordinates are the centres of skin pixels 0, 16, 32 and 63. Frame k is
// translated by (k, 0, 0); vertex 0 is at byte 0, vertex 4 at byte 255. The
// header (68 bytes), the frames (60 bytes each) from byte 68, the command list
// (27 words) from byte 248 to the end, byte 356. With the list first, the list
// from byte 68 and the frames from byte 176. In the usual layout the skin name
// from byte 68, eight texture coordinates from 132, four triangles from 164,
// the frames from 212, the command list from 392 to the end, byte 500.
inline std::string Sample(Layout layout = Layout::kFramesThenList) {
    std::vector<Frame> frames;
    for (int k = 0; k < 3; ++k) {
        Frame f{{0.5f, 0.25f, 2.0f}, {static_cast<float>(k), -1.0f, 0.0f}, {}};
        f.vertices = {{0, 0, 0, 0}, {2, 0, 0, 5}, {2, 4, 0, 32}, {0, 4, 1, 84}, {255, 255, 255, 161}};
        frames.push_back(f);
    }
    const std::vector<Command> commands = {
        {false, {{Texel(0), Texel(0), 0}, {Texel(63), Texel(0), 1}, {Texel(63), Texel(16), 2}, {Texel(0), Texel(63), 3}}},
        {true, {{Texel(32), Texel(32), 4}, {Texel(0), Texel(0), 0}, {Texel(63), Texel(0), 1}, {Texel(63), Texel(63), 2}}},
    };
    return Build(frames, commands, true, layout);
}

}  // namespace fixmd2
