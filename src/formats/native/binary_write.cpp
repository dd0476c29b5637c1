// Writer of the binary encoding "ver3data=4.0b": a 19-byte header, then
// sections and sub-blocks that start with their lengths. A first pass over the
// document only counts bytes, so every length is known before the second pass
// streams the file out in large pieces.
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formats/byte_io.h"
#include "formats/message_text.h"
#include "formats/native/walk.h"
#include "formats/native_format.h"
#include "formats/native_sink.h"
#include "formats/native_strings.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"

namespace {

// Line and triangle records, encoded in place (the bulk of a file).
char* PutPoint(char* p, const Point3& v) {
    byteio::StoreF64(p, v.x);
    byteio::StoreF64(p + 8, v.y);
    byteio::StoreF64(p + 16, v.z);
    return p + 24;
}

void EncodeLine(char* p, const CadLine& l, int32_t snap, int32_t id, const Point3& off) {
    p = PutPoint(p, Shifted(l.p0, off));
    p = PutPoint(p, Shifted(l.p1, off));
    p = PutPoint(p, l.color0);
    p = PutPoint(p, l.color1);
    byteio::StoreLe(p, static_cast<uint32_t>(snap));
    byteio::StoreLe(p + 4, static_cast<uint32_t>(id));
}

void EncodeTriangle(char* p, const CadTriangle& t, int32_t id, const Point3& off) {
    for (int c = 0; c < 3; ++c) p = PutPoint(p, Shifted(t.Vertex(c), off));
    for (int c = 0; c < 3; ++c) p = PutPoint(p, t.Color(c));
    for (int c = 0; c < 3; ++c) p = PutPoint(p, t.Normal(c));
    byteio::StoreLe(p, static_cast<uint32_t>(t.textureIndex));
    p += 4;
    for (int c = 0; c < 3; ++c) {
        byteio::StoreF64(p, t.UvAt(c).u);
        byteio::StoreF64(p + 8, t.UvAt(c).v);
        p += 16;
    }
    byteio::StoreLe(p, static_cast<uint32_t>(id));
}

// A string whose Latin STRING does not keep it, in the section of UTF-8 strings.
struct Utf8Entry {
    Utf8StringKind kind;
    size_t index;
    std::string bytes;
};

// Lengths of the sections and sub-blocks in the order they start, and the
// strings that need their UTF-8 form kept, found by the counting pass and
// written by the streaming pass.
struct Layout {
    std::vector<int32_t> lengths;
    std::vector<Utf8Entry> utf8;
    int truncated = 0;
    bool tooLarge = false;
    // The tag of the first section too long for its length field.
    const char* tooLargeSection = nullptr;
};

// What a section takes besides its records: its length field, its tag, the
// count of its records and "[END]".
constexpr size_t SectionFrame(std::string_view tag) { return 4 + (2 + tag.size()) + 4 + (2 + 5); }
constexpr std::string_view kLinesTag = "[LINES]";
constexpr std::string_view kTrianglesTag = "[TRIANGLES]";

template <class Out>
class BinaryWriter {
public:
    static constexpr bool kCounting = std::is_same_v<Out, ByteCounter>;

    BinaryWriter(const NativeDocument& doc, Out& out, Layout& layout) : doc_(doc), out_(out), layout_(layout) {}
    void Run();

private:
    static constexpr bool kUtf8 = true;
    void String(const std::string& bytes, bool utf8 = false);
    void Point(const Point3& p) { out_.F64(p.x), out_.F64(p.y), out_.F64(p.z); }
    void Count(size_t n) { out_.I32(Fit(n)); }
    int32_t Fit(size_t n) {
        if (n > static_cast<size_t>(INT32_MAX)) layout_.tooLarge = true;
        return static_cast<int32_t>(n);
    }
    // The length of what begins here (counted from the length field itself):
    // measured by the counting pass, written by the other.
    template <class F>
    void Measured(F content) {
        if constexpr (kCounting) {
            const size_t slot = layout_.lengths.size();
            layout_.lengths.push_back(0);
            const size_t at = out_.Pos();
            out_.I32(0);
            content();
            layout_.lengths[slot] = Fit(out_.Pos() - at);
        } else {
            out_.I32(layout_.lengths[next_++]);
            content();
        }
    }
    // A section: length, tag, payload, "[END]".
    template <class F>
    void Section(const char* tag, F payload) {
        Measured([&] {
            String(tag);
            payload();
            String("[END]");
        });
        if (kCounting && layout_.tooLarge && layout_.tooLargeSection == nullptr) layout_.tooLargeSection = tag;
    }
    // A sub-block: tag, then length, payload.
    template <class F>
    void SubBlock(const char* tag, F payload) {
        String(tag);
        Measured(payload);
    }
    // n fixed-size records, the counting pass adding their size at once.
    template <class Walk>
    void Records(size_t n, size_t recordBytes, Walk walk) {
        if constexpr (kCounting) out_.Put(nullptr, n * recordBytes);
        else walk();
    }
    // One record encoded straight into the stream's block.
    template <class Encode>
    void Record(size_t recordBytes, Encode encode) {
        if constexpr (!kCounting) {
            char* at = out_.Reserve(recordBytes);
            encode(at);
            out_.Commit(at + recordBytes);
        }
    }
    // The counting pass notes a string its Latin STRING does not keep (one
    // that is not valid UTF-8 has no UTF-8 form to keep).
    void KeepUtf8(Utf8StringKind kind, size_t index, const std::string& utf8) {
        if constexpr (kCounting)
            if (!LatinStringKeeps(utf8) && IsValidUtf8(utf8)) layout_.utf8.push_back({kind, index, utf8});
    }
    void KeepUtf8(size_t index, const std::u16string& text) {
        if constexpr (kCounting)
            if (!LatinStringKeeps(text)) layout_.utf8.push_back({Utf8StringKind::kText, index, TextToUtf8(text)});
    }
    void Groups();
    void Lines();
    void Triangles();
    void Texts();
    void Utf8Strings();

