// Internal: the order in which both writers emit a document's entities (top
// level first with group id 0, then each group in array order with its id) and
// the coordinate shift by the origin offset.
#pragma once

#include "formats/native_format.h"

// A zero component adds nothing (so a stored -0.0 keeps its sign and a binary
// save and open give back every coordinate bit for bit).
inline double Shifted(double v, double off) { return off == 0 ? v : v + off; }
inline Point3 Shifted(const Point3& p, const Point3& off) {
    return {Shifted(p.x, off.x), Shifted(p.y, off.y), Shifted(p.z, off.z)};
}

// Lines, then per group its lines and its snap lines. A group's array decides
// what a line is: members of `lines` are written as plain lines and members of
// `snapLines` as snap lines, so each comes back into the array it left.
template <class F>
void ForEachLine(const NativeDocument& doc, F emit) {
    for (size_t i = 0; i < doc.lines.GetCount(); ++i) emit(doc.lines[i], doc.lines[i].isSnapLine, 0);
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) {
        const CadGroup& group = doc.groups[g];
        for (size_t i = 0; i < group.lines.GetCount(); ++i) emit(group.lines[i], 0, group.id);
        for (size_t i = 0; i < group.snapLines.GetCount(); ++i) {
            const int32_t flag = group.snapLines[i].isSnapLine;
            emit(group.snapLines[i], flag != 0 ? flag : 1, group.id);
        }
    }
}

// The top-level entities with id 0, then each group's own (member `inGroup`)
// with the group's id.
template <class T, class F>
void ForEachOf(const NativeDocument& doc, const OwningArray<T>& topLevel, OwningArray<T> CadGroup::*inGroup,
               F emit) {
    for (size_t i = 0; i < topLevel.GetCount(); ++i) emit(topLevel[i], 0);
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) {
        const CadGroup& group = doc.groups[g];
        const OwningArray<T>& own = group.*inGroup;
        for (size_t i = 0; i < own.GetCount(); ++i) emit(own[i], group.id);
    }
}

// Every triangle the walk below emits: the top-level ones and each group's.
inline size_t TriangleCount(const NativeDocument& doc) {
    size_t n = doc.triangles.GetCount();
    for (size_t g = 0; g < doc.groups.GetCount(); ++g) n += doc.groups[g].triangles.GetCount();
    return n;
}

template <class F>
void ForEachTriangle(const NativeDocument& doc, F emit) {
    ForEachOf(doc, doc.triangles, &CadGroup::triangles, emit);
}

template <class F>
void ForEachText(const NativeDocument& doc, F emit) {
    ForEachOf(doc, doc.texts, &CadGroup::texts, emit);
}
