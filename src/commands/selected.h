// The entity a selection entry names, looked up with its bounds checked: an
// entry can outlive what it indexed, and commands that act on the selection
// must pass over such an entry instead of reading past an array.
#pragma once

#include <vector>

#include "engine/cmds.h"

namespace selected {

// The element of the array that the entry names when it is of the kind and
// within the array; null otherwise. Array may be const, for a look-up that
// copies no chunk shared with the undo snapshot.
template <class Array>
auto Entity(Array* array, const SelItem& item, int kind) -> decltype(&(*array)[0]) {
    if (array == nullptr || item.kind != kind || item.index < 0) return nullptr;
    const size_t index = static_cast<size_t>(item.index);
    return index < array->GetCount() ? &(*array)[index] : nullptr;
}

inline CadLine* Line(cmds& c, const SelItem& item) { return Entity(c.m_lines, item, kSelLine); }
inline CadTriangle* Triangle(cmds& c, const SelItem& item) { return Entity(c.m_triangles, item, kSelTriangle); }
inline CadText* Text(cmds& c, const SelItem& item) { return Entity(c.m_texts, item, kSelText); }
inline CadGroup* Group(cmds& c, const SelItem& item) { return Entity(c.DSGr, item, kSelGroup); }

// The same look-ups for reading only.
inline const CadLine* Line(const cmds& c, const SelItem& item) {
    return Entity<const CadLineArray>(c.m_lines, item, kSelLine);
}
inline const CadTriangle* Triangle(const cmds& c, const SelItem& item) {
    return Entity<const CadTriangleArray>(c.m_triangles, item, kSelTriangle);
}
inline const CadText* Text(const cmds& c, const SelItem& item) {
    return Entity<const CadTextArray>(c.m_texts, item, kSelText);
}
inline const CadGroup* Group(const cmds& c, const SelItem& item) {
    return Entity<const CadGroupArray>(c.DSGr, item, kSelGroup);
}

inline bool Names(const cmds& c, const SelItem& item) {
    return Line(c, item) || Triangle(c, item) || Text(c, item) || Group(c, item);
}

// Entries that name nothing become entries of no kind, which every service
// passes over; done before a command appends to the document, so that an entry
// just past an array cannot come to name the new entity.
inline void ForgetStaleEntries(cmds& c) {
    for (size_t i = 0; i < c.m_selection->GetCount(); ++i) {
        SelItem& item = (*c.m_selection)[i];
        if (!Names(c, item)) item.kind = kSelNone;
    }
}

// Entries that name nothing (left over from an earlier document, or of no
// kind) leave the selection, the rest keep their order, for commands that go
// by an entry's position; done before a command appends to the document, for
// the same reason as ForgetStaleEntries.
inline void DropStaleEntries(cmds& c) {
    const SelItemArray& selection = *c.m_selection;
    std::vector<SelItem> kept;
    kept.reserve(selection.GetCount());
    for (size_t i = 0; i < selection.GetCount(); ++i)
        if (Names(c, selection[i])) kept.push_back(selection[i]);
    if (kept.size() == selection.GetCount()) return;
    c.m_selection->Empty();
    for (const SelItem& item : kept) c.m_selection->AddNew() = item;
}

}  // namespace selected
