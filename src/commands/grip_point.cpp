// The grip point attribute commands: the texture coordinate, the colour or
// the normal of every selected line end and triangle corner that lies exactly
// on the grip (the engine's base point), picked in the texture point picker,
// chosen in the colour dialog or typed as a vector.
#include <wx/colour.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>

#include "commands/grip_frame.h"
#include "dialogs/pick_tex.h"
#include "modal/modal_seam.h"
#include "model/group_normals.h"
#include "view/textures.h"

namespace {

// Calls set(triangle, corner) for every corner of the triangle at the point.
template <class Set>
void AtCorners(CadTriangle& t, const Point3& point, Set set) {
    for (int k = 0; k < 3; ++k)
        if (PointEquals(t.Vertex(k), point)) set(t, k);
}

// The texture the picker opens: the selection walked in order, each triangle
// entry giving its triangle's texture index and each group entry the indices
// of its triangles; the first index above 0 wins. anyTriangle tells whether
// any triangle gave an index at all.
int FirstTexture(const cmds& e, bool& anyTriangle) {
    anyTriangle = false;
    const SelItemArray& selection = *e.m_selection;
    // Read through const arrays: a look must not copy chunks the undo ring shares.
    const CadTriangleArray& loose = *e.m_triangles;
    const CadGroupArray& groups = *e.DSGr;
    for (size_t i = 0; i < selection.GetCount(); ++i) {
        const SelItem& item = selection[i];
        if (item.index < 0) continue;
        const size_t index = static_cast<size_t>(item.index);
        if (item.kind == kSelTriangle && index < e.m_triangles->GetCount()) {
            anyTriangle = true;
            if (loose[index].textureIndex > 0) return loose[index].textureIndex;
        } else if (item.kind == kSelGroup && index < e.DSGr->GetCount()) {
            const CadTriangleArray& triangles = groups[index].triangles;
            for (size_t j = 0; j < triangles.GetCount(); ++j) {
                anyTriangle = true;
                if (triangles[j].textureIndex > 0) return triangles[j].textureIndex;
            }
        }
    }
    return 0;
}

// A colour component 0..1 as the colour dialog's 0..255, cut toward zero.
unsigned char ColourByte(double value) {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<unsigned char>(value * 255);
}

void SetUvAtGrip(cmds& e, const Uv& uv) {
    const Point3 at = e.m_basePoint.p;
    const gripframe::Selected s = gripframe::CollectSelection(e);
    for (size_t i : s.triangles)
        AtCorners((*e.m_triangles)[i], at, [&uv](CadTriangle& t, int k) { t.UvAt(k) = uv; });
    for (size_t i : s.groups) (*e.DSGr)[i].SetPointUv(uv, at);
}

void SetColourAtGrip(cmds& e, const Point3& colour) {
    const Point3 at = e.m_basePoint.p;
    const gripframe::Selected s = gripframe::CollectSelection(e);
    for (size_t i : s.lines) {
        CadLine& line = (*e.m_lines)[i];
        if (line.P0Equals(at)) line.SetColor0(colour);
        if (line.P1Equals(at)) line.SetColor1(colour);
    }
    for (size_t i : s.triangles)
        AtCorners((*e.m_triangles)[i], at, [&colour](CadTriangle& t, int k) { t.Color(k) = colour; });
    for (size_t i : s.groups) (*e.DSGr)[i].SetPointColor(colour, at);
}

void SetNormalAtGrip(cmds& e, const Point3& normal) {
    const Point3 at = e.m_basePoint.p;
    const gripframe::Selected s = gripframe::CollectSelection(e);
    for (size_t i : s.triangles)
        AtCorners((*e.m_triangles)[i], at, [&normal](CadTriangle& t, int k) { t.Normal(k) = normal; });
    for (size_t i : s.groups) (*e.DSGr)[i].SetPointNormal(normal, at);
}

// v at unit length. It is first divided by its largest component, so a huge
// vector does not overflow its length and a tiny one does not lose it; false
// for the zero vector.
bool UnitDirection(const Point3& v, Point3& out) {
    const double largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(largest > 0) || !std::isfinite(largest)) return false;
    return NormaliseNormalSum({v.x / largest, v.y / largest, v.z / largest}, out);
}

}  // namespace

void cmds::CmdGripPointTexture() {
    Print(Tr("--Point-Texture--"));
    ShowPrompt(Tr("Point Texture:"));
    bool anyTriangle = false;
    const int texture = FirstTexture(*this, anyTriangle);
    if (!anyTriangle) Print(Tr("**Error** no triangles selected"));
    else if (texture <= 0) Print(Tr("**Error** triangles without texture"));
    wxImage image;
    Uv picked;
    if (texture > 0 && textures::TextureImage(m_textureNames, texture, image) &&
        texdialogs::PickTexturePoint(this, Tr("Pick Tex"), image, picked.u, picked.v)) {
        m_basePoint.flag = 0;
        SetUvAtGrip(*this, picked);
    }
    EndCommand();
}

void cmds::CmdGripPointColor() {
    Print(Tr("--Point-Color--"));
    ShowPrompt(Tr("Point Color:"));
    const Point3 current = CurrentColour();
    wxColour colour(ColourByte(current.x), ColourByte(current.y), ColourByte(current.z), 255);
    if (Modal().Colour(this, colour)) {
        m_basePoint.flag = 0;
        SetColourAtGrip(*this, {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0});
    }
    EndCommand();
}

// Waits for a typed vector; Enter and "**Cancel**" end it, each echoed as it
// came (an empty line for Enter).
void cmds::CmdGripPointNormal() {
    if (m_step == 0) {
        Print(Tr("--Point-Normal--"));
        ShowPrompt(Tr("Point Normal:"));
        if (gripframe::CollectSelection(*this).triangles.empty()) {
            Print(Tr("**Error** no triangles selected"));
            EndCommand();
            return;
        }
        m_step = 1;
        return;
    }
    StepRules rules;
    rules.transparent = rules.snapWords = false;
    const Answer answer = ReadAnswer(rules);
    switch (answer.kind) {
        case kAnswerDone:
        case kAnswerPick: return;
        case kAnswerEnter:
            Print(m_dataWord);
            EndCommand();
            return;
        case kAnswerNumber: Print(Tr("Data reject")); return;
        case kAnswerPoint:
            if (m_cmdInput.kind == kInputAbsolute) break;
            NoMatch();
            return;
        default: NoMatch(); return;
    }
    m_basePoint.flag = 0;
    Point3 normal;
    // A direction, not a position: the origin offset does not shift it. The
    // zero vector has none: it is refused, and the step waits for another.
    if (!UnitDirection({m_typedInput.x, m_typedInput.y, m_typedInput.z}, normal)) {
        Print(Tr("Data reject"));
        return;
    }
    SetNormalAtGrip(*this, normal);
    EndCommand();
}
