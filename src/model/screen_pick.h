// The entity under the mouse, worked out on the processor: a vertex sink that
// takes the lines and triangles of a pick walk, each entity in its id colour,
// clips them to the pick box in window space and keeps the nearest, by the
// rule of OpenGL's feedback pick. Nothing is drawn and nothing is kept beyond
// the primitive being sent, so a pick costs no memory however large the
// document. The matrices are passed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/screen.h"
#include "model/vertex_sink.h"

// The colour an id is sent in, and the id a colour stands for. Red carries
// the id from bit 16 up, so ids past 2^24 (which a colour channel of OpenGL
// would clamp) still come back whole.
Point3 PickIdColour(uint32_t id);
uint32_t PickIdOf(const Point3& rgb);

// A point as glVertex passes it on: each coordinate rounded to single
// precision, in a way no optimiser may leave out.
Point3 SinglePrecision(const Point3& p);

// The pick box: m is projection x model-view (column-major) and viewport
// (x, y, w, h) as OpenGL reports them; the box is width x height pixels
// centred on the window point (x, y), y counted upwards, and runs over the
// whole depth range.
struct PickBox {
    PickBox(const double m[16], const int viewport[4], double x, double y, double width, double height);
    // Where a point lands, its coordinates rounded to single precision first,
    // as it is drawn.
    WindowPoint Window(const Point3& p) const;
    // True when no point of the model-space box from low to high can land in
    // the pick box widened by margin pixels on every side.
    bool Misses(const Point3& low, const Point3& high, double margin = 0) const;

    double m[16];
    int viewport[4];
    double xMin, xMax, yMin, yMax;
    // The rows of m that give window x and y, in pixels per model unit
    // (rowX, rowY), make these: facing = rowX x rowY, so that twice the
    // window area of a triangle with edges u and v is facing . (u x v), and
    // rowLengths = |rowX| |rowY|.
    Point3 facing;
    double rowLengths;
};

class ScreenPick final : public VertexSink {
public:
    // Values a record takes in OpenGL's feedback buffer of type 3D colour: a
    // vertex is x, y, z and four colour components; a line record has a token
    // and two vertices; a triangle record (Mesa hands a clipped triangle back
    // as the fan of triangles of the clipped polygon) a token, a count and
    // three vertices.
    static constexpr size_t kVertexValues = 7;
    static constexpr size_t kLineValues = 1 + 2 * kVertexValues;
    static constexpr size_t kTriangleValues = 2 + 3 * kVertexValues;

    // The box as PickBox takes it. With cullBackFaces, triangles whose back
    // faces the viewer (and those with no area in the window: seen edge-on,
    // or with their corners on one line) are left out, and so are those that
    // only touch the box's edge or corner; without it, a triangle is picked
    // wherever it reaches the box, touching it included, and one with no
    // area where the line it is seen as crosses the box. capacity: the
    // feedback buffer's size in values; once the records would not fit, the
    // pick stops and reports an overflow.
    ScreenPick(const double m[16], const int viewport[4], double x, double y, double width, double height,
               bool cullBackFaces, size_t capacity);

    void Begin(SinkBatch batch) override;
    void End() override;
    void BindTexture(uint32_t) override {}
    void TexCoord(float, float) override {}
    void Normal(const Point3&) override {}
    void Color(const Point3& rgb) override;
    void Vertex(const Point3& p) override;
    bool Misses(const Point3& low, const Point3& high) const override;

    // A record landed in the box, and the nearest one's id and kind (a
    // triangle record, else a line record).
    bool Found() const { return found_; }
    uint32_t Id() const { return pickId_; }
    bool FromTriangle() const { return pickTriangle_; }
    float Depth() const { return best_; }
    // The records would not have fitted in the feedback buffer.
    bool Overflowed() const { return overflowed_; }
    bool Full() const override { return overflowed_; }
    // Values the records took so far.
    size_t Values() const { return values_; }

private:
    void Line();
    void Triangle();
    // The triangle, when it may reach the box.
    void Clip();
    // The triangle shows its front: it is wound counter-clockwise in the
    // window, and has area there: its corners do not lie on one line, as
    // given or as drawn, and its area is more than the rounding of the
    // view's matrices makes of a triangle seen edge-on.
    bool FrontFacing() const;
    // Keeps the record when its nearest point is at most the best depth: the
    // later of two records at one depth wins, as in the feedback buffer.
    void Record(double depth, size_t values);

    PickBox box_;
    bool cull_;
    size_t capacity_;

    SinkBatch batch_ = SinkBatch::kLines;
    uint32_t colourId_ = 0;
    uint32_t primitiveId_ = 0;
    Point3 given_[3];  // a triangle's corners as sent; corner_ holds where they are drawn
    WindowPoint corner_[3];
    int corners_ = 0;

    bool found_ = false;
    bool overflowed_ = false;
    uint32_t pickId_ = 0;
    bool pickTriangle_ = false;
    float best_ = 1.0f;
    size_t values_ = 0;
};

// Passes on to another sink only what may reach a pick box: a line or
// triangle whose window extent lies wholly outside the box widened by a pixel
// is dropped (OpenGL would clip all of it away), and a batch that would carry
// nothing is never opened. The depth-buffer picker draws through it, so only
// what lies near the mouse is drawn.
class PickBoxFilter final : public VertexSink {
public:
    PickBoxFilter(VertexSink& target, const PickBox& box) : target_(target), box_(box) {}

