#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

namespace OB {

// One entry of the key-shortcut table. The defaults are fixed when the table
// is built; the user's keys, when there are any, replace them as a whole.
struct Shortcut
{
    QList<QKeySequence> defaultShortcuts;
    // Empty: the defaults apply, so an entry always has its keys.
    QList<QKeySequence> customShortcuts;
    // Unique; also the last part of the entry's settings key.
    QString id;
    // Translated at each call, so it follows a change of language.
    std::function<QString()> text;

    // The keys that work now: the user's, else the defaults.
    const QList<QKeySequence>& currentShortcuts() const;
};

}
