// Vertex sink that draws: each call becomes the matching immediate-mode
// OpenGL call in the context current at the time.
#pragma once

#include "model/vertex_sink.h"

class GlSink final : public VertexSink {
public:
    void Begin(SinkBatch batch) override;
    void End() override;
    void BindTexture(uint32_t name) override;
    void TexCoord(float s, float t) override;
    void Normal(const Point3& n) override;
    void Color(const Point3& rgb) override;
    void Vertex(const Point3& p) override;
};
