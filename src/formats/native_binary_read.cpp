// Reader of the binary encoding: length-prefixed sections and sub-blocks, each
// bounded by its parent, with every count checked against the bytes left.
#include "formats/native_binary_read.h"

#include <algorithm>

#include "formats/byte_io.h"
#include "formats/native_strings.h"

namespace {

constexpr size_t kHeaderBytes = 19;
constexpr size_t kMinTextRecord = 2 + 24 + 3 + 16 + 24 + 4 + 2;

class BinaryReader {
public:
    BinaryReader(ByteReader& in, NativeSink& sink) : in_(in), sink_(sink) {}

    // False when reading stopped at damage.
    bool Sections();
    // True when the file ended before the settings section that every writer
    // puts last: it was cut short at a section's end (or right after its header).
    bool EndedEarly() const { return !sawSettings_; }
    // Where reading stands (where it stopped after a false Sections).
    size_t Pos() const { return in_.Pos(); }

private:
    // Copies the bytes out: a streamed input reuses its window.
    bool String(std::string& out);
    bool Count(size_t recordBytes, int32_t& n);
    bool Section(std::string_view tag);
    bool SubBlocks(bool (BinaryReader::*handle)(std::string_view));
    bool GroupBlock(std::string_view tag);
    bool SettingsBlock(std::string_view tag);
    bool Textures();
    bool Lines();
    bool Triangles();
    bool Texts();
    bool Utf8Strings();
    // n bytes, taken in pieces a streamed input can hold.
    bool Bytes(size_t n, std::string& out);
    bool Point(Point3& p) { return in_.F64(p.x) && in_.F64(p.y) && in_.F64(p.z); }

