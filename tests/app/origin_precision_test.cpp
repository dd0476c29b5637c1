// What a far origin offset could cost the user's coordinates, as the user
// meets it: a far "oriset" on an empty drawing and then a box (also after
// File > New), a far line elsewhere beside a small detail, fine triangles
// under a moderate offset, a detail only the undo history holds, every way a
// point enters, a model file whose stored offset would round it, and the
// reasons said in English and Spanish.
// Typed input goes through the input line and the real number reader.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/text_diag.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::DocumentText;

const char* const kWriteRounds = "The origin offset would round these coordinates away";
const char* const kOffsetRounds = "This origin offset would round the model's coordinates away";

void TypeAll(kvtest::Driver& d, const std::vector<std::string>& entries) {
    for (const std::string& e : entries) {
        d.Type(wxString::FromUTF8(e));
        d.Enter();
    }
}

// Where the user sees a stored point: plus the origin offset.
Point3 Seen(const CadForm& f, const Point3& p) {
    return {p.x + f.originOffset.x, p.y + f.originOffset.y, p.z + f.originOffset.z};
}

// Within a billionth of size of what was typed, coordinate by coordinate.
void ExpectSeenAt(const CadForm& f, const Point3& stored, const Point3& typed, double size, const std::string& what) {
    const Point3 p = Seen(f, stored);
    EXPECT_NEAR(p.x, typed.x, 1e-9 * size) << what;
    EXPECT_NEAR(p.y, typed.y, 1e-9 * size) << what;
    EXPECT_NEAR(p.z, typed.z, 1e-9 * size) << what;
}

// True when v has no more significant bits than a float holds, read off its
// bits, so no optimizer can answer it by folding a conversion.
bool SinglePrecision(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & ((uint64_t{1} << 29) - 1)) == 0;
}

struct FarOrigin : kvtest::DocumentTest {
    void Move(const std::string& to) { TypeAll(d, {"oriset", to}); }
    // An empty drawing with no offset and nothing to undo.
    void StartEmpty() {
        f.lines.Empty();
        f.triangles.Empty();
        f.texts.Empty();
        f.groups.AGroup.Empty();
        f.selection.Empty();
        d.Engine().ClearUndo();
        f.originOffset = {0, 0, 0};
    }
    // "box" at 0.1,0.2,0.3, 4 long, 3 wide and 2 high: either every corner
    // where the user typed it, or refused with the reason and nothing drawn.
    void BoxAsTypedOrRefused(bool taken, const std::string& what) {
        TypeAll(d, {"box", "0.1,0.2,0.3", "4", "3", "2"});
        if (!taken) {
            EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Data reject", kWriteRounds})) << what;
            EXPECT_EQ(f.groups.GetCount(), 0u) << what;
            d.Esc();
            return;
        }
        ASSERT_EQ(f.groups.GetCount(), 1u) << what;
        const CadTriangleArray& corners = f.groups[0].triangles;
        ASSERT_EQ(corners.GetCount(), 12u) << what;
        // Each coordinate is one of the box's two, as typed.
        const auto oneOf = [](double v, double a, double b) {
            return std::fabs(v - a) <= 4e-9 || std::fabs(v - b) <= 4e-9;
        };
        for (size_t i = 0; i < corners.GetCount(); ++i)
            for (int k = 0; k < 3; ++k) {
                const Point3 p = Seen(f, corners[i].Vertex(k));
                EXPECT_TRUE(oneOf(p.x, 0.1, 4.1) && oneOf(p.y, 0.2, 3.2) && oneOf(p.z, 0.3, 2.3))
                    << what << ": " << p.x << "," << p.y << "," << p.z;
            }
    }
};

