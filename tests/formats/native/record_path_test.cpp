// The ways of least cost through records that stand at shifts: a tie goes to
// the records as they stand, a way that breaks records is taken only when it
// costs less, and a record is labelled with every step of every least way.
#include <gtest/gtest.h>

#include <vector>

#include "formats/native/record_path.h"

namespace {

using Steps = RecordPath::Steps;
constexpr uint16_t kNo = placecost::kNoWay;

// Three shifts (-1, 0, +1 at indices 0, 1, 2), every record starting and
// ending at 0; each record's steps given per shift.
std::vector<uint64_t> LabelsOf(const std::vector<std::vector<Steps>>& records) {
    RecordPath path;
    path.Start(3, 1u << 1, records.size());
    for (const std::vector<Steps>& r : records) path.Add(r.data());
    const uint16_t ends[3] = {kNo, 0, kNo};
    EXPECT_TRUE(path.Finish(ends));
    std::vector<uint64_t> labels;
    for (size_t i = 0; i < records.size(); ++i) labels.push_back(path.Labels(i));
    return labels;
}

TEST(NativeRecordPath, ATieGoesToTheRecordsAsTheyStand) {
    // Two records that cost 100 each where they stand, or a byte lost in the
    // first (150) and gained in the second back to its place (50): the same.
    const std::vector<std::vector<Steps>> records = {
        {{kNo, kNo, kNo}, {100, 150, kNo}, {kNo, kNo, kNo}},
        {{0, kNo, 50}, {100, kNo, kNo}, {kNo, kNo, kNo}},
    };
    EXPECT_EQ(LabelsOf(records), (std::vector<uint64_t>{RecordPath::StayBit(1), RecordPath::StayBit(1)}));
}

TEST(NativeRecordPath, ABreakIsTakenWhereItCostsLessAndEveryLeastWayIsLabelled) {
    // The second record reads plain a byte early and odd where it stands: a
    // byte lost in the first, gained in the third.
    const std::vector<std::vector<Steps>> lostAndGained = {
        {{kNo, kNo, kNo}, {0, 217, kNo}, {kNo, kNo, kNo}},
        {{0, kNo, 300}, {1000, 300, 300}, {kNo, kNo, kNo}},
        {{500, kNo, 101}, {0, 300, 300}, {kNo, kNo, kNo}},
    };
    EXPECT_EQ(LabelsOf(lostAndGained), (std::vector<uint64_t>{RecordPath::LostBit(1), RecordPath::StayBit(0),
                                                              RecordPath::GainedBit(0)}));
    // Two ways of the same cost and breaks: the byte gained in the second
    // record or in the third; each record bears the steps of both.
    const std::vector<std::vector<Steps>> either = {
        {{kNo, kNo, kNo}, {0, 217, kNo}, {kNo, kNo, kNo}},
        {{0, kNo, 217}, {1000, kNo, kNo}, {kNo, kNo, kNo}},
        {{500, kNo, 217}, {0, kNo, kNo}, {kNo, kNo, kNo}},
    };
    EXPECT_EQ(LabelsOf(either), (std::vector<uint64_t>{RecordPath::LostBit(1),
                                                       RecordPath::GainedBit(0) | RecordPath::StayBit(0),
                                                       RecordPath::StayBit(1) | RecordPath::GainedBit(0)}));
}

}  // namespace
