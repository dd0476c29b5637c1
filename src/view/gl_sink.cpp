// Immediate-mode OpenGL vertex sink.
#include "view/gl_sink.h"

#include <GL/gl.h>

namespace {

// GL primitive of each batch kind, in SinkBatch order.
constexpr GLenum kPrimitive[] = {GL_TRIANGLES, GL_LINES, GL_POINTS};

}  // namespace

void GlSink::Begin(SinkBatch batch) { glBegin(kPrimitive[static_cast<int>(batch)]); }

void GlSink::End() { glEnd(); }

void GlSink::BindTexture(uint32_t name) { glBindTexture(GL_TEXTURE_2D, name); }

void GlSink::TexCoord(float s, float t) { glTexCoord2f(s, t); }

void GlSink::Normal(const Point3& n) { glNormal3d(n.x, n.y, n.z); }

void GlSink::Color(const Point3& rgb) { glColor3d(rgb.x, rgb.y, rgb.z); }

void GlSink::Vertex(const Point3& p) { glVertex3d(p.x, p.y, p.z); }
