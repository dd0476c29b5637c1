// Saving through a temporary file: the target is replaced only by a complete
// write, keeps its permissions, and a failed save leaves the old file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "../save_test_support.h"
#include "formats/message_text.h"
#include "formats/safe_file.h"
#include "native_test_support.h"

namespace {

using savetest::Content;
using savetest::Put;

class NativeSave : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kv-save-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }
    // Names in the folder, so a leftover temporary file shows.
    size_t Entries() const {
        size_t n = 0;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.' || std::string(e->d_name).rfind(".kvr-save", 0) == 0;
        closedir(d);
        return n;
    }
    std::string dir_;
    TestDoc doc_;
};

TEST_F(NativeSave, BinaryReplacesTheFileAndKeepsItsMode) {
    const std::string path = Path("m.kvr");
    Put(path, "old");
    chmod(path.c_str(), 0640);
    doc_.lines.AddNew().SetP1(1, 2, 3);
    const NativeWriteResult r = SaveNativeBinaryFile(path, doc_.View());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(Content(path), EncodeNativeBinary(doc_.View()));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(NativeSave, SymbolicLinkKeepsPointingAtTheSavedFile) {
    const std::string real = Path("real.kvr");
    const std::string link = Path("link.kvr");
    Put(real, "old");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_TRUE(SaveNativeTextFile(link, doc_.View()).ok);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Content(real), EncodeNativeText(doc_.View()));
}

