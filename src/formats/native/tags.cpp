// The tags of a native file and their one-byte neighbours.
#include "formats/native/tags.h"

#include <algorithm>

int SectionPlace(std::string_view tag) {
    const auto found = std::find(std::begin(kSectionOrder), std::end(kSectionOrder), tag);
    return found == std::end(kSectionOrder) ? -1 : static_cast<int>(found - std::begin(kSectionOrder));
}

bool KnownTag(std::string_view tag) {
    return SectionPlace(tag) >= 0 || tag == kEndTag || tag == kOffsetTag ||
           std::find(std::begin(kGroupParts), std::end(kGroupParts), tag) != std::end(kGroupParts);
}

// One pass from each end: what is left between the common start and the
// common end must be at most one byte on each side.
bool WithinOneEdit(std::string_view got, std::string_view want) {
    const size_t a = got.size(), b = want.size();
    if (a > b + 1 || b > a + 1) return false;
    size_t head = 0;
    while (head < a && head < b && got[head] == want[head]) ++head;
    size_t tail = 0;
    while (tail < a - head && tail < b - head && got[a - 1 - tail] == want[b - 1 - tail]) ++tail;
    return a - head - tail <= 1 && b - head - tail <= 1;
}
