// The OBJ writer: per group, its distinct positions, texture coordinates and
// normals (exact equality, first met first written), then one face line per
// triangle; numbers run on across groups. The file is streamed out as it is
// made, never held whole. The values stay in the document
// (corner_values.h): a pass over the group per kind finds which corners
// make entries and how the others find theirs, keeping a few bytes per
// triangle; then the lines of each kind and the face lines are written from
// that, in pieces that helper threads format for a large group.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/byte_io.h"
#include "formats/c_number.h"
#include "formats/message_text.h"
#include "formats/obj/corner_values.h"
#include "formats/obj/obj_file.h"
#include "formats/ordered_work.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/host.h"
#include "model/within_memory.h"

namespace {

using namespace objvalues;

// Lookups run this many triangles behind the hashing of the values they look
// up, each slot of the table asked of the memory when its hash is known, so
// that they seldom wait for it (a large table is read at random places).
constexpr size_t kAhead = 16;
// The lines of this many triangles make one piece for a helper thread; a
// group of fewer than two pieces is written by the calling thread alone, its
// tables sized for every corner at once.
constexpr size_t kPieceTriangles = 2048;
// Helper threads for the pieces: more would only hold more pieces in memory
// while the file is written.
constexpr unsigned kMostHelpers = 3;
// A kind keeps its stream of repeats instead of its table while the stream
// takes at most this many bytes per triangle.
constexpr size_t kStreamBytesPerTriangle = 5;
// The three kinds of a large group are looked at together, on three threads,
// when their tables are foretold to take at most this many bytes per
// triangle together; otherwise one after the other, each letting its table
// go before the next begins.
constexpr size_t kTogetherBytesPerTriangle = 8;

// The most triangles one group may have: its tables' slots stay below 2^32.
constexpr size_t kMaxGroupTriangles = size_t{1} << 30;

const char* const kBlockBreak = "\n\r\n";  // a line holding one line feed

// Whether corner k of a triangle, whose corners that make new entries are
// marked, is the first corner of its value: the first among them with its
// value, and no NaN (which equals nothing, so none finds it).
bool IsFirst(const Value* v, const bool* isNew, int k) {
    if (!isNew[k] || HasNan(v[k])) return false;
    for (int j = 0; j < k; ++j)
        if (isNew[j] && Same(v[j], v[k])) return false;
    return true;
}

// The slots a full table of a group of n triangles takes next, end of them
// done: twice as many, or as many as the values met so far foretell for the
// whole group at the same rate, and never more than its corners could fill.
size_t GrownSlots(size_t slots, size_t placed, size_t end, size_t n) {
    const double foretold = static_cast<double>(placed) * static_cast<double>(n) / static_cast<double>(end);
    const size_t most = FirstCorners::SlotsFor(3 * n);
    return std::min(most, std::max(2 * slots, FirstCorners::SlotsFor(static_cast<size_t>(foretold))));
}

// One kind of value of the group being written.
struct KindState {
    size_t foretold = 0;  // distinct values expected
    NewCorners corners;
    FirstCorners table;
    RecentValues recent;   // for the pass over the group
    RepeatStream repeats;  // kept instead of the table while it is small
    bool byTable = false;
    std::vector<size_t> pieceStarts;  // where each piece's repeats begin in the stream
    size_t entries = 0;
    uint64_t ahead[kAhead][3] = {};  // hashes of the triangles ahead, by triangle modulo kAhead
};

// Room for the longest value line, and the line written there; its end.
constexpr size_t kValueLineRoom = 3 * (kMaxFixed6Chars + 1) + 8;
char* ValueLine(char* p, const char* tag, const Value& v, int count, const Value& shift) {
    const size_t length = std::strlen(tag);
    std::memcpy(p, tag, length);
    p += length;
    for (int k = 0; k < count; ++k) {
        if (k > 0) *p++ = ' ';
        p = WriteFixed6(p, v[k] + shift[k]);
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

// What the face lines of one run of triangles use to find one kind's entries.
struct FaceLookup {
    RecentValues recent;
    size_t from = 0;                 // the run's first triangle
    uint32_t nextNew = 0;            // the entry of the next new corner
    size_t repeatAt = 0;             // the next byte of the stream of repeats
    uint64_t ahead[kAhead][3] = {};  // hashes of the repeating corners ahead
};

class ObjWriter;

// A piece of the lines of a group that a helper thread formats.
struct Piece {
    const ObjWriter* writer = nullptr;
    int kind = -1;  // the kind whose value lines these are; -1 for face lines
    size_t from = 0, to = 0;
    TextPiece text;
    FaceLookup lookups[3];
    // Running out of memory here, on a helper thread too, throws on the
    // writing thread when the piece comes to be written.
    void Format();
};

class ObjWriter {
public:
    ObjWriter(const CadGroupArray& groups, const Point3& offset, ByteStream& out)
        : groups_(groups), offset_(offset), out_(out) {}
    bool Run();

    template <int K, class Out>
    void ValueLines(Out& out, size_t from, size_t to) const;
    template <class Out>
    void FaceLines(Out& out, size_t from, size_t to, FaceLookup* lookups) const;

private:
    void Group();
    void FindAll();
    template <int K>
    void Find();
    template <int K>
    void Hashes(size_t i, uint64_t* hash);
    template <int K>
    bool FindFirst(uint64_t hash, const Value& v, uint32_t& entry);
    template <int K>
    void Rebuild(size_t end);
    template <int K>
    void Entries(size_t i, size_t end, FaceLookup& lookup, uint32_t* entry) const;
    template <class Direct>
    void Spread(int kind, Direct direct);

    const CadGroupArray& groups_;
    Point3 offset_;
    ByteStream& out_;
    const CadTriangleArray* triangles_ = nullptr;  // of the group being written
    KindState kinds_[3];
    FaceLookup faceLookups_[3];
    long long before_[3] = {0, 0, 0};  // entries of each kind written for earlier groups
    unsigned helpers_ = std::min(HelperThreads(), kMostHelpers);
    // Last, so that its helpers are stopped before what they read goes.
    std::unique_ptr<OrderedWork<Piece>> work_;
};

void Piece::Format() {
    text.Clear();
    if (kind == kPositions) writer->ValueLines<kPositions>(text, from, to);
    else if (kind == kUvs) writer->ValueLines<kUvs>(text, from, to);
    else if (kind == kNormals) writer->ValueLines<kNormals>(text, from, to);
    else writer->FaceLines(text, from, to, lookups);
}

bool ObjWriter::Run() {
    for (size_t g = 0; g < groups_.GetCount() && out_.Ok(); ++g) {
        if (groups_[g].triangles.GetCount() > kMaxGroupTriangles) return false;
        triangles_ = &groups_[g].triangles;
        Group();
    }
    work_.reset();
    return out_.Flush();
}

void ObjWriter::Group() {
    FindAll();
    const size_t n = triangles_->GetCount();
    out_.Raw(kBlockBreak);
    Spread(kPositions, [&] { ValueLines<kPositions>(out_, 0, n); });
    out_.Raw(kBlockBreak);
    Spread(kUvs, [&] { ValueLines<kUvs>(out_, 0, n); });
    out_.Raw(kBlockBreak);
    Spread(kNormals, [&] { ValueLines<kNormals>(out_, 0, n); });
    out_.Raw(kBlockBreak);
    Spread(-1, [&] { FaceLines(out_, 0, n, faceLookups_); });
    for (int k = 0; k < 3; ++k) {
        before_[k] += static_cast<long long>(kinds_[k].entries);
        kinds_[k] = KindState();
    }
}

// Runs the work of the three kinds, at once when helpers may be used: two of
// them on threads of their own (one after the other where no thread can be
// had). An exception of any of them is thrown again here once all have ended.
template <class Work>
void ForEachKind(bool together, Work work) {
    if (!together) {
        for (int kind = 0; kind < 3; ++kind) work(kind);
        return;
    }
    std::exception_ptr failures[3];
    const auto guarded = [&](int kind) {
        try {
            work(kind);
        } catch (...) {
            failures[kind] = std::current_exception();
        }
    };
    std::thread threads[2];
    for (int k = 0; k < 2; ++k) {
        try {
            threads[k] = std::thread(guarded, k + 1);
        } catch (const std::system_error&) {
        }
    }
    guarded(0);
    for (int k = 0; k < 2; ++k) {
        if (threads[k].joinable()) threads[k].join();
        else guarded(k + 1);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// How many distinct values of one kind a large group holds, from a pass over it.
template <int K>
size_t Foretold(const CadTriangleArray& triangles) {
    DistinctCount count;
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        for (int k = 0; k < 3; ++k) count.Add(HashOf(CornerValue<K>(t, k)));
    }
    return std::min(3 * triangles.GetCount(), static_cast<size_t>(count.Estimate() * 1.05) + 16);
}

// The three kinds looked at: a small group's tables are sized for all its
// corners; a large group's are sized from the distinct values foretold, and
// its kinds are looked at together when their tables are small enough to be
// held at once.
void ObjWriter::FindAll() {
    const size_t n = triangles_->GetCount();
    if (n < 2 * kPieceTriangles) {
        for (KindState& kind : kinds_) kind.foretold = 3 * n;
    } else {
        ForEachKind(helpers_ >= 2, [this](int kind) {
            const CadTriangleArray& t = *triangles_;
            kinds_[kind].foretold = kind == kPositions ? Foretold<kPositions>(t)
                                    : kind == kUvs     ? Foretold<kUvs>(t)
                                                       : Foretold<kNormals>(t);
        });
    }
    size_t bytes = 0;
    for (const KindState& kind : kinds_) bytes += FirstCorners::SlotsFor(kind.foretold) * sizeof(uint32_t);
    const bool together = helpers_ >= 2 && n >= 2 * kPieceTriangles && bytes <= kTogetherBytesPerTriangle * n;
    ForEachKind(together, [this](int kind) {
        if (kind == kPositions) Find<kPositions>();
        else if (kind == kUvs) Find<kUvs>();
        else Find<kNormals>();
    });
}

// The lines of a large group are formatted in pieces by helper threads and
// written in order; a small one's by direct().
template <class Direct>
void ObjWriter::Spread(int kind, Direct direct) {
    const size_t n = triangles_->GetCount();
    if (helpers_ == 0 || n < 2 * kPieceTriangles) {
        direct();
        return;
    }
    if (!work_) work_ = std::make_unique<OrderedWork<Piece>>([](Piece& piece) { piece.Format(); }, helpers_);
    const auto write = [this](Piece& piece) { out_.Raw(piece.text.View()); };
    for (size_t from = 0; from < n && out_.Ok(); from += kPieceTriangles) {
        Piece& piece = work_->ToFill(write);
        piece.writer = this;
        piece.kind = kind;
        piece.from = from;
        piece.to = std::min(n, from + kPieceTriangles);
        work_->Hand();
    }
    work_->Drain(write);
}

// Triangle i's hashes, hashed kAhead triangles early; those of triangle
// i + kAhead take their place, and the table's slots for them are asked for
// unless the recent values hold them.
template <int K>
void ObjWriter::Hashes(size_t i, uint64_t* hash) {
    KindState& kind = kinds_[K];
    const auto ahead = [&](size_t j) {
        if (j >= triangles_->GetCount()) return;
        const CadTriangle& t = (*triangles_)[j];
        uint64_t* h = kind.ahead[j % kAhead];
        for (int k = 0; k < 3; ++k) {
            const Value v = CornerValue<K>(t, k);
            h[k] = HashOf(v);
            if (RecentValues::Match(kind.recent.At(h[k]), v) < 0) kind.table.Prefetch(h[k]);
        }
    };
    if (i == 0)
        for (size_t j = 0; j < kAhead; ++j) ahead(j);
    std::memcpy(hash, kind.ahead[i % kAhead], 3 * sizeof *hash);
    ahead(i + kAhead);
}

// Whether a value was met at an earlier triangle; the entry of its first corner.
template <int K>
bool ObjWriter::FindFirst(uint64_t hash, const Value& v, uint32_t& entry) {
    KindState& kind = kinds_[K];
    RecentValues::Place& place = kind.recent.At(hash);
    if (RecentValues::Match(place, v) >= 0) {
        entry = place.entry;
        return true;
    }
    const int64_t first =
        kind.table.Find(hash, [&](size_t c) { return Same(CornerValue<K>(*triangles_, c), v); });
    if (first < 0) return false;
    entry = kind.corners.EntryOfMarked(static_cast<size_t>(first));
    RecentValues::Note(place, v, static_cast<size_t>(first), entry);
    return true;
}

// The corners of one kind that make entries, in the order the values are
// first met, and for the others how many entries back their value's first
// corner lies. A triangle's corners are all looked up before any of them is
// added, so a value new at two of its corners makes two equal entries.
template <int K>
void ObjWriter::Find() {
    KindState& kind = kinds_[K];
    const size_t n = triangles_->GetCount();
    kind.corners.Start(3 * n);
    kind.table.Start(3 * n, FirstCorners::SlotsFor(kind.foretold));
    kind.recent.Start(3 * n);
    bool streaming = true;
    uint32_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i % kPieceTriangles == 0) kind.pieceStarts.push_back(kind.repeats.Size());
        if (kind.table.Full()) Rebuild<K>(i);
        uint64_t hash[3];
        Hashes<K>(i, hash);
        const CadTriangle& t = (*triangles_)[i];
        Value v[3];
        bool isNew[3];
        uint32_t first[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = CornerValue<K>(t, k);
            isNew[k] = HasNan(v[k]) || !FindFirst<K>(hash[k], v[k], first[k]);
        }
        for (int k = 0; k < 3; ++k) {
            if (!isNew[k]) {
                if (streaming) kind.repeats.Put(entries - first[k]);
                continue;
            }
            kind.corners.Set(3 * i + k);
            if (IsFirst(v, isNew, k)) {
                kind.table.Place(3 * i + k, hash[k]);
                RecentValues::Note(kind.recent.At(hash[k]), v[k], 3 * i + k, entries);
            }
            ++entries;
        }
        if (streaming && kind.repeats.Size() > kStreamBytesPerTriangle * n + 64) {
            streaming = false;
            kind.repeats.Release();
        }
    }
    kind.entries = kind.corners.Count();
    kind.byTable = !streaming;
    if (streaming) kind.table.Release();
    else std::vector<size_t>().swap(kind.pieceStarts);
    kind.recent = RecentValues();
}

// The table with more slots, filled again from the corners before triangle
// end in one pass over them (the old slots are let go first). Each slot is
// asked of the memory when its corner is met and filled kAhead corners later.
template <int K>
void ObjWriter::Rebuild(size_t end) {
    KindState& kind = kinds_[K];
    kind.table.Reset(GrownSlots(kind.table.Slots(), kind.table.Count(), end, triangles_->GetCount()));
    struct Pending {
        size_t corner;
        uint64_t hash;
    } pending[kAhead];
    size_t met = 0;
    for (size_t i = 0; i < end; ++i) {
        bool isNew[3];
        for (int k = 0; k < 3; ++k) isNew[k] = kind.corners.Test(3 * i + k);
        if (!isNew[0] && !isNew[1] && !isNew[2]) continue;
        const CadTriangle& t = (*triangles_)[i];
        Value v[3];
        for (int k = 0; k < 3; ++k) v[k] = CornerValue<K>(t, k);
        for (int k = 0; k < 3; ++k) {
            if (!IsFirst(v, isNew, k)) continue;
            Pending& p = pending[met++ % kAhead];
            if (met > kAhead) kind.table.Place(p.corner, p.hash);
            p = {3 * i + k, HashOf(v[k])};
            kind.table.Prefetch(p.hash);
        }
    }
    for (size_t j = met > kAhead ? met - kAhead : 0; j < met; ++j)
        kind.table.Place(pending[j % kAhead].corner, pending[j % kAhead].hash);
}

// The lines of the values that triangles [from, to) bring first.
template <int K, class Out>
void ObjWriter::ValueLines(Out& out, size_t from, size_t to) const {
    const NewCorners& corners = kinds_[K].corners;
    const char* const tag = K == kPositions ? "v " : K == kUvs ? "vt " : "vn ";
    const Value shift = K == kPositions ? Value{offset_.x, offset_.y, offset_.z} : Value{0, 0, 0};
    for (size_t i = from; i < to; ++i) {
        if (!corners.Test(3 * i) && !corners.Test(3 * i + 1) && !corners.Test(3 * i + 2)) continue;
        const CadTriangle& t = (*triangles_)[i];
        for (int k = 0; k < 3; ++k)
            if (corners.Test(3 * i + k))
                out.Commit(ValueLine(out.Reserve(kValueLineRoom), tag, CornerValue<K>(t, k), K == kUvs ? 2 : 3, shift));
    }
}

// The group's entry numbers of triangle i's corners for one kind: a new
// corner's counts the new ones before it; a repeating corner's is its value's
// first corner's, read from the stream of repeats, or found among the recent
// values or in the table, whose slots are asked for a few triangles ahead (in
// the lookup's ahead, by triangle modulo kAhead).
template <int K>
void ObjWriter::Entries(size_t i, size_t end, FaceLookup& lookup, uint32_t* entry) const {
    const KindState& kind = kinds_[K];
    bool isNew[3];
    for (int k = 0; k < 3; ++k) isNew[k] = kind.corners.Test(3 * i + k);
    if (!kind.byTable) {
        RepeatStream::Reader repeats(kind.repeats, lookup.repeatAt);
        for (int k = 0; k < 3; ++k) entry[k] = isNew[k] ? lookup.nextNew++ : lookup.nextNew - repeats.Next();
        lookup.repeatAt = repeats.At();
        return;
    }
    const auto ahead = [&](size_t j) {
        if (j >= end) return;
        const CadTriangle& t = (*triangles_)[j];
        for (int k = 0; k < 3; ++k) {
            if (kind.corners.Test(3 * j + k)) continue;
            const Value v = CornerValue<K>(t, k);
            const uint64_t hash = HashOf(v);
            lookup.ahead[j % kAhead][k] = hash;
            if (RecentValues::Match(lookup.recent.At(hash), v) < 0) kind.table.Prefetch(hash);
        }
    };
    if (i == lookup.from)
        for (size_t j = i; j < i + kAhead; ++j) ahead(j);
    uint64_t hashes[3];
    std::memcpy(hashes, lookup.ahead[i % kAhead], sizeof hashes);
    ahead(i + kAhead);
    const CadTriangle& t = (*triangles_)[i];
    Value v[3];
    for (int k = 0; k < 3; ++k) v[k] = CornerValue<K>(t, k);
    for (int k = 0; k < 3; ++k) {
        if (isNew[k]) {
            entry[k] = lookup.nextNew++;
            if (IsFirst(v, isNew, k)) RecentValues::Note(lookup.recent.At(HashOf(v[k])), v[k], 3 * i + k, entry[k]);
            continue;
        }
        RecentValues::Place& place = lookup.recent.At(hashes[k]);
        if (RecentValues::Match(place, v[k]) >= 0) {
            entry[k] = place.entry;
            continue;
        }
        const auto same = [&](size_t corner) { return Same(CornerValue<K>(*triangles_, corner), v[k]); };
        const int64_t first = kind.table.FindPresent(hashes[k], same);
        entry[k] = first < 0 ? 0 : kind.corners.EntryOf(static_cast<size_t>(first));
        if (first >= 0) RecentValues::Note(place, v[k], static_cast<size_t>(first), entry[k]);
    }
}

// The face lines of triangles [from, to), from a piece's first triangle on.
template <class Out>
void ObjWriter::FaceLines(Out& out, size_t from, size_t to, FaceLookup* lookups) const {
    if (from >= to) return;
    for (int k = 0; k < 3; ++k) {
        FaceLookup& lookup = lookups[k];
        const KindState& kind = kinds_[k];
        lookup.from = from;
        lookup.nextNew = kind.corners.EntryOf(3 * from);
        lookup.repeatAt = kind.byTable ? 0 : kind.pieceStarts[from / kPieceTriangles];
        if (kind.byTable) lookup.recent.Start(std::min(3 * (to - from), kPieceTriangles));
    }
    for (size_t i = from; i < to; ++i) {
        uint32_t entry[3][3];
        Entries<kPositions>(i, to, lookups[kPositions], entry[0]);
        Entries<kUvs>(i, to, lookups[kUvs], entry[1]);
        Entries<kNormals>(i, to, lookups[kNormals], entry[2]);
        char* p = out.Reserve(9 * (kMaxIntChars + 1) + 4);
        *p++ = 'f';
        *p++ = ' ';
        for (int k = 0; k < 3; ++k) {
            for (int kind = 0; kind < 3; ++kind) {
                p = WriteInt(p, before_[kind] + entry[kind][k] + 1);
                *p++ = kind < 2 ? '/' : k < 2 ? ' ' : '\r';
            }
        }
        *p++ = '\n';
        out.Commit(p);
    }
}

bool WriteObj(const CadGroupArray& groups, const Point3& originOffset, const ByteStream::Sink& sink) {
    ByteStream stream(sink);
    return ObjWriter(groups, originOffset, stream).Run();
}

// An existing file is replaced only when it reads as text. It is read in
// pieces to its end (or to bytes that are no text) and held whole only when
// it is marked as UTF-16 or UTF-32.
bool ReadsAsText(const std::string& path) {
    ModelTextCheck check;
    return ReadFileInPieces(path, [&check](std::string_view piece) { return check.Feed(piece); }) && check.Finish();
}

size_t LargestGroupOf(const CadGroupArray& groups) {
    size_t most = 0;
    for (size_t g = 0; g < groups.GetCount(); ++g) most = std::max(most, groups[g].triangles.GetCount());
    return most;
}

}  // namespace

std::string EncodeObj(const CadGroupArray& groups, const Point3& originOffset) {
    std::string bytes;
    WriteObj(groups, originOffset, [&bytes](std::string_view piece) {
        bytes.append(piece.data(), piece.size());
        return true;
    });
    return bytes;
}

bool ObjFile::Export(const std::string& path, const CadGroupArray& groups, const Point3& originOffset) {
    // Said through the owner (in the history) and in a box; a save that ran
    // out of memory in the history alone, and its step is not done.
    const auto failed = [this](const std::string& text, bool memory = false) {
        if (memory) stepdepth::NoteNotDone();
        SendStatus(text);
        if (memory) return false;
        ModelHost& host = GetModelHost();
        host.ShowMessage(text, host.Translate("Fatal error"), kMsgOk | kMsgIconError);
        return false;
    };
    // A pipe, a device or a socket is not read: the save refuses it.
    if (FileOrFolderExists(path) && !ReadsAsText(path))
        return failed(FillMessage("Open file failed %s", "s", path));
    // A group too large for the writer's corner numbers is refused before any
    // file is touched.
    const SaveOutcome outcome =
        LargestGroupOf(groups) > kMaxGroupTriangles
            ? SaveOutcome{SaveStep::kWriteFailed, EFBIG, 0}
            : SaveFileAtomically(path, [&](const PieceWriter& write) { return WriteObj(groups, originOffset, write); });
    if (!outcome.Saved()) return failed(SaveOutcomeText(path, outcome), outcome.error == ENOMEM);
    // A file saved without the system's confirmation is saved all the same;
    // when there is no memory to say so, it is not said.
    if (!outcome.Done()) RanWithinMemory([&] { failed(SaveOutcomeText(path, outcome)); });
    return true;
}

std::string WithObjExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.compare(dot + 1, std::string::npos, "obj") == 0) return path;
    return path + ".obj";
}
