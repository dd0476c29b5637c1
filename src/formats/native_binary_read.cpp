// Reader of the binary encoding: length-prefixed sections and sub-blocks, each
// bounded by its parent. No count is trusted: records are read while they are
// there, so a damaged count or a file cut short keeps every complete record
// before the damage, and reading stops there.
#include "formats/native_binary_read.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/byte_io.h"
#include "formats/native_strings.h"

namespace {

constexpr size_t kHeaderBytes = 19;

// The sections this build reads, in the order every writer puts them (Insert
// passes the settings over, knowing them); only the strings section may be
// missing from that order.
constexpr std::string_view kOrder[] = {"[TEXTURES]", "[GROUP]",       "[LINES]",   "[TRIANGLES]",
                                       "[TEXT]",     kUtf8StringsTag, "[SETTINGS]"};
constexpr int kPlaces = static_cast<int>(std::size(kOrder));
constexpr int kTextPlace = 4, kStringsPlace = 5;
constexpr size_t kLongestTag = 11;

// A section's place in that order; -1 for a name this build does not know.
int PlaceOf(std::string_view tag) {
    const auto found = std::find(std::begin(kOrder), std::end(kOrder), tag);
    return found == std::end(kOrder) ? -1 : static_cast<int>(found - std::begin(kOrder));
}
bool KnownSection(std::string_view tag) { return PlaceOf(tag) >= 0; }

// A section's head as stored: its length L, and its tag when the tag's
// length is one a writer gives and its bytes are there.
struct SectionHead {
    int32_t length = 0;
    bool tagRead = false;
    std::string tag;
    // L leads past the tag and stays within the file.
    bool sound = false;
};

class BinaryReader {
public:
    BinaryReader(ByteReader& in, NativeSink& sink) : in_(in), sink_(sink), fileEnd_(in.Limit()) {}

