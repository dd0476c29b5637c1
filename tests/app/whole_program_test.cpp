// One sitting with the whole program, as a user works: insert a textured OBJ
// model and place it, draw, edit by grips, array, revolve, erase with the Delete
// key, set a property, group and name, save, start anew, open again, and export
// OBJ and DXF that other programs read.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#ifdef KV_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

#include "dialogs/group_name_diag.h"
#include "dialogs/proper_group_diag.h"
#include "dialogs/proper_line_diag.h"
#include "mainwin/menu_items.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"
#include "support/view_support.h"
#include "support/wx_harness.h"
#include "../model/test_support.h"

namespace {

using kvtest::NoEvent;
using kvtest::Script;

// Menu ids of the items a user picks below.
enum {
    kOpen = 11, kSaveAs = 13, kNew = 15, kInsertObj = 5, kExportDxf = 9, kExportObj = 10,
    kDrawLine = 16, kDrawBox = 20, kDrawRevolve = 27, kProperties = 45, kGroup = 97,
    kGripMove = 79, kGripScale = 80, kGripRotate = 82, kGripMirror = 84
};

using kvtest::Settle;
using kvtest::WaitFor;

size_t TriangleCount(const CadForm& f) {
    size_t n = f.triangles.GetCount();
    for (size_t g = 0; g < f.groups.GetCount(); ++g) n += f.groups[g].triangles.GetCount();
    return n;
}

// What a program prints when run on a file, and its exit status.
int RunCommand(const std::string& command, std::string& out) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    return pclose(pipe);
}

struct WholeProgram : kvtest::ViewportTest {
    kvtest::ProgramHost host;
    kvtest::TempDir dir;
    CadForm& f = d.Frame();

    // The pointer onto a hot grip of the selection and a click there, with the
    // grip popup's entry chosen.
    void GripCommand(const Point3& grip, int entry) {
        d.Word("z");
        d.Word("a");
        ASSERT_NO_FATAL_FAILURE(kvtest::ClickGrip(d, c, grip, entry));
        ExpectPoint(d.Engine().m_basePoint.p, grip.x, grip.y, grip.z);
    }

    // The whole drawing in view and a click on the point, the pointer moved there first.
    void ClickAt(const Point3& p) {
        d.Word("z");
        d.Word("a");
        kvtest::RenderNow(c);
        const wxPoint at = kvtest::PixelOf(c, p);
        kvtest::MouseMove(c, at);
        kvtest::LeftClick(c, at);
    }

    // A textured square in the material "brick", its picture beside it (a model
    // keeps its textures in its own folder).
    wxString WriteObjModel() {
        wxImage picture(8, 8);
        picture.SetRGB(wxRect(0, 0, 4, 4), 200, 40, 40);
        EXPECT_TRUE(picture.SaveFile(dir.File("brick.png"), wxBITMAP_TYPE_PNG));
        kvtest::WriteBytes(dir.File("lib.mtl"), "newmtl brick\nKd 0.8 0.2 0.2\nmap_Kd brick.png\n");
        kvtest::WriteBytes(dir.File("square.obj"),
                           "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl brick\nf 1/1 2/2 3/3 4/4\n");
        return dir.File("square.obj");
    }
};

