// The typed-input grammar: pieces at spaces, points, polar points, degrees-
// minutes-seconds and single numbers, read in the C locale.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "engine/point_entry.h"
#include "support/driver.h"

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

// Long texts of digits are read to the correctly rounded value; one beyond
// the range of a double goes to the end it lies toward (the largest finite
// value or 0), whatever the exponent's sign says on its own. The numeric
// prefix rule stays: what follows the number is ignored.
TEST(ReadNumber, ManyDigitsRoundCorrectlyAndLeaveTheRangeOnTheirSide) {
    const std::string zeros(400, '0');
    const struct {
        std::string text;
        double value;
        bool complete;
    } cases[] = {
        {"0." + zeros + "1", 0, false},                // 1e-401: below the range
        {"1" + zeros + "e-5", DBL_MAX, false},        // 1e395: above it
        {"-1" + zeros + "e-5", -DBL_MAX, false},
        {"1" + zeros + "e-390", 1e10, true},           // within range after all
        {"0." + zeros + "1e405", 1e4, true},
        {"0." + std::string(300, '0') + "1", 1e-301, true},
        {"1" + zeros + "e-5abc", DBL_MAX, false},     // the prefix counts
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1, true},
        {"9007199254740993", 9007199254740992.0, true},  // a tie rounds to even
        {"1e99999999999999999999", DBL_MAX, false},
        {"1e-99999999999999999999", 0, false},
        {"0e99999", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(pointentry::ReadNumber(c.text), c.value);
        double v = 0;
        EXPECT_EQ(pointentry::IsCompleteNumber(c.text, v), c.complete);
    }
}

// Typed through the real input line, such numbers reach the command as read.
// (A line takes no point as far as the largest double, where no view could
// show it: the one beyond the doubles reaches an empty drawing's new origin.)
TEST(TypedInput, LongNumbersReachTheCommandCorrectlyRounded) {
    const std::string zeros(400, '0');
    {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        d.Type("line ");
        d.Type(wxString::FromUTF8("0." + zeros + "1,1" + zeros + "e-399,0 "));
        d.Type(wxString::FromUTF8("1" + zeros + "e-380,0,0 "));
        ASSERT_EQ(f.lines.GetCount(), 1u);
        EXPECT_EQ(f.lines[0].p0.x, 0);
        EXPECT_EQ(f.lines[0].p0.y, 10);
        EXPECT_EQ(f.lines[0].p1.x, 1e20);
    }
    kvtest::Driver d;
    d.Type("oriset ");
    d.Type(wxString::FromUTF8("1" + zeros + "e-5,0,0 "));
    EXPECT_EQ(d.Frame().originOffset.x, DBL_MAX);
}

// The engine's notes typed as words are answered as any unknown word: inside a
// command they replay no stored point or pick, at idle they are no command.
TEST(TypedInput, TheEnginesNotesTypedAreUnknownWords) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    d.Type("line ");
    d.Type("1,2,0 ");
    for (const char* note : {"setCmdData", "setSelData"}) {
        d.Type(wxString(note) + " ");
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{note, "**Secondary Command not found**"}));
    }
    EXPECT_EQ(f.lines.GetCount(), 0u);
    EXPECT_EQ(f.commands->m_commandActive, 1);
    d.Esc();
    for (const char* note : {"setCmdData", "setSelData"}) {
        d.Type(wxString(note) + " ");
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{note, "Command not found"}));
    }
    EXPECT_EQ(f.lines.GetCount(), 0u);
    // A viewport's notes still carry its points.
    d.Type("line ");
    d.Type("1,2,0 ");
    f.pointInput = {kInputAbsolute, 4, 2, 0};
    d.ViewWord("setCmdData");
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p1.x, 4);
}

}  // namespace
