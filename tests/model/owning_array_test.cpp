// Owning arrays: stable elements, removal, deep copy; entity state and display bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/group.h"
#include "model/parallel.h"
#include "model/selection.h"

namespace {

CadLine* MakeLine(double x) {
    auto* l = new CadLine();
    l->SetP0(x, 0, 0);
    l->SetP1(x, 1, 0);
    return l;
}

TEST(OwningArray, RemoveKeepsOrderAndPointers) {
    CadLineArray a;
    for (int i = 0; i < 3; ++i) a.Add(MakeLine(i));
    CadLine* third = &a[2];
    a.RemoveAt(1);
    ASSERT_EQ(a.GetCount(), 2u);
    EXPECT_EQ(a[0].p0.x, 0);
    EXPECT_EQ(&a[1], third);
    EXPECT_EQ(third->p0.x, 2);
    a.RemoveAt(2);  // index == count: nothing happens
    EXPECT_EQ(a.GetCount(), 2u);
    a.RemoveAt(0, 100);  // count past the end stops at the end
    EXPECT_EQ(a.GetCount(), 0u);
}

// Flagged elements go in one pass; the others keep their order and addresses.
// Flags shorter than the array leave the rest, flags past its end are ignored.
TEST(OwningArray, RemoveFlaggedKeepsTheRestInPlace) {
    CadLineArray a;
    for (int i = 0; i < 6; ++i) a.Add(MakeLine(i));
    CadLine* fourth = &a[3];
    a.RemoveFlagged({1, 0, 1, 0, 1});
    ASSERT_EQ(a.GetCount(), 3u);
    EXPECT_EQ(a[0].p0.x, 1);
    EXPECT_EQ(&a[1], fourth);
    EXPECT_EQ(a[2].p0.x, 5);
    a.RemoveFlagged({0, 0, 0, 1, 1, 1});
    EXPECT_EQ(a.GetCount(), 3u);
    a.RemoveFlagged({1, 1, 1});
    EXPECT_TRUE(a.IsEmpty());
}

TEST(OwningArray, PointerSurvivesAppends) {
    CadTriangleArray a;
    CadTriangle& first = a.AddNew();
    first.textureIndex = 7;
    for (int i = 0; i < 1000; ++i) a.AddNew();
    EXPECT_EQ(&a[0], &first);
    EXPECT_EQ(first.textureIndex, 7);
}

TEST(OwningArray, AssignmentCopiesDeeply) {
    CadTriangleArray src, dst;
    for (int i = 0; i < 2; ++i) src.AddNew().textureIndex = i + 1;
    for (int i = 0; i < 5; ++i) dst.AddNew();
    dst = src;
    ASSERT_EQ(dst.GetCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(&dst[i], &src[i]);
        EXPECT_EQ(dst[i].textureIndex, src[i].textureIndex);
    }
    dst[0].textureIndex = 99;
    EXPECT_EQ(src[0].textureIndex, 1);

    CadTriangleArray copy(src);
    src.Empty();
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy[1].textureIndex, 2);
    copy = copy;  // self-assignment leaves the array as it was
    EXPECT_EQ(copy.GetCount(), 2u);
}

// A record that owns heap memory and counts its live objects, so that a record
// destroyed twice, leaked or read after its chunk went away shows up (ASan and
// the count).
struct Probe {
    static int alive;
    std::string text;
    int value = 0;
    Probe() { ++alive; }
    explicit Probe(int v) : text(std::to_string(v) + std::string(20, 'x')), value(v) { ++alive; }
    Probe(const Probe& o) : text(o.text), value(o.value) { ++alive; }
    Probe(Probe&& o) noexcept : text(std::move(o.text)), value(o.value) { ++alive; }
    Probe& operator=(const Probe&) = default;
    ~Probe() { --alive; }
};
int Probe::alive = 0;

using ProbeArray = OwningArray<Probe>;