    void Begin(SinkBatch batch) override;
    void End() override;
    void BindTexture(uint32_t) override {}
    void TexCoord(float, float) override {}
    void Normal(const Point3&) override {}
    void Color(const Point3& rgb) override;
    void Vertex(const Point3& p) override;
    bool Misses(const Point3& low, const Point3& high) const override { return box_.Misses(low, high, 1); }
    // Once count primitives went on since TakePassed, the batch is closed and
    // atLimit (when set) tells the next limit; a limit not above the count
    // makes the filter full, and it drops the rest.
    void Limit(size_t count) { limit_ = count; }
    void AtLimit(std::function<size_t(size_t passed)> atLimit) { atLimit_ = std::move(atLimit); }
    bool Full() const override { return passed_ >= limit_; }
    // Called before the first primitive that goes on after TakePassed.
    void BeforeFirstPassed(std::function<void()> call) { beforeFirst_ = std::move(call); }

    // Primitives passed on since the last call.
    size_t TakePassed() {
        const size_t passed = passed_;
        passed_ = 0;
        return passed;
    }

private:
    VertexSink& target_;
    const PickBox& box_;
    SinkBatch batch_ = SinkBatch::kLines;
    bool open_ = false;
    bool coloured_ = false;
    Point3 colour_;
    Point3 corner_[3];
    int corners_ = 0;
    size_t passed_ = 0;
    size_t limit_ = SIZE_MAX;
    std::function<size_t(size_t)> atLimit_;
    std::function<void()> beforeFirst_;
};

// What the feedback walk of a pick learnt of the texts' boxes before its
// buffer overflowed, handed on to the depth-buffer pick that then answers.
// Both picks walk the texts in runs (the document's, then each group's) in
// one order. For each run the memo keeps where the feedback walk stopped and
// which texts before that point may reach the pick box widened by a pixel;
// the depth pick draws those and reads no other box before that point. A
// click on many labels overflows part-way through them, and reading every
// label's box a second time would cost the pick most of its time.
class TextBoxMemo {
public:
    // box holds the box of the feedback pick and that of the depth pick.
    explicit TextBoxMemo(const PickBox& box) : box_(box) {}

    // The feedback walk: a run of count texts opens; a text whose box misses
    // the memo's box widened by a pixel misses the feedback pick's too; the
    // others are noted as near; the walk closes the run where it stopped.
    void Open(size_t count);
    bool Misses(const Point3& low, const Point3& high) const { return box_.Misses(low, high, 1); }
    void Near(size_t index) { near_.push_back(index); }
    void Close(size_t stop);

    // The depth walk, from the first run again.
    void Replay() {
        replaying_ = true;
        next_ = 0;
    }
    bool Replaying() const { return replaying_; }
    // The next run's near texts [first, last) and where its walk goes on;
    // false when the feedback walk never came to it, or it holds another
    // count of texts than the one recorded (the walks did not match, so
    // nothing more is recalled and the depth walk reads every box itself).
    bool Recall(size_t count, const size_t*& first, const size_t*& last, size_t& stop);

private:
    struct Run {
        size_t count, stop, nearBegin, nearEnd;
    };
    PickBox box_;
    bool replaying_ = false;
    size_t next_ = 0;
    std::vector<Run> runs_;
    std::vector<size_t> near_;
};

// How many texts ahead a pick's walk asks for their boxes.
constexpr size_t kPickTextsAhead = 16;

// A pick's walk of one run of texts: a text whose box the sink misses is
// passed over without working its strokes out, and the walk stops once the
// sink is full. With a memo, the feedback walk records what it learnt and
// the depth walk recalls it. draw(index, text) sends one text.
template <class Texts, class Draw>
void WalkTextsForPick(const Texts& texts, VertexSink& sink, TextBoxMemo* memo, const Draw& draw) {
    const size_t count = texts.GetCount();
    const bool recording = memo != nullptr && !memo->Replaying();
    size_t i = 0;
    Point3 low, high;
    if (recording) {
        memo->Open(count);
    } else if (memo != nullptr) {
        const size_t *near = nullptr, *last = nullptr;
        if (memo->Recall(count, near, last, i))
            for (; near != last && !sink.Full(); ++near) {
                const auto& text = texts[*near];
                if (text.strokes.Bounds(low, high) && sink.Misses(low, high)) continue;
                draw(*near, text);
            }
    }
    for (; i < count; ++i) {
        if (i % kPickTextsAhead == 0 && sink.Full()) break;
        if (i + 2 * kPickTextsAhead < count) texts[i + 2 * kPickTextsAhead].strokes.PrefetchHead();
        if (i + kPickTextsAhead < count) texts[i + kPickTextsAhead].strokes.PrefetchBounds();
        const auto& text = texts[i];
        if (text.strokes.Bounds(low, high)) {
            if (recording && memo->Misses(low, high)) continue;
            if (recording) memo->Near(i);
            if (sink.Misses(low, high)) continue;
        } else if (recording) {
            memo->Near(i);
        }
        draw(i, text);
    }
    if (recording) memo->Close(i);
}
