// The OBJ reader: lines are scanned straight from the file's bytes in blocks,
// numbers with std::from_chars, faces fanned into triangles that go directly
// into new groups. Nothing is allocated per line; only the document's own
// records are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <charconv>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/byte_io.h"
#include "formats/c_number.h"
#include "formats/message_text.h"
#include "formats/native_sink.h"
#include "formats/native_strings.h"
#include "formats/obj/obj_file.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/finite.h"
#include "model/free_ids.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The bytes of lines that hold something other than UTF-8 (a name or comment
// written in ISO-8859-1) read as ISO-8859-1, line by line, so the rest of the
// file stays as it is; keywords and numbers are ASCII either way.
std::string LinesAsText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
        const std::string_view line = bytes.substr(at, end - at);
        if (IsValidUtf8(line)) out += line;
        else out += Latin1ToUtf8(line);
        at = std::min(bytes.find_first_not_of("\r\n", end), bytes.size());
        out.append(bytes.substr(end, at - end));
    }
    return out;
}

// When the trimmed line is the keyword followed by a blank, rest gets what
// follows, trimmed.
template <size_t N>
bool Keyword(std::string_view line, const char (&word)[N], std::string_view& rest) {
    constexpr size_t n = N - 1;
    if (line.size() <= n || !IsBlank(line[n])) return false;
    for (size_t i = 0; i < n; ++i)
        if (line[i] != word[i]) return false;
    rest = Trim(line.substr(n));
    return true;
}

// A field as a real in the C locale, and whether it reads whole: an empty
// field reads as 0; one with bytes after its number ("1.5x7") is damage, and
// gives 0. The rare forms std::from_chars leaves to strtod (a leading "+",
// hex, values out of range) go through strtod on a copy.
double ReadReal(std::string_view field, bool& whole) {
    double value = 0;
    whole = true;
    if (field.empty()) return 0;
    const char* const end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    const bool hex = ptr < end && (*ptr == 'x' || *ptr == 'X');
    if (ec == std::errc() && !hex) {
        whole = ptr == end;
        return whole ? value : 0;
    }
    if (ec == std::errc::invalid_argument && field[0] != '+') {
        whole = false;
        return 0;
    }
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(field);
    char* stop = nullptr;
    value = strtod_l(copy.c_str(), &stop, c);
    whole = stop == copy.c_str() + copy.size();
    return whole ? value : 0;
}

// A cursor over the rest of one line, whose fields are split at runs of blanks.
// Memory up to readable (at or past the line's end) may be loaded eight bytes
// at a time; nothing read past the line's end is taken: a run of digits that
// goes on past it is read again byte by byte.
struct Cursor {
    const char* p;
    const char* e;
    const char* readable;
    // Where the first field that does not read whole starts; null while
    // every field read so far does.
    const char* bad = nullptr;
    Cursor(std::string_view s, const char* readableEnd)
        : p(s.data()), e(s.data() + s.size()), readable(readableEnd) {}
    void SkipBlanks() {
        while (p < e && IsBlank(*p)) ++p;
    }
    // The rest of the line is not read after it.
    __attribute__((noinline, cold)) void Bad(const char* start) {
        if (bad == nullptr) bad = start;
        p = e;
    }
    // Where that field ends: at the next blank.
    const char* BadEnd() const {
        const char* q = bad;
        while (q < e && !IsBlank(*q)) ++q;
        return q;
    }
};

bool IsDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// NextReal's field at start when it is not the usual one.
__attribute__((noinline)) double NextRealRest(Cursor& c, const char* start) {
    double value = 0;
    const char* q = start + FastDecimal(start, c.e, value);
    if (q > start && (q == c.e || IsBlank(*q))) {
        c.p = q;
        return value;
    }
    while (q < c.e && !IsBlank(*q)) ++q;
    c.p = q;
    bool whole = true;
    const double read = ReadReal(std::string_view(start, static_cast<size_t>(q - start)), whole);
    if (!whole) c.Bad(start);
    return read;
}

