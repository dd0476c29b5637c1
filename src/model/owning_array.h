// Owning ordered array of records, kept in fixed-size chunks that copies of the
// array share until one of them writes (copy-on-write), so an undo snapshot or a
// copied group costs what is later changed, not what the array holds.
//
// What stays where:
// - Appending never moves a record, and removing a record moves no other record
//   (a removal leaves a hole in its chunk; an emptied chunk is freed).
// - Copying or assigning an array shares its chunks with the copy. Records are
//   never shared between writers: the first non-const access (operator[], Last,
//   RemoveAt, an append into a shared last chunk) that reaches a shared chunk
//   gives this array its own copy of that chunk first. That copy moves every
//   record of the chunk (up to kChunkSlots of them): a pointer or reference taken
//   into the array BEFORE the array was copied must not be used after such a
//   write; it then refers to the other copy's record. Take references after the
//   copy (the undo snapshot is taken before a command's first step, so anything
//   a command picks up while it runs is taken after it).
// - Const access never copies: read through a const array in loops that only
//   read (drawing, picking, writing files), or every shared chunk gets copied.
//
// Chunks are not thread-safe to write from two threads, but separate arrays that
// share chunks may live on separate threads (the share count is atomic).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/parallel.h"

namespace owning_array_detail {
// Test switch: when set, copies are made record by record instead of sharing
// chunks, which is how a copy behaved before chunks were shared. Tests run the
// same work both ways and compare.
inline std::atomic<bool> g_deepCopies{false};

// Position of the (rank+1)-th set bit of x; x has more than rank set bits.
inline unsigned SelectBit(uint64_t x, unsigned rank) {
    unsigned pos = 0;
    for (unsigned width = 32; width != 0; width >>= 1) {
        const uint64_t low = x & ((uint64_t{1} << width) - 1);
        const unsigned n = static_cast<unsigned>(__builtin_popcountll(low));
        if (rank >= n) {
            rank -= n;
            x >>= width;
            pos += width;
        }
    }
    return pos;
}
}  // namespace owning_array_detail

// Starts fetching what reading a record will need that lies apart from it (a
// text's placement), for walks that read every record of a chunk in turn and
// call it a few records ahead. A record type with such memory declares its
// own; the rest need nothing.
template <class T>
inline void FetchAhead(const T&) {}

template <class T>
class OwningArray {
public:
    // Records per full chunk; chunk k of an array that only ever grew holds
    // 1, 1, 2, 4, 8, 16, 32 records for k = 0..6 and kChunkSlots from then on,
    // so small arrays (a group's one snap line) stay small.
    static constexpr size_t kChunkSlots = 64;
    // How many records ahead a walk calls FetchAhead.
    static constexpr uint32_t kFetchAhead = 8;

