// DXF texts exported and inserted again come back with their strings as
// they were typed.
#include <gtest/gtest.h>

#include <iterator>

#include "dxf_test_support.h"
#include "formats/safe_file.h"

namespace {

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

CadText MakeText(const std::u16string& content, const Point3& at, int justification, double angle, int mirrored,
                 int plane) {
    CadText t;
    t.SetAttributes(at, justification, mirrored, plane, angle, 2, {1, 0, 0});
    t.SetFontName("stdtext");
    t.Layout(content);
    return t;
}

}  // namespace

using DxfRoundTrip = DxfTest;

// Strings come back as they were typed: Windows-1252 text whose bytes form
// valid UTF-8, a literal "\U+0041" and its kin, the codes other readers give
// a meaning in texts (%%d, \P, ...).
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
