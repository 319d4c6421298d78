#pragma once

#include "core/paths/path.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>

namespace OB {

class AbstractJob;

// Deletes planned trees without ever following a symbolic link. The items are
// listed in pre-order (every folder directly followed by all items below it).
// A top item is reached by its path as given; everything below it is reached
// through the opened folder above it, so a link that takes a folder's place
// after the list was made is removed itself and the items listed below that
// place are left alone. A folder that another volume is mounted on is not
// entered and stays. Every failure is asked about as the deleting functions
// of CoreTaskUtils do.
class TreeDeleter
{
public:
    // Once for every listed item the walk reaches or passes over: `next` is
    // the index after the item and everything below it, `deleted` whether it
    // is gone.
    using ItemDone = std::function<void(int index, int next, bool deleted)>;
    // Before an item is deleted.
    using ItemStarted = std::function<void(int index)>;
    // Whether the item may still go, looked at before every try that acts on
    // it as it was listed (for a folder, the tries that reach it, not the
    // removal once its content went, which changes it). False leaves it and
    // everything below it as they are, without a question of the deleter's:
    // the check asks and says why itself.
    using ItemCheck = std::function<bool(int index)>;

    // `links` marks the items known to be links (may be empty); a folder path
    // that turns out to be a link is found out anyway.
    TreeDeleter(AbstractJob* job, const Paths& paths, const QList<bool>& links = {});

    void setItemStarted(ItemStarted started) { m_started = std::move(started); }
    void setItemDone(ItemDone done) { m_done = std::move(done); }
    void setItemCheck(ItemCheck check) { m_check = std::move(check); }
    // The folders, by index, whose content could not be listed, with the
    // system's error number: one that stays not empty says why.
    void setUnlisted(const QHash<int, int>& unlisted) { m_unlisted = unlisted; }

    // Deletes the item at `index` with the items listed below it and advances
    // `index` past them. False when anything stayed or the task is aborted.
    bool deleteItem(int& index);

private:
    bool deleteEntry(int dirFd, const QByteArray& name, int& index);
    bool deleteFolderEntry(int dirFd, const QByteArray& name, int& index, int item);
    // Items listed below `dir` that the walk cannot reach.
    void passOver(const Path& dir, int& index, bool gone);
    bool isLink(int index) const { return index < m_links.size() && m_links.at(index); }
    void done(int index, int next, bool deleted) const;

    AbstractJob* m_job;
    Paths m_paths;
    QList<bool> m_links;
    ItemStarted m_started;
    ItemDone m_done;
    ItemCheck m_check;
    QHash<int, int> m_unlisted;
};

}
