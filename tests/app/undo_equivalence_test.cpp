// Seeded sequences of real commands, picks and undos through the engine, run
// once with document arrays that share chunks with the undo ring and once with
// record-by-record copies: the documents must hold the same bits after every
// step, and each undo must give back the document as it was when the undone
// command started.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../model/doc_dump.h"
#include "support/document_support.h"
#include "support/driver.h"

namespace {

std::string DocumentOf(CadForm& f) { return docdump::Of(f.lines, f.triangles, f.texts, f.groups); }

// The same with every state word as the end of an undo leaves it.
std::string UnselectedDocumentOf(const CadForm& f) {
    CadLineArray lines = f.lines;
    CadTriangleArray triangles = f.triangles;
    CadTextArray texts = f.texts;
    CadGroupArray groups = f.groups;
    for (size_t i = 0; i < lines.GetCount(); ++i) lines[i].state = 1;
    for (size_t i = 0; i < triangles.GetCount(); ++i) triangles[i].state = 1;
    for (size_t i = 0; i < texts.GetCount(); ++i) texts[i].state = 1;
    for (size_t i = 0; i < groups.GetCount(); ++i) groups[i].state = 1;
    return docdump::Of(lines, triangles, texts, groups);
}

class Session {
public:
    Session(unsigned seed, bool deepCopies) : rng_(seed) { owning_array_detail::g_deepCopies = deepCopies; }
    ~Session() { owning_array_detail::g_deepCopies = false; }

    std::string Step() {
        switch (Pick(20)) {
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
            default: Undo(); break;
        }
        // Every step runs its command to the end, so the next word starts a new one.
        EXPECT_EQ(d_.Engine().m_commandActive, 0) << "a command still waits";
        return DocumentOf(d_.Frame());
    }
    int undone = 0;

private:
    size_t Pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng_() % n); }
    double Value() { return static_cast<double>(rng_() % 801) / 100.0 - 4.0; }
    void Points(size_t n) {
        for (size_t i = 0; i < n; ++i) d_.Point(Value(), Value(), Value());
    }

    // A snapshot-taking command starts: the ring will hold the document as it is.
    void Snapshot(const char* word) {
        ring_[static_cast<size_t>(index_)] = UnselectedDocumentOf(d_.Frame());
        index_ = (index_ + 1) % 10;
        if (count_ < 10) ++count_;
        d_.Word(word);
    }

    void Undo() {
        d_.Word("u");
        if (count_ == 0) return;
        index_ = (index_ + 9) % 10;
        --count_;
        ++undone;
        EXPECT_TRUE(DocumentOf(d_.Frame()) == ring_[static_cast<size_t>(index_)]) << "undo gave another document";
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
    std::string ring_[10];
    int index_ = 0;
    int count_ = 0;
};

TEST(UndoEquivalence, CommandsAndUndosGiveTheDocumentsOfRecordCopies) {
    int undos = 0;
    for (unsigned seed : {3u, 8u}) {
        std::vector<std::string> shared, copied;
        {
            Session s(seed, false);
            for (int step = 0; step < 120; ++step) shared.push_back(s.Step());
            undos += s.undone;
        }
        {
            Session s(seed, true);
            for (int step = 0; step < 120; ++step) copied.push_back(s.Step());
        }
        for (size_t i = 0; i < shared.size(); ++i)
            ASSERT_TRUE(shared[i] == copied[i]) << "seed " << seed << " differs after step " << i;
    }
    EXPECT_GT(undos, 5);
}

}  // namespace
