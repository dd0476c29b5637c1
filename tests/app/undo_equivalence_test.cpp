// Seeded sequences of real commands, picks, new origins and undos through the
// engine, run once with document arrays that share chunks with the undo ring
// and once with record-by-record copies: the documents must hold the same bits
// after every step, and each undo must give back the document as it was when
// the undone command started, moved by every new origin set since, each slot
// on its own, as the ring was once moved. A command that left the document as
// it found it leaves no level to undo.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../model/doc_dump.h"
#include "model/document_shift.h"
#include "support/document_support.h"
#include "support/driver.h"

namespace {

std::string DocumentOf(CadForm& f) { return docdump::Of(f.lines, f.triangles, f.texts, f.groups); }

// The document with every state word as the end of an undo leaves it.
docdump::Geometry UnselectedDocumentOf(const CadForm& f) {
    docdump::Geometry g{f.lines, f.triangles, f.texts, f.groups};
    for (size_t i = 0; i < g.lines.GetCount(); ++i) g.lines[i].state = 1;
    for (size_t i = 0; i < g.triangles.GetCount(); ++i) g.triangles[i].state = 1;
    for (size_t i = 0; i < g.texts.GetCount(); ++i) g.texts[i].state = 1;
    for (size_t i = 0; i < g.groups.GetCount(); ++i) g.groups[i].state = 1;
    return g;
}

class Session {
public:
    Session(unsigned seed, bool deepCopies) : rng_(seed) { owning_array_detail::g_deepCopies = deepCopies; }
    ~Session() { owning_array_detail::g_deepCopies = false; }

