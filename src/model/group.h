// Groups: numbered bundles of lines, triangles and texts with their snap lines,
// the document's group container, and the group-name table with its links.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/owning_array.h"
#include "model/selection.h"
#include "model/text.h"

struct PlaneEquation;  // model/slice.h
class VertexSink;      // model/vertex_sink.h
class TextBoxMemo;     // model/screen_pick.h
struct TextureSlots;   // model/vertex_sink.h
struct FlaggedPoint;   // model/screen.h
class DxfWriter;       // formats/dxf/dxf_file.h

// Upper bounds of the counts the generators accept, so that a mistyped count
// cannot exhaust memory. A generator refuses (adds nothing, returns false)
// rather than clamping; revolving also refuses fewer than 1 segment.
constexpr int kMaxPolygonSides = 10000;
constexpr int kMaxSphereDetail = 8;  // 20 * 4^7 = 327680 triangles
constexpr int kMaxRevolveSegments = 3600;
constexpr int kMaxRevolveTriangles = 2000000;  // per RevolveLines call

// What a write's check finds of texts as a move writes them (see
// WriteCheckpoint::Vouch): whether every one is finite and how far they reach,
// counted as the check counts it, and how many were checked.
struct TextsChecked {
    bool finite = true;
    double reach = 0;
    size_t count = 0;
    void Add(const TextsChecked& other) {
        finite = finite && other.finite;
        reach = std::max(reach, other.reach);
        count += other.count;
    }
};

// The componentwise lowest of the points added, in the way the base point
// takes it: a NaN coordinate is passed over, and of equal values (0 and -0)
// the first added stays.
struct LowestPoint {
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    Point3 p{kNone, kNone, kNone};
    void Add(const Point3& q) {
        p.x = std::min(p.x, q.x);
        p.y = std::min(p.y, q.y);
        p.z = std::min(p.z, q.z);
    }
};

// Lowest id given to new groups.
constexpr int kFirstGroupId = 300;

// Entry of the group-name table; entry 0 of the table is the empty "no name".
struct GroupName {
    std::string name;
    std::string description;
};

// Link from a group id to an entry of the group-name table (0 = no name).
struct GroupNameLink {
    int32_t groupId = 0;
    int32_t nameIndex = 0;
};

using GroupNameArray = OwningArray<GroupName>;
using GroupNameLinkArray = OwningArray<GroupNameLink>;

// The turns of one revolve (its segment count and angle): the cosine and sine
// of every copy's angle, worked out once for all the lines it turns, and room
// for the turned copies and normals of the line being revolved. Empty turns
// stand for refused arguments (see RevolveLine).
struct RevolveTurns {
    RevolveTurns(double segments, double degrees);
    struct Copy {
        Point3 a, b;
    };
    double segments;
    std::vector<RotationTriple> turns;  // copy k = -1 .. segments + 1 at k + 1
    std::vector<double> us;             // us[k] = k / segments, the quads' texture u
    std::vector<Copy> copies;
    std::vector<Point3> normals;
};

class CadGroup {
public:
    int32_t state = 1;
    int32_t id = 0;
    int32_t displayMask = kShowAll;
    // 0 while the last snap line is the automatic base-point marker that the
    // next snap line replaces; 1 once the snap lines are explicit.
    int32_t snapLinesFixed = 0;
    Point3 basePoint;
    CadTriangleArray triangles;
    CadLineArray lines;
    CadLineArray snapLines;
    CadTextArray texts;

    CadGroup() = default;
    CadGroup(const CadGroup&) = default;
    CadGroup& operator=(const CadGroup&) = default;
    CadGroup(CadGroup&&) = default;
    CadGroup& operator=(CadGroup&&) = default;
    ~CadGroup();