    const NativeDocument& doc_;
    Out& out_;
    Layout& layout_;
    size_t next_ = 0;
};

// The length written always equals the bytes that follow; longer strings are
// cut to what a reader accepts (UTF-8 ones between two characters). Names,
// descriptions, fonts and texts come back whole all the same, from the
// section of UTF-8 strings; only a texture file name longer than any file
// name the system allows is cut.
template <class Out>
void BinaryWriter<Out>::String(const std::string& bytes, bool utf8) {
    size_t n = bytes.size();
    if (n > kMaxBinaryString) {
        n = utf8 ? Utf8CutLength(bytes, kMaxBinaryString) : kMaxBinaryString;
        if constexpr (kCounting) layout_.truncated += utf8 ? 1 : 0;
    }
    out_.I16(static_cast<int16_t>(n));
    out_.Raw(std::string_view(bytes).substr(0, n));
}

template <class Out>
void BinaryWriter<Out>::Run() {
    out_.Raw(kBinaryFirstLine);
    out_.U8('\n');
    out_.I32(0);
    out_.U8(1);
    Section("[TEXTURES]", [this] {
        Count(doc_.textures.size());
        for (const std::string& entry : doc_.textures) String(BareFileName(entry), kUtf8);
    });
    Section("[GROUP]", [this] { Groups(); });
    Section(kLinesTag.data(), [this] { Lines(); });
    Section(kTrianglesTag.data(), [this] { Triangles(); });
    Section("[TEXT]", [this] { Texts(); });
    // Only a document that needs it has the section, so any other is saved
    // byte for byte as before.
    if (!layout_.utf8.empty()) Section(kUtf8StringsTag, [this] { Utf8Strings(); });
    Section("[SETTINGS]", [this] { SubBlock("[ORIGIN_OFFSET]", [this] { Point(doc_.originOffset); }); });
}

template <class Out>
void BinaryWriter<Out>::Groups() {
    SubBlock("[SIZE]", [this] {
        Count(doc_.groups.GetCount() + 1);
        for (size_t v : {size_t{0}, doc_.lines.GetCount(), doc_.triangles.GetCount(), doc_.texts.GetCount(),
                         size_t{0}, size_t{0}})
            Count(v);
        for (size_t g = 0; g < doc_.groups.GetCount(); ++g) {
            const CadGroup& gr = doc_.groups[g];
            out_.I32(gr.id);
            for (size_t v : {gr.lines.GetCount(), gr.triangles.GetCount(), gr.texts.GetCount(), size_t{0},
                             gr.snapLines.GetCount()})
                Count(v);
        }
    });
    SubBlock("[NAMES]", [this] {
        const size_t n = doc_.names.GetCount();
        Count(n > 0 ? n - 1 : 0);
        for (size_t i = 1; i < n; ++i) {
            const GroupName& entry = doc_.names[i];
            String(Utf8ToLatin1(entry.name));
            String(Utf8ToLatin1(entry.description));
            KeepUtf8(Utf8StringKind::kGroupName, i - 1, entry.name);
            KeepUtf8(Utf8StringKind::kDescription, i - 1, entry.description);
        }
    });
    SubBlock("[ID]", [this] {
        Count(doc_.links.GetCount());
        for (size_t i = 0; i < doc_.links.GetCount(); ++i) {
            out_.I32(doc_.links[i].groupId);
            out_.I32(doc_.links[i].nameIndex);
        }
    });
}

template <class Out>
void BinaryWriter<Out>::Lines() {
    size_t n = doc_.lines.GetCount();
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) {
        n += doc_.groups[g].lines.GetCount() + doc_.groups[g].snapLines.GetCount();
    }
    Count(n);
    Records(n, kLineRecord, [this] {
        ForEachLine(doc_, [this](const CadLine& l, int32_t snap, int32_t id) {
            Record(kLineRecord, [&](char* at) { EncodeLine(at, l, snap, id, doc_.originOffset); });
        });
    });
}

