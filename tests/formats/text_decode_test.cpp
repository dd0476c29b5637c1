// Decoding of text model files and line splitting.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/text_decode.h"

namespace {

using namespace std::string_literals;

TEST(TextDecode, ValidAndInvalidBytes) {
    struct Case {
        std::string bytes;
        bool ok;
        std::string text;
    } cases[] = {
        {"plain", true, "plain"},
        {"\xEF\xBB\xBF" "bom", true, "bom"},
        {"caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"ver3data=4.0b\n\0\0\0\0\x01garbage\xFF"s, true, "ver3data=4.0b\n"},
        {"a\0b"s, true, "a\0b"s},
        {"\xC3", false, ""},              // cut sequence
        {"\xC0\xAF", false, ""},          // overlong
        {"\xED\xA0\x80", false, ""},      // surrogate
        {"\xF4\x90\x80\x80", false, ""},  // above U+10FFFF
        {"\xFF\xFE" "a\0"s, true, "a"},
        {"\xFE\xFF\0a"s, true, "a"},
        {"\xFF\xFE" "a"s, false, ""},              // odd byte count
        {"\xFF\xFE\x00\xD8\x41\x00"s, false, ""},  // lone high surrogate
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, true, "\xF0\x9F\x98\x80"},
        {"\xFF\xFE\0\0a\0\0\0"s, true, "a"},
        {"\0\0\xFE\xFF\0\0\0a"s, true, "a"},
        {"\xFF\xFE\0\0\0\0\x11\0"s, false, ""},  // beyond Unicode
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(DecodeModelText(c.bytes, out), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(out, c.text);
        }
    }
}

// The check a text save makes on the file it replaces, fed in pieces of every
// size, answers as decoding the whole file does; so does the decoding into a
// view. Random bytes are drawn mostly from the troublesome ones (zero bytes,
// marks, lead and continuation bytes, surrogate halves).
TEST(TextDecode, PieceByPieceCheckAgreesWithTheWholeDecoding) {
    const unsigned char pool[] = {0,    0,    'a',  '\n', 0xEF, 0xBB, 0xBF, 0xFE, 0xFF, 0xC3, 0xA9, 0xC2,
                                  0xE0, 0xA0, 0xED, 0x9F, 0xA0, 0xF0, 0x90, 0xF4, 0x8F, 0x80, 0xBF, 0xC0,
                                  0xD8, 0xDC, 0x11, 0x10, 0xF5, 0x7F, 0xE2, 0x82, 0xAC, 0x9F};
    std::mt19937 rng(5);
    for (int round = 0; round < 30000; ++round) {
        std::string bytes;
        const size_t n = rng() % 24;
        for (size_t i = 0; i < n; ++i) bytes += static_cast<char>(pool[rng() % sizeof pool]);
        if (round % 3 == 0) bytes = std::string(rng() % 40, 'x') + bytes;  // past the ASCII fast path
        std::string whole;
        const bool expected = DecodeModelText(bytes, whole);
        ModelTextCheck check;
        for (size_t at = 0; at < bytes.size();) {
            const size_t piece = 1 + rng() % 9;
            if (!check.Feed(std::string_view(bytes).substr(at, piece))) break;
            at += piece;
        }
        ASSERT_EQ(check.Finish(), expected) << round;
        std::string storage;
        std::string_view text;
        ASSERT_EQ(DecodeModelText(bytes, storage, text), expected) << round;
        if (expected) {
            ASSERT_EQ(std::string(text), whole) << round;
        }
    }
}

TEST(TextDecode, LineEnds) {
    LineCursor cursor("a\r\nb\nc\rd\r\r\ne\r\n");
    std::vector<std::string> lines;
    std::string line;
    while (cursor.Next(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    LineCursor empty("");
    EXPECT_FALSE(empty.Next(line));
}

}  // namespace