    // Building (group.cpp).
    void SetId(int newId) { id = newId; }
    void AddLine(const CadLine& line);
    void AddSnapLine(const CadLine& line);
    void SetBasePoint(const Point3& point);
    void AddTriangle(const CadTriangle& triangle);
    void AddText(const CadText& text);
    void AppendGroup(const CadGroup& other);
    void UpdateBasePoint();
    // The same for a builder that fed every corner of its records to lowest
    // as it added them, in the order UpdateBasePoint walks them (lines' ends,
    // triangles' corners, texts' edge ends): spares a pass over the records.
    void UpdateBasePoint(const LowestPoint& lowest);
    void Explode(CadLineArray& outLines, CadTriangleArray& outTriangles, CadTextArray& outTexts,
                 int withSnapLines) const;
    int IsSnapPoint(const Point3& point) const;
    int GetNameIndex(const GroupNameLinkArray& links) const;
    void SetNameIndex(GroupNameLinkArray& links, int index) const;
    // Appends a record per line, triangle and text (not the snap lines) to a
    // DXF export; defined with the writer in the formats layer.
    void WriteDxf(DxfWriter& writer) const;

    // Transforms (group_transform.cpp). None changes basePoint.
    // With checked, the texts are checked as they are moved, as a write's
    // check would read them afterwards. Many texts are moved on several
    // threads.
    void Translate(const Point3& offset, TextsChecked* checked = nullptr);
    // This group, a copy of source but for where its records stand (a grip
    // command's working copy), becomes source translated by offset, exactly
    // as Translate makes it, in its own records rather than in copies of
    // source's. False, with nothing changed, when it does not hold as many
    // records of each kind as source.
    bool TranslatedFrom(const CadGroup& source, const Point3& offset, TextsChecked* checked = nullptr);
    void TranslateBack(const Point3& offset);
    void TranslateBackNoSnap(const Point3& offset);
    void Rotate(const RotationTriple& r, double degrees, const Point3& centre, int kind);
    void Mirror(const MirrorAxis& axis, double axisDegrees, const Point3& offset, int plane);
    void Scale(const Point3& base, double factor, int mask);
    void Flip();
    void Switch();

    // Normals, colours and texture coordinates (group_normals.cpp,
    // group_attributes.cpp). MeanNormals: corners at exactly one position share
    // their normalised normal sum; where the normals cancel out they keep their own.
    void MeanNormals();
    void ComputeFaceNormals();
    void SpherifyTexture(double scale);
    void ProjectTexture(double offsetU, double offsetV, double scaleU, double scaleV, int axis);
    void TextureXyzToUv(int uvComponent, int coordinate);
    void SetColor(double r, double g, double b);
    void SetTextureIndex(int index);
    void SetPointUv(const Uv& uv, const Point3& point);
    void SetPointNormal(const Point3& normal, const Point3& point);
    void SetPointColor(const Point3& colour, const Point3& point);

    // Slicing (slice.cpp): -1 when no line and no triangle is left.
    int Slice(const PlaneEquation& plane);

    // Generators and measures (generators.cpp).
    bool AddPolygon(const Point3& centre, const Point3& radius, const Point3& colour, double sides,
                    int plane);
    void AddBox(const Point3& corner, const Point3& colour, double sizeX, double sizeY, double sizeZ);
    bool AddSphere(const Point3& centre, double radius, const Point3& colour, int detail);
    void SubdivideSphere(const Point3& d1, const Point3& d2, const Point3& d3, const Point3& centre,
                         const Point3& colour, int depth);
    bool RevolveLine(const CadLine& line, const Point3& centre, double segments, double degrees,
                     int& parity, int axis);
    // The same with the turns worked out once for many lines.
    bool RevolveLine(const CadLine& line, const Point3& centre, RevolveTurns& turns, int& parity, int axis);
    bool RevolveLines(CadGroup& source, const Point3& centre, double segments, double degrees,
                      int axis);
    void ExtrudeLine(const CadLine& line, double height, int parity, int axis);
    void ExtrudeLines(CadGroup& source, double height, int axis);
    int ChainLines();
    double PolygonArea();
    double Perimeter() const;
    double TrianglesArea() const;