    ByteReader& in_;
    NativeSink& sink_;
    bool sawSettings_ = false;
};

bool BinaryReader::String(std::string& out) {
    int16_t n;
    std::string_view bytes;
    if (!(in_.I16(n) && n >= 0 && static_cast<size_t>(n) <= kMaxBinaryString &&
          in_.Raw(static_cast<size_t>(n), bytes)))
        return false;
    out.assign(bytes.data(), bytes.size());
    return true;
}

// A count must be non-negative and its records must fit in what is left.
bool BinaryReader::Count(size_t recordBytes, int32_t& n) {
    return in_.I32(n) && n >= 0 && static_cast<size_t>(n) <= in_.Left() / recordBytes;
}

bool BinaryReader::Sections() {
    if (!in_.Seek(kHeaderBytes)) return false;
    const size_t fileEnd = in_.Limit();
    while (in_.Left() > 0) {
        const size_t start = in_.Pos();
        int32_t length;
        std::string tag;
        if (!in_.I32(length) || !String(tag)) return false;
        // The length must reach past its own tag and stay inside the file.
        if (length < 0 || static_cast<size_t>(length) < in_.Pos() - start ||
            static_cast<size_t>(length) > fileEnd - start)
            return false;
        const size_t end = start + static_cast<size_t>(length);
        in_.SetLimit(end);
        if (!Section(tag)) return false;
        in_.SetLimit(fileEnd);
        in_.Seek(end);
    }
    return true;
}

bool BinaryReader::Section(std::string_view tag) {
    sawSettings_ = sawSettings_ || tag == "[SETTINGS]";
    if (tag == "[TEXTURES]") return Textures();
    if (tag == "[GROUP]") return SubBlocks(&BinaryReader::GroupBlock);
    if (tag == "[LINES]") return Lines();
    if (tag == "[TRIANGLES]") return Triangles();
    if (tag == "[TEXT]") return Texts();
    if (tag == kUtf8StringsTag) return Utf8Strings();
    // Insert takes coordinates as stored, so it skips the settings.
    if (tag == "[SETTINGS]" && !sink_.Inserting()) return SubBlocks(&BinaryReader::SettingsBlock);
    return true;
}

// Sub-blocks (tag, then a length that counts from itself) until "[END]".
bool BinaryReader::SubBlocks(bool (BinaryReader::*handle)(std::string_view)) {
    const size_t sectionEnd = in_.Limit();
    for (;;) {
        std::string tag;
        if (!String(tag)) return false;
        if (tag == "[END]") return true;
        const size_t start = in_.Pos();
        int32_t length;
        if (!in_.I32(length) || length < 4 || static_cast<size_t>(length) > sectionEnd - start) return false;
        const size_t end = start + static_cast<size_t>(length);
        in_.SetLimit(end);
        if (!(this->*handle)(tag)) return false;
        in_.SetLimit(sectionEnd);
        in_.Seek(end);
    }
}

bool BinaryReader::GroupBlock(std::string_view tag) {
    int32_t n;
    if (tag == "[NAMES]") {
        if (!Count(4, n)) return false;
        for (int32_t i = 0; i < n; ++i) {
            std::string name, description;
            if (!String(name) || !String(description)) return false;
            sink_.Name(Latin1ToUtf8(name), Latin1ToUtf8(description));
        }
    } else if (tag == "[ID]") {
        if (!Count(8, n)) return false;
        for (int32_t i = 0; i < n; ++i) {
            int32_t groupId, nameIndex;
            if (!in_.I32(groupId) || !in_.I32(nameIndex)) return false;
            sink_.Link(groupId, nameIndex);
        }
    }
    return true;
}

bool BinaryReader::SettingsBlock(std::string_view tag) {
    if (tag != "[ORIGIN_OFFSET]") return true;
    Point3 offset;
    if (!Point(offset)) return false;
    sink_.Target().originOffset = offset;
    return true;
}

bool BinaryReader::Textures() {
    sink_.TextureSection();
    int32_t n;
    if (!Count(2, n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        std::string name;
        if (!String(name)) return false;
        sink_.Texture(FileNameToUtf8(name));
    }
    return true;
}

namespace {

Point3 LoadPoint(const char* p) {
    return {byteio::LoadF64(p), byteio::LoadF64(p + 8), byteio::LoadF64(p + 16)};
}

}  // namespace

// Line and triangle records have a fixed size and the count was checked
// against the bytes left, so each record is taken whole and decoded in place.
bool BinaryReader::Lines() {
    int32_t n;
    if (!Count(kLineRecord, n)) return false;
    sink_.Target().lineTotal = n;
    for (int32_t i = 0; i < n; ++i) {
        const char* p = in_.Take(kLineRecord);
        if (p == nullptr) return false;
        CadLine line;
        line.p0 = LoadPoint(p);
        line.p1 = LoadPoint(p + 24);
        line.color0 = LoadPoint(p + 48);
        line.color1 = LoadPoint(p + 72);
        line.isSnapLine = byteio::LoadLe<int32_t>(p + 96);
        sink_.Line(line, byteio::LoadLe<int32_t>(p + 100));
    }
    return true;
}

bool BinaryReader::Triangles() {
    int32_t n;
    if (!Count(kTriangleRecord, n)) return false;
    sink_.Target().triangleTotal = n;
    for (int32_t i = 0; i < n; ++i) {
        const char* p = in_.Take(kTriangleRecord);
        if (p == nullptr) return false;
        sink_.Triangle(byteio::LoadLe<int32_t>(p + 268), [p] {
            CadTriangle tri;
            for (int c = 0; c < 3; ++c) {
                tri.Vertex(c) = LoadPoint(p + 24 * c);
                tri.Color(c) = LoadPoint(p + 72 + 24 * c);
                tri.Normal(c) = LoadPoint(p + 144 + 24 * c);
            }
            tri.textureIndex = byteio::LoadLe<int32_t>(p + 216);
            for (int c = 0; c < 3; ++c) tri.UvAt(c) = {byteio::LoadF64(p + 220 + 16 * c), byteio::LoadF64(p + 228 + 16 * c)};
            return tri;
        });
    }
    return true;
}

bool BinaryReader::Texts() {
    int32_t n;
    if (!Count(kMinTextRecord, n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        std::string text, font;
        Point3 insertion, colour;
        int8_t justification, mirrored, plane;
        double angle, height;
        int32_t groupId;
        if (!String(text) || !Point(insertion) || !in_.I8(justification) || !in_.I8(mirrored) ||
            !in_.I8(plane) || !in_.F64(angle) || !in_.F64(height) || !Point(colour) || !in_.I32(groupId) ||
            !String(font))
            return false;
        CadText record;
        record.text = Latin1ToText(text);
        sink_.Text(record, insertion, justification, mirrored, plane, angle, height, colour,
                   Latin1ToUtf8(font), groupId);
    }
    return true;
}

bool BinaryReader::Bytes(size_t n, std::string& out) {
    if (n > in_.Left()) return false;
    out.clear();
    out.reserve(n);
    while (out.size() < n) {
        std::string_view piece;
        if (!in_.Raw(std::min(n - out.size(), ByteReader::kWindowBytes), piece)) return false;
        out.append(piece.data(), piece.size());
    }
    return true;
}

// An entry that does not fit its record is left out; one whose lengths do not
// fit the section is damage.
bool BinaryReader::Utf8Strings() {
    int32_t n;
    if (!Count(kUtf8EntryHead, n)) return false;
    std::string utf8;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t kind;
        int32_t index, length;
        if (!in_.U8(kind) || !in_.I32(index) || !in_.I32(length) || length < 0 ||
            !Bytes(static_cast<size_t>(length), utf8))
            return false;
        sink_.Utf8String(kind, index, utf8);
    }
    return true;
}

}  // namespace

void ReadNativeBinary(ByteReader& in, NativeSink& sink, NativeReadResult& result) {
    uint8_t charBytes = 0;
    const bool haveHeader = in.Seek(18) && in.U8(charBytes);
    sink.Begin();
    result.titleChanged = true;
    if (!haveHeader) {
        result.damaged = result.endedEarly = true;
        result.damagedAt = in.Limit();
        return;
    }
    if (charBytes != 1) {
        result.message = "This version only loads files with one byte by character";
        return;
    }
    BinaryReader reader(in, sink);
    result.damaged = !reader.Sections();
    if (result.damaged) {
        result.damagedAt = reader.Pos();
    } else if (reader.EndedEarly()) {
        result.damaged = result.endedEarly = true;
        result.damagedAt = in.Limit();
    }
    sink.Finish();
    result.offsetDamaged = sink.OffsetDamaged();
    result.offsetRoundsAway = sink.OffsetRoundsAway();
}
