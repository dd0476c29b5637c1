// Erase, explode (with and without snap lines) and group through the real main
// window: with and without a prior selection, stale selection entries, name
// links of deleted groups, and undo of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/document_support.h"
#include "support/driver.h"
#include "../model/test_support.h"

namespace {

CadLine& AddLine(CadForm& f, double x, Point3 colour = {1, 0, 0}) {
    CadLine& l = f.lines.AddNew();
    l.SetP0(x, 0, 0);
    l.SetP1(x, 1, 0);
    l.SetColor0(colour);
    l.SetColor1(colour);
    return l;
}

CadTriangle& AddTriangle(CadForm& f, double x) {
    CadTriangle& t = f.triangles.AddNew();
    t = Tri({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0});
    return t;
}

// A laid-out-looking text: two strokes, no font needed.
CadText& AddText(CadForm& f, Point3 colour) {
    CadText& t = f.texts.AddNew();
    t.text = u"ab";
    t.baseLine.color0 = colour;
    for (double x : {2.0, 3.0}) {
        CadLine& s = t.strokes.AddNew();
        s.SetP0(x, 5, 0);
        s.SetP1(x, 6, 0);
    }
    t.topEdge = {{2, 6, 0}, {3, 6, 0}};
    t.bottomEdge = {{2, 5, 0}, {3, 5, 0}};
    return t;
}

using kvtest::Link;
CadGroup& AddGroup(CadForm& f, int id) { return kvtest::AddBareGroup(f, id); }
void Select(CadForm& f, int kind, int index) { kvtest::AddEntry(f, kind, index); }

struct Counts {
    size_t lines, triangles, texts, groups;
    bool operator==(const Counts& o) const {
        return lines == o.lines && triangles == o.triangles && texts == o.texts && groups == o.groups;
    }
};
Counts CountsOf(CadForm& f) {
    return {f.lines.GetCount(), f.triangles.GetCount(), f.texts.GetCount(), f.groups.GetCount()};
}
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << c.lines << "/" << c.triangles << "/" << c.texts << "/" << c.groups;
}

// Every entity of the document, exactly, without the names and links that an
// undo step does not hold.
std::string Geometry(const CadForm& f) {
    const std::string all = kvtest::DocumentText(f, false);
    return all.substr(0, std::min(all.find("\nN "), all.find("\nK ")));
}

// ---- erase ----

TEST(Erase, WithASelectionDeletesAtOnceAndUndoBringsItBack) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (double x : {0, 1, 2}) AddLine(f, x);
    AddTriangle(f, 0);
    AddGroup(f, 300);
    Link(f, 300, 1);
    Select(f, kSelLine, 1);
    Select(f, kSelGroup, 0);
    Select(f, kSelTriangle, 0);
    const std::string before = Geometry(f);
    d.Word("e");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"erase"}));
    EXPECT_EQ(d.Prompt(), "Command:");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(CountsOf(f), (Counts{2, 0, 0, 0}));
    EXPECT_EQ(f.lines[1].p0.x, 2);
    EXPECT_TRUE(f.selection.IsEmpty());
    EXPECT_TRUE(f.groupNameLinks.IsEmpty());
    d.Word("undo");
    EXPECT_EQ(Geometry(f), before);
}

TEST(Erase, WithoutASelectionAsksAndDeletesOnEnterOrTheRightButton) {
    for (const char* finish : {"", "MouseRButton"}) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        for (double x : {0, 1}) AddLine(f, x);
        d.Word("erase");
        EXPECT_EQ(d.Prompt(), "Select objects:");
        EXPECT_EQ(f.mouseMode, kMouseSelect);
        Select(f, kSelLine, 0);
        d.Pick(kSelLine, 0, 1);
        d.Word("end");  // snap words are no answer here
        d.Word("'z");   // a transparent zoom is, and ends with Enter
        d.Word("");
        EXPECT_EQ(d.History(), (std::vector<wxString>{"erase", "end", "**Secondary Command not found**", "zoom"}));
        EXPECT_EQ(d.Prompt(), "Select objects:");
        EXPECT_EQ(f.lines.GetCount(), 2u);
        d.Word(finish);
        EXPECT_EQ(d.Engine().m_commandActive, 0) << finish;
        ASSERT_EQ(f.lines.GetCount(), 1u);
        EXPECT_EQ(f.lines[0].p0.x, 1);
        d.Word("u");
        EXPECT_EQ(f.lines.GetCount(), 2u);
    }
}

