#pragma once

#include "scopedenvironmentvariable.h"

#include <QTemporaryDir>

#include <memory>

namespace OB::Test {

// PATH holding only the fake programs and "which" while the object lives, so
// that the desktop programs the machine happens to have are not found.
class RestrictedPath
{
public:
    RestrictedPath();
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedEnvironmentVariable> m_path;
    bool m_valid = false;
};

}
