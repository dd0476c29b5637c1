// DXF texts exported and inserted again: a drawing's texts of every alignment
// land where ezdxf places them and come back from an export where they stood;
// the program's own texts come back with their strings, their empty lines
// and, on the bottom row, their insertion points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>

#include "dxf_test_support.h"
#include "formats/safe_file.h"
#include "model/stroke_font.h"

namespace {

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Unit(const Point3& a) {
    const double n = Length(a);
    return {a.x / n, a.y / n, a.z / n};
}
Point3 Midpoint(const Point3& a, const Point3& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
double Distance(const Point3& a, const Point3& b) { return Length(Sub(a, b)); }

// Where ezdxf places a text: the two ends of its base line and its capital
// height as a vector, in world coordinates, from the box it draws the text in
// (the foot of the descenders to the top of the capitals, in ezdxf's own
// proportions, measured on a reference text).
struct EzdxfPlace {
    Point3 start, end, capital;
};

std::vector<EzdxfPlace> PlacesByEzdxf(const TempFolder& dir, const std::string& path) {
    const std::string script =
        "import ezdxf, sys\n"
        "from ezdxf import disassemble\n"
        "ref = ezdxf.new('R2000').modelspace().add_text('H', dxfattribs={'height': 1.0})\n"
        "d = -min(v.y for v in disassemble.make_primitive(ref).vertices())\n"
        "k = d / (1 + d)\n"
        "for t in ezdxf.readfile(sys.argv[1]).modelspace().query('TEXT'):\n"
        "    v = list(disassemble.make_primitive(t).vertices())\n"
        "    start = v[0] + (v[3] - v[0]) * k\n"
        "    end = v[1] + (v[2] - v[1]) * k\n"
        "    cap = (v[3] - v[0]) / (1 + d)\n"
        "    print(' '.join('%.9f' % c for p in (start, end, cap) for c in p.xyz))\n";
    bool ok = false;
    const std::string out = RunPython(dir, script, path, &ok);
    EXPECT_TRUE(ok) << out;
    std::vector<EzdxfPlace> places;
    std::istringstream lines(out);
    EzdxfPlace p;
    while (lines >> p.start.x >> p.start.y >> p.start.z >> p.end.x >> p.end.y >> p.end.z >> p.capital.x >>
           p.capital.y >> p.capital.z)
        places.push_back(p);
    return places;
}

// The drawing's texts written by the export and read again by Insert.
DxfDoc ExportAndInsert(const TempFolder& dir, const CadTextArray& texts, const char* name) {
    DxfDoc back;
    const std::string path = dir.File(name);
    if (!DxfFile().Export(path, CadTriangleArray(), CadLineArray(), texts, CadGroupArray(), Point3{}).written) {
        ADD_FAILURE() << "not written";
        return back;
    }
    DxfFile dxf;
    dxf.SetFileName(path);
    dxf.Import(back.triangles, back.lines, back.texts);
    EXPECT_EQ(dxf.Report().damagedPlaces, 0u);
    return back;
}

void ExpectSamePlace(const CadText& got, const CadText& want, const std::string& what) {
    EXPECT_NEAR(got.baseLine.p0.x, want.baseLine.p0.x, 1e-6) << what;
    EXPECT_NEAR(got.baseLine.p0.y, want.baseLine.p0.y, 1e-6) << what;
    EXPECT_NEAR(got.baseLine.p0.z, want.baseLine.p0.z, 1e-6) << what;
    EXPECT_NEAR(got.angle, want.angle, 1e-6) << what;
    EXPECT_NEAR(got.height, want.height, 1e-6) << what;
    EXPECT_EQ(got.justification, want.justification) << what;
    EXPECT_EQ(got.plane, want.plane) << what;
    EXPECT_EQ(got.mirrored, want.mirrored) << what;
}

// A record's alignment codes and the orientation it is drawn in.
struct Alignment {
    int halign, valign;
};
struct Orientation {
    const char* name;
    double angle;
    int mirrored;
    Point3 extrusion;
};

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", v);
    return buf;
}

std::string PointPairs(int base, const Point3& p) {
    return std::to_string(base) + "\n" + Number(p.x) + "\n" + std::to_string(base + 10) + "\n" + Number(p.y) + "\n" +
           std::to_string(base + 20) + "\n" + Number(p.z) + "\n";
}

// A TEXT record as other programs write it: the point the alignment holds,
// and for the alignments held at the second point a first point elsewhere
// (a reader must not place the text by it); aligned and fit texts run from
// the first point along their angle.
std::string Record(const Alignment& a, const Orientation& o, const Point3& held, double height) {
    const double radians = o.angle * 3.141592653589793 / 180;
    const bool stretched = a.halign == 3 || a.halign == 5;
    const bool left = a.halign == 0 && a.valign == 0;
    const Point3 elsewhere{held.x - 3, held.y + 1, held.z};
    const Point3 first = left || stretched ? held : elsewhere;
    std::string r = "0\nTEXT\n8\n0\n" + PointPairs(10, first) + "40\n" + Number(height) + "\n1\nHH\n50\n" +
                    Number(o.angle) + "\n71\n" + (o.mirrored ? "2" : "0") + "\n72\n" + std::to_string(a.halign) + "\n";
    if (stretched) r += PointPairs(11, {held.x + 8 * std::cos(radians), held.y + 8 * std::sin(radians), held.z});
    else r += PointPairs(11, left ? elsewhere : held);
    r += "210\n" + Number(o.extrusion.x) + "\n220\n" + Number(o.extrusion.y) + "\n230\n" + Number(o.extrusion.z) + "\n";
    if (a.halign <= 2) r += "73\n" + std::to_string(a.valign) + "\n";
    return r;
}

}  // namespace

