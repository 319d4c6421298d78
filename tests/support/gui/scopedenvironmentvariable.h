#pragma once

#include <QByteArray>
#include <QString>

namespace OB::Test {

// An environment variable set, or unset for a null value, while the object
// lives.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const QString& value);
    ~ScopedEnvironmentVariable();

    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    QByteArray m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

}
