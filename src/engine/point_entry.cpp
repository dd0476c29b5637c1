// Typed-input grammar: space pieces, absolute and relative points, working-plane
// points, polar points, degrees-minutes-seconds and single numbers.
#include "engine/point_entry.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace pointentry {
namespace {

constexpr double kPi = 3.141592653589793;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal text (digits with at most one '.', then an optional
// exponent) stands for a value of at least 1: the power of ten of its first
// significant digit, counted from the point and moved by the exponent, is
// positive. Decides which way a number out of range went.
bool AtLeastOne(const char* p, const char* end) {
    long long order = 0;
    bool significant = false;
    for (; p < end && IsDigit(*p); ++p) {
        significant |= *p != '0';
        if (significant) ++order;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p) {
            if (significant) continue;
            if (*p != '0') significant = true;
            else --order;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        long long exponent = 0;
        for (; p < end && IsDigit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
        order += negative ? -exponent : exponent;
    }
    return significant && order > 0;
}

// Reads the numeric prefix of s: blanks, sign, digits with '.', exponent. Returns
// the characters consumed (0 when there is no number) and whether it was in range.
// The conversion rounds correctly however many digits there are.
size_t ScanNumber(const std::string& s, double& value, bool& inRange) {
    value = 0;
    inRange = true;
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const bool digitAhead = i < s.size() && (IsDigit(s[i]) || (s[i] == '.' && i + 1 < s.size() && IsDigit(s[i + 1])));
    if (!digitAhead) return 0;
    const char* first = s.data() + i;
    double magnitude = 0;
    const auto result = std::from_chars(first, s.data() + s.size(), magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large becomes the largest finite value, too small 0: never an infinity.
        inRange = false;
        magnitude = AtLeastOne(first, result.ptr) ? DBL_MAX : 0.0;
    }
    value = negative ? -magnitude : magnitude;
    return static_cast<size_t>(result.ptr - s.data());
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Degrees-minutes-seconds: "d", "'" and '"' each first found after position 0.
bool HasDmsForm(const std::string& t) {
    const size_t d = t.find('d'), m = t.find('\''), s = t.find('"');
    return d != std::string::npos && d > 0 && m != std::string::npos && m > 0 && s != std::string::npos && s > 0;
}

struct DmsParts {
    std::string degrees, minutes, seconds;
};

DmsParts SplitDms(const std::string& t) {
    const size_t d = t.find('d');
    const size_t m = t.find('\'', d + 1);
    DmsParts p;
    p.degrees = t.substr(0, d);
    p.minutes = t.substr(d + 1, m == std::string::npos ? std::string::npos : m - d - 1);
    if (m != std::string::npos) {
        const size_t s = t.find('"', m + 1);
        p.seconds = t.substr(m + 1, s == std::string::npos ? std::string::npos : s - m - 1);
    }
    return p;
}

double DmsValue(double degrees, double minutes, double seconds) {
    double v = degrees;
    v = v < 0 ? v - minutes / 60.0 : v + minutes / 60.0;
    v = v < 0 ? v - seconds / 3600.0 : v + seconds / 3600.0;
    return v;
}

// The first and second in-plane axes of the working plane.
void PlaceInPlane(CmdInput& in, int plane, double first, double second) {
    switch (plane) {
        case 1: in.x = first; in.z = second; break;
        case 2: in.x = first; in.y = second; break;
        default: in.y = first; in.z = second; break;
    }
}

// Strips a leading "@" from the first part, marking the input relative.
std::string TakeRelative(const std::string& part, CmdInput& in) {
    if (!part.empty() && part[0] == '@') {
        in.kind = kInputRelative;
        return part.substr(1);
    }
    return part;
}

void PolarPoint(CmdInput& in, int plane, double d, double angle) {
    double c = std::cos(angle * kPi / 180.0), s = std::sin(angle * kPi / 180.0);
    if (angle == 90) c = 0, s = 1;
    else if (angle == 180) c = -1, s = 0;
    else if (angle == 270) c = 0, s = -1;
    PlaceInPlane(in, plane, d * c, d * s);
}

bool ReadSingleNumber(const std::string& t, double& value) {
    if (!HasDmsForm(t)) return IsCompleteNumber(t, value);
    const DmsParts p = SplitDms(t);
    double d = 0, m = 0, s = 0;
    if (!IsCompleteNumber(p.degrees, d) || !IsCompleteNumber(p.minutes, m) || !IsCompleteNumber(p.seconds, s))
        return false;
    value = DmsValue(d, m, s);
    return true;
}

double ReadAngle(const std::string& t) {
    if (!HasDmsForm(t)) return ReadNumber(t);
    const DmsParts p = SplitDms(t);
    return DmsValue(ReadNumber(p.degrees), ReadNumber(p.minutes), ReadNumber(p.seconds));
}

}  // namespace

double ReadNumber(const std::string& part) {
    double v = 0;
    bool inRange = true;
    ScanNumber(part, v, inRange);
    return v;
}

bool IsCompleteNumber(const std::string& part, double& value) {
    bool inRange = true;
    const size_t used = ScanNumber(part, value, inRange);
    return used > 0 && used == part.size() && inRange;
}

std::vector<std::string> SpacePieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::string rest = text;
    for (;;) {
        const size_t c = rest.find(' ');
        if (c == std::string::npos) break;
        pieces.push_back(rest.substr(0, c));
        rest = rest.substr(c + 1);
        if (c == 0) break;
    }
    return pieces;
}

Piece ParsePiece(const std::string& text, int workPlane) {
    Piece piece;
    CmdInput& in = piece.input;
    const std::vector<std::string> parts = Split(text, ',');
    if (parts.size() > 3) return piece;  // more than three coordinates: a word
    if (parts.size() == 3) {
        in.x = ReadNumber(TakeRelative(parts[0], in));
        in.y = ReadNumber(parts[1]);
        in.z = ReadNumber(parts[2]);
        piece.isData = true;
        return piece;
    }
    if (parts.size() == 2) {
        const double first = ReadNumber(TakeRelative(parts[0], in));
        PlaceInPlane(in, workPlane, first, ReadNumber(parts[1]));
        piece.isData = true;
        return piece;
    }
    const std::vector<std::string> polar = Split(text, '<');
    if (polar.size() == 2) {
        const double d = ReadNumber(TakeRelative(polar[0], in));
        PolarPoint(in, workPlane, d, ReadAngle(polar[1]));
        piece.isData = true;
        return piece;
    }
    double value = 0;
    if (ReadSingleNumber(text, value)) {
        in.kind = kInputNumber;
        in.x = value;
        piece.isData = true;
    }
    return piece;
}

}  // namespace pointentry