// The next field as a real. A plain decimal whose digits fit 2^53 and whose
// decimals are at most 22 is one exact division, correctly rounded like any
// conversion; every other field goes through ReadReal.
inline __attribute__((always_inline)) double NextReal(Cursor& c) {
    c.SkipBlanks();
    const char* const start = c.p;
    const char* q = start;
    const bool negative = q < c.e && *q == '-';
    q += negative;
    // The usual field, up to seven digits either side of the point.
    if (c.readable - q >= 17) {
        double v = 0;
        const char* const r = ShortDecimal(q, c.e, v);
        if (r != nullptr && (r == c.e || IsBlank(*r))) {
            c.p = r;
            return negative ? -v : v;
        }
    }
    return NextRealRest(c, start);
}

// The 0-based place in a list of count values that an index field names.
// Absolute indices count from 1; "-n" is the n-th most recent value. zeroOk lets
// 0 (and an empty field) through as kDefaultValue.
enum : long { kBadIndex = -2, kDefaultValue = -1 };

// One index field of a corner: a "-" for a relative index, an optional sign,
// the longest run of digits (0 when there is none); the rest of the field, up
// to the next "/" when toSlash, is passed over. Values past the int range fit no list.
inline __attribute__((always_inline)) long IndexField(Cursor& c, size_t count, bool zeroOk, bool toSlash) {
    const char* q = c.p;
    // The usual field: up to seven digits, then a "/", a blank or the end.
    if (byteio::kLittleEndianHost && c.readable - q >= 8) {
        uint64_t n = 0;
        const unsigned digits = LeadingDigits(q, n);
        const char* r = q + digits;
        if (digits > 0 && digits < 8 && r <= c.e && (r == c.e || IsBlank(*r) || (toSlash && *r == '/'))) {
            c.p = r;
            if (n == 0) return zeroOk ? kDefaultValue : kBadIndex;
            return n <= count ? static_cast<long>(n) - 1 : kBadIndex;
        }
    }
    const char* const start = q;
    const bool relative = q < c.e && *q == '-';
    q += relative;
    bool negative = false;
    if (q < c.e && (*q == '+' || *q == '-')) negative = *q++ == '-';
    const char* const digits = q;
    long n = 0;
    for (; q < c.e && IsDigit(*q); ++q)
        if (n <= INT_MAX) n = n * 10 + (*q - '0');
    // An index reads whole (an empty field aside): a sign without digits,
    // or bytes after them, is damage.
    const bool whole = (q > digits || q == start) && (q == c.e || IsBlank(*q) || (toSlash && *q == '/'));
    while (q < c.e && !IsBlank(*q) && !(toSlash && *q == '/')) ++q;
    c.p = q;
    if (!whole) c.Bad(start);
    if (negative) n = -n;
    if (relative) return n >= 1 && static_cast<unsigned long>(n) <= count ? static_cast<long>(count) - n : kBadIndex;
    if (n == 0 && zeroOk) return kDefaultValue;
    return n >= 1 && static_cast<unsigned long>(n) <= count ? n - 1 : kBadIndex;
}

struct Corner {
    long position;
    long uv;      // kDefaultValue for texture coordinate 0, (0, 0)
    long normal;  // kDefaultValue when the corner names none
};

using MaterialMap = std::unordered_map<std::string, int32_t>;

// One import's reading state, fed one line at a time.
class ObjParser {
public:
    ObjParser(ObjFile& file, CadGroupArray& groups, TexturePaths& textures, ObjImportCounts& counts)
        : file_(file), groups_(groups), textures_(textures), counts_(counts), ids_(groups) {
        uvs_.push_back(Uv{});
    }

    // Room for the values a file of this many bytes is likely to hold, so the
    // lists do not copy themselves while they grow; capped, and only address
    // space until values arrive.
    void ExpectBytes(uint64_t bytes) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes / 64, size_t{1} << 22));
        positions_.reserve(n);
        uvs_.reserve(n);
        normals_.reserve(n);
    }
    // Where the memory that holds the lines to come ends; it may go on past
    // their last line.
    void SetReadable(const char* end) { readable_ = end; }
    inline void Line(std::string_view raw);
    // Ends the last run and queues the closing status line.
    void Finish();
    const std::vector<std::string>& Status() const { return status_; }