using DxfRoundTrip = DxfTest;

// Every alignment (72 = 0..5, with 73 = 0..3 where it applies), turned,
// mirrored and standing in the YZ and XZ planes: the program draws each text
// on the base line where ezdxf puts it, held at the point its alignment
// names; an export then inserted again gives each text back at the
// insertion point, angle and height it had, and ezdxf places the exported
// text where it placed the drawing's.
TEST_F(DxfRoundTrip, EveryAlignmentLandsWhereEzdxfPlacesItAndComesBack) {
    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    std::vector<Alignment> alignments;
    for (int h = 0; h <= 2; ++h)
        for (int v = 0; v <= 3; ++v) alignments.push_back({h, v});
    for (int h = 3; h <= 5; ++h) alignments.push_back({h, 0});
    const Orientation orientations[] = {
        {"XY", 0, 0, {0, 0, 1}},     {"XY turned", 30, 0, {0, 0, 1}}, {"XY mirrored", 215.5, 1, {0, 0, 1}},
        {"XY upright", 90, 0, {0, 0, 1}}, {"YZ", 0, 0, {1, 0, 0}},    {"XZ turned", 30, 0, {0, -1, 0}},
    };
    const double height = 1.5;
    std::string drawing = "0\nSECTION\n2\nENTITIES\n";
    std::vector<std::string> names;
    std::vector<Alignment> of;
    for (const Orientation& o : orientations) {
        for (const Alignment& a : alignments) {
            const Point3 held{5.0 * static_cast<double>(of.size() % 15) + 1.25,
                              7.0 * static_cast<double>(of.size() / 15) - 3.5, 0.75};
            drawing += Record(a, o, held, height);
            names.push_back(std::string(o.name) + " 72=" + std::to_string(a.halign) + " 73=" + std::to_string(a.valign));
            of.push_back(a);
        }
    }
    drawing += "0\nENDSEC\n0\nEOF\n";
    TempFolder dir;
    const std::string original = dir.File("aligned.dxf");
    std::ofstream(original, std::ios::binary) << drawing;

    DxfDoc read;
    read.Import(drawing);
    ASSERT_EQ(read.texts.GetCount(), names.size());
    const std::vector<EzdxfPlace> placed = PlacesByEzdxf(dir, original);
    ASSERT_EQ(placed.size(), names.size());

    // The glyph H of the stroke font stands on the base line and is one
    // height tall; its strokes span minX..maxX of its advance.
    ASSERT_TRUE(UseTextFont("stdtext"));
    const FontGlyph& h = CurrentStrokeFont->glyphs['H'];
    double minX = 1e9, maxX = -1e9;
    for (size_t i = 0; i < h.strokes.GetCount(); ++i)
        for (const Point3& p : {h.strokes[i].p0, h.strokes[i].p1}) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);

    for (size_t i = 0; i < names.size(); ++i) {
        const CadText& text = read.texts[i];
        const EzdxfPlace& ez = placed[i];
        const Alignment& a = of[i];
        const int column = a.halign == 1 || a.halign == 4 ? 1 : a.halign == 2 ? 2 : 0;
        EXPECT_EQ(text.justification, 7 + column) << names[i];
        const Point3 along = Unit(Sub(ez.end, ez.start));
        const Point3 up = Unit(ez.capital);
        const Point3 held = column == 0 ? ez.start : column == 1 ? Midpoint(ez.start, ez.end) : ez.end;
        // ezdxf measures descenders as 0.333 of the height, the stroke font 1/3.
        const double slack = 1e-6 + (a.valign == 1 || a.halign == 4 ? 1e-3 * height : 0);
        double lowAlong = 1e9, highAlong = -1e9, lowUp = 1e9, highUp = -1e9, off = 0;
        for (size_t s = 0; s < text.strokes.GetCount(); ++s) {
            for (const Point3& p : {text.strokes[s].p0, text.strokes[s].p1}) {
                const Point3 d = Sub(p, held);
                lowAlong = std::min(lowAlong, Dot(d, along)), highAlong = std::max(highAlong, Dot(d, along));
                lowUp = std::min(lowUp, Dot(d, up)), highUp = std::max(highUp, Dot(d, up));
                off = std::max(off, std::fabs(Dot(d, Unit(Cross(along, up)))));
            }
        }
        const double start = -h.advance * height * column;  // "HH" is two advances wide
        EXPECT_NEAR(lowAlong, start + minX * height, slack) << names[i];
        EXPECT_NEAR(highAlong, start + (h.advance + maxX) * height, slack) << names[i];
        EXPECT_NEAR(lowUp, 0, slack) << names[i];
        EXPECT_NEAR(highUp, height, slack) << names[i];
        EXPECT_NEAR(off, 0, 1e-9) << names[i];
    }

    const DxfDoc back = ExportAndInsert(dir, read.texts, "again.dxf");
    ASSERT_EQ(back.texts.GetCount(), names.size());
    const std::vector<EzdxfPlace> again = PlacesByEzdxf(dir, dir.File("again.dxf"));
    ASSERT_EQ(again.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ExpectSamePlace(back.texts[i], read.texts[i], names[i]);
        EXPECT_EQ(Ascii(back.texts[i].text), "HH") << names[i];
        const Alignment& a = of[i];
        const double slack = 1e-5 + (a.valign == 1 || a.halign == 4 ? 1e-3 * height : 0);
        const bool stretched = a.halign == 3 || a.halign == 5;
        EXPECT_NEAR(Distance(again[i].start, placed[i].start), 0, slack) << names[i];
        if (!stretched) {
            EXPECT_NEAR(Distance(again[i].end, placed[i].end), 0, slack) << names[i];
        }
        EXPECT_NEAR(Distance(Unit(Sub(again[i].end, again[i].start)), Unit(Sub(placed[i].end, placed[i].start))), 0,
                    1e-6)
            << names[i];
    }
}