// Index of the first element that differs from the reference, or -1.
long FirstDifference(const ProbeArray& a, const std::vector<int>& ref) {
    if (a.GetCount() != ref.size()) return static_cast<long>(std::min(a.GetCount(), ref.size()));
    for (size_t i = 0; i < ref.size(); ++i) {
        const Probe& p = a[i];
        if (p.value != ref[i] || std::strtol(p.text.c_str(), nullptr, 10) != ref[i] || p.text.back() != 'x')
            return static_cast<long>(i);
    }
    return -1;
}

// Seeded runs of appends, writes, removals (single, ranges, tails, flagged), copies and
// assignments across a family of arrays, each checked against a plain vector
// after every step. Copies share chunks, so a write to one that reached the
// others would show as a mismatch.
TEST(OwningArray, RandomOperationsMatchAPlainVector) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&rng](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
        std::vector<ProbeArray> arrays(4);
        std::vector<std::vector<int>> refs(4);
        int next = 0;
        for (int step = 0; step < 400; ++step) {
            const size_t w = pick(4);
            ProbeArray& a = arrays[w];
            std::vector<int>& ref = refs[w];
            switch (rng() % 10) {
                case 0:
                case 1: {
                    const int n = 1 + static_cast<int>(rng() % (rng() % 4 == 0 ? 150 : 5));
                    for (int k = 0; k < n; ++k) {
                        if (k % 3 == 0) a.Add(new Probe(next));
                        else if (k % 3 == 1) a.Append(Probe(next));
                        else a.AddNew() = Probe(next);
                        ref.push_back(next++);
                    }
                    break;
                }
                case 2:
                    if (!ref.empty()) {
                        const size_t i = pick(ref.size());
                        a[i] = Probe(next);
                        ref[i] = next++;
                    }
                    break;
                case 3:
                    if (!ref.empty()) {
                        const size_t i = pick(ref.size());
                        a.RemoveAt(i);
                        ref.erase(ref.begin() + static_cast<long>(i));
                    }
                    break;
                case 4:
                    if (!ref.empty()) {
                        const size_t i = pick(ref.size());
                        const size_t n = 1 + pick(std::min<size_t>(ref.size() - i, 90));
                        a.RemoveAt(i, n);
                        ref.erase(ref.begin() + static_cast<long>(i), ref.begin() + static_cast<long>(i + n));
                    }
                    break;
                case 5: {
                    const size_t i = pick(ref.size() + 1);
                    a.RemoveAt(i, ref.size());  // a tail, or nothing at the end
                    ref.resize(i);
                    break;
                }
                case 6: {
                    const size_t from = pick(4);
                    a = arrays[from];
                    ref = refs[from];
                    break;
                }
                case 7: {
                    ProbeArray copy(a);  // a copy that lives for one write
                    if (!ref.empty()) copy[pick(ref.size())] = Probe(-1);
                    break;
                }
                case 8: {
                    // Flags of any density, shorter or longer than the array,
                    // so whole chunks, single records and none go at once.
                    const size_t density = 1 + pick(4);
                    std::vector<char> flags(pick(ref.size() + 3));
                    for (char& f : flags) f = pick(density) == 0 ? 1 : 0;
                    a.RemoveFlagged(flags);
                    std::vector<int> kept;
                    for (size_t i = 0; i < ref.size(); ++i)
                        if (i >= flags.size() || !flags[i]) kept.push_back(ref[i]);
                    ref = kept;
                    break;
                }
                default:
                    if (rng() % 8 == 0) {
                        a.Empty();
                        ref.clear();
                    }
                    break;
            }
            // The array written, and now and then all of them (a write that
            // reached an array sharing its chunks would show there).
            ASSERT_EQ(FirstDifference(a, ref), -1) << "seed " << seed << " step " << step;
            for (size_t k = 0; step % 25 == 0 && k < 4; ++k)
                ASSERT_EQ(FirstDifference(arrays[k], refs[k]), -1) << "seed " << seed << " step " << step;
        }
        for (size_t k = 0; k < 4; ++k) ASSERT_EQ(FirstDifference(arrays[k], refs[k]), -1) << "seed " << seed;
    }
    EXPECT_EQ(Probe::alive, 0);
}