// On an empty drawing any finite offset is taken, since nothing is there to
// lose; what is drawn afterwards is then refused with its reason wherever the
// offset would round it, also in the next document (File > New keeps the
// offset). A moderate offset draws the box where it was typed.
TEST_F(FarOrigin, ABoxUnderAFarOffsetIsRefusedWithItsReasonNeverFlattened) {
    const struct {
        const char* to;
        double x;
        bool boxTaken;
    } cases[] = {
        {"@1e12,0,0", 1e12, false},  {"@1e17,0,0", 1e17, false},   {"@1e20,0,0", 1e20, false},
        {"@1e300,0,0", 1e300, false}, {"@1000,-2000,500", 1000, true},
    };
    for (const auto& c : cases) {
        StartEmpty();
        Move(c.to);
        EXPECT_EQ(f.originOffset.x, c.x) << c.to;
        BoxAsTypedOrRefused(c.boxTaken, std::string(c.to) + ", drawn");
        kvtest::Script().messageAnswers.push_back(wxNO);  // the changed document is not saved
        f.OnNew(*f.nullEvent);
        EXPECT_TRUE(kvtest::Script().messageAnswers.empty()) << c.to;
        EXPECT_EQ(f.originOffset.x, c.x) << c.to;
        BoxAsTypedOrRefused(c.boxTaken, std::string(c.to) + ", after File > New");
    }
}

// A line mistyped to 1e20, in the document or only in an undo slot, does not
// widen what the small detail line near the origin may lose: the far offset
// is refused with its reason and the detail stays as typed. A moderate offset
// is taken and moved back, and undo still brings back each step where the
// user saw it.
TEST_F(FarOrigin, AFarLineElsewhereLetsNoOffsetRoundADetailAway) {
    for (const bool onlyInUndo : {false, true}) {
        const std::string where = onlyInUndo ? "far line only in an undo slot" : "far line in the document";
        StartEmpty();
        TypeAll(d, {"line", "0,0", "1e20,0", ""});
        if (onlyInUndo) {
            kvtest::Select(f, kSelLine, 0);
            TypeAll(d, {"erase"});
            ASSERT_EQ(f.lines.GetCount(), 0u) << where;
        }
        TypeAll(d, {"line", "1,0", "1.001,0.001", ""});
        const std::string withDetail = DocumentText(f, false);
        for (const char* to : {"@1e12,1e12,0", "1e12,1e12", "@-1e12,0,0"}) {
            Move(to);
            EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Data reject", kOffsetRounds})) << where << " " << to;
            EXPECT_EQ(d.Engine().m_step, 1) << where << " " << to;
            d.Esc();
            EXPECT_EQ(f.originOffset.x, 0) << where << " " << to;
            EXPECT_EQ(DocumentText(f, false), withDetail) << where << " " << to;
        }
        const CadLine& detail = f.lines.Last();
        EXPECT_EQ(detail.p0.x, 1);
        EXPECT_EQ(detail.p1.x, 1.001);
        EXPECT_EQ(detail.p1.y, 0.001);

        Move("@1000,1000,0");
        EXPECT_EQ(f.originOffset.x, 1000) << where;
        ExpectSeenAt(f, f.lines.Last().p1, {1.001, 0.001, 0}, 0.001, where + ", moved");
        Move("0,0");
        EXPECT_EQ(f.originOffset.x, 0) << where;
        ExpectSeenAt(f, f.lines.Last().p0, {1, 0, 0}, 0.001, where + ", back");
        ExpectSeenAt(f, f.lines.Last().p1, {1.001, 0.001, 0}, 0.001, where + ", back");
        TypeAll(d, {"undo"});
        ASSERT_EQ(f.lines.GetCount(), onlyInUndo ? 0u : 1u) << where;
        if (onlyInUndo) TypeAll(d, {"undo"});
        ASSERT_EQ(f.lines.GetCount(), 1u) << where;
        ExpectSeenAt(f, f.lines[0].p0, {0, 0, 0}, 1e20, where + ", undone");
        ExpectSeenAt(f, f.lines[0].p1, {1e20, 0, 0}, 1e20, where + ", undone");
    }
}

