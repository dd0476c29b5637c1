// Selection entries kept once each: the earlier of two entries naming one
// entity stays, in order, whatever the kind, and entries that name no record
// are told apart alike.
#include <gtest/gtest.h>

#include <vector>

#include "model/selection.h"

namespace {

std::vector<std::pair<int, int>> Entries(const SelItemArray& selection) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < selection.GetCount(); ++i) out.emplace_back(selection[i].kind, selection[i].index);
    return out;
}

TEST(SelectionEntries, RepeatsGoAndTheEarlierEntryStays) {
    struct Case {
        std::vector<std::pair<int, int>> before, after;
    } cases[] = {
        {{}, {}},
        {{{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {{{1, 2}, {1, 0}, {1, 2}, {1, 2}, {1, 0}}, {{1, 2}, {1, 0}}},
        {{{4, 1}, {2, 1}, {4, 1}, {3, 2}, {2, 1}, {3, 2}}, {{4, 1}, {2, 1}, {3, 2}}},
        // Past its array, negative, of no kind: repeats of these go too.
        {{{1, 9}, {1, -1}, {7, 0}, {1, 9}, {7, 0}, {1, -1}, {0, 0}, {0, 0}}, {{1, 9}, {1, -1}, {7, 0}, {0, 0}}},
    };
    const size_t counts[5] = {0, 3, 2, 3, 2};
    for (const Case& k : cases) {
        SelItemArray selection;
        for (const auto& [kind, index] : k.before) selection.Append(SelItem{kind, index});
        RemoveRepeatedEntries(selection, counts);
        EXPECT_EQ(Entries(selection), k.after);
    }
}

}  // namespace
