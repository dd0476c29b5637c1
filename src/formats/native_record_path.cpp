// The ways of least cost to place a section's fixed-size records around
// bytes lost or added among them: one pass forward for the least cost of
// every record's shift, one pass back to mark the labels on those ways.
#include "formats/native_record_path.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr int32_t kNoWay = std::numeric_limits<int32_t>::max() / 4;

struct Step {
    uint16_t label;
    int from, to;  // the shifts of this record and of the next
};
constexpr Step kSteps[] = {
    {RecordPath::kReadBefore, -1, -1},   {RecordPath::kReadAt, 0, 0},        {RecordPath::kReadAfter, 1, 1},
    {RecordPath::kUnsoundBefore, -1, -1}, {RecordPath::kUnsoundAt, 0, 0},    {RecordPath::kUnsoundAfter, 1, 1},
    {RecordPath::kGainedBefore, -1, 0},   {RecordPath::kGainedAt, 0, 1},     {RecordPath::kLostAt, 0, -1},
    {RecordPath::kLostAfter, 1, 0},
};

// What a step costs a record: nothing when it is read; one when a byte it
// gained can be deleted to give it back; two when it is sound nowhere (a
// writer may have given it odd values, beyond what models hold); three when
// a byte broke it; four when it is not sound where it stands but sound a
// byte off. A break costs more than a record sound nowhere, so records of
// odd values are never taken for bytes lost and added around them, and less
// than one a byte off would, so a run of those shows the bytes.
int StepCost(const Step& step, uint8_t sound, uint8_t gained) {
    const bool isSound = (sound & ShiftBit(step.from)) != 0;
    if (step.label & RecordPath::kReadAny) return isSound ? 0 : -1;
    if (step.from == step.to) return isSound ? -1 : sound == 0 ? 2 : 4;
    if (step.label & RecordPath::kGainedAny) return (gained & ShiftBit(step.from)) ? 1 : 3;
    return 3;
}

}  // namespace

bool RecordPath::Plan(const std::vector<uint8_t>& sound, const std::vector<uint8_t>& gained, uint8_t starts,
                      int end) {
    const size_t n = sound.size();
    cost_.assign((n + 1) * 3, kNoWay);
    labels_.assign(n, 0);
    broken_ = false;
    for (int s = -1; s <= 1; ++s)
        if (starts & ShiftBit(s)) cost_[static_cast<size_t>(s + 1)] = 0;
    for (size_t i = 0; i < n; ++i) {
        const int32_t* here = &cost_[i * 3];
        int32_t* next = &cost_[(i + 1) * 3];
        for (const Step& step : kSteps) {
            const int32_t from = here[step.from + 1];
            const int c = StepCost(step, sound[i], gained[i]);
            if (from >= kNoWay || c < 0) continue;
            next[step.to + 1] = std::min(next[step.to + 1], from + c);
        }
    }
    const int32_t best = cost_[n * 3 + static_cast<size_t>(end + 1)];
    if (best >= kNoWay) return false;
    // Back from the end: after[t] is the least cost of the records after
    // this one when the next stands at shift t.
    int32_t after[3] = {kNoWay, kNoWay, kNoWay};
    after[end + 1] = 0;
    for (size_t i = n; i-- > 0;) {
        int32_t here[3] = {kNoWay, kNoWay, kNoWay};
        for (const Step& step : kSteps) {
            const int c = StepCost(step, sound[i], gained[i]);
            if (c < 0 || after[step.to + 1] >= kNoWay) continue;
            const int32_t through = c + after[step.to + 1];
            here[step.from + 1] = std::min(here[step.from + 1], through);
            const int32_t before = cost_[i * 3 + static_cast<size_t>(step.from + 1)];
            if (before < kNoWay && before + through == best) {
                labels_[i] |= step.label;
                if (step.label & kBreaks) broken_ = true;
            }
        }
        std::copy(std::begin(here), std::end(here), std::begin(after));
    }
    return true;
}
