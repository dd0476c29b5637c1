// Writer of the text encoding, version 4.0: header, textures, groups with their
// names and links, lines, triangles, texts and the origin offset, CR LF each.
// Rows are formatted straight into a stream that passes them on in large
// pieces, so no copy of the whole file is ever held.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "formats/message_text.h"
#include "formats/c_number.h"
#include "formats/native_format.h"
#include "formats/native_sink.h"
#include "formats/native/walk.h"
#include "formats/ordered_work.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"

namespace {

// Comma-separated rows of numbers and texts, CR LF each, formatted in place
// into an output with Reserve/Commit/Raw: the file's stream, or a piece of
// text that a helper thread fills.
template <class Out>
class RowFormat {
public:
    explicit RowFormat(Out& out) : out_(out) {}

    void Line(std::string_view s) { Put(s), Put("\r\n"); }
    void Put(std::string_view s) { out_.Raw(s); }
    void Real(double v) {
        char* at = out_.Reserve(kMaxFixed6Chars + 1);
        if (rowStarted_) *at++ = ',';
        rowStarted_ = true;
        out_.Commit(WriteFixed6(at, v));
    }
    void Int(long long v) {
        char* at = out_.Reserve(kMaxIntChars + 1);
        if (rowStarted_) *at++ = ',';
        rowStarted_ = true;
        out_.Commit(WriteInt(at, v));
    }
    void Str(std::string_view s) { Sep(), Put(s); }
    void Point(const Point3& p) { Real(p.x), Real(p.y), Real(p.z); }
    void Sep() {
        if (!rowStarted_) rowStarted_ = true;
        else out_.Raw(",");
    }
    void EndRow() { Put("\r\n"), rowStarted_ = false; }
    void Ints(std::initializer_list<long long> values) {
        for (long long v : values) Int(v);
        EndRow();
    }
    // "key=" and a number on a line of its own.
    void Counted(const char* key, long long n) {
        Put(key);
        char buf[kMaxIntChars];
        Put(std::string_view(buf, static_cast<size_t>(WriteInt(buf, n) - buf)));
        EndRow();
    }
    void TriangleRow(const CadTriangle& t, int32_t id, const Point3& offset) {
        for (int c = 0; c < 3; ++c) Point(Shifted(t.Vertex(c), offset));
        for (int c = 0; c < 3; ++c) Point(t.Color(c));
        for (int c = 0; c < 3; ++c) Point(t.Normal(c));
        Int(t.textureIndex);
        for (int c = 0; c < 3; ++c) Real(t.UvAt(c).u), Real(t.UvAt(c).v);
        Ints({id});
    }

protected:
    Out& out_;

private:
    bool rowStarted_ = false;
};

// Triangle rows formatted by a helper thread: runs of one array with one
// group id, in file order.
struct TriangleBatch {
    static constexpr size_t kRows = 4096;  // about a megabyte of text: written as it stands
    struct Run {
        const CadTriangleArray* array;
        int32_t id;
        size_t from, to;
    };
    std::vector<Run> runs;
    Point3 offset;
    TextPiece text;

    void Format() {
        text.Clear();
        RowFormat<TextPiece> rows(text);
        for (const Run& run : runs)
            for (size_t i = run.from; i < run.to; ++i) rows.TriangleRow((*run.array)[i], run.id, offset);
    }
};

class TextWriter : private RowFormat<ByteStream> {
public:
    TextWriter(const NativeDocument& doc, ByteStream& out) : RowFormat(out), doc_(doc) {}
    bool Run();

private:
    void Header();
    void Groups();
    void Lines();
    void Triangles();
    void ManyTriangles(unsigned helpers);
    void Texts();
    void Settings();

    const NativeDocument& doc_;
};

// A raw line break would end the row early: in a text it becomes the stored
// form of a line break (backslash, n); elsewhere a blank. A zero character
// becomes a blank everywhere: two of them in a row end the file for a reader.
std::string OneLine(const std::string& s, const char* breakAs) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\0') {
            out += ' ';
            continue;
        }
        if (s[i] != '\r' && s[i] != '\n') {
            out += s[i];
            continue;
        }
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        out += breakAs;
    }
    return out;
}

