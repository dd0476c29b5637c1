// Reading one MD2 frame: header checks, the frame's vertices and the strips and
// fans of the command list turned into triangles with their second and third
// corners exchanged; when the file ends before the command list does, the
// triangle list, which lies before the frames, stands in for it. A header
// field that alone disagrees with the others in a file that is not cut is
// worked out from them. Reading stops at the first damaged value or at the
// file's end, and keeps the triangles made before it.
#include "formats/md2/md2_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "formats/byte_io.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"

namespace {

const char* const kNotMd2 = "This is not an MD2 file";

// Bytes before the vertex records of a frame: scale, translate and name.
constexpr int64_t kFrameHeadBytes = 40;
// Bytes of the magic number and the version, which tell an MD2 file.
constexpr size_t kSignatureBytes = 8;

// The byte of a header field, counted from 0 in file order.
constexpr size_t FieldAt(int field) { return 4 * static_cast<size_t>(field); }
enum HeaderField { kFrameSizeField = 4, kSkinField = 5, kVertexField = 6, kUvField = 7, kTriangleField = 8,
                   kCommandField = 9, kFrameField = 10, kSkinsAtField = 11, kUvsAtField = 12, kTrianglesAtField = 13,
                   kFramesAtField = 14, kCommandsAtField = 15, kEndAtField = 16, kFieldCount = 17 };

// The header's fields in file order, wide enough that no sum or product of
// two of them overflows.
using Fields = std::array<int64_t, kFieldCount>;

// A part of the file the header places: its offset and count fields and the
// bytes of one item (0: the frame size field gives them).
struct Section {
    int offsetField, countField;
    int64_t itemBytes;
};
constexpr Section kSections[] = {
    {kSkinsAtField, kSkinField, 64},    {kUvsAtField, kUvField, 4},       {kTrianglesAtField, kTriangleField, 12},
    {kFramesAtField, kFrameField, 0},   {kCommandsAtField, kCommandField, 4},
};

int64_t ItemBytes(const Fields& f, const Section& s) { return s.itemBytes ? s.itemBytes : f[kFrameSizeField]; }
int64_t Start(const Fields& f, const Section& s) { return f[s.offsetField]; }
int64_t End(const Fields& f, const Section& s) { return f[s.offsetField] + f[s.countField] * ItemBytes(f, s); }
bool Empty(const Fields& f, const Section& s) { return f[s.countField] == 0; }

// Every value one that a file can hold: counts not negative, frames that hold
// their vertices, and every part that has items inside the header's end,
// after the header and apart from the others. Where an empty part lies does
// not matter.
bool Plausible(const Fields& f) {
    const int64_t head = static_cast<int64_t>(Md2File::kHeaderBytes);
    if (f[kVertexField] < 0 || f[kFrameSizeField] < kFrameHeadBytes + 4 * f[kVertexField] || f[kEndAtField] < head)
        return false;
    for (const Section& s : kSections) {
        if (f[s.countField] < 0) return false;
        if (!Empty(f, s) && (Start(f, s) < head || End(f, s) > f[kEndAtField])) return false;
    }
    for (const Section& a : kSections)
        for (const Section& b : kSections)
            if (&a < &b && !Empty(f, a) && !Empty(f, b) && Start(f, a) < End(f, b) && Start(f, b) < End(f, a))
                return false;
    return true;
}

// As the format's writers lay a file out: frames of exactly their vertices,
// and the parts that have items following one another from the header's end
// to the end offset, which is the file's size.
bool Sound(const Fields& f, int64_t fileSize) {
    if (!Plausible(f) || f[kFrameSizeField] != kFrameHeadBytes + 4 * f[kVertexField] || f[kEndAtField] != fileSize)
        return false;
    std::vector<std::pair<int64_t, int64_t>> parts;
    for (const Section& s : kSections)
        if (!Empty(f, s)) parts.push_back({Start(f, s), End(f, s)});
    std::sort(parts.begin(), parts.end());
    int64_t at = static_cast<int64_t>(Md2File::kHeaderBytes);
    for (const auto& [start, end] : parts) {
        if (start != at) return false;
        at = end;
    }
    return at == fileSize;
}

// Where the part after offset begins: the next part that has items, or the end.
int64_t NextStart(const Fields& f, int64_t offset) {
    int64_t next = f[kEndAtField];
    for (const Section& s : kSections)
        if (!Empty(f, s) && Start(f, s) > offset) next = std::min(next, Start(f, s));
    return next;
}

// The values each field would have if it alone were damaged: worked out from
// the other fields and the way writers lay the parts out one after another.
std::vector<std::pair<int, int64_t>> Candidates(const Fields& f) {
    std::vector<std::pair<int, int64_t>> out;
    const int64_t head = static_cast<int64_t>(Md2File::kHeaderBytes);
    const auto quotient = [&](int field, int64_t bytes, int64_t item) {
        if (item > 0 && bytes >= 0 && bytes % item == 0) out.push_back({field, bytes / item});
    };
    for (const Section& s : kSections) {
        quotient(s.countField, NextStart(f, Start(f, s)) - Start(f, s), ItemBytes(f, s));
        out.push_back({s.offsetField, head});
        for (const Section& before : kSections)
            if (&before != &s && !Empty(f, before)) out.push_back({s.offsetField, End(f, before)});
    }
    const Section& frames = kSections[3];
    out.push_back({kFrameSizeField, kFrameHeadBytes + 4 * f[kVertexField]});
    if (f[kFrameField] > 0) quotient(kFrameSizeField, NextStart(f, Start(f, frames)) - Start(f, frames), f[kFrameField]);
    quotient(kVertexField, f[kFrameSizeField] - kFrameHeadBytes, 4);
    int64_t end = head;
    for (const Section& s : kSections)
        if (!Empty(f, s)) end = std::max(end, End(f, s));
    out.push_back({kEndAtField, end});
    return out;
}

// The one field whose value, worked out from the others, makes the header
// sound for a file of fileSize bytes; -1 when none or more than one does.
int MendedField(Fields& f, int64_t fileSize) {
    int field = -1;
    int64_t value = 0;
    for (const auto& [candidate, v] : Candidates(f)) {
        if (v < 0 || v > INT32_MAX || v == f[candidate] || (field >= 0 && candidate == field)) continue;
        Fields mended = f;
        mended[candidate] = v;
        if (!Sound(mended, fileSize)) continue;
        if (field >= 0) return -1;
        field = candidate;
        value = v;
    }
    if (field >= 0) f[field] = value;
    return field;
}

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

void ReadFrameView(std::string_view bytes, size_t at, FrameView& view) {
    ByteReader in(bytes);
    in.Seek(at);
    for (float& s : view.scale) in.F32(s);
    for (float& t : view.translate) in.F32(t);
    view.vertices = at + kFrameHeadBytes;
}

// A scale or translate that is not finite would put it into every corner.
bool FrameFinite(const FrameView& view) {
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(view.scale[a]) || !std::isfinite(view.translate[a])) return false;
    return true;
}

