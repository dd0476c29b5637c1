// Owning ordered array of heap records. Elements never move while they are in
// the array (code keeps pointers across appends), and assignment copies deeply
// so undo snapshots and copied groups never share a record with the document.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class OwningArray {
public:
    OwningArray() = default;
    OwningArray(const OwningArray& other) { CopyFrom(other); }
    OwningArray(OwningArray&&) noexcept = default;
    OwningArray& operator=(const OwningArray& other) {
        if (this != &other) {
            Empty();
            CopyFrom(other);
        }
        return *this;
    }
    OwningArray& operator=(OwningArray&&) noexcept = default;
    ~OwningArray() = default;

    size_t GetCount() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }

    T& operator[](size_t i) { return *items_[i]; }
    const T& operator[](size_t i) const { return *items_[i]; }
    T& Last() { return *items_.back(); }
    const T& Last() const { return *items_.back(); }

    // Takes ownership of a heap element.
    void Add(T* item) { items_.emplace_back(item); }
    // Appends a default record and returns it, for the create-then-fill idiom.
    T& AddNew() {
        items_.emplace_back(new T());
        return *items_.back();
    }

    // Deletes count elements from index on; an index at or past the end does
    // nothing, and a count running past the end stops at the end.
    void RemoveAt(size_t index, size_t count = 1) {
        if (index >= items_.size()) return;
        const size_t end = (count > items_.size() - index) ? items_.size() : index + count;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index),
                     items_.begin() + static_cast<std::ptrdiff_t>(end));
    }

    // Deletes every element whose flag is set, in one pass; flags past the
    // end of the array are ignored, elements past the end of the flags stay.
    void RemoveFlagged(const std::vector<char>& flags) {
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i)
            if (i >= flags.size() || !flags[i]) items_[kept++] = std::move(items_[i]);
        items_.resize(kept);
    }

    void Empty() { items_.clear(); }

private:
    void CopyFrom(const OwningArray& other) {
        items_.reserve(other.items_.size());
        for (const auto& p : other.items_) items_.emplace_back(new T(*p));
    }

    std::vector<std::unique_ptr<T>> items_;
};
