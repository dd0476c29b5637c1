// Record by record comparison of two versions of the document.
#include "model/same_document.h"

#include <cstring>

namespace {

using ::SameBits;
// Compares a texture coordinate as its u and v parts, through the SameBits overloads that the
// using declaration brings in so this overload does not hide them.
bool SameBits(const Uv& a, const Uv& b) { return SameBits(a.u, b.u) && SameBits(a.v, b.v); }

// The state word less its entity state (shown, selected, hidden by a preview).
bool SameStateAside(int32_t a, int32_t b) {
    // Masks off the low four bits of each word as unsigned: 0x12 and 0x1F compare equal, while
    // 0x12 and 0x22 do not.
    return (static_cast<uint32_t>(a) & ~0xFu) == (static_cast<uint32_t>(b) & ~0xFu);
}

}  // namespace

bool SameRecord(const CadLine& a, const CadLine& b) {
    return SameBits(a.p0, b.p0) && SameBits(a.p1, b.p1) && SameBits(a.color0, b.color0) &&
           SameBits(a.color1, b.color1) && a.isSnapLine == b.isSnapLine && SameStateAside(a.state, b.state);
}

bool SameRecord(const CadTriangle& a, const CadTriangle& b) {
    // Each of the three corners is checked for position, colour, normal and texture coordinate;
    // the first difference returns false before the texture index and state are read.
    for (int c = 0; c < 3; ++c)
        if (!SameBits(a.Vertex(c), b.Vertex(c)) || !SameBits(a.Color(c), b.Color(c)) ||
            !SameBits(a.Normal(c), b.Normal(c)) || !SameBits(a.UvAt(c), b.UvAt(c)))
            return false;
    return a.textureIndex == b.textureIndex && SameStateAside(a.state, b.state);
}

bool SameRecord(const CadText& a, const CadText& b) {
    // Only p0 and color0 of the base line take part, alongside the text's own fields.
    return a.text == b.text && a.fontName == b.fontName && SameBits(a.angle, b.angle) &&
           SameBits(a.height, b.height) && SameBits(a.baseLine.p0, b.baseLine.p0) &&
           SameBits(a.baseLine.color0, b.baseLine.color0) && a.justification == b.justification &&
           a.mirrored == b.mirrored && a.plane == b.plane && SameStateAside(a.state, b.state);
}

// The display mask is what the show toggles set, a view of the group.
bool SameRecord(const CadGroup& a, const CadGroup& b) {
    // The single fields come first, so that through the short-circuit of && a group that differs
    // in id, flag, base point or state returns before its four arrays are walked.
    return a.id == b.id && a.snapLinesFixed == b.snapLinesFixed &&
           SameBits(a.basePoint, b.basePoint) && SameStateAside(a.state, b.state) &&
           SameRecords(a.triangles, b.triangles) && SameRecords(a.lines, b.lines) &&
           SameRecords(a.snapLines, b.snapLines) && SameRecords(a.texts, b.texts);
}

bool SameRecord(const GroupName& a, const GroupName& b) { return a.name == b.name && a.description == b.description; }

bool SameRecord(const GroupNameLink& a, const GroupNameLink& b) {
    return a.groupId == b.groupId && a.nameIndex == b.nameIndex;
}
