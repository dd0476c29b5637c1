// Opening a native file: decoding, the first-line dispatch between the text
// versions and the binary encoding, and the result the caller reports; also
// the file name that Save As and Export give a chosen path.
#include <algorithm>
#include <cstring>

#include "formats/c_number.h"
#include "formats/native/binary_read.h"
#include "formats/native/text_read.h"
#include "formats/native_format.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"

namespace {

const char* const kOpenFailed = "Open failed";
// A first line that is empty or names a version this program does not know:
// the file may be a model of another program or a later version, and reading
// it as nothing would let a save empty it.
const char* const kNotAModel = "This file is not a model that this program reads";

NativeReadResult Status(NativeReadStatus status, const char* message = "") {
    NativeReadResult r;
    r.status = status;
    r.message = message;
    return r;
}

// The line (from 1) that holds the end of the text: the last line, or the
// line after a final line break. lines starts at the text's first line; last
// is the text's last character (unused when the text is empty).
size_t LineOfTextEnd(LineCursor& lines, size_t length, char last) {
    std::string_view line;
    size_t count = 0;
    while (lines.Next(line)) ++count;
    const bool endsWithBreak = length == 0 || last == '\n' || last == '\r';
    return endsWithBreak ? count + 1 : count;
}

// Where two zero bytes ended a text file early: cutShort says they did, and
// textEnd() counts the line they are on (asked only then, as damage is rare).
template <class TextEnd>
struct TextCut {
    bool cutShort;
    TextEnd textEnd;
};

// The first-line dispatch and the reading it chooses, on the lines of the
// decoded text; makeBinary gives the reader of the whole input when the first
// line says binary.
template <class MakeBinary, class TextEnd>
NativeReadResult Dispatch(LineCursor& lines, MakeBinary makeBinary, const TextCut<TextEnd>& cut, size_t fileBytes,
                          const std::string& folder, NativeTarget& target) {
    std::string first;
    if (!lines.Next(first) || first.empty()) return Status(NativeReadStatus::kEmptyFirstLine, kNotAModel);
    RowScanner scan(first);
    float version = 0;
    if (!(scan.Lit("ver3data=") && scan.Float(version))) return Status(NativeReadStatus::kNoVersion, kOpenFailed);

    NativeReadResult result;
    result.version = version;
    if (!target.insert) target.originOffset = Point3{};
    const int known = version == 1.0f ? 1 : version == 2.0f ? 2 : version == 3.0f ? 3 : version == 4.0f ? 4 : 0;
    if (known == 0) {
        result.status = NativeReadStatus::kUnknownVersion;
        result.message = kNotAModel;
        return result;
    }
    NativeSink sink(target, folder, known, fileBytes);
    if (known == 4 && first == kBinaryFirstLine) {
        result.binary = true;
        ByteReader in = makeBinary();
        ReadNativeBinary(in, sink, result);
        result.skippedRecords = sink.Skipped();
        result.textsBeyondStrokeAllowance = sink.TextsBeyondStrokeAllowance();
        return result;
    }
    result.titleChanged = true;
    const TextReadOutcome read = ReadNativeTextRows(lines, sink, known);
    result.offsetDropped = sink.OffsetDroppedBy();
    result.skippedRecords = sink.Skipped();
    result.skippedAtLeast = sink.SkippedMayBeMore();
    result.textsBeyondStrokeAllowance = sink.TextsBeyondStrokeAllowance();
    result.moreRowsThanCounted = read.moreRowsThanCounted;
    result.linesRead = read.linesRead;
    result.trianglesRead = read.trianglesRead;
    result.lineTotal = read.lineTotal;
    result.triangleTotal = read.triangleTotal;
    result.joinedRows = read.joinedRows;
    result.strayLines = read.strayLines;
    result.strayAt = read.strayAt;
    result.damagedTags = read.damagedTags.count;
    result.damagedTagsAt = read.damagedTags.At();
    result.damagedPartTags = read.damagedPartTags.count;
    result.damagedPartTagsAt = read.damagedPartTags.At();
    result.damagedEnds = read.damagedEnds.count;
    result.damagedEndsAt = read.damagedEnds.At();
    // Two zero bytes inside a text file end what can be read of it; the rows
    // after them are lost unless the user is told. So are the rows of a file
    // cut short.
    if (cut.cutShort) {
        result.damaged = true;
        result.damagedAt = cut.textEnd();
    } else if (read.endedEarly) {
        result.damaged = result.endedEarly = true;
        result.damagedAt = read.lastLine;
    }
    return result;
}

// Where the decoded text of a UTF-8 file lies: after its byte-order mark, up
// to its end or its first two zero bytes. Found with one pass over the file in
// pieces, which for a binary file ends in its first piece.
struct Utf8Span {
    size_t start = 0;
    size_t length = 0;
    bool cutShort = false;  // two zero bytes ended the text before the file's end
};

enum class FileText { kUtf8, kOtherEncoding, kNotDecoded };

FileText ScanUtf8(const FileSource& file, Utf8Span& span) {
    constexpr size_t kPiece = size_t{1} << 20;
    std::string piece(std::min(kPiece, file.Size()), '\0');
    size_t got = file.ReadAt(0, piece.data(), piece.size());
    const size_t start = Utf8Start(std::string_view(piece.data(), got));
    if (start == std::string_view::npos) return FileText::kOtherEncoding;
    Utf8Scan scan;
    bool more = scan.Feed(std::string_view(piece.data() + start, got - start));
    size_t read = got;
    while (more && read < file.Size()) {
        got = file.ReadAt(read, piece.data(), std::min(piece.size(), file.Size() - read));
        if (got == 0) break;
        read += got;
        more = scan.Feed(std::string_view(piece.data(), got));
    }
    if (!scan.Valid()) return FileText::kNotDecoded;
    span = {start, scan.TextLength(), scan.Ended()};
    return FileText::kUtf8;
}

}  // namespace

