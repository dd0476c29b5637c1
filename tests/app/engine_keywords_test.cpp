// The keyword table: its rows, its run-time keys without a catalogue, and which
// command codes still lack a handler.
#include <gtest/gtest.h>

#include <wx/intl.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/driver.h"
#include "support/file_support.h"

namespace {

TEST(KeywordTable, HoldsEightySixDistinctKeywordsForFiftySixCodes) {
    kvtest::Driver d;
    const KeywordMap& keys = d.Engine().m_keywords;
    // The map has as many keys as the table has rows, so no two untranslated rows share a keyword.
    EXPECT_EQ(cmds::KeywordRowCount(), 86u);
    EXPECT_EQ(keys.size(), 86u);
    std::set<int> codes;
    // Several keywords share a code ("l" and "polyline" both give 1), so the set counts distinct
    // codes rather than rows.
    for (const auto& entry : keys) codes.insert(entry.second);
    EXPECT_EQ(codes.size(), 56u);
    // These codes are absent from the table; streaming the code names which one failed.
    for (int unused : {48, 49, 51, 52, 56, 61}) EXPECT_EQ(codes.count(unused), 0u) << unused;
}

TEST(KeywordTable, MapsKeywordsToTheirCodes) {
    kvtest::Driver d;
    const KeywordMap& keys = d.Engine().m_keywords;
    const struct {
        const char* word;
        int code;
    } rows[] = {{"l", 1},        {"polyline", 1},  {"**Cancel**", 3}, {"MouseRButton", 4}, {"'rotateview", 7},
                {"'p", 6},       {"z", 5},         {"gripmove", 8},   {"grippointnormal", 29},
                {"snapl", 47},   {"'snap", 24},    {"f", 35},         {"x", 39},           {"'sln", 43},
                {"'str", 42},    {"selname", 45},  {"o", 53},         {"'ortho", 55},      {"clear", 58},
                {"oriset", 60},  {"wraptex", 62},  {"moveimport", 37}};
    // ASSERT_NE returns from the test at the first missing word, so it->second is never read
    // through end().
    for (const auto& row : rows) {
        const auto it = keys.find(row.word);
        ASSERT_NE(it, keys.end()) << row.word;
        EXPECT_EQ(it->second, row.code) << row.word;
    }
}

// A compiled message catalogue (.mo) holding the given entries; an entry whose
// original holds a NUL is a plural entry (singular, plural / form 0, form 1).
std::string MoFile(std::vector<std::pair<std::string, std::string>> entries) {
    // The entry with an empty original is the catalogue header; placing it first keeps it at index
    // 0, and it declares UTF-8 text and two plural forms, form 0 for n == 1.
    entries.insert(entries.begin(), {"", "Content-Type: text/plain; charset=UTF-8\n"
                                         "Plural-Forms: nplurals=2; plural=(n != 1);\n"});
    std::string out;
    // put appends one 32-bit value low byte first, the little-endian layout this file is written
    // in.
    const auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t n = static_cast<uint32_t>(entries.size());
    // The header is seven 32-bit words (28 bytes); each of the two tables holds n pairs of length
    // and offset (8 bytes each). With the six test entries plus the header, n = 7 gives tables at
    // 28 and 84 and the string pool at 140.
    const uint32_t originals = 28, translations = originals + 8 * n, strings = translations + 8 * n;
    // After the magic word come revision 0, the entry count, both table offsets, a hash table size
    // of 0 and a hash offset that points at the pool.
    put(0x950412de);
    put(0);
    put(n);
    put(originals);
    put(translations);
    put(0);
    put(strings);
    std::string pool;
    std::vector<uint32_t> table;
    // Both passes walk the entries in the same order, so the i-th original pairs with the i-th
    // translation; pass 0 fills the originals table and pass 1 the translations table, matching
    // the offsets written above.
    for (int side = 0; side < 2; ++side)
        for (const auto& e : entries) {
            const std::string& text = side == 0 ? e.first : e.second;
            // The recorded length excludes the NUL appended after each string, and the offset is
            // absolute: the pool start plus the string's position in the pool.
            table.push_back(static_cast<uint32_t>(text.size()));
            table.push_back(strings + static_cast<uint32_t>(pool.size()));
            pool += text;
            pool += '\0';
        }
    for (uint32_t v : table) put(v);
    return out + pool;
}

// A catalogue that gives two keywords one text leaves the text with the code of
// the keyword inserted later; one-letter keywords take their counted form.
TEST(KeywordTable, ACatalogueClashGoesToTheLaterKeyword) {
    kvtest::TempDir dir;
    wxMkdir(dir.File("es"));
    // A std::string built from "\0" alone would be empty; the length-1 constructor keeps the NUL
    // that joins singular and plural.
    const std::string plural("\0", 1);
    kvtest::WriteBytes(dir.File("es/kvclash.mo"),
                       MoFile({{"snap", "ajuste"}, {"snapl", "ajuste"}, {"sln", "ocultar"},
                               {"'str", "ocultar"}, {"l" + plural + "l", "uno" + plural + "cero"},
                               {"z" + plural + "z", "zum" + plural + "zums"}}));
    wxLocale locale;
    // wxLOCALE_DONT_LOAD_DEFAULT keeps the standard wxWidgets catalogue out, so only kvclash
    // supplies translations.
    locale.Init(wxLANGUAGE_SPANISH, wxLOCALE_DONT_LOAD_DEFAULT);
    wxLocale::AddCatalogLookupPathPrefix(dir.path);
    ASSERT_TRUE(locale.AddCatalog("kvclash"));
    // The Driver is built after the catalogue is added, so the engine's keyword table is made with
    // the Spanish texts in force.
    kvtest::Driver d;
    const KeywordMap& keys = d.Engine().m_keywords;
    const struct {
        const char* word;
        int code;
    } rows[] = {{"ajuste", 47}, {"ocultar", 42}, {"cero", 1}, {"zum", 5}, {"'sln", 43}, {"'snap", 24}};
    for (const auto& row : rows) {
        const auto it = keys.find(row.word);
        ASSERT_NE(it, keys.end()) << row.word;
        EXPECT_EQ(it->second, row.code) << row.word;
    }
    // A translated keyword is no longer a key under its original spelling, and the plural form not
    // chosen is not a key either.
    for (const char* gone : {"snap", "snapl", "sln", "'str", "l", "z", "uno", "zums"})
        EXPECT_TRUE(keys.find(gone) == keys.end()) << gone;
}

TEST(KeywordTable, KeysAreExact) {
    kvtest::Driver d;
    const KeywordMap& keys = d.Engine().m_keywords;
    // Lookups are exact: a different case, surrounding spaces or "Cancel" without its asterisks
    // all miss.
    for (const char* word : {"Line", "line ", " line", "LINE", "Cancel"}) EXPECT_TRUE(keys.find(word) == keys.end()) << word;
}

TEST(KeywordTable, SnapshotFlagsFollowTheTable) {
    // The snapshot flag is read per command code, with no driver or engine state involved.
    for (int code : {1, 2, 8, 13, 14, 20, 37, 46, 47, 50, 57, 62}) EXPECT_TRUE(cmds::TakesSnapshot(code)) << code;
    for (int code : {3, 4, 5, 6, 7, 21, 24, 33, 34, 42, 43, 44, 45, 55, 58, 59, 60})
        EXPECT_FALSE(cmds::TakesSnapshot(code)) << code;
}

// Every code of the keyword table reaches a command.
TEST(KeywordTable, EveryKeywordHasItsCommand) {
    std::vector<int> missing;
    std::set<int> codes;
    // Collecting codes into a set checks each code once, even though several rows share one.
    for (size_t i = 0; i < cmds::KeywordRowCount(); ++i) codes.insert(cmds::KeywordRowCode(i));
    for (int code : codes)
        if (cmds::HandlerOf(code) == nullptr) missing.push_back(code);
    // Comparing with an empty vector makes a failure print every code that lacks a handler.
    EXPECT_EQ(missing, std::vector<int>{});
}

TEST(KeywordTable, FreshEngineState) {
    kvtest::Driver d;
    const cmds& e = d.Engine();
    EXPECT_TRUE(e.m_textureNames.empty());
    EXPECT_EQ(e.m_undoCount, 0);
    EXPECT_EQ(e.m_undoIndex, 0);
    EXPECT_EQ(e.m_snapMode, 0);
    // Snapping starts off, with end-point (1) kept as the mode that toggling snap back on returns
    // to.
    EXPECT_EQ(e.m_lastSnapMode, 1);
    EXPECT_EQ(e.m_dataWord, "BlankCommand");
    EXPECT_EQ(e.m_sphereDetail, 4);
    EXPECT_EQ(e.m_revolveAngle, 360.0);
    EXPECT_EQ(e.m_revolveSegments, 8.0);
    EXPECT_EQ(e.m_arrayItems, 8.0);
    EXPECT_EQ(e.m_arrayPolar, 1);
    EXPECT_EQ(e.m_arrayRectItems, 4);
    EXPECT_EQ(e.m_previewScale[0], 1.0);
    EXPECT_TRUE(d.History().empty());
}

}  // namespace
