// Save, Save As, Export to the document's file and every Export over a named
// pipe, and (as root) over a null device made in the test's own folder, in
// both languages: the box and the history say "Could not save PATH: Not a
// regular file: ...", as Open says of such a file; the node stays what it
// was, no file is left beside it, and the document keeps its file and stays
// unsaved.
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "mainwin/my_app.h"
#include "support/document_support.h"
#include "support/driver.h"
#include "support/file_support.h"
#include "support/scripted_modal.h"

namespace {

using kvtest::CountLines;
using kvtest::Interface;
using kvtest::Script;
using kvtest::TempDir;

struct Command {
    const char* name;
    const char* extension;
    void (CadForm::*run)(wxCommandEvent&);
    bool asksPath;  // through the save dialog; else to the document's file
};

const Command kCommands[] = {
    {"Save", ".kvr", &CadForm::OnSave, false},
    {"Save As", ".kvr", &CadForm::OnSaveAs, true},
    {"Export KVR", ".kvr", &CadForm::OnExportNative, true},
    {"Export KVR to its file", ".kvr", &CadForm::SaveNativeText, false},
    {"Export OBJ", ".obj", &CadForm::OnExportObj, true},
    {"Export DXF", ".dxf", &CadForm::OnExportDxf, true},
};

// The names in the folder other than "." and "..".
size_t Names(const wxString& folder) {
    size_t n = 0;
    DIR* d = opendir(folder.utf8_string().c_str());
    while (dirent* e = d != nullptr ? readdir(d) : nullptr)
        n += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
    if (d != nullptr) closedir(d);
    return n;
}

TEST(SaveRefused, APipeOrADeviceIsRefusedBySaveSaveAsAndEveryExportAndLeftAsItWas) {
    kvtest::ProgramHost host;
    const struct {
        const char* name;
        mode_t kind;
    } nodes[] = {{"pipe", S_IFIFO}, {"null", S_IFCHR}};
    for (bool spanish : {false, true}) {
        const std::unique_ptr<wxLocale> locale = Interface(spanish);
        for (const auto& node : nodes) {
            for (const Command& c : kCommands) {
                SCOPED_TRACE(std::string(spanish ? "es " : "en ") + node.name + ", " + c.name);
                TempDir dir;
                const wxString path = dir.File(wxString(node.name) + c.extension);
                const std::string file = path.utf8_string();
                // Only root may make a device, and a container may refuse even root.
                if (mknod(file.c_str(), node.kind | 0644, makedev(1, 3)) != 0) {
                    ASSERT_EQ(node.kind, static_cast<mode_t>(S_IFCHR)) << std::strerror(errno);
                    continue;
                }
                struct stat before {};
                ASSERT_EQ(lstat(file.c_str(), &before), 0);
                kvtest::Driver d;
                CadForm& f = d.Frame();
                kvtest::DrawLine(d);
                if (c.asksPath) Script().paths.push_back(path);
                else f.fileName.Assign(path);
                Script().messageAnswers.push_back(wxOK);
                (f.*c.run)(*f.nullEvent);

                const wxString said =
                    spanish ? wxString::FromUTF8("No se pudo guardar " + file +
                                                 ": No es un archivo normal: una tubería con nombre, un "
                                                 "dispositivo o un socket")
                            : "Could not save " + path + ": Not a regular file: a named pipe, a device or a socket";
                ASSERT_EQ(Script().shown.size(), 1u);
                EXPECT_EQ(Script().shown[0].message, said);
                EXPECT_EQ(Script().shown[0].caption, spanish ? "Error fatal" : "Fatal error");
                EXPECT_EQ(CountLines(d, said), 1u);
                EXPECT_TRUE(Script().messageAnswers.empty());
                struct stat after {};
                ASSERT_EQ(lstat(file.c_str(), &after), 0);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_rdev, before.st_rdev);
                EXPECT_EQ(Names(dir.path), 1u);
                EXPECT_TRUE(f.DocumentChanged());
                EXPECT_EQ(f.fileName.GetFullPath(), c.asksPath ? wxString() : path);
                EXPECT_EQ(f.GetTitle(), "Kelvaro");
            }
        }
    }
}

}  // namespace
