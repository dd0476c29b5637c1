// The checks of a binary model's fixed-size records, all from the field
// tables: one value's verdict, a record's, and a block of records' (two
// values a step with SSE2, one otherwise, by the same code).
#include "formats/native/record_check.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/byte_io.h"

namespace {

// The sizes models hold: 0, or from this to that across.
constexpr double kLeastPlain = 1e-40, kMostPlain = 1e40;

// A plain real of the kind: a coordinate of a size models hold, a colour
// from 0 to 1, a normal or texture coordinate no larger than models hold
// (the coordinates and colours of a record read a byte off show it well
// enough, and a check of two values a step stays one comparison each). Not
// a number fails every comparison.
bool PlainMagnitude(double v) {
    const double a = std::fabs(v);
    return (a == 0) | ((a >= kLeastPlain) & (a <= kMostPlain));
}
bool PlainColour(double c) { return (c == 0) | ((c >= kLeastPlain) & (c <= 1)); }
bool PlainBounded(double v) { return std::fabs(v) <= kMostPlain; }
bool PlainReal(FieldKind kind, double v) {
    if (kind == FieldKind::kColour) return PlainColour(v);
    return kind == FieldKind::kCoordinate ? PlainMagnitude(v) : PlainBounded(v);
}

// An integer within what the file holds, counted from 0; any not negative
// while the file's count is not known.
uint32_t IntegerLimit(long long count) {
    return count < 0 ? static_cast<uint32_t>(INT32_MAX) : static_cast<uint32_t>(std::min<long long>(count, INT32_MAX));
}

bool PlainInteger(FieldKind kind, int32_t v, RecordContext& context) {
    switch (kind) {
        case FieldKind::kSnap: return v == 0 || v == 1;
        case FieldKind::kTexture: return static_cast<uint32_t>(v) <= IntegerLimit(context.textures);
        case FieldKind::kNameIndex: return static_cast<uint32_t>(v) <= IntegerLimit(context.names);
        case FieldKind::kGroup: return context.PlainGroup(v);
        default: return false;
    }
}

inline Verdict VerdictOf(FieldKind kind, const char* value, RecordContext& context) {
    if (IsReal(kind)) {
        const double v = byteio::LoadF64(value);
        if (PlainReal(kind, v)) return Verdict::kPlain;
        return std::isfinite(v) ? Verdict::kGiven : Verdict::kNotGiven;
    }
    if (PlainInteger(kind, byteio::LoadLe<int32_t>(value), context)) return Verdict::kPlain;
    return kind == FieldKind::kSnap ? Verdict::kGiven : Verdict::kForeign;
}

// The block check, the same code for one value a step and for two: a lane
// set loads values, tells which are plain and gathers the answers.
struct OneLane {
    static constexpr size_t kWidth = 1;
    using Mask = bool;
    static Mask All() { return true; }
    static Mask And(Mask a, Mask b) { return a & b; }
    template <FieldKind kKind>
    static Mask Plain(const char* at) {
        return PlainReal(kKind, byteio::LoadF64(at));
    }
    template <FieldKind kKind>
    static Mask PlainLast(const char* at) {
        return Plain<kKind>(at);
    }
    static bool AllPlain(Mask m) { return m; }
};

#if defined(__SSE2__)
// Two values a step, compared as doubles: the same comparisons as
// PlainMagnitude, PlainColour and PlainBounded, lane by lane.
struct TwoLanes {
    static constexpr size_t kWidth = 2;
    using Mask = __m128d;
    static Mask All() { return _mm_castsi128_pd(_mm_set1_epi32(-1)); }
    static Mask And(Mask a, Mask b) { return _mm_and_pd(a, b); }
    template <FieldKind kKind>
    static Mask Plain(const char* at) {
        return Test<kKind>(_mm_loadu_pd(reinterpret_cast<const double*>(at)));
    }
    // The last of an odd run alone, beside a 0 that passes every test.
    template <FieldKind kKind>
    static Mask PlainLast(const char* at) {
        return Test<kKind>(_mm_set_sd(byteio::LoadF64(at)));
    }
    static bool AllPlain(Mask m) { return _mm_movemask_pd(m) == 3; }

private:
    template <FieldKind kKind>
    static Mask Test(__m128d v) {
        const __m128d zero = _mm_setzero_pd(), least = _mm_set1_pd(kLeastPlain);
        if constexpr (kKind == FieldKind::kColour) {
            return _mm_or_pd(_mm_cmpeq_pd(v, zero), _mm_and_pd(_mm_cmple_pd(least, v), _mm_cmple_pd(v, _mm_set1_pd(1.0))));
        } else if constexpr (kKind != FieldKind::kCoordinate) {
            const __m128d a = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX)));
            return _mm_cmple_pd(a, _mm_set1_pd(kMostPlain));
        } else {
            const __m128d a = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX)));
            return _mm_or_pd(_mm_cmpeq_pd(a, zero),
                             _mm_and_pd(_mm_cmple_pd(least, a), _mm_cmple_pd(a, _mm_set1_pd(kMostPlain))));
        }
    }
};
#else
using TwoLanes = OneLane;
#endif

template <class Lanes>
struct BlockState {
    typename Lanes::Mask values = Lanes::All();
    uint32_t snaps = 0, texturesBeyond = 0, namesBeyond = 0;
    bool groups = true;
    uint32_t textureLimit, nameLimit;
    RecordContext& context;
    explicit BlockState(RecordContext& c)
        : textureLimit(IntegerLimit(c.textures)), nameLimit(IntegerLimit(c.names)), context(c) {}
};

