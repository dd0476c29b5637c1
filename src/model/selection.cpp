// Selection entries kept once each.
#include "model/selection.h"

#include <unordered_set>

void RemoveRepeatedEntries(SelItemArray& selection, const size_t counts[5]) {
    std::vector<char> seen[5];
    std::unordered_set<uint64_t> others;
    // One flag per entry, set when the entry repeats an earlier one; RemoveFlagged gets it only
    // when some entry repeats.
    std::vector<char> repeated(selection.GetCount(), 0);
    bool any = false;
    const SelItemArray& entries = selection;
    for (size_t i = 0; i < entries.GetCount(); ++i) {
        const SelItem& item = entries[i];
        bool first;
        if (item.kind >= kSelLine && item.kind <= kSelGroup && item.index >= 0 &&
            static_cast<size_t>(item.index) < counts[item.kind]) {
            std::vector<char>& flags = seen[item.kind];
            // A kind's flags are allocated on its first in-range entry, so kinds the selection
            // never names cost nothing.
            if (flags.empty()) flags.assign(counts[item.kind], 0);
            first = !flags[static_cast<size_t>(item.index)];
            flags[static_cast<size_t>(item.index)] = 1;
        } else {
            // Kind fills the high 32 bits and the index, read as unsigned, the low 32, so distinct
            // pairs, negative indices included, give distinct keys.
            const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(item.kind)) << 32 |
                                 static_cast<uint32_t>(item.index);
            first = others.insert(key).second;
        }
        repeated[i] = !first;
        any = any || !first;
    }
    if (any) selection.RemoveFlagged(repeated);
}
