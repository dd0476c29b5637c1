// Helpers of the save tests: models whose numbers all differ, folders of their
// own (a filesystem mounted there when the system lets the test mount one),
// files' bytes and times, and the ordinary user the tests save as.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/safe_file.h"
#include "native_doc.h"

namespace savetest {

// The ordinary user: root may make a file in any folder and write any file,
// so only another user meets the refusals.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// A model of n triangles whose numbers all differ, as a drawn model's do.
inline void AddTriangles(TestDoc& doc, int n) {
    for (int i = 0; i < n; ++i) {
        CadTriangle& t = doc.triangles.AddNew();
        t.vertex0 = {i * 0.731, -i * 1.3917, i * 0.0277};
        t.vertex1 = {i * 0.512 + 1.25, i * 3.1, -0.75};
        t.vertex2 = {-i * 2.2, 0.333 * i, i * 9.07};
    }
}

inline std::string Encoded(const TestDoc& doc, bool binary) {
    return binary ? EncodeNativeBinary(doc.View()) : EncodeNativeText(doc.View());
}

inline NativeWriteResult Save(const std::string& path, const TestDoc& doc, bool binary) {
    return binary ? SaveNativeBinaryFile(path, doc.View()) : SaveNativeTextFile(path, doc.View());
}

inline std::string Content(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

inline void Put(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A time long past that a file is given, so that any change of it shows.
inline void AgeFile(const std::string& path) {
    const timespec times[2] = {{1000000000, 123456789}, {1000000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

inline struct stat StatOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

inline bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A folder for one case: a temporary folder, or a filesystem of its own
// mounted there (when the system lets the test mount one; always unmounted).
class Folder {
public:
    explicit Folder(const char* type = nullptr, const char* options = nullptr) {
        char tmpl[] = "/tmp/kv-savefail-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        path = tmpl;
        chmod(path.c_str(), 0755);  // the ordinary user reaches the files in it
        mounted_ = type != nullptr && mount("none", path.c_str(), type, 0, options) == 0;
    }
    ~Folder() {
        if (path.empty()) return;
        chmod(path.c_str(), 0755);
        if (mounted_) umount2(path.c_str(), MNT_DETACH);
        std::system(("rm -rf '" + path + "'").c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    bool Mounted() const { return mounted_; }
    std::string File(const char* name) const { return path + "/" + name; }
    // Room left for an ordinary user's files, in bytes.
    unsigned long long Room() const {
        struct statvfs vfs {};
        statvfs(path.c_str(), &vfs);
        return static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    }
    // A filler file that leaves room bytes free.
    void LeaveRoom(unsigned long long room) const {
        const unsigned long long now = Room();
        ASSERT_GT(now, room);
        const int fd = open(File("filler").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(fallocate(fd, 0, 0, static_cast<off_t>(now - room)), 0);
        close(fd);
    }
    // Its names, "." and ".." included: a temporary file left behind shows.
    size_t Entries() const {
        size_t n = 0;
        DIR* d = opendir(path.c_str());
        while (d != nullptr && readdir(d) != nullptr) ++n;
        if (d != nullptr) closedir(d);
        return n;
    }
    std::string path;

private:
    bool mounted_ = false;
};

}  // namespace savetest
