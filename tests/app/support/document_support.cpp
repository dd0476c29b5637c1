// Small documents for command tests and an exact dump of a document.
#include "support/document_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kvtest {

namespace {

// The %a form writes a double in hexadecimal, so the text is exact and two dumps match only when
// the bits match (0.25 is written "0x1p-2 "); the trailing space separates fields.
void Put(std::string& out, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a ", v);
    out += buf;
}

// Writes x, y and z in that order, each with its own trailing space.
void Put(std::string& out, const Point3& p) {
    Put(out, p.x);
    Put(out, p.y);
    Put(out, p.z);
}

// Flags, ids and enum values are cast to long long so they all come through this one decimal form.
void Put(std::string& out, long long v) { out += std::to_string(v) + " "; }

// States and the selection are left out of a geometry dump.
bool g_states = true;

// Writes nothing while g_states is false; DocumentText clears it only around the entity dump, so
// PreviewText always dumps states.
void PutState(std::string& out, int32_t state) {
    if (g_states) Put(out, static_cast<long long>(state));
}

// One "L" record per line, ended by its own newline, with the state last.
void PutLine(std::string& out, const CadLine& l) {
    out += "L ";
    Put(out, l.p0);
    Put(out, l.color0);
    Put(out, l.p1);
    Put(out, l.color1);
    Put(out, static_cast<long long>(l.isSnapLine));
    PutState(out, l.state);
    out += "\n";
}

// The state comes right after the tag, then each corner's vertex, colour, normal, u and v in turn,
// so exchanging two corners changes the text.
void PutTriangle(std::string& out, const CadTriangle& t) {
    out += "T ";
    PutState(out, t.state);
    for (int k = 0; k < 3; ++k) {
        Put(out, t.Vertex(k));
        Put(out, t.Color(k));
        Put(out, t.Normal(k));
        Put(out, t.UvAt(k).u);
        Put(out, t.UvAt(k).v);
    }
    Put(out, static_cast<long long>(t.textureIndex));
    out += "\n";
}

// The header ends at the newline that begins the "base" record. The base line, the two edges and
// every stroke follow as indented line records, so a change of layout shows as well as a change of
// attributes.
void PutText(std::string& out, const CadText& t) {
    out += "X " + TextToUtf8(t.text) + " " + t.fontName + " ";
    Put(out, t.angle);
    Put(out, t.height);
    Put(out, static_cast<long long>(t.justification));
    Put(out, static_cast<long long>(t.mirrored));
    Put(out, static_cast<long long>(t.plane));
    Put(out, static_cast<long long>(t.lineCount));
    PutState(out, t.state);
    Put(out, t.gripPoint);
    out += "\n  base ";
    PutLine(out, t.baseLine);
    out += "  top ";
    // Each edge is turned into a CadLine so it is written in the line record's form.
    PutLine(out, CadLine(t.topEdge));
    out += "  bottom ";
    PutLine(out, CadLine(t.bottomEdge));
    for (size_t i = 0; i < t.strokes.GetCount(); ++i) {
        out += "  ";
        PutLine(out, t.strokes[i]);
    }
}

// The header comes first, then every array of the group, each record prefixed with a space; snap
// lines carry an extra "s".
void PutGroup(std::string& out, const CadGroup& g) {
    out += "G ";
    PutState(out, g.state);
    Put(out, static_cast<long long>(g.id));
    Put(out, static_cast<long long>(g.displayMask));
    Put(out, static_cast<long long>(g.snapLinesFixed));
    Put(out, g.basePoint);
    out += "\n";
    // `out += " s "` returns out itself, so the prefix is appended before PutLine adds the record.
    for (size_t i = 0; i < g.snapLines.GetCount(); ++i) PutLine(out += " s ", g.snapLines[i]);
    for (size_t i = 0; i < g.lines.GetCount(); ++i) PutLine(out += " ", g.lines[i]);
    for (size_t i = 0; i < g.triangles.GetCount(); ++i) PutTriangle(out += " ", g.triangles[i]);
    for (size_t i = 0; i < g.texts.GetCount(); ++i) PutText(out += " ", g.texts[i]);
}

// The document and the preview share this one order: lines, triangles, texts, groups.
std::string Entities(const CadLineArray& lines, const CadTriangleArray& triangles, const CadTextArray& texts,
                     const CadGroupArray& groups) {
    std::string out;
    for (size_t i = 0; i < lines.GetCount(); ++i) PutLine(out, lines[i]);
    for (size_t i = 0; i < triangles.GetCount(); ++i) PutTriangle(out, triangles[i]);
    for (size_t i = 0; i < texts.GetCount(); ++i) PutText(out, texts[i]);
    for (size_t i = 0; i < groups.GetCount(); ++i) PutGroup(out, groups[i]);
    return out;
}

}  // namespace

