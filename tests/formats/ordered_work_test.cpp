// Work shared out to helper threads comes back whole and in the order it was
// handed over, with any number of helpers (none on a machine of one core).
#include <gtest/gtest.h>

#include <new>
#include <thread>
#include <vector>

#include "formats/ordered_work.h"

namespace {

struct Numbers {
    std::vector<long> values;
};

TEST(OrderedWork, BatchesComeBackInOrderWithAnyNumberOfHelpers) {
    for (const unsigned helpers : {0u, 1u, 3u, 7u}) {
        for (const int batches : {0, 1, 5, 200}) {
            SCOPED_TRACE(std::to_string(helpers) + " helpers, " + std::to_string(batches) + " batches");
            std::vector<long> used;
            {
                OrderedWork<Numbers> work(
                    [](Numbers& n) {
                        // Uneven work, so that later batches often finish first.
                        if (n.values[0] % 3 == 0) std::this_thread::yield();
                        for (long& v : n.values) v = v * v;
                    },
                    helpers);
                const auto use = [&used](Numbers& n) { used.insert(used.end(), n.values.begin(), n.values.end()); };
                for (int b = 0; b < batches; ++b) {
                    Numbers& n = work.ToFill(use);
                    n.values.assign({b * 2L, b * 2L + 1});
                    work.Hand();
                }
                work.Drain(use);
            }
            ASSERT_EQ(used.size(), static_cast<size_t>(2 * batches));
            for (size_t i = 0; i < used.size(); ++i) ASSERT_EQ(used[i], static_cast<long>(i * i)) << i;
        }
    }
}

// Memory running out in the work of one batch, on whichever thread works on
// it, reaches the calling thread when that batch comes to be used; the
// batches before it were used, and the helpers end.
TEST(OrderedWork, WorkThatRunsOutOfMemoryThrowsOnTheCallingThread) {
    for (const unsigned helpers : {0u, 1u, 3u, 7u}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        std::vector<long> used;
        bool thrown = false;
        try {
            OrderedWork<Numbers> work(
                [](Numbers& n) {
                    if (n.values[0] == 7) throw std::bad_alloc();
                },
                helpers);
            const auto use = [&used](Numbers& n) { used.push_back(n.values[0]); };
            for (long b = 0; b < 50; ++b) {
                work.ToFill(use).values.assign({b});
                work.Hand();
            }
            work.Drain(use);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        ASSERT_EQ(used.size(), 7u);
        for (size_t i = 0; i < used.size(); ++i) EXPECT_EQ(used[i], static_cast<long>(i));
    }
}

}  // namespace
