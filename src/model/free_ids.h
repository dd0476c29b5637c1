// Successive free group ids without a scan of every group per id: the ids in
// use are sorted once, then each request for the first free id at or above a
// rising start walks on from where the last one stopped.
#pragma once

#include <algorithm>
#include <climits>
#include <vector>

#include "model/group.h"

class FreeIdWalker {
public:
    explicit FreeIdWalker(const CadGroupArray& groups) : groups_(groups) {
        used_.reserve(groups.GetCount());
        for (size_t i = 0; i < groups.GetCount(); ++i) used_.push_back(groups[i].id);
        std::sort(used_.begin(), used_.end());
    }

    // The id CadGroupArray::FirstFreeId(start) gives over the groups as they
    // were when the walker was made, for starts above the id handed out before
    // (a start out of that order asks the array as it is now).
    int Next(int start) {
        if (start <= last_) return groups_.FirstFreeId(start);
        long long candidate = start;
        while (at_ < used_.size() && used_[at_] < candidate) ++at_;
        while (at_ < used_.size() && used_[at_] <= candidate) {
            if (used_[at_] == candidate) ++candidate;
            ++at_;
        }
        if (candidate > INT_MAX) return groups_.FirstFreeId(start);
        last_ = static_cast<int>(candidate);
        return last_;
    }

private:
    const CadGroupArray& groups_;
    std::vector<int> used_;
    size_t at_ = 0;
    int last_ = INT_MIN;
};