// The entry is appended before the state is set, so the selection keeps call order. Any kind other
// than line, triangle or text is looked up among the groups, and index must be inside that array.
void Select(CadForm& f, int kind, size_t index) {
    f.selection.Add(new SelItem{kind, static_cast<int32_t>(index)});
    int32_t* state = nullptr;
    switch (kind) {
        case kSelLine: state = &f.lines[index].state; break;
        case kSelTriangle: state = &f.triangles[index].state; break;
        case kSelText: state = &f.texts[index].state; break;
        default: state = &f.groups[index].state; break;
    }
    SetEntityState(*state, kStateSelected);
}

// The group has no entities, base point or name, and no selection entry.
CadGroup& AddBareGroup(CadForm& f, int id) {
    CadGroup& g = f.groups.AGroup.AddNew();
    g.SetId(id);
    return g;
}

// Nothing is checked or changed here: the entry may name an index that does not exist.
void AddEntry(CadForm& f, int kind, int index) { f.selection.Add(new SelItem{kind, index}); }

// Only the link is added; nameIndex may point past the names.
void Link(CadForm& f, int groupId, int nameIndex) {
    GroupNameLink& l = f.groupNameLinks.AddNew();
    l.groupId = groupId;
    l.nameIndex = nameIndex;
}

// Fixed, unequal end colours, so an exchange of the ends shows in a dump.
size_t AddLine(CadForm& f, Point3 p0, Point3 p1, bool selected) {
    CadLine& l = f.lines.AddNew();
    l.SetP0(p0);
    l.SetP1(p1);
    l.SetColor0(0.25, 0.5, 0.75);
    l.SetColor1(1, 0, 0.5);
    // The new line is the last one, so its index is the count less one.
    const size_t index = f.lines.GetCount() - 1;
    if (selected) Select(f, kSelLine, index);
    return index;
}

size_t AddTriangle(CadForm& f, Point3 v0, Point3 v1, Point3 v2, bool selected) {
    CadTriangle& t = f.triangles.AddNew();
    t.SetVertex0(v0);
    t.SetVertex1(v1);
    t.SetVertex2(v2);
    // Distinct corners, so an exchange of corners shows.
    t.SetColor0(1, 0, 0);
    t.SetColor1(0, 1, 0);
    t.SetColor2(0, 0, 1);
    t.SetNormal0(0, 0, 1);
    t.SetNormal1(0.6, 0, 0.8);
    t.SetNormal2(0, 0.6, 0.8);
    t.SetUv0(0, 0);
    t.SetUv1(1, 0);
    t.SetUv2(0, 1);
    // A texture index other than zero, so the dump shows whether it was carried over.
    t.textureIndex = 2;
    const size_t index = f.triangles.GetCount() - 1;
    if (selected) Select(f, kSelTriangle, index);
    return index;
}

size_t AddText(CadForm& f, Point3 insertion, double angle, bool selected, const char* content) {
    CadText& t = f.texts.AddNew();
    t.SetAttributes(insertion, 1, 0, kPlaneXY, angle, 0.5, {0.1, 0.2, 0.3});
    t.SetFontName("stdtext");
    // The font name is set before Layout, so the strokes come from that font under the installed
    // model host.
    t.Layout(Utf8ToText(content));
    const size_t index = f.texts.GetCount() - 1;
    if (selected) Select(f, kSelText, index);
    return index;
}

