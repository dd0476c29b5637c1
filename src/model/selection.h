// Selection entries, the entity state word and the group display bits.
#pragma once

#include <cstdint>
#include <vector>

#include "model/geometry.h"
#include "model/owning_array.h"

// Kinds of selection entries and picks.
enum SelKind { kSelNone = 0, kSelLine = 1, kSelTriangle = 2, kSelText = 3, kSelGroup = 4 };

struct SelItem {
    int32_t kind = kSelNone;
    int32_t index = 0;
};

using CadLineArray = OwningArray<CadLine>;
using CadTriangleArray = OwningArray<CadTriangle>;
using SelItemArray = OwningArray<SelItem>;

// One flag per record of an array of count records of one kind, set for those
// the selection names: empty when it names none. Entries past the array name
// nothing, and an entity named twice is flagged once.
inline std::vector<char> SelectedFlags(const SelItemArray& selection, int kind, size_t count) {
    std::vector<char> flags;
    for (size_t pos = 0; pos < selection.GetCount(); ++pos) {
        const SelItem& item = selection[pos];
        if (item.kind != kind || item.index < 0 || static_cast<size_t>(item.index) >= count) continue;
        if (flags.empty()) flags.assign(count, 0);
        flags[static_cast<size_t>(item.index)] = 1;
    }
    return flags;
}

// Removes every entry that names the kind and index of an earlier entry (the
// earlier one stays), in one pass over the selection. counts[k] is the number
// of records of kind k (1 to 4; counts[0] is not read): an entry within its
// array is told apart by a flag per record, any other entry (past its array,
// or of no kind) by a set of the few such entries.
void RemoveRepeatedEntries(SelItemArray& selection, const size_t counts[5]);

// Low four bits of every entity's state word.
enum EntityState { kStateHidden = 0, kStateNormal = 1, kStateSelected = 2 };

// Selecting and deselecting keep bits 4..15 and clear bits 16 and up.
inline int32_t WithEntityState(int32_t state, int32_t value) {
    return static_cast<int32_t>((static_cast<uint32_t>(state) & 0xFFF0u) | static_cast<uint32_t>(value));
}
inline void SetEntityState(int32_t& state, int32_t value) { state = WithEntityState(state, value); }
inline bool IsShownState(int32_t state) { return (state & kStateNormal) != 0; }
inline bool IsSelectedState(int32_t state) { return (state & kStateSelected) != 0; }

// Group display bits; 8 travels with 1 and 4 through the show-lines toggle.
enum DisplayMask {
    kShowLines = 1,
    kShowTriangles = 2,
    kShowTexts = 4,
    kShowExtra = 8,
    kShowAll = 15,
};

inline int32_t ToggleShowLines(int32_t mask) { return mask ^ (kShowLines | kShowTexts | kShowExtra); }
inline int32_t ToggleShowTriangles(int32_t mask) { return mask ^ kShowTriangles; }
