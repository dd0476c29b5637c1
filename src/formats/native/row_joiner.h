// Rows of a text model's section that a line break split: a row is never read
// with a number that was not written. A damaged piece of a row (a fragment:
// fewer values than a row holds) joins the row beside it when the two make
// one sound row; a sound-looking row beside a fragment that may be its own
// lost end is not read alone. Rows come in file order; runs of rows tied by
// fragments (a cluster) wait until the run ends, then the one reading of the
// run that reads the most rows is taken, or, when two readings tie or none
// holds, every row of the run is left out and counted as the fewest records
// its lines may hold (pieces that may make one row count once). Where the run shows
// the writer's form (a sound row with it, or a real of six decimals in a
// piece), every row read from the run must have it too: the form then tells a
// row from a piece that only scans as one, and a number joined across a split
// from one that was never split. Without it, any number of its kind may have
// been split, so a piece that may end one row or begin the next takes both.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a row scanned to, alone: no record, a damaged record, or sound.
enum class RowKind : uint8_t { kBlank, kDamaged, kSound };

// How a section ended for its last row: at its closing line (or a line that
// opens another section), or at the file's end inside that row, which is then
// cut; a cut that is only the start of the closing line is no record at all.
enum class SectionEnd : uint8_t { kClosed, kCutRow, kCutClosingLine };

// Rows gives, for one kind of row:
//   using Read;                                      what a row converts to
//   void Convert(std::string_view, Read&) const;     thread-safe conversion
//   RowKind KindOf(const Read&) const;
//   bool IsFragment(std::string_view text) const;    a damaged row that may be a piece
//   bool GoesOn(std::string_view text, const Read& row) const;
//                                                    a sound row whose end may be the start of
//                                                    another (so it ties to the row after it)
//   bool MayJoin(std::string_view a, bool aFragment, std::string_view b, bool bFragment) const;
//                                                    a then b may be one row
//   bool Written(std::string_view text, const Read& row) const;
//                                                    a sound row's values have the writer's form
//   bool PieceWritten(std::string_view text) const;  a fragment shows that form
//   bool JoinHolds(std::string_view joined, const Read& row, bool written, const size_t* starts,
//                  size_t pieces) const;             a sound joined row is one a writer gives
//                                                    (in its form, when written); starts are
//                                                    where its pieces start in joined
//   bool MayBeOne(std::string_view joined, const Read& row) const;
//                                                    a sound joined row may be one row at all,
//                                                    whatever the form (to count what is left out)
//   void Use(Read&); void Joined();                  what the reader does with the outcome
//   void Damaged(std::string_view text);             a row left out (its line, which may hold more)
template <class Rows>
class RowJoiner {
public:
    using Read = typename Rows::Read;
    // A run this long is not told apart: it is left out as it comes.
    static constexpr size_t kMaxRun = 64;
    // The most lines one row is joined from.
    static constexpr size_t kMaxPieces = 3;

    explicit RowJoiner(Rows& rows) : rows_(rows) {}

    // The next row of the section; text and row must last until the next
    // Add, or until Hold when the caller reuses their storage.
    void Add(std::string_view text, Read& row) {
        if (rows_.KindOf(row) == RowKind::kSound && run_.empty() && !draining_ &&
            !(waiting_ != nullptr && Ties(waitingText_, false, WaitingGoesOn(), text, false))) {
            // The usual row after another: two sound rows tie only when the
            // first may go on, so the one before is read, and this one waits
            // for the next.
            if (waiting_ != nullptr) rows_.Use(*waiting_);
            waiting_ = &row;
            waitingText_ = text;
            last_ = Last::kRow;
            return;
        }
        AddTied(text, row);
    }

    // Nothing waits: a sound row whose next row is sound too ties to neither
    // and may be used at once, without passing here.
    bool Idle() const { return waiting_ == nullptr && run_.empty() && !draining_; }

