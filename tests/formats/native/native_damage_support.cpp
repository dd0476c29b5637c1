// Record accounting of damaged native files.
#include "native_damage_support.h"

#include <algorithm>
#include <cstdio>

#include "formats/native_sink.h"
#include "formats/native_strings.h"
#include "formats/text_decode.h"
#include "native_test_support.h"

namespace {

// Each call gives a line from (x, y, 0.25) to (x + 1.5, y - 2, 3), so lines at different x or y
// give different keys, and no coordinate is zero in every case.
CadLine LineOf(double x, double y) {
    CadLine l;
    l.SetP0(x, y, 0.25);
    l.SetP1(x + 1.5, y - 2, 3);
    l.SetColor0(0.5, 0.25, 1);
    return l;
}

// Only the second vertex gets a UV. The texture index is stored as given, so 0 can be passed for a
// triangle with no texture, as the third group uses.
CadTriangle TriangleOf(double x, int32_t texture) {
    CadTriangle t;
    t.SetVertex0(x, 0, 0);
    t.SetVertex1(x + 1, 0.5, 0);
    t.SetVertex2(x, 1, 2);
    t.textureIndex = texture;
    t.UvAt(1) = {0.5, 1};
    return t;
}

// The text is laid out from the content only after the attributes and font name are set on the new
// entry.
void AddText(CadTextArray& texts, const std::u16string& content, double x, const std::string& font) {
    CadText& t = texts.AddNew();
    t.SetAttributes({x, 2, 3}, 2, 0, 1, 30, 1.5, {1, 0.5, 0});
    t.SetFontName(font);
    t.Layout(content);
}

// Nine significant digits make the key of a value summed with the offset match the value read
// back. A -0 tests equal to 0, so it prints "0" rather than "-0", and the two give one key.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v == 0 ? 0.0 : v);
    return buf;
}

// The offset is added back to each coordinate. For example, p (1, 2, 0) with off (5, -2, 0) gives
// "6,0,0".
std::string Pt(const Point3& p, const Point3& off) {
    return Number(p.x + off.x) + "," + Number(p.y + off.y) + "," + Number(p.z + off.z);
}
std::string Pt(const Point3& p) { return Pt(p, Point3{}); }

// With latin set, the string goes through the Latin form and back to UTF-8, so the key holds only
// what that form keeps of it.
std::string Str(const std::string& utf8, bool latin) { return latin ? Latin1ToUtf8(LatinStringOf(utf8)) : utf8; }

// Both colours are written without the offset. The snap flag and the group id keep equal geometry
// in different roles or groups as separate keys.
std::string LineKey(const CadLine& l, int32_t snap, int32_t id, const Point3& off) {
    return Pt(l.p0, off) + ";" + Pt(l.p1, off) + ";" + Pt(l.color0) + ";" + Pt(l.color1) + ";" +
           std::to_string(snap) + ";" + std::to_string(id);
}

// The texture as its index, or, given the document's textures and the ones
// a read kept, as its file ("-" for none, or one the read lost).
std::string TextureOf(int32_t index, const TexturePaths* textures, const TexturePaths* kept) {
    // With no kept list, the raw index is the key, so the two overloads of RecordsOf never compare
    // paths.
    if (kept == nullptr) return std::to_string(index);
    // The index is 1-based. Index 0, or 3 when there are two textures, names no file and gives
    // "-".
    if (index < 1 || static_cast<size_t>(index) > textures->size()) return "-";
    const std::string& path = (*textures)[static_cast<size_t>(index) - 1];
    // For example, index 2 gives "/models/stone.png" only if the read's list still holds that
    // path. Otherwise it gives "-", so the triangle still matches on everything else.
    return std::find(kept->begin(), kept->end(), path) != kept->end() ? path : "-";
}

std::string TriangleKey(const CadTriangle& t, int32_t id, const Point3& off, const TexturePaths* textures,
                        const TexturePaths* kept) {
    std::string key;
    // Only the vertices get the offset. Colours and normals are keyed as they are.
    for (int c = 0; c < 3; ++c) key += Pt(t.Vertex(c), off) + ";" + Pt(t.Color(c)) + ";" + Pt(t.Normal(c)) + ";";
    for (int c = 0; c < 3; ++c) key += Number(t.UvAt(c).u) + "," + Number(t.UvAt(c).v) + ";";
    return key + TextureOf(t.textureIndex, textures, kept) + ";" + std::to_string(id);
}

// Justification, mirrored and plane are joined with no separator between them.
std::string TextKey(const CadText& t, int32_t id, const Point3& off, bool latin) {
    return Str(TextToUtf8(t.text), latin) + ";" + Str(t.fontName, latin) + ";" + Pt(t.baseLine.p0, off) + ";" +
           Pt(t.baseLine.color0) + ";" + std::to_string(t.justification) + std::to_string(t.mirrored) +
           std::to_string(t.plane) + ";" + Number(t.angle) + ";" + Number(t.height) + ";" + std::to_string(id);
}

}  // namespace