// One run of a record's fields, its place and kind known when compiled.
template <class Lanes, uint16_t kAt, uint8_t kCount, FieldKind kKind>
inline void Run(const char* record, BlockState<Lanes>& s) {
    const char* p = record + kAt;
    if constexpr (IsReal(kKind)) {
        constexpr size_t kWhole = kCount / Lanes::kWidth * Lanes::kWidth;
        for (size_t i = 0; i < kWhole; i += Lanes::kWidth)
            s.values = Lanes::And(s.values, Lanes::template Plain<kKind>(p + 8 * i));
        if constexpr (kWhole < kCount)
            s.values = Lanes::And(s.values, Lanes::template PlainLast<kKind>(p + 8 * kWhole));
    } else {
        static_assert(kCount == 1);
        const auto v = byteio::LoadLe<int32_t>(p);
        if constexpr (kKind == FieldKind::kSnap) s.snaps |= static_cast<uint32_t>(v);
        if constexpr (kKind == FieldKind::kTexture) s.texturesBeyond |= static_cast<uint32_t>(v) > s.textureLimit;
        if constexpr (kKind == FieldKind::kNameIndex) s.namesBeyond |= static_cast<uint32_t>(v) > s.nameLimit;
        if constexpr (kKind == FieldKind::kGroup) s.groups = s.context.PlainGroup(v) && s.groups;
    }
}

template <class Lanes, const RecordLayout& kLayout, size_t... kRun>
inline void Runs(const char* record, BlockState<Lanes>& s, std::index_sequence<kRun...>) {
    (Run<Lanes, kLayout.runs[kRun].at, kLayout.runs[kRun].count, kLayout.runs[kRun].kind>(record, s), ...);
}

template <class Lanes, const RecordLayout& kLayout>
bool PlainBlock(const char* block, size_t k, RecordContext& context) {
    BlockState<Lanes> s(context);
    for (size_t r = 0; r < k; ++r)
        Runs<Lanes, kLayout>(block + r * kLayout.bytes, s, std::make_index_sequence<kLayout.runCount>());
    // Snap flags of 0 and 1 alone OR to 0 or 1.
    return Lanes::AllPlain(s.values) & (s.snaps <= 1) & (s.texturesBeyond == 0) & (s.namesBeyond == 0) & s.groups;
}

}  // namespace

void RecordContext::SetGroups(std::vector<int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    groups_ = std::move(ids);
    groupsKnown_ = true;
    lastGroup_ = 0;
}

bool RecordContext::AmongGroups(int32_t id) {
    if (!std::binary_search(groups_.begin(), groups_.end(), id)) return false;
    lastGroup_ = id;
    return true;
}

Verdict ValueVerdict(FieldKind kind, const char* value, RecordContext& context) {
    return VerdictOf(kind, value, context);
}

Verdict FieldVerdict(const RecordField& field, const char* record, RecordContext& context) {
    return ValueVerdict(field.kind, record + field.at, context);
}

namespace {

// The verdicts of a run of fields whose kind is known when compiled.
template <uint16_t kAt, uint8_t kCount, FieldKind kKind>
inline void RunVerdicts(const char* record, RecordContext& context, Verdict*& out) {
    for (size_t i = 0; i < kCount; ++i) *out++ = VerdictOf(kKind, record + kAt + FieldBytes(kKind) * i, context);
}

template <const RecordLayout& kLayout, size_t... kRun>
inline void LayoutVerdicts(const char* record, RecordContext& context, Verdict* out, std::index_sequence<kRun...>) {
    (RunVerdicts<kLayout.runs[kRun].at, kLayout.runs[kRun].count, kLayout.runs[kRun].kind>(record, context, out), ...);
}

}  // namespace

void FieldVerdicts(const RecordLayout& layout, const char* record, RecordContext& context, Verdict* verdicts) {
    if (&layout == &kLineLayout)
        return LayoutVerdicts<kLineLayout>(record, context, verdicts, std::make_index_sequence<kLineLayout.runCount>());
    if (&layout == &kTriangleLayout)
        return LayoutVerdicts<kTriangleLayout>(record, context, verdicts,
                                               std::make_index_sequence<kTriangleLayout.runCount>());
    for (size_t f = 0; f < layout.fieldCount; ++f)
        verdicts[f] = ValueVerdict(layout.fields[f].kind, record + layout.fields[f].at, context);
}

bool PlainRecord(const RecordLayout& layout, const char* record, RecordContext& context) {
    bool plain = true;
    for (size_t f = 0; f < layout.fieldCount; ++f)
        plain = FieldVerdict(layout.fields[f], record, context) == Verdict::kPlain && plain;
    return plain;
}

bool GivenRecord(const RecordLayout& layout, const char* record) {
    for (size_t f = 0; f < layout.fieldCount; ++f) {
        const RecordField& field = layout.fields[f];
        if (IsReal(field.kind) && !std::isfinite(byteio::LoadF64(record + field.at))) return false;
    }
    return true;
}

bool PlainLines(const char* block, size_t k, RecordContext& context) {
    return PlainBlock<TwoLanes, kLineLayout>(block, k, context);
}
bool PlainTriangles(const char* block, size_t k, RecordContext& context) {
    return PlainBlock<TwoLanes, kTriangleLayout>(block, k, context);
}
bool PlainLinesOneByOne(const char* block, size_t k, RecordContext& context) {
    return PlainBlock<OneLane, kLineLayout>(block, k, context);
}
bool PlainTrianglesOneByOne(const char* block, size_t k, RecordContext& context) {
    return PlainBlock<OneLane, kTriangleLayout>(block, k, context);
}