template <class Out>
void BinaryWriter<Out>::Triangles() {
    const size_t n = TriangleCount(doc_);
    Count(n);
    Records(n, kTriangleRecord, [this] {
        ForEachTriangle(doc_, [this](const CadTriangle& t, int32_t id) {
            Record(kTriangleRecord, [&](char* at) { EncodeTriangle(at, t, id, doc_.originOffset); });
        });
    });
}

template <class Out>
void BinaryWriter<Out>::Texts() {
    size_t n = doc_.texts.GetCount();
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) n += doc_.groups[g].texts.GetCount();
    Count(n);
    size_t index = 0;
    ForEachText(doc_, [this, &index](const CadText& t, int32_t id) {
        KeepUtf8(index, t.text);
        KeepUtf8(Utf8StringKind::kFontName, index++, t.fontName);
        String(TextToLatin1(t.text));
        Point(Shifted(t.baseLine.p0, doc_.originOffset));
        // The three small fields travel as their low bytes.
        out_.U8(static_cast<uint8_t>(t.justification));
        out_.U8(static_cast<uint8_t>(t.mirrored));
        out_.U8(static_cast<uint8_t>(t.plane));
        out_.F64(t.angle), out_.F64(t.height);
        Point(t.baseLine.color0);
        out_.I32(id);
        String(Utf8ToLatin1(t.fontName));
    });
}

// Each string entry, then its check entry.
template <class Out>
void BinaryWriter<Out>::Utf8Strings() {
    Count(2 * layout_.utf8.size());
    for (const Utf8Entry& entry : layout_.utf8) {
        const auto kind = static_cast<uint8_t>(entry.kind);
        const int32_t index = Fit(entry.index);
        out_.U8(kind);
        out_.I32(index);
        out_.I32(Fit(entry.bytes.size()));
        out_.Raw(entry.bytes);
        out_.U8(static_cast<uint8_t>(Utf8StringKind::kCheck));
        out_.I32(index);
        out_.I32(static_cast<int32_t>(kUtf8CheckBytes));
        char check[kUtf8CheckBytes];
        byteio::StoreLe(check, Utf8EntryCheck(kind, index, entry.bytes));
        out_.Raw(std::string_view(check, sizeof check));
    }
}

// The counting pass: every length, the total size and whether it fits.
size_t Measure(const NativeDocument& doc, Layout& layout) {
    ByteCounter counter;
    BinaryWriter<ByteCounter>(doc, counter, layout).Run();
    return counter.Pos();
}

bool Stream(const NativeDocument& doc, Layout& layout, const ByteStream::Sink& sink) {
    ByteStream stream(sink);
    BinaryWriter<ByteStream>(doc, stream, layout).Run();
    return stream.Flush();
}

}  // namespace

std::string EncodeNativeBinary(const NativeDocument& doc, int* truncatedStrings) {
    Layout layout;
    const size_t size = Measure(doc, layout);
    if (truncatedStrings) *truncatedStrings = layout.truncated;
    std::string bytes;
    if (layout.tooLarge) return bytes;
    bytes.reserve(size);
    Stream(doc, layout, [&bytes](std::string_view piece) {
        bytes.append(piece.data(), piece.size());
        return true;
    });
    return bytes;
}

size_t MostBinaryLines() { return (static_cast<size_t>(INT32_MAX) - SectionFrame(kLinesTag)) / kLineRecord; }

size_t MostBinaryTriangles() {
    return (static_cast<size_t>(INT32_MAX) - SectionFrame(kTrianglesTag)) / kTriangleRecord;
}

NativeWriteResult SaveNativeBinaryFile(const std::string& path, const NativeDocument& doc) {
    NativeWriteResult result;
    Layout layout;
    Measure(doc, layout);
    // A document too large for the 32-bit lengths is refused before any file
    // is touched, saying which section cannot hold it.
    if (layout.tooLarge) {
        const std::string_view section = layout.tooLargeSection != nullptr ? layout.tooLargeSection : "";
        result.message = section == kTrianglesTag ? kBinaryTooManyTriangles
                         : section == kLinesTag   ? kBinaryTooManyLines
                                                  : kBinarySectionTooLong;
        result.messageArgument = path;
        result.mostRecords = static_cast<long long>(section == kTrianglesTag ? MostBinaryTriangles()
                                                    : section == kLinesTag   ? MostBinaryLines()
                                                                             : 0);
        return result;
    }
    result.Prepare(path);
    const SaveOutcome outcome = SaveFileAtomically(path, [&](const PieceWriter& write) {
        return Stream(doc, layout, write);
    });
    result.opened = outcome.step != SaveStep::kCreateFailed && outcome.step != SaveStep::kNotWritable;
    result.Take(outcome);
    return result;
}