    OwningArray() = default;
    OwningArray(const OwningArray& other) { CopyFrom(other); }
    OwningArray(OwningArray&& other) noexcept { Steal(other); }
    OwningArray& operator=(const OwningArray& other) {
        if (this != &other) {
            OwningArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    OwningArray& operator=(OwningArray&& other) noexcept {
        if (this != &other) {
            Empty();
            Steal(other);
        }
        return *this;
    }
    ~OwningArray() { Empty(); }

    size_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    const T& operator[](size_t i) const {
        size_t offset;
        const Entry& e = chunks_[Locate(i, offset)];
        return *SlotOf(e.chunk, offset);
    }
    T& operator[](size_t i) {
        size_t offset;
        Entry& e = chunks_[Locate(i, offset)];
        Own(e);
        return *SlotOf(e.chunk, offset);
    }
    const T& Last() const { return (*this)[count_ - 1]; }
    T& Last() { return (*this)[count_ - 1]; }

    // Takes ownership of a heap element: its value moves into the array and the
    // element itself is deleted. Use the returned reference (or Last()), not
    // the pointer, afterwards.
    T& Add(T* item) {
        std::unique_ptr<T> owned(item);
        return Emplace(std::move(*owned));
    }
    // Appends a default record and returns it, for the create-then-fill idiom.
    T& AddNew() { return Emplace(); }
    T& Append(const T& item) { return Emplace(item); }
    T& Append(T&& item) { return Emplace(std::move(item)); }
    // Appends the record make() returns, built in its place: no copy, and a
    // record made whole is written once.
    template <class F>
    T& AppendMade(F make) {
        return ConstructLast([&make](T* slot) { new (slot) T(make()); });
    }

    // Deletes count elements from index on; an index at or past the end does
    // nothing, and a count running past the end stops at the end.
    void RemoveAt(size_t index, size_t count = 1) {
        if (index >= count_ || count == 0) return;
        if (count >= count_ - index) {
            Truncate(index);
            return;
        }
        RemoveMiddle(index, count);
    }

    // Deletes every element whose flag is set, in one pass; flags past the
    // end of the array are ignored, elements past the end of the flags stay.
    // Removed records leave holes, so the others keep their addresses; a chunk
    // shared with a copy is copied only when one of its records goes, and a
    // chunk that loses every record is let go without being copied.
    void RemoveFlagged(const std::vector<char>& flags) {
        const size_t n = std::min(flags.size(), count_);
        RemoveWhere(n, [&flags](size_t i, const T&) { return flags[i] != 0; });
    }
    // The same for every element of the first n for which gone(index,
    // element) holds, asked once or more for each; allocates nothing but the
    // copies of shared chunks that keep some of their records.
    template <class Gone>
    void RemoveWhere(size_t n, Gone gone) {
        n = std::min(n, count_);
        const auto goes = [&](const Entry& e, size_t i, uint32_t slot) {
            return i < n && gone(i, Data(e.chunk)[slot]);
        };
        const auto goneFrom = [&](const Entry& e) {
            size_t count = 0;
            size_t i = e.first;
            for (uint32_t s = 0; s < e.chunk->used && i < n; ++s) {
                if (e.chunk->holes >> s & 1) continue;
                count += goes(e, i, s) ? 1 : 0;
                ++i;
            }
            return count;
        };
        // Chunks that keep some records are made this array's own first, so a
        // failed copy leaves the array as it was.
        for (Entry& e : chunks_) {
            if (e.first >= n) break;
            const size_t gone = goneFrom(e);
            if (gone > 0 && gone < e.chunk->Live()) Own(e);
        }
        size_t removed = 0;
        size_t out = 0;
        for (size_t k = 0; k < chunks_.size(); ++k) {
            Entry e = chunks_[k];
            const size_t first = e.first;
            const size_t live = e.chunk->Live();
            const size_t gone = goneFrom(e);
            e.first = first - removed;
            removed += gone;
            if (gone == live) {
                Release(e.chunk);
                continue;
            }
            if (gone > 0) {
                Chunk* c = e.chunk;
                size_t i = first;
                uint64_t holes = c->holes;
                for (uint32_t s = 0; s < c->used; ++s) {
                    if (c->holes >> s & 1) continue;
                    if (goes(e, i, s)) {
                        Data(c)[s].~T();
                        holes |= uint64_t{1} << s;
                    }
                    ++i;
                }
                c->holes = holes;
                // Trailing holes go, so the last chunk takes appends again.
                while (c->used > 0 && (c->holes >> (c->used - 1) & 1)) {
                    c->holes &= ~(uint64_t{1} << (c->used - 1));
                    --c->used;
                }
            }
            chunks_[out++] = e;
        }
        chunks_.resize(out);
        if (removed == 0) return;
        count_ -= removed;
        regular_ = false;
        hint_.store(0, std::memory_order_relaxed);
    }

    void Empty() {
        for (Entry& e : chunks_) Release(e.chunk);
        chunks_.clear();
        count_ = 0;
        regular_ = true;
        hint_.store(0, std::memory_order_relaxed);
    }

    // Number of chunks and how many of them this array shares with others
    // (for tests and measurements).
    size_t ChunkCount() const { return chunks_.size(); }
    size_t SharedChunkCount() const {
        size_t n = 0;
        for (const Entry& e : chunks_) n += e.chunk->refs.load(std::memory_order_acquire) > 1 ? 1 : 0;
        return n;
    }

    // ---- Changing copies alike ----
    // What chunks became while arrays that share them were changed record by
    // record with one change that every copy takes alike (a document and its
    // undo snapshots moved by one offset): the next array that holds a chunk
    // already changed takes the changed one instead of changing a copy of its
    // own, so the arrays stay as shared as they were. A map holds a reference
    // to every chunk it names, so no address is reused while it lives; let it
    // go before the arrays are written again, or every chunk it names looks
    // shared and is copied on the first write.
private:
    struct Chunk;

public:
    class ChunkMap {
    public:
        ChunkMap() = default;
        ChunkMap(const ChunkMap&) = delete;
        ChunkMap& operator=(const ChunkMap&) = delete;
        ~ChunkMap() {
            for (const auto& pair : map_) {
                Release(pair.first);
                Release(pair.second);
            }
        }

    private:
        friend class OwningArray;
        void Note(Chunk* from, Chunk* to) {
            if (from == to || !map_.emplace(from, to).second) return;
            from->refs.fetch_add(1, std::memory_order_relaxed);
            to->refs.fetch_add(1, std::memory_order_relaxed);
        }
        Chunk* Find(Chunk* from) const {
            const auto it = map_.find(from);
            return it == map_.end() ? nullptr : it->second;
        }
        std::unordered_map<Chunk*, Chunk*> map_;
    };

    // Notes chunk k of before (a copy of this array taken just before it was
    // changed, with no record added or removed since) as having become this
    // array's chunk k.
    void NoteChangedFrom(const OwningArray& before, ChunkMap& map) const {
        if (before.chunks_.size() != chunks_.size()) return;
        for (size_t k = 0; k < chunks_.size(); ++k) map.Note(before.chunks_[k].chunk, chunks_[k].chunk);
    }

    // A chunk the map knows is replaced by what it became; any other chunk
    // this array shares is made its own, change(record) runs on each of its
    // records and the pair is noted; a chunk held by this array alone is
    // changed in place.
    template <class F>
    void ChangeAlike(ChunkMap& map, F change) {
        for (Entry& e : chunks_) {
            Chunk* const from = e.chunk;
            if (Chunk* to = map.Find(from)) {
                to->refs.fetch_add(1, std::memory_order_relaxed);
                Release(from);
                e.chunk = to;
                continue;
            }
            // Other holders keep from alive after Own lets it go.
            Own(e);
            T* data = Data(e.chunk);
            for (uint32_t s = 0; s < e.chunk->used; ++s)
                if (!(e.chunk->holes >> s & 1)) change(data[s]);
            map.Note(from, e.chunk);
        }
    }

    // ---- Reading shared arrays once ----
    // Calls visit(record) for the records of every chunk that is not yet in
    // seen, and adds the chunks to seen: arrays that share chunks (a document
    // and its undo snapshots) are read once where they share them.
    template <class F>
    void ForEachUnseen(std::unordered_set<const void*>& seen, F visit) const {
        for (const Entry& e : chunks_) {
            if (!seen.insert(e.chunk).second) continue;
            const T* data = Data(e.chunk);
            for (uint32_t s = 0; s < e.chunk->used; ++s)
                if (!(e.chunk->holes >> s & 1)) visit(data[s]);
        }
    }

    // ---- What a write changed ----
    // A copy taken before a write still holds every chunk the write did not
    // touch: a written chunk was made this array's own, an added record went
    // into a new or owned one. AllChangedFrom calls test(record, index) for
    // every record of every chunk that is not the chunk before held at the
    // same place, and stops with false at the first record the test refuses.
    // Records that moved place are tested too, which costs time only.
    template <class Test>
    bool AllChangedFrom(const OwningArray& before, Test test) const {
        for (size_t k = 0; k < chunks_.size(); ++k) {
            const Entry& e = chunks_[k];
            if (k < before.chunks_.size() && before.chunks_[k].chunk == e.chunk) continue;
            if (!VisitChunk(e, Data(e.chunk), test)) return false;
        }
        return true;
    }

    // ---- Writing chunks from several threads ----
    // The records lie in chunks (ChunkCount), in order. Once OwnChunks has
    // made every chunk this array's own, threads may write the records of
    // different chunks at once through ForEachInChunk, which then shares
    // nothing between chunks.
    // OwnChunks copies the records of the chunks it shares on up to helpers
    // more threads, into chunks this thread makes. When memory runs out it
    // throws, with the array as it was.
    void OwnChunks(unsigned helpers = 0) {
        std::vector<size_t> shared;
        for (size_t k = 0; k < chunks_.size(); ++k)
            if (chunks_[k].chunk->refs.load(std::memory_order_acquire) != 1) shared.push_back(k);
        if (shared.empty()) return;
        std::vector<Chunk*> copies;
        copies.reserve(shared.size());
        try {
            for (size_t k : shared) copies.push_back(NewChunk(chunks_[k].chunk->capacity));
            ShareOut(copies.size(), helpers, [&](size_t j) { CopyRecords(chunks_[shared[j]].chunk, copies[j]); });
        } catch (...) {
            for (Chunk* c : copies) {
                DestroyRecords(c);
                FreeChunk(c);
            }
            throw;
        }
        for (size_t j = 0; j < copies.size(); ++j) {
            Entry& e = chunks_[shared[j]];
            Release(e.chunk);
            e.chunk = copies[j];
        }
    }
    // Calls visit(record, index) for the records of chunk k in order until it
    // returns false; false then. The chunk is made this array's own first (a
    // copy, unless OwnChunks made it so).
    template <class F>
    bool ForEachInChunk(size_t k, F visit) {
        Entry& e = chunks_[k];
        Own(e);
        return VisitChunk(e, Data(e.chunk), visit);
    }

    // ---- Comparing with a copy ----
    // True when other holds as many records as this array and same(mine,
    // theirs) holds for the records at each index. A chunk both arrays hold at
    // the same place holds the same records: it is passed over unread, so
    // comparing a document with a copy taken before a command costs the chunks
    // the command wrote, not the document.
    template <class Same>
    bool SameRecords(const OwningArray& other, Same same) const {
        if (count_ != other.count_) return false;
        for (size_t k = 0; k < chunks_.size(); ++k) {
            const Entry& e = chunks_[k];
            if (k < other.chunks_.size() && other.chunks_[k].chunk == e.chunk && other.chunks_[k].first == e.first)
                continue;
            const T* data = Data(e.chunk);
            size_t index = e.first;
            for (uint32_t s = 0; s < e.chunk->used; ++s)
                if (!(e.chunk->holes >> s & 1) && !same(data[s], other[index++])) return false;
        }
        return true;
    }

private:
    struct Chunk {
        std::atomic<uint32_t> refs{1};
        uint32_t capacity = 0;
        uint32_t used = 0;   // slots handed out, live or removed
        uint64_t holes = 0;  // bit s: slot s (below used) lost its record
        uint32_t Live() const { return used - static_cast<uint32_t>(__builtin_popcountll(holes)); }
    };
    struct Entry {
        Chunk* chunk;
        size_t first;  // index of the chunk's first record in the array
    };
    static_assert(kChunkSlots <= 64, "the hole mask has 64 bits");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "records need over-aligned storage");
    static constexpr size_t kDataOffset = (sizeof(Chunk) + alignof(T) - 1) / alignof(T) * alignof(T);

    static size_t NominalCapacity(size_t k) {
        if (k == 0) return 1;
        return k < 7 ? size_t{1} << (k - 1) : kChunkSlots;
    }

    static T* Data(Chunk* c) {
        return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(c) + kDataOffset));
    }
    static const T* Data(const Chunk* c) {
        return std::launder(reinterpret_cast<const T*>(reinterpret_cast<const char*>(c) + kDataOffset));
    }
    // The slot of the offset-th live record of the chunk.
    static size_t SlotIndex(const Chunk* c, size_t offset) {
        if (c->holes == 0) return offset;
        const uint64_t usedMask = c->used == 64 ? ~uint64_t{0} : (uint64_t{1} << c->used) - 1;
        return owning_array_detail::SelectBit(~c->holes & usedMask, static_cast<unsigned>(offset));
    }
    static T* SlotOf(Chunk* c, size_t offset) { return Data(c) + SlotIndex(c, offset); }
    static const T* SlotOf(const Chunk* c, size_t offset) { return Data(c) + SlotIndex(c, offset); }

    static Chunk* NewChunk(size_t capacity) {
        void* memory = ::operator new(kDataOffset + capacity * sizeof(T));
        Chunk* c = new (memory) Chunk();
        c->capacity = static_cast<uint32_t>(capacity);
        return c;
    }
    static void FreeChunk(Chunk* c) {
        c->~Chunk();
        ::operator delete(static_cast<void*>(c));
    }
    static void DestroyRecords(Chunk* c) {
        T* data = Data(c);
        for (uint32_t s = 0; s < c->used; ++s)
            if (!(c->holes >> s & 1)) data[s].~T();
    }
    static void Release(Chunk* c) {
        if (c->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        DestroyRecords(c);
        FreeChunk(c);
    }
    // A private copy of the chunk's live records, packed from slot 0, with the
    // same capacity so a last chunk can still grow.
    static Chunk* CopyChunk(const Chunk* from) {
        Chunk* to = NewChunk(from->capacity);
        try {
            CopyRecords(from, to);
        } catch (...) {
            DestroyRecords(to);
            FreeChunk(to);
            throw;
        }
        return to;
    }
    // Copies the live records of from into the empty chunk to; when a copy
    // throws, to holds those made so far.
    static void CopyRecords(const Chunk* from, Chunk* to) {
        const T* src = Data(from);
        T* dst = Data(to);
        for (uint32_t s = 0; s < from->used; ++s) {
            if (from->holes >> s & 1) continue;
            new (dst + to->used) T(src[s]);
            ++to->used;
        }
    }

    // Calls visit(record, index) for the live records of the entry's chunk
    // (its data, read or written) in order, fetching ahead, until it returns
    // false; false then.
    template <class R, class F>
    static bool VisitChunk(const Entry& e, R* data, F& visit) {
        size_t index = e.first;
        for (uint32_t s = 0; s < e.chunk->used; ++s) {
            // A removed record's slot holds no live record to read.
            const uint32_t ahead = s + kFetchAhead;
            if (ahead < e.chunk->used && !(e.chunk->holes >> ahead & 1)) FetchAhead(data[ahead]);
            if (!(e.chunk->holes >> s & 1) && !visit(data[s], index++)) return false;
        }
        return true;
    }

    // Makes the entry's chunk this array's own before a write.
    void Own(Entry& e) {
        if (e.chunk->refs.load(std::memory_order_acquire) == 1) return;
        Chunk* copy = CopyChunk(e.chunk);
        Release(e.chunk);
        e.chunk = copy;
    }

    // Chunk index holding record i, and i's offset among the chunk's records.
    size_t Locate(size_t i, size_t& offset) const {
        if (regular_) {
            if (i < kChunkSlots) {
                const size_t k = i == 0 ? 0 : 64 - static_cast<size_t>(__builtin_clzll(i));
                offset = k == 0 ? 0 : i - (size_t{1} << (k - 1));
                return k;
            }
            offset = i % kChunkSlots;
            return i / kChunkSlots + 6;
        }
        const size_t n = chunks_.size();
        const auto holds = [&](size_t k) {
            return chunks_[k].first <= i && (k + 1 == n || i < chunks_[k + 1].first);
        };
        size_t k = hint_.load(std::memory_order_relaxed);
        if (!(k < n && holds(k))) {
            if (k + 1 < n && holds(k + 1)) {
                ++k;
            } else {
                const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), i,
                                                    [](size_t v, const Entry& e) { return v < e.first; });
                k = static_cast<size_t>(after - chunks_.begin()) - 1;
            }
            hint_.store(static_cast<uint32_t>(k), std::memory_order_relaxed);
        }
        offset = i - chunks_[k].first;
        return k;
    }

    // The last chunk when it has a free slot (made this array's own), else a
    // new chunk appended to the table.
    Chunk* ChunkForAppend() {
        if (!chunks_.empty()) {
            Entry& last = chunks_.back();
            if (last.chunk->used < last.chunk->capacity) {
                Own(last);
                return last.chunk;
            }
        }
        Chunk* c = NewChunk(NominalCapacity(chunks_.size()));
        try {
            chunks_.push_back(Entry{c, count_});
        } catch (...) {
            FreeChunk(c);
            throw;
        }
        return c;
    }

    template <class... Args>
    T& Emplace(Args&&... args) {
        return ConstructLast([&args...](T* slot) { new (slot) T(std::forward<Args>(args)...); });
    }

    // construct(slot) builds the record appended at slot.
    template <class Construct>
    T& ConstructLast(Construct construct) {
        Chunk* c = ChunkForAppend();
        T* slot = Data(c) + c->used;
        try {
            construct(slot);
        } catch (...) {
            if (c->used == 0) {
                FreeChunk(c);
                chunks_.pop_back();
            }
            throw;
        }
        ++c->used;
        ++count_;
        return *slot;
    }

    // Removes every record from index on.
    void Truncate(size_t index) {
        // Whole chunks go first, lowest first: freed in address order, a run
        // of chunks at the top of the heap goes back to the system at once
        // instead of one trim per chunk.
        size_t keep = chunks_.size();
        while (keep > 0 && chunks_[keep - 1].first >= index) --keep;
        for (size_t k = keep; k < chunks_.size(); ++k) Release(chunks_[k].chunk);
        chunks_.resize(keep);
        if (!chunks_.empty()) {
            Entry& e = chunks_.back();
            size_t drop = e.first + e.chunk->Live() - index;
            if (drop > 0) {
                Own(e);
                Chunk* c = e.chunk;
                T* data = Data(c);
                // Records leave from the end; trailing holes go with them.
                while (c->used > 0 && (drop > 0 || (c->holes >> (c->used - 1) & 1))) {
                    const uint32_t s = c->used - 1;
                    if (c->holes >> s & 1) {
                        c->holes &= ~(uint64_t{1} << s);
                    } else {
                        data[s].~T();
                        --drop;
                    }
                    c->used = s;
                }
            }
        }
        count_ = index;
        if (hint_.load(std::memory_order_relaxed) >= chunks_.size()) hint_.store(0, std::memory_order_relaxed);
    }

    void RemoveMiddle(size_t index, size_t count) {
        size_t offset;
        size_t k = Locate(index, offset);
        size_t removed = 0;
        while (removed < count) {
            Entry& e = chunks_[k];
            e.first -= removed;  // the records removed before it
            const size_t live = e.chunk->Live();
            const size_t here = std::min(count - removed, live - offset);
            removed += here;
            if (here == live) {
                // A chunk that loses every record is let go without being copied.
                Release(e.chunk);
                chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                Own(e);
                Chunk* c = e.chunk;
                // Slots are found before any is marked, from the last one down.
                for (size_t r = here; r-- > 0;) {
                    const size_t s = SlotIndex(c, offset + r);
                    Data(c)[s].~T();
                    c->holes |= uint64_t{1} << s;
                }
                ++k;
            }
            offset = 0;
        }
        for (size_t j = k; j < chunks_.size(); ++j) chunks_[j].first -= count;
        count_ -= count;
        regular_ = false;
        if (hint_.load(std::memory_order_relaxed) >= chunks_.size()) hint_.store(0, std::memory_order_relaxed);
    }

    void CopyFrom(const OwningArray& other) {
        if (owning_array_detail::g_deepCopies.load(std::memory_order_relaxed)) {
            for (size_t i = 0; i < other.count_; ++i) Emplace(other[i]);
            return;
        }
        chunks_ = other.chunks_;
        for (Entry& e : chunks_) e.chunk->refs.fetch_add(1, std::memory_order_relaxed);
        count_ = other.count_;
        regular_ = other.regular_;
    }
    void Steal(OwningArray& other) noexcept {
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        count_ = std::exchange(other.count_, 0);
        regular_ = std::exchange(other.regular_, true);
        hint_.store(0, std::memory_order_relaxed);
        other.hint_.store(0, std::memory_order_relaxed);
    }
    void Swap(OwningArray& other) noexcept {
        chunks_.swap(other.chunks_);
        std::swap(count_, other.count_);
        std::swap(regular_, other.regular_);
        hint_.store(0, std::memory_order_relaxed);
        other.hint_.store(0, std::memory_order_relaxed);
    }

    std::vector<Entry> chunks_;
    size_t count_ = 0;
    // True while every chunk is full at its nominal capacity (but the last) and
    // none has a hole, so an index maps to its chunk by arithmetic alone.
    bool regular_ = true;
    // Chunk of the last lookup of an irregular array; loops that walk the
    // array in order find their chunk here. Relaxed atomic: a shared hint is
    // only ever a guess.
    mutable std::atomic<uint32_t> hint_{0};
};