// Turns frame vertices into corners and appends triangles, noting where
// reading stopped; the command-list and triangle-list walks build on it.
class FrameWalk {
public:
    FrameWalk(std::string_view bytes, const Md2File& md2, const FrameView& frame, CadTriangleArray& out)
        : bytes_(bytes), md2_(md2), frame_(frame), out_(out) {}

    Md2Stop stop = Md2Stop::kWhole;
    size_t stoppedAt = 0;

protected:
    // The position and normal of frame vertex index (already checked against
    // the vertex count); false at a normal byte beyond the table.
    bool Vertex(size_t index, Corner& c) {
        const size_t at = frame_.vertices + 4 * index;
        const uint8_t* v = reinterpret_cast<const uint8_t*>(bytes_.data() + at);
        if (v[3] >= kMd2NormalCount) return Damaged(at + 3);
        c.position = {v[0] * double{frame_.scale[0]} + frame_.translate[0],
                      v[1] * double{frame_.scale[1]} + frame_.translate[1],
                      v[2] * double{frame_.scale[2]} + frame_.translate[2]};
        const double* n = kMd2Normals[v[3]];
        c.normal = {n[0] * md2_.normalScale, n[1] * md2_.normalScale, n[2] * md2_.normalScale};
        return true;
    }

    void Append(const Triangle& t) {
        CadTriangle& added = out_.AddNew();
        for (int k = 0; k < 3; ++k) {
            added.Vertex(k) = t.c[k].position;
            added.UvAt(k) = t.c[k].uv;
            added.Normal(k) = t.c[k].normal;
        }
    }

    // Both note where the walk stopped and return false, so a step can end
    // with them.
    bool Damaged(size_t at) {
        stop = Md2Stop::kDamaged;
        stoppedAt = at;
        return false;
    }
    bool EndsEarly() {
        stop = Md2Stop::kEndsEarly;
        stoppedAt = bytes_.size();
        return false;
    }

    std::string_view bytes_;
    const Md2File& md2_;
    const FrameView& frame_;
    CadTriangleArray& out_;
};

