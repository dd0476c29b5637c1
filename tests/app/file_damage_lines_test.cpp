// The history lines that tell what File > Insert met in a damaged drawing or
// model of another program's format (DXF, OBJ, 3DS, MD2), and every other line
// a reader writes about the file it reads (the OBJ and 3DS counts, a material
// library that cannot be opened): each begins with the file's path, as the
// lines of the program's own files do, and says the rest in the interface's
// language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../formats/3ds/build_3ds.h"
#include "../formats/md2/build_md2.h"
#include "dialogs/sel_frame.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

using kvtest::CountLines;
using kvtest::Script;
using kvtest::TempDir;

namespace {

constexpr int kInsertMd2 = 3, kInsertDxf = 4, kInsertObj = 5, kInsert3ds = 6;

// Frame 0 of the MD2 frame dialog, with OK.
int FrameZero(wxDialog& dialog) {
    auto& frame = dynamic_cast<SelFrame&>(dialog);
    frame.frameField->SetValue("0");
    kvtest::Press(frame, wxID_OK);
    return frame.GetReturnCode();
}

}  // namespace

TEST(InsertDamage, EachLineBeginsWithTheFilesPathInEitherLanguage) {
    kvtest::ProgramHost host;
    TempDir dir;
    // A LINE whose x does not read (line 18), in a drawing without its end.
    kvtest::WriteBytes(dir.File("damaged.dxf"), "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n"
                                                "0\nLINE\n10\n#\n20\n0\n11\n2\n21\n0\n0\nLINE\n10\n3\n");
    kvtest::WriteBytes(dir.File("skipped.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n");
    kvtest::WriteBytes(dir.File("library.obj"), "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    kvtest::WriteBytes(dir.File("whole.3ds"), fix3ds::TexturedFile());
    std::string cut3ds = fix3ds::TexturedFile();
    cut3ds.resize(cut3ds.size() - 10);
    kvtest::WriteBytes(dir.File("cut.3ds"), cut3ds);
    const std::string cutAt = std::to_string(cut3ds.size());
    kvtest::WriteBytes(dir.File("cut.md2"), fixmd2::Sample(fixmd2::Layout::kListFirst).substr(0, 246));
    struct Case {
        int menu;
        const char* file;
        std::vector<std::string> english, spanish;
    };
    const Case cases[] = {
        {kInsertDxf,
         "damaged.dxf",
         {"The DXF file is damaged at line 18; what could not be read there was passed over",
          "The DXF file ends early, without its EOF record: it may have been cut short"},
         {"El archivo DXF está dañado en la línea 18; se ha pasado por alto lo que no se pudo leer allí",
          "El archivo DXF termina antes de tiempo, sin su registro EOF: puede que esté cortado"}},
        {kInsertObj, "skipped.obj", {"1 triangles loaded, 1 face skipped"}, {"1 triángulo cargado, 1 cara omitida"}},
        {kInsertObj,
         "library.obj",
         {"Open Materials file failed (gone.mtl)", "1 triangles loaded"},
         {"No se pudo abrir el archivo de materiales (gone.mtl)", "1 triángulo cargado"}},
        {kInsert3ds,
         "whole.3ds",
         {"Loading 3DS file...", "Objects loaded=3", "Triangles Total=6"},
         {"Cargando archivo 3DS...", "Objetos cargados=3", "Total de triángulos=6"}},
        {kInsert3ds,
         "cut.3ds",
         {"The 3ds file ends early, at byte " + cutAt + "; the rest of the model is missing"},
         {"El archivo 3ds termina antes de tiempo, en el byte " + cutAt + "; falta el resto del modelo"}},
        {kInsertMd2,
         "cut.md2",
         {"The MD2 file ends early, at byte 246, after the chosen frame, which was read whole"},
         {"El archivo MD2 termina antes de tiempo, en el byte 246, después del cuadro elegido, que se leyó entero"}},
    };
    for (const bool spanish : {false, true}) {
        wxLocale locale;
        MyApp::SetUpTranslation(locale, spanish ? 1 : 0, KV_DATA_DIR);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (spanish ? " (Spanish)" : ""));
            Script().paths.push_back(dir.File(c.file));
            if (c.menu == kInsertMd2) Script().dialogs.push_back(FrameZero);
            d.ClearHistory();
            kvtest::SendMenu(f, c.menu);
            EXPECT_TRUE(Script().shown.empty());
            for (const std::string& text : spanish ? c.spanish : c.english)
                EXPECT_EQ(CountLines(d, dir.File(c.file) + ": " + wxString::FromUTF8(text.c_str())), 1u);
            ASSERT_GT(f.previewGroups.GetCount(), 0u);  // what was read before the damage waits to be placed
            d.Esc();
        }
    }
}
