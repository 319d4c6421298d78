/*
 * Switches the process's working folder on construction and back on destruction. The old folder is
 * read in the member initializer, before the switch; if that fails it is empty, and the destructor
 * then changes nothing.
 */
#include "core/paths/scopedworkdiroverride.h"

#include "core/paths/filenamecodec.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace OB {

namespace {

QString currentDir()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return QString();
        // ERANGE means the path did not fit: double the buffer, say 4096 to 8192, and retry.
        buffer.resize(buffer.size() * 2);
    }
    return FileNameCodec::decode(buffer.constData(), qsizetype(qstrlen(buffer.constData())));
}

void enter(const QString& dir)
{
    // A folder that cannot be entered leaves the working folder as it was.
    if (!dir.isEmpty() && ::chdir(FileNameCodec::encode(dir).constData()) != 0)
        return;
}

}

ScopedWorkDirOverride::ScopedWorkDirOverride(const QString& dir)
    : m_previousDir(currentDir())
{
    enter(dir);
}

ScopedWorkDirOverride::~ScopedWorkDirOverride()
{
    enter(m_previousDir);
}

}