private:
    void OtherLine(std::string_view raw);
    void Face(std::string_view rest);
    bool ReadCorners(Cursor& c);
    // The line being read is damaged.
    void Damaged();
    // The rest of a damaged line, when the bad field ends with a keyword
    // and what follows it is a whole statement, read as a line of its own.
    void Joined(const Cursor& c);
    static bool HoldsFields(std::string_view rest, int fields);
    // Whether every value the corner names is finite.
    bool NamesFinite(const Corner& k) const;
    void EmitTriangle(size_t k);
    void EndRun();
    void MaterialLibrary(const std::string& name);
    template <class T>
    void Take(std::string_view rest, std::vector<T>& out);
    // A value that does not read whole keeps its number, as one that is not finite.
    template <class T>
    __attribute__((noinline, cold)) void TakeDamaged(const Cursor& c, std::vector<T>& out);

    ObjFile& file_;
    CadGroupArray& groups_;
    TexturePaths& textures_;
    ObjImportCounts& counts_;
    const char* readable_ = nullptr;
    size_t line_ = 0;  // of the line being read, from 1
    FreeIdWalker ids_;
    int lastId_ = kFirstGroupId - 1;

    std::vector<Point3> positions_;
    std::vector<Uv> uvs_;  // entry 0 is the default (0, 0)
    std::vector<Point3> normals_;
    bool nonFinite_ = false;  // some value read is not finite: faces check what they name
    MaterialMap materials_;
    std::string materialKey_;  // reused, so a selection allocates nothing
    int32_t texture_ = 0;

    bool inRun_ = false;
    bool smoothPassed_ = false;  // the one "s" line a face may be followed by was passed over
    CadGroup* group_ = nullptr;  // made at the run's first triangle
    LowestPoint lowest_;         // of the run's corners, for its base point
    std::vector<Corner> corners_;
    std::vector<std::string> status_;
    size_t lastDamaged_ = 0;  // the line said damaged last
    bool joining_ = false;    // the statements of a damaged line are being read
    std::pair<std::string_view, std::string_view> next_;  // the next of them: keyword and rest
};

// A value that is not finite ("1e999", "nan") keeps its number in the list,
// so later indices still count right, but a face that names it is damaged.
// So does a value whose numbers do not read whole ("1.5x7"): it is kept as
// one that is not finite, and its line is said.
template <class T>
void ObjParser::Take(std::string_view rest, std::vector<T>& out) {
    Cursor c(rest, readable_);
    const double a = NextReal(c), b = NextReal(c);
    const double z = std::is_same_v<T, Uv> ? 0 : NextReal(c);
    // Fields past the ones kept (a texture coordinate's w, a position's
    // colour) are not kept, but they are numbers too, up to a comment.
    for (c.SkipBlanks(); c.p < c.e && *c.p != '#'; c.SkipBlanks()) NextReal(c);
    if (c.bad != nullptr) return TakeDamaged(c, out);
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(z)) nonFinite_ = true;
    if constexpr (std::is_same_v<T, Uv>) out.push_back(Uv{a, b});
    else out.push_back(Point3{a, b, z});
}

template <class T>
void ObjParser::TakeDamaged(const Cursor& c, std::vector<T>& out) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    nonFinite_ = true;
    if constexpr (std::is_same_v<T, Uv>) out.push_back(Uv{kNone, kNone});
    else out.push_back(Point3{kNone, kNone, kNone});
    Damaged();
    Joined(c);
}

void ObjParser::Damaged() {
    if (counts_.damagedLines > 0 && lastDamaged_ == line_) return;
    lastDamaged_ = line_;
    ++counts_.damagedLines;
    if (counts_.damagedAt.size() < ObjImportCounts::kMostPlacesSaid) counts_.damagedAt.push_back(line_);
}

