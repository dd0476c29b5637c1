// Every stored bit of a document's lines, triangles, texts and groups (states,
// derived text fields and nested arrays included) as one byte string, so two
// documents compare exactly; and those four arrays as one value, as an undo
// slot holds them (for tests and benchmarks).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "model/group.h"

namespace docdump {

class Dump {
public:
    const std::string& Bytes() const { return out_; }

    template <class T>
    void Raw(const T& v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        out_.append(b, sizeof v);
    }
    void Point(const Point3& p) { Raw(p.x), Raw(p.y), Raw(p.z); }
    void Line(const CadLine& l) {
        Point(l.p0), Point(l.color0), Point(l.p1), Point(l.color1);
        Raw(l.isSnapLine), Raw(l.state);
    }
    void Triangle(const CadTriangle& t) {
        Raw(t.state);
        for (int c = 0; c < 3; ++c) Point(t.Vertex(c)), Point(t.Color(c)), Point(t.Normal(c));
        Raw(t.textureIndex);
        for (int c = 0; c < 3; ++c) Raw(t.UvAt(c).u), Raw(t.UvAt(c).v);
    }
    void Text(const CadText& t) {
        Raw(t.text.size());
        out_.append(reinterpret_cast<const char*>(t.text.data()), t.text.size() * sizeof(char16_t));
        Raw(t.fontName.size());
        out_ += t.fontName;
        Raw(t.angle), Raw(t.height);
        Line(t.baseLine), Line(CadLine(t.topEdge)), Line(CadLine(t.bottomEdge));
        Point(t.gripPoint);
        Raw(t.justification), Raw(t.mirrored), Raw(t.plane), Raw(t.lineCount), Raw(t.state);
        Lines(t.strokes);
        Triangles(t.triangles);
    }
    void Lines(const CadLineArray& a) {
        Raw(a.GetCount());
        for (size_t i = 0; i < a.GetCount(); ++i) Line(a[i]);
    }
    void Triangles(const CadTriangleArray& a) {
        Raw(a.GetCount());
        for (size_t i = 0; i < a.GetCount(); ++i) Triangle(a[i]);
    }
    void Texts(const CadTextArray& a) {
        Raw(a.GetCount());
        for (size_t i = 0; i < a.GetCount(); ++i) Text(a[i]);
    }
    void Group(const CadGroup& g) {
        Raw(g.state), Raw(g.id), Raw(g.displayMask), Raw(g.snapLinesFixed);
        Point(g.basePoint);
        Triangles(g.triangles);
        Lines(g.lines);
        Lines(g.snapLines);
        Texts(g.texts);
    }
    void Groups(const CadGroupArray& a) {
        Raw(a.GetCount());
        for (size_t i = 0; i < a.GetCount(); ++i) Group(a[i]);
    }

private:
    std::string out_;
};

inline std::string Of(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                      const CadGroupArray& groups) {
    Dump d;
    d.Lines(lines);
    d.Triangles(triangles);
    d.Texts(texts);
    d.Groups(groups);
    return d.Bytes();
}

// FNV-1a of a dump, for tests that keep the bits a computation gave as one number.
inline uint64_t Hash(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The four arrays an undo snapshot holds.
struct Geometry {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;

    std::string Dump() const { return Of(lines, triangles, texts, groups); }
};

}  // namespace docdump
