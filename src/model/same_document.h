// Whether two versions of the document hold the same model: the engine asks
// it of the document and the undo snapshot taken before a command, so a
// command that changed nothing leaves no undo level behind. Selection and
// view are no change: the entity bits of the state words and the groups'
// display masks are not compared; everything else an undo would bring back
// is, bit for bit.
#pragma once

#include "model/group.h"
#include "model/text.h"

bool SameRecord(const CadLine& a, const CadLine& b);
bool SameRecord(const CadTriangle& a, const CadTriangle& b);
// What a text is, not how it was laid out: its strokes and box follow from
// the fields compared.
bool SameRecord(const CadText& a, const CadText& b);
bool SameRecord(const CadGroup& a, const CadGroup& b);
bool SameRecord(const GroupName& a, const GroupName& b);
bool SameRecord(const GroupNameLink& a, const GroupNameLink& b);

// Records compared index by index; the chunks both arrays share are passed
// over unread.
template <class T>
bool SameRecords(const OwningArray<T>& a, const OwningArray<T>& b) {
    return a.SameRecords(b, [](const T& x, const T& y) { return SameRecord(x, y); });
}
inline bool SameRecords(const CadGroupArray& a, const CadGroupArray& b) { return SameRecords(a.AGroup, b.AGroup); }