// A line break damaged into another byte joins two lines: the field where
// they meet ends with the second one's keyword ("3Xv", "3Xf") and what
// follows holds the fields of a statement of its kind. The second is read on
// its own, so a value keeps its number and a whole face is made; the first
// is damage. Lines joined again are read one after another, never nested.
void ObjParser::Joined(const Cursor& c) {
    const char* const end = c.BadEnd();
    const std::string_view field(c.bad, static_cast<size_t>(end - c.bad));
    const std::string_view rest = Trim(std::string_view(end, static_cast<size_t>(c.e - end)));
    std::string_view keyword;
    for (const std::string_view word : {"vt", "vn", "v", "f"}) {
        if (field.size() >= word.size() && field.substr(field.size() - word.size()) == word) {
            keyword = word;
            break;
        }
    }
    if (keyword.empty() || !HoldsFields(rest, keyword == "vt" ? 2 : 3)) return;
    if (joining_) {
        next_ = {keyword, rest};
        return;
    }
    joining_ = true;
    for (std::pair<std::string_view, std::string_view> statement{keyword, rest}; !statement.first.empty();) {
        next_ = {};
        if (statement.first == "f") {
            inRun_ = true;
            smoothPassed_ = false;
            Face(statement.second);
        } else {
            if (inRun_) EndRun();
            if (statement.first == "v") Take(statement.second, positions_);
            else if (statement.first == "vt") Take(statement.second, uvs_);
            else Take(statement.second, normals_);
        }
        statement = next_;
    }
    joining_ = false;
}

// True when the text holds at least that many fields.
bool ObjParser::HoldsFields(std::string_view rest, int fields) {
    Cursor c(rest, rest.data() + rest.size());
    for (int i = 0; i < fields; ++i) {
        c.SkipBlanks();
        if (c.p == c.e) return false;
        while (c.p < c.e && !IsBlank(*c.p)) ++c.p;
    }
    return true;
}

inline __attribute__((always_inline)) void ObjParser::Line(std::string_view raw) {
    ++line_;
    // Nearly every line of a big file is a face or a value with no blank
    // around it: such a line is its own trimmed form, and its fields are
    // read straight away (the field readers pass over blanks).
    if (raw.size() > 2 && !IsBlank(raw.back())) {
        if (raw[0] == 'f' && IsBlank(raw[1])) {
            inRun_ = true;
            smoothPassed_ = false;
            Face(raw.substr(2));
            return;
        }
        if (!inRun_ && raw[0] == 'v') {
            if (IsBlank(raw[1])) return Take(raw.substr(2), positions_);
            if (raw[1] == 't' && IsBlank(raw[2])) return Take(raw.substr(3), uvs_);
            if (raw[1] == 'n' && IsBlank(raw[2])) return Take(raw.substr(3), normals_);
        }
    }
    OtherLine(raw);
}

void ObjParser::OtherLine(std::string_view raw) {
    const std::string_view line = Trim(raw);
    std::string_view rest;
    if (inRun_) {
        if (Keyword(line, "f", rest) || line == "f") {
            smoothPassed_ = false;
            Face(rest);
            return;
        }
        if (!smoothPassed_ && Keyword(line, "s", rest)) {
            smoothPassed_ = true;
            return;
        }
        EndRun();
    }
    if (line == "f") {  // a face without corners: read as one and skipped
        inRun_ = true;
        smoothPassed_ = false;
        Face(std::string_view());
        return;
    }
    if (line.size() < 2) return;
    switch (line[0]) {
        case 'v':
            if (Keyword(line, "v", rest)) Take(rest, positions_);
            else if (Keyword(line, "vt", rest)) Take(rest, uvs_);
            else if (Keyword(line, "vn", rest)) Take(rest, normals_);
            return;
        case 'f':
            if (Keyword(line, "f", rest)) {
                inRun_ = true;
                smoothPassed_ = false;
                Face(rest);
            }
            return;
        case 'm':
            if (Keyword(line, "mtllib", rest)) MaterialLibrary(std::string(rest));
            return;
        case 'u':
            if (Keyword(line, "usemtl", rest)) {
                materialKey_.assign(rest);
                const auto found = materials_.find(materialKey_);
                texture_ = found == materials_.end() ? 0 : found->second;
            }
            return;
        default:
            return;
    }
}

