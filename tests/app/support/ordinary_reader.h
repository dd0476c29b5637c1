// Reading files as an ordinary user would in a test run as root: root reads
// any file whatever its mode, so while a ReadAsOrdinaryUser lives, the calling
// thread sets aside the two rights that let it (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) and meets a file of mode 200 as its owner does. The
// rights stay permitted, and come back when it ends; other threads keep theirs.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvtest {

class ReadAsOrdinaryUser {
public:
    ReadAsOrdinaryUser() {
        if (syscall(SYS_capget, &header_, held_) != 0) return;
        __user_cap_data_struct lowered[2] = {held_[0], held_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ReadAsOrdinaryUser() {
        if (lowered_) syscall(SYS_capset, &header_, held_);
    }
    ReadAsOrdinaryUser(const ReadAsOrdinaryUser&) = delete;
    ReadAsOrdinaryUser& operator=(const ReadAsOrdinaryUser&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct held_[2]{};
    bool lowered_ = false;
};

}  // namespace kvtest