    // Finds the "[UTF8]" section and reads its entries, so that names and
    // texts take their whole strings as they are read and each text is laid
    // out once. The section is where a writer puts it (after "[TEXT]", before
    // "[SETTINGS]"): known by its tag, or, when its tag or length is damaged,
    // by a tag one byte from its own or by entries whose checks hold, and
    // delimited by its length or else by its entries.
    void ReadStringsAhead();
    // The "[UTF8]" section's head was damaged, and the byte where it starts.
    bool StringsHeadDamaged() const { return stringsHeadDamaged_; }
    size_t StringsAt() const { return stringsHeadDamaged_ ? strings_.at : 0; }
    // Sections of a name this build does not know (or whose tag cannot be
    // read), passed over by their lengths, and the byte of the first.
    long UnknownSections() const { return unknownSections_; }
    size_t FirstUnknownAt() const { return firstUnknownAt_; }
    // Sections whose damaged tag was read as the one a writer puts there,
    // and the byte of the first.
    long DamagedTags() const { return damagedTags_; }
    size_t FirstDamagedTagAt() const { return firstDamagedTagAt_; }
    // False when reading stopped at damage or where the file ends.
    bool Sections();
    // True when the file ended before the settings section that every writer
    // puts last: it was cut short at a section's end (or right after its header).
    bool EndedEarly() const { return !sawSettings_; }
    // After a false Sections: whether reading stopped because the file ends
    // there (a cut), and the byte where the count, record or section that
    // could not be read starts.
    bool RanOut() const { return ranOut_; }
    size_t StoppedAt() const { return item_; }
    size_t FileEnd() const { return fileEnd_; }
    void Totals(NativeReadResult& result) const {
        result.lineTotal = lineTotal_;
        result.triangleTotal = triangleTotal_;
        result.linesRead = linesKept_;
        result.trianglesRead = trianglesKept_;
    }

private:
    // n more bytes are there; when they are not and the file's end is the
    // limit, the file was cut there.
    bool Fits(size_t n) {
        if (n <= in_.Left()) return true;
        ranOut_ = in_.Limit() == fileEnd_;
        return false;
    }
    bool I8(int8_t& v) { return Fits(1) && in_.I8(v); }
    bool I32(int32_t& v) { return Fits(4) && in_.I32(v); }
    bool F64(double& v) { return Fits(8) && in_.F64(v); }
    bool Point(Point3& p) { return Fits(24) && in_.F64(p.x) && in_.F64(p.y) && in_.F64(p.z); }
    const char* Take(size_t n) { return Fits(n) ? in_.Take(n) : nullptr; }
    // Copies the bytes out: a streamed input reuses its window.
    bool String(std::string& out);
    // A count starts the records after it: it must not be negative; records
    // are then read while they are there, so a count larger than the records
    // keeps the ones before the damage or the cut.
    bool Count(int32_t& n) {
        item_ = in_.Pos();
        return I32(n) && n >= 0;
    }
    // Where the records of a section that ends at end stop: before its
    // "[END]", which no record may take.
    size_t RecordsEnd(size_t end) const;
    // The "[END]" STRING stands at that byte.
    bool EndStringAt(size_t at) const;
    SectionHead HeadAt(size_t at) const;
    // A section's head stands at that byte (its length may run past the
    // file's end, as in a file cut short), or the file ends there.
    bool NextSectionAt(size_t at) const;
    // Where a section whose tag cannot be read ends when its length leads to
    // the next section's head; 0 when it does not.
    size_t SkippedEnd(size_t at, int32_t length) const {
        if (length < 6 || static_cast<size_t>(length) > fileEnd_ - at) return 0;
        return NextSectionAt(at + static_cast<size_t>(length)) ? at + static_cast<size_t>(length) : 0;
    }
    // How many bytes of the tag STRING of a section that starts at `at`
    // differ from those of `known`: its characters, and its length when
    // lengthToo; SIZE_MAX when the file ends before them. The characters
    // stand after L and the tag's length, whatever that length says.
    size_t TagBytesOff(size_t at, std::string_view known, bool lengthToo) const;
    // The place of the section a writer puts where a section whose tag this
    // build does not know (or cannot read) starts, when its tag is one byte
    // from that section's own: after the section of place `before`, the next
    // in the writer's order (the strings section aside, found by its own
    // way), with a length that leads past that tag to the next section's head
    // (or the file's end), and that section, when known, of a later place.
    // -1 otherwise: a section of another name, passed over as unknown.
    int DamagedTagPlace(size_t at, int32_t length, int before) const;
    // Where the "[UTF8]" section that starts at `at` ends, 0 when the section
    // there is not it; damaged says its head was. Entries are followed in one
    // section of a read at most: a walk may cross the rest of the file.
    size_t StringsSectionEnd(size_t at, const SectionHead& head, bool& damaged);
    void Unknown(size_t at) {
        if (unknownSections_++ == 0) firstUnknownAt_ = at;
    }
    bool Section(std::string_view tag, bool pastEnd, bool& closed);
    bool SubBlocks(bool (BinaryReader::*handle)(std::string_view));
    bool GroupBlock(std::string_view tag);
    bool SettingsBlock(std::string_view tag);
    bool Textures();
    bool Lines();
    bool Triangles();
    bool Texts();