    // Takes a copy of the row that waits, before the caller's storage of it
    // is used again.
    void Hold() {
        if (waiting_ == nullptr || waiting_ == &held_) return;
        held_ = *waiting_;
        heldText_.assign(waitingText_.data(), waitingText_.size());
        waiting_ = &held_;
        waitingText_ = heldText_;
    }

    // True when text, as the next row, would join the rows that wait.
    bool WouldTie(std::string_view text, const Read& row) const {
        const RowKind kind = rows_.KindOf(row);
        if (kind == RowKind::kBlank) return false;
        const bool fragment = kind == RowKind::kDamaged && rows_.IsFragment(text);
        if (kind == RowKind::kDamaged && !fragment) return false;
        if (draining_) return Ties(drainText_, drainFragment_, drainGoesOn_, text, fragment);
        return !Empty() && Ties(LastText(), LastFragment(), LastGoesOn(), text, fragment);
    }

    // Decides the rows that wait.
    void Flush() {
        last_ = Last::kOther;
        if (waiting_ != nullptr) {
            Read& row = *waiting_;
            waiting_ = nullptr;
            rows_.Use(row);
        } else if (!run_.empty()) {
            Decide();
            run_.clear();
        }
    }

    // The section ended; a cut last row is left out, and counted unless it
    // is only the start of the closing line.
    void End(SectionEnd end) {
        // A row left out as part of a run too long to tell apart is counted already.
        if (end != SectionEnd::kClosed && last_ == Last::kRow && !draining_) {
            std::string cut;
            if (waiting_ != nullptr) {
                cut.assign(waitingText_.data(), waitingText_.size());
                waiting_ = nullptr;
            } else {
                cut = std::move(run_.back().text);
                run_.pop_back();
            }
            if (end == SectionEnd::kCutRow) rows_.Damaged(cut);
        }
        Flush();
        draining_ = false;
        last_ = Last::kOther;
    }

private:
    struct Piece {
        std::string text;
        bool fragment;
        bool goesOn;  // a sound row that may go on into the next
    };
    enum class Last : uint8_t { kOther, kRow };

    // A row that is not sound, or one that follows a fragment.
    void AddTied(std::string_view text, Read& row) {
        const RowKind kind = rows_.KindOf(row);
        const bool fragment = kind == RowKind::kDamaged && rows_.IsFragment(text);
        if (kind == RowKind::kBlank || (kind == RowKind::kDamaged && !fragment)) {
            // A blank line joins nothing; nor does a damaged row that no
            // split leaves (a value too many, something no number is made of).
            Flush();
            draining_ = false;
            if (kind == RowKind::kDamaged) rows_.Damaged(text);
            return;
        }
        const bool goesOn = !fragment && rows_.GoesOn(text, row);
        if (draining_) {
            if (Ties(drainText_, drainFragment_, drainGoesOn_, text, fragment)) {
                rows_.Damaged(text);
                drainText_.assign(text.data(), text.size());
                drainFragment_ = fragment;
                drainGoesOn_ = goesOn;
                last_ = Last::kRow;
                return;
            }
            draining_ = false;
        }
        if (!Empty() && !Ties(LastText(), LastFragment(), LastGoesOn(), text, fragment)) Flush();
        if (Empty() && !fragment) {
            waiting_ = &row;  // the usual row: it waits for the next one
            waitingText_ = text;
            last_ = Last::kRow;
            return;
        }
        if (waiting_ != nullptr) {
            run_.push_back({std::string(waitingText_), false, WaitingGoesOn()});
            waiting_ = nullptr;
        }
        run_.push_back({std::string(text), fragment, goesOn});
        last_ = Last::kRow;
        if (run_.size() >= kMaxRun) Drain();
    }

