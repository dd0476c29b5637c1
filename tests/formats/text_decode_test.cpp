// Decoding of text model files and line splitting.
#include <gtest/gtest.h>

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
