// The checks of the binary encoding's fixed-size records against their
// field tables: every value a writer may give is given, only the values of
// the kind models hold are plain, the block checks (two values a step and
// one) answer as the table read field by field does, and no check reads a
// byte beyond the field it checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native/record_check.h"
#include "formats/native_format.h"

namespace {

constexpr double kMax = std::numeric_limits<double>::max(), kTiniest = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity(), kNan = std::numeric_limits<double>::quiet_NaN();

struct RealCase {
    double v;
    // As a coordinate; as a normal or texture coordinate; as a colour.
    Verdict coordinate, bounded, colour;
};
// Every finite real is one a writer may give; plain are 0 and the sizes
// models hold (no larger, for normals and texture coordinates), colours
// from 0 to 1.
constexpr Verdict P = Verdict::kPlain, G = Verdict::kGiven, N = Verdict::kNotGiven;
const RealCase kReals[] = {
    {0.0, P, P, P},        {-0.0, P, P, P},      {1.5, P, P, G},       {-2.0, P, P, G},
    {1.0, P, P, P},        {0.25, P, P, P},      {1e-40, P, P, P},     {1e40, P, P, G},
    {1e-41, G, P, G},      {-1e-41, G, P, G},    {1e-302, G, P, G},    {kTiniest, G, P, G},
    {-kTiniest, G, P, G},  {1e41, G, G, G},      {1e300, G, G, G},     {-1e300, G, G, G},
    {kMax, G, G, G},       {-kMax, G, G, G},     {2.5, P, P, G},       {-0.5, P, P, G},
    {-1e-300, G, P, G},    {kInf, N, N, N},      {-kInf, N, N, N},     {kNan, N, N, N},
};

struct IntegerCase {
    FieldKind kind;
    int32_t v;
    Verdict verdict;
};
// A file of 2 textures, 3 group names and the groups 300 and 301: any
// integer is one a writer may give; plain are snap flags of 0 and 1 and the
// integers that name what the file holds.
const IntegerCase kIntegers[] = {
    {FieldKind::kSnap, 0, Verdict::kPlain},          {FieldKind::kSnap, 1, Verdict::kPlain},
    {FieldKind::kSnap, 5, Verdict::kGiven},          {FieldKind::kSnap, -1, Verdict::kGiven},
    {FieldKind::kSnap, INT32_MIN, Verdict::kGiven},  {FieldKind::kTexture, 0, Verdict::kPlain},
    {FieldKind::kTexture, 2, Verdict::kPlain},       {FieldKind::kTexture, 3, Verdict::kForeign},
    {FieldKind::kTexture, -1, Verdict::kForeign},    {FieldKind::kGroup, 0, Verdict::kPlain},
    {FieldKind::kGroup, 300, Verdict::kPlain},       {FieldKind::kGroup, 301, Verdict::kPlain},
    {FieldKind::kGroup, 302, Verdict::kForeign},     {FieldKind::kGroup, -300, Verdict::kForeign},
    {FieldKind::kNameIndex, 0, Verdict::kPlain},     {FieldKind::kNameIndex, 3, Verdict::kPlain},
    {FieldKind::kNameIndex, 4, Verdict::kForeign},   {FieldKind::kNameIndex, -1, Verdict::kForeign},
};

RecordContext FileContext() {
    RecordContext context;
    context.textures = 2;
    context.names = 3;
    context.SetGroups({301, 300});
    return context;
}

// A plain record of the layout: every real 0.5, every integer 0.
std::vector<char> PlainOf(const RecordLayout& layout) {
    std::vector<char> r(layout.bytes, 0);
    for (size_t f = 0; f < layout.fieldCount; ++f)
        if (IsReal(layout.fields[f].kind)) byteio::StoreF64(r.data() + layout.fields[f].at, 0.5);
    return r;
}

void Put(std::vector<char>& record, const RecordField& field, double real, int32_t integer) {
    if (IsReal(field.kind)) byteio::StoreF64(record.data() + field.at, real);
    else byteio::StoreLe<int32_t>(record.data() + field.at, integer);
}

bool BlockPlain(const RecordLayout& layout, const char* block, size_t k, RecordContext& context, bool oneByOne) {
    if (&layout == &kLineLayout)
        return oneByOne ? PlainLinesOneByOne(block, k, context) : PlainLines(block, k, context);
    return oneByOne ? PlainTrianglesOneByOne(block, k, context) : PlainTriangles(block, k, context);
}

TEST(NativeRecordCheck, TheTablesAreTheRecordsAWriterPuts) {
    EXPECT_EQ(kLineLayout.bytes, kLineRecord);
    EXPECT_EQ(kTriangleLayout.bytes, kTriangleRecord);
    EXPECT_EQ(kLineLayout.fieldCount, 14);
    EXPECT_EQ(kTriangleLayout.fieldCount, 35);
    EXPECT_EQ(kLinkLayout.bytes, 8);
    EXPECT_EQ(kOffsetLayout.bytes, 24);
    // The fields follow one another with no gap, each of its kind's size.
    for (const RecordLayout* layout : {&kLineLayout, &kTriangleLayout, &kLinkLayout, &kOffsetLayout}) {
        size_t at = 0;
        for (size_t f = 0; f < layout->fieldCount; ++f) {
            EXPECT_EQ(layout->fields[f].at, at);
            EXPECT_EQ(layout->fields[f].bytes, FieldBytes(layout->fields[f].kind));
            at += layout->fields[f].bytes;
        }
        EXPECT_EQ(at, layout->bytes);
    }
}

// Each value in each field of both records: its verdict is the table's, and
// the record's quick check and both block checks say plain exactly when it is.
TEST(NativeRecordCheck, EveryFieldOfEveryRecordIsJudgedAsTheTableSays) {
    for (const RecordLayout* layout : {&kLineLayout, &kTriangleLayout, &kLinkLayout, &kOffsetLayout}) {
        for (size_t f = 0; f < layout->fieldCount; ++f) {
            const RecordField& field = layout->fields[f];
            std::vector<std::pair<std::vector<char>, Verdict>> cases;
            if (IsReal(field.kind)) {
                for (const RealCase& c : kReals) {
                    std::vector<char> r = PlainOf(*layout);
                    Put(r, field, c.v, 0);
                    cases.emplace_back(r, field.kind == FieldKind::kColour       ? c.colour
                                          : field.kind == FieldKind::kCoordinate ? c.coordinate
                                                                                 : c.bounded);
                }
            } else {
                for (const IntegerCase& c : kIntegers) {
                    if (c.kind != field.kind) continue;
                    std::vector<char> r = PlainOf(*layout);
                    Put(r, field, 0, c.v);
                    cases.emplace_back(r, c.verdict);
                }
            }
            ASSERT_FALSE(cases.empty());
            for (const auto& [record, verdict] : cases) {
                SCOPED_TRACE(testing::Message() << "field " << f << " of a record of " << layout->bytes << " bytes");
                RecordContext context = FileContext();
                EXPECT_EQ(FieldVerdict(field, record.data(), context), verdict);
                const bool plain = verdict == Verdict::kPlain;
                EXPECT_EQ(PlainRecord(*layout, record.data(), context), plain);
                EXPECT_EQ(GivenRecord(*layout, record.data()), verdict != Verdict::kNotGiven);
                if (layout != &kLineLayout && layout != &kTriangleLayout) continue;
                EXPECT_EQ(BlockPlain(*layout, record.data(), 1, context, false), plain);
                EXPECT_EQ(BlockPlain(*layout, record.data(), 1, context, true), plain);
            }
        }
    }
}

// Blocks of records of random bytes, of plain records with one field of a
// random bit pattern, and of plain records of several groups: each block
// check says plain exactly when every record does, read one by one.
TEST(NativeRecordCheck, BlockChecksAgreeWithTheTableOnEveryBlock) {
    std::mt19937_64 random(110);
    for (const RecordLayout* layout : {&kLineLayout, &kTriangleLayout}) {
        long plainBlocks = 0, blocks = 0;
        for (int round = 0; round < 3000; ++round) {
            const size_t k = 1 + random() % 12;
            std::vector<char> block;
            for (size_t r = 0; r < k; ++r) {
                std::vector<char> record = PlainOf(*layout);
                const RecordField& field = layout->fields[random() % layout->fieldCount];
                const int32_t groups[] = {0, 300, 301, 0};
                Put(record, layout->fields[layout->fieldCount - 1], 0, groups[random() % 4]);
                switch (round % 3) {
                    case 0:
                        for (char& c : record) c = static_cast<char>(random());
                        break;
                    case 1: {
                        const uint64_t bits = random();
                        std::memcpy(record.data() + field.at, &bits, field.bytes);
                        break;
                    }
                    default:
                        if (random() % 4 == 0) {
                            const RealCase& c = kReals[random() % std::size(kReals)];
                            Put(record, field, c.v, static_cast<int32_t>(random() % 4));
                        }
                }
                block.insert(block.end(), record.begin(), record.end());
            }
            RecordContext one = FileContext(), two = FileContext(), each = FileContext();
            bool plain = true;
            for (size_t r = 0; r < k; ++r) plain = PlainRecord(*layout, block.data() + r * layout->bytes, each) && plain;
            EXPECT_EQ(BlockPlain(*layout, block.data(), k, two, false), plain) << round;
            EXPECT_EQ(BlockPlain(*layout, block.data(), k, one, true), plain) << round;
            plainBlocks += plain ? 1 : 0;
            ++blocks;
        }
        EXPECT_GT(plainBlocks, blocks / 8);
        EXPECT_LT(plainBlocks, blocks - blocks / 8);
    }
}

// A check reads its field's bytes only: changing every other byte of the
// record changes no field's verdict, and a record at the very end of its
// memory is checked without a byte beyond it read (AddressSanitizer would
// stop the test).
TEST(NativeRecordCheck, NoCheckReadsPastItsField) {
    std::mt19937 random(7);
    for (const RecordLayout* layout : {&kLineLayout, &kTriangleLayout, &kLinkLayout, &kOffsetLayout}) {
        for (size_t f = 0; f < layout->fieldCount; ++f) {
            const RecordField& field = layout->fields[f];
            for (int round = 0; round < 20; ++round) {
                std::vector<char> a(layout->bytes), b(layout->bytes);
                for (size_t i = 0; i < a.size(); ++i) {
                    a[i] = static_cast<char>(random());
                    b[i] = static_cast<char>(random());
                }
                std::memcpy(b.data() + field.at, a.data() + field.at, field.bytes);
                RecordContext ca = FileContext(), cb = FileContext();
                EXPECT_EQ(FieldVerdict(field, a.data(), ca), FieldVerdict(field, b.data(), cb)) << f;
            }
        }
        std::vector<char> plain = PlainOf(*layout);
        for (const bool last : {false, true}) {
            std::unique_ptr<char[]> memory(new char[layout->bytes]);
            std::memcpy(memory.get(), plain.data(), layout->bytes);
            if (last) std::memset(memory.get() + layout->bytes - 4, 0x7F, 4);  // a foreign last integer
            RecordContext context = FileContext();
            const char* record = memory.get();
            bool plainRead = PlainRecord(*layout, record, context) && GivenRecord(*layout, record);
            for (size_t f = 0; f < layout->fieldCount; ++f)
                plainRead = FieldVerdict(layout->fields[f], record, context) == Verdict::kPlain && plainRead;
            if (layout == &kLineLayout || layout == &kTriangleLayout) {
                plainRead = BlockPlain(*layout, record, 1, context, false) && plainRead;
                plainRead = BlockPlain(*layout, record, 1, context, true) && plainRead;
            }
            EXPECT_EQ(plainRead, !last);
        }
    }
}

}  // namespace