// Walks the command list into triangles, appending each as it is made, and
// stops at the first command or vertex that is damaged or runs past the file.
class CommandWalk : public FrameWalk {
public:
    CommandWalk(std::string_view bytes, const Md2File& md2, const FrameView& frame, CadTriangleArray& out)
        : FrameWalk(bytes, md2, frame, out), words_(bytes) {}

    // A list that ends before its last word, or an empty list for a model that
    // has triangles, would leave triangles out without a word: both are damage.
    // False when the walk stopped early.
    bool Run() {
        size_t left = static_cast<size_t>(md2_.header.commandCount);
        if (left == 0 && md2_.header.triangleCount > 0) return Damaged(FieldAt(kCommandField));
        if (left > 0 && !words_.Seek(static_cast<size_t>(md2_.header.commandsOffset))) return EndsEarly();
        while (left > 0) {
            const size_t commandAt = words_.Pos();
            int32_t count = 0;
            if (!words_.I32(count)) return EndsEarly();
            --left;
            if (count == 0) return left == 0 || Damaged(commandAt);
            const int64_t vertices = count < 0 ? -int64_t{count} : int64_t{count};
            if (vertices > static_cast<int64_t>(left / 3)) return Damaged(commandAt);
            left -= static_cast<size_t>(vertices) * 3;
            if (!Command(vertices, count < 0)) return false;
        }
        return true;  // a list without its closing 0 ends with its words
    }

private:
    bool Command(int64_t vertices, bool fan) {
        Corner w0, w1;
        Triangle previous;
        for (int64_t k = 0; k < vertices; ++k) {
            Corner c;
            if (!Next(c)) return false;
            if (k == 0) w0 = c;
            else if (k == 1) w1 = c;
            if (k < 2) continue;
            Triangle t;
            if (k == 2) t = {{w0, c, w1}};
            else if (fan) t = {{previous.c[0], c, previous.c[1]}};
            else if (k % 2 == 1) t = {{previous.c[1], c, previous.c[2]}};
            else t = {{previous.c[0], c, previous.c[1]}};
            Append(t);
            previous = t;
        }
        return true;
    }

    bool Next(Corner& c) {
        const size_t vertexAt = words_.Pos();
        float s = 0, t = 0;
        int32_t index = 0;
        if (!words_.F32(s) || !words_.F32(t) || !words_.I32(index)) return EndsEarly();
        // The value where the damage is: a texture coordinate, the index, or
        // the normal byte of the vertex it names.
        if (!std::isfinite(s) || !std::isfinite(t)) return Damaged(vertexAt);
        if (index < 0 || index >= md2_.header.vertexCount) return Damaged(vertexAt + 8);
        c.uv = {s, 1.0 - t};
        return Vertex(static_cast<size_t>(index), c);
    }

    ByteReader words_;
};

// Builds the frame's triangles from the triangle list, which lies before the
// frames and describes the same mesh as the command list: each entry is three
// vertex indices and three texture-coordinate indices (16-bit each), and
// becomes a triangle with its second and third corners exchanged, as a
// command's triangles are. Reading stops at a vertex index or normal byte that
// is damaged, or at the file's end, keeping the whole triangles before it.
class TriangleWalk : public FrameWalk {
public:
    using FrameWalk::FrameWalk;

    static constexpr size_t kEntryBytes = 12;

    bool Run() {
        ByteReader in(bytes_);
        if (!in.Seek(static_cast<size_t>(md2_.header.trianglesOffset))) return EndsEarly();
        for (int32_t i = 0; i < md2_.header.triangleCount; ++i) {
            const size_t entryAt = in.Pos();
            uint16_t vertex[3] = {}, uv[3] = {};
            if (in.Left() < kEntryBytes) return EndsEarly();
            for (uint16_t& v : vertex) in.U16(v);
            for (uint16_t& u : uv) in.U16(u);
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                if (vertex[k] >= md2_.header.vertexCount) return Damaged(entryAt + 2 * k);
                if (!Vertex(vertex[k], t.c[k])) return false;
                t.c[k].uv = UvAt(uv[k]);
            }
            Append({{t.c[0], t.c[2], t.c[1]}});
        }
        return true;
    }

