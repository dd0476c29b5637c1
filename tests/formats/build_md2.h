// Builds MD2 files byte by byte for the reader's tests, the app tests and the
// fuzz seeds: header, frames of packed vertices and a GL command list of strips
// and fans. No test framework here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixture_bytes.h"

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

// The frames follow the header and the command list follows the frames, as
// the format's own tools lay a file out; with listFirst the list comes first.
inline std::string Build(const std::vector<Frame>& frames, const std::vector<Command>& commands,
                         bool closingZero = true, bool listFirst = false) {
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
    const int32_t framesBytes = frameSize * static_cast<int32_t>(frames.size());
    const int32_t framesAt = listFirst ? 68 + 4 * words : 68;
    const int32_t commandsAt = listFirst ? 68 : framesAt + framesBytes;
    const int32_t endAt = 68 + framesBytes + 4 * words;
    const int32_t fields[17] = {0x32504449, 8, 64, 64, frameSize, 0, vertexCount, 0, 0, words,
                                static_cast<int32_t>(frames.size()), 68, 68, 68, framesAt, commandsAt, endAt};
    std::string out;
    for (int32_t f : fields) out += I32(f);
    std::string frameBytes;
    for (const Frame& fr : frames) {
        for (float s : fr.scale) frameBytes += F32(s);
        for (float t : fr.translate) frameBytes += F32(t);
        frameBytes += std::string("frame") + std::string(11, '\0');
        for (const Vertex& v : fr.vertices)
            frameBytes += std::string{static_cast<char>(v.x), static_cast<char>(v.y), static_cast<char>(v.z),
                                      static_cast<char>(v.normal)};
    }
    return listFirst ? out + list + frameBytes : out + frameBytes + list;
}

// Overwrites one header field.
inline void SetField(std::string& file, Field field, int32_t value) { file.replace(4 * field, 4, I32(value)); }

// Three frames of five vertices, a strip of four and a fan of four. Frame k is
// translated by (k, 0, 0); vertex 0 is at byte 0, vertex 4 at byte 255. The
// header (68 bytes), the frames (60 bytes each) from byte 68, the command list
// (27 words) from byte 248 to the end, byte 356; with listFirst the list from
// byte 68 and the frames from byte 176.
inline std::string Sample(bool listFirst = false) {
    std::vector<Frame> frames;
    for (int k = 0; k < 3; ++k) {
        Frame f{{0.5f, 0.25f, 2.0f}, {static_cast<float>(k), -1.0f, 0.0f}, {}};
        f.vertices = {{0, 0, 0, 0}, {2, 0, 0, 5}, {2, 4, 0, 32}, {0, 4, 1, 84}, {255, 255, 255, 161}};
        frames.push_back(f);
    }
    const std::vector<Command> commands = {
        {false, {{0, 0, 0}, {1, 0, 1}, {1, 0.25f, 2}, {0, 1, 3}}},
        {true, {{0.5f, 0.5f, 4}, {0, 0, 0}, {1, 0, 1}, {1, 1, 2}}},
    };
    return Build(frames, commands, true, listFirst);
}

}  // namespace fixmd2
