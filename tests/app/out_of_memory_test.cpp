// Running out of memory ends no command and loses no drawing. Open and every
// Insert of a file larger than the memory left, and commands that build more
// than it holds, run in a child process under a memory limit: each says "Not
// enough memory to open PATH" or "Not enough memory to finish COMMAND", the
// drawing read before stays as it was, the program goes on (the same command
// works once the memory is back) and the child ends normally. A binary save
// the encoding cannot hold says why and leaves the file; an error no command
// caught is said in a box that offers to save the drawing under a new name.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../formats/3ds/build_3ds.h"
#include "../formats/md2/build_md2.h"
#include "../formats/memory_available.h"
#include "formats/native_format.h"
#include "mainwin/menu_items.h"
#include "mainwin/unexpected_error.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/memory_limit.h"
#include "support/scripted_modal.h"
#include "support/sweep_support.h"
#include "support/wx_harness.h"
#include "view/gl_app.h"
#include "view/gl_app_area.h"

namespace {

using kvtest::CountLines;
using kvtest::Script;
using kvtest::TempDir;

// What the child may take beyond what it holds, and the size of the files it
// reads: larger than that.
constexpr size_t kHeadroom = size_t{4} << 20;
constexpr size_t kFileBytes = size_t{6} << 20;

// The environment of a child: which reader ("all" for every one in turn),
// reading the files of which folder; and that the commands' child is one.
const char kReaderChild[] = "KV_OUT_OF_MEMORY_READER";
const char kFolderChild[] = "KV_OUT_OF_MEMORY_FOLDER";
const char kCommandsChild[] = "KV_OUT_OF_MEMORY_COMMANDS";

// Rows repeated until the text passes kFileBytes.
std::string Repeated(const std::string& head, const std::string& row, const std::string& tail) {
    std::string text = head;
    text.reserve(kFileBytes + head.size() + tail.size() + row.size());
    while (text.size() < kFileBytes) text += row;
    return text + tail;
}

std::string TextModel() {
    const std::string row = "0,0,0,1,1,1,1,0,0,1,0,0,0,0\r\n";
    const size_t rows = kFileBytes / row.size() + 1;
    return Repeated("ver3data=4.0\r\nnumlines=" + std::to_string(rows) +
                        "\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n",
                    row, "[END]\r\n");
}

std::string BinaryModel() {
    CadLineArray lines;
    for (size_t i = 0; i * kLineRecord < kFileBytes; ++i) lines.AddNew().p1 = {static_cast<double>(i), 1, 0};
    const CadTriangleArray triangles;
    const CadTextArray texts;
    const CadGroupArray groups;
    GroupNameArray names;
    names.AddNew();
    const GroupNameLinkArray links;
    const TexturePaths textures;
    return EncodeNativeBinary({lines, triangles, texts, groups, names, links, textures, Point3{}});
}

std::string ObjModel() { return Repeated("v 0 0 0\nv 1 0 0\nv 0 1 0\n", "f 1 2 3\n", ""); }

std::string DxfModel() {
    return Repeated("0\nSECTION\n2\nENTITIES\n",
                    "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n",
                    "0\nENDSEC\n0\nEOF\n");
}

// Meshes of 16384 faces on three corners.
std::string Model3ds() {
    fix3ds::Mesh mesh;
    mesh.name = "big";
    mesh.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    mesh.faces.assign(16384, {{0, 1, 2}});
    const std::string object = fix3ds::MeshObject(mesh);
    std::string objects;
    while (objects.size() < kFileBytes) objects += object;
    return fix3ds::File(objects);
}

// One frame of three corners and a strip that runs over them again and
// again, kFileBytes of it: a file of one strip of three corners, its command
// list grown.
std::string ModelMd2() {
    const fixmd2::Frame frame{{1, 1, 1}, {0, 0, 0}, {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}}};
    const fixmd2::Command corners{false, {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 2}}};
    std::string file = fixmd2::Build({frame}, {corners});
    // The list: the strip's count, its three corners (12 bytes each), the closing 0.
    const size_t listAt = file.size() - (4 + 36 + 4);
    const std::string period = file.substr(listAt + 4, 36);
    const size_t periods = kFileBytes / period.size();
    std::string list = fixbytes::I32(static_cast<int32_t>(3 * periods));
    list.reserve(kFileBytes + 8);
    for (size_t i = 0; i < periods; ++i) list += period;
    list += fixbytes::I32(0);
    file.replace(listAt, std::string::npos, list);
    fixmd2::SetField(file, fixmd2::kCommands, static_cast<int32_t>(9 * periods + 2));
    fixmd2::SetField(file, fixmd2::kEndAt, static_cast<int32_t>(file.size()));
    return file;
}

