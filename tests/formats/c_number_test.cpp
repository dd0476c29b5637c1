// Scanning and printing of numbers in model rows, independent of the locale.
#include <gtest/gtest.h>

#include <clocale>

#include "formats/c_number.h"

namespace {

TEST(CNumber, ScansLikeTheRowConversions) {
    struct Case {
        const char* row;
        int count;
        double r0;
        int32_t d0;
    } cases[] = {
        {"1.5,7", 2, 1.5, 7},
        {" -2e3, +4", 2, -2000, 4},
        {"0x10,1", 2, 16, 1},
        {"1.5;7", 1, 1.5, 0},
        {"abc,1", 0, 0, 0},
        {"", 0, 0, 0},
        {"3,99999999999", 1, 3, 0},  // does not fit 32 bits
        {"3,-2147483648", 2, 3, INT32_MIN},
    };
    for (const Case& c : cases) {
        const std::string row = c.row;
        RowScanner scan(row);
        double r = 0;
        int32_t d = 0;
        EXPECT_EQ(scan.Row("rd", &r, &d), c.count) << c.row;
        EXPECT_EQ(r, c.r0) << c.row;
        EXPECT_EQ(d, c.d0) << c.row;
    }
}

TEST(CNumber, IgnoresTheProcessLocale) {
    const char* spanish = std::setlocale(LC_ALL, "es_ES.UTF-8");
    const std::string row = "1.25";
    RowScanner scan(row);
    double v = 0;
    EXPECT_TRUE(scan.Real(v));
    EXPECT_EQ(v, 1.25);
    std::string out;
    AppendFixed6(out, 0.1234567);
    AppendFixed6(out, -1e-9);
    EXPECT_EQ(out, "0.123457-0.000000");
    std::setlocale(LC_ALL, "C");
    (void)spanish;  // absent on minimal systems; the test holds either way
}

}  // namespace