TEST(Erase, EnterOnNothingEndsAndCancelKeepsWhatWasSelected) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, 0);
    d.Word("erase");
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.lines.GetCount(), 1u);
    d.Word("erase");
    Select(f, kSelLine, 0);
    d.Pick(kSelLine, 0, 1);
    d.Esc();
    EXPECT_EQ(d.LastLine(), "**Cancel**");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(f.lines.GetCount(), 1u);
    ASSERT_EQ(f.selection.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].state, kStateSelected);
}

// Entries left over from an earlier document name nothing and are passed over;
// an entity named twice is deleted once.
TEST(Erase, StaleAndRepeatedEntriesDeleteOnlyWhatTheyName) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    for (double x : {0, 1, 2}) AddLine(f, x);
    AddGroup(f, 300);
    Select(f, kSelLine, 9);
    Select(f, kSelLine, 1);
    Select(f, kSelLine, 1);
    Select(f, kSelGroup, 1);
    Select(f, kSelText, 0);
    Select(f, kSelTriangle, -4);
    Select(f, 7, 0);
    d.Word("erase");
    ASSERT_EQ(CountsOf(f), (Counts{2, 0, 0, 1}));
    EXPECT_EQ(f.lines[0].p0.x, 0);
    EXPECT_EQ(f.lines[1].p0.x, 2);
    EXPECT_TRUE(f.selection.IsEmpty());
}

// ---- explode ----

// A group with one real snap line, its zero-length base-point marker, a line,
// a triangle and a text, named by two links.
CadGroup& AddFullGroup(CadForm& f, int id) {
    CadGroup& g = AddGroup(f, id);
    CadLine snap;
    snap.isSnapLine = 1;
    snap.SetP0(0, 0, 0);
    snap.SetP1(4, 4, 0);
    g.snapLines.Add(new CadLine(snap));
    snap.SetP1(0, 0, 0);
    g.snapLines.Add(new CadLine(snap));
    CadLine line;
    line.SetP0(7, 0, 0);
    line.SetP1(7, 1, 0);
    g.AddLine(line);
    CadTriangle t = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    t.textureIndex = 2;
    t.normal1 = {0, 0, 1};
    g.AddTriangle(t);
    CadText text;
    text.text = u"g";
    g.AddText(text);
    Link(f, id, 1);
    Link(f, id, 2);
    return g;
}