    ByteReader& in_;
    NativeSink& sink_;
    const size_t fileEnd_;
    bool sawSettings_ = false;
    bool ranOut_ = false;
    size_t item_ = kHeaderBytes;  // where the thing being read starts
    long lineTotal_ = -1, triangleTotal_ = -1;
    long linesKept_ = 0, trianglesKept_ = 0;
    // The "[UTF8]" section found ahead: its start and its end.
    struct {
        size_t at = SIZE_MAX, end = 0;
    } strings_;
    bool stringsHeadDamaged_ = false;
    bool entriesWalked_ = false;  // a section was followed entry by entry
    long unknownSections_ = 0;
    size_t firstUnknownAt_ = 0;
    int placeRead_ = -1;  // the place of the last known section read
    long damagedTags_ = 0;
    size_t firstDamagedTagAt_ = 0;
};

bool BinaryReader::String(std::string& out) {
    int16_t n;
    std::string_view bytes;
    if (!(Fits(2) && in_.I16(n) && n >= 0 && static_cast<size_t>(n) <= kMaxBinaryString &&
          Fits(static_cast<size_t>(n)) && in_.Raw(static_cast<size_t>(n), bytes)))
        return false;
    out.assign(bytes.data(), bytes.size());
    return true;
}

bool BinaryReader::EndStringAt(size_t at) const {
    char bytes[kSectionEndString.size()];
    return in_.PeekAt(at, bytes, sizeof bytes) && std::string_view(bytes, sizeof bytes) == kSectionEndString;
}

size_t BinaryReader::RecordsEnd(size_t end) const {
    const size_t n = kSectionEndString.size();
    if (end - in_.Pos() >= n && EndStringAt(end - n)) return end - n;
    return end;
}

SectionHead BinaryReader::HeadAt(size_t at) const {
    SectionHead head;
    char bytes[6];
    if (fileEnd_ - at < sizeof bytes || !in_.PeekAt(at, bytes, sizeof bytes)) return head;
    head.length = byteio::LoadLe<int32_t>(bytes);
    const auto n = byteio::LoadLe<int16_t>(bytes + 4);
    if (n < 0 || static_cast<size_t>(n) > kMaxBinaryString || static_cast<size_t>(n) > fileEnd_ - at - 6) return head;
    head.tag.resize(static_cast<size_t>(n));
    head.tagRead = in_.PeekAt(at + 6, head.tag.data(), head.tag.size());
    head.sound = head.tagRead && head.length >= 6 + n && static_cast<size_t>(head.length) <= fileEnd_ - at;
    return head;
}

bool BinaryReader::NextSectionAt(size_t at) const {
    if (at == fileEnd_) return true;
    const SectionHead head = HeadAt(at);
    return head.tagRead && !head.tag.empty() && head.tag[0] == '[' &&
           head.length >= static_cast<int32_t>(6 + head.tag.size());
}

size_t BinaryReader::TagBytesOff(size_t at, std::string_view known, bool lengthToo) const {
    char bytes[2 + kLongestTag];
    const size_t n = 2 + known.size();
    if (fileEnd_ - at < 4 + n || !in_.PeekAt(at + 4, bytes, n)) return SIZE_MAX;
    size_t differ = 0;
    if (lengthToo) {
        char length[2];
        byteio::StoreLe<int16_t>(length, static_cast<int16_t>(known.size()));
        differ += (bytes[0] != length[0] ? 1 : 0) + (bytes[1] != length[1] ? 1 : 0);
    }
    for (size_t i = 0; i < known.size(); ++i) differ += bytes[2 + i] != known[i] ? 1 : 0;
    return differ;
}

int BinaryReader::DamagedTagPlace(size_t at, int32_t length, int before) const {
    int place = before + 1;
    if (place == kStringsPlace) place = kStringsPlace + 1;
    if (place >= kPlaces) return -1;
    const std::string_view tag = kOrder[place];
    if (length < static_cast<int32_t>(6 + tag.size()) || SkippedEnd(at, length) == 0 ||
        TagBytesOff(at, tag, true) > 1)
        return -1;
    const SectionHead next = HeadAt(at + static_cast<size_t>(length));
    return next.sound && KnownSection(next.tag) && PlaceOf(next.tag) <= place ? -1 : place;
}

size_t BinaryReader::StringsSectionEnd(size_t at, const SectionHead& head, bool& damaged) {
    const bool exact = head.sound && head.tag == kUtf8StringsTag;
    // A tag one byte from "[UTF8]" is its own, damaged (with its length
    // damaged too, as its entries then show where it ends).
    const std::string_view own(kUtf8StringsTag);
    const bool tagLike = exact || TagBytesOff(at, own, false) <= 1;
    const size_t payload = at + 6 + own.size();
    damaged = !exact;
    const size_t byLength = at + static_cast<size_t>(head.length);
    if (tagLike && head.length >= 0 && static_cast<size_t>(head.length) <= fileEnd_ - at &&
        byLength >= payload + 4 + kSectionEndString.size() && NextSectionAt(byLength) &&
        (exact || EndStringAt(byLength - kSectionEndString.size())))
        return byLength;
    // The entries lead to the section's "[END]", and the next section's head
    // follows it; a tag of another name must hold a check that holds.
    bool checkHolds = false;
    const size_t byShape =
        std::exchange(entriesWalked_, true) ? 0 : Utf8SectionEndByShape(in_, payload, fileEnd_, checkHolds);
    if (byShape != 0 && NextSectionAt(byShape) && (tagLike || checkHolds)) {
        damaged = true;
        return byShape;
    }
    // A sound head of its own tag is read by its length, as it stands.
    return exact ? byLength : 0;
}

// Only the heads of the sections are read here, a few bytes each, never the
// records between them.
void BinaryReader::ReadStringsAhead() {
    bool afterText = false, nextToText = false, found = false;
    int before = -1;  // the place of the last known section, as the section loop finds it
    for (size_t at = kHeaderBytes; fileEnd_ - at >= 6;) {
        const SectionHead head = HeadAt(at);
        int place = head.sound ? PlaceOf(head.tag) : -1;
        if (place < 0) place = DamagedTagPlace(at, head.length, before);
        if (place >= 0 && place != PlaceOf(head.tag)) {
            // A damaged tag of the section a writer puts here.
            before = place;
            nextToText = place == kTextPlace;
            afterText = afterText || nextToText;
            at += static_cast<size_t>(head.length);
            continue;
        }
        const bool known = place >= 0;
        // Only the first such section after the texts is where a writer puts
        // it; one whose tag is damaged stands right after them.
        if (afterText && !found && (head.tag == kUtf8StringsTag || (nextToText && !known))) {
            bool damaged = false;
            const size_t end = StringsSectionEnd(at, head, damaged);
            if (end != 0) {
                in_.SetLimit(fileEnd_);
                in_.Seek(at + 6 + std::strlen(kUtf8StringsTag));
                in_.SetLimit(end);
                sink_.Utf8().ReadSection(in_, RecordsEnd(end), true);
                strings_ = {at, end};
                stringsHeadDamaged_ = damaged;
                found = true;
                before = kStringsPlace;
                at = end;
                continue;
            }
        }
        if (!head.sound) {
            // Passed over when its length leads to the next section, as the
            // section loop does.
            const size_t end = SkippedEnd(at, head.length);
            if (end == 0) return;
            at = end;
            nextToText = false;
            continue;
        }
        nextToText = head.tag == "[TEXT]";
        afterText = afterText || nextToText;
        if (known) before = place;
        if (head.tag == kUtf8StringsTag) {
            // Elsewhere its entries name no record: each is said.
            in_.SetLimit(fileEnd_);
            in_.Seek(at + 6 + head.tag.size());
            in_.SetLimit(at + static_cast<size_t>(head.length));
            sink_.Utf8().ReadSection(in_, RecordsEnd(in_.Limit()), false);
            found = true;
        }
        at += static_cast<size_t>(head.length);
    }
}

// A section whose length runs past the end of the file is read up to the
// end: the records before the cut are kept, and reading stops there.
bool BinaryReader::Sections() {
    in_.SetLimit(fileEnd_);
    if (!in_.Seek(kHeaderBytes)) return false;
    while (in_.Left() > 0) {
        const size_t start = item_ = in_.Pos();
        if (start == strings_.at) {
            in_.Seek(strings_.end);  // read ahead
            placeRead_ = kStringsPlace;
            continue;
        }
        int32_t length;
        std::string tag;
        if (!I32(length)) return false;
        const bool tagRead = String(tag) && length >= 0 && static_cast<size_t>(length) >= in_.Pos() - start;
        int place = tagRead ? PlaceOf(tag) : -1;
        if (place < 0 && (place = DamagedTagPlace(start, length, placeRead_)) >= 0) {
            // Read as the section a writer puts here, its payload after the
            // tag's own bytes.
            if (damagedTags_++ == 0) firstDamagedTagAt_ = start;
            tag = kOrder[place];
            ranOut_ = false;
            in_.SetLimit(fileEnd_);
            in_.Seek(start + 6 + tag.size());
        } else if (!tagRead) {
            // A tag that cannot be read, or a length short of it: when the
            // length leads to the next section's head, the section is one of
            // a name not known, passed over; otherwise reading stops here.
            const size_t end = SkippedEnd(start, length);
            if (end == 0) return false;
            ranOut_ = false;
            Unknown(start);
            in_.SetLimit(fileEnd_);
            in_.Seek(end);
            continue;
        }
        if (place < 0) Unknown(start);
        else placeRead_ = place;
        const bool pastEnd = static_cast<size_t>(length) > fileEnd_ - start;
        const size_t end = pastEnd ? fileEnd_ : start + static_cast<size_t>(length);
        in_.SetLimit(end);
        bool closed = false;
        if (!Section(tag, pastEnd, closed)) return false;
        if (pastEnd) {
            // Every record was there: the file ends before the section's
            // "[END]" (a cut), or else the length itself is damaged.
            closed = closed || EndStringAt(in_.Pos());
            ranOut_ = !closed;
            if (closed) item_ = start;
            return false;
        }
        in_.SetLimit(fileEnd_);
        in_.Seek(end);
    }
    return true;
}

// closed says the section's "[END]" was read (by its sub-blocks).
bool BinaryReader::Section(std::string_view tag, bool pastEnd, bool& closed) {
    sawSettings_ = sawSettings_ || tag == "[SETTINGS]";
    const auto records = [this, pastEnd](bool (BinaryReader::*read)()) {
        if (!pastEnd) in_.SetLimit(RecordsEnd(in_.Limit()));
        return (this->*read)();
    };
    const auto subBlocks = [this, &closed](bool (BinaryReader::*handle)(std::string_view)) {
        return closed = SubBlocks(handle);
    };
    if (tag == "[TEXTURES]") return records(&BinaryReader::Textures);
    if (tag == "[GROUP]") return subBlocks(&BinaryReader::GroupBlock);
    if (tag == "[LINES]") return records(&BinaryReader::Lines);
    if (tag == "[TRIANGLES]") return records(&BinaryReader::Triangles);
    if (tag == "[TEXT]") return records(&BinaryReader::Texts);
    // The strings were read ahead; Insert takes coordinates as stored, so it
    // skips the settings.
    if (tag == "[SETTINGS]" && !sink_.Inserting()) return subBlocks(&BinaryReader::SettingsBlock);
    return true;
}

// Sub-blocks (tag, then a length that counts from itself) until "[END]".
bool BinaryReader::SubBlocks(bool (BinaryReader::*handle)(std::string_view)) {
    const size_t sectionEnd = in_.Limit();
    for (;;) {
        item_ = in_.Pos();
        std::string tag;
        if (!String(tag)) return false;
        if (tag == "[END]") return true;
        const size_t start = in_.Pos();
        int32_t length;
        if (!I32(length) || length < 4) return false;
        // A sub-block may run past the end of the file only in a section
        // that does (a cut); otherwise its length is damaged.
        const bool pastEnd = static_cast<size_t>(length) > sectionEnd - start;
        if (pastEnd && sectionEnd != fileEnd_) return false;
        const size_t end = pastEnd ? sectionEnd : start + static_cast<size_t>(length);
        in_.SetLimit(end);
        if (!(this->*handle)(tag)) return false;
        if (pastEnd) return !(ranOut_ = true);
        in_.SetLimit(sectionEnd);
        in_.Seek(end);
    }
}

bool BinaryReader::GroupBlock(std::string_view tag) {
    int32_t n;
    if (tag == "[NAMES]") {
        if (!Count(n)) return false;
        for (int32_t i = 0; i < n; ++i) {
            item_ = in_.Pos();
            std::string name, description;
            if (!String(name) || !String(description)) return false;
            sink_.Name(Latin1ToUtf8(name), Latin1ToUtf8(description));
        }
    } else if (tag == "[ID]") {
        if (!Count(n)) return false;
        for (int32_t i = 0; i < n; ++i) {
            item_ = in_.Pos();
            int32_t groupId, nameIndex;
            if (!Fits(8) || !in_.I32(groupId) || !in_.I32(nameIndex)) return false;
            sink_.Link(groupId, nameIndex);
        }
    }
    return true;
}

bool BinaryReader::SettingsBlock(std::string_view tag) {
    if (tag != "[ORIGIN_OFFSET]") return true;
    Point3 offset;
    item_ = in_.Pos();
    if (!Point(offset)) return false;
    sink_.Target().originOffset = offset;
    return true;
}

bool BinaryReader::Textures() {
    sink_.TextureSection();
    int32_t n;
    if (!Count(n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        std::string name;
        if (!String(name)) return false;
        sink_.Texture(FileNameToUtf8(name));
    }
    return true;
}

Point3 LoadPoint(const char* p) {
    return {byteio::LoadF64(p), byteio::LoadF64(p + 8), byteio::LoadF64(p + 16)};
}

// Line and triangle records have a fixed size, so each record is taken whole
// and decoded in place.
bool BinaryReader::Lines() {
    int32_t n;
    if (!Count(n)) return false;
    sink_.Target().lineTotal = lineTotal_ = n;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        const char* p = Take(kLineRecord);
        if (p == nullptr) return false;
        CadLine line;
        line.p0 = LoadPoint(p);
        line.p1 = LoadPoint(p + 24);
        line.color0 = LoadPoint(p + 48);
        line.color1 = LoadPoint(p + 72);
        line.isSnapLine = byteio::LoadLe<int32_t>(p + 96);
        linesKept_ += sink_.Line(line, byteio::LoadLe<int32_t>(p + 100)) ? 1 : 0;
    }
    return true;
}

bool BinaryReader::Triangles() {
    int32_t n;
    if (!Count(n)) return false;
    sink_.Target().triangleTotal = triangleTotal_ = n;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        const char* p = Take(kTriangleRecord);
        if (p == nullptr) return false;
        const bool kept = sink_.Triangle(byteio::LoadLe<int32_t>(p + 268), [p] {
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
        trianglesKept_ += kept ? 1 : 0;
    }
    return true;
}

bool BinaryReader::Texts() {
    int32_t n;
    if (!Count(n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        item_ = in_.Pos();
        std::string text, font;
        Point3 insertion, colour;
        int8_t justification, mirrored, plane;
        double angle, height;
        int32_t groupId;
        if (!String(text) || !Point(insertion) || !I8(justification) || !I8(mirrored) || !I8(plane) ||
            !F64(angle) || !F64(height) || !Point(colour) || !I32(groupId) || !String(font))
            return false;
        CadText record;
        record.text = Latin1ToText(text);
        sink_.Text(record, insertion, justification, mirrored, plane, angle, height, colour, Latin1ToUtf8(font),
                   groupId);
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
    reader.ReadStringsAhead();
    const bool whole = reader.Sections();
    if (!whole) {
        result.damaged = true;
        result.endedEarly = reader.RanOut();
        result.damagedAt = reader.StoppedAt();
    } else if (reader.EndedEarly()) {
        result.damaged = result.endedEarly = true;
        result.damagedAt = reader.FileEnd();
    }
    sink.Finish(whole);
    reader.Totals(result);
    result.stringsHeadDamaged = reader.StringsHeadDamaged();
    result.stringsAt = reader.StringsAt();
    result.unknownSections = reader.UnknownSections();
    result.unknownSectionsAt = reader.FirstUnknownAt();
    result.damagedTags = reader.DamagedTags();
    result.damagedTagsAt = reader.FirstDamagedTagAt();
    result.offsetDropped = sink.OffsetDroppedBy();
    result.unusableStrings = sink.Utf8().Unusable();
    result.unusableStringsAt = sink.Utf8().FirstUnusableAt();
}
