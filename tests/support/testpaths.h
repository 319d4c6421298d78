/*
 * The two makers differ only in the flag they hand to Path::fromString(); texts() keeps order and
 * duplicates, so lists can be compared directly.
 */
#pragma once

#include "core/paths/path.h"

#include <QStringList>

// Paths from the texts tests write, and back.
namespace OB::Test {

inline Path dirPath(const QString& text)
{
    return Path::fromString(text, true);
}

inline Path filePath(const QString& text)
{
    return Path::fromString(text, false);
}

inline QStringList texts(const Paths& paths)
{
    QStringList result;
    for (const Path& path : paths)
        result << path.toString();
    return result;
}

}
