// Scanning and printing of numbers in model rows, independent of the locale.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <cmath>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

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

std::string ToCharsFixed6(double v) {
    char buf[kMaxFixed6Chars];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6).ptr);
}

std::string Fixed6(double v) {
    std::string out;
    AppendFixed6(out, v);
    return out;
}

// The six-decimal form equals the standard library's correctly rounded one for
// every kind of value: halfway cases that must go to even, values a hair
// either side of a half, negative zero and tiny negatives, large values and
// the ones past the fast form, and random bit patterns of every magnitude.
TEST(CNumber, SixDecimalsAsTheStandardForm) {
    std::vector<double> values = {0.0, -0.0, 1e-9, -1e-9, 0.0000005, 0.0000015, -0.0000025, 1.0 / 128,
                                  3.0 / 128, 5.0 / 64, 0.1234565, 0.1234575, 999999999.9999995,
                                  1e9, -1e9, 1e15, 1e300, -1e300, 4.9e-324, 123456.5e-6,
                                  std::nextafter(0.0000005, 1.0), std::nextafter(0.0000005, 0.0),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (long k = 0; k < 2000; ++k) {
        // k / 2^n: exact halfway cases of the sixth decimal among them.
        values.push_back(static_cast<double>(k) / 128.0);
        values.push_back(-static_cast<double>(k) / 64.0 - 1000.0);
        values.push_back((2 * k + 1) * 0.0000005);
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isnan(v)) continue;
        values.push_back(v);
        // Everyday magnitudes, where the fast form applies.
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 60) - 30);
        values.push_back(std::ldexp(static_cast<double>(rng() >> 11), -53) * scale * ((rng() & 1) ? 1 : -1));
    }
    for (double v : values) ASSERT_EQ(Fixed6(v), ToCharsFixed6(v)) << std::hexfloat << v;
}

// "%f" of the C library in the C locale: the form the text file names for its
// reals, and what every earlier writer wrote.
std::string Printf6(double v) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t before = uselocale(c);
    char buf[kMaxFixed6Chars];
    const int n = std::snprintf(buf, sizeof buf, "%f", v);
    uselocale(before);
    return std::string(buf, static_cast<size_t>(n));
}

// The writer's output is byte for byte the C library's "%f" on a seeded set:
// negative zero, tiny and subnormal values, huge ones and the edge of the
// quick form, exact ties at the sixth decimal (which go to even) and the
// doubles half an ulp either side of them, decimals that land next to a tie,
// and random values of everyday and of every magnitude.
TEST(CNumber, SixDecimalsAsPrintfWritesThem) {
    std::vector<double> values = {0.0, -0.0, 4.9e-324, -4.9e-324, 2.2250738585072014e-308, 1e-300, 4.9999e-7,
                                  5e-7, -5e-7, 1.5e-6, 1e9, -1e9, std::nextafter(1e9, 0.0), 999999999.9999995,
                                  1e15, 1e300, -1e300, std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max()};
    std::mt19937_64 rng(44);
    for (int i = 0; i < 20000; ++i) {
        // Exact ties: an odd number of 2^-7 units is a multiple of 10^-6 plus one half.
        const double tie = std::ldexp(static_cast<double>(2 * (rng() % 1000000) + 1), -7);
        for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)}) {
            values.push_back(v);
            values.push_back(-v);
        }
        // A decimal one half millionth past a whole: rounds either way by its last bits.
        const double near = (static_cast<double>(rng() % 100000000) + 0.5) / 1e6;
        values.push_back(near);
        values.push_back(std::nextafter(near, 0.0));
        values.push_back(std::nextafter(near, 1e300));
    }
    for (int i = 0; i < 300000; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 80) - 40);
        values.push_back(std::ldexp(static_cast<double>(rng() >> 11), -53) * scale * ((rng() & 1) ? 1 : -1));
        uint64_t bits = rng();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any)) values.push_back(any);
    }
    for (double v : values) ASSERT_EQ(Fixed6(v), Printf6(v)) << std::hexfloat << v;
}

