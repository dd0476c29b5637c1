// Binary files any writer may give, with values at the edges of what models
// hold (signed zeros, subnormals, 1e-302, 1e300, the largest double, colours
// of 2.5 and -0.5, odd snap flags) in every kind of field of lines and
// triangles, in runs of one, two and three records: saved and read back bit
// for bit with nothing said; after a record that is not plain too; and with
// a byte lost eight records away, every record but the one it fell in read
// bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "native_damage_support.h"
#include "native_test_support.h"

namespace {

constexpr double kMax = std::numeric_limits<double>::max(), kTiniest = std::numeric_limits<double>::denorm_min();
const double kEdges[] = {0.0, -0.0, 1e-41, -1e-41, 1e-302, kTiniest, 1e41, 1e300, -1e300, kMax, 2.5, -0.5};
// Snap flags other than the plain records' value, down to both ends of int32_t.
const int32_t kSnapFlags[] = {5, -1, 2, INT32_MAX, INT32_MIN};

enum class Field { kCoordinate, kColour, kNormal, kUv, kSnap };
// Indexed by static_cast<int>(Field) in the trace message, so the order must match the enum's.
const char* const kFieldNames[] = {"coordinate", "colour", "normal", "texture coordinate", "snap flag"};

enum class Where { kAlone, kAfterOddRecord, kByteLostElsewhere };
// Indexed by static_cast<int>(Where), so the order must match the enum's.
const char* const kWhereNames[] = {"alone", "after a record that is not plain", "with a byte lost elsewhere"};

// Odd runs cover records 4 to 6 at most, so the record that loses a byte, index 15, is always a
// plain one and never next to the run.
constexpr int kRecords = 20, kRunAt = 4, kLostIn = 15;

CadLine PlainLine(int i) {
    CadLine l;
    l.SetP0(i + 0.25, 2 * i + 0.5, 1.75);
    l.SetP1(-i - 1.5, 3.125, i * 0.5 + 4);
    l.SetColor0(0.5, 0.25, i / 32.0);
    l.SetColor1(1, 0.75, 0.125);
    return l;
}

CadTriangle PlainTriangle(int i) {
    CadTriangle t;
    for (int c = 0; c < 3; ++c) {
        t.Vertex(c) = {i + c + 0.5, c * 1.25 - i, 2.0 + c};
        t.Color(c) = {0.5, c / 4.0, 0.75};
        t.Normal(c) = {0, 0.6, -0.8};
        t.UvAt(c) = {c * 0.5, 1 - c * 0.25};
    }
    t.textureIndex = i % 2;
    return t;
}

// Sets the field (or every field of its kind when every) of a record.
void SetLine(CadLine& l, Field field, bool every, double v, int32_t flag) {
    switch (field) {
        case Field::kCoordinate:
            l.p1.y = v;
            if (every) l.p0 = {v, v, v}, l.p1 = {v, v, v};
            break;
        case Field::kColour:
            l.color1.y = v;
            if (every) l.color0 = {v, v, v}, l.color1 = {v, v, v};
            break;
        case Field::kSnap: l.isSnapLine = flag; break;
        default: break;
    }
}

void SetTriangle(CadTriangle& t, Field field, bool every, double v) {
    // Without every only corner 1 is touched (c runs 1 to 1); with every all three corners, 0 to
    // 2, are overwritten.
    for (int c = every ? 0 : 1; c < (every ? 3 : 2); ++c) {
        switch (field) {
            case Field::kCoordinate:
                t.Vertex(c).z = v;
                if (every) t.Vertex(c) = {v, v, v};
                break;
            case Field::kColour:
                t.Color(c).x = v;
                if (every) t.Color(c) = {v, v, v};
                break;
            case Field::kNormal:
                t.Normal(c).y = v;
                if (every) t.Normal(c) = {v, v, v};
                break;
            case Field::kUv:
                t.UvAt(c).v = v;
                if (every) t.UvAt(c) = {v, v};
                break;
            default: break;
        }
    }
}

// The records of a binary file's lines or triangles section as stored.
std::multiset<std::string> StoredRecords(const std::string& b, const std::string& tag, size_t record) {
    std::multiset<std::string> out;
    for (const SectionSpan& s : SectionSpans(b)) {
        if (s.tag != tag) continue;
        // Records start 4 bytes into the section's content and must end 7 bytes before its end;
        // the multiset keeps duplicates, so two equal records count twice.
        for (size_t at = s.content + 4; at + record <= s.end - 7; at += record) out.insert(b.substr(at, record));
    }
    return out;
}

struct Case {
    bool triangles;
    Field field;
    bool every;
    double v;
    int32_t flag;
    int run;
    Where where;
};

// Records with index in [kRunAt, kRunAt + run) are odd, so a run of 2 changes records 4 and 5.
TestDoc ModelOf(const Case& c) {
    TestDoc doc;
    doc.textures = {"/models/wood.png"};
    for (int i = 0; i < kRecords; ++i) {
        const bool odd = i >= kRunAt && i < kRunAt + c.run;
        if (c.triangles) {
            CadTriangle t = PlainTriangle(i);
            if (odd) SetTriangle(t, c.field, c.every, c.v);
            // Record 3, just before the run, gets a colour of 2 so the run follows a record that
            // is not plain.
            if (c.where == Where::kAfterOddRecord && i == kRunAt - 1) t.Color(0).x = 2;
            doc.triangles.Append(t);
        } else {
            CadLine l = PlainLine(i);
            if (odd) SetLine(l, c.field, c.every, c.v, c.flag);
            // The same colour of 2 on the line record just before the run.
            if (c.where == Where::kAfterOddRecord && i == kRunAt - 1) l.color0.x = 2;
            doc.lines.Append(l);
        }
    }
    return doc;
}

void Check(const Case& c) {
    const TestDoc doc = ModelOf(c);
    const std::string b = EncodeNativeBinary(doc.View());
    const std::string tag = c.triangles ? "[TRIANGLES]" : "[LINES]";
    const size_t record = c.triangles ? kTriangleRecord : kLineRecord;
    // Both undamaged placements must read without any report and re-encode to the same bytes,
    // which proves every value held bit for bit.
    if (c.where != Where::kByteLostElsewhere) {
        TestDoc back;
        const NativeReadResult r = back.Read(b);
        EXPECT_FALSE(SaidOf(r).any);
        EXPECT_EQ(r.skippedRecords, 0);
        EXPECT_EQ(EncodeNativeBinary(back.View()), b);
        return;
    }
    // A byte of a record eight records after the run lost.
    std::string d = b;
    // The offset of the section's first record: past the tag and the 4 bytes StoredRecords also
    // skips.
    const size_t records = b.find(tag) + tag.size() + 4;
    // Removes the middle byte of record 15, so the bytes after it shift by one within that
    // section.
    d.erase(records + kLostIn * record + record / 2, 1);
    TestDoc back;
    const NativeReadResult r = back.Read(d);
    EXPECT_EQ(r.shiftedSections, 1);
    // Each record read back must match one original, which is then removed, so duplicates are
    // matched once each.
    std::multiset<std::string> sound = StoredRecords(b, tag, record);
    const std::multiset<std::string> read = StoredRecords(EncodeNativeBinary(back.View()), tag, record);
    long neverHeld = 0;
    for (const std::string& got : read) {
        const auto found = sound.find(got);
        if (found == sound.end()) ++neverHeld;
        else sound.erase(found);
    }
    EXPECT_EQ(neverHeld, 0);
    // Exactly one original goes unmatched, and it must be record 15, the one that lost the byte.
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(*sound.begin(), b.substr(records + kLostIn * record, record));
}

void CheckAll(bool triangles) {
    long cases = 0;
    const std::vector<Field> fields = triangles ? std::vector<Field>{Field::kCoordinate, Field::kColour, Field::kNormal,
                                                                     Field::kUv}
                                                : std::vector<Field>{Field::kCoordinate, Field::kColour, Field::kSnap};
    for (const Field field : fields) {
        const bool snap = field == Field::kSnap;
        // Snap cases walk kSnapFlags and the others kEdges, with the same index k feeding either.
        const size_t values = snap ? std::size(kSnapFlags) : std::size(kEdges);
        for (size_t k = 0; k < values; ++k) {
            for (const bool every : {false, true}) {
                // A snap flag is a single field per line, so "every" would test nothing new.
                if (snap && every) continue;
                for (int run = 1; run <= 3; ++run) {
                    for (const Where where : {Where::kAlone, Where::kAfterOddRecord, Where::kByteLostElsewhere}) {
                        // The unused member of the pair stays 0: v for snap cases, flag for the
                        // others.
                        const Case c{triangles, field, every, snap ? 0.0 : kEdges[k], snap ? kSnapFlags[k] : 0, run,
                                     where};
                        SCOPED_TRACE(testing::Message()
                                     << (triangles ? "triangles" : "lines") << ", " << kFieldNames[static_cast<int>(field)]
                                     << (every ? "s all" : "") << " "
                                     << (snap ? static_cast<double>(kSnapFlags[k]) : kEdges[k]) << ", a run of " << run
                                     << ", " << kWhereNames[static_cast<int>(where)]);
                        Check(c);
                        ++cases;
                    }
                }
            }
        }
    }
    // Lines give 216 cases each for coordinates and colours plus 45 for snap flags, 477 in all;
    // triangles give 864, so both stay above 200.
    EXPECT_GT(cases, 200);
}

TEST(NativeSoundValues, LinesWithValuesAtTheEdgesReadAsWritten) { CheckAll(false); }
TEST(NativeSoundValues, TrianglesWithValuesAtTheEdgesReadAsWritten) { CheckAll(true); }

}  // namespace
