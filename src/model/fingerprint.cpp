// The document fingerprint: every field a model file keeps, mixed word by word.
#include "model/fingerprint.h"

#include <algorithm>
#include <cstring>

void Fingerprint::Add(uint64_t word) {
    // Each word is XORed into the state and multiplied by an odd constant, then the high bits are
    // folded down by the shift, so the order of Adds changes the result.
    hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ULL;
    hash_ ^= hash_ >> 29;
}

// The bits as they are: -0.0 and 0.0 differ, as they do in a binary file.
void Fingerprint::Add(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Add(bits);
}

void Fingerprint::Add(const Point3& p) {
    Add(p.x);
    Add(p.y);
    Add(p.z);
}

void Fingerprint::Add(const std::string& bytes) {
    // The length comes first: without it, "a" and "a\0" would both mix one word holding the same
    // bytes.
    Add(static_cast<uint64_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t word = 0;
        // The last chunk is zero-padded: a 10-byte string mixes two words, the second holding 2
        // bytes.
        std::memcpy(&word, bytes.data() + i, std::min<size_t>(8, bytes.size() - i));
        Add(word);
    }
}

void Fingerprint::Add(const std::u16string& text) {
    Add(static_cast<uint64_t>(text.size()));
    for (size_t i = 0; i < text.size(); i += 4) {
        uint64_t word = 0;
        // Four UTF-16 units fill a word, so 5 units give two words, the second holding one unit's
        // 2 bytes.
        std::memcpy(&word, text.data() + i, std::min<size_t>(4, text.size() - i) * sizeof(char16_t));
        Add(word);
    }
}

void Fingerprint::Add(const CadLine& line) {
    Add(line.p0);
    Add(line.p1);
    Add(line.color0);
    Add(line.color1);
    Add(static_cast<uint64_t>(static_cast<uint32_t>(line.isSnapLine)));
}

void Fingerprint::Add(const CadTriangle& triangle) {
    for (int c = 0; c < 3; ++c) {
        // All of one corner's attributes are mixed before the next corner's, so reordering these
        // calls changes every fingerprint.
        Add(triangle.Vertex(c));
        Add(triangle.Color(c));
        Add(triangle.Normal(c));
        Add(triangle.UvAt(c).u);
        Add(triangle.UvAt(c).v);
    }
    Add(static_cast<uint64_t>(static_cast<uint32_t>(triangle.textureIndex)));
}

// What a text is, not how it was laid out: the strokes, edges and grip point
// follow from these fields.
void Fingerprint::Add(const CadText& text) {
    Add(text.text);
    Add(text.fontName);
    Add(text.angle);
    Add(text.height);
    Add(text.baseLine.p0);
    Add(text.baseLine.color0);
    const uint64_t low = static_cast<uint32_t>(text.justification);
    const uint64_t high = static_cast<uint32_t>(text.mirrored);
    // Justification fills the low 32 bits and the mirrored flag the high 32, so both go in as one
    // word.
    Add(low | high << 32);
    Add(static_cast<uint64_t>(static_cast<uint32_t>(text.plane)));
}

void Fingerprint::Add(const CadGroup& group) {
    Add(static_cast<uint64_t>(static_cast<uint32_t>(group.id)));
    Add(group.triangles);
    Add(group.lines);
    Add(group.snapLines);
    Add(group.texts);
}

void Fingerprint::Add(const GroupName& name) {
    Add(name.name);
    Add(name.description);
}

void Fingerprint::Add(const GroupNameLink& link) {
    // The group id takes the high half and the name index the low half of one word.
    Add(static_cast<uint64_t>(static_cast<uint32_t>(link.groupId)) << 32 |
        static_cast<uint32_t>(link.nameIndex));
}

void Fingerprint::Add(const std::vector<std::string>& strings) {
    Add(static_cast<uint64_t>(strings.size()));
    for (const std::string& s : strings) Add(s);
}
