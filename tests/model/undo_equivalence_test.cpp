// Seeded runs of edits, snapshots and undos on a document and its ten-slot ring,
// once with arrays that share chunks and once with record-by-record copies; the
// two must hold the same bits after every step, and every undo must give back
// exactly the document that was dumped when its snapshot was taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "doc_dump.h"
#include "model/group.h"
#include "model/slice.h"

namespace {

using Document = docdump::Geometry;

// The engine's ring: ten slots of the four arrays, an index and a count.
struct Ring {
    // Each slot holds copies of the four arrays taken just before a command. In sharing mode these
    // copies and the live document can use the same chunks, so a later write to the document must
    // leave the slot unchanged.
    std::array<Document, 10> slots;
    // The dump is taken when the snapshot is taken, so Undo can compare the restored arrays
    // against it exactly.
    std::array<std::string, 10> dumps;  // what each slot must give back
    // index is the slot the next snapshot writes, and count is how many snapshots can still be
    // undone, capped at ten. After 12 snapshots and no undos, index is 2 and count is 10, and
    // slots 0 and 1 have overwritten the two oldest.
    int index = 0;
    int count = 0;
};

// Every decision comes from rng_, so two runs with the same seed make the same picks step by step
// as long as their documents stay equal. That is what lets their dumps be compared.
class EditRun {
public:
    // The copy mode is a global flag, not per array. The destructor sets it back to false, so a
    // later run or test starts in sharing mode.
    EditRun(unsigned seed, bool deepCopies) : rng_(seed) { owning_array_detail::g_deepCopies = deepCopies; }
    ~EditRun() { owning_array_detail::g_deepCopies = false; }

