// The free-id walker hands out the ids that repeated CadGroupArray::FirstFreeId
// calls would, when each start is above the id given before.
#include <gtest/gtest.h>

#include <random>

#include "model/free_ids.h"

namespace {

// Builds an array with one group per id in the given order; duplicates and negative ids are kept.
CadGroupArray WithIds(const std::vector<int>& ids) {
    CadGroupArray groups;
    for (int id : ids) groups.AGroup.AddNew().SetId(id);
    return groups;
}

}  // namespace

TEST(FreeIdWalker, GivesTheIdsOfFirstFreeIdFromRisingStarts) {
    const struct {
        std::vector<int> ids;
        std::vector<int> expected;  // from 300, each next start one above the last id
    } cases[] = {
        {{}, {300, 301, 302}},
        {{300, 301, 303}, {302, 304, 305}},
        {{303, 300, 300, 301, 7, -4}, {302, 304, 305}},
        {{305, 306, 302}, {300, 301, 303}},
    };
    for (const auto& c : cases) {
        const CadGroupArray groups = WithIds(c.ids);
        FreeIdWalker walker(groups);
        int id = 299;
        std::vector<int> got;
        // Each start is one above the id just returned, beginning at 300. With 300, 301 and 303
        // taken, 300 gives 302, 303 gives 304, then 305.
        for (size_t i = 0; i < c.expected.size(); ++i) got.push_back(id = walker.Next(id + 1));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(FreeIdWalker, AgreesWithTheArrayOnRandomIdSets) {
    std::mt19937 random(15);
    for (int round = 0; round < 200; ++round) {
        std::uniform_int_distribution<int> pick(295, 340);
        std::vector<int> ids(static_cast<size_t>(random() % 30));
        for (int& id : ids) id = pick(random);
        CadGroupArray groups = WithIds(ids);
        FreeIdWalker walker(groups);
        int start = 299;
        for (int step = 0; step < 10; ++step) {
            // The start climbs 1 to 3 above the last answer, so it always stays above the previous
            // id; FirstFreeId on the array gives the reference answer.
            start += 1 + static_cast<int>(random() % 3);
            const int expected = groups.FirstFreeId(start);
            ASSERT_EQ(walker.Next(start), expected) << round << " " << step;
            start = expected;
        }
    }
}

TEST(FreeIdWalker, AStartBelowTheLastAsksTheArray) {
    const CadGroupArray groups = WithIds({300});
    FreeIdWalker walker(groups);
    EXPECT_EQ(walker.Next(310), 310);
    // 300 is below the last start, 310, so the array's own answer, 301, is expected.
    EXPECT_EQ(walker.Next(300), 301);
}