TEST(Explode, GroupWithAndWithoutSnapLines) {
    const struct {
        const char* word;
        const char* banner;
        size_t snapLinesCopied;
    } runs[] = {{"explode", "---Explode---", 1}, {"x", "---Explode---", 1}, {"xs", "---Explode without snap lines---", 0}};
    for (const auto& run : runs) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        AddLine(f, 10);
        AddTriangle(f, 10);
        AddFullGroup(f, 300);
        AddGroup(f, 301);
        Link(f, 301, 3);
        Select(f, kSelLine, 0);
        Select(f, kSelGroup, 0);
        Select(f, kSelTriangle, 0);
        const std::string before = Geometry(f);
        d.Word(run.word);
        EXPECT_EQ(d.History(), (std::vector<wxString>{run.banner})) << run.word;
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        ASSERT_EQ(CountsOf(f), (Counts{2 + run.snapLinesCopied, 2, 1, 1})) << run.word;
        EXPECT_EQ(f.groups[0].id, 301);
        // Only the links of the exploded group went.
        ASSERT_EQ(f.groupNameLinks.GetCount(), 1u);
        EXPECT_EQ(f.groupNameLinks[0].groupId, 301);
        // The selected line and triangle stay, unselected; the copies follow them.
        EXPECT_EQ(f.lines[0].p0.x, 10);
        EXPECT_EQ(f.triangles[0].vertex0.x, 10);
        if (run.snapLinesCopied) {
            EXPECT_EQ(f.lines[1].isSnapLine, 1);
            EXPECT_TRUE(Same(f.lines[1].p1, {4, 4, 0}));
        }
        EXPECT_EQ(f.lines.Last().p0.x, 7);
        EXPECT_EQ(f.triangles[1].textureIndex, 2);
        EXPECT_TRUE(Same(f.triangles[1].normal1, {0, 0, 1}));
        EXPECT_TRUE(f.texts[0].text == u"g");
        EXPECT_TRUE(f.selection.IsEmpty());
        for (size_t i = 0; i < f.lines.GetCount(); ++i) EXPECT_EQ(f.lines[i].state, kStateNormal);
        d.Word("undo");
        EXPECT_EQ(Geometry(f), before);
    }
}

TEST(Explode, TextsBecomeTheirStrokesInTheTextColour) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddText(f, {0, 1, 0});
    f.texts.AddNew().text = u"";  // no strokes: simply goes
    Select(f, kSelText, 0);
    Select(f, kSelText, 1);
    d.Word("explode");
    ASSERT_EQ(CountsOf(f), (Counts{2, 0, 0, 0}));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Same(f.lines[i].p0, {2.0 + i, 5, 0}));
        EXPECT_TRUE(Same(f.lines[i].p1, {2.0 + i, 6, 0}));
        EXPECT_TRUE(Same(f.lines[i].color0, {0, 1, 0}));
        EXPECT_TRUE(Same(f.lines[i].color1, {0, 1, 0}));
        EXPECT_EQ(f.lines[i].isSnapLine, 0);
    }
    d.Word("u");
    EXPECT_EQ(CountsOf(f), (Counts{0, 0, 2, 0}));
    // Nothing selected: the banner and nothing else.
    d.ClearHistory();
    d.Word("explode");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"---Explode---"}));
    EXPECT_EQ(CountsOf(f), (Counts{0, 0, 2, 0}));
}

// An entry just past the end of the texts or groups would name what explode
// appends there; it must neither be exploded nor delete the new copy.
TEST(Explode, StaleEntriesNeverReachWhatExplodeAppends) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddFullGroup(f, 300);
    Select(f, kSelGroup, 0);
    Select(f, kSelText, 0);  // past the texts until the group's text is copied
    Select(f, kSelLine, 0);  // past the lines until the group's lines are
    Select(f, kSelGroup, 5);
    Select(f, kSelText, 3);
    d.Word("explode");
    EXPECT_EQ(CountsOf(f), (Counts{2, 1, 1, 0}));
    EXPECT_TRUE(f.texts[0].text == u"g");
    EXPECT_TRUE(f.selection.IsEmpty());
}

// ---- group ----

