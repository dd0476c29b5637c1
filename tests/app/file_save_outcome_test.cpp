// What Save, Save As, the exports and Open say of the file, in the box and in
// the history, in both languages: a save the system could not confirm on the
// disk counts as saved and says so; a rewrite whose old model could not be put
// back says the file may be damaged; Save, Save As over the file and Export
// keep its access list, attributes and mode; Open and every Insert of a file
// the user may not read name it and the system's reason. The saves' failures
// are injected through the table of system calls a save makes.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../formats/saving/access_list.h"
#include "../formats/saving/save_injection.h"
#include "mainwin/my_app.h"
#include "support/dialog_support.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/ordinary_reader.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::CountLines;
using kvtest::DrawLine;
using kvtest::Interface;
using kvtest::Script;
using kvtest::TempDir;

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

// The one box the command showed says the text of the interface's language
// under its caption, and so does one history line.
void ExpectSaid(const kvtest::Driver& d, bool spanish, const wxString& english, const char* spanishText) {
    const wxString said = spanish ? Utf8(spanishText) : english;
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].message, said);
    EXPECT_EQ(Script().shown[0].caption, spanish ? "Error fatal" : "Fatal error");
    EXPECT_EQ(CountLines(d, said), 1u);
}

enum class Command { kSaveAs, kExportKvr, kExportObj, kExportDxf };

void RunCommand(CadForm& f, Command command) {
    switch (command) {
        case Command::kSaveAs: f.OnSaveAs(*f.nullEvent); break;
        case Command::kExportKvr: f.OnExportNative(*f.nullEvent); break;
        case Command::kExportObj: f.OnExportObj(*f.nullEvent); break;
        case Command::kExportDxf: f.OnExportDxf(*f.nullEvent); break;
    }
}

}  // namespace

// The folder cannot be synced after the rename: the file holds the new
// content, the line says so, and Save As and Export give the document its
// file as for any save (title, no question before New); the exports still say
// what they wrote.
TEST(SaveOutcome, ASaveTheSystemCouldNotConfirmCountsAsSavedAndSaysSo) {
    kvtest::ProgramHost host;
    const struct {
        Command command;
        const char* name;
        bool documentsFile;
    } cases[] = {
        {Command::kSaveAs, "saved.kvr", true},
        {Command::kExportKvr, "exported.kvr", true},
        {Command::kExportObj, "exported.obj", false},
        {Command::kExportDxf, "exported.dxf", false},
    };
    for (bool spanish : {false, true}) {
        const std::unique_ptr<wxLocale> locale = Interface(spanish);
        for (const auto& c : cases) {
            SCOPED_TRACE((spanish ? "es " : "en ") + std::string(c.name));
            TempDir dir;
            kvtest::Driver d;
            CadForm& f = d.Frame();
            DrawLine(d);
            const wxString path = dir.File(c.name);
            Script().paths.push_back(path);
            Script().messageAnswers.push_back(wxOK);
            // The second sync is the folder's, after the new file's own.
            saveinject::WithFailing(saveinject::kFsync, 2, saveinject::Mode::kOnce, [&] { RunCommand(f, c.command); });
            ExpectSaid(d, spanish,
                       path + " was saved, but the system could not confirm that it is on the disk: Input/output error",
                       (path.utf8_string() + " se guardó, pero el sistema no pudo confirmar que esté en el disco: "
                                             "Error de entrada/salida").c_str());
            EXPECT_TRUE(wxFileExists(path));
            if (c.documentsFile) {
                EXPECT_EQ(f.GetTitle(), "Kelvaro--" + path);
                EXPECT_EQ(f.fileName.GetFullPath(), path);
                EXPECT_FALSE(f.DocumentChanged());
            } else {
                // What was written to it.
                const std::vector<wxString> h = d.History();
                EXPECT_EQ(std::count_if(h.begin(), h.end(), [&](const wxString& l) { return l.EndsWith(" " + path); }),
                          1);
            }
        }
    }
}

// A model with two names is rewritten in place; the new one is shorter, so the
// file is whole in neither form until it is cut. The sync before the cut fails
// and so does every write after it: the old model cannot be put back, and the
// line says the file may be damaged. The document is not saved.
TEST(SaveOutcome, ARewriteThatCannotPutTheOldModelBackSaysTheFileMayBeDamaged) {
    for (bool spanish : {false, true}) {
        const std::unique_ptr<wxLocale> locale = Interface(spanish);
        SCOPED_TRACE(spanish ? "es" : "en");
        TempDir dir;
        const wxString path = dir.File("shared.kvr");
        kvtest::WriteBytes(path, std::string(100000, 'o'));
        ASSERT_EQ(link(path.utf8_string().c_str(), dir.File("other.kvr").utf8_string().c_str()), 0);
        kvtest::Driver d;
        CadForm& f = d.Frame();
        DrawLine(d);
        f.fileName.Assign(path);
        Script().messageAnswers.push_back(wxOK);
        saveinject::WithFailing(saveinject::kFsync, 1, saveinject::Mode::kOnceThenAll, [&] { f.OnSave(*f.nullEvent); });
        ExpectSaid(d, spanish,
                   path + " may be damaged: the save failed (Input/output error) and its old content could not be put "
                          "back (Input/output error)",
                   (path.utf8_string() + " puede estar dañado: el guardado falló (Error de entrada/salida) y no se "
                                         "pudo restituir su contenido anterior (Error de entrada/salida)").c_str());
        EXPECT_TRUE(f.DocumentChanged());
    }
}

