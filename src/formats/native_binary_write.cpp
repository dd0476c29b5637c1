// Writer of the binary encoding "ver3data=4.0b": a 19-byte header, then
// sections and sub-blocks whose lengths are patched in once their content is
// written.
#include <cstdint>

#include "formats/byte_io.h"
#include "formats/native_format.h"
#include "formats/native_sink.h"
#include "formats/native_strings.h"
#include "formats/native_walk.h"
#include "formats/safe_file.h"

namespace {

// Builds the whole file in one pass through Run, appending to out_. Truncated() counts strings
// that were cut to kMaxBinaryString. TooLarge() stays set once any count or length overflows. Both
// are read after Run.
class BinaryWriter {
public:
    // Only a reference to the document is kept, so the document must outlive the writer.
    explicit BinaryWriter(const NativeDocument& doc) : doc_(doc) {}
    std::string Run();
    int Truncated() const { return truncated_; }
    // True when a count or length did not fit its 32-bit field: such a file
    // could not be read back, so it must not be written.
    bool TooLarge() const { return tooLarge_; }

private:
    void String(const std::string& bytes);
    void Point(const Point3& p) { out_.F64(p.x), out_.F64(p.y), out_.F64(p.z); }
    void Count(size_t n) { out_.I32(Fit(n)); }
    // Fit still returns the wrapped value after raising the flag, so writing carries on. The
    // caller drops the bytes by checking TooLarge() after Run.
    int32_t Fit(size_t n) {
        if (n > static_cast<size_t>(INT32_MAX)) tooLarge_ = true;
        return static_cast<int32_t>(n);
    }
    // A section: length (counted from itself), tag, payload, "[END]".
    template <class F>
    void Section(const char* tag, F payload) {
        // The length goes in as a placeholder 0 and is patched once the payload is known. It spans
        // the length field itself, the tag, the payload and "[END]". An empty "[TEXT]" section is
        // 4 + (2+6) + (2+5) = 19 bytes.
        const size_t at = out_.Pos();
        out_.I32(0);
        String(tag);
        payload();
        String("[END]");
        out_.PatchI32(at, Fit(out_.Pos() - at));
    }
    // A sub-block: tag, then length (counted from itself), payload.
    template <class F>
    void SubBlock(const char* tag, F payload) {
        // The length excludes the tag. "[ORIGIN_OFFSET]" holding one point gets 4 + 24 = 28.
        String(tag);
        const size_t at = out_.Pos();
        out_.I32(0);
        payload();
        out_.PatchI32(at, Fit(out_.Pos() - at));
    }
    void Groups();
    void Lines();
    void Triangles();
    void Texts();

