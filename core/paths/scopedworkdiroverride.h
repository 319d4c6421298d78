#pragma once

#include <QString>

namespace OB {

// Makes a folder the process's working folder for one scope, then restores the
// previous one. The working folder is process-wide: use it only on the GUI
// thread, around the start of a program.
class ScopedWorkDirOverride
{
public:
    explicit ScopedWorkDirOverride(const QString& dir);
    virtual ~ScopedWorkDirOverride();
    ScopedWorkDirOverride(const ScopedWorkDirOverride&) = delete;
    ScopedWorkDirOverride& operator=(const ScopedWorkDirOverride&) = delete;

private:
    QString m_previousDir;
};

}