    bool Empty() const { return waiting_ == nullptr && run_.empty(); }
    std::string_view LastText() const { return waiting_ != nullptr ? waitingText_ : run_.back().text; }
    bool LastFragment() const { return waiting_ == nullptr && run_.back().fragment; }
    bool WaitingGoesOn() const { return rows_.GoesOn(waitingText_, *waiting_); }
    bool LastGoesOn() const { return waiting_ != nullptr ? WaitingGoesOn() : run_.back().goesOn; }
    // Two rows side by side are tied when one is a fragment that may belong
    // with the other, or the first may go on into the second.
    bool Ties(std::string_view a, bool aFragment, bool aGoesOn, std::string_view b, bool bFragment) const {
        return (aFragment || bFragment || aGoesOn) && rows_.MayJoin(a, aFragment, b, bFragment);
    }

    // A run too long to tell apart: every row of it, and every row tied to it
    // after, is left out.
    void Drain() {
        LeaveOut(0, run_.size());
        drainText_ = run_.back().text;
        drainFragment_ = run_.back().fragment;
        drainGoesOn_ = run_.back().goesOn;
        run_.clear();
        draining_ = true;
    }

    // The rows pieces [from, from + n) joined; true when they make one sound
    // row as a writer gives it (in its form, when written says the run has it).
    bool JoinedRow(size_t from, size_t n, bool written, Read& row, std::string& joined) const {
        Join(from, n, row, joined);
        if (rows_.KindOf(row) != RowKind::kSound) return false;
        size_t starts[kMaxPieces] = {};
        for (size_t i = 1; i < n; ++i) starts[i] = starts[i - 1] + run_[from + i - 1].text.size();
        return rows_.JoinHolds(joined, row, written, starts, n);
    }
    void Join(size_t from, size_t n, Read& row, std::string& joined) const {
        joined.clear();
        for (size_t i = from; i < from + n; ++i) joined += run_[i].text;
        rows_.Convert(joined, row);
    }

    // Leaves the rows [from, to) of the run out, counted as the fewest
    // records they may hold: pieces that may make one row, in any form, are
    // one record (a row that a line break split and that cannot be told from
    // its neighbours is one record lost, not two).
    void LeaveOut(size_t from, size_t to);

    // A reading of the run: each row read alone, read joined with the rows
    // after it, or (a fragment) left out. A fragment left out may not stand
    // beside a sound row that is read, as it may be that row's lost end; nor
    // may anything follow a row that may go on read alone, unless the run's
    // form shows that row whole.
    void Decide();

    Rows& rows_;
    Read* waiting_ = nullptr;
    std::string_view waitingText_;
    Read held_{};
    std::string heldText_;
    std::vector<Piece> run_;
    bool draining_ = false;
    std::string drainText_;
    bool drainFragment_ = false;
    bool drainGoesOn_ = false;
    Last last_ = Last::kOther;
};