// Records keep their address while others are appended or removed, also in an
// array whose chunks were shared, once it has written to them.
TEST(OwningArray, AddressesAfterSharing) {
    ProbeArray a;
    for (int i = 0; i < 300; ++i) a.Add(new Probe(i));
    ProbeArray snapshot = a;
    EXPECT_EQ(a.SharedChunkCount(), a.ChunkCount());
    Probe* mine = &a[150];  // the write copies this one chunk
    EXPECT_EQ(a.SharedChunkCount(), a.ChunkCount() - 1);
    mine->value = -5;
    Probe* lastOfMine = &a[299];
    for (int i = 0; i < 500; ++i) a.AddNew();
    a.RemoveAt(10);
    a.RemoveAt(200, 3);
    a.RemoveAt(148);
    EXPECT_EQ(&a[148], mine);
    EXPECT_EQ(a[148].value, -5);
    EXPECT_EQ(&a[294], lastOfMine);
    EXPECT_EQ(snapshot[150].value, 150);
    EXPECT_EQ(snapshot.GetCount(), 300u);
    // Reading through a const array copies nothing.
    const ProbeArray& readOnly = snapshot;
    ProbeArray other = snapshot;
    long sum = 0;
    for (size_t i = 0; i < readOnly.GetCount(); ++i) sum += readOnly[i].value;
    EXPECT_EQ(sum, 299 * 300 / 2);
    EXPECT_EQ(other.SharedChunkCount(), other.ChunkCount());
}

// Arrays changed alike through one map: a chunk the first changed is taken as
// it is by the next that held it, a chunk held by one array alone changes in
// place, and a holder outside the change keeps the records as they were.
TEST(OwningArray, ChangingCopiesAlikeKeepsThemShared) {
    ProbeArray a;
    for (int i = 0; i < 200; ++i) a.Add(new Probe(i));
    ProbeArray b = a;
    const ProbeArray outside = a;
    b[100].value = -1;  // b's own chunk from here on
    ProbeArray alone;
    for (int i = 0; i < 5; ++i) alone.Add(new Probe(i));
    const Probe* inPlace = &static_cast<const ProbeArray&>(alone)[3];
    int changed = 0;
    {
        ProbeArray::ChunkMap map;
        const auto addTen = [&changed](Probe& p) {
            p.value += 10;
            ++changed;
        };
        a.ChangeAlike(map, addTen);
        b.ChangeAlike(map, addTen);
        alone.ChangeAlike(map, addTen);
    }
    EXPECT_EQ(changed, 200 + 64 + 5);  // b changed only the chunk it held alone
    const ProbeArray& ra = a;
    const ProbeArray& rb = b;
    for (size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(ra[i].value, static_cast<int>(i) + 10) << i;
        EXPECT_EQ(rb[i].value, i == 100 ? 9 : static_cast<int>(i) + 10) << i;
        EXPECT_EQ(outside[i].value, static_cast<int>(i)) << i;
        const bool chunkOfB = i >= 64 && i < 128;  // records 64..127 share a chunk
        EXPECT_EQ(&ra[i] == &rb[i], !chunkOfB) << i;
    }
    EXPECT_EQ(a.SharedChunkCount(), a.ChunkCount() - 1);
    EXPECT_EQ(&static_cast<const ProbeArray&>(alone)[3], inPlace);
    EXPECT_EQ(alone.SharedChunkCount(), 0u);
}

// A copied group shares its own arrays' chunks, and changing the copy leaves
// the source as it was.
TEST(OwningArray, GroupCopiesShareUntilWritten) {
    CadGroupArray groups;
    for (int g = 0; g < 100; ++g) {
        CadGroup& group = groups.AGroup.AddNew();
        group.SetId(300 + g);
        for (int t = 0; t < 70; ++t) group.triangles.AddNew().vertex0.x = t;
    }
    CadGroupArray snapshot = groups;
    EXPECT_EQ(groups.AGroup.SharedChunkCount(), groups.AGroup.ChunkCount());
    groups[42].Translate({1, 0, 0});
    const CadGroupArray& before = snapshot;
    EXPECT_EQ(before[42].triangles[5].vertex0.x, 5);
    EXPECT_EQ(groups[42].triangles[5].vertex0.x, 6);
    // Only the touched group's triangles were copied; its neighbours' still share.
    EXPECT_EQ(groups[41].triangles.SharedChunkCount(), groups[41].triangles.ChunkCount());
    EXPECT_EQ(groups[42].triangles.SharedChunkCount(), 0u);
}