// Every corner is checked before anything is made, so a bad corner anywhere
// leaves the whole face out; the fields are read up to the first that does
// not read whole.
bool ObjParser::ReadCorners(Cursor& c) {
    corners_.clear();
    bool ok = true;
    const size_t positions = positions_.size(), uvs = uvs_.size() - 1, normals = normals_.size();
    for (c.SkipBlanks(); c.p < c.e; c.SkipBlanks()) {
        Corner k{IndexField(c, positions, false, true), kDefaultValue, kDefaultValue};
        if (c.p < c.e && *c.p == '/') {
            ++c.p;
            k.uv = IndexField(c, uvs, true, true);
            if (c.p < c.e && *c.p == '/') {
                ++c.p;
                k.normal = IndexField(c, normals, false, false);
            }
        }
        if (k.position == kBadIndex || k.uv == kBadIndex || k.normal == kBadIndex || (nonFinite_ && !NamesFinite(k)))
            ok = false;
        else corners_.push_back(k);
    }
    return ok && c.bad == nullptr && corners_.size() >= 3;
}

bool ObjParser::NamesFinite(const Corner& k) const {
    if (!IsFinite(positions_[static_cast<size_t>(k.position)])) return false;
    if (!IsFinite(uvs_[static_cast<size_t>(k.uv + 1)])) return false;
    return k.normal == kDefaultValue || IsFinite(normals_[static_cast<size_t>(k.normal)]);
}

void ObjParser::Face(std::string_view rest) {
    Cursor c(rest, readable_);
    if (!ReadCorners(c)) {
        ++counts_.skippedFaces;
        if (c.bad != nullptr) {
            Damaged();
            Joined(c);
        }
        return;
    }
    if (group_ == nullptr) {
        group_ = &groups_.AGroup.AddNew();
        lowest_ = LowestPoint();
        lastId_ = ids_.Next(lastId_ + 1);
        group_->SetId(lastId_);
    }
    for (size_t k = 2; k < corners_.size(); ++k) EmitTriangle(k);
}

// Triangle k - 1 of the fan: the first is corners 0, 1, 2; each later one takes
// corners 0 and 2 of the one before (normals as that one ended with) and corner k.
void ObjParser::EmitTriangle(size_t k) {
    CadTriangleArray& triangles = group_->triangles;
    CadTriangle& t = triangles.AddNew();
    const auto setCorner = [&](int at, const Corner& c) {
        t.Vertex(at) = positions_[static_cast<size_t>(c.position)];
        t.UvAt(at) = uvs_[static_cast<size_t>(c.uv + 1)];
        if (c.normal != kDefaultValue) t.Normal(at) = normals_[static_cast<size_t>(c.normal)];
    };
    if (k == 2) {
        setCorner(0, corners_[0]);
        setCorner(1, corners_[1]);
    } else {
        const CadTriangle& before = triangles[triangles.GetCount() - 2];
        t.vertex0 = before.vertex0, t.uv0 = before.uv0, t.normal0 = before.normal0;
        t.vertex1 = before.vertex2, t.uv1 = before.uv2, t.normal1 = before.normal2;
    }
    setCorner(2, corners_[k]);
    if (corners_[k].normal == kDefaultValue) {
        t.ComputeFaceNormal();
    } else if (k == 2 && (corners_[0].normal == kDefaultValue || corners_[1].normal == kDefaultValue)) {
        // The corners that name no normal take the face's; the others keep theirs.
        const Point3 given[2] = {t.normal0, t.normal1}, last = t.normal2;
        t.ComputeFaceNormal();
        if (corners_[0].normal != kDefaultValue) t.normal0 = given[0];
        if (corners_[1].normal != kDefaultValue) t.normal1 = given[1];
        t.normal2 = last;
    }
    t.textureIndex = texture_;
    for (int at = 0; at < 3; ++at) lowest_.Add(t.Vertex(at));
    ++counts_.triangles;
}

void ObjParser::EndRun() {
    if (group_ != nullptr) group_->UpdateBasePoint(lowest_);
    group_ = nullptr;
    inRun_ = false;
}