TestDoc EveryRecordKind(bool wideStrings) {
    TestDoc doc;
    // Triangles use 1-based indexes into this list: group 0 uses wood, group 1 and the top-level
    // triangle use stone, and group 2 uses none.
    doc.textures = {"/models/wood.png", "/models/stone.png"};
    doc.names.AddNew() = GroupName{"walls", "outer, north"};
    doc.names.AddNew() = GroupName{wideStrings ? "Дом" : "roof", "tiles"};
    doc.names.AddNew() = GroupName{"\"a\", b", ""};  // a name the text encoding quotes
    // The links pair group ids 300 to 302 with names 1 to 3, matching the ids the loop below gives
    // the groups.
    doc.links.AddNew() = GroupNameLink{300, 1};
    doc.links.AddNew() = GroupNameLink{301, 2};
    doc.links.AddNew() = GroupNameLink{302, 3};
    // Each group's lines sit 10 units apart in x, so no two groups share a line key.
    for (int g = 0; g < 3; ++g) {
        CadGroup& group = doc.groups.AGroup.AddNew();
        group.SetId(300 + g);
        group.AddLine(LineOf(10 * g, 1));
        group.AddLine(LineOf(10 * g, 2));
        group.AddTriangle(TriangleOf(10 * g, g == 2 ? 0 : 1 + g));
        // With wideStrings, only group 1 gets the wide text. Its text encoding then needs the
        // "[UTF8]" section.
        AddText(group.texts, g == 1 && wideStrings ? u"Дата" : u"Label", 10 * g, "stdtext");
        // Only groups 0 and 1 get a snap line, so group 2 is the group without one.
        if (g < 2) {
            CadLine snap = LineOf(10 * g, 5);
            snap.isSnapLine = 1;
            group.AddLine(snap);
        }
    }
    doc.lines.Add(new CadLine(LineOf(-5, 0)));
    doc.lines.Add(new CadLine(LineOf(-6, 0)));
    doc.triangles.Add(new CadTriangle(TriangleOf(-5, 2)));
    AddText(doc.texts, u"Top, level", -5, "stdtext");
    doc.originOffset = {5, -2, 0};
    return doc;
}

namespace {

// Records are keyed the same way in both documents, so Compare can match them as strings. Each key
// carries the group id, or 0 at the top level.
HeldRecords Records(const TestDoc& doc, bool latin, const TexturePaths* kept) {
    const TexturePaths* textures = &doc.textures;
    HeldRecords r;
    auto& of = r.of;
    const Point3 off = doc.originOffset;
    for (const std::string& t : doc.textures) of[static_cast<int>(Held::kTextures)].insert(t);
    // Counting starts at index 1, so the name at index 0 is not a record.
    for (size_t i = 1; i < doc.names.GetCount(); ++i)
        of[static_cast<int>(Held::kNames)].insert(Str(doc.names[i].name, latin) + "\x1F" +
                                                  Str(doc.names[i].description, latin));
    for (size_t i = 0; i < doc.links.GetCount(); ++i)
        of[static_cast<int>(Held::kLinks)].insert(std::to_string(doc.links[i].groupId) + "," +
                                                  std::to_string(doc.links[i].nameIndex));
    auto& lines = of[static_cast<int>(Held::kLines)];
    auto& triangles = of[static_cast<int>(Held::kTriangles)];
    auto& texts = of[static_cast<int>(Held::kTexts)];
    // Top-level lines keep their own snap flag and take id 0.
    for (size_t i = 0; i < doc.lines.GetCount(); ++i) lines.insert(LineKey(doc.lines[i], doc.lines[i].isSnapLine, 0, off));
    for (size_t i = 0; i < doc.triangles.GetCount(); ++i) triangles.insert(TriangleKey(doc.triangles[i], 0, off, textures, kept));
    for (size_t i = 0; i < doc.texts.GetCount(); ++i) texts.insert(TextKey(doc.texts[i], 0, off, latin));
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) {
        const CadGroup& group = doc.groups[g];
        for (size_t i = 0; i < group.lines.GetCount(); ++i) lines.insert(LineKey(group.lines[i], 0, group.id, off));
        // Snap lines count only when the group's snapLinesFixed is set. Otherwise they are the
        // group's own marker and no record.
        if (group.snapLinesFixed != 0)
            for (size_t i = 0; i < group.snapLines.GetCount(); ++i)
                lines.insert(LineKey(group.snapLines[i], 1, group.id, off));
        for (size_t i = 0; i < group.triangles.GetCount(); ++i)
            triangles.insert(TriangleKey(group.triangles[i], group.id, off, textures, kept));
        for (size_t i = 0; i < group.texts.GetCount(); ++i) texts.insert(TextKey(group.texts[i], group.id, off, latin));
    }
    // The offset is one record, written without adding itself.
    of[static_cast<int>(Held::kOffset)].insert(Pt(doc.originOffset));
    return r;
}

}  // namespace

HeldRecords RecordsOf(const TestDoc& doc, bool latin) { return Records(doc, latin, nullptr); }

