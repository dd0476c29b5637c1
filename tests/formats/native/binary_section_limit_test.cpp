// A model the binary encoding cannot hold (a section's length beyond its
// 32-bit field) is refused before any file is touched, with the most
// triangles or lines its section holds: one record more than that is refused,
// that many are not. The models are groups that share their records, so
// millions of them cost a few megabytes.
#include <gtest/gtest.h>

#include <string>

#include "../native_doc.h"
#include "../save_test_support.h"
#include "formats/message_text.h"
#include "formats/native_format.h"
#include "formats/safe_file.h"

namespace {

using savetest::Folder;

constexpr size_t kShared = 65536;

// count records in groups that share the records of one group of kShared.
template <class Array, class Fill>
void AddSharedGroups(CadGroupArray& groups, size_t count, Array CadGroup::*array, Fill fill) {
    CadGroup base;
    for (size_t i = 0; i < kShared; ++i) fill((base.*array).AddNew(), i);
    for (size_t made = 0; made < count; made += kShared) {
        CadGroup& group = groups.AGroup.Append(base);
        group.id = static_cast<int32_t>(300 + groups.GetCount());
        if (count - made < kShared) (group.*array).RemoveAt(count - made, kShared);
    }
}

void FillTriangle(CadTriangle& t, size_t i) { t.vertex1 = {static_cast<double>(i), 1, 0}; }
void FillLine(CadLine& l, size_t i) { l.p1 = {static_cast<double>(i), 1, 0}; }

struct Case {
    const char* what;
    bool triangles;
    size_t records;
    const char* message;
    long long mostRecords;
};

TEST(BinarySectionLimit, AModelBeyondASectionIsRefusedBeforeTheFileIsTouched) {
    EXPECT_EQ(MostBinaryTriangles(), 7895160u);  // (2^31 - 1 - 28) / 272
    EXPECT_EQ(MostBinaryLines(), 20648880u);     // (2^31 - 1 - 24) / 104
    const Case cases[] = {
        {"one triangle too many", true, MostBinaryTriangles() + 1, kBinaryTooManyTriangles,
         static_cast<long long>(MostBinaryTriangles())},
        {"eight million triangles", true, 8000000, kBinaryTooManyTriangles,
         static_cast<long long>(MostBinaryTriangles())},
        {"one line too many", false, MostBinaryLines() + 1, kBinaryTooManyLines,
         static_cast<long long>(MostBinaryLines())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const std::string path = folder.File("model.kvr");
        savetest::Put(path, "the model saved before");
        TestDoc doc;
        if (c.triangles) AddSharedGroups(doc.groups, c.records, &CadGroup::triangles, FillTriangle);
        else AddSharedGroups(doc.groups, c.records, &CadGroup::lines, FillLine);
        const NativeWriteResult result = SaveNativeBinaryFile(path, doc.View());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.messageArgument, path);
        EXPECT_EQ(result.mostRecords, c.mostRecords);
        EXPECT_EQ(savetest::Content(path), "the model saved before");
        EXPECT_EQ(folder.Entries(), 3u);  // no temporary file left either
    }
}

// As many as the section holds go on to the save itself, which here fails
// only because its folder is missing.
TEST(BinarySectionLimit, AsManyRecordsAsTheSectionHoldsAreNotRefused) {
    for (const bool triangles : {true, false}) {
        SCOPED_TRACE(triangles ? "triangles" : "lines");
        TestDoc doc;
        if (triangles) AddSharedGroups(doc.groups, MostBinaryTriangles(), &CadGroup::triangles, FillTriangle);
        else AddSharedGroups(doc.groups, MostBinaryLines(), &CadGroup::lines, FillLine);
        const NativeWriteResult result = SaveNativeBinaryFile("/nonexistent-folder/model.kvr", doc.View());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, kSaveFailedMessage);
        EXPECT_EQ(result.mostRecords, 0);
    }
}

}  // namespace
