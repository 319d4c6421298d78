#pragma once

#include "core/paths/path.h"

#include <QKeySequence>
#include <QMetaType>
#include <QString>

namespace OB {

// A bookmarked folder. The empty bookmark (no name, null path, no shortcut)
// is what the look-ups answer when they find nothing.
struct Bookmark
{
    QString name;
    Path path;
    QKeySequence shortcut;
};

}

Q_DECLARE_METATYPE(OB::Bookmark)
