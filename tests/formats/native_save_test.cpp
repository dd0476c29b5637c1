// Saving through a temporary file: the target is replaced only by a complete
// write, keeps its permissions, and a failed save leaves the old file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "formats/safe_file.h"
#include "native_test_support.h"

namespace {

// Each test gets a fresh folder under /tmp and an empty TestDoc, so files and leftovers from one
// test never reach another.
class NativeSave : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/kv-save-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The folder is removed through the shell; the single quotes keep the path one argument.
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }
    static std::string Content(const std::string& path) {
        std::string bytes;
        // The result of ReadWholeFile is not checked, so a file that cannot be read compares as an
        // empty string.
        ReadWholeFile(path, bytes);
        return bytes;
    }
    static void Put(const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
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
    // A mode other than the usual default, so the later check shows the saved file kept the old
    // mode rather than getting a fresh one.
    chmod(path.c_str(), 0640);
    doc_.lines.AddNew().SetP1(1, 2, 3);
    const NativeWriteResult r = SaveNativeBinaryFile(path, doc_.View());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(Content(path), EncodeNativeBinary(doc_.View()));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only m.kvr remains, so the temporary file was renamed over it or removed.
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(NativeSave, SymbolicLinkKeepsPointingAtTheSavedFile) {
    const std::string real = Path("real.kvr");
    const std::string link = Path("link.kvr");
    Put(real, "old");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_TRUE(SaveNativeTextFile(link, doc_.View()).ok);
    struct stat st;
    // lstat looks at the link itself: it must still be a link, while the text went into the file
    // it points at.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Content(real), EncodeNativeText(doc_.View()));
}

TEST_F(NativeSave, FailedSavesLeaveTheOldFile) {
    // A folder where the file should go: the rename fails after a full write.
    const std::string blocked = Path("dir.kvr");
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    NativeWriteResult r = SaveNativeBinaryFile(blocked, doc_.View());
    EXPECT_FALSE(r.ok);
    // opened is true because the temporary file was created and written; only the final step onto
    // the folder failed.
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.message, "Open failed");
    EXPECT_EQ(Entries(), 1u);  // no temporary file left behind

    // The parent folder does not exist, so not even the temporary file can be created and opened
    // stays false.
    r = SaveNativeBinaryFile(Path("missing/m.kvr"), doc_.View());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.opened);

    r = SaveNativeTextFile(Path("missing/m.kvr"), doc_.View());
    EXPECT_EQ(r.message, "Create file failed %s");
    EXPECT_EQ(r.messageArgument, Path("missing/m.kvr"));
}

TEST_F(NativeSave, TextExportRefusesToReplaceAFileThatIsNotText) {
    const std::string path = Path("image.kvr");
    // Bytes that are not text, so the text export must refuse and leave them unchanged.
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
    // The same document is saved as text and then as binary. Each is read back with
    // ReadNativeFile, which reports through binary which encoding it found.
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
    // A folder passed as the file path is also not decoded.
    EXPECT_EQ(ReadNativeFile(dir_, dir_, none.target).status, NativeReadStatus::kNotDecoded);
}

TEST(NativeExtension, AppendedUnlessTheLastDotEndsInKvr) {
    // The match is case-sensitive and looks only at the file name. "model.KVR" and "model.kvr.bak"
    // get the extension, "/home/a.kvr/model" is not saved by the dot in its folder, and "/m/.kvr"
    // is left as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"model", "model.kvr"},           {"model.kvr", "model.kvr"},
        {"model.KVR", "model.KVR.kvr"},   {"/home/a.kvr/model", "/home/a.kvr/model.kvr"},
        {"model.kvr.bak", "model.kvr.bak.kvr"}, {"/m/.kvr", "/m/.kvr"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WithNativeExtension(in), out) << in;
}

}  // namespace