    std::string Step() {
        switch (Pick(21)) {
            case 0: Snapshot("line"), Points(2 + Pick(3)), d_.Enter(); break;
            case 1: Snapshot("triangle"), Points(3 + Pick(3)), d_.Enter(); break;
            case 2: Snapshot("rect"), Points(2); break;
            case 3: Snapshot("poly"), Points(1), d_.Number(1 + Pick(3)), d_.Number(3 + Pick(6)); break;
            case 4: Snapshot("box"), Points(1), d_.Number(1), d_.Number(2), d_.Number(3); break;
            case 5: Snapshot("sphere"), Points(1), d_.Number(2), d_.Number(1 + Pick(2)); break;
            case 6:
            case 7: Select(); break;
            case 8:
                // Without a selection erase and group wait for one.
                if (d_.Frame().selection.IsEmpty()) Select();
                else Snapshot(Pick(2) ? "erase" : "g");
                break;
            case 9: Snapshot("slice"), Points(3); break;
            case 10: Snapshot(Pick(2) ? "flip" : "switch"); break;
            case 11: Snapshot("snapl"); break;
            case 12: d_.Word(Pick(2) ? "'sln" : "'str"); break;
            case 13: Snapshot(Pick(2) ? "trinormals" : "mnormals"); break;
            case 14: Snapshot(Pick(2) ? "explode" : "xs"); break;
            // Polar array of the selection: default angle, two to four items.
            case 15: Snapshot("array"), d_.Word(""), d_.Word(""), d_.Number(2 + Pick(3)); break;
            case 16: Snapshot("revolve"), d_.Word(""), d_.Number(3 + Pick(4)); break;
            case 17: Snapshot("extrude"), d_.Word("h"), d_.Number(0.5 + static_cast<double>(Pick(3))), d_.Word(""); break;
            case 18: NewOrigin(); break;
            default: Undo(); break;
        }
        // Every step runs its command to the end, so the next word starts a new one.
        EXPECT_EQ(d_.Engine().m_commandActive, 0) << "a command still waits";
        Settle();
        return DocumentOf(d_.Frame());
    }
    int undone = 0;
    int undoneAfterMove = 0;  // undos of a snapshot taken before a new origin
    int unchanged = 0;        // commands that changed nothing, so left no level

private:
    size_t Pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng_() % n); }
    double Value() { return static_cast<double>(rng_() % 801) / 100.0 - 4.0; }
    void Points(size_t n) {
        for (size_t i = 0; i < n; ++i) d_.Point(Value(), Value(), Value());
    }

    // A snapshot-taking command starts: the ring will hold the document as it is.
    void Snapshot(const char* word) {
        displacedHeld_ = count_ == 10;
        if (displacedHeld_) {
            displaced_ = ring_[static_cast<size_t>(index_)];
            displacedMoved_ = movedSince_[index_];
        }
        ring_[static_cast<size_t>(index_)] = UnselectedDocumentOf(d_.Frame());
        movedSince_[index_] = false;
        index_ = (index_ + 1) % 10;
        if (count_ < 10) ++count_;
        open_ = true;
        d_.Word(word);
    }

    // A command that left the document as its snapshot holds it leaves no
    // level; the level it displaced from a full ring comes back.
    void Settle() {
        if (!open_) return;
        open_ = false;
        const int last = (index_ + 9) % 10;
        if (UnselectedDocumentOf(d_.Frame()).Dump() != ring_[static_cast<size_t>(last)].Dump()) return;
        index_ = last;
        if (displacedHeld_) {
            ring_[static_cast<size_t>(last)] = displaced_;
            movedSince_[last] = displacedMoved_;
        } else {
            --count_;
        }
        ++unchanged;
    }

    void Undo() {
        d_.Word("u");
        if (count_ == 0) return;
        index_ = (index_ + 9) % 10;
        --count_;
        ++undone;
        if (movedSince_[index_]) ++undoneAfterMove;
        EXPECT_TRUE(DocumentOf(d_.Frame()) == ring_[static_cast<size_t>(index_)].Dump())
            << "undo gave another document";
    }

    // "oriset" to a typed point or by a vector (now and then no move at all);
    // the model ring moves slot by slot, every record of each on its own.
    void NewOrigin() {
        const Point3 v{Pick(4) == 0 ? 0 : Value(), Value(), Pick(3) == 0 ? 0 : Value()};
        const Point3 o = d_.Frame().originOffset;
        const bool relative = Pick(2) != 0;
        const Point3 shift = relative ? v : Point3{v.x - o.x, v.y - o.y, v.z - o.z};
        d_.Word("oriset");
        if (relative) d_.Relative(v.x, v.y, v.z);
        else d_.Point(v.x, v.y, v.z);
        if (shift.x == 0 && shift.y == 0 && shift.z == 0) return;
        for (bool& m : movedSince_) m = true;
        for (docdump::Geometry& slot : ring_)
            TranslateDocumentCopy(slot.lines, slot.triangles, slot.texts, slot.groups, {-shift.x, -shift.y, -shift.z});
        if (Pick(2)) Undo();  // often the very next word
    }

    // What a click on an entity in a viewport does at idle.
    void Select() {
        CadForm& f = d_.Frame();
        const int kind = static_cast<int>(1 + Pick(4));
        const size_t count = kind == kSelLine ? f.lines.GetCount()
                             : kind == kSelTriangle ? f.triangles.GetCount()
                             : kind == kSelText ? f.texts.GetCount()
                                                : f.groups.GetCount();
        if (count == 0) return;
        const int index = static_cast<int>(Pick(count));
        for (size_t i = 0; i < f.selection.GetCount(); ++i)
            if (f.selection[i].kind == kind && f.selection[i].index == index) return;
        kvtest::Select(f, kind, static_cast<size_t>(index));
        d_.Pick(kind, index, 1);
    }

    std::mt19937 rng_;
    kvtest::Driver d_;
    docdump::Geometry ring_[10];
    bool movedSince_[10] = {};
    int index_ = 0;
    int count_ = 0;
    bool open_ = false;
    bool displacedHeld_ = false;
    docdump::Geometry displaced_;
    bool displacedMoved_ = false;
};

TEST(UndoEquivalence, CommandsAndUndosGiveTheDocumentsOfRecordCopies) {
    int undos = 0, undosAfterMoves = 0, unchanged = 0;
    for (unsigned seed : {3u, 8u}) {
        std::vector<std::string> shared, copied;
        {
            Session s(seed, false);
            for (int step = 0; step < 120; ++step) shared.push_back(s.Step());
            undos += s.undone;
            undosAfterMoves += s.undoneAfterMove;
            unchanged += s.unchanged;
        }
        {
            Session s(seed, true);
            for (int step = 0; step < 120; ++step) copied.push_back(s.Step());
        }
        for (size_t i = 0; i < shared.size(); ++i)
            ASSERT_TRUE(shared[i] == copied[i]) << "seed " << seed << " differs after step " << i;
    }
    EXPECT_GT(undos, 5);
    EXPECT_GT(undosAfterMoves, 5);
    EXPECT_GT(unchanged, 0);
    std::printf("%d undos, %d of them of snapshots taken before a new origin; %d commands changed nothing\n", undos,
                undosAfterMoves, unchanged);
}

}  // namespace
