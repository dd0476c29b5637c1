// The narrow drawing interface that model walks (group drawing, scene passes)
// emit through: one sink issues OpenGL calls, others record or pick.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/geometry.h"

// Kind of primitive batch a Begin opens.
enum class SinkBatch { kTriangles, kLines, kPoints };

// Immediate-mode style stream: attributes set before a Vertex apply to it and
// stay current until changed. Calls arrive between Begin and End, except
// BindTexture, which only comes between an End and the next Begin.
class VertexSink {
public:
    virtual ~VertexSink() = default;
    virtual void Begin(SinkBatch batch) = 0;
    virtual void End() = 0;
    // Binds a two-dimensional texture by its GL name; 0 draws untextured.
    virtual void BindTexture(uint32_t name) = 0;
    // Texture coordinates travel in single precision, as they are drawn.
    virtual void TexCoord(float s, float t) = 0;
    virtual void Normal(const Point3& n) = 0;
    virtual void Color(const Point3& rgb) = 0;
    virtual void Vertex(const Point3& p) = 0;
    // True when nothing inside the model-space box from low to high can reach
    // what the sink keeps (a pick box): a walk may then pass over the records
    // it knows to lie in that box. A sink that keeps everything says false.
    virtual bool Misses(const Point3& /*low*/, const Point3& /*high*/) const { return false; }
    // True once the sink takes nothing more (a pick whose buffer overflowed
    // answers another way): a walk may stop there.
    virtual bool Full() const { return false; }
};

// Texture state a triangle walk shares with its caller: the slot bound last
// (shared across calls so a run of one texture binds once) and the caller's
// table of texture names indexed by slot, slot 0 holding 0. bound must point
// to a live int; names may be null with count 0 (everything untextured).
struct TextureSlots {
    int32_t* bound = nullptr;
    const uint32_t* names = nullptr;
    size_t count = 0;
};

// Texture name for a triangle's texture index; an index the table cannot hold
// (negative, or past its end) draws untextured instead of reading past it.
inline uint32_t TextureNameForSlot(const TextureSlots& slots, int32_t index) {
    if (index <= 0 || slots.names == nullptr || static_cast<size_t>(index) >= slots.count) return 0;
    return slots.names[index];
}

// Rebinding rule for a triangle batch: when the index differs from the bound
// slot, store it, close the batch, bind its texture and open a new triangle
// batch. Loose triangles and groups use the same rule so runs span both.
inline void RebindForTriangle(VertexSink& sink, const TextureSlots& slots, int32_t index) {
    if (*slots.bound == index) return;
    *slots.bound = index;
    sink.End();
    sink.BindTexture(TextureNameForSlot(slots, index));
    sink.Begin(SinkBatch::kTriangles);
}