private:
    // A texture coordinate is s, t in skin pixels, naming a texel by its
    // corner; the command list names the same texel by its centre, as the
    // format's writers make it ((s + 0.5) / width), and the triangles are to be
    // the same whichever list builds them. One the file does not hold, or a
    // skin without size, gives (0, 0): the insert loads no skin, and the
    // triangle's place matters more than where a picture would fall on it.
    Uv UvAt(uint16_t index) const {
        const Md2Header& h = md2_.header;
        if (index >= h.uvCount || h.uvsOffset < 0 || h.skinWidth <= 0 || h.skinHeight <= 0) return {};
        const uint64_t at = uint64_t(h.uvsOffset) + 4 * uint64_t{index};
        if (at + 4 > bytes_.size()) return {};
        const char* st = bytes_.data() + at;
        const int16_t s = byteio::LoadLe<int16_t>(st), t = byteio::LoadLe<int16_t>(st + 2);
        return {(s + 0.5) / double(h.skinWidth), 1.0 - (t + 0.5) / double(h.skinHeight)};
    }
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

int Md2File::ReadHeaderBytes(std::string_view bytes) {
    return CheckHeader(bytes.substr(0, std::min(bytes.size(), kHeaderBytes)), bytes.size());
}

void Md2File::StopAt(Md2Stop why, size_t at) {
    stop = why;
    damagedAt = at;
}

// A file is taken as MD2 by its magic number and version. A header cut short
// or holding a count, offset or frame size that no file can have reads
// nothing; offsets beyond the end of this file are the frame's concern, since
// a cut file may still hold the frame asked for. The end offset tells a cut
// file (shorter than the end offset, the other fields agreeing with it) from
// a damaged header: where one field alone disagrees with the others and the
// file's size, the others give its value and reading goes on with it.
int Md2File::CheckHeader(std::string_view head, size_t fileSize) {
    error.clear();
    stop = Md2Stop::kWhole;
    damagedAt = 0;
    headerDamaged = false;
    headerDamagedAt = 0;
    cutShort_ = false;
    this->fileSize = fileSize;
    header = Md2Header();
    frameCount = 0;
    ByteReader in(head);
    int32_t f[kHeaderBytes / 4] = {};
    if (!in.I32(f[0]) || !in.I32(f[1]) || f[0] != kMagic || f[1] != kVersion) {
        error = kNotMd2;
        return 0;
    }
    if (head.size() < kHeaderBytes) {
        StopAt(Md2Stop::kEndsEarly, fileSize);
        return 1;
    }
    for (size_t i = 2; i < kHeaderBytes / 4; ++i) in.I32(f[i]);
    Fields wide;
    for (int i = 0; i < kFieldCount; ++i) wide[i] = f[i];
    const int64_t size = static_cast<int64_t>(std::min<size_t>(fileSize, INT64_MAX));
    if (!Plausible(wide) || wide[kEndAtField] != size) {
        const int mended = MendedField(wide, size);
        if (mended >= 0) {
            f[mended] = static_cast<int32_t>(wide[mended]);
            headerDamaged = true;
            headerDamagedAt = FieldAt(mended);
        }
    }
    cutShort_ = wide[kEndAtField] > size;
    const Md2Header read{f[0], f[1], f[2],  f[3],  f[4],  f[5],  f[6],  f[7], f[8],
                         f[9], f[10], f[11], f[12], f[13], f[14], f[15], f[16]};
    const std::pair<bool, int> impossible[] = {
        {read.vertexCount < 0, kVertexField},
        {read.commandCount < 0, kCommandField},
        {read.frameCount < 0, kFrameField},
        {read.framesOffset < 0, kFramesAtField},
        {read.commandsOffset < 0, kCommandsAtField},
        {int64_t{read.frameSize} < kFrameHeadBytes + 4 * int64_t{read.vertexCount}, kFrameSizeField},
    };
    for (const auto& [wrong, field] : impossible) {
        if (!wrong) continue;
        StopAt(Md2Stop::kDamaged, FieldAt(field));
        return 1;
    }
    header = read;
    frameCount = header.frameCount;
    return 1;
}

int Md2File::LoadFrame(CadTriangleArray& triangles) {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        error.clear();
        stop = Md2Stop::kWhole;
        return 0;
    }
    return LoadFrameBytes(bytes, triangles);
}

