// The memory a read may take, measured against stand-in /proc and control
// group trees: the address-space limit beside what the process maps, control
// groups of both versions (their parents, the file cache the kernel takes
// back, swap), and the system's available memory; and where nothing can be
// told, no limit. Small files are taken without looking.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/safe_file.h"
#include "save_test_support.h"

namespace {

using savetest::Folder;

// One mebibyte; every size in the cases is a multiple of it, so the expected figures read as MiB
// sums.
constexpr unsigned long long kMiB = 1ull << 20;

// The text of a control group value file: a decimal count of bytes and a newline.
std::string Bytes(unsigned long long n) { return std::to_string(n) + "\n"; }

// A line of meminfo, in kB.
std::string MeminfoLine(const char* key, unsigned long long bytes) {
    // meminfo counts kB, so bytes are divided by 1024; the division truncates, which loses nothing
    // for the whole-MiB sizes used here.
    return std::string(key) + ":   " + std::to_string(bytes / 1024) + " kB\n";
}

// A machine of 8 GiB available and 1 GiB of free swap, unless a case says otherwise.
const std::string kMeminfo = "MemTotal:       16000000 kB\n" + MeminfoLine("MemFree", 2048 * kMiB) +
                             MeminfoLine("MemAvailable", 8192 * kMiB) + MeminfoLine("SwapTotal", 2048 * kMiB) +
                             MeminfoLine("SwapFree", 1024 * kMiB);

// Version 1 mounts: the memory controller's hierarchy at /sys/fs/cgroup/memory, beside a tmpfs and
// a unified cgroup2 mount that hold no memory limit.
const char kV1Mounts[] =
    "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
// Only the "memory" line names the memory group, /box, which joined to that mount gives kV1; the
// "0::/" line puts the unified group at its root.
const char kV1Groups[] = "9:name=systemd:/\n4:memory:/box\n1:cpu:/\n0::/\n";
const char kV1[] = "/sys/fs/cgroup/memory/box";

// A single cgroup2 mount whose root is the hierarchy's root, so the group path joins straight onto
// /sys/fs/cgroup.
const char kV2Mounts[] = "30 22 0:27 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
const char kV2Groups[] = "0::/app.slice/box\n";
const char kV2[] = "/sys/fs/cgroup/app.slice/box";
const char kV2Parent[] = "/sys/fs/cgroup/app.slice";

// The text of a memory.stat with these entries.
std::string Stat(std::initializer_list<std::pair<const char*, unsigned long long>> entries) {
    // Each entry becomes a "key value" line, in the given order.
    std::string text;
    for (const auto& entry : entries) text += std::string(entry.first) + " " + std::to_string(entry.second) + "\n";
    return text;
}

using Tree = std::vector<std::pair<std::string, std::string>>;

struct Case {
    const char* what;
    Tree files;
    unsigned long long expected;
};

// statm counts pages, so a mapped size in bytes is written as bytes / kPage.
const unsigned long long kPage = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
// The default meminfo's MemAvailable of 8192 MiB plus SwapFree of 1024 MiB: the room when no other
// limit applies.
const unsigned long long kMachine = (8192 + 1024) * kMiB;

std::vector<Case> Cases() {
    const Tree v1Tree = {{"/proc/self/cgroup", kV1Groups}, {"/proc/self/mountinfo", kV1Mounts}};
    const Tree v2Tree = {{"/proc/self/cgroup", kV2Groups}, {"/proc/self/mountinfo", kV2Mounts}};
    // Appends to a copy of the tree; an entry for a path already present is written later and so
    // overwrites the earlier file, which is how cases change one v2Cached file.
    const auto with = [](Tree tree, const Tree& more) {
        tree.insert(tree.end(), more.begin(), more.end());
        return tree;
    };
    // These strings let group file paths be built with +.
    const std::string v1 = kV1, v2 = kV2, parent = kV2Parent;
    // The group: 1 GiB, 960 MiB charged of which 900 MiB file cache.
    const Tree v2Cached = with(v2Tree, {{v2 + "/memory.max", Bytes(1024 * kMiB)},
                                    {v2 + "/memory.current", Bytes(960 * kMiB)},
                                    {v2 + "/memory.stat", Stat({{"anon", 60 * kMiB},
                                                                {"file", 900 * kMiB},
                                                                {"active_file", 400 * kMiB},
                                                                {"inactive_file", 500 * kMiB},
                                                                {"file_dirty", 0},
                                                                {"file_writeback", 0}})},
                                    {v2 + "/memory.swap.max", "0\n"}});
    // Worked numbers: address space 1024 - 256 = 768; version 1 1024 - (960 - 900) plus 1024 free
    // swap, the 1-byte inactive_file entry playing no part; with memsw the result is 1280 - (1024
    // - 900) = 1156, below 964 + 1024; version 2 1024 - (960 - 900) = 964, or with dirty and
    // writeback pages 1024 - (960 - (900 - 120)) = 844; parent 1536 - (1500 - 14) = 50; swap
    // capped at 64 - 16 = 48 or a parent's 32; namespace and blank cases 100 - 40 = 60; tightest
    // min(964, 1024 - 512, 300 + 0) = 300.
    return {
        {"the available memory and free swap", {}, kMachine},
        {"no MemAvailable: nothing told", {{"/proc/meminfo", "MemTotal: 1000 kB\nSwapFree: 0 kB\n"}}, SIZE_MAX},
        {"no meminfo at all: nothing told", {{"/proc/meminfo", ""}}, SIZE_MAX},
        {"an address-space limit less what the process maps",
         {{"/proc/self/limits",
           "Limit                     Soft Limit           Hard Limit           Units     \n"
           "Max stack size            8388608              unlimited            bytes     \n"
           "Max address space         1073741824           unlimited            bytes     \n"},
          {"/proc/self/statm", std::to_string(256 * kMiB / kPage) + " 446 418 5 0 123 0\n"}},
         768 * kMiB},
        {"an address space mapped beyond its limit leaves nothing",
         {{"/proc/self/limits", "Max address space         1048576              unlimited            bytes\n"},
          {"/proc/self/statm", std::to_string(256 * kMiB / kPage) + " 1 1 1 0 1 0\n"}},
         0},
        {"an unlimited address space",
         {{"/proc/self/limits", "Max address space         unlimited            unlimited            bytes\n"},
          {"/proc/self/statm", "99999999 1 1 1 0 1 0\n"}},
         kMachine},
        {"version 1: the limit less the usage beside the inactive file cache, with free swap",
         with(v1Tree, {{v1 + "/memory.limit_in_bytes", Bytes(1024 * kMiB)},
                   {v1 + "/memory.usage_in_bytes", Bytes(960 * kMiB)},
                   {v1 + "/memory.stat", Stat({{"inactive_file", 1}, {"total_inactive_file", 900 * kMiB}})}}),
         (1024 - 60 + 1024) * kMiB},
        {"version 1: the hierarchy's tighter limit",
         with(v1Tree, {{v1 + "/memory.limit_in_bytes", Bytes(1024 * kMiB)},
                   {v1 + "/memory.usage_in_bytes", Bytes(960 * kMiB)},
                   {v1 + "/memory.stat", Stat({{"hierarchical_memory_limit", 512 * kMiB},
                                               {"total_inactive_file", 900 * kMiB}})}}),
         (512 - 60 + 1024) * kMiB},
        {"version 1: memory and swap together",
         with(v1Tree, {{v1 + "/memory.limit_in_bytes", Bytes(1024 * kMiB)},
                   {v1 + "/memory.usage_in_bytes", Bytes(960 * kMiB)},
                   {v1 + "/memory.memsw.limit_in_bytes", Bytes(1280 * kMiB)},
                   {v1 + "/memory.memsw.usage_in_bytes", Bytes(1024 * kMiB)},
                   {v1 + "/memory.stat", Stat({{"total_inactive_file", 900 * kMiB}})}}),
         (1280 - 124) * kMiB},
        {"version 1: a limit never set",
         with(v1Tree, {{v1 + "/memory.limit_in_bytes", "9223372036854771712\n"},
                   {v1 + "/memory.usage_in_bytes", Bytes(960 * kMiB)},
                   {v1 + "/memory.stat", Stat({{"hierarchical_memory_limit", 9223372036854771712ull}})}}),
         kMachine},
        {"version 1: a hierarchy that is not mounted tells nothing",
         {{"/proc/self/cgroup", kV1Groups},
          {"/proc/self/mountinfo", "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"},
          {v1 + "/memory.limit_in_bytes", Bytes(kMiB)}},
         kMachine},
        {"version 2: the file cache the kernel takes back is room", v2Cached, 964 * kMiB},
        {"version 2: dirty file pages and pages being written are not",
         with(v2Cached, {{v2 + "/memory.stat", Stat({{"active_file", 400 * kMiB},
                                                     {"inactive_file", 500 * kMiB},
                                                     {"file_dirty", 100 * kMiB},
                                                     {"file_writeback", 20 * kMiB}})}}),
         844 * kMiB},
        {"version 2: a parent's tighter room",
         with(v2Cached, {{parent + "/memory.max", Bytes(1536 * kMiB)},
                         {parent + "/memory.current", Bytes(1500 * kMiB)},
                         {parent + "/memory.stat", Stat({{"inactive_file", 14 * kMiB}})}}),
         50 * kMiB},
        {"version 2: a parent without a limit",
         with(v2Cached, {{parent + "/memory.max", "max\n"}, {parent + "/memory.current", Bytes(9000 * kMiB)}}),
         964 * kMiB},
        {"version 2: swap where the group may swap without limit",
         with(v2Cached, {{v2 + "/memory.swap.max", "max\n"}, {v2 + "/memory.swap.current", Bytes(0)}}),
         (964 + 1024) * kMiB},
        {"version 2: swap within memory.swap.max",
         with(v2Cached, {{v2 + "/memory.swap.max", Bytes(64 * kMiB)}, {v2 + "/memory.swap.current", Bytes(16 * kMiB)}}),
         (964 + 48) * kMiB},
        {"version 2: swap within a parent's memory.swap.max",
         with(v2Cached, {{v2 + "/memory.swap.max", "max\n"}, {parent + "/memory.swap.max", Bytes(32 * kMiB)},
                         {parent + "/memory.swap.current", Bytes(0)}}),
         (964 + 32) * kMiB},
        {"version 2: no limit anywhere",
         with(v2Tree, {{v2 + "/memory.max", "max\n"}, {v2 + "/memory.current", Bytes(960 * kMiB)}}), kMachine},
        {"version 2: the group below a mount of its namespace's root",
         {{"/proc/self/cgroup", "0::/app.slice/box\n"},
          {"/proc/self/mountinfo", "30 22 0:27 /app.slice /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
          {"/sys/fs/cgroup/box/memory.max", Bytes(100 * kMiB)},
          {"/sys/fs/cgroup/box/memory.current", Bytes(40 * kMiB)},
          {"/sys/fs/cgroup/box/memory.swap.max", "0\n"}},
         60 * kMiB},
        {"version 2: a mount point with a blank",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", "30 22 0:27 / /sys/fs/my\\040groups rw - cgroup2 cgroup2 rw\n"},
          {"/sys/fs/my groups/box/memory.max", Bytes(100 * kMiB)},
          {"/sys/fs/my groups/box/memory.current", Bytes(40 * kMiB)},
          {"/sys/fs/my groups/box/memory.swap.max", "0\n"}},
         60 * kMiB},
        {"the tightest of every limit",
         with(v2Cached, {{"/proc/self/limits", "Max address space         1073741824           unlimited            bytes\n"},
                         {"/proc/self/statm", std::to_string(512 * kMiB / kPage) + " 1 1 1 0 1 0\n"},
                         {"/proc/meminfo", MeminfoLine("MemAvailable", 300 * kMiB) + MeminfoLine("SwapFree", 0)}}),
         300 * kMiB},
    };
}

// Writes each file under root, making its folders first.
void WriteTree(const std::string& root, const Tree& files) {
    for (const auto& file : files) {
        const std::string path = root + file.first;
        // Starts past root's own length and the file's leading slash, creating each prefix that
        // ends at a later slash; a folder that already exists fails mkdir harmlessly, and the last
        // component is never made a folder.
        for (size_t at = root.size() + 1; (at = path.find('/', at)) != std::string::npos; ++at)
            mkdir(path.substr(0, at).c_str(), 0755);
        // The stream truncates, so a path listed twice keeps its last content.
        std::ofstream(path) << file.second;
    }
}

// Each case gets a fresh folder so no file from an earlier case is seen.
TEST(MemoryRoom, EveryLimitOfAStandInTreeCountsAndNothingElse) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        Folder folder;
        // The machine's memory unless the case has a meminfo of its own.
        Tree files = {{"/proc/meminfo", kMeminfo}};
        for (const auto& file : c.files) {
            // A case with its own meminfo drops the default entirely, so the empty and
            // MemAvailable-less meminfo cases are not rescued by it.
            if (file.first == "/proc/meminfo") files.clear();
        }
        // The case's files follow, so they also overwrite any same-named default.
        files.insert(files.end(), c.files.begin(), c.files.end());
        WriteTree(folder.path, files);
        // The expected value is cast so both sides compare as size_t.
        EXPECT_EQ(AvailableMemoryUnder(folder.path), static_cast<size_t>(c.expected));
    }
}

TEST(MemoryRoom, AFileUpToTheThresholdIsTakenWithoutLooking) {
    // Sizes from 0 up to and including kMemoryCheckAbove return kMemoryCheckAbove itself, without
    // reading any memory figure.
    EXPECT_EQ(RoomForRead(0), kMemoryCheckAbove);
    EXPECT_EQ(RoomForRead(kMemoryCheckAbove), kMemoryCheckAbove);
    // The machine's own figure beyond it: some memory, never nothing.
    EXPECT_GT(RoomForRead(kMemoryCheckAbove + 1), 0u);
    // The gauge by default points at RoomForRead.
    EXPECT_EQ(AvailableMemoryGauge(), &RoomForRead);
}

}  // namespace