const char kSmallModel[] = "ver3data=4.0\r\nnumlines=1\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n"
                           "0,0,0,1,1,1,1,0,0,1,0,0,0,0\r\n[END]\r\n";

std::string SmallTextModel() { return kSmallModel; }
std::string SmallObj() { return "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"; }
std::string SmallDxf() {
    return "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n";
}
std::string Small3ds() { return fix3ds::File(fix3ds::MeshObject(fix3ds::Square("small", 0, ""))); }
std::string SmallMd2() { return fixmd2::Sample(); }

// A reader's command, a file of its format larger than the limit, and a small
// one that the child reads first: whatever the command's first run sets up
// for good (its dialog, the fonts the toolkit matches for it) is set up before
// the limit, as in a program that has run a while.
struct Reader {
    const char* what;
    const char* extension;
    std::string (*model)();
    std::string (*small)();
    void (CadForm::*run)(wxCommandEvent&);
};

const Reader kReaders[] = {
    {"open of the text encoding", ".kvr", TextModel, SmallTextModel, &CadForm::OnOpen},
    {"insert of the binary encoding", ".kvr", BinaryModel, SmallTextModel, &CadForm::OnInsertNative},
    {"insert of OBJ", ".obj", ObjModel, SmallObj, &CadForm::OnInsertObj},
    {"insert of DXF", ".dxf", DxfModel, SmallDxf, &CadForm::OnInsertDxf},
    {"insert of 3DS", ".3ds", Model3ds, Small3ds, &CadForm::OnInsert3ds},
    {"insert of MD2", ".md2", ModelMd2, SmallMd2, &CadForm::OnInsertMd2},
};

// Runs the reader's command on path, answering its dialogs.
void RunReader(CadForm& f, const Reader& reader, const wxString& path) {
    Script().paths.push_back(path);
    if (reader.run == &CadForm::OnInsertMd2) {
        Script().dialogs.push_back([](wxDialog& frame) {
            kvtest::Press(frame, wxID_OK);
            return frame.GetReturnCode();
        });
    }
    (f.*reader.run)(*f.nullEvent);
}