// A link whose file does not exist yet (relative, through a chain of links,
// or absolute) gets the file made where it points, and stays a link.
TEST_F(NativeSave, SymbolicLinkToAFileNotThereYetMakesItThere) {
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    doc_.lines.AddNew().SetP1(1, 2, 3);
    const struct {
        const char* link;
        std::string to;
        const char* file;
    } cases[] = {
        {"relative.kvr", "sub/one.kvr", "sub/one.kvr"},
        {"sub/up.kvr", "../two.kvr", "two.kvr"},
        {"absolute.kvr", Path("sub/three.kvr"), "sub/three.kvr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(symlink(c.to.c_str(), Path(c.link).c_str()), 0);
        EXPECT_TRUE(SaveNativeBinaryFile(Path(c.link), doc_.View()).ok);
        struct stat st;
        ASSERT_EQ(lstat(Path(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(lstat(Path(c.file).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(Content(Path(c.file)), EncodeNativeBinary(doc_.View()));
    }
    // A chain of two links, the last one dangling.
    ASSERT_EQ(symlink("relative.kvr", Path("chain.kvr").c_str()), 0);
    ASSERT_EQ(unlink(Path("sub/one.kvr").c_str()), 0);
    EXPECT_TRUE(SaveNativeTextFile(Path("chain.kvr"), doc_.View()).ok);
    EXPECT_EQ(Content(Path("sub/one.kvr")), EncodeNativeText(doc_.View()));
    // A chain is followed as far as the system follows one when it opens a
    // path (40 links) and no further: the save beyond says why, as Open fails.
    for (int links : {40, 41}) {
        SCOPED_TRACE(links);
        const std::string end = Path(("end-" + std::to_string(links) + ".kvr").c_str());
        std::string next = end;
        for (int i = 0; i < links; ++i) {
            const std::string name = Path(("hop-" + std::to_string(links) + "-" + std::to_string(i)).c_str());
            ASSERT_EQ(symlink(next.c_str(), name.c_str()), 0);
            next = name;
        }
        const NativeWriteResult saved = SaveNativeBinaryFile(next, doc_.View());
        EXPECT_EQ(saved.ok, links == 40);
        EXPECT_EQ(saved.error, links == 40 ? 0 : ELOOP);
        EXPECT_EQ(RegularFileExists(end), links == 40);
        Put(end, EncodeNativeBinary(doc_.View()));
        TestDoc opened;
        EXPECT_EQ(ReadNativeFile(next, dir_, opened.target).status == NativeReadStatus::kRead, links == 40);
    }
    // Links that point at each other lead to no file: nothing is made.
    ASSERT_EQ(symlink("loop-b.kvr", Path("loop-a.kvr").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.kvr", Path("loop-b.kvr").c_str()), 0);
    const size_t before = Entries();
    const NativeWriteResult r = SaveNativeBinaryFile(Path("loop-a.kvr"), doc_.View());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kSaveFailedMessage);
    EXPECT_EQ(r.messageArgument, Path("loop-a.kvr"));
    EXPECT_EQ(r.error, ELOOP);
    EXPECT_EQ(Entries(), before);
}

// A file with two names is rewritten where it is: both names see the new
// model. A write that fails leaves both with the old one.
TEST_F(NativeSave, FileWithTwoHardLinksIsRewrittenForBothNames) {
    const std::string one = Path("one.kvr");
    const std::string two = Path("two.kvr");
    Put(one, std::string(5000, 'o'));
    chmod(one.c_str(), 0640);
    ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
    EXPECT_EQ(SaveFileAtomically(one, [](const PieceWriter& write) { return write("new") && false; }).step,
              SaveStep::kWriteFailed);
    EXPECT_EQ(Content(two), std::string(5000, 'o'));
    EXPECT_EQ(Entries(), 2u);
    doc_.lines.AddNew().SetP1(1, 2, 3);
    EXPECT_TRUE(SaveNativeBinaryFile(one, doc_.View()).ok);
    EXPECT_EQ(Content(one), EncodeNativeBinary(doc_.View()));
    EXPECT_EQ(Content(two), EncodeNativeBinary(doc_.View()));
    struct stat a, b;
    ASSERT_EQ(stat(one.c_str(), &a), 0);
    ASSERT_EQ(stat(two.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(a.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), 2u);  // no temporary file left behind
}

TEST_F(NativeSave, FailedSavesLeaveTheOldFile) {
    // A folder where the file should go cannot be opened for writing.
    const std::string blocked = Path("dir.kvr");
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    NativeWriteResult r = SaveNativeBinaryFile(blocked, doc_.View());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.message, kSaveFailedMessage);
    EXPECT_EQ(r.error, EISDIR);
    EXPECT_EQ(Entries(), 1u);  // no temporary file left behind

    // A write that fails after the temporary file was made removes it.
    const std::string old = Path("old.kvr");
    Put(old, "old");
    EXPECT_EQ(SaveFileAtomically(old, [](const PieceWriter& write) { return write("new") && false; }).step,
              SaveStep::kWriteFailed);
    EXPECT_EQ(Content(old), "old");
    EXPECT_EQ(Entries(), 2u);

    r = SaveNativeBinaryFile(Path("missing/m.kvr"), doc_.View());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.opened);

    r = SaveNativeTextFile(Path("missing/m.kvr"), doc_.View());
    EXPECT_EQ(r.message, kSaveFailedMessage);
    EXPECT_EQ(r.messageArgument, Path("missing/m.kvr"));
    EXPECT_EQ(r.error, ENOENT);
}

// The user "nobody": the permission tests save as an ordinary user, since
// root may write any file whatever its mode.
using savetest::kNobody;
using savetest::kNogroup;

// Runs check in a child process that has become an ordinary user (when the
// tests run as root); the child's exit code is check's result, 0 for success.
int AsOrdinaryUser(const std::function<int()>& check) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)) _exit(99);
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// Gives a file or folder to the ordinary user (a test run by an ordinary user
// owns them already).
void GiveAway(const std::string& path) {
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNogroup), 0) << path;
    }
}

uid_t OwnerOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_uid;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Renaming over a file needs only the folder's permission: a file the user
// may not write is still refused, with the message of a file that cannot be
// opened for writing, and stays as it was.
TEST_F(NativeSave, WriteProtectedFileIsRefused) {
    chmod(dir_.c_str(), 0755);
    GiveAway(dir_);
    const std::string path = Path("locked.kvr");
    Put(path, "old");
    GiveAway(path);
    chmod(path.c_str(), 0444);
    doc_.lines.AddNew().SetP1(1, 2, 3);
    const int failed = AsOrdinaryUser([&] {
        const NativeWriteResult binary = SaveNativeBinaryFile(path, doc_.View());
        if (binary.ok || binary.opened || binary.message != kSaveFailedMessage || binary.error != EACCES) return 1;
        const NativeWriteResult text = SaveNativeTextFile(path, doc_.View());
        if (text.ok || text.message != kSaveFailedMessage || text.messageArgument != path || text.error != EACCES)
            return 2;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(Entries(), 1u);
}

// A file the user may write, in a folder where no new file can be made (nor
// the temporary file), is written in place: through a symbolic link too, with
// its mode and owner as they were.
TEST_F(NativeSave, FolderThatRefusesNewFilesIsWrittenInPlace) {
    const std::string path = Path("shared.kvr"), link = Path("link.kvr");
    Put(path, std::string(100000, 'x'));  // longer than the new content: the rest must go
    GiveAway(path);
    chmod(path.c_str(), 0640);
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    chmod(dir_.c_str(), geteuid() == 0 ? 0755 : 0555);  // the user may not add a file
    doc_.lines.AddNew().SetP1(1, 2, 3);
    const uid_t owner = OwnerOf(path);
    for (bool binary : {true, false}) {
        const int failed = AsOrdinaryUser([&] {
            const NativeWriteResult r =
                binary ? SaveNativeBinaryFile(link, doc_.View()) : SaveNativeTextFile(link, doc_.View());
            return r.ok ? 0 : 1;
        });
        EXPECT_EQ(failed, 0) << binary;
        EXPECT_EQ(Content(path), binary ? EncodeNativeBinary(doc_.View()) : EncodeNativeText(doc_.View()));
        EXPECT_EQ(ModeOf(path), 0640u);
        EXPECT_EQ(OwnerOf(path), owner);
        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(Entries(), 2u);
}

// The saved file keeps its owner: given back to the new file where the system
// allows it (root saving a user's file), and where it does not (a user saving
// a file that another user owns and lets others write) the file is written in
// place rather than changing hands.
TEST_F(NativeSave, SavedFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a second user";
    chmod(dir_.c_str(), 0777);
    const std::string users = Path("users.kvr"), roots = Path("roots.kvr");
    Put(users, "old");
    GiveAway(users);
    chmod(users.c_str(), 0600);
    EXPECT_TRUE(SaveNativeBinaryFile(users, doc_.View()).ok);
    EXPECT_EQ(OwnerOf(users), kNobody);
    EXPECT_EQ(ModeOf(users), 0600u);

    Put(roots, "old");
    chmod(roots.c_str(), 0666);
    EXPECT_EQ(AsOrdinaryUser([&] { return SaveNativeTextFile(roots, doc_.View()).ok ? 0 : 1; }), 0);
    EXPECT_EQ(OwnerOf(roots), 0u);
    EXPECT_EQ(ModeOf(roots), 0666u);
    EXPECT_EQ(Content(roots), EncodeNativeText(doc_.View()));
    EXPECT_EQ(Entries(), 2u);
}

TEST_F(NativeSave, TextExportRefusesToReplaceAFileThatIsNotText) {
    const std::string path = Path("image.kvr");
    Put(path, "\x89PNG\xFF\xFE\xFD");
    const NativeWriteResult r = SaveNativeTextFile(path, doc_.View());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Open file failed %s");
    EXPECT_EQ(r.messageArgument, path);
    EXPECT_EQ(Content(path), "\x89PNG\xFF\xFE\xFD");
}

TEST_F(NativeSave, OpenReadsBothSavedEncodings) {
    doc_.textures.push_back(dir_ + "/t.png");
    doc_.lines.AddNew().SetP0(0.5, 0, 0);
    for (bool binary : {false, true}) {
        const std::string path = Path(binary ? "b.kvr" : "t.kvr");
        EXPECT_TRUE((binary ? SaveNativeBinaryFile(path, doc_.View()) : SaveNativeTextFile(path, doc_.View())).ok);
        TestDoc back;
        const NativeReadResult r = ReadNativeFile(path, dir_, back.target);
        EXPECT_EQ(r.binary, binary);
        EXPECT_EQ(back.textures, doc_.textures);
        ASSERT_EQ(back.lines.GetCount(), 1u);
        EXPECT_EQ(back.lines[0].p0.x, 0.5);
    }
    TestDoc none;
    EXPECT_EQ(ReadNativeFile(Path("absent.kvr"), dir_, none.target).status, NativeReadStatus::kNotDecoded);
    EXPECT_EQ(ReadNativeFile(dir_, dir_, none.target).status, NativeReadStatus::kNotDecoded);
}

// Open reads UTF-8 and binary files in pieces instead of whole. A document large
// enough to span several pieces (texts and names whose strings straddle the
// piece edges) reads back exactly as from the bytes in memory; so do text files
// whose CR LF falls across a piece edge, lines longer than a piece, a cut-off
// binary file and a UTF-16 file.
TEST_F(NativeSave, OpenInPiecesReadsAsFromMemory) {
    const std::u16string long_text(200, u'x');
    for (int i = 0; i < 30000; ++i) {
        CadTriangle& t = doc_.triangles.AddNew();
        t.vertex0 = {i * 0.001, 1.0 / (i + 1), -i * 3.0};
        t.textureIndex = i % 3;
        if (i % 500 == 0) {
            CadText& text = doc_.texts.AddNew();
            text.text = long_text + u"é";
            text.fontName = "none";
            GroupName& name = doc_.names.AddNew();
            name.name = std::string(150 + i % 90, 'n');
            name.description = "d";
        }
        if (i % 7 == 0) {
            CadLine line;
            line.SetP0(i, 0.25, 0);
            line.isSnapLine = i % 3 == 0;
            doc_.groups.AddLine(line, 300 + i % 40);
        }
    }
    doc_.textures.push_back(dir_ + "/t.png");
    const auto same = [this](const std::string& path, const std::string& bytes) {
        TestDoc fromFile, fromMemory;
        const NativeReadResult a = ReadNativeFile(path, dir_, fromFile.target);
        const NativeReadResult b = fromMemory.Read(bytes, dir_);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.binary, b.binary);
        EXPECT_EQ(a.damaged, b.damaged);
        EXPECT_EQ(a.damagedAt, b.damagedAt);
        EXPECT_EQ(a.message, b.message);
        EXPECT_EQ(fromFile.target.lineTotal, fromMemory.target.lineTotal);
        EXPECT_EQ(fromFile.target.triangleTotal, fromMemory.target.triangleTotal);
        ExpectSameDocument(fromFile, fromMemory, 0);
        return fromFile.triangles.GetCount() + fromFile.lines.GetCount();
    };
    const std::string binaryPath = Path("b.kvr"), textPath = Path("t.kvr");
    ASSERT_TRUE(SaveNativeBinaryFile(binaryPath, doc_.View()).ok);
    ASSERT_TRUE(SaveNativeTextFile(textPath, doc_.View()).ok);
    const std::string binary = Content(binaryPath), text = Content(textPath);
    ASSERT_GT(binary.size(), 3u << 20);
    ASSERT_GT(text.size(), 3u << 20);
    EXPECT_EQ(same(binaryPath, binary), 30000u);
    EXPECT_EQ(same(textPath, text), 30000u);

    // A binary file cut in its triangles, a piece and a bit in.
    const std::string cut = binary.substr(0, (1u << 20) + 1000);
    Put(binaryPath, cut);
    same(binaryPath, cut);

    // Version 2.0 rows, one CR LF astride the first piece edge, one line
    // longer than a piece, bare CR and LF endings.
    std::string rows = "ver3data=2.0\r\nnumlines=0\r\nnumtriangles=0\r\nnumtextures=0\r\n[LINES]\r\n";
    while (rows.size() < (1u << 20) - 40) rows += "1,2,3,4,5,6,0,0,0,1,1,1\r\n";
    rows += std::string((1u << 20) - 1 - rows.size(), ' ') + "\r\n7,8,9,1,1,1,0,0,0,1,1,1\n";
    rows += std::string(3u << 20, '9') + "\r5,5,5,5,5,5,5,5,5,5,5,5\r[END]\r\n";
    Put(textPath, rows);
    EXPECT_GT(same(textPath, rows), 0u);

    // Two zero bytes past the first piece stop the text at their line, which
    // is counted from the file's start across the pieces read before.
    std::string zeros = rows.substr(0, (3u << 19) + 5) + std::string("\0\0", 2) + "1,2,3,4,5,6,0,0,0,1,1,1\r\n";
    Put(textPath, zeros);
    same(textPath, zeros);
    TestDoc zeroed;
    const NativeReadResult z = ReadNativeFile(textPath, dir_, zeroed.target);
    EXPECT_TRUE(z.damaged);
    EXPECT_GT(z.damagedAt, 40000u);

    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("ver3data=2.0\r\n\r\n\r\n\r\n[LINES]\r\n1,2,3,4,5,6,0,0,0,1,1,1\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    Put(textPath, utf16);
    same(textPath, utf16);
}

TEST(NativeExtension, AppendedUnlessTheLastDotEndsInKvr) {
    const std::pair<const char*, const char*> cases[] = {
        {"model", "model.kvr"},           {"model.kvr", "model.kvr"},
        {"model.KVR", "model.KVR.kvr"},   {"/home/a.kvr/model", "/home/a.kvr/model.kvr"},
        {"model.kvr.bak", "model.kvr.bak.kvr"}, {"/m/.kvr", "/m/.kvr"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WithNativeExtension(in), out) << in;
}

}  // namespace
