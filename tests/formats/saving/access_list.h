// Access lists and extended attributes of test files, set and read through the
// system calls themselves (no tool needed): an access list is stored as a
// version, then a tag, rights and qualifier per entry, in the order of their tags.
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "../fixture_bytes.h"

namespace acltest {

struct Entry {
    uint16_t tag, rights;
    uint32_t id;
};
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFFu;

inline std::string Acl(std::initializer_list<Entry> entries) {
    std::string value = fixbytes::U32(2);
    for (const Entry& e : entries) value += fixbytes::U16(e.tag) + fixbytes::U16(e.rights) + fixbytes::U32(e.id);
    return value;
}

// user::rw-, user:1234:rw-, group::r--, mask::rw-, other::---: the owner and
// one other user read and write, the owning group only reads.
inline const std::string kSharedAcl = Acl({{kUserObj, 6, kNoId}, {kUser, 6, 1234}, {kGroupObj, 4, kNoId},
                                           {kMask, 6, kNoId}, {kOther, 0, kNoId}});
constexpr char kAccess[] = "system.posix_acl_access";
constexpr char kDefault[] = "system.posix_acl_default";
constexpr char kProject[] = "user.project";

// The attribute's value; "-" when the file has none.
inline std::string Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("-") : std::string(value, static_cast<size_t>(n));
}

inline bool Set(const std::string& path, const char* name, const std::string& value) {
    return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

}  // namespace acltest