// One reader in a child process: the files were written by the parent, so
// the child's heap holds nothing freed that the read could take instead of
// new memory. Every other reader runs in Spanish.
void ReadUnderTheLimit(size_t index, const wxString& folder) {
    const Reader& reader = kReaders[index];
    const bool spanish = index % 2 == 1;
    SCOPED_TRACE(std::string(reader.what) + (spanish ? " (es)" : ""));
    const std::unique_ptr<wxLocale> locale = kvtest::Interface(spanish);
    const wxString number = wxString::Format("%zu", index);
    const wxString small = folder + "/small.kvr", big = folder + "/big" + number + reader.extension;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    RunReader(f, reader, folder + "/small" + number + reader.extension);
    d.Esc();
    Script().paths.push_back(small);
    f.OnOpen(*f.nullEvent);
    ASSERT_EQ(f.lines.GetCount(), 1u);
    const uint64_t before = f.DocumentFingerprint();
    const size_t names = f.groupNames.GetCount();
    const wxString title = f.GetTitle();
    const wxString said = (spanish ? "No hay memoria suficiente para abrir " : "Not enough memory to open ") + big;
    // The history lays out such a line once before the limit: the toolkit's
    // font matching starts a thread of its own the first time, and a thread
    // it cannot start ends the program.
    f.commands->Print(said);
    kvtest::PumpEvents();
    d.ClearHistory();
    {
        const kvtest::MemoryLimit limit(kHeadroom);
        ASSERT_TRUE(limit.Set());
        RunReader(f, reader, big);
    }
    EXPECT_EQ(CountLines(d, said), 1u);
    EXPECT_EQ(f.DocumentFingerprint(), before);
    EXPECT_EQ(f.groupNames.GetCount(), names);
    EXPECT_EQ(f.GetTitle(), title);
    EXPECT_EQ(f.previewLines.GetCount() + f.previewTriangles.GetCount() + f.previewGroups.GetCount(), 0u);
    EXPECT_EQ(d.Engine().m_commandActive, 0);
    EXPECT_EQ(d.Prompt(), wxGetTranslation("Command:"));
    EXPECT_TRUE(Script().shown.empty());
    // The program goes on: with the memory back, a file reads.
    Script().paths.push_back(small);
    f.OnInsertNative(*f.nullEvent);
    EXPECT_EQ(d.Engine().m_commandActive, 1);
    EXPECT_EQ(f.previewGroups.GetCount(), 1u);
    d.Esc();
}

TEST(OutOfMemoryChild, Readers) {
    const char* which = std::getenv(kReaderChild);
    if (which == nullptr) return;
    // Memory ran short before: the program's reserve is spent, so the
    // memory left is all the reader has.
    const kvtest::ReserveSpent spent;
    kvtest::ProgramHost host;
    const wxString folder = wxString::FromUTF8(std::getenv(kFolderChild));
    if (std::string(which) != "all") {
        ReadUnderTheLimit(static_cast<size_t>(std::atoi(which)), folder);
        return;
    }
    for (size_t index = 0; index < std::size(kReaders); ++index) ReadUnderTheLimit(index, folder);
}

TEST(OutOfMemory, EveryReaderOfAFileLargerThanTheMemoryLeftSaysSoAndKeepsTheDrawing) {
    TempDir dir;
    kvtest::WriteBytes(dir.File("small.kvr"), kSmallModel);
    for (size_t i = 0; i < std::size(kReaders); ++i) {
        kvtest::WriteBytes(dir.File(wxString::Format("big%zu", i) + kReaders[i].extension), kReaders[i].model());
        kvtest::WriteBytes(dir.File(wxString::Format("small%zu", i) + kReaders[i].extension), kReaders[i].small());
    }
    std::vector<std::string> children;
    if (kvtest::MemoryLimit::CountsTheHeap()) children.push_back("all");
    else
        for (size_t i = 0; i < std::size(kReaders); ++i) children.push_back(std::to_string(i));
    for (const std::string& which : children) {
        SCOPED_TRACE("reader " + which);
        std::string output;
        EXPECT_TRUE(kvtest::RunTestInChild("OutOfMemoryChild.Readers",
                                           {{kReaderChild, which}, {kFolderChild, dir.path.utf8_string()}}, 240,
                                           output))
            << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}

// Commands that build more than the memory left holds, each on lines of the
// drawing; the history line names the command as it was typed.
struct Command {
    const char* name;
    std::vector<std::string> entries;
};

void TypeEntries(kvtest::Driver& d, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        d.Type(wxString::FromUTF8(entry));
        d.Enter();
    }
}

