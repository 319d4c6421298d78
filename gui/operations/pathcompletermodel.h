#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "gui/operations/pathcompletionlister.h"

#include <QAbstractListModel>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace OB {

class AbstractMatcher;

// One row of the completion list. A null path marks the folder-search row.
struct PathCompletion
{
    Path path;
    QString text;
};

enum class PathCompletionScope {
    Dirs = 0,
    DirsAndExecutables = 1,
};

// The rows offered for the text of a path edit. Every update rebuilds the
// whole list in one model reset; the order in which the sources are asked is
// the ranking, and the first row of a path wins over later ones. The folders
// are listed off the GUI thread (PathCompletionLister): an update whose folder
// is not listed yet offers what it has, and the rows are built again for the
// same text when the listing comes (completionArrived()); a listing of a
// folder the last text no longer names changes nothing.
class PathCompleterModel : public QAbstractListModel
{
    Q_OBJECT

public:
    PathCompleterModel(PathCompletionScope scope, bool offerSearch, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Path path(int row) const;
    int findPath(const Path& path) const;
    // The typed text after the last separator of the last path completion.
    QString namePart() const { return m_namePart; }
    // The term of the folder-search row when the last rebuild added it.
    QString searchOffered() const { return m_searchOffered; }
    Path currentDir() const;

    void updateCompletion(QString text, bool historyPreferred);
    // Whether a listing the rows wait for, or a check of one, is on its way.
    bool isWaitingForListing() const;

signals:
    // The rows were built again for the last text, with a listing that came.
    void completionArrived();

private:
    void appendPath(const Path& path, QString text);
    void addPathInfos(const PathInfos& infos, const QRegularExpression& filter, bool allowArchives);
    void addPathInfos(const PathInfos& infos, const QString& name, bool allowArchives);
    void doPathCompletion(const QString& text);
    void doTermCompletion(const QString& term);
    void addDrives(const AbstractMatcher& matcher);
    void addBookmarks(const AbstractMatcher& matcher);
    void addRecentDirsUsed(const AbstractMatcher& matcher);
    void addChildDirs(const AbstractMatcher& matcher, const PathInfos& children);
    void addRecentFiles(const AbstractMatcher& matcher);
    // The kept listing of the folder text; null while it is on its way.
    const PathCompletionLister::Listing* listFolder(const QString& folderText);
    void onListed(const QString& folderText);

    const PathCompletionScope m_scope;
    const bool m_offerSearch;
    QList<PathCompletion> m_rows;
    QSet<QString> m_keys;
    QString m_namePart;
    QString m_searchOffered;
    PathCompletionLister* m_lister;
    // The last update's text and choice, and the folders its rows came from.
    QString m_lastText;
    bool m_lastHistoryPreferred = false;
    QStringList m_listedFolders;
};

}