    const NativeDocument& doc_;
    ByteWriter out_;
    int truncated_ = 0;
    bool tooLarge_ = false;
};

// The length written always equals the bytes that follow; longer strings are
// cut to what a reader accepts.
void BinaryWriter::String(const std::string& bytes) {
    size_t n = bytes.size();
    // Truncation counts bytes, so a multi-byte character may be cut at the limit.
    if (n > kMaxBinaryString) {
        n = kMaxBinaryString;
        ++truncated_;
    }
    out_.I16(static_cast<int16_t>(n));
    out_.Raw(std::string_view(bytes).substr(0, n));
}

std::string BinaryWriter::Run() {
    // This is the fixed header, followed by the six sections in this order.
    out_.Raw(kBinaryFirstLine);
    out_.U8('\n');
    out_.I32(0);
    out_.U8(1);
    Section("[TEXTURES]", [this] {
        Count(doc_.textures.size());
        for (const std::string& entry : doc_.textures) String(Utf8ToAsciiBytes(BareFileName(entry)));
    });
    Section("[GROUP]", [this] { Groups(); });
    Section("[LINES]", [this] { Lines(); });
    Section("[TRIANGLES]", [this] { Triangles(); });
    Section("[TEXT]", [this] { Texts(); });
    Section("[SETTINGS]", [this] { SubBlock("[ORIGIN_OFFSET]", [this] { Point(doc_.originOffset); }); });
    return out_.Bytes();
}

void BinaryWriter::Groups() {
    SubBlock("[SIZE]", [this] {
        // There is one row more than there are groups. The first row describes the ungrouped
        // entries, and its leading 0 sits where a group's id goes. That keeps every row at six
        // 32-bit values.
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
        // Entry 0 of names is never written. With 3 names, the count is 2 and entries 1 and 2
        // follow. With none, the count is 0.
        Count(n > 0 ? n - 1 : 0);
        for (size_t i = 1; i < n; ++i) {
            String(Utf8ToLatin1(doc_.names[i].name));
            String(Utf8ToLatin1(doc_.names[i].description));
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

void BinaryWriter::Lines() {
    // The total is written before the records, so it must equal what ForEachLine emits. That means
    // top-level lines plus each group's lines and snap lines.
    size_t n = doc_.lines.GetCount();
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) {
        n += doc_.groups[g].lines.GetCount() + doc_.groups[g].snapLines.GetCount();
    }
    Count(n);
    ForEachLine(doc_, [this](const CadLine& l, int32_t snap, int32_t id) {
        // Positions are shifted by originOffset, but colours are not. Each line record is 4 points
        // × 24 + 8 = 104 bytes.
        Point(Shifted(l.p0, doc_.originOffset)), Point(Shifted(l.p1, doc_.originOffset));
        Point(l.color0), Point(l.color1);
        out_.I32(snap), out_.I32(id);
    });
}

void BinaryWriter::Triangles() {
    // This count covers the top-level triangles and every group's triangles, matching the records
    // that follow.
    size_t n = doc_.triangles.GetCount();
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) n += doc_.groups[g].triangles.GetCount();
    Count(n);
    ForEachTriangle(doc_, [this](const CadTriangle& t, int32_t id) {
        // A triangle record is 9 points, a texture index, 3 UV pairs and an id: 216 + 4 + 48 + 4 =
        // 272 bytes.
        for (int c = 0; c < 3; ++c) Point(Shifted(t.Vertex(c), doc_.originOffset));
        for (int c = 0; c < 3; ++c) Point(t.Color(c));
        for (int c = 0; c < 3; ++c) Point(t.Normal(c));
        out_.I32(t.textureIndex);
        for (int c = 0; c < 3; ++c) out_.F64(t.UvAt(c).u), out_.F64(t.UvAt(c).v);
        out_.I32(id);
    });
}

void BinaryWriter::Texts() {
    size_t n = doc_.texts.GetCount();
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) n += doc_.groups[g].texts.GetCount();
    Count(n);
    // Only the baseline's start point and first colour are stored for each text.
    ForEachText(doc_, [this](const CadText& t, int32_t id) {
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

}  // namespace

// An overflow gives an empty string, while the truncation count is still reported. A null
// truncatedStrings skips the report.
std::string EncodeNativeBinary(const NativeDocument& doc, int* truncatedStrings) {
    BinaryWriter writer(doc);
    std::string bytes = writer.Run();
    if (truncatedStrings) *truncatedStrings = writer.Truncated();
    if (writer.TooLarge()) bytes.clear();
    return bytes;
}

NativeWriteResult SaveNativeBinaryFile(const std::string& path, const NativeDocument& doc) {
    NativeWriteResult result;
    const std::string bytes = EncodeNativeBinary(doc, &result.truncatedStrings);
    // An empty encoding is handled as a failed write. In that case opened is true and ok is false.
    // Every failure gets the same message.
    const SaveStep step = bytes.empty() ? SaveStep::kWriteFailed : SaveFileAtomically(path, bytes);
    result.opened = step != SaveStep::kCreateFailed;
    result.ok = step == SaveStep::kDone;
    if (!result.ok) result.message = "Open failed";
    return result;
}