int Md2File::LoadFrameBytes(std::string_view bytes, CadTriangleArray& triangles) {
    if (!ReadHeaderBytes(bytes)) return 0;
    if (stop != Md2Stop::kWhole) return 1;
    if (frame < 0 || frame >= frameCount) return 0;
    // Every value is a non-negative 32-bit number, so none of these overflows.
    const uint64_t size = bytes.size();
    const uint64_t at = uint64_t(header.framesOffset) + uint64_t(frame) * uint64_t(header.frameSize);
    if (at + kFrameHeadBytes + 4 * uint64_t(header.vertexCount) > size) {
        // Not cut: the header places the frame outside the file.
        if (!cutShort_) {
            const bool firstFits = uint64_t(header.framesOffset) + uint64_t(header.frameSize) <= size;
            StopAt(Md2Stop::kDamaged, FieldAt(uint64_t(header.framesOffset) >= size ? kFramesAtField
                                              : firstFits                       ? kFrameField
                                                                                : kFrameSizeField));
        } else {
            StopAt(Md2Stop::kEndsEarly, bytes.size());
        }
        return 1;
    }
    FrameView view;
    ReadFrameView(bytes, static_cast<size_t>(at), view);
    if (!FrameFinite(view)) {
        StopAt(Md2Stop::kDamaged, static_cast<size_t>(at));
        return 1;
    }
    if (!CommandListInFile(bytes.size()) && !cutShort_) {
        // Not cut: the header places the command list outside the file.
        StopAt(Md2Stop::kDamaged,
               FieldAt(uint64_t(header.commandsOffset) >= size ? kCommandsAtField : kCommandField));
        return 1;
    }
    if (!CommandListInFile(bytes.size()) && TriangleListInFile(bytes.size())) {
        TriangleWalk walk(bytes, *this, view, triangles);
        walk.Run();
        if (walk.stop == Md2Stop::kDamaged) StopAt(Md2Stop::kTriangleListDamaged, walk.stoppedAt);
        else StopAt(walk.stop == Md2Stop::kWhole ? Md2Stop::kFromTriangleList : Md2Stop::kTriangleListEndsEarly,
                    bytes.size());
        return 1;
    }
    CommandWalk walk(bytes, *this, view, triangles);
    walk.Run();
    if (walk.stop != Md2Stop::kWhole) {
        StopAt(walk.stop, walk.stoppedAt);
        return 1;
    }
    // The frame was whole; frames after it that the file lacks are said too,
    // since asking for one of them would find nothing.
    const uint64_t framesEnd = uint64_t(header.framesOffset) + uint64_t(header.frameCount) * uint64_t(header.frameSize);
    if (framesEnd <= size) return 1;
    if (cutShort_) {
        StopAt(Md2Stop::kEndsAfterFrame, bytes.size());
    } else {
        // Not cut: the frame count claims frames the file does not hold.
        headerDamaged = true;
        headerDamagedAt = FieldAt(kFrameField);
    }
    return 1;
}

// An empty list is the walk's concern: it is damage when the model has triangles.
bool Md2File::CommandListInFile(size_t size) const {
    return header.commandCount == 0 || uint64_t(header.commandsOffset) + 4 * uint64_t(header.commandCount) <= size;
}

// At least its first entry is there; a list the file cuts keeps its whole
// entries.
bool Md2File::TriangleListInFile(size_t size) const {
    return header.triangleCount > 0 && header.trianglesOffset >= 0 &&
           uint64_t(header.trianglesOffset) + TriangleWalk::kEntryBytes <= size;
}

namespace {

// The line of each way a read can stop after the header, filled with the byte.
const std::pair<Md2Stop, const char*> kStopLines[] = {
    {Md2Stop::kDamaged, "The MD2 file is damaged at byte %d; reading stopped there"},
    {Md2Stop::kEndsEarly, "The MD2 file ends early, at byte %d; the rest of the frame is missing"},
    {Md2Stop::kEndsAfterFrame, "The MD2 file ends early, at byte %d, after the chosen frame, which was read whole"},
    {Md2Stop::kFromTriangleList,
     "The MD2 file ends early, at byte %d; the chosen frame was built from its triangle list"},
    {Md2Stop::kTriangleListEndsEarly,
     "The MD2 file ends early, at byte %d, inside the triangle list the chosen frame was built from; the "
     "triangles before it were kept"},
};

}  // namespace

std::string Md2File::HeaderLine() const {
    if (!headerDamaged) return std::string();
    return FileLine(fileName, FillMessage("The MD2 file's header is damaged at byte %d; the model was read as the "
                                          "header's other fields lay it out",
                                          "d", std::to_string(headerDamagedAt)));
}

std::string Md2File::DamageLine() const {
    // Two bytes: where the file ends and where the list is damaged.
    if (stop == Md2Stop::kTriangleListDamaged)
        return FileLine(fileName, FillMessage("The MD2 file ends early, at byte %d; the chosen frame was built from "
                                              "its triangle list, which is damaged at byte %d, where reading stopped",
                                              "d", std::to_string(fileSize), std::to_string(damagedAt)));
    for (const auto& [why, format] : kStopLines)
        if (why == stop) return FileLine(fileName, FillMessage(format, "d", std::to_string(damagedAt)));
    return std::string();
}
