// A 64-bit fingerprint of what a model file keeps of the document (geometry,
// colours, texts, groups, names, textures, origin offset), so the program can
// tell whether the document changed since it was last saved, opened or made
// new. Selection states, display masks and laid-out strokes are no part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/group.h"
#include "model/selection.h"
#include "model/text.h"

class Fingerprint {
public:
    void Add(uint64_t word);
    void Add(double value);
    void Add(const Point3& p);
    void Add(const std::string& bytes);
    void Add(const std::u16string& text);
    void Add(const CadLine& line);
    void Add(const CadTriangle& triangle);
    void Add(const CadText& text);
    void Add(const CadGroup& group);
    void Add(const GroupName& name);
    void Add(const GroupNameLink& link);
    // Each array adds its count first, so records never run into each other.
    template <class T>
    void Add(const OwningArray<T>& array) {
        Add(static_cast<uint64_t>(array.GetCount()));
        for (size_t i = 0; i < array.GetCount(); ++i) Add(array[i]);
    }
    void Add(const CadGroupArray& groups) { Add(groups.AGroup); }
    void Add(const std::vector<std::string>& strings);

    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0x6b656c7661726f6dULL;
};
