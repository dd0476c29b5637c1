// Owning arrays: stable elements, removal, deep copy; entity state and display bits.
#include <gtest/gtest.h>

#include "model/selection.h"

namespace {

CadLine* MakeLine(double x) {
    auto* l = new CadLine();
    l->SetP0(x, 0, 0);
    l->SetP1(x, 1, 0);
    return l;
}

TEST(OwningArray, RemoveKeepsOrderAndPointers) {
    CadLineArray a;
    for (int i = 0; i < 3; ++i) a.Add(MakeLine(i));
    CadLine* third = &a[2];
    a.RemoveAt(1);
    ASSERT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(a[0].p0.x, 0);
    EXPECT_EQ(&a[1], third);
    EXPECT_EQ(third->p0.x, 2);
    a.RemoveAt(2);  // index == count: nothing happens
    EXPECT_EQ(a.GetCount(), 2u);
    a.RemoveAt(0, 100);  // count past the end stops at the end
    EXPECT_EQ(a.GetCount(), 0u);
}

// Flagged elements go in one pass; the others keep their order and addresses.
// Flags shorter than the array leave the rest, flags past its end are ignored.
TEST(OwningArray, RemoveFlaggedKeepsTheRestInPlace) {
    CadLineArray a;
    for (int i = 0; i < 6; ++i) a.Add(MakeLine(i));
    CadLine* fourth = &a[3];
    a.RemoveFlagged({1, 0, 1, 0, 1});
    ASSERT_EQ(a.GetCount(), 3u);
    EXPECT_EQ(a[0].p0.x, 1);
    EXPECT_EQ(&a[1], fourth);
    EXPECT_EQ(a[2].p0.x, 5);
    a.RemoveFlagged({0, 0, 0, 1, 1, 1});
    EXPECT_EQ(a.GetCount(), 3u);
    a.RemoveFlagged({1, 1, 1});
    EXPECT_TRUE(a.IsEmpty());
}

TEST(OwningArray, PointerSurvivesAppends) {
    CadTriangleArray a;
    CadTriangle& first = a.AddNew();
    first.textureIndex = 7;
    for (int i = 0; i < 1000; ++i) a.AddNew();
    EXPECT_EQ(&a[0], &first);
    EXPECT_EQ(first.textureIndex, 7);
}

TEST(OwningArray, AssignmentCopiesDeeply) {
    CadTriangleArray src, dst;
    for (int i = 0; i < 2; ++i) src.AddNew().textureIndex = i + 1;
    for (int i = 0; i < 5; ++i) dst.AddNew();
    dst = src;
    ASSERT_EQ(dst.GetCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(&dst[i], &src[i]);
        EXPECT_EQ(dst[i].textureIndex, src[i].textureIndex);
    }
    dst[0].textureIndex = 99;
    EXPECT_EQ(src[0].textureIndex, 1);

    CadTriangleArray copy(src);
    src.Empty();
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy[1].textureIndex, 2);
    copy = copy;  // self-assignment leaves the array as it was
    EXPECT_EQ(copy.GetCount(), 2u);
}

TEST(EntityStateWord, SelectAndDeselect) {
    struct { int32_t before; int32_t value; int32_t after; } cases[] = {
        {1, kStateSelected, 2},
        {2, kStateNormal, 1},
        {0x00010031, kStateSelected, 0x32},
        {static_cast<int32_t>(0xFFFF0F02u), kStateNormal, 0x0F01},
    };
    for (const auto& c : cases) {
        int32_t s = c.before;
        SetEntityState(s, c.value);
        EXPECT_EQ(s, c.after) << std::hex << c.before;
    }
    EXPECT_TRUE(IsSelectedState(2));
    EXPECT_FALSE(IsShownState(2));
    EXPECT_TRUE(IsShownState(1));
}

TEST(DisplayMaskBits, ShowLinesToggle) {
    EXPECT_EQ(ToggleShowLines(kShowAll), 2);
    EXPECT_EQ(ToggleShowLines(2), 15);
    EXPECT_EQ(ToggleShowTriangles(kShowAll), 13);
}

}  // namespace
