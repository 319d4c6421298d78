#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace OB {

class PathCompletionWorker;

// The folder listings that path completion offers names from, made off the
// GUI thread by a worker on the shared service thread (PathCompletionWorker)
// and kept by the typed folder text with the folder's change stamp. A
// keystroke in a folder listed before is answered from what is kept at once,
// while the worker checks the stamp and lists again only when it changed.
// GUI thread only.
class PathCompletionLister : public QObject
{
    Q_OBJECT

public:
    struct Listing
    {
        Path folder;  // null when the text denotes no folder
        PathInfos children;
    };

    explicit PathCompletionLister(QObject* parent);
    ~PathCompletionLister() override;

    // The kept listing of the folder text, or null while there is none; asks
    // the worker for it, or to check it, unless a request for it waits.
    const Listing* listing(const QString& folderText);
    // Whether a request waits for the worker's answer.
    bool isWaiting() const { return !m_pending.isEmpty(); }

signals:
    // A first or changed listing of the folder text is kept.
    void listed(const QString& folderText);

private:
    void onListed(int id, const QString& folderText, const OB::Path& folder, const OB::PathInfos& children,
                  const QString& stamp);
    void onUnchanged(int id, const QString& folderText);
    // Whether the answer is to the last request for the text; it is no longer waited for.
    bool takeAnswer(int id, const QString& folderText);

    struct Entry
    {
        Listing listing;
        QString stamp;
    };
    // A few folders: the one typed in and those typed in just before.
    static constexpr qsizetype keptFolders = 8;
    QHash<QString, Entry> m_kept;
    // The kept folder texts, the one used last at the end.
    QStringList m_used;
    // The id of the request that waits, by folder text.
    QHash<QString, int> m_pending;
    int m_lastId = 0;
    QPointer<PathCompletionWorker> m_worker;
};

}
