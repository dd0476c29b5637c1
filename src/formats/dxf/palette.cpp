// The DXF colour-number table: nine named colours, twenty-four hues in ten
// shades each, six greys, and white for "by block" (0) and "by layer" (256).
#include <cmath>

#include "formats/dxf/dxf_file.h"

namespace {

// A 0..255 value as stored: cut (not rounded) to six decimals of a fraction,
// with the three values nearest the middle all stored as exactly one half.
double Stored(double v) {
    if (v == 127 || v == 127.5 || v == 128) return 0.5;
    const long long millionths = static_cast<long long>(v) * 1000000 / 255;
    return static_cast<double>(millionths) / 1e6;
}

Point3 Row(double r, double g, double b) { return {Stored(r), Stored(g), Stored(b)}; }

// Full colours of the 24 hues in quarters, red at 0 turning in 15 degree steps.
const int kHueQuarters[24][3] = {
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1}};
const double kBrightness[5] = {255, 204, 153, 127, 76};

// One component of shade k of a hue: the full colour at brightness L, or for an
// odd k the paler mix halfway to L (exactly representable, so floor is exact).
double Shade(int quarters, int k) {
    const double level = kBrightness[k / 2];
    if (k % 2 == 0) return std::floor(level * quarters / 4);
    const double pale = level * (4 + quarters) / 8;
    return pale == 127.5 ? pale : std::floor(pale);
}

std::array<Point3, kAciRows> BuildPalette() {
    std::array<Point3, kAciRows> rows;
    rows[0] = rows[256] = Row(255, 255, 255);
    const double named[9][3] = {{255, 0, 0},   {255, 255, 0},   {0, 255, 0},   {0, 255, 255},  {0, 0, 255},
                                {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
    for (int i = 1; i <= 9; ++i) rows[i] = Row(named[i - 1][0], named[i - 1][1], named[i - 1][2]);
    for (int i = 10; i <= 249; ++i) {
        const int* q = kHueQuarters[i / 10 - 1];
        const int k = i % 10;
        rows[i] = Row(Shade(q[0], k), Shade(q[1], k), Shade(q[2], k));
    }
    const double greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 250; i <= 255; ++i) rows[i] = Row(greys[i - 250], greys[i - 250], greys[i - 250]);
    return rows;
}

}  // namespace

const std::array<Point3, kAciRows> AciPalette = BuildPalette();

const Point3& AciColor(int32_t number) {
    if (number < 0 || number >= kAciRows) return AciPalette[256];
    return AciPalette[static_cast<size_t>(number)];
}

namespace {

// The rows whose colour is a grey (white and the darkest grey included), in
// row order so a tie keeps the lower row.
constexpr int kGreyRows[] = {7, 8, 9, 250, 251, 252, 253, 254, 255};

// A colour whose components differ by less than one step of a byte is a grey.
bool IsGrey(const Point3& c) {
    constexpr double kStep = 1.0 / 255;
    return std::fabs(c.x - c.y) < kStep && std::fabs(c.y - c.z) < kStep && std::fabs(c.x - c.z) < kStep;
}

double Distance(const Point3& row, const Point3& color) {
    const double dr = (row.x - color.x) * 255, dg = (row.y - color.y) * 255, db = (row.z - color.z) * 255;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

int AciNumberOf(const Point3& color) {
    int chosen = 7;  // a colour with a NaN component is nearest to nothing
    double best = 200000;
    const auto consider = [&](int j) {
        const double distance = Distance(AciPalette[static_cast<size_t>(j)], color);
        if (distance < best) {
            best = distance;
            chosen = j;
        }
    };
    if (IsGrey(color)) {
        for (const int j : kGreyRows) consider(j);
    } else {
        for (int j = 1; j <= 255; ++j) consider(j);
    }
    return chosen;
}
