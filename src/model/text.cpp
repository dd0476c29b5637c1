// Text layout: turns a text's content, font, height, angle, justification,
// mirror flag and working plane into strokes, the text box and the grip point.
#include "model/text.h"

#include <algorithm>
#include <cmath>

#include "model/stroke_font.h"

void CadText::SetAttributes(const Point3& insertion, int32_t just, int32_t mirror, int32_t textPlane,
                            double textAngle, double textHeight, const Point3& color) {
    baseLine.p0 = insertion;
    justification = just;
    mirrored = mirror;
    plane = textPlane;
    angle = textAngle;
    height = textHeight;
    baseLine.color0 = color;
}

void CadText::SetPosition(const Point3& insertion) { baseLine.p0 = insertion; }

void CadText::SetFontName(const std::string& name) { fontName = name; }

namespace {

constexpr double kLinePitch = 1.3;
constexpr double kPi = 3.141592653589793;

// The unit at which the character that ends with unit i starts: the high half
// of a surrogate pair whose low half is at i, else i itself.
std::size_t CharacterStart(std::u16string_view text, std::size_t i) {
    if (i == 0) return i;
    std::size_t units = 1;
    CharacterAt(text, i - 1, units);
    return units == 2 ? i - 1 : i;
}

Point3 Add(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Scaled(const Point3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
Point3 Midpoint(const Point3& a, const Point3& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

void DirectionPair(double angleDeg, int32_t plane, double& c, double& s) {
    TextDirection(angleDeg, c, s);
    if (plane == 1) std::swap(c, s);
}

// Everything one layout pass needs besides the text itself.
struct Pen {
    Point3 insertion;   // P
    Point3 at;          // current pen position
    double h = 1;
    double c = 1, s = 0;
    bool mirrored = false;
    double lineOffset = 0;  // L
    TextStrokes::Placement* placed = nullptr;  // the glyphs laid out so far
    Point3 writing() const { return mirrored ? Point3{-c, -s, 0} : Point3{c, s, 0}; }
    Point3 down() const { return {s, -c, 0}; }
    Point3 up() const { return {-s, c, 0}; }
    void ReturnToStart() {
        at.x = insertion.x;
        at.y = insertion.y;
    }
    // A line is kept once a glyph is placed on it (a content of line breaks
    // alone keeps nothing), dropped by lineOffset as it stands then.
    bool lineKept = false;
    void StartLine() { lineKept = false; }
    uint32_t KeptLine() {
        if (!lineKept) placed->lines.push_back({lineOffset, Point3{}});
        lineKept = true;
        return static_cast<uint32_t>(placed->lines.size() - 1);
    }
};

// The glyph goes where the pen stands; its points are worked out when the
// strokes are read.
void PlaceGlyph(Pen& pen, const DrawnGlyph& glyph) {
    const auto strokes = static_cast<uint32_t>(glyph.strokes->GetCount());
    TextStrokes::Placement& placed = *pen.placed;
    if (strokes == 0) {
        placed.gaps.push_back(glyph.index);
        return;
    }
    const uint32_t line = pen.KeptLine();
    placed.glyphs.push_back({pen.at, glyph.index, line, placed.strokes, static_cast<uint32_t>(placed.gaps.size())});
    placed.strokes += strokes;
}

// Notes a line break on the pen's way; a row of them goes back once.
void GoBack(TextStrokes::Placement& placed) {
    const bool afterBreak = !placed.gaps.empty() && placed.gaps.back() == TextStrokes::kLineBreak &&
                            (placed.glyphs.empty() || placed.glyphs.back().gapsBefore < placed.gaps.size());
    if (!afterBreak) placed.gaps.push_back(TextStrokes::kLineBreak);
}

// The glyph of the character at unit i, counted when the font has none for it.
DrawnGlyph GlyphAt(CadText& t, std::u16string_view shown, const StrokeFont& font, std::size_t i,
                   std::size_t& units) {
    const DrawnGlyph glyph = font.GlyphOf(CharacterAt(shown, i, units));
    if (glyph.missing) t.missingGlyphs += 1;
    return glyph;
}

void SetEdge(TextEdge& edge, const Point3& a, const Point3& b) {
    edge.p0 = a;
    edge.p1 = b;
}

// Every point besides the strokes that follows the text when it is moved or
// turned as a block.
template <class F>
void ForEachGenerated(CadText& t, bool withPenEnd, F f) {
    f(t.topEdge.p0);
    f(t.topEdge.p1);
    f(t.bottomEdge.p0);
    f(t.bottomEdge.p1);
    f(t.gripPoint);
    if (withPenEnd) f(t.baseLine.p1);
}

// Left and centred columns share one forward walk; centring moves each finished
// line back by half its length.
double LayoutForward(CadText& t, std::u16string_view shown, const StrokeFont& font, Pen& pen, bool centred) {
    double width = 0, widest = 0;
    auto finishLine = [&] {
        if (centred && pen.lineKept)
            pen.placed->lines.back().shift = {(pen.insertion.x - pen.at.x) / 2, (pen.insertion.y - pen.at.y) / 2, 0};
        widest = std::max(widest, width);
        width = 0;
        pen.ReturnToStart();
    };
    pen.placed->frame.centred = centred;
    pen.lineOffset = pen.h;
    for (std::size_t i = 0, units = 1; i < shown.size(); i += units) {
        if (IsLineBreakAt(shown, i)) {
            finishLine();
            GoBack(*pen.placed);
            t.lineCount += 1;
            pen.lineOffset += kLinePitch * pen.h;
            pen.StartLine();
            units = 2;
            continue;
        }
        const DrawnGlyph glyph = GlyphAt(t, shown, font, i, units);
        PlaceGlyph(pen, glyph);
        pen.at = Add(pen.at, Scaled(pen.writing(), glyph.advance * pen.h));
        width += glyph.advance;
    }
    finishLine();
    return widest;
}

// Right column: the lines are laid out backwards from their ends at P, last line
// (lowest) first.
double LayoutBackward(CadText& t, std::u16string_view shown, const StrokeFont& font, Pen& pen) {
    pen.lineOffset = pen.h;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (IsLineBreakAt(shown, i)) {
            t.lineCount += 1;
            pen.lineOffset += kLinePitch * pen.h;
            ++i;
        }
    double width = 0, widest = 0;
    for (std::size_t i = shown.size(); i-- > 0;) {
        if (i > 0 && IsLineBreakAt(shown, i - 1)) {
            GoBack(*pen.placed);
            pen.lineOffset -= kLinePitch * pen.h;
            pen.StartLine();
            pen.ReturnToStart();
            widest = std::max(widest, width);
            width = 0;
            --i;
            continue;
        }
        i = CharacterStart(shown, i);
        std::size_t units = 1;
        const DrawnGlyph glyph = GlyphAt(t, shown, font, i, units);
        width += glyph.advance;
        pen.at = Add(pen.at, Scaled(pen.writing(), -glyph.advance * pen.h));
        PlaceGlyph(pen, glyph);
    }
    return std::max(widest, width);
}

// Sets the edges and the grip point of columns laid out from the pen's
// insertion point, widest glyph units wide, the last line dropped by L (left
// and centred columns), and returns the distance by which the chosen row moves
// the block up.
double SetEdges(CadText& t, const Pen& pen, double widest, double L) {
    const Point3 P = pen.insertion;
    const int column = (t.justification - 1) % 3;  // 0 left, 1 centred, 2 right
    const int row = (t.justification - 1) / 3;     // 0 top, 1 middle, 2 bottom
    const double h = pen.h;
    if (column == 2) {
        t.baseLine.p1 = Add(P, Scaled(pen.writing(), -widest * h));
        SetEdge(t.topEdge, P, t.baseLine.p1);
        const Point3 drop = Scaled(pen.down(), kLinePitch * h * t.lineCount);
        SetEdge(t.bottomEdge, Add(P, drop), Add(t.baseLine.p1, drop));
        t.gripPoint = t.topEdge.p1;
        const double full = kLinePitch * h * t.lineCount;
        if (row == 1) t.gripPoint = Midpoint(t.bottomEdge.p0, t.topEdge.p0);
        if (row == 2) t.gripPoint = t.bottomEdge.p0;
        return row == 0 ? 0 : row == 1 ? full / 2 : full;
    }
    t.baseLine.p1 = Add(P, Scaled(pen.writing(), widest * h));
    const Point3 shift = column == 1 ? Point3{(P.x - t.baseLine.p1.x) / 2, (P.y - t.baseLine.p1.y) / 2, 0}
                                     : Point3{};
    SetEdge(t.topEdge, Add(P, shift), Add(t.baseLine.p1, shift));
    const Point3 drop = Scaled(pen.down(), L);
    SetEdge(t.bottomEdge, Add(t.topEdge.p0, drop), Add(t.topEdge.p1, drop));
    t.gripPoint = column == 1 ? Midpoint(t.topEdge.p0, t.topEdge.p1) : t.topEdge.p0;
    if (row == 1) t.gripPoint = Midpoint(t.topEdge.p0, column == 1 ? t.bottomEdge.p1 : t.bottomEdge.p0);
    if (row == 2) t.gripPoint = column == 1 ? Midpoint(t.bottomEdge.p0, t.bottomEdge.p1) : t.bottomEdge.p0;
    return row == 0 ? 0 : row == 1 ? L / 2 : L;
}

// Lays out the columns, then sets the edges (as SetEdges).
double LayoutColumns(CadText& t, std::u16string_view shown, const StrokeFont& font, Pen& pen) {
    const int column = (t.justification - 1) % 3;
    TextStrokes::Source& source = pen.placed->source;
    source.widest = column == 2 ? LayoutBackward(t, shown, font, pen) : LayoutForward(t, shown, font, pen, column == 1);
    source.lineOffset = pen.lineOffset;
    pen.placed->frame.backward = column == 2;
    return SetEdges(t, pen, source.widest, source.lineOffset);
}

// Texts on the YZ and XZ working planes are laid out flat, then stood up about
// P (the strokes as they are read, by the same turn).
void TurnIntoPlane(CadText& t, TextStrokes::Frame& strokes) {
    strokes.plane = t.plane;
    strokes.turnAbout = t.baseLine.p0;
    if (t.plane != 0 && t.plane != 1) return;
    const Point3 P = t.baseLine.p0;
    ForEachGenerated(t, true, [&](Point3& q) { q = {q.x, P.y - (q.z - P.z), P.z + (q.y - P.y)}; });
    if (t.plane != 0) return;
    ForEachGenerated(t, true, [&](Point3& q) { q = {P.x - (q.y - P.y), P.y + (q.x - P.x), q.z}; });
}

// Moves the generated points up by lift (rows below the top one) and stands
// them up into the text's plane, noting both in frame.
void LiftAndTurn(CadText& t, const Pen& pen, double lift, TextStrokes::Frame& frame) {
    if (lift != 0) {
        const Point3 by = Scaled(pen.up(), lift);
        frame.lifted = true;
        frame.lift = by;
        ForEachGenerated(t, false, [&](Point3& q) { q = Add(q, by); });
    }
    TurnIntoPlane(t, frame);
}

// A text of thousands of characters leaves a large placement behind; it goes,
// so the layout of short texts keeps only what short texts need.
void ReleaseLongPlacement(TextStrokes::Placement& placed) {
    constexpr std::size_t kKeptGlyphs = 1 << 12;
    if (placed.glyphs.capacity() <= kKeptGlyphs) return;
    placed.glyphs = std::vector<TextStrokes::Glyph>();
    placed.lines = std::vector<TextStrokes::Line>();
}

// The units of the first kMaxLaidOutCharacters characters of a content.
std::size_t LaidOutUnits(std::u16string_view text) {
    std::size_t i = 0;
    for (std::size_t characters = 0; i < text.size() && characters < kMaxLaidOutCharacters; ++characters) {
        std::size_t units = 1;
        if (IsLineBreakAt(text, i)) units = 2;
        else CharacterAt(text, i, units);
        i += units;
    }
    return i;
}

// The units of shown whose glyphs take at most allowance strokes together.
std::size_t UnitsWithin(std::u16string_view shown, const StrokeFont& font, std::size_t allowance) {
    std::size_t i = 0;
    while (i < shown.size()) {
        std::size_t units = 2;
        if (!IsLineBreakAt(shown, i)) {
            const std::size_t strokes = font.GlyphOf(CharacterAt(shown, i, units)).strokes->GetCount();
            if (strokes > allowance) break;
            allowance -= strokes;
        }
        i += units;
    }
    return i;
}

}  // namespace

void CadText::Layout(const std::u16string& content) { LayoutWithin(content, strokeAllowance); }

bool CadText::LayoutWithin(const std::u16string& content, std::size_t allowance) {
    text = content;
    lineCount = 1;
    missingGlyphs = 0;
    std::u16string_view shown = std::u16string_view(text).substr(0, LaidOutUnits(text));
    laidOutInPart = shown.size() < text.size();
    if (!UseTextFont(fontName)) return false;
    const StrokeFont& font = *CurrentStrokeFont;
    allowance = std::min(allowance, strokeAllowance);
    bool withinAllowance = false;
    if (allowance != SIZE_MAX) {
        const std::size_t units = UnitsWithin(shown, font, allowance);
        withinAllowance = units < shown.size();
        shown = shown.substr(0, units);
        laidOutInPart = laidOutInPart || withinAllowance;
        if (withinAllowance) strokeAllowance = allowance;
    }
    baseLine.p1 = baseLine.p0;
    strokes.Empty();
    triangles.Empty();
    if (justification < 1 || justification > 9) return withinAllowance;

    // Kept from one layout to the next: a layout allocates only the block of
    // its strokes.
    thread_local TextStrokes::Placement placed;
    placed.Clear();
    Pen pen;
    pen.placed = &placed;
    pen.insertion = pen.at = baseLine.p0;
    pen.h = height;
    pen.mirrored = mirrored != 0;
    DirectionPair(angle, plane, pen.c, pen.s);
    TextStrokes::Frame& frame = placed.frame;
    frame = TextStrokes::Frame{};
    frame.h = pen.h;
    frame.c = pen.c;
    frame.s = pen.s;
    frame.mirrored = pen.mirrored;
    placed.source = {angle, 0, 0, static_cast<uint32_t>(text.size()), justification};
    LiftAndTurn(*this, pen, LayoutColumns(*this, shown, font, pen), frame);
    strokes.Place(placed, font.Runs());
    ReleaseLongPlacement(placed);
    return withinAllowance;
}

void CadText::Regenerate() { Layout(std::u16string(text)); }

namespace {

// True when a layout of the text now would use that very font and source, so
// that a layout elsewhere differs from it only in the insertion point.
bool LaidOutAsNow(const CadText& t, const TextStrokes::Source& laid, const TextStrokes::Frame& frame,
                  const GlyphRuns* runs) {
    const StrokeFont* font = CurrentStrokeFont;
    return font != nullptr && font->Runs().get() == runs && font->name == t.fontName && SameBits(laid.angle, t.angle) &&
           SameBits(frame.h, t.height) && laid.justification == t.justification &&
           frame.mirrored == (t.mirrored != 0) && frame.plane == t.plane && laid.units == t.text.size();
}

}  // namespace

void CadText::MoveTo(const Point3& insertion) {
    if (MoveLaidOut(insertion)) return;
    SetPosition(insertion);
    Regenerate();
}

bool CadText::MoveLaidOut(const Point3& insertion) {
    const GlyphRuns* runs = nullptr;
    const TextStrokes::Frame* laidFrame = nullptr;
    const TextStrokes::Source* laid = strokes.LaidOutFrom(&runs, &laidFrame);
    if (laid == nullptr || !LaidOutAsNow(*this, *laid, *laidFrame, runs)) return false;
    // The glyphs go where a layout from here puts them, along the same steps;
    // the edges and the grip point are worked out as the layout works them.
    baseLine.p0 = baseLine.p1 = insertion;
    Pen pen;
    pen.insertion = pen.at = insertion;
    pen.h = laidFrame->h;
    pen.c = laidFrame->c;
    pen.s = laidFrame->s;
    pen.mirrored = laidFrame->mirrored;
    TextStrokes::Frame frame;
    LiftAndTurn(*this, pen, SetEdges(*this, pen, laid->widest, laid->lineOffset), frame);
    strokes.MoveTo(insertion);
    return true;
}

// The quarter turns are exact so texts at 0/90/180/270 degrees stay on the grid.
void TextDirection(double degrees, double& c, double& s) {
    static const struct { double angle, c, s; } kExact[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};
    for (const auto& e : kExact)
        if (degrees == e.angle) {
            c = e.c;
            s = e.s;
            return;
        }
    c = std::cos(degrees * kPi / 180);
    s = std::sin(degrees * kPi / 180);
}

bool LongerThanLaidOut(std::u16string_view text) { return LaidOutUnits(text) < text.size(); }

bool IsLineBreakAt(std::u16string_view text, std::size_t i) {
    return i + 1 < text.size() && text[i] == u'\\' && text[i + 1] == u'n';
}
