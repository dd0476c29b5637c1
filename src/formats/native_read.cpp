// Opening a native file: decoding, the first-line dispatch between the text
// versions and the binary encoding, and the result the caller reports; also
// the file name that Save As and Export give a chosen path.
#include <cstring>

#include "formats/c_number.h"
#include "formats/native_binary_read.h"
#include "formats/native_format.h"
#include "formats/native_text_read.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"

namespace {

const char* const kOpenFailed = "Open failed";

NativeReadResult Status(NativeReadStatus status, const char* message = "") {
    NativeReadResult r;
    r.status = status;
    r.message = message;
    return r;
}

// The line (from 1) that holds the end of the text: the last line, or the
// line after a final line break.
size_t LineOfTextEnd(std::string_view text) {
    LineCursor cursor(text);
    std::string line;
    size_t count = 0;
    while (cursor.Next(line)) ++count;
    const bool endsWithBreak = text.empty() || text.back() == '\n' || text.back() == '\r';
    return endsWithBreak ? count + 1 : count;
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
    std::string first;
    if (!lines.Next(first) || first.empty()) return Status(NativeReadStatus::kEmptyFirstLine);
    RowScanner scan(first);
    float version = 0;
    if (!(scan.Lit("ver3data=") && scan.Float(version))) return Status(NativeReadStatus::kNoVersion, kOpenFailed);

    NativeReadResult result;
    result.version = version;
    if (!target.insert) target.originOffset = Point3{};
    const int known = version == 1.0f ? 1 : version == 2.0f ? 2 : version == 3.0f ? 3 : version == 4.0f ? 4 : 0;
    if (known == 0) {
        result.status = NativeReadStatus::kUnknownVersion;
        return result;
    }
    NativeSink sink(target, folder, known);
    if (known == 4 && first == kBinaryFirstLine) {
        result.binary = true;
        ReadNativeBinary(bytes, sink, result);
        return result;
    }
    result.titleChanged = true;
    ReadNativeTextRows(lines, sink, known);
    // Two zero bytes inside a text file end what can be read of it; the rows
    // after them are lost unless the user is told.
    if (cutShort) {
        result.damaged = true;
        result.damagedAt = LineOfTextEnd(text);
    }
    return result;
}

NativeReadResult ReadNativeFile(const std::string& path, const std::string& folder, NativeTarget& target) {
    FileBytes bytes;
    if (!ReadWholeFile(path, bytes)) {
        target.lineTotal = 0;
        target.triangleTotal = 0;
        return Status(NativeReadStatus::kNotDecoded, kOpenFailed);
    }
    return ReadNativeBytes(bytes.View(), folder, target);
}

std::string WithNativeExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.compare(dot + 1, std::string::npos, "kvr") == 0) return path;
    return path + ".kvr";
}
