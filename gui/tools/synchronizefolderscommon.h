#pragma once

#include "gui/tools/comparefilterflag.h"
#include "gui/tools/synchronizeaction.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QList>
#include <QObject>
#include <QString>

namespace OB {

// Counting and naming of comparison states, shared by the compare window,
// its model and the synchronize dialog; the class is the translation context.
class SynchronizeFoldersCommon : public QObject
{
    Q_OBJECT

public:
    // Entries whose state is not 0 and lies wholly inside `flags`; entries
    // without a state count only for an empty mask.
    static int countEntries(const QList<SynchronizeFoldersEntry>& entries, CompareFilterFlags flags);
    // The text of a single state with `count` as its plural number; empty for
    // anything else.
    static QString getLabel(CompareFilterFlag flag, int count);
    // What one action on one entry carries out. For a folder that is the
    // folder and the comparison's entries below it that the action takes
    // along: a deletion every item on that side, a copy or a move the items
    // that the other side does not have yet. Nothing else below the folder
    // is touched: the folder itself goes only once it is empty.
    static QList<SynchronizeFoldersEntry> entriesForAction(SynchronizeFoldersEntry entry, SynchronizeAction action,
                                                           const QList<SynchronizeFoldersEntry>& comparison);
};

}
