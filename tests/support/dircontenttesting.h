#pragma once

#include "core/paths/dircontentinfo.h"

#include <QTest>

namespace OB {

// Found by QCOMPARE, so that a failure shows both values.
inline char* toString(const DirContentInfo& info)
{
    return QTest::toString(QStringLiteral("{status %1, dirs %2, files %3, symlinks %4, size %5, time %6}")
                               .arg(info.status)
                               .arg(info.dirs)
                               .arg(info.files)
                               .arg(info.symlinks)
                               .arg(info.totalSize)
                               .arg(info.latestTime));
}

}

namespace OB::Test {

// A content summary written in one line, in field order.
inline DirContentInfo dirContent(int status, int dirs, int files, int symlinks, qint64 size, qint64 time)
{
    DirContentInfo info;
    info.status = status;
    info.dirs = dirs;
    info.files = files;
    info.symlinks = symlinks;
    info.totalSize = size;
    info.latestTime = time;
    return info;
}

}
