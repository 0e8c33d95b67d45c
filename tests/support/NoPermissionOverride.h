#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// The calling thread loses the power to ignore file permissions (which the
// superuser has), so a read-only folder refuses it as it refuses everyone.
class NoPermissionOverride {
public:
    NoPermissionOverride()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &header_, lowered);
    }
    ~NoPermissionOverride() { syscall(SYS_capset, &header_, saved_); }
    NoPermissionOverride(const NoPermissionOverride &) = delete;
    NoPermissionOverride &operator=(const NoPermissionOverride &) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};