// A shift is refused only where it would move a stored point by more than a
// millionth of its own record: ten copies of a scanned detail (triangles
// 0.005 across, single-precision coordinates, over 1000 units) take 3e4, are
// seen where they were and come back bit for bit; one such triangle refuses
// 1e12, and a model 200 across refuses 1e17, each with its reason and
// nothing moved.
TEST_F(FarOrigin, AShiftIsRefusedOnlyWhereItWouldMoveAPointByAMillionthOfItsRecord) {
    const auto scanned = [](CadForm& form) {
        // Made in float arithmetic: a double narrowed to float in a loop like
        // this one is dropped by GCC 12's vectorizer at -O2, which would leave
        // full doubles that do not come back bit for bit.
        for (int copy = 0; copy < 10; ++copy)
            for (int i = 0; i < 50; ++i) {
                const float x = 100.0f * static_cast<float>(copy) + 0.0123f * static_cast<float>(i);
                const float y = 0.5f + 0.007f * static_cast<float>(i);
                kvtest::AddTriangle(form, {x, y, 0}, {x + 0.005f, y, 0.001f}, {x, y + 0.005f, 0}, false);
            }
        for (size_t i = 0; i < form.triangles.GetCount(); ++i)
            for (int k = 0; k < 3; ++k) {
                const Point3& p = form.triangles[i].Vertex(k);
                ASSERT_TRUE(SinglePrecision(p.x) && SinglePrecision(p.y) && SinglePrecision(p.z)) << i;
            }
    };
    const auto fine = [](CadForm& form) {
        kvtest::AddTriangle(form, {1.2345, 0.5, 0}, {1.2395, 0.5, 0}, {1.2345, 0.505, 0}, false);
    };
    const auto model = [](CadForm& form) {
        kvtest::AddTriangle(form, {0, 0, 0}, {200, 0, 0}, {0, 200, 0}, false);
        kvtest::AddLine(form, {0, 0, 0}, {0, 0, 200}, false);
    };
    const struct {
        const char* name;
        std::function<void(CadForm&)> build;
        const char* to;
        double x;
        bool taken;
    } cases[] = {
        {"scanned details, 3e4", scanned, "@3e4,0,0", 3e4, true},
        {"a triangle 0.005 across, 1e12", fine, "@1e12,0,0", 1e12, false},
        {"a model 200 across, 1e17", model, "@1e17,0,0", 1e17, false},
    };
    for (const auto& c : cases) {
        StartEmpty();
        c.build(f);
        const std::string before = DocumentText(f, false);
        const CadTriangleArray seen = f.triangles;
        Move(c.to);
        if (!c.taken) {
            EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Data reject", kOffsetRounds})) << c.name;
            d.Esc();
            EXPECT_EQ(f.originOffset.x, 0) << c.name;
            EXPECT_EQ(DocumentText(f, false), before) << c.name;
            continue;
        }
        EXPECT_EQ(kvtest::CountLines(d, "Data reject"), 0u) << c.name;
        EXPECT_EQ(d.Engine().m_commandActive, 0) << c.name;
        EXPECT_EQ(f.originOffset.x, c.x) << c.name;
        ASSERT_EQ(f.triangles.GetCount(), seen.GetCount()) << c.name;
        // Within a millionth of 0.005 (ExpectSeenAt takes billionths of a size).
        for (size_t i = 0; i < seen.GetCount(); ++i)
            for (int k = 0; k < 3; ++k) ExpectSeenAt(f, f.triangles[i].Vertex(k), seen[i].Vertex(k), 5, c.name);
        Move("0,0,0");
        EXPECT_EQ(f.originOffset.x, 0) << c.name;
        EXPECT_EQ(DocumentText(f, false), before) << c.name;
    }
}

