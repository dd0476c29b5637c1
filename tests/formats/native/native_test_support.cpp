// Field-by-field comparison of two documents as a native file stores them.
#include "native_test_support.h"

#include <cmath>
#include <cstring>

#include "formats/byte_io.h"
#include "formats/native_strings.h"

namespace {

// With tol 0, the values are compared bit for bit, so 0 and -0 differ while NaNs with equal bits
// match.
void Near(double a, double b, double tol, const char* what) {
    if (tol > 0) EXPECT_NEAR(a, b, tol) << what;
    else EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what << ": " << a << " vs " << b;
}

void Same(const Point3& a, const Point3& b, double tol, const char* what) {
    // The comma operator runs all three checks, so a mismatch in x still reports y and z.
    Near(a.x, b.x, tol, what), Near(a.y, b.y, tol, what), Near(a.z, b.z, tol, what);
}

void SameLines(const CadLineArray& a, const CadLineArray& b, double tol) {
    // An ASSERT failure returns only from this helper. ExpectSameDocument still goes on to compare
    // the other arrays.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (size_t i = 0; i < a.GetCount(); ++i) {
        Same(a[i].p0, b[i].p0, tol, "p0"), Same(a[i].p1, b[i].p1, tol, "p1");
        Same(a[i].color0, b[i].color0, tol, "color0"), Same(a[i].color1, b[i].color1, tol, "color1");
        // Snap flags are compared exactly, whatever the tolerance.
        EXPECT_EQ(a[i].isSnapLine, b[i].isSnapLine);
    }
}

void SameTriangles(const CadTriangleArray& a, const CadTriangleArray& b, double tol) {
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (size_t i = 0; i < a.GetCount(); ++i) {
        for (int c = 0; c < 3; ++c) {
            Same(a[i].Vertex(c), b[i].Vertex(c), tol, "vertex");
            Same(a[i].Color(c), b[i].Color(c), tol, "colour");
            Same(a[i].Normal(c), b[i].Normal(c), tol, "normal");
            Near(a[i].UvAt(c).u, b[i].UvAt(c).u, tol, "u"), Near(a[i].UvAt(c).v, b[i].UvAt(c).v, tol, "v");
        }
        // The texture index is compared exactly, with no tolerance.
        EXPECT_EQ(a[i].textureIndex, b[i].textureIndex);
    }
}

void SameTexts(const CadTextArray& a, const CadTextArray& b, double tol) {
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (size_t i = 0; i < a.GetCount(); ++i) {
        EXPECT_TRUE(a[i].text == b[i].text);
        EXPECT_EQ(a[i].fontName, b[i].fontName);
        Same(a[i].baseLine.p0, b[i].baseLine.p0, tol, "insertion");
        Same(a[i].baseLine.color0, b[i].baseLine.color0, tol, "text colour");
        Near(a[i].angle, b[i].angle, tol, "angle"), Near(a[i].height, b[i].height, tol, "height");
        EXPECT_EQ(a[i].justification, b[i].justification);
        EXPECT_EQ(a[i].mirrored, b[i].mirrored);
        EXPECT_EQ(a[i].plane, b[i].plane);
    }
}

}  // namespace

void ExpectSameDocument(const TestDoc& a, const TestDoc& b, double tol) {
    SameLines(a.lines, b.lines, tol);
    SameTriangles(a.triangles, b.triangles, tol);
    SameTexts(a.texts, b.texts, tol);
    ASSERT_EQ(a.groups.GetCount(), b.groups.GetCount());
    for (size_t g = 0; g < a.groups.GetCount(); ++g) {
        // The trace names the group index on every failure inside this block.
        SCOPED_TRACE("group " + std::to_string(g));
        EXPECT_EQ(a.groups[g].id, b.groups[g].id);
        EXPECT_EQ(a.groups[g].snapLinesFixed, b.groups[g].snapLinesFixed);
        SameLines(a.groups[g].lines, b.groups[g].lines, tol);
        SameLines(a.groups[g].snapLines, b.groups[g].snapLines, tol);
        SameTriangles(a.groups[g].triangles, b.groups[g].triangles, tol);
        SameTexts(a.groups[g].texts, b.groups[g].texts, tol);
    }
    ASSERT_EQ(a.names.GetCount(), b.names.GetCount());
    // The loop starts at index 0, so the entry at index 0 is compared too, unlike in RecordsOf.
    for (size_t i = 0; i < a.names.GetCount(); ++i) {
        EXPECT_EQ(a.names[i].name, b.names[i].name);
        EXPECT_EQ(a.names[i].description, b.names[i].description);
    }
    ASSERT_EQ(a.links.GetCount(), b.links.GetCount());
    for (size_t i = 0; i < a.links.GetCount(); ++i) {
        EXPECT_EQ(a.links[i].groupId, b.links[i].groupId);
        EXPECT_EQ(a.links[i].nameIndex, b.links[i].nameIndex);
    }
    // Texture paths are compared as whole strings, in order.
    EXPECT_EQ(a.textures, b.textures);
    Same(a.originOffset, b.originOffset, tol, "origin offset");
}

// The caller must make sure at + 4 <= b.size(). For example, bytes 10 00 00 00 read as 16.
int32_t I32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
    return static_cast<int32_t>(v);
}

std::vector<size_t> SectionStarts(const std::string& b) {
    std::vector<size_t> starts;
    // Each step adds the section's own stored length, starting at offset 19. The walk stops once
    // fewer than 4 bytes remain.
    for (size_t at = 19; at + 4 <= b.size(); at += static_cast<size_t>(I32At(b, at))) starts.push_back(at);
    return starts;
}

std::string TagAt(const std::string& b, size_t sectionStart) {
    // The tag length is the 16-bit little-endian value just after the section's 4-byte length. The
    // tag bytes follow it at +6.
    const size_t n = static_cast<uint8_t>(b[sectionStart + 4]) | static_cast<uint8_t>(b[sectionStart + 5]) << 8;
    return b.substr(sectionStart + 6, n);
}

Utf8Entry CheckOf(uint8_t kind, int32_t index, const std::string& bytes) {
    char crc[4];
    // The check value is stored as 4 little-endian bytes and becomes the bytes of a kCheck entry
    // with the same index.
    byteio::StoreLe(crc, Utf8EntryCheck(kind, index, bytes));
    return {static_cast<uint8_t>(Utf8StringKind::kCheck), index, std::string(crc, sizeof crc)};
}

std::string Utf8Section(const std::vector<Utf8Entry>& entries, const int32_t* count) {
    ByteWriter body;
    // A given count is written in place of the real number of entries, so a test can make them
    // disagree.
    body.I32(count ? *count : static_cast<int32_t>(entries.size()));
    for (const Utf8Entry& e : entries) {
        body.U8(e.kind), body.I32(e.index);
        // A length of -2 writes the real byte count. Any other value is written as given, whatever
        // the bytes are.
        body.I32(e.length == -2 ? static_cast<int32_t>(e.bytes.size()) : e.length);
        body.Raw(e.bytes);
    }
    ByteWriter section;
    // The length covers the 4-byte length itself, the tag's 2-byte length and 6 bytes, the body,
    // and "[END]" with its own 2-byte length. With no entries, the body is just the 4-byte count,
    // so the total is 23.
    section.I32(static_cast<int32_t>(4 + 2 + 6 + body.Bytes().size() + 2 + 5));
    section.I16(6), section.Raw("[UTF8]"), section.Raw(body.Bytes()), section.I16(5), section.Raw("[END]");
    return section.Bytes();
}
