// Locale-independent number reading and writing for model files: rows are
// scanned the way "%lf"/"%d"/"%f" conversions scan them, always in the C locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Scans a row left to right like a scanf format made of numbers and literal
// text. Once a step fails every later step fails too, so a row that stops
// early leaves the remaining outputs untouched; Count() says how many numbers
// were stored.
class RowScanner {
public:
    explicit RowScanner(std::string_view row) : row_(row) {}

    bool Real(double& out);    // "%lf": optional blanks, any C-locale real
    bool Float(float& out);    // "%f"
    bool Int(int32_t& out);    // "%d": optional blanks, sign, digits; must fit
    bool Lit(const char* text);  // literal text, matched exactly

    // Reals and integers separated by single commas, e.g. "rrrddd".
    int Row(const char* kinds, double* reals, int32_t* ints);

    int Count() const { return count_; }
    bool Ok() const { return ok_; }

private:
    template <class T, class Parse>
    bool Take(T& out, Parse parse);

    std::string_view row_;
    size_t pos_ = 0;
    bool ok_ = true;
    int count_ = 0;
};

// The whole number a text starts with: leading blanks and a sign, then digits
// as far as they go; no digits give 0, and a number beyond int saturates.
int LeadingInt(std::string_view text);

// "%lf" and "%d" as written to model files (six decimals, point separator).
void AppendFixed6(std::string& out, double value);
void AppendInt(std::string& out, long long value);
// The same into a buffer with room for kMaxFixed6Chars (kMaxIntChars); each
// returns the end of what it wrote.
constexpr size_t kMaxFixed6Chars = 400;  // the widest double has 309 integer digits
constexpr size_t kMaxIntChars = 24;
char* WriteFixed6(char* to, double value);
char* WriteInt(char* to, long long value);
