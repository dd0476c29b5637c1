// The entity under the mouse, worked out on the processor: a vertex sink that
// takes the lines and triangles of a pick walk, each entity in its id colour,
// clips them to the pick box in window space and keeps the nearest, by the
// rule of OpenGL's feedback pick. Nothing is drawn and nothing is kept beyond
// the primitive being sent, so a pick costs no memory however large the
// document. The matrices are passed in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/screen.h"
#include "model/vertex_sink.h"

// The colour an id is sent in, and the id a colour stands for. Red carries
// the id from bit 16 up, so ids past 2^24 (which a colour channel of OpenGL
// would clamp) still come back whole.
Point3 PickIdColour(uint32_t id);
uint32_t PickIdOf(const Point3& rgb);

// The pick box: m is projection x model-view (column-major) and viewport
// (x, y, w, h) as OpenGL reports them; the box is width x height pixels
// centred on the window point (x, y), y counted upwards, and runs over the
// whole depth range.
struct PickBox {
    PickBox(const double m[16], const int viewport[4], double x, double y, double width, double height);
    // Where a point lands, its coordinates first rounded to single precision
    // as glVertex passes them on.
    WindowPoint Window(const Point3& p) const;
    // True when no point of the model-space box from low to high can land in
    // the pick box widened by margin pixels on every side.
    bool Misses(const Point3& low, const Point3& high, double margin = 0) const;

    double m[16];
    int viewport[4];
    double xMin, xMax, yMin, yMax;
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
    // faces the viewer (and those seen edge-on) are left out. capacity: the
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
    // Keeps the record when its nearest point is at most the best depth: the
    // later of two records at one depth wins, as in the feedback buffer.
    void Record(double depth, size_t values);

    PickBox box_;
    bool cull_;
    size_t capacity_;

    SinkBatch batch_ = SinkBatch::kLines;
    uint32_t colourId_ = 0;
    uint32_t primitiveId_ = 0;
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
};