HeldRecords RecordsOf(const TestDoc& doc, bool latin, const TexturePaths& kept) {
    return Records(doc, latin, &kept);
}

// The content starts after the 4-byte length, the 2-byte tag length and the tag. For example,
// "[LINES]" at byte 100 gives content 113, and the end is 100 plus the stored length.
std::vector<SectionSpan> SectionSpans(const std::string& b) {
    std::vector<SectionSpan> spans;
    for (const size_t at : SectionStarts(b)) {
        const std::string tag = TagAt(b, at);
        spans.push_back({tag, at, at + 6 + tag.size(), at + static_cast<size_t>(I32At(b, at))});
    }
    return spans;
}

std::set<Held> HeldBy(const std::string& tag) {
    if (tag == "[TEXTURES]") return {Held::kTextures};
    // The group section holds the names and links parts, so damage to its tag may cost either
    // kind.
    if (tag == "[GROUP]") return {Held::kNames, Held::kLinks};
    if (tag == "[NAMES]" || tag == kQuotedNamesTag) return {Held::kNames};
    if (tag == "[ID]") return {Held::kLinks};
    if (tag == "[LINES]") return {Held::kLines};
    if (tag == "[TRIANGLES]") return {Held::kTriangles};
    if (tag == "[TEXT]") return {Held::kTexts};
    if (tag == "[SETTINGS]" || tag == "[ORIGIN_OFFSET]") return {Held::kOffset};
    return {};
}

Kept Compare(const HeldRecords& sound, const HeldRecords& got) {
    Kept kept;
    for (int k = 0; k < kHeldKinds; ++k) {
        // The copy is a multiset, so duplicate records are matched one for one. If sound holds a
        // key twice and got holds it once, lost is 1.
        std::multiset<std::string> left = sound.of[k];
        for (const std::string& record : got.of[k]) {
            const auto found = left.find(record);
            if (found == left.end()) {
                // A lost offset leaves the offset 0, which is no record of the file.
                if (k != static_cast<int>(Held::kOffset) || record != "0,0,0") ++kept.neverHeld;
            } else {
                // Erasing through the iterator removes only one copy of the key.
                left.erase(found);
            }
        }
        kept.lost[k] = static_cast<long>(left.size());
    }
    return kept;
}

// Lost counts are summed only over kinds missing from allowed. Lost() passes an empty set, so it
// counts every kind.
long Kept::LostBeyond(const std::set<Held>& allowed) const {
    long n = 0;
    for (int k = 0; k < kHeldKinds; ++k)
        if (allowed.count(static_cast<Held>(k)) == 0) n += lost[k];
    return n;
}

long Kept::Lost() const { return LostBeyond({}); }

Said SaidOf(const NativeReadResult& r) {
    Said said;
    // A place is recorded only when its count is positive, and recording one also sets any.
    const auto add = [&said](long count, size_t at) {
        if (count > 0) {
            said.at.push_back(at);
            said.any = true;
        }
    };
    add(r.damaged ? 1 : 0, r.damagedAt);
    add(r.strayLines, r.strayAt);
    add(r.unusableStrings, r.unusableStringsAt);
    add(r.stringsHeadDamaged ? 1 : 0, r.stringsAt);
    add(r.unknownSections, r.unknownSectionsAt);
    add(r.damagedTags, r.damagedTagsAt);
    add(r.damagedPartTags, r.damagedPartTagsAt);
    add(r.damagedEnds, r.damagedEndsAt);
    add(r.damagedLengths, r.damagedLengthsAt);
    add(r.unfitSections, r.unfitSectionsAt);
    add(r.countMismatches, r.countMismatchesAt);
    add(r.shiftedSections, r.shiftedSectionsAt);
    add(r.damagedSizeRows, r.damagedSizeRowsAt);
    // Each passed-over region counts as one damage at its own place.
    for (const NativeReadResult::PassedOver& passed : r.passedOver) add(1, passed.at);
    // Several damages of a kind are each said at their byte.
    const NativeReadResult::Places& p = r.places;
    // These places are appended as they are and do not set any on their own.
    for (const std::vector<size_t>* places :
         {&p.unknownSections, &p.damagedTags, &p.damagedPartTags, &p.damagedEnds, &p.damagedLengths, &p.unfitSections,
          &p.countMismatches, &p.shiftedSections, &p.damagedSizeRows})
        said.at.insert(said.at.end(), places->begin(), places->end());
    // Some damages have no place: skipped records, extra rows, or a line or triangle total that
    // differs from what was read. A negative total is not compared.
    said.any = said.any || r.skippedRecords > 0 || r.moreRowsThanCounted ||
               (r.lineTotal >= 0 && r.lineTotal != r.linesRead) ||
               (r.triangleTotal >= 0 && r.triangleTotal != r.trianglesRead) || r.offsetDropped != OffsetDropped::kNo;
    return said;
}

bool Said::Within(size_t from, size_t to) const {
    // Both ends are inclusive, so a place exactly at from or to counts.
    return std::any_of(at.begin(), at.end(), [&](size_t a) { return a >= from && a <= to; });
}
