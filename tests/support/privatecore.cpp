/*
 * Points QSettings at a temporary folder before making the core objects, since the path counts
 * only for stores opened later.
 */
#include "privatecore.h"

#include <QSettings>

namespace OB::Test {

PrivateCore::PrivateCore()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_core = std::make_unique<CoreObjects>(nullptr);
}

PrivateCore::~PrivateCore() = default;

void PrivateCore::restart(const std::function<void()>& whileStopped)
{
    // Destroyed first, so that two sets never exist together and the callback sees the written
    // store.
    m_core.reset();
    if (whileStopped)
        whileStopped();
    m_core = std::make_unique<CoreObjects>(nullptr);
}

}
