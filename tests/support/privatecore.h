#pragma once

#include "core/tasks/coreobjects.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace OB::Test {

// The core object set on a settings store of its own in a fresh folder, so a
// test starts from an empty store and can read back what it wrote. Make one
// per test (in init(), dropped in cleanup()).
class PrivateCore
{
public:
    PrivateCore();
    ~PrivateCore();

    bool isValid() const { return m_dir.isValid(); }
    // The next start of the program: the core objects are destroyed, which
    // writes the store, and made again on the same store. `whileStopped` runs
    // in between, to leave files for the next start to read.
    void restart(const std::function<void()>& whileStopped = {});

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CoreObjects> m_core;
};

}