namespace {

CadText MakeText(const std::u16string& content, const Point3& at, int justification, double angle, int mirrored,
                 int plane) {
    CadText t;
    t.SetAttributes(at, justification, mirrored, plane, angle, 2, {1, 0, 0});
    t.SetFontName("stdtext");
    t.Layout(content);
    return t;
}

}  // namespace

// The program's texts of every justification, turned, mirrored and in every
// plane, of one line and of several with empty lines among them, come back
// each as one text with its string, drawn where it was: a bottom-row text at
// its own insertion point (a right-aligned one too, not 0.3 heights higher),
// the others on the bottom row of their column.
TEST_F(DxfRoundTrip, ProgramTextsComeBackWholeAndInPlace) {
    const std::u16string contents[] = {u"HH", u"a\\n\\nb", u"\\nlead", u"trail\\n", u"\\n", u"one\\ntwo\\nthree"};
    const struct {
        double angle;
        int mirrored, plane;
    } orientations[] = {{0, 0, 2}, {30, 0, 2}, {215.5, 1, 2}, {90, 0, 0}, {30, 0, 1}, {0, 1, 1}};
    CadTextArray texts;
    std::vector<std::string> names;
    for (const auto& o : orientations)
        for (int j = 1; j <= 9; ++j)
            for (const std::u16string& content : contents) {
                const double k = static_cast<double>(names.size());
                texts.Add(new CadText(MakeText(content, {10 + 20 * k, 10 - 0.5 * k, 0.25 * k}, j, o.angle, o.mirrored,
                                               o.plane)));
                names.push_back("justification " + std::to_string(j) + " angle " + std::to_string(o.angle) + " plane " +
                                std::to_string(o.plane) + " '" + Ascii(content) + "'");
            }
    TempFolder dir;
    const DxfDoc back = ExportAndInsert(dir, texts, "texts.dxf");
    ASSERT_EQ(back.texts.GetCount(), texts.GetCount());
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        const CadText& want = texts[i];
        const CadText& got = back.texts[i];
        EXPECT_EQ(got.text, want.text) << names[i];
        EXPECT_EQ(got.lineCount, want.lineCount) << names[i];
        if (want.justification >= 7) {
            ExpectSamePlace(got, want, names[i]);
        } else {
            EXPECT_EQ(got.justification, 7 + (want.justification - 1) % 3) << names[i];
        }
        ASSERT_EQ(got.strokes.GetCount(), want.strokes.GetCount()) << names[i];
        double apart = 0;
        for (size_t s = 0; s < want.strokes.GetCount(); ++s)
            apart = std::max({apart, Distance(got.strokes[s].p0, want.strokes[s].p0),
                              Distance(got.strokes[s].p1, want.strokes[s].p1)});
        EXPECT_LT(apart, 2e-6) << names[i];
    }

    // A large text at an angle the file gives to six decimals keeps its lines.
    CadTextArray large;
    CadText& big = large.AddNew();
    big.SetAttributes({-1234.5, 678.25, 3}, 9, 0, 2, 33.3333333, 800, {1, 1, 1});
    big.SetFontName("stdtext");
    big.Layout(u"a\\n\\nb");
    const DxfDoc bigBack = ExportAndInsert(dir, large, "large.dxf");
    ASSERT_EQ(bigBack.texts.GetCount(), 1u);
    EXPECT_EQ(bigBack.texts[0].text, u"a\\n\\nb");
    EXPECT_NEAR(bigBack.texts[0].baseLine.p0.x, -1234.5, 1e-5);
    EXPECT_NEAR(bigBack.texts[0].baseLine.p0.y, 678.25, 1e-5);

    // The one the report names: right-aligned, height 2 at (10, 10).
    CadTextArray one;
    one.Add(new CadText(MakeText(u"R", {10, 10, 0}, 9, 0, 0, 2)));
    const DxfDoc right = ExportAndInsert(dir, one, "right.dxf");
    ASSERT_EQ(right.texts.GetCount(), 1u);
    EXPECT_EQ(right.texts[0].baseLine.p0.x, 10);
    EXPECT_EQ(right.texts[0].baseLine.p0.y, 10);
}