template <class Rows>
void RowJoiner<Rows>::Decide() {
    const size_t n = run_.size();
    // State after a segment: 0 the run's start, 1 a fragment left out, 2 a
    // read segment ending in a sound row, 3 a read segment ending in a
    // fragment, 4 a row that may go on read alone (only the run's end follows).
    struct Cell {
        int records = -1;  // -1: no reading gets here
        int ways = 0;      // readings with that many records, counted up to 2
        size_t from = 0;   // the segment that ends here: its start and the state before
        int before = 0;
    };
    constexpr int kStates = 5;
    std::vector<std::array<Cell, kStates>> best(n + 1);
    best[0][0] = {0, 1, 0, 0};
    Read row{};
    std::string joined;
    // A sound row or a piece of the run in the writer's form shows the form
    // the run's rows have; each row read alone must then have it too.
    std::vector<bool> writtenAlone(n, false);
    bool written = false;
    for (size_t i = 0; i < n; ++i) {
        if (run_[i].fragment) {
            written = written || rows_.PieceWritten(run_[i].text);
            continue;
        }
        rows_.Convert(run_[i].text, row);
        writtenAlone[i] = rows_.Written(run_[i].text, row);
        written = written || writtenAlone[i];
    }
    for (size_t end = 1; end <= n; ++end) {
        for (size_t len = 1; len <= std::min(end, kMaxPieces); ++len) {
            const size_t from = end - len;
            int state;
            if (len == 1 && run_[from].fragment) state = 1;
            else if (len == 1 && written && writtenAlone[from]) state = 2;
            else if (len == 1 && !written) state = run_[from].goesOn ? 4 : 2;
            else if (len > 1 && JoinedRow(from, len, written, row, joined)) state = run_[end - 1].fragment ? 3 : 2;
            else continue;
            const bool read = state != 1;
            for (int before = 0; before < 4; ++before) {  // nothing follows state 4
                const Cell& prev = best[from][before];
                if (prev.records < 0) continue;
                // A fragment left out beside a sound row read.
                if (before == 1 && read && !run_[from].fragment) continue;
                if (state == 1 && before == 2) continue;
                Cell& cell = best[end][state];
                const int records = prev.records + (read ? 1 : 0);
                if (records > cell.records) cell = {records, prev.ways, from, before};
                else if (records == cell.records) cell.ways = std::min(2, cell.ways + prev.ways);
            }
        }
    }
    int top = -1, ways = 0, state = 0;
    for (int s = 0; s < kStates; ++s) {
        const Cell& cell = best[n][s];
        if (cell.records > top) top = cell.records, ways = cell.ways, state = s;
        else if (cell.records == top && top >= 0) ways += cell.ways;
    }
    if (top < 0 || ways != 1) {
        LeaveOut(0, n);
        return;
    }
    // The one reading, found backwards, then used in file order.
    std::vector<std::pair<size_t, size_t>> segments;
    for (size_t end = n; end > 0;) {
        const Cell& cell = best[end][state];
        segments.emplace_back(cell.from, end - cell.from);
        state = cell.before;
        end = cell.from;
    }
    // Fragments left out side by side may be pieces of one record.
    size_t outFrom = SIZE_MAX;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const auto [from, len] = *it;
        const bool out = len == 1 && run_[from].fragment;
        if (out && outFrom == SIZE_MAX) outFrom = from;
        if (!out && outFrom != SIZE_MAX) LeaveOut(std::exchange(outFrom, SIZE_MAX), from);
        if (out) {
            continue;
        } else if (len == 1) {
            rows_.Convert(run_[from].text, row);
            rows_.Use(row);
        } else {
            JoinedRow(from, len, written, row, joined);
            rows_.Joined();
            rows_.Use(row);
        }
    }
    if (outFrom != SIZE_MAX) LeaveOut(outFrom, n);
}

template <class Rows>
void RowJoiner<Rows>::LeaveOut(size_t from, size_t to) {
    const size_t n = to - from;
    // fewest[i]: the fewest records of the first i rows, and the length of
    // the last one's segment.
    std::vector<std::pair<size_t, size_t>> fewest(n + 1, {SIZE_MAX, 0});
    fewest[0] = {0, 0};
    Read row{};
    std::string joined;
    for (size_t end = 1; end <= n; ++end) {
        for (size_t len = 1; len <= std::min(end, kMaxPieces); ++len) {
            const size_t records = fewest[end - len].first + 1;
            if (records >= fewest[end].first) continue;
            if (len > 1) {
                Join(from + end - len, len, row, joined);
                if (rows_.KindOf(row) != RowKind::kSound || !rows_.MayBeOne(joined, row)) continue;
            }
            fewest[end] = {records, len};
        }
    }
    // Each record once, with the text of its line or lines.
    std::vector<std::pair<size_t, size_t>> segments;
    for (size_t end = n; end > 0; end -= fewest[end].second) segments.emplace_back(end - fewest[end].second, fewest[end].second);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->second == 1) {
            rows_.Damaged(run_[from + it->first].text);
        } else {
            Join(from + it->first, it->second, row, joined);
            rows_.Damaged(joined);
        }
    }
}