// A texture row holds the file name alone. A name written like a section tag
// ("[END]", "[LINES]") would close the texture section or start another, so
// it gets "./" before it: the same file in the model's folder, and every
// reader keeps only what follows the last separator of a texture row.
std::string TextureRow(const std::string& entry) {
    std::string name = OneLine(BareFileName(entry), " ");
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name.insert(0, "./");
    return name;
}

// A name is quoted when it holds a comma or starts with a quote mark; any other
// name is written as it stands, as every earlier version wrote it.
bool NeedsQuotes(const std::string& name) {
    return name.find(',') != std::string::npos || (!name.empty() && name[0] == '"');
}

// Between quote marks, with each quote mark of the name doubled.
std::string QuotedName(const std::string& name) {
    if (!NeedsQuotes(name)) return name;
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

bool TextWriter::Run() {
    Header();
    Groups();
    Lines();
    Triangles();
    Texts();
    Settings();
    return out_.Flush();
}

void TextWriter::Header() {
    long lines = static_cast<long>(doc_.lines.GetCount());
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) lines += static_cast<long>(doc_.groups[g].lines.GetCount());
    Line("ver3data=4.0");
    Counted("numlines=", lines);
    Counted("numtriangles=", static_cast<long long>(TriangleCount(doc_)));
    Counted("numtextures=", static_cast<long long>(doc_.textures.size()));
    Line("[TEXTURES]");
    for (const std::string& entry : doc_.textures) Line(TextureRow(entry));
    Line("[END]");
}

void TextWriter::Groups() {
    Line("[GROUP]");
    Line("[SIZE]");
    const auto count = [](size_t n) { return static_cast<long long>(n); };
    Ints({0, count(doc_.lines.GetCount()), count(doc_.triangles.GetCount()), count(doc_.texts.GetCount()), 0, 0});
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) {
        const CadGroup& gr = doc_.groups[g];
        Ints({gr.id, count(gr.lines.GetCount()), count(gr.triangles.GetCount()), count(gr.texts.GetCount()), 0,
              count(gr.snapLines.GetCount())});
    }
    // A name row is cut at its first comma, so a name holding one is quoted;
    // the marker, among the size rows that every reader skips, tells a reader
    // that quotes in this file are quotes.
    bool quoted = false;
    for (size_t i = 1; i < doc_.names.GetCount() && !quoted; ++i) quoted = NeedsQuotes(OneLine(doc_.names[i].name, " "));
    if (quoted) Line(kQuotedNamesTag);
    Line("[NAMES]");
    for (size_t i = 1; i < doc_.names.GetCount(); ++i) {
        Line(QuotedName(OneLine(doc_.names[i].name, " ")) + "," + OneLine(doc_.names[i].description, " "));
    }
    Line("[ID]");
    for (size_t i = 0; i < doc_.links.GetCount(); ++i) {
        if (doc_.links[i].groupId != 0) Ints({doc_.links[i].groupId, doc_.links[i].nameIndex});
    }
    Line("[END]");
}

void TextWriter::Lines() {
    Line("[LINES]");
    ForEachLine(doc_, [this](const CadLine& l, int32_t snap, int32_t id) {
        Point(Shifted(l.p0, doc_.originOffset)), Point(Shifted(l.p1, doc_.originOffset));
        Point(l.color0), Point(l.color1);
        Ints({snap, id});
    });
    Line("[END]");
}

void TextWriter::Triangles() {
    Line("[TRIANGLES]");
    const unsigned helpers = HelperThreads();
    if (helpers > 0 && TriangleCount(doc_) >= 2 * TriangleBatch::kRows) {
        ManyTriangles(helpers);
    } else {
        ForEachTriangle(doc_, [this](const CadTriangle& t, int32_t id) { TriangleRow(t, id, doc_.originOffset); });
    }
    Line("[END]");
}