// The program's texts of several lines, empty lines among them, come back
// whole far from the origin too, where the doubles are coarser than the six
// decimals the export writes: level and turned, on every column.
TEST_F(DxfRoundTrip, ProgramTextsComeBackWholeFarFromTheOrigin) {
    const std::u16string contents[] = {u"a\\n\\nb", u"\\nlead", u"trail\\n", u"one\\ntwo\\nthree"};
    CadTextArray texts;
    std::vector<std::string> names;
    std::vector<double> reach;
    for (const double far : {1e10, 1e11, 1e12})
        for (const double angle : {0.0, 30.0})
            for (const int justification : {7, 5, 9})
                for (const std::u16string& content : contents) {
                    const double k = static_cast<double>(names.size());
                    texts.Add(new CadText(
                        MakeText(content, {far + 100 * k, -far / 2 + 7 * k, 0.5}, justification, angle, 0, 2)));
                    names.push_back("at " + Number(far) + " angle " + Number(angle) + " justification " +
                                    std::to_string(justification) + " '" + Ascii(content) + "'");
                    reach.push_back(far);
                }
    TempFolder dir;
    const DxfDoc back = ExportAndInsert(dir, texts, "far.dxf");
    ASSERT_EQ(back.texts.GetCount(), texts.GetCount());
    for (size_t i = 0; i < texts.GetCount(); ++i) {
        const CadText& want = texts[i];
        const CadText& got = back.texts[i];
        EXPECT_EQ(got.text, want.text) << names[i];
        EXPECT_EQ(got.lineCount, want.lineCount) << names[i];
        EXPECT_EQ(got.angle, want.angle) << names[i];
        // The doubles there are about 1e-16 of the distance apart.
        const double slack = 64 * std::numeric_limits<double>::epsilon() * reach[i];
        if (want.justification >= 7) {
            EXPECT_NEAR(got.baseLine.p0.x, want.baseLine.p0.x, slack) << names[i];
            EXPECT_NEAR(got.baseLine.p0.y, want.baseLine.p0.y, slack) << names[i];
        }
        EXPECT_NEAR(got.topEdge.p0.x, want.topEdge.p0.x, slack) << names[i];
        EXPECT_NEAR(got.topEdge.p0.y, want.topEdge.p0.y, slack) << names[i];
    }
}

