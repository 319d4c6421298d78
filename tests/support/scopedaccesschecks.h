#pragma once

#include <cstdint>

namespace OB::Test {

// While it lives, the calling thread meets the permission bits of files even
// as root: the capabilities that override them leave its effective set and
// come back at the end. Other threads keep theirs. For "access denied" on the
// thread that runs the code under test, without a process of its own.
class ScopedAccessChecks
{
public:
    ScopedAccessChecks();
    ~ScopedAccessChecks();
    ScopedAccessChecks(const ScopedAccessChecks&) = delete;
    ScopedAccessChecks& operator=(const ScopedAccessChecks&) = delete;

    bool isValid() const { return m_valid; }

private:
    std::uint32_t m_savedEffective = 0;
    bool m_valid = false;
};

}