TEST(Group, MixedSelectionGetsTheSmallestFreeIdAndABasePoint) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddGroup(f, 300);
    AddGroup(f, 302);
    AddLine(f, 5);
    AddLine(f, 9);
    AddTriangle(f, 3);
    AddText(f, {0, 0, 1});
    Select(f, kSelTriangle, 0);
    Select(f, kSelLine, 1);
    Select(f, kSelGroup, 2);  // stale: the index the new group is about to take
    Select(f, kSelText, 0);
    const std::string before = Geometry(f);
    d.Word("g");
    EXPECT_EQ(d.History(), (std::vector<wxString>{"--Group--"}));
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(CountsOf(f), (Counts{1, 0, 0, 3}));
    EXPECT_EQ(f.lines[0].p0.x, 5);
    const CadGroup& g = f.groups[2];
    EXPECT_EQ(g.id, 301);
    EXPECT_EQ(g.lines.GetCount(), 1u);
    EXPECT_EQ(g.lines[0].p0.x, 9);
    EXPECT_EQ(g.triangles.GetCount(), 1u);
    EXPECT_EQ(g.texts.GetCount(), 1u);
    // The base point is the lowest corner of the content, marked by a zero-length snap line.
    EXPECT_TRUE(Same(g.basePoint, {2, 0, 0}));
    ASSERT_EQ(g.snapLines.GetCount(), 1u);
    EXPECT_TRUE(Same(g.snapLines[0].p0, {2, 0, 0}));
    EXPECT_TRUE(Same(g.snapLines[0].p1, {2, 0, 0}));
    EXPECT_EQ(g.snapLinesFixed, 0);
    EXPECT_TRUE(f.selection.IsEmpty());
    d.Word("undo");
    EXPECT_EQ(Geometry(f), before);
}

// The new group takes the id of the last selected group; the old groups go
// with their name links, so the new group has no name.
TEST(Group, SelectedGroupsHandOverContentAndTheLastId) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddFullGroup(f, 300);
    AddGroup(f, 305).AddLine(CadLine());
    AddGroup(f, 310);
    Link(f, 310, 4);
    CadLine snap;
    snap.isSnapLine = 1;
    snap.SetP1(1, 1, 1);
    f.lines.Add(new CadLine(snap));
    Select(f, kSelGroup, 1);
    Select(f, kSelLine, 0);
    Select(f, kSelGroup, 0);
    const std::string before = Geometry(f);
    d.Word("g");
    ASSERT_EQ(CountsOf(f), (Counts{0, 0, 0, 2}));
    EXPECT_EQ(f.groups[0].id, 310);
    const CadGroup& g = f.groups[1];
    EXPECT_EQ(g.id, 300);
    EXPECT_EQ(g.lines.GetCount(), 2u);
    EXPECT_EQ(g.triangles.GetCount(), 1u);
    EXPECT_EQ(g.texts.GetCount(), 1u);
    // The selected snap line and both of the group's: no new base-point marker.
    EXPECT_EQ(g.snapLines.GetCount(), 3u);
    EXPECT_EQ(g.snapLinesFixed, 1);
    EXPECT_EQ(g.GetNameIndex(f.groupNameLinks), 0);
    ASSERT_EQ(f.groupNameLinks.GetCount(), 1u);
    EXPECT_EQ(f.groupNameLinks[0].groupId, 310);
    d.Word("undo");
    EXPECT_EQ(Geometry(f), before);
}

TEST(Group, WaitsForASelectionAndIgnoresStaleEntries) {
    kvtest::Driver d;
    CadForm& f = d.Frame();
    AddLine(f, 0);
    AddGroup(f, 300);
    // Only stale entries, one of them just past the groups: as good as none.
    Select(f, kSelGroup, 1);
    Select(f, kSelLine, 4);
    d.Word("g");
    EXPECT_EQ(d.Prompt(), "Select objects:");
    EXPECT_TRUE(f.selection.IsEmpty());
    d.Word("");
    d.RightButton();
    d.Word("box");
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(d.Prompt(), "Select objects:");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"box", "**Secondary Command not found**"}));
    EXPECT_EQ(CountsOf(f), (Counts{1, 0, 0, 1}));
    Select(f, kSelLine, 0);
    d.Pick(kSelLine, 0, 1);
    d.Word("");
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(CountsOf(f), (Counts{0, 0, 0, 2}));
    EXPECT_EQ(f.groups[1].id, 301);
    EXPECT_EQ(f.groups[1].lines.GetCount(), 1u);
    // Cancel ends a waiting group command and keeps the selection.
    d.Word("g");
    d.Esc();
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.LastLine(), "**Cancel**");
}

}  // namespace