    // One step: an undo, or a snapshot followed by a command. Returns the
    // document's dump after it.
    std::string Step() {
        // About one step in five is an undo. The rest take a snapshot first, so the command and
        // its state changes can be undone.
        if (Pick(5) == 0) {
            Undo();
        } else {
            Snapshot();
            Command();
            // States are set after the command, so the slot just written must also survive these
            // state writes.
            EndStates();
        }
        return doc_.Dump();
    }
    int undone = 0;

private:
    // When n is 0 this returns 0 instead of taking a remainder by zero. Callers still check
    // GetCount before using the result as an index.
    size_t Pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng_() % n); }
    // Gives one of 2001 values in steps of 0.01: a remainder of 0 gives -10 and 2000 gives 10.
    double Value() { return static_cast<double>(rng_() % 2001) / 100.0 - 10.0; }
    Point3 Where() { return {Value(), Value(), Value()}; }

    void Snapshot() {
        Document& slot = ring_.slots[static_cast<size_t>(ring_.index)];
        slot.lines = doc_.lines;
        slot.triangles = doc_.triangles;
        slot.texts = doc_.texts;
        slot.groups = doc_.groups;
        // The dump is read from doc_ after the four arrays are copied, so it records the document
        // that Undo must reproduce.
        ring_.dumps[static_cast<size_t>(ring_.index)] = doc_.Dump();
        ring_.index = (ring_.index + 1) % 10;
        if (ring_.count < 10) ++ring_.count;
    }

    void Undo() {
        // With no snapshot left, undo does nothing and is not counted.
        if (ring_.count == 0) return;
        // Adding 9 modulo 10 steps back one slot without going negative. From index 0 this gives
        // 9, the slot written last before the index wrapped.
        ring_.index = (ring_.index + 9) % 10;
        const Document& slot = ring_.slots[static_cast<size_t>(ring_.index)];
        doc_.lines = slot.lines;
        doc_.triangles = slot.triangles;
        doc_.texts = slot.texts;
        doc_.groups = slot.groups;
        --ring_.count;
        ++undone;
        // A failed ASSERT here only returns from Undo. The test loop notices it through
        // HasFatalFailure.
        ASSERT_EQ(doc_.Dump(), ring_.dumps[static_cast<size_t>(ring_.index)]) << "undo gave another document";
    }

    // What the engine's end of command does: state 1 everywhere, written only
    // where it differs, with a few entities left selected.
    template <class Array>
    void States(Array& array) {
        // The comparison goes through the const operator[], and only entities whose state must
        // change are reached through the non-const one.
        const Array& read = array;
        for (size_t i = 0; i < read.GetCount(); ++i) {
            // Indexes 3, 20, 37 and so on get state 2 on a coin flip, so a few entities stay
            // selected. Every other entity gets state 1.
            const int32_t want = (i % 17 == 3 && Pick(2) == 0) ? 2 : 1;
            if (read[i].state != want) array[i].state = want;
        }
    }
    void EndStates() {
        States(doc_.lines);
        States(doc_.triangles);
        States(doc_.texts);
        States(doc_.groups.AGroup);
    }

    CadTriangle NewTriangle() {
        CadTriangle t;
        t.vertex0 = Where(), t.vertex1 = Where(), t.vertex2 = Where();
        t.ComputeFaceNormal();
        t.textureIndex = static_cast<int32_t>(Pick(3));
        t.uv1 = {Value(), Value()};
        return t;
    }
    CadLine NewLine() {
        CadLine l;
        l.p0 = Where(), l.p1 = Where();
        l.color1 = {0.1, 0.2, 0.3};
        return l;
    }
    CadText NewText() {
        CadText t;
        t.text = u"text " + std::u16string(1, static_cast<char16_t>(u'a' + Pick(26)));
        t.fontName = "stdtext";
        t.baseLine = NewLine();
        t.height = 1 + Pick(3);
        for (size_t i = Pick(8); i > 0; --i) t.strokes.Append(NewLine());
        return t;
    }
    // Callers check that there are groups first. On an empty array Pick returns 0, which is not a
    // valid index.
    CadGroup& AnyGroup() { return doc_.groups[Pick(doc_.groups.GetCount())]; }

    void Command() {
        // Sixteen outcomes: cases 0 to 14, and the default for 15.
        switch (Pick(16)) {
            case 0: for (size_t n = 1 + Pick(100); n > 0; --n) doc_.triangles.Append(NewTriangle()); break;
            case 1: for (size_t n = 1 + Pick(20); n > 0; --n) doc_.lines.AddNew() = NewLine(); break;
            case 2: doc_.texts.Add(new CadText(NewText())); break;
            case 3: {
                CadGroup& g = doc_.groups.AGroup.AddNew();
                g.SetId(doc_.groups.FirstFreeId(kFirstGroupId));
                if (Pick(2)) g.AddBox(Where(), {1, 0, 0}, 1, 2, 3);
                else g.AddSphere(Where(), 2, {0, 1, 0}, static_cast<int>(Pick(3)));
                if (Pick(2)) g.AddText(NewText());
                g.UpdateBasePoint();
                break;
            }
            case 4:
                if (doc_.triangles.GetCount()) doc_.triangles[Pick(doc_.triangles.GetCount())].vertex1 = Where();
                if (doc_.lines.GetCount()) doc_.lines[Pick(doc_.lines.GetCount())].SwapEnds();
                break;
            case 5:
                if (doc_.groups.GetCount()) AnyGroup().Translate(Where());
                break;
            case 6:
                if (doc_.groups.GetCount()) AnyGroup().Scale(Where(), 1.5, kScaleAll);
                if (doc_.groups.GetCount()) AnyGroup().Flip();
                break;
            case 7:
                if (doc_.groups.GetCount()) {
                    CadGroup& g = AnyGroup();
                    g.MeanNormals();
                    g.SetColor(0.2, 0.3, 0.4);
                    g.Switch();
                }
                break;
            case 8: Slice(); break;
            case 9:  // a copy of a group, moved: the copy shares its source's chunks
                if (doc_.groups.GetCount()) {
                    const size_t from = Pick(doc_.groups.GetCount());
                    CadGroup& copy = doc_.groups.AGroup.AddNew();
                    copy = doc_.groups[from];
                    copy.SetId(doc_.groups.FirstFreeId(kFirstGroupId));
                    copy.Translate({1, 0, 0});
                }
                break;
            case 10:  // explode a group into the document
                if (doc_.groups.GetCount()) {
                    const size_t g = Pick(doc_.groups.GetCount());
                    doc_.groups[g].Explode(doc_.lines, doc_.triangles, doc_.texts, static_cast<int>(Pick(2)));
                    // The group is removed only after Explode has put its contents into the
                    // document's arrays.
                    doc_.groups.AGroup.RemoveAt(g);
                }
                break;
            case 11: Erase(); break;
            case 12:  // group what is selected: copies appended to a new group, sources removed
                if (doc_.triangles.GetCount() > 3) {
                    CadGroup& g = doc_.groups.AGroup.AddNew();
                    g.SetId(doc_.groups.FirstFreeId(kFirstGroupId));
                    // Each index is drawn from the current count, and the triangle is copied
                    // before it is removed. Starting from more than three triangles, at least one
                    // loose triangle remains.
                    for (size_t k = 0; k < 3; ++k) {
                        const size_t i = Pick(doc_.triangles.GetCount());
                        g.AddTriangle(doc_.triangles[i]);
                        doc_.triangles.RemoveAt(i);
                    }
                    g.UpdateBasePoint();
                }
                break;
            case 13:
                // The guard of more than one group keeps group 0 from being appended to itself.
                if (doc_.groups.GetCount() > 1) doc_.groups[0].AppendGroup(doc_.groups[doc_.groups.GetCount() - 1]);
                break;
            case 14:
                if (doc_.texts.GetCount()) {
                    CadText& t = doc_.texts[Pick(doc_.texts.GetCount())];
                    t.strokes.Append(NewLine());
                    // Once a text has more than two strokes, each append also drops the second
                    // stroke, which keeps stroke lists short.
                    if (t.strokes.GetCount() > 2) t.strokes.RemoveAt(1);
                    t.angle += 10;
                }
                break;
            default:
                if (doc_.groups.GetCount()) {
                    CadGroup& g = AnyGroup();
                    g.ComputeFaceNormals();
                    g.SpherifyTexture(2);
                    g.displayMask = ToggleShowLines(g.displayMask);
                }
                break;
        }
    }

    void Slice() {
        // With d = -Value()/2, the plane z + d = 0 lies at a height between -5 and 5.
        PlaneEquation plane{0, 0, 1, -Value() / 2};
        // The loop walks downward, so RemoveAt(g) shifts only groups it has already visited. A
        // Slice result of -1 removes the group.
        for (size_t g = doc_.groups.GetCount(); g-- > 0;) {
            if (Pick(2) && doc_.groups[g].Slice(plane) == -1) doc_.groups.AGroup.RemoveAt(g);
        }
        // spare is passed to ClipByPlane on every call, and nothing reads it afterward.
        CadTriangle spare;
        for (size_t i = doc_.triangles.GetCount(); i-- > 0;) {
            if (Pick(3) != 0) continue;
            Point3 values;
            if (doc_.triangles[i].ClipByPlane(values, plane, spare) == -1) doc_.triangles.RemoveAt(i);
        }
    }

    // Removes a random set, highest index first, as deleting a selection does.
    template <class Array>
    void RemoveSome(Array& array, size_t n) {
        std::vector<size_t> picked;
        for (size_t k = 0; k < n && array.GetCount(); ++k) picked.push_back(Pick(array.GetCount()));
        std::sort(picked.begin(), picked.end());
        // Repeated picks are dropped so that no index is removed twice. For example, picks 4, 1, 4
        // become 1, 4.
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        // Removing the highest index first keeps the lower indexes valid. Removing 1 first would
        // move the old entry 4 to index 3.
        for (size_t k = picked.size(); k-- > 0;) array.RemoveAt(picked[k]);
    }
    void Erase() {
        RemoveSome(doc_.triangles, 1 + Pick(40));
        RemoveSome(doc_.lines, Pick(5));
        RemoveSome(doc_.texts, Pick(2));
        RemoveSome(doc_.groups.AGroup, Pick(2));
        // This also exercises the two-argument RemoveAt, starting at one of the first five
        // indexes, when more than ten triangles exist.
        if (doc_.triangles.GetCount() > 10 && Pick(4) == 0) doc_.triangles.RemoveAt(Pick(5), 1 + Pick(70));
    }

    std::mt19937 rng_;
    Document doc_;
    Ring ring_;
};

// For each seed, one run with shared chunks and one with record copies take 110 steps each. Their
// dumps must match after every step.
TEST(UndoEquivalence, SharedChunksGiveTheDocumentsOfRecordCopies) {
    int undos = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::vector<std::string> shared, copied;
        {
            EditRun run(seed, false);
            for (int step = 0; step < 110; ++step) {
                shared.push_back(run.Step());
                // The loop stops at the first step where Undo failed, naming the seed and the
                // step.
                ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "seed " << seed << " step " << step;
            }
            // Only the sharing run's undos are counted, since the copying run makes the same
            // picks.
            undos += run.undone;
        }
        {
            EditRun run(seed, true);
            for (int step = 0; step < 110; ++step) {
                copied.push_back(run.Step());
                ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "seed " << seed << " step " << step;
            }
        }
        for (size_t i = 0; i < shared.size(); ++i)
            ASSERT_TRUE(shared[i] == copied[i]) << "seed " << seed << " differs after step " << i;
    }
    // More than 80 undos across the 880 steps shows the undo path actually ran, and not just on an
    // empty ring.
    EXPECT_GT(undos, 80);
}

}  // namespace