TEST_F(WholeProgram, OneSittingFromImportToExport) {
    // Insert > OBJ, placed once at (4, 4, 0).
    Script().paths.push_back(WriteObjModel());
    d.Menu(kInsertObj);
    EXPECT_EQ(kvtest::CountLines(d, dir.File("square.obj") + ": 2 triangles loaded"), 1u);
    EXPECT_EQ(d.Prompt(), "Move:");
    d.Point(4, 4, 0);
    d.Word("");
    ASSERT_EQ(f.groups.GetCount(), 1u);
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 1u);
    EXPECT_EQ(f.commands->m_textureNames[0], dir.File("brick.png"));
    EXPECT_EQ(f.groups[0].triangles[0].textureIndex, 1);
    ExpectPoint(f.groups[0].triangles[1].vertex2, 4, 5, 0);

    // Two lines, then a box.
    d.Menu(kDrawLine);
    d.Point(0, 0, 0);
    d.Point(1, 0, 0);
    d.Point(1, 1, 0);
    d.Word("");
    ASSERT_EQ(f.lines.GetCount(), 2u);
    d.Menu(kDrawBox);
    d.Point(-3, 0, 0);
    d.Number(1);
    d.Number(1);
    d.Number(1);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    ASSERT_EQ(f.groups.GetCount(), 2u);
    const size_t boxTriangles = f.groups[1].triangles.GetCount();
    EXPECT_EQ(boxTriangles, 12u);

    // The first line clicked, then moved, turned, scaled and mirrored by its grips.
    ClickAt({0.5, 0, 0});
    ASSERT_EQ(f.selection.GetCount(), 1u);
    ASSERT_EQ(f.selection[0].kind, kSelLine);
    ASSERT_EQ(f.selection[0].index, 0);
    GripCommand({1, 0, 0}, kGripMove);
    EXPECT_EQ(d.LastLine(), "--Grip-Move--");
    d.Point(2, 0, 0);
    ExpectPoint(f.lines[0].p0, 1, 0, 0);
    ExpectPoint(f.lines[0].p1, 2, 0, 0);
    GripCommand({2, 0, 0}, kGripRotate);
    d.Number(-90);
    ExpectPoint(f.lines[0].p0, 2, 1, 0);
    ExpectPoint(f.lines[0].p1, 2, 0, 0);
    GripCommand({2, 0, 0}, kGripScale);
    d.Number(2);
    ExpectPoint(f.lines[0].p0, 2, 2, 0);
    ExpectPoint(f.lines[0].p1, 2, 0, 0);
    GripCommand({2, 0, 0}, kGripMirror);
    d.Point(3, 0, 0);
    d.RightButton();  // mirror keeps asking for lines until the right button
    ExpectPoint(f.lines[0].p0, 2, -2, 0);
    ExpectPoint(f.lines[0].p1, 2, 0, 0);
    EXPECT_EQ(d.Engine().m_commandActive, 0);

    // A polar array of four about the origin, then the second line revolved about Y.
    d.Word("array");
    d.Word("");
    d.Word("");
    d.Number(4);
    ASSERT_EQ(f.lines.GetCount(), 5u);
    ExpectPoint(f.lines[2].p0, 2, 2, 0);  // the first copy, a quarter turn on
    d.Engine().ClearSelection();
    kvtest::Select(f, kSelLine, 1);
    d.Menu(kDrawRevolve);
    d.Word("");
    d.Word("y");
    d.Number(6);
    ASSERT_EQ(f.lines.GetCount(), 4u);
    ASSERT_EQ(f.groups.GetCount(), 3u);
    EXPECT_EQ(f.groups[2].triangles.GetCount(), 12u);

    // The last copy of the array clicked and erased with the Delete key.
    f.Raise();
    Settle();
    const CadLine& lastCopy = f.lines[3];
    ClickAt({(lastCopy.p0.x + lastCopy.p1.x) / 2, (lastCopy.p0.y + lastCopy.p1.y) / 2, 0});
    ASSERT_EQ(f.selection.GetCount(), 1u);
    ASSERT_EQ(f.selection[0].index, 3);
    f.commandInput->SetFocus();
    Settle();
    wxUIActionSimulator keys;
    keys.Char(WXK_DELETE);
    WaitFor([&] { return f.lines.GetCount() == 3u; });
    ASSERT_EQ(f.lines.GetCount(), 3u);
    EXPECT_EQ(kvtest::CountLines(d, "erase"), 1u);

    // Modify > Properties on the first line: its first end's x typed.
    kvtest::Select(f, kSelLine, 0);
    Script().dialogs.push_back([](wxDialog& shown) {
        auto& dialog = dynamic_cast<ProperLineDiag&>(shown);
        kvtest::TypeInto(*dialog.grid, 2, 1, "2.5");
        dialog.OnOK(NoEvent());
        return dialog.GetReturnCode();
    });
    d.Menu(kProperties);
    EXPECT_TRUE(Script().dialogs.empty());
    ExpectPoint(f.lines[0].p0, 2.5, -2, 0);

    // The box and the revolved group gathered into one group, named "vase".
    d.Engine().ClearSelection();
    kvtest::Select(f, kSelGroup, 1);
    kvtest::Select(f, kSelGroup, 2);
    d.Menu(kGroup);
    ASSERT_EQ(f.groups.GetCount(), 2u);
    const size_t gathered = f.groups.GetCount() - 1;
    EXPECT_EQ(f.groups[gathered].triangles.GetCount(), boxTriangles + 12);
    Script().dialogs.push_back([](wxDialog& shown) {
        auto& names = dynamic_cast<GroupNameDiag&>(shown);
        names.OnAdd(NoEvent());
        names.grid->SetCellValue(names.grid->GetNumberRows() - 1, 1, "vase");
        names.OnOK(NoEvent());
        return names.GetReturnCode();
    });
    d.Menu(menus::kGroupNamesId);
    ASSERT_EQ(f.groupNames.GetCount(), 2u);
    kvtest::Select(f, kSelGroup, gathered);
    Script().dialogs.push_back([](wxDialog& shown) {
        auto& dialog = dynamic_cast<ProperGroupDiag&>(shown);
        Script().dialogs.push_front([](wxDialog& picker) {
            auto& list = dynamic_cast<ListGName&>(picker);
            list.list->SetSelection(1);
            list.OnOK(NoEvent());
            return list.GetReturnCode();
        });
        kvtest::Click(dialog, ProperGroupDiag::kNameRow, 1);
        dialog.OnOK(NoEvent());
        return dialog.GetReturnCode();
    });
    d.Menu(kProperties);
    EXPECT_TRUE(Script().dialogs.empty());
    EXPECT_EQ(f.groups[gathered].GetNameIndex(f.groupNameLinks), 1);
    // Reading a group settles its base point marker as this does.
    for (size_t g = 0; g < f.groups.GetCount(); ++g) f.groups[g].UpdateBasePoint();
    const std::string built = kvtest::DocumentText(f, false);
    const size_t triangles = TriangleCount(f);

    // Saved, a new drawing, and the saved one opened again.
    Script().paths.push_back(dir.File("sitting.kvr"));
    d.Menu(kSaveAs);
    EXPECT_EQ(kvtest::ReadBytes(dir.File("sitting.kvr")).rfind("ver3data=4.0b", 0), 0u);
    EXPECT_EQ(f.GetTitle(), "Kelvaro--" + dir.File("sitting.kvr"));
    d.Menu(kNew);  // just saved: nothing to ask
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(f.GetTitle(), "Kelvaro");
    EXPECT_EQ(f.groups.GetCount(), 0u);
    EXPECT_EQ(f.lines.GetCount(), 0u);
    Script().paths.push_back(dir.File("sitting.kvr"));
    d.Menu(kOpen);
    EXPECT_EQ(kvtest::DocumentText(f, false), built);
    ASSERT_EQ(f.commands->m_textureNames.GetCount(), 1u);
    EXPECT_EQ(f.commands->m_textureNames[0], dir.File("brick.png"));

    // Exports that other programs read.
    Script().paths.push_back(dir.File("sitting.obj"));
    d.Menu(kExportObj);
    Script().paths.push_back(dir.File("sitting.dxf"));
    d.Menu(kExportDxf);
    EXPECT_TRUE(Script().paths.empty());
    for (const kvtest::ScriptedModal::Message& box : Script().shown) ADD_FAILURE() << box.message;
#ifdef KV_HAVE_TINYOBJLOADER
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    ASSERT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, dir.File("sitting.obj").utf8_str().data(),
                                 dir.path.utf8_str().data()))
        << err;
    size_t faces = 0;
    for (const tinyobj::shape_t& shape : shapes) faces += shape.mesh.num_face_vertices.size();
    EXPECT_EQ(faces, triangles);
#else
    ADD_FAILURE() << "built without tinyobjloader: the exported OBJ was not read back";
#endif
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "no ezdxf: the exported DXF was not audited";
        return;
    }
    std::ofstream(dir.File("audit.py").utf8_string())
        << "import ezdxf, sys\n"
           "doc = ezdxf.readfile(sys.argv[1])\n"
           "auditor = doc.audit()\n"
           "kinds = [e.dxftype() for e in doc.modelspace()]\n"
           "print(len(auditor.errors), kinds.count('3DFACE'))\n";
    std::string out;
    EXPECT_EQ(RunCommand("/usr/bin/python3 " + dir.File("audit.py").utf8_string() + " " + dir.File("sitting.dxf").utf8_string(),
                  out),
              0)
        << out;
    EXPECT_EQ(out, "0 " + std::to_string(triangles) + "\n");
}

}  // namespace