// A material's diffuse map: the first "map_Kd" before the next "newmtl" counts.
void ReadMaterials(std::string_view text, const std::string& folder, MaterialMap& materials,
                   TexturePaths& textures) {
    LineCursor cursor(text);
    std::string raw, pending;
    bool waiting = false;
    while (cursor.Next(raw)) {
        const std::string_view line = Trim(raw);
        std::string_view rest;
        if (Keyword(line, "newmtl", rest)) {
            if (waiting) materials[pending] = 0;
            pending.assign(rest);
            waiting = true;
        } else if (waiting && Keyword(line, "map_Kd", rest)) {
            textures.push_back(JoinInFolder(folder, rest));
            materials[pending] = textures.size() > INT32_MAX ? 0 : static_cast<int32_t>(textures.size());
            waiting = false;
        }
    }
}

void ObjParser::MaterialLibrary(const std::string& name) {
    std::string bytes, text;
    const std::string path = JoinInFolder(file_.directory, name);
    if (!file_.ReadLibrary(path, bytes)) {
        status_.push_back(FileLine(file_.fileName, FillMessage("Open Materials file failed (%s)", "s", name)));
        return;
    }
    if (!DecodeModelText(bytes, text)) text = LinesAsText(bytes);
    ReadMaterials(text, file_.directory, materials_, textures_);
}

void ObjParser::Finish() {
    if (inRun_) EndRun();
    if (counts_.damagedLines > 0)
        status_.push_back(FileLine(
            file_.fileName,
            DamagedAt("The OBJ file is damaged at line %d: a number or index there does not read whole, and no face "
                      "was made from it",
                      "The OBJ file is damaged at lines %s: numbers or indices there do not read whole, and no face "
                      "was made from them",
                      counts_.damagedAt, static_cast<size_t>(counts_.damagedLines))));
    std::string line = FillCountMessage("%d triangles loaded", "%d triangles loaded", "d", counts_.triangles);
    if (counts_.skippedFaces > 0)
        line += FillCountMessage(", %d face skipped", ", %d faces skipped", "d", counts_.skippedFaces);
    status_.push_back(FileLine(file_.fileName, line));
}

// Feeds the lines of a block that ends at a line break or at the end of the
// input (line ends LF, CR LF or CR). The memory holding the block may go on to
// readable.
bool FeedBlock(std::string_view block, ObjParser& parser, const char* readable = nullptr) {
    if (!IsValidUtf8(block)) {
        const std::string text = LinesAsText(block);
        return FeedBlock(text, parser);
    }
    const char* b = block.data();
    const char* const e = b + block.size();
    parser.SetReadable(readable != nullptr ? readable : e);
    if (std::memchr(b, '\r', block.size()) == nullptr) {
        while (b < e) {
            const char* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<size_t>(e - b)));
            if (nl == nullptr) nl = e;
            parser.Line(std::string_view(b, static_cast<size_t>(nl - b)));
            b = nl < e ? nl + 1 : e;
        }
        return true;
    }
    while (b < e) {
        const char* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<size_t>(e - b)));
        if (nl == nullptr) nl = e;
        for (const char* q = b;;) {
            const char* cr = static_cast<const char*>(std::memchr(q, '\r', static_cast<size_t>(nl - q)));
            if (cr == nullptr) {
                parser.Line(std::string_view(q, static_cast<size_t>(nl - q)));
                break;
            }
            parser.Line(std::string_view(q, static_cast<size_t>(cr - q)));
            q = cr + 1;
            if (q == nl) break;  // CR LF
        }
        b = nl < e ? nl + 1 : e;
    }
    return true;
}

// Where the complete lines of a partly read buffer end (0 when none ends yet):
// after its last LF, or after its last CR when a byte other than LF follows it.
size_t CompleteLines(std::string_view buffer) {
    const size_t lf = buffer.rfind('\n');
    if (lf != std::string_view::npos) return lf + 1;
    const size_t cr = buffer.rfind('\r');
    if (cr != std::string_view::npos && cr + 1 < buffer.size()) return cr + 1;
    return 0;
}