// The line runs one unit along x from at, the triangle spans one unit along x and y, and the text
// "G" sits two units above at.
size_t AddGroup(CadForm& f, int id, Point3 at, const char* name, bool selected) {
    CadGroup& g = f.groups.AGroup.AddNew();
    g.SetId(id);
    CadLine line;
    line.SetP0(at);
    line.SetP1(at.x + 1, at.y, at.z);
    line.SetColor0(1, 1, 1);
    line.SetColor1(1, 1, 1);
    g.AddLine(line);
    CadTriangle t;
    t.SetVertex0(at);
    t.SetVertex1(at.x + 1, at.y, at.z);
    t.SetVertex2(at.x, at.y + 1, at.z);
    t.SetNormal0(0, 0, 1);
    t.SetNormal1(0, 0, 1);
    t.SetNormal2(0, 0, 1);
    t.SetColor1(0, 1, 0);
    t.SetUv1(1, 0);
    g.AddTriangle(t);
    CadText text;
    text.SetAttributes({at.x, at.y + 2, at.z}, 1, 0, kPlaneXY, 30, 0.5, {1, 1, 1});
    text.SetFontName("stdtext");
    text.Layout(u"G");
    g.AddText(text);
    g.SetBasePoint(at);
    // The first named group also adds an empty entry 0, so real names start at index 1. For
    // example, with no names yet, "hub" becomes entry 1 and the link reads 300 1.
    if (name != nullptr) {
        if (f.groupNames.GetCount() == 0) f.groupNames.AddNew();  // entry 0: no name
        GroupName& n = f.groupNames.AddNew();
        n.name = name;
        GroupNameLink& link = f.groupNameLinks.AddNew();
        link.groupId = id;
        link.nameIndex = static_cast<int32_t>(f.groupNames.GetCount() - 1);
    }
    const size_t index = f.groups.GetCount() - 1;
    if (selected) Select(f, kSelGroup, index);
    return index;
}

void AddEveryKind(CadForm& f) {
    AddLine(f, {1, 0, 0}, {2, 0, 0});
    AddLine(f, {9, 9, 0}, {8, 8, 0}, false);
    AddTriangle(f, {1, 0, 0}, {2, 0, 0}, {1, 1, 0});
    AddText(f, {1, 2, 0}, 30);
    AddGroup(f, 300, {1, 0, 0}, "hub");
    AddGroup(f, 301, {5, 0, 0}, nullptr, false);
}

void Feed(Driver& d, const std::vector<const char*>& answers) {
    // Copying each answer into a std::string makes == compare the text rather than the pointers;
    // an empty answer goes to Word.
    for (const std::string answer : answers) {
        if (answer == "P") d.Point(3, 3, 0);
        else if (answer == "P0") d.Point(1, 0, 4);
        else if (answer == "R") d.Relative(1, 1, 0);
        else if (answer == "N") d.Number(20);
        else d.Word(answer);
    }
}

std::vector<wxString> Secondary(const wxString& word) { return {word, "**Secondary Command not found**"}; }

void ExpectCancelled(Driver& d, const std::string& before, const std::string& trace) {
    CadForm& f = d.Frame();
    // The trace is added to every failure message, so a failure names the step that was cancelled.
    EXPECT_EQ(DocumentText(f), before) << trace;
    EXPECT_TRUE(PreviewText(f).empty()) << trace;
    EXPECT_EQ(d.Engine().m_commandActive, 0) << trace;
    EXPECT_EQ(f.gripDragActive, 0) << trace;
    EXPECT_EQ(d.Engine().m_rubberBand.kind, 0) << trace;
    EXPECT_EQ(d.Engine().m_previewMode, 0) << trace;
    EXPECT_EQ(f.mouseMode, kMouseSelect) << trace;
}

// withStates clears g_states only while the entities are dumped. Names and links are always
// written, and the loop condition leaves out the "S" lines too.
std::string DocumentText(const CadForm& f, bool withStates) {
    g_states = withStates;
    std::string out = Entities(f.lines, f.triangles, f.texts, f.groups);
    g_states = true;
    for (size_t i = 0; i < f.groupNames.GetCount(); ++i)
        out += "N " + f.groupNames[i].name + " " + f.groupNames[i].description + "\n";
    for (size_t i = 0; i < f.groupNameLinks.GetCount(); ++i)
        out += "K " + std::to_string(f.groupNameLinks[i].groupId) + " " +
               std::to_string(f.groupNameLinks[i].nameIndex) + "\n";
    for (size_t i = 0; withStates && i < f.selection.GetCount(); ++i)
        out += "S " + std::to_string(f.selection[i].kind) + " " + std::to_string(f.selection[i].index) + "\n";
    return out;
}

// States are always included here, since g_states is true outside DocumentText.
std::string PreviewText(const CadForm& f) {
    return Entities(f.previewLines, f.previewTriangles, f.previewTexts, f.previewGroups);
}

}  // namespace kvtest