TEST(OutOfMemoryChild, Commands) {
    if (std::getenv(kCommandsChild) == nullptr) return;
    const kvtest::ReserveSpent spent;
    const Command commands[] = {
        {"array", {"array", "p", "", "9000"}},
        {"revolve", {"revolve", "", "2000"}},
        {"extrude", {"extrude", ""}},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        const size_t lines = c.entries[0] == "extrude" ? 20000 : 200;
        for (size_t i = 0; i < lines; ++i)
            kvtest::AddLine(f, {static_cast<double>(i) + 1, 1, 0}, {static_cast<double>(i) + 1, 2, 0});
        // A line drawn by a command before, which undo takes back.
        kvtest::DrawLine(d);
        const uint64_t before = f.DocumentFingerprint();
        const size_t selected = f.selection.GetCount();
        const wxString said = wxString("Not enough memory to finish ") + c.name;
        // Laid out once before the limit, as the readers' child does.
        f.commands->Print(said);
        kvtest::PumpEvents();
        {
            const kvtest::MemoryLimit limit(kHeadroom);
            ASSERT_TRUE(limit.Set());
            TypeEntries(d, c.entries);
        }
        EXPECT_EQ(d.LastLine(), said);
        EXPECT_EQ(f.DocumentFingerprint(), before);
        EXPECT_EQ(f.selection.GetCount(), selected);
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(d.Prompt(), "Command:");
        // Undo takes back the command before, not the one that ran out.
        d.Word("undo");
        EXPECT_EQ(f.lines.GetCount(), lines);
        // The program goes on.
        kvtest::DrawLine(d);
        EXPECT_EQ(f.lines.GetCount(), lines + 1);
    }
}

