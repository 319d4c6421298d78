/*
 * Drops two capabilities from the calling thread's effective set and restores them later, through
 * raw capget and capset calls. Construct and destroy the object on the same thread, because both
 * calls act on the current one.
 */
#include "scopedaccesschecks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace OB::Test {

namespace {

// The override capabilities are in the first of the two words of the sets.
constexpr std::uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool readCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2])
{
    // Pid 0: the calling thread only.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}

ScopedAccessChecks::ScopedAccessChecks()
{
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data))
        return;
    m_savedEffective = data[0].effective;
    // Only the effective set shrinks. The permitted set keeps the bits, which is what allows the
    // destructor to raise them again.
    data[0].effective &= ~overrides;
    m_valid = writeCapabilities(data);
}

ScopedAccessChecks::~ScopedAccessChecks()
{
    __user_cap_data_struct data[2] = {};
    // Nothing is restored unless the constructor's change took effect. The sets are read again so
    // that only this one word is replaced.
    if (!m_valid || !readCapabilities(data))
        return;
    data[0].effective = m_savedEffective;
    writeCapabilities(data);
}

}