NativeReadResult ReadNativeBytes(std::string_view bytes, const std::string& folder, NativeTarget& target) {
    target.lineTotal = 0;
    target.triangleTotal = 0;
    std::string storage;
    std::string_view text;
    bool cutShort = false;
    if (!DecodeModelText(bytes, storage, text, &cutShort)) return Status(NativeReadStatus::kNotDecoded, kOpenFailed);
    LineCursor lines(text);
    const auto textEnd = [text] {
        LineCursor all(text);
        return LineOfTextEnd(all, text.size(), text.empty() ? '\0' : text.back());
    };
    return Dispatch(lines, [bytes] { return ByteReader(bytes); }, TextCut<decltype(textEnd)>{cutShort, textEnd},
                    bytes.size(), folder, target);
}

// A UTF-8 or binary file is read in pieces as the readers ask for them, never
// held whole; a file with a UTF-16 or UTF-32 mark is decoded whole.
NativeReadResult ReadNativeFile(const std::string& path, const std::string& folder, NativeTarget& target) {
    target.lineTotal = 0;
    target.triangleTotal = 0;
    FileSource file;
    if (!file.Open(path)) return Status(NativeReadStatus::kNotDecoded, kOpenFailed);
    Utf8Span span;
    const FileText kind = ScanUtf8(file, span);
    if (kind == FileText::kNotDecoded) return Status(NativeReadStatus::kNotDecoded, kOpenFailed);
    if (kind == FileText::kOtherEncoding) {
        FileBytes bytes;
        if (!ReadWholeFile(path, bytes)) return Status(NativeReadStatus::kNotDecoded, kOpenFailed);
        return ReadNativeBytes(bytes.View(), folder, target);
    }
    const auto textFetch = [&file, &span](size_t offset, char* to, size_t n) {
        return file.ReadAt(span.start + offset, to, n);
    };
    LineCursor lines(span.length, textFetch);
    // The line of the cut is counted by a second pass over the text in pieces,
    // the same count the whole-text path makes.
    const auto textEnd = [&span, &textFetch] {
        char last = '\0';
        if (span.length > 0 && textFetch(span.length - 1, &last, 1) != 1) last = '\0';
        LineCursor all(span.length, textFetch);
        return LineOfTextEnd(all, span.length, last);
    };
    const auto fetch = [&file](size_t offset, char* to, size_t n) { return file.ReadAt(offset, to, n); };
    return Dispatch(lines, [&] { return ByteReader(file.Size(), fetch); },
                    TextCut<decltype(textEnd)>{span.cutShort, textEnd}, file.Size(), folder, target);
}

std::string WithNativeExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.compare(dot + 1, std::string::npos, "kvr") == 0) return path;
    return path + ".kvr";
}