// A record that only the undo history holds (a detail erased two commands
// ago) refuses an offset that the drawing on screen would take, and the
// refusal says so and what to do; saved and opened again, the history starts
// anew and the same offset is taken.
TEST_F(FarOrigin, ARefusalCausedOnlyByTheUndoHistorySaysSo) {
    StartEmpty();
    TypeAll(d, {"line", "0,0", "200,0", "", "line", "1,1", "1.001,1.001", ""});
    kvtest::Select(f, kSelLine, 1);
    TypeAll(d, {"erase", "line", "0,5", "200,5", ""});
    ASSERT_EQ(f.lines.GetCount(), 2u);
    const std::string drawn = DocumentText(f, false);
    Move("@1e9,0,0");
    EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Data reject",
                                                "This origin offset would round away a record held in the undo "
                                                "history, 2 undo levels back; to take it, save and open again, which "
                                                "starts a new undo history"}));
    d.Esc();
    EXPECT_EQ(f.originOffset.x, 0);
    EXPECT_EQ(DocumentText(f, false), drawn);
    kvtest::TempDir dir;
    kvtest::Script().paths.push_back(dir.File("plan.kvr"));
    f.OnSaveAs(*f.nullEvent);
    kvtest::Script().paths.push_back(dir.File("plan.kvr"));
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.lines.GetCount(), 2u);
    Move("@1e9,0,0");
    EXPECT_EQ(f.originOffset.x, 1e9);
    ExpectSeenAt(f, f.lines[1].p1, {200, 5, 0}, 200, "saved and opened again");
}

// Every way a point enters is checked alike: under an offset of 1e12 a small
// thing typed, picked, sized, written as a text or moved by a grip near the
// origin is refused with the reason, and the document stays as it was; the
// line near the offset itself (stored near 0) stays movable there.
TEST_F(FarOrigin, EveryWayAPointEntersIsRefusedWhereTheOffsetWouldRoundIt) {
    const struct {
        const char* name;
        std::vector<std::string> typed;  // after a grip click at the line's first end
        const char* content;             // for the text entry dialog
    } cases[] = {
        {"a line typed", {"line", "0.1,0.2", "4.1,0.2"}, nullptr},
        {"a line picked", {"line", "pick 0.1,0.2", "pick 4.1,0.2"}, nullptr},
        {"a rectangle sized from its corner", {"rect", "0.1,0.2", "@4,3"}, nullptr},
        {"a sphere", {"sphere", "0.1,0.2,0.3", "2", "2"}, nullptr},
        {"a text", {"text", "0.1,0.2", "1"}, "Hi"},
        {"the line moved near the origin", {"gripmove", "@-1e12,-1e12,0"}, nullptr},
    };
    for (const auto& c : cases) {
        StartEmpty();
        f.originOffset = {1e12, 1e12, 0};
        kvtest::AddLine(f, {0, 0, 0}, {3, 4, 0});  // seen at 1e12,1e12
        const std::string before = DocumentText(f, false);
        if (c.content) {
            const wxString content = c.content;
            kvtest::Script().dialogs.push_back([content](wxDialog& dialog) {
                auto& t = dynamic_cast<TextDiag&>(dialog);
                t.editor->ChangeValue(content);
                kvtest::Press(t, wxID_OK);
                return t.GetReturnCode();
            });
        }
        d.Grip(0, 0, 0);
        for (const std::string& entry : c.typed) {
            if (entry.rfind("pick ", 0) == 0) {
                // A viewport sends a picked point with the offset added.
                double x = 0, y = 0;
                std::sscanf(entry.c_str() + 5, "%lf,%lf", &x, &y);
                d.Point(x, y, 0);
            } else {
                TypeAll(d, {entry});
            }
        }
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{"Data reject", kWriteRounds})) << c.name;
        EXPECT_EQ(DocumentText(f, false), before) << c.name;
        EXPECT_TRUE(kvtest::Script().dialogs.empty()) << c.name;
        d.Esc();
    }
    // Near the offset nothing is lost: the line moves there.
    StartEmpty();
    f.originOffset = {1e12, 1e12, 0};
    kvtest::AddLine(f, {0, 0, 0}, {3, 4, 0});
    d.Grip(0, 0, 0);
    TypeAll(d, {"gripmove", "@0.5,0.25,0"});
    ASSERT_EQ(f.lines.GetCount(), 1u);
    EXPECT_EQ(f.lines[0].p0.x, 0.5);
    EXPECT_EQ(f.lines[0].p1.y, 4.25);
}