// Whole bytes in memory: UTF-16 and UTF-32 are decoded first.
bool FeedBytes(std::string_view bytes, ObjParser& parser) {
    const size_t start = Utf8Start(bytes);
    if (start == std::string_view::npos) {
        std::string text;
        return DecodeModelText(bytes, text) && FeedBlock(text, parser);
    }
    return FeedBlock(bytes.substr(start), parser);
}

// Streams a file through the parser in blocks, so memory holds one block and
// not the file.
bool FeedFile(const std::string& path, ObjParser& parser) {
    // Opened as every reader opens a file: a regular file the memory holds,
    // never waited on (a named pipe would block the program).
    FileSource file;
    if (!file.Open(path)) return false;
    parser.ExpectBytes(static_cast<uint64_t>(file.Size()));
    size_t offset = 0;
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<char> buffer(kBlock);
    size_t held = 0;
    bool first = true;
    for (;;) {
        if (buffer.size() - held < kBlock / 2) buffer.resize(buffer.size() * 2);  // a line longer than a block
        const size_t n = file.ReadAt(offset, buffer.data() + held, buffer.size() - held);
        offset += n;
        held += n;
        std::string_view data(buffer.data(), held);
        if (first && (held >= 4 || n == 0)) {
            first = false;
            const size_t start = Utf8Start(data);
            if (start == std::string_view::npos) {
                std::string bytes;
                return ReadWholeFile(path, bytes) && FeedBytes(bytes, parser);
            }
            if (start > 0) {
                std::memmove(buffer.data(), buffer.data() + start, held - start);
                held -= start;
                data = std::string_view(buffer.data(), held);
            }
        } else if (first) {
            continue;
        }
        const size_t cut = n == 0 ? held : CompleteLines(data);
        if (!FeedBlock(data.substr(0, cut), parser, buffer.data() + buffer.size())) return false;
        std::memmove(buffer.data(), buffer.data() + cut, held - cut);
        held -= cut;
        if (n == 0) return true;
    }
}

bool ReadFromDisk(const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes); }

}  // namespace

ObjFile::ObjFile() : source_(ReadFromDisk) {}

namespace {

// Runs one import; on a file that is not text everything it added is taken back.
template <class Feed>
bool RunImport(ObjFile& file, CadGroupArray& groups, TexturePaths& textures, ObjImportCounts& counts, Feed feed) {
    counts = ObjImportCounts();
    const size_t groupsBefore = groups.GetCount();
    const size_t texturesBefore = textures.size();
    ObjParser parser(file, groups, textures, counts);
    if (!feed(parser)) {
        groups.AGroup.RemoveAt(groupsBefore, groups.GetCount() - groupsBefore);
        textures.resize(texturesBefore);
        counts = ObjImportCounts();
        return false;
    }
    parser.Finish();
    counts.read = true;
    for (const std::string& line : parser.Status()) file.SendStatus(line);
    return true;
}

}  // namespace

int ObjFile::Import(const std::string& path, CadGroupArray& groups, TexturePaths& textures) {
    fileName = path;
    directory = FolderOf(path);
    if (!RunImport(*this, groups, textures, counts_, [&](ObjParser& p) { return FeedFile(path, p); }))
        ShowPathError("Open failed %s", path);
    return 1;
}

bool ObjFile::ImportBytes(std::string_view bytes, CadGroupArray& groups, TexturePaths& textures) {
    return RunImport(*this, groups, textures, counts_, [&](ObjParser& p) {
        p.ExpectBytes(bytes.size());
        return FeedBytes(bytes, p);
    });
}

std::string JoinInFolder(const std::string& folder, std::string_view name) {
    std::string n(name);
    for (char& c : n)
        if (c == '\\') c = '/';
    bool escapes = !n.empty() && n[0] == '/';
    if (n.size() >= 2 && n[1] == ':') escapes = true;  // a drive letter
    for (size_t at = 0; !escapes && at <= n.size();) {
        const size_t end = std::min(n.find('/', at), n.size());
        escapes = n.compare(at, end - at, "..") == 0;
        at = end + 1;
    }
    if (escapes) n = n.substr(n.find_last_of('/') == std::string::npos ? 0 : n.find_last_of('/') + 1);
    return PathInFolder(folder, n);
}
