// Hand-made files of versions 1.0, 2.0 and 3.0 (tests/data/native), read the
// way File > Open reads them, in every text encoding a byte-order mark selects.
#include <gtest/gtest.h>

#include "formats/safe_file.h"
#include "native_test_support.h"

namespace {

TEST(NativeFixture, Version1CountedRows) {
    TestDoc doc;
    const NativeReadResult r = doc.Read(Fixture("v1.kvr"), "/f");
    EXPECT_EQ(r.version, 1.0f);
    EXPECT_TRUE(r.titleChanged);
    EXPECT_EQ(doc.textures, TexturePaths{"/f/brick.png"});
    ASSERT_EQ(doc.lines.GetCount(), 2u);
    EXPECT_EQ(doc.lines[1].p1.y, 1);
    EXPECT_EQ(doc.lines[1].isSnapLine, 0);
    ASSERT_EQ(doc.triangles.GetCount(), 1u);
    EXPECT_EQ(doc.triangles[0].textureIndex, 1);
    EXPECT_EQ(doc.triangles[0].uv2.v, 1);
    EXPECT_EQ(doc.triangles[0].color1.y, 1);
    EXPECT_EQ(doc.groups.GetCount(), 0u);
    EXPECT_EQ(doc.target.lineTotal, 2);
    EXPECT_EQ(doc.target.triangleTotal, 1);
}

TEST(NativeFixture, Version1StopsAtTheEndOfTheFile) {
    TestDoc doc;
    const NativeReadResult r = doc.Read(Fixture("v1_short.kvr"));
    EXPECT_TRUE(r.endedEarly);  // the counts ask for more rows than the file holds
    for (const char* whole : {"v1.kvr", "v2.kvr", "v3.kvr"}) {
        TestDoc other;
        const NativeReadResult r = other.Read(Fixture(whole));
        EXPECT_FALSE(r.damaged) << whole;
        EXPECT_EQ(r.skippedRecords, 0) << whole;
        EXPECT_FALSE(r.moreRowsThanCounted) << whole;
        // Sections of later versions (groups in 2.0, settings in 3.0) are
        // passed over as the version reads them, without being said as lost.
        EXPECT_EQ(r.strayLines, 0) << whole;
    }
    EXPECT_EQ(doc.lines.GetCount(), 1u);
    // The file's last row has no line end: the file was cut inside it, and a
    // row cut short may hold a number it never had, so it is left out.
    EXPECT_EQ(doc.triangles.GetCount(), 0u);
    EXPECT_EQ(r.skippedRecords, 1);
    EXPECT_EQ(doc.target.triangleTotal, 5);  // the header's count
    EXPECT_EQ(r.triangleTotal, 5);
    EXPECT_EQ(r.trianglesRead, 0);
}

TEST(NativeFixture, Version2SectionsWithoutGroups) {
    TestDoc doc;
    doc.textures.push_back("/old/list.png");  // Open starts the list afresh
    doc.Read(Fixture("v2.kvr"), "/f");
    EXPECT_EQ(doc.textures, (TexturePaths{"/f/wood.png", "/f/stone.png"}));
    ASSERT_EQ(doc.lines.GetCount(), 1u);
    EXPECT_EQ(doc.lines[0].p0.x, 1.5);
    EXPECT_EQ(doc.lines[0].color1.z, 1);
    ASSERT_EQ(doc.triangles.GetCount(), 1u);
    EXPECT_EQ(doc.triangles[0].textureIndex, 2);
    ASSERT_EQ(doc.texts.GetCount(), 1u);
    const CadText& t = doc.texts[0];
    EXPECT_TRUE(t.text == U16("Hello, world"));
    EXPECT_EQ(t.fontName, "stdtext");
    EXPECT_EQ(t.baseLine.p0.y, 20);
    EXPECT_EQ(t.justification, 7);
    EXPECT_EQ(t.angle, 45);
    EXPECT_EQ(t.height, 3);
    EXPECT_EQ(t.baseLine.color0.x, 1);
    EXPECT_EQ(doc.groups.GetCount(), 0u);
    EXPECT_EQ(doc.names.GetCount(), 1u);
}

void ExpectVersion3(const TestDoc& doc) {
    ASSERT_EQ(doc.names.GetCount(), 3u);
    EXPECT_EQ(doc.names[1].name, "Wheel");
    EXPECT_EQ(doc.names[1].description, "front left");
    EXPECT_EQ(doc.names[2].name, "Body");
    ASSERT_EQ(doc.links.GetCount(), 3u);
    EXPECT_EQ(doc.links[1].groupId, 300);
    EXPECT_EQ(doc.links[1].nameIndex, 2);
    ASSERT_EQ(doc.lines.GetCount(), 1u);
    // Groups in the order their ids first appear: lines before triangles.
    ASSERT_EQ(doc.groups.GetCount(), 2u);
    const CadGroup& wheel = doc.groups[0];
    EXPECT_EQ(wheel.id, 305);
    EXPECT_EQ(wheel.lines.GetCount(), 1u);
    ASSERT_EQ(wheel.snapLines.GetCount(), 1u);
    EXPECT_EQ(wheel.snapLines[0].p0.x, 5);
    EXPECT_EQ(wheel.snapLinesFixed, 1);
    const CadGroup& body = doc.groups[1];
    EXPECT_EQ(body.id, 300);
    EXPECT_EQ(body.triangles.GetCount(), 1u);
    EXPECT_EQ(body.texts.GetCount(), 1u);
    // No snap line in the file: the base-point marker is added.
    ASSERT_EQ(body.snapLines.GetCount(), 1u);
    EXPECT_EQ(body.snapLinesFixed, 0);
    // 3.0 knows no settings section: its offset row is passed over.
    EXPECT_EQ(doc.originOffset.x, 0);
    EXPECT_EQ(doc.lines[0].p1.x, 1);
}

TEST(NativeFixture, Version3GroupsNamesAndLinks) {
    TestDoc doc;
    const NativeReadResult r = doc.Read(Fixture("v3.kvr"));
    EXPECT_EQ(r.version, 3.0f);
    ExpectVersion3(doc);
}

// The same file re-encoded with each byte-order mark reads the same.
std::string Encode(const std::string& ascii, int width, bool big) {
    std::string out;
    const auto put = [&](uint32_t v) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (big ? width - 1 - i : i);
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    put(0xFEFF);
    for (char c : ascii) put(static_cast<uint8_t>(c));
    return out;
}

TEST(NativeFixture, Version3InUtf16AndUtf32) {
    const std::string plain = Fixture("v3.kvr");
    for (int width : {2, 4}) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (big ? " big" : " little"));
            TestDoc doc;
            EXPECT_EQ(doc.Read(Encode(plain, width, big)).status, NativeReadStatus::kRead);
            ExpectVersion3(doc);
        }
    }
}

}  // namespace