    // ---- Drawing and screen queries (group_draw.cpp, group_screen.cpp) ----
    // Each Draw member emits into a batch the caller has already opened on the
    // sink: triangle members into a triangle batch, line members into a line
    // batch, DrawGripPoints into a point batch. Preview transforms apply to the
    // emitted positions only; the group is never changed. Triangle members that
    // draw textures rebind through slots (see RebindForTriangle).
    void DrawTriangles(VertexSink& sink, const TextureSlots& slots) const;
    void DrawTrianglesTinted(VertexSink& sink, const TextureSlots& slots, double factor) const;
    void DrawTrianglesOffset(VertexSink& sink, const Point3& offset, const TextureSlots& slots) const;
    void DrawTrianglesRotated(VertexSink& sink, const RotationTriple& triple, const Point3& centre,
                              int plane, const TextureSlots& slots) const;
    void DrawTrianglesMirrored(VertexSink& sink, const MirrorAxis& axis, const Point3& base, int plane,
                               const TextureSlots& slots) const;
    void DrawTrianglesScaled(VertexSink& sink, const Point3& base, double factor, int mask,
                             const TextureSlots& slots) const;
    void DrawTrianglesProjectedUv(VertexSink& sink, const Point3& origin, double scaleU, double scaleV,
                                  int axes, const TextureSlots& slots) const;
    void DrawTrianglesForPick(VertexSink& sink) const;
    void DrawLines(VertexSink& sink) const;
    void DrawLinesOffset(VertexSink& sink, const Point3& offset) const;
    void DrawLinesRotated(VertexSink& sink, const RotationTriple& triple, const Point3& centre,
                          int plane) const;
    void DrawLinesMirrored(VertexSink& sink, const MirrorAxis& axis, const Point3& base, int plane) const;
    void DrawLinesScaled(VertexSink& sink, const Point3& base, double factor, int mask) const;
    // memo: what a pick's walks share of the texts' boxes (see TextBoxMemo).
    void DrawLinesForPick(VertexSink& sink, TextBoxMemo* memo = nullptr) const;
    void DrawTriangleEdges(VertexSink& sink) const;
    void DrawNormals(VertexSink& sink, double length) const;
    void DrawGripPoints(VertexSink& sink) const;

    // Screen queries; m is projection x model-view (column-major), viewport is
    // (x, y, w, h), the mouse (mx, my) counts y downwards.
    // Snap-line end inside the box around the mouse and nearer than bestDepth;
    // on a hit, result gets it with flag 1 and bestDepth its depth.
    void PickSnapPointInBox(int mx, int my, int halfWidth, int halfHeight, double& bestDepth,
                            FlaggedPoint& result, const int viewport[4], const double m[16]) const;
    // Snap-line end nearest the mouse on screen; result untouched without snap lines.
    void NearestSnapPoint(int mx, int my, FlaggedPoint& result, const int viewport[4],
                          const double m[16]) const;
    // Window rectangle (y upwards) of what displayMask shows; 0 and corners
    // untouched when nothing is shown. With leftOut, a point whose window
    // position is not finite (a coordinate too large for the view) is left
    // out of the rectangle and counted there.
    int ScreenBounds(double minCorner[2], double maxCorner[2], const double m[16],
                     const int viewport[4], int* leftOut = nullptr) const;
    // ---- end of drawing and screen queries ----
};

// The document's (or the previews') groups; ids are unique within one container.
class CadGroupArray {
public:
    OwningArray<CadGroup> AGroup;

    size_t GetCount() const { return AGroup.GetCount(); }
    CadGroup& operator[](size_t i) { return AGroup[i]; }
    const CadGroup& operator[](size_t i) const { return AGroup[i]; }

    // Index of the first group with the id, or -1.
    int IndexOfId(int id) const;
    // Index of the first group with the id; appends a new group when none has it.
    int FindOrCreate(int id);
    // Smallest id from start up that no group bears.
    int FirstFreeId(int start) const;

    void AddLine(const CadLine& line, int id);
    void AddTriangle(const CadTriangle& triangle, int id);
    void AddText(const CadText& text, int id);
};
