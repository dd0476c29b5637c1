// How much memory a read may take: the system's available memory and free
// swap, within the process's address-space limit and its control group's
// limit (version 1 or 2), as /proc and the control group's files tell it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/safe_file.h"

namespace {

using Bytes = unsigned long long;
// No limit, or nothing that can be told.
constexpr Bytes kNoLimit = ULLONG_MAX;
// Version 1 writes a limit that was never set as the largest page count it
// keeps, just under 2^63; anything from 2^62 on is no limit a machine has.
constexpr Bytes kUnsetLimit = Bytes{1} << 62;

Bytes Sum(Bytes a, Bytes b) { return a > kNoLimit - b ? kNoLimit : a + b; }
Bytes Times(Bytes a, Bytes b) { return b != 0 && a > kNoLimit / b ? kNoLimit : a * b; }
Bytes Less(Bytes a, Bytes b) { return a > b ? a - b : 0; }

// The system's small files (/proc, /sys) under one root folder.
class SystemFiles {
public:
    explicit SystemFiles(std::string root) : root_(std::move(root)) {
        while (!root_.empty() && root_.back() == '/') root_.pop_back();
    }
    // The file read whole; empty when unreadable. None is larger than a few
    // pages, so a megabyte bounds a file that is not what it should be.
    std::string Read(const std::string& path) const {
        std::string text;
        const int fd = open((root_ + path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return text;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || text.size() > (size_t{1} << 20)) break;
            text.append(buffer, static_cast<size_t>(got));
        }
        close(fd);
        return text;
    }

private:
    std::string root_;
};

// The unsigned number that the text starts with (blanks before it skipped);
// false for anything else ("max", "unlimited", nothing).
bool LeadingNumber(std::string_view text, Bytes& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const Bytes digit = static_cast<Bytes>(text[i] - '0');
        value = value > (kNoLimit - digit) / 10 ? kNoLimit : value * 10 + digit;
    }
    return true;
}

// Calls take(line) for each line until it returns true.
template <class Take>
void ForEachLine(std::string_view text, Take take) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (take(text.substr(at, end - at))) return;
        at = end + 1;
    }
}

// The number after key on the line that starts with it, key followed by
// separator ("MemAvailable:   1234 kB", "inactive_file 8192").
bool KeyedNumber(std::string_view text, std::string_view key, char separator, Bytes& value) {
    bool found = false;
    ForEachLine(text, [&](std::string_view line) {
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != separator)
            return false;
        found = LeadingNumber(line.substr(key.size() + 1), value);
        return true;
    });
    return found;
}

Bytes StatOrZero(std::string_view stat, std::string_view key) {
    Bytes value = 0;
    return KeyedNumber(stat, key, ' ', value) ? value : 0;
}

// A control group file that holds one number, or kNoLimit ("max", missing).
Bytes GroupNumber(const SystemFiles& files, const std::string& path) {
    Bytes value = 0;
    return LeadingNumber(files.Read(path), value) ? value : kNoLimit;
}

// What the address-space limit leaves: its soft value less what the process
// maps now (the first field of statm, in pages).
Bytes AddressSpaceRoom(const SystemFiles& files) {
    Bytes limit = kNoLimit;
    ForEachLine(files.Read("/proc/self/limits"), [&limit](std::string_view line) {
        static constexpr std::string_view kKey = "Max address space";
        if (line.substr(0, kKey.size()) != kKey) return false;
        if (!LeadingNumber(line.substr(kKey.size()), limit)) limit = kNoLimit;
        return true;
    });
    if (limit == kNoLimit) return kNoLimit;
    Bytes pages = 0;
    if (!LeadingNumber(files.Read("/proc/self/statm"), pages)) return kNoLimit;
    const long pageSize = sysconf(_SC_PAGESIZE);
    return Less(limit, Times(pages, static_cast<Bytes>(pageSize > 0 ? pageSize : 4096)));
}

// Splits a line at blanks.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// A path of mountinfo, whose blanks and backslashes stand as octal escapes.
std::string Unescaped(std::string_view field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

bool ListHas(std::string_view list, std::string_view item) {
    size_t at = 0;
    while (at <= list.size()) {
        const size_t end = std::min(list.find(',', at), list.size());
        if (list.substr(at, end - at) == item) return true;
        at = end + 1;
    }
    return false;
}

// The process's memory control group: the folder of its files, the folder of
// the hierarchy's root (the mount point) and its version.
struct Group {
    std::string folder;
    std::string mount;
    bool version2 = false;
};

// Where the group's files are: the mount of its hierarchy (from mountinfo)
// and the group's path below the mount's own root.
bool FindGroup(const SystemFiles& files, Group& group) {
    std::string path;
    bool found = false;
    ForEachLine(files.Read("/proc/self/cgroup"), [&](std::string_view line) {
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) return false;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool v1 = ListHas(controllers, "memory");
        if (!v1 && !(line.substr(0, first) == "0" && controllers.empty())) return false;
        // The version 1 memory controller wins over the unified hierarchy,
        // which then holds no memory controller.
        if (found && !v1) return false;
        path = std::string(line.substr(second + 1));
        group.version2 = !v1;
        found = true;
        return v1;
    });
    if (!found) return false;
    bool mounted = false;
    ForEachLine(files.Read("/proc/self/mountinfo"), [&](std::string_view line) {
        const size_t dash = line.find(" - ");
        if (dash == std::string_view::npos) return false;
        const std::vector<std::string_view> before = Fields(line.substr(0, dash));
        const std::vector<std::string_view> after = Fields(line.substr(dash + 3));
        if (before.size() < 5 || after.size() < 3) return false;
        if (group.version2 ? after[0] != "cgroup2" : (after[0] != "cgroup" || !ListHas(after[2], "memory")))
            return false;
        const std::string root = Unescaped(before[3]);
        group.mount = Unescaped(before[4]);
        // A group outside the mount's root (another namespace's) is seen as
        // the root itself.
        std::string below;
        if (root == "/") below = path;
        else if (path.compare(0, root.size(), root) == 0 &&
                 (path.size() == root.size() || path[root.size()] == '/'))
            below = path.substr(root.size());
        while (!below.empty() && below.back() == '/') below.pop_back();
        group.folder = group.mount + below;
        mounted = true;
        return true;
    });
    return mounted;
}

