// The typed-input grammar: pieces at spaces, points, polar points, degrees-
// minutes-seconds and single numbers, read in the C locale.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/point_entry.h"

namespace {

using pointentry::ParsePiece;

TEST(SpacePieces, CutAtEverySpace) {
    using V = std::vector<std::string>;
    EXPECT_EQ(pointentry::SpacePieces("line"), V{});
    EXPECT_EQ(pointentry::SpacePieces("line "), V{"line"});
    EXPECT_EQ(pointentry::SpacePieces("line 0,0 5,5 "), (V{"line", "0,0", "5,5"}));
    EXPECT_EQ(pointentry::SpacePieces("line 0,0 5,5"), (V{"line", "0,0"}));
    EXPECT_EQ(pointentry::SpacePieces(" "), V{""});
    EXPECT_EQ(pointentry::SpacePieces("a  b "), (V{"a", ""}));
}

struct Case {
    const char* text;
    int plane;
    bool isData;
    int kind;
    double x, y, z;
};

TEST(ParsePiece, Table) {
    const Case cases[] = {
        {"0,0,0", 2, true, 0, 0, 0, 0},
        {"@10,0,0", 2, true, 1, 10, 0, 0},
        {"@1,2,3", 2, true, 1, 1, 2, 3},
        {"3,4", 2, true, 0, 3, 4, 0},
        {"3,4", 1, true, 0, 3, 0, 4},
        {"3,4", 0, true, 0, 0, 3, 4},
        {"@3,4", 1, true, 1, 3, 0, 4},
        {"5", 2, true, 2, 5, 0, 0},
        {"2.5", 2, true, 2, 2.5, 0, 0},
        {"-1e3", 2, true, 2, -1000, 0, 0},
        {"@5", 2, false, 0, 0, 0, 0},
        {"5,", 2, true, 0, 5, 0, 0},
        {",", 2, true, 0, 0, 0, 0},
        {"1,2,", 2, true, 0, 1, 2, 0},
        {"a,b", 2, true, 0, 0, 0, 0},
        {"1x,2y,3z", 2, true, 0, 1, 2, 3},
        {"5<90", 2, true, 0, 0, 5, 0},
        {"10<180", 2, true, 0, -10, 0, 0},
        {"10<270", 2, true, 0, 0, -10, 0},
        {"10<90", 1, true, 0, 0, 0, 10},
        {"@10<90", 0, true, 1, 0, 0, 10},
        {"5<", 2, true, 0, 5, 0, 0},
        {"5<30<40", 2, false, 0, 0, 0, 0},
        {"12d30'36\"", 2, true, 2, 12.51, 0, 0},
        {"-12d30'36\"", 2, true, 2, -12.51, 0, 0},
        {"-0d30'0\"", 2, true, 2, 0.5, 0, 0},
        {"12d30'", 2, false, 0, 0, 0, 0},
        {"d1'2\"", 2, false, 0, 0, 0, 0},
        {"1e999", 2, false, 0, 0, 0, 0},
        {"line", 2, false, 0, 0, 0, 0},
        {"", 2, false, 0, 0, 0, 0},
        {"5 ", 2, false, 0, 0, 0, 0},
        {"inf", 2, false, 0, 0, 0, 0},
        {"nan", 2, false, 0, 0, 0, 0},
        {"1,2,3,4", 2, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const pointentry::Piece p = ParsePiece(c.text, c.plane);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(p.isData, c.isData);
        if (!c.isData) continue;
        EXPECT_EQ(p.input.kind, c.kind);
        EXPECT_NEAR(p.input.x, c.x, 1e-12);
        EXPECT_NEAR(p.input.y, c.y, 1e-12);
        EXPECT_NEAR(p.input.z, c.z, 1e-12);
    }
}

TEST(ParsePiece, PolarAnglesBesidesTheExactOnesUseCosineAndSine) {
    const pointentry::Piece p = ParsePiece("10<-90", 2);
    ASSERT_TRUE(p.isData);
    EXPECT_NE(p.input.x, 0.0);
    EXPECT_LT(std::fabs(p.input.x), 1e-15);
    EXPECT_EQ(p.input.y, -10);
    const pointentry::Piece dms = ParsePiece("10<30d30'0\"", 2);
    ASSERT_TRUE(dms.isData);
    EXPECT_NEAR(dms.input.x, 10 * std::cos(30.5 * M_PI / 180), 1e-12);
    EXPECT_NEAR(dms.input.y, 10 * std::sin(30.5 * M_PI / 180), 1e-12);
}

TEST(ParsePiece, HugePointPartsStayFinite) {
    const pointentry::Piece p = ParsePiece("1e999,-1e999,1e-999", 2);
    ASSERT_TRUE(p.isData);
    EXPECT_TRUE(std::isfinite(p.input.x));
    EXPECT_TRUE(std::isfinite(p.input.y));
    EXPECT_LT(p.input.y, 0);
    EXPECT_EQ(p.input.z, 0);
}

TEST(ReadNumber, PrefixOrZero) {
    EXPECT_EQ(pointentry::ReadNumber("  7.5abc"), 7.5);
    EXPECT_EQ(pointentry::ReadNumber("+.5"), 0.5);
    EXPECT_EQ(pointentry::ReadNumber("abc"), 0);
    EXPECT_EQ(pointentry::ReadNumber("1,5"), 1);
    double v = 0;
    EXPECT_TRUE(pointentry::IsCompleteNumber(" 3", v));
    EXPECT_FALSE(pointentry::IsCompleteNumber("3 ", v));
    EXPECT_FALSE(pointentry::IsCompleteNumber("", v));
    EXPECT_FALSE(pointentry::IsCompleteNumber("-", v));
}

}  // namespace