// The rows of many triangles are formatted by helper threads, a batch at a
// time, and written in the order ForEachTriangle gives.
void TextWriter::ManyTriangles(unsigned helpers) {
    OrderedWork<TriangleBatch> work([](TriangleBatch& batch) { batch.Format(); }, helpers);
    const auto write = [this](TriangleBatch& batch) { Put(batch.text.View()); };
    TriangleBatch* batch = nullptr;
    size_t rows = 0;
    const auto add = [&](const CadTriangleArray& array, int32_t id) {
        for (size_t from = 0; from < array.GetCount();) {
            if (batch == nullptr) {
                batch = &work.ToFill(write);
                batch->runs.clear();
                batch->offset = doc_.originOffset;
                rows = 0;
            }
            const size_t to = std::min(array.GetCount(), from + (TriangleBatch::kRows - rows));
            batch->runs.push_back({&array, id, from, to});
            rows += to - from;
            from = to;
            if (rows == TriangleBatch::kRows) {
                work.Hand();
                batch = nullptr;
            }
        }
    };
    add(doc_.triangles, 0);
    for (size_t g = 0; g < doc_.groups.GetCount(); ++g) add(doc_.groups[g].triangles, doc_.groups[g].id);
    if (batch != nullptr) work.Hand();
    work.Drain(write);
}

void TextWriter::Texts() {
    Line("[TEXT]");
    ForEachText(doc_, [this](const CadText& t, int32_t id) {
        Str(OneLine(TextToUtf8(t.text), "\\n"));
        Point(Shifted(t.baseLine.p0, doc_.originOffset));
        Int(t.justification), Int(t.mirrored), Int(t.plane);
        Real(t.angle), Real(t.height);
        Point(t.baseLine.color0);
        Int(id);
        Str(OneLine(t.fontName, " "));
        EndRow();
    });
    Line("[END]");
}

void TextWriter::Settings() {
    Line("[SETTINGS]");
    Line("[ORIGIN_OFFSET]");
    Point(doc_.originOffset);
    EndRow();
    Line("[END]");
}

bool WriteText(const NativeDocument& doc, const ByteStream::Sink& sink) {
    ByteStream stream(sink);
    return TextWriter(doc, stream).Run();
}

// An existing file is replaced only when it reads as text. Its first bytes
// tell: a file of another kind (an image, an archive) shows bytes that are no
// text at once, and a binary model file's text ends after its first line; the
// rest of a large text file is not read again. A file marked as UTF-16 or
// UTF-32 is checked whole.
bool MayReplace(const std::string& path) {
    constexpr size_t kEnough = size_t{64} << 10;
    ModelTextCheck check;
    size_t seen = 0;
    const bool read = ReadFileInPieces(path, [&](std::string_view piece) {
        seen += piece.size();
        return check.Feed(piece) && (seen < kEnough || check.NeedsWhole());
    });
    return read && (seen < kEnough || check.NeedsWhole() ? check.Finish() : check.FinishStart());
}

}  // namespace

std::string EncodeNativeText(const NativeDocument& doc) {
    std::string bytes;
    WriteText(doc, [&bytes](std::string_view piece) {
        bytes.append(piece.data(), piece.size());
        return true;
    });
    return bytes;
}

NativeWriteResult SaveNativeTextFile(const std::string& path, const NativeDocument& doc) {
    NativeWriteResult result;
    result.messageArgument = path;
    // A pipe, a device or a socket is not read: the save refuses it.
    if (FileOrFolderExists(path) && !MayReplace(path)) {
        result.message = "Open file failed %s";
        return result;
    }
    result.opened = true;
    result.Prepare(path);
    result.Take(SaveFileAtomically(path, [&doc](const PieceWriter& write) { return WriteText(doc, write); }));
    return result;
}

void NativeWriteResult::Prepare(const std::string& path) {
    messageArgument = path;
    message.reserve(std::max({sizeof kSaveFailedMessage, sizeof kSaveNotConfirmedMessage, sizeof kSaveDamagedMessage}));
}

void NativeWriteResult::Take(const SaveOutcome& outcome) {
    ok = outcome.Saved();
    error = outcome.error;
    restoreError = outcome.restoreError;
    if (outcome.Done()) {
        message.clear();
        messageArgument.clear();
    } else {
        message.assign(SaveOutcomeMessage(outcome));
    }
}
