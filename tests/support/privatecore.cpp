#include "privatecore.h"

#include <QSettings>

namespace OB::Test {

PrivateCore::PrivateCore()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    m_core = std::make_unique<CoreObjects>(nullptr);
}

PrivateCore::~PrivateCore() = default;

void PrivateCore::restart()
{
    m_core.reset();
    m_core = std::make_unique<CoreObjects>(nullptr);
}

}
