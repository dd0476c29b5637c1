// A text model of every record kind damaged one byte at a time in its tag
// lines: every byte of every section tag, part tag and "[END]" changed,
// deleted, doubled and with another byte put before it, and every pair of
// known tag lines swapped. No read holds a record the file did not hold, none
// loses a record beyond the section the damage stands in, and every damage is
// said at its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/native/tags.h"
#include "formats/native_sink.h"
#include "native_damage_support.h"
#include "native_test_support.h"

namespace {

std::vector<std::string> LinesOf(const std::string& file) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = file.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(file.substr(start, at - start));
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

bool IsTagLine(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// The section or part each tag line belongs to, for what its damage may
// cost: an "[END]" is its section's.
std::vector<std::string> OwnersOf(const std::vector<std::string>& lines) {
    std::vector<std::string> owners(lines.size());
    std::string section;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsTagLine(lines[i])) continue;
        if (lines[i] == "[END]") {
            owners[i] = section;
            continue;
        }
        owners[i] = lines[i];
        if (SectionPlace(lines[i]) >= 0) section = lines[i];
    }
    return owners;
}

// Four changes of a byte: another case, another letter, a comma and a blank.
std::vector<char> ChangesOf(char byte) {
    std::vector<char> out;
    for (const char c : {static_cast<char>(byte ^ 0x20), static_cast<char>(byte ^ 0x01), ',', ' '})
        if (c != byte) out.push_back(c);
    return out;
}

struct Read {
    Kept kept;
    Said said;
    NativeReadResult result;
};

Read ReadDamaged(const std::vector<std::string>& lines, const HeldRecords& sound) {
    TestDoc back;
    Read r;
    r.result = back.Read(Joined(lines));
    r.said = SaidOf(r.result);
    r.kept = Compare(sound, RecordsOf(back, false));
    return r;
}

// The text file of every record kind, its lines, the owner of each tag line
// and the records it holds, read sound.
struct SoundText {
    std::vector<std::string> lines, owners;
    HeldRecords held;
};

SoundText SoundTextOf(bool wide) {
    const TestDoc doc = EveryRecordKind(wide);
    SoundText out;
    out.lines = LinesOf(EncodeNativeText(doc.View()));
    out.owners = OwnersOf(out.lines);
    TestDoc sound;
    EXPECT_FALSE(SaidOf(sound.Read(Joined(out.lines))).any);
    out.held = RecordsOf(sound, false);
    return out;
}

// The file with line i made text, read: every record it holds read as in the
// sound file, and nothing counted as damage.
Read ReadAsTheTag(const std::vector<std::string>& lines, size_t i, const std::string& text, const HeldRecords& held) {
    std::vector<std::string> file = lines;
    file[i] = text;
    const Read r = ReadDamaged(file, held);
    EXPECT_EQ(r.kept.neverHeld, 0);
    EXPECT_EQ(r.kept.Lost(), 0);
    EXPECT_FALSE(r.result.damaged);
    EXPECT_EQ(r.result.strayLines, 0);
    EXPECT_EQ(r.result.skippedRecords, 0);
    return r;
}

TEST(NativeTextTagLines, EveryByteChangedDeletedAndDoubledIsReadAsTheTag) {
    const SoundText sound = SoundTextOf(true);
    const std::vector<std::string>& lines = sound.lines;
    const std::vector<std::string>& owners = sound.owners;
    const HeldRecords& held = sound.held;
    long cases = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsTagLine(lines[i])) continue;
        const size_t line = i + 1;
        for (size_t at = 0; at < lines[i].size(); ++at) {
            std::vector<std::pair<std::string, std::string>> damaged;
            for (const char c : ChangesOf(lines[i][at])) {
                std::string d = lines[i];
                d[at] = c;
                damaged.emplace_back(std::string("changed to '") + c + "'", d);
            }
            damaged.emplace_back("deleted", lines[i].substr(0, at) + lines[i].substr(at + 1));
            damaged.emplace_back("doubled", lines[i].substr(0, at + 1) + lines[i].substr(at));
            damaged.emplace_back("with an x put before it", lines[i].substr(0, at) + 'x' + lines[i].substr(at));
            for (const auto& [how, text] : damaged) {
                ++cases;
                SCOPED_TRACE(testing::Message() << lines[i] << " (line " << line << ", of " << owners[i] << ") byte "
                                                << at << " " << how << ": " << text);
                const Read r = ReadAsTheTag(lines, i, text, held);
                EXPECT_TRUE(r.said.Within(line, line));
            }
        }
    }
    EXPECT_GT(cases, 500);
}

// A line break in a tag line: every byte of every tag line made a CR, and
// made an LF (the tag split over two lines, one of them blank where the break
// took its first or last byte), and a CR put before each tag line (a blank
// line before it). A split tag is read as the tag, said at its line; a blank
// line before a tag is no damage.
TEST(NativeTextTagLines, ALineBreakInOrBeforeATagLineIsReadAsTheTag) {
    for (const bool wide : {false, true}) {
        const SoundText sound = SoundTextOf(wide);
        const std::vector<std::string>& lines = sound.lines;
        const std::vector<std::string>& owners = sound.owners;
        const HeldRecords& held = sound.held;
        long cases = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!IsTagLine(lines[i])) continue;
            const size_t line = i + 1;
            std::vector<std::pair<std::string, std::string>> damaged;
            for (size_t at = 0; at < lines[i].size(); ++at) {
                for (const char c : {'\r', '\n'}) {
                    std::string d = lines[i];
                    d[at] = c;
                    damaged.emplace_back(std::string(c == '\r' ? "CR" : "LF") + " for byte " + std::to_string(at), d);
                }
            }
            damaged.emplace_back("a CR before it", "\r" + lines[i]);
            for (const auto& [how, text] : damaged) {
                ++cases;
                SCOPED_TRACE(testing::Message() << lines[i] << " (line " << line << ", of " << owners[i] << ") " << how
                                                << (wide ? ", wide strings" : ""));
                const Read r = ReadAsTheTag(lines, i, text, held);
                if (how == "a CR before it") {
                    EXPECT_FALSE(r.said.any);
                } else {
                    EXPECT_TRUE(r.said.Within(line, line + 1));
                }
            }
        }
        EXPECT_GT(cases, 250);
    }
}