// A record whose copy fails at one value, as a copy does when memory runs out.
struct FailingCopy {
    static std::atomic<int> alive;
    static int failAt;
    int value = 0;
    explicit FailingCopy(int v) : value(v) { ++alive; }
    FailingCopy(const FailingCopy& o) : value(o.value) {
        if (value == failAt) throw std::bad_alloc();
        ++alive;
    }
    FailingCopy(FailingCopy&& o) noexcept : value(o.value) { ++alive; }
    ~FailingCopy() { --alive; }
};
std::atomic<int> FailingCopy::alive{0};
int FailingCopy::failAt = -1;

// Copying the shared chunks on several threads gives each array its own
// records as they were; a copy that fails leaves the array as it was, still
// sharing, with no record made or lost.
TEST(OwningArray, OwningEveryChunkOnSeveralThreads) {
    OwningArray<FailingCopy> a;
    for (int i = 0; i < 5000; ++i) a.Append(FailingCopy(i));
    OwningArray<FailingCopy> b = a;
    const int alive = FailingCopy::alive;
    FailingCopy::failAt = 3001;
    EXPECT_THROW(a.OwnChunks(7), std::bad_alloc);
    EXPECT_EQ(FailingCopy::alive, alive);
    EXPECT_EQ(a.SharedChunkCount(), a.ChunkCount());
    FailingCopy::failAt = -1;
    a.OwnChunks(7);
    EXPECT_EQ(a.SharedChunkCount(), 0u);
    EXPECT_EQ(b.SharedChunkCount(), 0u);
    EXPECT_EQ(FailingCopy::alive, 2 * alive);
    for (size_t k = 0; k < a.ChunkCount(); ++k)
        a.ForEachInChunk(k, [](FailingCopy& r, size_t) {
            r.value = -r.value;
            return true;
        });
    const OwningArray<FailingCopy>& readA = a;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(readA[static_cast<size_t>(i)].value, -i);
        ASSERT_EQ(b[static_cast<size_t>(i)].value, i);
    }
}

// Every part is done once, whatever thread takes it; work that throws stops
// the parts not yet taken and is thrown again on the calling thread.
TEST(ShareOut, EveryPartOnceAndAFailureThrownToTheCaller) {
    std::vector<std::atomic<int>> done(1000);
    ShareOut(done.size(), 7, [&](size_t part) { done[part] += 1; });
    EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](const std::atomic<int>& d) { return d == 1; }));
    for (auto& d : done) d = 0;
    EXPECT_THROW(ShareOut(done.size(), 7,
                          [&](size_t part) {
                              done[part] += 1;
                              if (part == 100) throw std::runtime_error("no memory");
                          }),
                 std::runtime_error);
    EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](const std::atomic<int>& d) { return d <= 1; }));
    EXPECT_EQ(done[100], 1);
    ShareOut(0, 7, [](size_t) { FAIL(); });
}

TEST(EntityStateWord, SelectAndDeselect) {
    struct { int32_t before; int32_t value; int32_t after; } cases[] = {
        {1, kStateSelected, 2},
        {2, kStateNormal, 1},
        {0x00010031, kStateSelected, 0x32},
        {static_cast<int32_t>(0xFFFF0F02u), kStateNormal, 0x0F01},
    };
    for (const auto& c : cases) {
        int32_t s = c.before;
        SetEntityState(s, c.value);
        EXPECT_EQ(s, c.after) << std::hex << c.before;
    }
    EXPECT_TRUE(IsSelectedState(2));
    EXPECT_FALSE(IsShownState(2));
    EXPECT_TRUE(IsShownState(1));
}

TEST(DisplayMaskBits, ShowLinesToggle) {
    EXPECT_EQ(ToggleShowLines(kShowAll), 2);
    EXPECT_EQ(ToggleShowLines(2), 15);
    EXPECT_EQ(ToggleShowTriangles(kShowAll), 13);
}

}  // namespace
