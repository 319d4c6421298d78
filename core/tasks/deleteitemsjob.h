#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/pathinfo.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/deleteitemstask.h"

#include <QHash>
#include <QSet>

namespace OB {

// Deletes local items, or moves them to the trash. The items are kept in
// pre-order: a folder to delete is followed by everything in it, listed when
// it is added; a folder moved to the trash is one item. Every deleted or
// trashed item is announced as removed; every failure is asked about.
class DeleteItemsJob : public AbstractJob
{
public:
    DeleteItemsJob(AbstractTask* task, bool moveToTrash);

    // A null info is ignored. Counts the item (and, when deleting a real
    // folder, everything listed below it) as found by the task.
    void addItem(const PathInfo& info);
    // The same for an item that goes only while it still has `expected`,
    // and, when `copies` are given, while one of them still counts (see
    // DeleteItemsTask::setKeptCopies()); else it stays, and the task of
    // DeleteItemsTask announces it as kept or the copies as changed.
    void addItem(const PathInfo& info, const FileSystem::Stamp& expected,
                 const DeleteItemsTask::KeptCopies& copies = {});
    const PathInfos& items() const { return m_items; }

    void execute() override;

private:
    // The item at `index`, looked at again before every try.
    bool moveItemToTrash(int index);
    struct Expectation
    {
        FileSystem::Stamp stamp;
        DeleteItemsTask::KeptCopies copies;
    };
    // Whether the item at `index` is still as expected and one of its kept
    // copies still counts (asking while not, until it is or the user gives
    // up, and announcing what stays then); true for an item without an
    // expectation. Asked before every try at the item, a retry included.
    bool isAsExpected(int index);
    // Whether the copy is still as it was found and another file than the
    // item of that stamp.
    static bool counts(const DeleteItemsTask::KeptCopy& copy, const FileSystem::Stamp& item);

    PathInfos m_items;
    // By the index of the item in m_items.
    QHash<int, Expectation> m_expected;
    QSet<Path> m_copiesAnnounced;
    // The folders, by index, whose content could not be listed, with the
    // system's error number.
    QHash<int, int> m_unlisted;
    bool m_skipAllChanged = false;
    bool m_moveToTrash;
};

}