// Every pair of known tag lines swapped: what stands under each is read as
// the section (or part) its place says when its first row is of that kind,
// or else costs at most the two sections' records, and is said.
TEST(NativeTextTagLines, EveryPairOfKnownTagLinesSwapped) {
    const TestDoc doc = EveryRecordKind(true);
    const std::vector<std::string> lines = LinesOf(EncodeNativeText(doc.View()));
    const std::vector<std::string> owners = OwnersOf(lines);
    TestDoc sound;
    sound.Read(Joined(lines));
    const HeldRecords held = RecordsOf(sound, false);
    std::vector<size_t> tags;
    for (size_t i = 0; i < lines.size(); ++i)
        if (IsTagLine(lines[i]) && lines[i] != "[END]") tags.push_back(i);
    for (size_t a = 0; a < tags.size(); ++a) {
        for (size_t b = a + 1; b < tags.size(); ++b) {
            SCOPED_TRACE(lines[tags[a]] + " and " + lines[tags[b]]);
            std::vector<std::string> file = lines;
            std::swap(file[tags[a]], file[tags[b]]);
            std::set<Held> allowed = HeldBy(owners[tags[a]]);
            for (const Held h : HeldBy(owners[tags[b]])) allowed.insert(h);
            // A part's tag swapped costs at most its whole section.
            for (const size_t t : {tags[a], tags[b]})
                if (SectionPlace(lines[t]) < 0) for (const Held h : {Held::kNames, Held::kLinks, Held::kOffset}) allowed.insert(h);
            const Read r = ReadDamaged(file, held);
            EXPECT_EQ(r.kept.neverHeld, 0);
            EXPECT_EQ(r.kept.LostBeyond(allowed), 0);
            EXPECT_TRUE(r.said.any);
        }
    }
}

}  // namespace

namespace {

// The index of the nth line (from 0) that is exactly `line`.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line, int nth = 0) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line && nth-- == 0) return i;
    return lines.size();
}

}  // namespace

// Rows of lines and triangles are numbers and never take the form of a tag:
// a line in that form ends their section and is read as the section loop
// reads it, so a closing line damaged beyond a byte, or lost before a damaged
// tag, costs nothing; followed by a row of the section, it is a damaged row.
TEST(NativeTextTagLines, ALineInTheFormOfATagEndsASectionOfNumbers) {
    const TestDoc doc = EveryRecordKind(false);
    const std::vector<std::string> lines = LinesOf(EncodeNativeText(doc.View()));
    TestDoc sound;
    sound.Read(Joined(lines));
    const HeldRecords held = RecordsOf(sound, false);
    const size_t linesTag = IndexOf(lines, "[LINES]"), trianglesTag = IndexOf(lines, "[TRIANGLES]");
    const size_t textTag = IndexOf(lines, "[TEXT]");
    ASSERT_LT(textTag, lines.size());
    const auto with = [&lines](std::vector<std::pair<size_t, std::string>> changes, size_t erase = 0) {
        std::vector<std::string> file = lines;
        for (const auto& [at, line] : changes) file[at] = line;
        if (erase != 0) file.erase(file.begin() + static_cast<long>(erase));
        return file;
    };
    const struct {
        const char* what;
        std::vector<std::string> file;
        Held loses;      // the kind the damage may cost
        long lost;       // how many of its records it costs
        size_t saidAt;   // the line (from 1) the damage is said at; 0: said at none
    } cases[] = {
        {"the lines' [END] two bytes off", with({{trianglesTag - 1, "[EMD)]"}}), Held::kLines, 0, trianglesTag},
        {"the triangles' [END] in another tag's form", with({{textTag - 1, "[ENDING]"}}), Held::kTriangles, 0, textTag},
        {"the lines' [END] lost and [TRIANGLES] a byte off", with({{trianglesTag, "[TRIAnGLES]"}}, trianglesTag - 1),
         Held::kLines, 0, trianglesTag},
        {"the triangles' [END] lost and [TEXT] a byte off", with({{textTag, "[TEXt]"}}, textTag - 1),
         Held::kTriangles, 0, textTag},
        // A row of the section after it: it is a damaged row, left out and
        // counted (such a count names no line).
        {"a row in a tag's form among the lines", with({{linesTag + 3, "[XYZZY]"}}), Held::kLines, 1, 0},
        {"a row in a tag's form among the triangles", with({{trianglesTag + 1, "[]"}}), Held::kTriangles, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadDamaged(c.file, held);
        EXPECT_EQ(r.kept.neverHeld, 0);
        EXPECT_EQ(r.kept.LostBeyond({c.loses}), 0);
        EXPECT_EQ(r.kept.lost[static_cast<int>(c.loses)], c.lost);
        EXPECT_FALSE(r.result.damaged);
        EXPECT_TRUE(c.saidAt == 0 ? r.said.any && r.result.skippedRecords == 1 : r.said.Within(c.saidAt, c.saidAt));
    }
}
