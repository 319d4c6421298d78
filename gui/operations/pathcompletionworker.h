#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QObject>
#include <QString>

namespace OB {

// Reads the folder part of typed path text and lists that folder, on the
// shared service thread: the folder may lie inside an archive, which the
// archive cache lists through the archiver. Nobody is asked for a password
// here; an archive that needs one offers what the archive manager remembers.
class PathCompletionWorker : public QObject
{
    Q_OBJECT

public:
    // Answers listed() with the folder and its children (a null folder when
    // the text denotes none), or unchanged() when the folder's change stamp is
    // still `knownStamp`.
    void list(int id, const QString& folderText, const QString& knownStamp);

    // What tells a changed folder: a local folder's modification time, the
    // archive file's size and time for a folder inside an archive; empty when
    // it cannot be read or is too recent to tell a change made just after.
    static QString changeStamp(const Path& folder, const QString& folderText);

signals:
    void listed(int id, const QString& folderText, const OB::Path& folder, const OB::PathInfos& children,
                const QString& stamp);
    void unchanged(int id, const QString& folderText);
};

}