// The file of the report: mode 0640 with an access list that lets user 1234
// write, and a project attribute. File > Save, File > Save As over it and
// File > Export > KVR over it each keep all three.
TEST(SaveOutcome, SaveSaveAsAndExportKeepTheAccessListTheAttributeAndTheMode) {
    TempDir dir;
    const wxString path = dir.File("tower.kvr");
    const std::string file = path.utf8_string();
    kvtest::WriteBytes(path, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const bool acl = acltest::Set(file, acltest::kAccess, acltest::kSharedAcl);
    const bool attribute = acltest::Set(file, acltest::kProject, "tower-B");
    if (!acl && !attribute) GTEST_SKIP() << "the test's filesystem keeps neither access lists nor attributes";
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    kvtest::Driver d;
    CadForm& f = d.Frame();
    DrawLine(d);
    f.fileName.Assign(path);
    const std::function<void()> commands[] = {
        [&f] { f.OnSave(*f.nullEvent); },
        [&f, &path] {
            Script().paths.push_back(path);
            Script().messageAnswers.push_back(wxYES);  // replace it
            f.OnSaveAs(*f.nullEvent);
        },
        [&f, &path] {
            Script().paths.push_back(path);
            Script().messageAnswers.push_back(wxYES);
            f.OnExportNative(*f.nullEvent);
        },
    };
    for (size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(i);
        kvtest::WriteBytes(path, "old");
        commands[i]();
        EXPECT_TRUE(Script().messageAnswers.empty());
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_NE(kvtest::ReadBytes(path), "old");
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(acltest::Attribute(file, acltest::kAccess), acl ? acltest::kSharedAcl : "-");
        EXPECT_EQ(acltest::Attribute(file, acltest::kProject), attribute ? "tower-B" : "-");
    }
}

// A file of mode 200: Open and each Insert show the reader's own box and say
// in the history which file could not be opened and why, in both languages;
// nothing is read or placed.
TEST(OpenUnreadable, OpenAndEveryInsertNameTheFileAndTheReason) {
    kvtest::ProgramHost host;
    const struct {
        const char* name;
        void (CadForm::*command)(wxCommandEvent&);
        bool boxNamesFile;
    } cases[] = {
        {"model.kvr", &CadForm::OnOpen, false},       {"model.kvr", &CadForm::OnInsertNative, false},
        {"model.obj", &CadForm::OnInsertObj, true},   {"model.dxf", &CadForm::OnInsertDxf, false},
        {"model.3ds", &CadForm::OnInsert3ds, false},  {"model.md2", &CadForm::OnInsertMd2, false},
    };
    for (bool spanish : {false, true}) {
        const std::unique_ptr<wxLocale> locale = Interface(spanish);
        for (const auto& c : cases) {
            SCOPED_TRACE((spanish ? "es " : "en ") + std::string(c.name) + (c.command == &CadForm::OnOpen ? " open" : ""));
            TempDir dir;
            const wxString path = dir.File(c.name);
            kvtest::WriteBytes(path, "ver3data=4.0\r\nnumlines=0\r\nnumtriangles=0\r\nnumtextures=0\r\n");
            ASSERT_EQ(chmod(path.utf8_string().c_str(), 0200), 0);
            kvtest::Driver d;
            CadForm& f = d.Frame();
            Script().paths.push_back(path);
            Script().messageAnswers.push_back(wxOK);
            if (c.command == &CadForm::OnInsertMd2) {
                Script().dialogs.push_back([](wxDialog& frame) {
                    kvtest::Press(frame, wxID_OK);
                    return frame.GetReturnCode();
                });
            }
            {
                const kvtest::ReadAsOrdinaryUser reader;
                (f.*c.command)(*f.nullEvent);
            }
            const wxString said = (spanish ? "No se pudo abrir " : "Could not open ") + path + ": " +
                                  (spanish ? "Permiso denegado" : "Permission denied");
            EXPECT_EQ(CountLines(d, said), 1u);
            ASSERT_EQ(Script().shown.size(), 1u);
            const wxString box = spanish ? "Error al abrir" : "Open failed";
            EXPECT_EQ(Script().shown[0].message, c.boxNamesFile ? box + " " + path : box);
            EXPECT_EQ(Script().shown[0].caption, spanish ? "Error fatal" : "Fatal error");
            EXPECT_EQ(f.previewGroups.GetCount(), 0u);
            EXPECT_EQ(d.Prompt(), wxGetTranslation("Command:"));
            EXPECT_EQ(f.GetTitle(), "Kelvaro");
        }
    }
}
