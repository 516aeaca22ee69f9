#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

// While alive, the calling thread reaches files by their permission bits alone, even when the tests run
// as root (as CI does): its effective capabilities to pass over them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) are put aside and restored at the end. Capabilities belong to each thread, so
// nothing else in the process is affected, and nothing has to be forked from a process whose other
// threads might hold a lock. Without those capabilities to begin with, it does nothing.
class UnprivilegedFileAccess
{
public:
    UnprivilegedFileAccess()
    {
        if (syscall (SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            reduced[i] = saved[i];
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed = syscall (SYS_capset, &header, reduced) == 0;
    }

    ~UnprivilegedFileAccess()
    {
        if (changed)
            syscall (SYS_capset, &header, saved);
    }

    UnprivilegedFileAccess (const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator= (const UnprivilegedFileAccess&) = delete;

    // Whether the calling thread can open file for reading now (access() would not tell: for root it
    // asks the permitted capabilities, not the effective ones).
    static bool canOpen (const juce::File& file)
    {
        const int fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            close (fd);
        return fd >= 0;
    }

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3] {};
    bool changed = false;
};
