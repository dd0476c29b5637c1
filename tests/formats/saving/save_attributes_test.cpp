// Who may open a saved file: a save through a new file keeps the old file's
// access list, user attributes and exact mode bits (the access list's mask is
// no plain group right), in both encodings; a file saved under a new name gets
// what the folder's default access list and the umask give any new file, and
// a file without an access list gets none from the folder either.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../save_test_support.h"
#include "access_list.h"

namespace {

using savetest::Folder;

using acltest::Attribute;
using acltest::kAccess;
using acltest::kProject;
using acltest::kSharedAcl;
using acltest::Set;

class SaveAttributes : public ::testing::Test {
protected:
    void SetUp() override { savetest::AddTriangles(doc_, 50); }
    TestDoc doc_;
};

// The file of the report: mode 0640 with an access list that lets user 1234
// write, and a project attribute. Save and the text export each put a new
// file in its place (a new inode) that keeps all three.
TEST_F(SaveAttributes, ASaveKeepsTheAccessListTheAttributesAndTheMode) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Folder folder;
        const std::string model = folder.File("tower.kvr");
        savetest::Put(model, "old");
        ASSERT_EQ(chmod(model.c_str(), 0640), 0);
        const bool acl = Set(model, kAccess, kSharedAcl);
        const bool attribute = Set(model, kProject, "tower-B");
        if (!acl && !attribute) GTEST_SKIP() << "the test's filesystem keeps neither access lists nor attributes";
        const struct stat before = savetest::StatOf(model);
        const std::string list = Attribute(model, kAccess);
        ASSERT_EQ(list, acl ? kSharedAcl : "-");
        if (acl) {
            EXPECT_EQ(before.st_mode & 07777, 0660u);  // the group bits show the mask
        }
        ino_t inode = before.st_ino;
        for (int save = 0; save < 2; ++save) {
            ASSERT_TRUE(savetest::Save(model, doc_, binary).ok);
            const struct stat after = savetest::StatOf(model);
            EXPECT_NE(after.st_ino, inode) << "not saved through a new file";
            inode = after.st_ino;
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(Attribute(model, kAccess), list);
            EXPECT_EQ(Attribute(model, kProject), attribute ? "tower-B" : "-");
            EXPECT_EQ(savetest::Content(model), savetest::Encoded(doc_, binary));
        }
        EXPECT_EQ(folder.Entries(), 3u);
    }
}

// A model saved under a new name in a folder with a default access list gets
// that list, as any file made there does (the umask then counts for nothing);
// in a folder without one, the umask narrows its mode. A file saved over one
// without an access list gets none from the folder: it keeps what it had.
TEST_F(SaveAttributes, ANewFileGetsWhatTheFolderGivesAnOldOneKeepsWhatItHad) {
    Folder folder;
    savetest::Put(folder.File("plain.kvr"), "old");
    ASSERT_EQ(chmod(folder.File("plain.kvr").c_str(), 0604), 0);
    const mode_t umaskBefore = umask(027);
    ASSERT_TRUE(savetest::Save(folder.File("masked.kvr"), doc_, true).ok);
    EXPECT_EQ(savetest::StatOf(folder.File("masked.kvr")).st_mode & 07777, 0640u);
    const bool folderAcl = Set(folder.path, acltest::kDefault, kSharedAcl);
    if (folderAcl) {
        ASSERT_TRUE(savetest::Save(folder.File("shared.kvr"), doc_, true).ok);
        EXPECT_EQ(Attribute(folder.File("shared.kvr"), kAccess), kSharedAcl);
        EXPECT_EQ(savetest::StatOf(folder.File("shared.kvr")).st_mode & 07777, 0660u);
        ASSERT_TRUE(savetest::Save(folder.File("plain.kvr"), doc_, false).ok);
        EXPECT_EQ(Attribute(folder.File("plain.kvr"), kAccess), "-");
        EXPECT_EQ(savetest::StatOf(folder.File("plain.kvr")).st_mode & 07777, 0604u);
    }
    umask(umaskBefore);
    if (!folderAcl) GTEST_SKIP() << "the test's filesystem keeps no access lists";
}

}  // namespace