double Strtod(const std::string& s, size_t& used) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    used = static_cast<size_t>(end - s.c_str());
    return v;
}

// Reals read as the C library reads them, bit for bit and to the same end:
// the plain decimals of the fast path and every other form beside them.
TEST(CNumber, RealsAsTheCLibraryReadsThem) {
    std::vector<std::string> texts = {"0", "-0", "-0.000000", "1.", ".5", "-.5", "007.25", "1.5e3", "1.5e",
                                      "1e-400", "1e400", "0x1p3", "inf", "-nan", " 2.5", "+3.25", "1.5.3",
                                      "9007199254740993", "9007199254740992.5", "123456789012345678901",
                                      "0.1234567890123456789012345", "4.9e-324", "2.2250738585072011e-308"};
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        texts.push_back(ToCharsFixed6(std::fmod(v, 1e12)));
        char buf[64];
        texts.push_back(std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr));
    }
    for (const std::string& t : texts) {
        size_t used = 0;
        const double expected = Strtod(t, used);
        const std::string row = t + ",1";
        RowScanner scan(row);
        double got = -42;
        const bool ok = scan.Real(got);
        ASSERT_EQ(ok, used != 0) << t;
        if (!ok) continue;
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t;
        ASSERT_EQ(scan.Lit(",") && scan.Count() == 1, used == t.size()) << t;
    }
}

// A row's reals read as the C library reads each field, wherever it stands:
// the usual six-decimal fields read a word at a time when the row goes on far
// enough, and the forms on either side of that quick form (more digits before
// or after the point, no digits on one side, a sign, an exponent, text after
// the number) as before; a field the library reads only in part ends the row.
TEST(CNumber, RowFieldsAsTheCLibraryReadsThem) {
    std::vector<std::string> texts = {"0", "-0", "-0.000000", "1.", ".5", "-.5", "0.", "-0.", "7",
                                      "1234567.123456", "12345678.123456", "1234567.1234567",
                                      "1234567.12345678", "-9999999.9999999", "00000001.5", "5.1234567",
                                      "1.5e3", "1.5x", "2.5 ", "--1.5", "-", ".", "", "inf", "1e400",
                                      "123.4567890123456789", "0x1p3", "9007199254740993.5"};
    std::mt19937_64 rng(45);
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 50) - 25);
        texts.push_back(ToCharsFixed6(std::ldexp(static_cast<double>(rng() >> 11), -53) * scale *
                                      ((rng() & 1) ? 1 : -1)));
    }
    for (const std::string& t : texts) {
        size_t used = 0;
        const double expected = Strtod(t, used);
        // The field first, inside and last, before long and short tails.
        const struct {
            std::string row;
            const char* kinds;
            int at;  // the field's place among the reals
            int after;  // numbers after it
        } rows[] = {{t + ",0.125000,-42.000000,3", "rrrd", 0, 3},
                    {"1.500000," + t + ",0.125000,-42.000000,3", "rrrrd", 1, 3},
                    {"1.500000," + t + ",3", "rrd", 1, 1},
                    {"1.500000,2.000000," + t, "rrr", 2, 0}};
        for (const auto& r : rows) {
            double reals[4] = {-7, -7, -7, -7};
            int32_t ints[1] = {-7};
            RowScanner scan(r.row);
            const int count = scan.Row(r.kinds, reals, ints);
            const bool whole = used != 0 && used == t.size();
            ASSERT_EQ(count, r.at + (used != 0 ? 1 : 0) + (whole ? r.after : 0)) << r.row;
            if (used == 0) continue;
            ASSERT_EQ(std::memcmp(&reals[r.at], &expected, sizeof expected), 0) << r.row;
            if (whole && r.after == 3) {
                EXPECT_EQ(reals[r.at + 2], -42.0) << r.row;
            }
        }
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