TEST(OutOfMemory, ACommandThatBuildsMoreThanTheMemoryLeftEndsWithTheDrawingAsItWas) {
    std::string output;
    EXPECT_TRUE(kvtest::RunTestInChild("OutOfMemoryChild.Commands", {{kCommandsChild, "1"}}, 240, output)) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// ---- A texture list that grows ----

// The toolkit's array (wx 3.2) counts the room it grows to before it
// allocates it: an empty list grown in place where memory ran out claims
// room it has not, and its next entry is written through a null pointer. A
// list grown by AppendEntries, empty or full, is as it was after any failed
// allocation, and takes entries afterwards (the sanitizer sees any write
// past its room).
TEST(TextureListGrowth, AnAppendThatRunsOutLeavesTheListWholeToTakeEntriesLater) {
    const kvtest::ReserveSpent spent;
    const std::vector<wxString> more = {"/pictures/a.png", "/pictures/b.png"};
    for (const size_t start : {size_t{0}, size_t{16}}) {
        size_t point = 1;
        for (;; ++point) {
            SCOPED_TRACE(std::to_string(start) + " entries, allocation " + std::to_string(point) + " refused");
            // Sixteen entries fill the room the array first makes.
            TextureList list;
            for (size_t i = 0; i < start; ++i) list.Add(wxString::Format("/pictures/%zu.png", i));
            bool refused = false;
            {
                const kvtest::RefusedAllocation refusal(point, kvtest::RefusedAllocation::Threads::kThisOne);
                try {
                    AppendEntries(list, more);
                } catch (const std::bad_alloc&) {
                }
                refused = kvtest::RefusedAllocation::Refused();
            }
            if (!refused) {
                EXPECT_EQ(list.GetCount(), start + more.size());
                break;
            }
            ASSERT_EQ(list.GetCount(), start);
            for (int i = 0; i < 40; ++i) list.Add("/pictures/later.png");
            EXPECT_EQ(list.GetCount(), start + 40);
            EXPECT_EQ(list.Last(), "/pictures/later.png");
        }
        EXPECT_GT(point, 2u);
    }
}

// ---- The GL driver's room for a context ----

// The driver ends the program when it cannot map a context's memory: without
// that room New Viewport and Open say their line and make nothing, before
// anything else (a command waiting is left waiting by New Viewport).
TEST(ContextRoom, NewViewportAndOpenWithoutTheDriversRoomSayTheirLineAndMakeNothing) {
    TempDir dir;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    kvtest::DrawLine(d);
    Script().paths.push_back(dir.File("drawn.kvr"));
    f.OnSaveAs(*f.nullEvent);
    d.Word("line");
    d.Point(5, 5, 5);
    const std::vector<GLApp*> viewports(f.viewports.begin(), f.viewports.end());
    const uint64_t document = f.DocumentFingerprint();
    {
        const memtest::MemoryAvailable room(GLAppArea::kContextRoom - 1);
        d.Menu(menus::kNewViewportId);
        EXPECT_EQ(d.LastLine(), "Not enough memory to finish New Viewport");
        EXPECT_EQ(d.Engine().m_commandActive, 1);
        EXPECT_EQ(std::vector<GLApp*>(f.viewports.begin(), f.viewports.end()), viewports);
        d.Esc();
        Script().paths.push_back(dir.File("drawn.kvr"));
        d.Menu(11);  // File > Open
        EXPECT_EQ(d.LastLine(), "Not enough memory to open " + dir.File("drawn.kvr"));
        EXPECT_EQ(std::vector<GLApp*>(f.viewports.begin(), f.viewports.end()), viewports);
        EXPECT_EQ(f.DocumentFingerprint(), document);
        EXPECT_TRUE(Script().shown.empty());
    }
    {
        const memtest::MemoryAvailable room(GLAppArea::kContextRoom);
        d.Menu(menus::kNewViewportId);
        EXPECT_EQ(d.LastLine(), "--New Viewport--");
        EXPECT_EQ(f.viewports.size(), viewports.size() + 1);
    }
}

const char kContextChild[] = "KV_CONTEXT_ROOM_CHILD";

// Under a real address-space limit (the release build: the sanitizer's own
// reservations leave no such limit to set), in a child of its own.
TEST(ContextRoomChild, UnderALimit) {
    if (std::getenv(kContextChild) == nullptr) return;
    const kvtest::ReserveSpent spent;
    kvtest::ProgramHost host;
    kvtest::Driver d;
    CadForm& f = d.Frame();
    kvtest::AddEveryKind(f);
    kvtest::ShowViewports(f);
    const size_t before = f.viewports.size();
    {
        const kvtest::MemoryLimit limit(GLAppArea::kContextRoom / 2, true);
        ASSERT_TRUE(limit.Set());
        d.Menu(menus::kNewViewportId);
        EXPECT_EQ(d.LastLine(), "Not enough memory to finish New Viewport");
        EXPECT_EQ(f.viewports.size(), before);
    }
    {
        // The room asked for is what the driver takes: the viewport is made
        // and drawn within it.
        const kvtest::MemoryLimit limit(GLAppArea::kContextRoom + (size_t{1} << 20), true);
        ASSERT_TRUE(limit.Set());
        d.Menu(menus::kNewViewportId);
        EXPECT_EQ(d.LastLine(), "--New Viewport--");
        ASSERT_EQ(f.viewports.size(), before + 1);
        kvtest::ShowViewports(f);
        for (GLApp* frame : f.viewports) frame->m_canvas->Refresh(false);
        kvtest::PumpEvents();
    }
}

TEST(ContextRoom, UnderAnAddressSpaceLimitANewViewportIsMadeOnlyWithTheDriversRoom) {
    if (kvtest::MemoryLimit::CountsTheHeap()) GTEST_SKIP() << "no address-space limit beside the sanitizer";
    std::string output;
    EXPECT_TRUE(kvtest::RunTestInChild("ContextRoomChild.UnderALimit", {{kContextChild, "1"}}, 240, output)) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// ---- The binary encoding's limit ----

// count triangles (or lines) in groups that share one group's records, so
// that millions cost a few megabytes; groups that show nothing, so that no
// viewport draws them.
void AddSharedGroups(CadForm& f, size_t count, bool triangles) {
    constexpr size_t kShared = 65536;
    CadGroup base;
    base.displayMask = 0;
    for (size_t i = 0; i < kShared; ++i) {
        if (triangles) base.triangles.AddNew().vertex1 = {static_cast<double>(i), 1, 0};
        else base.lines.AddNew().p1 = {static_cast<double>(i), 1, 0};
    }
    for (size_t made = 0; made < count; made += kShared) {
        CadGroup& group = f.groups.AGroup.Append(base);
        group.id = static_cast<int32_t>(300 + f.groups.GetCount());
        if (count - made < kShared) {
            if (triangles) group.triangles.RemoveAt(count - made, kShared);
            else group.lines.RemoveAt(count - made, kShared);
        }
    }
}

TEST(BinarySaveLimit, AModelTheBinaryEncodingCannotHoldIsNotSavedAndSaysWhy) {
    struct Case {
        bool triangles;
        bool spanish;
        const char* said;
    };
    const Case cases[] = {
        {true, false,
         "%s was not saved: the binary model file holds at most 7895160 triangles in one section; File > Export > "
         "KVR keeps the whole model in the text encoding"},
        {false, false,
         "%s was not saved: the binary model file holds at most 20648880 lines in one section; File > Export > KVR "
         "keeps the whole model in the text encoding"},
        {true, true,
         "%s no se guardó: el archivo de modelo binario guarda como máximo 7895160 triángulos en una sección; "
         "Archivo > Exportar > KVR guarda el modelo entero en la codificación de texto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const std::unique_ptr<wxLocale> locale = kvtest::Interface(c.spanish);
        TempDir dir;
        const wxString path = dir.File("model.kvr");
        kvtest::WriteBytes(path, kSmallModel);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        f.displayFlags = 0;
        AddSharedGroups(f, c.triangles ? 8000000 : MostBinaryLines() + 1, c.triangles);
        f.fileName.Assign(path);
        Script().messageAnswers.push_back(wxOK);
        f.OnSave(*f.nullEvent);
        wxString said = wxString::FromUTF8(c.said);
        said.Replace("%s", path);
        EXPECT_EQ(d.LastLine(), said);
        EXPECT_EQ(CountLines(d, "--Save--"), 0u);
        ASSERT_EQ(Script().shown.size(), 1u);
        EXPECT_EQ(Script().shown[0].message, said);
        EXPECT_EQ(kvtest::ReadBytes(path), kSmallModel);
        EXPECT_EQ(f.fileName.GetFullPath(), path);
    }
}

// ---- The last line ----

// A menu item whose handler throws, as a handler that met an error no
// command caught would.
constexpr int kThrowingItem = 9990;

void ThrowFromMenu(CadForm& f, const std::function<void()>& error) {
    f.Bind(wxEVT_MENU, [error](wxCommandEvent&) { error(); }, kThrowingItem);
    wxCommandEvent event(wxEVT_MENU, kThrowingItem);
    event.SetEventObject(&f);
    // As the toolkit delivers a menu choice: the exception stops at its edge.
    f.HandleWindowEvent(event);
}

TEST(UnexpectedError, AnErrorThatReachesTheEventLoopOffersToSaveTheDrawingUnderANewName) {
    struct Case {
        const char* what;
        std::function<void()> error;
        bool save;
        const char* said;
    };
    const Case cases[] = {
        {"a standard error", [] { throw std::runtime_error("the disk is on fire"); }, false,
         "The program met an error it did not expect (the disk is on fire) and stopped what it was doing. Do you "
         "want to save the drawing under a new name before going on?"},
        // A size past a container's limit comes of a wrong count: a fault,
        // not memory that ran out.
        {"a container grown past its limit", [] { throw std::length_error("vector::reserve"); }, false,
         "The program met an error it did not expect (vector::reserve) and stopped what it was doing. Do you "
         "want to save the drawing under a new name before going on?"},
        {"an error of no known kind", [] { throw 42; }, true,
         "The program met an error it did not expect (an error of an unknown kind) and stopped what it was doing. "
         "Do you want to save the drawing under a new name before going on?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        kvtest::Driver d;
        CadForm& f = d.Frame();
        kvtest::DrawLine(d);
        d.Word("line");
        d.Point(5, 5, 5);
        Script().messageAnswers.push_back(c.save ? wxYES : wxNO);
        Script().paths.push_back(dir.File("rescued"));
        ThrowFromMenu(f, c.error);
        ASSERT_EQ(Script().shown.size(), 1u);
        EXPECT_EQ(Script().shown[0].message, c.said);
        EXPECT_EQ(Script().shown[0].caption, "Fatal error");
        EXPECT_TRUE(Script().shown[0].style & wxICON_ERROR);
        // The command the error broke off has ended; the drawing is whole.
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(f.lines.GetCount(), 1u);
        EXPECT_EQ(wxFileExists(dir.File("rescued.kvr")), c.save);
        if (c.save) {
            EXPECT_EQ(f.fileName.GetFullPath(), dir.File("rescued.kvr"));
        }
        // The program goes on.
        kvtest::DrawLine(d, 2);
        EXPECT_EQ(f.lines.GetCount(), 2u);
    }
}

// Memory that runs out in a handler no step of the program's guards is
// answered by the guard every handler runs under: the running command ends
// as the dispatcher ends it, the history says so, and no box is shown.
TEST(UnexpectedError, MemoryThatRunsOutInAHandlerEndsTheCommandWithItsLineAndNoBox) {
    for (const auto& error : std::vector<std::function<void()>>{[] { throw std::bad_alloc(); },
                                                                 [] { throw std::bad_array_new_length(); }}) {
        kvtest::Driver d;
        CadForm& f = d.Frame();
        kvtest::DrawLine(d);
        const uint64_t before = f.DocumentFingerprint();
        d.Word("line");
        d.Point(5, 5, 5);
        d.Point(6, 5, 5);
        ThrowFromMenu(f, error);
        EXPECT_TRUE(Script().shown.empty());
        EXPECT_EQ(d.LastLine(), "Not enough memory to finish line");
        EXPECT_EQ(d.Engine().m_commandActive, 0);
        EXPECT_EQ(d.Prompt(), "Command:");
        EXPECT_EQ(f.DocumentFingerprint(), before);
        // The program goes on.
        kvtest::DrawLine(d, 2);
        EXPECT_EQ(f.lines.GetCount(), 2u);
    }
}

// When the error has ended the event loop, the box says that the program ends.
TEST(UnexpectedError, AnErrorThatEndsTheProgramOffersTheSaveFirstInBothLanguages) {
    for (const bool spanish : {false, true}) {
        const std::unique_ptr<wxLocale> locale = kvtest::Interface(spanish);
        TempDir dir;
        kvtest::Driver d;
        CadForm& f = d.Frame();
        kvtest::DrawLine(d);
        Script().messageAnswers.push_back(wxYES);
        Script().paths.push_back(dir.File("rescued.kvr"));
        bool goesOn = true;
        try {
            throw std::bad_alloc();
        } catch (...) {
            goesOn = AnswerUnexpectedError(true);
        }
        EXPECT_FALSE(goesOn);
        ASSERT_EQ(Script().shown.size(), 1u);
        EXPECT_EQ(Script().shown[0].message,
                  spanish ? wxString::FromUTF8("El programa encontró un error que no esperaba (no hay memoria "
                                               "suficiente) y tiene que terminar. ¿Quiere guardar antes el dibujo "
                                               "con otro nombre?")
                          : wxString("The program met an error it did not expect (not enough memory) and has to "
                                     "end. Do you want to save the drawing under a new name first?"));
        EXPECT_TRUE(wxFileExists(dir.File("rescued.kvr")));
        EXPECT_EQ(f.lines.GetCount(), 1u);
    }
}

}  // namespace
