/*
 * Saves the variable's value, changes it, and puts the old state back on destruction.
 */
#include "scopedenvironmentvariable.h"

#include <QFile>

namespace OB::Test {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const QString& value)
    : m_name(name)
    , m_saved(qgetenv(name))
    , m_wasSet(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    // The saved value is empty both for an unset and an empty variable; the flag tells them apart.
    if (m_wasSet)
        qputenv(m_name.constData(), m_saved);
    else
        qunsetenv(m_name.constData());
}

}