// Version 2: each folder from the group's up to the hierarchy's root that
// sets memory.max leaves that limit less what it holds beside the file cache
// the kernel takes back at once (clean file pages: the file lists less what
// is dirty or being written); the group may use the tightest of them, and free
// swap where the tightest memory.swap.max lets it.
Bytes Version2Room(const SystemFiles& files, const Group& group, Bytes swapFree) {
    Bytes memory = kNoLimit, swap = swapFree;
    std::string folder = group.folder;
    for (;;) {
        const Bytes max = GroupNumber(files, folder + "/memory.max");
        if (max != kNoLimit) {
            const std::string stat = files.Read(folder + "/memory.stat");
            const Bytes clean = Less(StatOrZero(stat, "active_file") + StatOrZero(stat, "inactive_file"),
                                     StatOrZero(stat, "file_dirty") + StatOrZero(stat, "file_writeback"));
            const Bytes current = GroupNumber(files, folder + "/memory.current");
            memory = std::min(memory, Less(max, current == kNoLimit ? 0 : Less(current, clean)));
        }
        const Bytes swapMax = GroupNumber(files, folder + "/memory.swap.max");
        if (swapMax != kNoLimit) {
            const Bytes swapUsed = GroupNumber(files, folder + "/memory.swap.current");
            swap = std::min(swap, Less(swapMax, swapUsed == kNoLimit ? 0 : swapUsed));
        }
        if (folder.size() <= group.mount.size()) break;
        folder.erase(folder.rfind('/'));
    }
    return memory == kNoLimit ? kNoLimit : Sum(memory, swap);
}

// Version 1: the tighter of the group's limit and the hierarchy's, less its
// usage beside the inactive file cache, with free swap; within what the limit
// of memory and swap together leaves, where swap is counted.
Bytes Version1Room(const SystemFiles& files, const Group& group, Bytes swapFree) {
    const std::string& folder = group.folder;
    const std::string stat = files.Read(folder + "/memory.stat");
    Bytes limit = GroupNumber(files, folder + "/memory.limit_in_bytes"), hierarchical = kNoLimit;
    if (KeyedNumber(stat, "hierarchical_memory_limit", ' ', hierarchical)) limit = std::min(limit, hierarchical);
    if (limit >= kUnsetLimit) return kNoLimit;
    Bytes inactive = 0;
    if (!KeyedNumber(stat, "total_inactive_file", ' ', inactive)) inactive = StatOrZero(stat, "inactive_file");
    const Bytes usage = GroupNumber(files, folder + "/memory.usage_in_bytes");
    const Bytes used = usage == kNoLimit ? 0 : Less(usage, inactive);
    Bytes room = Sum(Less(limit, used), swapFree);
    Bytes both = GroupNumber(files, folder + "/memory.memsw.limit_in_bytes");
    if (KeyedNumber(stat, "hierarchical_memsw_limit", ' ', hierarchical)) both = std::min(both, hierarchical);
    if (both < kUnsetLimit) {
        const Bytes bothUsage = GroupNumber(files, folder + "/memory.memsw.usage_in_bytes");
        room = std::min(room, Less(both, bothUsage == kNoLimit ? 0 : Less(bothUsage, inactive)));
    }
    return room;
}

}  // namespace

size_t AvailableMemoryUnder(const std::string& root) {
    const SystemFiles files(root);
    const std::string meminfo = files.Read("/proc/meminfo");
    // Both in kB; a kernel without MemAvailable tells nothing here.
    Bytes available = kNoLimit, swapFree = 0;
    if (KeyedNumber(meminfo, "SwapFree", ':', swapFree)) swapFree = Times(swapFree, 1024);
    if (KeyedNumber(meminfo, "MemAvailable", ':', available)) available = Sum(Times(available, 1024), swapFree);
    Bytes room = std::min(available, AddressSpaceRoom(files));
    Group group;
    if (FindGroup(files, group))
        room = std::min(room, group.version2 ? Version2Room(files, group, swapFree)
                                             : Version1Room(files, group, swapFree));
    return static_cast<size_t>(std::min<Bytes>(room, SIZE_MAX));
}

size_t AvailableMemory() { return AvailableMemoryUnder("/"); }

size_t RoomForRead(size_t fileBytes) {
    return fileBytes <= kMemoryCheckAbove ? kMemoryCheckAbove : AvailableMemory();
}

MemoryGauge& AvailableMemoryGauge() {
    static MemoryGauge gauge = RoomForRead;
    return gauge;
}