// A model file whose stored offset would round its coordinates (one written
// before this check) opens with no offset and its coordinates as the file
// holds them, and the history says why; so does one whose offset is no number
// and one whose offset would take a coordinate beyond the doubles. A moderate
// offset is taken as before.
TEST_F(FarOrigin, AFileWhoseOffsetWouldRoundItOpensWithoutTheOffset) {
    kvtest::TempDir dir;
    const char* const near = "0.1,0.2,0.3,4.1,0.2,0.3,1,1,1,1,1,1,0,0";
    const struct {
        const char* name;
        const char* offset;
        const char* row;  // the line as the file holds it
        double kept;      // the offset's x after Open
        const char* said;
    } cases[] = {
        {"far.kvr", "1e12,0,0", near, 0,
         "the origin offset stored in the file would round the model's coordinates away; it is set to 0"},
        {"nan.kvr", "nan,0,0", near, 0, "the origin offset stored in the file is not a number; it is set to 0"},
        {"beyond.kvr", "-1e308,0,0", "0.1,0.2,0.3,1.5e308,0.2,0.3,1,1,1,1,1,1,0,0", 0,
         "the origin offset stored in the file would take the model's coordinates beyond the largest number; it is "
         "set to 0"},
        {"near.kvr", "1000,0,0", near, 1000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rows[] = {"ver3data=4.0", "numlines=1", "numtriangles=0", "numtextures=0", "[LINES]",
                                    c.row, "[END]", "[SETTINGS]", "[ORIGIN_OFFSET]", c.offset, "[END]"};
        std::string bytes;
        for (const std::string& row : rows) bytes += row + "\r\n";
        const wxString path = dir.File(c.name);
        kvtest::WriteBytes(path, bytes);
        kvtest::Script().paths.push_back(path);
        f.OnOpen(*f.nullEvent);
        ASSERT_EQ(f.lines.GetCount(), 1u);
        EXPECT_EQ(f.originOffset.x, c.kept);
        EXPECT_EQ(f.lines[0].p0.x, 0.1 - c.kept);
        EXPECT_EQ(f.lines[0].p1.y, 0.2);
        size_t dropped = 0;
        for (const wxString& line : d.History())
            if (line.StartsWith(path + ": the origin offset stored in the file")) ++dropped;
        EXPECT_EQ(dropped, c.said != nullptr ? 1u : 0u);
        if (c.said != nullptr) {
            EXPECT_EQ(kvtest::CountLines(d, path + ": " + c.said), 1u);
        }
    }
}

// Every reason in Spanish, after the Spanish "Data reject".
TEST(FarOriginSpanish, TheReasonsAreSaidInSpanish) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, 1, KV_DATA_DIR);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        TypeAll(d, {"line", "1,0", "1.001,0.001", "", "oriset", "@1e12,1e12,0"});
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{
                                 "Dato rechazado", wxString::FromUTF8("Este desplazamiento del origen redondearía "
                                                                      "las coordenadas del modelo hasta perderlas")}));
        d.Esc();
        f.lines.Empty();
        d.Engine().ClearUndo();
        TypeAll(d, {"oriset", "@1e12,1e12,0", "box", "0.1,0.2,0.3", "4", "3", "2"});
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{
                                 "Dato rechazado", wxString::FromUTF8("El desplazamiento del origen redondearía estas "
                                                                      "coordenadas hasta perderlas")}));
        d.Esc();
        f.originOffset = {0, 0, 0};
        TypeAll(d, {"line", "0,0", "200,0", "", "line", "1,1", "1.001,1.001", ""});
        kvtest::Select(f, kSelLine, 1);
        TypeAll(d, {"erase", "oriset", "@1e9,0,0"});
        EXPECT_EQ(d.Tail(2), (std::vector<wxString>{
                                 "Dato rechazado",
                                 wxString::FromUTF8("Este desplazamiento del origen redondearía hasta perderlo un "
                                                    "registro guardado en el historial de deshacer, 1 nivel atrás; "
                                                    "para aplicarlo, guarde y abra de nuevo, lo que empieza un "
                                                    "historial de deshacer nuevo")}));
        d.Esc();
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
