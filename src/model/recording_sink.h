// A vertex sink that keeps every call as an event, so tests can check what a
// drawing walk would have drawn without a GL context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/vertex_sink.h"

struct SinkEvent {
    enum Kind { kBegin, kEnd, kBind, kTexCoord, kNormal, kColor, kVertex };
    Kind kind = kBegin;
    SinkBatch batch = SinkBatch::kTriangles;  // kBegin
    uint32_t name = 0;                        // kBind
    float s = 0, t = 0;                       // kTexCoord
    Point3 value;                             // kNormal, kColor, kVertex
};

class RecordingSink : public VertexSink {
public:
    void Begin(SinkBatch batch) override;
    void End() override;
    void BindTexture(uint32_t name) override;
    void TexCoord(float s, float t) override;
    void Normal(const Point3& n) override;
    void Color(const Point3& rgb) override;
    void Vertex(const Point3& p) override;

    const std::vector<SinkEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }

    size_t Count(SinkEvent::Kind kind) const;
    // Positions of every Vertex event, in order.
    std::vector<Point3> Vertices() const;
    // Names of every BindTexture event, in order.
    std::vector<uint32_t> Bindings() const;
    // The event kinds in order, one letter each: B begin, E end, X bind,
    // T texcoord, N normal, C colour, V vertex (for checking call order).
    std::string Trace() const;

private:
    std::vector<SinkEvent> events_;
};