// Labels another program wrote in a column, each 1.3 heights below the last
// with the same height, angle and alignment, on one layer or on several, and
// a table written column by column: each is a text of its own, standing where
// its record holds it. So are the lines of the program's own export once
// another program has saved it again: its mark is gone, nothing moves.
TEST_F(DxfRoundTrip, LabelsOfAnotherProgramStayTextsOfTheirOwn) {
    if (!HaveEzdxf()) GTEST_SKIP() << "no ezdxf";
    TempFolder dir;
    const std::string script =
        "import ezdxf, sys\n"
        "from ezdxf.enums import TextEntityAlignment as A\n"
        "doc = ezdxf.new('R2000')\n"
        "msp = doc.modelspace()\n"
        "h = 2.5\n"
        "def column(x, y, align, angle=0, layers=None, labels=('10', '20', '30', '40')):\n"
        "    import math\n"
        "    dx, dy = math.sin(math.radians(angle)), -math.cos(math.radians(angle))\n"
        "    for i, label in enumerate(labels):\n"
        "        at = (x + dx * 1.3 * h * i, y + dy * 1.3 * h * i)\n"
        "        attribs = {'height': h, 'rotation': angle, 'layer': layers[i] if layers else '0'}\n"
        "        msp.add_text(label, dxfattribs=attribs).set_placement(at, align=align)\n"
        "column(5, 40, A.LEFT)\n"
        "column(30, 40, A.LEFT, layers=('L1', 'L2', 'L3', 'L4'))\n"
        "column(60, 40, A.RIGHT)\n"
        "column(80, 40, A.CENTER)\n"
        "column(100, 40, A.LEFT, angle=90)\n"
        "column(5, 0, A.RIGHT, angle=30)\n"
        "column(40, 0, A.LEFT, labels=('M6', 'M8', 'M10', 'M12'))\n"
        "column(55, 0, A.LEFT, labels=('4', '8', '2', '1'))\n"
        "doc.saveas(sys.argv[1])\n"
        "for t in ezdxf.readfile(sys.argv[1]).modelspace().query('TEXT'):\n"
        "    p = t.dxf.align_point if t.dxf.halign else t.dxf.insert\n"
        "    print(t.dxf.text, t.dxf.halign, '%.12f %.12f %.12f' % p.xyz, t.dxf.rotation)\n";
    bool ok = false;
    const std::string out = RunPython(dir, script, dir.File("labels.dxf"), &ok);
    ASSERT_TRUE(ok) << out;
    struct Label {
        std::string text;
        int halign = 0;
        Point3 at;
        double angle = 0;
    };
    std::vector<Label> labels;
    std::istringstream lines(out);
    for (Label l; lines >> l.text >> l.halign >> l.at.x >> l.at.y >> l.at.z >> l.angle;) labels.push_back(l);
    ASSERT_EQ(labels.size(), 32u) << out;

    DxfFile dxf;
    dxf.SetFileName(dir.File("labels.dxf"));
    DxfDoc read;
    dxf.Import(read.triangles, read.lines, read.texts);
    EXPECT_EQ(dxf.Report().damagedPlaces, 0u);
    ASSERT_EQ(read.texts.GetCount(), labels.size());
    const double h = 2.5;
    for (size_t i = 0; i < labels.size(); ++i) {
        const Label& l = labels[i];
        const CadText& t = read.texts[i];
        const std::string what = l.text + " at " + Number(l.at.x) + ", " + Number(l.at.y);
        EXPECT_EQ(Ascii(t.text), l.text) << what;
        EXPECT_EQ(t.lineCount, 1) << what;
        EXPECT_EQ(t.justification, 7 + l.halign) << what;
        EXPECT_NEAR(t.angle, l.angle, 1e-12) << what;
        // The layout draws a right-aligned line 0.3 heights above its point.
        const double radians = l.angle * 3.141592653589793 / 180, drop = l.halign == 2 ? 0.3 * h : 0;
        EXPECT_NEAR(t.baseLine.p0.x, l.at.x + std::sin(radians) * drop, 1e-9) << what;
        EXPECT_NEAR(t.baseLine.p0.y, l.at.y - std::cos(radians) * drop, 1e-9) << what;
    }

    // The program's own text of three lines: one text from its export, three
    // lines of their own once ezdxf has saved the drawing again, the last one
    // on the insertion point of the whole.
    CadTextArray own;
    own.Add(new CadText(MakeText(u"one\\ntwo\\nthree", {10, 20, 0}, 7, 0, 0, 2)));
    const DxfDoc whole = ExportAndInsert(dir, own, "own.dxf");
    ASSERT_EQ(whole.texts.GetCount(), 1u);
    EXPECT_EQ(whole.texts[0].text, u"one\\ntwo\\nthree");
    const std::string resave =
        "import ezdxf, sys\n"
        "ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])\n";
    const std::string saved = RunPython(dir, resave, dir.File("own.dxf") + " " + dir.File("resaved.dxf"), &ok);
    ASSERT_TRUE(ok) << saved;
    DxfFile again;
    again.SetFileName(dir.File("resaved.dxf"));
    DxfDoc parts;
    again.Import(parts.triangles, parts.lines, parts.texts);
    const char* const words[] = {"one", "two", "three"};
    ASSERT_EQ(parts.texts.GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Ascii(parts.texts[i].text), words[i]);
        EXPECT_NEAR(parts.texts[i].baseLine.p0.x, 10, 1e-6) << words[i];
        EXPECT_NEAR(parts.texts[i].baseLine.p0.y, 20 + 2.6 * static_cast<double>(2 - i), 1e-6) << words[i];
    }
}

