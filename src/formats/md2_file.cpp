// Reading one MD2 frame: header checks, the frame's vertices and the strips and
// fans of the command list turned into triangles with their second and third
// corners exchanged. A damaged file adds nothing.
#include "formats/md2_file.h"

#include <algorithm>
#include <cmath>

#include "formats/byte_io.h"
#include "formats/safe_file.h"

namespace {

const char* const kNotMd2 = "This is not an MD2 file";
const char* const kDamaged = "The MD2 file is damaged";

// Bytes before the vertex records of a frame: scale, translate and name.
constexpr int64_t kFrameHeadBytes = 40;

// One decoded corner of a command vertex.
struct Corner {
    Point3 position;
    Uv uv;
    Point3 normal;
};

struct Triangle {
    Corner c[3];
};

// The chosen frame: its scale and translate and where its vertex records start.
struct FrameView {
    float scale[3], translate[3];
    size_t vertices;
};

bool ReadFrameView(std::string_view bytes, size_t at, FrameView& view) {
    ByteReader in(bytes);
    if (!in.Seek(at)) return false;
    for (float& s : view.scale)
        if (!in.F32(s)) return false;
    for (float& t : view.translate)
        if (!in.F32(t)) return false;
    view.vertices = at + kFrameHeadBytes;
    // A scale or translate that is not finite would put it into every corner.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(view.scale[a]) || !std::isfinite(view.translate[a])) return false;
    return true;
}

// Walks the command list into triangles; false at a command that runs past the
// list or names a vertex the frame does not have.
class CommandWalk {
public:
    CommandWalk(std::string_view bytes, const Md2File& md2, const FrameView& frame)
        : bytes_(bytes), md2_(md2), frame_(frame), words_(bytes) {}

    // Without an output the walk only checks the list, so a damaged file is
    // refused before anything is appended. A list that ends before its last
    // word, or an empty list for a model that has triangles, would leave
    // triangles out without a word: both are damage.
    bool Run(CadTriangleArray* out) {
        words_.Seek(static_cast<size_t>(md2_.header.commandsOffset));
        size_t left = static_cast<size_t>(md2_.header.commandCount);
        if (left == 0 && md2_.header.triangleCount > 0) return false;
        while (left > 0) {
            int32_t count = 0;
            words_.I32(count);
            --left;
            if (count == 0) return left == 0;
            const int64_t vertices = count < 0 ? -int64_t{count} : int64_t{count};
            if (vertices > static_cast<int64_t>(left / 3)) return false;
            left -= static_cast<size_t>(vertices) * 3;
            if (!Command(vertices, count < 0, out)) return false;
        }
        return true;  // a list without its closing 0 ends with its words
    }

private:
    bool Command(int64_t vertices, bool fan, CadTriangleArray* out) {
        Corner w0, w1;
        Triangle previous;
        for (int64_t k = 0; k < vertices; ++k) {
            Corner c;
            if (!Next(c)) return false;
            if (out == nullptr) continue;
            if (k == 0) w0 = c;
            else if (k == 1) w1 = c;
            if (k < 2) continue;
            Triangle t;
            if (k == 2) t = {{w0, c, w1}};
            else if (fan) t = {{previous.c[0], c, previous.c[1]}};
            else if (k % 2 == 1) t = {{previous.c[1], c, previous.c[2]}};
            else t = {{previous.c[0], c, previous.c[1]}};
            Append(t, *out);
            previous = t;
        }
        return true;
    }

    static void Append(const Triangle& t, CadTriangleArray& out) {
        CadTriangle& added = out.AddNew();
        for (int k = 0; k < 3; ++k) {
            added.Vertex(k) = t.c[k].position;
            added.UvAt(k) = t.c[k].uv;
            added.Normal(k) = t.c[k].normal;
        }
    }

