#include "model/text_strokes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

TextStrokes::TextStrokes(const TextStrokes& other) : block_(other.block_) {
    if (block_ != nullptr) Hold(block_);
    if (other.records_) records_ = std::make_unique<CadLineArray>(*other.records_);
}

TextStrokes::TextStrokes(TextStrokes&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), records_(std::move(other.records_)) {}

TextStrokes& TextStrokes::operator=(const TextStrokes& other) {
    if (this != &other) {
        TextStrokes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextStrokes& TextStrokes::operator=(TextStrokes&& other) noexcept {
    if (this != &other) {
        if (block_ != nullptr) Release(block_);
        block_ = std::exchange(other.block_, nullptr);
        records_ = std::move(other.records_);
        mirror_.reset();
    }
    return *this;
}

TextStrokes::~TextStrokes() {
    if (block_ != nullptr) Release(block_);
}

TextStrokes::ChangeMap::~ChangeMap() {
    for (const auto& pair : map_) {
        Release(pair.first);
        Release(pair.second);
    }
}

TextStrokes::Block* TextStrokes::NewBlock(uint32_t runs, uint32_t points) {
    void* memory = ::operator new(BlockBytes(runs, points));
    Block* b = new (memory) Block();
    b->runs = runs;
    b->points = points;
    return b;
}

void TextStrokes::Release(Block* b) {
    if (b->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    b->~Block();
    ::operator delete(static_cast<void*>(b));
}

void TextStrokes::Own() {
    if (block_ == nullptr || block_->refs.load(std::memory_order_acquire) == 1) return;
    Block* copy = NewBlock(block_->runs, block_->points);
    copy->strokes = block_->strokes;
    std::memcpy(reinterpret_cast<char*>(copy) + sizeof(Block), reinterpret_cast<const char*>(block_) + sizeof(Block),
                BlockBytes(block_->runs, block_->points) - sizeof(Block));
    Release(block_);
    block_ = copy;
}

void TextStrokes::Assign(const Runs& runs) {
    Empty();
    if (runs.strokes == 0) return;
    const auto runCount = static_cast<uint32_t>(runs.starts.size());
    Block* b = NewBlock(runCount, static_cast<uint32_t>(runs.points.size()));
    b->strokes = static_cast<uint32_t>(runs.strokes);
    std::copy(runs.starts.begin(), runs.starts.end(), Starts(b));
    std::copy(runs.points.begin(), runs.points.end(), Points(b));
    block_ = b;
}

size_t TextStrokes::GetCount() const {
    if (records_) return records_->GetCount();
    return block_ == nullptr ? 0 : block_->strokes;
}

CadLine TextStrokes::operator[](size_t i) const {
    if (records_) return static_cast<const CadLineArray&>(*records_)[i];
    // The run holding stroke i: run r holds the strokes from starts[r] - r on.
    const uint32_t* starts = Starts(block_);
    uint32_t lo = 0, hi = block_->runs;
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (starts[mid] - mid <= i) lo = mid;
        else hi = mid;
    }
    const Point3* p = Points(block_) + starts[lo] + (i - (starts[lo] - lo));
    CadLine line;
    line.p0 = p[0];
    line.p1 = p[1];
    return line;
}

TextStrokes::operator const CadLineArray&() const {
    if (records_) return *records_;
    if (!mirror_) mirror_ = std::make_unique<CadLineArray>();
    mirror_->Empty();
    ForEach([this](const Point3& a, const Point3& b) {
        CadLine& line = mirror_->AddNew();
        line.p0 = a;
        line.p1 = b;
    });
    return *mirror_;
}

CadLineArray& TextStrokes::Records() {
    if (!records_) {
        auto records = std::make_unique<CadLineArray>();
        ForEach([&records](const Point3& a, const Point3& b) {
            CadLine& line = records->AddNew();
            line.p0 = a;
            line.p1 = b;
        });
        records_ = std::move(records);
        if (block_ != nullptr) Release(std::exchange(block_, nullptr));
    }
    return *records_;
}

CadLine& TextStrokes::operator[](size_t i) { return Records()[i]; }
CadLine& TextStrokes::AddNew() { return Records().AddNew(); }
CadLine& TextStrokes::Append(const CadLine& line) { return Records().Append(line); }
void TextStrokes::RemoveAt(size_t index, size_t count) { Records().RemoveAt(index, count); }

void TextStrokes::Empty() {
    if (block_ != nullptr) Release(std::exchange(block_, nullptr));
    records_.reset();
    mirror_.reset();
}

size_t TextStrokes::HeapBytes() const {
    if (records_) return records_->GetCount() * sizeof(CadLine);
    return block_ == nullptr ? 0 : BlockBytes(block_->runs, block_->points);
}
