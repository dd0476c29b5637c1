// The keyword table: its rows, its run-time keys without a catalogue, and which
// command codes still lack a handler.
#include <gtest/gtest.h>

#include <set>

#include "support/driver.h"

namespace {

TEST(KeywordTable, HoldsEightySixDistinctKeywordsForFiftySixCodes) {
    kvtest::Driver d;
    const KeywordMap& keys = d.Engine().m_keywords;
    EXPECT_EQ(cmds::KeywordRowCount(), 86u);
    EXPECT_EQ(keys.size(), 86u);
    std::set<int> codes;
    for (const auto& entry : keys) codes.insert(entry.second);
    EXPECT_EQ(codes.size(), 56u);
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
    for (const auto& row : rows) {
        const auto it = keys.find(row.word);
        ASSERT_NE(it, keys.end()) << row.word;
        EXPECT_EQ(it->second, row.code) << row.word;
    }
}

TEST(KeywordTable, KeysAreExact) {
    kvtest::Driver d;
    const KeywordMap& keys = d.Engine().m_keywords;
    for (const char* word : {"Line", "line ", " line", "LINE", "Cancel"}) EXPECT_TRUE(keys.find(word) == keys.end()) << word;
}

TEST(KeywordTable, SnapshotFlagsFollowTheTable) {
    for (int code : {1, 2, 8, 13, 14, 20, 37, 46, 47, 50, 57, 62}) EXPECT_TRUE(cmds::TakesSnapshot(code)) << code;
    for (int code : {3, 4, 5, 6, 7, 21, 24, 33, 34, 42, 43, 44, 45, 55, 58, 59, 60})
        EXPECT_FALSE(cmds::TakesSnapshot(code)) << code;
}

// The codes whose commands are not in the program yet. Each command family that
// lands removes its codes here; the list ends empty.
TEST(KeywordTable, CodesStillWithoutACommand) {
    std::vector<int> missing;
    std::set<int> codes;
    for (size_t i = 0; i < cmds::KeywordRowCount(); ++i) codes.insert(cmds::KeywordRowCode(i));
    for (int code : codes)
        if (!cmds::HasAction(code)) missing.push_back(code);
    const std::vector<int> expected = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 25,
                                       27, 28, 29, 30, 31, 32, 35, 36, 38, 39, 40, 41, 50, 53, 54,
                                       59, 60, 62};
    EXPECT_EQ(missing, expected);
}

TEST(KeywordTable, AnUnbuiltKeywordAnswersLikeAnUnknownWord) {
    const char* unbuilt = nullptr;
    for (size_t i = 0; i < cmds::KeywordRowCount() && unbuilt == nullptr; ++i)
        if (!cmds::HasAction(cmds::KeywordRowCode(i))) unbuilt = cmds::KeywordRowWord(i);
    if (unbuilt == nullptr) GTEST_SKIP() << "every keyword has its command";
    kvtest::Driver d;
    d.Word(unbuilt);
    const auto h = d.History();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0], unbuilt);
    EXPECT_EQ(h[1], "Command not found");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Engine().m_lastCommand, "**Cancel**");
}

TEST(KeywordTable, FreshEngineState) {
    kvtest::Driver d;
    const cmds& e = d.Engine();
    EXPECT_TRUE(e.m_textureNames.empty());
    EXPECT_EQ(e.m_undoCount, 0);
    EXPECT_EQ(e.m_undoIndex, 0);
    EXPECT_EQ(e.m_snapMode, 0);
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