    bool Next(Corner& c) {
        float s = 0, t = 0;
        int32_t index = 0;
        words_.F32(s);
        words_.F32(t);
        words_.I32(index);
        if (index < 0 || index >= md2_.header.vertexCount) return false;
        if (!std::isfinite(s) || !std::isfinite(t)) return false;
        const size_t at = frame_.vertices + 4 * static_cast<size_t>(index);
        const uint8_t* v = reinterpret_cast<const uint8_t*>(bytes_.data() + at);
        c.position = {v[0] * double{frame_.scale[0]} + frame_.translate[0],
                      v[1] * double{frame_.scale[1]} + frame_.translate[1],
                      v[2] * double{frame_.scale[2]} + frame_.translate[2]};
        c.uv = {s, 1.0 - t};
        const double* n = kMd2Normals[v[3]];  // every normal byte of the frame was checked
        c.normal = {n[0] * md2_.normalScale, n[1] * md2_.normalScale, n[2] * md2_.normalScale};
        return true;
    }

    std::string_view bytes_;
    const Md2File& md2_;
    const FrameView& frame_;
    ByteReader words_;
};

}  // namespace

// Only the header is read here: the frame is read (and the header checked
// again on those bytes) by LoadFrame.
int Md2File::ReadHeader(const std::string& path) {
    FileSource file;
    char head[kHeaderBytes];
    const bool opened = file.Open(path);
    const size_t want = std::min(kHeaderBytes, file.Size());
    if (!opened || file.ReadAt(0, head, want) != want) {
        error = "Open failed";
        return 0;
    }
    fileName = path;
    return CheckHeader(std::string_view(head, want), file.Size());
}

int Md2File::ReadHeaderBytes(std::string_view bytes) { return CheckHeader(bytes, bytes.size()); }

// The frames and the command list must lie inside the file, and a frame must
// hold its vertex records, so nothing read later can pass the end.
int Md2File::CheckHeader(std::string_view head, size_t fileSize) {
    error.clear();
    ByteReader in(head);
    int32_t f[kHeaderBytes / 4];
    for (int32_t& field : f) {
        if (!in.I32(field)) {
            error = kNotMd2;
            return 0;
        }
    }
    const Md2Header read{f[0], f[1], f[2],  f[3],  f[4],  f[5],  f[6],  f[7], f[8],
                         f[9], f[10], f[11], f[12], f[13], f[14], f[15], f[16]};
    if (read.magic != kMagic || read.version != kVersion) {
        error = kNotMd2;
        return 0;
    }
    const int64_t size = static_cast<int64_t>(fileSize);
    const int64_t frameSize = read.frameSize, vertexCount = read.vertexCount, frames = read.frameCount;
    const int64_t commands = read.commandCount, framesAt = read.framesOffset, commandsAt = read.commandsOffset;
    const bool fits = vertexCount >= 0 && frames >= 0 && commands >= 0 && framesAt >= 0 && commandsAt >= 0 &&
                      frameSize >= kFrameHeadBytes + 4 * vertexCount && framesAt + frames * frameSize <= size &&
                      commandsAt + 4 * commands <= size;
    if (!fits) {
        error = kDamaged;
        return 0;
    }
    header = read;
    frameCount = header.frameCount;
    return 1;
}

int Md2File::LoadFrame(CadTriangleArray& triangles) {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        error.clear();
        return 0;
    }
    return LoadFrameBytes(bytes, triangles);
}

int Md2File::LoadFrameBytes(std::string_view bytes, CadTriangleArray& triangles) {
    if (!ReadHeaderBytes(bytes)) return 0;
    if (frame < 0 || frame >= frameCount) {
        error = kDamaged;
        return 0;
    }
    FrameView view;
    const size_t at = static_cast<size_t>(header.framesOffset) +
                      static_cast<size_t>(frame) * static_cast<size_t>(header.frameSize);
    if (!ReadFrameView(bytes, at, view)) {
        error = kDamaged;
        return 0;
    }
    for (int32_t v = 0; v < header.vertexCount; ++v) {
        if (static_cast<uint8_t>(bytes[view.vertices + 4 * static_cast<size_t>(v) + 3]) >= kMd2NormalCount) {
            error = kDamaged;
            return 0;
        }
    }
    CommandWalk walk(bytes, *this, view);
    if (!walk.Run(nullptr)) {
        error = kDamaged;
        return 0;
    }
    walk.Run(&triangles);
    return 1;
}