// Strings come back as they were typed: Windows-1252 text whose bytes form
// valid UTF-8, a literal "\U+0041" and its kin, the codes other readers give
// a meaning in texts (%%d, \P, ...), and empty lines.
TEST_F(DxfRoundTrip, StringsComeBackAsWritten) {
    const std::u16string strings[] = {
        u"\u00c3\u00a9t\u00c3\u00a9",
        u"\\U+0041",
        u"\\\\U+0041",
        u"x\\U+005C",
        u"\\U+D83D\\U+DE00 \\U+0009 \\U+12 \\u+0041",
        u"\u0416\\U+0416",
        u"%%c %%d %%p %%u %%o %%% %%",
        u"\\P \\~ {\\C2;} \\f \\\\ C:\\Users",
        u"first\\n\\nthird",
        u"  blanks kept  ",
    };
    CadTextArray texts;
    for (size_t i = 0; i < std::size(strings); ++i)
        texts.Add(new CadText(MakeText(strings[i], {0, -5.0 * static_cast<double>(i), 0}, 7, 0, 0, 2)));
    TempFolder dir;
    const DxfDoc back = ExportAndInsert(dir, texts, "strings.dxf");
    EXPECT_TRUE(host.boxes.empty());  // no guess of the encoding
    ASSERT_EQ(back.texts.GetCount(), std::size(strings));
    for (size_t i = 0; i < std::size(strings); ++i) EXPECT_EQ(back.texts[i].text, strings[i]) << i;

    // How the file holds them: the code page's bytes, and a backslash that
    // would start an escape written as one.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("strings.dxf"), bytes));
    EXPECT_NE(bytes.find("  1\r\n\xC3\xA9t\xC3\xA9\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("  1\r\n\\U+005CU+0041\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("  1\r\n\\U+0416\\U+005CU+0416\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("  1\r\n%%c %%d %%p %%u %%o %%% %%\r\n"), std::string::npos);

    // ezdxf reads the Windows-1252 text as written too.
    if (HaveEzdxf()) {
        bool ok = false;
        const std::string out = RunPython(dir,
                                          "import ezdxf, sys\n"
                                          "t = ezdxf.readfile(sys.argv[1]).modelspace().query('TEXT')[0]\n"
                                          "print(ascii(t.dxf.text))\n",
                                          dir.File("strings.dxf"), &ok);
        EXPECT_TRUE(ok) << out;
        EXPECT_EQ(out, "'\\xc3\\xa9t\\xc3\\xa9'\n");
    }
}
