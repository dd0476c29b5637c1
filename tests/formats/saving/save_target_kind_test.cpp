// A save over what is no regular file: a named pipe, a socket or a device,
// each made in the test's own folder (never the system's /dev/null), also at
// the end of a symbolic link, is refused by every writer before anything is
// made, in the words Open uses, and stays what it was; a link to a regular
// file is still saved through.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../dxf/dxf_test_support.h"
#include "../save_test_support.h"
#include "formats/message_text.h"
#include "formats/native_format.h"
#include "formats/obj/obj_file.h"
#include "formats/safe_file.h"

namespace {

using savetest::Folder;

bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return made;
}

// The null device, made as a node of the folder: only root may make one, and
// a container may refuse even root.
bool MakeNullDevice(const std::string& path) {
    return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// The kinds of node, each with how it is made; false when it could not be.
struct Kind {
    const char* name;
    std::function<bool(const std::string&)> make;
};

const Kind kKinds[] = {
    {"pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
    // Two names: a regular file so named is rewritten where it is instead.
    {"linked-pipe",
     [](const std::string& path) {
         return mkfifo(path.c_str(), 0644) == 0 && link(path.c_str(), (path + "-2").c_str()) == 0;
     }},
    {"socket", MakeSocket},
    {"null", MakeNullDevice},
};

// What each writer says of a save to path: empty when it saved.
using Writer = std::function<std::string(const std::string& path)>;

std::string Said(const NativeWriteResult& result) {
    if (result.ok) return "";
    return FillMessage(result.message, "s", result.messageArgument, SystemErrorText(result.error));
}

struct Document {
    TestDoc native;
    CadTriangleArray triangles;
    CadLineArray lines;
    CadTextArray texts;
    CadGroupArray groups;
    DxfHost host;  // the DXF templates; records the boxes the OBJ export shows

    Document() {
        CadLine& l = lines.AddNew();
        l.SetP1(1, 2, 3);
        native.lines.Append(l);
        CadGroup& group = groups.AGroup.AddNew();
        group.SetId(300);
        CadTriangle t;
        t.SetVertex1(Point3{1, 0, 0});
        t.SetVertex2(Point3{0, 1, 0});
        group.AddTriangle(t);
    }

    std::vector<std::pair<const char*, Writer>> Writers() {
        return {
            {"SaveFileAtomically",
             [](const std::string& path) {
                 const SaveOutcome outcome = SaveFileAtomically(path, "new content");
                 return outcome.Done() ? std::string() : SaveOutcomeText(path, outcome);
             }},
            {"Save", [this](const std::string& path) { return Said(SaveNativeBinaryFile(path, native.View())); }},
            {"Export KVR", [this](const std::string& path) { return Said(SaveNativeTextFile(path, native.View())); }},
            {"Export OBJ",
             [this](const std::string& path) {
                 host.boxes.clear();
                 if (ObjFile().Export(path, groups, {})) return std::string();
                 // Its one box, under the caption of every failed save.
                 const std::string caption = "Fatal error: ";
                 if (host.boxes.size() != 1) return std::to_string(host.boxes.size()) + " boxes";
                 const std::string& box = host.boxes[0];
                 return box.compare(0, caption.size(), caption) == 0 ? box.substr(caption.size()) : box;
             }},
            {"Export DXF",
             [this](const std::string& path) {
                 const DxfExportResult r = DxfFile().Export(path, triangles, lines, texts, groups, {});
                 if (r.written || r.messages.empty()) return std::string();
                 const DxfExportResult::Message& m = r.messages[0];
                 return FillMessage(m.text, "s", m.argument, SystemErrorText(m.error));
             }},
        };
    }
};

struct stat LstatOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

TEST(SaveTargetKind, APipeASocketOrADeviceIsRefusedByEveryWriterAndLeftAsItWas) {
    Document doc;
    SetModelHost(&doc.host);
    bool deviceMade = false;
    for (const auto& [writerName, write] : doc.Writers()) {
        for (const Kind& kind : kKinds) {
            for (bool throughLink : {false, true}) {
                SCOPED_TRACE(std::string(writerName) + ", " + kind.name + (throughLink ? " through a link" : ""));
                Folder folder;
                const std::string node = folder.File(kind.name);
                if (!kind.make(node)) {
                    ASSERT_STREQ(kind.name, "null") << "could not make the node";
                    continue;
                }
                deviceMade = deviceMade || S_ISCHR(LstatOf(node).st_mode);
                const std::string path = throughLink ? folder.File("link.kvr") : node;
                if (throughLink) {
                    ASSERT_EQ(symlink(kind.name, path.c_str()), 0);
                }
                // The pipe's reading end, held open so that a writer that
                // opened it to write would not wait, and what it wrote shows.
                const int reader = S_ISFIFO(LstatOf(node).st_mode) ? open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
                savetest::AgeFile(folder.path);
                const struct stat before = LstatOf(node), linkBefore = LstatOf(path);
                const size_t entries = folder.Entries();

                EXPECT_EQ(write(path), "Could not save " + path + ": Not a regular file: a named pipe, a device or a socket");

                const struct stat after = LstatOf(node), linkAfter = LstatOf(path);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_rdev, before.st_rdev);
                EXPECT_EQ(linkAfter.st_mode, linkBefore.st_mode);
                EXPECT_EQ(linkAfter.st_ino, linkBefore.st_ino);
                // Nothing was made in the folder, not even for a while.
                EXPECT_EQ(folder.Entries(), entries);
                EXPECT_TRUE(savetest::SameTime(LstatOf(folder.path).st_mtim, timespec{1000000000, 987654321}));
                if (reader >= 0) {
                    char byte = 0;
                    EXPECT_LE(read(reader, &byte, 1), 0) << "the save wrote into the pipe";
                    close(reader);
                }
            }
        }
    }
    if (!deviceMade) std::printf("[ NOTE ] no device node could be made here (root only): devices untried\n");
    SetModelHost(nullptr);
}

// The target becomes a named pipe while the content is written (a file was
// there, or none): the new file does not take the pipe's place.
TEST(SaveTargetKind, ATargetThatBecomesAPipeDuringTheSaveIsNotReplaced) {
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "over a file" : "a new name");
        Folder folder;
        const std::string path = folder.File("model.kvr");
        if (existed) savetest::Put(path, "old");
        const SaveOutcome outcome = SaveFileAtomically(path, [&path](const PieceWriter& write) {
            unlink(path.c_str());
            return mkfifo(path.c_str(), 0644) == 0 && write("new");
        });
        EXPECT_FALSE(outcome.Saved());
        EXPECT_EQ(SaveOutcomeText(path, outcome),
                  "Could not save " + path + ": Not a regular file: a named pipe, a device or a socket");
        EXPECT_TRUE(S_ISFIFO(LstatOf(path).st_mode));
        EXPECT_EQ(folder.Entries(), 3u);  // ".", ".." and the pipe
    }
}

// A link to a regular file is saved through by every writer, and stays a link.
TEST(SaveTargetKind, ALinkToARegularFileIsStillSavedThrough) {
    Document doc;
    SetModelHost(&doc.host);
    for (const auto& [writerName, write] : doc.Writers()) {
        SCOPED_TRACE(writerName);
        Folder folder;
        const std::string file = folder.File("model"), link = folder.File("link.kvr");
        savetest::Put(file, "old\n");
        ASSERT_EQ(symlink("model", link.c_str()), 0);
        EXPECT_EQ(write(link), "");
        EXPECT_TRUE(S_ISLNK(LstatOf(link).st_mode));
        EXPECT_TRUE(S_ISREG(LstatOf(file).st_mode));
        EXPECT_NE(savetest::Content(file), "old\n");
        EXPECT_EQ(folder.Entries(), 4u);  // ".", "..", the file and the link
    }
    SetModelHost(nullptr);
}

}  // namespace
